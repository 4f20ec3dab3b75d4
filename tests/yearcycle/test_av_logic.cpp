/*
 * Checks AVEntryRefusal with a table of link, name and date texts against real files in a
 * temporary folder. Each row gives the three inputs, then the field expected to be at fault and
 * the exact message; an accepted entry gives TAVField::None and no text.
 */
#include "GTestQt.h"
#include "Unit_AVLogic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// A folder with one document "AV 2025.pdf" and a subfolder "2024".
class AVEntry : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Doc;
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Doc = Dir.filePath(QStringLiteral("AV 2025.pdf"));
        QFile f(Doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        // A folder exists on disk but is not a file, so a link to it must be refused like a
        // missing document.
        ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("2024")));
    }
};
} // namespace

// The first fault decides, link before name before date, each text without its blanks.
TEST_F(AVEntry, TheFirstFaultOfLinkNameAndDateIsTheRefusal) {
    const QString none = QStringLiteral("Geen document geselecteerd!");
    const QString noFile = QStringLiteral("Geen geldig bestand geselecteerd");
    const QString noName = QStringLiteral("Geen naam voor document!");
    const QString noDate = QStringLiteral("Ongeldige Datum!");
    QString windows = Doc;
    windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The first row is wrong in all three texts and must report only the link. The date may be
    // left blank, but a filled one must exist: "31/2/2025" has the right form yet names no day,
    // and "mei 2025" has no day at all.
    const struct {
        QString Link, Naam, Datum;
        TAVField Field;
        QString Text;
    } cases[] = {
        {QString(), QString(), QStringLiteral("x"), TAVField::Link, none},
        {QStringLiteral(" \t "), QStringLiteral("AV"), QString(), TAVField::Link, none},
        {Dir.filePath(QStringLiteral("geen.pdf")), QString(), QString(), TAVField::Link, noFile},
        {Dir.filePath(QStringLiteral("2024")), QStringLiteral("AV"), QString(), TAVField::Link, noFile},
        {Doc, QStringLiteral("  "), QStringLiteral("31/2/2025"), TAVField::Naam, noName},
        {Doc, QStringLiteral("AV"), QStringLiteral("31/2/2025"), TAVField::Datum, noDate},
        {Doc, QStringLiteral("AV"), QStringLiteral("mei 2025"), TAVField::Datum, noDate},
        {Doc, QStringLiteral("AV"), QString(), TAVField::None, QString()},
        {Doc, QStringLiteral("AV"), QStringLiteral("   "), TAVField::None, QString()},
        {QStringLiteral("  ") + Doc + QStringLiteral(" "), QStringLiteral(" Bijzondere AV "),
         QStringLiteral(" 12/9/2025 "), TAVField::None, QString()},
        // A link written on Windows finds the same file here.
        {windows, QStringLiteral("AV"), QStringLiteral("1/1/2025"), TAVField::None, QString()},
    };
    for (const auto& c : cases) {
        const TAVRefusal refusal = AVEntryRefusal(c.Link, c.Naam, c.Datum);
        // The rows have no names, so the joined inputs tell which one failed.
        const std::string entry =
            QStringList{c.Link, c.Naam, c.Datum}.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(refusal.Field, c.Field) << entry;
        EXPECT_EQ(refusal.Text, c.Text) << entry;
    }
}
