/*
 * Hands out the existing QApplication or makes one; RemoveTestApp deletes only one made here.
 */
#include "TestApp.h"

#include "TestAppPrivate.h"

namespace {
QApplication* GMadeHere = nullptr;
// QApplication keeps references to these, so they must outlive it.
int GArgc = 1;
char GName[] = "mervalo-test";
char* GArgv[] = {GName, nullptr};
} // namespace

QApplication& TestApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    GMadeHere = new QApplication(GArgc, GArgv);
    return *GMadeHere;
}

void RemoveTestApp() {
    delete GMadeHere;
    GMadeHere = nullptr;
}
