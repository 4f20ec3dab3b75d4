// An amount or a date typed into a grid cell is what the program keeps, however the user
// leaves the cell: Return, Tab, a click on another cell, or the form's confirming button (or
// Save All) clicked straight from the cell. Every grid of the real main window that takes a
// typed amount or date, each confirmed as the user confirms it, saved with Save All, read
// back after a restart and from the saved workbook by an independent reader; and what a
// form refuses leaves the registers and the workbook as they were.
#include "FormSettled.h"
#include "Form_Facturen.h"
#include "Form_FactuurVerdeling.h"
#include "Form_GarantieFonds.h"
#include "Form_Kavels.h"
#include "Form_OpeningNieuwBoekjaar.h"
#include "Form_Opvraging.h"
#include "Form_Verdeling.h"
#include "Form_VerkoopHistoriek.h"
#include "LeaveCell.h"
#include "Money.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_DateTime.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_StringGrid.h"
#include "Unit_VerkoopDetails.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {
// One grid that takes a typed amount or date: how the user gets there, types in it and
// confirms (answering what the registers should hold), what the registers hold, what the
// saved workbook holds; amounts as plain text with two decimals, dates as yyyy-mm-dd.
struct TAmountGrid {
    const char* Name; // also the test's parameter
    std::function<QStringList(TFormMain&, TLeaveCell)> Type;
    std::function<QStringList(TFormMain&)> Stored;
    std::function<QStringList()> OnDisk;
};

QStringList Plain(std::initializer_list<Currency> AAmounts) {
    QStringList texts;
    for (const Currency a : AAmounts) {
        texts << a.ToPlainString(2);
    }
    return texts;
}

// Two amounts for two cells, of both signs, in cents and in thousands, another pair for
// each way of leaving the cells (the click that confirms straight from the cell shares one).
QStringList TypedAmounts(TLeaveCell ALeave) {
    switch (ALeave) {
    case TLeaveCell::Return:
        return {QStringLiteral("-0,03"), QStringLiteral("1234,05")};
    case TLeaveCell::Tab:
        return {QStringLiteral("0,01"), QStringLiteral("-0,04")};
    case TLeaveCell::Click:
    case TLeaveCell::Confirm:
        return {QStringLiteral("-1234,02"), QStringLiteral("0,05")};
    }
    return {};
}
// Typed texts as the plain amounts they stand for.
QStringList PlainTyped(const QStringList& ATexts) {
    QStringList texts;
    for (const QString& t : ATexts) {
        texts << StrToBedrag(t).ToPlainString(2);
    }
    return texts;
}

class TypedAmountsOnDemo : public ProgramOnDemo, public ::testing::WithParamInterface<const char*> {
protected:
    static QPoint CellPoint(TStringGrid* AGrid, int ACol, int ARow) { return GridCellAt(AGrid, ACol, ARow); }
    // A click where the user clicks: on the cell's editor when it stands there.
    static void ClickAt(QWidget* AViewport, const QPoint& AAt) {
        QWidget* on = AViewport->childAt(AAt);
        if (on && on->isVisible()) {
            QTest::mouseClick(on, Qt::LeftButton, {}, on->mapFrom(AViewport, AAt));
        } else {
            QTest::mouseClick(AViewport, Qt::LeftButton, {}, AAt);
        }
        Settle();
        // What the click set going has run: a grid that only shows its rows puts the cursor
        // back on its first column a moment later.
        EXPECT_TRUE(Settled(FormOf(AViewport)));
    }
    static void ClickCell(TStringGrid* AGrid, int ACol, int ARow) {
        AGrid->scrollTo(AGrid->model()->index(ARow - AGrid->FixedRows(), ACol - AGrid->FixedCols()));
        ClickAt(AGrid->viewport(), CellPoint(AGrid, ACol, ARow));
    }
    // A cell of one of Qt's own tables (the provisions of a sale).
    static void ClickCell(QTableWidget* AGrid, int ACol, int ARow) {
        QTableWidgetItem* item = AGrid->item(ARow, ACol);
        EXPECT_NE(item, nullptr) << ACol << ',' << ARow;
        if (!item) return;
        AGrid->scrollToItem(item);
        ClickAt(AGrid->viewport(), AGrid->visualItemRect(item).center());
    }
    // AText typed, each key to the widget that has the focus (the first opens a cell's editor
    // that is not open yet, which takes the rest), then the cell left as ALeave says.
    template <class TGrid>
    static void TypeKeysAndLeave(TGrid* AGrid, const QString& AText, TLeaveCell ALeave, int AOtherCol,
                                 int AOtherRow) {
        for (const QChar ch : AText) {
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        }
        Settle();
        switch (ALeave) {
        case TLeaveCell::Return:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case TLeaveCell::Tab:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            break;
        case TLeaveCell::Click:
            ClickCell(AGrid, AOtherCol, AOtherRow);
            break;
        case TLeaveCell::Confirm:
            break;
        }
        Settle();
    }
    // AText typed into cell (ACol, ARow) of AGrid after a click on it, then the cell left as
    // ALeave says; a click elsewhere lands on (AOtherCol, AOtherRow).
    static void TypeAndLeave(TStringGrid* AGrid, int ACol, int ARow, const QString& AText, TLeaveCell ALeave,
                             int AOtherCol, int AOtherRow) {
        ClickCell(AGrid, ACol, ARow);
        // A click that reached another cell is this step's failure, not a lost amount later.
        ASSERT_EQ(AGrid->Row(), ARow)
            << "the click on cell " << ACol << ',' << ARow << " landed on row " << AGrid->Row();
        // A grid that shows its rows only is made editable on the cell, with a double-click.
        if (!AGrid->HasOption(goEditing)) {
            QTest::mouseDClick(AGrid->viewport(), Qt::LeftButton, {}, CellPoint(AGrid, ACol, ARow));
            Settle();
            EXPECT_TRUE(Settled(FormOf(AGrid)));
            ASSERT_TRUE(AGrid->EditorMode());
        }
        ASSERT_TRUE(AGrid->Col() == ACol && AGrid->Row() == ARow)
            << "the click on cell " << ACol << ',' << ARow << " landed on " << AGrid->Col() << ','
            << AGrid->Row();
        if (AGrid->EditorMode()) {
            AGrid->InplaceEditor()->selectAll();
        }
        TypeKeysAndLeave(AGrid, AText, ALeave, AOtherCol, AOtherRow);
    }
    static void TypeAndLeave(QTableWidget* AGrid, int ACol, int ARow, const QString& AText, TLeaveCell ALeave,
                             int AOtherCol, int AOtherRow) {
        ClickCell(AGrid, ACol, ARow);
        ASSERT_EQ(AGrid->currentColumn(), ACol);
        ASSERT_EQ(AGrid->currentRow(), ARow);
        if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            editor && AGrid->isAncestorOf(editor)) {
            editor->selectAll();
        }
        TypeKeysAndLeave(AGrid, AText, ALeave, AOtherCol, AOtherRow);
    }
    // TypedAmounts(ALeave) typed into the "Bedrag" cells (column 3) of E002 and E003 in a
    // docked form's grid of owners, a click elsewhere landing on E001's; answers them as
    // plain amounts.
    static QStringList TypeOwnerAmounts(TStringGrid* AGrid, TLeaveCell ALeave) {
        const int other = RowWith(AGrid, 1, QStringLiteral("E001"));
        const QStringList typed = TypedAmounts(ALeave);
        TypeAndLeave(AGrid, 3, RowWith(AGrid, 1, QStringLiteral("E002")), typed[0], ALeave, 3, other);
        TypeAndLeave(AGrid, 3, RowWith(AGrid, 1, QStringLiteral("E003")), typed[1], ALeave, 3, other);
        return PlainTyped(typed);
    }
    // Provision line 1 of the sale typed in, as the registers hold it.
    const TVerkoopDetail* ProvisionLine(TFormMain& AForm) const {
        for (int i = 0; i < AForm.VerkoopDetails().Count(); ++i) {
            const TVerkoopDetail* d = AForm.VerkoopDetails().Objects(i);
            if (d->LotNr() == FSaleLot && d->ProvType() == QLatin1String("P") &&
                d->Referentie() == QLatin1String("1")) {
                return d;
            }
        }
        ADD_FAILURE() << "no provision line 1 of sale " << FSaleLot;
        return nullptr;
    }
    // The docked invoices with F20250003 chosen, as the user chooses it: a click on its row.
    TFormFacturen* OpenF20250003(TFormMain& AForm) {
        auto* list = Open<TFormFacturen>(AForm, "mnu_FacturenClick");
        EXPECT_NE(list, nullptr);
        if (!list) return nullptr;
        int row = -1;
        for (int r = 1; r < list->StringGrid->RowCount() && row < 0; ++r) {
            if (list->InvoiceOfRow(r) && list->InvoiceOfRow(r)->FactuurID() == QLatin1String("F20250003")) {
                row = r;
            }
        }
        EXPECT_GT(row, 0);
        if (row < 0) return nullptr;
        ClickCell(list->StringGrid, 2, row);
        return list;
    }
    // The private parts of owners AIDs in invoice AID's "Privé Verdeling" text of the saved
    // tbl_Facturen ("[E002]12,5[E004]-3"), as plain amounts.
    QStringList SavedPrivateParts(const QString& AID, const QStringList& AIDs) {
        const QJsonObject table = SavedTables()["tbl_Facturen"].toObject();
        const int col = table["header"].toArray().toVariantList().indexOf(QStringLiteral("Privé Verdeling"));
        EXPECT_GE(col, 0);
        QString text;
        for (const QJsonValue r : table["rows"].toArray()) {
            if (r.toArray().at(0).toString() == AID) text = r.toArray().at(col).toString();
        }
        QMap<QString, QString> parts;
        static const QRegularExpression part(QStringLiteral("\\[([^\\]]*)\\]([^\\[]*)"));
        for (const QRegularExpressionMatch& m : part.globalMatch(text)) {
            parts.insert(m.captured(1), m.captured(2));
        }
        QStringList out;
        for (const QString& id : AIDs) {
            out << (parts.contains(id) ? StrToBedrag(parts.value(id)).ToPlainString(2)
                                       : QStringLiteral("none"));
        }
        return out;
    }
    // The first line (the opening balance) of owner AID's sheet in the saved account
    // workbook of the owners, as the independent reader reads it.
    Currency SavedOpening(const QString& AID) {
        const QJsonObject tables =
            PeerTables(YearFile(QStringLiteral("DB_BetalingsOverzicht_")), DefaultDataWorkbookPassword());
        for (const QJsonValue t : tables) {
            const QJsonObject table = t.toObject();
            if (table["sheet"].toString() != AID) continue;
            const int col = table["header"].toArray().toVariantList().indexOf(QStringLiteral("Bedrag"));
            const QJsonArray rows = table["rows"].toArray();
            if (col >= 0 && !rows.isEmpty() && rows[0].toArray().at(0).toString() == QLatin1String("DVO")) {
                return Currency::FromCents(qRound64(rows[0].toArray().at(col).toDouble() * 100));
            }
        }
        ADD_FAILURE() << "no opening line of " << AID.toStdString();
        return Currency::FromInt(-999999);
    }
    // The cells ACols of provision line 1 of sale ALotNr in the saved tbl_VerkoopDetails.
    QStringList SavedProvision(int ALotNr, const QStringList& ACols) {
        const QJsonObject table = SavedTables()["tbl_VerkoopDetails"].toObject();
        const QVariantList header = table["header"].toArray().toVariantList();
        for (const QJsonValue r : table["rows"].toArray()) {
            const QJsonArray cells = r.toArray();
            if (cells.at(0).toVariant().toInt() != ALotNr || cells.at(1).toString() != QLatin1String("P") ||
                cells.at(2).toVariant().toString() != QLatin1String("1")) {
                continue;
            }
            QStringList out;
            for (const QString& c : ACols) {
                const QJsonValue v = cells.at(header.indexOf(c));
                out << (v.isDouble() ? Currency::FromCents(qRound64(v.toDouble() * 100)).ToPlainString(2)
                                     : v.toString().left(10));
            }
            return out;
        }
        return {};
    }
    static int OwnerRow(const TFormVerdeling& ASplit, const QString& AID) {
        for (int r = 1; r <= ASplit.DataRowCount(); ++r) {
            if (ASplit.getEigenaarID(r) == AID) {
                return r;
            }
        }
        return -1;
    }
    static int RowWith(const TStringGrid* AGrid, int ACol, const QString& AText) {
        for (int r = AGrid->FixedRows(); r < AGrid->RowCount(); ++r) {
            if (AGrid->Cells(ACol, r) == AText) {
                return r;
            }
        }
        return -1;
    }
    // The owner split of a command: AAmount asked and spread by the key; E002's share typed
    // 100 higher and E003's 100 lower, so that the rows still add up, each cell left as ALeave
    // says; confirmed with "Bekrachtigen". AE002: E002's share typed.
    std::function<int(QDialog&)> SplitOnE002(const QString& AAmount, TLeaveCell ALeave, Currency& AE002,
                                             bool& AConfirmed) {
        return [=, &AE002, &AConfirmed](QDialog& ADialog) {
            auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
            if (!split) {
                ADD_FAILURE() << "no owner split";
                return int(QDialog::Rejected);
            }
            split->show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(split));
            Settle();
            QTest::mouseClick(split->edBedrag, Qt::LeftButton);
            split->edBedrag->selectAll();
            QTest::keyClicks(split->edBedrag, AAmount);
            const int e2 = OwnerRow(*split, QStringLiteral("E002"));
            const int e3 = OwnerRow(*split, QStringLiteral("E003"));
            EXPECT_GT(e2, 0);
            EXPECT_GT(e3, 0);
            if (e2 > 0 && e3 > 0) {
                // Leaving the amount field spreads it: the shares are read once it is left.
                ClickCell(split->StringGrid, TFormVerdeling::cColEigenaar, e2);
                AE002 = split->getVerdeling(e2) + Euros(100);
                const Currency e3Share = split->getVerdeling(e3) - Euros(100);
                const int other = OwnerRow(*split, QStringLiteral("E001"));
                TypeAndLeave(split->StringGrid, TFormVerdeling::cColBedrag, e2, BedragToEditStr(AE002),
                             ALeave, TFormVerdeling::cColBedrag, other);
                TypeAndLeave(split->StringGrid, TFormVerdeling::cColBedrag, e3, BedragToEditStr(e3Share),
                             ALeave, TFormVerdeling::cColBedrag, other);
                EXPECT_EQ(split->getVerdeling(e2), AE002);
            }
            AConfirmed = split->BitBtnBekrachtigen->isEnabled();
            QTest::mouseClick(split->BitBtnBekrachtigen, Qt::LeftButton);
            if (split->isVisible()) {
                split->reject();
            }
            return split->result();
        };
    }
    // A cell of the saved main data's table ATable, in the row whose first cell is AKey, as
    // the independent reader reads it; ACol by its title.
    Currency SavedAmount(const QString& ATable, const QString& AKey, const QString& ACol) {
        const QJsonObject table = SavedTables()[ATable].toObject();
        const int col = table["header"].toArray().toVariantList().indexOf(ACol);
        EXPECT_GE(col, 0) << ATable.toStdString() << " has no " << ACol.toStdString();
        for (const QJsonValue r : table["rows"].toArray()) {
            if (col >= 0 && r.toArray().at(0).toVariant().toString() == AKey) {
                return Currency::FromCents(qRound64(r.toArray().at(col).toDouble() * 100));
            }
        }
        return Currency::FromInt(-999999);
    }
    QStringList SaidTexts() const {
        QStringList texts;
        for (const TMessageRequest& r : Messages.Requests()) {
            texts << r.Text;
        }
        return texts;
    }
    // For each way of leaving a cell, on a demo of its own: AType works in the started
    // program and answers what AGrid's registers must then hold, which Save All (saying
    // nothing but ASaid meanwhile) writes to the workbook and a restart reads back.
    void EachLeave(const TAmountGrid& AGrid, const char* AName, const QStringList& ASaid,
                   const std::function<QStringList(TFormMain&, TLeaveCell)>& AType) {
        for (const TLeaveCell leave :
             {TLeaveCell::Return, TLeaveCell::Tab, TLeaveCell::Click, TLeaveCell::Confirm}) {
            SCOPED_TRACE(std::string(AName) + ", " + LeaveName(leave));
            QTemporaryDir root;
            FreshDemo(root);
            QStringList expected;
            {
                std::unique_ptr<TFormMain> form = Start();
                Messages.Clear();
                expected = AType(*form, leave);
                // A step that failed ends the row there, named by its own message.
                if (HasFatalFailure()) {
                    Messages.Clear();
                    Messages.Answer(mrNo);
                    form->close();
                    return;
                }
                form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
                Settle();
                EXPECT_TRUE(form->SaveOptions().IsEmpty());
                EXPECT_EQ(SaidTexts(), ASaid);
                Messages.Clear();
                Messages.Answer(mrNo);
                EXPECT_TRUE(form->close());
            }
            EXPECT_EQ(AGrid.OnDisk(), expected);
            std::unique_ptr<TFormMain> form = Start();
            EXPECT_EQ(AGrid.Stored(*form), expected) << "after the restart";
            Messages.Answer(mrNo);
            EXPECT_TRUE(form->close());
        }
    }
    // The cells ACol of the rows AKeys of the saved table ATable, as plain amounts.
    QStringList SavedAmounts(const QString& ATable, const QString& ACol, const QStringList& AKeys) {
        QStringList amounts;
        for (const QString& key : AKeys) {
            amounts << SavedAmount(ATable, key, ACol).ToPlainString(2);
        }
        return amounts;
    }
    // Every grid of the table, as one row each.
    std::vector<TAmountGrid> Grids();
    // The row of Grids() named AName.
    TAmountGrid Grid(const char* AName) {
        const std::vector<TAmountGrid> grids = Grids();
        const auto row = std::find_if(grids.begin(), grids.end(), [AName](const TAmountGrid& AGrid) {
            return std::string(AName) == AGrid.Name;
        });
        EXPECT_NE(row, grids.end()) << AName;
        return row == grids.end() ? TAmountGrid{} : *row;
    }
    // A demo installation of its own in ARoot, the one the program is started on.
    void FreshDemo(const QTemporaryDir& ARoot) {
        ASSERT_TRUE(Install.Make(ARoot.path()));
        Database = Install.Database;
        MainData = Database + QStringLiteral("/VME Residentie Zonneweg/20250101-20251231/"
                                             "DB_MainData_2025010120251231.xlsx");
    }
    // The sale whose provision is typed in, as the sales history shows it first.
    int FSaleLot = 0;
    // The owners whose private parts of F20250003 are typed in.
    QStringList FPrivaat;
};

std::vector<TAmountGrid> TypedAmountsOnDemo::Grids() {
    const auto ownerSplit = [this](const char* ACommand,
                                   std::function<QToolButton*(TFormBaseParent*)> AButton, bool ANegative) {
        return [=, this](TFormMain& AForm, TLeaveCell ALeave) {
            TFormBaseParent* docked = Open<TFormBaseParent>(AForm, ACommand);
            EXPECT_NE(docked, nullptr);
            if (!docked) return QStringList();
            // A new call comes after every call of the year is settled or cleared.
            if (auto* calls = qobject_cast<TFormOpvraging*>(docked)) {
                Messages.Answer(mrYes);
                QTest::mouseClick(calls->spdbtnClearAll, Qt::LeftButton);
                Messages.Clear();
            }
            bool confirmed = false;
            Currency typed;
            AForm.RunDialog = SplitOnE002(QStringLiteral("1500"), ALeave, typed, confirmed);
            QTest::mouseClick(AButton(docked), Qt::LeftButton);
            EXPECT_TRUE(confirmed);
            return Plain({ANegative ? -typed : typed});
        };
    };
    const QString e2 = QStringLiteral("E002");
    return {
        {"NieuweOpvraging",
         ownerSplit(
             "Opvraging1Click",
             [](TFormBaseParent* AForm) { return static_cast<TFormOpvraging*>(AForm)->spdbtnNewOpvraging; },
             true),
         [=](TFormMain& AForm) { return Plain({AForm.Eigenaars().Owner(e2)->Opvraging().Opvraging()}); },
         [=, this] {
             return SavedAmounts(QStringLiteral("tbl_Opvraging"), QStringLiteral("Opvraging"), {e2});
         }},
        {"GarantiefondsInstellen",
         ownerSplit(
             "mnuGarantiefondsClick", [](TFormBaseParent* AForm) { return AForm->spdbtn_AddLine; }, false),
         [=](TFormMain& AForm) { return Plain({AForm.Eigenaars().Owner(e2)->GarantieFonds()}); },
         [=, this] {
             return SavedAmounts(QStringLiteral("tbl_Opvraging"), QStringLiteral("Garantiefonds"), {e2});
         }},
        {"FactuurVerdeling",
         [this](TFormMain& AForm, TLeaveCell ALeave) {
             TFormFacturen* list = OpenF20250003(AForm);
             if (!list) return QStringList();
             Currency typed;
             list->RunVerdelingDialog = [&](TFormFactuurVerdeling& ASplit) {
                 ASplit.show();
                 EXPECT_TRUE(QTest::qWaitForWindowActive(&ASplit));
                 TStringGrid* grid = ASplit.StringGridKlassen;
                 typed = ASplit.Model().Klassen()[0].Bedrag + Euros(100);
                 TypeAndLeave(grid, grid->ColCount() - 1, 1, BedragToEditStr(typed), ALeave,
                              grid->ColCount() - 1, 2);
                 // A hundred more than the invoice: stored on the user's word.
                 Messages.Answer(mrYes);
                 QTest::mouseClick(ASplit.BitBtnBekrachtigen, Qt::LeftButton);
                 Messages.Clear();
                 return ASplit.result() == QDialog::Accepted ? mrOk : mrCancel;
             };
             QTest::mouseClick(list->btnVerdeling, Qt::LeftButton);
             return Plain({typed});
         },
         [](TFormMain& AForm) {
             return Plain({AForm.Facturen().Invoice(QStringLiteral("F20250003"))->KostVerdeling()[0]});
         },
         [this] {
             return SavedAmounts(QStringLiteral("tbl_Facturen"), QStringLiteral("Algemeen"),
                                 {QStringLiteral("F20250003")});
         }},
        {"KavelSleutels",
         [this](TFormMain& AForm, TLeaveCell ALeave) {
             auto* lots = Open<TFormBaseParent>(AForm, "Kavels1Click");
             EXPECT_NE(lots, nullptr);
             if (!lots) return QStringList();
             TStringGrid* grid = lots->StringGrid;
             const int row = RowWith(grid, 1, QStringLiteral("A001"));
             EXPECT_GT(row, 0);
             TypeAndLeave(grid, 3, row, QStringLiteral("123"), ALeave, 3, row + 1);
             EXPECT_TRUE(Settled(lots));
             return Plain({Currency::FromInt(123)});
         },
         [](TFormMain& AForm) {
             return Plain({Currency::FromInt(
                 static_cast<int>(AForm.Kavels().Kavel(QStringLiteral("A001"))->KostSleutel(0)))});
         },
         [this] {
             return SavedAmounts(QStringLiteral("tbl_Kavels"), QStringLiteral("Algemeen"),
                                 {QStringLiteral("A001")});
         }},
        {"FactuurPrivaat",
         [this](TFormMain& AForm, TLeaveCell ALeave) {
             TFormFacturen* list = OpenF20250003(AForm);
             if (!list) return QStringList();
             QStringList typed;
             list->RunVerdelingDialog = [&](TFormFactuurVerdeling& ASplit) {
                 ASplit.show();
                 EXPECT_TRUE(QTest::qWaitForWindowActive(&ASplit));
                 const auto& rows = ASplit.Model().Privaat();
                 EXPECT_EQ(rows.size(), 2u) << "F20250003 has two owners' private parts";
                 if (rows.size() != 2) return mrCancel;
                 // The first owner's part as typed, the second's taking the difference: the
                 // split still adds up to the invoice.
                 const Currency first = StrToBedrag(TypedAmounts(ALeave)[0]);
                 const Currency second = rows[0].Bedrag + rows[1].Bedrag - first;
                 FPrivaat = {rows[0].ID, rows[1].ID};
                 TStringGrid* grid = ASplit.StringGridPrivaat;
                 const int col = grid->ColCount() - 1;
                 TypeAndLeave(grid, col, 1, BedragToEditStr(first), ALeave, col, 2);
                 TypeAndLeave(grid, col, 2, BedragToEditStr(second), ALeave, col, 1);
                 typed = Plain({first, second});
                 QTest::mouseClick(ASplit.BitBtnBekrachtigen, Qt::LeftButton);
                 return ASplit.result() == QDialog::Accepted ? mrOk : mrCancel;
             };
             QTest::mouseClick(list->btnVerdeling, Qt::LeftButton);
             return typed;
         },
         [this](TFormMain& AForm) {
             QStringList parts;
             for (const QString& id : FPrivaat) {
                 const TPrivateKostVerdeling& own =
                     AForm.Facturen().Invoice(QStringLiteral("F20250003"))->PrivateKostverdeling();
                 parts << (own.contains(id) ? own.value(id).ToPlainString(2) : QStringLiteral("none"));
             }
             return parts;
         },
         [this] { return SavedPrivateParts(QStringLiteral("F20250003"), FPrivaat); }},
        {"OpeningBoekjaar",
         [this](TFormMain& AForm, TLeaveCell ALeave) {
             auto* opening = Open<TFormOpeningBoekjaar>(AForm, "mnu_OpeningBoekjaarClick");
             EXPECT_NE(opening, nullptr);
             if (!opening) return QStringList();
             const QStringList typed = TypeOwnerAmounts(opening->StringGrid, ALeave);
             QTest::mouseClick(opening->BitBtnBekrachtigen, Qt::LeftButton);
             EXPECT_TRUE(QTest::qWaitFor([&] { return AForm.CurrentForm() != opening; }, 5000));
             return typed;
         },
         [](TFormMain& AForm) {
             QStringList stored;
             for (const char* id : {"E002", "E003"}) {
                 const TBetalingsInfo* line =
                     AForm.Eigenaars().Owner(QLatin1String(id))->OverdrachtVorigBoekjaar();
                 stored << (line ? line->Bedrag().ToPlainString(2) : QStringLiteral("none"));
             }
             return stored;
         },
         [this] {
             return Plain({SavedOpening(QStringLiteral("E002")), SavedOpening(QStringLiteral("E003"))});
         }},
        {"GarantieFonds",
         [this](TFormMain& AForm, TLeaveCell ALeave) {
             auto* funds = Open<TFormBaseParent>(AForm, "mnuGarantiefondsClick");
             EXPECT_NE(funds, nullptr);
             if (!funds) return QStringList();
             return TypeOwnerAmounts(funds->StringGrid, ALeave);
         },
         [](TFormMain& AForm) {
             return Plain({AForm.Eigenaars().Owner(QStringLiteral("E002"))->GarantieFonds(),
                           AForm.Eigenaars().Owner(QStringLiteral("E003"))->GarantieFonds()});
         },
         [this] {
             return SavedAmounts(QStringLiteral("tbl_Opvraging"), QStringLiteral("Garantiefonds"),
                                 {"E002", "E003"});
         }},
        {"ProvisieBedragen",
         [this](TFormMain& AForm, TLeaveCell ALeave) {
             auto* sales = Open<TFormVerkoopHistoriek>(AForm, "HistoriekVerkoop1Click");
             EXPECT_NE(sales, nullptr);
             if (!sales || sales->GridProvisies->rowCount() == 0) return QStringList();
             FSaleLot = sales->SelectedLotNr();
             // A provision and the lot's share of it, one paid back (negative) among them.
             const QStringList typed = ALeave == TLeaveCell::Return ? QStringList{"1234,05", "0,03"}
                                       : ALeave == TLeaveCell::Tab  ? QStringList{"-0,05", "-0,01"}
                                                                    : QStringList{"-1234,02", "-0,04"};
             QTableWidget* grid = sales->GridProvisies;
             TypeAndLeave(grid, 2, 0, typed[0], ALeave, 1, 0);
             TypeAndLeave(grid, 3, 0, typed[1], ALeave, 1, 0);
             return PlainTyped(typed);
         },
         [this](TFormMain& AForm) {
             const TVerkoopDetail* d = ProvisionLine(AForm);
             return d ? Plain({d->Bedrag(), d->AandeelLot()}) : QStringList();
         },
         [this] {
             return SavedProvision(FSaleLot, {"Bedrag", "AandeelLot"});
         }},
        {"ProvisiePeriode",
         [this](TFormMain& AForm, TLeaveCell ALeave) {
             auto* sales = Open<TFormVerkoopHistoriek>(AForm, "HistoriekVerkoop1Click");
             EXPECT_NE(sales, nullptr);
             if (!sales || sales->GridProvisies->rowCount() == 0) return QStringList();
             FSaleLot = sales->SelectedLotNr();
             const std::pair<QString, QString> typed =
                 ALeave == TLeaveCell::Return
                     ? std::pair{QStringLiteral("3/2/2025"), QStringLiteral("28/2/2025")}
                 : ALeave == TLeaveCell::Tab
                     ? std::pair{QStringLiteral("2/1/2025"), QStringLiteral("30/12/2025")}
                     : std::pair{QStringLiteral("15/03/2025"), QStringLiteral("1/4/2025")};
             QTableWidget* grid = sales->GridProvisies;
             TypeAndLeave(grid, 5, 0, typed.first, ALeave, 1, 0);
             TypeAndLeave(grid, 6, 0, typed.second, ALeave, 1, 0);
             QStringList dates;
             for (const QString& t : {typed.first, typed.second}) {
                 dates << QDate::fromString(t, QStringLiteral("d/M/yyyy")).toString(Qt::ISODate);
             }
             return dates;
         },
         [this](TFormMain& AForm) {
             const TVerkoopDetail* d = ProvisionLine(AForm);
             return d ? QStringList{ToQDate(d->DateVan()).toString(Qt::ISODate),
                                    ToQDate(d->DateTEM()).toString(Qt::ISODate)}
                      : QStringList();
         },
         [this] {
             return SavedProvision(FSaleLot, {"Van", "TEM"});
         }},
    };
}
} // namespace

TEST_P(TypedAmountsOnDemo, EveryGridKeepsTheAmountTypedHoweverTheCellIsLeft) {
    const TAmountGrid grid = Grid(GetParam());
    ASSERT_TRUE(grid.Type);
    EachLeave(grid, grid.Name, {}, grid.Type);
}

// One test per grid, so that the grids' restarts spread over the test program's parts.
INSTANTIATE_TEST_SUITE_P(EachGrid, TypedAmountsOnDemo,
                         ::testing::Values("NieuweOpvraging", "GarantiefondsInstellen", "FactuurVerdeling",
                                           "FactuurPrivaat", "KavelSleutels", "OpeningBoekjaar",
                                           "GarantieFonds", "ProvisieBedragen", "ProvisiePeriode"),
                         [](const ::testing::TestParamInfo<const char*>& AInfo) {
                             return std::string(AInfo.param);
                         });

namespace {
// What a form refuses to take from its grid: the row of the grids' table whose registers
// and workbook show it, the form opened as the user opens it, the typing it refuses with
// the user's way out after it, and what it says meanwhile.
struct TRefusal {
    const char* Name;
    const char* Grid;
    std::function<void(TFormMain&)> Open;
    std::function<void(TFormMain&, TLeaveCell)> Refuse;
    QStringList Said;
};

class RefusedTypingOnDemo : public TypedAmountsOnDemo {
protected:
    std::vector<TRefusal> Refusals();
    // Texts typed into the cells (column, text) of the docked sales history's first
    // provision line, each refused: the cell shows again what it showed.
    static void RefuseInProvision(TFormMain& AForm, TLeaveCell ALeave,
                                  const std::vector<std::pair<int, QString>>& ACells) {
        auto* sales = qobject_cast<TFormVerkoopHistoriek*>(AForm.CurrentForm());
        ASSERT_NE(sales, nullptr);
        QTableWidget* grid = sales->GridProvisies;
        for (const auto& [col, text] : ACells) {
            const QString shown = grid->item(0, col)->text();
            TypeAndLeave(grid, col, 0, text, ALeave, 1, 0);
            EXPECT_EQ(grid->item(0, col)->text(), shown) << text.toStdString();
        }
    }
};

std::vector<TRefusal> RefusedTypingOnDemo::Refusals() {
    const QString invalidDate = QStringLiteral("Ongeldige Datum");
    const auto openSales = [this](TFormMain& AForm) {
        auto* sales = Open<TFormVerkoopHistoriek>(AForm, "HistoriekVerkoop1Click");
        ASSERT_NE(sales, nullptr);
        ASSERT_GT(sales->GridProvisies->rowCount(), 0);
        FSaleLot = sales->SelectedLotNr();
    };
    return {
        {"OpeningAnnuleren",
         "OpeningBoekjaar",
         [this](TFormMain& AForm) {
             EXPECT_NE(Open<TFormOpeningBoekjaar>(AForm, "mnu_OpeningBoekjaarClick"), nullptr);
         },
         [](TFormMain& AForm, TLeaveCell ALeave) {
             auto* opening = qobject_cast<TFormOpeningBoekjaar*>(AForm.CurrentForm());
             ASSERT_NE(opening, nullptr);
             TypeOwnerAmounts(opening->StringGrid, ALeave);
             QTest::mouseClick(opening->BitBtnAnnuleren, Qt::LeftButton);
             EXPECT_TRUE(QTest::qWaitFor([&] { return AForm.CurrentForm() != opening; }, 5000));
         },
         {}},
        {"ProvisieOngeldigeDatum",
         "ProvisiePeriode",
         openSales,
         [](TFormMain& AForm, TLeaveCell ALeave) {
             RefuseInProvision(AForm, ALeave,
                               {{5, QStringLiteral("31/2/2025")}, {6, QStringLiteral("29/2/2025")}});
         },
         {invalidDate, invalidDate}},
        {"ProvisieGeenBedrag",
         "ProvisieBedragen",
         openSales,
         [](TFormMain& AForm, TLeaveCell ALeave) {
             RefuseInProvision(AForm, ALeave, {{2, QStringLiteral("12a")}, {3, QStringLiteral("1,2,3")}});
         },
         {QStringLiteral("Ongeldig Bedrag"), QStringLiteral("Ongeldig Bedrag")}},
        {"VerdelingNietSluitend",
         "GarantiefondsInstellen",
         [this](TFormMain& AForm) {
             EXPECT_NE(Open<TFormBaseParent>(AForm, "mnuGarantiefondsClick"), nullptr);
         },
         [](TFormMain& AForm, TLeaveCell ALeave) {
             auto* funds = qobject_cast<TFormBaseParent*>(AForm.CurrentForm());
             ASSERT_NE(funds, nullptr);
             bool refused = false;
             AForm.RunDialog = [&](QDialog& ADialog) {
                 auto* split = qobject_cast<TFormVerdeling*>(&ADialog);
                 if (!split) {
                     ADD_FAILURE() << "no owner split";
                     return int(QDialog::Rejected);
                 }
                 split->show();
                 EXPECT_TRUE(QTest::qWaitForWindowActive(split));
                 QTest::mouseClick(split->edBedrag, Qt::LeftButton);
                 split->edBedrag->selectAll();
                 QTest::keyClicks(split->edBedrag, QStringLiteral("1500"));
                 const int e2 = OwnerRow(*split, QStringLiteral("E002"));
                 const int other = OwnerRow(*split, QStringLiteral("E001"));
                 ClickCell(split->StringGrid, TFormVerdeling::cColEigenaar, e2);
                 // E002's share a cent higher, no other share lower: the rows no longer add up.
                 TypeAndLeave(split->StringGrid, TFormVerdeling::cColBedrag, e2,
                              BedragToEditStr(split->getVerdeling(e2) + Currency::FromCents(1)), ALeave,
                              TFormVerdeling::cColBedrag, other);
                 refused = !split->BitBtnBekrachtigen->isEnabled();
                 QTest::mouseClick(split->BitBtnBekrachtigen, Qt::LeftButton);
                 refused = refused && split->isVisible();
                 QTest::mouseClick(split->BitBtnAnnuleren, Qt::LeftButton);
                 if (split->isVisible()) {
                     split->reject();
                 }
                 return split->result();
             };
             QTest::mouseClick(funds->spdbtn_AddLine, Qt::LeftButton);
             EXPECT_TRUE(refused) << "\"Bekrachtigen\" took a split that does not add up";
         },
         {}},
        {"FactuurVerdelingNee",
         "FactuurVerdeling",
         [this](TFormMain& AForm) { EXPECT_NE(OpenF20250003(AForm), nullptr); },
         [this](TFormMain& AForm, TLeaveCell ALeave) {
             auto* list = qobject_cast<TFormFacturen*>(AForm.CurrentForm());
             ASSERT_NE(list, nullptr);
             bool refused = false;
             list->RunVerdelingDialog = [&](TFormFactuurVerdeling& ASplit) {
                 ASplit.show();
                 EXPECT_TRUE(QTest::qWaitForWindowActive(&ASplit));
                 TStringGrid* grid = ASplit.StringGridKlassen;
                 TypeAndLeave(grid, grid->ColCount() - 1, 1,
                              BedragToEditStr(ASplit.Model().Klassen()[0].Bedrag - Currency::FromCents(1)),
                              ALeave, grid->ColCount() - 1, 2);
                 // A cent less than the invoice, not stored on the user's "Nee".
                 Messages.Answer(mrNo);
                 QTest::mouseClick(ASplit.BitBtnBekrachtigen, Qt::LeftButton);
                 refused = ASplit.isVisible();
                 QTest::mouseClick(ASplit.BitBtnAnnuleren, Qt::LeftButton);
                 return ASplit.result() == QDialog::Accepted ? mrOk : mrCancel;
             };
             QTest::mouseClick(list->btnVerdeling, Qt::LeftButton);
             EXPECT_TRUE(refused) << "the split was closed on \"Nee\"";
         },
         {QStringLiteral("Het Factuurbedrag is niet volledig verdeeld.\rToch bewaren?")}},
    };
}
} // namespace

// Typing a form refuses, however the cell is left, and the user's way out after it leave the
// registers as they were, nothing to save; Save All and a restart find the workbook so too.
TEST_P(RefusedTypingOnDemo, WhatAFormRefusesLeavesTheRegistersAndTheWorkbookAsTheyWere) {
    const std::vector<TRefusal> refusals = Refusals();
    const auto refusal = std::find_if(refusals.begin(), refusals.end(), [](const TRefusal& ARefusal) {
        return GetParam() == std::string(ARefusal.Name);
    });
    ASSERT_NE(refusal, refusals.end()) << GetParam();
    const TAmountGrid grid = Grid(refusal->Grid);
    ASSERT_TRUE(grid.Stored);
    // A cell still open when Save All is chosen is refused then.
    EachLeave(grid, refusal->Name, refusal->Said, [&](TFormMain& AForm, TLeaveCell ALeave) {
        refusal->Open(AForm);
        const QStringList before = grid.Stored(AForm);
        EXPECT_FALSE(before.isEmpty());
        refusal->Refuse(AForm, ALeave);
        Settle();
        EXPECT_EQ(grid.Stored(AForm), before);
        EXPECT_TRUE(AForm.SaveOptions().IsEmpty());
        return before;
    });
}

INSTANTIATE_TEST_SUITE_P(EachRefusal, RefusedTypingOnDemo,
                         ::testing::Values("OpeningAnnuleren", "ProvisieOngeldigeDatum", "ProvisieGeenBedrag",
                                           "VerdelingNietSluitend", "FactuurVerdelingNee"),
                         [](const ::testing::TestParamInfo<const char*>& AInfo) {
                             return std::string(AInfo.param);
                         });
