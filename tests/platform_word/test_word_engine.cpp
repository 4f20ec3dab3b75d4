/*
 * Drives the document engine through text replacement, table edits, package reading and colour
 * conversion. The editing cases start from the small fixture or a template, change it through
 * Document and the tables it hands out, and judge most results on a copy read back from the saved
 * bytes, so a change that never reaches the file fails. Tables, rows, cells and columns count from
 * 1 in the engine's calls, while the JSON arrays and package parts count from 0. The package cases
 * need the template and tool folders named in the environment.
 */
#include "WordTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <zip.h>

namespace {
// The joined form lets a test pick a paragraph with section(); this works as long as no paragraph
// holds a '|' itself.
QString BodyText(const Document& ADoc) {
    return ADoc.BodyParagraphs().join(QLatin1Char('|'));
}

// What a saved document holds, read back from its bytes.
Document Reread(const Document& ADoc) {
    return Document::FromBytes(ADoc.SaveToBytes(), QStringLiteral("saved"));
}
} // namespace

TEST(WordReplace, FindsPlaceholdersSplitOverRunsInTheStoryAsked) {
    Document Doc = FixtureDocument();
    // The fixture spreads this placeholder over the runs "<Resi", "den" and "tie>, ", so the match
    // must cross runs and still keep the ", " behind it.
    EXPECT_EQ(Doc.ReplaceAll(QStringLiteral("<Residentie>"), QStringLiteral("Residentie Zonneveld")), 1);
    // "<Datum>" stands once in the main text and once in the footer; the count of 1 shows that the
    // story limits the search.
    EXPECT_EQ(Doc.ReplaceAll(QStringLiteral("<Datum>"), QStringLiteral("01/02/2025"), TStory::PageFooters),
              1);
    const Document Saved = Reread(Doc);
    // The footer's date is replaced; the date placeholder in the main text is not.
    EXPECT_EQ(BodyText(Saved).section(QLatin1Char('|'), 0, 0),
              QStringLiteral("Vereniging Residentie Zonneveld, <Datum>"));
    EXPECT_EQ(Saved.FooterTexts(), QStringList{QStringLiteral("Gedrukt op 01/02/2025")});
}

TEST(WordReplace, EmptyValueRemovesAndAbsentTextChangesNothing) {
    Document Doc = FixtureDocument();
    // The reference is itself a saved copy, so the comparison also requires that saving an
    // unchanged document twice gives the same bytes.
    const QByteArray Before = Doc.SaveToBytes();
    EXPECT_EQ(Doc.ReplaceAll(QStringLiteral("<Syn_Email>"), QStringLiteral("x")), 0);
    EXPECT_EQ(Doc.SaveToBytes(), Before);
    // Word's find ignores case unless told otherwise; every occurrence is replaced.
    Doc.ReplaceAll(QStringLiteral("<datum>"), QString());
    // The replacement contains the text searched for: a search that went over its own output again
    // would not end. The two copies it leaves are what the next call counts.
    Doc.ReplaceAll(QStringLiteral("<RESIDENTIE>"), QStringLiteral("<Residentie><Residentie>"));
    EXPECT_EQ(Doc.ReplaceAll(QStringLiteral("<Residentie>"), QStringLiteral("R")), 2);
    EXPECT_EQ(BodyText(Reread(Doc)).section(QLatin1Char('|'), 0, 0), QStringLiteral("Vereniging RR, "));
}

TEST(WordTables, FillRowsMergesAndWidthsAsWordNumbersThem) {
    Document Doc = FixtureDocument();
    ASSERT_EQ(Doc.TablesCount(), 2);
    Table Fill = Doc.Tables(2);
    // Three lines into data row 3: rows are inserted before the row about to be written.
    const QStringList Lines = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    // Row 3 gets a new row for "one", row 4 one for "two"; "three" needs none and lands in the
    // original data row, by then row 5. Two rows are added for three lines, so 5 rows become 7.
    int Row = 3;
    for (qsizetype I = 0; I < Lines.size(); ++I, ++Row) {
        if (I + 1 < Lines.size()) Fill.AddRow(Row);
        Fill.CellAt(Row, 3).SetText(Lines[I]);
    }
    // Row is 6 after the loop, the blank row that was row 4; the total row follows it at 7.
    Fill.CellAt(Row + 1, 3).SetText(QStringLiteral("total"));
    EXPECT_EQ(Fill.RowsCount(), 7);
    Fill.CellAt(2, 2).Merge(2); // "Omschrijving" takes the two cells to its right
    EXPECT_EQ(Fill.Rows(2).CellsCount(), 2);
    // Dropping "two" moves "three" to row 4 and the total to row 6; AddRow without a number then
    // puts an empty row 7 at the end, so the count is 7 again.
    Fill.Rows(4).Delete();
    Fill.AddRow();
    const Document Saved = Reread(Doc);
    const Table T = Saved.Tables(2);
    EXPECT_EQ(T.RowsCount(), 7);
    EXPECT_EQ(T.CellAt(3, 3).Text(), QStringLiteral("one"));
    // "one" stands in an inserted row, so its bold shows that the new row took over the format of
    // the row it was put before.
    EXPECT_TRUE(T.CellAt(3, 3).Bold()) << "a written cell keeps the data row's format";
    EXPECT_EQ(T.CellAt(4, 3).Text(), QStringLiteral("three"));
    EXPECT_EQ(T.CellAt(6, 3).Text(), QStringLiteral("total"));
    EXPECT_EQ(T.CellAt(7, 3).Text(), QString());
    EXPECT_EQ(T.CellAt(2, 2).Span(), 3);
    EXPECT_EQ(T.CellAt(2, 2).Text(), QStringLiteral("Omschrijving\nBedrag\nMededeling"));
    // Three columns of 30 mm make 90 mm, about 255.1 points.
    EXPECT_NEAR(T.CellAt(2, 2).Width(), 3 * 30 / 25.4 * 72, 0.2);
    // The merge left two cells in this row: cell numbers follow the cells present, not the four
    // grid columns.
    EXPECT_THROW(T.CellAt(2, 3), EWordError);
}

TEST(WordTables, GeneratedTableAtTheBookmarkWithFormats) {
    Document Doc = FixtureDocument();
    ASSERT_EQ(Doc.Bookmarks(), QStringList{QStringLiteral("Hier")});
    // Each string is a row and each tab starts a new cell, so five tabs give the title row six
    // cells.
    Table New = Doc.InsertTableAtBookmark(
        QStringLiteral("Hier"), {QStringLiteral("Titel\t\t\t\t\t"), QStringLiteral("a\tb\tc\td\te\tf")});
    // The bookmark lies between the fixture's two tables, so the new table becomes 2 and the fill
    // table moves to 3.
    EXPECT_EQ(New.Index(), 2);
    EXPECT_EQ(Doc.TablesCount(), 3);
    for (int C = 1; C <= 6; ++C)
        New.SetColumnWidth(C, 20.4 * C);
    // The height of 18 is read from the fill table while it still exists; it is deleted further
    // down, which frees index 3 for the appended table.
    New.Rows(1).SetHeight(Doc.Tables(3).Rows(1).Height());
    New.CellAt(1, 1).Merge(3);
    New.CellAt(1, 1).Format(
        {.Bold = true, .FontName = QStringLiteral("Arial"), .FontSize = 11, .VerticalCenter = true});
    New.Rows(2).Format({.Shading = wdColorBand, .Box = true});
    New.CellAt(2, 5).Format({.FontColor = wdColorRed, .Alignment = wdAlignParagraphRight});
    Doc.Tables(3).Delete();
    Table Appended = Doc.AppendTable({QStringLiteral("x\ty")});
    EXPECT_EQ(Appended.Index(), 3);
    const Document Saved = Reread(Doc);
    const QJsonObject Json = DocumentToJson(Saved);
    const QJsonArray Tables = Json[QStringLiteral("tables")].toArray();
    ASSERT_EQ(Tables.size(), 3);
    const QJsonArray Rows = Tables[1].toObject()[QStringLiteral("rows")].toArray();
    // Cell 1 took three neighbours, so six cells become three, the first with span 4.
    EXPECT_EQ(Rows[0].toArray().size(), 3);
    EXPECT_EQ(Rows[0].toArray()[0].toObject()[QStringLiteral("span")].toInt(), 4);
    EXPECT_TRUE(Rows[0].toArray()[0].toObject()[QStringLiteral("bold")].toBool());
    EXPECT_EQ(Rows[1].toArray()[3].toObject()[QStringLiteral("fill")].toString(), QStringLiteral("F2F2F2"));
    EXPECT_FALSE(Rows[1].toArray()[3].toObject()[QStringLiteral("bold")].toBool()) << "Calibri 9, not bold";
    EXPECT_EQ(Saved.Tables(2).Rows(1).Height(), 18);
    EXPECT_NEAR(Saved.Tables(2).CellAt(1, 1).Width(), 20.4 + 40.8 + 61.2 + 81.6, 0.1);
    // The second cell left in the row sits in grid column 5, hence 5 * 20.4 = 102 and not the 40.8
    // of column 2.
    EXPECT_EQ(Saved.Tables(2).CellAt(1, 2).Width(), 102);
    const QByteArray Xml = Saved.SaveToBytes();
    (void)Xml;
    EXPECT_EQ(Saved.Tables(3).CellAt(1, 2).Text(), QStringLiteral("y"));
}

TEST(WordTables, AnIndexOutOfRangeIsAnErrorNotACrash) {
    Document Doc = FixtureDocument();
    // The fixture has two tables, the first with two rows and three columns; the numbers below
    // fall outside those bounds.
    EXPECT_THROW(Doc.Tables(0), EWordError);
    EXPECT_THROW(Doc.Tables(3), EWordError);
    EXPECT_THROW(Doc.Tables(1).Rows(9), EWordError);
    EXPECT_THROW(Doc.Tables(1).SetColumnWidth(4, 10), EWordError);
    EXPECT_THROW(Doc.InsertTableAtBookmark(QStringLiteral("Nergens"), {QStringLiteral("a")}), EWordError);
}

TEST(WordPackage, PartsTheEngineDoesNotTouchStayByteForByte) {
    const QString Template = BinDir() + QStringLiteral("/Templates/Individuele Kostenrekening_Template.docx");
    QFile File(Template);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly)) << Template.toStdString();
    const QByteArray Original = File.readAll();
    Document Doc = Document::Open(Template);
    Doc.Tables(1).CellAt(4, 2).SetText(QStringLiteral("01/01/2024-31/12/2024"));
    // The parts are compared after unpacking, so names, order and contents count, not how the zip
    // was compressed.
    const auto Before = ReadDocxPackage(Original, QStringLiteral("template"));
    const auto After = ReadDocxPackage(Doc.SaveToBytes(), QStringLiteral("saved"));
    ASSERT_EQ(Before.size(), After.size());
    for (size_t I = 0; I < Before.size(); ++I) {
        EXPECT_EQ(Before[I].Name, After[I].Name);
        if (Before[I].Name == QLatin1String("word/document.xml"))
            EXPECT_NE(Before[I].Data, After[I].Data);
        else
            EXPECT_EQ(Before[I].Data, After[I].Data) << Before[I].Name.toStdString();
    }
    // Opened anew because the first handle has been read to its end; the file on disk must be
    // unchanged after the edit and the save to memory.
    QFile Again(Template);
    ASSERT_TRUE(Again.open(QIODevice::ReadOnly));
    EXPECT_EQ(Again.readAll(), Original) << "a template is opened read-only";
}

namespace {
QByteArray Zip(const std::vector<std::pair<const char*, QByteArray>>& AParts) {
    std::vector<TDocxPart> Parts;
    for (const auto& [Name, Data] : AParts)
        Parts.push_back({QString::fromLatin1(Name), Data});
    return WriteDocxPackage(Parts);
}
} // namespace

TEST(WordPackage, BrokenFilesGiveAClearErrorAndMvdocExitsWithTwo) {
    const QByteArray Good = DocxFromJson(FixtureForm());
    auto Parts = ReadDocxPackage(Good, QStringLiteral("good"));
    // Copies the good package with one part left out or, with ADrop false, replaced at its own
    // place; the other parts stay intact, so the error can only come from that one.
    auto Without = [&](const char* AName, const QByteArray& AReplacement = QByteArray(), bool ADrop = true) {
        std::vector<TDocxPart> Out;
        for (const TDocxPart& P : Parts) {
            if (P.Name == QLatin1String(AName)) {
                if (!ADrop) Out.push_back({P.Name, AReplacement});
            } else
                Out.push_back(P);
        }
        return WriteDocxPackage(Out);
    };
    // The cut main part takes its bytes from Parts[3], so that case depends on the order in which
    // DocxFromJson stores its parts.
    const std::vector<std::pair<const char*, QByteArray>> Corpus = {
        {"empty file", QByteArray()},
        {"text file", QByteArray("this is no document")},
        {"cut short", Good.left(Good.size() / 2)},
        {"zip without document", Zip({{"hello.txt", "x"}})},
        {"main part cut", Without("word/document.xml", Parts[3].Data.left(200), false)},
        {"main part not a document", Without("word/document.xml", "<a/>", false)},
        {"footer part missing", Without("word/footer1.xml")},
        {"footer not XML", Without("word/footer1.xml", "<<<", false)},
    };
    QTemporaryDir Dir;
    for (const auto& [Case, Bytes] : Corpus) {
        EXPECT_THROW(Document::FromBytes(Bytes, QString::fromLatin1(Case)), EWordError) << Case;
        const QString Path = Dir.filePath(QStringLiteral("broken.docx"));
        // One path serves all cases: opening it for writing empties it, and it is closed before
        // mvdoc reads it so that the bytes are on disk.
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
        F.close();
        EXPECT_EQ(RunProgram(ToolsDir() + QStringLiteral("/mvdoc"), {QStringLiteral("dump"), Path}).ExitCode,
                  2)
            << Case;
    }
    EXPECT_THROW(Document::Open(Dir.filePath(QStringLiteral("absent.docx"))), EWordError);
}

TEST(WordColors, WordValuesBecomeTheColoursAPartStores) {
    EXPECT_EQ(WordColorToHex(wdColorGreen), QStringLiteral("008000"));
    EXPECT_EQ(WordColorToHex(wdColorRed), QStringLiteral("FF0000"));
    EXPECT_EQ(WordColorToHex(wdColorWhite), QStringLiteral("FFFFFF"));
    // Word keeps red in the lowest byte: 13868584 is D39E28 in hexadecimal, which turns round to
    // 289ED3. Green, white and the band colour read the same both ways, so only this value and red
    // would show a swapped order.
    EXPECT_EQ(WordColorToHex(13868584), QStringLiteral("289ED3"));
    EXPECT_EQ(WordColorToHex(wdColorBand), QStringLiteral("F2F2F2"));
    EXPECT_EQ(WordColorToHex(wdColorAutomatic), QStringLiteral("auto"));
}
