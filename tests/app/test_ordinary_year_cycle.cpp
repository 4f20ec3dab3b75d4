#include "Form_AanpassingBoekjaar.h"
#include "Form_GarantieFonds.h"
#include "Form_Kavels.h"
#include "Form_OpeningNieuwBoekjaar.h"
#include "Form_Opvraging.h"
#include "Form_UpdateOpvraging.h"
#include "Form_Verdeling.h"
#include "Form_VerkoopHistoriek.h"
#include "Form_VerkoopKavel.h"
#include "Money.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_StringGrid.h"
#include "YearRoad.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {
// The demo association's year cycle, lot sales and funds worked as a user works them in
// the real main window.
class OrdinaryYearCycle : public ProgramOnDemo {
protected:
    // AText typed into a cell of the docked form's grid as a user types it.
    static void TypeInCell(TFormBaseParent& AForm, int ACol, int ARow, const QString& AText) {
        TypeInGridCell(AForm, ACol, ARow, AText);
    }
    // The row of owner AID in a grid whose column 1 holds the owners' IDs.
    static int YearCycleOwnerRow(const TStringGrid& AGrid, const QString& AID) {
        for (int r = 1; r < AGrid.RowCount(); ++r) {
            if (AGrid.Cells(1, r) == AID) return r;
        }
        return -1;
    }
    // A seller with two lots or more, a buyer and a third current owner, none a former one.
    void ThreeOwners(const TFormMain& AForm) {
        const TEigenaars& owners = AForm.Eigenaars();
        for (int i = 0; i < owners.Count(); ++i) {
            const TEigenaar& e = *owners.Eigenaar(i);
            if (e.IsExEigenaar()) continue;
            if (Seller.isEmpty() && e.GetSortedKavels().size() >= 2) {
                Seller = e.ID();
            } else if (Buyer.isEmpty()) {
                Buyer = e.ID();
            } else if (Third.isEmpty()) {
                Third = e.ID();
            }
        }
        ASSERT_FALSE(Seller.isEmpty());
        ASSERT_FALSE(Buyer.isEmpty());
        ASSERT_FALSE(Third.isEmpty());
    }
    // "Verkoop Kavel..." from the menu: the seller's last lot to the buyer on 1 July,
    // confirmed with Yes.
    void SellOneLot(TFormMain& AForm) {
        AForm.RunDialog = [this](QDialog& ADialog) {
            auto* sale = qobject_cast<TFormVerkoopKavel*>(&ADialog);
            if (!sale) {
                ADD_FAILURE() << "no sale dialog";
                return int(QDialog::Rejected);
            }
            sale->SetVerkoperID(Seller);
            sale->SetKoperID(Buyer);
            sale->DTP_Datum->setDate(QDate(2025, 7, 1));
            sale->CheckAll(false);
            sale->SetChecked(sale->GridKavels->rowCount() - 1, true);
            sale->show();
            Messages.Answer(mrYes);
            sale->btnBekrachtigenClick();
            return sale->result();
        };
        Messages.Clear();
        AForm.MenuAction(QStringLiteral("mnu_VerkoopKavelClick"))->trigger();
        EXPECT_TRUE(DockedSettled(AForm));
        ASSERT_EQ(Messages.Requests().size(), 1);
        EXPECT_TRUE(Messages.Requests()[0].Text.startsWith(QStringLiteral("Kavel ")));
        Messages.Clear();
    }
    // The opening amount of owner AID in the saved payment overview, as openpyxl reads it.
    QString SavedOpeningRow(const QString& AID) {
        const QString overview = YearFile(QStringLiteral("DB_BetalingsOverzicht"));
        for (const QJsonValue table : PeerTables(overview, DefaultDataWorkbookPassword())) {
            if (table[QStringLiteral("sheet")].toString() == AID) {
                const QJsonArray first = table[QStringLiteral("rows")].toArray().first().toArray();
                return first[0].toString() == QLatin1String("DVO")
                           ? QString::number(first[2].toDouble(), 'f', 2)
                           : QStringLiteral("no opening row");
            }
        }
        return QString();
    }
    // The reserve fund of owner AID in the saved main data as openpyxl reads it, to the 1/10000.
    QString SavedFund4(const QString& AID) {
        for (const QJsonValue r : SavedTables()["tbl_Opvraging"].toObject()["rows"].toArray()) {
            const QJsonArray cells = r.toArray();
            if (cells[0].toString() == AID)
                return QString::number(cells[2].toDouble(), 'f', 4).replace('.', ',');
        }
        return QString();
    }
    // The reserve fund of owner AID in the saved main data, as openpyxl reads it.
    QString SavedFund(const QString& AID) {
        for (const QJsonValue r : SavedTables()["tbl_Opvraging"].toObject()["rows"].toArray()) {
            const QJsonArray cells = r.toArray();
            if (cells[0].toString() == AID) return QString::number(cells[2].toDouble(), 'f', 2);
        }
        return QString();
    }

    // An amount typed for the third owner in the docked form of AHandler (its column 3), a
    // lot of the seller sold from the menu, a save and a restart; AStored reads the amount
    // from the owner, ASaved from the saved workbook.
    void TypedAmountOutlivesASale(const char* AHandler, const QString& ATyped,
                                  const std::function<Currency(const TEigenaar&)>& AStored,
                                  const std::function<QString(const QString&)>& ASaved) {
        MakeDemo();
        const Currency typed = StrToBedrag(ATyped);
        {
            std::unique_ptr<TFormMain> form = Start();
            ThreeOwners(*form);
            if (HasFatalFailure()) return;
            QAction* action = form->MenuAction(QLatin1String(AHandler));
            ASSERT_TRUE(action && action->isEnabled() && action->isVisible()) << AHandler;
            action->trigger();
            auto* docked = qobject_cast<TFormBaseParent*>(form->CurrentForm());
            ASSERT_NE(docked, nullptr);
            ASSERT_TRUE(Settled(docked));
            const int row = YearCycleOwnerRow(*docked->StringGrid, Third);
            ASSERT_GT(row, 0);
            TypedOver = StrToBedrag(docked->StringGrid->Cells(3, row));
            TypeInCell(*docked, 3, row, ATyped);
            if (HasFatalFailure()) return;

            SellOneLot(*form);
            if (HasFatalFailure()) return;
            ASSERT_EQ(form->CurrentForm(), docked);
            const int after = YearCycleOwnerRow(*docked->StringGrid, Third);
            ASSERT_GT(after, 0);
            EXPECT_EQ(StrToBedrag(docked->StringGrid->Cells(3, after)).ToPlainString(),
                      typed.ToPlainString());
            EXPECT_EQ(AStored(*form->Eigenaars().Owner(Third)).ToPlainString(), typed.ToPlainString());
            SaveAndClose(std::move(form));
        }
        std::unique_ptr<TFormMain> form = Start();
        const TEigenaar* third = form->Eigenaars().Owner(Third);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(AStored(*third).ToPlainString(), typed.ToPlainString());
        EXPECT_EQ(ASaved(Third), QString::number(double(typed.Units()) / 10000, 'f', 2));
        Messages.Answer(mrNo);
        form->close();
    }

    // "Aanpassen boekhoudperiode...": the year to the end of January, the question about the
    // pending changes answered "Nee".
    void ChangePeriodAnsweringNo(TFormMain& AForm) {
        AForm.RunDialog = [](QDialog& ADialog) {
            auto* change = qobject_cast<TFormAanpassingBoekjaar*>(&ADialog);
            if (!change) {
                ADD_FAILURE() << "no period dialog";
                return int(QDialog::Rejected);
            }
            change->show();
            change->DateTimePicker_AFS2->setDate(QDate(2026, 1, 31));
            change->accept();
            return change->result();
        };
        Messages.Clear();
        Messages.Answer(mrNo);
        AForm.MainMenuClick();
        AForm.MenuAction(QStringLiteral("mnu_BoekjaarAanpassenClick"))->trigger();
        ASSERT_EQ(Texts().size(), 1) << Texts().join('\n').toStdString();
        EXPECT_EQ(Texts()[0], QStringLiteral("|Wijzigingen VME Residentie Zonneweg opslaan?"));
        Messages.Clear();
        ASSERT_EQ(AForm.ActiveBoekjaar()->AFSDate(), EncodeDate(2026, 1, 31));
        const QString year = Database + QStringLiteral("/VME Residentie Zonneweg/20250101-20260131");
        MainData = FindWorkbook(year, QStringLiteral("DB_MainData*.xlsx"));
    }

    QString Seller, Buyer, Third;
    // The amount the cell showed before it was typed over.
    Currency TypedOver;
};
} // namespace

// The window shows a docked form again from the registers after a lot is sold from the
// menu, so that it shows the sale's changes: what the user typed in it before must reach
// the registers first. An amount typed in the reserve-fund form, or in the opening form of a
// first year, stays in the form, in the register and in the saved workbook after a restart.
TEST_F(OrdinaryYearCycle, AReserveFundTypedInTheDockedFormOutlivesALotSoldFromTheMenu) {
    TypedAmountOutlivesASale(
        "mnuGarantiefondsClick", QStringLiteral("1234,56"),
        [](const TEigenaar& AOwner) { return AOwner.GarantieFonds(); },
        [this](const QString& AID) { return SavedFund(AID); });
}

// The third owner's opening balance in the demo is negative: the new negative amount is
// typed over it as the cell offers it, selected whole, and keeps its sign.
TEST_F(OrdinaryYearCycle, AnOpeningBalanceTypedInTheDockedFormOutlivesALotSoldFromTheMenu) {
    TypedAmountOutlivesASale(
        "mnu_OpeningBoekjaarClick", QStringLiteral("-87,65"),
        [](const TEigenaar& AOwner) {
            return AOwner.OverdrachtVorigBoekjaar() ? AOwner.OverdrachtVorigBoekjaar()->Bedrag() : Currency();
        },
        [this](const QString& AID) { return SavedOpeningRow(AID); });
    EXPECT_LT(TypedOver, Currency());
}

// "Aanpassen..." on a call for funds writes the call into the year's workbook at once. The
// period change then asks whether the pending changes are saved; "Nee" leaves them pending,
// and the call's edit with them: the year's workbooks closed for the move lose nothing, and
// the next save writes the edit into the workbook under the new period.
TEST_F(OrdinaryYearCycle, ACallEditedBeforeAPeriodChangeAnsweredNoIsSavedAfterwards) {
    MakeDemo();
    QString owner;
    bool paid = false;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
        ASSERT_NE(calls, nullptr);
        int row = -1;
        for (int r = 1; r < calls->StringGrid->RowCount() && row < 0; ++r) {
            const TEigenaar* e = form->Eigenaars().Owner(calls->StringGrid->Cells(1, r));
            if (e && !e->Opvraging().Opvraging().IsZero()) row = r;
        }
        ASSERT_GT(row, 0) << "the demo has a call for funds";
        owner = calls->StringGrid->Cells(1, row);
        paid = !form->Eigenaars().Owner(owner)->Opvraging().Voldaan();
        ASSERT_TRUE(calls->StringGrid->SetRow(row));
        bool edited = false;
        calls->ExecDialog = [&](TFormUpdateOpvraging& ADialog) {
            ADialog.show();
            Settle();
            ADialog.cbVoldaan->click();
            edited = true;
            ADialog.accept();
            return ADialog.result();
        };
        calls->Popup_Edit->trigger();
        ASSERT_TRUE(edited);
        EXPECT_EQ(form->Eigenaars().Owner(owner)->Opvraging().Voldaan(), paid);

        ChangePeriodAnsweringNo(*form);
        if (HasFatalFailure()) return;
        EXPECT_EQ(form->Eigenaars().Owner(owner)->Opvraging().Voldaan(), paid);
        SaveAndClose(std::move(form));
    }
    QString saved;
    for (const QJsonValue r : SavedTables()["tbl_Opvraging"].toObject()["rows"].toArray()) {
        const QJsonArray cells = r.toArray();
        if (cells[0].toString() == owner) saved = cells[4].toVariant().toString();
    }
    EXPECT_EQ(saved, paid ? QStringLiteral("true") : QStringLiteral("false"));
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_EQ(form->ActiveBoekjaar()->AFSDate(), EncodeDate(2026, 1, 31));
    EXPECT_EQ(form->Eigenaars().Owner(owner)->Opvraging().Voldaan(), paid);
    Messages.Answer(mrNo);
    form->close();
}

// A change still pending in the registers, such as an opening balance typed in its docked
// form, stays pending after "Nee" too, and the next save writes it under the new period.
TEST_F(OrdinaryYearCycle, AnOpeningBalanceTypedBeforeAPeriodChangeAnsweredNoIsSavedAfterwards) {
    MakeDemo();
    QString owner;
    const Currency typed = Cents(-12345);
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* opening = Open<TFormOpeningBoekjaar>(*form, "mnu_OpeningBoekjaarClick");
        ASSERT_NE(opening, nullptr);
        owner = opening->StringGrid->Cells(1, 1);
        ASSERT_FALSE(owner.isEmpty());
        TypeInCell(*opening, 3, 1, QStringLiteral("-123,45"));
        if (HasFatalFailure()) return;
        ChangePeriodAnsweringNo(*form);
        if (HasFatalFailure()) return;
        EXPECT_EQ(form->Eigenaars().Owner(owner)->OverdrachtVorigBoekjaar()->Bedrag().ToPlainString(),
                  typed.ToPlainString());
        SaveAndClose(std::move(form));
    }
    EXPECT_EQ(SavedOpeningRow(owner), QStringLiteral("-123.45"));
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_EQ(form->ActiveBoekjaar()->AFSDate(), EncodeDate(2026, 1, 31));
    EXPECT_EQ(form->Eigenaars().Owner(owner)->OverdrachtVorigBoekjaar()->Bedrag().ToPlainString(),
              typed.ToPlainString());
    Messages.Answer(mrNo);
    form->close();
}

namespace {
// Every owner's reserve fund in the registers, to the 1/10000.
QMap<QString, QString> YearCycleFunds(const TFormMain& AForm) {
    QMap<QString, QString> funds;
    for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
        const TEigenaar& e = *AForm.Eigenaars().Eigenaar(i);
        funds.insert(e.ID(), e.GarantieFonds().ToPlainString());
    }
    return funds;
}
} // namespace

// A sale moves the part of the seller's reserve fund that goes with the lot, in cents; a
// seller whose fund has fractions of a cent (as a workbook of an earlier version can hold
// it) keeps them. Looking at the funds in the reserve-fund form and leaving it untouched must
// not round what the sale left to the cents the form shows: the funds stay as the sale made
// them, in the registers and the saved workbook, and undoing the sale gives both funds back
// exactly.
TEST_F(OrdinaryYearCycle, TheReserveFundFormLeftUntouchedKeepsTheFundsASaleMoved) {
    MakeDemo();
    QMap<QString, QString> before, sold;
    int lotNr = 0;
    {
        std::unique_ptr<TFormMain> form = Start();
        ThreeOwners(*form);
        if (HasFatalFailure()) return;
        TEigenaar& seller = *form->Eigenaars().Owner(Seller);
        seller.SetGarantieFonds(seller.GarantieFonds() + Currency::FromUnits(46));
        before = YearCycleFunds(*form);
        SellOneLot(*form);
        if (HasFatalFailure()) return;
        sold = YearCycleFunds(*form);
        ASSERT_NE(sold, before);
        const Currency share = form->Eigenaars().Owner(Buyer)->GarantieFonds() - StrToBedrag(before[Buyer]);
        ASSERT_EQ(share.Units() % 100, 0)
            << "the share moves in cents: " << share.ToPlainString().toStdString();
        ASSERT_NE(form->Eigenaars().Owner(Seller)->GarantieFonds().Units() % 100, 0)
            << "the seller keeps the fractions of his fund";
        for (const auto& lot : form->Kavels()
                                   .Kavel(form->Eigenaars().Owner(Buyer)->GetSortedKavels().back()->KavelID())
                                   ->VerkoopList()) {
            lotNr = std::max(lotNr, lot->LotNr());
        }

        auto* fund = Open<TFormGarantieFonds>(*form, "mnuGarantiefondsClick");
        ASSERT_NE(fund, nullptr);
        const int row = YearCycleOwnerRow(*fund->StringGrid, Seller);
        ASSERT_GT(row, 0);
        EXPECT_EQ(fund->StringGrid->Cells(3, row),
                  BedragToCurrStr(form->Eigenaars().Owner(Seller)->GarantieFonds()));
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        ASSERT_EQ(form->CurrentForm(), nullptr);
        EXPECT_EQ(YearCycleFunds(*form), sold);
        SaveAndClose(std::move(form));
    }
    for (const QString& id : {Seller, Buyer}) {
        EXPECT_EQ(StrToBedrag(SavedFund4(id)).ToPlainString(), sold[id]) << id.toStdString();
    }
    {
        std::unique_ptr<TFormMain> form = Start();
        EXPECT_EQ(YearCycleFunds(*form), sold);
        auto* history = Open<TFormVerkoopHistoriek>(*form, "HistoriekVerkoop1Click");
        ASSERT_NE(history, nullptr);
        history->SelectLotNr(lotNr);
        Messages.Clear();
        Messages.Answer(mrYes);
        history->spdbtn_Delete->click();
        ASSERT_EQ(Texts().size(), 1) << Texts().join('\n').toStdString();
        Messages.Clear();
        EXPECT_EQ(YearCycleFunds(*form), before);
        SaveAndClose(std::move(form));
    }
    for (const QString& id : {Seller, Buyer}) {
        EXPECT_EQ(StrToBedrag(SavedFund4(id)).ToPlainString(), before[id]) << id.toStdString();
    }
}

namespace {
// Every file of the association's folder with its bytes, the program's own locks left out.
QMap<QString, QByteArray> YearCycleFiles(const QString& AFolder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(QStringLiteral(".~lock."))) continue;
        QFile file(path);
        files.insert(path.mid(AFolder.size()),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}
} // namespace

// A docked form that cannot close yet (a new lot whose type is not filled in) keeps the year
// as it is: the provisional closing stops after the form's own message, with no new year in
// the registers or on disk and the form still there to finish. Once the row is given up and
// the form closed, the closing runs, and the year it opens has no trace of the row.
TEST_F(OrdinaryYearCycle, TheProvisionalClosingStopsWhileTheDockedFormKeepsAnUnfinishedRow) {
    MakeDemo();
    const QString association = Database + QStringLiteral("/VME Residentie Zonneweg");
    const int vmeID = 1;
    {
        std::unique_ptr<TFormMain> form = Start();
        form->RunDialog = RunYearRoadDialog;
        form->BankUI.PickParty = [](TCharacter, const QString&) { return QStringLiteral("E001"); };
        form->MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
        ASSERT_TRUE(form->AlleVerrichtingenToegewezen());
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        ASSERT_TRUE(form->SaveOptions().IsEmpty());
        Messages.Clear();

        auto* lots = Open<TFormKavels>(*form, "Kavels1Click");
        ASSERT_NE(lots, nullptr);
        lots->spdbtn_AddLine->click();
        ASSERT_TRUE(Settled(lots));
        const int row = lots->StringGrid->Row();
        TypeInCell(*lots, 1, row, QStringLiteral("A999"));
        if (HasFatalFailure()) return;
        const QMap<QString, QByteArray> files = YearCycleFiles(association);

        Messages.Answer(mrYes); // "Doorgaan met voorlopige afsluiting?"
        form->MainMenuClick();
        form->MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"))->trigger();
        EXPECT_EQ(Texts(),
                  QStringList({QStringLiteral("Doorgaan met voorlopige afsluiting?|De afrekening werd nog "
                                              "niet voor alle mede-eigenaars aangemaakt. "),
                               QStringLiteral("|Error: Type is niet ingevuld!")}));
        Messages.Clear();
        EXPECT_EQ(form->ActiveVME()->AantalBoekjaren(), 1);
        EXPECT_FALSE(form->ActiveBoekjaar()->VoorlopigeAfsluiting());
        EXPECT_EQ(form->CurrentForm(), lots);
        EXPECT_TRUE(lots->StringGridInEditMode());
        EXPECT_EQ(form->Kavels().Kavel(QStringLiteral("A999")), nullptr);
        EXPECT_EQ(YearCycleFiles(association).keys(), files.keys());
        EXPECT_TRUE(YearCycleFiles(association) == files);

        // The row given up, its ID wiped out, and the form closed: the closing runs.
        TStringGrid* grid = lots->StringGrid;
        grid->setFocus();
        ASSERT_TRUE(grid->SetCurrentCell(1, row));
        ASSERT_TRUE(Settled(lots));
        ASSERT_TRUE(grid->EditorMode());
        grid->InplaceEditor()->selectAll();
        QTest::keyClick(grid->InplaceEditor(), Qt::Key_Backspace);
        ASSERT_TRUE(Settled(lots));
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        ASSERT_EQ(form->CurrentForm(), nullptr) << Texts().join('\n').toStdString();
        Messages.Clear();
        Messages.Answer(mrYes);
        form->MainMenuClick();
        form->MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"))->trigger();
        EXPECT_EQ(Texts().size(), 1) << Texts().join('\n').toStdString();
        Messages.Clear();
        ASSERT_EQ(form->ActiveVME()->AantalBoekjaren(), 2);
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_EQ(form->ActiveVME()->AantalBoekjaren(), 2);
    EXPECT_TRUE(form->ActiveVME()->Boekjaar(0)->VoorlopigeAfsluiting());
    EXPECT_EQ(form->Kavels().Kavel(QStringLiteral("A999")), nullptr);
    EXPECT_EQ(form->ActiveVME()->ID(), vmeID);
    Messages.Answer(mrNo);
    form->close();
}

// A call of 0,03 by the general key leaves owners whose share rounds to nothing. Their calls
// ask nothing and need no payment: once every owner who was asked something has paid, the
// next "Nieuwe Opvraging" opens its dialog at once, not only after a restart, and the calls
// it makes are what is saved.
TEST_F(OrdinaryYearCycle, ACallThatLeavesAnOwnerNothingDoesNotBlockTheNextCall) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
    ASSERT_NE(calls, nullptr);
    int asked = 0;
    QString amount;
    form->RunDialog = [&](QDialog& ADialog) {
        auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
        if (!split) {
            ADD_FAILURE() << "no owner split";
            return int(QDialog::Rejected);
        }
        ++asked;
        split->show();
        Settle();
        split->edBedrag->setFocus();
        split->edBedrag->selectAll();
        QTest::keyClicks(split->edBedrag, amount);
        split->cbVerdeelSleutel->setFocus();
        Settle();
        split->BitBtnBekrachtigen->click();
        return split->result();
    };
    Messages.Answer(mrYes);
    calls->spdbtnClearAll->click();
    Messages.Clear();
    amount = QStringLiteral("0,03");
    calls->spdbtnNewOpvraging->click();
    ASSERT_EQ(asked, 1);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
    Currency sum;
    QStringList nothing;
    for (int r = 1; r < calls->StringGrid->RowCount(); ++r) {
        TEigenaar* e = form->Eigenaars().Owner(calls->StringGrid->Cells(1, r));
        if (!e || e->IsExEigenaar()) continue;
        sum += e->Opvraging().Opvraging();
        if (e->Opvraging().Opvraging().IsZero()) {
            nothing << e->ID();
            EXPECT_EQ(calls->StringGrid->Cells(4, r), QStringLiteral("/"));
            continue;
        }
        // Paid, as the agent marks it.
        ASSERT_TRUE(calls->StringGrid->SetRow(r));
        calls->popupVoldaanClick();
        EXPECT_TRUE(e->Opvraging().Voldaan()) << e->ID().toStdString();
    }
    EXPECT_EQ(sum.ToPlainString(), Cents(-3).ToPlainString());
    ASSERT_FALSE(nothing.isEmpty()) << "0,03 over the demo's owners leaves some of them nothing";

    // Every call that asked something paid: the next call is made.
    amount = QStringLiteral("600,00");
    calls->spdbtnNewOpvraging->click();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
    const QMap<QString, QString> made = [&] {
        QMap<QString, QString> out;
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            const TEigenaar& e = *form->Eigenaars().Eigenaar(i);
            out.insert(e.ID(), e.Opvraging().Opvraging().ToPlainString());
        }
        return out;
    }();
    SaveAndClose(std::move(form));
    for (const QJsonValue r : SavedTables()["tbl_Opvraging"].toObject()["rows"].toArray()) {
        const QJsonArray cells = r.toArray();
        const QString id = cells[0].toString();
        if (made.contains(id)) {
            EXPECT_EQ(
                StrToBedrag(QString::number(cells[3].toDouble(), 'f', 2).replace('.', ',')).ToPlainString(),
                made[id])
                << id.toStdString();
        }
    }
}
