#include "Money.h"
#include "model_fixture.h"

#include "Unit_Facturen.h"
#include "Unit_Helpers.h"

#include <functional>
#include <random>

// A small association, worked out by hand. Classes: Algemeen (0), Lift (1), Privé (2).
//   L1 owner A, shares 333 / 10, never sold.
//   L2 owner A, shares 333 / 0, sold P -> Q on 1/3/2025 and Q -> A on 1/9/2025.
//   L3 owner B, shares 334 / 30, sold S -> B on 1/7/2025.
// Totals of shares: Algemeen 1000, Lift 40.
//   F1 15/2/2025: Algemeen 100.00.
//   F2 1/7/2025 (L3's sale day): Algemeen 10.00, Lift 4.00.
//   F3 1/10/2025: Algemeen 1.00, private 50.00 for B.
class KostVerdeling : public ModelFixture {
protected:
    TKavel *L1, *L2, *L3;

    void SetUp() override {
        ModelFixture::SetUp();
        for (const char* id : {"A", "B", "P", "Q", "S"}) {
            AddOwner(QString::fromLatin1(id));
        }
        L1 = AddLot(QStringLiteral("L1"), QStringLiteral("A"), 333, 10);
        L2 = AddLot(QStringLiteral("L2"), QStringLiteral("A"), 333, 0);
        L3 = AddLot(QStringLiteral("L3"), QStringLiteral("B"), 334, 30);
        AddSale(L2, 1, QStringLiteral("P"), QStringLiteral("P"))->SetVerkoopDatum(EncodeDate(2025, 3, 1));
        AddSale(L2, 2, QStringLiteral("Q"), QStringLiteral("Q"))->SetVerkoopDatum(EncodeDate(2025, 9, 1));
        AddSale(L3, 3, QStringLiteral("S"), QStringLiteral("S"))->SetVerkoopDatum(EncodeDate(2025, 7, 1));
        Invoice("F1", EncodeDate(2025, 2, 15), {Eur("100"), Eur("0")});
        Invoice("F2", EncodeDate(2025, 7, 1), {Eur("10"), Eur("4")});
        Invoice("F3", EncodeDate(2025, 10, 1), {Eur("1"), Eur("0")})
            ->PrivateKostverdeling()
            .insert(QStringLiteral("B"), Eur("50"));
        // A carried-over invoice is looked up but not distributed again.
        auto carried = std::make_unique<TFactuur>();
        carried->SetFactuurID(QStringLiteral("O1"));
        carried->KostVerdeling() = {Eur("999"), Eur("0")};
        Context.Facturen().OverdrachtFacturen().AddObject(QStringLiteral("O1"), std::move(carried));
        Recalculate();
    }

    TFactuur* Invoice(const char* AID, TDate ADate, std::vector<Currency> AAmounts) {
        auto f = std::make_unique<TFactuur>();
        f->SetFactuurID(QString::fromLatin1(AID));
        f->SetInvoerDatum(ADate);
        f->SetMAR(QStringLiteral("610000"));
        f->KostVerdeling() = std::move(AAmounts);
        TFactuur* p = f.get();
        Context.Facturen().AddObject(p->FactuurID(), std::move(f));
        return p;
    }

    void Recalculate() {
        Context.KostKlassen().CalculateQuotiteiten();
        Context.Kavels().CalculateKavelKosten();
        Context.Eigenaars().CreateInvoiceList();
    }

    TEigenaar& Owner(const char* AID) { return *Context.Eigenaars().Owner(QString::fromLatin1(AID)); }

    static QStringList Keys(const TKavelKostList& AList) {
        QStringList keys;
        for (int i = 0; i < AList.Count(); ++i) {
            keys << AList.Strings(i) + QLatin1Char('/') + QString::number(AList.Objects(i)->KostIndex());
        }
        return keys;
    }
};

TEST_F(KostVerdeling, TotalsOfShares) {
    EXPECT_EQ(Context.KostKlassen().KostKlasse(0)->CalculatedQuotiteit(), 1000u);
    EXPECT_EQ(Context.KostKlassen().KostKlasse(1)->CalculatedQuotiteit(), 40u);
    EXPECT_EQ(Context.KostKlassen().KostKlasse(2)->CalculatedQuotiteit(), 0u);
}

TEST_F(KostVerdeling, LotLinesByPurchaseDate) {
    // L1: never sold, bears everything.
    EXPECT_EQ(Keys(L1->KostList()), (QStringList{"F1/0", "F2/0", "F2/1", "F3/0"}));
    // L2: F1 predates both sales (held by P, an earlier seller), F2 falls between them (held
    // by Q, the last seller), F3 is A's.
    EXPECT_EQ(Keys(L2->KostList()), (QStringList{"F3/0"}));
    EXPECT_EQ(Keys(L2->VerkoopKostList()), (QStringList{"F2/0"}));
    EXPECT_EQ(L2->VerkoopKostList().Objects(0)->BearerID(), QStringLiteral("Q"));
    EXPECT_EQ(Keys(L2->EarlierSellerKostList()), (QStringList{"F1/0"}));
    EXPECT_EQ(L2->EarlierSellerKostList().Objects(0)->BearerID(), QStringLiteral("P"));
    // L3: an invoice on the sale day stays with the buyer.
    EXPECT_EQ(Keys(L3->KostList()), (QStringList{"F2/0", "F2/1", "F3/0"}));
    EXPECT_EQ(Keys(L3->VerkoopKostList()), (QStringList{"F1/0"}));
    EXPECT_EQ(L3->VerkoopKostList().Objects(0)->BearerID(), QStringLiteral("S"));

    // 33.30 + 3.33 + 1.00 + 0.333
    EXPECT_EQ(L1->ActualCost(), Eur("37.963"));
    // 3.34 + 3.00 + 0.334
    EXPECT_EQ(L3->ActualCost(), Eur("6.674"));
    EXPECT_EQ(L3->CalculateAandeel(*Context.Facturen().Invoice(QStringLiteral("F2"))), Eur("6.34"));
}

// The earlier seller P left the owners list: as a former owner kept for the history it
// still bears F1 on L2; with no record of it left at all, L2 bears no line for F1 (the
// last seller Q never takes it over). Nothing raises.
TEST_F(KostVerdeling, AnEarlierSellerWhoLeftTheListBearsItsLineAsFormerOwner) {
    TEigenaars& eigenaars = Context.Eigenaars();
    auto takeOut = [&](const char* AID) {
        const int index = eigenaars.FindIndex(QString::fromLatin1(AID));
        return eigenaars.Extract(index);
    };
    std::unique_ptr<TEigenaar> p = takeOut("P");
    TEigenaar* former = p.get();
    eigenaars.ObsoleteEigenaars().AddObject(QStringLiteral("P"), std::move(p));
    ASSERT_NO_THROW(Recalculate());
    EXPECT_EQ(Keys(L2->EarlierSellerKostList()), (QStringList{"F1/0"}));
    ASSERT_EQ(former->KostList().size(), 1u);
    EXPECT_EQ(former->KostList()[0]->FactuurID(), QStringLiteral("F1"));
    EXPECT_EQ(former->KostList()[0]->IndividualKost(), Eur("33.30"));
    ASSERT_NO_THROW(Recalculate()); // its lines are rebuilt, not added again
    EXPECT_EQ(former->KostList().size(), 1u);
    EXPECT_EQ(Owner("Q").KostList().size(), 1u);

    eigenaars.ObsoleteEigenaars().Clear();
    ASSERT_NO_THROW(Recalculate());
    EXPECT_TRUE(L2->EarlierSellerKostList().IsEmpty());
    EXPECT_EQ(Keys(L2->VerkoopKostList()), (QStringList{"F2/0"}));
    EXPECT_EQ(Owner("Q").FindKost(QStringLiteral("F1"), 0), nullptr);
}

TEST_F(KostVerdeling, OwnerCostsAddUpToTheInvoices) {
    struct Expected {
        const char* owner;
        const char* exact;  // sum of IndividualKost
        const char* actual; // ActualCost, rounded up to the cent
    };
    const Expected table[] = {
        {"A", "38.296", "38.30"}, // F1 33.30 + F2 3.33 + F2 lift 1.00 + F3 (L1+L2: 666/1000) 0.666
        {"B", "56.674", "56.68"}, // F2 3.34 + F2 lift 3.00 + F3 0.334 + private 50.00
        {"P", "33.30", "33.30"},  // F1 on L2, held on the invoice date
        {"Q", "3.33", "3.33"},    // F2 on L2
        {"S", "33.40", "33.40"},  // F1 on L3
    };
    Currency exactSum;
    for (const Expected& e : table) {
        Currency exact;
        for (const auto& kost : Owner(e.owner).KostList()) {
            exact += kost->IndividualKost();
        }
        EXPECT_EQ(exact, Eur(e.exact)) << e.owner;
        EXPECT_EQ(Owner(e.owner).ActualCost(), Eur(e.actual)) << e.owner;
        exactSum += exact;
    }
    // 100.00 + 14.00 + 51.00: nothing is lost, nothing counted twice.
    EXPECT_EQ(exactSum, Eur("165"));
    EXPECT_EQ(Context.Eigenaars().Cost(), Eur("165.01"));

    const TEigenaarKost* f3 = Owner("A").FindKost(QStringLiteral("f3"), 0);
    ASSERT_NE(f3, nullptr);
    EXPECT_EQ(f3->KavelStr(), QStringLiteral("L1, L2"));
    EXPECT_EQ(f3->VerdeelSleutel(), 666u);
    const TEigenaarKost* prive = Owner("B").FindKost(QStringLiteral("F3"), 2);
    ASSERT_NE(prive, nullptr);
    EXPECT_EQ(prive->KavelStr(), QStringLiteral("/"));
    EXPECT_EQ(prive->VerdeelSleutel(), 0u);
    EXPECT_EQ(prive->IndividualKost(), Eur("50"));
    EXPECT_EQ(prive->RubriekKost(), Eur("50"));

    Owner("A").AddVerrichtingToBetalingsOverzicht(
        QStringLiteral("ZICHT"),
        [] {
            TVerrichting v(1);
            v.SetBedrag(Currency::FromInt(40));
            return v;
        }(),
        QString(), false);
    EXPECT_EQ(Context.Eigenaars().Balans(), Eur("-125.01"));
    EXPECT_EQ(Context.Eigenaars().GlobalSaldo(), Eur("40"));
}

TEST_F(KostVerdeling, FormerOwnerWhoseCostsWereBookedCostsNothing) {
    ChangeEigenaarID(Owner("S"), QStringLiteral("{X1}"));
    Recalculate();
    TEigenaar& former = Owner("{X1}");
    EXPECT_EQ(former.ActualCost(), Eur("33.40"));
    auto booked = std::make_unique<TBetalingsInfo>();
    booked->SetTypeVerrichting(tKostVerkoop);
    booked->SetBedrag(Eur("-33.40"));
    former.BetalingsOverzicht().Add(std::move(booked));
    EXPECT_FALSE(former.KostList().empty());
    EXPECT_EQ(former.ActualCost(), Currency());
}

TEST_F(KostVerdeling, ErrorsAndClassesWithoutShares) {
    Context.Facturen().Factuur(0)->PrivateKostverdeling().insert(QStringLiteral("Z"), Eur("1"));
    try {
        Context.Eigenaars().CreateInvoiceList();
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Error 17: Een factuur is toegewezen aan eigenaar Z, maar deze bestaat niet."));
    }
    TEigenaarKost kost;
    kost.SetFactuurID(QStringLiteral("F1"));
    kost.SetKavelList({QStringLiteral("L9")});
    EXPECT_THROW(kost.VerdeelSleutel(), EMervaloError);

    // Stale totals: the lift class holds no total of shares; its amounts are reported,
    // and no division takes place.
    EXPECT_EQ(Context.KostKlassen().UndistributedCost(), Currency());
    Context.KostKlassen().KostKlasse(1)->SetCalculatedQuotiteit(0);
    EXPECT_EQ(Context.KostKlassen().UndistributedCost(), Eur("4"));
    EXPECT_EQ(L1->KostList().Objects(2)->KavelKost(), Currency());
}

// A lot's owner or last seller who is not an owner stops the owners' lines at that lot:
// the lines of the lots before it are built, every later owner holds none (its old lines
// released), and the missing ID is reported.
TEST_F(KostVerdeling, AnOwnerWhoDoesNotExistStopsTheLinesAtHisLot) {
    struct Case {
        const char* Name;
        std::function<void(const QString&)> Set;
        const char* Missing;
        // The lines of A, B, P, Q and S after the stop.
        std::vector<size_t> Lines;
    };
    const std::vector<Case> cases = {
        // L1 and L2 are A's: L2 stops before its own lines.
        {"L2 without owner",
         [&](const QString& AID) { L2->SetEigenaarID(AID.isEmpty() ? QStringLiteral("A") : AID); },
         "Z",
         {4, 0, 0, 0, 0}},
        // L3's own lines go to B, its sold ones stop; L2's sellers P and Q have theirs.
        {"L3 sold by nobody",
         [&](const QString& AID) {
             L3->VerkoopList().back()->SetVerkoperID(AID.isEmpty() ? QStringLiteral("S") : AID);
         },
         "Y",
         {4, 3, 1, 1, 0}},
    };
    // Each case starts from the full lines of the association.
    for (const Case& c : cases) {
        c.Set(QString::fromLatin1(c.Missing));
        Context.Kavels().CalculateKavelKosten();
        try {
            Context.Eigenaars().CreateInvoiceList();
            ADD_FAILURE() << c.Name;
        } catch (const EMervaloError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Error 17: Een factuur is toegewezen aan eigenaar ") +
                                       QString::fromLatin1(c.Missing) +
                                       QStringLiteral(", maar deze bestaat niet."))
                << c.Name;
        }
        std::vector<size_t> lines;
        for (const char* id : {"A", "B", "P", "Q", "S"}) {
            lines.push_back(Owner(id).KostList().size());
        }
        EXPECT_EQ(lines, c.Lines) << c.Name;
        c.Set(QString());
        Recalculate();
    }
}

TEST_F(KostVerdeling, GlobalCostPerClassAndAccount) {
    Context.Facturen().Factuur(1)->SetMAR(QStringLiteral("600000"));
    Context.KostKlassen().CalculateGlobalKost();
    const TBaseStringList<TGlobalKost>& algemeen = Context.KostKlassen().KostKlasse(0)->KostList();
    ASSERT_EQ(algemeen.Count(), 2);
    EXPECT_EQ(algemeen.Strings(0), QStringLiteral("600000"));
    EXPECT_EQ(algemeen.Objects(1)->InvoiceList().size(), 2u);
    EXPECT_EQ(Context.KostKlassen().KostKlasse(1)->KostList().Count(), 1);
    const TBaseStringList<TGlobalKost>& prive = Context.KostKlassen().KostKlasse(2)->KostList();
    ASSERT_EQ(prive.Count(), 1);
    EXPECT_EQ(prive.Objects(0)->InvoiceList().front()->FactuurID(), QStringLiteral("F3"));
}

// For random shares, owners and amounts (credit notes too), the owners' parts of every
// invoice in every class add up to the invoice within half a unit per cost line.
TEST_F(KostVerdeling, PartsAddUpWithinTheRounding) {
    std::mt19937 random(20250101);
    for (int round = 0; round < 40; ++round) {
        Context.Facturen().Clear();
        Context.Kavels().Clear();
        const int lots = 1 + static_cast<int>(random() % 15);
        for (int k = 0; k < lots; ++k) {
            static const char* owners[] = {"A", "B", "P", "Q", "S"};
            AddLot(QStringLiteral("K%1").arg(k), QString::fromLatin1(owners[random() % 5]), random() % 1000,
                   random() % 3 == 0 ? 0 : random() % 700);
        }
        const int invoices = 1 + static_cast<int>(random() % 10);
        for (int f = 0; f < invoices; ++f) {
            auto amount = [&] {
                return Currency::FromUnits(static_cast<int64_t>(random() % 20000000) - 5000000);
            };
            Invoice(QStringLiteral("R%1").arg(f).toLatin1().constData(), EncodeDate(2025, 6, 1),
                    {amount(), amount()});
        }
        Recalculate();
        for (int f = 0; f < Context.Facturen().Count(); ++f) {
            const TFactuur& factuur = *Context.Facturen().Factuur(f);
            for (int c = 0; c < 2; ++c) {
                if (Context.KostKlassen().KostKlasse(c)->CalculatedQuotiteit() == 0) {
                    continue;
                }
                Currency sum;
                int lines = 0;
                for (int e = 0; e < Context.Eigenaars().Count(); ++e) {
                    if (const TEigenaarKost* kost =
                            Context.Eigenaars().Eigenaar(e)->FindKost(factuur.FactuurID(), c)) {
                        sum += kost->IndividualKost();
                        ++lines;
                    }
                }
                const int64_t diff = std::abs((sum - factuur.GetBedrag(c)).Units());
                EXPECT_LE(2 * diff, lines) << "round " << round << " invoice " << f << " class " << c;
            }
        }
    }
}
