/*
 * Exercises the workbook engine from end to end: values, formulas, sheets, merges, links, colours,
 * locks and saving. The usual path is to build a workbook in memory, save it with SaveCopyAs, and
 * read the file back through the engine or through openpyxl in a Python process. The second reader
 * matters because an engine that writes and reads with the same mistake would agree with itself.
 * Some tests go the other way and open a workbook that openpyxl made. The last one drives the mvxl
 * program, which turns a JSON form into a workbook and back.
 */
#include "ExcelTestSupport.h"
#include "Unit_ExcelJson.h"
#include "Unit_MessageService.h"

#include <QJsonArray>
#include <cerrno>
#include <cmath>

namespace {

// googletest makes a new fixture for each test, so every test has its own folder and engine, and
// file names may recur between tests.
class ExcelCore : public ::testing::Test {
protected:
    // Declared before Excel on purpose: members are destroyed in reverse order, so the engine goes
    // first and the folder is removed after it.
    QTemporaryDir Dir;
    ExcelApplication Excel;
    // Only builds the name; nothing is created on disk.
    QString Path(const QString& AName) const { return Dir.filePath(AName); }
};

// Writes one value of each kind as a block, saves, closes and reads the file again, so that both
// the rules applied on writing and the kinds kept in the file are checked.
TEST_F(ExcelCore, WriteRulesAndTypedValuesSurviveASaveAndReopen) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    // Indexes start at 1, row first. The eight columns match the target range below, which runs
    // from row 2, column 2 to row 2, column 9, or B2:I2.
    VariantArray Block(1, 8);
    Block(1, 1) = Variant("'007");  // one apostrophe dropped
    Block(1, 2) = Variant("''x");   // only one
    Block(1, 3) = Variant("");      // empty text: empty cell
    Block(1, 4) = Variant("12,50"); // a text stays a text
    Block(1, 5) = Variant(42);
    Block(1, 6) = Variant(Currency::FromUnits(123456));
    Block(1, 7) = Variant::FromDate(EncodeDate(2024, 2, 29));
    Block(1, 8) = Variant(true);
    Sheet.Range(2, 2, 2, 9).SetValues(Block);
    // In a workbook's XML, _x0041_ is the escape for the letter A. A text that holds those
    // characters literally must be escaped itself on writing, or it would come back as "code A
    // and".
    Sheet.Range(QStringLiteral("A5")).SetValue(Variant("code _x0041_ and\ttab"));
    Book.SaveCopyAs(Path("t.xlsx"));
    // Closed before the reopen, so what is read next can only come from the file.
    Book.Close();

    Workbook Again = Excel.Workbooks().Open(Path("t.xlsx"));
    const VariantArray Read = Again.Worksheets(1).Range(QStringLiteral("B2:I2")).Values();
    // Row 1 is empty and A5 is the only cell in column A, so the used block runs from A2 to I5,
    // although no cell stands in either of its left corners but one: A2 itself is empty.
    ASSERT_EQ(Again.Worksheets(1).UsedRange().Address(), QStringLiteral("A2:I5"));
    EXPECT_EQ(Again.Worksheets(1).Range(QStringLiteral("A5")).Value(), Variant("code _x0041_ and\ttab"));
    EXPECT_EQ(Read(1, 1), Variant("007"));
    EXPECT_EQ(Read(1, 2), Variant("'x"));
    EXPECT_TRUE(Read(1, 3).IsEmpty());
    EXPECT_EQ(Read(1, 4), Variant("12,50"));
    EXPECT_EQ(Read(1, 5).ToInteger(), 42);
    // Currency counts in ten-thousandths: 123456 units are 12.3456, and all four decimals must
    // survive being stored as a number.
    EXPECT_EQ(Read(1, 6).ToCurrency(), Currency::FromUnits(123456));
    // The kind is checked apart from the value, so that a date coming back as a bare number would
    // fail here.
    EXPECT_EQ(Read(1, 7).Kind(), Variant::vkDate);
    EXPECT_EQ(Read(1, 7).ToDate(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(Read(1, 8), Variant(true));
    // A number read as text is its shortest text.
    EXPECT_EQ(Read(1, 5).ToString(), QStringLiteral("42"));
    EXPECT_EQ(Read(1, 6).ToString(), QStringLiteral("12.3456"));
}

// Conversions either give an exact answer or raise EConvertError; they do not round or fall back
// to zero. The one lenient case is the empty variant, which reads as 0, empty text or false.
TEST_F(ExcelCore, VariantConversionsRaiseClearly) {
    // 2.5 has no whole value and raises, while 3.0 below is simply "3".
    EXPECT_THROW(Variant(2.5).ToInteger(), EConvertError);
    EXPECT_THROW(Variant("abc").ToCurrency(), EConvertError);
    EXPECT_THROW(Variant("abc").ToInteger(), EConvertError);
    EXPECT_THROW(Variant("maybe").ToBool(), EConvertError);
    EXPECT_THROW(Variant::FromError("#N/A").ToDouble(), EConvertError);
    EXPECT_EQ(Variant().ToInteger(), 0);
    EXPECT_EQ(Variant().ToString(), QString());
    EXPECT_FALSE(Variant().ToBool());
    EXPECT_EQ(Variant("17").ToInteger(), 17);
    // In binary floating point the sum is 0.30000000000000004; the text must drop that noise.
    EXPECT_EQ(Variant(0.1 + 0.2).ToString(), QStringLiteral("0.3"));
    EXPECT_EQ(Variant(3.0).ToString(), QStringLiteral("3"));
    // 45000.75 times 10000 is 450007500 units.
    EXPECT_EQ(Variant(45000.75).ToCurrency(), Currency::FromUnits(450007500));
    // Texts are read with the program's locale (decimal comma, day/month/year).
    EXPECT_EQ(Variant("12,5").ToCurrency(), Currency::FromUnits(125000));
    // The decimal sign is a comma here, so a point raises instead of being taken as 12.5 or 125.
    EXPECT_THROW(Variant("12.5").ToCurrency(), EConvertError);
    EXPECT_EQ(Variant("31/12/2024").ToDate(), EncodeDate(2024, 12, 31));
    EXPECT_EQ(Variant::FromDate(EncodeDate(2024, 3, 5)).ToString(), QStringLiteral("5/3/2024"));
    EXPECT_THROW(Variant("31/02/2024").ToDate(), EConvertError);
    // Dutch for TRUE, as a Dutch spreadsheet shows it.
    EXPECT_EQ(Variant("WAAR").ToBool(), true);
}

// Covers the extent of the used block, the comparison of handles, and what handles do once their
// workbook is closed.
TEST_F(ExcelCore, UsedRangeHandlesAndClosedWorkbooks) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    // A sheet without any cell still reports A1, so callers get a range and not an empty answer.
    EXPECT_EQ(Sheet.UsedRange().Address(), QStringLiteral("A1"));
    Sheet.Cells(3, 2).SetValue(Variant(1));
    Sheet.Cells(5, 4).SetValue(Variant("x"));
    // The two cells are B3 (row 3, column 2) and D5 (row 5, column 4); the used range is the
    // smallest block around both, three rows by three columns. UsedRangeFromA1 keeps the lower
    // right corner but starts at A1.
    EXPECT_EQ(Sheet.UsedRange().Address(), QStringLiteral("B3:D5"));
    EXPECT_EQ(Sheet.UsedRangeFromA1().Address(), QStringLiteral("A1:D5"));
    EXPECT_EQ(Sheet.UsedRange().RowCount(), 3);
    EXPECT_EQ(Sheet.UsedRange().ColumnCount(), 3);

    // Handles compare by the workbook or sheet they refer to: two obtained by different routes are
    // equal.
    EXPECT_TRUE(Book == Excel.Workbooks().Item(1));
    EXPECT_TRUE(Sheet == Book.Worksheets(QStringLiteral("SHEET1"))); // case-insensitive lookup
    EXPECT_EQ(Book.Worksheets(QStringLiteral("sheet1")).Name(), QStringLiteral("Sheet1"));
    EXPECT_THROW(Book.Worksheets(QStringLiteral("Nope")), EExcelNotFound);
    EXPECT_EQ(Excel.Workbooks().Count(), 1);

    // Taken before the close, to show that a range, sheet or workbook handle that outlives its
    // workbook raises EExcelNotOpen when used.
    const Range Cell = Sheet.Cells(3, 2);
    Book.Close();
    EXPECT_EQ(Excel.Workbooks().Count(), 0);
    EXPECT_FALSE(Book.IsOpen());
    EXPECT_THROW(Cell.Value(), EExcelNotOpen);
    EXPECT_THROW(Sheet.Name(), EExcelNotOpen);
    EXPECT_THROW(Book.Name(), EExcelNotOpen);
    EXPECT_THROW(Book.SaveCopyAs(Path("x.xlsx")), EExcelNotOpen);
    Book.Close(); // twice is harmless
}

// Follows a set of sheets through adding, renaming, hiding and deleting, then checks the saved
// result with the engine and with openpyxl.
TEST_F(ExcelCore, SheetsCanBeAddedRenamedHiddenAndDeleted) {
    Workbook Book = Excel.Workbooks().Add();
    // The first argument is the position to insert before, with 0 for the end. The order becomes
    // Template, Sheet1, Index.
    Book.Worksheets().Add(0, QStringLiteral("Index"));
    Book.Worksheets().Add(1, QStringLiteral("Template"));
    EXPECT_EQ(Book.Worksheets(1).Name(), QStringLiteral("Template"));
    // Sheet names are unique without regard to case, so "index" clashes with "Index". The next
    // line is refused for the slash, which a sheet name may not hold.
    EXPECT_THROW(Book.Worksheets(1).SetName(QStringLiteral("index")), EExcelError);
    EXPECT_THROW(Book.Worksheets(1).SetName(QStringLiteral("a/b")), EExcelError);
    Book.Worksheets(QStringLiteral("Template")).SetVisible(false);
    Book.Worksheets(QStringLiteral("Sheet1")).Range(QStringLiteral("A1")).SetValue(Variant(5));
    // Template is hidden by now; a hidden sheet can still be written to and calculated.
    Book.Worksheets(QStringLiteral("Template"))
        .Range(QStringLiteral("A1"))
        .SetFormula(QStringLiteral("=Sheet1!A1*2"));
    Book.Worksheets(QStringLiteral("Sheet1")).SetName(QStringLiteral("Data"));
    // Formulas follow a renamed sheet.
    EXPECT_EQ(Book.Worksheets(QStringLiteral("Template")).Range(QStringLiteral("A1")).Formula(),
              QStringLiteral("=Data!A1*2"));
    // Data!A1 holds 5, so the formula gives 10. The value is right after the rename as well, not
    // just the formula's text.
    EXPECT_EQ(Book.Worksheets(QStringLiteral("Template")).Range(QStringLiteral("A1")).Value().ToInteger(),
              10);
    Book.Worksheets(QStringLiteral("Index")).Delete();
    Book.SaveCopyAs(Path("s.xlsx"));
    Book.Close();
    Workbook Again = Excel.Workbooks().Open(Path("s.xlsx"), QString(), true);
    ASSERT_EQ(Again.Worksheets().Count(), 2);
    EXPECT_EQ(Again.Worksheets(1).Name(), QStringLiteral("Template"));
    EXPECT_FALSE(Again.Worksheets(1).Visible());
    EXPECT_EQ(Again.Worksheets(2).Name(), QStringLiteral("Data"));
    EXPECT_TRUE(Again.Worksheets(2).Visible());
    // Two sheets are left, but Template is hidden, so deleting Data would leave a workbook with
    // nothing to show.
    EXPECT_THROW(Again.Worksheets(2).Delete(), EExcelError); // the last visible sheet stays
    // sheet_state is openpyxl's own reading of the visibility, independent of Visible().
    EXPECT_EQ(RunPython(QStringLiteral("import sys,openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\n"
                                       "print(','.join(ws.title+':'+ws.sheet_state for ws in wb))\n"),
                        {Path("s.xlsx")})
                  .trimmed(),
              QByteArray("Template:hidden,Data:visible"));
}

// An open workbook saved more than once: what the first save added is still there
// and consistent in the second.
TEST_F(ExcelCore, SavingTwiceKeepsWhatTheFirstSaveAdded) {
    Workbook Book = Excel.Workbooks().Add();
    Book.Worksheets().Add(0, QStringLiteral("Second")).Range(QStringLiteral("A1")).SetValue(Variant("two"));
    Book.SaveCopyAs(Path("1.xlsx"));
    Book.Worksheets().Add(0, QStringLiteral("Third")).Range(QStringLiteral("A1")).SetValue(Variant("three"));
    // Second was already written by the first save. Changing it now means that the second save has
    // to handle a sheet added earlier and edited since, next to the brand new Third.
    Book.Worksheets(QStringLiteral("Second")).Range(QStringLiteral("B1")).SetValue(Variant(2));
    Book.SaveCopyAs(Path("2.xlsx"));
    const QByteArray Names =
        RunPython(QStringLiteral("import sys,openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\n"
                                 "print(','.join('%s=%s' % (ws.title, ws['A1'].value) for ws in wb))\n"),
                  {Path("2.xlsx")});
    // Sheet1 has no A1, which Python prints as None.
    EXPECT_EQ(Names.trimmed(), QByteArray("Sheet1=None,Second=two,Third=three"));
}

// A workbook saved again and again, with a sheet (holding a table and a link) put in
// before one that an earlier save added: every relationship keeps an ID of its own, so
// each sheet reads back with its own cells, table and link.
TEST_F(ExcelCore, RepeatedSavesKeepTheSheetRelationshipsDistinct) {
    const QString File = Path("again.xlsx");
    Workbook Book = Excel.Workbooks().Add();
    Book.Worksheets(1).Range(QStringLiteral("A1")).SetValue(Variant("one"));
    // Each step adds one sheet and gives the order expected after it, written as name=value of A1.
    // Step two puts Third before position 2, where Second stands, so Second moves to position 3
    // although it was saved earlier in position 2.
    const struct {
        int Before; // 0: at the end
        const char* Name;
        const char* Expected;
    } Steps[] = {
        {0, "Second", "Sheet1=one,Second=Second"},
        {2, "Third", "Sheet1=one,Third=Third,Second=Second"},
        {1, "Fourth", "Fourth=Fourth,Sheet1=one,Third=Third,Second=Second"},
        {0, "Fifth", "Fourth=Fourth,Sheet1=one,Third=Third,Second=Second,Fifth=Fifth"},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.Name);
        const QString Name = QString::fromLatin1(Step.Name);
        Worksheet Sheet = Book.Worksheets().Add(Step.Before, Name);
        Sheet.Range(QStringLiteral("A1")).SetValue(Variant(Name));
        Sheet.Range(QStringLiteral("A3")).SetValue(Variant("Key"));
        Sheet.Range(QStringLiteral("A4")).SetValue(Variant(Name));
        // The table covers a header in A3 and one data row in A4. Its name carries the sheet's
        // name, since table names must be unique in the whole workbook and since the script uses
        // it to tell whose table it found.
        Sheet.ListObjects().Add(Sheet.Range(QStringLiteral("A3:A4")), QStringLiteral("tbl_") + Name);
        Sheet.Range(QStringLiteral("C1")).Hyperlinks().Add(QStringLiteral("https://example.org/") + Name);
        // The same file is overwritten in each round while the workbook stays open, so every save
        // builds on the relationships left by the ones before.
        Book.SaveCopyAs(File);
        // The script looks at the package from two sides. It takes the Id values from each .rels
        // part and compares their count with the count of distinct ones, then checks that every
        // added sheet holds exactly its own table and a link ending in its own name. Sheet1 is
        // excepted because it has neither.
        const QByteArray Read =
            RunPython(QStringLiteral(
                          "import sys,re,zipfile,openpyxl\n"
                          "z=zipfile.ZipFile(sys.argv[1])\n"
                          "distinct=all(len(ids)==len(set(ids)) for ids in "
                          "(re.findall(r'Id=\"([^\"]*)\"',z.read(n).decode()) for n in z.namelist() "
                          "if n.endswith('.rels')))\n"
                          "wb=openpyxl.load_workbook(sys.argv[1])\n"
                          "ok=all(ws.title=='Sheet1' or (list(ws.tables)==['tbl_'+ws.title] and "
                          "ws['C1'].hyperlink.target.endswith('/'+ws.title)) for ws in wb)\n"
                          "print(distinct,ok,','.join('%s=%s' % (ws.title, ws['A1'].value) for ws in wb))\n"),
                      {File});
        EXPECT_EQ(Read.trimmed(), QByteArray("True True ") + Step.Expected);
    }
    Book.Close();
    Workbook Again = Excel.Workbooks().Open(File, QString(), true);
    // The sheet the workbook began with plus the four added.
    ASSERT_EQ(Again.Worksheets().Count(), 5);
    for (int I = 1; I <= 5; ++I) {
        const QString Name = Again.Worksheets(I).Name();
        EXPECT_EQ(Again.Worksheets(I).Range(QStringLiteral("A1")).Value().ToString(),
                  Name == QLatin1String("Sheet1") ? QStringLiteral("one") : Name);
    }
}

// The second merge overlaps the first, and the two blocks become one.
TEST_F(ExcelCore, MergeJoinsOverlappingBlocksAndKeepsTheTopLeftValue) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    Sheet.Range(QStringLiteral("A1")).SetValue(Variant("keep"));
    Sheet.Range(QStringLiteral("B1")).SetValue(Variant("gone"));
    // B1 is the top left cell of this block, so "gone" survives this merge. It is lost in the next
    // one.
    Sheet.Range(QStringLiteral("B1:C1")).Merge();
    Sheet.Range(QStringLiteral("A1:B1")).Merge();
    // A1:B1 shares B1 with B1:C1, so the result is A1:C1. Asking from C1 shows that the cell knows
    // the joined block and not the one it was first merged into.
    EXPECT_EQ(Sheet.Range(QStringLiteral("C1")).MergeArea().Address(), QStringLiteral("A1:C1"));
    EXPECT_EQ(Sheet.Range(QStringLiteral("A1")).Value(), Variant("keep"));
    EXPECT_TRUE(Sheet.Range(QStringLiteral("B1")).Value().IsEmpty());
}

// Follows the lock on one file through a read-only open, a writable open, a save over itself, a
// second engine and the close.
TEST_F(ExcelCore, AWritableOpenLocksTheFileAndAReadOnlyOpenDoesNot) {
    Workbook Book = Excel.Workbooks().Add();
    Book.SaveCopyAs(Path("l.xlsx"));
    Book.Close();
    EXPECT_FALSE(FileIsLockedByOther(Path("l.xlsx")));
    // A path that does not exist is reported as locked, so a false answer also means that the file
    // is there.
    EXPECT_TRUE(FileIsLockedByOther(Path("missing.xlsx")));
    {
        // Closed again before the writable open, because opening a file that is already open hands
        // back the open workbook, as is checked further down.
        Workbook ReadOnly = Excel.Workbooks().Open(Path("l.xlsx"), QString(), true);
        EXPECT_FALSE(FileIsLockedByOther(Path("l.xlsx")));
        ReadOnly.Close();
    }
    Workbook Writable = Excel.Workbooks().Open(Path("l.xlsx"));
    EXPECT_TRUE(FileIsLockedByOther(Path("l.xlsx")));
    // Another process sees the lock too.
    const QString Probe = QStringLiteral("import fcntl,sys\nf=open(sys.argv[1],'rb')\n"
                                         "try:\n fcntl.flock(f,fcntl.LOCK_EX|fcntl.LOCK_NB); "
                                         "print('free')\nexcept OSError: print('locked')\n");
    // The probe asks for an exclusive lock without waiting, so it prints "locked" at once instead
    // of hanging. A lock it does get ends with its process.
    EXPECT_EQ(RunPython(Probe, {Path("l.xlsx")}).trimmed(), QByteArray("locked"));
    // A copy saved over its own file keeps the file locked.
    Writable.SaveCopyAs(Path("l.xlsx"));
    // The probe opens the path anew, so it tests the file that stands there after the save. A lock
    // that had stayed on a replaced file would show up here as "free".
    EXPECT_EQ(RunPython(Probe, {Path("l.xlsx")}).trimmed(), QByteArray("locked"));
    // Opening the same file again gives the same workbook.
    EXPECT_TRUE(Excel.Workbooks().Open(Path("l.xlsx")) == Writable);
    // A second program is told in Dutch which file another program holds.
    ExcelApplication Other;
    // Other has its own collection of workbooks, so it does not find the open one and runs into
    // the lock, just as another program would.
    try {
        Other.Workbooks().Open(Path("l.xlsx"));
        ADD_FAILURE() << "opened a locked file";
    } catch (const EExcelError& E) {
        EXPECT_EQ(E.Message(),
                  QStringLiteral("Het bestand \"%1\" is in gebruik door een ander programma. Sluit het "
                                 "daar en probeer opnieuw.")
                      .arg(QFileInfo(Path("l.xlsx")).absoluteFilePath()));
    }
    Writable.Close();
    EXPECT_EQ(RunPython(Probe, {Path("l.xlsx")}).trimmed(), QByteArray("free"));
}

// A full disk often comes back from the system as "Unknown error": the user is told that
// the disk is full; other reasons pass as the system gives them.
TEST_F(ExcelCore, AWriteThatFailsForWantOfRoomSaysTheDiskIsFull) {
    const QString Target = Path("x.xlsx");
    // The error number decides over the text. ENOSPC is a full disk and EDQUOT a used-up quota,
    // and both give the same Dutch reason.
    EXPECT_EQ(WriteFailureReason(Target, QStringLiteral("Unknown error"), ENOSPC),
              QStringLiteral("de schijf is vol"));
    EXPECT_EQ(WriteFailureReason(Target, QStringLiteral("Unknown error"), EDQUOT),
              QStringLiteral("de schijf is vol"));
    EXPECT_EQ(WriteFailureReason(Target, QStringLiteral("Permission denied"), EACCES),
              QStringLiteral("Permission denied"));
    Workbook Book = Excel.Workbooks().Add();
    try {
        // A folder stands at the target path, so the file cannot be put there. The message must
        // name the path and say that it cannot be saved.
        Book.SaveCopyAs(Dir.path());
        ADD_FAILURE() << "saved over a folder";
    } catch (const EExcelError& E) {
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Het bestand \"") + Dir.path() +
                                           QStringLiteral("\" kan niet worden bewaard")))
            << E.Message().toStdString();
    }
    Book.Close();
}

// Shows that the file on disk changes only through a save to its own path: neither an edit
// followed by Close nor a save to another path alters it.
TEST_F(ExcelCore, CloseDoesNotSaveAndSaveCopyAsLeavesTheWorkbookOpen) {
    Workbook Book = Excel.Workbooks().Add();
    Book.Worksheets(1).Cells(1, 1).SetValue(Variant("first"));
    Book.SaveCopyAs(Path("c.xlsx"));
    Book.Close();
    Workbook Open = Excel.Workbooks().Open(Path("c.xlsx"));
    Open.Worksheets(1).Cells(1, 1).SetValue(Variant("changed"));
    Open.SaveCopyAs(Path("copy")); // any extension, or none
    // Saving a copy does not rebind the workbook; its name and path stay those of the file it was
    // opened from.
    EXPECT_EQ(Open.Name(), QStringLiteral("c.xlsx"));
    EXPECT_EQ(Open.FullName(), Path("c.xlsx"));
    Open.Close();
    // Still "first", because "changed" went to the copy only and Close dropped it.
    EXPECT_EQ(Excel.Workbooks().Open(Path("c.xlsx"), QString(), true).Worksheets(1).Cells(1, 1).Value(),
              Variant("first"));
    // Reads the copy from memory, which also shows that its missing extension does not matter.
    EXPECT_EQ(Excel.Workbooks()
                  .OpenFromBytes(ReadAll(Path("copy")), QStringLiteral("copy"))
                  .Worksheets(1)
                  .Cells(1, 1)
                  .Value(),
              Variant("changed"));
}

// A workbook a scope opened for one read is closed on every way out of it. A close that
// fails, even while the read's own error leaves the scope, is a warning naming the
// workbook; the read's error goes on as it was.
TEST_F(ExcelCore, TheCloseGuardClosesOnEveryWayOutAndReportsACloseThatFails) {
    Workbook Book = Excel.Workbooks().Add();
    // The guard is destroyed while the exception leaves the block, and its destructor closes the
    // workbook. The exception must still arrive with its own type.
    EXPECT_THROW(
        {
            const TWorkbookCloseGuard Guard(Book);
            throw EMervaloError(QStringLiteral("gelezen"));
        },
        EMervaloError);
    EXPECT_FALSE(Book.IsOpen());

    // TCloseGuard is a template, so a type with just a Name and a Close that throws is enough to
    // reach the failure path without a real workbook.
    struct TFailingBook {
        QString Name() const { return QStringLiteral("DB_VME.xlsx"); }
        void Close() const { throw EExcelError(QStringLiteral("het slot blijft staan")); }
    };
    const TFailingBook Failing;
    // Collects the messages shown from here on. It must exist before the two failing guards below,
    // whose warnings are counted in it.
    TScriptedMessageService Messages;
    try {
        // Close throws here while another exception is already on its way out. If that second one
        // left the destructor, C++ would end the program, so the guard has to catch it and turn it
        // into a warning.
        const TCloseGuard<TFailingBook> Guard(Failing);
        throw EMervaloError(QStringLiteral("rij 4 is geen getal"));
    } catch (const EMervaloError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("rij 4 is geen getal"));
    }
    { const TCloseGuard<TFailingBook> Guard(Failing); } // no error leaving: the same warning
    // One warning for each of the two failing guards, the same text whether or not an error was
    // leaving the scope.
    ASSERT_EQ(Messages.Requests().size(), 2);
    for (const TMessageRequest& R : Messages.Requests()) {
        EXPECT_EQ(R.Kind, mtWarning);
        EXPECT_EQ(R.Text,
                  QStringLiteral("Werkboek \"DB_VME.xlsx\" kon niet worden gesloten: het slot blijft staan"));
    }
}

// Add takes the address, the place inside the workbook and the text to show. An external link
// fills the first, an internal one leaves it empty and fills the second.
TEST_F(ExcelCore, HyperlinksExternalAndInternal) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    Sheet.Range(QStringLiteral("A4"))
        .Hyperlinks()
        .Add(QStringLiteral("/data/facturen/F 1.pdf"), QString(), QStringLiteral("F1"));
    Sheet.Range(QStringLiteral("A5"))
        .Hyperlinks()
        .Add(QString(), QStringLiteral("'E10'!A5"), QStringLiteral("Terug"));
    // The link added to A6 gives no text, so the cell must keep the one it already has.
    Sheet.Range(QStringLiteral("A6")).SetValue(Variant("own text"));
    Sheet.Range(QStringLiteral("A6")).Hyperlinks().Add(QString(), QStringLiteral("Index!B7"));
    Book.SaveCopyAs(Path("h.xlsx"));
    Book.Close();
    Workbook Again = Excel.Workbooks().Open(Path("h.xlsx"));
    const std::vector<Hyperlink> Links =
        Again.Worksheets(1).Range(QStringLiteral("A1:A10")).Hyperlinks().All();
    // A range of ten cells yields only the three that have a link, in row order: A4, A5, A6.
    ASSERT_EQ(Links.size(), 3u);
    EXPECT_EQ(Links[0].Address, QStringLiteral("/data/facturen/F 1.pdf"));
    EXPECT_EQ(Links[0].TextToDisplay, QStringLiteral("F1"));
    EXPECT_EQ(Links[1].SubAddress, QStringLiteral("'E10'!A5"));
    EXPECT_EQ(Links[1].Address, QString());
    EXPECT_EQ(Links[2].TextToDisplay, QStringLiteral("own text")); // the cell's text
    // The link's text is also the cell's value, not a label kept beside it.
    EXPECT_EQ(Again.Worksheets(1).Range(QStringLiteral("A4")).Value(), Variant("F1"));
}

// A value is never a formula, whatever it begins with; only the formula calls write one.
TEST_F(ExcelCore, TextsThatLookLikeFormulasAreWrittenAsTexts) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    const QStringList Texts = {QStringLiteral("=1+1"),
                               QStringLiteral("=HYPERLINK(\"http://x.test\",\"klik\")"), QStringLiteral("+1"),
                               QStringLiteral("@A1"), QStringLiteral("-2+3")};
    // The same texts are written twice, as a block to column A and one by one to column B, because
    // SetValues and SetValue must both keep them as text.
    VariantArray Block(int(Texts.size()), 1);
    for (int I = 0; I < Texts.size(); ++I) {
        Block(I + 1, 1) = Variant(Texts[I]);
        Sheet.Cells(I + 1, 2).SetValue(Variant(Texts[I]));
    }
    Sheet.Range(1, 1, int(Texts.size()), 1).SetValues(Block);
    // The counterpart: the same characters as the first text, but given to SetFormula, so the file
    // must hold a formula here.
    Sheet.Range(QStringLiteral("C1")).SetFormula(QStringLiteral("=1+1"));
    Book.SaveCopyAs(Path("f.xlsx"));

    const QJsonObject Seen = RunPythonJson(QStringLiteral(R"PY(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps({'cells': [[ws.cell(r, c).data_type, ws.cell(r, c).value] for r in range(1, 6) for c in (1, 2)],
                  'formula': [ws['C1'].data_type, ws['C1'].value]}))
)PY"),
                                           {Path("f.xlsx")});
    const QJsonArray Cells = Seen[QStringLiteral("cells")].toArray();
    ASSERT_EQ(Cells.size(), 2 * Texts.size());
    for (int I = 0; I < Cells.size(); ++I) {
        // The script lists the cells row by row, A then B, so items 0 and 1 belong to the first
        // text, 2 and 3 to the second, and I / 2 finds it. The "s" is openpyxl's type for a
        // string; a formula would be "f".
        EXPECT_EQ(Cells[I].toArray(), QJsonArray({QStringLiteral("s"), Texts[I / 2]})) << I;
    }
    EXPECT_EQ(Seen[QStringLiteral("formula")].toArray(),
              QJsonArray({QStringLiteral("f"), QStringLiteral("=1+1")}));
    // The saved file is right by now; this asks the same of the workbook still open in memory.
    EXPECT_FALSE(Sheet.Range(QStringLiteral("A1")).HasFormula());
    EXPECT_EQ(Sheet.Range(QStringLiteral("A1")).Value(), Variant("=1+1"));
}

// A linked cell typed over in a spreadsheet shows its new value, also through its link.
TEST_F(ExcelCore, ALinkedCellReadsWhatItHoldsNotTheTextTheLinkWasMadeWith) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    Sheet.Range(QStringLiteral("A4"))
        .Hyperlinks()
        .Add(QStringLiteral("/doc/F1.pdf"), QString(), QStringLiteral("F1"));
    // Overwrites the text that adding the link put in the cell, without touching the link itself.
    Sheet.Range(QStringLiteral("A4")).SetValue(Variant("F2"));
    Book.SaveCopyAs(Path("l.xlsx"));
    Workbook Again = Excel.Workbooks().Open(Path("l.xlsx"));
    const std::vector<Hyperlink> Links = Again.Worksheets(1).Range(QStringLiteral("A4")).Hyperlinks().All();
    ASSERT_EQ(Links.size(), 1u);
    EXPECT_EQ(Links[0].TextToDisplay, QStringLiteral("F2"));
    EXPECT_EQ(Again.Worksheets(1).Range(QStringLiteral("A4")).Value(), Variant("F2"));
}

// Writes one sample of each feature and lets openpyxl report what it sees, so the file is judged
// by a reader that shares no code with the engine.
TEST_F(ExcelCore, OpenpyxlReadsWhatTheEngineWrites) {
    Workbook Book = Excel.Workbooks().Add();
    Worksheet Sheet = Book.Worksheets(1);
    Sheet.SetName(QStringLiteral("Kavels"));
    // The ampersand and angle brackets have a meaning in XML and must be escaped in the file. The
    // blanks around "spaties" below are easily lost in XML too.
    Sheet.Range(QStringLiteral("A1")).SetValue(Variant("Tekst & <meer>"));
    Sheet.Range(QStringLiteral("B1")).SetValue(Variant(12.5));
    Sheet.Range(QStringLiteral("C1")).SetValue(Variant(false));
    Sheet.Range(QStringLiteral("D1")).SetValue(Variant::FromDate(EncodeDate(2023, 12, 31)));
    Sheet.Range(QStringLiteral("E1")).SetValue(Variant("  spaties  "));
    Sheet.Range(QStringLiteral("F1:H1")).Merge();
    Sheet.Range(QStringLiteral("F1:H1")).Interior().SetColor(5287936);
    Sheet.Range(QStringLiteral("A2")).Font().SetColor(8421504);
    // A2 and B3 hold no value, so a cell must be written for its format alone.
    Sheet.Range(QStringLiteral("A2")).Interior().SetColor(13172735);
    Sheet.Range(QStringLiteral("B3")).Interior().SetColor(15649503);
    Sheet.Columns(1).SetColumnWidth(20.5);
    Sheet.Range(QStringLiteral("A5"))
        .Hyperlinks()
        .Add(QStringLiteral("doc.pdf"), QString(), QStringLiteral("Doc"));
    Sheet.Range(QStringLiteral("A6"))
        .Hyperlinks()
        .Add(QString(), QStringLiteral("Template!B7"), QStringLiteral("Intern"));
    Book.Worksheets().Add(0, QStringLiteral("Template")).SetVisible(false);
    Book.SaveCopyAs(Path("o.xlsx"));

    const QJsonObject Seen = RunPythonJson(QStringLiteral(R"PY(
import sys, json, openpyxl, datetime
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['Kavels']
def v(x):
    if isinstance(x, datetime.datetime): return 'date:' + x.strftime('%Y-%m-%d')
    return x
out = {
 'values': [v(ws[c].value) for c in ['A1','B1','C1','D1','E1']],
 'types': [type(ws[c].value).__name__ for c in ['A1','B1','C1','D1']],
 'merges': [str(r) for r in ws.merged_cells.ranges],
 'width': ws.column_dimensions['A'].width,
 'fillF1': ws['F1'].fill.fgColor.rgb, 'fillA2': ws['A2'].fill.fgColor.rgb, 'fillB3': ws['B3'].fill.fgColor.rgb,
 'fontA2': ws['A2'].font.color.rgb,
 'link5': [ws['A5'].hyperlink.target, ws['A5'].value],
 'link6': [ws['A6'].hyperlink.location, ws['A6'].value],
 'hidden': wb['Template'].sheet_state,
}
print(json.dumps(out))
)PY"),
                                           {Path("o.xlsx")});
    EXPECT_EQ(Seen[QStringLiteral("values")].toArray(),
              QJsonArray({QStringLiteral("Tekst & <meer>"), 12.5, false, QStringLiteral("date:2023-12-31"),
                          QStringLiteral("  spaties  ")}));
    // The types are compared as well, because a date written as text or a boolean written as 0
    // could otherwise look much the same.
    EXPECT_EQ(Seen[QStringLiteral("types")].toArray(), QJsonArray({"str", "float", "bool", "datetime"}));
    EXPECT_EQ(Seen[QStringLiteral("merges")].toArray(), QJsonArray({"F1:H1"}));
    EXPECT_EQ(Seen[QStringLiteral("width")].toDouble(), 20.5);
    // Colours are given as blue, green, red: 5287936 is hex 50B000, so blue 50, green B0 and red
    // 00. openpyxl shows alpha, red, green, blue, which makes it FF00B050. In the same way
    // 13172735 is C8FFFF and turns into FFFFFFC8.
    EXPECT_EQ(Seen[QStringLiteral("fillF1")].toString(), QStringLiteral("FF00B050"));
    EXPECT_EQ(Seen[QStringLiteral("fillA2")].toString(), QStringLiteral("FFFFFFC8"));
    EXPECT_EQ(Seen[QStringLiteral("fillB3")].toString(), QStringLiteral("FFDFCAEE"));
    EXPECT_EQ(Seen[QStringLiteral("fontA2")].toString(), QStringLiteral("FF808080"));
    EXPECT_EQ(Seen[QStringLiteral("link5")].toArray(), QJsonArray({"doc.pdf", "Doc"}));
    EXPECT_EQ(Seen[QStringLiteral("link6")].toArray(), QJsonArray({"Template!B7", "Intern"}));
    EXPECT_EQ(Seen[QStringLiteral("hidden")].toString(), QStringLiteral("hidden"));

    // And the engine reads its own colours back as BGR.
    EXPECT_EQ(Sheet.Range(QStringLiteral("G1")).Interior().Color(), 5287936);
    EXPECT_EQ(Sheet.Range(QStringLiteral("A2")).Font().Color(), 8421504);
    // A cell that was never coloured reads as white, 16777215 or hex FFFFFF.
    EXPECT_EQ(Sheet.Range(QStringLiteral("Z9")).Interior().Color(), 16777215);
}

// Opens a workbook the engine did not make, adds one row and saves. What was not edited must
// survive, on the edited sheet as well as on the others.
TEST_F(ExcelCore, AnOpenpyxlWorkbookIsEditedAndKeepsItsUntouchedParts) {
    RunPython(QStringLiteral(R"PY(
import sys, openpyxl
from openpyxl.styles import PatternFill, Font
wb = openpyxl.Workbook()
ws = wb.active; ws.title = 'Data'
ws['A1'] = 'Naam'; ws['B1'] = 'Bedrag'
ws['A2'] = 'Jan'; ws['B2'] = 10.25
ws['A3'] = 'Piet'; ws['B3'] = 3
ws['A1'].fill = PatternFill('solid', fgColor='FF00B050')
ws['B1'].font = Font(color='FF808080', bold=True)
ws.merge_cells('D1:E1')
ws.column_dimensions['A'].width = 30
ws['A5'] = 'link'; ws['A5'].hyperlink = 'http://example.org/x'
other = wb.create_sheet('Other')
other['A1'] = 'untouched'; other['B2'] = 7
hidden = wb.create_sheet('Hidden'); hidden.sheet_state = 'hidden'; hidden['A1'] = 'h'
wb.save(sys.argv[1])
)PY"),
              {Path("p.xlsx")});
    Workbook Book = Excel.Workbooks().Open(Path("p.xlsx"));
    Worksheet Data = Book.Worksheets(QStringLiteral("Data"));
    EXPECT_EQ(Data.Range(QStringLiteral("A2")).Value(), Variant("Jan"));
    // 10.25 is 102500 ten-thousandths.
    EXPECT_EQ(Data.Range(QStringLiteral("B2")).Value().ToCurrency(), Currency::FromUnits(102500));
    EXPECT_EQ(Data.Range(QStringLiteral("A1")).Interior().Color(), 5287936);
    EXPECT_EQ(Data.Range(QStringLiteral("B1")).Font().Color(), 8421504);
    // E1 is the second cell of D1:E1, so it must report the merge without being its top left cell.
    EXPECT_TRUE(Data.Range(QStringLiteral("E1")).MergeCells());
    EXPECT_EQ(Data.Columns(1).ColumnWidth(), 30);
    EXPECT_EQ(Data.Range(QStringLiteral("A5")).Hyperlinks().Item(1).Address,
              QStringLiteral("http://example.org/x"));
    EXPECT_FALSE(Book.Worksheets(QStringLiteral("Hidden")).Visible());

    // The lambda is called on the spot, to build the one-row block inside the call. Row 4 was
    // empty and lies between existing rows, so the new row has to go in between them and not at
    // the end.
    Data.Range(QStringLiteral("A4:B4")).SetValues([] {
        VariantArray Row(1, 2);
        Row(1, 1) = Variant("Nieuw");
        Row(1, 2) = Variant(99);
        return Row;
    }());
    Book.SaveCopyAs(Path("p2.xlsx"));

    // The sheet that was not touched is the same part, byte for byte.
    EXPECT_EQ(ZipPart(Path("p.xlsx"), QStringLiteral("xl/worksheets/sheet2.xml")),
              ZipPart(Path("p2.xlsx"), QStringLiteral("xl/worksheets/sheet2.xml")));
    // Two parts that could not be found might compare as equal and empty, so this makes sure that
    // there was something to compare.
    EXPECT_FALSE(ZipPart(Path("p2.xlsx"), QStringLiteral("xl/worksheets/sheet2.xml")).isEmpty());
    const QJsonObject Seen = RunPythonJson(QStringLiteral(R"PY(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb['Data']
print(json.dumps({
 'rows': [[c.value for c in r] for r in ws.iter_rows(min_row=1, max_row=5, max_col=2)],
 'fill': ws['A1'].fill.fgColor.rgb, 'bold': ws['B1'].font.b, 'merges': [str(r) for r in ws.merged_cells.ranges],
 'width': ws.column_dimensions['A'].width, 'link': ws['A5'].hyperlink.target,
 'other': [wb['Other']['A1'].value, wb['Other']['B2'].value], 'hidden': wb['Hidden'].sheet_state}))
)PY"),
                                           {Path("p2.xlsx")});
    // B5 has no value, which arrives as a JSON null; a default QJsonValue is null as well.
    EXPECT_EQ(Seen[QStringLiteral("rows")].toArray(),
              QJsonArray({QJsonArray({"Naam", "Bedrag"}), QJsonArray({"Jan", 10.25}), QJsonArray({"Piet", 3}),
                          QJsonArray({"Nieuw", 99}), QJsonArray({"link", QJsonValue()})}));
    EXPECT_EQ(Seen[QStringLiteral("fill")].toString(), QStringLiteral("FF00B050"));
    // Bold was never read or set by this test; it shows that the font keeps properties beyond its
    // colour.
    EXPECT_TRUE(Seen[QStringLiteral("bold")].toBool());
    EXPECT_EQ(Seen[QStringLiteral("merges")].toArray(), QJsonArray({"D1:E1"}));
    EXPECT_EQ(Seen[QStringLiteral("width")].toDouble(), 30);
    EXPECT_EQ(Seen[QStringLiteral("link")].toString(), QStringLiteral("http://example.org/x"));
    EXPECT_EQ(Seen[QStringLiteral("other")].toArray(), QJsonArray({"untouched", 7}));
    EXPECT_EQ(Seen[QStringLiteral("hidden")].toString(), QStringLiteral("hidden"));
}

// Without an edit the copy must have the same parts in the same order and with the same contents.
// Each part is compared by itself, so the bytes of the two packages as a whole may differ.
TEST_F(ExcelCore, AnUnchangedWorkbookIsCopiedPartForPart) {
    RunPython(QStringLiteral(
                  "import sys,openpyxl\nwb=openpyxl.Workbook()\nwb.active['A1']='x'\nwb.save(sys.argv[1])\n"),
              {Path("u.xlsx")});
    Workbook Book = Excel.Workbooks().Open(Path("u.xlsx"), QString(), true);
    Book.SaveCopyAs(Path("u2.xlsx"));
    const QString Names = QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\n"
                                         "print(';'.join(n for n in z.namelist()))\n");
    const QByteArray Parts = RunPython(Names, {Path("u.xlsx")}).trimmed();
    // The lists are compared as text, so the order of the parts counts too. It also makes it
    // enough to loop over the names of the first file.
    EXPECT_EQ(RunPython(Names, {Path("u2.xlsx")}).trimmed(), Parts);
    for (const QByteArray& Part : Parts.split(';'))
        EXPECT_EQ(ZipPart(Path("u.xlsx"), QString::fromUtf8(Part)),
                  ZipPart(Path("u2.xlsx"), QString::fromUtf8(Part)))
            << Part.constData();
}

// Builds a workbook from JSON with mvxl, dumps it again and compares the result with the input. A
// second form adds a table and a formula, and the last calls check the exit codes.
TEST_F(ExcelCore, MvxlDumpsAndBuildsTheJsonForm) {
    // Each cell names its place, a type and a value. The type decides and not the look of the
    // value: "'quoted" keeps its apostrophe, which SetValue would drop, and the text beginning
    // with "=" stays a text. The cells stand in row order, since the arrays are compared item by
    // item.
    const QByteArray Form = R"({"sheets":[{"name":"Index","visible":true,"cells":[
        {"ref":"A1","t":"s","v":"'quoted"},{"ref":"B1","t":"n","v":1.5},{"ref":"C1","t":"b","v":false},
        {"ref":"A2","t":"d","v":45292},{"ref":"B2","t":"e","v":"#N/A"},{"ref":"C2","t":"s","v":"=not a formula"},
        {"ref":"A5","t":"s","v":"Naar B7"}],
        "merges":["A3:B3"],"widths":{"B":15},"fills":{"A1":13172735},"fonts":{"B1":8421504},
        "links":[{"ref":"A5","address":"","subaddress":"Index!B7","text":"Naar B7"}]},
        {"name":"Hidden","visible":false,"cells":[{"ref":"A1","t":"s","v":"h"}]}]})";
    WriteAll(Path("form.json"), Form);
    TProcessResult R = RunProgram(ToolPath(QStringLiteral("mvxl")),
                                  {QStringLiteral("build"), Path("form.json"), Path("m.xlsx")});
    ASSERT_TRUE(PeerSucceeded(R));
    R = RunProgram(ToolPath(QStringLiteral("mvxl")), {QStringLiteral("dump"), Path("m.xlsx")});
    ASSERT_TRUE(PeerSucceeded(R));
    const QJsonObject Dump = QJsonDocument::fromJson(R.Out).object();
    const QJsonArray Sheets = Dump[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(Sheets.size(), 2);
    const QJsonObject First = Sheets[0].toObject();
    const QJsonObject Expected =
        QJsonDocument::fromJson(Form).object()[QStringLiteral("sheets")].toArray()[0].toObject();
    // Compared key by key, because the dump has more in it than the form, such as the empty list
    // of tables checked next.
    for (const char* Key : {"name", "visible", "cells", "merges", "widths", "fills", "fonts", "links"})
        EXPECT_EQ(First[QLatin1String(Key)], Expected[QLatin1String(Key)]) << Key;
    EXPECT_EQ(First[QStringLiteral("tables")].toArray(), QJsonArray());
    EXPECT_FALSE(Sheets[1].toObject()[QStringLiteral("visible")].toBool());

    // Tables and formulas: "f" is written as a formula and dumped with its computed value.
    WriteAll(Path("t.json"), R"J({"sheets":[{"name":"Kavels","cells":[
        {"ref":"A1","t":"s","v":"ID"},{"ref":"B1","t":"s","v":"Lift"},{"ref":"A2","t":"s","v":"K1"},{"ref":"B2","t":"n","v":3},
        {"ref":"A3","t":"s","v":"K2"},{"ref":"B3","t":"n","v":4},{"ref":"D1","t":"n","v":0,"f":"SUM(tbl_Kavels[Lift])"}],
        "tables":[{"name":"tbl_Kavels","ref":"A1:B3","columns":["ID","Lift"]}]}]})J");
    R = RunProgram(ToolPath(QStringLiteral("mvxl")),
                   {QStringLiteral("build"), Path("t.json"), Path("t.xlsx")});
    ASSERT_TRUE(PeerSucceeded(R));
    R = RunProgram(ToolPath(QStringLiteral("mvxl")), {QStringLiteral("dump"), Path("t.xlsx")});
    const QJsonObject Kavels =
        QJsonDocument::fromJson(R.Out).object()[QStringLiteral("sheets")].toArray()[0].toObject();
    EXPECT_EQ(Kavels[QStringLiteral("tables")].toArray(),
              QJsonArray({QJsonObject{
                  {"name", "tbl_Kavels"}, {"ref", "A1:B3"}, {"columns", QJsonArray({"ID", "Lift"})}}}));
    // D1 was last in the form but is third in the dump, after A1 and B1, as cells are dumped row
    // by row. The form gave it 0; the dump shows 7, the sum 3 + 4 of the Lift column.
    EXPECT_EQ(Kavels[QStringLiteral("cells")].toArray()[2].toObject(),
              (QJsonObject{{"ref", "D1"}, {"t", "n"}, {"v", 7}, {"f", "SUM(tbl_Kavels[Lift])"}}));

    R = RunProgram(ToolPath(QStringLiteral("mvxl")), {QStringLiteral("dump"), Path("nothing.xlsx")});
    // A missing file must end with exit code 2 and a message on the error output. Content that is
    // not a zip package ends with the same code.
    EXPECT_TRUE(PeerSucceeded(R, 2));
    EXPECT_FALSE(R.Err.isEmpty());
    WriteAll(Path("junk.xlsx"), "not a zip");
    EXPECT_EQ(
        RunProgram(ToolPath(QStringLiteral("mvxl")), {QStringLiteral("dump"), Path("junk.xlsx")}).ExitCode,
        2);
}

} // namespace
