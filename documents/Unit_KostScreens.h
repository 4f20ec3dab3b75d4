#pragma once
// The owner rows of the cost screens, without their window.
#include "Unit_Currency.h"

#include <QString>
#include <QStringList>
#include <vector>

class TBoekjaar;
class TEigenaar;
class TEigenaars;
class TModelContext;

// One owner row of the cost screens.
struct TKostOwnerRow {
    QString ID, Titel;
    Currency Credit, Debet; // what he paid, his share of the costs
    bool ExEigenaar = false;
    Currency Balans() const { return Credit - Debet; }
};

// The owners the screens list, in list order: "Individuele KostenRekening" (AIndividueel)
// leaves out every obsolete owner, "Kostoverzicht Eigenaar" only the obsolete ex-owners.
std::vector<TKostOwnerRow> KostOwnerRows(const TModelContext& AContext, bool AIndividueel);

// One row of the detail grid of "Individuele KostenRekening": seven cells.
struct TKostDetailRow {
    enum TKind { Klasse, Rekening, Leeg, Totaal } Kind = Leeg;
    QStringList Cells;
};
// The owner's costs per class and ledger account, an empty row and the total row whose
// amount, rounded up to the cent, equals his ActualCost. Raises as FillKostList does.
std::vector<TKostDetailRow> IndividueleKostRows(const TModelContext& AContext, const QString& AEigenaarID);

// One row of the detail grid of "Kostoverzicht Eigenaar": ten cells per cost line.
std::vector<QStringList> EigenaarKostRows(const TModelContext& AContext, const QString& AEigenaarID);

// <year folder>/Afrekeningen/Verkoop Lot <n> <Titel>
QString DirNameEindAfrekeningVerkoop(const QString& AYearFolder, int AVerkoopLot,
                                     const TEigenaars& AEigenaars, const TEigenaar& AEigenaar);
// The base name (without extension) of a seller's final settlement in the sale folder.
QString FileNameEindAfrekening(const QString& AYearFolder, int AVerkoopLot, const TBoekjaar& ABoekjaar,
                               const TEigenaars& AEigenaars, const TEigenaar& AEigenaar);
// The base name of the global cost list made with a seller's final settlement.
QString FileNameFacturenLijstVerkoop(const QString& AYearFolder, int AVerkoopLot, const TBoekjaar& ABoekjaar,
                                     const TEigenaars& AEigenaars, const TEigenaar& AEigenaar);
// The sale number an ex-owner's settlement record names ("[LotNr: n]"); -1 when it
// names none or no whole number.
int InfoVerkoopLot(const TEigenaar& AEigenaar);
// The sale an ex-owner's final settlement belongs to: the number its record names,
// else his sale in the lots' sale records; -1 when neither.
int AfrekeningVerkoopLot(const TModelContext& AContext, const TEigenaar& AEigenaar);
// The owner's settlement PDF: the individual settlement, or for an ex-owner the final
// settlement of his sale; empty when he has none.
QString GetAfrekeningPDFFileName(const TModelContext& AContext, const QString& AYearFolder,
                                 const TEigenaar& AEigenaar);
