#pragma once
// Reading the workbook JSON form of `mvxl build` / `mvxl dump` for the
// template tests: sheets with their cells, tables, links, merges and colours.

#include "GTestQt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <ostream>
#include <vector>

namespace templates_test {

struct CellRef {
    int Row = 0;
    int Col = 0;
};

// "AB12" -> row 12, column 28; nothing for anything else.
std::optional<CellRef> ParseCellRef(const QString& ARef);
QString ColumnLetters(int ACol);

struct CellRange {
    CellRef First;
    CellRef Last;
};
// "A2:C9" (or a single cell) -> its corners, first <= last.
std::optional<CellRange> ParseRange(const QString& ARange);

struct Table {
    QString Name;
    QString Ref;
    QStringList Columns;
    bool operator==(const Table&) const = default;
};

struct Link {
    QString Ref;
    QString Address;
    QString SubAddress;
    QString Text;
    bool operator==(const Link&) const = default;
};

void PrintTo(const Table& ATable, std::ostream* AOut);
void PrintTo(const Link& ALink, std::ostream* AOut);

struct Sheet {
    QString Name;
    bool Visible = true;
    QMap<QString, QJsonObject> Cells; // by ref
    QStringList CellOrder;            // refs as listed
    std::vector<Table> Tables;
    std::vector<Link> Links;
    QStringList Merges;
    QMap<QString, qint64> Fills;
    QMap<QString, qint64> Fonts;
    QMap<QString, double> Widths;

    const QJsonObject* Cell(const QString& ARef) const;
    QString Text(const QString& ARef) const; // "" for a missing or non-text cell
    QString Formula(const QString& ARef) const;
    const Table* FindTable(const QString& AName) const;
    int UsedColumns() const; // the used area begins at A1
};

struct Workbook {
    std::vector<Sheet> Sheets;
    QStringList Problems; // what the JSON form itself gets wrong

    const Sheet* FindSheet(const QString& AName) const;
    QStringList SheetNames() const;
    // The table of that name on any sheet, with its sheet.
    std::pair<const Sheet*, const Table*> FindTable(const QString& AName) const;
};

Workbook ParseWorkbook(const QByteArray& AJson);
QString SourceDir();
QString TemplateSourcePath(const QString& ABaseName);
Workbook LoadTemplateSource(const QString& ABaseName);

// Structured references of a formula: table name with the column names it
// names ("tbl_X[[#This Row],[A]]" -> tbl_X, {A}).
struct StructuredRef {
    QString Table;
    QStringList Columns;
};
std::vector<StructuredRef> StructuredRefs(const QString& AFormula);

inline const QStringList cTemplateNames = {
    QStringLiteral("DB_VME_Template"),
    QStringLiteral("DB_Leveranciers_Template"),
    QStringLiteral("DB_Boekjaren_TEMPLATE"),
    QStringLiteral("DB_VME_MainData_Template"),
    QStringLiteral("DB_RekeningOverzicht_TEMPLATE"),
    QStringLiteral("DB_BetalingsOverzicht_TEMPLATE"),
};
inline const QString cCountriesName = QStringLiteral("DB_Countries");

// A template's name as the name of its case: the names are made of letters and "_" only.
inline std::string ParamName(const ::testing::TestParamInfo<QString>& AInfo) {
    return AInfo.param.toStdString();
}

} // namespace templates_test
