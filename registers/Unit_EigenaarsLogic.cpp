/*
 * Decides what the owners form may do and converts owners, lots and occupants to and from grid
 * rows. The checks return a verdict with its text and leave showing it and acting on it to the
 * caller. For the lots overview, KavelOverzichtRows picks the owner's lots, has
 * GroupKavelsPerRubriek bring each type together and then puts a heading above each group.
 * BewonerRows and StoreBewoners are a pair: what the first lays out in five columns, the second
 * reads back in the same order.
 */
#include "Unit_EigenaarsLogic.h"

#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Kavels.h"
#include "Unit_ModelContext.h"
#include "Unit_RowOrder.h"
#include "Unit_StrCompare.h"
#include "Unit_VME.h"

#include <algorithm>

TCharset EigenaarIDRefusedCharset() {
    TCharset set;
    // Filled from the string that EigenaarIDCharAllowed also reads, so the two cannot disagree.
    for (QChar c : cEigenaarIDRefusedChars) {
        set.set(c.unicode());
    }
    return set;
}

bool EigenaarIDCharAllowed(QChar AChar) {
    return !cEigenaarIDRefusedChars.contains(AChar);
}

bool EigenaarIDEditable(const TVME* AVME) {
    // The order matters: the count is tested before Boekjaar(0) is asked for, and no association
    // at all means not editable.
    return AVME && AVME->AantalBoekjaren() == 1 && !AVME->Boekjaar(0)->VoorlopigeAfsluiting();
}

TInputCheck CheckNewEigenaar(const QString& AID, const QString& ANaam, bool AObjectInRegister,
                             const TModelContext& AContext) {
    const QString id = AID.trimmed();
    if (id.isEmpty()) {
        return {QStringLiteral("Eigenaar ID is niet ingevuld"), mtWarning, 1};
    }
    if (ANaam.trimmed().isEmpty()) {
        return {QStringLiteral("De naam is niet ingevuld"), mtWarning, 2};
    }
    // Counts the trimmed ID, so six characters between blanks still pass and seven are refused.
    if (id.length() > cMaxEigenaarIDLength) {
        return {QStringLiteral("Eigenaar ID is langer dan ") + QString::number(cMaxEigenaarIDLength) +
                    QStringLiteral("  karakters"),
                mtError, 1};
    }
    // Skipped for an owner already in the register, whose own ID would otherwise count as taken.
    // IDs of former owners stay reserved too.
    if (!AObjectInRegister && (AContext.Eigenaars().IsEigenaar(id) || AContext.IDIsExEigenaarID(id))) {
        return {QStringLiteral("Referentie ") + id + QStringLiteral(" is reeds in gebruik."), mtError, 1};
    }
    return {};
}

namespace {
QStringList InvoicesWithPrivateAmount(const TFacturen& AFacturen, const QString& AID) {
    QStringList ids;
    for (int i = 0; i < AFacturen.Count(); ++i) {
        // The private amounts are keyed by owner ID, so an invoice is listed at most once.
        if (AFacturen.Factuur(i)->PrivateKostverdeling().contains(AID)) {
            ids << AFacturen.Factuur(i)->FactuurID();
        }
    }
    return ids;
}
} // namespace

TEigenaarDeleteDecision DecideEigenaarDelete(const TEigenaar* E, const TModelContext& AContext) {
    // A row without an owner has nothing to protect: the default decision is Delete with an empty
    // text.
    if (!E) {
        return {};
    }
    const QString head = QStringLiteral("Eigenaar [") + E->ID() + QStringLiteral("] - ") + E->Titel();
    const QString cannot = head + QStringLiteral(" kan niet worden verwijderd.\r");
    // A balance of zero is not enough; payment lines that cancel each other out also block the
    // delete.
    if (E->BetalingsOverzicht().Count() > 0 || E->ActualSaldo() != Currency()) {
        return {TEigenaarDeleteAction::Refuse,
                cannot + QStringLiteral(
                             "Aan deze eigenaar zijn verrichtingen toegekend (Balans staat niet op nul).")};
    }
    QString kavels;
    // OwnsKavels also fills the text that names the lots in the message.
    if (E->OwnsKavels(kavels)) {
        return {TEigenaarDeleteAction::Refuse,
                cannot + QStringLiteral("Aan deze eigenaar zijn kavels toegekend ( ") + kavels +
                    QStringLiteral(").")};
    }
    // A former owner leaves the function inside this block, either refused or up for confirmation,
    // so the invoice test below concerns current owners only.
    if (E->IsExEigenaar()) {
        QString exID;
        if (AContext.EigenaarInVerkoopHistoriek(E->ID(), exID)) {
            return {TEigenaarDeleteAction::Refuse,
                    head + QStringLiteral(" kan dit boekjaar niet worden verwijderd.\r") +
                        QStringLiteral("(Verkoop heeft dit boekjaar plaats gevonden).")};
        }
        return {TEigenaarDeleteAction::ConfirmObsolete, QStringLiteral("Ex-Eigenaar ") + E->ID() +
                                                            QLatin1Char(' ') + E->Titel() +
                                                            QStringLiteral(" uit de lijst verwijderen?")};
    }
    const QStringList invoices = InvoicesWithPrivateAmount(AContext.Facturen(), E->ID());
    if (!invoices.isEmpty()) {
        return {TEigenaarDeleteAction::Refuse,
                cannot + QStringLiteral("Deze facturen dragen een privé bedrag van deze eigenaar: ") +
                    invoices.join(QStringLiteral(", ")) + QStringLiteral(".")};
    }
    return {};
}

void SortEigenaarRows(QList<QStringList>& ARows) {
    std::stable_sort(ARows.begin(), ARows.end(), RowTextLess);
    // Rows for which the test is true come first, and both halves keep the order of the sort: B2,
    // {A1}, C3 becomes B2, C3, {A1}. A row without cells stays in the first half.
    std::stable_partition(ARows.begin(), ARows.end(), [](const QStringList& ARow) {
        return ARow.isEmpty() || !ARow.first().trimmed().startsWith(QLatin1Char('{'));
    });
}

TSaveOptions EigenaarsChangedOptions(bool ACountChanged, bool AIDChanged) {
    // The owners themselves are saved in every case; the two flags add to this independently.
    TSaveOptions options{soEigenaars};
    if (ACountChanged) {
        options |= TSaveOptions{soBetalingsOverzicht, soAfrekening, soOpvraging};
    }
    if (AIDChanged) {
        options |= TSaveOptions{soKavels, soFacturen};
    }
    return options;
}

std::vector<TKavel*> GroupKavelsPerRubriek(std::vector<TKavel*> AKavels) {
    // This order decides which type comes first: the one that holds the lot with the highest
    // share.
    std::stable_sort(AKavels.begin(), AKavels.end(), [](const TKavel* A, const TKavel* B) {
        return A->GetVerdeelSleutel(0) > B->GetVerdeelSleutel(0);
    });
    std::vector<TKavel*> grouped;
    for (TKavel* kavel : AKavels) {
        auto last = std::find_if(grouped.rbegin(), grouped.rend(),
                                 [&](const TKavel* k) { return SameText(k->Rubriek(), kavel->Rubriek()); });
        // base() of a reverse iterator points just past the element found, so the lot lands right
        // behind the last one of its type. Flat 300, garage 250, flat 200 becomes flat 300, flat
        // 200, garage 250.
        grouped.insert(last == grouped.rend() ? grouped.end() : last.base(), kavel);
    }
    // Within a run of one type, ordinal order of the lot IDs.
    for (auto begin = grouped.begin(); begin != grouped.end();) {
        // The insertion above left each type in one unbroken run, so the first lot of another type
        // marks its end.
        auto end = std::find_if(begin, grouped.end(), [&](const TKavel* k) {
            return !SameText(k->Rubriek(), (*begin)->Rubriek());
        });
        std::stable_sort(begin, end, [](const TKavel* A, const TKavel* B) {
            return QString::compare(A->KavelID(), B->KavelID(), Qt::CaseSensitive) < 0;
        });
        begin = end;
    }
    return grouped;
}

QList<QStringList> KavelOverzichtRows(const TEigenaar& AEigenaar, const TKavels& AKavels) {
    std::vector<TKavel*> own;
    for (int i = 0; i < AKavels.Count(); ++i) {
        if (AKavels.KavelIndex(i)->EigenaarID() == AEigenaar.ID()) {
            own.push_back(AKavels.KavelIndex(i));
        }
    }
    QList<QStringList> rows;
    const TKavel* previous = nullptr;
    for (const TKavel* kavel : GroupKavelsPerRubriek(own)) {
        // Compares as the grouping does, ignoring case, so a type spelled in two ways gets one
        // heading, in the spelling of its first lot.
        if (!previous || !SameText(previous->Rubriek(), kavel->Rubriek())) {
            rows << QStringList{kavel->Rubriek(), QString(), QString()};
        }
        rows << QStringList{QString(), kavel->KavelID(), QString::number(kavel->GetVerdeelSleutel(0))};
        previous = kavel;
    }
    rows << QStringList{QString(), QString(), QString()};
    // The total is the owner's own figure, not a sum of the rows above.
    rows << QStringList{QString(), QStringLiteral("Totaal:"), QString::number(AEigenaar.VerdeelSleutel(0))};
    return rows;
}

QList<QStringList> BewonerRows(const TEigenaar& AEigenaar) {
    QList<QStringList> rows;
    for (const auto& b : AEigenaar.Bewoners()) {
        rows << QStringList{b->Naam(), b->Hoedanigheid(), b->Telefoon(), b->Mobiel(), b->Mail()};
    }
    // Leaves a row to type in; StoreBewoners drops it again if it stays blank.
    if (rows.isEmpty()) {
        rows << QStringList{QString(), QString(), QString(), QString(), QString()};
    }
    return rows;
}

void StoreBewoners(TEigenaar& AEigenaar, const QList<QStringList>& ARows) {
    // The old occupants go first, so ARows must hold the full list and not just the changed rows.
    AEigenaar.Bewoners().clear();
    for (const QStringList& row : ARows) {
        QStringList cells;
        for (int i = 0; i < 5; ++i) {
            // Short rows are filled up with empty cells and cells past the fifth are ignored, so
            // the indexes 0 to 4 below always exist.
            cells << (i < row.size() ? row[i].trimmed() : QString());
        }
        if (cells.join(QString()).isEmpty()) {
            continue;
        }
        auto b = std::make_unique<TBewoner>();
        b->SetNaam(cells[0]);
        b->SetHoedanigheid(cells[1]);
        b->SetTelefoon(cells[2]);
        b->SetMobiel(cells[3]);
        b->SetMail(cells[4]);
        AEigenaar.Bewoners().push_back(std::move(b));
    }
}
