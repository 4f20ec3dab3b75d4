// mvdemo <database-folder> [--templates <folder>] [--password <password>]
// Makes the demo data folder on first use; the templates default to the build's
// bin/Templates beside this tool's folder, the password to the installation default.
#include "DemoData.h"
#include "Unit_Config.h"
#include "Unit_Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString templates =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Templates"));
    QString password = DefaultDataWorkbookPassword();
    QString database;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--templates" && i + 1 < args.size()) {
            templates = args[++i];
        } else if (args[i] == u"--password" && i + 1 < args.size()) {
            password = args[++i];
        } else if (database.isEmpty() && !args[i].startsWith(u"--")) {
            database = args[i];
        } else {
            database.clear();
            break;
        }
    }
    if (database.isEmpty()) {
        std::fprintf(stderr,
                     "usage: mvdemo <database-folder> [--templates <folder>] [--password <password>]\n");
        return 2;
    }
    try {
        QString report;
        const bool ok =
            BuildDemoData(QDir(database).absolutePath(), QDir(templates).absolutePath(), password, report);
        std::fprintf(ok ? stdout : stderr, "%s\n", report.toUtf8().constData());
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mvdemo: %s\n", e.what());
        return 1;
    }
}
