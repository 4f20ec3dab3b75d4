/*
 * Fills a TWorkbookData from the bytes of an xlsx package. LoadPackage reads the directory, the
 * workbook part and its relationships, then shared strings and styles, and after these the sheets,
 * because cells are checked against the number of strings and formats. LoadSheet tries
 * TFastSheetData on the bytes of the cell data and falls back to ReadSheetDataDom on a document
 * tree; both pass rows through a TSheetReader, with StartRow before a row's cells and EndRow after
 * them. The rest of the sheet is read from the tree, which is then stripped to a shell and kept as
 * text. Damage found on the way is thrown as TDamaged and leaves LoadPackage as EExcelDamagedFile.
 */
#include "Unit_XlsxParts.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

// Reading a package: the workbook part, shared strings, sheets with their cells,
// merges, links and tables.

using namespace xlsx;

namespace {

// Lenient on purpose of use: leading spaces and one plus sign are skipped, since from_chars takes
// neither, and text after the number is ignored, so "12abc" gives 12. Text without a number, or a
// number out of range, gives ADefault. Cell values go through ReadNumber instead, which is strict.
double ToDouble(const char* AText, double ADefault) {
    double Value = ADefault;
    const char* End = AText + std::strlen(AText);
    while (AText < End && *AText == ' ')
        ++AText;
    if (AText < End && *AText == '+') ++AText;
    if (std::from_chars(AText, End, Value).ec != std::errc()) return ADefault;
    return Value;
}

// "B12" -> (12, 2) without building a string; false for a bad or out-of-range reference.
bool ParseRef(const char* ABegin, const char* AEnd, int& ARow, int& AColumn) {
    const char* P = ABegin;
    if (P < AEnd && *P == '$') ++P;
    // Letters count in base 26 with A as 1, so "AB" is 1 * 26 + 2 = 28. The limit is tested after
    // each letter, which keeps a long run of letters from overflowing the int; the row's digits
    // are treated the same way.
    int Column = 0;
    while (P < AEnd && *P >= 'A' && *P <= 'Z') {
        Column = Column * 26 + (*P - 'A' + 1);
        if (Column > MaxExcelColumns) return false;
        ++P;
    }
    if (P < AEnd && *P == '$') ++P;
    int Row = 0;
    const char* Digits = P;
    while (P < AEnd && *P >= '0' && *P <= '9') {
        Row = Row * 10 + (*P - '0');
        if (Row > MaxExcelRows) return false;
        ++P;
    }
    // The whole text must be used up and both halves present, so "B", "12", "B0", "b12" and
    // "B12:C13" fail. The results are written after this test, so a failed call leaves the
    // caller's variables as they were.
    if (P != AEnd || P == Digits || Column == 0 || Row == 0) return false;
    ARow = Row;
    AColumn = Column;
    return true;
}

[[maybe_unused]] bool ParseRef(const char* AText, int& ARow, int& AColumn) {
    return ParseRef(AText, AText + std::strlen(AText), ARow, AColumn);
}

// A number of at most 15 digits, with a sign and a decimal point but no exponent, as
// the digits' integer divided by a power of ten: both are exact doubles and the one
// division rounds correctly, so the value is the one from_chars gives, for a fraction of
// its cost. False for any other form, which from_chars then reads.
// ScanPlainDecimal reads such a number from ABegin up to the first character that is not
// part of it and gives where it stopped (nullptr past 15 digits), with the count of its
// digits in ACount; ParsePlainDecimal wants the whole of [ABegin, AEnd) to be one.
inline const char* ScanPlainDecimal(const char* ABegin, const char* AEnd, double& AValue, int& ACount) {
    // Indexed by the number of digits after the point, 0 to 15. Powers of ten up to 1e15 are exact
    // in a double, which the single division relies on.
    static constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* P = ABegin;
    const bool Negative = P < AEnd && *P == '-';
    if (Negative) ++P;
    // Past 15 digits the value is wrong, but it is not used.
    uint64_t Digits = 0;
    const char* const First = P;
    // The unsigned difference tests both bounds at once: a character below '0' wraps to a huge
    // number and fails.
    while (P < AEnd && unsigned(*P - '0') < 10)
        Digits = Digits * 10 + uint64_t(*P++ - '0');
    size_t Count = size_t(P - First), Scale = 0;
    if (P < AEnd && *P == '.') {
        const char* const Fraction = ++P;
        while (P < AEnd && unsigned(*P - '0') < 10)
            Digits = Digits * 10 + uint64_t(*P++ - '0');
        Scale = size_t(P - Fraction);
        Count += Scale;
    }
    // Must come before Powers is indexed: the fraction's digits are part of Count, so past this
    // line Scale is at most 15. Leading zeros count as digits too.
    if (Count > 15) return nullptr;
    ACount = int(Count);
    // "-12.50" gives Digits 1250 and Scale 2, so 1250 / 100 = 12.5, and then the sign.
    const double Value = double(Digits) / Powers[Scale];
    AValue = Negative ? -Value : Value;
    return P;
}

// A count above zero rules out the empty text, "-" and ".", which the scan passes over without a
// digit. A nullptr from the scan differs from AEnd and so fails as well.
bool ParsePlainDecimal(const char* ABegin, const char* AEnd, double& AValue) {
    int Count = 0;
    return ScanPlainDecimal(ABegin, AEnd, AValue, Count) == AEnd && Count > 0;
}

// The shared strings read straight from the bytes, without a document tree, so that
// the part costs what its texts hold. Each <si> gives the text of its <t>, or of the
// <t> of its rich-text runs; phonetic runs are left out.
void LoadSharedStrings(TWorkbookData& AData, const QByteArray& AXml) {
    // The open elements are kept as a stack of these kinds. Anything that is not si, t or r
    // becomes kOther, which is how phonetic text drops out: its <t> has a kOther parent, and
    // InText accepts just kSi or kR as the parent.
    enum TKind : uint8_t { kOther, kSi, kT, kR };
    const char* P = AXml.constData();
    const char* const End = P + AXml.size();
    // The scan compares single bytes, so UTF-16, known by its byte order mark, cannot be read. A
    // UTF-8 mark does no harm: it stands before the first tag, where text is ignored.
    if (AXml.startsWith("\xFF\xFE") || AXml.startsWith("\xFE\xFF"))
        Damaged(QStringLiteral("shared strings not in UTF-8"));
    auto Fail = [] { Damaged(QStringLiteral("malformed shared strings")); };
    // Moves P past the next ATerminator. Input that ends before the terminator is malformed, not
    // merely short.
    auto Skip = [&](const char* ATerminator) {
        const void* At = memmem(P, size_t(End - P), ATerminator, std::strlen(ATerminator));
        if (!At) Fail();
        P = static_cast<const char*>(At) + std::strlen(ATerminator);
    };
    std::vector<TKind> Open;
    std::string Item;
    bool InItem = false;
    auto InText = [&] {
        return Open.size() >= 2 && Open.back() == kT &&
               (Open[Open.size() - 2] == kSi || Open[Open.size() - 2] == kR);
    };
    // An item with no text is pushed too, because cells name strings by position and a gap would
    // shift every later index. Escapes are decoded on the joined text of the item, after its runs
    // have been put together.
    auto Finish = [&] {
        AData.Strings.push_back(DecodeEscapes(QString::fromUtf8(Item.data(), qsizetype(Item.size()))));
        Item.clear();
        InItem = false;
    };
    AData.Strings.reserve(0, size_t(AXml.size()) / 4);
    while (P < End) {
        const char* Lt = static_cast<const char*>(std::memchr(P, '<', size_t(End - P)));
        if (!Lt) Lt = End;
        if (InText()) AppendXmlText(std::string_view(P, size_t(Lt - P)), Item);
        P = Lt;
        if (P >= End) break;
        if (End - P >= 9 && std::memcmp(P, "<![CDATA[", 9) == 0) {
            const char* Text = P + 9;
            Skip("]]>");
            // P now stands after "]]>", so the content ends three bytes earlier. It is appended as
            // it is, because entities are not decoded inside CDATA.
            if (InText()) Item.append(Text, size_t(P - 3 - Text));
            continue;
        }
        if (End - P >= 4 && std::memcmp(P, "<!--", 4) == 0) {
            Skip("-->");
            continue;
        }
        if (End - P >= 2 && P[1] == '?') {
            Skip("?>");
            continue;
        }
        // CDATA and comments were dealt with above, so "<!" here begins a declaration. Refusing it
        // means no entity declared by the file has to be expanded.
        if (End - P >= 2 && P[1] == '!') Damaged(QStringLiteral("shared strings with a document type"));
        const bool Closing = End - P >= 2 && P[1] == '/';
        const char* Name = P + (Closing ? 2 : 1);
        const char* NameEnd = Name;
        // A zero byte ends the name as well, since strchr also finds the terminator of its list.
        while (NameEnd < End && !std::strchr(" \t\r\n/>", *NameEnd))
            ++NameEnd;
        // The tag's end, past quoted attribute values.
        const char* Q = NameEnd;
        char Quote = 0;
        // A '>' inside quotes does not end the tag: in <t a="x>y"> the scan goes on to the last
        // character. Quote holds the open quote character, so the other kind may stand inside it.
        while (Q < End && (Quote || *Q != '>')) {
            if (Quote ? *Q == Quote : (*Q == '"' || *Q == '\'')) Quote = Quote ? 0 : *Q;
            ++Q;
        }
        if (Q >= End) Fail();
        const bool Empty = !Closing && Q[-1] == '/';
        P = Q + 1;
        std::string_view Local(Name, size_t(NameEnd - Name));
        // A prefix is dropped, so <x:si> is read like <si>.
        if (const size_t Colon = Local.find(':'); Colon != std::string_view::npos)
            Local.remove_prefix(Colon + 1);
        const TKind Kind = Local == "si" ? kSi : Local == "t" ? kT : Local == "r" ? kR : kOther;
        if (Closing) {
            // Tags are balanced by kind: a closing tag must have the kind of the innermost open
            // element, or the part is refused.
            if (Open.empty() || Open.back() != Kind) Fail();
            Open.pop_back();
            // After the pop a depth of one means that the item was a direct child of the root; an
            // <si> deeper down does not make a string.
            if (Kind == kSi && Open.size() == 1) Finish();
            continue;
        }
        // <si/> has no closing tag to finish it, so it is finished here as an empty string and
        // still takes its index.
        if (Kind == kSi && Open.size() == 1) {
            InItem = true;
            if (Empty) Finish();
        }
        if (!Empty) {
            if (Open.size() >= size_t(MaxXmlDepth)) Damaged(QStringLiteral("shared strings nest too deep"));
            Open.push_back(Kind);
        }
    }
    // Input cut off in the middle leaves elements open and is refused here, rather than giving a
    // short list of strings.
    if (!Open.empty() || InItem) Fail();
    // Fixed before any cell is read. Cells that bring their own text append to the same pool
    // later, and an index from the file must not reach those entries.
    AData.OriginalStringCount = int(AData.Strings.size());
}

// Adds the text at the end without looking for an equal one, so repeated texts get separate
// entries, and returns the new index. StringIndex is kept up to date if it has been filled; an
// empty one is left empty, so that it does not come to hold just the latest additions.
int PoolAppend(TWorkbookData& AData, const QString& AText) {
    AData.Strings.push_back(AText);
    if (!AData.StringIndex.isEmpty()) AData.StringIndex.insert(AText, int(AData.Strings.size()) - 1);
    return int(AData.Strings.size()) - 1;
}

// Reads one table part and adds it to the sheet. A missing part, a bad range or columns that do
// not fit the range are damage and throw; nothing is added to the sheet before these checks have
// passed.
void LoadTable(TWorkbookData& AData, TSheetData& ASheet, const QString& APart) {
    const TPart* Part = LoadPart(AData, APart);
    if (!Part) Damaged(QStringLiteral("missing table part %1").arg(APart));
    pugi::xml_document Doc;
    ParseXml(Doc, Part->Data, QStringLiteral("table part %1").arg(APart));
    const pugi::xml_node Root = Doc.document_element();
    auto Table = std::make_shared<TTableData>();
    Table->PartName = APart;
    Table->OriginalXml = Part->Data.toStdString();
    Table->Id = Root.attribute("id").as_int();
    Table->Name = Attr(Root, "displayName");
    if (Table->Name.isEmpty()) Table->Name = Attr(Root, "name");
    if (!ParseRect(Attr(Root, "ref"), Table->Ref))
        Damaged(QStringLiteral("table %1 has a bad range").arg(Table->Name));
    // The defaults are those of the format: without the attributes a table has one header row and
    // no totals row.
    Table->HeaderRowCount = Root.attribute("headerRowCount").as_int(1);
    Table->TotalsRowCount = Root.attribute("totalsRowCount").as_int(0);
    Table->AutoFilter = bool(Child(Root, "autoFilter"));
    const pugi::xml_node Columns = Child(Root, "tableColumns");
    for (pugi::xml_node C = Columns.first_child(); C; C = C.next_sibling()) {
        if (!Is(C, "tableColumn")) continue;
        TTableColumn Column;
        Column.Id = C.attribute("id").as_int();
        Column.Name = DecodeEscapes(Attr(C, "name"));
        Column.CalculatedFormula = Text(Child(C, "calculatedColumnFormula").child_value());
        // Attributes with no field of their own are kept as ready XML, leading space included,
        // such as ` totalsRowFunction="sum"`. The values are escaped again because the parser has
        // decoded them.
        for (pugi::xml_attribute A = C.first_attribute(); A; A = A.next_attribute()) {
            const std::string Name = A.name();
            if (Name != "id" && Name != "name")
                Column.ExtraAttributes +=
                    QStringLiteral(" %1=\"%2\"")
                        .arg(Text(A.name()), QString::fromStdString(XmlEscape(Text(A.value()), true)));
        }
        Table->Columns.push_back(Column);
    }
    // A table over A1:C10 needs 3 - 1 + 1 = 3 columns. A negative number of body rows means that
    // the header and totals rows do not fit in the range.
    if (int(Table->Columns.size()) != Table->Ref.C2 - Table->Ref.C1 + 1 || Table->BodyRows() < 0)
        Damaged(QStringLiteral("table %1 does not match its range").arg(Table->Name));
    if (const pugi::xml_node Style = Child(Root, "tableStyleInfo")) {
        std::ostringstream Out;
        Style.print(Out, "", pugi::format_raw);
        Table->StyleInfoXml = Out.str();
    }
    // Stays above the highest table ID read so far: after IDs 7 and 3 it is at least 8.
    AData.NextTableId = std::max(AData.NextTableId, Table->Id + 1);
    ASheet.Tables.push_back(Table);
}

// ---------------------------------------------------------------- cells of a sheet

// One <c> element as read, by either reader below.
struct TRawCell {
    // The views point into the part's bytes, the document tree or a local string of the reader, so
    // they hold just until AddCell returns; AddCell copies what it keeps. An empty view means
    // absent or empty, and HasV and HasF tell whether the element was there.
    std::string_view Ref, S, T, V, FText, FType, FRef, FSi;
    bool HasV = false, HasF = false, HasIs = false;
    QString IsText;
};

std::string_view View(const char* AText) {
    return std::string_view(AText);
}
QString Text(std::string_view AText) {
    return QString::fromUtf8(AText.data(), qsizetype(AText.size()));
}

// Reads the leading digits and ignores what follows, so "12x" gives 12. Empty text, a leading
// space or plus and a value too large for an int give ADefault, which callers choose so that their
// range check catches it.
int ToInt(std::string_view AText, int ADefault) {
    int Value = ADefault;
    if (AText.empty() || std::from_chars(AText.data(), AText.data() + AText.size(), Value).ec != std::errc())
        return ADefault;
    return Value;
}

bool ParseRef(std::string_view AText, int& ARow, int& AColumn) {
    // The longest usual form, "$XFD$1048576", has 12 characters, so longer text is turned away
    // without a scan.
    if (AText.size() >= 16) return false;
    return ParseRef(AText.data(), AText.data() + AText.size(), ARow, AColumn);
}

// Turns raw rows and cells into the model and holds the state that links one cell to the next. It
// is created as an aggregate from the first three members, so their order matters. One reader
// serves one pass over one sheet, and the row fields below are valid from StartRow on.
struct TSheetReader {
    TWorkbookData& Data;
    TSheetData& Sheet;
    // Number of cell formats in the workbook; a format index outside it is read as 0.
    int XfCount;
    // Column of the last cell seen in the row, from which a cell without a reference counts on.
    int LastCol = 0;
    // Used just to reserve space for the next row, so a wrong guess costs memory or time but not
    // correctness.
    size_t LastRowCells = 0;
    // The row's number as a cell reference writes it, and the quote that ends the reference.
    char RowDigits[9] = {};
    size_t RowDigitCount = 0;
    uint64_t RowDigitsWord = 0, RowDigitsMask = 0; // the first eight of them, and which count

    // Whether the bytes at AQ (AAvailable of them readable) begin with the row's digits and
    // quote: one compare of eight bytes where as many can be read.
    bool HasRowDigits(const char* AQ, size_t AAvailable) const {
        if (AAvailable < RowDigitCount) return false;
        // On a little-endian machine the first byte in memory is the lowest of the word, so a mask
        // of the low bytes selects the first characters. Row 12 is `12"`, three bytes, with the
        // mask 0xFFFFFF. Elsewhere, or near the end of the buffer, memcmp does the same test.
        if constexpr (std::endian::native == std::endian::little)
            if (AAvailable >= sizeof RowDigitsWord) {
                uint64_t Have;
                std::memcpy(&Have, AQ, sizeof Have);
                return ((Have ^ RowDigitsWord) & RowDigitsMask) == 0;
            }
        return std::memcmp(AQ, RowDigits, RowDigitCount) == 0;
    }

    void ReadNumber(const TRowData& ARow, std::string_view AValue, TCell& ACell) {
        const char* B = AValue.data();
        const char* E = B + AValue.size();
        while (B < E && (*B == ' ' || *B == '+'))
            ++B;
        while (E > B && E[-1] == ' ')
            --E;
        double Number = 0;
        if (!ParsePlainDecimal(B, E, Number)) {
            const auto R = std::from_chars(B, E, Number);
            // Leftover text, as in "12abc", and values out of range, as in "1e999", are turned
            // into NaN, so that one test below refuses them together with the "inf" and "nan"
            // from_chars accepts.
            if (R.ec != std::errc() || R.ptr != E) Number = NAN;
        }
        if (!std::isfinite(Number))
            Damaged(QStringLiteral("sheet %1 has a bad number in %2")
                        .arg(Sheet.Name, CellAddress(ARow.Row, ACell.Col)));
        ACell.Kind = ckNumber;
        ACell.Num = Number;
    }

    // Builds the cell from its raw form, for both readers. Texts go into the shared pool and
    // formulas into the sheet's list, and the cell keeps their indexes. StartRow must have been
    // called for ARow, since the reference is checked against its number.
    void AddCell(TRowData& ARow, const TRawCell& ARaw) {
        TCell Cell;
        if (!ARaw.Ref.empty()) {
            int CellRow = 0, CellColumn = 0;
            // The reference has to name the row it stands in: "B7" inside row 6 is damage, not a
            // cell to be moved.
            if (!ParseRef(ARaw.Ref, CellRow, CellColumn) || CellRow != ARow.Row)
                Damaged(QStringLiteral("sheet %1 has a bad cell reference \"%2\"")
                            .arg(Sheet.Name, Text(ARaw.Ref)));
            Cell.Col = CellColumn;
        } else {
            // A cell without a reference stands right of the one before, or in column 1 at the
            // start of a row.
            Cell.Col = LastCol + 1;
            if (Cell.Col > MaxExcelColumns)
                Damaged(QStringLiteral("sheet %1 has too many columns").arg(Sheet.Name));
        }
        // Set before empty cells are dropped at the end, so that a dropped cell still moves the
        // count on for a following one without a reference.
        LastCol = Cell.Col;
        if (!ARaw.S.empty()) {
            Cell.Style = ToInt(ARaw.S, 0);
            // A format the workbook does not have falls back to the default one; unlike a bad
            // reference it does not make the file damaged.
            if (Cell.Style < 0 || Cell.Style >= XfCount) Cell.Style = 0;
        }
        const std::string_view Type = ARaw.T;
        const std::string_view Value = ARaw.V;
        // Numbers first: most cells of a table are numbers without a type.
        const bool Typed = !Type.empty();
        // No type means a number. A type not named in the branches below, "n" among them, ends in
        // the last branch and is read as a number too; an empty value leaves the cell without one.
        if (!Typed) {
            if (ARaw.HasV && !Value.empty()) ReadNumber(ARow, Value, Cell);
        } else if (Type == "s") {
            if (ARaw.HasV) {
                const int Index = ToInt(Value, -1);
                // The bound is the count of strings from the file, not the present size of the
                // pool, which grows as cells with their own text are read.
                if (Index < 0 || Index >= Data.OriginalStringCount)
                    Damaged(QStringLiteral("sheet %1 names a missing shared string").arg(Sheet.Name));
                Cell.Kind = ckString;
                Cell.Str = Index;
            }
        } else if (Type == "str") {
            // The text stands in the cell itself, as for the result of a formula, so it gets a
            // pool entry of its own.
            if (ARaw.HasV) {
                Cell.Kind = ckString;
                Cell.Str = PoolAppend(Data, DecodeEscapes(Text(Value)));
            }
        } else if (Type == "inlineStr") {
            Cell.Kind = ckString;
            Cell.Str = PoolAppend(Data, ARaw.IsText);
        } else if (Type == "b") {
            if (ARaw.HasV) {
                Cell.Kind = ckBool;
                Cell.Num = Value == "1"                                   ? 1
                           : Value == "0"                                 ? 0
                           : ToDouble(std::string(Value).c_str(), 0) != 0 ? 1
                                                                          : 0;
            }
        } else if (Type == "e") {
            // The error's text, such as "#N/A", is kept in the pool; the kind sets it apart from a
            // string.
            Cell.Kind = ckError;
            Cell.Str = PoolAppend(Data, Text(Value));
        } else if (Type == "d") {
            if (ARaw.HasV) {
                // An ISO date becomes a number, like other dates in a sheet. Text that does not
                // parse as a date is kept as a string, so that the content is not lost.
                const QDateTime Moment = QDateTime::fromString(Text(Value), Qt::ISODate);
                if (Moment.isValid()) {
                    Cell.Kind = ckNumber;
                    Cell.Num = FromQDateTime(Moment);
                } else {
                    Cell.Kind = ckString;
                    Cell.Str = PoolAppend(Data, Text(Value));
                }
            }
        } else if (ARaw.HasV && !Value.empty())
            ReadNumber(ARow, Value, Cell);
        if (ARaw.HasF) {
            TFormulaData Formula;
            Formula.Text = Text(ARaw.FText);
            Formula.Type = Text(ARaw.FType);
            Formula.Ref = Text(ARaw.FRef);
            Formula.Si = ToInt(ARaw.FSi, -1);
            // A cell that follows a shared formula may carry just the group's number and no text,
            // as in <f t="shared" si="0"/>. It is kept for ExpandSharedFormulas at the end of
            // LoadSheet; other formulas without text are dropped.
            if (!Formula.Text.isEmpty() || Formula.Type == QLatin1String("shared")) {
                // The cell refers to its formula by an index, which must stay below MaxFormulas.
                if (Sheet.Formulas.size() >= size_t(TCell::MaxFormulas))
                    Damaged(QStringLiteral("sheet %1 has too many formulas").arg(Sheet.Name));
                Cell.Formula = int(Sheet.Formulas.size());
                Sheet.Formulas.push_back(std::move(Formula));
                Data.HasFormulas = true;
            }
        }
        // A cell with no value, format or formula is not stored.
        if (Cell.Kind != ckEmpty || Cell.Style != 0 || Cell.Formula >= 0) ARow.Cells.push_back(Cell);
    }

    // Fills in the row's attributes and prepares the reader for its cells. Empty views stand for
    // missing attributes.
    void StartRow(TRowData& ARow, std::string_view AR, std::string_view AS, bool ACustomFormat,
                  std::string_view AHt, bool ACustomHeight, bool AHidden, std::string_view AOutline) {
        // The last stored row gives the number to count on from, which is why EndRow stores a
        // marker even for a row with nothing in it.
        const int Previous = Sheet.Rows.empty() ? 0 : Sheet.Rows.back().Row;
        // After row 4 a row without r becomes row 5. Text that is no number gives -1 and is
        // refused by the check below.
        ARow.Row = AR.empty() ? Previous + 1 : ToInt(AR, -1);
        if (ARow.Row < 1 || ARow.Row > MaxExcelRows)
            Damaged(QStringLiteral("sheet %1 has a bad row number").arg(Sheet.Name));
        // The format counts only together with customFormat. It is clamped to the known formats,
        // and the inner max keeps the upper bound at 0 when there are none.
        if (ACustomFormat) ARow.Style = std::clamp(ToInt(AS, 0), 0, std::max(0, XfCount - 1));
        if (!AHt.empty()) ARow.Height = ToDouble(std::string(AHt).c_str(), -1);
        ARow.CustomHeight = ACustomHeight;
        ARow.Hidden = AHidden;
        ARow.OutlineLevel = uint8_t(ToInt(AOutline, 0));
        LastCol = 0;
        // Row 12 is stored as `12"` with a count of 3. Including the quote means that comparing
        // with `123"` fails, where the digits alone would match.
        char* const Digits = std::to_chars(RowDigits, RowDigits + sizeof RowDigits, ARow.Row).ptr;
        *Digits = '"';
        RowDigitCount = size_t(Digits + 1 - RowDigits);
        // Bytes behind the quote may be left over from an earlier row; the mask keeps them out of
        // the comparison.
        std::memcpy(&RowDigitsWord, RowDigits, sizeof RowDigitsWord);
        // Seven digits and the quote make eight bytes, and shifting a 64-bit value by 64 is
        // undefined, so a full word gets its mask separately. A count of 3 gives (1 << 24) - 1.
        RowDigitsMask = RowDigitCount >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * RowDigitCount)) - 1;
        // Rows of a table have as many cells as the one before.
        if (LastRowCells > 0) ARow.Cells.reserve(LastRowCells);
    }

    void EndRow(TRowData& ARow) {
        // Taken before the row is moved into the sheet, which would leave its cell list without a
        // defined size.
        LastRowCells = ARow.Cells.size();
        if (!ARow.Cells.empty() || ARow.HasAttributes())
            Sheet.Rows.push_back(std::move(ARow));
        else {
            // An empty row still counts for the numbering of the next row without r.
            TRowData Marker;
            Marker.Row = ARow.Row;
            Sheet.Rows.push_back(std::move(Marker));
        }
    }
};

bool XmlBool(std::string_view AValue) {
    return AValue == "1" || AValue == "true";
}

// The general reader, for sheets TFastSheetData gave up on. It takes the same steps through
// TSheetReader but also knows name prefixes, comments, entities and inline strings, which the
// parser or Is has dealt with. A missing attribute gives an empty view, and elements it does not
// know are passed over.
void ReadSheetDataDom(TWorkbookData& AData, TSheetData& ASheet, const pugi::xml_node& ASheetData) {
    TSheetReader Reader{AData, ASheet, int(AData.Styles.Xfs.size())};
    for (pugi::xml_node RowNode = ASheetData.first_child(); RowNode; RowNode = RowNode.next_sibling()) {
        if (!Is(RowNode, "row")) continue;
        TRowData Row;
        Reader.StartRow(Row, View(RowNode.attribute("r").value()), View(RowNode.attribute("s").value()),
                        RowNode.attribute("customFormat").as_bool(), View(RowNode.attribute("ht").value()),
                        RowNode.attribute("customHeight").as_bool(), RowNode.attribute("hidden").as_bool(),
                        View(RowNode.attribute("outlineLevel").value()));
        for (pugi::xml_node C = RowNode.first_child(); C; C = C.next_sibling()) {
            if (!Is(C, "c")) continue;
            // A fresh one for each cell, so that nothing carries over from the cell before. Its
            // views point into the tree, which outlives the call.
            TRawCell Raw;
            Raw.Ref = View(C.attribute("r").value());
            Raw.S = View(C.attribute("s").value());
            Raw.T = View(C.attribute("t").value());
            for (pugi::xml_node K = C.first_child(); K; K = K.next_sibling()) {
                if (Is(K, "v")) {
                    Raw.HasV = true;
                    Raw.V = View(K.child_value());
                } else if (Is(K, "f")) {
                    Raw.HasF = true;
                    Raw.FText = View(K.child_value());
                    Raw.FType = View(K.attribute("t").value());
                    Raw.FRef = View(K.attribute("ref").value());
                    Raw.FSi = View(K.attribute("si").value());
                } else if (Is(K, "is")) {
                    Raw.HasIs = true;
                    Raw.IsText = StringItemText(K);
                }
            }
            Reader.AddCell(Row, Raw);
        }
        Reader.EndRow(Row);
    }
}

// The rows in order, each once, and the markers of empty rows gone.
// Sorted by AKey, the first of equal keys kept; a no-op for the usual sorted input.
template <class T, class K> void SortUnique(std::vector<T>& AItems, K AKey) {
    // Ascending has to be strict: for rows 1, 3, 3 the repeat makes this false, and the duplicates
    // are then removed below.
    bool Sorted = true;
    for (size_t I = 1; I < AItems.size(); ++I)
        Sorted = Sorted && AKey(AItems[I - 1]) < AKey(AItems[I]);
    if (Sorted) return;
    // Stable, so equal keys keep their order in the file, and unique then keeps the first: 1, 3a,
    // 3b, 2 becomes 1, 2, 3a.
    std::stable_sort(AItems.begin(), AItems.end(), [&](const T& A, const T& B) { return AKey(A) < AKey(B); });
    AItems.erase(
        std::unique(AItems.begin(), AItems.end(), [&](const T& A, const T& B) { return AKey(A) == AKey(B); }),
        AItems.end());
}

// Puts rows and cells in strict order, whatever order the file had. Empty rows go after the sort,
// when their markers are no longer needed for numbering. Cells refer to formulas by index and the
// formula list is not touched, so the references stay valid.
void SortSheet(TSheetData& ASheet) {
    SortUnique(ASheet.Rows, [](const TRowData& R) { return R.Row; });
    std::erase_if(ASheet.Rows, [](const TRowData& R) { return R.Cells.empty() && !R.HasAttributes(); });
    for (TRowData& Row : ASheet.Rows)
        SortUnique(Row.Cells, [](const TCell& C) { return C.Col; });
}

// The characters that end a plain attribute value or cell value, or make it one the
// plain reader leaves to the general one: one look-up a character.
struct TStopTable {
    bool Attribute[256] = {};
    bool Value[256] = {};
    constexpr TStopTable() {
        Attribute[uint8_t('"')] = Attribute[uint8_t('&')] = Attribute[uint8_t('<')] = true;
        // A carriage return stops a plain value because XML line ends are turned into "\n", which
        // needs a copy; the plain reader hands out views of the bytes as they stand.
        Value[uint8_t('<')] = Value[uint8_t('&')] = Value[uint8_t('\r')] = true;
    }
};
constexpr TStopTable cStops;
inline bool StopsAttribute(char AChar) {
    // The cast matters where char is signed: a byte of 0x80 or more, as in UTF-8 text, would
    // otherwise be a negative index.
    return cStops.Attribute[uint8_t(AChar)];
}
inline bool StopsValue(char AChar) {
    return cStops.Value[uint8_t(AChar)];
}

// A reader of the <sheetData> element straight from the bytes, for the plain form
// spreadsheet programs write; anything it does not expect makes it give up (false),
// and the document reader takes over.
class TFastSheetData {
public:
    TFastSheetData(const char* ABegin, const char* AEnd, TSheetReader& AReader)
        : P(ABegin), End(AEnd), Reader(AReader) {}

    // True when all the bytes were read as rows. On false, whether returned or by TGiveUp, the
    // rows, formulas and strings added so far stay behind, and the caller has to take them back
    // before reading again. TDamaged is not caught here: damage ends the whole load, with no
    // second try.
    bool Read() {
        try {
            while (SkipSpace(), P < End) {
                TTag Tag;
                if (!ReadTag(Tag) || Tag.Name != "row") return false;
                TRowData Row;
                Reader.StartRow(Row, Tag.Get("r"), Tag.Get("s"), XmlBool(Tag.Get("customFormat")),
                                Tag.Get("ht"), XmlBool(Tag.Get("customHeight")), XmlBool(Tag.Get("hidden")),
                                Tag.Get("outlineLevel"));
                // A row written as <row .../> has no cells and no closing tag to look for.
                if (!Tag.Empty && !ReadCells(Row)) return false;
                Reader.EndRow(Row);
            }
            return true;
        } catch (const TGiveUp&) {
            return false;
        }
    }

private:
    // Says that the text has a form this reader does not handle, not that the file is bad. Thrown
    // from the helpers so that they need no result to pass up.
    struct TGiveUp {};
    // A tag with its attributes as views into the buffer, Names[I] belonging to Values[I]. The
    // arrays have a fixed size, so reading a tag allocates nothing; a tag with a thirteenth
    // attribute goes to the document reader.
    struct TTag {
        std::string_view Name;
        std::string_view Names[12], Values[12];
        int Count = 0;
        bool Empty = false, Closing = false, Escaped = false;
        // An absent attribute and an empty one look the same, which is how StartRow and AddCell
        // treat them.
        std::string_view Get(std::string_view AName) const {
            for (int I = 0; I < Count; ++I)
                if (Names[I] == AName) return Values[I];
            return {};
        }
    };

    void SkipSpace() {
        // The first comparison settles the usual case, a character above the space, in one test.
        while (P < End && uint8_t(*P) <= ' ' && (*P == ' ' || *P == '\n' || *P == '\r' || *P == '\t'))
            ++P;
    }
    // Reads an opening or closing tag at P and moves P past it. False means that no tag starts
    // here, with P unmoved; a tag in an unexpected form throws instead.
    bool ReadTag(TTag& ATag) {
        if (P >= End || *P != '<') return false;
        ++P;
        if (P < End && (*P == '?' || *P == '!'))
            throw TGiveUp(); // comments and the like: the document reader knows them
        if (P < End && *P == '/') {
            ATag.Closing = true;
            ++P;
        }
        const char* Name = P;
        while (P < End && *P != ' ' && *P != '>' && *P != '/' && *P != '\n' && *P != '\r' && *P != '\t')
            ++P;
        ATag.Name = std::string_view(Name, size_t(P - Name));
        // Names are compared as written here, so a prefixed name such as x:row is left to the
        // document reader, which ignores prefixes.
        for (const char C : ATag.Name)
            if (C == ':') throw TGiveUp();
        for (;;) {
            SkipSpace();
            if (P >= End) throw TGiveUp();
            if (*P == '>') {
                ++P;
                return true;
            }
            if (*P == '/') {
                if (P + 1 >= End || P[1] != '>') throw TGiveUp();
                P += 2;
                ATag.Empty = true;
                return true;
            }
            const char* AttrName = P;
            while (P < End && *P != '=' && *P != ' ')
                ++P;
            const std::string_view N(AttrName, size_t(P - AttrName));
            SkipSpace();
            if (P >= End || *P != '=') throw TGiveUp();
            ++P;
            SkipSpace();
            if (P >= End || (*P != '"' && *P != '\'')) throw TGiveUp();
            const char Quote = *P++;
            const char* Value = P;
            while (P < End && *P != Quote) {
                if (*P == '&' || *P == '<')
                    throw TGiveUp(); // escaped attribute values are left to the document reader
                ++P;
            }
            if (P >= End) throw TGiveUp();
            if (ATag.Count == 12) throw TGiveUp();
            ATag.Names[ATag.Count] = N;
            ATag.Values[ATag.Count++] = std::string_view(Value, size_t(P - Value));
            ++P;
        }
    }
    // Text up to the closing tag </AName>; entities decoded into AStorage when present.
    std::string_view ReadText(std::string_view AName, std::string& AStorage) {
        // The result is a view of the buffer when the text is plain and of AStorage otherwise, so
        // AStorage must live until the text has been used.
        const char* Start = P;
        bool Plain = true;
        while (P < End && *P != '<') {
            Plain = Plain && *P != '&' && *P != '\r';
            ++P;
        }
        std::string_view Raw(Start, size_t(P - Start));
        TTag Close;
        // The text must be followed directly by its own closing tag; a nested element or a comment
        // inside it makes the reader give up.
        if (!ReadTag(Close) || !Close.Closing || Close.Name != AName) throw TGiveUp();
        if (Plain) return Raw;
        AStorage.clear();
        AppendXmlText(Raw, AStorage);
        return AStorage;
    }
    void SkipElement(const TTag& ATag) {
        if (ATag.Empty) return;
        // Counts open tags without comparing names: <a><b/></a> inside the element takes the depth
        // from 1 to 2 and back to 1, and the element's own closing tag to 0.
        int Depth = 1;
        while (P < End && Depth > 0) {
            while (P < End && *P != '<')
                ++P;
            TTag T;
            if (!ReadTag(T)) throw TGiveUp();
            if (T.Closing)
                --Depth;
            else if (!T.Empty)
                ++Depth;
        }
    }
    // The cells most sheets are made of, read in one pass with each value converted as it
    // is scanned: a reference of capitals and this row's number, a format given by its
    // digits, and no type with a plain decimal (see ScanPlainDecimal) or an empty value,
    // a shared string by its index or a truth value 0 or 1; each attribute once, in any
    // order. The cell is the one ReadPlainCell and AddCell make of the same text; false,
    // with nothing read, for every other form, which they then read.
    bool ReadCommonCell(TRowData& ARow) {
        // Works on a copy of the position, so each early return leaves P at the start of the cell
        // for the next reader.
        if (End - P < 4 || std::memcmp(P, "<c ", 3) != 0) return false;
        const char* Q = P + 3;
        TCell Cell;
        int Column = 0;
        char Type = 0; // 's' or 'b'; 0 for a number
        bool SeenR = false, SeenS = false, SeenT = false, Empty = false;
        for (char Name; (Name = NextCellAttribute(Q, Empty)) != '>';) {
            if (!Name) return false;
            if (Name == 'r' && !SeenR) {
                SeenR = true;
                // The bound inside the loop ends a long run of letters before Column can overflow;
                // the test below then rejects it.
                while (Q < End && *Q >= 'A' && *Q <= 'Z' && Column <= MaxExcelColumns)
                    Column = Column * 26 + (*Q++ - 'A' + 1);
                // For `B12"` in row 12 the letters give 2 and the rest has to match the row's
                // digits and quote. RowDigitCount includes the quote, so Q then stands behind the
                // value.
                if (Column == 0 || Column > MaxExcelColumns || !Reader.HasRowDigits(Q, size_t(End - Q)))
                    return false;
                Q += Reader.RowDigitCount;
            } else if (Name == 's' && !SeenS) {
                SeenS = true;
                const int Style = ReadCount(Q, '"');
                if (Style < 0) return false;
                ++Q;
                // Same fallback as in AddCell for a format the workbook does not have.
                Cell.Style = Style < Reader.XfCount ? Style : 0;
            } else if (Name == 't' && !SeenT) {
                SeenT = true;
                // Accepts a single letter followed by the closing quote, so "str" or "inlineStr"
                // fails here. "n" means the same as no type.
                if (End - Q < 2 || Q[1] != '"' || (Q[0] != 's' && Q[0] != 'b' && Q[0] != 'n')) return false;
                Type = Q[0] == 'n' ? 0 : Q[0];
                Q += 2;
            } else
                return false;
        }
        // Without a reference the column has to be counted from the cell before, which AddCell
        // does.
        if (!SeenR) return false;
        if (!Empty) {
            if (End - Q >= 4 && Q[0] == '<' && Q[1] == 'v' && Q[2] == '>') {
                Q += 3;
                if (Type == 0) {
                    int Count = 0;
                    double Number = 0;
                    const char* Stop = ScanPlainDecimal(Q, End, Number, Count);
                    // <v></v> stops where it began and counts as an empty value. "-" or "." moves
                    // on without a digit, and more than 15 digits give nullptr; both are left to
                    // the stricter path.
                    if (!Stop || (Count == 0 && Stop != Q)) return false;
                    if (Count > 0) {
                        Cell.Kind = ckNumber;
                        Cell.Num = Number;
                    }
                    Q = Stop;
                } else if (Type == 's') {
                    const int Index = ReadCount(Q, '<');
                    // Nothing is raised here: the cell goes on to AddCell, which reports the bad
                    // index with the sheet's name.
                    if (Index < 0 || Index >= Reader.Data.OriginalStringCount) return false;
                    Cell.Kind = ckString;
                    Cell.Str = Index;
                } else {
                    if (End - Q < 2 || (Q[0] != '0' && Q[0] != '1') || Q[1] != '<') return false;
                    Cell.Kind = ckBool;
                    Cell.Num = Q[0] == '1' ? 1 : 0;
                    ++Q;
                }
                // Also catches a number that goes on after its plain part: in "1E5" the scan stops
                // at the E, this test fails, and ReadPlainCell with from_chars reads it as 100000.
                if (End - Q < 8 || std::memcmp(Q, "</v></c>", 8) != 0) return false;
                Q += 8;
            } else if (End - Q >= 4 && std::memcmp(Q, "</c>", 4) == 0)
                Q += 4;
            else
                return false;
        }
        // The whole cell has been accepted, so the position moves now and not earlier.
        P = Q;
        Cell.Col = Column;
        // Kept up because the next cell may come through AddCell without a reference.
        Reader.LastCol = Column;
        if (Cell.Kind != ckEmpty || Cell.Style != 0) ARow.Cells.push_back(Cell);
        return true;
    }
    // The next step in the start tag of a cell of the forms the quick readers take, at AQ:
    // '>' at the tag's end (AEmpty set when it closes the cell, "/>"), AQ moved past it; an
    // attribute's one-letter name, AQ moved to its value in double quotes; 0 for any other text.
    char NextCellAttribute(const char*& AQ, bool& AEmpty) const {
        const char* Q = AQ;
        while (Q < End && *Q == ' ')
            ++Q;
        if (Q >= End) return 0;
        if (*Q == '>' || *Q == '/') {
            if (*Q == '/' && (Q + 1 >= End || Q[1] != '>')) return 0;
            AEmpty = *Q == '/';
            AQ = Q + (AEmpty ? 2 : 1);
            return '>';
        }
        // Takes one letter, "=" and a double quote with no spaces between; longer names and single
        // quotes give 0. The value is not looked at, so the caller must move AQ past its closing
        // quote before the next call.
        if (End - Q < 4 || Q[1] != '=' || Q[2] != '"') return 0;
        AQ = Q + 3;
        return Q[0];
    }

    // The digits at AQ up to ATerminator, where AQ is moved: at most nine of them, the
    // value from_chars gives; -1 for any other text.
    int ReadCount(const char*& AQ, char ATerminator) const {
        const char* Q = AQ;
        int Value = 0;
        while (Q < End && *Q >= '0' && *Q <= '9' && Q - AQ < 10)
            Value = Value * 10 + (*Q++ - '0');
        // Wants one to nine digits with the terminator directly behind them, so "12 " or "+3"
        // gives -1 and the cell goes to a more general reader.
        if (Q == AQ || Q - AQ > 9 || Q >= End || *Q != ATerminator) return -1;
        AQ = Q;
        return Value;
    }

    // The common cell forms <c r=".." s=".." t=".."><v>..</v></c> and <c .../>, read
    // without the general tag reader; false when the cell has another form.
    bool ReadPlainCell(TRowData& ARow) {
        // Takes the same outline of a cell as ReadCommonCell but leaves the meaning of the texts
        // to AddCell, so it also handles missing references, types such as "str" and "e", and
        // numbers with exponents.
        if (End - P < 4 || std::memcmp(P, "<c ", 3) != 0) return false;
        const char* Q = P + 3;
        TRawCell Raw;
        bool Empty = false;
        for (char Name; (Name = NextCellAttribute(Q, Empty)) != '>';) {
            if (!Name) return false;
            const char* Value = Q;
            const char* V = Value;
            while (V < End && !StopsAttribute(*V))
                ++V;
            // The scan may also have stopped at '&' or '<', and an escaped value needs decoding
            // that is not done here.
            if (V >= End || *V != '"') return false;
            const std::string_view Text(Value, size_t(V - Value));
            if (Name == 'r')
                Raw.Ref = Text;
            else if (Name == 's')
                Raw.S = Text;
            else if (Name == 't')
                Raw.T = Text;
            else
                return false;
            Q = V + 1;
        }
        if (!Empty) {
            if (End - Q >= 4 && Q[0] == '<' && Q[1] == 'v' && Q[2] == '>') {
                const char* Value = Q + 3;
                const char* V = Value;
                while (V < End && !StopsValue(*V))
                    ++V;
                if (V >= End || *V != '<') return false;
                // The value has to close the cell; a formula or another element beside it goes to
                // the general loop in ReadCells.
                if (End - V < 8 || std::memcmp(V, "</v></c>", 8) != 0) return false;
                Raw.HasV = true;
                Raw.V = std::string_view(Value, size_t(V - Value));
                Q = V + 8;
            } else if (End - Q >= 4 && std::memcmp(Q, "</c>", 4) == 0)
                Q += 4;
            else
                return false;
        }
        P = Q;
        Reader.AddCell(ARow, Raw);
        return true;
    }

    // Reads cells up to and including the row's closing tag, trying the cheapest reader first. The
    // order affects speed and not the result, since a reader that declines leaves P where it was.
    bool ReadCells(TRowData& ARow) {
        for (;;) {
            SkipSpace();
            if (ReadCommonCell(ARow) || ReadPlainCell(ARow)) continue;
            if (End - P >= 6 && std::memcmp(P, "</row>", 6) == 0) {
                P += 6;
                return true;
            }
            TTag Tag;
            if (!ReadTag(Tag)) return false;
            if (Tag.Closing) return Tag.Name == "row";
            if (Tag.Name != "c") {
                if (Tag.Name == "extLst") {
                    // Extension data of a row is not part of the model, so it is stepped over;
                    // other unknown elements make the whole reader give up.
                    SkipElement(Tag);
                    continue;
                }
                return false;
            }
            TRawCell Raw;
            Raw.Ref = Tag.Get("r");
            Raw.S = Tag.Get("s");
            Raw.T = Tag.Get("t");
            // Declared outside the loop over the child elements, because Raw may point into them
            // until AddCell has run.
            std::string VStorage, FStorage;
            while (!Tag.Empty) {
                SkipSpace();
                TTag Child;
                if (!ReadTag(Child)) return false;
                if (Child.Closing) {
                    if (Child.Name != "c") return false;
                    break;
                }
                if (Child.Name == "v") {
                    Raw.HasV = true;
                    if (!Child.Empty) Raw.V = ReadText("v", VStorage);
                } else if (Child.Name == "f") {
                    Raw.HasF = true;
                    Raw.FType = Child.Get("t");
                    Raw.FRef = Child.Get("ref");
                    Raw.FSi = Child.Get("si");
                    if (!Child.Empty) Raw.FText = ReadText("f", FStorage);
                } else
                    throw TGiveUp(); // inline strings and the rest: the document reader
            }
            Reader.AddCell(ARow, Raw);
        }
    }

    // Moves forward through the bytes between the sheetData tags. The buffer has to stay unchanged
    // during Read, since tags and cell texts are views of it.
    const char* P;
    const char* End;
    TSheetReader& Reader;
};

// Reads one sheet: its cells, then columns, merges, links and tables, and last the shell. PartName
// and Name must be set, and strings and styles loaded.
void LoadSheet(TWorkbookData& AData, TSheetData& ASheet) {
    TPart* Part = AData.FindPart(ASheet.PartName);
    // A part that has been released no longer holds its bytes, so it is refused like a missing
    // one.
    if (!Part || Part->Released) Damaged(QStringLiteral("missing sheet part %1").arg(ASheet.PartName));
    // Parsed in place and then let go: an unchanged sheet is copied from the package as read.
    QByteArray Xml = TakePart(*LoadPart(AData, ASheet.PartName));
    // The cells are read straight from the bytes when the sheet has the plain form; the
    // rest of the part (small) goes to the document reader.
    bool FastCells = false;
    // Remembered so that strings added by a reader that gives up can be cut off again.
    const size_t PoolSize = AData.Strings.size();
    const std::string_view Whole(Xml.constData(), size_t(Xml.size()));
    // The element opens near the start and closes near the end: search from both ends.
    const void* Found = memmem(Whole.data(), Whole.size(), "<sheetData>", 11);
    const size_t Open =
        Found ? size_t(static_cast<const char*>(Found) - Whole.data()) : std::string_view::npos;
    // An empty <sheetData/>, one with attributes or one with a prefix is not found by the search,
    // and then the document reader does the work.
    const size_t Close = Open == std::string_view::npos ? Open : Whole.rfind("</sheetData>");
    if (Close != std::string_view::npos && Close > Open) {
        TSheetReader Reader{AData, ASheet, int(AData.Styles.Xfs.size())};
        const size_t First = Open + std::strlen("<sheetData>");
        FastCells = TFastSheetData(Xml.constData() + First, Xml.constData() + Close, Reader).Read();
        if (FastCells) {
            // The cells now own their data, so the rows can be cut out. An empty element stays in
            // their place, and the tag limit and the tree below deal with the small remainder. The
            // views in Whole are not valid after this assignment.
            Xml = QByteArray(Xml.constData(), qsizetype(Open)) + QByteArray("<sheetData/>") +
                  QByteArray(Xml.constData() + Close + std::strlen("</sheetData>"),
                             qsizetype(Whole.size() - Close - std::strlen("</sheetData>")));
        } else {
            // The second reader starts from the first row, so what the first one added has to go:
            // otherwise rows without a number would count on from the old ones and strings would
            // be stored twice.
            ASheet.Rows.clear();
            ASheet.Formulas.clear();
            AData.Strings.resize(PoolSize);
        }
    }
    // What the cell reader left (all of the part when it gave up) becomes a document tree.
    if (CountTags(Xml.constData(), size_t(Xml.size())) > MaxSheetDocumentTags)
        Damaged(QStringLiteral("sheet %1 has too many elements").arg(ASheet.Name));
    // Parsed in place, so the tree's names and values point into Xml. Xml is declared earlier and
    // so outlives the tree; it must not be changed from here on.
    pugi::xml_document Doc;
    // Cell values kept inside their elements: one node less per cell.
    const pugi::xml_parse_result Parsed =
        Doc.load_buffer_inplace(Xml.data(), size_t(Xml.size()), ParseFlags | pugi::parse_embed_pcdata);
    if (!Parsed)
        Damaged(QStringLiteral("malformed sheet %1: %2").arg(ASheet.Name, Text(Parsed.description())));
    CheckDepth(Doc, QStringLiteral("sheet %1").arg(ASheet.Name));
    pugi::xml_node Root = Doc.document_element();
    if (!Is(Root, "worksheet")) Damaged(QStringLiteral("sheet %1 is not a worksheet").arg(ASheet.Name));

    // A sheet without links or tables may have no relationships part; RelsXml then stays empty and
    // ReadRels gives an empty list.
    if (const TPart* Rels = LoadPart(AData, RelsPartOf(ASheet.PartName)))
        ASheet.RelsXml = Rels->Data.toStdString();
    const std::vector<TRel> Rels = ReadRels(ASheet.RelsXml);
    // By ID: a sheet of many links has as many relationships.
    QHash<QString, int> RelIndex;
    RelIndex.reserve(qsizetype(Rels.size()));
    // Of two relationships with the same ID the first is kept.
    for (size_t I = 0; I < Rels.size(); ++I)
        if (!RelIndex.contains(Rels[I].Id)) RelIndex.insert(Rels[I].Id, int(I));
    auto FindRel = [&](const QString& AId) -> const TRel* {
        const auto It = RelIndex.constFind(AId);
        return It == RelIndex.constEnd() ? nullptr : &Rels[size_t(It.value())];
    };

    if (const pugi::xml_node Format = Child(Root, "sheetFormatPr"))
        ASheet.DefaultColWidth = Format.attribute("defaultColWidth").as_double(8.43);

    for (pugi::xml_node Col = Child(Child(Root, "cols"), "col"); Col; Col = Col.next_sibling()) {
        if (!Is(Col, "col")) continue;
        TColumnInfo Info;
        Info.Min = Col.attribute("min").as_int(0);
        Info.Max = Col.attribute("max").as_int(0);
        // A missing min or max reads as 0 and is refused with the rest; the range is inclusive, so
        // min equal to max is one column.
        if (Info.Min < 1 || Info.Max < Info.Min || Info.Max > MaxExcelColumns)
            Damaged(QStringLiteral("sheet %1 has a bad column range").arg(ASheet.Name));
        Info.Width = Col.attribute("width").as_double(-1);
        Info.Style = Col.attribute("style").as_int(-1);
        Info.Hidden = Col.attribute("hidden").as_bool();
        Info.CustomWidth = Col.attribute("customWidth").as_bool();
        Info.BestFit = Col.attribute("bestFit").as_bool();
        Info.OutlineLevel = uint8_t(Col.attribute("outlineLevel").as_int());
        ASheet.Cols.push_back(Info);
    }

    if (!FastCells) ReadSheetDataDom(AData, ASheet, Child(Root, "sheetData"));
    // After either reader, so that later code can count on ascending rows and columns.
    SortSheet(ASheet);

    // A merge with an unreadable range is passed over, and so is one of a single cell, such as
    // B2:B2, which joins nothing.
    for (pugi::xml_node M = Child(Root, "mergeCells").first_child(); M; M = M.next_sibling()) {
        TRect Rect;
        if (Is(M, "mergeCell") && ParseRect(Attr(M, "ref"), Rect) &&
            !(Rect.R1 == Rect.R2 && Rect.C1 == Rect.C2))
            ASheet.Merges.push_back(Rect);
    }
    for (pugi::xml_node H = Child(Root, "hyperlinks").first_child(); H; H = H.next_sibling()) {
        if (!Is(H, "hyperlink")) continue;
        THyperlinkData Link;
        if (!ParseRect(Attr(H, "ref"), Link.Ref)) continue;
        Link.SubAddress = Attr(H, "location");
        Link.Display = Attr(H, "display");
        Link.Tooltip = Attr(H, "tooltip");
        // A link within the workbook has a location and no relationship, so Address stays empty.
        // An ID that leads nowhere is tolerated here, while a table's is damage, because the
        // table's content would be lost.
        if (const pugi::xml_attribute Id = RelIdAttribute(H))
            if (const TRel* Rel = FindRel(Text(Id.value()))) Link.Address = Rel->Target;
        ASheet.Links.push_back(Link);
    }
    for (pugi::xml_node T = Child(Root, "tableParts").first_child(); T; T = T.next_sibling()) {
        if (!Is(T, "tablePart")) continue;
        const TRel* Rel = FindRel(Text(RelIdAttribute(T).value()));
        if (!Rel) Damaged(QStringLiteral("sheet %1 names a missing table").arg(ASheet.Name));
        LoadTable(AData, ASheet, ResolveTarget(ASheet.PartName, Rel->Target));
    }

    ExpandSharedFormulas(ASheet);

    // What stays is the shell the writer fills again.
    pugi::xml_node SheetData = Child(Root, "sheetData");
    // Their content, apart from the dimension, has been read into ASheet, and leaving them in
    // would give the sheet two versions of it. The inner loop removes repeated elements too.
    for (const char* Name : {"dimension", "cols", "mergeCells", "hyperlinks", "tableParts"})
        while (pugi::xml_node N = Child(Root, Name))
            Root.remove_child(N);
    // A fresh empty element in place of the read one: cheaper than removing every row.
    if (SheetData) {
        // Inserted before the old one is removed, so the new element takes exactly its place in
        // the order the schema wants.
        Root.insert_child_before("sheetData", SheetData);
        Root.remove_child(SheetData);
    } else
        InsertOrdered(Root, "sheetData", WorksheetOrder);
    // Must come last: the tree ends with this function, and the text is all that stays of it.
    ASheet.Shell = ToStdString(Doc);
}

} // namespace

// Loads the whole package into AData or throws EExcelDamagedFile, for damage and for running out
// of memory alike. AData may be partly filled after a throw, so the caller should not use it then.
void LoadPackage(const QByteArray& AZip, TWorkbookData& AData) {
    try {
        AData.Parts = ReadZipDirectory(AZip);
        // Right after the list is filled and before the first LoadPart, which looks parts up by
        // name.
        AData.IndexParts();
        AData.SourceZip = AZip;
        const TPart* Types = LoadPart(AData, QStringLiteral("[Content_Types].xml"));
        if (!Types) Damaged(QStringLiteral("no content types"));
        AData.ContentTypesXml = Types->Data.toStdString();
        const TPart* RootRels = LoadPart(AData, QStringLiteral("_rels/.rels"));
        // The usual place, used when the package's own relationships are missing or name no
        // workbook. Otherwise the relationship decides; its type is compared by its ending, so the
        // namespace in front may differ.
        AData.WorkbookPart = QStringLiteral("xl/workbook.xml");
        if (RootRels)
            for (const TRel& R : ReadRels(RootRels->Data.toStdString()))
                if (R.Type.endsWith(QLatin1String("/officeDocument")))
                    AData.WorkbookPart = ResolveTarget(QString(), R.Target);
        const TPart* Book = LoadPart(AData, AData.WorkbookPart);
        if (!Book) Damaged(QStringLiteral("no workbook part"));
        AData.WorkbookXml = Book->Data.toStdString();
        if (const TPart* Rels = LoadPart(AData, RelsPartOf(AData.WorkbookPart)))
            AData.WorkbookRelsXml = Rels->Data.toStdString();
        const std::vector<TRel> Rels = ReadRels(AData.WorkbookRelsXml);

        // Read ahead of the sheets because cells refer to both parts by index. If a type occurs
        // twice, the last one counts.
        for (const TRel& R : Rels) {
            if (R.Type == QLatin1String(RelStrings))
                AData.SharedStringsPart = ResolveTarget(AData.WorkbookPart, R.Target);
            else if (R.Type == QLatin1String(RelStyles))
                AData.StylesPart = ResolveTarget(AData.WorkbookPart, R.Target);
        }
        if (TPart* Strings = LoadPart(AData, AData.SharedStringsPart))
            LoadSharedStrings(AData, TakePart(*Strings));
        else
            AData.SharedStringsPart.clear();
        if (TPart* Styles = LoadPart(AData, AData.StylesPart))
            AData.Styles.Load(TakePart(*Styles));
        else {
            // An empty name records that the package had no such part; the default styles then
            // supply the formats cells are checked against.
            AData.StylesPart.clear();
            AData.Styles.LoadDefault();
        }

        pugi::xml_document Doc;
        ParseXml(Doc, AData.WorkbookXml.data(), AData.WorkbookXml.size(), QStringLiteral("workbook part"));
        AData.Date1904 = Child(Doc.document_element(), "workbookPr").attribute("date1904").as_bool();
        // The sheets' parts and their relationships inflated together first.
        std::vector<QString> Ahead;
        // This pass just collects names, so a sheet without a relationship or of another type is
        // skipped and left for the loop below to judge. A sheet's relationships part may not
        // exist, which InflateAhead accepts.
        for (pugi::xml_node S = Child(Child(Doc.document_element(), "sheets"), "sheet"); S;
             S = S.next_sibling()) {
            const QString Id = Text(RelIdAttribute(S).value());
            for (const TRel& R : Rels)
                if (R.Id == Id && R.Type == QLatin1String(RelWorksheet)) {
                    Ahead.push_back(ResolveTarget(AData.WorkbookPart, R.Target));
                    Ahead.push_back(RelsPartOf(Ahead.back()));
                }
        }
        InflateAhead(AData, Ahead);
        int Index = 0;
        for (pugi::xml_node S = Child(Child(Doc.document_element(), "sheets"), "sheet"); S;
             S = S.next_sibling()) {
            if (!Is(S, "sheet")) continue;
            auto Sheet = std::make_shared<TSheetData>();
            Sheet->Name = Attr(S, "name");
            Sheet->State = Attr(S, "state");
            Sheet->SheetId = S.attribute("sheetId").as_int();
            Sheet->RelId = Text(RelIdAttribute(S).value());
            // Counted for sheets that are skipped below as well: with a worksheet, a chart sheet
            // and a worksheet, the two worksheets get 0 and 2.
            Sheet->OrigIndex = Index++;
            const auto Rel =
                std::find_if(Rels.begin(), Rels.end(), [&](const TRel& R) { return R.Id == Sheet->RelId; });
            if (Rel == Rels.end()) Damaged(QStringLiteral("sheet %1 has no part").arg(Sheet->Name));
            Sheet->PartName = ResolveTarget(AData.WorkbookPart, Rel->Target);
            if (Rel->Type != QLatin1String(RelWorksheet)) {
                // A chart sheet or a macro sheet: not readable here, kept as it is.
                continue;
            }
            LoadSheet(AData, *Sheet);
            AData.Sheets.push_back(Sheet);
        }
        // A workbook holding nothing but chart or macro sheets ends up here too, since those are
        // not added to the list.
        if (AData.Sheets.empty()) Damaged(QStringLiteral("no worksheet"));
        QSet<QString> TableNames;
        for (const auto& Sheet : AData.Sheets)
            for (const auto& Table : Sheet->Tables) {
                // Table names are unique in the whole workbook without regard to case, so "Sales"
                // on one sheet and "SALES" on another collide.
                const QString Folded = Table->Name.toCaseFolded();
                if (TableNames.contains(Folded))
                    Damaged(QStringLiteral("two tables named %1").arg(Table->Name));
                TableNames.insert(Folded);
            }
    } catch (const TDamaged& E) {
        throw EExcelDamagedFile(DamagedFileText(AData.FullName, E.Reason));
    } catch (const std::bad_alloc&) {
        throw EExcelDamagedFile(DamagedFileText(AData.FullName, QStringLiteral("too large")));
    }
}
