#pragma once
// The year's costs per class and account, and their document.
#include "Unit_DocumentToolkit.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TBoekjaar;
class TKostKlasse;

inline const QString cGlobaalKostoverzichtTemplate = QStringLiteral("Globaal Kostoverzicht_Template.docx");

// A class's total: every invoice of every bucket, in that class.
Currency GlobalClassTotal(const TModelContext& AContext, int AKostIndex);

// <year folder>/Afrekeningen/FacturenLijst_<yyyy-yyyy>, without extension.
QString GlobaleKostenRekeningBase(const QString& AYearFolder, const TBoekjaar& ABoekjaar);

// Fills ATemplate with one table per cost class that holds invoices and the grand total,
// and writes ADestination + ".docx" and ".pdf"; "Internal Error 815: Total amount
// incorrect" when the classes do not add up to the year's invoices. On any failure no
// new file stands at those names.
void WriteGlobalKostFile2(TDocumentRun& ARun, const QString& ATemplate, const QString& ADestination);
// The same, its files left under their temporary names for the caller to commit with
// another document's (a final settlement and the cost list beside it).
std::unique_ptr<TDocumentFiles> WriteGlobalKostFileUncommitted(TDocumentRun& ARun, const QString& ATemplate,
                                                               const QString& ADestination);

// Rebuilds the buckets and writes the statement of the active year into its folder.
// AOverwrite is asked when the PDF exists already; anything but true leaves it.
// Answers whether the statement was written.
bool GenerateGlobaleKostenRekening(TDocumentRun& ARun, const std::function<bool(const QString&)>& AOverwrite);

// The screen's grids as text, without widgets.
struct TGlobalClassRow {
    QString Naam, Quotiteit, Kost;
};
// One row per class ("Algemeen", the variable classes, "Privé" with "/"), then "Totaal:".
std::vector<TGlobalClassRow> GlobalClassRows(const TModelContext& AContext, Currency& ATotal);
// The overview of one class: account rows, invoice rows, a blank row and the class total;
// seven columns. Empty for an unknown or empty name.
std::vector<QStringList> GlobalOverviewRows(const TModelContext& AContext, const QString& AKostKlasse);
