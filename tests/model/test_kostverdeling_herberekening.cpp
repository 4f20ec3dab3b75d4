// Recalculating the cost distribution again over changed data gives the same lines as a
// first calculation, and an owner's yearly cost is the rounded sum of its lines' parts,
// with enough invoices and lots for the registers' look-up indexes to be used.
#include "model_fixture.h"

#include "Unit_Facturen.h"

#include <random>

namespace {
QString Text(Currency AAmount) {
    return QString::number(AAmount.Units());
}
} // namespace

class KostHerberekening : public ModelFixture {
protected:
    std::mt19937 Random{20250615};

    uint32_t Pick(uint32_t AUpTo) { return static_cast<uint32_t>(Random() % AUpTo); }

    // 40 lots over 6 owners and 3 former owners; 60 invoices of which two pairs have IDs
    // that differ only in letter case.
    void Build() {
        for (const char* id : {"A", "B", "C", "D", "E", "F", "X1", "X2", "X3"}) {
            AddOwner(QString::fromLatin1(id));
        }
        static const char* owners[] = {"A", "B", "C", "D", "E", "F"};
        static const char* sellers[] = {"X1", "X2", "X3", "A"};
        for (int k = 0; k < 40; ++k) {
            TKavel* lot = AddLot(QStringLiteral("K%1").arg(k), QString::fromLatin1(owners[Pick(6)]),
                                 1 + Pick(500), Pick(3) == 0 ? 0 : Pick(300));
            const int sales = static_cast<int>(Pick(3));
            for (int s = 0; s < sales; ++s) {
                AddSale(lot, s + 1, QString::fromLatin1(sellers[Pick(4)]), QString())
                    ->SetVerkoopDatum(EncodeDate(2025, 2 + 4 * s + static_cast<int>(Pick(4)), 1));
            }
        }
        for (int f = 0; f < 60; ++f) {
            auto invoice = std::make_unique<TFactuur>();
            const QString id = f == 31   ? QStringLiteral("r7")
                               : f == 45 ? QStringLiteral("R20")
                                         : QStringLiteral("R%1").arg(f);
            invoice->SetFactuurID(id);
            invoice->SetInvoerDatum(
                EncodeDate(2025, 1 + static_cast<int>(Pick(12)), 1 + static_cast<int>(Pick(28))));
            invoice->KostVerdeling() = {Currency::FromUnits(static_cast<int64_t>(Pick(20000000)) - 4000000),
                                        Pick(2) ? Currency::FromUnits(Pick(900000)) : Currency()};
            if (Pick(4) == 0) {
                invoice->PrivateKostverdeling().insert(QString::fromLatin1(owners[Pick(6)]),
                                                       Currency::FromUnits(Pick(500000)));
            }
            Context.Facturen().AddObject(id, std::move(invoice));
        }
    }

    // Other shares, sale dates and private amounts, so that old lines come back in other roles.
    void Change() {
        for (int k = 0; k < Context.Kavels().Count(); ++k) {
            TKavel& lot = *Context.Kavels().KavelIndex(k);
            lot.KostSleutels() = {Pick(4) == 0 ? 0 : 1 + Pick(500), Pick(2) ? 0 : Pick(300)};
            for (const auto& sale : lot.VerkoopList()) {
                sale->SetVerkoopDatum(sale->VerkoopDatum() + Pick(90) - 45.0);
            }
        }
        for (int f = 0; f < Context.Facturen().Count(); ++f) {
            TFactuur& invoice = *Context.Facturen().Factuur(f);
            invoice.PrivateKostverdeling().clear();
            if (Pick(3) == 0) {
                invoice.PrivateKostverdeling().insert(QStringLiteral("B"), Currency::FromUnits(Pick(70000)));
            }
        }
    }

    void Recalculate() {
        Context.KostKlassen().CalculateQuotiteiten();
        Context.Kavels().CalculateKavelKosten();
        Context.Eigenaars().CreateInvoiceList();
    }

    // Every field of every lot's and owner's line, with the owners' yearly costs.
    QStringList Dump() const {
        QStringList out;
        const auto lotLines = [&out](const TKavelKostList& AList, const char* AKind) {
            for (int i = 0; i < AList.Count(); ++i) {
                const TKavelKost& l = *AList.Objects(i);
                out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                           .arg(QString::fromLatin1(AKind), AList.Strings(i), l.FactuurID(), l.KavelID())
                           .arg(int(l.KostIndex()))
                           .arg(l.BearerID(), Text(l.KavelKost()));
            }
        };
        for (int k = 0; k < Context.Kavels().Count(); ++k) {
            lotLines(Context.Kavels().KavelIndex(k)->KostList(), "lot");
            lotLines(Context.Kavels().KavelIndex(k)->VerkoopKostList(), "sold");
        }
        for (int e = 0; e < Context.Eigenaars().Count(); ++e) {
            const TEigenaar& owner = *Context.Eigenaars().Eigenaar(e);
            for (const auto& l : owner.KostList()) {
                out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(owner.ID(), l->FactuurID())
                           .arg(int(l->KostIndex()))
                           .arg(Text(l->PrivateKost()), l->KavelStr(), Text(l->IndividualKost()));
            }
            out << owner.ID() + QStringLiteral(" total ") + Text(owner.ActualCost());
        }
        return out;
    }

    // The owner's yearly cost from first principles: the private amount, or the invoice's
    // amount in the class by the summed shares of the line's lots over the class total.
    Currency CostFromFirstPrinciples(const TEigenaar& AOwner) const {
        Currency sum;
        for (const auto& l : AOwner.KostList()) {
            sum += PartFromFirstPrinciples(*l);
        }
        return CeilToCent(sum);
    }

    Currency PartFromFirstPrinciples(const TEigenaarKost& ALine) const {
        if (int(ALine.KostIndex()) == Context.KostKlassen().PriveIndex()) {
            return ALine.PrivateKost();
        }
        uint32_t shares = 0;
        for (const QString& id : ALine.KavelList()) {
            shares += Context.Kavels().Kavel(id)->KostSleutel(ALine.KostIndex());
        }
        const uint32_t total = Context.KostKlassen().KostKlasse(ALine.KostIndex())->CalculatedQuotiteit();
        const Currency amount = Context.Facturen().Invoice(ALine.FactuurID())->GetBedrag(ALine.KostIndex());
        return total == 0 ? Currency() : MulDivCurrency(amount, shares, total);
    }

    void ForgetLines() {
        for (int k = 0; k < Context.Kavels().Count(); ++k) {
            Context.Kavels().KavelIndex(k)->KostList().Clear();
            Context.Kavels().KavelIndex(k)->VerkoopKostList().Clear();
        }
        for (int e = 0; e < Context.Eigenaars().Count(); ++e) {
            Context.Eigenaars().Eigenaar(e)->KostList().clear();
        }
    }
};

TEST_F(KostHerberekening, RecalculationOverChangedDataEqualsAFirstCalculation) {
    Build();
    Recalculate();
    const QStringList first = Dump();
    ForgetLines();
    Recalculate();
    EXPECT_EQ(Dump(), first);
    for (int round = 0; round < 3; ++round) {
        Change();
        Recalculate();
        const QStringList again = Dump();
        ForgetLines();
        Recalculate();
        EXPECT_EQ(again, Dump()) << "round " << round;
    }
}

// The yearly cost computed from first principles: the private amount, or the invoice's
// amount in the class by the summed shares of the line's lots over the class total.
TEST_F(KostHerberekening, YearlyCostIsTheRoundedSumOfTheLinesParts) {
    Build();
    for (int round = 0; round < 3; ++round) {
        Recalculate();
        Currency costs;
        int lines = 0;
        for (int e = 0; e < Context.Eigenaars().Count(); ++e) {
            const TEigenaar& owner = *Context.Eigenaars().Eigenaar(e);
            for (const auto& l : owner.KostList()) {
                EXPECT_EQ(l->IndividualKost(), PartFromFirstPrinciples(*l))
                    << owner.ID().toStdString() << ' ' << l->FactuurID().toStdString();
                ++lines;
            }
            EXPECT_EQ(owner.ActualCost(), CostFromFirstPrinciples(owner)) << owner.ID().toStdString();
            costs += CostFromFirstPrinciples(owner);
        }
        EXPECT_GT(lines, 100);
        EXPECT_EQ(Context.Eigenaars().Cost(), costs);
        Change();
    }
}

// An association large enough for the lots and the owners to be worked out side by side:
// each lot's lines are those of the rule (an invoice dated before the lot's sale is the
// seller's), each owner's cost is the rounded sum of its lines' parts worked out from
// first principles, and the list's costs are the owners' own, one by one.
TEST_F(KostHerberekening, LargeAssociationWorkedOutSideBySide) {
    AddOwner(QStringLiteral("X1"));
    for (int k = 0; k < 80; ++k) {
        AddOwner(QStringLiteral("E%1").arg(k));
        // The first five owners hold two lots.
        TKavel* lot = AddLot(QStringLiteral("K%1").arg(k), QStringLiteral("E%1").arg(k % 75), 1 + Pick(500),
                             Pick(3) == 0 ? 0 : Pick(300));
        if (k % 10 == 0) {
            AddSale(lot, k + 1, QStringLiteral("X1"), QString())
                ->SetVerkoopDatum(EncodeDate(2025, 3 + k / 10, 1));
        }
    }
    for (int f = 0; f < 4000; ++f) {
        auto invoice = std::make_unique<TFactuur>();
        const QString id = QStringLiteral("R%1").arg(f);
        invoice->SetFactuurID(id);
        invoice->SetInvoerDatum(
            EncodeDate(2025, 1 + static_cast<int>(Pick(12)), 1 + static_cast<int>(Pick(28))));
        invoice->KostVerdeling() = {Currency::FromUnits(static_cast<int64_t>(Pick(20000000)) - 4000000),
                                    Pick(2) ? Currency::FromUnits(Pick(900000)) : Currency()};
        Context.Facturen().AddObject(id, std::move(invoice));
    }
    Recalculate();

    size_t ownerLines = 0;
    for (int k = 0; k < Context.Kavels().Count(); ++k) {
        const TKavel& lot = *Context.Kavels().KavelIndex(k);
        QStringList owned, sold;
        for (int f = 0; f < Context.Facturen().Count(); ++f) {
            const TFactuur& invoice = *Context.Facturen().Factuur(f);
            for (int c = 0; c < 2; ++c) {
                if (!invoice.KostVerdeling()[c].IsZero() && lot.KostSleutels()[c] != 0) {
                    const bool beforeSale = !lot.VerkoopList().empty() &&
                                            CompareDatum(lot.AankoopDatum(), invoice.InvoerDatum()) > 0;
                    (beforeSale ? sold : owned)
                        << invoice.FactuurID() + QLatin1Char('/') + QString::number(c);
                }
            }
        }
        const auto keys = [](const TKavelKostList& AList) {
            QStringList out;
            for (int i = 0; i < AList.Count(); ++i) {
                out << AList.Strings(i) + QLatin1Char('/') + QString::number(AList.Objects(i)->KostIndex());
            }
            return out;
        };
        ASSERT_EQ(keys(lot.KostList()), owned) << k;
        ASSERT_EQ(keys(lot.VerkoopKostList()), sold) << k;
    }
    const std::vector<Currency> costs = Context.Eigenaars().ActualCosts();
    ASSERT_EQ(costs.size(), static_cast<size_t>(Context.Eigenaars().Count()));
    for (int e = 0; e < Context.Eigenaars().Count(); ++e) {
        const TEigenaar& owner = *Context.Eigenaars().Eigenaar(e);
        ownerLines += owner.KostList().size();
        EXPECT_EQ(costs[static_cast<size_t>(e)], CostFromFirstPrinciples(owner)) << owner.ID().toStdString();
        EXPECT_EQ(costs[static_cast<size_t>(e)], owner.ActualCost()) << owner.ID().toStdString();
    }
    // Enough lines for several threads.
    EXPECT_GT(ownerLines, 350000u);
}

// Of two owners whose costs cannot be worked out (a line of a lot that is gone, a line of a
// class that is gone), the list's costs raise the fault of the first, as owner after owner
// would, whichever thread meets it first.
TEST_F(KostHerberekening, LargeAssociationRaisesTheFirstOwnersFault) {
    for (int k = 0; k < 60; ++k) {
        AddOwner(QStringLiteral("E%1").arg(k));
        AddLot(QStringLiteral("K%1").arg(k), QStringLiteral("E%1").arg(k), 1 + Pick(500), 1 + Pick(300));
    }
    for (int f = 0; f < 2000; ++f) {
        auto invoice = std::make_unique<TFactuur>();
        const QString id = QStringLiteral("R%1").arg(f);
        invoice->SetFactuurID(id);
        invoice->KostVerdeling() = {Currency::FromUnits(1 + Pick(900000)),
                                    Currency::FromUnits(1 + Pick(900000))};
        Context.Facturen().AddObject(id, std::move(invoice));
    }
    const auto goneLot = [](TEigenaar& AOwner) {
        TEigenaarKost kost;
        kost.SetFactuurID(QStringLiteral("R1"));
        kost.SetKavelList({QStringLiteral("gone")});
        AOwner.KostList().Lines().push_back(kost);
    };
    const auto goneClass = [](TEigenaar& AOwner) {
        TEigenaarKost kost;
        kost.SetFactuurID(QStringLiteral("R1"));
        kost.SetKostIndex(7);
        kost.SetKavelList({QStringLiteral("K1")});
        AOwner.KostList().Lines().push_back(kost);
    };
    for (const bool lotFirst : {true, false}) {
        Recalculate();
        TEigenaars& owners = Context.Eigenaars();
        (lotFirst ? goneLot : goneClass)(*owners.Eigenaar(3));
        (lotFirst ? goneClass : goneLot)(*owners.Eigenaar(50));
        try {
            owners.ActualCosts();
            ADD_FAILURE() << "no fault";
        } catch (const EArgumentOutOfRange&) {
            ADD_FAILURE() << "a lot's class refused";
        } catch (const EListError&) {
            EXPECT_FALSE(lotFirst);
        } catch (const EMervaloError& e) {
            EXPECT_TRUE(lotFirst);
            EXPECT_EQ(e.Message(), QStringLiteral("Error 512: Index not found"));
        }
    }
}

// A look-up near a hint answers as a plain look-up, also for keys that differ only in
// letter case, where the first of them is the answer.
TEST(BaseStringListHint, AnswersAsFindIndex) {
    TBaseStringList<TKeyOnly> list;
    for (int i = 0; i < 40; ++i) {
        list.Add(QStringLiteral("Key%1").arg(i));
    }
    const auto check = [&list](const char* AWhen) {
        for (int i = 0; i < list.Count(); ++i) {
            const QString key = list.Strings(i);
            for (int hint : {i - 1, i, i + 1, -5, list.Count()}) {
                EXPECT_EQ(list.FindIndex(key, hint), list.FindIndex(key)) << AWhen << ' ' << i << ' ' << hint;
            }
        }
        EXPECT_EQ(list.FindIndex(QStringLiteral("none"), 3), -1) << AWhen;
    };
    check("distinct");
    EXPECT_EQ(list.FindIndex(QStringLiteral("KEY7"), 7), 7);
    list.Add(QStringLiteral("key7"));
    check("appended twin");
    EXPECT_EQ(list.FindIndex(QStringLiteral("key7"), 40), 7);
    list.InsertObject(0, QStringLiteral("KEY9"), nullptr);
    check("inserted twin");
    EXPECT_EQ(list.FindIndex(QStringLiteral("Key9"), 10), 0);
    list.SetCaseSensitive(true);
    check("case counting");
    EXPECT_EQ(list.FindIndex(QStringLiteral("Key9"), 10), 10);
}
