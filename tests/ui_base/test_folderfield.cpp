#include "GTestQt.h"
#include "Unit_FolderField.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTemporaryDir>

// The folder button starts where the field points when that is a folder (spaces around it
// ignored) and in the program's folder otherwise; a cancelled pick leaves the field alone.
TEST(FolderField, ThePickStartsInTheTypedFolderAndACancelKeepsTheField) {
    QTemporaryDir dir;
    const QString typed = dir.path();
    const struct {
        QString Typed;
        QString Answer;
        QString Start;
        QString After;
    } cases[] = {
        {QStringLiteral("  ") + typed + QLatin1Char(' '), QStringLiteral("/elders"), typed,
         QStringLiteral("/elders")},
        {typed + QStringLiteral("/ontbreekt"), QStringLiteral("/elders"),
         QCoreApplication::applicationDirPath(), QStringLiteral("/elders")},
        {typed, QString(), typed, typed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        QLineEdit edit(c.Typed);
        QString start;
        PickFolderInto(edit, [&](const QString& AStart) {
            start = AStart;
            return c.Answer;
        });
        EXPECT_EQ(start, c.Start);
        EXPECT_EQ(edit.text(), c.After);
    }
}
