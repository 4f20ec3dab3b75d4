/*
 * Checks the logic behind the invoice selection grids without opening a form. FactuurSelectieRow
 * turns an invoice line into six display texts, UnchosenCandidates filters the lines by the IDs
 * already chosen, and SortedSelectieRows orders finished text rows and drops the blank ones. The
 * first two read TVerkoopDetail objects; the last works on the texts alone, with the invoice ID in
 * the first cell.
 */
#include "GTestQt.h"
#include "Money.h"
#include "Unit_FactuurSelectieLogic.h"
#include "Unit_Leveranciers.h"

#include <memory>

namespace {
// Leaves description, amount and period unset, so a test can also see how a row shows their
// defaults.
std::unique_ptr<TVerkoopDetail> SelectieLine(const char* AReferentie, const char* ASupplier) {
    auto line = std::make_unique<TVerkoopDetail>();
    line->SetProvType(QStringLiteral("F"));
    line->SetReferentie(QString::fromLatin1(AReferentie));
    line->SetID(QString::fromLatin1(ASupplier));
    return line;
}

QStringList SelectieIDs(const std::vector<const TVerkoopDetail*>& ALines) {
    QStringList ids;
    for (const TVerkoopDetail* line : ALines) {
        ids << line->Referentie();
    }
    return ids;
}
} // namespace

TEST(FactuurSelectieRows, ARowShowsTheInvoiceWithItsSuppliersName) {
    TLeveranciers suppliers;
    auto painter = std::make_unique<TLeverancier>(QStringLiteral("7"), QStringLiteral("SCHILDER"));
    painter->SetNaam(QStringLiteral("Schilderwerken Peeters"));
    suppliers.AddLeverancier(std::move(painter));

    std::unique_ptr<TVerkoopDetail> line = SelectieLine("2025-0012", "7");
    line->SetOmschrijving(QStringLiteral("Schilderwerk gang"));
    // The row shows this as -1.234,56: point for thousands, comma for decimals, two decimals even
    // for zero.
    line->SetBedrag(Eur("-1234.56"));
    line->SetDateVan(EncodeDate(2025, 1, 1));
    line->SetDateTEM(EncodeDate(2025, 12, 31));
    EXPECT_EQ(FactuurSelectieRow(*line, suppliers),
              (QStringList{"2025-0012", "Schilderwerken Peeters", "Schilderwerk gang", "-1.234,56",
                           "1/1/2025", "31/12/2025"}));

    // A supplier no longer in the register leaves the name empty; no period, no dates.
    std::unique_ptr<TVerkoopDetail> gone = SelectieLine("2025-0013", "99");
    EXPECT_EQ(FactuurSelectieRow(*gone, suppliers), (QStringList{"2025-0013", "", "", "0,00", "", ""}));
}

// Only a chosen ID written exactly the same hides a candidate; the rest keep their order.
TEST(FactuurSelectieRows, TheCandidatesShownAreThoseNotChosen) {
    // Owns the lines while candidates holds bare pointers to them, so it must live as long as the
    // filtered results are read. Growing the vector moves the owners, not the lines, and the
    // pointers stay valid.
    std::vector<std::unique_ptr<TVerkoopDetail>> owned;
    std::vector<TVerkoopDetail*> candidates;
    for (const char* id : {"F10", "F2", "f3", "F3", "F1"}) {
        owned.push_back(SelectieLine(id, "7"));
        candidates.push_back(owned.back().get());
    }
    const struct {
        QStringList Chosen;
        QStringList Shown;
    } cases[] = {
        {{}, {"F10", "F2", "f3", "F3", "F1"}},
        {{"F3"}, {"F10", "F2", "f3", "F1"}},
        {{"F1", " F2", "F10 ", "f10"}, {"F10", "F2", "f3", "F3"}},
        {{"F10", "F2", "f3", "F3", "F1"}, {}},
    };
    // In the third case only F1 disappears: the leading space, the trailing space and the
    // lower-case f each prevent a match.
    for (const auto& c : cases) {
        EXPECT_EQ(SelectieIDs(UnchosenCandidates(candidates, c.Chosen)), c.Shown)
            << c.Chosen.join(QLatin1Char(',')).toStdString();
    }
}

// After a move a grid holds its rows in natural order of the invoice ID, without blanks.
TEST(FactuurSelectieRows, AGridIsSortedNaturallyOnItsInvoiceIDWithoutBlankRows) {
    const std::vector<QStringList> rows = {{"F10", "a"}, {"", "blank"}, {"F2", "b"},    {"  ", "blank"},
                                           {"F2", "c"},  {"F1", "d"},   {QStringList{}}};
    // Seven rows go in and four come out: F2 precedes F10 because 2 is less than 10, and the two
    // F2 rows keep their order, b before c.
    std::vector<QStringList> sorted = SortedSelectieRows(rows);
    QStringList order;
    for (const QStringList& row : sorted) {
        order << row.join(':');
    }
    EXPECT_EQ(order, (QStringList{"F1:d", "F2:b", "F2:c", "F10:a"}));
    // The first cell alone decides: text in a later cell does not save a row whose ID is only
    // spaces, and a row without cells counts as blank too.
    EXPECT_TRUE(IsBlankSelectieRow({" ", "text"}));
    EXPECT_TRUE(IsBlankSelectieRow({}));
    EXPECT_FALSE(IsBlankSelectieRow({"F1"}));
}
