/*
 * Checks the register of meeting documents: one text line per document, with four fields split by
 * a bar, read into a list, changed there and written back whole. The tests start with single
 * lines, go on to whole files in a temporary folder, then to the folder the links share, to moving
 * links to another folder and to opening a document. Two small helpers supply files on disk and
 * filled lists. One rule runs through it: what cannot be read or found stays as it was and is
 * never dropped.
 */
#include "GTestQt.h"
#include "Unit_Helpers.h"
#include "Unit_VerslagenAV.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
// An ASSERT in a helper leaves only the helper, so after a failed open the calling test runs on
// and fails again at its own checks.
void Touch(const QString& APath) {
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
}

// Adds to what the list already holds, each entry under key 1 and with date 0, so that only the
// link differs.
void Fill(TDocList& AList, const QStringList& ALinks) {
    for (const QString& link : ALinks) {
        AList.AddObject(QStringLiteral("1"),
                        std::make_unique<TDocInfo>(QStringLiteral("AV"), TDate(0), link));
    }
}
} // namespace

// The second line has a fourth, bare bar in its path and the third has only two, so both are
// refused. An empty date field gives 0, while a date that cannot be read, such as "mei 2025",
// gives cNoDocDate and still leaves a document.
TEST(DocLinks, LinesWithExactlyThreeSeparatorsAreRead) {
    const struct {
        const char* Line;
        bool Read;
        TDate Date;
        const char* FileName;
    } cases[] = {
        {"3|Algemene Vergadering|15/05/2024|C:\\AV\\2024\\verslag.pdf", true, EncodeDate(2024, 5, 15),
         "verslag.pdf"},
        {"3|Algemene Vergadering|15/05/2024|C:\\AV\\20|24\\verslag.pdf", false, 0, ""},
        {"3|Algemene Vergadering|/srv/av/verslag.pdf", false, 0, ""},
        {"4|Bijzondere AV||/srv/av/2025/bav.docx", true, 0, "bav.docx"},
        {"4|Bijzondere AV|0/0/0000|/srv/av/2025/bav.docx", true, cNoDocDate, "bav.docx"},
        {"4|Bijzondere AV|mei 2025|/srv/av/2025/bav.docx", true, cNoDocDate, "bav.docx"},
        {"", false, 0, ""},
    };
    for (const auto& c : cases) {
        TDocList list;
        EXPECT_EQ(ParseDocLinkLine(QString::fromLatin1(c.Line), list), c.Read) << c.Line;
        // A refused line must add nothing to the list. This is an ASSERT because entry 0 is read
        // just below.
        ASSERT_EQ(list.Count(), c.Read ? 1 : 0) << c.Line;
        if (c.Read) {
            EXPECT_EQ(list.Objects(0)->DocDate(), c.Date) << c.Line;
            EXPECT_EQ(DocLinkFileName(list.Objects(0)->DocLink()), QString::fromLatin1(c.FileName));
        }
    }
    TDocList list;
    ParseDocLinkLine(QString::fromLatin1(cases[0].Line), list);
    EXPECT_EQ(list.Strings(0), QStringLiteral("3"));
    // The text is made from the date and not kept from the line: 15/05/2024 comes back without its
    // leading zero.
    EXPECT_EQ(list.Objects(0)->DocDateText(), QStringLiteral("15/5/2024"));
}

// Two kinds of missing date must stay apart through the file: the one made from an empty text is
// written as 0/0/0000, the one made from date 0 as an empty field.
TEST(DocLinks, ADocumentWithoutDateIsWrittenAsZerosAndReadBackWithout) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DocLinks.txt"));
    TDocList list;
    list.AddObject(QStringLiteral("2"),
                   std::make_unique<TDocInfo>(QStringLiteral("Algemene Vergadering"), QString(),
                                              QStringLiteral("/srv/av/a.pdf")));
    list.AddObject(QStringLiteral("2"), std::make_unique<TDocInfo>(QStringLiteral("Bijzondere AV"), TDate(0),
                                                                   QStringLiteral("C:\\AV\\b.pdf")));
    list.AddObject(QStringLiteral("1"),
                   std::make_unique<TDocInfo>(QStringLiteral("Algemene Vergadering"),
                                              QStringLiteral("3/6/2024"), QStringLiteral("/srv/av/c.pdf")));
    EXPECT_EQ(list.Objects(0)->DocDate(), cNoDocDate);
    EXPECT_TRUE(list.Objects(0)->DocDateText().isEmpty());
    SaveDocLinks(path, list);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte by byte: the lines end in CR LF and stand in the order of adding, with keys 2,
    // 2, 1 left unsorted.
    EXPECT_EQ(f.readAll(), QByteArray("2|Algemene Vergadering|0/0/0000|/srv/av/a.pdf\r\n"
                                      "2|Bijzondere AV||C:\\AV\\b.pdf\r\n"
                                      "1|Algemene Vergadering|3/6/2024|/srv/av/c.pdf\r\n"));
    TDocList back;
    LoadDocLinks(path, back);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.Objects(0)->DocDate(), cNoDocDate);
    EXPECT_EQ(back.Objects(1)->DocDate(), 0);
    EXPECT_EQ(back.Objects(2)->DocDate(), EncodeDate(2024, 6, 3));
    EXPECT_EQ(back.Strings(2), QStringLiteral("1"));

    // The list still holds three documents here; loading a file that does not exist must empty it
    // and not leave the old ones.
    LoadDocLinks(dir.filePath(QStringLiteral("missing.txt")), back);
    EXPECT_EQ(back.Count(), 0);
}

// Folders are compared without regard to case and the first link's spelling is returned: VME1/AV
// and vme1/av give VME1/AV. A single link gives its own folder; links that share no more than the
// root, or lie on different drives, give an empty text.
TEST(DocLinks, CommonFolderOfAllLinks) {
    const struct {
        QStringList Links;
        const char* Common;
    } cases[] = {
        {{"C:\\Data\\VME1\\AV\\2023\\a.pdf", "C:\\Data\\VME1\\AV\\2024\\b.pdf"}, "C:\\Data\\VME1\\AV"},
        {{"/srv/data/VME1/AV/2023/a.pdf", "/srv/data/vme1/av/2024/b.pdf"}, "/srv/data/VME1/AV"},
        {{"/srv/data/VME1/AV/2023/a.pdf"}, "/srv/data/VME1/AV/2023"},
        {{"C:\\Data\\a.pdf", "D:\\Data\\b.pdf"}, ""},
        {{"/srv/a.pdf", "/home/b.pdf"}, ""},
    };
    for (const auto& c : cases) {
        TDocList list;
        Fill(list, c.Links);
        EXPECT_EQ(CommonDocFolder(list), QString::fromLatin1(c.Common)) << c.Links.join(' ').toStdString();
    }
    EXPECT_TRUE(CommonDocFolder(TDocList()).isEmpty());
}

TEST(DocLinks, RelocationMovesOnlyLinksWhoseFileIsFound) {
    QTemporaryDir dir;
    const QString archief = dir.filePath(QStringLiteral("Archief"));
    Touch(archief + QStringLiteral("/2023/a.pdf"));
    Touch(archief + QStringLiteral("/2024/b.pdf"));
    for (const QString& old : {QStringLiteral("/mnt/oud/VME1/AV"), QStringLiteral("C:\\Data\\VME1\\AV")}) {
        // The old folder's own style decides the separator, so the same three links are tried as
        // Unix and as Windows paths.
        const QChar sep = old.startsWith(u'/') ? u'/' : u'\\';
        TDocList list;
        Fill(list, {old + sep + "2023" + sep + "a.pdf", old + sep + "2024" + sep + "b.pdf",
                    old + sep + "2024" + sep + "weg.pdf"});
        ASSERT_EQ(CommonDocFolder(list), old);
        // Only a.pdf and b.pdf were made under the new folder, so two links move and weg.pdf keeps
        // its old path. The part behind the old folder gets forward slashes, also when it came
        // with backslashes.
        EXPECT_EQ(RelocateDocLinks(list, old, archief), 2);
        EXPECT_EQ(list.Objects(0)->DocLink(), archief + QStringLiteral("/2023/a.pdf"));
        EXPECT_EQ(list.Objects(1)->DocLink(), archief + QStringLiteral("/2024/b.pdf"));
        EXPECT_EQ(list.Objects(2)->DocLink(), old + sep + "2024" + sep + "weg.pdf");
    }
}

TEST(DocLinks, OnlyAnExistingRegularFileIsHandedToTheDesktop) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("AV 2024/verslag.pdf"));
    Touch(file);
    QStringList opened;
    SetDocOpener([&opened](const QString& APath) {
        opened << APath;
        return true;
    });
    QString windowsForm = file;
    windowsForm.replace(u'/', u'\\');
    EXPECT_TRUE(OpenDocLink(file));
    EXPECT_TRUE(OpenDocLink(windowsForm));
    EXPECT_FALSE(OpenDocLink(dir.path()));
    EXPECT_FALSE(OpenDocLink(dir.filePath(QStringLiteral("missing.pdf"))));
    EXPECT_FALSE(OpenDocLink(QStringLiteral("xdg-open /etc/passwd")));
    // Exactly two calls reached the opener, both with forward slashes: the folder, the missing
    // file and the command text were stopped before it.
    EXPECT_EQ(opened, (QStringList{file, file}));
    EXPECT_EQ(ExistingDocFile(windowsForm), file);
    // The opener refers to the local list of opened paths, so it must not stay set after this test
    // ends.
    SetDocOpener(nullptr);
}

// A line that is no document survives every later change of the file word for word, as a
// damaged reminder does.
TEST(DocLinks, ADamagedLineIsKeptThroughEveryChange) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DocLinks.txt"));
    const QByteArray damaged = "3|Algemene Vergadering|/srv/av/zonder-datum.pdf";
    {
        // The inner block closes the file, so its bytes are on disk before the first load.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1|AV 2024|15/5/2024|/srv/av/2024.pdf\r\n" + damaged + "\r\n");
    }
    // Two rounds of load, add and save: the second shows that a line kept once is also kept when
    // it is read from a file the program wrote itself.
    for (const char* added : {"/srv/av/2025.pdf", "/srv/av/2026.pdf"}) {
        TDocList list;
        LoadDocLinks(path, list);
        Fill(list, {QString::fromLatin1(added)});
        SaveDocLinks(path, list);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Splitting at the line feed leaves the carriage return on each line, hence the added "\r".
    EXPECT_TRUE(lines.contains(damaged + "\r")) << "the damaged line";
    TDocList list;
    LoadDocLinks(path, list);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.DamagedLines, QStringList{QString::fromLatin1(damaged)});
}

// The separator and backslashes in any field read back whole; a path's backslashes are
// written as they are, so the lines of before read the same.
TEST(DocLinks, EveryFieldReadsBackWholeWhateverItHolds) {
    // A text that ends in a backslash puts it right before the separator in the line, where
    // reading must still end the field.
    const char* const texts[] = {"AV 2024 | deel 1",
                                 "|",
                                 "||a||",
                                 "C:\\AV\\2024\\verslag.pdf",
                                 "\\\\server\\deel|1\\av.pdf",
                                 "eindigt op \\",
                                 "\\|",
                                 "a\\\\|b\\",
                                 ""};
    for (const char* text : texts) {
        const QString field = QString::fromUtf8(text);
        TDocList written;
        written.AddObject(field + QStringLiteral("|7"), std::make_unique<TDocInfo>(field, TDate(0), field));
        const QString line = DocLinkLine(written.Strings(0), *written.Objects(0));
        TDocList read;
        ASSERT_TRUE(ParseDocLinkLine(line, read)) << line.toStdString();
        ASSERT_EQ(read.Count(), 1);
        EXPECT_EQ(read.Strings(0), field + QStringLiteral("|7")) << line.toStdString();
        EXPECT_EQ(read.Objects(0)->Document(), field) << line.toStdString();
        EXPECT_EQ(read.Objects(0)->DocLink(), field) << line.toStdString();
    }
    TDocList plain;
    plain.AddObject(QStringLiteral("3"),
                    std::make_unique<TDocInfo>(QStringLiteral("AV"), TDate(0),
                                               QStringLiteral("C:\\AV\\2024\\verslag.pdf")));
    EXPECT_EQ(DocLinkLine(plain.Strings(0), *plain.Objects(0)),
              QStringLiteral("3|AV||C:\\AV\\2024\\verslag.pdf"));
}
