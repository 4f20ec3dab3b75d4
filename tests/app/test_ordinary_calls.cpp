#include "FormSettled.h"
#include "Form_BetalingsOverzicht.h"
#include "Form_BetalingsTransfert.h"
#include "Form_Opvraging.h"
#include "Form_Verdeling.h"
#include "Money.h"
#include "OlderBooks.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_BetalingsLijnPopup.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "YearRoad.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <map>
#include <set>

namespace {
// What becomes of the bank payment that settled a call for funds.
enum class TCallsPaymentFate { MovedToAnotherOwner, Deleted };

// The calls for funds of the demo association worked in the real main window: asked with
// "Nieuwe Opvraging", paid by hand or by the owner's bank payment, and what the payment
// overview does to a payment afterwards; saved, closed and reopened, the saved workbook read
// by an independent reader.
class CallsOnDemo : public ProgramOnDemo {
protected:
    static int CallsOwnerRow(const TStringGrid& AGrid, const QString& AID) {
        for (int r = 1; r < AGrid.RowCount(); ++r) {
            if (AGrid.Cells(1, r) == AID) return r;
        }
        return -1;
    }
    // A right click on the row of owner AID of the calls grid, then AItem of the menu that
    // opens, as the user picks it.
    static void CallsMenuItemOnOwner(TFormOpvraging& ACalls, const QString& AID, QAction* AItem) {
        TStringGrid* grid = ACalls.StringGrid;
        const int row = CallsOwnerRow(*grid, AID);
        ASSERT_GT(row, 0) << AID.toStdString();
        QWidget* viewport = grid->viewport();
        QTest::mouseClick(viewport, Qt::RightButton, {}, GridCellAt(grid, 2, row));
        ASSERT_TRUE(Settled(&ACalls));
        ASSERT_EQ(grid->Row(), row);
        ASSERT_TRUE(ACalls.popupMenu_Edit->isVisible());
        CallsClickMenuItem(ACalls.popupMenu_Edit, AItem);
    }
    static void CallsClickMenuItem(QMenu* AMenu, QAction* AItem) {
        ASSERT_TRUE(AItem->isVisible() && AItem->isEnabled());
        QTest::mouseClick(AMenu, Qt::LeftButton, {}, AMenu->actionGeometry(AItem).center());
        AMenu->hide();
        QApplication::processEvents();
    }
    // "Clear All" (answered Yes when it asks) and "Nieuwe Opvraging" of 600,00 by the dialog's
    // own key, as the user makes the next quarter's call.
    void NextCall(TFormMain& AForm, TFormOpvraging& ACalls) {
        AForm.RunDialog = [&](QDialog& ADialog) {
            auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
            if (!split) {
                ADD_FAILURE() << "no owner split";
                return int(QDialog::Rejected);
            }
            TypeSplitAmount(*split, QStringLiteral("600,00"));
            split->BitBtnBekrachtigen->click();
            return split->result();
        };
        Messages.Answer(mrYes);
        ACalls.spdbtnClearAll->click();
        Messages.Clear();
        ACalls.spdbtnNewOpvraging->click();
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
    }
    // The owner's bank payment of AAmount on the current account and in his overview, as the
    // statement import books it; its document number.
    static int BookBankPayment(TFormMain& AForm, const QString& AOwner, Currency AAmount,
                               const QString& ARef) {
        TRekeningList& zicht = AForm.ZichtRekening();
        auto v = std::make_unique<TVerrichting>(zicht.Count() + 1);
        v->SetReferentie(ARef);
        v->SetBeschrijving(QStringLiteral("Storting opvraging"));
        v->SetBoekDatum(AForm.ActiveBoekjaar()->OVRDate() + 45);
        v->SetValutaDatum(v->BoekDatum());
        v->SetBedrag(AAmount);
        v->SetTypeVerrichting(tBankImport);
        TVerrichting* booked = zicht.AddVerrichting(std::move(v));
        AForm.Eigenaars().Owner(AOwner)->AddVerrichtingToBetalingsOverzicht(QStringLiteral("ZICHT"), *booked,
                                                                            QString(), false);
        AForm.SetSaveOptions({soZichtRekening, soBetalingsOverzicht});
        return booked->DocNr();
    }
    // The first current owner with a call.
    static QString FirstCalled(const TFormMain& AForm) {
        for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
            const TEigenaar& e = *AForm.Eigenaars().Eigenaar(i);
            if (!e.IsExEigenaar() && !e.Opvraging().Opvraging().IsZero()) return e.ID();
        }
        return {};
    }
    // The saved tbl_Opvraging row of owner AID, by column title.
    QJsonObject SavedCallOf(const QString& AID) {
        const QJsonObject table = SavedTables()["tbl_Opvraging"].toObject();
        const QJsonArray header = table["header"].toArray();
        for (const QJsonValue row : table["rows"].toArray()) {
            if (row.toArray().at(0).toString() != AID) continue;
            QJsonObject cells;
            for (int c = 0; c < header.size(); ++c) {
                cells.insert(header[c].toString(), row.toArray().at(c));
            }
            return cells;
        }
        return {};
    }
};

class OrdinaryCalls : public CallsOnDemo, public ::testing::WithParamInterface<TCallsPaymentFate> {};

// An owner's call paid by his bank payment ("Check for updates") and the other owners' calls
// marked paid by hand ("Toggle Voldaan"). Then the payment is moved to another owner, or
// deleted, in the payment overview: the owner has not paid, so his call is open again, the
// next call is refused until he pays, and the calls paid by hand stay paid, after save,
// close and reopen and in the saved workbook. Before, the call stayed "Ok" and the next
// "Nieuwe Opvraging" was made as if he had paid.
TEST_P(OrdinaryCalls, ACallWhosePaymentLeavesTheOwnerIsOpenAgain) {
    MakeDemo();
    QString payer, other;
    QStringList byHand;
    Currency owed;
    int docNr = 0;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        NextCall(*form, *calls);
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            const TEigenaar& e = *form->Eigenaars().Eigenaar(i);
            if (e.IsExEigenaar() || e.Opvraging().Opvraging().IsZero()) continue;
            if (payer.isEmpty()) {
                payer = e.ID();
                owed = e.Opvraging().Opvraging();
            } else {
                byHand << e.ID();
            }
        }
        ASSERT_FALSE(payer.isEmpty());
        ASSERT_FALSE(byHand.isEmpty());
        other = byHand.first();
        for (const QString& id : byHand) {
            CallsMenuItemOnOwner(*calls, id, calls->popupVoldaan);
            EXPECT_TRUE(form->Eigenaars().Owner(id)->Opvraging().Voldaan()) << id.toStdString();
        }

        // The owner's bank payment of his call.
        docNr = BookBankPayment(*form, payer, -owed, QStringLiteral("2025-CALL"));

        Messages.Clear();
        QTest::mouseClick(calls->spdbtn_Update, Qt::LeftButton);
        EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Er werden 1 opvragingen bijgewerkt")});
        Messages.Clear();
        EXPECT_EQ(calls->StringGrid->Cells(4, CallsOwnerRow(*calls->StringGrid, payer)),
                  QStringLiteral("Ok"));
        EXPECT_EQ(form->Eigenaars().Owner(payer)->Opvraging().DocNr(), docNr);
        SaveAndClose(std::move(form));
    }
    {
        std::unique_ptr<TFormMain> form = Start();
        ASSERT_TRUE(form->Eigenaars().Owner(payer)->Opvraging().Voldaan());
        form->BankUI.PickParty = [&](TCharacter, const QString&) { return other; };
        int moves = 0;
        form->RunDialog = [&](QDialog& ADialog) {
            auto* move = qobject_cast<TFormBetalingsTransfer*>(&ADialog);
            if (!move) {
                ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
                return int(QDialog::Rejected);
            }
            ++moves;
            move->show();
            QTest::mouseClick(move->spdBtnEigenaars, Qt::LeftButton);
            EXPECT_EQ(move->ed_IDNaar->text(), other);
            QTest::mouseClick(move->btnOK, Qt::LeftButton);
            return move->result();
        };
        auto* overview = Open<TFormBetalingsOverzicht>(*form, "mnu_BetalingsOverzichtClick");
        ASSERT_NE(overview, nullptr);
        for (int r = 1; r < overview->gridPartijen->RowCount(); ++r) {
            if (overview->gridPartijen->Cells(0, r) == payer) overview->gridPartijen->SetRow(r);
        }
        ASSERT_EQ(overview->SelectedID(), payer);
        int lineRow = -1;
        for (int r = 1; r < overview->gridLijnen->RowCount(); ++r) {
            const TBetalingsInfo* line = overview->LineAt(r);
            if (line && line->DocNr() == docNr && line->Referentie() == QLatin1String("2025-CALL")) {
                lineRow = r;
            }
        }
        ASSERT_GT(lineRow, 0) << "the overview shows the payment";
        QWidget* viewport = overview->gridLijnen->viewport();
        const QPoint at = GridCellAt(overview->gridLijnen, 2, lineRow);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        TBetalingsLijnPopup& menu = *overview->LinePopup;
        ASSERT_TRUE(menu.PopupMenu->isVisible());
        Messages.Clear();
        if (GetParam() == TCallsPaymentFate::MovedToAnotherOwner) {
            CallsClickMenuItem(menu.PopupMenu, menu.mnuTransfer);
            EXPECT_EQ(moves, 1);
            EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        } else {
            Messages.Answer(mrYes);
            CallsClickMenuItem(menu.PopupMenu, menu.mnuDelete);
            ASSERT_EQ(Messages.Requests().size(), 1);
            EXPECT_TRUE(Messages.Requests()[0].Text.endsWith(QStringLiteral(" verwijderen?")));
        }
        Messages.Clear();
        EXPECT_EQ(form->Eigenaars().Owner(payer)->FindBetalingsInfo(QStringLiteral("ZICHT"), docNr), nullptr);
        if (GetParam() == TCallsPaymentFate::MovedToAnotherOwner) {
            // It settled the first owner's call; with the other owner it settled nothing yet.
            const TBetalingsInfo* moved =
                form->Eigenaars().Owner(other)->FindBetalingsInfo(QStringLiteral("ZICHT"), docNr);
            ASSERT_NE(moved, nullptr);
            EXPECT_EQ(moved->Afpunting(), 0);
        }

        // The calls: his is open, the next call refused.
        auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        const int row = CallsOwnerRow(*calls->StringGrid, payer);
        ASSERT_GT(row, 0);
        EXPECT_EQ(calls->StringGrid->Cells(4, row), QStringLiteral("FALSE"));
        EXPECT_EQ(calls->StringGrid->Cells(9, row), QString()) << "no payment shown for it";
        for (const QString& id : byHand) {
            EXPECT_EQ(calls->StringGrid->Cells(4, CallsOwnerRow(*calls->StringGrid, id)),
                      QStringLiteral("Ok"))
                << id.toStdString();
        }
        form->RunDialog = [&](QDialog& ADialog) {
            ADD_FAILURE() << "a new call was offered: " << ADialog.windowTitle().toStdString();
            return int(QDialog::Rejected);
        };
        calls->spdbtnNewOpvraging->click();
        EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Niet alle opvragingen zijn voldaan.")});
        Messages.Clear();
        SaveAndClose(std::move(form));
    }

    const QJsonObject saved = SavedCallOf(payer);
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_TRUE(saved["Voldaan"].isBool()) << payer.toStdString();
    EXPECT_FALSE(saved["Voldaan"].toBool()) << payer.toStdString();
    EXPECT_EQ(saved["BetaalDatum"].toVariant().toString(), QString());
    EXPECT_EQ(saved["Referentie"].toVariant().toString(), QString());
    EXPECT_EQ(std::llround(saved["Opvraging"].toDouble() * 100), owed.Units() / 100);
    for (const QString& id : byHand) {
        EXPECT_TRUE(SavedCallOf(id)["Voldaan"].toBool()) << id.toStdString();
    }

    std::unique_ptr<TFormMain> form = Start();
    const TOpvraging& call = form->Eigenaars().Owner(payer)->Opvraging();
    EXPECT_FALSE(call.Voldaan());
    EXPECT_EQ(call.Opvraging(), owed);
    EXPECT_EQ(call.DocNr(), 0);
    EXPECT_TRUE(call.Referentie().isEmpty());
    for (const QString& id : byHand) {
        EXPECT_TRUE(form->Eigenaars().Owner(id)->Opvraging().Voldaan()) << id.toStdString();
    }
    EXPECT_FALSE(form->Eigenaars().OpvragingenVoldaan());
    EXPECT_TRUE(form->close());
}

// The next quarter's call of the same amount after the owner paid the first one: neither
// "Check for updates" nor "Update Balansen" takes the payment a second time, for it was
// marked with a reconciliation number when it settled the first call; his second call stays
// open, after save, close and reopen, and in the saved workbooks. Before, "Check for
// updates" answered "Er werden 1 opvragingen bijgewerkt" and marked the new call paid by the
// old payment, so no reminder went out and the next call was not refused.
TEST_F(CallsOnDemo, ThePaymentOfOneCallDoesNotSettleTheNext) {
    MakeDemo();
    QString payer;
    Currency owed;
    int docNr = 0;
    int number = 0;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        NextCall(*form, *calls);
        payer = FirstCalled(*form);
        ASSERT_FALSE(payer.isEmpty());
        owed = form->Eigenaars().Owner(payer)->Opvraging().Opvraging();
        docNr = BookBankPayment(*form, payer, -owed, QStringLiteral("2025-Q1"));
        QTest::mouseClick(calls->spdbtn_Update, Qt::LeftButton);
        EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Er werden 1 opvragingen bijgewerkt")});
        Messages.Clear();
        const TBetalingsInfo* payment =
            form->Eigenaars().Owner(payer)->FindBetalingsInfo(QStringLiteral("ZICHT"), docNr);
        ASSERT_NE(payment, nullptr);
        number = payment->Afpunting();
        EXPECT_NE(number, 0) << "the payment is marked as the first call's";

        // The next quarter: the same amount asked again.
        NextCall(*form, *calls);
        ASSERT_EQ(form->Eigenaars().Owner(payer)->Opvraging().Opvraging(), owed);
        QTest::mouseClick(calls->spdbtn_Update, Qt::LeftButton);
        EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Geen updates gevonden.")});
        Messages.Clear();
        const int row = CallsOwnerRow(*calls->StringGrid, payer);
        EXPECT_EQ(calls->StringGrid->Cells(4, row), QStringLiteral("FALSE"));

        // "Update Balansen" from the payment overview brings the calls up to date the same way.
        form->RunDialog = RunYearRoadDialog;
        auto* overview = Open<TFormBetalingsOverzicht>(*form, "mnu_BetalingsOverzichtClick");
        ASSERT_NE(overview, nullptr);
        QTest::mouseClick(overview->SpeedButton1, Qt::LeftButton);
        EXPECT_FALSE(form->Eigenaars().Owner(payer)->Opvraging().Voldaan());
        calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        EXPECT_EQ(calls->StringGrid->Cells(4, CallsOwnerRow(*calls->StringGrid, payer)),
                  QStringLiteral("FALSE"));
        EXPECT_EQ(payment->Afpunting(), number);
        Messages.Clear();
        SaveAndClose(std::move(form));
    }

    const QJsonObject saved = SavedCallOf(payer);
    ASSERT_TRUE(saved["Voldaan"].isBool()) << payer.toStdString();
    EXPECT_FALSE(saved["Voldaan"].toBool());
    EXPECT_EQ(saved["Referentie"].toVariant().toString(), QString());
    const std::vector<QJsonObject> line =
        SavedRowsWith(YearFile(QStringLiteral("DB_BetalingsOverzicht")), QStringLiteral("2025-Q1"));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0]["Afpunting"].toInt(), number);

    std::unique_ptr<TFormMain> form = Start();
    EXPECT_FALSE(form->Eigenaars().Owner(payer)->Opvraging().Voldaan());
    auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
    ASSERT_NE(calls, nullptr);
    QTest::mouseClick(calls->spdbtn_Update, Qt::LeftButton);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Geen updates gevonden.")});
    Messages.Clear();
    EXPECT_EQ(calls->StringGrid->Cells(4, CallsOwnerRow(*calls->StringGrid, payer)), QStringLiteral("FALSE"));
    EXPECT_TRUE(form->close());
}

namespace {
// How the agent makes the next quarter's call.
enum class TNextCallRoad { ClearAllFirst, NewCallAlone };

// The demo's quarters asked as the agent asks them, 1.500,00 of every owner, each brought up
// to date with the owners' payments of January, April and July; then the books as an
// earlier version wrote them, which marked no payment that settled a call.
class CallsInOldBooks : public CallsOnDemo, public ::testing::WithParamInterface<TNextCallRoad> {
protected:
    static constexpr int64_t cQuarter = 150000;
    // The next call of 1.500,00 for every current owner: the split the dialog proposes is
    // the key's, and the quarter's advance is the same for every owner.
    static void AskQuarter(TFormOpvraging& ACalls, bool AClearFirst) {
        ACalls.RunVerdeling = [](TOpvragingProposal&, std::vector<TOpvragingShare>& AShares) {
            AShares.clear();
            for (const QString id : {"E001", "E002", "E003", "E004", "E005", "E006"}) {
                AShares.push_back({id, Cents(cQuarter)});
            }
            return true;
        };
        if (AClearFirst) {
            ACalls.spdbtnClearAll->click();
        }
        ACalls.spdbtnNewOpvraging->click();
    }
    void CheckForUpdates(TFormOpvraging& ACalls) {
        QTest::mouseClick(ACalls.spdbtn_Update, Qt::LeftButton);
        Messages.Clear();
    }
    // Every payment line of every overview without its reconciliation number.
    void ForgetEveryMark() {
        Edit(YearFile(QStringLiteral("DB_BetalingsOverzicht")), [](Workbook& ABook) {
            for (int s = 1; s <= ABook.Worksheets().Count(); ++s) {
                const ::ListObjects tables = ABook.Worksheets(s).ListObjects();
                for (int t = 1; t <= tables.Count(); ++t) {
                    const ListObject table = tables.Item(t);
                    if (!table.HasDataBody()) continue;
                    const ::ListColumns columns = table.ListColumns();
                    for (int c = 1; c <= columns.Count(); ++c) {
                        if (columns.Item(c).Name() != QLatin1String("Afpunting")) continue;
                        const ::Range body = columns.Item(c).DataBodyRange();
                        for (int r = 1; r <= body.RowCount(); ++r)
                            body.Cells(r, 1).SetValue(Variant(0));
                    }
                }
            }
            ForgetCallMarksFact(ABook);
        });
    }
};
} // namespace

// E001 paid each of the first three quarters, the third on the call of July when the books
// were written by an earlier version; his fourth call, by either road, is settled by none of
// his earlier payments, on screen, after a restart and on disk. Before, "Check for updates"
// settled every fourth call with the January payment, so that he was never reminded.
TEST_P(CallsInOldBooks, TheEarlierPaymentsSettleNoNewCall) {
    MakeDemo();
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        // The first quarter, settled by the import and the assignment with the calls docked.
        ASSERT_TRUE(ImportAndAssignDemoYear(*form, Install.Statement)) << Texts().join('\n').toStdString();
        Messages.Clear();
        ASSERT_EQ(calls, qobject_cast<TFormOpvraging*>(form->CurrentForm()));
        const int row = CallsOwnerRow(*calls->StringGrid, QStringLiteral("E001"));
        EXPECT_EQ(calls->StringGrid->Cells(4, row), QStringLiteral("Ok"))
            << "the docked grid shows the books";
        EXPECT_EQ(calls->StringGrid->Cells(6, row), QStringLiteral("6/1/2025"));
        for (int quarter = 2; quarter <= 3; ++quarter) {
            Messages.Answer(mrYes);
            AskQuarter(*calls, true);
            Messages.Clear();
            CheckForUpdates(*calls);
        }
        const TOpvraging& third = form->Eigenaars().Owner(QStringLiteral("E001"))->Opvraging();
        ASSERT_TRUE(third.Voldaan());
        ASSERT_EQ(calls->StringGrid->Cells(6, row), QStringLiteral("1/7/2025"));
        // Every call not paid by a payment marked paid by hand, so that a new call may be made.
        for (const QString id : {"E002", "E003", "E004", "E005", "E006"}) {
            if (!form->Eigenaars().Owner(id)->Opvraging().Voldaan()) {
                CallsMenuItemOnOwner(*calls, id, calls->popupVoldaan);
            }
        }
        ASSERT_TRUE(form->Eigenaars().OpvragingenVoldaan());
        SaveAndClose(std::move(form));
    }
    ForgetEveryMark();
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        AskQuarter(*calls, GetParam() == TNextCallRoad::ClearAllFirst);
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
        ASSERT_EQ(form->Eigenaars().Owner(QStringLiteral("E001"))->Opvraging().Opvraging(), Cents(-cQuarter));
        QTest::mouseClick(calls->spdbtn_Update, Qt::LeftButton);
        EXPECT_FALSE(form->Eigenaars().Owner(QStringLiteral("E001"))->Opvraging().Voldaan());
        EXPECT_EQ(calls->StringGrid->Cells(4, CallsOwnerRow(*calls->StringGrid, QStringLiteral("E001"))),
                  QStringLiteral("FALSE"));
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    const QJsonObject saved = SavedCallOf(QStringLiteral("E001"));
    ASSERT_TRUE(saved["Voldaan"].isBool());
    EXPECT_FALSE(saved["Voldaan"].toBool());
    std::unique_ptr<TFormMain> form = Start();
    auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
    ASSERT_NE(calls, nullptr);
    QTest::mouseClick(calls->spdbtn_Update, Qt::LeftButton);
    Messages.Clear();
    EXPECT_FALSE(form->Eigenaars().Owner(QStringLiteral("E001"))->Opvraging().Voldaan());
    EXPECT_TRUE(form->close());
}

// The demo year of three quarters kept by a version that marked no payment, with the owners
// behind as they were: E002 to E006 have their third call open. At the first load after the
// upgrade the program says once whose calls are open and takes every payment already in the
// books as used, so that "Check for updates" settles none of those calls with a payment that
// paid an earlier one, nor the next quarter's. Every owner, on screen, after Save All and a
// restart, and in the saved workbooks. Before, the first check answered "Er werden 5
// opvragingen bijgewerkt" with each owner's first payment of the year.
TEST_F(CallsInOldBooks, OwnersBehindAtTheUpgradeAreNotSettledByTheirEarlierPayments) {
    MakeDemo();
    const QStringList owners = {"E001", "E002", "E003", "E004", "E005", "E006"};
    std::map<QString, bool> paid;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        ASSERT_TRUE(ImportAndAssignDemoYear(*form, Install.Statement)) << Texts().join('\n').toStdString();
        Messages.Clear();
        for (int quarter = 2; quarter <= 3; ++quarter) {
            Messages.Answer(mrYes);
            AskQuarter(*calls, true);
            Messages.Clear();
            CheckForUpdates(*calls);
        }
        for (const QString& id : owners) {
            paid[id] = form->Eigenaars().Owner(id)->Opvraging().Voldaan();
        }
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    QStringList behind;
    for (const QString& id : owners) {
        if (!paid[id]) behind << id;
    }
    ASSERT_GE(behind.size(), 2);
    ASSERT_TRUE(paid["E001"]);
    ForgetEveryMark();
    {
        std::unique_ptr<TFormMain> form = Start();
        ASSERT_EQ(Texts().size(), 1) << Texts().join('\n').toStdString();
        EXPECT_TRUE(Texts()[0].contains(behind.join(QStringLiteral(", ")))) << Texts()[0].toStdString();
        Messages.Clear();
        auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        QTest::mouseClick(calls->spdbtn_Update, Qt::LeftButton);
        EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Geen updates gevonden.")});
        Messages.Clear();
        for (const QString& id : owners) {
            EXPECT_EQ(form->Eigenaars().Owner(id)->Opvraging().Voldaan(), paid[id]) << id.toStdString();
            EXPECT_EQ(calls->StringGrid->Cells(4, CallsOwnerRow(*calls->StringGrid, id)),
                      paid[id] ? QStringLiteral("Ok") : QStringLiteral("FALSE"))
                << id.toStdString();
        }
        // The next quarter: nobody's earlier payment settles it.
        Messages.Answer(mrYes);
        AskQuarter(*calls, true);
        Messages.Clear();
        QTest::mouseClick(calls->spdbtn_Update, Qt::LeftButton);
        EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Geen updates gevonden.")});
        Messages.Clear();
        for (const QString& id : owners) {
            EXPECT_FALSE(form->Eigenaars().Owner(id)->Opvraging().Voldaan()) << id.toStdString();
        }
        SaveAndClose(std::move(form));
    }
    for (const QString& id : owners) {
        const QJsonObject saved = SavedCallOf(id);
        ASSERT_TRUE(saved["Voldaan"].isBool()) << id.toStdString();
        EXPECT_FALSE(saved["Voldaan"].toBool()) << id.toStdString();
    }
    // Every bank payment of every owner is marked on disk, and the books now say so.
    const QJsonObject overview =
        PeerTables(YearFile(QStringLiteral("DB_BetalingsOverzicht")), DefaultDataWorkbookPassword());
    int payments = 0;
    for (const QJsonValue table : overview) {
        const QJsonArray header = table.toObject().value("header").toArray();
        if (header.contains(QStringLiteral("Leverancier ID")) || !header.contains(QStringLiteral("Naam")))
            continue;
        const auto column = [&](const char* AName) { return int(header.toVariantList().indexOf(AName)); };
        for (const QJsonValue row : table.toObject().value("rows").toArray()) {
            const QJsonArray cells = row.toArray();
            if (cells.at(column("Dagboek")).toString() != QLatin1String("ZICHT") ||
                cells.at(column("Type")).toInt() != int(tBankImport))
                continue;
            ++payments;
            EXPECT_NE(cells.at(column("Afpunting")).toInt(), 0)
                << cells.at(column("Referentie")).toString().toStdString();
        }
    }
    EXPECT_GE(payments, 6);
    {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(YearFile(QStringLiteral("DB_BetalingsOverzicht")),
                                               DefaultDataWorkbookPassword(), true);
        EXPECT_TRUE(HoldsCallMarks(book));
        book.Close();
    }
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_TRUE(Texts().isEmpty()) << "said once: " << Texts().join('\n').toStdString();
    auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
    ASSERT_NE(calls, nullptr);
    QTest::mouseClick(calls->spdbtn_Update, Qt::LeftButton);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Geen updates gevonden.")});
    Messages.Clear();
    EXPECT_TRUE(form->close());
}

// E001's call settled by his January payment, taken back with "Toggle Voldaan" and marked
// paid again: the call names that payment again, and the next quarters are settled by his
// April and July payments, then no more: three payments, three calls, for every owner. Before,
// the second toggle made the call "paid by hand", so the January payment settled the next
// call too. With a payment of E004 booked late (dated before the one that settled her first
// call), her second call is settled by it. Save All and a restart keep every call.
TEST_F(CallsInOldBooks, AToggleAndItsUndoChangeNothingAndALatePaymentSettles) {
    MakeDemo();
    const QStringList owners = {"E001", "E002", "E003", "E004", "E005", "E006"};
    std::map<QString, std::set<int>> named;
    int late = 0;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        ASSERT_TRUE(ImportAndAssignDemoYear(*form, Install.Statement)) << Texts().join('\n').toStdString();
        Messages.Clear();
        const TOpvraging& first = form->Eigenaars().Owner(QStringLiteral("E001"))->Opvraging();
        ASSERT_TRUE(first.Voldaan());
        const int january = first.DocNr();
        ASSERT_NE(january, 0);
        const int row = CallsOwnerRow(*calls->StringGrid, QStringLiteral("E001"));
        const QString shown = calls->StringGrid->Cells(10, row);
        CallsMenuItemOnOwner(*calls, QStringLiteral("E001"), calls->popupVoldaan);
        ASSERT_EQ(calls->StringGrid->Cells(4, row), QStringLiteral("FALSE"));
        CallsMenuItemOnOwner(*calls, QStringLiteral("E001"), calls->popupVoldaan);
        EXPECT_EQ(calls->StringGrid->Cells(4, row), QStringLiteral("Ok"));
        EXPECT_EQ(first.DocNr(), january) << "the call took its own payment back";
        EXPECT_EQ(calls->StringGrid->Cells(10, row), shown);
        EXPECT_NE(form->Eigenaars()
                      .Owner(QStringLiteral("E001"))
                      ->FindBetalingsInfo(QStringLiteral("ZICHT"), january)
                      ->Afpunting(),
                  0);

        const TOpvraging& e004 = form->Eigenaars().Owner(QStringLiteral("E004"))->Opvraging();
        ASSERT_TRUE(e004.Voldaan());
        const TBetalingsInfo* settled = OpvragingPayment(*form->Eigenaars().Owner(QStringLiteral("E004")));
        ASSERT_NE(settled, nullptr);
        late = BookBankPayment(*form, QStringLiteral("E004"), Cents(cQuarter), QStringLiteral("2025-LATE"));
        ASSERT_LT(form->Eigenaars()
                      .Owner(QStringLiteral("E004"))
                      ->FindBetalingsInfo(QStringLiteral("ZICHT"), late)
                      ->Datum(),
                  settled->Datum());

        for (const QString& id : owners) {
            const TOpvraging& call = form->Eigenaars().Owner(id)->Opvraging();
            if (call.Voldaan() && call.DocNr()) named[id].insert(call.DocNr());
        }
        for (int quarter = 2; quarter <= 4; ++quarter) {
            // The open calls of the others paid by hand, so that the next call may be made.
            for (const QString& id : owners) {
                if (!form->Eigenaars().Owner(id)->Opvraging().Voldaan()) {
                    CallsMenuItemOnOwner(*calls, id, calls->popupVoldaan);
                }
            }
            AskQuarter(*calls, true);
            Messages.Clear();
            CheckForUpdates(*calls);
            for (const QString& id : owners) {
                const TOpvraging& call = form->Eigenaars().Owner(id)->Opvraging();
                if (!call.Voldaan() || !call.DocNr()) continue;
                EXPECT_TRUE(named[id].insert(call.DocNr()).second)
                    << id.toStdString() << " quarter " << quarter << ": payment " << call.DocNr() << " again";
            }
        }
        EXPECT_EQ(named["E001"].size(), 3u) << "three payments, three calls";
        EXPECT_FALSE(form->Eigenaars().Owner(QStringLiteral("E001"))->Opvraging().Voldaan());
        EXPECT_TRUE(named["E004"].count(late)) << "the late payment settled a call";
        for (const QString& id : owners) {
            int ofAmount = 0;
            for (const auto& line : form->Eigenaars().Owner(id)->BetalingsOverzicht()) {
                ofAmount +=
                    line->Bedrag() == Cents(cQuarter) && line->TypeVerrichting() == tBankImport ? 1 : 0;
            }
            EXPECT_LE(int(named[id].size()), ofAmount) << id.toStdString();
        }
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
    ASSERT_NE(calls, nullptr);
    QTest::mouseClick(calls->spdbtn_Update, Qt::LeftButton);
    Messages.Clear();
    EXPECT_FALSE(form->Eigenaars().Owner(QStringLiteral("E001"))->Opvraging().Voldaan());
    EXPECT_FALSE(SavedCallOf(QStringLiteral("E001"))["Voldaan"].toBool());
    EXPECT_TRUE(form->close());
}

// A call row of a 10-column tbl_Opvraging edited by hand, its "Garantiefonds" cell left
// empty: the owner still owes his call, on screen, after Save All and a restart, and on disk.
// Before, the row was read as no call and the first Save All wrote it away.
TEST_F(CallsInOldBooks, ACallWhoseFundCellIsEmptyStays) {
    MakeDemo();
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        AskQuarter(*calls, true);
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    Edit(MainData, [](Workbook& ABook) {
        const ListObject table = ABook.Worksheets(QStringLiteral("Opvraging")).ListObjects().Item(1);
        ASSERT_EQ(table.ListColumns().Count(), 10);
        const Range body = table.DataBodyRange();
        for (int r = 1; r <= body.RowCount(); ++r) {
            if (body.Cells(r, 1).Value().ToString() == QLatin1String("E002"))
                body.Cells(r, 3).SetValue(Variant(QString()));
        }
    });
    {
        std::unique_ptr<TFormMain> form = Start();
        const TOpvraging& call = form->Eigenaars().Owner(QStringLiteral("E002"))->Opvraging();
        EXPECT_EQ(call.Opvraging(), Cents(-cQuarter));
        EXPECT_FALSE(call.Voldaan());
        auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        EXPECT_EQ(calls->StringGrid->Cells(4, CallsOwnerRow(*calls->StringGrid, QStringLiteral("E002"))),
                  QStringLiteral("FALSE"));
        form->SetSaveOptions({soOpvraging});
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    const QJsonObject saved = SavedCallOf(QStringLiteral("E002"));
    EXPECT_EQ(std::llround(saved["Opvraging"].toDouble() * 100), -cQuarter) << "on disk";
    EXPECT_FALSE(saved["Voldaan"].toBool());
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(form->Eigenaars().Owner(QStringLiteral("E002"))->Opvraging().Opvraging(), Cents(-cQuarter));
    EXPECT_TRUE(form->close());
}

INSTANTIATE_TEST_SUITE_P(EitherRoad, CallsInOldBooks,
                         ::testing::Values(TNextCallRoad::ClearAllFirst, TNextCallRoad::NewCallAlone),
                         [](const ::testing::TestParamInfo<TNextCallRoad>& AInfo) {
                             return AInfo.param == TNextCallRoad::ClearAllFirst ? std::string("ClearAllFirst")
                                                                                : std::string("NewCallAlone");
                         });

// "Toggle Voldaan" back to open on a call a payment settled: the row no longer shows that
// payment's date, description, message, reference and number.
TEST_F(CallsOnDemo, ACallTakenBackToOpenShowsNoPayment) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_TRUE(ImportAndAssignDemoYear(*form, Install.Statement)) << Texts().join('\n').toStdString();
    Messages.Clear();
    auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
    ASSERT_NE(calls, nullptr);
    const int row = CallsOwnerRow(*calls->StringGrid, QStringLiteral("E001"));
    ASSERT_EQ(calls->StringGrid->Cells(4, row), QStringLiteral("Ok"));
    ASSERT_FALSE(calls->StringGrid->Cells(9, row).isEmpty());
    CallsMenuItemOnOwner(*calls, QStringLiteral("E001"), calls->popupVoldaan);
    EXPECT_EQ(calls->StringGrid->Cells(4, row), QStringLiteral("FALSE"));
    for (int c = 6; c <= 10; ++c) {
        EXPECT_TRUE(calls->StringGrid->Cells(c, row).isEmpty()) << c;
    }
    Messages.Clear();
    SaveAndClose(std::move(form));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, OrdinaryCalls,
                         ::testing::Values(TCallsPaymentFate::MovedToAnotherOwner,
                                           TCallsPaymentFate::Deleted),
                         [](const ::testing::TestParamInfo<TCallsPaymentFate>& AInfo) {
                             return AInfo.param == TCallsPaymentFate::MovedToAnotherOwner
                                        ? std::string("MovedToAnotherOwner")
                                        : std::string("Deleted");
                         });
} // namespace
