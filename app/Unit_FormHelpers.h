#pragma once
// Small helpers that create a form's controls under their design names.
#include <QString>
#include <QWidget>

// A control of a form, created in AParent under its design name (tests find it by it).
template <class TControl> TControl* NewNamed(QWidget* AParent, const char* AName) {
    auto* control = new TControl(AParent);
    control->setObjectName(QLatin1String(AName));
    return control;
}
