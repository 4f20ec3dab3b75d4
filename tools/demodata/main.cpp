// mvdemo <database-folder> [--templates <folder>] [--password <password>] [--statement <file>]
// Makes the demo data folder on first use; the templates default to the build's
// bin/Templates beside this tool's folder, the password to the installation default.
// With --statement it also writes the demo bank's statement file for the demo's year
// (when that file is not there yet), for the user to import.
#include "DemoData.h"
#include "Unit_Config.h"
#include "Unit_Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString templates =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Templates"));
    QString password = DefaultDataWorkbookPassword();
    QString database;
    QString statement;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--templates" && i + 1 < args.size()) {
            templates = args[++i];
        } else if (args[i] == u"--password" && i + 1 < args.size()) {
            password = args[++i];
        } else if (args[i] == u"--statement" && i + 1 < args.size()) {
            statement = args[++i];
        } else if (database.isEmpty() && !args[i].startsWith(u"--")) {
            database = args[i];
        } else {
            database.clear();
            break;
        }
    }
    if (database.isEmpty()) {
        std::fprintf(stderr, "usage: mvdemo <database-folder> [--templates <folder>] [--password <password>] "
                             "[--statement <file>]\n");
        return 2;
    }
    try {
        QString report;
        const bool ok =
            BuildDemoData(QDir(database).absolutePath(), QDir(templates).absolutePath(), password, report);
        std::fprintf(ok ? stdout : stderr, "%s\n", report.toUtf8().constData());
        if (ok && !statement.isEmpty() && !QFileInfo::exists(statement)) {
            if (!WriteDemoStatement(statement)) {
                std::fprintf(stderr, "mvdemo: the statement file cannot be written: %s\n",
                             statement.toUtf8().constData());
                return 1;
            }
            std::fprintf(stdout, "Demo statement file: %s\n", statement.toUtf8().constData());
        }
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mvdemo: %s\n", e.what());
        return 1;
    }
}
