/*
 * Drives the sale of lots between co-owners through its whole life: input check, execution,
 * booking of the amount to settle, undo, and final settlement. A shared fixture builds three
 * owners and three lots, and its helpers wrap the check, sale, booking and undo calls so that the
 * tests read as short scenarios. The tests compare text snapshots of the registers taken before
 * and after a step, so an undo or a refusal has to leave owners, funds, payment lines and lot
 * histories exactly as they were. Message boxes are scripted: answers are queued before the call
 * that asks, and the recorded requests are checked afterwards. The same rules are then run through
 * the sale dialog and the history form, and the last two tests check the provision arithmetic
 * without the fixture.
 */
#include "Form_VerkoopHistoriek.h"
#include "Form_VerkoopKavel.h"
#include "GTestQt.h"
#include "GeneratedYear.h"
#include "Money.h"
#include "Unit_Dlg.h"
#include "Unit_Helpers.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramContext.h"
#include "Unit_VerkoopHistoriekLogic.h"
#include "Unit_VerkoopKavelLogic.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {
// Lots A1 (general key 300) and A2 (200) of Jan (fund 1.000,00), B1 (500) of Els (fund
// 500,00); Piet owns nothing yet. Journal "DV" of kind 4 for the sale-distribution pair.
class SaleFixture : public ::testing::Test {
protected:
    // GoogleTest constructs a new fixture for each TEST_F, so every test starts from the registers
    // of SetUp and its first sale gets lot number 1.
    TProgramContext Context;
    // Answer queues the reply to a coming question, so it has to run before the call that asks.
    // Requests keeps what was shown until Clear, which is why tests with several steps clear it
    // before they index from 0 again.
    TScriptedMessageService Messages;

    void SetUp() override {
        AddActiveAssociation(Context, QStringLiteral("Residentie Zonneweide"));
        Context.KostKlassen().AddKostKlasse(
            std::make_unique<TKostKlasse>(QStringLiteral("Algemeen"), 1000, true));
        Context.KostKlassen().AddKostKlasse(std::make_unique<TKostKlasse>(QStringLiteral("Privé"), 0, true));
        auto dv = std::make_unique<TDagboek>();
        dv->SetID(4);
        dv->SetDagboek(QStringLiteral("DV"));
        Context.Dagboeken().AddObject(QStringLiteral("DV"), std::move(dv));
        for (auto [id, owner, share] :
             {std::tuple{"A1", "E1", 300u}, {"A2", "E1", 200u}, {"B1", "E2", 500u}}) {
            auto kavel = std::make_unique<TKavel>(QString::fromLatin1(id));
            kavel->SetEigenaarID(QString::fromLatin1(owner));
            // One key per cost class, in the order the classes were added: the share counts for
            // Algemeen, and Privé gets 0.
            kavel->KostSleutels() = {share, 0};
            // Copied out before the call below: the order in which arguments are evaluated is
            // unspecified, so reading the ID there could come after the lot was moved from.
            const QString key = kavel->KavelID();
            Context.Kavels().AddObject(key, std::move(kavel));
        }
        // Runs once all lots and their keys are in place, since the keys are what it works from.
        Context.KostKlassen().CalculateQuotiteiten();
        // By the keys 300 and 200, 600,00 of this fund belongs to A1 and 400,00 to A2; the fund
        // checks below build on that split.
        AddOwner("E1", "Jan Peeters", Euros(1000), "3A");
        AddOwner("E2", "Els Maes", Euros(500), "");
        AddOwner("E3", "Piet Claes", Euros(0), "");
    }
    TEigenaar* AddOwner(const char* AID, const char* ATitel, Currency AFund, const char* ANrBus) {
        auto e = std::make_unique<TEigenaar>(QString::fromLatin1(AID));
        e->SetTitel(QString::fromUtf8(ATitel));
        e->SetGarantieFonds(AFund);
        e->SetNrBus(QString::fromLatin1(ANrBus));
        // Taken before the move, because e is null afterwards. The register owns the object; the
        // caller only observes it.
        TEigenaar* added = e.get();
        Context.Eigenaars().AddEigenaar(std::move(e));
        return added;
    }
    // Dereferences the lookup directly, so the ID must exist. A test that expects an owner to be
    // gone has to ask the register itself and compare with nullptr.
    TEigenaar& Owner(const char* AID) { return *Context.Eigenaars().Owner(QString::fromLatin1(AID)); }

    // One invoice line of 100,00 for every sale.
    static std::vector<std::unique_ptr<TVerkoopDetail>> Split(int ALotNr, TDate, const QString&,
                                                              const QStringList&) {
        std::vector<std::unique_ptr<TVerkoopDetail>> lines;
        auto line = std::make_unique<TVerkoopDetail>();
        line->SetLotNr(ALotNr);
        line->SetProvType(QStringLiteral("F"));
        line->SetReferentie(QStringLiteral("F-%1").arg(ALotNr));
        line->SetTeVerdelen(Euros(100));
        lines.push_back(std::move(line));
        return lines;
    }
    // Runs the check and then the sale, as a user's confirmed input would, and returns the new lot
    // number. A created buyer goes in ANew, whose ownership passes to the sale.
    int Sell(const char* ASeller, const char* ABuyer, QStringList ALots,
             std::unique_ptr<TEigenaar> ANew = nullptr, TDate ADate = EncodeDate(2025, 7, 1)) {
        TVerkoopKavelInput input;
        input.VerkoperID = QString::fromLatin1(ASeller);
        input.KoperID = QString::fromLatin1(ABuyer);
        // A plain pointer for the check and the sale to look at; it is read here because ANew
        // gives up its object in the ExecuteVerkoop call.
        input.NewEigenaar = ANew.get();
        input.Datum = ADate;
        input.HasLots = true;
        input.KavelIDs = ALots;
        input.ExtraInfo = QStringLiteral("notaris Wouters");
        // The second CheckVerkoop only runs when the expectation fails, to print the reason. The
        // sale is executed even then, as EXPECT does not stop the helper.
        EXPECT_TRUE(CheckVerkoop(Context, input).Ok()) << CheckVerkoop(Context, input).Title.toStdString();
        return ExecuteVerkoop(Context, input, std::move(ANew), &Split);
    }
    // Builds the sale list afresh on each call, so it reflects the sales and undos made just
    // before. Whether the lines changed is dropped here; the test that cares calls
    // UpdateVerdelingVerkoop itself.
    bool Book(int ALotNr) {
        bool changed = false;
        return UpdateVerdelingVerkoop(Context, BuildVerkoopList(Context.Kavels()), ALotNr, changed);
    }
    // Returns false when the undo is refused or answered No. Any question it asks needs its answer
    // queued first.
    bool Undo(int ALotNr) { return UndoVerkoop(Context, BuildVerkoopList(Context.Kavels()), ALotNr); }

    // Every register a sale touches, one line per record.
    QStringList Registers() const {
        QStringList out;
        const TEigenaars& eigenaars = Context.Eigenaars();
        for (int i = 0; i < eigenaars.Count(); ++i) {
            const TEigenaar& e = *eigenaars.Eigenaar(i);
            out << QStringLiteral("owner %1 %2 %3 %4")
                       .arg(e.ID(), e.Titel(), e.NrBus(), e.GarantieFonds().ToPlainString());
            for (const auto& line : e.BetalingsOverzicht()) {
                out << QStringLiteral("  line %1 %2 %3")
                           .arg(line->Referentie(), line->Bedrag().ToPlainString())
                           .arg(line->DocNr());
            }
        }
        for (int i = 0; i < Context.Kavels().Count(); ++i) {
            const TKavel& k = *Context.Kavels().KavelIndex(i);
            out << QStringLiteral("lot %1 %2 %3")
                       .arg(k.KavelID(), k.EigenaarID())
                       .arg(k.VerkoopList().size());
        }
        out << QStringLiteral("details %1").arg(Context.VerkoopDetails().Count());
        return out;
    }
    // The payment lines of one owner, with the amount as the user sees it: in "Lot Nr: 1 -100,00
    // 1" the amount is -100,00 and the last figure is the document number.
    QStringList Lines(const char* AID) {
        QStringList out;
        for (const auto& line : Owner(AID).BetalingsOverzicht()) {
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(line->Omschrijving(), line->Referentie(), BedragToStr(line->Bedrag()))
                       .arg(line->DocNr());
        }
        return out;
    }
};

TEST_F(SaleFixture, APartSaleMovesTheFundShareAndTheLotAndUndoingItRestoresEveryRegister) {
    const QStringList before = Registers();
    const int lotNr = Sell("E1", "E2", {"A2"});
    EXPECT_EQ(lotNr, 1);
    // A2 carries 200 of Jan's 500 keys, so 1000,00 x 200 / 500 = 400,00 moves: 600,00 stays with
    // him and Els goes from 500,00 to 900,00.
    EXPECT_EQ(Owner("E1").GarantieFonds(), Euros(600));
    EXPECT_EQ(Owner("E2").GarantieFonds(), Euros(900));
    const TKavel& a2 = *Context.Kavels().Kavel(QStringLiteral("A2"));
    EXPECT_EQ(a2.EigenaarID(), QStringLiteral("E2"));
    ASSERT_EQ(a2.VerkoopList().size(), 1u);
    EXPECT_EQ(a2.VerkoopList().back()->VerkoperID(), QStringLiteral("E1"));
    EXPECT_EQ(a2.VerkoopList().back()->ExtraInfo(), QStringLiteral("notaris Wouters"));
    EXPECT_TRUE(Context.SaveOptions().Contains(soOpvraging));
    EXPECT_TRUE(Context.SaveOptions().Contains(soVerkoopDetails));
    EXPECT_EQ(Context.VerkoopDetails().Count(), 1);
    // The next number follows the highest one in use: with lot 1 sold, 2 is free.
    EXPECT_EQ(GetNewLotNr(Context.Kavels()), 2);

    // Booking is a separate step after the sale. The invoice line of 100,00 becomes a pair of
    // opposite amounts, plus for the seller and minus for the buyer.
    ASSERT_TRUE(Book(lotNr));
    EXPECT_EQ(Lines("E1"), QStringList{"Verkoop Kavel (A2) Lot Nr: 1 100,00 1"});
    EXPECT_EQ(Lines("E2"), QStringList{"Verkoop Kavel (A2) Lot Nr: 1 -100,00 1"});

    Messages.Answer(mrYes);
    ASSERT_TRUE(Undo(lotNr));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Verkoop Lot Nr. 1 ongedaan maken?"));
    // The snapshot dates from before the sale, so the undo must also have removed the booked pair,
    // the invoice detail and the record on the lot.
    EXPECT_EQ(Registers(), before);
}

TEST_F(SaleFixture, ASellerOfEveryLotBecomesAFormerOwnerAndACreatedBuyerTakesLotsFundAndNrBus) {
    const QStringList before = Registers();
    auto created = std::make_unique<TEigenaar>(QStringLiteral("N1"));
    created->SetTitel(QStringLiteral("Nieuwe Koper"));
    // The buyer field still names Els: the owner made in the dialog wins.
    const int lotNr = Sell("E1", "E2", {"A1", "A2"}, std::move(created));
    // With no lot left, the seller gives up his ID and lives on as {X1}; his old ID no longer
    // finds anyone.
    ASSERT_EQ(Context.Eigenaars().Owner(QStringLiteral("E1")), nullptr);
    TEigenaar& former = Owner("{X1}");
    EXPECT_EQ(former.GarantieFonds(), Currency());
    TEigenaar& buyer = Owner("N1");
    // All 500 keys were sold, so the entire fund of 1000,00 moves, and the new owner also takes
    // over box number 3A. Els, named in the buyer field, keeps her 500,00.
    EXPECT_EQ(buyer.GarantieFonds(), Euros(1000));
    EXPECT_EQ(buyer.NrBus(), QStringLiteral("3A"));
    EXPECT_EQ(Owner("E2").GarantieFonds(), Euros(500));
    EXPECT_EQ(Context.Kavels().Kavel(QStringLiteral("A1"))->EigenaarID(), QStringLiteral("N1"));
    EXPECT_EQ(Context.Eigenaars().Strings(Context.Eigenaars().Count() - 1), QStringLiteral("{X1}"));
    const TVerkoopData& record = *Context.Kavels().Kavel(QStringLiteral("A1"))->VerkoopList().back();
    // The record names the seller by his new ID and keeps the old one in ExID, which is what lets
    // the undo turn {X1} back into E1.
    EXPECT_EQ(record.VerkoperID(), QStringLiteral("{X1}"));
    EXPECT_EQ(record.ExID(), QStringLiteral("E1"));
    ASSERT_TRUE(Book(lotNr));
    EXPECT_EQ(Lines("{X1}"), QStringList{"Verkoop Kavels (A1, A2) Lot Nr: 1 100,00 1"});

    // Undo: yes to the undo, yes to removing the buyer who keeps nothing.
    Messages.Answer(mrYes);
    Messages.Answer(mrYes);
    ASSERT_TRUE(Undo(lotNr));
    ASSERT_EQ(Messages.Requests().size(), 2);
    EXPECT_EQ(
        Messages.Requests()[1].Text,
        QStringLiteral(
            "Koper [N1] - Nieuwe Koper heeft geen eigendom meer\rKoper verwijderen uit de eigenaarslijst?"));
    // Equality here also proves that N1 is gone and that E1 has his ID, fund, box number and place
    // in the list back.
    EXPECT_EQ(Registers(), before);
}

TEST_F(SaleFixture, AnUndoThatAnyRecordRefusesChangesNothing) {
    // Sold on, the lot's last record is another sale.
    const int first = Sell("E1", "E2", {"A1", "A2"});
    // Els keeps A1 and B1, so she stays an ordinary owner; only A2 now has a later sale on top of
    // lot 1.
    Sell("E2", "E3", {"A2"}, nullptr, EncodeDate(2025, 9, 1));
    QStringList now = Registers();
    // No answer is queued: the refusal is a plain message that comes before any question. One
    // blocked lot is enough to stop the undo for A1 too.
    EXPECT_FALSE(Undo(first));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Verkoop Lot 1 kan niet ongedaan gemaakt worden.\r"
                                                          "Kavel A2 werd reeds doorverkocht (Lot Nr. 2)."));
    EXPECT_EQ(Registers(), now);

    // The former owner's old ID given meanwhile to someone else.
    Messages.Clear();
    // Differs from E1 only in case, and the undo still counts the old ID as taken. The input check
    // below is stricter: there a buyer "e1" is not known as E1.
    AddOwner("e1", "Eva Janssens", Euros(0), "");
    Messages.Answer(mrYes);
    Messages.Answer(mrNo); // Piet stays an owner
    // Takes the later sale away first, so that lot 1 is again the last record on both lots and the
    // refusal below can only come from the ID.
    ASSERT_TRUE(Undo(2));
    now = Registers();
    Messages.Clear();
    EXPECT_FALSE(Undo(first));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("Vorige ID  E1 van Jan Peeters is reeds toegekend aan Eva Janssens"));
    EXPECT_EQ(Registers(), now);

    // A settled sale asks first; No keeps it.
    Messages.Clear();
    // Frees the old ID again, so that the undo gets as far as the question about the settlement.
    Context.Eigenaars().DeleteEigenaar(QStringLiteral("e1"));
    // The list holds pointers to the records on the lots themselves, so setting the flag here
    // changes the sale that Undo will find.
    for (TVerkoopData* record : BuildVerkoopList(Context.Kavels())) {
        record->SetEindafrekening(true);
    }
    now = Registers();
    Messages.Answer(mrNo);
    EXPECT_FALSE(Undo(first));
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("Eindafrekening Lot 1 is reeds gemaakt.\rVerkoop toch ongedaan maken?"));
    EXPECT_EQ(Registers(), now);
}

TEST_F(SaleFixture, TheBookedPairFollowsTheBalanceAndGoesWhenItIsZero) {
    const int lotNr = Sell("E1", "E2", {"A2"});
    ASSERT_TRUE(Book(lotNr));
    auto provision = std::make_unique<TVerkoopDetail>();
    provision->SetLotNr(lotNr);
    provision->SetProvType(QStringLiteral("P"));
    provision->SetTeVerdelen(Euros(150));
    // Kept so the amount can be changed later, after the register has taken ownership of the
    // detail.
    TVerkoopDetail* p = provision.get();
    Context.VerkoopDetails().AddDetail(std::move(provision));
    ASSERT_TRUE(Book(lotNr));
    // Invoice lines count for the seller and provisions against him: 100,00 - 150,00 = -50,00. The
    // list still has one line, so booking again replaces the pair and does not add a second.
    EXPECT_EQ(Lines("E1"), QStringList{"Verkoop Kavel (A2) Lot Nr: 1 -50,00 1"});
    EXPECT_EQ(Lines("E2"), QStringList{"Verkoop Kavel (A2) Lot Nr: 1 50,00 1"});
    // Booked again, as the final settlement of the sale does: the pair stays as it is.
    Context.ClearSaveOptions();
    // Starts as true, so that a false afterwards shows the call wrote it.
    bool changed = true;
    ASSERT_TRUE(UpdateVerdelingVerkoop(Context, BuildVerkoopList(Context.Kavels()), lotNr, changed));
    EXPECT_FALSE(changed);
    EXPECT_FALSE(Context.SaveOptions().Contains(soBetalingsOverzicht));
    EXPECT_EQ(Lines("E1"), QStringList{"Verkoop Kavel (A2) Lot Nr: 1 -50,00 1"});
    EXPECT_EQ(Lines("E2"), QStringList{"Verkoop Kavel (A2) Lot Nr: 1 50,00 1"});
    // 100,00 - 100,00 = 0, and a zero balance removes both lines instead of booking 0,00. Book
    // still returns true; it returns false for a number no sale has, such as 7 below.
    p->SetTeVerdelen(Euros(100));
    ASSERT_TRUE(Book(lotNr));
    EXPECT_TRUE(Lines("E1").isEmpty());
    EXPECT_TRUE(Lines("E2").isEmpty());
    EXPECT_FALSE(Book(7));
}

// The sale keeps the fund it moved and its undo gives exactly that back: also when the
// seller sold every lot to a buyer with a lot of his own, and when a fund changed since.
TEST_F(SaleFixture, AnUndoneSaleGivesBackTheFundItMoved) {
    const int lotNr = Sell("E1", "E2", {"A1", "A2"});
    EXPECT_EQ(Owner("E2").GarantieFonds(), Euros(1500));
    // Refers to the record on the lot, so it is read before the undo, which takes that record
    // away.
    const TVerkoopData& record = *Context.Kavels().Kavel(QStringLiteral("A1"))->VerkoopList().back();
    ASSERT_TRUE(record.GarantieFonds().has_value());
    EXPECT_EQ(*record.GarantieFonds(), Euros(1000));
    // A new spread of the reserve fund since the sale.
    Owner("E2").SetGarantieFonds(Euros(1507));
    // One answer is enough, because the buyer still owns B1 and the question about removing him
    // does not come up.
    Messages.Answer(mrYes);
    ASSERT_TRUE(Undo(lotNr));
    EXPECT_EQ(Owner("E1").GarantieFonds(), Euros(1000));
    EXPECT_EQ(Owner("E2").GarantieFonds(), Euros(507));
}

// A partial sale over a table of awkward funds (0,01 to 0,05 and more, both signs) and 2
// to 30 lots of the seller: the fund moves in whole cents, within half a cent of its exact
// share by the general keys, seller and buyer together hold what they held, and undoing the
// sale gives back exactly what it moved: also for a sale of an older table that kept no
// amount, whose share is worked back from the funds as they stand.
TEST_F(SaleFixture, APartSaleMovesTheFundInCentsAndItsUndoGivesExactlyThatBack) {
    for (const int64_t fund : {1, 2, 3, 4, 5, -1, -2, -5, 10025, -10025, 100001, 6630}) {
        for (int lots = 2; lots <= 30; ++lots) {
            for (const bool kept : {true, false}) {
                SCOPED_TRACE(std::to_string(fund) + " cents, " + std::to_string(lots) + " lots" +
                             (kept ? "" : ", no amount kept"));
                Context.Kavels().Clear();
                uint64_t total = 0;
                QStringList ids;
                for (int i = 0; i < lots; ++i) {
                    auto kavel = std::make_unique<TKavel>(QStringLiteral("L%1").arg(i + 10));
                    kavel->SetEigenaarID(QStringLiteral("E1"));
                    // Spreads the keys unevenly between 7 and 217, starting 7, 60, 113, 166, 8, so
                    // that the shares rarely divide into whole cents.
                    const uint32_t key = 7 + (i * 53) % 211;
                    kavel->KostSleutels() = {key, 0};
                    total += key;
                    ids << kavel->KavelID();
                    Context.Kavels().AddObject(ids.back(), std::move(kavel));
                }
                auto b1 = std::make_unique<TKavel>(QStringLiteral("B1"));
                b1->SetEigenaarID(QStringLiteral("E2"));
                b1->KostSleutels() = {500, 0};
                Context.Kavels().AddObject(QStringLiteral("B1"), std::move(b1));
                // The lots and their keys were replaced, so the quotas of the previous round no
                // longer fit.
                Context.KostKlassen().CalculateQuotiteiten();
                // Set again each round, because a round without a stored amount may end with
                // slightly different funds than it began with.
                Owner("E1").SetGarantieFonds(Cents(fund));
                Owner("E2").SetGarantieFonds(Cents(37));
                const QStringList before = Registers();
                // Every other lot from the second on: the seller keeps the first.
                QStringList sold;
                uint64_t soldKeys = 0;
                // Keeping the first lot keeps the seller an owner under his own ID. The key
                // formula must match the one above.
                for (int i = 1; i < lots; i += 2) {
                    sold << ids[i];
                    soldKeys += 7 + (i * 53) % 211;
                }
                const int lotNr = Sell("E1", "E2", sold);
                // Measured on the buyer's side; with the check on the seller below it proves that
                // no cent is lost or made. With two lots and a fund of 66,30, 60 of 67 keys give
                // 59,373, so 59,37 moves.
                const Currency moved = Owner("E2").GarantieFonds() - Cents(37);
                ASSERT_EQ(moved.Units() % 100, 0);
                ASSERT_EQ(Owner("E1").GarantieFonds() + moved, Cents(fund));
                // |moved - fund x sold / total| <= half a cent, in units x total.
                const __int128 off = __int128(moved.Units()) * total - __int128(fund) * 100 * soldKeys;
                ASSERT_LE(off < 0 ? -off : off, __int128(50) * total);
                const Currency left = Owner("E1").GarantieFonds();
                // Puts the sale in the state of an older table, so that the undo has to derive the
                // amount from the present funds.
                if (!kept) {
                    for (const QString& id : sold)
                        Context.Kavels().Kavel(id)->VerkoopList().back()->SetGarantieFonds(std::nullopt);
                }
                Messages.Answer(mrYes);
                ASSERT_TRUE(Undo(lotNr));
                Messages.Clear();
                if (kept) {
                    ASSERT_EQ(Registers(), before);
                    continue;
                }
                // Worked back, the fund found is one that this sale leaves as the seller's:
                // funds up to total / kept cents apart can leave the same, and nothing tells
                // them apart.
                const Currency back = Owner("E1").GarantieFonds();
                // Selling the same keys out of the restored fund must leave exactly what the
                // seller held before the undo.
                ASSERT_EQ(back - GarantieFondsShare(back, soldKeys, total), left);
                ASSERT_EQ(back + Owner("E2").GarantieFonds(), Cents(fund + 37));
                // A cent of the rest stands for total / kept cents of the fund. With two lots that
                // is 67 / 7 = 9, plus 1 for the rounding, so up to 10 cents or 1000 units of
                // difference is accepted.
                ASSERT_LE(std::llabs((back - Cents(fund)).Units()),
                          100 * int64_t(total / (total - soldKeys) + 1));
            }
        }
    }
}

TEST_F(SaleFixture, TheInputChecksInTheirOrder) {
    // An empty Expected means the input is accepted. The date rows sit on the edges of 2025: the
    // first day counts, and so does the last day at 18:00, written as + 0.75. The row for E3 has
    // neither property nor chosen lots, and the missing property is reported first.
    struct TCase {
        const char* Seller;
        const char* Buyer;
        TDate Date;
        bool HasLots;
        QStringList Lots;
        QString Expected;
    } cases[] = {
        {"X9", "E2", EncodeDate(2025, 7, 1), true, {"A1"}, "Verkoper is niet gekend."},
        {"E1", "X9", EncodeDate(2025, 7, 1), true, {"A1"}, "De koper is niet gekend."},
        {"E1", "e1", EncodeDate(2025, 7, 1), true, {"A1"}, "De koper is niet gekend."},
        {"E1", "E1", EncodeDate(2025, 7, 1), true, {"A1"}, "Koper en verkoper zijn dezelfde."},
        {"E1",
         "E2",
         EncodeDate(2024, 12, 31),
         true,
         {"A1"},
         "Datum overgang genot ligt niet in het huidige boekjaar"},
        {"E1",
         "E2",
         EncodeDate(2026, 1, 1),
         true,
         {"A1"},
         "Datum overgang genot ligt niet in het huidige boekjaar"},
        {"E1", "E2", EncodeDate(2025, 1, 1), true, {"A1"}, ""},
        {"E1", "E2", EncodeDate(2025, 12, 31) + 0.75, true, {"A1"}, ""},
        {"E3", "E2", EncodeDate(2025, 7, 1), false, {}, "Verkoper Piet Claes heeft geen eigendom in de VME"},
        {"E1", "E2", EncodeDate(2025, 7, 1), true, {}, "Er zijn geen te verkopen kavel(s) aangeduid"},
    };
    for (const TCase& c : cases) {
        // Filled by position, so the values must keep the order of the struct's members. The null
        // is the created owner, which leaves the buyer to be decided by his ID.
        TVerkoopKavelInput input{QString::fromLatin1(c.Seller),
                                 QString::fromLatin1(c.Buyer),
                                 nullptr,
                                 c.Date,
                                 c.HasLots,
                                 c.Lots,
                                 {}};
        const TVerkoopCheck check = CheckVerkoop(Context, input);
        // Title and text are joined, so a row matches whichever of the two carries the message.
        EXPECT_EQ(check.Title + check.Text, c.Expected) << c.Seller << ">" << c.Buyer;
    }
    EXPECT_EQ(VerkoopQuestion({"A1", "A2"}, QStringLiteral("Jan"), QStringLiteral("Els")),
              QStringLiteral("Kavels A1, A2 van eigenaar Jan overdragen aan koper Els?"));
    EXPECT_EQ(VerkoopQuestion({"A1"}, QStringLiteral("Jan"), QStringLiteral("Els")),
              QStringLiteral("Kavel A1 van eigenaar Jan overdragen aan koper Els?"));
}

TEST_F(SaleFixture, TheDialogKeepsARefusedOrUnconfirmedSaleOpenAndUnmade) {
    const QStringList before = Registers();
    TFormVerkoopKavel dialog;
    // Supplies the invoice lines for a sale made by the dialog; it has to be set before the sale
    // is confirmed.
    dialog.FactuurSplit = &Split;
    dialog.SetVerkoperID(QStringLiteral("E1"));
    // Choosing the seller fills the grid with his lots, all ticked at first, as the status text
    // and the question below show.
    ASSERT_EQ(dialog.GridKavels->rowCount(), 2);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(), QStringLiteral("A1, A2"));
    dialog.DTP_Datum->setDate(QDate(2025, 3, 1));

    dialog.SetKoperID(QStringLiteral("E1"));
    dialog.btnBekrachtigenClick();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Koper en verkoper zijn dezelfde."));
    EXPECT_EQ(Messages.Requests()[0].Caption, QStringLiteral("Verkoop Kavel"));

    dialog.SetKoperID(QStringLiteral("E2"));
    Messages.Clear();
    Messages.Answer(mrNo);
    dialog.btnBekrachtigenClick();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("Kavels A1, A2 van eigenaar Jan Peeters overdragen aan koper Els Maes?"));
    // Rejected is also the result a QDialog starts with, so this shows that nothing accepted the
    // dialog; the snapshot shows that nothing was sold.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Registers(), before);

    // Row 0 is A1, so only A2 is sold on the next confirmation. The same dialog object is used
    // again after a refusal and a No.
    dialog.SetChecked(0, false);
    Messages.Answer(mrYes);
    dialog.btnBekrachtigenClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // He still owns A1, so he keeps his ID and does not become a former owner.
    EXPECT_EQ(dialog.VerkoperID(), QStringLiteral("E1"));
    EXPECT_EQ(Context.Kavels().Kavel(QStringLiteral("A2"))->EigenaarID(), QStringLiteral("E2"));
    EXPECT_EQ(Context.Kavels().Kavel(QStringLiteral("A1"))->EigenaarID(), QStringLiteral("E1"));
}

TEST_F(SaleFixture, TheProvisionGridBooksWhatIsTypedAndStaysStillInAClosedYear) {
    const int lotNr = Sell("E1", "E2", {"A2"});
    // The closed round goes first: it must add nothing, so the editable round starts from the same
    // sale without provisions.
    for (const bool editable : {false, true}) {
        TFormVerkoopHistoriek form;
        form.SetFormEditable(editable);
        form.show();
        ASSERT_EQ(form.SelectedLotNr(), lotNr);
        form.ProvisieToevoegen();
        if (!editable) {
            EXPECT_EQ(form.GridProvisies->rowCount(), 0);
            EXPECT_EQ(form.GridProvisies->editTriggers(), QAbstractItemView::NoEditTriggers);
            continue;
        }
        ASSERT_EQ(form.GridProvisies->rowCount(), 1);
        // Changing the cell text counts as typing, so the amount reaches the provision behind the
        // row without a separate save.
        form.GridProvisies->item(0, 2)->setText(QStringLiteral("1000"));
        // "Calculate" on the general class: the sold lot's 200 of 1000.
        form.CalculateVolgensKlasse(0, 0);
        EXPECT_EQ(form.GridProvisies->item(0, 3)->text(), QStringLiteral("200,00"));
        EXPECT_EQ(form.GridProvisies->item(0, 4)->text(), QStringLiteral("Algemeen"));
        // The amount to distribute equals the share in column 3: 1000,00 x 200 / 1000 = 200,00,
        // with no reduction by days.
        EXPECT_EQ(form.GridProvisies->item(0, 9)->text(), QStringLiteral("200,00"));
        // Invoice 100,00 less provision 200,00: the seller owes the buyer 100,00.
        EXPECT_EQ(Lines("E1"), QStringList{"Verkoop Kavel (A2) Lot Nr: 1 -100,00 1"});
        EXPECT_EQ(form.lblBalans->text(), QStringLiteral("(Bedrag nog te voldoen door verkoper)"));
        form.close();
    }
}

// "Eindafrekening genereren" leaves the booking of the split to the settlement run, which
// books it once the user agreed: a run that refuses (or is answered No) leaves the sale,
// the books and the save options as they were; a made one marks the sale.
TEST_F(SaleFixture, AMadeFinalSettlementMarksTheSaleOfTheFormerOwnerARefusedOneChangesNothing) {
    const int lotNr = Sell("E1", "E2", {"A1", "A2"});
    // Clears what the sale itself marked for saving, so that the empty set checked after the
    // refused run says something about the click alone.
    Context.ClearSaveOptions();
    const QStringList before = Registers();
    TFormVerkoopHistoriek form;
    QStringList asked;
    int answer = -1;
    // Captures by reference, so changing answer later changes what the next click gets: -1 stands
    // for a run that made nothing, 1 for one that was made.
    form.IndividueleEindafrekening = [&](TEigenaar& AVerkoper, int ALotNr) {
        asked << AVerkoper.ID() + QLatin1Char(' ') + QString::number(ALotNr);
        return answer;
    };
    form.SetFormEditable(true);
    form.show();
    ASSERT_EQ(form.SelectedLotNr(), lotNr);
    EXPECT_EQ(form.StringGrid->Cells(0, 1), QStringLiteral("*"));
    form.btnEindafrekening->click();
    // The callback gets the seller under his present ID {X1}, not the E1 he had at the time of the
    // sale.
    EXPECT_EQ(asked, QStringList{"{X1} 1"});
    EXPECT_EQ(form.StringGrid->Cells(0, 1), QStringLiteral("*"));
    EXPECT_EQ(Registers(), before);
    EXPECT_TRUE(Context.SaveOptions().IsEmpty());
    for (const TVerkoopData* record : BuildVerkoopList(Context.Kavels()))
        EXPECT_FALSE(record->Eindafrekening());

    answer = 1;
    form.btnEindafrekening->click();
    // The extra parentheses are needed: the preprocessor would otherwise split the macro arguments
    // at the comma inside the braces.
    EXPECT_EQ(asked, QStringList({"{X1} 1", "{X1} 1"}));
    EXPECT_EQ(form.StringGrid->Cells(0, 1), QString());
    // The sale has one record per lot, and both A1 and A2 must carry the mark and the date.
    for (const TVerkoopData* record : BuildVerkoopList(Context.Kavels())) {
        EXPECT_TRUE(record->Eindafrekening());
        EXPECT_EQ(record->DatumEindafrekening(), Today());
    }
    EXPECT_TRUE(Context.SaveOptions().Contains(soVerkoop));
}

TEST(VerkoopHistoriek, ProvisionSharesByTheSellersDays) {
    const TDate sale = EncodeDate(2024, 7, 1);
    // Both ends of a period count, and the transfer day is the buyer's first. Only a period that
    // runs across the transfer is split: 1200,00 x 182 / 366 = 596,7213, in units of a
    // ten-thousandth. A period wholly on one side gives 0 seller's days and nothing to distribute.
    struct TCase {
        TDate Van, Tem;
        int Totaal, Verkoper;
        int64_t Units;
    } cases[] = {
        {EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31), 366, 182, 5967213}, // shown as 596,72
        {EncodeDate(2024, 1, 1), EncodeDate(2024, 6, 30), 182, 0, 0},          // wholly before
        {EncodeDate(2024, 7, 1), EncodeDate(2024, 12, 31), 184, 0, 0},         // from the transfer on
        {EncodeDate(2024, 6, 30), EncodeDate(2024, 7, 1), 2, 1, 6000000},
    };
    for (const TCase& c : cases) {
        const TProvisieResult r = CalculateProvisie(Euros(1200), c.Van, c.Tem, sale);
        EXPECT_TRUE(r.HasDates);
        EXPECT_EQ(r.DagenTotaal, c.Totaal);
        EXPECT_EQ(r.DagenVerkoper, c.Verkoper);
        EXPECT_EQ(r.TeVerdelen, Currency::FromUnits(c.Units));
    }
    // The amount keeps four decimals and is rounded to cents only for display.
    EXPECT_EQ(
        BedragToStr(CalculateProvisie(Euros(1200), EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31), sale)
                        .TeVerdelen),
        QStringLiteral("596,72"));
    // A start date of 0 means no date. Without a full period there are no days to divide by, so
    // the whole 80,00 is distributed.
    const TProvisieResult undated = CalculateProvisie(Euros(80), 0, EncodeDate(2024, 12, 31), sale);
    EXPECT_FALSE(undated.HasDates);
    EXPECT_EQ(undated.TeVerdelen, Euros(80));
}
// A lot's share of a provision is more than the provision only away from 0: a share of a
// provision paid back (negative) is more when it is below it.
TEST(VerkoopHistoriek, AShareGoesPastItsProvisionAwayFromZero) {
    // Equal amounts are never past. Below zero the comparison turns round: -6 goes past -5, while
    // -3, 0 and 1 do not. The last two rows show that a single cent still counts on a larger
    // amount.
    const struct {
        int64_t Share, Bedrag; // in cents
        bool Past;
    } cases[] = {{3, 5, false},           {5, 5, false},   {6, 5, true},
                 {0, 0, false},           {1, 0, true},    {-1, 5, false},
                 {-3, -5, false},         {-5, -5, false}, {-6, -5, true},
                 {0, -5, false},          {1, -5, false},  {-123402, -123402, false},
                 {-123403, -123402, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(AandeelGroterDanProvisie(Cents(c.Share), Cents(c.Bedrag)), c.Past)
            << c.Share << " of " << c.Bedrag;
    }
}
} // namespace
