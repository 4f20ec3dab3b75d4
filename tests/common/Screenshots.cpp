/*
 * Grabs a widget into a PNG file after letting its pending events run, provided a folder is set.
 */
#include "Screenshots.h"
#include "GTestQt.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

QString ScreenshotDir() {
    return qEnvironmentVariable("MERVALO_SCREENSHOT_DIR");
}

void SaveShot(QWidget* AWidget, const QString& AName) {
    const QString dir = ScreenshotDir();
    if (dir.isEmpty()) {
        return;
    }
    // Returns from here on null, before grab() is reached; without a folder null goes unnoticed.
    ASSERT_NE(AWidget, nullptr) << AName.toStdString();
    // Layouts and column widths settle in the events after a change.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(AName + QStringLiteral(".png"));
    EXPECT_TRUE(AWidget->grab().save(file)) << file.toStdString();
}
