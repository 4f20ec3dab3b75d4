#pragma once
// An owner's settlement document: his costs per class and account, written from its template.
#include "Unit_DocumentToolkit.h"

#include <QString>
#include <memory>
#include <vector>

class TBoekjaar;
class TEigenaar;
class TEigenaars;

inline const QString cEindafrekeningTemplate = QStringLiteral("Eindafrekening_Template.docx");
inline const QString cIndividueleAfrekeningTemplate =
    QStringLiteral("Individuele Kostenrekening_Template.docx");

// The owner's costs of one cost class and ledger account.
struct TIndividualKostInfo {
    QString MAR;
    uint8_t KostIndex = 0;
    QString KavelStr;
    Currency RubriekKost;
    QString VerdeelSleutel;
    Currency IndividualKost;
};

// The owner's cost list, in text order of its key "<class index>_<account>" (case
// ignored), one entry per key: the first cost line of a key sets its account, class,
// lots and key text, every further one adds its amounts. Raises "Error 425: invalid
// argument" / "Error 426: invalid argument" when an entry found disagrees.
using TKostList = std::vector<std::pair<QString, TIndividualKostInfo>>;
void FillKostList(const TModelContext& AContext, TKostList& AKostList, const QString& AEigenaarID);

// The part of a seller's cost list that belongs to his sale ALotNr: every lot-bound line
// with the lots of that sale (the sale of his last sale record of each lot), its share
// the difference of the running shares of his sales in sale-number order; lines without
// lots (his private costs) go with his last sale. So the final settlements of one
// seller together bill his costs once.
struct TVerkoopKosten {
    Currency CostTotal;    // this sale's cost total, rounded up to the cent
    Currency AllSalesCost; // the total of his sales up to this one
    bool LastSale = false; // no later sale of his
};
TVerkoopKosten FillKostListVoorVerkoop(const TModelContext& AContext, TKostList& AKostList,
                                       const TEigenaar& AVerkoper, int ALotNr);

// The figures a cost table prints, in whole cents: the owner's total as given, the class
// totals adding up to it and every entry's share adding up to its class total; the class
// costs likewise under their total rounded to the cent. Sums of figures rounded one by
// one would miss their total by a cent.
struct TPrintedKosten {
    std::vector<Currency> Share, Cost;           // per entry of the cost list
    std::vector<Currency> ClassShare, ClassCost; // per cost class index
    Currency ShareTotal, CostTotal;
};
TPrintedKosten PrintedKosten(const TKostList& AKostList, int AClassCount, Currency AShareTotal);

// <year folder>/Afrekeningen/Afrekening_<yyyy-yyyy>_<Titel>, without extension; the
// owner as OwnerFileNamePart gives him among AEigenaars.
QString FileNameIndividueleAfrekening(const QString& AYearFolder, const TBoekjaar& ABoekjaar,
                                      const TEigenaars& AEigenaars, const TEigenaar& AEigenaar);

// The whole run for one owner: costs recalculated, the template filled for him and
// written as ".docx" and ".pdf", older versions kept as "_v<n>". The settlement is
// recorded on the owner and his settlement row rewritten only when the whole document
// was written; a failure leaves the files at that name as they were.
void GenerateIndividueleAfrekening(TDocumentRun& ARun, const QString& AEigenaarID);
// What a run for several owners tells its caller, owner by owner.
class TAfrekeningRunEvents {
public:
    virtual ~TAfrekeningRunEvents() = default;
    // Before the owner's document is made, in the order given; false ends the run there
    // (the documents already started are still finished and told).
    virtual bool Starting(const QString& AEigenaarID) = 0;
    // The owner's settlement stands at its names and is recorded.
    virtual void Made(const QString& AEigenaarID) = 0;
    // The owner's settlement was not made: nothing new at its names, nothing recorded.
    virtual void Failed(const QString& AEigenaarID, const QString& AMessage) = 0;
};
// The same for several owners in one run: the costs are recalculated once, and while the
// office converts one owner's document the next ones are made, with the run's one Word
// instance. An owner whose settlement fails is told and the run goes on with the next.
void GenerateIndividueleAfrekeningen(TDocumentRun& ARun, const QStringList& AEigenaarIDs,
                                     TAfrekeningRunEvents& AEvents);

// A seller's final settlement for sale ALotNr: the lots of that sale, its date, the
// payments as stored (without the costs booked at the sale), no reserve call, the
// seller's private share of the savings and the sale's cost split. Written to
// ADestination + ".docx" and ".pdf" (replaced) and recorded on the seller as
// "Eindafrekening [LotNr: n]" only when the whole document was written. AWithList, the
// sale's cost list still under its temporary names, goes into place with it, so that a
// failure of either leaves both as they were; a staged run (ARun.Staged) keeps both there.
void WriteEindAfrekening(TDocumentRun& ARun, const QString& ATemplate, const QString& ADestination,
                         TEigenaar& AVerkoper, int ALotNr,
                         std::unique_ptr<TDocumentFiles> AWithList = nullptr);
// The global cost statement and the final settlement in the sale's folder.
void GenerateEindAfrekening(TDocumentRun& ARun, const QString& AEigenaarID, int ALotNr);
