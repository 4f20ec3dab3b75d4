#pragma once
// The in-memory form of an open workbook, shared by the object handles, the
// package reader and writer and the formula evaluator. Not for use outside the engine.
#include "Unit_Excel.h"
#include "Unit_OfficeLock.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

struct TRect {
    int R1 = 1, C1 = 1, R2 = 1, C2 = 1;
    bool Contains(int ARow, int AColumn) const {
        return ARow >= R1 && ARow <= R2 && AColumn >= C1 && AColumn <= C2;
    }
    bool Overlaps(const TRect& A) const { return !(A.R2 < R1 || A.R1 > R2 || A.C2 < C1 || A.C1 > C2); }
    bool operator==(const TRect&) const = default;
};
QString RectAddress(const TRect& ARect);
bool ParseRect(const QString& AText, TRect& ARect);

enum TCellKind : uint8_t { ckEmpty, ckNumber, ckString, ckBool, ckError };

// One cell: 16 bytes, no heap of its own. Texts live in the workbook's string pool.
// The column, format and formula index share one word: a sheet has at most 16 384
// columns and 64 000 formats, and its formulas stay far below the 67 million the
// index holds.
struct TCell {
    TCellKind Kind : 3 = ckEmpty;
    int64_t Col : 16 = 0;
    int64_t Style : 18 = 0;
    int64_t Formula : 27 = -1; // index into TSheetData::Formulas
    union {
        double Num;
        int32_t Str; // string pool index (texts and error texts)
    };
    TCell() : Num(0) {}
    static constexpr int MaxFormulas = 1 << 26;
};
static_assert(sizeof(TCell) == 16);

struct TRowData {
    int32_t Row = 0;
    int32_t Style = -1; // row format, -1 when none
    double Height = -1;
    bool CustomHeight = false;
    bool Hidden = false;
    uint8_t OutlineLevel = 0;
    std::vector<TCell> Cells; // sorted by column
    bool HasAttributes() const { return Style >= 0 || Height >= 0 || Hidden || OutlineLevel; }
};

struct TColumnInfo {
    int Min = 1, Max = 1;
    double Width = -1;
    int Style = -1;
    bool Hidden = false;
    bool CustomWidth = false;
    bool BestFit = false;
    uint8_t OutlineLevel = 0;
};

struct THyperlinkData {
    TRect Ref;
    QString Address, SubAddress, Display, Tooltip;
};

// A formula as the file keeps it (without "="); Type "shared" or "array" keeps its
// Ref and Si so an unchanged block writes back the same.
struct TFormulaData {
    QString Text;
    QString Type;
    QString Ref;
    int Si = -1;
};

struct TTableColumn {
    int Id = 0;
    QString Name;
    QString CalculatedFormula; // file form, without "="; empty when none
    QString ExtraAttributes;   // totals-row settings kept as they were (raw XML attributes)
};

struct TTableData {
    int Id = 0;
    QString Name;
    TRect Ref;
    int HeaderRowCount = 1;
    int TotalsRowCount = 0;
    bool AutoFilter = true;
    std::vector<TTableColumn> Columns;
    QString PartName;         // "xl/tables/table1.xml"; empty for a new table
    std::string StyleInfoXml; // the <tableStyleInfo .../> element as it was
    std::string OriginalXml;  // the part as read, written back when unchanged
    bool Dirty = false;
    int BodyRows() const { return Ref.R2 - Ref.R1 + 1 - HeaderRowCount - TotalsRowCount; }
};

struct TSheetData {
    QString Name;
    QString State; // "", "hidden" or "veryHidden"
    int SheetId = 0;
    int OrigIndex = -1;         // position in the file as read; -1 for a new sheet
    QString RelId;              // in the workbook's relationships
    QString PartName;           // "xl/worksheets/sheet1.xml"
    std::vector<TRowData> Rows; // sorted by row number
    std::vector<TFormulaData> Formulas;
    std::vector<TRect> Merges;
    std::vector<TColumnInfo> Cols;
    std::vector<THyperlinkData> Links;
    std::vector<std::shared_ptr<TTableData>> Tables;
    double DefaultColWidth = 8.43;
    std::string Shell;   // the sheet part without the parts the engine rebuilds
    std::string RelsXml; // its relationships as read (empty when none)
    bool Dirty = false;
    bool Deleted = false;

    // Cell access; FindCell gives nullptr for an absent cell.
    const TCell* FindCell(int ARow, int AColumn) const;
    TCell* FindCell(int ARow, int AColumn);
    TCell& EnsureCell(int ARow, int AColumn);
    // The same within a row already found, without looking for the row again.
    TCell* FindCellIn(TRowData& ARow, int AColumn);
    TCell& EnsureCellIn(TRowData& ARow, int AColumn);
    TRowData* FindRow(int ARow);
    TRowData& EnsureRow(int ARow);
    // The bounding block of every cell with a value or a format; false when none.
    bool UsedRect(TRect& ARect) const;
    const TColumnInfo* ColumnInfo(int AColumn) const;
    // Splits the column settings so that AColumn has one of its own.
    TColumnInfo& EnsureColumnInfo(int AColumn);
};

// The cell formats of styles.xml, and new formats derived from existing ones.
struct TStyles {
    pugi::xml_document Doc;
    bool Dirty = false;
    struct TXf {
        int NumFmt = 0, Font = 0, Fill = 0, Border = 0;
        bool IsDate = false;
    };
    std::vector<TXf> Xfs;
    std::vector<int> FillBgr;                       // -1: no solid fill colour
    std::vector<int> FontBgr;                       // -1: no explicit colour
    std::map<std::pair<int, int64_t>, int> Derived; // (xf, change) -> xf

    void Load(const QByteArray& AXml); // raises EExcelDamagedFile's reason as std::runtime_error
    void LoadDefault();
    std::string Save() const;
    bool IsDate(int AXf) const { return AXf >= 0 && AXf < int(Xfs.size()) && Xfs[AXf].IsDate; }
    int FillColor(int AXf) const;
    int FontColor(int AXf) const;
    int WithDateFormat(int AXf);
    int WithFill(int AXf, int ABgr);
    int WithFont(int AXf, int ABgr);
    // The format AXf of another workbook's styles, added here (cached).
    int ImportXf(const TStyles& AFrom, int AXf);
    int CopyXfFrom(const TStyles& AFrom, int AXf);
};

// One entry of the package as read. Its bytes are inflated only when the reader
// needs them; every part is saved from the stored bytes unless it was rewritten.
struct TPart {
    QString Name;
    QByteArray Data;   // uncompressed once Loaded; emptied again when Released
    int ZipIndex = -1; // entry in the package as read
    uint64_t Size = 0, CompressedSize = 0;
    bool Loaded = false;
    bool Released = false;
};

// Asks for large pages behind a large buffer about to be filled: a million-line
// statement then costs a few hundred page faults instead of tens of thousands.
void AdviseLargePages(const void* AData, size_t ABytes);

// The workbook's texts in one buffer: four bytes a text besides its characters, so
// that a million short or empty shared strings cost what they hold.
class TStringPool {
public:
    size_t size() const { return FStarts.size() - 1; }
    bool empty() const { return FStarts.size() == 1; }
    QStringView View(size_t AIndex) const {
        return QStringView(FChars.data() + FStarts[AIndex], qsizetype(FStarts[AIndex + 1] - FStarts[AIndex]));
    }
    QString operator[](size_t AIndex) const { return View(AIndex).toString(); }
    void push_back(QStringView AText);
    // Drops the texts from ACount on.
    void resize(size_t ACount) {
        FStarts.resize(ACount + 1);
        FChars.resize(FStarts.back());
    }
    void clear() { resize(0); }
    void reserve(size_t ATexts, size_t AChars);

private:
    std::vector<char16_t> FChars;
    std::vector<uint32_t> FStarts{0};
};

struct TZipSource;
namespace officecrypto {
class TPasswordKey;
}

struct TWorkbookData {
    bool Open = true;
    bool ReadOnly = false;
    QString FullName;
    QString Name;
    QString Password;
    // The password key of the file as read or last saved, so that a save need not derive
    // it again (memory only; let go when the workbook closes).
    std::shared_ptr<const officecrypto::TPasswordKey> PasswordKey;
    int LockFd = -1;
    // Held while the workbook is open for writing, with what its file was when read.
    std::shared_ptr<TOfficeLock> OfficeLock;
    TFileFingerprint ReadFingerprint;

    std::vector<TPart> Parts; // package parts as read, in package order
    // Each part name's first place in Parts (a workbook of many sheets has many parts).
    QHash<QString, int> PartIndex;
    QByteArray SourceZip; // the package as read: unchanged parts are copied from it as they are
    // SourceZip opened for reading parts: its directory is parsed once, not once a part.
    std::shared_ptr<TZipSource> SourceReader;
    uint64_t InflatedBytes = 0; // of the parts read so far
    std::vector<std::shared_ptr<TSheetData>> Sheets;
    TStringPool Strings; // shared strings first, then new ones
    int OriginalStringCount = 0;
    QHash<QString, int> StringIndex; // built on first write
    QString SharedStringsPart;       // "xl/sharedStrings.xml" or empty
    QString StylesPart;
    QString WorkbookPart;
    TStyles Styles;
    std::string WorkbookXml; // as read
    std::string WorkbookRelsXml;
    std::string ContentTypesXml;
    bool WorkbookDirty = false;
    bool HasFormulas = false;
    // Day numbers counted from 1 January 1904 (a workbook setting): dates are moved
    // by Date1904Offset as they are read and written, the cells keep the file's numbers.
    bool Date1904 = false;
    double DateOffset() const { return Date1904 ? Date1904Offset : 0; }
    static constexpr double Date1904Offset = 1462;
    bool NeedsRecalc = false; // values changed since the formulas were last computed
    int NextTableId = 1;

    int AddString(const QString& AText);
    // Fills PartIndex after Parts changed.
    void IndexParts();
    const TPart* FindPart(const QString& AName) const;
    TPart* FindPart(const QString& AName);
    int SheetIndex(const TSheetData* ASheet) const; // 0-based, -1 when gone
    QString FreeSheetPart() const;                  // a part name no sheet uses
    std::shared_ptr<TSheetData> FindSheet(const QString& AName) const;
    std::shared_ptr<TTableData> FindTable(const QString& AName, TSheetData** ASheet = nullptr) const;
};

// The data behind a handle (raises EExcelNotOpen after Close).
TWorkbookData& WorkbookDataOf(const Workbook& AWorkbook);
std::shared_ptr<TWorkbookData> SharedDataOf(const Workbook& AWorkbook);

// Structural edits (see Unit_ExcelStructure.cpp).
void ShiftRows(TWorkbookData& AData, TSheetData& ASheet, int AAt, int ACount, int AC1, int AC2);
void ShiftColumns(TWorkbookData& AData, TSheetData& ASheet, int AAt, int ACount, int AR1, int AR2);
std::shared_ptr<TSheetData> CopySheetInto(TWorkbookData& ASource, const TSheetData& AFrom,
                                          TWorkbookData& ATarget, int AAt);
// Header cells and table column names made the same again: an empty header cell gets
// its column's name, a repeated name a number; renamed columns are renamed in formulas.
void FixTableHeaders(TWorkbookData& AData, TSheetData& ASheet);
QString RenameTableInText(const QString& AFileForm, const QString& AOld, const QString& ANew);
void RenameColumnInFormulas(TWorkbookData& AData, const QString& ATable, const QString& AOld,
                            const QString& ANew);

// Package reading and writing.
// Fills AData from a zip package; raises EExcelDamagedFile ("damaged file: <name>: <reason>").
void LoadPackage(const QByteArray& AZip, TWorkbookData& AData);
// The package of a new workbook with one empty sheet.
QByteArray NewWorkbookPackage();
// The zip package of the workbook as it stands.
QByteArray SavePackage(TWorkbookData& AData);

// Cell values.
Variant CellValue(const TWorkbookData& AData, const TCell* ACell);
void StoreCellValue(TWorkbookData& AData, TSheetData& ASheet, int ARow, int AColumn, const Variant& AValue);
// The same in row ARow whose data ARowData is (nullptr while the row has none): a row
// made for the value is given back in it, with room for AWidth cells, so that a block is
// written without looking for each of its cells' rows.
void StoreCellValue(TWorkbookData& AData, TSheetData& ASheet, TRowData*& ARowData, int ARow, int AColumn,
                    const Variant& AValue, int AWidth);
void ClearCellFormula(TSheetData& ASheet, TCell& ACell);

// Formulas (file form without "=").
void SetCellFormula(TWorkbookData& AData, TSheetData& ASheet, int ARow, int AColumn,
                    const QString& AFileForm);
// Recomputes the cached value of every formula cell of the workbook; EExcelError when
// that takes more computing than any real workbook does.
void RecalculateWorkbook(TWorkbookData& AData);
// Computes the formulas of a workbook just read that carry no value, leaving the
// values the file carries as they are; EExcelDamagedFile beyond a budget.
void CalculateMissingValues(TWorkbookData& AData);
// Recomputes only when something changed since the last time.
inline void EnsureCalculated(TWorkbookData& AData) {
    if (AData.NeedsRecalc) RecalculateWorkbook(AData);
}
// The written form ("=[@Naam]") to the file form and back, for a cell in ATable (or none).
QString FormulaToFileForm(const TWorkbookData& AData, const QString& AWritten, const TTableData* ATable);
QString FormulaToWrittenForm(const TWorkbookData& AData, const QString& AFileForm, const TTableData* ATable);
// Moves the references of every formula after rows or columns were inserted (ACount > 0)
// or deleted (ACount < 0) at AAt on ASheetName.
void ShiftFormulaReferences(TWorkbookData& AData, const QString& ASheetName, bool AColumns, int AAt,
                            int ACount);
QString ShiftFormulaText(const QString& AFileForm, const QString& AFormulaSheet, const QString& ATargetSheet,
                         bool AColumns, int AAt, int ACount);
// Moves the relative references of a formula by (ARows, AColumns), as a copy does.
QString TranslateFormula(const QString& AFileForm, int ARows, int AColumns);
// Gives every cell of a shared formula its own formula text.
void ExpandSharedFormulas(TSheetData& ASheet);
// Renames a table (or a sheet) inside every formula of the workbook.
void RenameInFormulas(TWorkbookData& AData, const QString& AOldName, const QString& ANewName, bool ASheet);

// Small XML helpers shared by the package code.
std::string XmlEscape(const QString& AText, bool AAttribute);
void AppendXmlEscaped(std::string& AOut, const QString& AText, bool AAttribute);
