/*
 * Covers the calls for money sent to owners: how a call is shown, made, cleared, settled from a
 * bank line, toggled and edited, and how shares are brought to whole cents. A call is stored as a
 * negative amount, what the owner owes, while the payment that settles it is positive. The paid
 * flag on each call steers most actions, since an open call blocks a new one and makes clearing
 * ask first. Dialogs are replaced by callbacks on the form and message boxes by a scripted
 * service, so the tests run without a user.
 */
#include "Form_Opvraging.h"
#include "Form_UpdateOpvraging.h"
#include "GTestQt.h"
#include "GeneratedYear.h"
#include "Money.h"
#include "Screenshots.h"
#include "Unit_Dagboeken.h"
#include "Unit_DateField.h"
#include "Unit_DateTime.h"
#include "Unit_Helpers.h"
#include "Unit_MessageService.h"
#include "Unit_OpvragingLogic.h"
#include "Unit_ProgramContext.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Three owners and one former owner. E1 paid her call of -250,00 by bank (document 12,
// with its "ZICHT" line), E2 still owes -400,00, E3 was asked nothing; {X1} sold his lot
// and keeps his paid call of -100,00.
class Opvragingen : public ::testing::Test {
protected:
    TProgramContext Context;
    // Records the message boxes and gives the answers queued with Answer, so an answer must be
    // queued before the click that opens the box.
    TScriptedMessageService Messages;

    void SetUp() override {
        AddActiveAssociation(Context, QStringLiteral("Residentie Zonneweide"));
        // Both daybooks get ID 3, so only the code tells them apart.
        for (auto [id, code] : {std::pair{3, "ZICHT"}, {3, "SPAAR"}}) {
            auto d = std::make_unique<TDagboek>();
            d->SetID(uint8_t(id));
            d->SetDagboek(QString::fromLatin1(code));
            Context.Dagboeken().AddObject(QString::fromLatin1(code), std::move(d));
        }
        TEigenaar* e1 = Add("E1", "Anna Peeters", -25000, true, "Werkkapitaal 2025");
        e1->Opvraging().SetBetaalDatum(EncodeDate(2025, 3, 4));
        e1->Opvraging().SetReferentie(QStringLiteral("2025-0031"));
        // The document number ties the call to the payment line below. The row takes its payment
        // texts from the line with the same number, as the step to 13 in the first test shows.
        e1->Opvraging().SetDocNr(12);
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
        line->SetDocNr(12);
        line->SetBedrag(Cents(25000));
        line->SetOmschrijving(QStringLiteral("Storting A. Peeters"));
        line->SetMededeling(QStringLiteral("+++090/9337/55493+++"));
        e1->BetalingsOverzicht().Add(std::move(line));
        Add("E2", "Bert Claes", -40000, false, "");
        Add("E3", "Carla Mertens", 0, true, "");
        Add("{X1}", "Dirk Janssens", -10000, true, "Werkkapitaal 2024");
    }

    // The owner is moved into the list, so he is fetched again by the index AddEigenaar returns;
    // the old pointer is empty by then. ACents is negative for money asked.
    TEigenaar* Add(const char* AID, const char* ATitel, int64_t ACents, bool APaid, const char* AInfo) {
        auto e = std::make_unique<TEigenaar>(QString::fromLatin1(AID));
        e->SetTitel(QString::fromUtf8(ATitel));
        e->Opvraging().SetOpvraging(Cents(ACents));
        e->Opvraging().SetVoldaan(APaid);
        e->Opvraging().SetInfo(QString::fromUtf8(AInfo));
        TEigenaars& list = Context.Eigenaars();
        return list.Eigenaar(list.AddEigenaar(std::move(e)));
    }
    TEigenaar& Owner(const char* AID) { return *Context.Eigenaars().Owner(QString::fromLatin1(AID)); }
    // Gives the texts of one grid row, with the position in the list equal to the grid column: 1
    // is the ID, 3 the amount, 4 the state and 6 to 10 the payment data.
    QStringList Row(const char* AID) {
        return OpvragingRow(Context.Eigenaars(), Context.Eigenaars().FindIndex(QString::fromLatin1(AID)));
    }
};

TEST_F(Opvragingen, RowsShowPaymentDataOnlyForPaidCalls) {
    const QStringList paid = Row("E1");
    // Stops the test on a shorter list, as the checks below index up to 10.
    ASSERT_EQ(paid.size(), 11);
    EXPECT_EQ(paid[1], QStringLiteral("E1"));
    EXPECT_EQ(paid[3], BedragToCurrStr(Cents(-25000)));
    EXPECT_EQ(paid[4], QStringLiteral("Ok"));
    EXPECT_EQ(paid[6], QStringLiteral("4/3/2025"));
    EXPECT_EQ(paid[7], QStringLiteral("Storting A. Peeters"));
    EXPECT_EQ(paid[8], QStringLiteral("+++090/9337/55493+++"));
    EXPECT_EQ(paid[9], QStringLiteral("2025-0031"));
    EXPECT_EQ(paid[10], QStringLiteral("12"));

    const QStringList open = Row("E2");
    // Column 4 has three texts: "Ok" for a paid call, "FALSE" for an open one and "/" where
    // nothing was asked, as for E3.
    EXPECT_EQ(open[4], QStringLiteral("FALSE"));
    for (int c = 6; c < 11; ++c)
        EXPECT_TRUE(open[c].isEmpty()) << c;
    EXPECT_EQ(Row("E3")[4], QStringLiteral("/"));

    // The payment line is gone: date and reference stay, its texts are empty. Without a
    // reference no document number is shown.
    Owner("E1").Opvraging().SetDocNr(13);
    EXPECT_EQ(Row("E1")[6], QStringLiteral("4/3/2025"));
    EXPECT_TRUE(Row("E1")[7].isEmpty());
    EXPECT_EQ(Row("E1")[10], QStringLiteral("13"));
    // Document number 13 is still on the call, but it shows only beside a reference.
    Owner("E1").Opvraging().SetReferentie(QString());
    EXPECT_TRUE(Row("E1")[10].isEmpty());
}

TEST_F(Opvragingen, NewCallIsRefusedWhileOneIsOpenAndSparesFormerOwners) {
    TFormOpvraging form;
    int asked = 0;
    // Replaces the distribution dialog. The counter shows whether it was reached at all, which the
    // refused attempt must not do.
    form.RunVerdeling = [&](TOpvragingProposal& AProposal, std::vector<TOpvragingShare>& AShares) {
        ++asked;
        // The calls ask 250,00, 400,00 and 100,00: the dialog proposes to ask 750,00, and
        // gives back the amounts to ask, which the calls take as owed by the owners.
        EXPECT_EQ(AProposal.Total, Cents(25000 + 40000 + 10000));
        // The text offered is E1's; the former owner's "Werkkapitaal 2024" is not taken.
        EXPECT_EQ(AProposal.Info, QStringLiteral("Werkkapitaal 2025"));
        AProposal.Info = QStringLiteral("Dakwerken");
        // The shares are positive amounts to ask and end up negated on the calls: 600,00 for E1
        // becomes -600,00.
        AShares = {{QStringLiteral("E1"), Cents(60000)},
                   {QStringLiteral("E2"), Cents(30000)},
                   {QStringLiteral("E3"), Cents(10000)}};
        return true;
    };
    form.spdbtn_AddLineClick();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Niet alle opvragingen zijn voldaan."));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(Context.SaveOptions().Contains(soOpvraging));

    // E2's was the one open call, so this alone lifts the refusal. E3 counts as paid with nothing
    // asked.
    Owner("E2").Opvraging().SetVoldaan(true);
    form.spdbtn_AddLineClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Owner("E1").Opvraging().Opvraging(), Cents(-60000));
    EXPECT_EQ(Owner("E3").Opvraging().Opvraging(), Cents(-10000));
    EXPECT_FALSE(Owner("E1").Opvraging().Voldaan());
    // The payment data of the old call has to go with it. If document 12 stayed, the new open call
    // would still point at the payment of the previous one.
    EXPECT_EQ(Owner("E1").Opvraging().DocNr(), 0);
    EXPECT_TRUE(Owner("E1").Opvraging().Referentie().isEmpty());
    EXPECT_EQ(Owner("E1").Opvraging().BetaalDatum(), 0);
    EXPECT_EQ(Owner("E3").Opvraging().Info(), QStringLiteral("Dakwerken"));
    // The former owner has no share, so his call keeps its amount, state and text.
    EXPECT_EQ(Owner("{X1}").Opvraging().Opvraging(), Cents(-10000));
    EXPECT_TRUE(Owner("{X1}").Opvraging().Voldaan());
    EXPECT_EQ(Owner("{X1}").Opvraging().Info(), QStringLiteral("Werkkapitaal 2024"));
    EXPECT_TRUE(Context.SaveOptions().Contains(soOpvraging));
    EXPECT_EQ(form.StringGrid->Cells(4, 1), QStringLiteral("FALSE"));
}

TEST_F(Opvragingen, ClearAllAsksFirstWhileACallIsOpen) {
    TFormOpvraging form;
    Messages.Answer(mrNo);
    form.spdbtnClearAllClick();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("Niet alle opvragingen zijn voldaan. Toch alles wissen?"));
    // After the answer No nothing may have been cleared.
    EXPECT_EQ(Owner("E2").Opvraging().Opvraging(), Cents(-40000));

    Messages.Answer(mrYes);
    form.spdbtnClearAllClick();
    for (const char* id : {"E1", "E2", "{X1}"}) {
        EXPECT_EQ(Owner(id).Opvraging().Opvraging(), Currency()) << id;
        // A cleared call is zero and paid, the state in which it blocks no new call.
        EXPECT_TRUE(Owner(id).Opvraging().Voldaan()) << id;
    }
    EXPECT_EQ(Owner("E1").Opvraging().BetaalDatum(), EncodeDate(2025, 3, 4)) << "the date is kept";
    EXPECT_TRUE(Context.SaveOptions().Contains(soOpvraging));
}

// The bank payment must be exactly the opposite of the call: 250,00 settles -250,00,
// 249,99 does not.
TEST_F(Opvragingen, CheckForUpdatesSettlesOnlyTheExactOppositeAmount) {
    TFormOpvraging form;
    form.FillStringGrid();
    // One cent short comes first, then the exact 400,00. The order matters: once E2 is settled, a
    // wrong amount could no longer show that it is refused. The other calls are paid already, so
    // the count can only be 1.
    for (auto [cents, settles] : {std::pair{int64_t(39999), false}, {int64_t(40000), true}}) {
        TEigenaar& e = Owner("E2");
        // Removes the line of the round before, so each round judges a single payment.
        e.BetalingsOverzicht().Clear();
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("ZICHT")));
        line->SetTypeVerrichting(tBankImport);
        line->SetBedrag(Cents(cents));
        line->SetDatum(EncodeDate(2025, 5, 2));
        line->SetReferentie(QStringLiteral("2025-0077"));
        line->SetDocNr(40);
        e.BetalingsOverzicht().Add(std::move(line));
        // The message count below is per round, so the box of the previous round has to be
        // forgotten.
        Messages.Clear();
        form.spdbtn_UpdateClick();
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_EQ(Messages.Requests()[0].Text, settles ? QStringLiteral("Er werden 1 opvragingen bijgewerkt")
                                                       : QStringLiteral("Geen updates gevonden."));
        EXPECT_EQ(e.Opvraging().Voldaan(), settles);
    }
    // The settled call takes over the document number and the date of the bank line; row 2 is E2.
    EXPECT_EQ(Owner("E2").Opvraging().DocNr(), 40);
    EXPECT_EQ(form.StringGrid->Cells(6, 2), QStringLiteral("2/5/2025"));
    EXPECT_EQ(OpvragingUpdatesMessage(3), QStringLiteral("Er werden 3 opvragingen bijgewerkt"));
}

TEST_F(Opvragingen, ToggleAndEditChangeOnlyACallThatAsksSomething) {
    QWidget container;
    new QVBoxLayout(&container);
    // The form is docked into a container, so it is made on the heap and watched by a QPointer. It
    // is deleted at the end of the test, before the container goes out of scope.
    QPointer<TFormOpvraging> docked = new TFormOpvraging();
    docked->SetFormEditable(true);
    docked->ShowDocked(&container);
    container.show();
    QCoreApplication::processEvents();
    TFormOpvraging& form = *docked;
    // The click works on the selected row. E3's call is zero, so it stays paid and raises no save
    // flag.
    ASSERT_TRUE(form.StringGrid->SetRow(3)); // E3, nothing asked
    form.popupVoldaanClick();
    EXPECT_TRUE(Owner("E3").Opvraging().Voldaan());
    EXPECT_FALSE(Context.SaveOptions().Contains(soOpvraging));

    ASSERT_TRUE(form.StringGrid->SetRow(2));
    form.popupVoldaanClick();
    EXPECT_TRUE(Owner("E2").Opvraging().Voldaan());
    EXPECT_EQ(form.StringGrid->Cells(4, 2), QStringLiteral("Ok"));
    EXPECT_TRUE(Context.SaveOptions().Contains(soOpvraging));

    // The toggle raised the flag; it is dropped so that the check after the edit sees only what
    // the edit did.
    Context.ClearSaveOptions();
    const TEigenaar* written = nullptr;
    // Takes the place of the write to the workbook and notes which owner it was called for, so the
    // test can compare addresses.
    form.WriteOpvraging = [&](const TEigenaar& AEigenaar) {
        written = &AEigenaar;
        return 1;
    };
    // Plays the user in the modal dialog: checks what was filled in, changes three fields and
    // accepts. The paid state and the text, trimmed of its blanks, come back to the call; the
    // communication does not.
    form.ExecDialog = [](TFormUpdateOpvraging& ADialog) {
        EXPECT_EQ(ADialog.edID->text(), QStringLiteral("E2"));
        EXPECT_EQ(ADialog.edNaam->text(), QStringLiteral("Bert Claes"));
        ADialog.cbVoldaan->setChecked(false);
        ADialog.edInfo->setText(QStringLiteral("  Herinnering verstuurd "));
        ADialog.edMededeling->setText(QStringLiteral("not taken back"));
        return int(QDialog::Accepted);
    };
    form.Popup_EditClick();
    EXPECT_FALSE(Owner("E2").Opvraging().Voldaan());
    EXPECT_EQ(Owner("E2").Opvraging().Info(), QStringLiteral("Herinnering verstuurd"));
    EXPECT_TRUE(Owner("E2").Opvraging().Mededeling().isEmpty());
    EXPECT_EQ(written, &Owner("E2"));
    EXPECT_EQ(form.StringGrid->Cells(4, 2), QStringLiteral("FALSE"));
    EXPECT_FALSE(Context.SaveOptions().Contains(soOpvraging)) << "the row was written at once";
    delete docked.data();
}

TEST_F(Opvragingen, Screenshot) {
    QWidget container;
    new QVBoxLayout(&container);
    container.layout()->setContentsMargins(0, 0, 0, 0);
    container.resize(1500, 600);
    QPointer<TFormOpvraging> form = new TFormOpvraging();
    form->SetFormEditable(true);
    form->ShowDocked(&container);
    container.show();
    QCoreApplication::processEvents();
    SaveShot(container, QStringLiteral("funds29-opvraging"));
    TFormUpdateOpvraging dialog;
    dialog.edID->setText(QStringLiteral("E2"));
    dialog.edNaam->setText(QStringLiteral("Bert Claes"));
    dialog.edBedrag->setText(BedragToCurrStr(Cents(-40000)));
    dialog.show();
    QCoreApplication::processEvents();
    SaveShot(dialog, QStringLiteral("funds29-update-opvraging"));
    // The heading row and four owners, the former one included.
    EXPECT_EQ(form->StringGrid->RowCount(), 5);
    delete form.data();
}
} // namespace

// A call is paid by bank in cents and settled only by its exact opposite: a new call is stored
// in cents, its parts still adding up to the total.
TEST(SharesInCents, EveryShareIsInCentsAndTheyAddUpToTheTotal) {
    // Amounts are counted in units of 1/10000, so 100 units make a cent. This helper numbers the
    // owners E1, E2 and so on in the order of the amounts.
    const auto units = [](std::initializer_list<int64_t> AUnits) {
        std::vector<TOpvragingShare> shares;
        for (const int64_t u : AUnits) {
            shares.push_back({QStringLiteral("E%1").arg(shares.size() + 1), Currency::FromUnits(u)});
        }
        return shares;
    };
    struct TCase {
        const char* Name;
        std::vector<TOpvragingShare> Shares;
        std::vector<int64_t> Cents;
    };
    // Each share is cut to whole cents and the cents lost go to the largest rests. In the third
    // case 2488038 is cut to 24880 with 38 units over, three times, and 2535886 to 25358 with 86
    // over. The rests make 200 units, two cents: one goes to the rest of 86, giving 25359, the
    // other to the first of the equal rests, giving 24881.
    const TCase cases[] = {
        {"thirds of 1 000,00", units({3333333, 3333333, 3333334}), {33333, 33333, 33334}},
        {"thirds of a call of -1 000,00", units({-3333333, -3333333, -3333334}), {-33333, -33333, -33334}},
        {"the two cents the cut leaves go to the largest rests",
         units({2488038, 2488038, 2488038, 2535886}),
         {24881, 24880, 24880, 25359}},
        {"already in cents", units({-2500000, -4000000}), {-25000, -40000}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TOpvragingShare> out = SharesInCents(c.Shares);
        ASSERT_EQ(out.size(), c.Cents.size());
        int64_t before = 0;
        int64_t after = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].ID, c.Shares[i].ID);
            EXPECT_EQ(out[i].Bedrag, Currency::FromCents(c.Cents[i])) << i;
            before += c.Shares[i].Bedrag.Units();
            after += out[i].Bedrag.Units();
        }
        // The parts must add up to the original total rounded to cents, half away from zero, and
        // not to a sum of amounts rounded one by one.
        EXPECT_EQ(after, RoundCurrencyHalfAway(Currency::FromUnits(before), 2).Units());
    }
}

TEST_F(Opvragingen, AfterClearAllAPaidCallOfZeroShowsNoPaymentData) {
    // Clearing keeps E1's payment date, so the row has to hide it because the amount is zero and
    // not because the date is gone.
    ClearAllOpvragingen(Context);
    const QStringList row = Row("E1");
    EXPECT_EQ(row[4], QStringLiteral("/"));
    for (int c = 6; c < 11; ++c) {
        EXPECT_TRUE(row[c].isEmpty()) << c << " " << row[c].toStdString();
    }
}
