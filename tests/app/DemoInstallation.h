#pragma once
// The demo installation the window tests run the real program on, and its window reopened.
#include "DemoData.h"
#include "GTestQt.h"
#include "TestApp.h"
#include "UnitMain.h"
#include "Unit_Config.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <array>

// A fresh installation in ARoot, as the program finds it through its environment: the
// built templates and repository linked in, settings that open association 1 at start,
// and the demo association in the data folder. Undo() restores the environment.
struct TDemoInstallation {
    QString Bin;
    QString Database;
    // The demo bank's statement file for the demo's year.
    QString Statement;

    // False (with the builder's report as a test failure) when the demo could not be made.
    bool Make(const QString& ARoot) { return Lay(ARoot) && Build(); }

    // The installation's folders, links and settings in ARoot and the program's
    // environment pointing there, without an association yet.
    bool Lay(const QString& ARoot) {
        TestApp();
        const QString data = ARoot + QStringLiteral("/var/Mervalo");
        for (const char* dir : {"/opt/Mervalo", "/var/Mervalo", "/home/Mervalo"}) {
            QDir().mkpath(ARoot + QLatin1String(dir));
        }
        Bin = qEnvironmentVariable("MERVALO_BIN_DIR");
        QFile::link(Bin + QStringLiteral("/Templates"), data + QStringLiteral("/Templates"));
        QFile::link(Bin + QStringLiteral("/Repository"), data + QStringLiteral("/Repository"));
        QFile ini(ARoot + QStringLiteral("/home/Mervalo/Mervalo.ini"));
        if (!ini.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "no settings file";
            return false;
        }
        ini.write("[General]\nShowVMEs@Startup=0\nDefaultVME=1\n");
        ini.close();
        for (const auto& [key, value] : Folders()) {
            qputenv(key, (ARoot + QLatin1String(value)).toLocal8Bit());
        }
        Database = data + QStringLiteral("/Database");
        Statement = ARoot + QStringLiteral("/var/") + DemoStatementFileName();
        return true;
    }

    // The demo association in the laid-out data folder, and its bank's statement file
    // beside the data folder, as the run script lays them out.
    bool Build() {
        QString report;
        const bool made = BuildDemoData(Database, Bin + QStringLiteral("/Templates"),
                                        DefaultDataWorkbookPassword(), report);
        EXPECT_TRUE(made) << report.toStdString();
        EXPECT_TRUE(WriteDemoStatement(Statement)) << Statement.toStdString();
        return made;
    }
    static void Undo() {
        for (const auto& [key, value] : Folders()) {
            qunsetenv(key);
        }
    }

private:
    static const std::array<std::pair<const char*, const char*>, 4>& Folders() {
        static const std::array<std::pair<const char*, const char*>, 4> folders = {
            {{"MERVALO_INSTALL_DIR", "/opt/Mervalo"},
             {"MERVALO_PROGRAM_FILES", "/opt"},
             {"MERVALO_COMMON_APPDATA", "/var"},
             {"XDG_DATA_HOME", "/home"}}};
        return folders;
    }
};

// Starts the real main window as the program does and shows it at a size an agent works at.
inline void ShowMainWindow(TFormMain& AForm) {
    AForm.FormCreate();
    AForm.resize(1600, 900);
    AForm.show();
    AForm.FormShow();
}

// The program's own save, then the association closed and opened again, as a user
// would to see that a change was kept.
inline void SaveCloseReopen(TFormMain& AForm) {
    AForm.MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
    EXPECT_TRUE(AForm.SaveOptions().IsEmpty());
    const int vmeID = AForm.ActiveVME()->ID();
    AForm.CloseVME1Click();
    EXPECT_EQ(AForm.ActiveVME(), nullptr);
    AForm.OpenVME(vmeID);
    ASSERT_NE(AForm.ActiveBoekjaar(), nullptr);
}
