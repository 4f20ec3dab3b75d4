/*
 * Holds one replaceable pointer to the hooks in use and answers with a static default object while
 * that pointer is null.
 */
#include "Unit_RegisterHooks.h"

#include <QDesktopServices>

namespace {
IRegisterHooks& DefaultHooks() {
    static IRegisterHooks hooks;
    return hooks;
}
IRegisterHooks* GInstalled = nullptr;
} // namespace

bool IRegisterHooks::ChooseCountry(QWidget* /*AOwner*/, QString& /*ACode*/, QString& /*AName*/) {
    return false;
}

void IRegisterHooks::OpenURL(const QUrl& AUrl) {
    QDesktopServices::openUrl(AUrl);
}

bool IRegisterHooks::FirstReport(const QString& AWhat) {
    if (FReported.contains(AWhat)) {
        return false;
    }
    FReported.insert(AWhat);
    return true;
}

IRegisterHooks& RegisterHooks() {
    return GInstalled ? *GInstalled : DefaultHooks();
}

IRegisterHooks* SetRegisterHooks(IRegisterHooks* AHooks) {
    // Handing back the old pointer lets a caller restore it later; nothing here deletes either
    // object, so AHooks has to outlive its installation.
    IRegisterHooks* previous = GInstalled;
    GInstalled = AHooks;
    return previous;
}
