/*
 * Checks how an invoice that covers a period is divided between seller and buyer when a lot
 * changes hands. A helper puts invoices into the fixture's context, CreateFactuurDetailsList turns
 * them into split lines, and the tests compare day counts, amounts and order with figures worked
 * out by hand. The context is shared within a test, so the invoice list is emptied before a
 * scenario adds its own.
 */
#include "DocumentsFixture.h"
#include "Unit_Facturen.h"
#include "Unit_Kavels.h"
#include "Unit_VerkoopSplit.h"

class SaleSplit : public DocumentsFixture {
protected:
    // The list owns the invoice, so the returned reference is usable only as long as the list
    // keeps it. A start date of 0 makes an invoice without a period.
    TFactuur& Invoice(const QString& AID, TDate AVan, TDate ATem, Currency ASellerShare,
                      bool AOverdracht = false) {
        auto F = std::make_unique<TFactuur>();
        F->SetFactuurID(AID);
        F->SetOmschrijving(QStringLiteral("Factuur ") + AID);
        F->SetFactuurBedrag(ASellerShare);
        F->SetPeriode(AVan != 0);
        F->SetBeginDatum(AVan);
        F->SetEindDatum(ATem);
        // A zero share leaves S1 without an entry, rather than with an entry of zero.
        if (!ASellerShare.IsZero()) F->PrivateKostverdeling()[QStringLiteral("S1")] = ASellerShare;
        TBaseStringList<TFactuur>& List =
            AOverdracht ? Context.Facturen().OverdrachtFacturen() : Context.Facturen();
        return *List.Objects(List.AddObject(AID, std::move(F)));
    }
};

TEST_F(SaleSplit, DaysFromTheTransferDateOnAreTheBuyers) {
    // Both end dates count, and the transfer day is the buyer's first. "To the cent" has 365 days,
    // 273 of them the seller's, so the buyer carries 100.00 * 92 / 365 = 25.205..., expected as
    // 25.21.
    struct Case {
        const char* Name;
        TDate Van, Tem, Overgang;
        int Share; // in cents
        bool Line;
        int Totaal, Verkoper;
        int TeVerdelen; // in cents
    } Cases[] = {
        {"leap year", EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31), EncodeDate(2024, 7, 1), 36600, true,
         366, 182, 18400},
        {"to the cent", EncodeDate(2023, 1, 1), EncodeDate(2023, 12, 31), EncodeDate(2023, 10, 1), 10000,
         true, 365, 273, 2521},
        {"starts on the transfer day", EncodeDate(2023, 10, 1), EncodeDate(2023, 12, 31),
         EncodeDate(2023, 10, 1), 10000, false, 0, 0, 0},
        {"ends on the transfer day", EncodeDate(2023, 1, 1), EncodeDate(2023, 10, 1), EncodeDate(2023, 10, 1),
         27400, true, 274, 273, 100},
        {"before the transfer", EncodeDate(2023, 1, 1), EncodeDate(2023, 6, 30), EncodeDate(2023, 10, 1),
         10000, false, 0, 0, 0},
        {"no period", 0, 0, EncodeDate(2023, 10, 1), 10000, false, 0, 0, 0},
        {"no share", EncodeDate(2023, 1, 1), EncodeDate(2023, 12, 31), EncodeDate(2023, 10, 1), 0, false, 0,
         0, 0},
    };
    for (const Case& C : Cases) {
        Context.Facturen().Clear();
        Invoice(QStringLiteral("F1"), C.Van, C.Tem, Currency::FromCents(C.Share));
        const auto Lines = CreateFactuurDetailsList(Context, 3, C.Overgang, QStringLiteral("S1"), {});
        // This has to be an ASSERT: Lines[0] below would read from an empty vector if the expected
        // line were absent.
        ASSERT_EQ(Lines.size(), C.Line ? 1u : 0u) << C.Name;
        if (!C.Line) continue;
        const TVerkoopDetail& L = *Lines[0];
        EXPECT_EQ(L.DagenTotaal(), C.Totaal) << C.Name;
        EXPECT_EQ(L.DagenVerkoper(), C.Verkoper) << C.Name;
        EXPECT_EQ(L.TeVerdelen(), Currency::FromCents(C.TeVerdelen)) << C.Name;
        EXPECT_EQ(L.LotNr(), 3);
        EXPECT_EQ(L.ProvType(), QStringLiteral("F"));
        EXPECT_EQ(L.Referentie(), QStringLiteral("F1"));
    }
}

TEST_F(SaleSplit, CarriedOverInvoicesComeFirstAndTheSoldLotsShareCounts) {
    Generate(TYearSize{});
    // Drops the generated invoices but keeps the generated lots, one of which is needed below.
    Context.Facturen().Clear();
    TKavel& Lot = *Context.Kavels().KavelIndex(0);
    const TDate Van = EncodeDate(2024, 1, 1), Tem = EncodeDate(2024, 12, 31);
    Invoice(QStringLiteral("OWN"), Van, Tem, Currency::FromInt(10));
    Invoice(QStringLiteral("OLD"), Van, Tem, Currency::FromInt(20), true);
    const auto Lines =
        CreateFactuurDetailsList(Context, 1, EncodeDate(2024, 7, 1), QStringLiteral("S1"), {Lot.KavelID()});
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_EQ(Lines[0]->Referentie(), QStringLiteral("OLD"));
    // The private 10.00 and the lot's share in the invoice are added together; the first test
    // passes no lot IDs, so there the private part stands alone.
    EXPECT_EQ(Lines[1]->AandeelLot(),
              Currency::FromInt(10) +
                  Lot.CalculateAandeel(*Context.Facturen().Invoice(QStringLiteral("OWN"))));
    // Rounding halves up would give 0.03 here, and cutting off would give 0.07 below, so the pair
    // rules out both.
    EXPECT_EQ(SplitShare(Currency::FromCents(5), 2, 1), Currency::FromCents(2)) << "0.025 to the even cent";
    EXPECT_EQ(SplitShare(Currency::FromCents(15), 2, 1), Currency::FromCents(8)) << "0.075 to the even cent";
}
