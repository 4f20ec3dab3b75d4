/*
 * Reads a spreadsheet package into the workbook model and writes the model back as a package.
 * LoadPackage lists the zip entries, then reads shared strings, styles and sheets in that order,
 * because cells are checked against the first two. What the model does not hold stays behind as
 * XML: each sheet's shell, the workbook part, the styles tree and the strings part as read.
 * SavePackage gathers rewritten parts in a TSaveState and copies the others, still compressed, out
 * of SourceZip, so SourceZip and each ZipIndex must stay those of the loaded package.
 */
#include "Unit_XlsxModel.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>
#include <thread>
#include <zip.h>
#include <zlib.h>

namespace {

const char* const NsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const NsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char* const NsPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
// Relationship types tie a part to its role. LoadPackage finds strings, styles and worksheets by
// them, and the save code uses the same constants to decide which relationships it drops and
// builds again.
const char* const RelWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char* const RelHyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
const char* const RelTable = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/table";
const char* const RelStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
const char* const RelStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const char* const RelCalcChain =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
// Content types for the overrides in the content types part. SavePackage adds one where a part it
// knows has none, and leaves an override that is already there with the type it had.
const char* const CtWorksheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char* const CtTable = "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";
const char* const CtStrings = "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
const char* const CtStyles = "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
const char* const CtWorkbook = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
// Stands where generated XML is spliced into a serialised part.
const char* const Marker_ = "@@mervalo-splice@@";
// The declaration is kept so that a part written back from its tree still starts with it. A text
// of spaces that is the sole content of its element is kept too; without that flag a string item
// holding one space would be read as empty.
const unsigned ParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

// Thrown from deep inside the readers, which do not know the file's name. LoadPackage catches it,
// puts the name in front and raises EExcelDamagedFile.
struct TDamaged {
    QString Reason;
};
// Being marked as never returning, it lets a caller test a pointer or a result once and go on as
// if the check had passed.
[[noreturn]] void Damaged(const QString& AReason) {
    throw TDamaged{AReason};
}

// Limits on what a part may make the reader build. A workbook part nests a dozen
// levels at most; past MaxXmlDepth the file is refused before anything walks the
// tree (freeing a tree goes down it recursively). A part read into a document tree
// costs about a hundred bytes a tag, so the number of tags is bounded first.
constexpr int MaxXmlDepth = 256;
// Compared with the count of CountTags, in which opening and closing tags both count. A cell with
// a value has four of them (c and v, opened and closed), so three million tags are roughly 750 000
// such cells for a sheet that goes through the document reader.
constexpr size_t MaxDocumentTags = 1000000;
constexpr size_t MaxSheetDocumentTags = 3000000;
// As many cell formats as a spreadsheet program allows in one workbook.
constexpr int MaxCellFormats = 64000;

// Counts each "<", closing tags and comments included. That overstates the number of elements,
// which is the right side to err on for a limit, and it costs one pass over the bytes without
// building anything.
size_t CountTags(const char* AData, size_t ASize) {
    size_t Count = 0;
    for (const char* P = AData; (P = static_cast<const char*>(std::memchr(P, '<', size_t(AData + ASize - P))));
         ++P)
        ++Count;
    return Count;
}

// The document's elements nested no deeper than MaxXmlDepth, walked without recursion.
void CheckDepth(const pugi::xml_document& ADoc, const QString& AWhat) {
    // Depth counts the steps below the top-level nodes. It goes up by one on each descent and down
    // by one on each climb, so it must stay in step with N for the limit to mean anything.
    int Depth = 0;
    pugi::xml_node N = ADoc.first_child();
    while (N) {
        if (pugi::xml_node First = N.first_child()) {
            // The test is made while going down, so the walk stops at the first node that is too
            // deep. A text node counts as a level like an element does.
            if (++Depth > MaxXmlDepth) Damaged(QStringLiteral("%1 nests too deep").arg(AWhat));
            N = First;
            continue;
        }
        // From a node without children the walk climbs until an ancestor has a next sibling. Above
        // the top level the parent is the document itself and then the null node, which ends both
        // loops.
        while (N && !N.next_sibling()) {
            N = N.parent();
            --Depth;
        }
        if (N) N = N.next_sibling();
    }
}

// Parses a part read from the file into ADoc, within the limits above.
void ParseXml(pugi::xml_document& ADoc, const char* AData, size_t ASize, const QString& AWhat,
              size_t AMaxTags = MaxDocumentTags) {
    // The tags are counted before parsing because the tree is what costs the memory; after
    // load_buffer the limit would come too late.
    if (CountTags(AData, ASize) > AMaxTags) Damaged(QStringLiteral("%1 has too many elements").arg(AWhat));
    if (!ADoc.load_buffer(AData, ASize, ParseFlags)) Damaged(QStringLiteral("malformed %1").arg(AWhat));
    CheckDepth(ADoc, AWhat);
}
void ParseXml(pugi::xml_document& ADoc, const QByteArray& AXml, const QString& AWhat,
              size_t AMaxTags = MaxDocumentTags) {
    ParseXml(ADoc, AXml.constData(), size_t(AXml.size()), AWhat, AMaxTags);
}

// Element names compared without their namespace prefix.
bool Is(const pugi::xml_node& ANode, const char* AName) {
    // A file may write the same element as "row" or as "x:row" depending on how it declares its
    // namespace, so "x:row" is compared from the character after the colon.
    const char* Name = ANode.name();
    const char* Colon = std::strchr(Name, ':');
    return std::strcmp(Colon ? Colon + 1 : Name, AName) == 0;
}
// Returns the first matching child element, or a null node. pugixml gives a null node empty
// attributes and no children, so calls such as Child(Child(Root, "cols"), "col") need no test in
// between.
pugi::xml_node Child(const pugi::xml_node& ANode, const char* AName) {
    for (pugi::xml_node C = ANode.first_child(); C; C = C.next_sibling())
        if (C.type() == pugi::node_element && Is(C, AName)) return C;
    return {};
}
// The prefix of the relationships namespace is the file's own choice, so the attribute is known by
// its ending ":id". A plain "id" is too short to match, which keeps an element's own id apart from
// its relationship id.
pugi::xml_attribute RelIdAttribute(const pugi::xml_node& ANode) {
    for (pugi::xml_attribute A = ANode.first_attribute(); A; A = A.next_attribute()) {
        const char* Name = A.name();
        const size_t Len = std::strlen(Name);
        if (Len > 3 && std::strcmp(Name + Len - 3, ":id") == 0) return A;
    }
    return {};
}
QString Text(const char* AText) {
    return QString::fromUtf8(AText);
}
// A missing attribute and an empty one both give an empty text; a caller that must tell them apart
// asks pugixml itself.
QString Attr(const pugi::xml_node& ANode, const char* AName) {
    return Text(ANode.attribute(AName).value());
}
std::string Utf8(const QString& AText) {
    return AText.toStdString();
}

// Decodes the "_xHHHH_" escapes a spreadsheet uses for characters XML cannot carry.
QString DecodeEscapes(QString AText) {
    // Few texts hold an escape, so the common case returns the text as it came without building a
    // second one.
    if (!AText.contains(QLatin1String("_x"))) return AText;
    QString Result;
    Result.reserve(AText.size());
    for (int I = 0; I < AText.size(); ++I) {
        // An escape is seven characters: underscore, x, four hexadecimal digits, underscore. The
        // test on I + 6 keeps the look ahead inside the text.
        if (AText[I] == QLatin1Char('_') && I + 6 < AText.size() && AText[I + 1] == QLatin1Char('x') &&
            AText[I + 6] == QLatin1Char('_')) {
            bool Ok = false;
            const ushort Code = AText.mid(I + 2, 4).toUShort(&Ok, 16);
            if (Ok) {
                Result.append(QChar(Code));
                I += 6;
                continue;
            }
        }
        Result.append(AText[I]);
    }
    return Result;
}

// A text that itself reads like an escape ("_x0041_") keeps its underscore escaped,
// so that reading it back gives the same text.
QString ProtectEscapes(const QString& AText) {
    if (!AText.contains(QLatin1String("_x"))) return AText;
    static const QRegularExpression Escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString Result = AText;
    // "_x0041_" becomes "_x005F_x0041_". On reading, DecodeEscapes turns the first seven
    // characters into one underscore and copies the rest, which gives "_x0041_" again.
    return Result.replace(Escape, QStringLiteral("_x005F_\\1"));
}

// The text of a string item: <t>, or the <t> of its rich-text runs (phonetic runs left out).
QString StringItemText(const pugi::xml_node& AItem) {
    pugi::xml_node T = Child(AItem, "t");
    // A plain item is decoded at once. When there are runs the loop below joins their texts first
    // and decodes the whole, so an escape is looked for in the joined text.
    if (T && !Child(AItem, "r")) return DecodeEscapes(Text(T.child_value()));
    QString Result;
    // Phonetic runs have another element name and match neither test, so the reading aid does not
    // end up in the cell's text.
    for (pugi::xml_node R = AItem.first_child(); R; R = R.next_sibling()) {
        if (Is(R, "t"))
            Result += Text(R.child_value());
        else if (Is(R, "r"))
            Result += Text(Child(R, "t").child_value());
    }
    return DecodeEscapes(Result);
}

// Keeps the closing slash, so a name can be appended directly: "xl/workbook.xml" gives "xl/". A
// part at the root gives an empty text.
QString PartFolder(const QString& APart) {
    const int Slash = APart.lastIndexOf(QLatin1Char('/'));
    return Slash < 0 ? QString() : APart.left(Slash + 1);
}
// Turns a relationship target into a part name as the package spells it, without a leading slash.
// From "xl/worksheets/sheet1.xml" the target "../tables/table1.xml" gives "xl/tables/table1.xml".
QString ResolveTarget(const QString& ASource, const QString& ATarget) {
    // A target that starts with a slash counts from the package root; another one counts from the
    // folder of the part that names it.
    QString Path = ATarget.startsWith(QLatin1Char('/')) ? ATarget.mid(1) : PartFolder(ASource) + ATarget;
    QStringList Out;
    for (const QString& Piece : Path.split(QLatin1Char('/'))) {
        if (Piece == QLatin1String("..")) {
            // A ".." at the root has nothing to remove and is passed over, so the result does not
            // leave the package.
            if (!Out.isEmpty()) Out.removeLast();
        } else if (!Piece.isEmpty() && Piece != QLatin1String("."))
            Out.append(Piece);
    }
    return Out.join(QLatin1Char('/'));
}
// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". For a part at the root Slash is -1, the
// folder is empty and the result starts with "_rels/".
QString RelsPartOf(const QString& APart) {
    const int Slash = APart.lastIndexOf(QLatin1Char('/'));
    return APart.left(Slash + 1) + QLatin1String("_rels/") + APart.mid(Slash + 1) + QLatin1String(".rels");
}
// ATarget written relative to the folder of ASource.
QString RelativeTarget(const QString& ASource, const QString& ATarget) {
    // The counterpart of ResolveTarget. From "xl/worksheets/sheet1.xml" to "xl/tables/table1.xml"
    // one folder is shared, one is left with "../", and the result is "../tables/table1.xml".
    const QStringList From = PartFolder(ASource).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList To = ATarget.split(QLatin1Char('/'));
    int Common = 0;
    // The last piece of ATarget is its file name and must not be matched against a folder, hence
    // the bound one below its size.
    while (Common < From.size() && Common < To.size() - 1 && From[Common] == To[Common])
        ++Common;
    QString Result;
    for (int I = Common; I < From.size(); ++I)
        Result += QLatin1String("../");
    return Result + To.mid(Common).join(QLatin1Char('/'));
}

// Target is kept as the file writes it, relative to the part that owns the relationships; it needs
// ResolveTarget before it can be compared with a part name.
struct TRel {
    QString Id, Type, Target;
    bool External = false;
};
std::vector<TRel> ReadRels(const std::string& AXml) {
    std::vector<TRel> Result;
    // A part without a relationships part has an empty text here and simply has no relationships;
    // parsing that text would be refused as malformed.
    if (AXml.empty()) return Result;
    pugi::xml_document Doc;
    ParseXml(Doc, AXml.data(), AXml.size(), QStringLiteral("relationships"));
    for (pugi::xml_node R = Doc.document_element().first_child(); R; R = R.next_sibling()) {
        if (!Is(R, "Relationship")) continue;
        // An external target is an address outside the package. The mark is kept because WriteRels
        // must repeat it, or the target would be read as a part name.
        Result.push_back({Attr(R, "Id"), Attr(R, "Type"), Attr(R, "Target"),
                          QString::fromUtf8(R.attribute("TargetMode").value()) == QLatin1String("External")});
    }
    return Result;
}
// Builds the part as text in the order of ARels. Ids, types and targets all pass through XmlEscape
// as attributes, since a hyperlink target may well hold an ampersand.
std::string WriteRels(const std::vector<TRel>& ARels) {
    std::string Out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"";
    Out += NsPkgRel;
    Out += "\">";
    for (const TRel& R : ARels) {
        Out += "<Relationship Id=\"" + XmlEscape(R.Id, true) + "\" Type=\"" + XmlEscape(R.Type, true) +
               "\" Target=\"" + XmlEscape(R.Target, true) + "\"";
        if (R.External) Out += " TargetMode=\"External\"";
        Out += "/>";
    }
    Out += "</Relationships>";
    return Out;
}
// The caller keeps ACounter between calls, so numbers already tried are not tried again. With
// "rId1" kept from the file and the counter at 0, the first call passes over 1 and returns "rId2"
// with the counter at 2.
QString UniqueRelId(const std::vector<TRel>& ARels, int& ACounter) {
    for (;;) {
        const QString Id = QStringLiteral("rId%1").arg(++ACounter);
        if (std::none_of(ARels.begin(), ARels.end(), [&](const TRel& R) { return R.Id == Id; })) return Id;
    }
}

// Raw format writes no indentation or line breaks of its own. Added white space could become part
// of a text, and would make a part grow with each save.
std::string ToStdString(const pugi::xml_document& ADoc) {
    std::ostringstream Out;
    ADoc.save(Out, "", pugi::format_raw, pugi::encoding_utf8);
    return Out.str();
}

// Child order of the elements the engine inserts, as the schema wants them.
const char* const WorksheetOrder[] = {"sheetPr",
                                      "dimension",
                                      "sheetViews",
                                      "sheetFormatPr",
                                      "cols",
                                      "sheetData",
                                      "sheetCalcPr",
                                      "sheetProtection",
                                      "protectedRanges",
                                      "scenarios",
                                      "autoFilter",
                                      "sortState",
                                      "dataConsolidate",
                                      "customSheetViews",
                                      "mergeCells",
                                      "phoneticPr",
                                      "conditionalFormatting",
                                      "dataValidations",
                                      "hyperlinks",
                                      "printOptions",
                                      "pageMargins",
                                      "pageSetup",
                                      "headerFooter",
                                      "rowBreaks",
                                      "colBreaks",
                                      "customProperties",
                                      "cellWatches",
                                      "ignoredErrors",
                                      "smartTags",
                                      "drawing",
                                      "legacyDrawing",
                                      "legacyDrawingHF",
                                      "drawingHF",
                                      "picture",
                                      "oleObjects",
                                      "controls",
                                      "webPublishItems",
                                      "tableParts",
                                      "extLst"};
// InsertOrdered uses these lists by position: an element's index is its rank, so a name added here
// must go where the schema has it.
const char* const StyleSheetOrder[] = {"numFmts",      "fonts",   "fills",      "borders",
                                       "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                       "tableStyles",  "colors",  "extLst"};
const char* const FontOrder[] = {"b",         "i",  "strike", "condense", "extend", "outline", "shadow", "u",
                                 "vertAlign", "sz", "color",  "name",     "family", "charset", "scheme"};
const char* const WorkbookOrder[] = {"fileVersion",    "fileSharing",
                                     "workbookPr",     "workbookProtection",
                                     "bookViews",      "sheets",
                                     "functionGroups", "externalReferences",
                                     "definedNames",   "calcPr",
                                     "oleSize",        "customWorkbookViews",
                                     "pivotCaches",    "smartTagPr",
                                     "smartTagTypes",  "webPublishing",
                                     "fileRecoveryPr", "webPublishObjects",
                                     "extLst"};

// Adds a child in front of the first element that must come after it. With sheetData and
// pageMargins present, a new mergeCells lands between the two. A second element of the same name
// goes behind the first.
template <size_t N>
pugi::xml_node InsertOrdered(pugi::xml_node AParent, const char* AName, const char* const (&AOrder)[N]) {
    // An element the list does not know gets the highest rank. Known elements are therefore
    // inserted before it.
    auto Rank = [&](const pugi::xml_node& ANode) {
        for (size_t I = 0; I < N; ++I)
            if (Is(ANode, AOrder[I])) return int(I);
        return int(N);
    };
    // A name missing from the list keeps rank N, which no sibling exceeds, so it is appended at
    // the end.
    int Mine = int(N);
    for (size_t I = 0; I < N; ++I)
        if (std::strcmp(AOrder[I], AName) == 0) Mine = int(I);
    for (pugi::xml_node C = AParent.first_child(); C; C = C.next_sibling())
        if (C.type() == pugi::node_element && Rank(C) > Mine) return AParent.insert_child_before(AName, C);
    return AParent.append_child(AName);
}

// Colours in the file are hexadecimal with red first; the model keeps them with red in the lowest
// byte. -1 stands for no usable colour, as it does in FillBgr and FontBgr.
int ArgbToBgr(const char* AArgb) {
    const size_t Len = std::strlen(AArgb);
    if (Len != 8 && Len != 6) return -1;
    bool Ok = false;
    // Only the last six digits count, so an alpha in front is dropped: "FFFF8000" is read as
    // FF8000.
    const uint Value = QString::fromLatin1(AArgb + (Len - 6)).toUInt(&Ok, 16);
    if (!Ok) return -1;
    // Red and blue change places and green stays. FF8000 gives 00 in the high byte, 80 in the
    // middle and FF in the low byte, so 0x0080FF.
    return int(((Value & 0xFF) << 16) | (Value & 0xFF00) | ((Value >> 16) & 0xFF));
}
// The way back from ArgbToBgr, with an opaque alpha: 0x0080FF gives "FFFF8000". The buffer has
// room to spare for the eight digits and the closing zero.
std::string BgrToArgb(int ABgr) {
    char Buffer[16];
    std::snprintf(Buffer, sizeof Buffer, "FF%02X%02X%02X", ABgr & 0xFF, (ABgr >> 8) & 0xFF,
                  (ABgr >> 16) & 0xFF);
    return Buffer;
}

// A number format counts as a date when a day, month, year, hour or second letter stands in it as
// a code. Letters that are merely shown or that belong to a bracketed setting are stepped over
// first.
bool FormatCodeIsDate(const QString& ACode) {
    bool InQuote = false;
    bool InBracket = false;
    for (int I = 0; I < ACode.size(); ++I) {
        const QChar C = ACode[I];
        // Inside quotes the letters are literal text. A unit such as "days" after a number must
        // not turn an amount into a date.
        if (InQuote) {
            InQuote = C != QLatin1Char('"');
            continue;
        }
        // Brackets hold settings such as a colour. The "d" in "[Red]0.00" would otherwise make
        // that format a date.
        if (InBracket) {
            InBracket = C != QLatin1Char(']');
            continue;
        }
        // Backslash, underscore and asterisk each take the next character as a literal, a width or
        // a filler, so the extra step skips it.
        if (C == QLatin1Char('"'))
            InQuote = true;
        else if (C == QLatin1Char('['))
            InBracket = true;
        else if (C == QLatin1Char('\\') || C == QLatin1Char('_') || C == QLatin1Char('*'))
            ++I;
        else if (QStringLiteral("dmyhsDMYHS").contains(C))
            return true;
    }
    return false;
}
// Formats below the custom range carry no code in the file, so dates among them have to be known
// by id. TStyles::Load asks this when the file has no format of its own under that id.
bool BuiltInIsDate(int AId) {
    return (AId >= 14 && AId <= 22) || (AId >= 45 && AId <= 47) || (AId >= 27 && AId <= 36) ||
           (AId >= 50 && AId <= 58);
}

// Reads the leading number of a text without regard to the locale. What follows the number is
// ignored; a text without one, or a number out of range, gives ADefault.
double ToDouble(const char* AText, double ADefault) {
    double Value = ADefault;
    const char* End = AText + std::strlen(AText);
    while (AText < End && *AText == ' ')
        ++AText;
    // std::from_chars accepts neither leading spaces nor a plus sign, so both are stepped over
    // first.
    if (AText < End && *AText == '+') ++AText;
    // The result is tested on its error code, so a failed conversion cannot leak a half-read
    // value.
    if (std::from_chars(AText, End, Value).ec != std::errc()) return ADefault;
    return Value;
}

// "B12" -> (12, 2) without building a string; false for a bad or out-of-range reference.
bool ParseRef(const char* AText, int& ARow, int& AColumn) {
    const char* P = AText;
    // Absolute references are read as well: "$B$12" gives the same row and column as "B12".
    if (*P == '$') ++P;
    int Column = 0;
    while (*P >= 'A' && *P <= 'Z') {
        // Letters are digits from 1 to 26 without a zero: "AA" is 1 * 26 + 1 = 27. The limit is
        // tested after each letter, so a long run of letters ends early instead of overflowing.
        Column = Column * 26 + (*P - 'A' + 1);
        if (Column > MaxExcelColumns) return false;
        ++P;
    }
    if (*P == '$') ++P;
    int Row = 0;
    const char* Digits = P;
    while (*P >= '0' && *P <= '9') {
        Row = Row * 10 + (*P - '0');
        // Tested per digit for the same reason: the row stays near its limit at most, far from the
        // end of an int.
        if (Row > MaxExcelRows) return false;
        ++P;
    }
    // Anything left over, such as the rest of "A1:B2", makes the reference bad, as do missing
    // digits, a missing column and row 0. The outputs are written only past this point, so a
    // caller's values survive a failure.
    if (*P || P == Digits || Column == 0 || Row == 0) return false;
    ARow = Row;
    AColumn = Column;
    return true;
}

// std::to_chars gives the shortest text that reads back as the same double, with a point whatever
// the locale. 32 characters are enough for that form.
void AppendNumber(std::string& AOut, double AValue) {
    char Buffer[32];
    const auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, AValue);
    AOut.append(Buffer, R.ptr);
}
void AppendInt(std::string& AOut, int64_t AValue) {
    char Buffer[24];
    const auto R = std::to_chars(Buffer, Buffer + sizeof Buffer, AValue);
    AOut.append(Buffer, R.ptr);
}
// Writes the letters from the last to the first and then turns them round. Column 28 has remainder
// 1, "B", and leaves 1, which gives "A": the result is "AB". The minus one is there because the
// letters count from 1.
void AppendRef(std::string& AOut, int ARow, int AColumn) {
    // Four places suffice because the last column of a sheet has three letters.
    char Letters[4];
    int N = 0;
    while (AColumn > 0) {
        const int Rem = (AColumn - 1) % 26;
        Letters[N++] = char('A' + Rem);
        AColumn = (AColumn - 1) / 26;
    }
    while (N > 0)
        AOut.push_back(Letters[--N]);
    AppendInt(AOut, ARow);
}

// ---------------------------------------------------------------- zip

// Limits on the parts of a package. A part is inflated only when the reader needs
// it, and then only when its size, the ratio of its size to its compressed size and
// the total the workbook has inflated stay within these; everything else is copied
// as it is stored when the workbook is saved.
constexpr uint64_t MaxPartSize = uint64_t(256) << 20;
constexpr uint64_t MaxInflatedTotal = uint64_t(512) << 20;
// The ratio is tested only above 16 MiB. Small parts full of repeated markup may shrink by a large
// factor and still cost little to inflate.
constexpr uint64_t RatioCheckedFrom = uint64_t(16) << 20;
constexpr uint64_t MaxInflationRatio = 200;
constexpr zip_int64_t MaxPartCount = 100000;

// Opens a package held in memory for reading and closes it at the end of its scope. The bytes are
// not copied, so the array must outlive the reader.
struct TZipReader {
    zip_t* Zip = nullptr;
    explicit TZipReader(const QByteArray& AZip) {
        zip_error_t Error;
        zip_error_init(&Error);
        zip_source_t* Source =
            zip_source_buffer_create(AZip.constData(), zip_uint64_t(AZip.size()), 0, &Error);
        // Once opened, the archive owns the source and discarding it frees both; the source is
        // freed by hand only when opening fails.
        if (Source) Zip = zip_open_from_source(Source, ZIP_RDONLY, &Error);
        if (Source && !Zip) zip_source_free(Source);
        zip_error_fini(&Error);
        // Raised only after the error object is released, and with Zip still null. The destructor
        // does not run for an object whose constructor throws, so nothing else would clean up.
        if (!Zip) Damaged(QStringLiteral("not a zip package"));
    }
    ~TZipReader() { zip_discard(Zip); }
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;
};

// The entries of the package, none of them inflated yet.
std::vector<TPart> ReadZipDirectory(const QByteArray& AZip) {
    // Names and sizes come from the directory; no part is inflated. InflatePart later compares the
    // bytes with the size noted here.
    TZipReader Reader(AZip);
    std::vector<TPart> Result;
    const zip_int64_t Count = zip_get_num_entries(Reader.Zip, 0);
    if (Count > MaxPartCount) Damaged(QStringLiteral("too many parts"));
    for (zip_int64_t I = 0; I < Count; ++I) {
        zip_stat_t Stat;
        zip_stat_init(&Stat);
        // The sizes are demanded because the limits in InflatePart rest on them; an entry that
        // does not state them is refused.
        if (zip_stat_index(Reader.Zip, zip_uint64_t(I), 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_NAME) ||
            !(Stat.valid & ZIP_STAT_SIZE) || !(Stat.valid & ZIP_STAT_COMP_SIZE))
            Damaged(QStringLiteral("unreadable zip entry"));
        TPart Part;
        Part.Name = QString::fromUtf8(Stat.name);
        // A folder entry holds no data and is left out of the parts.
        if (Part.Name.endsWith(QLatin1Char('/'))) continue;
        // The entry's place in the zip is kept separately, since left-out folders make the index
        // in Parts differ from it.
        Part.ZipIndex = int(I);
        Part.Size = Stat.size;
        Part.CompressedSize = Stat.comp_size;
        Result.push_back(std::move(Part));
    }
    return Result;
}

// The bytes of APart as the package holds them, within the limits above.
QByteArray InflatePart(TWorkbookData& AData, const TPart& APart) {
    // The three limits are tested on the stated size before a byte is inflated or a buffer made.
    if (APart.Size > MaxPartSize)
        Damaged(QStringLiteral("part %1 is too large (%2 MiB)").arg(APart.Name).arg(APart.Size >> 20));
    // A part of 20 MiB stored in 50 KiB passes the size limit but grows about 410 times and is
    // refused. The multiplication also covers a compressed size of 0, while the message divides by
    // at least 1.
    if (APart.Size > RatioCheckedFrom && APart.Size > MaxInflationRatio * APart.CompressedSize)
        Damaged(QStringLiteral("part %1 inflates %2 times its stored size")
                    .arg(APart.Name)
                    .arg(APart.Size / std::max<uint64_t>(1, APart.CompressedSize)));
    if (AData.InflatedBytes + APart.Size > MaxInflatedTotal)
        Damaged(QStringLiteral("the parts to read hold more than %1 MiB").arg(MaxInflatedTotal >> 20));
    // Counted before the reading starts, so the total covers the parts whose inflation was begun.
    AData.InflatedBytes += APart.Size;
    TZipReader Reader(AData.SourceZip);
    zip_file_t* File = zip_fopen_index(Reader.Zip, zip_uint64_t(APart.ZipIndex), 0);
    if (!File) Damaged(QStringLiteral("unreadable part: %1").arg(APart.Name));
    // The buffer is left unset because the read below must fill all of it; a shorter read ends in
    // the refusal further down.
    QByteArray Data(qsizetype(APart.Size), Qt::Uninitialized);
    const zip_int64_t Read = APart.Size ? zip_fread(File, Data.data(), APart.Size) : 0;
    // One more byte is asked for after the stated size. Data that goes on gives 1 and a read error
    // gives a negative count, so both fail the test for 0 below.
    char Extra;
    const zip_int64_t More = zip_fread(File, &Extra, 1);
    zip_fclose(File);
    // The stored size is checked against what the data inflates to, not trusted.
    if (Read != zip_int64_t(APart.Size) || More != 0)
        Damaged(QStringLiteral("truncated or corrupt part: %1").arg(APart.Name));
    return Data;
}

// The part named AName with its bytes, inflated on first use; nullptr when the
// package has no such part.
TPart* LoadPart(TWorkbookData& AData, const QString& AName) {
    TPart* Part = AData.FindPart(AName);
    if (!Part) return nullptr;
    // Loaded stays set after TakePart has emptied the part. A second call then returns the part
    // without its bytes, which is why LoadSheet looks at Released first.
    if (!Part->Loaded) {
        Part->Data = InflatePart(AData, *Part);
        Part->Loaded = true;
    }
    return Part;
}

// The part's text, inflated for this use alone when it was let go after reading.
QByteArray PartBytes(TWorkbookData& AData, const TPart& APart) {
    return APart.Loaded && !APart.Released ? APart.Data : InflatePart(AData, APart);
}

// A part read once and let go: an unchanged part is copied from the package as stored.
QByteArray TakePart(TPart& APart) {
    // Hands the bytes over without copying them. Released records that Data is empty on purpose,
    // so that PartBytes inflates the part again instead of returning nothing.
    QByteArray Data = std::move(APart.Data);
    APart.Data = QByteArray();
    APart.Released = true;
    return Data;
}

// Writes a zip package. Large parts are deflated in pieces on several threads (each
// piece ends on a byte boundary, so the pieces join into one stream); parts copied
// from the package as read keep their compressed bytes.
class TZipWriter {
public:
    ~TZipWriter() {
        if (FSourceZip) zip_discard(FSourceZip);
    }

    // Compresses new content and writes it at once. The size is bounded because the headers
    // written here have 32 bits for it.
    void Add(const QString& AName, const char* AData, size_t ASize) {
        if (ASize > 0xFFFFFFF0u) throw EExcelError(QStringLiteral("part %1 is too large").arg(AName));
        TEntry Entry;
        Entry.Name = AName.toUtf8();
        Entry.Size = uint32_t(ASize);
        // Method 8 is deflate, the form in which Deflate leaves the data.
        Entry.Method = 8;
        std::string Compressed;
        Entry.Crc = Deflate(AData, ASize, Compressed);
        Entry.CompressedSize = uint32_t(Compressed.size());
        Write(Entry, Compressed.data(), Compressed.size());
    }

    // Copies entry AIndex of the package AZip as it is stored.
    void AddRaw(const QString& AName, const QByteArray& AZip, int AIndex) {
        // The package is opened at the first call and kept for the following ones. AZip must
        // therefore be the same package in each call to one writer, and its bytes must live as
        // long as the writer.
        if (!FSourceZip) {
            zip_error_t Error;
            zip_error_init(&Error);
            zip_source_t* Source =
                zip_source_buffer_create(AZip.constData(), zip_uint64_t(AZip.size()), 0, &Error);
            FSourceZip = Source ? zip_open_from_source(Source, ZIP_RDONLY, &Error) : nullptr;
            if (!FSourceZip) {
                if (Source) zip_source_free(Source);
                throw EExcelError(QStringLiteral("cannot read the package as opened"));
            }
        }
        zip_stat_t Stat;
        zip_stat_init(&Stat);
        if (zip_stat_index(FSourceZip, zip_uint64_t(AIndex), 0, &Stat) != 0)
            throw EExcelError(QStringLiteral("cannot copy %1").arg(AName));
        // Bytes can be taken over as stored when the method is plain storage or deflate, the
        // checksum and stored size are known and there is no encryption. Write needs these values
        // for the new header.
        const bool Plain =
            (Stat.valid & ZIP_STAT_COMP_METHOD) &&
            (Stat.comp_method == ZIP_CM_STORE || Stat.comp_method == ZIP_CM_DEFLATE) &&
            (Stat.valid & ZIP_STAT_CRC) && (Stat.valid & ZIP_STAT_COMP_SIZE) &&
            (!(Stat.valid & ZIP_STAT_ENCRYPTION_METHOD) || Stat.encryption_method == ZIP_EM_NONE);
        // With the compressed flag libzip returns the stored bytes untouched; without it the same
        // call inflates them.
        zip_file_t* File = zip_fopen_index(FSourceZip, zip_uint64_t(AIndex), Plain ? ZIP_FL_COMPRESSED : 0);
        if (!File) throw EExcelError(QStringLiteral("cannot copy %1").arg(AName));
        const zip_uint64_t Length = Plain ? Stat.comp_size : Stat.size;
        std::string Data(size_t(Length), '\0');
        const zip_int64_t Read = Length ? zip_fread(File, Data.data(), Length) : 0;
        zip_fclose(File);
        if (Read != zip_int64_t(Length)) throw EExcelError(QStringLiteral("cannot copy %1").arg(AName));
        // An entry in another form was inflated above and is compressed again by Add, so the
        // package written uses methods 0 and 8.
        if (!Plain) {
            Add(AName, Data.data(), Data.size());
            return;
        }
        // The checksum and both sizes are taken from the old entry. They describe the same bytes,
        // so nothing is inflated or computed again.
        TEntry Entry;
        Entry.Name = AName.toUtf8();
        Entry.Method = uint16_t(Stat.comp_method);
        Entry.Crc = Stat.crc;
        Entry.Size = uint32_t(Stat.size);
        Entry.CompressedSize = uint32_t(Stat.comp_size);
        Write(Entry, Data.data(), Data.size());
    }

    // Writes the central directory and the end record after the entries, and gives the package
    // away. The writer holds no bytes afterwards, so this is the last call on it.
    QByteArray Finish() {
        // The end record needs the place where the directory starts, so it is noted before the
        // first entry is written.
        const uint32_t Directory = uint32_t(FOut.size());
        for (const TEntry& E : FEntries) {
            Put32(0x02014b50);
            Put16(20); // made by
            Put16(20); // needed
            // The flag says that the name is in UTF-8. It must be the same as in the entry's local
            // header, which Write sets.
            Put16(0x0800);
            Put16(E.Method);
            Put16(FTime);
            Put16(FDate);
            Put32(E.Crc);
            Put32(E.CompressedSize);
            Put32(E.Size);
            Put16(uint16_t(E.Name.size()));
            // No extra field, comment, disk number or attributes: these fields are zero but must
            // be present, because a reader finds the name by their fixed lengths.
            Put16(0);
            Put16(0);
            Put16(0);
            Put16(0);
            Put32(0);
            Put32(E.Offset);
            FOut.append(E.Name);
        }
        const uint32_t DirectorySize = uint32_t(FOut.size()) - Directory;
        Put32(0x06054b50);
        Put16(0);
        Put16(0);
        Put16(uint16_t(FEntries.size()));
        Put16(uint16_t(FEntries.size()));
        Put32(DirectorySize);
        Put32(Directory);
        Put16(0);
        // The entry count has 16 bits in the end record and the offsets have 32. A package beyond
        // that is refused here, before its narrowed numbers can leave the writer.
        if (FEntries.size() > 0xFFFF || FOut.size() > 0xFFFFFFF0ll)
            throw EExcelError(QStringLiteral("the package is too large"));
        return std::move(FOut);
    }

private:
    // What the directory repeats about an entry. Offset is filled in by Write and used again in
    // Finish.
    struct TEntry {
        QByteArray Name;
        uint16_t Method = 8;
        uint32_t Crc = 0, Size = 0, CompressedSize = 0, Offset = 0;
    };

    // Zip numbers are stored lowest byte first. Writing them byte by byte keeps that order on any
    // machine.
    void Put16(uint16_t A) {
        const char B[2] = {char(A & 0xFF), char(A >> 8)};
        FOut.append(B, 2);
    }
    void Put32(uint32_t A) {
        const char B[4] = {char(A & 0xFF), char((A >> 8) & 0xFF), char((A >> 16) & 0xFF), char(A >> 24)};
        FOut.append(B, 4);
    }

    // Appends the local header, the name and the data, and remembers the entry for the directory.
    // AData must already be in the form that AEntry.Method states.
    void Write(TEntry& AEntry, const char* AData, size_t ASize) {
        if (FOut.size() + qsizetype(ASize) > 0xFFFFFFF0ll)
            throw EExcelError(QStringLiteral("the package is too large"));
        // The offset is that of the local header, so it has to be taken before the signature is
        // written.
        AEntry.Offset = uint32_t(FOut.size());
        Put32(0x04034b50);
        Put16(20);
        Put16(0x0800); // names in UTF-8
        Put16(AEntry.Method);
        Put16(FTime);
        Put16(FDate);
        Put32(AEntry.Crc);
        Put32(AEntry.CompressedSize);
        Put32(AEntry.Size);
        Put16(uint16_t(AEntry.Name.size()));
        Put16(0);
        FOut.append(AEntry.Name);
        FOut.append(AData, qsizetype(ASize));
        FEntries.push_back(AEntry);
    }

    // Raw deflate of one piece; the last piece closes the stream.
    static void DeflatePiece(const char* AData, size_t ASize, bool ALast, int ALevel, std::string& AOut,
                             uLong& ACrc) {
        // The window of -15 asks for deflate without a zlib header or trailer, which is what a zip
        // entry holds and what lets pieces be joined.
        z_stream Stream{};
        deflateInit2(&Stream, ALevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        // A sync flush ends with an empty block that the bound does not allow for, hence the 16
        // bytes extra.
        AOut.resize(deflateBound(&Stream, uLong(ASize)) + 16);
        Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData));
        Stream.avail_in = uInt(ASize);
        Stream.next_out = reinterpret_cast<Bytef*>(AOut.data());
        Stream.avail_out = uInt(AOut.size());
        // The sync flush writes out all pending data and stops on a byte boundary without marking
        // the end. The last piece is finished instead, so the joined stream has exactly one end
        // mark.
        deflate(&Stream, ALast ? Z_FINISH : Z_SYNC_FLUSH);
        AOut.resize(AOut.size() - Stream.avail_out);
        deflateEnd(&Stream);
        // The checksum covers the uncompressed bytes of this piece. Deflate combines the checksums
        // of the pieces into that of the part.
        ACrc = crc32(0, reinterpret_cast<const Bytef*>(AData), uInt(ASize));
    }

    static uint32_t Deflate(const char* AData, size_t ASize, std::string& AOut) {
        constexpr size_t Piece = size_t(1) << 21;
        // Up to 2 MiB the part is one piece, compressed on the calling thread. Above 64 KiB the
        // fastest level is used, below it a tighter one, as small parts take little time either
        // way.
        if (ASize <= Piece) {
            uLong Crc = 0;
            DeflatePiece(AData, ASize, true, ASize > 65536 ? 1 : 6, AOut, Crc);
            return uint32_t(Crc);
        }
        // Rounds up: 5 MiB makes (5 + 2 - 1) / 2 = 3 pieces, two of 2 MiB and a last one of 1 MiB.
        const size_t Count = (ASize + Piece - 1) / Piece;
        // Each piece has a place of its own in both lists, which are sized before the threads
        // start. Threads therefore write side by side without a lock.
        std::vector<std::string> Outs(Count);
        std::vector<uLong> Crcs(Count);
        // hardware_concurrency may return 0 when it does not know, so the count is held between 1
        // and 4.
        const unsigned Threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        std::atomic<size_t> Next{0};
        auto Work = [&] {
            // The atomic counter hands out each index once, so a thread that finishes early takes
            // the next piece. The length is cut for the last piece, which may be shorter.
            for (size_t I; (I = Next++) < Count;)
                DeflatePiece(AData + I * Piece, std::min(Piece, ASize - I * Piece), I + 1 == Count, 1,
                             Outs[I], Crcs[I]);
        };
        std::vector<std::thread> Pool;
        // The calling thread works too, so one thread fewer is started. All are joined before the
        // results are read.
        for (unsigned T = 1; T < Threads; ++T)
            Pool.emplace_back(Work);
        Work();
        for (std::thread& T : Pool)
            T.join();
        uLong Crc = Crcs[0];
        AOut = std::move(Outs[0]);
        // The pieces are joined in index order, whichever was ready first. crc32_combine needs the
        // uncompressed length of the piece being added, so the same minimum is taken as when
        // compressing.
        for (size_t I = 1; I < Count; ++I) {
            Crc = crc32_combine(Crc, Crcs[I], z_off_t(std::min(Piece, ASize - I * Piece)));
            AOut += Outs[I];
        }
        return uint32_t(Crc);
    }

    QByteArray FOut;
    std::vector<TEntry> FEntries;
    zip_t* FSourceZip = nullptr;
    uint16_t FTime = 0;
    // The zip form of a day: years since 1980 shifted by 9 bits, the month by 5, then the day. 44
    // * 512 + 32 + 1 = 22561. It is fixed, so entry headers do not change with the moment of
    // saving.
    uint16_t FDate = (2024 - 1980) << 9 | 1 << 5 | 1;
};

// ---------------------------------------------------------------- loading

// Appends the text of the entity at AText (after its "&") to AOut and returns its
// length up to the ";"; an entity not known is kept as written (0).
size_t AppendEntity(std::string_view AText, std::string& AOut) {
    const size_t Semi = AText.find(';');
    // Without a nearby semicolon the ampersand is taken as a plain character. The bound of 12
    // keeps that look ahead from counting a semicolon far on in the text.
    if (Semi == std::string_view::npos || Semi > 12) return 0;
    const std::string_view Name = AText.substr(0, Semi);
    if (Name == "amp")
        AOut += '&';
    else if (Name == "lt")
        AOut += '<';
    else if (Name == "gt")
        AOut += '>';
    else if (Name == "quot")
        AOut += '"';
    else if (Name == "apos")
        AOut += '\'';
    else if (Name.size() > 1 && Name[0] == '#') {
        // "#x41" is read with base 16 from the third character, "#65" with base 10 from the
        // second; both give "A".
        const bool Hex = Name[1] == 'x' || Name[1] == 'X';
        const std::string_view Digits = Name.substr(Hex ? 2 : 1);
        unsigned Code = 0;
        const auto R = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Code, Hex ? 16 : 10);
        // All digits must be used and the code must lie within Unicode. Code 0 is not a character
        // XML can hold, so the reference stays as written.
        if (R.ec != std::errc() || R.ptr != Digits.data() + Digits.size() || Code == 0 || Code > 0x10FFFF)
            return 0;
        const char32_t Wide = char32_t(Code);
        AOut += QString::fromUcs4(&Wide, 1).toStdString();
    } else
        return 0;
    // Counts the semicolon too. For "&amp;x" the text passed in starts at "a", the semicolon is at
    // 3 and the result is 4.
    return Semi + 1;
}

// Text as XML carries it: entities decoded, line ends made "\n".
void AppendXmlText(std::string_view AText, std::string& AOut) {
    for (size_t I = 0; I < AText.size(); ++I) {
        const char C = AText[I];
        if (C == '&') {
            if (const size_t Length = AppendEntity(AText.substr(I + 1), AOut)) {
                I += Length;
                continue;
            }
        } else if (C == '\r') {
            // Both a lone carriage return and one followed by a line feed become one line feed, as
            // an XML parser would make them.
            AOut += '\n';
            if (I + 1 < AText.size() && AText[I + 1] == '\n') ++I;
            continue;
        }
        AOut += C;
    }
}

// The shared strings read straight from the bytes, without a document tree, so that
// the part costs what its texts hold. Each <si> gives the text of its <t>, or of the
// <t> of its rich-text runs; phonetic runs are left out.
void LoadSharedStrings(TWorkbookData& AData, const QByteArray& AXml) {
    // Only these three elements matter; the rest is followed as kOther so that the nesting stays
    // right.
    enum TKind : uint8_t { kOther, kSi, kT, kR };
    const char* P = AXml.constData();
    const char* const End = P + AXml.size();
    // The scan compares single bytes, so a part that opens with a UTF-16 mark is refused at once
    // instead of being reported as malformed later.
    if (AXml.startsWith("\xFF\xFE") || AXml.startsWith("\xFE\xFF"))
        Damaged(QStringLiteral("shared strings not in UTF-8"));
    auto Fail = [] { Damaged(QStringLiteral("malformed shared strings")); };
    // Moves P past the next ATerminator, or refuses the part when there is none. The caller keeps
    // its own pointer if it needs the text in between.
    auto Skip = [&](const char* ATerminator) {
        const void* At = memmem(P, size_t(End - P), ATerminator, std::strlen(ATerminator));
        if (!At) Fail();
        P = static_cast<const char*>(At) + std::strlen(ATerminator);
    };
    // The kinds of the elements now open, the outermost first. The root is at place 0, so a size
    // of 1 means the scan is directly below it.
    std::vector<TKind> Open;
    std::string Item;
    bool InItem = false;
    // Text counts when it stands in a t whose parent is an item or a run. A t inside a phonetic
    // run has parent kOther and is left out by the same test.
    auto InText = [&] {
        return Open.size() >= 2 && Open.back() == kT && (Open[Open.size() - 2] == kSi || Open[Open.size() - 2] == kR);
    };
    // The pool index of a text is its place in the part, and cells refer to it by that number.
    // Each item must therefore add exactly one text, also when it is empty.
    auto Finish = [&] {
        AData.Strings.push_back(DecodeEscapes(QString::fromUtf8(Item.data(), qsizetype(Item.size()))));
        Item.clear();
        InItem = false;
    };
    // Sets aside room for characters at a quarter of the part's size, as much of the part is
    // markup. A wrong guess costs time, not correctness.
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
            // After Skip, P is past the three closing characters, so P - 3 is the end of the text.
            // It is added without decoding, since entities have no meaning inside such a section.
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
        // Comments and character sections were handled above, so what is left with an exclamation
        // mark is a declaration. It is refused because it could define entities this reader does
        // not know.
        if (End - P >= 2 && P[1] == '!') Damaged(QStringLiteral("shared strings with a document type"));
        const bool Closing = End - P >= 2 && P[1] == '/';
        const char* Name = P + (Closing ? 2 : 1);
        const char* NameEnd = Name;
        while (NameEnd < End && !std::strchr(" \t\r\n/>", *NameEnd))
            ++NameEnd;
        // The tag's end, past quoted attribute values.
        const char* Q = NameEnd;
        char Quote = 0;
        // A ">" inside a quoted attribute value does not end the tag. Quote holds the open quote
        // character, so the other kind may occur within the value.
        while (Q < End && (Quote || *Q != '>')) {
            if (Quote ? *Q == Quote : (*Q == '"' || *Q == '\''))
                Quote = Quote ? 0 : *Q;
            ++Q;
        }
        if (Q >= End) Fail();
        // The slash before the closing bracket marks an element without content. It gets no
        // closing tag, so it must not go on the stack.
        const bool Empty = !Closing && Q[-1] == '/';
        P = Q + 1;
        std::string_view Local(Name, size_t(NameEnd - Name));
        if (const size_t Colon = Local.find(':'); Colon != std::string_view::npos) Local.remove_prefix(Colon + 1);
        const TKind Kind = Local == "si" ? kSi : Local == "t" ? kT : Local == "r" ? kR : kOther;
        if (Closing) {
            // Only the kind is compared: a mismatch among si, t and r is refused, while other
            // names are taken together as kOther.
            if (Open.empty() || Open.back() != Kind) Fail();
            Open.pop_back();
            if (Kind == kSi && Open.size() == 1) Finish();
            continue;
        }
        // An item directly below the root starts a text. An empty item finishes at once, as it has
        // no closing tag to do so; leaving it out would shift the numbers of the texts behind it.
        if (Kind == kSi && Open.size() == 1) {
            InItem = true;
            if (Empty) Finish();
        }
        if (!Empty) {
            if (Open.size() >= size_t(MaxXmlDepth)) Damaged(QStringLiteral("shared strings nest too deep"));
            Open.push_back(Kind);
        }
    }
    // An element still open at the end means the part was cut off.
    if (!Open.empty() || InItem) Fail();
    // Fixes the border between the texts of the file and those added later. Cells read from a
    // sheet may name indexes below it, and SaveStrings writes out what lies at or above it.
    AData.OriginalStringCount = int(AData.Strings.size());
}

// Adds a text without looking for an equal one. The index is only kept up when it has been built
// already, so loading does not pay for it.
int PoolAppend(TWorkbookData& AData, const QString& AText) {
    AData.Strings.push_back(AText);
    if (!AData.StringIndex.isEmpty()) AData.StringIndex.insert(AText, int(AData.Strings.size()) - 1);
    return int(AData.Strings.size()) - 1;
}

// Reads one table and adds it to the sheet. LoadSheet calls it for each table part the sheet
// names, after resolving the name through the sheet's relationships.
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
    // The display name is the one formulas use, so it goes first and the other name only stands in
    // for it.
    if (Table->Name.isEmpty()) Table->Name = Attr(Root, "name");
    if (!ParseRect(Attr(Root, "ref"), Table->Ref))
        Damaged(QStringLiteral("table %1 has a bad range").arg(Table->Name));
    // An absent header count means one header row, and an absent totals count means none; BodyRows
    // depends on both.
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
        for (pugi::xml_attribute A = C.first_attribute(); A; A = A.next_attribute()) {
            const std::string Name = A.name();
            if (Name != "id" && Name != "name")
                Column.ExtraAttributes +=
                    QStringLiteral(" %1=\"%2\"")
                        .arg(Text(A.name()), QString::fromStdString(XmlEscape(Text(A.value()), true)));
        }
        Table->Columns.push_back(Column);
    }
    // The column list and the range state the same width twice, and later code takes one for the
    // other. "A1:C5" needs three columns, and header and totals rows may not exceed its five rows.
    if (int(Table->Columns.size()) != Table->Ref.C2 - Table->Ref.C1 + 1 || Table->BodyRows() < 0)
        Damaged(QStringLiteral("table %1 does not match its range").arg(Table->Name));
    if (const pugi::xml_node Style = Child(Root, "tableStyleInfo")) {
        std::ostringstream Out;
        Style.print(Out, "", pugi::format_raw);
        Table->StyleInfoXml = Out.str();
    }
    // Kept above the largest id seen in the workbook, so that a new table can take it without a
    // search.
    AData.NextTableId = std::max(AData.NextTableId, Table->Id + 1);
    ASheet.Tables.push_back(Table);
}

// ---------------------------------------------------------------- cells of a sheet

// One <c> element as read, by either reader below.
struct TRawCell {
    // The views point into the sheet's bytes, the document tree or a buffer of the caller. They
    // hold only until AddCell returns, which is why AddCell copies what it keeps.
    std::string_view Ref, S, T, V, FText, FType, FRef, FSi;
    // HasV and HasF tell a present but empty element from an absent one; the views alone are empty
    // in both cases.
    bool HasV = false, HasF = false, HasIs = false;
    QString IsText;
};

std::string_view View(const char* AText) {
    return std::string_view(AText);
}
QString Text(std::string_view AText) {
    return QString::fromUtf8(AText.data(), qsizetype(AText.size()));
}

// Reads a leading integer. An empty text, one that does not start with a number, or one too large
// gives ADefault, and callers pass a default that their next check refuses or that is harmless.
int ToInt(std::string_view AText, int ADefault) {
    int Value = ADefault;
    if (AText.empty() || std::from_chars(AText.data(), AText.data() + AText.size(), Value).ec != std::errc())
        return ADefault;
    return Value;
}

// The reader above needs a closing zero, which a view into the part does not have, so the text is
// copied to a small buffer first. One of 16 or more characters is refused before the copy.
bool ParseRef(std::string_view AText, int& ARow, int& AColumn) {
    char Buffer[16];
    if (AText.size() >= sizeof Buffer) return false;
    std::memcpy(Buffer, AText.data(), AText.size());
    Buffer[AText.size()] = 0;
    return ParseRef(Buffer, ARow, AColumn);
}

// Turns rows and cells into the model, for both the byte reader and the document reader, so that
// the two give the same result. The order is StartRow, AddCell for each cell, EndRow.
struct TSheetReader {
    TWorkbookData& Data;
    TSheetData& Sheet;
    int XfCount;
    // The column of the last cell in the current row; a cell without a reference takes the next
    // one.
    int LastCol = 0;

    void AddCell(TRowData& ARow, const TRawCell& ARaw) {
        TCell Cell;
        if (!ARaw.Ref.empty()) {
            int CellRow = 0;
            if (!ParseRef(ARaw.Ref, CellRow, Cell.Col) || CellRow != ARow.Row)
                Damaged(QStringLiteral("sheet %1 has a bad cell reference \"%2\"")
                            .arg(Sheet.Name, Text(ARaw.Ref)));
        } else {
            // A cell without a reference follows the one before it: after "C5" it is in column 4,
            // and at the start of a row, where LastCol is 0, in column 1.
            Cell.Col = LastCol + 1;
            if (Cell.Col > MaxExcelColumns)
                Damaged(QStringLiteral("sheet %1 has too many columns").arg(Sheet.Name));
        }
        LastCol = Cell.Col;
        if (!ARaw.S.empty()) {
            Cell.Style = ToInt(ARaw.S, 0);
            if (Cell.Style < 0 || Cell.Style >= XfCount) Cell.Style = 0;
        }
        const std::string_view Type = ARaw.T;
        const std::string_view Value = ARaw.V;
        if (Type == "s") {
            if (ARaw.HasV) {
                const int Index = ToInt(Value, -1);
                // Compared with the texts of the file and not with the whole pool, because cells
                // read earlier may already have added texts of their own behind them.
                if (Index < 0 || Index >= Data.OriginalStringCount)
                    Damaged(QStringLiteral("sheet %1 names a missing shared string").arg(Sheet.Name));
                Cell.Kind = ckString;
                Cell.Str = Index;
            }
        } else if (Type == "str") {
            if (ARaw.HasV) {
                Cell.Kind = ckString;
                // A formula's text result stands in the cell itself. It gets a new place in the
                // pool, so the cell holds an index here too.
                Cell.Str = PoolAppend(Data, DecodeEscapes(Text(Value)));
            }
        } else if (Type == "inlineStr") {
            Cell.Kind = ckString;
            Cell.Str = PoolAppend(Data, ARaw.IsText);
        } else if (Type == "b") {
            if (ARaw.HasV) {
                Cell.Kind = ckBool;
                // The value is read as a number and reduced to 0 or 1, the two values the writer
                // knows.
                Cell.Num = ToDouble(std::string(Value).c_str(), 0) != 0 ? 1 : 0;
            }
        } else if (Type == "e") {
            Cell.Kind = ckError;
            // Error texts share the pool with ordinary texts; the kind of the cell tells them
            // apart.
            Cell.Str = PoolAppend(Data, Text(Value));
        } else if (Type == "d") {
            if (ARaw.HasV) {
                const QDateTime Moment = QDateTime::fromString(Text(Value), Qt::ISODate);
                if (Moment.isValid()) {
                    Cell.Kind = ckNumber;
                    Cell.Num = FromQDateTime(Moment);
                } else {
                    Cell.Kind = ckString;
                    Cell.Str = PoolAppend(Data, Text(Value));
                }
            }
        } else if (ARaw.HasV && !Value.empty()) {
            // Spaces around a number and a plus sign in front are allowed for by narrowing the
            // range, since std::from_chars takes neither.
            const char* B = Value.data();
            const char* E = B + Value.size();
            while (B < E && (*B == ' ' || *B == '+'))
                ++B;
            while (E > B && E[-1] == ' ')
                --E;
            double Number = 0;
            const auto R = std::from_chars(B, E, Number);
            // The number must fill the whole range and be finite. std::from_chars also reads "inf"
            // and "nan", which no cell can hold.
            if (R.ec != std::errc() || R.ptr != E || !std::isfinite(Number))
                Damaged(QStringLiteral("sheet %1 has a bad number in %2")
                            .arg(Sheet.Name, CellAddress(ARow.Row, Cell.Col)));
            Cell.Kind = ckNumber;
            Cell.Num = Number;
        }
        if (ARaw.HasF) {
            TFormulaData Formula;
            Formula.Text = Text(ARaw.FText);
            Formula.Type = Text(ARaw.FType);
            Formula.Ref = Text(ARaw.FRef);
            Formula.Si = ToInt(ARaw.FSi, -1);
            // Cells that follow a shared formula carry just its number and no text. They are kept
            // so that ExpandSharedFormulas can give them their text once the sheet is complete;
            // another formula without text is dropped.
            if (!Formula.Text.isEmpty() || Formula.Type == QLatin1String("shared")) {
                Cell.Formula = int(Sheet.Formulas.size());
                Sheet.Formulas.push_back(std::move(Formula));
                Data.HasFormulas = true;
            }
        }
        // A cell without a value, a formula or a format of its own says nothing and is not stored,
        // which keeps a sheet of many blank cells small.
        if (Cell.Kind != ckEmpty || Cell.Style != 0 || Cell.Formula >= 0) ARow.Cells.push_back(Cell);
    }

    // Takes the row's attributes as text from either reader. An empty view means that the
    // attribute is absent.
    void StartRow(TRowData& ARow, std::string_view AR, std::string_view AS, bool ACustomFormat,
                  std::string_view AHt, bool ACustomHeight, bool AHidden, std::string_view AOutline) {
        const int Previous = Sheet.Rows.empty() ? 0 : Sheet.Rows.back().Row;
        // A row without a number follows the last one read: after row 7 it is row 8, and at the
        // start of the sheet row 1. A number that cannot be read becomes -1 and is refused below.
        ARow.Row = AR.empty() ? Previous + 1 : ToInt(AR, -1);
        if (ARow.Row < 1 || ARow.Row > MaxExcelRows)
            Damaged(QStringLiteral("sheet %1 has a bad row number").arg(Sheet.Name));
        // A style on a row counts only together with its customFormat mark. It is held within the
        // known formats, so that it can index the list.
        if (ACustomFormat) ARow.Style = std::clamp(ToInt(AS, 0), 0, std::max(0, XfCount - 1));
        if (!AHt.empty()) ARow.Height = ToDouble(std::string(AHt).c_str(), -1);
        ARow.CustomHeight = ACustomHeight;
        ARow.Hidden = AHidden;
        ARow.OutlineLevel = uint8_t(ToInt(AOutline, 0));
        // A new row starts again before column 1 for cells without a reference.
        LastCol = 0;
    }

    void EndRow(TRowData& ARow) {
        // Moves the row into the sheet; ARow must not be used after this call.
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

// Reads the rows from the tree. It serves sheets the byte reader gave up on and those whose
// sheetData element has another form, for example with a prefix.
void ReadSheetDataDom(TWorkbookData& AData, TSheetData& ASheet, const pugi::xml_node& ASheetData) {
    TSheetReader Reader{AData, ASheet, int(AData.Styles.Xfs.size())};
    for (pugi::xml_node RowNode = ASheetData.first_child(); RowNode; RowNode = RowNode.next_sibling()) {
        if (!Is(RowNode, "row")) continue;
        TRowData Row;
        // The views point at strings of the document, so ASheetData's document must stay alive and
        // unchanged through the call. LoadSheet cuts elements out of it only after this.
        Reader.StartRow(Row, View(RowNode.attribute("r").value()), View(RowNode.attribute("s").value()),
                        RowNode.attribute("customFormat").as_bool(), View(RowNode.attribute("ht").value()),
                        RowNode.attribute("customHeight").as_bool(), RowNode.attribute("hidden").as_bool(),
                        View(RowNode.attribute("outlineLevel").value()));
        for (pugi::xml_node C = RowNode.first_child(); C; C = C.next_sibling()) {
            if (!Is(C, "c")) continue;
            TRawCell Raw;
            Raw.Ref = View(C.attribute("r").value());
            Raw.S = View(C.attribute("s").value());
            Raw.T = View(C.attribute("t").value());
            for (pugi::xml_node K = C.first_child(); K; K = K.next_sibling()) {
                if (Is(K, "v")) {
                    Raw.HasV = true;
                    // An element without text gives an empty value here while HasV stays true;
                    // AddCell decides per type what that means.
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
    // One pass finds out whether each key is larger than the one before. Equal neighbours fail the
    // test as well, so duplicates are removed even from a list that is otherwise in order.
    bool Sorted = true;
    for (size_t I = 1; I < AItems.size(); ++I)
        Sorted = Sorted && AKey(AItems[I - 1]) < AKey(AItems[I]);
    if (Sorted) return;
    // The sort must be stable: equal keys then stay in file order, and std::unique keeps the first
    // of each group.
    std::stable_sort(AItems.begin(), AItems.end(), [&](const T& A, const T& B) { return AKey(A) < AKey(B); });
    AItems.erase(
        std::unique(AItems.begin(), AItems.end(), [&](const T& A, const T& B) { return AKey(A) == AKey(B); }),
        AItems.end());
}

void SortSheet(TSheetData& ASheet) {
    SortUnique(ASheet.Rows, [](const TRowData& R) { return R.Row; });
    // The markers were needed only for numbering rows during the reading; after that they hold
    // nothing.
    std::erase_if(ASheet.Rows, [](const TRowData& R) { return R.Cells.empty() && !R.HasAttributes(); });
    for (TRowData& Row : ASheet.Rows)
        SortUnique(Row.Cells, [](const TCell& C) { return C.Col; });
}

// A reader of the <sheetData> element straight from the bytes, for the plain form
// spreadsheet programs write; anything it does not expect makes it give up (false),
// and the document reader takes over.
class TFastSheetData {
public:
    // ABegin and AEnd enclose the content of the element without its own tags. The bytes must
    // outlive the reader, since the views handed on point into them.
    TFastSheetData(const char* ABegin, const char* AEnd, TSheetReader& AReader)
        : P(ABegin), End(AEnd), Reader(AReader) {}

    // On false, part of the rows, formulas and texts may already be in the model, and the caller
    // has to take them out. A TDamaged raised in the shared reader is not caught here: a bad cell
    // is bad for both readers.
    bool Read() {
        try {
            // White space between rows is passed over before the test for the end, so trailing
            // line breaks do not count as another row.
            while (SkipSpace(), P < End) {
                TTag Tag;
                if (!ReadTag(Tag) || Tag.Name != "row") return false;
                TRowData Row;
                Reader.StartRow(Row, Tag.Get("r"), Tag.Get("s"), XmlBool(Tag.Get("customFormat")),
                                Tag.Get("ht"), XmlBool(Tag.Get("customHeight")), XmlBool(Tag.Get("hidden")),
                                Tag.Get("outlineLevel"));
                // A row written as an empty element has no closing tag, so no cells are looked
                // for; its attributes still go into the model.
                if (!Tag.Empty && !ReadCells(Row)) return false;
                Reader.EndRow(Row);
            }
            return true;
        } catch (const TGiveUp&) {
            return false;
        }
    }

private:
    // Thrown for a form this reader leaves to the document reader. It jumps out of nested calls
    // and is caught in Read.
    struct TGiveUp {};
    // One tag with its attributes as views into the bytes. The fixed arrays avoid an allocation
    // per tag; a tag with more than 12 attributes makes the reader give up.
    struct TTag {
        std::string_view Name;
        std::string_view Names[12], Values[12];
        int Count = 0;
        bool Empty = false, Closing = false, Escaped = false;
        // Returns the first attribute of that name, or an empty view when there is none.
        std::string_view Get(std::string_view AName) const {
            for (int I = 0; I < Count; ++I)
                if (Names[I] == AName) return Values[I];
            return {};
        }
    };

    void SkipSpace() {
        while (P < End && (*P == ' ' || *P == '\n' || *P == '\r' || *P == '\t'))
            ++P;
    }
    // Reads one opening, closing or empty tag at P and leaves P behind it. False means that there
    // is no tag at P; an unexpected form inside a tag throws TGiveUp.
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
        // Names are compared as they stand, without taking off a prefix, so a sheet with prefixes
        // goes to the document reader, whose Is does that.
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
            // Tested before the attribute is stored, so the thirteenth never reaches the arrays.
            if (ATag.Count == 12) throw TGiveUp();
            ATag.Names[ATag.Count] = N;
            ATag.Values[ATag.Count++] = std::string_view(Value, size_t(P - Value));
            ++P;
        }
    }
    // Text up to the closing tag </AName>; entities decoded into AStorage when present.
    std::string_view ReadText(std::string_view AName, std::string& AStorage) {
        const char* Start = P;
        bool Plain = true;
        while (P < End && *P != '<') {
            // An entity or a carriage return is what makes the text differ from the bytes. Without
            // either, the view itself is the result and nothing is copied.
            Plain = Plain && *P != '&' && *P != '\r';
            ++P;
        }
        std::string_view Raw(Start, size_t(P - Start));
        TTag Close;
        // The next tag must close the element at once. A nested element ends the attempt here, and
        // ReadTag does so for a comment.
        if (!ReadTag(Close) || !Close.Closing || Close.Name != AName) throw TGiveUp();
        if (Plain) return Raw;
        AStorage.clear();
        AppendXmlText(Raw, AStorage);
        // The returned view points into AStorage, which must therefore live until the cell has
        // been added. ReadCells has separate storage for value and formula, so that one does not
        // overwrite the other.
        return AStorage;
    }
    // Called after the opening tag was read, so the depth starts at 1 and the element is over when
    // it reaches 0. Empty tags open nothing and are not counted.
    void SkipElement(const TTag& ATag) {
        if (ATag.Empty) return;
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
    // The common cell forms <c r=".." s=".." t=".."><v>..</v></c> and <c .../>, read
    // without the general tag reader; false when the cell has another form.
    bool ReadPlainCell(TRowData& ARow) {
        // Works on a copy of P. When the cell turns out to have another form, false leaves P at
        // its start and the general reader reads it from there.
        const char* Q = P;
        if (End - Q < 4 || Q[0] != '<' || Q[1] != 'c' || Q[2] != ' ') return false;
        Q += 3;
        TRawCell Raw;
        bool Empty = false;
        for (;;) {
            while (Q < End && *Q == ' ')
                ++Q;
            if (Q >= End) return false;
            if (*Q == '>') {
                ++Q;
                break;
            }
            if (*Q == '/') {
                if (Q + 1 >= End || Q[1] != '>') return false;
                Q += 2;
                Empty = true;
                break;
            }
            // Expects a one-letter name, an equals sign and a double quote. A longer attribute
            // name fails on the second character, and the general reader takes the cell.
            if (End - Q < 4 || Q[1] != '=' || Q[2] != '"') return false;
            const char Name = Q[0];
            const char* Value = Q + 3;
            const char* V = Value;
            while (V < End && *V != '"') {
                // An escaped value needs decoding, which this path does not do.
                if (*V == '&' || *V == '<') return false;
                ++V;
            }
            if (V >= End) return false;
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
                while (V < End && *V != '<') {
                    if (*V == '&' || *V == '\r') return false;
                    ++V;
                }
                // The value and the cell must close directly after one another, which are 8
                // characters. A formula or white space in between is left to the general reader.
                if (End - V < 8 || std::memcmp(V, "</v></c>", 8) != 0) return false;
                Raw.HasV = true;
                Raw.V = std::string_view(Value, size_t(V - Value));
                Q = V + 8;
            } else if (End - Q >= 4 && std::memcmp(Q, "</c>", 4) == 0)
                Q += 4;
            else
                return false;
        }
        // Moved only now that the whole cell is read, just before it is added; a cell is thus
        // added by one of the two paths and not by both.
        P = Q;
        Reader.AddCell(ARow, Raw);
        return true;
    }

    // Reads up to and including the row's closing tag. The quick forms are tried first, the
    // general tag reader after them.
    bool ReadCells(TRowData& ARow) {
        for (;;) {
            SkipSpace();
            if (ReadPlainCell(ARow)) continue;
            if (End - P >= 6 && std::memcmp(P, "</row>", 6) == 0) {
                P += 6;
                return true;
            }
            TTag Tag;
            if (!ReadTag(Tag)) return false;
            // A closing tag here can only end the row properly; another name means broken nesting,
            // and false hands the sheet over.
            if (Tag.Closing) return Tag.Name == "row";
            if (Tag.Name != "c") {
                // An extension list within a row holds no cells and is skipped. Another element
                // than a cell makes the reader stop.
                if (Tag.Name == "extLst") {
                    SkipElement(Tag);
                    continue;
                }
                return false;
            }
            TRawCell Raw;
            Raw.Ref = Tag.Get("r");
            Raw.S = Tag.Get("s");
            Raw.T = Tag.Get("t");
            // Declared per cell and outside the loop below, because the views in Raw may point
            // into them until AddCell has copied the texts.
            std::string VStorage, FStorage;
            // For an empty cell the loop does not run. Otherwise it ends at the cell's own closing
            // tag.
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
            // Reached once all children are known, as a formula may stand before or after its
            // value.
            Reader.AddCell(ARow, Raw);
        }
    }

    const char* P;
    const char* End;
    TSheetReader& Reader;
};

// Reads one worksheet: the cells first, then the rest of the part as a tree, then the tree without
// the rebuilt elements as the shell. Strings and styles must be loaded already, because cells are
// checked against their counts.
void LoadSheet(TWorkbookData& AData, TSheetData& ASheet) {
    TPart* Part = AData.FindPart(ASheet.PartName);
    // A part that was already taken has no bytes left, so two sheets that name the same part are
    // refused here.
    if (!Part || Part->Released) Damaged(QStringLiteral("missing sheet part %1").arg(ASheet.PartName));
    // Parsed in place and then let go: an unchanged sheet is copied from the package as read.
    QByteArray Xml = TakePart(*LoadPart(AData, ASheet.PartName));
    // The cells are read straight from the bytes when the sheet has the plain form; the
    // rest of the part (small) goes to the document reader.
    bool FastCells = false;
    // Remembered so that texts added by an abandoned attempt can be dropped again.
    const size_t PoolSize = AData.Strings.size();
    const std::string_view Whole(Xml.constData(), size_t(Xml.size()));
    // The element opens near the start and closes near the end: search from both ends.
    const void* Found = memmem(Whole.data(), Whole.size(), "<sheetData>", 11);
    // Only the bare tag is looked for. With a prefix or attributes it is not found, Open stays
    // npos and the document reader reads the cells.
    const size_t Open =
        Found ? size_t(static_cast<const char*>(Found) - Whole.data()) : std::string_view::npos;
    const size_t Close = Open == std::string_view::npos ? Open : Whole.rfind("</sheetData>");
    if (Close != std::string_view::npos && Close > Open) {
        // The reader keeps references to both model objects, and its number of formats is taken
        // now; the styles must not change while it runs.
        TSheetReader Reader{AData, ASheet, int(AData.Styles.Xfs.size())};
        const size_t First = Open + std::strlen("<sheetData>");
        FastCells = TFastSheetData(Xml.constData() + First, Xml.constData() + Close, Reader).Read();
        if (FastCells) {
            // Cuts out the cells already read and leaves an empty element in their place, so that
            // the tree built next stays small. Whole still points at the old bytes and must not be
            // used after this.
            Xml = QByteArray(Xml.constData(), qsizetype(Open)) + QByteArray("<sheetData/>") +
                  QByteArray(Xml.constData() + Close + std::strlen("</sheetData>"),
                             qsizetype(Whole.size() - Close - std::strlen("</sheetData>")));
        } else {
            // Undoes what the attempt added, since the document reader starts again at the first
            // row. Without this, rows and texts would be there twice.
            ASheet.Rows.clear();
            ASheet.Formulas.clear();
            AData.Strings.resize(PoolSize);
        }
    }
    // What the cell reader left (all of the part when it gave up) becomes a document tree.
    if (CountTags(Xml.constData(), size_t(Xml.size())) > MaxSheetDocumentTags)
        Damaged(QStringLiteral("sheet %1 has too many elements").arg(ASheet.Name));
    // The tree is built inside Xml's own bytes and points into them. Xml is declared before it and
    // is destroyed after it, and must not be changed in the meantime.
    pugi::xml_document Doc;
    // Cell values kept inside their elements: one node less per cell.
    const pugi::xml_parse_result Parsed =
        Doc.load_buffer_inplace(Xml.data(), size_t(Xml.size()), ParseFlags | pugi::parse_embed_pcdata);
    if (!Parsed)
        Damaged(QStringLiteral("malformed sheet %1: %2").arg(ASheet.Name, Text(Parsed.description())));
    CheckDepth(Doc, QStringLiteral("sheet %1").arg(ASheet.Name));
    pugi::xml_node Root = Doc.document_element();
    if (!Is(Root, "worksheet")) Damaged(QStringLiteral("sheet %1 is not a worksheet").arg(ASheet.Name));

    // A sheet without links, tables or drawings often has no relationships part; RelsXml then
    // stays empty and gives an empty list.
    if (const TPart* Rels = LoadPart(AData, RelsPartOf(ASheet.PartName)))
        ASheet.RelsXml = Rels->Data.toStdString();
    const std::vector<TRel> Rels = ReadRels(ASheet.RelsXml);
    // Returns nullptr for an unknown id. A hyperlink then just has no address, while a table is
    // refused.
    auto FindRel = [&](const QString& AId) -> const TRel* {
        for (const TRel& R : Rels)
            if (R.Id == AId) return &R;
        return nullptr;
    };

    if (const pugi::xml_node Format = Child(Root, "sheetFormatPr"))
        ASheet.DefaultColWidth = Format.attribute("defaultColWidth").as_double(8.43);

    for (pugi::xml_node Col = Child(Child(Root, "cols"), "col"); Col; Col = Col.next_sibling()) {
        if (!Is(Col, "col")) continue;
        TColumnInfo Info;
        Info.Min = Col.attribute("min").as_int(0);
        Info.Max = Col.attribute("max").as_int(0);
        // Missing limits read as 0 and are refused with the others, so each range in Cols has at
        // least one column and stays within the sheet.
        if (Info.Min < 1 || Info.Max < Info.Min || Info.Max > MaxExcelColumns)
            Damaged(QStringLiteral("sheet %1 has a bad column range").arg(ASheet.Name));
        // -1 marks an absent width or style, which SaveSheet tells from a value of 0.
        Info.Width = Col.attribute("width").as_double(-1);
        Info.Style = Col.attribute("style").as_int(-1);
        Info.Hidden = Col.attribute("hidden").as_bool();
        Info.CustomWidth = Col.attribute("customWidth").as_bool();
        Info.BestFit = Col.attribute("bestFit").as_bool();
        Info.OutlineLevel = uint8_t(Col.attribute("outlineLevel").as_int());
        ASheet.Cols.push_back(Info);
    }

    // The rows must be complete before SortSheet orders them and ExpandSharedFormulas runs on
    // them.
    if (!FastCells) ReadSheetDataDom(AData, ASheet, Child(Root, "sheetData"));
    SortSheet(ASheet);

    for (pugi::xml_node M = Child(Root, "mergeCells").first_child(); M; M = M.next_sibling()) {
        // A range of one cell merges nothing and is left out, as is one that cannot be read.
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
        // Links to a place in the workbook have a location and no relationship id. For the others
        // the target is kept as written and not resolved, because it is an address and not a part
        // name.
        if (const pugi::xml_attribute Id = RelIdAttribute(H))
            if (const TRel* Rel = FindRel(Text(Id.value()))) Link.Address = Rel->Target;
        ASheet.Links.push_back(Link);
    }
    for (pugi::xml_node T = Child(Root, "tableParts").first_child(); T; T = T.next_sibling()) {
        if (!Is(T, "tablePart")) continue;
        // The tablePart element holds just an id; the part's name is found through the sheet's
        // relationships and is relative to the sheet's folder.
        const TRel* Rel = FindRel(Text(RelIdAttribute(T).value()));
        if (!Rel) Damaged(QStringLiteral("sheet %1 names a missing table").arg(ASheet.Name));
        LoadTable(AData, ASheet, ResolveTarget(ASheet.PartName, Rel->Target));
    }

    ExpandSharedFormulas(ASheet);

    // What stays is the shell the writer fills again.
    pugi::xml_node SheetData = Child(Root, "sheetData");
    // These elements are now in the model and are written from it. They are taken out so that
    // SaveSheet does not write them twice, and not before this point because the loops above read
    // from them.
    for (const char* Name : {"dimension", "cols", "mergeCells", "hyperlinks", "tableParts"})
        while (pugi::xml_node N = Child(Root, Name))
            Root.remove_child(N);
    // A fresh empty element in place of the read one: cheaper than removing every row.
    if (SheetData) {
        Root.insert_child_before("sheetData", SheetData);
        Root.remove_child(SheetData);
    } else
        InsertOrdered(Root, "sheetData", WorksheetOrder);
    // Everything the model does not know, such as page setup or conditional formatting, lives on
    // in this text and returns when the sheet is saved.
    ASheet.Shell = ToStdString(Doc);
}

} // namespace

// ---------------------------------------------------------------- styles

void TStyles::Load(const QByteArray& AXml) {
    // The tree in Doc stays the source for saving; the lists are a quick view of it. Position i in
    // Xfs, FontBgr or FillBgr is the i-th element in the tree, so whoever appends to one must
    // append to the other.
    ParseXml(Doc, AXml, QStringLiteral("styles"));
    const pugi::xml_node Root = Doc.document_element();
    // Read before the formats, since each of those refers to a number format by id.
    std::map<int, bool> CustomDate;
    for (pugi::xml_node N = Child(Root, "numFmts").first_child(); N; N = N.next_sibling())
        if (Is(N, "numFmt"))
            CustomDate[N.attribute("numFmtId").as_int()] = FormatCodeIsDate(Attr(N, "formatCode"));
    for (pugi::xml_node F = Child(Root, "fonts").first_child(); F; F = F.next_sibling()) {
        if (!Is(F, "font")) continue;
        const pugi::xml_node Color = Child(F, "color");
        // A colour given by theme or index has no rgb value and becomes -1. An entry is added all
        // the same, to keep the positions right.
        FontBgr.push_back(Color.attribute("rgb") ? ArgbToBgr(Color.attribute("rgb").value()) : -1);
    }
    for (pugi::xml_node F = Child(Root, "fills").first_child(); F; F = F.next_sibling()) {
        if (!Is(F, "fill")) continue;
        const pugi::xml_node Pattern = Child(F, "patternFill");
        const pugi::xml_node Fg = Child(Pattern, "fgColor");
        const bool Solid = std::strcmp(Pattern.attribute("patternType").value(), "solid") == 0;
        // The foreground colour is what a solid pattern shows. Other patterns have no single
        // colour and become -1.
        FillBgr.push_back(Solid && Fg.attribute("rgb") ? ArgbToBgr(Fg.attribute("rgb").value()) : -1);
    }
    for (pugi::xml_node X = Child(Root, "cellXfs").first_child(); X; X = X.next_sibling()) {
        if (!Is(X, "xf")) continue;
        TXf Xf;
        Xf.NumFmt = X.attribute("numFmtId").as_int();
        Xf.Font = X.attribute("fontId").as_int();
        Xf.Fill = X.attribute("fillId").as_int();
        Xf.Border = X.attribute("borderId").as_int();
        const auto Custom = CustomDate.find(Xf.NumFmt);
        // A code in the file goes before the built-in meaning of its id.
        Xf.IsDate = Custom != CustomDate.end() ? Custom->second : BuiltInIsDate(Xf.NumFmt);
        Xfs.push_back(Xf);
        // Tested on each addition, so the list cannot grow far past the limit.
        if (Xfs.size() > size_t(MaxCellFormats))
            Damaged(QStringLiteral("more than %1 cell formats").arg(MaxCellFormats));
    }
    // Format 0 must exist: cells fall back to it, and DeriveXf clamps to the last format, which
    // needs at least one. The change is marked so that the part is written with it.
    if (Xfs.empty()) {
        pugi::xml_node CellXfs = Child(Doc.document_element(), "cellXfs");
        if (!CellXfs) CellXfs = InsertOrdered(Doc.document_element(), "cellXfs", StyleSheetOrder);
        CellXfs.append_child("xf").append_attribute("numFmtId") = 0;
        Xfs.push_back(TXf());
        Dirty = true;
    }
}

// The smallest set of styles a workbook needs: one font, the two fills that every workbook starts
// with, one border and one format. It goes through Load, so tree and lists are filled as for a
// file.
void TStyles::LoadDefault() {
    static const char Default[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
        "xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
    Load(QByteArray(Default));
}

std::string TStyles::Save() const {
    return ToStdString(Doc);
}

int TStyles::FillColor(int AXf) const {
    // Both steps are tested, the format and the fill it refers to, because the ids come from the
    // file unchecked. -1 means no colour known.
    if (AXf < 0 || AXf >= int(Xfs.size()) || Xfs[AXf].Fill < 0 || Xfs[AXf].Fill >= int(FillBgr.size()))
        return -1;
    return FillBgr[Xfs[AXf].Fill];
}
int TStyles::FontColor(int AXf) const {
    if (AXf < 0 || AXf >= int(Xfs.size()) || Xfs[AXf].Font < 0 || Xfs[AXf].Font >= int(FontBgr.size()))
        return -1;
    return FontBgr[Xfs[AXf].Font];
}

namespace {
// Counts only children of that name. The increment runs just for matches, so the comparison sees
// the 0-based position among them.
pugi::xml_node NthChild(pugi::xml_node AParent, const char* AName, int AIndex) {
    int I = 0;
    for (pugi::xml_node C = AParent.first_child(); C; C = C.next_sibling())
        if (Is(C, AName) && I++ == AIndex) return C;
    return {};
}
// Recounts instead of adding one, so that a wrong or missing count in the file is put right as
// well.
void SetCount(pugi::xml_node AList, const char* AChild) {
    int N = 0;
    for (pugi::xml_node C = AList.first_child(); C; C = C.next_sibling())
        N += Is(C, AChild);
    if (!AList.attribute("count")) AList.append_attribute("count");
    AList.attribute("count") = N;
}
// Sets the value in place when the attribute exists; appending it a second time would give
// malformed XML.
void SetAttr(pugi::xml_node ANode, const char* AName, const char* AValue) {
    if (!ANode.attribute(AName)) ANode.append_attribute(AName);
    ANode.attribute(AName) = AValue;
}
void SetAttr(pugi::xml_node ANode, const char* AName, int AValue) {
    if (!ANode.attribute(AName)) ANode.append_attribute(AName);
    ANode.attribute(AName) = AValue;
}
} // namespace

namespace {
// Appends a copy of format AXf with one property changed, to the tree and to Xfs together, and
// returns its index. The base itself is left alone because other cells use it.
int DeriveXf(TStyles& AStyles, int AXf, const char* AAttr, int AValue, const char* AApply) {
    pugi::xml_node CellXfs = Child(AStyles.Doc.document_element(), "cellXfs");
    // A format out of range is drawn to the nearest one that exists, here and for the list below,
    // so both copies start from the same base.
    const pugi::xml_node Base = NthChild(CellXfs, "xf", std::clamp(AXf, 0, int(AStyles.Xfs.size()) - 1));
    pugi::xml_node Copy = CellXfs.append_copy(Base);
    SetAttr(Copy, AAttr, AValue);
    // The apply mark states that the format uses this property itself.
    SetAttr(Copy, AApply, "1");
    SetCount(CellXfs, "xf");
    TStyles::TXf Xf = AStyles.Xfs[std::clamp(AXf, 0, int(AStyles.Xfs.size()) - 1)];
    if (std::strcmp(AAttr, "fillId") == 0)
        Xf.Fill = AValue;
    else if (std::strcmp(AAttr, "fontId") == 0)
        Xf.Font = AValue;
    else {
        Xf.NumFmt = AValue;
        // IsDate follows the new number format. AValue has to be a built-in id for that, since
        // custom codes are not looked up here.
        Xf.IsDate = BuiltInIsDate(AValue);
    }
    AStyles.Xfs.push_back(Xf);
    AStyles.Dirty = true;
    return int(AStyles.Xfs.size()) - 1;
}
} // namespace

int TStyles::WithDateFormat(int AXf) {
    // The bits from 40 up tell the kinds of change apart: 1 for a fill, 2 for a font, 3 for the
    // date format. A colour takes 24 bits, so the same colour as fill and as font gives two keys.
    const auto Key = std::make_pair(AXf, int64_t(3) << 40);
    if (auto It = Derived.find(Key); It != Derived.end()) return It->second;
    // Format 14 is the built-in short date. The result is remembered, so a column of a thousand
    // dates with the same base shares one new format.
    return Derived[Key] = DeriveXf(*this, AXf, "numFmtId", 14, "applyNumberFormat");
}

int TStyles::WithFill(int AXf, int ABgr) {
    // A format that already has the colour is returned as it is, and no copy is made.
    if (FillColor(AXf) == ABgr) return AXf;
    const auto Key = std::make_pair(AXf, (int64_t(1) << 40) | ABgr);
    if (auto It = Derived.find(Key); It != Derived.end()) return It->second;
    int Fill = -1;
    // The first two fills are reserved for no fill and the grey pattern, so the search for a
    // reusable fill starts at 2.
    for (int I = 2; I < int(FillBgr.size()); ++I)
        if (FillBgr[I] == ABgr) Fill = I;
    if (Fill < 0) {
        pugi::xml_node Root = Doc.document_element();
        pugi::xml_node Fills = Child(Root, "fills");
        if (!Fills) Fills = InsertOrdered(Root, "fills", StyleSheetOrder);
        pugi::xml_node Pattern = Fills.append_child("fill").append_child("patternFill");
        Pattern.append_attribute("patternType") = "solid";
        Pattern.append_child("fgColor").append_attribute("rgb") = BgrToArgb(ABgr).c_str();
        // In a solid pattern the foreground fills the cell; index 64 is the system colour usually
        // given as its background.
        Pattern.append_child("bgColor").append_attribute("indexed") = 64;
        SetCount(Fills, "fill");
        // The new fill is the last in both the tree and the list, so its position in the list is
        // the id to store.
        FillBgr.push_back(ABgr);
        Fill = int(FillBgr.size()) - 1;
    }
    return Derived[Key] = DeriveXf(*this, AXf, "fillId", Fill, "applyFill");
}

int TStyles::WithFont(int AXf, int ABgr) {
    if (FontColor(AXf) == ABgr) return AXf;
    const auto Key = std::make_pair(AXf, (int64_t(2) << 40) | ABgr);
    if (auto It = Derived.find(Key); It != Derived.end()) return It->second;
    pugi::xml_node Root = Doc.document_element();
    pugi::xml_node Fonts = Child(Root, "fonts");
    if (!Fonts) Fonts = InsertOrdered(Root, "fonts", StyleSheetOrder);
    // The base is the format's own font, so that size, name and weight stay and only the colour
    // changes. A fill has no such properties, which is why WithFill may share one by colour alone.
    const int BaseFont = AXf >= 0 && AXf < int(Xfs.size()) ? Xfs[AXf].Font : 0;
    pugi::xml_node Base = NthChild(Fonts, "font", BaseFont);
    pugi::xml_node Font = Base ? Fonts.append_copy(Base) : Fonts.append_child("font");
    // Old colours go first, as a theme colour left in place would stand beside the new one. The
    // schema fixes the order of a font's children, hence InsertOrdered.
    while (pugi::xml_node Old = Child(Font, "color"))
        Font.remove_child(Old);
    InsertOrdered(Font, "color", FontOrder).append_attribute("rgb") = BgrToArgb(ABgr).c_str();
    SetCount(Fonts, "font");
    FontBgr.push_back(ABgr);
    return Derived[Key] = DeriveXf(*this, AXf, "fontId", int(FontBgr.size()) - 1, "applyFont");
}

// Brings a format of another workbook here with the font, fill, border and number format it refers
// to, because those ids mean something else there. AXf must be a valid format of AFrom; it is not
// clamped.
int TStyles::CopyXfFrom(const TStyles& AFrom, int AXf) {
    const pugi::xml_node FromRoot = AFrom.Doc.document_element();
    pugi::xml_node Root = Doc.document_element();
    const TXf& Source = AFrom.Xfs[size_t(AXf)];
    // Appends a copy of one item to the list of the same name here, which is made when missing,
    // and counts the items to find the copy's position.
    auto CopyItem = [&](const char* AList, const char* AItem, int AIndex) {
        const pugi::xml_node Item = NthChild(Child(FromRoot, AList), AItem, AIndex);
        if (!Item) return 0;
        pugi::xml_node List = Child(Root, AList);
        if (!List) List = InsertOrdered(Root, AList, StyleSheetOrder);
        List.append_copy(Item);
        SetCount(List, AItem);
        int N = 0;
        for (pugi::xml_node C = List.first_child(); C; C = C.next_sibling())
            N += Is(C, AItem);
        return N - 1;
    };
    TXf Xf = Source;
    Xf.Font = CopyItem("fonts", "font", Source.Font);
    FontBgr.resize(size_t(Xf.Font) + 1, -1);
    FontBgr[size_t(Xf.Font)] = AFrom.FontColor(AXf);
    Xf.Fill = CopyItem("fills", "fill", Source.Fill);
    FillBgr.resize(size_t(Xf.Fill) + 1, -1);
    FillBgr[size_t(Xf.Fill)] = AFrom.FillColor(AXf);
    Xf.Border = CopyItem("borders", "border", Source.Border);
    // Ids below 164 are built in and mean the same in each workbook. From 164 on they belong to
    // the file, so the code behind the id is looked up and matched.
    if (Source.NumFmt >= 164) {
        const QString Code = [&] {
            for (pugi::xml_node N = Child(Child(FromRoot, "numFmts"), "numFmt"); N; N = N.next_sibling())
                if (N.attribute("numFmtId").as_int() == Source.NumFmt) return Attr(N, "formatCode");
            return QStringLiteral("General");
        }();
        pugi::xml_node Formats = Child(Root, "numFmts");
        if (!Formats) Formats = InsertOrdered(Root, "numFmts", StyleSheetOrder);
        // A format with the same code is used again under its id here. Otherwise the next free id
        // is taken: with 164 and 170 in use it is 171, and with none it is 164.
        int Id = 0, Max = 163;
        for (pugi::xml_node N = Formats.first_child(); N; N = N.next_sibling()) {
            Max = std::max(Max, N.attribute("numFmtId").as_int());
            if (Attr(N, "formatCode") == Code) Id = N.attribute("numFmtId").as_int();
        }
        if (!Id) {
            Id = Max + 1;
            pugi::xml_node N = Formats.append_child("numFmt");
            N.append_attribute("numFmtId") = Id;
            N.append_attribute("formatCode") = Utf8(Code).c_str();
            SetCount(Formats, "numFmt");
        }
        Xf.NumFmt = Id;
    }
    pugi::xml_node CellXfs = Child(Root, "cellXfs");
    // The copy keeps alignment and protection from the source; the attributes that hold ids are
    // replaced one by one below.
    pugi::xml_node Copy = CellXfs.append_copy(NthChild(Child(FromRoot, "cellXfs"), "xf", AXf));
    SetAttr(Copy, "numFmtId", Xf.NumFmt);
    SetAttr(Copy, "fontId", Xf.Font);
    SetAttr(Copy, "fillId", Xf.Fill);
    SetAttr(Copy, "borderId", Xf.Border);
    // The named cell style behind the source format does not come along, so the copy is put under
    // the first one.
    SetAttr(Copy, "xfId", 0);
    SetCount(CellXfs, "xf");
    Xfs.push_back(Xf);
    Dirty = true;
    return int(Xfs.size()) - 1;
}

// ---------------------------------------------------------------- package

void LoadPackage(const QByteArray& AZip, TWorkbookData& AData) {
    try {
        AData.Parts = ReadZipDirectory(AZip);
        // Set before the first LoadPart, because InflatePart reads from it. It is kept as long as
        // the workbook, for saving unchanged parts.
        AData.SourceZip = AZip;
        const TPart* Types = LoadPart(AData, QStringLiteral("[Content_Types].xml"));
        if (!Types) Damaged(QStringLiteral("no content types"));
        AData.ContentTypesXml = Types->Data.toStdString();
        const TPart* RootRels = LoadPart(AData, QStringLiteral("_rels/.rels"));
        // The usual name serves when the package has no root relationships or they name no
        // document.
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

        for (const TRel& R : Rels) {
            if (R.Type == QLatin1String(RelStrings))
                AData.SharedStringsPart = ResolveTarget(AData.WorkbookPart, R.Target);
            else if (R.Type == QLatin1String(RelStyles))
                AData.StylesPart = ResolveTarget(AData.WorkbookPart, R.Target);
        }
        // The strings must come before the sheets, as AddCell checks indexes against their count.
        // A name without a part is cleared, so that SavePackage knows it has to make one.
        if (TPart* Strings = LoadPart(AData, AData.SharedStringsPart))
            LoadSharedStrings(AData, TakePart(*Strings));
        else
            AData.SharedStringsPart.clear();
        if (TPart* Styles = LoadPart(AData, AData.StylesPart))
            AData.Styles.Load(TakePart(*Styles));
        else {
            AData.StylesPart.clear();
            // Without a styles part the built-in one is used. StylesPart stays empty, and the part
            // is written only once a format has been added.
            AData.Styles.LoadDefault();
        }

        pugi::xml_document Doc;
        ParseXml(Doc, AData.WorkbookXml.data(), AData.WorkbookXml.size(), QStringLiteral("workbook part"));
        AData.Date1904 = Child(Doc.document_element(), "workbookPr").attribute("date1904").as_bool();
        int Index = 0;
        for (pugi::xml_node S = Child(Child(Doc.document_element(), "sheets"), "sheet"); S;
             S = S.next_sibling()) {
            if (!Is(S, "sheet")) continue;
            auto Sheet = std::make_shared<TSheetData>();
            Sheet->Name = Attr(S, "name");
            Sheet->State = Attr(S, "state");
            Sheet->SheetId = S.attribute("sheetId").as_int();
            Sheet->RelId = Text(RelIdAttribute(S).value());
            // Counts each sheet entry, also those skipped below, because names local to a sheet
            // refer to its position in the full list.
            Sheet->OrigIndex = Index++;
            const auto Rel =
                std::find_if(Rels.begin(), Rels.end(), [&](const TRel& R) { return R.Id == Sheet->RelId; });
            // Without its relationship a sheet's part cannot be found, and dropping the sheet
            // silently would lose it at the next save.
            if (Rel == Rels.end()) Damaged(QStringLiteral("sheet %1 has no part").arg(Sheet->Name));
            Sheet->PartName = ResolveTarget(AData.WorkbookPart, Rel->Target);
            if (Rel->Type != QLatin1String(RelWorksheet)) {
                // A chart sheet or a macro sheet: not readable here, kept as it is.
                continue;
            }
            LoadSheet(AData, *Sheet);
            AData.Sheets.push_back(Sheet);
        }
        // A workbook with nothing but chart sheets ends here too.
        if (AData.Sheets.empty()) Damaged(QStringLiteral("no worksheet"));
        // Formulas find a table by its name without regard to case and sheet, so a name may occur
        // once in the whole workbook. The test on the pointers keeps a table from matching itself.
        for (const auto& Sheet : AData.Sheets)
            for (const auto& Table : Sheet->Tables)
                for (const auto& Other : AData.Sheets)
                    for (const auto& T : Other->Tables)
                        if (T != Table && QString::compare(T->Name, Table->Name, Qt::CaseInsensitive) == 0)
                            Damaged(QStringLiteral("two tables named %1").arg(Table->Name));
    } catch (const TDamaged& E) {
        throw EExcelDamagedFile(QStringLiteral("damaged file: %1: %2").arg(AData.FullName, E.Reason));
    } catch (const std::bad_alloc&) {
        // Running out of memory while reading is reported as a fault of this file, so callers need
        // to handle one exception type.
        throw EExcelDamagedFile(QStringLiteral("damaged file: %1: too large").arg(AData.FullName));
    }
}

// Contains no strings or styles part. LoadPackage takes the default styles for such a package, and
// SavePackage adds either part when it is first needed.
QByteArray NewWorkbookPackage() {
    TZipWriter Zip;
    static const char Types[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "</Types>";
    static const char RootRels[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/>"
        "</Relationships>";
    static const char Book[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView/></bookViews>"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr "
        "calcId=\"191029\"/></workbook>";
    static const char BookRels[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "</Relationships>";
    static const char Sheet[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheetData/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
        "footer=\"0.3\"/></worksheet>";
    // The size without the closing zero of the literal, which must not end up in the part.
    Zip.Add(QStringLiteral("[Content_Types].xml"), Types, sizeof Types - 1);
    Zip.Add(QStringLiteral("_rels/.rels"), RootRels, sizeof RootRels - 1);
    Zip.Add(QStringLiteral("xl/workbook.xml"), Book, sizeof Book - 1);
    Zip.Add(QStringLiteral("xl/_rels/workbook.xml.rels"), BookRels, sizeof BookRels - 1);
    Zip.Add(QStringLiteral("xl/worksheets/sheet1.xml"), Sheet, sizeof Sheet - 1);
    return Zip.Finish();
}

// ---------------------------------------------------------------- saving

namespace {

// Writes the content of the sheetData element from the model, in the order in which rows and cells
// are held. The file needs them ascending, so the model must be sorted.
void AppendSheetData(const TWorkbookData& AData, const TSheetData& ASheet, std::string& AOut) {
    for (const TRowData& Row : ASheet.Rows) {
        if (Row.Cells.empty() && !Row.HasAttributes()) continue;
        AOut += "<row r=\"";
        AppendInt(AOut, Row.Row);
        AOut += '"';
        // A row style needs the customFormat mark beside it; StartRow ignores one without.
        if (Row.Style >= 0) {
            AOut += " s=\"";
            AppendInt(AOut, Row.Style);
            AOut += "\" customFormat=\"1\"";
        }
        if (Row.Height >= 0) {
            AOut += " ht=\"";
            AppendNumber(AOut, Row.Height);
            AOut += '"';
            if (Row.CustomHeight) AOut += " customHeight=\"1\"";
        }
        if (Row.Hidden) AOut += " hidden=\"1\"";
        if (Row.OutlineLevel) {
            AOut += " outlineLevel=\"";
            AppendInt(AOut, Row.OutlineLevel);
            AOut += '"';
        }
        if (Row.Cells.empty()) {
            AOut += "/>";
            continue;
        }
        AOut += '>';
        for (const TCell& Cell : Row.Cells) {
            AOut += "<c r=\"";
            AppendRef(AOut, Row.Row, Cell.Col);
            AOut += '"';
            // Format 0 is the default and is not written, which saves space in each plain cell.
            if (Cell.Style > 0) {
                AOut += " s=\"";
                AppendInt(AOut, Cell.Style);
                AOut += '"';
            }
            const TFormulaData* Formula =
                Cell.Formula >= 0 ? &ASheet.Formulas[size_t(Cell.Formula)] : nullptr;
            switch (Cell.Kind) {
            case ckString:
                // The result of a formula is written into the cell as text, other texts as an
                // index into the shared strings. The value further down must make the same choice.
                AOut += Formula ? " t=\"str\"" : " t=\"s\"";
                break;
            case ckBool:
                AOut += " t=\"b\"";
                break;
            case ckError:
                AOut += " t=\"e\"";
                break;
            default:
                break;
            }
            // A cell that holds just a format ends here. One with a formula but no value goes on,
            // and gets its formula without a value element.
            if (Cell.Kind == ckEmpty && !Formula) {
                AOut += "/>";
                continue;
            }
            AOut += '>';
            if (Formula) {
                AOut += "<f";
                // The type, range and number of a shared or array formula are repeated as they
                // were read. A formula without a type has none of them.
                if (!Formula->Type.isEmpty()) {
                    AOut += " t=\"" + XmlEscape(Formula->Type, true) + "\"";
                    if (!Formula->Ref.isEmpty()) AOut += " ref=\"" + XmlEscape(Formula->Ref, true) + "\"";
                    if (Formula->Si >= 0) {
                        AOut += " si=\"";
                        AppendInt(AOut, Formula->Si);
                        AOut += '"';
                    }
                }
                if (Formula->Text.isEmpty())
                    AOut += "/>";
                else {
                    AOut += '>';
                    AppendXmlEscaped(AOut, Formula->Text, false);
                    AOut += "</f>";
                }
            }
            switch (Cell.Kind) {
            case ckNumber:
                AOut += "<v>";
                AppendNumber(AOut, Cell.Num);
                AOut += "</v>";
                break;
            case ckBool:
                AOut += Cell.Num != 0 ? "<v>1</v>" : "<v>0</v>";
                break;
            case ckString:
                AOut += "<v>";
                if (Formula)
                    AppendXmlEscaped(AOut, AData.Strings[size_t(Cell.Str)], false);
                else
                    AppendInt(AOut, Cell.Str);
                AOut += "</v>";
                break;
            case ckError:
                AOut += "<v>";
                AppendXmlEscaped(AOut, AData.Strings[size_t(Cell.Str)], false);
                AOut += "</v>";
                break;
            case ckEmpty:
                break;
            }
            AOut += "</c>";
        }
        AOut += "</row>";
    }
}

// Collects what a save changes before the zip is written. A part of the package in neither
// Replaced nor Removed is copied as stored.
struct TSaveState {
    std::map<QString, std::string> Replaced; // part name -> new content
    std::set<QString> Removed;
    std::vector<QString> Added;          // in Replaced too; parts new to the package
    std::map<QString, QString> NewTypes; // part -> content type for new parts
    void Put(const TWorkbookData& AData, const QString& AName, std::string AContent, const char* AType) {
        // A part counts as added only the first time and only when the package as read has none of
        // that name. Putting it again replaces the content without listing it twice.
        if (!AData.FindPart(AName) && !Replaced.count(AName)) {
            Added.push_back(AName);
            if (AType) NewTypes[AName] = QString::fromLatin1(AType);
        }
        // The latest decision wins: content put for a name cancels its earlier removal.
        Removed.erase(AName);
        Replaced[AName] = std::move(AContent);
    }
};

// Builds the table part from the model. SavePackage calls it for changed tables and for those
// without a part in the package.
std::string TableXml(const TTableData& ATable) {
    std::string Out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<table xmlns=\"";
    Out += NsMain;
    // A table without rows keeps one empty row in the file, as spreadsheet programs want it.
    TRect Whole = ATable.Ref;
    // With a header and no body, "A1:C1" is written as "A1:C2". The model's own range is left
    // alone, since only the local copy is widened.
    if (ATable.BodyRows() <= 0) Whole.R2 = Whole.R1 + ATable.HeaderRowCount + ATable.TotalsRowCount;
    const std::string Ref = Utf8(RectAddress(Whole));
    Out += "\" id=\"" + std::to_string(ATable.Id) + "\" name=\"" + XmlEscape(ATable.Name, true) +
           "\" displayName=\"" + XmlEscape(ATable.Name, true) + "\" ref=\"" + Ref + "\"";
    if (ATable.HeaderRowCount != 1)
        Out += " headerRowCount=\"" + std::to_string(ATable.HeaderRowCount) + "\"";
    if (ATable.TotalsRowCount > 0)
        Out += " totalsRowCount=\"" + std::to_string(ATable.TotalsRowCount) + "\"";
    else
        Out += " totalsRowShown=\"0\"";
    Out += ">";
    if (ATable.AutoFilter && ATable.HeaderRowCount > 0) {
        TRect Filter = Whole;
        // The filter covers the header and the body; a totals row below them must not be filtered
        // away.
        Filter.R2 -= ATable.TotalsRowCount;
        Out += "<autoFilter ref=\"" + Utf8(RectAddress(Filter)) + "\"/>";
    }
    Out += "<tableColumns count=\"" + std::to_string(ATable.Columns.size()) + "\">";
    for (const TTableColumn& C : ATable.Columns) {
        Out += "<tableColumn id=\"" + std::to_string(C.Id) + "\" name=\"" + XmlEscape(C.Name, true) + "\"" +
               Utf8(C.ExtraAttributes);
        if (C.CalculatedFormula.isEmpty())
            Out += "/>";
        else
            Out += "><calculatedColumnFormula>" + XmlEscape(C.CalculatedFormula, false) +
                   "</calculatedColumnFormula></tableColumn>";
    }
    Out += "</tableColumns>";
    Out += ATable.StyleInfoXml.empty()
               ? std::string(
                     "<tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" showLastColumn=\"0\" "
                     "showRowStripes=\"1\" showColumnStripes=\"0\"/>")
               : ATable.StyleInfoXml;
    Out += "</table>";
    return Out;
}

// Finds the lowest free number for a part name. Besides the package it looks at names given out in
// this save and at names held by sheets and tables whose content has not been put yet.
QString FreePartName(const TWorkbookData& AData, const TSaveState& AState, const QString& APattern) {
    for (int N = 1;; ++N) {
        const QString Name = APattern.arg(N);
        if ((!AData.FindPart(Name) || AState.Removed.count(Name)) && !AState.Replaced.count(Name)) {
            bool Used = false;
            for (const auto& S : AData.Sheets) {
                Used = Used || S->PartName == Name;
                for (const auto& T : S->Tables)
                    Used = Used || T->PartName == Name;
            }
            if (!Used) return Name;
        }
    }
}

// Fills the shell from LoadSheet with the elements built from the model and puts the sheet and its
// relationships into AState. It also gives new tables their part name, so it must run before the
// tables are written.
void SaveSheet(TWorkbookData& AData, TSheetData& ASheet, TSaveState& AState) {
    pugi::xml_document Doc;
    if (!Doc.load_buffer(ASheet.Shell.data(), ASheet.Shell.size(), ParseFlags))
        throw EExcelError(QStringLiteral("sheet %1 cannot be written").arg(ASheet.Name));
    pugi::xml_node Root = Doc.document_element();
    // The prefix of the relationships namespace on the root, declared when missing.
    std::string RelPrefix;
    // The prefix is found by the namespace it stands for, not by its usual name, since the ids
    // written below have to belong to that namespace.
    for (pugi::xml_attribute A = Root.first_attribute(); A; A = A.next_attribute())
        if (std::strcmp(A.value(), NsRel) == 0 && std::strncmp(A.name(), "xmlns:", 6) == 0)
            RelPrefix = A.name() + 6;
    if (RelPrefix.empty()) {
        RelPrefix = "r";
        // A prefix "r" that stands for something else is left alone and a longer one is tried:
        // "rr", then "rrr".
        while (Root.attribute(("xmlns:" + RelPrefix).c_str()))
            RelPrefix += "r";
        Root.append_attribute(("xmlns:" + RelPrefix).c_str()) = NsRel;
    }
    const std::string RelId = RelPrefix + ":id";
    // The engine writes its elements without a prefix: a sheet written with prefixes
    // gets the main namespace as default, which leaves its own elements as they were.
    if (std::strchr(Root.name(), ':') && !Root.attribute("xmlns")) Root.append_attribute("xmlns") = NsMain;

    std::vector<TRel> Rels;
    // Relationships of links and tables are made anew. The others keep their ids, because elements
    // in the shell, such as a drawing, still refer to them.
    for (const TRel& R : ReadRels(ASheet.RelsXml))
        if (R.Type != QLatin1String(RelHyperlink) && R.Type != QLatin1String(RelTable)) Rels.push_back(R);
    int Counter = 0;

    TRect Used;
    // The shell has none of the elements inserted here, as LoadSheet took them out, so each is
    // added once and at its place in the schema.
    pugi::xml_node Dimension = InsertOrdered(Root, "dimension", WorksheetOrder);
    Dimension.append_attribute("ref") = ASheet.UsedRect(Used) ? Utf8(RectAddress(Used)).c_str() : "A1";

    if (!ASheet.Cols.empty()) {
        pugi::xml_node Cols = InsertOrdered(Root, "cols", WorksheetOrder);
        for (const TColumnInfo& Info : ASheet.Cols) {
            pugi::xml_node Col = Cols.append_child("col");
            Col.append_attribute("min") = Info.Min;
            Col.append_attribute("max") = Info.Max;
            // A column entry gets a width even when the file gave none; the sheet's default stands
            // in.
            Col.append_attribute("width") = Info.Width >= 0 ? Info.Width : ASheet.DefaultColWidth;
            if (Info.Style >= 0) Col.append_attribute("style") = Info.Style;
            if (Info.Hidden) Col.append_attribute("hidden") = 1;
            if (Info.BestFit) Col.append_attribute("bestFit") = 1;
            if (Info.CustomWidth || Info.Width >= 0) Col.append_attribute("customWidth") = 1;
            if (Info.OutlineLevel) Col.append_attribute("outlineLevel") = Info.OutlineLevel;
        }
    }
    if (!ASheet.Merges.empty()) {
        pugi::xml_node Merges = InsertOrdered(Root, "mergeCells", WorksheetOrder);
        Merges.append_attribute("count") = int(ASheet.Merges.size());
        for (const TRect& M : ASheet.Merges)
            Merges.append_child("mergeCell").append_attribute("ref") = Utf8(RectAddress(M)).c_str();
    }
    if (!ASheet.Links.empty()) {
        pugi::xml_node Links = InsertOrdered(Root, "hyperlinks", WorksheetOrder);
        for (const THyperlinkData& L : ASheet.Links) {
            pugi::xml_node H = Links.append_child("hyperlink");
            H.append_attribute("ref") = Utf8(RectAddress(L.Ref)).c_str();
            if (!L.Address.isEmpty()) {
                // Each link gets a relationship of its own. It is added to Rels at once, so the
                // next id is compared with it too.
                const QString Id = UniqueRelId(Rels, Counter);
                Rels.push_back({Id, QString::fromLatin1(RelHyperlink), L.Address, true});
                H.append_attribute(RelId.c_str()) = Utf8(Id).c_str();
            }
            if (!L.SubAddress.isEmpty()) H.append_attribute("location") = Utf8(L.SubAddress).c_str();
            if (!L.Tooltip.isEmpty()) H.append_attribute("tooltip") = Utf8(L.Tooltip).c_str();
            if (!L.Display.isEmpty()) H.append_attribute("display") = Utf8(L.Display).c_str();
        }
    }
    if (!ASheet.Tables.empty()) {
        pugi::xml_node Parts = InsertOrdered(Root, "tableParts", WorksheetOrder);
        Parts.append_attribute("count") = int(ASheet.Tables.size());
        for (const auto& Table : ASheet.Tables) {
            // The name is stored in the table itself. The next table then sees it as used, and
            // SavePackage writes the part under it.
            if (Table->PartName.isEmpty())
                Table->PartName = FreePartName(AData, AState, QStringLiteral("xl/tables/table%1.xml"));
            const QString Id = UniqueRelId(Rels, Counter);
            Rels.push_back(
                {Id, QString::fromLatin1(RelTable), RelativeTarget(ASheet.PartName, Table->PartName), false});
            Parts.append_child("tablePart").append_attribute(RelId.c_str()) = Utf8(Id).c_str();
        }
    }
    pugi::xml_node SheetData = Child(Root, "sheetData");
    // A marker stands in for the cells, so that they are written straight as text and need no node
    // each. It holds no character that is escaped, so it is found unchanged in the output.
    SheetData.append_child(pugi::node_pcdata).set_value(Marker_);
    std::string Shell = ToStdString(Doc);
    const size_t Marker = Shell.rfind(Marker_);
    std::string Out;
    size_t Cells = 0;
    for (const TRowData& Row : ASheet.Rows)
        Cells += Row.Cells.size();
    // A rough guess of 24 bytes a row and 40 a cell avoids copying the growing text again and
    // again; it need not be exact.
    Out.reserve(ASheet.Rows.size() * 24 + Cells * 40 + Shell.size());
    Out.append(Shell, 0, Marker);
    AppendSheetData(AData, ASheet, Out);
    Out.append(Shell, Marker + std::strlen(Marker_), std::string::npos);
    AState.Put(AData, ASheet.PartName, std::move(Out), CtWorksheet);

    const QString RelsName = RelsPartOf(ASheet.PartName);
    // When the last relationship is gone its part is removed as well, instead of leaving the old
    // one with links that no longer exist.
    if (Rels.empty()) {
        if (AData.FindPart(RelsName)) AState.Removed.insert(RelsName);
        AState.Replaced.erase(RelsName);
    } else
        AState.Put(AData, RelsName, WriteRels(Rels), nullptr);
}

// Adds the new texts behind the items of the part as read, which stay as they were, with their
// rich text. Old items are not removed even when unused, because copied sheets still count on
// their numbers.
void SaveStrings(TWorkbookData& AData, TSaveState& AState) {
    pugi::xml_document Doc;
    const TPart* Part = AData.FindPart(AData.SharedStringsPart);
    if (Part) {
        const QByteArray Xml = PartBytes(AData, *Part);
        if (!Doc.load_buffer(Xml.constData(), size_t(Xml.size()), ParseFlags))
            throw EExcelError(QStringLiteral("shared strings cannot be written"));
    } else {
        // Stored in the model, so that SavePackage makes the relationship and the content type for
        // it.
        AData.SharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
        Doc.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
        Doc.first_child().append_attribute("encoding") = "UTF-8";
        Doc.first_child().append_attribute("standalone") = "yes";
        Doc.append_child("sst").append_attribute("xmlns") = NsMain;
    }
    pugi::xml_node Root = Doc.document_element();
    std::string Tail;
    // Starts at the first text the file did not have. With 100 read and 103 in the pool, the items
    // 100 to 102 are added, and their places match the indexes in the cells.
    for (size_t I = size_t(AData.OriginalStringCount); I < AData.Strings.size(); ++I) {
        const QString& S = AData.Strings[I];
        Tail += "<si><t";
        // Without this attribute a program may drop the spaces at either end of the text.
        if (!S.isEmpty() && (S.front().isSpace() || S.back().isSpace())) Tail += " xml:space=\"preserve\"";
        Tail += ">";
        // Protected before escaping: the first step guards underscores the text really has, the
        // second may add escapes for control characters, which must stay readable as such.
        AppendXmlEscaped(Tail, ProtectEscapes(S), false);
        Tail += "</t></si>";
    }
    SetAttr(Root, "count", int(AData.Strings.size()));
    SetAttr(Root, "uniqueCount", int(AData.Strings.size()));
    if (!Root.first_child()) Root.append_child(pugi::node_pcdata);
    Root.append_child(pugi::node_pcdata).set_value(Marker_);
    std::string Text = ToStdString(Doc);
    const size_t Marker = Text.rfind(Marker_);
    Text.replace(Marker, std::strlen(Marker_), Tail);
    AState.Put(AData, AData.SharedStringsPart, std::move(Text), CtStrings);
}

} // namespace

// Decides in turn on sheets, tables, strings, styles, relationships, the workbook part and content
// types, and only then writes the zip. Each step records its work in State, and the later ones
// depend on what is recorded.
QByteArray SavePackage(TWorkbookData& AData) {
    // Goes first because it may change cells, texts and formulas, which the steps below then
    // write.
    for (const auto& Sheet : AData.Sheets)
        if (Sheet->Dirty) FixTableHeaders(AData, *Sheet);
    TSaveState State;
    bool AnySheetRewritten = false;
    for (const auto& Sheet : AData.Sheets)
        AnySheetRewritten = AnySheetRewritten || Sheet->Dirty;
    bool StructureChanged = AData.WorkbookDirty;

    // Sheets go before tables, as SaveSheet names the new table parts.
    for (const auto& Sheet : AData.Sheets)
        if (Sheet->Dirty) SaveSheet(AData, *Sheet, State);
    for (const auto& Sheet : AData.Sheets)
        for (const auto& Table : Sheet->Tables)
            if (Table->Dirty || !AData.FindPart(Table->PartName))
                State.Put(AData, Table->PartName, TableXml(*Table), CtTable);

    bool NeedStrings = false;
    // New texts matter only when a sheet is rewritten. Texts that loading added for inline strings
    // do not count for an unchanged sheet, whose stored part still has them inline.
    if (int(AData.Strings.size()) > AData.OriginalStringCount && AnySheetRewritten) NeedStrings = true;
    if (NeedStrings) {
        const bool Created = AData.SharedStringsPart.isEmpty();
        SaveStrings(AData, State);
        StructureChanged = StructureChanged || Created;
    }
    if (AData.Styles.Dirty) {
        if (AData.StylesPart.isEmpty()) {
            AData.StylesPart = QStringLiteral("xl/styles.xml");
            StructureChanged = true;
        }
        State.Put(AData, AData.StylesPart, AData.Styles.Save(), CtStyles);
    }

    // Parts of sheets and tables that are gone.
    std::set<QString> Live;
    for (const auto& Sheet : AData.Sheets) {
        Live.insert(Sheet->PartName);
        for (const auto& Table : Sheet->Tables)
            Live.insert(Table->PartName);
    }
    std::vector<TRel> BookRels = ReadRels(AData.WorkbookRelsXml);
    std::vector<TRel> KeptRels;
    QString CalcChain;
    for (const TRel& R : BookRels) {
        const QString Target = ResolveTarget(AData.WorkbookPart, R.Target);
        if (R.Type == QLatin1String(RelWorksheet) && !Live.count(Target)) {
            // A sheet may still hold this relationship's id although its part has another name.
            // The relationship is then kept here, and the loop over the sheets further down
            // settles it.
            bool Remains = false;
            for (const auto& S : AData.Sheets)
                Remains = Remains || S->RelId == R.Id;
            if (!Remains) {
                State.Removed.insert(Target);
                State.Removed.insert(RelsPartOf(Target));
                StructureChanged = true;
                continue;
            }
        }
        // The chain lists the cells with formulas in the order of calculation. After a sheet is
        // rewritten it may name cells without one, so it is dropped, and spreadsheet programs
        // build it again.
        if (R.Type == QLatin1String(RelCalcChain) && AnySheetRewritten) {
            State.Removed.insert(Target);
            StructureChanged = true;
            continue;
        }
        KeptRels.push_back(R);
    }
    for (const TPart& Part : AData.Parts)
        if (Part.Name.startsWith(QLatin1String("xl/tables/")) && Part.Name.endsWith(QLatin1String(".xml")) &&
            !Live.count(Part.Name) && !Part.Name.contains(QLatin1String("_rels"))) {
            State.Removed.insert(Part.Name);
            StructureChanged = true;
        }

    int Counter = 0;
    // Adds a relationship only when none of that type leads to the part. Targets are compared
    // after resolving, as the same part can be written in several ways.
    auto EnsureRel = [&](const QString& AType, const QString& ATarget) {
        for (const TRel& R : KeptRels)
            if (R.Type == AType && ResolveTarget(AData.WorkbookPart, R.Target) == ATarget) return;
        KeptRels.push_back(
            {UniqueRelId(KeptRels, Counter), AType, RelativeTarget(AData.WorkbookPart, ATarget), false});
        StructureChanged = true;
    };
    // Every sheet has its relationship: new sheets (and those an earlier save of this
    // workbook added, which the relationships as read do not know) get one.
    for (const auto& Sheet : AData.Sheets) {
        const auto Rel = std::find_if(KeptRels.begin(), KeptRels.end(),
                                      [&](const TRel& R) { return R.Id == Sheet->RelId; });
        if (Rel != KeptRels.end() && Rel->Type == QLatin1String(RelWorksheet) &&
            ResolveTarget(AData.WorkbookPart, Rel->Target) == Sheet->PartName)
            continue;
        // The sheet keeps its id when no other relationship has it, and gets a new one when it has
        // none or the id is taken. The sheet list below uses the result, so this must come first.
        if (Sheet->RelId.isEmpty() || Rel != KeptRels.end()) Sheet->RelId = UniqueRelId(KeptRels, Counter);
        KeptRels.push_back({Sheet->RelId, QString::fromLatin1(RelWorksheet),
                            RelativeTarget(AData.WorkbookPart, Sheet->PartName), false});
        StructureChanged = true;
    }
    if (!AData.SharedStringsPart.isEmpty())
        EnsureRel(QString::fromLatin1(RelStrings), AData.SharedStringsPart);
    if (!AData.StylesPart.isEmpty()) EnsureRel(QString::fromLatin1(RelStyles), AData.StylesPart);

    // The workbook part: sheet list, and full calculation on load when formulas changed.
    const bool MarkCalc = AData.HasFormulas && AnySheetRewritten;
    if (StructureChanged || MarkCalc) {
        pugi::xml_document Doc;
        Doc.load_buffer(AData.WorkbookXml.data(), AData.WorkbookXml.size(), ParseFlags);
        pugi::xml_node Root = Doc.document_element();
        // Unlike a sheet, the workbook part falls back to the usual prefix, which is declared next
        // when the root does not have it.
        std::string RelPrefix = "r";
        for (pugi::xml_attribute A = Root.first_attribute(); A; A = A.next_attribute())
            if (std::strcmp(A.value(), NsRel) == 0 && std::strncmp(A.name(), "xmlns:", 6) == 0)
                RelPrefix = A.name() + 6;
        if (!Root.attribute(("xmlns:" + RelPrefix).c_str()))
            Root.append_attribute(("xmlns:" + RelPrefix).c_str()) = NsRel;
        pugi::xml_node Sheets = Child(Root, "sheets");
        if (!Sheets) Sheets = InsertOrdered(Root, "sheets", WorkbookOrder);
        // Keep entries of sheets the engine does not read (chart sheets) in place at the end.
        std::vector<pugi::xml_node> Foreign;
        for (pugi::xml_node S = Sheets.first_child(); S; S = S.next_sibling()) {
            const QString Id = Text(RelIdAttribute(S).value());
            bool Ours = false;
            // Looked up in the relationships as read and not in the kept ones. The entry of a
            // deleted worksheet is thus still known as ours and is dropped, instead of being kept
            // as a foreign one.
            for (const TRel& R : BookRels)
                Ours = Ours || (R.Id == Id && R.Type == QLatin1String(RelWorksheet));
            if (!Ours) Foreign.push_back(S);
        }
        std::vector<int> NewIndexOf; // old position -> new position
        int OldCount = 0;
        for (pugi::xml_node S = Sheets.first_child(); S; S = S.next_sibling())
            ++OldCount;
        // Filled with -1 for gone; a sheet that is still there puts its new position at its old
        // one.
        NewIndexOf.assign(size_t(OldCount), -1);
        // The entries are copied to a document of their own, because removing them from the list
        // destroys the nodes that Foreign points to.
        pugi::xml_document Keep;
        pugi::xml_node KeepRoot = Keep.append_child("k");
        for (const pugi::xml_node& F : Foreign)
            KeepRoot.append_copy(F);
        while (Sheets.first_child())
            Sheets.remove_child(Sheets.first_child());
        // The largest id in use, foreign sheets included, so that a new sheet does not get one
        // that a chart sheet has.
        int MaxId = 0;
        for (const auto& S : AData.Sheets)
            MaxId = std::max(MaxId, S->SheetId);
        for (pugi::xml_node F = KeepRoot.first_child(); F; F = F.next_sibling())
            MaxId = std::max(MaxId, F.attribute("sheetId").as_int());
        int Position = 0;
        for (const auto& S : AData.Sheets) {
            if (S->SheetId <= 0) S->SheetId = ++MaxId;
            pugi::xml_node N = Sheets.append_child("sheet");
            N.append_attribute("name") = Utf8(S->Name).c_str();
            N.append_attribute("sheetId") = S->SheetId;
            if (!S->State.isEmpty()) N.append_attribute("state") = Utf8(S->State).c_str();
            N.append_attribute((RelPrefix + ":id").c_str()) = Utf8(S->RelId).c_str();
            // If the second of three worksheets is deleted, the list becomes 0, -1, 1. New sheets
            // have no old position and leave no trace in it.
            if (S->OrigIndex >= 0 && S->OrigIndex < OldCount) NewIndexOf[size_t(S->OrigIndex)] = Position;
            ++Position;
        }
        for (pugi::xml_node F = KeepRoot.first_child(); F; F = F.next_sibling())
            Sheets.append_copy(F);
        // Names local to a sheet follow their sheet, and go with it.
        if (pugi::xml_node Names = Child(Root, "definedNames")) {
            for (pugi::xml_node N = Names.first_child(); N;) {
                // Taken before the node may be removed, as a removed node has no next sibling to
                // ask for.
                pugi::xml_node Next = N.next_sibling();
                if (pugi::xml_attribute Local = N.attribute("localSheetId")) {
                    const int Old = Local.as_int(-1);
                    // With the list 0, -1, 1 a name local to sheet 2 moves to sheet 1, and one
                    // local to sheet 1 is removed with it. Kept unchanged, it would apply to the
                    // wrong sheet.
                    const int New = Old >= 0 && Old < OldCount ? NewIndexOf[size_t(Old)] : -1;
                    if (New < 0)
                        Names.remove_child(N);
                    else
                        Local = New;
                }
                N = Next;
            }
            if (!Names.first_child()) Root.remove_child(Names);
        }
        // The active and first tabs must name a sheet that is still there, and is visible.
        for (pugi::xml_node View = Child(Child(Root, "bookViews"), "workbookView"); View;
             View = View.next_sibling()) {
            const int Count = int(AData.Sheets.size());
            for (const char* Name : {"activeTab", "firstSheet"})
                if (pugi::xml_attribute A = View.attribute(Name)) {
                    // Drawn into the range first: tab 5 of three sheets becomes 2. If that one is
                    // hidden the search goes on to (2 + 1) % 3 = 0, and it ends after one round
                    // even when no sheet is visible.
                    int Tab = std::clamp(A.as_int(), 0, std::max(0, Count - 1));
                    for (int K = 0; K < Count && !AData.Sheets[size_t(Tab)]->State.isEmpty() &&
                                    AData.Sheets[size_t(Tab)]->State != QLatin1String("visible");
                         ++K)
                        Tab = (Tab + 1) % Count;
                    A = Tab;
                }
        }
        if (MarkCalc) {
            pugi::xml_node Calc = Child(Root, "calcPr");
            if (!Calc) Calc = InsertOrdered(Root, "calcPr", WorkbookOrder);
            // Asks the program that opens the file to compute the formulas itself, as the results
            // written here depend on the calculation chain no longer being there.
            SetAttr(Calc, "fullCalcOnLoad", "1");
        }
        State.Put(AData, AData.WorkbookPart, ToStdString(Doc), CtWorkbook);
        State.Put(AData, RelsPartOf(AData.WorkbookPart), WriteRels(KeptRels), nullptr);
    }

    // Content types: an override for every part the engine knows (some writers leave
    // them out), none for removed ones.
    std::map<QString, QString> Types = State.NewTypes;
    Types.emplace(AData.WorkbookPart, QString::fromLatin1(CtWorkbook));
    for (const auto& Sheet : AData.Sheets) {
        Types.emplace(Sheet->PartName, QString::fromLatin1(CtWorksheet));
        for (const auto& Table : Sheet->Tables)
            Types.emplace(Table->PartName, QString::fromLatin1(CtTable));
    }
    if (!AData.SharedStringsPart.isEmpty())
        Types.emplace(AData.SharedStringsPart, QString::fromLatin1(CtStrings));
    if (!AData.StylesPart.isEmpty()) Types.emplace(AData.StylesPart, QString::fromLatin1(CtStyles));
    bool TypesMissing = false;
    for (const auto& [Part, Type] : Types)
        TypesMissing =
            TypesMissing || AData.ContentTypesXml.find("/" + Utf8(Part) + "\"") == std::string::npos;
    if (StructureChanged || !State.Added.empty() || TypesMissing) {
        State.NewTypes = Types;
        pugi::xml_document Doc;
        Doc.load_buffer(AData.ContentTypesXml.data(), AData.ContentTypesXml.size(), ParseFlags);
        pugi::xml_node Root = Doc.document_element();
        for (pugi::xml_node O = Root.first_child(); O;) {
            pugi::xml_node Next = O.next_sibling();
            if (Is(O, "Override")) {
                // Overrides name a part with a leading slash and the model without one, so the
                // first character is cut off before comparing.
                const QString Part = Attr(O, "PartName").mid(1);
                if (State.Removed.count(Part)) Root.remove_child(O);
            }
            O = Next;
        }
        for (const auto& [Part, Type] : State.NewTypes) {
            // An override that is already there is left as it is, also when its type differs from
            // the one listed here.
            bool Known = false;
            for (pugi::xml_node O = Root.first_child(); O; O = O.next_sibling())
                Known = Known || (Is(O, "Override") && Attr(O, "PartName").mid(1) == Part);
            if (!Known) {
                pugi::xml_node O = Root.append_child("Override");
                O.append_attribute("PartName") = Utf8(QLatin1Char('/') + Part).c_str();
                O.append_attribute("ContentType") = Utf8(Type).c_str();
            }
        }
        // Comes after all other parts, since it depends on the final lists of added and removed
        // ones.
        State.Put(AData, QStringLiteral("[Content_Types].xml"), ToStdString(Doc), nullptr);
    }

    TZipWriter Zip;
    // Parts stay in the order of the package as read, each rewritten, copied or left out. Parts
    // new to the package follow behind them.
    for (const TPart& Part : AData.Parts) {
        if (State.Removed.count(Part.Name)) continue;
        const auto It = State.Replaced.find(Part.Name);
        if (It != State.Replaced.end())
            Zip.Add(Part.Name, It->second.data(), It->second.size());
        else
            Zip.AddRaw(Part.Name, AData.SourceZip, Part.ZipIndex);
    }
    for (const QString& Name : State.Added) {
        if (State.Removed.count(Name)) continue;
        const std::string& Content = State.Replaced[Name];
        Zip.Add(Name, Content.data(), Content.size());
    }
    QByteArray Result = Zip.Finish();
    return Result;
}

// Keeps the saved package as the new base, so that later saves compare with it.
std::string XmlEscape(const QString& AText, bool AAttribute) {
    std::string Out;
    AppendXmlEscaped(Out, AText, AAttribute);
    return Out;
}

// The input is walked as UTF-8 bytes. All characters escaped here are single bytes below 0x80, so
// longer sequences pass through unbroken.
void AppendXmlEscaped(std::string& AOut, const QString& AText, bool AAttribute) {
    const QByteArray Utf8Text = AText.toUtf8();
    for (const char C : Utf8Text) {
        switch (C) {
        case '&':
            AOut += "&amp;";
            break;
        case '<':
            AOut += "&lt;";
            break;
        case '>':
            AOut += "&gt;";
            break;
        case '"':
            if (AAttribute)
                AOut += "&quot;";
            else
                AOut += C;
            break;
        default:
            // XML has no way to carry these control characters, so they take the spreadsheet's own
            // form: code 1 becomes "_x0001_", which DecodeEscapes turns back. The cast matters,
            // since bytes from 0x80 up may be negative as a char.
            if (static_cast<unsigned char>(C) < 0x20 && C != '\t' && C != '\n' && C != '\r') {
                char Buffer[10];
                std::snprintf(Buffer, sizeof Buffer, "_x%04X_", unsigned(C));
                AOut += Buffer;
            } else if (AAttribute && (C == '\n' || C == '\r' || C == '\t')) {
                char Buffer[8];
                std::snprintf(Buffer, sizeof Buffer, "&#%d;", int(C));
                AOut += Buffer;
            } else
                AOut += C;
        }
    }
}
