/*
 * Drives the shell's main window and its dialogs through a fixed series of states and writes a PNG
 * of each into the folder named by an environment variable; without that variable the test skips
 * before it creates a window. One main window is made first and stays alive throughout, since the
 * later dialogs take it as parent and read its configuration and active VME. Apart from the menu
 * pictures, each goes through one local helper that checks the file was written.
 */
#include "Form_About.h"
#include "Form_Options.h"
#include "Form_ShowConfig.h"
#include "Form_VME.h"
#include "MainWindowFixture.h"
#include "Unit_Config.h"
#include "Unit_SplashScreen.h"
#include "Unit_VME.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

namespace {
// Pictures of the shell's windows for a person to look at; written only when asked.
TEST_F(MainWindowTest, ShellPictures) {
    const QString dir = qEnvironmentVariable("MERVALO_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "MERVALO_SCREENSHOT_DIR not set";
    }
    auto save = [&dir](QWidget& AWidget, const char* AName) {
        // Pending show, resize and paint events are handled first, so the grab holds the settled
        // window. A name such as "about" ends up as menu-about.png in the folder.
        QApplication::processEvents();
        EXPECT_TRUE(AWidget.grab().save(dir + QStringLiteral("/menu-") + QLatin1String(AName) +
                                        QStringLiteral(".png")));
    };
    Fake->DefaultVME = 1;
    TFormMain& form = Create();
    form.show();
    form.resize(1366, 768);
    form.FormShow();
    for (const char* top : {"Menu1", "Beheer1", "Extra1"}) {
        QMenu* menu = form.MenuAction(QLatin1String(top))->menu();
        const QRect item = form.menuBar()->actionGeometry(form.MenuAction(QLatin1String(top)));
        menu->popup(form.menuBar()->mapToGlobal(item.bottomLeft()));
        QApplication::processEvents();
        // A popup menu is a window of its own, so grabbing the form leaves it out. Its picture is
        // painted on top, with the menu's corner mapped through global to form coordinates.
        QPixmap picture = form.grab();
        QPainter painter(&picture);
        painter.drawPixmap(form.mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
        // The painter must let go of the pixmap before the pixmap is saved.
        painter.end();
        EXPECT_TRUE(
            picture.save(dir + QStringLiteral("/menu-main-") + QLatin1String(top) + QStringLiteral(".png")));
        menu->hide();
    }
    form.est2Click();
    save(form, "docked");
    form.CloseCurrentForm(QString());

    TFormOptions options(&form, form.VMEList());
    options.SetData(*form.Config(), form.ActiveVME());
    options.show();
    for (int page = 0; page < 3; ++page) {
        options.ListBox->setCurrentRow(page);
        // The temporary byte array lives until the call returns, so the pointer stays valid; page
        // 0 gives menu-settings-0.png.
        save(options, QStringLiteral("settings-%1").arg(page).toLatin1().constData());
    }

    TFormVME vme(&form, form.ActiveVME(), {QStringLiteral("Argenta"), QStringLiteral("Fortis")});
    vme.OpenVME = form.ActiveVME();
    vme.LockPeriod();
    vme.show();
    save(vme, "vme-existing");
    TFormVME fresh(&form, nullptr, {QStringLiteral("Argenta"), QStringLiteral("Fortis")});
    fresh.SetID(3);
    fresh.SetStatuut(QStringLiteral("VME"));
    fresh.show();
    save(fresh, "vme-new");

    TFormAbout about(&form, QStringLiteral("Version 1.0 (27/01/2026)"), QStringLiteral("1.0"));
    about.show();
    save(about, "about");
    TFormShowConfig overview(&form);
    overview.SetConfig(form.Config());
    overview.show();
    save(overview, "folders");
    TFormSplashScreen splash;
    splash.show();
    splash.Step();
    save(splash, "splash");
}
} // namespace
