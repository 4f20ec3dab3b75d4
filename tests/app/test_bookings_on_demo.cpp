/*
 * Books, moves and splits payment lines through the real main window on a demo installation, and
 * checks that the amounts still add up before and after the association is saved, closed and
 * reopened. A RunDialog hook plays the user: it recognises a dialog by its type, fills it in and
 * presses its button while the menu action that opened it is still running. The hooks must
 * therefore be in place before an action is triggered. IDs, references and amounts are copied
 * before the reopen, and the lines are looked up by them afterwards. Three of the tests also read
 * the stored workbooks back from disk.
 */
#include "DemoInstallation.h"
#include "Form_BetalingsOverzicht.h"
#include "Form_BetalingsTransfert.h"
#include "Form_IngaveFinancieel.h"
#include "Form_InterneOverboeking.h"
#include "Form_InvoerDV.h"
#include "Form_Leveranciers.h"
#include "Form_Verdeling.h"
#include "GTestQt.h"
#include "ModalWindow.h"
#include "PeerTables.h"
#include "Screenshots.h"
#include "UnitMain.h"
#include "Unit_BetalingsLijnPopup.h"
#include "Unit_Config.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramServices.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QFrame>
#include <QLabel>
#include <QStatusBar>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {
// The miscellaneous booking and the internal transfer from the real main window's menu
// on a demo installation: booked, saved with the program's own save, found again after
// the association is closed and opened, and in the payment-overview workbook.
class BookingsOnDemo : public ::testing::Test {
protected:
    // When this assertion fails, GoogleTest does not run the test body.
    void SetUp() override { ASSERT_TRUE(Demo.Make(Temp.path())); }
    void TearDown() override { TDemoInstallation::Undo(); }

    // The workbook's tables as openpyxl reads them after msoffcrypto, as one text.
    QString
    BetalingsOverzichtTables(const QString& APassword,
                             const QString& APattern = QStringLiteral("DB_BetalingsOverzicht*.xlsx")) {
        // Plain text is enough for searching and counting marks. The second argument chooses
        // another workbook, as the split test does for the invoices.
        return QString::fromUtf8(PeerTablesJson(FindWorkbook(Demo.Database, APattern), APassword));
    }
    // Every payment line of owners, suppliers and ledger accounts together.
    static Currency AllLines(const TFormMain& AForm) {
        // The yardstick for the tests that move money. A transfer of 50,00 books -50,00 on one
        // party and +50,00 on another and leaves this sum alone, while a single booking of
        // 1.234,56 raises it by that amount.
        Currency sum;
        for (int i = 0; i < AForm.Eigenaars().Count(); ++i)
            sum += AForm.Eigenaars().Eigenaar(i)->BetalingsOverzicht().Balans();
        for (int i = 0; i < AForm.Leveranciers().Count(); ++i)
            sum += AForm.Leveranciers().Leverancier(i)->Balans();
        for (int i = 0; i < AForm.GrootBoekList().Count(); ++i)
            sum += AForm.GrootBoekList().BetalingsInfo(i)->BetalingsOverzicht().Balans();
        return sum;
    }
    // Gives the first line with this text, or null. The list keeps ownership, so the pointer is
    // good as long as the line stays in the list.
    static const TBetalingsInfo* LineWith(const TBetalingsOverzicht& AOverzicht, const QString& AMededeling) {
        for (const auto& line : AOverzicht)
            if (line->Mededeling() == AMededeling) return line.get();
        return nullptr;
    }

    // Declared before Demo, so the folder is removed after the installation object is destroyed.
    QTemporaryDir Temp;
    TDemoInstallation Demo;
    TScriptedMessageService Messages;
};
} // namespace

TEST_F(BookingsOnDemo, DVAndTransferFromTheMenuSurviveSaveAndReopen) {
    // The three entries carry their own marks, E2E-DV, E2E-IO and E2E-FIN, by which they are found
    // again in the lists and in the workbook.
    TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
    form.FormCreate();
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    ASSERT_GE(form.Eigenaars().Count(), 1);
    ASSERT_GE(form.Leveranciers().Count(), 1);
    Messages.Clear();
    const QString ownerID = form.Eigenaars().Eigenaar(0)->ID();
    const TLeverancier* supplier = form.Leveranciers().Leverancier(0);
    // The ID is copied because the supplier is looked up by it again after the reopening.
    const QString supplierID = supplier->ID();
    const QString supplierRef = supplier->ShortRef();
    // Counted from the year's own date, so the test does not depend on the year the demo is made
    // for.
    const TDate day = form.ActiveBoekjaar()->OVRDate() + 10;
    const Currency before = AllLines(form);
    // Replaces the party picker. The kind the dialog asks for decides the answer: an owner is
    // named by his ID, a supplier by his short reference.
    form.BankUI.PickParty = [&](TCharacter AKind, const QString&) {
        return AKind == tpEigenaar ? ownerID : supplierRef;
    };
    // One handler serves the three menu commands. show() does not block, so the fields can be
    // filled in here, and result() passes on how the pressed button closed the dialog.
    form.RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        if (auto* dv = qobject_cast<TFormInvoerDV*>(&ADialog)) {
            dv->cbTegenpartij->setCurrentIndex(0);
            dv->btnEigenaar->click();
            dv->SetInvoerdatum(day);
            dv->SetBedrag(Currency::FromCents(123456));
            dv->edMededeling->setText(QStringLiteral("E2E-DV"));
            SaveShot(dv, QStringLiteral("book24-invoerdv-demo"));
            dv->btnOK->click();
        } else if (auto* move = qobject_cast<TFormInterneOverboeking*>(&ADialog)) {
            // The program's base dialog: its caption, the coloured header naming the
            // transfer, "Bekrachtigen" left of "Annuleren" and a status bar.
            QApplication::processEvents();
            EXPECT_EQ(move->windowTitle(), QStringLiteral("Diverse Verrichting"));
            EXPECT_EQ(move->generalLabelTitle->text(), QStringLiteral("Interne Overboeking"));
            EXPECT_TRUE(move->GeneralPanelHeader->isVisible());
            EXPECT_TRUE(move->StatusBar->isVisible());
            EXPECT_LT(move->btnBekrachtigen->x(), move->btnAnnuleren->x());
            EXPECT_EQ(move->btnBekrachtigen->text(), QStringLiteral("Bekrachtigen"));
            // Index 0 stands for an owner and index 1 for a supplier. The kind is set before its
            // button is clicked, because the picker's answer depends on the kind it is asked for.
            move->cbVan->setCurrentIndex(0);
            move->btnVan->click();
            move->cbNaar->setCurrentIndex(1);
            move->btnNaar->click();
            move->SetBoekDatum(day);
            move->SetBedrag(Currency::FromCents(5000));
            move->edMededeling->setText(QStringLiteral("E2E-IO"));
            SaveShot(move, QStringLiteral("book24-interneoverboeking-demo"));
            move->btnBekrachtigen->click();
        } else if (auto* fin = qobject_cast<TFormIngaveFinancieel*>(&ADialog)) {
            fin->SetRekening(tZichtRekening);
            // The kind again comes before the pick, so that the picker answers with the owner.
            fin->SetKind(fkEigenaar);
            fin->btnPick->click();
            fin->SetBoekDatum(day);
            fin->SetBedrag(Currency::FromCents(7500));
            fin->edMededeling->setText(QStringLiteral("E2E-FIN"));
            SaveShot(fin, QStringLiteral("book24-financieel-demo"));
            fin->btnBekrachtigen->click();
        }
        return ADialog.result();
    };

    QAction* dvItem = form.MenuAction(QStringLiteral("mnu_DVClick"));
    ASSERT_NE(dvItem, nullptr);
    EXPECT_TRUE(dvItem->isEnabled());
    dvItem->trigger();
    // No request means that the booking went through without a warning; if there is one, its text
    // is printed with the failure.
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    form.MenuAction(QStringLiteral("InterneOverboeking1Click"))->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    // Taken after the first two commands, so the difference checked below is that of the bank
    // entry alone.
    const Currency zichtBefore = form.ZichtRekening().Balans();
    form.MenuAction(QStringLiteral("mnu_FinancieelClick"))->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    EXPECT_EQ(form.ZichtRekening().Balans(), zichtBefore + Currency::FromCents(7500));
    EXPECT_TRUE(form.SaveOptions().Contains(soBetalingsOverzicht));
    // The bank entry changes the account as well as the owner's lines, so both parts have to be
    // marked for saving.
    EXPECT_TRUE(form.SaveOptions().Contains(soZichtRekening));
    // The transfer moves money between parties; the booking and the bank entry add to them.
    EXPECT_EQ(AllLines(form), before + Currency::FromCents(123456 + 7500));

    SaveCloseReopen(form);
    // A fatal failure inside the helper ends the helper, not this test; going on would work on an
    // association that may not be open.
    if (HasFatalFailure()) return;

    // Looked up again by ID, because the objects from before the closing cannot be relied on.
    const TEigenaar* owner = form.Eigenaars().Owner(ownerID);
    ASSERT_NE(owner, nullptr);
    const TBetalingsInfo* dv = LineWith(owner->BetalingsOverzicht(), QStringLiteral("E2E-DV"));
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(dv->Bedrag(), Currency::FromCents(123456));
    EXPECT_EQ(dv->Datum(), day);
    // The test did not enter this text: the program writes it for a booking made by hand.
    EXPECT_EQ(dv->Omschrijving(), QStringLiteral("Manuele invoer Diverse Verrichting"));
    ASSERT_NE(dv->Dagboek(), nullptr);
    EXPECT_EQ(dv->Dagboek()->Dagboek(), QStringLiteral("DV"));
    const TBetalingsInfo* from = LineWith(owner->BetalingsOverzicht(), QStringLiteral("E2E-IO"));
    ASSERT_NE(from, nullptr);
    // The 5000 cents leave the owner as -50,00 here and arrive at the supplier as +50,00 below.
    EXPECT_EQ(from->Bedrag(), Currency::FromCents(-5000));
    EXPECT_EQ(from->Omschrijving(), QStringLiteral("Interne Overboeking naar Leverancier ") + supplierRef);
    EXPECT_EQ(from->TypeVerrichting(), TInterneOverboeking);
    const TBetalingsInfo* to =
        LineWith(*form.Leveranciers().Supplier(supplierID)->BetalingsOverzicht(), QStringLiteral("E2E-IO"));
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->Bedrag(), Currency::FromCents(5000));
    // Both halves of the transfer share one document number, and the separate booking has a
    // different one, so the number ties the two lines together.
    EXPECT_EQ(to->DocNr(), from->DocNr());
    EXPECT_NE(to->DocNr(), dv->DocNr());
    EXPECT_EQ(AllLines(form), before + Currency::FromCents(123456 + 7500));
    EXPECT_EQ(form.ZichtRekening().Balans(), zichtBefore + Currency::FromCents(7500));
    EXPECT_NE(LineWith(owner->BetalingsOverzicht(), QStringLiteral("E2E-FIN")), nullptr);

    const QString tables = BetalingsOverzichtTables(form.Config()->DataWorkbookPassword());
    EXPECT_TRUE(tables.contains(QStringLiteral("E2E-DV")));
    // The transfer is stored as two rows, one for each party, so its mark has to occur twice.
    EXPECT_EQ(tables.count(QStringLiteral("E2E-IO")), 2);
    EXPECT_TRUE(tables.contains(QStringLiteral("Interne Overboeking van Eigenaar ") + ownerID));
    EXPECT_TRUE(tables.contains(QStringLiteral("E2E-FIN")));
    EXPECT_TRUE(form.close());
}

// The line menu of the docked payment overview: an invoice line moved to another
// supplier, and a booking on the association's own supplier record split over two
// owners, both found again after save, close and reopen, in the registers and the
// workbooks.
TEST_F(BookingsOnDemo, ALineMovedAndALineSplitFromTheOverviewSurviveSaveAndReopen) {
    TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
    ShowMainWindow(form);
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    Messages.Clear();
    const QString ownRef = form.ActiveVME()->Shortref();
    // GetID turns the short reference into the ID; the assertion below stops the test when it
    // comes back empty.
    const QString ownID = form.Leveranciers().GetID(ownRef);
    ASSERT_FALSE(ownID.isEmpty());
    // An invoice line of a supplier, and another supplier to take it.
    const TLeverancier* from = nullptr;
    const TBetalingsInfo* invoiceLine = nullptr;
    // The break below leaves the inner loop, and the condition on invoiceLine then ends the outer
    // one, so the first invoice line outside the own record is taken.
    for (int i = 0; i < form.Leveranciers().Count() && !invoiceLine; ++i) {
        const TLeverancier* l = form.Leveranciers().Leverancier(i);
        for (const auto& line : *l->BetalingsOverzicht())
            if (line->TypeVerrichting() == tInvoice && l->ID() != ownID) {
                from = l;
                invoiceLine = line.get();
                break;
            }
    }
    ASSERT_NE(invoiceLine, nullptr) << "the demo books its invoices on the suppliers";
    const QString invoiceID = invoiceLine->Referentie();
    const TLeverancier* to = nullptr;
    for (int i = 0; i < form.Leveranciers().Count() && !to; ++i) {
        const TLeverancier* l = form.Leveranciers().Leverancier(i);
        // Both pointers come from the same register, so comparing addresses is enough to rule out
        // the source.
        if (l != from && l->ID() != ownID) to = l;
    }
    ASSERT_NE(to, nullptr);
    // Copied as strings while from and to are valid; the checks after the reopening work with
    // these.
    const QString fromID = from->ID(), toID = to->ID(), toRef = to->ShortRef(), toNaam = to->Naam();
    // The split dialog fills this with the parts it proposes, and the stored lines are compared
    // with it later.
    std::map<QString, Currency> shares;
    const Currency before = AllLines(form);

    form.MenuAction(QStringLiteral("mnu_LeveranciersClick"))->trigger();
    auto* overview = qobject_cast<TFormBetalingsOverzicht*>(form.CurrentForm());
    ASSERT_NE(overview, nullptr);
    // Selects a party as a click on its row would. The search starts below the heading row and
    // returns false when the party is not listed.
    auto select = [&](const QString& ARef) {
        for (int r = 1; r < overview->gridPartijen->RowCount(); ++r)
            if (overview->gridPartijen->Cells(0, r) == ARef) {
                overview->gridPartijen->SetRow(r);
                return true;
            }
        return false;
    };
    // A grid row may have no line behind it, so LineAt is tested before the match is tried. The
    // result -1 fails the callers' check for a row above 0.
    auto rowOf = [&](const std::function<bool(const TBetalingsInfo&)>& AMatch) {
        for (int r = 1; r < overview->gridLijnen->RowCount(); ++r)
            if (overview->LineAt(r) && AMatch(*overview->LineAt(r))) return r;
        return -1;
    };
    form.BankUI.PickParty = [&](TCharacter, const QString&) { return toRef; };
    form.RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        if (auto* move = qobject_cast<TFormBetalingsTransfer*>(&ADialog)) {
            EXPECT_FALSE(move->cbNaar->isVisible()) << "an invoice goes to a supplier only";
            move->spdBtnLeveranciers->click();
            EXPECT_EQ(move->ed_NameNaar->text(), toNaam);
            SaveShot(move, QStringLiteral("book24b-transfer-demo"));
            move->btnOK->click();
        } else if (auto* dv = qobject_cast<TFormInvoerDV*>(&ADialog)) {
            EXPECT_EQ(dv->edID->text(), ownRef) << "the overview's supplier is proposed";
            // The same dialog serves for a new booking and for a correction, and UpdateDV() tells
            // them apart. The first pass enters 90,00; the second finds that amount loaded and
            // makes it 100,00.
            if (dv->UpdateDV()) {
                // "Aanpassen": the line loaded, its party fixed; the amount corrected.
                EXPECT_EQ(dv->Bedrag(), Currency::FromCents(9000));
                EXPECT_FALSE(dv->cbTegenpartij->isEnabled());
                dv->SetBedrag(Currency::FromCents(10000));
                SaveShot(dv, QStringLiteral("book24b-aanpassen-demo"));
            } else {
                dv->SetInvoerdatum(form.ActiveBoekjaar()->OVRDate() + 20);
                dv->SetBedrag(Currency::FromCents(9000));
                dv->edMededeling->setText(QStringLiteral("E2E-SPLIT"));
            }
            dv->btnOK->click();
        } else if (auto* io = qobject_cast<TFormInterneOverboeking*>(&ADialog)) {
            // The overview's supplier and its balance are proposed as the source.
            EXPECT_EQ(io->cbVan->currentIndex(), 1);
            EXPECT_EQ(io->edIDVan->text(), from->ShortRef());
            EXPECT_EQ(io->Values().Van.ID, fromID);
            EXPECT_EQ(io->Values().Bedrag, from->Balans());
            // Opened just to look at what it proposes; cancelling it books nothing, so the totals
            // below are not affected.
            io->btnAnnuleren->click();
        } else if (auto* split = qobject_cast<TFormVerdeling*>(&ADialog)) {
            // The dialog's own proposal, by the general key, is taken as it stands.
            EXPECT_EQ(split->Bedrag(), Currency::FromCents(10000));
            // Owners with a part of zero are left out. The count of stored rows at the end depends
            // on this: one for each entry in shares and one for the counter line.
            for (int row = 1; row <= split->DataRowCount(); ++row)
                if (split->getVerdeling(row) != Currency())
                    shares[split->getEigenaarID(row)] = split->getVerdeling(row);
            SaveShot(split, QStringLiteral("book24b-verdeling-demo"));
            EXPECT_TRUE(split->BitBtnBekrachtigen->isEnabled());
            split->BitBtnBekrachtigen->click();
        }
        return ADialog.result();
    };

    // The move, from the line menu of the supplier's invoice line.
    ASSERT_TRUE(select(from->ShortRef()));
    // Compares addresses, so it finds this very line even if another one has the same reference.
    // That works as long as the lists have not been loaded again.
    const int invoiceRow = rowOf([&](const TBetalingsInfo& L) { return &L == invoiceLine; });
    ASSERT_GT(invoiceRow, 0);
    // Prepare sets the menu items for the given row, so it comes before any look at their state
    // and before one is triggered.
    ASSERT_TRUE(overview->LinePopup->Prepare(invoiceRow));
    EXPECT_TRUE(overview->LinePopup->mnuFactuurOpenen->isVisible());
    EXPECT_TRUE(overview->LinePopup->mnuTransfer->isEnabled());
    // An invoice line can be moved from here, but not deleted.
    EXPECT_FALSE(overview->LinePopup->mnuDelete->isEnabled());
    // popup() returns at once where exec() would wait for a choice. The events are processed so
    // that the menu is drawn for the picture, and it is hidden again before an item is triggered.
    overview->LinePopup->PopupMenu->popup(overview->mapToGlobal(QPoint(900, 300)));
    QApplication::processEvents();
    SaveShot(overview->LinePopup->PopupMenu, QStringLiteral("book24b-linemenu-demo"));
    overview->LinePopup->PopupMenu->hide();
    overview->LinePopup->mnuTransfer->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    // The invoice itself also changes supplier, so the invoices have to be marked for saving and
    // not just the payment lines.
    EXPECT_TRUE(form.SaveOptions().Contains(soFacturen));
    // Run while the supplier of the moved line is still selected, since the dialog is expected to
    // propose him as the source.
    form.MenuAction(QStringLiteral("InterneOverboeking1Click"))->trigger();

    // A booking on the own supplier record, made from the overview, then split.
    overview->cbAlleLeveranciers->click();
    ASSERT_TRUE(select(ownRef));
    overview->mnuDiverseVerrichting->trigger(); // the party menu runs the menu's own command
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    const int dvRow =
        rowOf([](const TBetalingsInfo& L) { return L.Mededeling() == QLatin1String("E2E-SPLIT"); });
    ASSERT_GT(dvRow, 0) << "the overview shows the new booking";
    ASSERT_TRUE(overview->LinePopup->Prepare(dvRow));
    ASSERT_TRUE(overview->LinePopup->mnuAanpassen->isEnabled());
    overview->LinePopup->mnuAanpassen->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    // The correction changed the line in place: 90,00 has become 100,00 in the same row, so dvRow
    // can be used again.
    EXPECT_EQ(overview->gridLijnen->Cells(2, dvRow), QStringLiteral("100,00"));
    // Prepared again, as the line was changed since the menu was last set up for it.
    ASSERT_TRUE(overview->LinePopup->Prepare(dvRow));
    ASSERT_TRUE(overview->LinePopup->mnuVerdelen->isEnabled());
    overview->LinePopup->mnuVerdelen->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    SaveShot(overview, QStringLiteral("book24b-overview-split-demo"));
    // The move leaves the sum alone and the corrected booking adds 100,00. The split takes 100,00
    // off the own record and gives the same amount to the owners, so 10000 cents is the whole
    // difference.
    EXPECT_EQ(AllLines(form), before + Currency::FromCents(10000));

    SaveCloseReopen(form);
    if (HasFatalFailure()) return;

    EXPECT_EQ(AllLines(form), before + Currency::FromCents(10000)) << "still balanced after reopening";
    // Searches by type and reference and gives null when nothing matches. Null for the old
    // supplier together with a hit for the new one shows a move and not a copy.
    auto invoiceLineOf = [&](const QString& AID) -> const TBetalingsInfo* {
        for (const auto& line : *form.Leveranciers().Supplier(AID)->BetalingsOverzicht())
            if (line->TypeVerrichting() == tInvoice && line->Referentie() == invoiceID) return line.get();
        return nullptr;
    };
    EXPECT_EQ(invoiceLineOf(fromID), nullptr);
    const TBetalingsInfo* moved = invoiceLineOf(toID);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Naam(), toNaam);
    ASSERT_NE(form.Facturen().Invoice(invoiceID), nullptr);
    // The invoice register has to name the same supplier as the payment line, or the two would
    // disagree after the move.
    EXPECT_EQ(form.Facturen().Invoice(invoiceID)->LeverancierID(), toID);

    // The reference the program composes for a split: the short reference of the record and the
    // corrected amount. The counter line and the parts share it, so it finds them all.
    const QString ref = QStringLiteral("Verdeling ") + ownRef + QStringLiteral(": 100,00");
    auto splitLine = [&](const TBetalingsOverzicht& AList) -> const TBetalingsInfo* {
        for (const auto& line : AList)
            if (line->TypeVerrichting() == tVerdeling && line->Referentie() == ref) return line.get();
        return nullptr;
    };
    // With an empty map the loop below would check nothing, so at least two owners with a part are
    // required first.
    ASSERT_GE(shares.size(), 2u);
    Currency total;
    // The counter line takes the 100,00 back off the record it was booked on, so that the amount
    // ends up with the owners.
    const TBetalingsInfo* counter = splitLine(*form.Leveranciers().Supplier(ownID)->BetalingsOverzicht());
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->Bedrag(), Currency::FromCents(-10000));
    // Each owner is booked the part the dialog showed him, in cents.
    for (const auto& [id, amount] : shares) {
        const TBetalingsInfo* part = splitLine(form.Eigenaars().Owner(id)->BetalingsOverzicht());
        ASSERT_NE(part, nullptr) << id.toStdString();
        EXPECT_EQ(part->Bedrag(), amount);
        // A cent is 100 units, so a part of 16,67 holds 166700 units and leaves no remainder;
        // anything else would be a fraction of a cent.
        EXPECT_EQ(part->Bedrag().Units() % 100, 0) << id.toStdString();
        // The parts and the counter line form one booking and therefore carry one document number.
        EXPECT_EQ(part->DocNr(), counter->DocNr());
        total += part->Bedrag();
    }
    EXPECT_EQ(total, Currency::FromCents(10000)) << "the owners get the whole amount";
    const QString password = form.Config()->DataWorkbookPassword();
    // One row for each owner's part, and one more for the counter line.
    EXPECT_EQ(BetalingsOverzichtTables(password).count(ref), int(shares.size()) + 1);
    // A key that is absent gives an empty object or array at each step, so a table that is not
    // there ends in found being false rather than in a crash.
    const QJsonObject facturen =
        QJsonDocument::fromJson(
            BetalingsOverzichtTables(password, QStringLiteral("DB_MainData*.xlsx")).toUtf8())
            .object()["tables"]
            .toObject()["tbl_Facturen"]
            .toObject();
    // Used for the failure message, to show which columns the table had.
    const QJsonArray headers = facturen["headers"].toArray();
    bool found = false;
    for (const QJsonValue row : facturen["rows"].toArray()) {
        const QJsonArray cells = row.toArray();
        if (cells.contains(QJsonValue(invoiceID))) {
            found = true;
            // The ID may be read back as text or as a number, depending on how the cell was
            // stored, so either form is accepted.
            EXPECT_TRUE(cells.contains(QJsonValue(toID)) || cells.contains(QJsonValue(toID.toDouble())))
                << QJsonDocument(cells).toJson().toStdString();
        }
    }
    EXPECT_TRUE(found) << QJsonDocument(headers).toJson().toStdString();
    EXPECT_TRUE(form.close());
}

// A booking of 0,04 on the association's own supplier record, split from the overview by
// the dialog's own proposal: every owner's balance moves by the amount his row showed,
// the rows add up to the 0,04, and so it stays after save, close and reopen.
TEST_F(BookingsOnDemo, ASmallLineSplitMovesEachOwnerByWhatTheDialogShowedHim) {
    TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
    ShowMainWindow(form);
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    Messages.Clear();
    const QString ownRef = form.ActiveVME()->Shortref();
    // Keyed by the same ID the split dialog returns for a row. The check below reads it with
    // before[id], which would give zero for an unknown key.
    std::map<QString, Currency> before;
    for (int i = 0; i < form.Eigenaars().Count(); ++i)
        before[form.Eigenaars().Strings(i)] = form.Eigenaars().Eigenaar(i)->BetalingsOverzicht().Balans();
    // Holds the text of the cells and not the amounts, so the comparison is with what the user
    // saw.
    std::map<QString, QString> shown;
    QString total;
    form.RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        if (auto* dv = qobject_cast<TFormInvoerDV*>(&ADialog)) {
            dv->SetInvoerdatum(form.ActiveBoekjaar()->OVRDate() + 20);
            // Four whole cents cannot reach six owners, so some parts must be 0,00. Rounding each
            // share by itself would not do: six equal shares of two thirds of a cent would each
            // become 0,01 and add up to 0,06.
            dv->SetBedrag(Currency::FromCents(4));
            dv->edMededeling->setText(QStringLiteral("E2E-SPLIT-4"));
            dv->btnOK->click();
        } else if (auto* split = qobject_cast<TFormVerdeling*>(&ADialog)) {
            QApplication::processEvents();
            EXPECT_EQ(split->Bedrag(), Currency::FromCents(4));
            // Rows of zero are kept here, so the check also covers the owners who get nothing.
            for (int row = 1; row <= split->DataRowCount(); ++row)
                shown[split->getEigenaarID(row)] = split->StringGrid->Cells(TFormVerdeling::cColBedrag, row);
            // Read while the dialog is open and compared with the 0,04 after it has closed.
            total = split->StatusPanels[1]->text();
            SaveShot(split, QStringLiteral("book47-verdeling-0-04"));
            EXPECT_TRUE(split->BitBtnBekrachtigen->isEnabled());
            QTest::mouseClick(split->BitBtnBekrachtigen, Qt::LeftButton);
        }
        return ADialog.result();
    };
    form.MenuAction(QStringLiteral("mnu_LeveranciersClick"))->trigger();
    auto* overview = qobject_cast<TFormBetalingsOverzicht*>(form.CurrentForm());
    ASSERT_NE(overview, nullptr);
    overview->cbAlleLeveranciers->click();
    int partyRow = -1;
    for (int r = 1; r < overview->gridPartijen->RowCount(); ++r)
        if (overview->gridPartijen->Cells(0, r) == ownRef) partyRow = r;
    ASSERT_GT(partyRow, 0);
    // The row is selected first, because the booking dialog works with the party selected in the
    // overview.
    overview->gridPartijen->SetRow(partyRow);
    overview->mnuDiverseVerrichting->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    int lineRow = -1;
    for (int r = 1; r < overview->gridLijnen->RowCount(); ++r)
        if (overview->LineAt(r) && overview->LineAt(r)->Mededeling() == QLatin1String("E2E-SPLIT-4"))
            lineRow = r;
    ASSERT_GT(lineRow, 0);
    ASSERT_TRUE(overview->LinePopup->Prepare(lineRow));
    ASSERT_TRUE(overview->LinePopup->mnuVerdelen->isEnabled());
    overview->LinePopup->mnuVerdelen->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    // If the split dialog had not run, shown would be empty and the check would pass without
    // comparing anything.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(total, BedragToCurrStr(Currency::FromCents(4)));

    // Looks up each owner again, so the same check works before and after the reopening. An ASSERT
    // in here leaves the lambda and not the test, and it needs the lambda to return nothing.
    auto check = [&](const char* AWhen) {
        Currency moved;
        for (const auto& [id, text] : shown) {
            const TEigenaar* owner = form.Eigenaars().Owner(id);
            ASSERT_NE(owner, nullptr) << id.toStdString();
            // Measured as a difference, because the balances the demo starts with need not be
            // whole cents.
            const Currency delta = owner->BetalingsOverzicht().Balans() - before[id];
            EXPECT_EQ(BedragToCurrStr(delta), text) << id.toStdString() << " " << AWhen;
            EXPECT_EQ(delta.Units() % 100, 0) << id.toStdString() << " " << AWhen;
            // No owner may be booked a negative part just to make the sum fit.
            EXPECT_GE(delta, Currency()) << id.toStdString() << " " << AWhen;
            moved += delta;
        }
        EXPECT_EQ(moved, Currency::FromCents(4)) << AWhen;
    };
    check("after the split");
    SaveCloseReopen(form);
    if (HasFatalFailure()) return;
    check("after reopening");
    EXPECT_TRUE(form.close());
}

// "Transfereren..." on a supplier's line picks the target in the suppliers form in select
// mode, which offers no other association's own record: the user sees the suppliers the
// register lists for this association, picks one by Enter, and the line is saved under it.
TEST_F(BookingsOnDemo, ATransferPicksItsSupplierAsTheSuppliersFormSelects) {
    TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
    ShowMainWindow(form);
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    Messages.Clear();
    // A register shared with a second association holds that association's own record.
    form.Leveranciers().AddLeverancier(
        std::make_unique<TLeverancier>(QStringLiteral("-2"), QStringLiteral("TWEEDE")));
    // Sorted again after the addition, so the register is in order of reference before it is
    // searched and shown.
    form.Leveranciers().SortOnReference();
    // An association's own record has its number with a minus sign as ID: association 1 has
    // \"-1\", so the \"-2\" added above belongs to another one.
    const QString ownID = QStringLiteral("-%1").arg(form.ActiveVME()->ID());
    QStringList offerable;
    // Builds the expected choice from the register itself: IDs from 0 upwards are ordinary
    // suppliers, and of the negative ones just the association's own is let through.
    for (int i = 0; i < form.Leveranciers().Count(); ++i) {
        const QString id = form.Leveranciers().Leverancier(i)->ID();
        if (id.toInt() >= 0 || id == ownID) offerable << id;
    }
    ASSERT_TRUE(offerable.contains(QStringLiteral("0"))) << "the managing agent is a supplier like any";
    const TLeverancier* lift =
        form.Leveranciers().Supplier(form.Leveranciers().GetID(QStringLiteral("LIFT")));
    const TLeverancier* tuin =
        form.Leveranciers().Supplier(form.Leveranciers().GetID(QStringLiteral("TUIN")));
    ASSERT_NE(lift, nullptr);
    ASSERT_NE(tuin, nullptr);
    // The IDs are kept as strings for the checks after the reopening.
    const QString liftID = lift->ID(), tuinID = tuin->ID();
    const TBetalingsInfo* line = nullptr;
    // Takes the first line that is an invoice or comes from a bank import; other kinds are passed
    // over.
    for (const auto& l : *lift->BetalingsOverzicht())
        if (l->TypeVerrichting() == tInvoice || l->TypeVerrichting() == tBankImport) {
            line = l.get();
            break;
        }
    ASSERT_NE(line, nullptr);
    // Reference and amount together identify the line once its address can no longer be used.
    const QString lineRef = line->Referentie();
    const Currency lineAmount = line->Bedrag();

    form.MenuAction(QStringLiteral("mnu_LeveranciersClick"))->trigger();
    auto* overview = qobject_cast<TFormBetalingsOverzicht*>(form.CurrentForm());
    ASSERT_NE(overview, nullptr);
    bool selected = false;
    for (int r = 1; r < overview->gridPartijen->RowCount() && !selected; ++r)
        if (overview->gridPartijen->Cells(0, r) == QLatin1String("LIFT")) {
            overview->gridPartijen->SetRow(r);
            selected = true;
        }
    ASSERT_TRUE(selected);
    int lineRow = -1;
    for (int r = 1; r < overview->gridLijnen->RowCount() && lineRow < 0; ++r)
        if (overview->LineAt(r) == line) lineRow = r;
    ASSERT_GT(lineRow, 0);

    QStringList offered;
    form.RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        if (auto* move = qobject_cast<TFormBetalingsTransfer*>(&ADialog)) {
            // The click opens a second dialog on top of the first and does not return before that
            // one is closed, so AnswerModal gets both the click and the answer to give.
            AnswerModal<TFormLeveranciers>([&] { move->spdBtnLeveranciers->click(); },
                                           [&](TFormLeveranciers* APicker) {
                                               EXPECT_EQ(APicker->windowTitle(), "Selecteer Leverancier");
                                               TStringGrid* grid = APicker->StringGrid;
                                               int at = -1;
                                               // One pass collects the offered IDs from column 1
                                               // and remembers the row of the supplier to pick.
                                               for (int r = 1; r < grid->RowCount(); ++r) {
                                                   offered << grid->Cells(1, r).trimmed();
                                                   if (offered.back() == tuinID) at = r;
                                               }
                                               ASSERT_GT(at, 0);
                                               grid->SetRow(at);
                                               // The key press is meant for the grid, so the grid
                                               // gets the focus first.
                                               grid->setFocus();
                                               QTest::keyClick(grid, Qt::Key_Return);
                                           });
            // Enter chose the supplier and closed the form; the transfer dialog now shows the
            // short reference, not the ID.
            EXPECT_EQ(move->ed_IDNaar->text(), QStringLiteral("TUIN"));
            move->btnOK->click();
        }
        return ADialog.result();
    };
    ASSERT_TRUE(overview->LinePopup->Prepare(lineRow));
    ASSERT_TRUE(overview->LinePopup->mnuTransfer->isEnabled());
    overview->LinePopup->mnuTransfer->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    // Both lists are sorted as text, since just the content matters and not the order in the form.
    // Equal lists also mean that no supplier was offered twice.
    std::sort(offered.begin(), offered.end());
    std::sort(offerable.begin(), offerable.end());
    EXPECT_EQ(offered, offerable);
    EXPECT_FALSE(offered.contains(QStringLiteral("-2")));

    SaveCloseReopen(form);
    if (HasFatalFailure()) return;
    // The supplier is fetched again on each call, so the search runs through the lists loaded by
    // the reopening.
    auto holds = [&](const QString& AID) {
        for (const auto& l : *form.Leveranciers().Supplier(AID)->BetalingsOverzicht())
            if (l->Referentie() == lineRef && l->Bedrag() == lineAmount) return true;
        return false;
    };
    EXPECT_TRUE(holds(tuinID));
    // Checked on both sides: a line that was copied instead of moved would still be found here.
    EXPECT_FALSE(holds(liftID));
    const QString tables = BetalingsOverzichtTables(form.Config()->DataWorkbookPassword());
    // The quotes belong to the search text, so that a longer value such as -25,50 is not mistaken
    // for the ID.
    EXPECT_FALSE(tables.contains(QStringLiteral("\"-2\""))) << "nothing stored under the other association";
}
