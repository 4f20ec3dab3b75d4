/*
 * Shows and stores the opening balances a user types for the two bank accounts and the owners.
 * OpeningRows fills the grid, and SaveOpeningBoekjaar takes the typed texts back, reads them with
 * OpeningBedrag and compares each with the stored amount. Only an entry whose amount differs is
 * rewritten and gets its save option set, so saving an untouched form changes nothing. Without an
 * active year nothing is stored.
 */
#include "Unit_OpeningBoekjaar.h"

#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"
#include "Unit_RekeningList.h"
#include "Unit_VME.h"

namespace {

// The form shows amounts with two decimals: a stored 1,2345 comes back typed as 1,23. An amount
// the user left as shown is unchanged, however many decimals the stored one has.
bool SameAsShown(Currency AStored, Currency ATyped) {
    return TypedOrStored(AStored, ATyped) == AStored;
}

// The account's opening entry, rewritten when the typed amount differs.
bool SaveRekeningOpening(TRekeningList& AList, TDate AStart, Currency ABedrag, const QString& AMededeling) {
    TVerrichting& entry = AList.OverdrachtVorigBoekjaar();
    // This test comes before the first setter: an entry whose amount was left alone also keeps its
    // dates, texts and document numbers.
    if (SameAsShown(entry.Bedrag(), ABedrag)) {
        return false;
    }
    const QString none = QStringLiteral("n.v.t.");
    entry.SetValutaDatum(AStart);
    entry.SetBoekDatum(AStart);
    entry.SetReferentie(none);
    entry.SetBeschrijving(QStringLiteral("Overdracht vorig boekjaar"));
    entry.SetBedrag(ABedrag);
    entry.SetRekeningNr(none);
    entry.SetNaam(none);
    entry.SetMededeling(AMededeling);
    entry.SetDocNr(0);
    entry.SetTarvoDocNumber(0);
    entry.SetTypeVerrichting(tManueel);
    return true;
}

} // namespace

Currency OpeningBedrag(const QString& AText) {
    const QString text = AText.trimmed();
    if (text.isEmpty() || text == QLatin1String("-")) {
        return Currency();
    }
    return StrToBedrag(text);
}

Currency SomBeginsaldo(const QStringList& ACells) {
    Currency sum;
    for (const QString& cell : ACells) {
        sum += OpeningBedrag(cell);
    }
    return sum;
}

std::vector<QStringList> OpeningRows(TEigenaars& AEigenaars) {
    // This sorts the register itself, so an index taken before the call can mean another owner
    // after it.
    AEigenaars.SortEigenaars();
    std::vector<QStringList> rows;
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        const TEigenaar& owner = *AEigenaars.Eigenaar(i);
        const TBetalingsInfo* line = owner.OverdrachtVorigBoekjaar();
        rows.push_back({QString::number(i + 1), owner.ID(), owner.Titel(),
                        BedragToCurrStr(line ? line->Bedrag() : Currency())});
    }
    if (rows.empty()) {
        // The blank ID of this filler row makes SaveOpeningBoekjaar skip it.
        rows.push_back({QStringLiteral("1"), QString(), QString(), QString()});
    }
    return rows;
}

void SaveOpeningBoekjaar(TModelContext& AContext, const TOpeningInvoer& AInvoer) {
    const TBoekjaar* year = AContext.ActiveBoekjaar();
    if (!year) {
        return;
    }
    const TDate start = year->OVRDate();
    if (SaveRekeningOpening(AContext.ZichtRekening(), start, OpeningBedrag(AInvoer.SaldoZicht),
                            QStringLiteral("Manuele Ingave Saldo Zichtrekening"))) {
        AContext.SetSaveOptions({soZichtRekening});
    }
    if (SaveRekeningOpening(AContext.SpaarRekening(), start, OpeningBedrag(AInvoer.SaldoSpaar),
                            QStringLiteral("Manuele Ingave Saldo Spaarrekening"))) {
        AContext.SetSaveOptions({soSpaarrekening});
    }
    TEigenaars& owners = AContext.Eigenaars();
    for (const auto& [id, amountText] : AInvoer.Eigenaars) {
        // A blank or unknown ID becomes -1 and the row is passed over without a message.
        const int index = id.isEmpty() ? -1 : owners.FindIndex(id);
        if (index < 0) {
            continue;
        }
        TEigenaar& owner = *owners.Eigenaar(index);
        const Currency amount = OpeningBedrag(amountText);
        TBetalingsInfo* line = owner.OverdrachtVorigBoekjaar();
        // An owner without an opening line gets none for a typed 0, but an owner whose line holds
        // 150,00 has it rewritten to 0 when 0 is typed.
        if (line ? SameAsShown(line->Bedrag(), amount) : amount.IsZero()) {
            continue;
        }
        if (!line) {
            // The new line belongs to the owner once it is handed over, so the pointer is fetched
            // back from him before the fields are filled.
            owner.SetOverdrachtVorigBoekjaar(std::make_unique<TBetalingsInfo>());
            line = owner.OverdrachtVorigBoekjaar();
        }
        line->SetDagboek(AContext.Dagboeken().FindDagBoek(4, QStringLiteral("DVO")));
        line->SetDatum(start);
        line->SetBedrag(amount);
        line->SetNaam(owner.Titel());
        line->SetRekeningNr(QString());
        line->SetMededeling(QStringLiteral("Manuele ingave saldo werkkapitaal"));
        line->SetInfo(QStringLiteral("Ingave werkkapitaal bij opening boekjaar"));
        line->SetTypeVerrichting(tOverdracht);
        line->SetAfpunting(0);
        line->SetDocNr(0);
        AContext.SetSaveOptions({soBetalingsOverzicht});
    }
}
