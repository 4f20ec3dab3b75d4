#pragma once
// Pictures of widgets saved on request (MERVALO_SCREENSHOT_DIR), to be looked at by eye.
#include <QString>

class QWidget;

// The folder MERVALO_SCREENSHOT_DIR names, empty when no pictures are asked for.
QString ScreenshotDir();

// With MERVALO_SCREENSHOT_DIR set, AWidget's picture is saved there as AName.png, to be
// looked at by eye; a picture that cannot be saved fails the test. Without it nothing is
// written anywhere.
void SaveShot(QWidget* AWidget, const QString& AName);
inline void SaveShot(QWidget& AWidget, const QString& AName) {
    SaveShot(&AWidget, AName);
}
// The widget a smart pointer holds.
template <class P> auto SaveShot(const P& AHolder, const QString& AName) -> decltype(AHolder.get(), void()) {
    SaveShot(AHolder.get(), AName);
}
