#include "FormSettled.h"
#include "Form_BankVerrichting.h"
#include "Form_BetalingsOverzicht.h"
#include "Form_IngaveFinancieel.h"
#include "Form_InvoerDV.h"
#include "Form_RekeningOverzicht.h"
#include "Form_Verdeling.h"
#include "OlderBooks.h"
#include "ProgramOnDemoFixture.h"
#include "UnitMain.h"
#include "Unit_BankVerrichting.h"
#include "Unit_BetalingsLijnPopup.h"
#include "Unit_Bookings.h"
#include "Unit_Eigenaars.h"
#include "Unit_Leveranciers.h"
#include "Unit_PaymentLineActions.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {
// Everyday work on the bank accounts and the payments in the real main window on the demo
// association, saved with the program's own save and read back after a restart and from
// the saved workbooks.
class OrdinaryBank : public ProgramOnDemo {
protected:
    QString AccountBook() const { return YearFile(QStringLiteral("DB_RekeningOverzicht")); }
    QString OverviewBook() const { return YearFile(QStringLiteral("DB_BetalingsOverzicht")); }
    // The payment overview of every supplier, on the association's own supplier record.
    TFormBetalingsOverzicht* OpenOwnOverview(TFormMain& AForm) {
        const QString ownRef = AForm.ActiveVME()->Shortref();
        auto* overview = Open<TFormBetalingsOverzicht>(AForm, "mnu_LeveranciersClick");
        EXPECT_NE(overview, nullptr);
        if (!overview) return overview;
        QTest::mouseClick(overview->cbAlleLeveranciers, Qt::LeftButton);
        for (int r = 1; r < overview->gridPartijen->RowCount(); ++r) {
            if (overview->gridPartijen->Cells(0, r) == ownRef) overview->gridPartijen->SetRow(r);
        }
        EXPECT_EQ(overview->SelectedID(), ownRef);
        return overview;
    }
};

// A dialog the test did not expect fails it and is cancelled.
int RejectUnexpected(QDialog& ADialog) {
    ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
    ADialog.reject();
    return ADialog.result();
}

// The dialog shown and taking the keys, as it is for the user once it opened.
void ShowActive(QDialog& ADialog) {
    ADialog.show();
    EXPECT_TRUE(QTest::qWaitFor([&ADialog] { return ADialog.isActiveWindow(); }));
}

// A workbook cell's amount in cents.
int64_t CentsOfCell(const QJsonValue& ACell) {
    return std::llround(ACell.toDouble() * 100);
}

// A booking dialog opened by its menu command (Handler) and filled with Day, the typed
// amount Typed (Cents) and the message Marker.
struct TEnterCase {
    const char* Handler;
    QString Marker; // finds the booking again
    QDate Day;
    QString Typed;
    int64_t Cents;
};

// The boxes of the dialog that are typed into, and its confirm button.
struct TEnterBoxes {
    QLineEdit* Bedrag = nullptr;
    QLineEdit* Mededeling = nullptr;
    QPushButton* Confirm = nullptr;
    QDateEdit* Datum = nullptr;
};
} // namespace

// Enter in the message box of "Bank Verrichting...", "DV..." and "Financieel..." runs the
// dialog's checks and confirms it: refused while the amount is empty, with the date the user
// chose left alone, and booked once with that date and amount when it is filled. Before,
// Enter pressed the "OVR" button beside the date, which moved the booking to the first day
// of the year without a word.
TEST_F(OrdinaryBank, EnterInTheMessageBoxConfirmsABookingDialogWithTheChosenDate) {
    MakeDemo();
    const std::vector<TEnterCase> cases = {
        {"mnu_BankVerrichtingClick", QStringLiteral("ENTER-BANK"), QDate(2025, 11, 5),
         QStringLiteral("250,75"), 25075},
        {"mnu_DVClick", QStringLiteral("ENTER-DV"), QDate(2025, 11, 6), QStringLiteral("-12,34"), -1234},
        {"mnu_FinancieelClick", QStringLiteral("ENTER-FIN"), QDate(2025, 11, 7), QStringLiteral("0,05"), 5},
    };
    QString owner;
    {
        std::unique_ptr<TFormMain> form = Start();
        owner = form->Eigenaars().Eigenaar(0)->ID();
        form->BankUI.PickParty = [&](TCharacter, const QString&) { return owner; };
        const TEnterCase* current = nullptr;
        form->RunDialog = [&](QDialog& ADialog) {
            ShowActive(ADialog);
            TEnterBoxes boxes;
            if (auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog)) {
                QTest::mouseClick(entry->btnEigenaar, Qt::LeftButton);
                entry->edReferentie->setFocus();
                QTest::keyClicks(entry->edReferentie, QStringLiteral("REF-") + current->Marker);
                boxes = {entry->edBedrag, entry->edMededeling, entry->btnBekrachtigen, entry->dtpDatum};
            } else if (auto* dv = qobject_cast<TFormInvoerDV*>(&ADialog)) {
                dv->cbTegenpartij->setCurrentIndex(0);
                QTest::mouseClick(dv->btnEigenaar, Qt::LeftButton);
                boxes = {dv->edBedrag, dv->edMededeling, dv->btnOK, dv->dtpDatum};
            } else if (auto* fin = qobject_cast<TFormIngaveFinancieel*>(&ADialog)) {
                QTest::mouseClick(fin->btnPick, Qt::LeftButton);
                EXPECT_EQ(fin->edID->text(), owner);
                boxes = {fin->edBedrag, fin->edMededeling, fin->btnBekrachtigen, fin->dtpDatum};
            } else {
                return RejectUnexpected(ADialog);
            }
            boxes.Datum->setDate(current->Day);
            // The message first, Enter with the amount still empty: refused, nothing moved.
            Messages.Clear();
            boxes.Mededeling->setFocus();
            QTest::keyClicks(boxes.Mededeling, current->Marker);
            QTest::keyClick(boxes.Mededeling, Qt::Key_Return);
            EXPECT_TRUE(ADialog.isVisible());
            EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Bedrag dient ingevuld te zijn!")});
            EXPECT_EQ(boxes.Datum->date(), current->Day);
            // The amount, Enter to the message, Enter again.
            Messages.Clear();
            boxes.Bedrag->setFocus();
            QTest::keyClicks(boxes.Bedrag, current->Typed);
            QTest::keyClick(boxes.Bedrag, Qt::Key_Return);
            EXPECT_TRUE(boxes.Mededeling->hasFocus());
            QTest::keyClick(boxes.Mededeling, Qt::Key_Return);
            EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
            if (ADialog.isVisible()) {
                ADD_FAILURE() << current->Handler << ": Enter did not confirm; the user clicks the button";
                QTest::mouseClick(boxes.Confirm, Qt::LeftButton);
            }
            return ADialog.result();
        };
        for (const TEnterCase& c : cases) {
            current = &c;
            form->MenuAction(QLatin1String(c.Handler))->trigger();
        }
        Messages.Clear();
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    const TEigenaar* booked = form->Eigenaars().Owner(owner);
    ASSERT_NE(booked, nullptr);
    for (const TEnterCase& c : cases) {
        SCOPED_TRACE(c.Handler);
        const TDate day = EncodeDate(c.Day.year(), c.Day.month(), c.Day.day());
        int lines = 0;
        for (const auto& line : booked->BetalingsOverzicht()) {
            if (line->Mededeling() == c.Marker) {
                ++lines;
                EXPECT_EQ(line->Datum(), day);
                EXPECT_EQ(line->Bedrag(), Currency::FromCents(c.Cents));
            }
        }
        EXPECT_EQ(lines, 1);
        // The payment line as the saved overview holds it.
        const std::vector<QJsonObject> saved = SavedRowsWith(OverviewBook(), c.Marker);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].value("Datum").toString(), c.Day.toString(Qt::ISODate));
        EXPECT_EQ(CentsOfCell(saved[0].value("Bedrag")), c.Cents);
    }
    // The two bank entries in the current account, and in its saved table.
    for (const TEnterCase& c : {cases[0], cases[2]}) {
        SCOPED_TRACE(c.Handler);
        int entries = 0;
        for (int i = 0; i < form->ZichtRekening().Count(); ++i) {
            const TVerrichting& v = *form->ZichtRekening().Verrichting(i);
            if (v.Mededeling() == c.Marker) {
                ++entries;
                EXPECT_EQ(v.BoekDatum(), EncodeDate(c.Day.year(), c.Day.month(), c.Day.day()));
                EXPECT_EQ(v.Bedrag(), Currency::FromCents(c.Cents));
            }
        }
        EXPECT_EQ(entries, 1);
        const std::vector<QJsonObject> saved = SavedRowsWith(AccountBook(), c.Marker);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].value("BoekDatum").toString(), c.Day.toString(Qt::ISODate));
        EXPECT_EQ(CentsOfCell(saved[0].value("Bedrag")), c.Cents);
    }
    EXPECT_TRUE(form->close());
}

namespace {
// The line menu of the payment overview as a right click on row ARow of its line grid
// opens it; false when none opens there.
bool RightClickLine(TFormBetalingsOverzicht& AOverview, int ARow) {
    QWidget* viewport = AOverview.gridLijnen->viewport();
    const QPoint at = GridCellAt(AOverview.gridLijnen, 2, ARow);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    return AOverview.LinePopup->PopupMenu->isVisible();
}

// A click on AItem of the open menu AMenu; a disabled item does nothing.
void ClickMenuItem(QMenu* AMenu, QAction* AItem) {
    QTest::mouseClick(AMenu, Qt::LeftButton, {}, AMenu->actionGeometry(AItem).center());
    AMenu->hide();
    QApplication::processEvents();
}

// The row of the payment overview's line grid that shows the deposit with reference
// AMarker (not a line of its split); -1 when none does.
int DepositRow(TFormBetalingsOverzicht& AOverview, const QString& AMarker) {
    for (int r = 1; r < AOverview.gridLijnen->RowCount(); ++r) {
        const TBetalingsInfo* line = AOverview.LineAt(r);
        if (line && line->Referentie() == AMarker && line->TypeVerrichting() != tVerdeling) return r;
    }
    return -1;
}

// A deposit of ABedrag entered by hand on the current account with reference AMarker and
// booked on the association's own supplier record, as "Bank Verrichting..." books one.
void BookOwnDeposit(TFormMain& AForm, const QString& AMarker, Currency ABedrag) {
    TRekeningList& zicht = AForm.ZichtRekening();
    auto v = std::make_unique<TVerrichting>(zicht.Count() + 1);
    v->SetReferentie(AMarker);
    v->SetBeschrijving(QStringLiteral("Inkomende overschrijving"));
    v->SetBoekDatum(AForm.ActiveBoekjaar()->OVRDate() + 60);
    v->SetValutaDatum(v->BoekDatum());
    v->SetBedrag(ABedrag);
    v->SetNaam(AForm.ActiveVME()->Naam());
    v->SetRekeningNr(QStringLiteral("BE71096123456769"));
    v->SetMededeling(QStringLiteral("Terugstorting"));
    v->SetTypeVerrichting(tManueel);
    const TVerrichting* booked = zicht.AddVerrichting(std::move(v));
    ASSERT_TRUE(AddVerrichtingToTegenpartij(AForm, tpLeverancier, AForm.ActiveVME()->Shortref(), *booked,
                                            QStringLiteral("ZICHT")));
    AForm.SetSaveOptions({soZichtRekening});
}

// The row of the account overview that shows the transaction with reference AMarker,
// right-clicked so that it is selected and its menu open; -1 when none shows it.
int RightClickTransaction(TFormRekeningOverzicht& AAccount, const QString& AMarker) {
    TStringGrid* grid = AAccount.StringGrid;
    int row = -1;
    for (int r = 2; r < grid->RowCount(); ++r) {
        if (grid->Cells(2, r) == AMarker) row = r;
    }
    if (row < 0) return row;
    QWidget* viewport = grid->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, GridCellAt(grid, 2, row));
    EXPECT_TRUE(Settled(&AAccount));
    return row;
}
} // namespace

// A booking on the association's own supplier record split over the owners from the line
// menu of the payment overview: the same line is not offered for a second split, which
// would give every owner his part twice; the owners carry the amount once after save,
// close and reopen, and the saved overview holds the split once.
TEST_F(OrdinaryBank, ALineSplitFromTheOverviewIsNotSplitASecondTime) {
    MakeDemo();
    const QString marker = QStringLiteral("SPLIT-ONCE");
    std::map<QString, Currency> shares;
    int splits = 0;
    QString ownID;
    {
        std::unique_ptr<TFormMain> form = Start();
        const QString ownRef = form->ActiveVME()->Shortref();
        ownID = form->Leveranciers().GetID(ownRef);
        ASSERT_FALSE(ownID.isEmpty());
        form->RunDialog = [&](QDialog& ADialog) {
            ShowActive(ADialog);
            if (auto* dv = qobject_cast<TFormInvoerDV*>(&ADialog)) {
                EXPECT_EQ(dv->edID->text(), ownRef) << "the overview's supplier is proposed";
                dv->dtpDatum->setDate(QDate(2025, 9, 12));
                dv->edBedrag->setFocus();
                QTest::keyClicks(dv->edBedrag, QStringLiteral("100,01"));
                QTest::keyClick(dv->edBedrag, Qt::Key_Return);
                QTest::keyClicks(dv->edMededeling, marker);
                QTest::mouseClick(dv->btnOK, Qt::LeftButton);
            } else if (auto* split = qobject_cast<TFormVerdeling*>(&ADialog)) {
                // The dialog's own proposal, by the general key, as it stands.
                ++splits;
                for (int row = 1; row <= split->DataRowCount(); ++row) {
                    if (split->getVerdeling(row) != Currency()) {
                        shares[split->getEigenaarID(row)] += split->getVerdeling(row);
                    }
                }
                QTest::mouseClick(split->BitBtnBekrachtigen, Qt::LeftButton);
            } else {
                return RejectUnexpected(ADialog);
            }
            return ADialog.result();
        };
        auto* overview = Open<TFormBetalingsOverzicht>(*form, "mnu_LeveranciersClick");
        ASSERT_NE(overview, nullptr);
        QTest::mouseClick(overview->cbAlleLeveranciers, Qt::LeftButton);
        for (int r = 1; r < overview->gridPartijen->RowCount(); ++r) {
            if (overview->gridPartijen->Cells(0, r) == ownRef) overview->gridPartijen->SetRow(r);
        }
        ASSERT_EQ(overview->SelectedID(), ownRef);
        form->MenuAction(QStringLiteral("mnu_DVClick"))->trigger();
        auto rowOfBooking = [&] {
            for (int r = 1; r < overview->gridLijnen->RowCount(); ++r) {
                const TBetalingsInfo* line = overview->LineAt(r);
                if (line && line->Mededeling() == marker && line->TypeVerrichting() != tVerdeling) return r;
            }
            return -1;
        };
        ASSERT_GT(rowOfBooking(), 0) << "the overview shows the new booking";
        TBetalingsLijnPopup& menu = *overview->LinePopup;
        ASSERT_TRUE(RightClickLine(*overview, rowOfBooking()));
        ASSERT_TRUE(menu.mnuVerdelen->isEnabled());
        ClickMenuItem(menu.PopupMenu, menu.mnuVerdelen);
        EXPECT_EQ(splits, 1);
        // The same line once more: split already, so not offered.
        ASSERT_TRUE(RightClickLine(*overview, rowOfBooking()));
        EXPECT_TRUE(menu.mnuVerdelen->isVisible());
        EXPECT_FALSE(menu.mnuVerdelen->isEnabled());
        ClickMenuItem(menu.PopupMenu, menu.mnuVerdelen);
        EXPECT_EQ(splits, 1);
        EXPECT_EQ(overview->edSaldo->text(), QStringLiteral("0,00"));
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    ASSERT_GE(shares.size(), 2u);
    const QString ref =
        QStringLiteral("Verdeling ") + form->ActiveVME()->Shortref() + QStringLiteral(": 100,01");
    Currency total;
    for (const auto& [id, share] : shares) {
        SCOPED_TRACE(id.toStdString());
        Currency booked;
        int lines = 0;
        for (const auto& line : form->Eigenaars().Owner(id)->BetalingsOverzicht()) {
            if (line->TypeVerrichting() == tVerdeling && line->Referentie() == ref) {
                booked += line->Bedrag();
                ++lines;
            }
        }
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(booked, share);
        total += booked;
    }
    EXPECT_EQ(total, Currency::FromCents(10001)) << "the owners carry the amount once";
    EXPECT_EQ(form->Leveranciers().Supplier(ownID)->Balans(), Currency());
    EXPECT_EQ(SavedRowsWith(OverviewBook(), ref).size(), shares.size() + 1);
    EXPECT_TRUE(form->close());
}

// A manual transaction booked on one owner and corrected with "Aanpassen..." in the account
// overview, with another owner chosen in the dialog: the payment goes with the transaction
// to the owner the user confirmed, and the first owner keeps no line of it, after save,
// close and reopen and in the saved overview. Before, the line stayed with the first owner
// under the second owner's name and account number.
TEST_F(OrdinaryBank, AManualTransactionGivenAnotherOwnerInAanpassenMovesItsPayment) {
    MakeDemo();
    const QString marker = QStringLiteral("MAN-MOVE");
    QString first, second, secondIBAN;
    int unassigned = 0;
    {
        std::unique_ptr<TFormMain> form = Start();
        ASSERT_GE(form->Eigenaars().Count(), 2);
        first = form->Eigenaars().Eigenaar(0)->ID();
        second = form->Eigenaars().Eigenaar(1)->ID();
        secondIBAN = form->Eigenaars().Eigenaar(1)->MainRekeningNummer();
        ASSERT_FALSE(secondIBAN.trimmed().isEmpty());
        unassigned = form->CountOnbekendeVerrichtingen();
        QString picked = first;
        form->BankUI.PickParty = [&](TCharacter, const QString&) { return picked; };
        bool edited = false;
        form->RunDialog = [&](QDialog& ADialog) {
            ShowActive(ADialog);
            auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog);
            if (!entry) {
                return RejectUnexpected(ADialog);
            }
            if (entry->Verrichting()) {
                // "Aanpassen...": the booked owner is shown; the user picks the other one.
                edited = true;
                EXPECT_EQ(entry->edID->text(), first);
                picked = second;
                QTest::mouseClick(entry->btnEigenaar, Qt::LeftButton);
                EXPECT_EQ(entry->edID->text(), second);
            } else {
                entry->dtpDatum->setDate(QDate(2025, 10, 14));
                QTest::mouseClick(entry->btnEigenaar, Qt::LeftButton);
                entry->edReferentie->setFocus();
                QTest::keyClicks(entry->edReferentie, marker);
                entry->edBedrag->setFocus();
                QTest::keyClicks(entry->edBedrag, QStringLiteral("75,10"));
                QTest::keyClick(entry->edBedrag, Qt::Key_Return);
                QTest::keyClicks(entry->edMededeling, QStringLiteral("Voorschot"));
            }
            QTest::mouseClick(entry->btnBekrachtigen, Qt::LeftButton);
            return ADialog.result();
        };
        form->MenuAction(QStringLiteral("mnu_BankVerrichtingClick"))->trigger();
        auto* account = Open<TFormRekeningOverzicht>(*form, "mnu_ZichtrekeningClick");
        ASSERT_NE(account, nullptr);
        TStringGrid* grid = account->StringGrid;
        int row = -1;
        for (int r = 2; r < grid->RowCount(); ++r) {
            if (grid->Cells(2, r) == marker) row = r;
        }
        ASSERT_GT(row, 0);
        // A right click on the row selects it and opens its menu.
        QWidget* viewport = grid->viewport();
        QTest::mouseClick(viewport, Qt::RightButton, {}, GridCellAt(grid, 2, row));
        ASSERT_TRUE(Settled(account));
        ASSERT_EQ(grid->Row(), row);
        EXPECT_TRUE(account->lblGekoppeld->text().startsWith(QStringLiteral("eigenaar [") + first));
        ASSERT_TRUE(account->popupMenu_Edit->isVisible());
        ASSERT_TRUE(account->Popup_Aanpassen->isEnabled());
        ClickMenuItem(account->popupMenu_Edit, account->Popup_Aanpassen);
        ASSERT_TRUE(edited);
        grid->SetRow(row);
        EXPECT_TRUE(account->lblGekoppeld->text().startsWith(QStringLiteral("eigenaar [") + second))
            << account->lblGekoppeld->text().toStdString();
        EXPECT_EQ(form->CountOnbekendeVerrichtingen(), unassigned);
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    auto linesOf = [&](const QString& AOwner) {
        int lines = 0;
        for (const auto& line : form->Eigenaars().Owner(AOwner)->BetalingsOverzicht()) {
            if (line->Referentie() == marker) {
                ++lines;
                EXPECT_EQ(line->Bedrag(), Currency::FromCents(7510));
                EXPECT_EQ(line->Naam(), form->Eigenaars().Owner(second)->Titel());
            }
        }
        return lines;
    };
    EXPECT_EQ(linesOf(first), 0);
    EXPECT_EQ(linesOf(second), 1);
    EXPECT_EQ(form->CountOnbekendeVerrichtingen(), unassigned);
    const std::vector<QJsonObject> saved = SavedRowsWith(OverviewBook(), marker);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].value("Naam").toString(), form->Eigenaars().Owner(second)->Titel());
    // The first owner did not take the second owner's account number on the way.
    EXPECT_FALSE(form->Eigenaars().Owner(first)->OwnsRekNr(secondIBAN));
    EXPECT_TRUE(form->close());
}

// A deposit entered by hand on the current account for the association's own supplier
// record and split over the owners from the payment overview, then corrected with
// "Aanpassen..." in the account overview: a new message is taken and the split stays, a new
// amount is refused with a message that names the split and changes nothing, and
// "Verdelen..." is not offered again, after save, close and reopen and in the saved overview.
// Before, the corrected deposit no longer counted as split and a second split gave the
// owners its amount twice.
TEST_F(OrdinaryBank, ACorrectedSplitDepositStaysSplitAndKeepsItsAmount) {
    MakeDemo();
    const QString marker = QStringLiteral("SPLIT-EDIT");
    const Currency deposit = Currency::FromCents(5005);
    QString ownRef, ownID;
    int splits = 0;
    int edits = 0;
    QString typedAmount;
    auto depositRow = [&](TFormBetalingsOverzicht& AOverview) { return DepositRow(AOverview, marker); };
    auto openOwnOverview = [&](TFormMain& AForm) { return OpenOwnOverview(AForm); };
    {
        std::unique_ptr<TFormMain> form = Start();
        ownRef = form->ActiveVME()->Shortref();
        ownID = form->Leveranciers().GetID(ownRef);
        TRekeningList& zicht = form->ZichtRekening();
        const int docNr = zicht.Count() + 1;
        BookOwnDeposit(*form, marker, deposit);
        if (HasFatalFailure()) return;
        const TVerrichting* booked = zicht.FindVerrichting(marker, docNr);
        ASSERT_NE(booked, nullptr);

        form->RunDialog = [&](QDialog& ADialog) {
            ShowActive(ADialog);
            if (qobject_cast<TFormVerdeling*>(&ADialog)) {
                ++splits;
                QTest::mouseClick(qobject_cast<TFormVerdeling*>(&ADialog)->BitBtnBekrachtigen,
                                  Qt::LeftButton);
            } else if (auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog);
                       entry && entry->Verrichting()) {
                ++edits;
                entry->edMededeling->setFocus();
                entry->edMededeling->selectAll();
                QTest::keyClicks(entry->edMededeling, QStringLiteral("Terugstorting juni"));
                if (!typedAmount.isEmpty()) {
                    entry->edBedrag->setFocus();
                    entry->edBedrag->selectAll();
                    QTest::keyClicks(entry->edBedrag, typedAmount);
                    QTest::keyClick(entry->edBedrag, Qt::Key_Return);
                }
                QTest::mouseClick(entry->btnBekrachtigen, Qt::LeftButton);
            } else {
                return RejectUnexpected(ADialog);
            }
            return ADialog.result();
        };
        TFormBetalingsOverzicht* overview = openOwnOverview(*form);
        ASSERT_NE(overview, nullptr);
        ASSERT_GT(depositRow(*overview), 0);
        ASSERT_TRUE(RightClickLine(*overview, depositRow(*overview)));
        ASSERT_TRUE(overview->LinePopup->mnuVerdelen->isEnabled());
        ClickMenuItem(overview->LinePopup->PopupMenu, overview->LinePopup->mnuVerdelen);
        ASSERT_EQ(splits, 1);

        // "Aanpassen..." on the deposit: its message, then its amount.
        auto* account = Open<TFormRekeningOverzicht>(*form, "mnu_ZichtrekeningClick");
        ASSERT_NE(account, nullptr);
        auto editDeposit = [&] {
            ASSERT_GT(RightClickTransaction(*account, marker), 0);
            ASSERT_TRUE(account->Popup_Aanpassen->isEnabled());
            ClickMenuItem(account->popupMenu_Edit, account->Popup_Aanpassen);
        };
        editDeposit();
        EXPECT_EQ(edits, 1);
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
        typedAmount = QStringLiteral("1,00");
        editDeposit();
        EXPECT_EQ(edits, 2);
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_TRUE(Messages.Requests()[0].Text.contains(
            QStringLiteral("verdeeld over de eigenaars (verdeling ") + marker))
            << Messages.Requests()[0].Text.toStdString();
        Messages.Clear();
        EXPECT_EQ(zicht.FindVerrichting(marker, booked->DocNr())->Bedrag(), deposit);

        overview = openOwnOverview(*form);
        ASSERT_NE(overview, nullptr);
        ASSERT_TRUE(RightClickLine(*overview, depositRow(*overview)));
        EXPECT_FALSE(overview->LinePopup->mnuVerdelen->isEnabled()) << "offered for a second split";
        ClickMenuItem(overview->LinePopup->PopupMenu, overview->LinePopup->mnuVerdelen);
        EXPECT_EQ(splits, 1);
        SaveAndClose(std::move(form));
    }

    // The saved overview: the deposit with its new message and old amount, tied by one
    // number to the split's lines, which carry the deposit once.
    const std::vector<QJsonObject> saved = SavedRowsWith(OverviewBook(), marker);
    ASSERT_GE(saved.size(), 3u);
    int64_t owners = 0;
    int depositRows = 0;
    const int number = saved[0].value("Afpunting").toInt();
    EXPECT_NE(number, 0);
    for (const QJsonObject& row : saved) {
        EXPECT_EQ(row.value("Afpunting").toInt(), number);
        if (row.value("Type").toInt() == tVerdeling) {
            if (!row.contains("Leverancier ID")) {
                owners += CentsOfCell(row.value("Bedrag"));
            }
        } else {
            ++depositRows;
            EXPECT_EQ(CentsOfCell(row.value("Bedrag")), deposit.Units() / 100);
            EXPECT_EQ(row.value("Mededeling").toString(), QStringLiteral("Terugstorting juni"));
        }
    }
    EXPECT_EQ(depositRows, 1);
    EXPECT_EQ(owners, deposit.Units() / 100);

    std::unique_ptr<TFormMain> form = Start();
    Currency carried;
    for (int i = 0; i < form->Eigenaars().Count(); ++i) {
        for (const auto& line : form->Eigenaars().Eigenaar(i)->BetalingsOverzicht()) {
            if (line->TypeVerrichting() == tVerdeling && line->Referentie() == marker)
                carried += line->Bedrag();
        }
    }
    EXPECT_EQ(carried, deposit) << "the owners carry the deposit once";
    EXPECT_EQ(form->Leveranciers().Supplier(ownID)->Balans(), Currency());
    form->RunDialog = RejectUnexpected;
    TFormBetalingsOverzicht* overview = openOwnOverview(*form);
    ASSERT_NE(overview, nullptr);
    ASSERT_TRUE(RightClickLine(*overview, depositRow(*overview)));
    EXPECT_FALSE(overview->LinePopup->mnuVerdelen->isEnabled());
    overview->LinePopup->PopupMenu->hide();
    EXPECT_TRUE(form->close());
}

// "Financieel..." with an owner ID typed that no owner has: Enter in the ID box warns and
// the entry waits, nothing is booked; the owner then picked and Enter books the payment once
// on him, after save, close and reopen and in the saved account.
TEST_F(OrdinaryBank, AFinancialEntryWithAnUnknownOwnerWaitsForAnExistingOne) {
    MakeDemo();
    const QString marker = QStringLiteral("FIN-ONBEKEND");
    QString owner;
    {
        std::unique_ptr<TFormMain> form = Start();
        owner = form->Eigenaars().Eigenaar(1)->ID();
        ASSERT_EQ(form->Eigenaars().Owner(QStringLiteral("X99")), nullptr);
        form->BankUI.PickParty = [&](TCharacter, const QString&) { return owner; };
        form->RunDialog = [&](QDialog& ADialog) {
            ShowActive(ADialog);
            auto* fin = qobject_cast<TFormIngaveFinancieel*>(&ADialog);
            if (!fin) {
                return RejectUnexpected(ADialog);
            }
            fin->dtpDatum->setDate(QDate(2025, 8, 20));
            fin->edBedrag->setFocus();
            QTest::keyClicks(fin->edBedrag, QStringLiteral("33,33"));
            QTest::keyClick(fin->edBedrag, Qt::Key_Return);
            QTest::keyClicks(fin->edMededeling, marker);
            Messages.Clear();
            fin->edID->setFocus();
            QTest::keyClicks(fin->edID, QStringLiteral("X99"));
            QTest::keyClick(fin->edID, Qt::Key_Return);
            EXPECT_EQ(Texts(), QStringList{QStringLiteral(
                                   "|Eigenaar is onbekend.\rGelieve een bestaande eigenaar te selecteren.")});
            EXPECT_TRUE(ADialog.isVisible()) << "the entry waits for an existing owner";
            if (!ADialog.isVisible()) {
                return ADialog.result();
            }
            Messages.Clear();
            QTest::mouseClick(fin->btnPick, Qt::LeftButton);
            EXPECT_EQ(fin->edID->text(), owner);
            QTest::keyClick(fin->edID, Qt::Key_Return);
            EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
            EXPECT_FALSE(ADialog.isVisible());
            return ADialog.result();
        };
        const int before = form->ZichtRekening().Count();
        form->MenuAction(QStringLiteral("mnu_FinancieelClick"))->trigger();
        EXPECT_EQ(form->ZichtRekening().Count(), before + 1);
        Messages.Clear();
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    int entries = 0;
    for (int i = 0; i < form->ZichtRekening().Count(); ++i) {
        entries += form->ZichtRekening().Verrichting(i)->Mededeling() == marker ? 1 : 0;
    }
    EXPECT_EQ(entries, 1);
    int lines = 0;
    for (const auto& line : form->Eigenaars().Owner(owner)->BetalingsOverzicht()) {
        if (line->Mededeling() == marker) {
            ++lines;
            EXPECT_EQ(line->Bedrag(), Currency::FromCents(3333));
        }
    }
    EXPECT_EQ(lines, 1);
    const std::vector<QJsonObject> saved = SavedRowsWith(AccountBook(), marker);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(CentsOfCell(saved[0].value("Bedrag")), 3333);
    EXPECT_TRUE(
        saved[0].value("Naam").toString().startsWith(QStringLiteral("[") + owner + QStringLiteral("] ")));
    EXPECT_TRUE(form->close());
}

// Two deposits entered by hand on the current account for the association's own supplier
// record, each split over the owners from the payment overview, then deleted: the newest by
// "Verwijderen" in the account overview, the other by "Delete" on its line in the payment
// overview. Each question names the split that goes with the deposit; "Nee" leaves deposit
// and split as they were, "Ja" takes both, after save, close and reopen and in the saved
// workbooks. Before, the split stayed and the owners kept a credit for money the books no
// longer held.
TEST_F(OrdinaryBank, ADeletedSplitDepositTakesItsSplitAlong) {
    MakeDemo();
    const QString byAccount = QStringLiteral("SPLIT-DEL-A");
    const QString byOverview = QStringLiteral("SPLIT-DEL-B");
    QString ownID;
    Currency ownBalance;
    auto ownersCarry = [](const TFormMain& AForm, const QString& AMarker) {
        Currency carried;
        for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
            for (const auto& line : AForm.Eigenaars().Eigenaar(i)->BetalingsOverzicht()) {
                if (line->TypeVerrichting() == tVerdeling && line->Referentie() == AMarker)
                    carried += line->Bedrag();
            }
        }
        return carried;
    };
    auto question = [&] {
        EXPECT_EQ(Messages.Requests().size(), 1);
        return Messages.Requests().isEmpty() ? QString() : Messages.Requests().back().Text;
    };
    {
        std::unique_ptr<TFormMain> form = Start();
        ownID = form->Leveranciers().GetID(form->ActiveVME()->Shortref());
        ownBalance = form->Leveranciers().Supplier(ownID)->Balans();
        BookOwnDeposit(*form, byOverview, Currency::FromCents(6006));
        BookOwnDeposit(*form, byAccount, Currency::FromCents(5005));
        if (HasFatalFailure()) return;
        form->RunDialog = [&](QDialog& ADialog) {
            ShowActive(ADialog);
            auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
            if (!split) return RejectUnexpected(ADialog);
            QTest::mouseClick(split->BitBtnBekrachtigen, Qt::LeftButton);
            return ADialog.result();
        };
        TFormBetalingsOverzicht* overview = OpenOwnOverview(*form);
        ASSERT_NE(overview, nullptr);
        for (const QString& marker : {byAccount, byOverview}) {
            ASSERT_TRUE(RightClickLine(*overview, DepositRow(*overview, marker)));
            ClickMenuItem(overview->LinePopup->PopupMenu, overview->LinePopup->mnuVerdelen);
        }
        ASSERT_EQ(ownersCarry(*form, byAccount), Currency::FromCents(5005));
        ASSERT_EQ(ownersCarry(*form, byOverview), Currency::FromCents(6006));
        auto counterOf = [&](const QString& AMarker) {
            for (const auto& line : *form->Leveranciers().Supplier(ownID)->BetalingsOverzicht())
                if (line->TypeVerrichting() == tVerdeling && line->Referentie() == AMarker) return line.get();
            return static_cast<TBetalingsInfo*>(nullptr);
        };
        ASSERT_NE(counterOf(byAccount), nullptr);
        ASSERT_NE(counterOf(byOverview), nullptr);
        const QString namedA = QStringLiteral("De verdeling over de eigenaars (verdeling ") + byAccount +
                               QStringLiteral(", Doc Nr ") + QString::number(counterOf(byAccount)->DocNr()) +
                               QStringLiteral(") wordt mee verwijderd.");
        const QString namedB = QStringLiteral("De verdeling over de eigenaars (verdeling ") + byOverview +
                               QStringLiteral(", Doc Nr ") + QString::number(counterOf(byOverview)->DocNr()) +
                               QStringLiteral(") wordt mee verwijderd.");
        const int transactions = form->ZichtRekening().Count();

        // "Verwijderen" in the account overview: "Nee" first, then "Ja".
        auto* account = Open<TFormRekeningOverzicht>(*form, "mnu_ZichtrekeningClick");
        ASSERT_NE(account, nullptr);
        for (const int answer : {mrNo, mrYes}) {
            Messages.Clear();
            Messages.Answer(answer);
            ASSERT_GT(RightClickTransaction(*account, byAccount), 0);
            ASSERT_TRUE(account->Popup_Delete->isEnabled());
            ClickMenuItem(account->popupMenu_Edit, account->Popup_Delete);
            EXPECT_TRUE(question().endsWith(namedA)) << question().toStdString();
            const bool kept = answer == mrNo;
            EXPECT_EQ(form->ZichtRekening().Count(), transactions - (kept ? 0 : 1));
            EXPECT_EQ(ownersCarry(*form, byAccount), kept ? Currency::FromCents(5005) : Currency());
            EXPECT_EQ(counterOf(byAccount) != nullptr, kept);
            EXPECT_EQ(ownersCarry(*form, byOverview), Currency::FromCents(6006));
        }
        EXPECT_EQ(RightClickTransaction(*account, byAccount), -1);
        account->popupMenu_Edit->hide();

        // "Delete" on the other deposit's line in the payment overview: "Nee" first, then "Ja".
        overview = OpenOwnOverview(*form);
        ASSERT_NE(overview, nullptr);
        for (const int answer : {mrNo, mrYes}) {
            Messages.Clear();
            Messages.Answer(answer);
            ASSERT_TRUE(RightClickLine(*overview, DepositRow(*overview, byOverview)));
            ASSERT_TRUE(overview->LinePopup->mnuDelete->isEnabled());
            ClickMenuItem(overview->LinePopup->PopupMenu, overview->LinePopup->mnuDelete);
            EXPECT_TRUE(question().endsWith(namedB)) << question().toStdString();
            const bool kept = answer == mrNo;
            EXPECT_EQ(DepositRow(*overview, byOverview) > 0, kept);
            EXPECT_EQ(ownersCarry(*form, byOverview), kept ? Currency::FromCents(6006) : Currency());
            EXPECT_EQ(counterOf(byOverview) != nullptr, kept);
        }
        EXPECT_EQ(form->Leveranciers().Supplier(ownID)->Balans(), ownBalance);
        Messages.Clear();
        SaveAndClose(std::move(form));
    }

    // The saved overview holds no line of either deposit or split; the account no longer
    // holds the deposit deleted there.
    EXPECT_TRUE(SavedRowsWith(OverviewBook(), byAccount).empty());
    EXPECT_TRUE(SavedRowsWith(OverviewBook(), byOverview).empty());
    EXPECT_TRUE(SavedRowsWith(AccountBook(), byAccount).empty());

    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(ownersCarry(*form, byAccount), Currency());
    EXPECT_EQ(ownersCarry(*form, byOverview), Currency());
    EXPECT_EQ(form->Leveranciers().Supplier(ownID)->Balans(), ownBalance);
    EXPECT_TRUE(form->close());
}

namespace {
// One field changed by "Aanpassen..." on a split deposit: in the account overview's dialog
// (Account) on a deposit entered by hand, or in the payment overview's dialog on a split
// miscellaneous booking; Refused when the edit must be refused while the split stands.
struct TOldSplitEdit {
    const char* Name;
    bool Account;
    std::function<void(QDialog&)> Type;
    bool Refused = false;
};

std::vector<TOldSplitEdit> OldSplitEdits() {
    auto entry = [](QDialog& D) { return qobject_cast<TFormBankVerrichting*>(&D); };
    auto dv = [](QDialog& D) { return qobject_cast<TFormInvoerDV*>(&D); };
    auto typeOver = [](QLineEdit* ABox, const QString& AText) {
        ABox->setFocus();
        ABox->selectAll();
        QTest::keyClicks(ABox, AText);
    };
    return {
        {"account overview, date", true,
         [=](QDialog& D) { entry(D)->dtpDatum->setDate(entry(D)->dtpDatum->date().addDays(3)); }},
        {"account overview, reference", true,
         [=](QDialog& D) { typeOver(entry(D)->edReferentie, QStringLiteral("OUD-GEWIJZIGD")); }},
        {"account overview, description", true,
         [=](QDialog& D) { typeOver(entry(D)->cbBeschrijving->lineEdit(), QStringLiteral("Storting VME")); }},
        {"account overview, counterparty account", true,
         [=](QDialog& D) {
             typeOver(entry(D)->cbRekeningTegenpartij->lineEdit(), QStringLiteral("BE02000000000040"));
         }},
        {"account overview, name", true,
         [=](QDialog& D) { typeOver(entry(D)->edNaam, QStringLiteral("Schilders")); }},
        {"account overview, message", true,
         [=](QDialog& D) { typeOver(entry(D)->edMededeling, QStringLiteral("Terugstorting juni")); }},
        {"account overview, amount", true,
         [=](QDialog& D) {
             typeOver(entry(D)->edBedrag, QStringLiteral("1,00"));
             QTest::keyClick(entry(D)->edBedrag, Qt::Key_Return);
         },
         true},
        {"payment overview, date", false,
         [=](QDialog& D) { dv(D)->dtpDatum->setDate(dv(D)->dtpDatum->date().addDays(3)); }},
        {"payment overview, message", false,
         [=](QDialog& D) { typeOver(dv(D)->edMededeling, QStringLiteral("Herstelling dak (deel 1)")); }},
        {"payment overview, info", false,
         [=](QDialog& D) {
             dv(D)->memInfo->setFocus();
             QTest::keyClicks(dv(D)->memInfo, QStringLiteral("nagekeken"));
         }},
        {"payment overview, amount", false, [=](QDialog& D) { dv(D)->SetBedrag(Currency::FromCents(100)); },
         true},
    };
}
} // namespace

// Deposits on the association's own supplier record split over the owners from the payment
// overview, in books of a version that numbered no splits (every "Afpunting" of the saved
// payment overviews and every "TarvoDocNr" of the saved accounts set to 0, the program
// restarted): "Aanpassen..." of each field the account overview's dialog changes on a
// deposit entered by hand, and of each field the payment overview's dialog changes on a
// split miscellaneous booking. The date or text is taken and the split stays: "Verdelen..." is
// not offered again, and after Save All and a restart the owners carry each deposit once and
// the saved overview ties the deposit and its split by one number; a new amount is refused
// with a message that names the split. Before, the first edit of a date or a text left the
// split unknown, "Verdelen..." was offered and booked it a second time, and an amount change
// was no longer refused.
TEST_F(OrdinaryBank, AnOldSplitStaysSplitThroughEveryEdit) {
    MakeDemo();
    const std::vector<TOldSplitEdit> edits = OldSplitEdits();
    struct TSplit {
        int DocNr = 0;      // of the deposit's transaction, or of the booking
        int SplitDocNr = 0; // of the split's lines
        QString SplitRef;
        Currency Bedrag;
        QString Marker; // the deposit's reference, the booking's message
    };
    std::vector<TSplit> splits(edits.size());
    QString ownRef, ownID;
    // The line of case AIndex on the own supplier.
    auto lineOf = [&](TFormMain& AForm, size_t AIndex) -> TBetalingsInfo* {
        for (const auto& line : *AForm.Leveranciers().Supplier(ownID)->BetalingsOverzicht()) {
            if (line->TypeVerrichting() != tVerdeling && line->DocNr() == splits[AIndex].DocNr &&
                line->Bedrag() == splits[AIndex].Bedrag)
                return line.get();
        }
        return nullptr;
    };
    // The row of ALine, scrolled into view as the user scrolls to it.
    auto rowOf = [](TFormBetalingsOverzicht& AOverview, const TBetalingsInfo* ALine) {
        for (int r = 1; r < AOverview.gridLijnen->RowCount(); ++r) {
            if (AOverview.LineAt(r) != ALine) continue;
            if (r < AOverview.gridLijnen->TopRow() ||
                r >= AOverview.gridLijnen->TopRow() + AOverview.gridLijnen->VisibleRowCount())
                AOverview.gridLijnen->SetTopRow(std::max(1, r - 1));
            QApplication::processEvents();
            return r;
        }
        return -1;
    };
    auto ownersCarry = [&](TFormMain& AForm, size_t AIndex) {
        Currency carried;
        for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
            for (const auto& line : AForm.Eigenaars().Eigenaar(i)->BetalingsOverzicht()) {
                if (line->TypeVerrichting() == tVerdeling && line->DocNr() == splits[AIndex].SplitDocNr &&
                    line->Referentie() == splits[AIndex].SplitRef)
                    carried += line->Bedrag();
            }
        }
        return carried;
    };
    int splitDialogs = 0;
    auto splitRun = [&](QDialog& ADialog) {
        ShowActive(ADialog);
        auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
        if (!split) return RejectUnexpected(ADialog);
        ++splitDialogs;
        QTest::mouseClick(split->BitBtnBekrachtigen, Qt::LeftButton);
        return ADialog.result();
    };
    {
        std::unique_ptr<TFormMain> form = Start();
        ownRef = form->ActiveVME()->Shortref();
        ownID = form->Leveranciers().GetID(ownRef);
        for (size_t i = 0; i < edits.size(); ++i) {
            const QString marker = QStringLiteral("OUD-SPLIT-%1").arg(i + 1);
            splits[i].Marker = marker;
            splits[i].Bedrag = Currency::FromCents(5000 + 100 * int64_t(i));
            if (edits[i].Account) {
                splits[i].DocNr = form->ZichtRekening().Count() + 1;
                BookOwnDeposit(*form, marker, splits[i].Bedrag);
                if (HasFatalFailure()) return;
            } else {
                TDVValues values;
                values.Datum = form->ActiveBoekjaar()->OVRDate() + 40;
                values.Tegenpartij = tpLeverancier;
                values.ID = ownID;
                values.Bedrag = splits[i].Bedrag;
                values.Mededeling = marker;
                values.DocNr = form->CreateNewDocNr(4, QString());
                TBetalingsInfo* booked = BookDV(*form, values);
                ASSERT_NE(booked, nullptr);
                splits[i].DocNr = booked->DocNr();
            }
        }
        form->RunDialog = splitRun;
        TFormBetalingsOverzicht* overview = OpenOwnOverview(*form);
        ASSERT_NE(overview, nullptr);
        for (size_t i = 0; i < edits.size(); ++i) {
            SCOPED_TRACE(edits[i].Name);
            TBetalingsInfo* line = lineOf(*form, i);
            ASSERT_NE(line, nullptr);
            ASSERT_TRUE(RightClickLine(*overview, rowOf(*overview, line)));
            ClickMenuItem(overview->LinePopup->PopupMenu, overview->LinePopup->mnuVerdelen);
            const TBetalingsInfo* counter = SplitCounterLine(*form, ownID, *line);
            ASSERT_NE(counter, nullptr);
            splits[i].SplitDocNr = counter->DocNr();
            splits[i].SplitRef = counter->Referentie();
        }
        ASSERT_EQ(splitDialogs, int(edits.size()));
        SaveAndClose(std::move(form));
    }
    Edit(OverviewBook(), [](Workbook& ABook) { ClearLinkColumn(ABook, QStringLiteral("Afpunting")); });
    Edit(AccountBook(), [](Workbook& ABook) { ClearLinkColumn(ABook, QStringLiteral("TarvoDocNr")); });

    {
        std::unique_ptr<TFormMain> form = Start();
        for (size_t i = 0; i < edits.size(); ++i) {
            SCOPED_TRACE(edits[i].Name);
            TBetalingsInfo* line = lineOf(*form, i);
            ASSERT_NE(line, nullptr);
            ASSERT_EQ(line->Afpunting(), 0) << "the books hold no marks";
            ASSERT_TRUE(PaymentLineSplit(*form, ownID, *line)) << "the old split is known by its data";
        }
        int opened = 0;
        const TOldSplitEdit* current = nullptr;
        form->RunDialog = [&](QDialog& ADialog) {
            ShowActive(ADialog);
            ++opened;
            current->Type(ADialog);
            if (auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog)) {
                QTest::mouseClick(entry->btnBekrachtigen, Qt::LeftButton);
            } else if (auto* dv = qobject_cast<TFormInvoerDV*>(&ADialog)) {
                QTest::mouseClick(dv->btnOK, Qt::LeftButton);
            } else {
                return RejectUnexpected(ADialog);
            }
            return ADialog.result();
        };
        for (size_t i = 0; i < edits.size(); ++i) {
            SCOPED_TRACE(edits[i].Name);
            current = &edits[i];
            Messages.Clear();
            if (edits[i].Account) {
                auto* account = Open<TFormRekeningOverzicht>(*form, "mnu_ZichtrekeningClick");
                ASSERT_NE(account, nullptr);
                ASSERT_GT(RightClickTransaction(*account, splits[i].Marker), 0);
                ClickMenuItem(account->popupMenu_Edit, account->Popup_Aanpassen);
            } else {
                TFormBetalingsOverzicht* overview = OpenOwnOverview(*form);
                ASSERT_NE(overview, nullptr);
                ASSERT_TRUE(RightClickLine(*overview, rowOf(*overview, lineOf(*form, i))));
                ClickMenuItem(overview->LinePopup->PopupMenu, overview->LinePopup->mnuAanpassen);
            }
            ASSERT_EQ(opened, int(i) + 1);
            if (edits[i].Refused) {
                ASSERT_EQ(Messages.Requests().size(), 1);
                EXPECT_TRUE(Messages.Requests()[0].Text.contains(
                    QStringLiteral("verdeeld over de eigenaars (verdeling ") + splits[i].SplitRef))
                    << Messages.Requests()[0].Text.toStdString();
            } else {
                EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
            }
            Messages.Clear();
            ASSERT_NE(lineOf(*form, i), nullptr) << "the amount changed";
        }
        form->RunDialog = RejectUnexpected;
        TFormBetalingsOverzicht* overview = OpenOwnOverview(*form);
        ASSERT_NE(overview, nullptr);
        for (size_t i = 0; i < edits.size(); ++i) {
            SCOPED_TRACE(edits[i].Name);
            ASSERT_TRUE(RightClickLine(*overview, rowOf(*overview, lineOf(*form, i))));
            EXPECT_FALSE(overview->LinePopup->mnuVerdelen->isEnabled()) << "offered for a second split";
            ClickMenuItem(overview->LinePopup->PopupMenu, overview->LinePopup->mnuVerdelen);
            EXPECT_EQ(ownersCarry(*form, i), splits[i].Bedrag);
        }
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    form->RunDialog = RejectUnexpected;
    TFormBetalingsOverzicht* overview = OpenOwnOverview(*form);
    ASSERT_NE(overview, nullptr);
    for (size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(edits[i].Name);
        const TBetalingsInfo* line = lineOf(*form, i);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(ownersCarry(*form, i), splits[i].Bedrag) << "the owners carry the deposit once";
        ASSERT_TRUE(RightClickLine(*overview, rowOf(*overview, line)));
        EXPECT_FALSE(overview->LinePopup->mnuVerdelen->isEnabled()) << "offered for a second split";
        overview->LinePopup->PopupMenu->hide();
        // Saved: the split's lines carry the number the edit gave the deposit; a refused edit
        // changed nothing, and the split is still known by its data.
        EXPECT_EQ(line->Afpunting() == 0, edits[i].Refused);
        const std::vector<QJsonObject> saved = SavedRowsWith(OverviewBook(), splits[i].SplitRef);
        ASSERT_GE(saved.size(), 2u);
        for (const QJsonObject& row : saved) {
            if (row.value("Type").toInt() == tVerdeling &&
                row.value("DocNr").toInt() == splits[i].SplitDocNr) {
                EXPECT_EQ(row.value("Afpunting").toInt(), line->Afpunting());
            }
        }
    }
    EXPECT_TRUE(form->close());
}
