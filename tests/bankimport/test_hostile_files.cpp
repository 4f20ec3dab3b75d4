/*
 * Runs a table of generated workbooks and CSV files through the engine and the import library, and
 * checks how each attempt ends and what it costs. EndsInTimeAndMemory builds a case's bytes,
 * writes them to a temporary folder and calls RunChild once for each way of opening. RunChild
 * passes the case, path and way in environment variables, which HostileChild.Open reads in the new
 * process. The child's exit status carries its own test result back, and its output carries the
 * peak memory as a peak_kib line. Both sides look at the same Cases table, but the parent alone
 * builds the files.
 */
#include "GTestQt.h"
#include "Processes.h"
#include "Unit_BANKArgenta.h"
#include "Unit_BANKFortis.h"
#include "Unit_BankImport.h"
#include "Unit_Excel.h"
#include "Unit_ExcelAutomation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

// Small hostile files, built here, opened by the engine and by the import library.
// Each file is opened in a child process (this program run again for the one test
// HostileChild.Open), so that a crash or a runaway allocation cannot take the test
// program down, and the child's peak memory and CPU time are measured from outside.
// The bounds leave ample room: they catch a runaway, not a slow machine; how fast the
// engine is belongs to the benchmarks.

namespace {

// The parent checks against this bound, while the child sets its own hard stop at twice the value,
// so a run that is merely too slow can still finish and be reported.
constexpr double MaxCpuSeconds = 30;
constexpr long MaxPeakKiB = 1024L * 1024L; // 1 GiB

// ---------------------------------------------------------------- building files

// A zip package written as it is built; a part's content comes from a generator
// that hands out pieces until it returns false, so that a part of a gigabyte never
// has to be held in memory.
class TZipBuilder {
public:
    using TGenerator = std::function<bool(std::string&)>;

    // Wraps a fixed text as a generator: the first call hands it over, the second returns false
    // with nothing added. Capturing by reference works because the other overload uses up the
    // generator before it returns.
    void Add(const std::string& AName, const std::string& AContent) {
        bool Done = false;
        Add(AName, [&](std::string& AOut) {
            if (Done) return false;
            AOut = AContent;
            Done = true;
            return true;
        });
    }

    // Compresses the part piece by piece, keeping only the current piece and the compressed result
    // in memory. A piece delivered together with false still counts, which is how generators hand
    // over their last text.
    void Add(const std::string& AName, const TGenerator& AGenerator) {
        z_stream Stream{};
        // The negative window size asks zlib for a raw deflate stream without its own header and
        // checksum, as a zip entry requires.
        deflateInit2(&Stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        std::string Compressed, Piece;
        uLong Crc = crc32(0, nullptr, 0);
        uint64_t Size = 0;
        char Buffer[1 << 16];
        bool More = true;
        while (More) {
            Piece.clear();
            More = AGenerator(Piece);
            Crc = crc32(Crc, reinterpret_cast<const Bytef*>(Piece.data()), uInt(Piece.size()));
            Size += Piece.size();
            Stream.next_in = reinterpret_cast<Bytef*>(Piece.data());
            Stream.avail_in = uInt(Piece.size());
            int Result;
            // Deflate is called again as long as it fills the whole buffer, since more output may
            // be waiting. After the last piece the loop also goes on until the stream reports its
            // end; stopping earlier would cut the entry short.
            do {
                Stream.next_out = reinterpret_cast<Bytef*>(Buffer);
                Stream.avail_out = sizeof Buffer;
                Result = deflate(&Stream, More ? Z_NO_FLUSH : Z_FINISH);
                Compressed.append(Buffer, sizeof Buffer - Stream.avail_out);
            } while (Stream.avail_out == 0 || (!More && Result != Z_STREAM_END));
        }
        deflateEnd(&Stream);
        // The offset is taken before the header is appended, so it points at the header itself,
        // where the central directory must refer to. Sizes and offsets are 32-bit, which limits
        // parts and package to less than 4 GiB.
        Entry E{AName, uint32_t(Crc), uint32_t(Size), uint32_t(Compressed.size()), uint32_t(FOut.size())};
        // The local header precedes the data and already holds the checksum and both sizes. That
        // is why the part is fully compressed before anything is written to the package.
        Put32(0x04034b50), Put16(20), Put16(0), Put16(8), Put16(0), Put16(0x21), Put32(E.Crc),
            Put32(E.Compressed), Put32(E.Size), Put16(uint16_t(AName.size())), Put16(0);
        FOut += AName;
        FOut += Compressed;
        FEntries.push_back(E);
    }

    // Appends the central directory and the end record behind the parts. Call it once, after the
    // last Add: the entries stay listed, so another call would append a second directory.
    std::string Finish() {
        const uint32_t Directory = uint32_t(FOut.size());
        for (const Entry& E : FEntries) {
            Put32(0x02014b50), Put16(20), Put16(20), Put16(0), Put16(8), Put16(0), Put16(0x21), Put32(E.Crc),
                Put32(E.Compressed), Put32(E.Size), Put16(uint16_t(E.Name.size())), Put16(0), Put16(0),
                Put16(0), Put16(0), Put32(0), Put32(E.Offset);
            FOut += E.Name;
        }
        // Measured before the end record is appended, so it covers the directory entries alone.
        const uint32_t Size = uint32_t(FOut.size()) - Directory;
        Put32(0x06054b50), Put16(0), Put16(0), Put16(uint16_t(FEntries.size())),
            Put16(uint16_t(FEntries.size())), Put32(Size), Put32(Directory), Put16(0);
        return FOut;
    }

private:
    struct Entry {
        std::string Name;
        uint32_t Crc, Size, Compressed, Offset;
    };
    // Writes the low byte first, as zip demands, whatever the byte order of the machine:
    // 0x04034b50 comes out as 50 4B 03 04.
    void Put16(uint16_t A) { FOut.append({char(A & 0xFF), char(A >> 8)}); }
    void Put32(uint32_t A) { Put16(uint16_t(A & 0xFFFF)), Put16(uint16_t(A >> 16)); }
    std::string FOut;
    std::vector<Entry> FEntries;
};

// AHead, then AUnit ACount times, then ATail, in pieces of about a megabyte.
TZipBuilder::TGenerator Repeat(std::string AHead, std::string AUnit, uint64_t ACount, std::string ATail) {
    // The progress lives behind shared pointers because the lambda's own captures are read-only.
    // Copies of the generator therefore share it, and a generator can be run through only once; a
    // second package needs a new one.
    auto Left = std::make_shared<uint64_t>(ACount);
    auto Stage = std::make_shared<int>(0);
    return [=](std::string& AOut) {
        // The stages are 0 for the head, 1 for the units and 2 for the tail. A zero count or an
        // empty unit goes straight from head to tail, which also keeps the division below away
        // from a zero size.
        if (*Stage == 0) {
            AOut = AHead;
            *Stage = *Left > 0 && !AUnit.empty() ? 1 : 2;
            return true;
        }
        if (*Stage == 1) {
            // A piece holds as many units as fit in 1 MiB, and at least one if the unit itself is
            // longer. With a 4096-byte unit that is 256, so 262144 units take 1024 pieces and make
            // 1 GiB.
            const uint64_t N = std::min<uint64_t>(*Left, std::max<size_t>(1, (1u << 20) / AUnit.size()));
            AOut.reserve(N * AUnit.size());
            for (uint64_t I = 0; I < N; ++I)
                AOut += AUnit;
            *Left -= N;
            if (*Left == 0) *Stage = 2;
            return true;
        }
        AOut = ATail;
        return false;
    };
}

const std::string XmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// Built from XmlHead, so it has to stay below it: constants in one source file are initialised in
// the order they are written.
const std::string SheetHead =
    XmlHead + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// The parts of a one-sheet workbook around the sheet, shared strings and styles given.
struct TBook {
    TZipBuilder::TGenerator Sheet;
    TZipBuilder::TGenerator Strings; // empty: none
    TZipBuilder::TGenerator Styles;  // empty: none
    bool Date1904 = false;
    // Further parts by name. BuildBook puts them in the package but writes no relationship to
    // them.
    std::vector<std::pair<std::string, TZipBuilder::TGenerator>> Extra;
};

TBook Book(TZipBuilder::TGenerator ASheet, TZipBuilder::TGenerator AStrings = {},
           TZipBuilder::TGenerator AStyles = {}) {
    TBook Result;
    Result.Sheet = std::move(ASheet);
    Result.Strings = std::move(AStrings);
    Result.Styles = std::move(AStyles);
    return Result;
}

// Adding a part uses up its generator, so a TBook serves for one package only; build a new one for
// each call.
std::string BuildBook(TBook ABook) {
    TZipBuilder Zip;
    Zip.Add("[Content_Types].xml",
            XmlHead + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" "
                      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    Zip.Add("_rels/.rels", XmlHead + "<Relationships "
                                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                     "<Relationship Id=\"rId1\" "
                                     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                     "relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                     "</Relationships>");
    Zip.Add("xl/workbook.xml",
            XmlHead +
                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                (ABook.Date1904 ? "<workbookPr date1904=\"1\"/>" : "") +
                "<sheets><sheet name=\"Blad1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // The relationship ids tie the parts together: rId1 here is the r:id of the sheet in
    // workbook.xml. Strings and styles get a relationship only when their generator is set,
    // matching the parts added below.
    std::string Rels =
        XmlHead + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                  "2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (ABook.Strings)
        Rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (ABook.Styles)
        Rels += "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/styles\" Target=\"styles.xml\"/>";
    Zip.Add("xl/_rels/workbook.xml.rels", Rels + "</Relationships>");
    Zip.Add("xl/worksheets/sheet1.xml", ABook.Sheet);
    if (ABook.Strings) Zip.Add("xl/sharedStrings.xml", ABook.Strings);
    if (ABook.Styles) Zip.Add("xl/styles.xml", ABook.Styles);
    for (const auto& [Name, Generator] : ABook.Extra)
        Zip.Add(Name, Generator);
    return Zip.Finish();
}

// With no units to repeat, Repeat gives the text as its head and then an empty tail.
TZipBuilder::TGenerator Fixed(const std::string& AText) {
    return Repeat(AText, "", 0, "");
}
TZipBuilder::TGenerator SheetWith(const std::string& ASheetData, const std::string& AAfter = std::string()) {
    return Fixed(SheetHead + "<sheetData>" + ASheetData + "</sheetData>" + AAfter + "</worksheet>");
}
// Opens ADepth elements inside one another and closes them all, so the XML is well formed and only
// its depth is unusual. At 200000 levels of 7 characters each this is 1.4 million characters.
TZipBuilder::TGenerator Nested(const std::string& AHead, int ADepth, const std::string& ATail) {
    std::string Open, Close;
    for (int I = 0; I < ADepth; ++I)
        Open += "<x>", Close += "</x>";
    return Fixed(AHead + Open + Close + ATail);
}

// An Argenta statement: the title row, two lines, and whatever AExtra adds to the sheet data.
std::string ArgentaRows(const std::string& AExtra) {
    std::string Rows = "<row r=\"1\">";
    const char* Titles[] = {
        "Rekening", "Boekdatum",         "Valutadatum",          "Referentie",       "Beschrijving", "Bedrag",
        "Munt",     "Verrichtingsdatum", "Rekening tegenpartij", "Naam tegenpartij", "Mededeling"};
    int Column = 0;
    // The column letter is counted up from A, so the eleven titles fill A1 to K1. A single letter
    // limits this to 26 titles.
    for (const char* T : Titles)
        Rows += "<c r=\"" + std::string(1, char('A' + Column++)) + "1\" t=\"inlineStr\"><is><t>" + T +
                "</t></is></c>";
    Rows += "</row>";
    for (int R = 2; R <= 3; ++R) {
        const std::string N = std::to_string(R);
        Rows += "<row r=\"" + N + "\"><c r=\"A" + N +
                "\" t=\"inlineStr\"><is><t>BE68 5390 0754 7034</t></is></c>" + "<c r=\"B" + N +
                "\" t=\"inlineStr\"><is><t>05/01/2026</t></is></c>" + "<c r=\"D" + N +
                "\" t=\"inlineStr\"><is><t>REF" + N + "</t></is></c>" + "<c r=\"F" + N +
                "\"><v>-12.5</v></c>" + "<c r=\"H" + N + "\" t=\"inlineStr\"><is><t>05/01/2026</t></is></c>" +
                "<c r=\"I" + N + "\" t=\"inlineStr\"><is><t>BE12 3456 7890 1234</t></is></c></row>";
    }
    // AExtra lands directly behind row 3, so it must consist of complete row elements with higher
    // row numbers.
    return Rows + AExtra;
}

std::string FortisTitle() {
    return "Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;Bedrag;"
           "Munteenheid;Omschrijving;Detail van de omzet\r\n";
}
std::string FortisLine(int ANumber) {
    return "BE68 5390 0754 7034;VME;BE12 3456 7890 1234;2026-" + std::to_string(1000000 + ANumber) +
           ";5/01/2026;4/01/2026;-12,50;EUR;Overschrijving;Factuur " + std::to_string(ANumber) + "\r\n";
}

struct TCase {
    const char* Name;
    const char* FileName;
    const char* Bank; // the layout the import library reads the file with
    // Called by the parent when the case runs, so listing the cases builds no file. Each call
    // makes fresh generators.
    std::function<std::string()> Build;
    // What the engine's open must end in: "" opens, else a text its error contains.
    const char* OpenError;
};

// The table is created on first use and lives until the program ends, so the pointers that
// FindCase returns stay valid.
const std::vector<TCase>& Cases() {
    static const std::vector<TCase> All = {
        {"deep_in_cell", "deep.xlsx", "Argenta",
         [] {
             return BuildBook(Book(Nested(SheetHead + "<sheetData><row r=\"1\"><c r=\"A1\">", 200000,
                                          "</c></row></sheetData></worksheet>")));
         },
         "nests too deep"},
        {"deep_in_merges", "merges.xlsx", "Argenta",
         [] {
             return BuildBook(
                 Book(Nested(SheetHead + "<sheetData/><mergeCells>", 200000, "</mergeCells></worksheet>")));
         },
         "nests too deep"},
        {"deep_in_links", "links.xlsx", "Argenta",
         [] {
             return BuildBook(
                 Book(Nested(SheetHead + "<sheetData/><hyperlinks>", 200000, "</hyperlinks></worksheet>")));
         },
         "nests too deep"},
        {"empty_strings", "strings.xlsx", "Argenta",
         [] {
             // The sheet needs only string 0, but the table has 50 million empty entries. At 5
             // characters each they unpack to about 250 million characters, while the repetition
             // packs very small.
             return BuildBook(Book(SheetWith("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"),
                                   Repeat(XmlHead + "<sst xmlns=\"http://schemas.openxmlformats.org/"
                                                    "spreadsheetml/2006/main\">",
                                          "<si/>", 50000000, "</sst>")));
         },
         "is beschadigd"},
        {"many_strings", "manystrings.xlsx", "Argenta",
         [] {
             // Texts that differ, so the part deflates no better than real ones do.
             auto Count = std::make_shared<int>(0);
             // The first call gives the head alone, and this flag, shared like the counter, keeps
             // it from being written again.
             auto Head = std::make_shared<bool>(true);
             return BuildBook(Book(
                 SheetWith("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"), [=](std::string& AOut) {
                     if (*Head) {
                         AOut = XmlHead + "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                                          "main\">";
                         *Head = false;
                         return true;
                     }
                     // Each call adds up to 50000 texts, so 80 calls reach the 4 million. The
                     // multiplier is odd, so its products modulo 2 to the 32nd differ for all
                     // these counts and no text occurs twice.
                     for (int I = 0; I < 50000 && *Count < 4000000; ++I, ++*Count)
                         AOut += "<si><t>" + std::to_string(uint32_t(*Count) * 2654435761u) + "</t></si>";
                     if (*Count < 4000000) return true;
                     // The closing tag goes in the same piece as the last texts, and Add still
                     // takes that piece although false is returned.
                     AOut += "</sst>";
                     return false;
                 }));
         },
         ""},
        {"many_styles", "styles.xlsx", "Argenta",
         [] {
             // An empty sheet beside 10 million style entries: 50 million characters of repeated
             // text that no cell refers to.
             return BuildBook(Book(SheetWith(""), {},
                                   Repeat(XmlHead + "<styleSheet xmlns=\"http://schemas.openxmlformats.org/"
                                                    "spreadsheetml/2006/main\"><cellXfs>",
                                          "<xf/>", 10000000, "</cellXfs></styleSheet>")));
         },
         "is beschadigd"},
        {"countif_everything", "countif.xlsx", "Argenta",
         [] {
             // Both formulas span 16384 columns by 1048575 rows, about 17 billion cells, of which
             // only C5 has a value. Visiting them one by one would not fit in the time bound.
             return BuildBook(Book(SheetWith("<row r=\"1\"><c r=\"A1\"><f>COUNTIF(A2:XFD1048576,\"\")</f></c>"
                                             "<c r=\"B1\"><f>SUM(A2:XFD1048576)</f></c></row>"
                                             "<row r=\"5\"><c r=\"C5\"><v>3</v></c></row>")));
         },
         ""},
        {"sumif_columns", "sumif.xlsx", "Argenta",
         [] {
             auto Row = std::make_shared<int>(1);
             return BuildBook(Book([=](std::string& AOut) {
                 if (*Row == 1) AOut = SheetHead + "<sheetData>";
                 // The counter is shared between calls: 20000 rows a piece, so five pieces make
                 // the 100000 rows. Afterwards it stands at 100001, which is what lets the closing
                 // tags through.
                 for (int I = 0; I < 20000 && *Row <= 100000; ++I, ++*Row) {
                     const std::string N = std::to_string(*Row);
                     AOut += "<row r=\"" + N + "\"><c r=\"A" + N +
                             "\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"B" + N + "\"><v>" + N +
                             "</v></c>" +
                             (*Row == 1 ? "<c r=\"C1\"><f>SUMIF(A:XFD,\"x\",B:XFD)</f></c>" : "") + "</row>";
                 }
                 if (*Row <= 100000) return true;
                 AOut += "</sheetData></worksheet>";
                 return false;
             }));
         },
         ""},
        {"formula_chain", "chain.xlsx", "Argenta",
         [] {
             auto Row = std::make_shared<int>(1);
             return BuildBook(Book([=](std::string& AOut) {
                 if (*Row == 1) AOut = SheetHead + "<sheetData>";
                 for (int I = 0; I < 20000 && *Row <= 1000000; ++I, ++*Row) {
                     const std::string N = std::to_string(*Row);
                     // Each cell needs the one below it: A1 is A2+1, A2 is A3+1, down to row
                     // 1000000. The first formula thus depends on a chain of a million others, and
                     // the case expects the open to be refused.
                     AOut += "<row r=\"" + N + "\"><c r=\"A" + N + "\"><f>A" + std::to_string(*Row + 1) +
                             "+1</f></c></row>";
                 }
                 if (*Row <= 1000000) return true;
                 AOut += "</sheetData></worksheet>";
                 return false;
             }));
         },
         "is beschadigd"},
        {"unused_gigabyte", "bomb.xlsx", "Argenta",
         [] {
             TBook Bomb = Book(SheetWith(ArgentaRows("")));
             // 262144 blocks of 4096 bytes unpack to 1 GiB, but no relationship names the part.
             // The statement beside it is ordinary, so the open must succeed within the memory
             // bound.
             Bomb.Extra.push_back({"xl/media/unused.bin", Repeat("", std::string(4096, 'a'), 262144, "")});
             return BuildBook(std::move(Bomb));
         },
         ""},
        {"used_gigabytes", "bombs.xlsx", "Argenta",
         [] {
             // Here the padding sits inside the sheet and the string table, 1 GiB of spaces in
             // each, so reading either part means passing through it.
             return BuildBook(
                 Book(Repeat(SheetHead + "<sheetData/>", std::string(4096, ' '), 262144, "</worksheet>"),
                      Repeat(XmlHead + "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                                       "2006/main\">",
                             std::string(4096, ' '), 262144, "</sst>")));
         },
         "is beschadigd"},
        {"stray_cell_xlsx", "stray.xlsx", "Argenta",
         [] {
             // One cell in the sheet's last row, in column AU, which is the 47th. It stretches the
             // used range over the whole height although the statement ends at row 3.
             return BuildBook(Book(SheetWith(ArgentaRows(
                 "<row r=\"1048576\"><c r=\"AU1048576\" t=\"inlineStr\"><is><t>x</t></is></c></row>"))));
         },
         ""},
        {"stray_cell_csv", "stray.csv", "Fortis",
         [] {
             std::string Csv = FortisTitle() + FortisLine(1) + FortisLine(2);
             // The title and two lines take rows 1 to 3, and 1048572 blank lines follow. They are
             // appended as pairs of carriage returns, and the loop turns every second character
             // into a line feed.
             Csv.append(size_t(1048576 - 4) * 2, '\r');
             for (size_t I = Csv.size() - size_t(1048576 - 4) * 2 + 1; I < Csv.size(); I += 2)
                 Csv[I] = '\n';
             return Csv + std::string(46, ';') + "x\r\n";
         },
         ""},
        {"million_csv_lines", "million.csv", "Fortis",
         [] {
             std::string Csv = FortisTitle();
             Csv.reserve(110u << 20);
             // With the title this makes 1000001 lines, which still fits in the 1048576 rows of a
             // sheet.
             for (int I = 1; I <= 1000000; ++I)
                 Csv += FortisLine(I);
             return Csv;
         },
         ""},
    };
    return All;
}

// GoogleTest finds this function through the argument's type and prints the case name with it,
// instead of the raw bytes of the struct.
void PrintTo(const TCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Name;
}

const TCase* FindCase(const std::string& AName) {
    for (const TCase& C : Cases())
        if (AName == C.Name) return &C;
    return nullptr;
}

struct TChildRun {
    // Kept when no child could be started or awaited. It does not count as a normal exit, so the
    // parent's first assertion fails.
    int Status = -1;
    double CpuSeconds = 0;
    long PeakKiB = 0;
    std::string Output;
};

// This program again, running HostileChild.Open on one file.
// AWay: "open" through Workbooks.Open, "import" through the import library.
TChildRun RunChild(const TCase& ACase, const QString& AFile, const char* AWay) {
    char Exe[4096];
    // readlink does not end the text with a zero, so one byte is kept free for the one set below.
    const ssize_t N = readlink("/proc/self/exe", Exe, sizeof Exe - 1);
    if (N <= 0) return {};
    Exe[N] = 0;
    // In the test program's own temporary folder.
    QByteArray Template = QFile::encodeName(QDir::tempPath()) + "/mervalo-hostile-XXXXXX";
    // mkstemp replaces the X characters in place. The finished name is needed again below, to read
    // the output and to remove the file.
    const int Out = mkstemp(Template.data());
    std::string Filter = "--gtest_filter=HostileChild.Open";
    std::vector<char*> Argv{Exe, Filter.data(), nullptr};
    std::vector<std::string> EnvText = ChildTestEnvironmentLines();
    EnvText.push_back(std::string("MERVALO_HOSTILE_CASE=") + ACase.Name);
    EnvText.push_back("MERVALO_HOSTILE_FILE=" + AFile.toStdString());
    EnvText.push_back(std::string("MERVALO_HOSTILE_WAY=") + AWay);
    std::vector<char*> Envp;
    // The pointers are taken only after the last string is added: a growing vector moves its
    // strings, and earlier pointers would no longer hold.
    for (std::string& E : EnvText)
        Envp.push_back(E.data());
    Envp.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // Both output streams go to one file rather than a pipe, so the child cannot block on a full
    // pipe while the parent is waiting for it.
    posix_spawn_file_actions_adddup2(&Actions, Out, 1);
    posix_spawn_file_actions_adddup2(&Actions, Out, 2);
    pid_t Pid = 0;
    TChildRun Run;
    if (posix_spawn(&Pid, Exe, &Actions, nullptr, Argv.data(), Envp.data()) == 0) {
        int Status = 0;
        rusage Usage{};
        // wait4 reports the usage of this one child, so earlier cases do not add to its CPU time.
        if (wait4(Pid, &Status, 0, &Usage) == Pid) {
            Run.Status = Status;
            // The CPU time the child itself used, whatever else the machine is doing.
            const auto Seconds = [](const timeval& ATime) {
                return double(ATime.tv_sec) + ATime.tv_usec / 1e6;
            };
            Run.CpuSeconds = Seconds(Usage.ru_utime) + Seconds(Usage.ru_stime);
        }
    }
    posix_spawn_file_actions_destroy(&Actions);
    QFile Log(QString::fromLocal8Bit(Template));
    // Opened anew by name because the descriptor shares its position with the child and stands
    // where the child stopped writing.
    if (Log.open(QIODevice::ReadOnly)) Run.Output = Log.readAll().toStdString();
    // The child's own high-water mark: the rusage of a spawned child would count the
    // memory of this process it started from as well.
    const size_t At = Run.Output.rfind("peak_kib=");
    // The 9 skips the length of "peak_kib=". A child that died before reporting gets a hundred
    // times the bound, so missing data fails the memory check rather than passing as zero.
    Run.PeakKiB = At == std::string::npos ? MaxPeakKiB * 100 : std::atol(Run.Output.c_str() + At + 9);
    close(Out);
    unlink(Template.constData());
    return Run;
}

class HostileFile : public ::testing::TestWithParam<TCase> {};

// Counting callbacks: a million lines must not be recorded one by one here.
struct TCounts {
    // Static because the callbacks carry no context. They start at zero in each child, which runs
    // one import at most.
    static inline int Found = 0, Messages = 0;
    // Any date counts as inside the fiscal year, so no line is turned down by this callback.
    static uint8_t InYear(double) { return 1; }
    static void OnProgress(int32_t, const char16_t*, TProgressKind AKind) { Messages += AKind == pkMessage; }
    static void OnFound(double, const char16_t*, const char16_t*, int64_t, const char16_t*, double,
                        const char16_t*, const char16_t*, const char16_t*, int64_t) {
        ++Found;
    }
};

} // namespace

TEST_P(HostileFile, EndsInTimeAndMemory) {
    const TCase& Case = GetParam();
    QTemporaryDir Dir;
    const QString Path = Dir.filePath(QString::fromLatin1(Case.FileName));
    {
        // The inner block closes the file and frees the built bytes before a child starts, so the
        // child finds the complete content on disk.
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        const std::string Bytes = Case.Build();
        File.write(Bytes.data(), qint64(Bytes.size()));
    }
    for (const char* Way : {"open", "import"}) {
        SCOPED_TRACE(Way);
        const TChildRun Run = RunChild(Case, Path, Way);
        // A signal, such as the one for exceeding the CPU limit, is not a normal exit. The
        // assertion then ends the case, and the import is not tried after a crash in the open.
        ASSERT_TRUE(WIFEXITED(Run.Status)) << "the child died (status " << Run.Status << "):\n" << Run.Output;
        // The child exits with 0 only if its own expectations held. When they did not, its output
        // is shown here as the failure text.
        EXPECT_EQ(WEXITSTATUS(Run.Status), 0) << Run.Output;
        EXPECT_LT(Run.CpuSeconds, MaxCpuSeconds) << Run.Output;
        EXPECT_LT(Run.PeakKiB, MaxPeakKiB) << Run.Output;
        RecordProperty(std::string(Way) + "_cpu_seconds", std::to_string(Run.CpuSeconds));
        RecordProperty(std::string(Way) + "_peak_kib", std::to_string(Run.PeakKiB));
        std::printf("[ %s, %s: %.2f s CPU, %ld MiB ]\n", Case.Name, Way, Run.CpuSeconds, Run.PeakKiB / 1024);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFile, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TCase>& AInfo) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters, digits and underscores.
                             return std::string(AInfo.param.Name);
                         });

// The child's side: open the file through the engine, or import it through the
// library. Skipped when this program was not started as a child.
TEST(HostileChild, Open) {
    const char* Name = std::getenv("MERVALO_HOSTILE_CASE");
    const char* File = std::getenv("MERVALO_HOSTILE_FILE");
    const char* Way = std::getenv("MERVALO_HOSTILE_WAY");
    if (!Name || !File || !Way) GTEST_SKIP() << "runs only as the child of HostileFile";
    const TCase* Case = FindCase(Name);
    ASSERT_NE(Case, nullptr);
    // The peak resident memory of this process, reported however the test ends.
    struct TReportPeak {
        // A destructor, so the figure is printed on each way out of the test body, a failed
        // assertion included. A process killed by a signal never gets here, and RunChild then uses
        // its high substitute value.
        ~TReportPeak() {
            QFile Status(QStringLiteral("/proc/self/status"));
            if (!Status.open(QIODevice::ReadOnly)) return;
            for (const QByteArray& Line : Status.readAll().split('\n'))
                if (Line.startsWith("VmHWM:"))
                    std::printf("peak_kib=%ld\n", Line.mid(6).trimmed().split(' ').value(0).toLong());
            // Pushes the line out of the buffer at once, so that it is in the file even if the
            // process dies soon afterwards.
            std::fflush(stdout);
        }
    } ReportPeak;
    // A runaway child stops here rather than taking the machine's memory or CPU; the
    // alarm only ends a child that hangs without working.
    const rlimit Memory{rlim_t(4) << 30, rlim_t(4) << 30};
    setrlimit(RLIMIT_AS, &Memory);
    const rlimit Cpu{rlim_t(2 * MaxCpuSeconds), rlim_t(2 * MaxCpuSeconds)};
    setrlimit(RLIMIT_CPU, &Cpu);
    // Counts elapsed time, unlike the CPU limit, so it also ends a child that sleeps or waits.
    alarm(120);
    const QString Path = QString::fromLocal8Bit(File);

    // Declared before the choice of way because both use it. The automation object below is built
    // on it and is destroyed first.
    ExcelApplication Excel;
    if (std::string(Way) == "open") {
        QString Error;
        try {
            Workbook Book = Excel.Workbooks().Open(Path, QString(), true);
            // The used range is read as well, so a file that opens but fails on its first sheet is
            // also noticed.
            const Range Used = Book.Worksheets(1).UsedRange();
            std::printf("opened: used range %s\n", Used.Address().toStdString().c_str());
            Book.Close();
        } catch (const EExcelError& E) {
            Error = E.Message();
            std::printf("refused: %s\n", Error.toStdString().c_str());
        }
        // If a refusal was expected but the file opened, Error is still empty and contains no such
        // text, so the expectation fails. The reverse case fails on the text of the unexpected
        // error.
        if (*Case->OpenError)
            EXPECT_TRUE(Error.contains(QLatin1String(Case->OpenError))) << Error.toStdString();
        else
            EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
        return;
    }

    TBankRegistry Registry;
    // Both layouts are registered before FindBank looks one up by the case's bank name.
    RegisterArgentaLayouts(Registry);
    RegisterFortisLayouts(Registry);
    TExcelAutomation Automation(Excel);
    const TImportCallBacks CallBacks{&TCounts::InYear, &TCounts::OnProgress, &TCounts::OnFound};
    TImportResult Result{};
    // The account is the one in the first column of the generated statements. For files the engine
    // refuses, no result is checked here; the import only has to return within the limits.
    ImportStatementFile(Registry.FindBank(QString::fromLatin1(Case->Bank)), &Automation, Path,
                        QStringLiteral("BE68 5390 0754 7034"), CallBacks, Result);
    std::printf("imported: %d lines, %d valid, %d log lines\n", Result.NumLines, Result.NumValid,
                TCounts::Messages);
    // A statement's lines end where its own columns end, whatever lies beyond them.
    if (std::string(Name).rfind("stray_cell", 0) == 0) {
        EXPECT_EQ(Result.NumLines, 2);
        EXPECT_EQ(Result.NumValid, 2);
    }
    if (std::string(Name) == "million_csv_lines") {
        EXPECT_EQ(Result.NumValid, 1000000);
    }
}
