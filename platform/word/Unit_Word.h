#pragma once
// The document engine: documents made from templates and filled in.
#include "Unit_Errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// The document engine: the objects the document writers drive, under the names of
// Word's automation model, over real .docx packages (a zip of XML parts). Parts the
// engine does not change are written back exactly as they were read.

class EWordError : public EMervaloError { // any failure of the engine, with the file named
public:
    using EMervaloError::EMervaloError;
};

// Word's enumeration values, kept as the writers know them.
enum WdParagraphAlignment { wdAlignParagraphLeft = 0, wdAlignParagraphCenter = 1, wdAlignParagraphRight = 2 };
enum WdUnderline { wdUnderlineNone = 0, wdUnderlineSingle = 1 };
enum WdColor : int {
    wdColorBlack = 0,
    wdColorRed = 255,
    wdColorGreen = 32768,
    wdColorWhite = 16777215,
    wdColorAutomatic = -16777216,
};
// "Background 1, darker 5 %": the band shading of the generated tables.
constexpr int wdColorBand = -603917569;

// A Word colour value (0x00BBGGRR, or a theme colour with the high byte set) as the
// RRGGBB text a part stores; "auto" for the automatic colour.
QString WordColorToHex(int AColor);

class Document;
struct TDocumentData;
struct TTableRef;

// Character and paragraph formats to set on a cell or a row; unset members stay.
struct TCellFormat {
    std::optional<bool> Bold{};
    std::optional<WdUnderline> Underline{};
    std::optional<QString> FontName{};
    std::optional<double> FontSize{};
    std::optional<int> FontColor{};
    std::optional<WdParagraphAlignment> Alignment{};
    std::optional<int> Shading{}; // Shading.BackgroundPatternColor
    bool Box = false;             // single borders top, bottom, left and right
    bool VerticalCenter = false;
};

class Cell {
public:
    QString Text() const;               // Range.Text without the end-of-cell mark, paragraphs joined by "\n"
    void SetText(const QString& AText); // Range.Text := ; "\n" starts a new paragraph
    double Width() const;               // points
    int Span() const;                   // grid columns this cell covers
    QString Fill() const;               // RRGGBB of its shading, empty for none
    bool Bold() const;                  // every text run bold (the mark when empty)
    // Selects the cell and ACount cells to its right and merges them into this one;
    // later cells of the row are then numbered as Word numbers them after a merge.
    void Merge(int ACount);
    void Format(const TCellFormat& AFormat);

private:
    friend class Table;
    Cell(std::shared_ptr<TDocumentData> AData, const void* ANode) : FData(std::move(AData)), FNode(ANode) {}
    std::shared_ptr<TDocumentData> FData;
    const void* FNode;
};

class Row {
public:
    double Height() const; // points; 0 when the row takes its height from its content
    void SetHeight(double APoints);
    int CellsCount() const;
    void Delete();
    // HeadingFormat := True: the row repeats at the top of every page the table runs
    // onto, and is never split itself.
    void SetHeadingFormat();
    // ParagraphFormat.KeepWithNext on every paragraph of the row, and the row kept
    // whole: it stays on the page of the row after it.
    void KeepWithNext();
    // Formats every cell; a box draws the row's outline (top and bottom of every
    // cell, left of the first, right of the last), as Word's Borders on a selected row.
    void Format(const TCellFormat& AFormat);

private:
    friend class Table;
    Row(std::shared_ptr<TDocumentData> AData, const void* ANode) : FData(std::move(AData)), FNode(ANode) {}
    std::shared_ptr<TDocumentData> FData;
    const void* FNode;
};

class Table {
public:
    int RowsCount() const;
    Row Rows(int ARow) const;               // 1-based
    Cell CellAt(int ARow, int ACell) const; // Cell(r, c): the c-th remaining cell of row r
    // Rows.Add: a new empty row formatted like the row it is inserted before, or
    // appended after the last row (like it) when ABeforeRow is 0.
    void AddRow(int ABeforeRow = 0);
    void SetColumnWidth(int AColumn, double APoints); // Columns(i).Width, grid column i
    void Delete();
    void PageBreakBefore(); // the table starts a new page
    int Index() const;      // its 1-based index among the document's tables

private:
    friend class Document;
    Table(std::shared_ptr<TDocumentData> AData, const void* ANode) : FData(std::move(AData)), FNode(ANode) {}
    std::shared_ptr<TDocumentData> FData;
    const void* FNode;
};

enum class TStory { MainText, PageFooters };

class Document {
public:
    // Documents.Open(FileName, ReadOnly := True): the file is read once and never written.
    static Document Open(const QString& AFileName);
    static Document FromBytes(const QByteArray& ADocx, const QString& AName);

    QString FullName() const;

    // Find.Execute(Replace := wdReplaceAll) of a literal text, without regard to case
    // (Word's default), also where the text runs over several runs. Returns the count.
    int ReplaceAll(const QString& AText, const QString& AReplacement, TStory AStory = TStory::MainText);

    int TablesCount() const;
    Table Tables(int AIndex) const; // 1-based, document order
    QStringList Bookmarks() const;  // names in document order, hidden ("_...") ones left out

    // Range.Text := lines (TAB between cells) then ConvertToTable(wdSeparateByTabs), in
    // Calibri 9, not bold: right after the named bookmark, or at the end of the document.
    Table InsertTableAtBookmark(const QString& ABookmark, const QStringList& ALines);
    Table AppendTable(const QStringList& ALines);

    QStringList BodyParagraphs() const; // paragraph texts outside tables, in order
    QStringList FooterTexts() const;

    QByteArray SaveToBytes() const;
    void SaveAs(const QString& AFileName) const; // writes the file as given (".docx")

private:
    explicit Document(std::shared_ptr<TDocumentData> AData) : FData(std::move(AData)) {}
    std::shared_ptr<TDocumentData> FData;
};
