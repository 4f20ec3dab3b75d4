#pragma once
// A machine in a temporary folder for the store's tests: an installed copy under
// <root>/opt/Mervalo, its data folder with Templates and Database under
// <root>/var/opt/Mervalo, and a temporary folder <root>/tmp. The built workbook templates
// (build/bin/Templates) are copied in when they exist.
#include "Unit_Config.h"
#include "Unit_DateTime.h"
#include "Unit_MessageService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// A calendar day, for short test tables.
inline TDate D(int AYear, int AMonth, int ADay) {
    return EncodeDate(AYear, AMonth, ADay);
}

class StoreFixture : public ::testing::Test {
protected:
    StoreFixture() {
        TKnownFolders f;
        f.ProgramFiles = FRoot.filePath("opt");
        f.CommonAppData = FRoot.filePath("var/opt");
        f.LocalAppData = FRoot.filePath("home/.local/share");
        f.Temp = FRoot.filePath("tmp");
        f.ProgramDir = f.ProgramFiles + "/Mervalo";
        QDir().mkpath(f.ProgramDir);
        QDir().mkpath(f.Temp);
        Config = std::make_unique<TConfig>(f);
        QDir().mkpath(Config->TemplateDir());
    }

    QString Root() const { return FRoot.path(); }
    QString TempDir() const { return FRoot.filePath("tmp"); }
    QString TemplateDir() const { return Config->TemplateDir(); }
    QString DBFolder() const { return Config->DBFolder(); }

    // The folder of the built templates, "" when the build made none.
    static QString BuiltTemplates() {
        const QString dir = qEnvironmentVariable("MERVALO_BIN_DIR") + "/Templates";
        return QFileInfo::exists(dir + "/DB_VME_Template.xlsx") ? dir : QString();
    }
    // Copies the built templates into the template folder; false when there are none.
    bool InstallBuiltTemplates() const {
        const QString from = BuiltTemplates();
        if (from.isEmpty()) return false;
        for (const QString& name : QDir(from).entryList(QDir::Files))
            QFile::copy(from + "/" + name, TemplateDir() + "/" + name);
        return true;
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
