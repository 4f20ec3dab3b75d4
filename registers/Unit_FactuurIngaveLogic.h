#pragma once
// The invoice entry's checks and effects, without its widgets.
#include "UnitConstants.h"
#include "Unit_MessageService.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TFactuur;
class TFacturen;
class TLeverancier;
class TModelContext;

// The journals of the entry dialog, in the order of its journal list.
enum TInvoerDagboek { idFactuur = 0, idCreditnota = 1, idDiverseVerrichting = 2 };
// "FA", "KA" or "DV".
QString InvoerDagboekCode(int ADagboek);
// The journal list's index of a booking's journal code; -1 for another code.
int InvoerDagboekIndex(const QString& ACode);

// The owner ID that stands for an invoice split over several owners.
inline const QString cMeerdereEigenaars = QStringLiteral("<+++>");

// What the entry dialog's fields hold when a booking is checked and built.
struct TFactuurInvoer {
    int Dagboek = idFactuur;
    TDate InvoerDatum = 0;
    QString LeverancierText; // the supplier field as typed
    QString LeverancierID;   // the supplier chosen, empty when none
    QString Omschrijving;
    QString MAR;
    Currency FactuurBedrag;
    double BTW = 0;
    Currency BTWBedrag;
    int KostKlasseIndex = -1; // index in the class list; the last class is "Privé"
    QString PrivaatID;
    QString Hyperlink;
    bool Periode = false;
    TDate BeginDatum = 0;
    TDate EindDatum = 0;
    QString Info;
};

// The field a failed check puts the focus on.
enum class TInvoerVeld { Datum, Leverancier, Omschrijving, Rekening, Bedrag, PrivaatID };
struct TInvoerFout {
    TInvoerVeld Veld;
    QString Text;
    TMsgDlgType Kind;
    TMsgDlgButtons Buttons;
};

// Who the entry is checked against: the registers and the suppliers the dialog made.
class TFactuurBatch;

// A booking split over two or more parts in the distribution dialog: the entry keeps that
// split whatever amount is typed, as it cannot show it in its one class field.
bool KeepsSplit(const TFactuur& AFactuur);
// The split the entry keeps does not add up to ABedrag: the entry asks, as the distribution
// dialog asks for the same state, before it stores the amount.
bool KeptSplitFallsShort(const TFactuur& AFactuur, Currency ABedrag);

// The booking as the fields give it spreads nothing: no class chosen and no split of its
// own kept (AChanged: the booking being changed, nullptr for a new one). The entry asks
// before it stores such a booking, whose costs no settlement could spread.
bool NietsVerdeeld(const TFactuurInvoer& AInvoer, const TFactuur* AChanged);

// The checks of a booking in their order; the first failure is answered, none when the
// booking may be built. Description and account are trimmed in AInvoer.
std::optional<TInvoerFout> ValidateInvoice(TFactuurInvoer& AInvoer, const TModelContext& AContext,
                                           const TFactuurBatch& ABatch);

// Net amount and VAT of an amount including VAT at APercent, both rounded to four
// decimals half to even.
void BerekenBTW(Currency ABedrag, double APercent, Currency& ANetto, Currency& ABTW);

// The proposed booking date: the last invoice's date, else today within the year, else
// the year's start.
TDate DefaultInvoerDatum(const TFacturen& AFacturen, TDate ABegin, TDate AEinde, TDate AToday);

// The class a document suggests: the first class from the second one onwards whose name
// occurs (case ignored) in the file name or the description; -1 when none.
int ProposeKostKlasse(const QStringList& AKlassen, const QString& AFileName, const QString& AOmschrijving);

// One step of the supplier field's type-ahead completion.
struct TTypeAhead {
    QString Text;
    int Caret = 0;
    int ItemIndex = -1; // the item selected, -1 when none
    bool Completed = false;
};
TTypeAhead TypeAheadStep(const QString& AText, int ACaret, bool ACompleted, const QStringList& AItems);

// The bookings of one run of the entry dialog, built aside: nothing reaches the
// registers or the suppliers workbook before Commit, so cancelling leaves both as they
// were.
class TFactuurBatch {
public:
    explicit TFactuurBatch(TModelContext& AContext);
    ~TFactuurBatch();

    // The number the next booking of journal ADagboek gets.
    QString NextNumber(int ADagboek) const;
    // A supplier of the list or one created in this run; nullptr when neither.
    TLeverancier* FindSupplier(const QString& AID) const;
    // A supplier made in the dialog, kept here until Commit; answers it.
    TLeverancier* AddNewSupplier(std::unique_ptr<TLeverancier> ALeverancier);
    const std::vector<std::unique_ptr<TLeverancier>>& NewSuppliers() const { return FNewSuppliers; }

    // A new booking from the fields; it takes the next number of its journal.
    TFactuur* AddInvoice(const TFactuurInvoer& AInvoer);
    // The fields written into an existing booking, which is committed in place; with ASplit,
    // the distribution of ASplit replaces the booking's.
    void ChangeInvoice(TFactuur& AFactuur, const TFactuurInvoer& AInvoer, const TFactuur* ASplit = nullptr);
    // AFactuur as the fields would change it, apart from the registers: what the
    // distribution dialog splits before the change is committed.
    std::unique_ptr<TFactuur> Preview(const TFactuur& AFactuur, const TFactuurInvoer& AInvoer) const;
    int Count() const { return static_cast<int>(FInvoices.size()); }
    TFactuur* Invoice(int AIndex) const { return FInvoices[static_cast<size_t>(AIndex)].get(); }
    // "De aangemaakte transactie bekrachtigen?" or "De N aangemaakte transacties bekrachtigen?".
    QString ConfirmText() const;

    // Registers the new suppliers and bookings, books them on their suppliers' payment
    // overviews, records the accounts and first-use marks, and sets the save options.
    // Answers the new bookings as registered.
    std::vector<TFactuur*> Commit();
    // Forgets everything built.
    void Discard();

private:
    int NextSequence(int ADagboek) const;
    void FillFactuur(TFactuur& AFactuur, const TFactuurInvoer& AInvoer) const;
    void MarkSupplierUsed(TLeverancier& ALeverancier, const QString& AMAR);
    TModelContext& FContext;
    int FCounters[3] = {0, 0, 0};
    std::vector<std::unique_ptr<TFactuur>> FInvoices;
    std::vector<std::unique_ptr<TLeverancier>> FNewSuppliers;
    TFactuur* FChanged = nullptr;
    TFactuurInvoer FChangedInvoer;
    std::unique_ptr<TFactuur> FChangedSplit;
};
