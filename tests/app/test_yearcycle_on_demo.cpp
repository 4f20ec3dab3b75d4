/*
 * Closes the demo association's fiscal year through the real main window and checks that the next
 * year opens with exactly what the closed one ended with. Each test gets a demo installation of
 * its own and replaces the window's RunDialog hook, so dialogs are answered in code, while a
 * scripted message service records the boxes and supplies the answers. Expected balances are taken
 * before the menu action runs, because afterwards the window's lists hold the next year. The
 * results are then read from the window, after reopening the association, or from the workbooks
 * through an independent reader. The three tests cover the provisional closing with late changes,
 * the road to the definitive closing, and a Save All that must alter no cell.
 */
#include "DemoInstallation.h"
#include "ErrorTexts.h"
#include "Form_Afrekening.h"
#include "Form_AfsluitingBoekjaar.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "GTestQt.h"
#include "PeerTables.h"
#include "Screenshots.h"
#include "UnitMain.h"
#include "Unit_Afrekening.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Kavels.h"
#include "Unit_Leveranciers.h"
#include "Unit_MessageService.h"
#include "Unit_OverdrachtData.h"
#include "Unit_ProgramServices.h"
#include "Unit_RekeningList.h"
#include "Unit_SplashScreen.h"
#include "Unit_StringGrid.h"
#include "Unit_UpdateBetalingsoverzicht.h"
#include "Unit_VME.h"
#include "Unit_VoorlopigeAfsluiting.h"
#include "Unit_WordApplication.h"
#include "YearRoad.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

// The closing balances of the active year and the accounts' balances.
struct TBalances {
    // Filled by CalculateOverdrachtData: balances per owner, supplier and ledger account, whose
    // keys are looked up in the maps of TOpenings.
    TOverdrachtData Data;
    Currency Zicht;
    Currency Spaar;
};

// The opening state of the active year, in the same form.
struct TOpenings {
    // Has an entry for every owner, zero when the owner has no opening row.
    QMap<QString, Currency> Owners;
    // Holds only suppliers whose carried sum is not zero; looking up another one gives a default
    // Currency, the same value an empty sum starts from.
    QMap<QString, Currency> Suppliers;
    QMap<QString, Currency> Ledger;
    Currency Zicht;
    Currency Spaar;
};

// Collects what the active year was opened with. Owners and the two bank accounts keep their
// opening as one separate row, while for suppliers and ledger accounts it has to be summed out of
// their payment lines.
TOpenings OpeningsOf(const TFormMain& AForm) {
    TOpenings o;
    for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
        const TEigenaar& owner = *AForm.Eigenaars().Eigenaar(i);
        // The opening row is a pointer that may be null, so it is tested before its amount is
        // read.
        o.Owners.insert(owner.ID(), owner.OverdrachtVorigBoekjaar()
                                        ? owner.OverdrachtVorigBoekjaar()->Bedrag()
                                        : Currency());
    }
    // Adds only the lines of type tOverdracht, so payments booked during the year do not count. A
    // carried line of 100.00 and a payment of 25.00 give 100.00.
    const auto carried = [](const TBetalingsOverzicht& AOverzicht) {
        Currency sum;
        for (const auto& line : AOverzicht) {
            if (line->TypeVerrichting() == tOverdracht) {
                sum += line->Bedrag();
            }
        }
        return sum;
    };
    for (int i = 0; i < AForm.Leveranciers().Count(); ++i) {
        const TLeverancier& supplier = *AForm.Leveranciers().Leverancier(i);
        // The overview pointer is tested before it is dereferenced. A sum of zero adds no entry,
        // whether there is no carried line or the carried lines cancel out.
        if (supplier.BetalingsOverzicht() && !carried(*supplier.BetalingsOverzicht()).IsZero()) {
            o.Suppliers.insert(supplier.ID(), carried(*supplier.BetalingsOverzicht()));
        }
    }
    for (int i = 0; i < AForm.GrootBoekList().Count(); ++i) {
        // The key is the list's own string for the account, and a zero sum is stored too, unlike
        // for the suppliers.
        o.Ledger.insert(AForm.GrootBoekList().Strings(i),
                        carried(AForm.GrootBoekList().BetalingsInfo(i)->BetalingsOverzicht()));
    }
    o.Zicht = AForm.ZichtRekening().OverdrachtVorigBoekjaar().Bedrag();
    o.Spaar = AForm.SpaarRekening().OverdrachtVorigBoekjaar().Bedrag();
    return o;
}

// GoogleTest builds a new fixture object for each test, so no test sees the years or bookings
// another one made.
class YearCycleOnDemo : public ::testing::Test {
protected:
    // A demo that cannot be made is a fatal failure here, and GoogleTest then skips the test body.
    void SetUp() override { ASSERT_TRUE(Demo.Make(Temp.path())); }
    void TearDown() override { TDemoInstallation::Undo(); }
    // Declared before Demo so that it is destroyed after it: the folder exists as long as the
    // installation object made in it.
    QTemporaryDir Temp;
    TDemoInstallation Demo;
    TScriptedMessageService Messages;
};

} // namespace

// Checks the same closing three ways: in the window's memory, after closing and reopening the
// association, and after bookings made later in the closed year, whose save has to reach the
// openings of the next year.
TEST_F(YearCycleOnDemo, TheProvisionalClosingFromItsMenuOpensTheNextYearWithTheClosingBalances) {
    TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
    form.FormCreate();
    form.resize(1400, 900);
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    ASSERT_EQ(form.ActiveVME()->AantalBoekjaren(), 1);
    // The demo's sales stay: their seller closes the year as every owner does.
    ASSERT_GT(form.Kavels().Kavel(QStringLiteral("A007"))->VerkoopList().size(), 0u);
    // The demo keeps a few bank transactions unassigned for the assignment screens; the
    // closing refuses a year with such, so they go first.
    TRekeningList& zicht = form.ZichtRekening();
    // Runs from the last line to the first because Delete moves the later lines down. After
    // deleting index 3 the loop goes on with 2, which has not moved; counting upwards would skip
    // the line that took the deleted one's place.
    for (int i = zicht.Count() - 1; i >= 0; --i) {
        TEigenaar* owner = nullptr;
        TLeverancier* supplier = nullptr;
        // Only the answer whether the line is found in a payment overview matters here; the owner
        // and supplier variables are there because the call takes them.
        if (!form.VerrichtingInBetalingsOverzicht(*zicht.Verrichting(i), owner, supplier)) {
            zicht.Delete(i);
        }
    }
    ASSERT_TRUE(form.AlleVerrichtingenToegewezen());
    // Names the bank account as changed, since the lines were deleted from the list in memory. The
    // closing has to leave these options empty, which is checked after it.
    form.SetSaveOptions({soZichtRekening});
    // The number is kept because no association is active once it is closed further on, and
    // reopening asks for its ID.
    const int vmeID = form.ActiveVME()->ID();
    TBoekjaar* closed = form.ActiveBoekjaar();
    // The last day of the closing year, kept as a value: after the closing another year is active,
    // and every expected date below is counted from this one.
    const TDate afs1 = closed->AFSDate();

    TBalances closing;
    // Must run before the menu action, while the lists still belong to the year being closed.
    CalculateOverdrachtData(form, closing.Data);
    closing.Zicht = form.ZichtRekening().Balans();
    closing.Spaar = form.SpaarRekening().Balans();
    // The later comparisons loop over these maps, so an empty one would pass without comparing
    // anything.
    ASSERT_GT(closing.Data.EigenaarsSaldo().size(), 0);
    ASSERT_GT(closing.Data.LeveranciersSaldo().size(), 0);
    ASSERT_GT(closing.Data.GrootBoekSaldo().size(), 0);

    QStringList carried;
    // Collects the invoices whose period touches the next year, from the day after the closing up
    // to the proposed end date. For a year ending on 31 December 2025 the range starts on 1
    // January 2026.
    const auto reaching = [&](const TFactuur& AFactuur) {
        if (IsFactuurInPeriode(AFactuur, afs1 + 1, DefaultNieuwAFS(afs1))) {
            carried << AFactuur.FactuurID();
        }
    };
    // Invoices carried into this year are looked at as well as its own, since a long period can
    // reach into yet another year.
    for (int i = 0; i < form.Facturen().OverdrachtFacturen().Count(); ++i) {
        reaching(*form.Facturen().OverdrachtFacturen().Objects(i));
    }
    for (int i = 0; i < form.Facturen().Count(); ++i) {
        reaching(*form.Facturen().Factuur(i));
    }
    // Both ID lists are sorted before they are compared, so the order in which the next year holds
    // its invoices does not matter.
    carried.sort();
    ASSERT_FALSE(carried.isEmpty());

    Messages.Clear();
    int dialogs = 0;
    // The closing's steps stand in the start-up window while it runs.
    QStringList splashTexts;
    QTimer watch;
    // Runs whenever the closing lets events be processed. It looks for a visible start-up window
    // among the top-level widgets and notes each text once, so a step that stays on screen is not
    // added repeatedly.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* splash = qobject_cast<TFormSplashScreen*>(widget);
            if (splash && splash->isVisible() && !splashTexts.contains(splash->lbl_VME->text())) {
                splashTexts << splash->lbl_VME->text();
                SaveShot(splash, QStringLiteral("year28b-afsluiting-progress"));
            }
        }
    });
    // Stands in for running a dialog modally: the dialog is shown, answered at once and its result
    // returned. Only the period dialog is answered and counted, so the count of one below proves
    // it was asked exactly once.
    form.RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        if (auto* period = qobject_cast<TFormAfsluitingBoekjaar*>(&ADialog)) {
            ++dialogs;
            // The proposed end date is checked before OK is clicked, because the same date is
            // expected of the new year afterwards.
            EXPECT_EQ(period->AFS2(), DefaultNieuwAFS(afs1));
            SaveShot(period, QStringLiteral("year28b-afsluiting-demo"));
            period->btnOK->click();
            // Started only after OK, so that the texts gathered are those of the closing itself;
            // an interval of 0 fires on each pass of the event loop.
            watch.start(0);
        }
        return ADialog.result();
    };
    QAction* item = form.MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    // The action's handler runs inside this call, so the closing is over when it returns and the
    // checks can follow directly.
    item->trigger();
    EXPECT_EQ(dialogs, 1);
    watch.stop();
    EXPECT_TRUE(splashTexts.contains(QStringLiteral("Inschrijven documenten [VME]...")))
        << splashTexts.join('|').toStdString();
    // Questions are allowed, but a box of another kind, such as an error, fails the test even if
    // the closing went through.
    for (const TMessageRequest& r : Messages.Requests()) {
        EXPECT_EQ(r.Kind, mtConfirmation) << r.Title.toStdString() << " " << r.Text.toStdString();
    }

    // Called once on the state in memory and once after reading from disk. It fetches the
    // association and year from the window each time, because pointers from before the reopening
    // may not be used. A failing ASSERT leaves only this lambda, not the test.
    const auto checkNextYear = [&](const char* AWhen) {
        SCOPED_TRACE(AWhen);
        const TVME* vme = form.ActiveVME();
        ASSERT_NE(vme, nullptr);
        ASSERT_EQ(vme->AantalBoekjaren(), 2);
        EXPECT_TRUE(vme->Boekjaar(0)->VoorlopigeAfsluiting());
        EXPECT_FALSE(vme->Boekjaar(0)->DefinitieveAfsluiting());
        ASSERT_EQ(form.ActiveBoekjaar(), vme->LastBoekjaar());
        EXPECT_EQ(form.ActiveBoekjaar()->OVRDate(), afs1 + 1);
        EXPECT_EQ(form.ActiveBoekjaar()->AFSDate(), DefaultNieuwAFS(afs1));
        const TOpenings opening = OpeningsOf(form);
        for (auto it = closing.Data.EigenaarsSaldo().cbegin(); it != closing.Data.EigenaarsSaldo().cend();
             ++it) {
            EXPECT_EQ(opening.Owners.value(it.key()), it.value()) << it.key().toStdString();
        }
        // A supplier closing at zero has no entry in the opening map; value() then gives a default
        // Currency, which is what such a balance is compared with.
        for (auto it = closing.Data.LeveranciersSaldo().cbegin();
             it != closing.Data.LeveranciersSaldo().cend(); ++it) {
            EXPECT_EQ(opening.Suppliers.value(it.key()), it.value()) << it.key().toStdString();
        }
        for (auto it = closing.Data.GrootBoekSaldo().cbegin(); it != closing.Data.GrootBoekSaldo().cend();
             ++it) {
            EXPECT_EQ(opening.Ledger.value(it.key()), it.value()) << it.key().toStdString();
        }
        EXPECT_EQ(opening.Zicht, closing.Zicht);
        EXPECT_EQ(opening.Spaar, closing.Spaar);
        // The new year has no invoices of its own yet; those reaching into it stand in the
        // separate list of carried invoices.
        EXPECT_EQ(form.Facturen().Count(), 0);
        QStringList next;
        for (int i = 0; i < form.Facturen().OverdrachtFacturen().Count(); ++i) {
            next << form.Facturen().OverdrachtFacturen().Objects(i)->FactuurID();
        }
        next.sort();
        EXPECT_EQ(next, carried);
    };
    checkNextYear("in memory after the closing");
    // The closing saves its own work, so nothing may be left waiting for a save.
    EXPECT_TRUE(form.SaveOptions().IsEmpty());

    // What the closing wrote is what the files hold.
    form.CloseVME1Click();
    // Proves that the association is really closed, so that the second check looks at data loaded
    // by OpenVME and not at objects still in memory.
    ASSERT_EQ(form.ActiveVME(), nullptr);
    form.OpenVME(vmeID);
    checkNextYear("read again from disk");

    // A late payment in the closed year reaches the next year's opening row at its save.
    form.cbBoekjaarCloseUp(0);
    ASSERT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->Boekjaar(0));
    TEigenaar& owner = *form.Eigenaars().Eigenaar(0);
    const QString ownerID = owner.ID();
    auto late = std::make_unique<TBetalingsInfo>();
    late->SetDagboek(form.Dagboeken().FindDagBoek(QStringLiteral("DV")));
    // The last day of the closed year, so the payment still belongs to it although it is entered
    // after the closing.
    late->SetDatum(afs1);
    late->SetBedrag(Currency::FromCents(1234));
    late->SetMededeling(QStringLiteral("E2E-LAAT"));
    // The list takes ownership and the pointer is empty from here on, so everything has to be set
    // before this line.
    owner.BetalingsOverzicht().Add(std::move(late));
    // And an invoice whose period now reaches into the next year, and a bank cost.
    TFactuur* longer = nullptr;
    // Takes the first invoice that is not carried yet, so that the list of carried invoices must
    // grow by exactly one.
    for (int i = 0; i < form.Facturen().Count() && !longer; ++i) {
        if (!carried.contains(form.Facturen().Factuur(i)->FactuurID())) {
            longer = form.Facturen().Factuur(i);
        }
    }
    ASSERT_NE(longer, nullptr);
    const QString longerID = longer->FactuurID();
    longer->SetPeriode(true);
    // The period starts inside the closed year and ends in the next. With a closing on 31 December
    // 2025 it runs from 1 December 2025 to 1 March 2026.
    longer->SetBeginDatum(afs1 - 30);
    longer->SetEindDatum(afs1 + 60);
    auto cost = std::make_unique<TVerrichting>();
    cost->SetReferentie(QStringLiteral("E2E-KOST"));
    cost->SetValutaDatum(afs1);
    cost->SetBoekDatum(afs1);
    cost->SetBedrag(Currency::FromCents(-4321));
    form.ZichtRekening().AddVerrichting(std::move(cost));
    // Read after the cost is added, so it is the balance the next year has to open with.
    const Currency zichtLate = form.ZichtRekening().Balans();
    // One option for each of the three changes: the owner's payment, the invoice and the bank
    // line.
    form.SetSaveOptions({soBetalingsOverzicht, soFacturen, soZichtRekening});
    Messages.Clear();
    form.MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    EXPECT_TRUE(form.SaveOptions().IsEmpty());
    // Moves to the next year, whose openings must now contain the changes saved from the closed
    // one.
    form.cbBoekjaarCloseUp(1);
    ASSERT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->LastBoekjaar());
    const TEigenaar* next = form.Eigenaars().Owner(ownerID);
    ASSERT_NE(next, nullptr);
    // The payment of 1234 cents raises the opening by the same amount: a closing balance of 100.00
    // becomes an opening of 112.34.
    EXPECT_EQ(next->OverdrachtVorigBoekjaar()->Bedrag(),
              closing.Data.EigenaarsSaldo().value(ownerID) + Currency::FromCents(1234));
    EXPECT_EQ(form.ZichtRekening().OverdrachtVorigBoekjaar().Bedrag(), zichtLate);
    // Ties the new opening to the balance from before the cost as well: 1000.00 less 43.21 opens
    // at 956.79.
    EXPECT_EQ(form.ZichtRekening().OverdrachtVorigBoekjaar().Bedrag(),
              closing.Zicht - Currency::FromCents(4321));
    EXPECT_GE(form.Facturen().OverdrachtFacturen().FindIndex(longerID), 0);
    EXPECT_EQ(form.Facturen().OverdrachtFacturen().Count(), carried.size() + 1);
    EXPECT_TRUE(form.close());
}

// The road a syndicus takes to close the demo year for good, its sales and their former
// owner included: the balances brought up to date, the provisional closing, every
// settlement made in the closed year (the seller's final settlement among them), and the
// definitive closing, which a restart keeps.
TEST_F(YearCycleOnDemo, TheDemoYearWithItsSalesClosesProvisionallyAndThenDefinitivelyThroughTheWindow) {
    // Checked before the window is made, so a machine without the office program reports the test
    // as skipped and not as failed.
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
    ShowMainWindow(form);
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    const int vmeID = form.ActiveVME()->ID();
    QString seller;
    // Keeps the ID and not the owner object, because the lists are filled again with each change
    // of year. If there are several former owners, the last one is taken.
    for (int i = 0; i < form.Eigenaars().Count(); ++i) {
        if (form.Eigenaars().Eigenaar(i)->IsExEigenaar()) seller = form.Eigenaars().Eigenaar(i)->ID();
    }
    ASSERT_FALSE(seller.isEmpty()) << "the demo has a former owner";
    // A dialog the shared helper does not know is reported and rejected, so the test goes on with
    // a clear failure and does not wait for input.
    form.RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        if (!AnswerYearRoadDialog(ADialog)) {
            ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
            ADialog.reject();
        }
        return ADialog.result();
    };

    // "Update Balansen", then the provisional closing, its question answered Yes.
    Messages.Clear();
    form.MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
    ASSERT_TRUE(form.AlleVerrichtingenToegewezen()) << ErrorTexts(Messages).join('\n').toStdString();
    // An answer has to be given before the action that asks the question, because trigger returns
    // only after the question was put.
    Messages.Answer(mrYes);
    form.MainMenuClick();
    form.MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"))->trigger();
    EXPECT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
    ASSERT_EQ(form.ActiveVME()->AantalBoekjaren(), 2);
    const TEigenaar* opened = form.Eigenaars().Owner(seller);
    ASSERT_NE(opened, nullptr) << "the former owner opens the next year too";
    // The opening as the provisional closing made it, kept for comparison with the seller's
    // balance after his settlement.
    const Currency sellerOpening = opened->OverdrachtVorigBoekjaar()->Bedrag();

    // Back in the closed year: before its settlements the definitive closing is refused
    // and changes nothing.
    form.cbBoekjaarCloseUp(0);
    ASSERT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->Boekjaar(0));
    form.MainMenuClick(); // the menu opened
    QAction* definitive = form.MenuAction(QStringLiteral("mnu_DefinitieveAfsluitingClick"));
    ASSERT_TRUE(definitive && definitive->isEnabled());
    Messages.Clear();
    definitive->trigger();
    // Exactly one error is expected, and the year's flag is read afterwards to show that the
    // refusal left it as it was.
    ASSERT_EQ(ErrorTexts(Messages).size(), 1);
    EXPECT_TRUE(ErrorTexts(Messages)[0].contains(QStringLiteral("nog niet voor alle mede-eigenaars")))
        << ErrorTexts(Messages)[0].toStdString();
    EXPECT_FALSE(form.ActiveBoekjaar()->DefinitieveAfsluiting());

    // The seller's final settlement from his row (his sale's split, booked with the sale,
    // is not booked again), then every owner's settlement ("Alle").
    form.Afrekening1Click();
    auto* screen = form.findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    // A row must be above 0 to count as found, so a missing seller stops the test before another
    // row is selected.
    const int sellerRow = RowOfOwner(*screen->StringGrid, seller);
    ASSERT_GT(sellerRow, 0);
    // Selects the seller before the click, since the button for a single settlement takes no owner
    // as argument.
    screen->StringGrid->SetRow(sellerRow);
    Messages.Clear();
    // Two answers are prepared for the seller's own settlement, against one for the button that
    // settles everyone.
    Messages.Answer(mrYes);
    Messages.Answer(mrYes);
    screen->spdbtnIndividueleAfrekening->click();
    EXPECT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
    EXPECT_TRUE(screen->StringGrid->Cells(acInfo, sellerRow).startsWith(QStringLiteral("Eindafrekening")))
        << screen->StringGrid->Cells(acInfo, sellerRow).toStdString();
    Messages.Clear();
    Messages.Answer(mrYes);
    screen->spdBtnAlleAfrekeningen->click();
    EXPECT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
    // The seller's balance as the year closes, that the next year opens with.
    const Currency closing = SaldoBijAfsluiting(*form.Eigenaars().Owner(seller));

    // The definitive closing, its question answered Yes.
    Messages.Clear();
    Messages.Answer(mrYes);
    form.MainMenuClick();
    // The same action object as in the refused attempt; what differs now is that the settlements
    // have been made.
    ASSERT_TRUE(definitive->isEnabled());
    definitive->trigger();
    EXPECT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
    EXPECT_TRUE(form.ActiveVME()->Boekjaar(0)->DefinitieveAfsluiting());

    // A restart keeps it, and the next year opens the seller with his closing balance.
    form.CloseVME1Click();
    form.OpenVME(vmeID);
    ASSERT_NE(form.ActiveVME(), nullptr);
    EXPECT_TRUE(form.ActiveVME()->Boekjaar(0)->DefinitieveAfsluiting());
    ASSERT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->LastBoekjaar());
    const TEigenaar* next = form.Eigenaars().Owner(seller);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->OverdrachtVorigBoekjaar()->Bedrag(), closing);
    // The opening from before the settlement must equal the balance after it. If a split of 40.00
    // were booked again, an opening of 250.00 would face a closing balance 40.00 away from it.
    EXPECT_EQ(closing, sellerOpening) << "his final settlement booked his sale's split a second time";
    Messages.Answer(mrNo);
    EXPECT_TRUE(form.close());
}

// What the closing wrote is what the books hold: "Save All" right after it, with nothing
// changed in between, leaves every cell of every workbook as the independent reader read it;
// in the new year, and in the closed year where the settlements are made next.
TEST_F(YearCycleOnDemo, SaveAllAfterTheProvisionalClosingChangesNoCell) {
    // Compares the workbooks on disk and not the window's objects, so a value that is merely
    // written differently by a second save is noticed too.
    TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
    form.FormCreate();
    form.resize(1400, 900);
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    // The closing refuses a year with unassigned bank lines, which the demo keeps.
    TRekeningList& zicht = form.ZichtRekening();
    // Counts down for the same reason as in the first test: deleting a line shifts the ones after
    // it.
    for (int i = zicht.Count() - 1; i >= 0; --i) {
        TEigenaar* owner = nullptr;
        TLeverancier* supplier = nullptr;
        if (!form.VerrichtingInBetalingsOverzicht(*zicht.Verrichting(i), owner, supplier)) zicht.Delete(i);
    }
    form.SetSaveOptions({soZichtRekening});
    // The deletions are saved before the closing starts, so the closing begins with the bank
    // account already on disk.
    form.MenuAction(QStringLiteral("mnu_SaveClick"))->trigger();
    Messages.Clear();
    form.RunDialog = RunYearRoadDialog;
    form.MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"))->trigger();
    ASSERT_EQ(form.ActiveVME()->AantalBoekjaren(), 2);
    ASSERT_TRUE(form.SaveOptions().IsEmpty());
    for (const TMessageRequest& r : Messages.Requests())
        EXPECT_EQ(r.Kind, mtConfirmation) << r.Title.toStdString() << " " << r.Text.toStdString();

    // Reads every workbook under the data folder into a map keyed by its path relative to that
    // folder. Hidden files are not listed, because the iterator is not asked for them.
    const auto cells = [&] {
        std::map<QString, QJsonObject> all;
        QDirIterator it(Demo.Database, {QStringLiteral("*.xlsx")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            all[QDir(Demo.Database).relativeFilePath(path)] = PeerCells(path, DefaultDataWorkbookPassword());
        }
        return all;
    };
    // Compares two such readings in both directions: first the names of the workbooks, then the
    // cells of each, so that something added or removed shows up as well as something altered.
    const auto expectSame = [](const std::map<QString, QJsonObject>& ABefore,
                               const std::map<QString, QJsonObject>& AAfter) {
        QStringList files;
        for (const auto& [file, sheet] : ABefore)
            files << file;
        QStringList afterFiles;
        for (const auto& [file, sheet] : AAfter)
            afterFiles << file;
        // Both lists come out of a std::map and are therefore sorted, so they can be compared
        // directly.
        EXPECT_EQ(afterFiles, files);
        for (const auto& [file, was] : ABefore) {
            SCOPED_TRACE(file.toStdString());
            // A workbook that has disappeared is compared as an empty object, since at() would
            // throw for a missing path.
            const QJsonObject now = AAfter.count(file) ? AAfter.at(file) : QJsonObject();
            QStringList keys = was.keys();
            // Joins the keys of both readings. With a and b before and a and c now, the keys a, b
            // and c are compared, so neither the lost b nor the new c is missed.
            for (const QString& k : now.keys())
                if (!keys.contains(k)) keys << k;
            QStringList changed;
            for (const QString& k : keys) {
                // A key missing on one side gives an undefined value, which differs from any
                // stored one. In the message both values stand side by side, with the missing one
                // written as null.
                if (was.value(k) != now.value(k))
                    changed << k + QStringLiteral(": ") +
                                   QString::fromUtf8(QJsonDocument(QJsonArray{was.value(k), now.value(k)})
                                                         .toJson(QJsonDocument::Compact));
            }
            // Shows at most the first 40 differences, so that a workbook changed throughout still
            // gives a readable failure.
            EXPECT_TRUE(changed.isEmpty()) << changed.mid(0, 40).join(u'\n').toStdString();
        }
    };
    // The save has to stay silent and leave no option set; the boxes are cleared first so that
    // those of the closing do not count.
    const auto saveAll = [&] {
        Messages.Clear();
        form.MenuAction(QStringLiteral("mnu_SaveClick"))->trigger();
        EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
        EXPECT_TRUE(form.SaveOptions().IsEmpty());
    };
    // Read once, directly after the closing and before either save. Both comparisons use it, so a
    // change made by the first save cannot become the standard for the second.
    const std::map<QString, QJsonObject> closed = cells();
    {
        SCOPED_TRACE("in the new year");
        saveAll();
        expectSame(closed, cells());
    }
    {
        SCOPED_TRACE("in the closed year");
        // Opens the year list before choosing from it, in the order a user does; index 0 is the
        // closed year.
        form.cbBoekjaarDropDown();
        form.cbBoekjaarCloseUp(0);
        ASSERT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->Boekjaar(0));
        saveAll();
        // Covers the workbooks of both years again, so a save in the closed year that alters the
        // next year's opening is caught as well.
        expectSame(closed, cells());
    }
    // Prepares No for a question that closing the window may ask.
    Messages.Answer(mrNo);
    EXPECT_TRUE(form.close());
}
