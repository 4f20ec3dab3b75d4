#pragma once
// A machine in a temporary folder for the store's tests: an installed copy under
// <root>/opt/Mervalo, its data folder with Templates and Database under
// <root>/var/opt/Mervalo, and a temporary folder <root>/tmp. The built workbook templates
// (build/bin/Templates) are copied in when they exist.
#include "GTestQt.h"
#include "TestKnownFolders.h"
#include "Unit_Config.h"
#include "Unit_DateTime.h"
#include "Unit_MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// A calendar day, for short test tables.
inline TDate D(int AYear, int AMonth, int ADay) {
    return EncodeDate(AYear, AMonth, ADay);
}

class StoreFixture : public ::testing::Test {
protected:
    StoreFixture() {
        const TKnownFolders f = TestKnownFolders(FRoot);
        QDir().mkpath(f.ProgramDir);
        QDir().mkpath(f.Temp);
        Config = std::make_unique<TConfig>(f);
        QDir().mkpath(Config->TemplateDir());
    }

    QString Root() const { return FRoot.path(); }
    QString TempDir() const { return FRoot.filePath("tmp"); }
    QString TemplateDir() const { return Config->TemplateDir(); }
    QString DBFolder() const { return Config->DBFolder(); }

    // The folder of the built templates, which the build makes before it links the test
    // program (mervalo_runs_with): a template missing there fails the test.
    static QString BuiltTemplates() { return qEnvironmentVariable("MERVALO_BIN_DIR") + "/Templates"; }
    // The built template AName, which the test then fails without.
    static QString BuiltTemplate(const QString& AName) {
        const QString path = BuiltTemplates() + "/" + AName;
        EXPECT_TRUE(QFileInfo::exists(path)) << "the build made no " << path.toStdString();
        return path;
    }
    // Copies the built templates into the template folder.
    void InstallBuiltTemplates() const {
        const QStringList names = QDir(BuiltTemplates()).entryList(QDir::Files);
        ASSERT_TRUE(names.contains("DB_VME_Template.xlsx"))
            << "no built templates in " << BuiltTemplates().toStdString();
        for (const QString& name : names)
            ASSERT_TRUE(QFile::copy(BuiltTemplates() + "/" + name, TemplateDir() + "/" + name))
                << name.toStdString();
    }
    // A small file with AText as its content.
    static void PutFile(const QString& APath, const QByteArray& AText) {
        QDir().mkpath(QFileInfo(APath).absolutePath());
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(AText);
    }
    static QByteArray ReadFile(const QString& APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir FRoot;
    std::unique_ptr<TConfig> Config;
    TScriptedMessageService Messages;
};
