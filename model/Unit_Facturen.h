#pragma once
// The invoices register of the active year.
#include "UnitConstants.h"
#include "Unit_BaseStringList.h"

#include <QMap>
#include <QStringList>
#include <memory>
#include <vector>

// The private part of an invoice per owner ID.
using TPrivateKostVerdeling = QMap<QString, Currency>;

// "[ID]amount[ID]amount..." with plain amounts (no grouping, ADecimalSeparator, up to four
// decimals without trailing zeros). Reading adds the pairs whose amount parses and skips
// the others; an owner ID already in the map raises the duplicates error.
QString PrivateKostToStr(const TPrivateKostVerdeling& AMap, QChar ADecimalSeparator, Currency& ATotal);
void PrivateKostFromStr(const QString& AStr, QChar ADecimalSeparator, TPrivateKostVerdeling& AMap);

// The proposed number of a booking: "F", "C" or "DV" by journal ("FA", "KA", "DV"), the
// start year, and the sequence number padded to four digits (F20250008).
QString FactuurNummer(const QString& ADagboek, int AOVRJaar, int ASequence);
// A journal's counter once booking AFactuurID is counted in it: the booking's number (its
// last four digits) when that lies further on, else the counter as it was; a number
// without four digits at its end counts one on.
int CounterWith(int ACounter, const QString& AFactuurID);

// One booking of the purchase side: an invoice, a credit note or a miscellaneous entry.
class TFactuur {
    MV_PROPERTY(QString, FFactuurID, FactuurID)
    MV_PROPERTY(QString, FHyperlink, Hyperlink)
    MV_PROPERTY(int32_t, FDocNr, DocNr)
    MV_PROPERTY(TDate, FInvoerDatum, InvoerDatum)
    MV_PROPERTY(QString, FLeverancierID, LeverancierID)
    MV_PROPERTY(QString, FOmschrijving, Omschrijving)
    MV_PROPERTY(QString, FMAR, MAR)
    MV_PROPERTY(Currency, FFactuurBedrag, FactuurBedrag)
    MV_PROPERTY(double, FBTW, BTW)
    MV_PROPERTY(Currency, FBTWBedrag, BTWBedrag)
    MV_PROPERTY(TDate, FBetaalDatum, BetaalDatum)
    MV_PROPERTY(bool, FPeriode, Periode)
    MV_PROPERTY(TDate, FBeginDatum, BeginDatum)
    MV_PROPERTY(TDate, FEindDatum, EindDatum)
    MV_PROPERTY(bool, FOverdracht, OverdrachtFactuur)
    MV_PROPERTY(QString, FInfo, Info)
    MV_PROPERTY(int32_t, FAfpunting, Afpunting)
    MV_PROPERTY(TDate, FVervalDatum, VervalDatum)
    MV_PROPERTY(QString, FMededeling, Mededeling)
    MV_PROPERTY(QString, FRekeningNummer, RekeningNummer)
    MV_PROPERTY(QString, FFuture1, Future1)
    MV_PROPERTY(QString, FFuture2, Future2)
    MV_PROPERTY(QString, FFuture3, Future3)
public:
    TDagboek* Dagboek() const { return FDagBoek; }
    void SetDagboek(TDagboek* ADagboek) { FDagBoek = ADagboek; }
    // The journal's code, empty without journal.
    QString DagboekCode() const { return FDagBoek ? FDagBoek->Dagboek() : QString(); }

    // One amount per class except "Privé": "Algemeen", then the variable classes.
    std::vector<Currency>& KostVerdeling() { return FKostVerdeling; }
    const std::vector<Currency>& KostVerdeling() const { return FKostVerdeling; }
    TPrivateKostVerdeling& PrivateKostverdeling() { return FPrivateKostVerdeling; }
    const TPrivateKostVerdeling& PrivateKostverdeling() const { return FPrivateKostVerdeling; }

    Currency TotalKostVerdeelSleutels() const;
    Currency TotalKostPrive() const;
    bool SomVerdelingOk() const { return TotalKostVerdeelSleutels() + TotalKostPrive() == FFactuurBedrag; }
    // The amount in class AKostIndex; the index just past the class amounts is "Privé".
    Currency GetBedrag(int AKostIndex) const;

    // A new invoice with every field and its own distribution containers; the journal is shared.
    std::unique_ptr<TFactuur> Copy() const;

    // Raises "Error F178" when the text would not carry the private total.
    QString BuildPrivateKostStr(Currency& ATotal) const;
    void FillPrivateKostVerdeling(const QString& AStr);

private:
    TDagboek* FDagBoek = nullptr; // shared, not owned
    std::vector<Currency> FKostVerdeling;
    TPrivateKostVerdeling FPrivateKostVerdeling;
};

// The invoices of the open year keyed by ID, with the invoices carried over from the
// previous year apart; both owned.
class TFacturen : public TBaseStringList<TFactuur> {
    MV_PROPERTY(int32_t, FNumInvoices, NumInvoices)
    MV_PROPERTY(int32_t, FNumCreditNotes, NumCreditNotes)
    MV_PROPERTY(int32_t, FNumDVs, NumDVs)
    MV_PROPERTY(QString, FErrFactuur, ErrFactuur)
public:
    QStringList& KostKlasse() { return FKostKlasse; }
    const QStringList& KostKlasse() const { return FKostKlasse; }
    TBaseStringList<TFactuur>& OverdrachtFacturen() { return FOverdrachtFacturen; }
    const TBaseStringList<TFactuur>& OverdrachtFacturen() const { return FOverdrachtFacturen; }
    int OverdrachtCount() const { return FOverdrachtFacturen.Count(); }

    TFactuur* Factuur(int AIndex) const { return Objects(AIndex); }
    // Case ignored; the current year first, then the carried-over invoices; nullptr when in neither.
    TFactuur* Invoice(const QString& AID) const;
    void ChangeLeverancier(const QString& AFactuurID, const QString& ALeverancierID);
    // Counts the booking in its journal (CounterWith) and gives it the journal kind's next
    // document number; an unknown journal is reported and the booking added all the same.
    TFactuur* AddFactuur(const QString& AFactuurID, std::unique_ptr<TFactuur> AFactuur);
    // Only the newest booking of its journal can go: its number is the journal's counter,
    // so a later number never repeats. The counter then names the newest booking still
    // held, as a reload counts it. Answers the index it had, -1 when it is not in the
    // list or not the newest (nothing changes then).
    int DeleteFactuur(const QString& AFactuurID);
    // The invoice is the newest of its journal: its last four characters are the counter.
    bool IsLastInList(const TFactuur* AFactuur) const;
    // The amount in class AIndex over the current and carried-over invoices.
    Currency KostKlasseTotal(int AIndex) const;
    // Over the current-year invoices not carried over: the total, and per journal.
    Currency GetBedrag(Currency& AInvoiceBedrag, Currency& ACreditNoteBedrag, Currency& ADVBedrag) const;
    Currency TotaalBedrag() const {
        Currency fa, ka, dv;
        return GetBedrag(fa, ka, dv);
    }
    bool CheckSumOk();
    void Clear() override;

private:
    // The journal's counter, nullptr for another journal.
    int32_t* Counter(const QString& ADagboek);
    QStringList FKostKlasse;
    TBaseStringList<TFactuur> FOverdrachtFacturen;
};
