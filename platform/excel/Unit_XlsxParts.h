#pragma once
// What the package reader, the sheet reader and writer and the styles share: the
// names of the file format, XML helpers with the limits on what a part may make the
// reader build, relationships, and the zip package. Not for use outside the engine.
#include "Unit_XlsxModel.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace xlsx {

inline constexpr const char* NsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* NsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* NsPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* RelWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* RelHyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
inline constexpr const char* RelTable =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/table";
inline constexpr const char* RelStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr const char* RelStyles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* RelCalcChain =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
inline constexpr const char* CtWorksheet =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr const char* CtTable =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml";
inline constexpr const char* CtStrings =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
inline constexpr const char* CtStyles =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
inline constexpr const char* CtWorkbook =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
// Stands where generated XML is spliced into a serialised part.
inline constexpr const char* Marker_ = "@@mervalo-splice@@";
inline constexpr unsigned ParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;

struct TDamaged {
    QString Reason;
};
// Raised while reading; LoadPackage turns it into "damaged file: <name>: <reason>".
[[noreturn]] void Damaged(const QString& AReason);

// Limits on what a part may make the reader build. A workbook part nests a dozen
// levels at most; past MaxXmlDepth the file is refused before anything walks the
// tree (freeing a tree goes down it recursively). A part read into a document tree
// costs about a hundred bytes a tag, so the number of tags is bounded first.
inline constexpr int MaxXmlDepth = 256;
inline constexpr size_t MaxDocumentTags = 1000000;
inline constexpr size_t MaxSheetDocumentTags = 3000000;
// As many cell formats as a spreadsheet program allows in one workbook.
inline constexpr int MaxCellFormats = 64000;

// ---------------------------------------------------------------- XML

size_t CountTags(const char* AData, size_t ASize);
// The document's elements nested no deeper than MaxXmlDepth, walked without recursion.
void CheckDepth(const pugi::xml_document& ADoc, const QString& AWhat);
// Parses a part read from the file into ADoc, within the limits above.
void ParseXml(pugi::xml_document& ADoc, const char* AData, size_t ASize, const QString& AWhat,
              size_t AMaxTags = MaxDocumentTags);
void ParseXml(pugi::xml_document& ADoc, const QByteArray& AXml, const QString& AWhat,
              size_t AMaxTags = MaxDocumentTags);

// Element names compared without their namespace prefix.
bool Is(const pugi::xml_node& ANode, const char* AName);
pugi::xml_node Child(const pugi::xml_node& ANode, const char* AName);
pugi::xml_node NthChild(pugi::xml_node AParent, const char* AName, int AIndex);
pugi::xml_attribute RelIdAttribute(const pugi::xml_node& ANode);
QString Text(const char* AText);
QString Attr(const pugi::xml_node& ANode, const char* AName);
std::string Utf8(const QString& AText);
void SetAttr(pugi::xml_node ANode, const char* AName, const char* AValue);
void SetAttr(pugi::xml_node ANode, const char* AName, int AValue);
// The list's count attribute set to the number of its AChild elements.
void SetCount(pugi::xml_node AList, const char* AChild);
std::string ToStdString(const pugi::xml_document& ADoc);

// Decodes the "_xHHHH_" escapes a spreadsheet uses for characters XML cannot carry.
QString DecodeEscapes(QString AText);
// A text that itself reads like an escape ("_x0041_") keeps its underscore escaped,
// so that reading it back gives the same text.
QString ProtectEscapes(const QString& AText);
// The text of a string item: <t>, or the <t> of its rich-text runs (phonetic runs left out).
QString StringItemText(const pugi::xml_node& AItem);
// Appends the text of the entity at AText (after its "&") to AOut and returns its
// length up to the ";"; an entity not known is kept as written (0).
size_t AppendEntity(std::string_view AText, std::string& AOut);
// Text as XML carries it: entities decoded, line ends made "\n".
void AppendXmlText(std::string_view AText, std::string& AOut);

// Child order of the elements the engine inserts, as the schema wants them.
inline constexpr const char* WorksheetOrder[] = {"sheetPr",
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
inline constexpr const char* StyleSheetOrder[] = {"numFmts",      "fonts",   "fills",      "borders",
                                                  "cellStyleXfs", "cellXfs", "cellStyles", "dxfs",
                                                  "tableStyles",  "colors",  "extLst"};
inline constexpr const char* FontOrder[] = {"b",       "i",      "strike", "condense",  "extend",
                                            "outline", "shadow", "u",      "vertAlign", "sz",
                                            "color",   "name",   "family", "charset",   "scheme"};
inline constexpr const char* WorkbookOrder[] = {"fileVersion",    "fileSharing",
                                                "workbookPr",     "workbookProtection",
                                                "bookViews",      "sheets",
                                                "functionGroups", "externalReferences",
                                                "definedNames",   "calcPr",
                                                "oleSize",        "customWorkbookViews",
                                                "pivotCaches",    "smartTagPr",
                                                "smartTagTypes",  "webPublishing",
                                                "fileRecoveryPr", "webPublishObjects",
                                                "extLst"};

template <size_t N>
pugi::xml_node InsertOrdered(pugi::xml_node AParent, const char* AName, const char* const (&AOrder)[N]) {
    auto Rank = [&](const pugi::xml_node& ANode) {
        for (size_t I = 0; I < N; ++I)
            if (Is(ANode, AOrder[I])) return int(I);
        return int(N);
    };
    int Mine = int(N);
    for (size_t I = 0; I < N; ++I)
        if (std::strcmp(AOrder[I], AName) == 0) Mine = int(I);
    for (pugi::xml_node C = AParent.first_child(); C; C = C.next_sibling())
        if (C.type() == pugi::node_element && Rank(C) > Mine) return AParent.insert_child_before(AName, C);
    return AParent.append_child(AName);
}

// ---------------------------------------------------------------- relationships

struct TRel {
    QString Id, Type, Target;
    bool External = false;
};
std::vector<TRel> ReadRels(const std::string& AXml);
std::string WriteRels(const std::vector<TRel>& ARels);
// The IDs of one relationships part: "rId1", "rId2", ... passing over those it holds
// already; each ID given out, or taken otherwise with Take, is held from then on.
class TRelIds {
public:
    explicit TRelIds(const std::vector<TRel>& ARels);
    QString Next();
    void Take(const QString& AId) { FUsed.insert(AId); }

private:
    QSet<QString> FUsed;
    int FCounter = 0;
};
// Part names: ATarget of a relationship of ASource resolved, the relationships part
// of APart, and ATarget written relative to the folder of ASource.
QString ResolveTarget(const QString& ASource, const QString& ATarget);
QString RelsPartOf(const QString& APart);
QString RelativeTarget(const QString& ASource, const QString& ATarget);

// ---------------------------------------------------------------- zip package

// The entries of the package, none of them inflated yet.
std::vector<TPart> ReadZipDirectory(const QByteArray& AZip);
// The part named AName with its bytes, inflated on first use (within the limits on
// size, ratio and the workbook's total); nullptr when the package has no such part.
TPart* LoadPart(TWorkbookData& AData, const QString& AName);
// The parts named ANames that are not read yet, inflated together on several threads
// (within the same limits); names the package does not hold are passed over.
void InflateAhead(TWorkbookData& AData, const std::vector<QString>& ANames);
// The part's text, inflated for this use alone when it was let go after reading.
QByteArray PartBytes(TWorkbookData& AData, const TPart& APart);
// A part read once and let go: an unchanged part is copied from the package as stored.
QByteArray TakePart(TPart& APart);

// Runs AWork(0) .. AWork(ACount - 1) on up to four threads (the caller's among them);
// the first exception one raised is raised again once every thread has ended.
void ParallelFor(size_t ACount, const std::function<void(size_t)>& AWork);

// Writes a zip package. The parts are deflated when the package is finished, all of them
// on several threads, large ones in pieces (each piece ends on a byte boundary, so the
// pieces join into one stream); parts copied from the package as read keep their
// compressed bytes. The bytes given to Add must stay until Finish.
class TZipWriter {
public:
    TZipWriter() = default;
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    void Add(const QString& AName, const char* AData, size_t ASize);
    // Copies entry AIndex of the package AZip as it is stored.
    void AddRaw(const QString& AName, const QByteArray& AZip, int AIndex);
    QByteArray Finish();

private:
    struct TEntry {
        QByteArray Name;
        uint16_t Method = 8;
        uint32_t Crc = 0, Size = 0, CompressedSize = 0, Offset = 0;
    };
    struct TQueued {
        TEntry Entry;
        const char* Data = nullptr; // to be deflated, when not null
        size_t Size = 0;
        std::string Stored; // the bytes as they go into the package, or the part to deflate
        bool DeflateStored = false;
    };
    void Put16(uint16_t A);
    void Put32(uint32_t A);
    void Write(TEntry& AEntry, const char* AData, size_t ASize);
    void DeflateQueued();
    static bool DeflatePiece(const char* AData, size_t ASize, bool ALast, int ALevel, std::string& AOut,
                             unsigned long& ACrc);

    QByteArray FOut;
    std::vector<TEntry> FEntries;
    std::vector<TQueued> FQueue;
    struct zip* FSourceZip = nullptr;
    uint16_t FTime = 0;
    uint16_t FDate = (2024 - 1980) << 9 | 1 << 5 | 1;
};

} // namespace xlsx
