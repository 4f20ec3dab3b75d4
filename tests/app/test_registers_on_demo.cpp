#include "FormSettled.h"
#include "Form_KavelKost.h"
#include "Form_Kavels.h"
#include "Form_KostKlassen.h"
#include "Form_Kostcategorie.h"
#include "Form_Rubrieken.h"
#include "ModalWindow.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "UnitMain.h"
#include "Unit_DateField.h"
#include "Unit_Eigenaars.h"
#include "Unit_Excel.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KavelsRows.h"
#include "Unit_KostKlassen.h"
#include "Unit_KostScreens.h"
#include "Unit_StringGrid.h"
#include <QDateEdit>

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>

namespace {
// The building's registers changed through their forms in the real main window on the
// demo association, saved with the program's own save, and found again after the
// program was closed and started anew - in the registers and in the saved workbook.
class RegistersOnDemo : public ProgramOnDemo {
protected:
    static QStringList Header(const QJsonObject& ATables, const char* ATable) {
        QStringList names;
        for (const QJsonValue& v :
             ATables.value(QLatin1String(ATable)).toObject().value("header").toArray()) {
            names << v.toString();
        }
        return names;
    }
    // The program's own save, no message asked, and the program closed.
    // Keys as the agent types them, into the grid's editor while one is open.
    static void Keys(TStringGrid* AGrid, const QString& AText, int AKey = 0) {
        QWidget* target = GridKeyTarget(AGrid);
        if (!AText.isEmpty()) {
            QTest::keyClicks(target, AText);
        }
        if (AKey) {
            QTest::keyClick(target, static_cast<Qt::Key>(AKey));
        }
        EXPECT_TRUE(Settled(FormOf(AGrid)));
    }
    static QStringList ClassNames(const TFormMain& AForm) {
        QStringList names;
        for (int i = 0; i < AForm.KostKlassen().Count(); ++i) {
            names << AForm.KostKlassen().Strings(i);
        }
        return names;
    }
};
} // namespace

TEST_F(RegistersOnDemo, ClassesMovedAndALotChangedStayChangedAfterARestart) {
    MakeDemo();
    std::vector<uint32_t> keysBefore;
    std::vector<Currency> amountsBefore;
    QString lotID;
    {
        std::unique_ptr<TFormMain> form = Start();
        ASSERT_EQ(ClassNames(*form),
                  (QStringList{"Algemeen", "Lift", "Verwarming", "Tuin & Gevel", "Privé"}));
        const TKavel* lot = form->Kavels().KavelIndex(1);
        lotID = lot->KavelID();
        keysBefore = lot->KostSleutels();
        amountsBefore = form->Facturen().Factuur(0)->KostVerdeling();

        // VerdeelSleutels: "Verwarming" goes above "Lift"; the program's own save.
        TFormKostKlassen* klassen = Open<TFormKostKlassen>(*form, "KostKlasse1Click");
        ASSERT_NE(klassen, nullptr);
        ASSERT_TRUE(klassen->StringGrid->SetCurrentCell(1, 4));
        klassen->spdBtnUp->click();
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        EXPECT_TRUE(DockedSettled(*form));
        EXPECT_EQ(ClassNames(*form),
                  (QStringList{"Algemeen", "Verwarming", "Lift", "Tuin & Gevel", "Privé"}));
        // Closing the form applies it once more: nothing moves again.
        form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
        EXPECT_TRUE(DockedSettled(*form));
        EXPECT_EQ(ClassNames(*form),
                  (QStringList{"Algemeen", "Verwarming", "Lift", "Tuin & Gevel", "Privé"}));

        // Kavels: the lot's general key typed anew.
        TFormKavels* kavels = Open<TFormKavels>(*form, "Kavels1Click");
        ASSERT_NE(kavels, nullptr);
        TStringGrid* grid = kavels->StringGrid;
        ASSERT_TRUE(grid->SetCurrentCell(1, 3));
        ASSERT_EQ(grid->Cells(1, 3), lotID);
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_TRUE(Settled(kavels));
        ASSERT_TRUE(kavels->StringGridInEditMode());
        ASSERT_TRUE(grid->SetCurrentCell(3, 3));
        EXPECT_TRUE(Settled(kavels));
        Keys(grid, QStringLiteral("777"), Qt::Key_Return);
        EXPECT_EQ(form->Kavels().Kavel(lotID)->KostSleutel(0), 777u);
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(ClassNames(*form), (QStringList{"Algemeen", "Verwarming", "Lift", "Tuin & Gevel", "Privé"}));
    const TKavel* lot = form->Kavels().Kavel(lotID);
    ASSERT_NE(lot, nullptr);
    EXPECT_EQ(lot->KostSleutels(), (std::vector<uint32_t>{777, keysBefore[2], keysBefore[1], keysBefore[3]}));
    EXPECT_EQ(
        form->Facturen().Factuur(0)->KostVerdeling(),
        (std::vector<Currency>{amountsBefore[0], amountsBefore[2], amountsBefore[1], amountsBefore[3]}));
    const QJsonObject tables = SavedTables();
    const QStringList lotColumns = Header(tables, "tbl_Kavels");
    EXPECT_EQ(lotColumns.mid(lotColumns.indexOf(QStringLiteral("Algemeen"))),
              (QStringList{"Algemeen", "Verwarming", "Lift", "Tuin & Gevel"}));
    const QStringList invoiceColumns = Header(tables, "tbl_Facturen");
    const int algemeen = invoiceColumns.indexOf(QStringLiteral("Algemeen"));
    ASSERT_GE(algemeen, 0);
    EXPECT_EQ(invoiceColumns.mid(algemeen, 5),
              (QStringList{"Algemeen", "Verwarming", "Lift", "Tuin & Gevel", "Privé"}));

    // The invoice sheet's class totals still compute: LibreOffice's recalculation equals
    // the engine's and the invoices' own amounts.
    {
        QTemporaryDir dir;
        const QString plain = dir.filePath(QStringLiteral("DB_MainData.xlsx"));
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(MainData, DefaultDataWorkbookPassword(), true);
        book.SaveCopyAsUnprotected(plain);
        book.Calculate();
        const Worksheet sheet = book.Worksheets(QStringLiteral("Facturen"));
        int q = 1;
        while (q < 60 && sheet.Cells(3, q).Value().ToString() != QStringLiteral("Algemeen")) {
            ++q;
        }
        ASSERT_LT(q, 60);
        QTemporaryDir profile;
        const TProcessResult office =
            RunPeer(QStringLiteral("LibreOffice"), QStringLiteral("soffice"),
                    {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                     QStringLiteral(
                         "csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false,-1"),
                     QStringLiteral("--outdir"), dir.path(), plain},
                    {.TimeoutMs = 180000});
        ASSERT_TRUE(PeerSucceeded(office));
        QFile csv(dir.filePath(QStringLiteral("DB_MainData-Facturen.csv")));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << office.Out.toStdString() << office.Err.toStdString();
        const QStringList row2 =
            QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n')).value(1).split(QLatin1Char(','));
        bool someAmount = false;
        for (int i = 1; i <= 3; ++i) {
            Currency expected;
            for (int f = 0; f < form->Facturen().Count(); ++f) {
                expected += form->Facturen().Factuur(f)->KostVerdeling()[size_t(i)];
            }
            const double engine = sheet.Cells(2, q + i).Value().ToDouble();
            const double office = QString(row2.value(q + i - 1)).remove(QLatin1Char('"')).toDouble();
            EXPECT_NEAR(engine, expected.ToDouble(), 0.00005) << i;
            EXPECT_NEAR(office, engine, 0.00005) << i;
            someAmount = someAmount || !expected.IsZero();
        }
        EXPECT_TRUE(someAmount);
        book.Close();
    }

    // The cost per lot: every lot's lines add up to its cost, all lots to the total.
    TFormKavelKost* kost = Open<TFormKavelKost>(*form, "KostperKavel1Click");
    ASSERT_NE(kost, nullptr);
    Currency total;
    for (int i = 0; i < form->Kavels().Count(); ++i) {
        const TKavel& k = *form->Kavels().KavelIndex(i);
        Currency lines;
        for (int l = 0; l < k.KostList().Count(); ++l) {
            lines += k.KostList().Objects(l)->KavelKost();
        }
        EXPECT_EQ(lines, k.ActualCost());
        total += k.ActualCost();
        // With the lines a seller bears, the lot carries its share of every invoice.
        Currency share;
        for (int f = 0; f < form->Facturen().Count(); ++f) {
            share += k.CalculateAandeel(*form->Facturen().Factuur(f));
        }
        for (int l = 0; l < k.VerkoopKostList().Count(); ++l) {
            lines += k.VerkoopKostList().Objects(l)->KavelKost();
        }
        EXPECT_EQ(lines, share) << k.KavelID().toStdString();
    }
    EXPECT_FALSE(total.IsZero());
    // The box under the lots is the sum of their cells as shown.
    Currency shownLots;
    for (int r = 1; r < kost->StringGrid->RowCount(); ++r) {
        shownLots += StrToBedrag(kost->StringGrid->Cells(4, r));
    }
    EXPECT_EQ(kost->edTotalKavels->text(), BedragToCurrStr(shownLots));
    EXPECT_LT(std::llabs((shownLots - total).Units()), 100 * form->Kavels().Count());
    EXPECT_TRUE(Messages.Requests().isEmpty());
    EXPECT_TRUE(form->close());
}

// "Kost per Kavel" on the demo, every lot chosen with the mouse in turn: the lines on the
// right add up, as shown, to the total under them, which is the lot's cost on the left, and
// the lots' cells add up to the total under them. Before the cents rule decided which line
// carries the rounding, A006's lines made 145,03 over a box of 145,01. The same after a
// save and a restart.
TEST_F(RegistersOnDemo, EveryLotsLinesAddUpToTheTotalShownUnderThem) {
    MakeDemo();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "as built" : "after a save and a restart");
        std::unique_ptr<TFormMain> form = Start();
        TFormKavelKost* kost = Open<TFormKavelKost>(*form, "KostperKavel1Click");
        ASSERT_NE(kost, nullptr);
        TStringGrid* lots = kost->StringGrid;
        Currency lotsShown;
        int withLines = 0;
        for (int r = 1; r < lots->RowCount(); ++r) {
            SCOPED_TRACE(lots->Cells(0, r).toStdString());
            QTest::mouseClick(lots->viewport(), Qt::LeftButton, {}, GridCellAt(lots, 1, r));
            ASSERT_TRUE(Settled(kost));
            ASSERT_EQ(lots->Row(), r);
            const TStringGrid* lines = kost->StringGridOverzicht;
            Currency shown;
            for (int l = 1; l < lines->RowCount(); ++l) {
                shown += StrToBedrag(lines->Cells(8, l));
            }
            withLines += lines->RowCount() > 2;
            EXPECT_EQ(kost->edTotalFacturen->text(), BedragToCurrStr(shown));
            EXPECT_EQ(lots->Cells(4, r), kost->edTotalFacturen->text());
            const TKavel* kavel = form->Kavels().Kavel(lots->Cells(0, r));
            ASSERT_NE(kavel, nullptr);
            EXPECT_EQ(shown, RoundCurrencyHalfAway(kavel->ActualCost(), 2));
            lotsShown += StrToBedrag(lots->Cells(4, r));
        }
        EXPECT_GT(withLines, 2);
        EXPECT_EQ(kost->edTotalKavels->text(), BedragToCurrStr(lotsShown));
        Messages.Clear();
        if (run == 0) {
            form->SetSaveOptions(TSaveOptions{soKavels, soFacturen});
            SaveAndClose(std::move(form));
        } else {
            Messages.Answer(mrNo);
            EXPECT_TRUE(form->close());
        }
    }
}

// Each form of the building as the agent sees it on the demo association. With
// MERVALO_SCREENSHOT_DIR set the pictures are saved there, to be looked at by eye.
TEST_F(RegistersOnDemo, FormsAsTheAgentSeesThem) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    const QString dir = qEnvironmentVariable("MERVALO_SCREENSHOT_DIR");
    auto shoot = [&](QWidget* AWidget, const char* AName) {
        QTest::qWait(80);
        const QPixmap shot = AWidget->grab();
        EXPECT_FALSE(shot.isNull());
        if (!dir.isEmpty()) {
            EXPECT_TRUE(
                shot.save(dir + QStringLiteral("/reg2-") + QLatin1String(AName) + QStringLiteral(".png")));
        }
    };
    TFormKavels* kavels = Open<TFormKavels>(*form, "Kavels1Click");
    ASSERT_NE(kavels, nullptr);
    EXPECT_EQ(kavels->StringGrid->RowCount(), form->Kavels().Count() + 2);
    ASSERT_TRUE(kavels->StringGrid->SetCurrentCell(1, 3));
    QTest::keyClick(kavels->StringGrid, Qt::Key_Return);
    shoot(form.get(), "kavels");
    kavels->RunCategorieDialog = [&](TFormKostCategorie& ADialog) {
        ADialog.show();
        ADialog.ListBox->setCurrentRow(3);
        shoot(&ADialog, "kostcategorie");
        return false;
    };
    kavels->SpeedButton1Click();
    // The pickers of the type and owner columns, shot and left again.
    for (QToolButton* button : {kavels->SpdBtnRubriek, kavels->SpdBtnEigenaar}) {
        EXPECT_TRUE(button->isVisible());
        const char* name = button == kavels->SpdBtnRubriek ? "kavels-typepicker" : "kavels-eigenaarpicker";
        AnswerModal([&] { button->click(); },
                    [&, name](QWidget* picker) {
                        shoot(picker, name);
                        QTest::keyClick(picker, Qt::Key_Escape);
                    });
    }
    // The purchase-date picker over its cell.
    ASSERT_TRUE(kavels->StringGrid->SetCurrentCell(kavels->StringGrid->ColCount() - 1, 3));
    EXPECT_TRUE(QTest::qWaitFor([kavels] { return kavels->DateTimePicker->isVisible(); }, 5000));
    EXPECT_TRUE(kavels->DateTimePicker->isVisible());
    shoot(form.get(), "kavels-datepicker");
    QTest::keyClick(kavels->DateTimePicker, Qt::Key_Escape);

    TFormKostKlassen* klassen = Open<TFormKostKlassen>(*form, "KostKlasse1Click");
    ASSERT_NE(klassen, nullptr);
    EXPECT_EQ(klassen->StringGrid->RowCount(), form->KostKlassen().Count() + 1);
    shoot(form.get(), "kostklassen");
    TFormRubrieken* rubrieken = Open<TFormRubrieken>(*form, "Rubrieken1Click");
    ASSERT_NE(rubrieken, nullptr);
    shoot(form.get(), "rubrieken");
    TFormKavelKost* kost = Open<TFormKavelKost>(*form, "KostperKavel1Click");
    ASSERT_NE(kost, nullptr);
    ASSERT_TRUE(kost->StringGrid->SetCurrentCell(0, 6)); // A006: its owner bears the year's costs
    shoot(form.get(), "kavelkost");
    EXPECT_GT(kost->StringGridOverzicht->RowCount(), 2);
    for (const TMessageRequest& r : Messages.Requests()) {
        ADD_FAILURE() << r.Caption.toStdString() << ": " << r.Text.toStdString();
    }
    Messages.Answer(mrNo);
    form->close();
}

TEST_F(RegistersOnDemo, ARenamedClassANewOneAndARenamedTypeAfterARestart) {
    MakeDemo();
    std::vector<uint32_t> keysBefore;
    QString lotID;
    {
        std::unique_ptr<TFormMain> form = Start();
        const TKavel* lot = form->Kavels().KavelIndex(2);
        lotID = lot->KavelID();
        keysBefore = lot->KostSleutels();
        ASSERT_EQ(lot->Rubriek(), QStringLiteral("Kelder"));

        // VerdeelSleutels: "Tuin & Gevel" becomes "Gevel", a class "Dak" is added.
        TFormKostKlassen* klassen = Open<TFormKostKlassen>(*form, "KostKlasse1Click");
        ASSERT_NE(klassen, nullptr);
        TStringGrid* grid = klassen->StringGrid;
        ASSERT_TRUE(grid->SetCurrentCell(1, 5));
        Keys(grid, {}, Qt::Key_Return);
        ASSERT_TRUE(klassen->StringGridInEditMode());
        Keys(grid, QStringLiteral("Gevel"), Qt::Key_Return);
        ASSERT_FALSE(klassen->StringGridInEditMode());
        klassen->spdbtn_AddLine->click();
        EXPECT_TRUE(Settled(klassen));
        Keys(grid, QStringLiteral("Dak"), Qt::Key_Return);
        EXPECT_EQ(grid->Cells(1, 6), QStringLiteral("Dak"));

        // KavelType: "Kelder" becomes "Berging", in every lot of that type.
        TFormRubrieken* types = Open<TFormRubrieken>(*form, "Rubrieken1Click");
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(ClassNames(*form),
                  (QStringList{"Algemeen", "Lift", "Verwarming", "Gevel", "Dak", "Privé"}));
        grid = types->StringGrid;
        ASSERT_EQ(grid->Cells(1, 4), QStringLiteral("Kelder"));
        ASSERT_TRUE(grid->SetCurrentCell(1, 4));
        Keys(grid, {}, Qt::Key_Return);
        Keys(grid, QStringLiteral("Berging"), Qt::Key_Return);
        SaveAndClose(std::move(form));
    }

    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(ClassNames(*form), (QStringList{"Algemeen", "Lift", "Verwarming", "Gevel", "Dak", "Privé"}));
    const TKavel* lot = form->Kavels().Kavel(lotID);
    ASSERT_NE(lot, nullptr);
    EXPECT_EQ(lot->Rubriek(), QStringLiteral("Berging"));
    std::vector<uint32_t> expected = keysBefore;
    expected.push_back(0);
    EXPECT_EQ(lot->KostSleutels(), expected);
    const QJsonObject tables = SavedTables();
    const QStringList invoiceColumns = Header(tables, "tbl_Facturen");
    const int algemeen = invoiceColumns.indexOf(QStringLiteral("Algemeen"));
    ASSERT_GE(algemeen, 0);
    EXPECT_EQ(invoiceColumns.mid(algemeen, 6),
              (QStringList{"Algemeen", "Lift", "Verwarming", "Gevel", "Dak", "Privé"}));
    QStringList types;
    for (const QJsonValue& row : tables.value("tbl_Rubrieken").toObject().value("rows").toArray()) {
        types << row.toArray().at(1).toString();
    }
    EXPECT_TRUE(types.contains(QStringLiteral("Berging"))) << types.join(',').toStdString();
    EXPECT_FALSE(types.contains(QStringLiteral("Kelder")));
    EXPECT_TRUE(form->close());
}

namespace {
// The owners' cost figures as the overviews show them: each owner's share of the costs.
QStringList OwnerCosts(const TFormMain& AForm) {
    QStringList costs;
    for (const TKostOwnerRow& row : KostOwnerRows(AForm, false)) {
        costs << row.ID + QLatin1Char('=') + QString::number(row.Debet.Units());
    }
    return costs;
}

// The row of lot ALot in the lots grid, or -1.
int LotRow(const TStringGrid& AGrid, const QString& ALot) {
    for (int r = 1; r < AGrid.RowCount(); ++r) {
        if (AGrid.Cells(1, r) == ALot) return r;
    }
    return -1;
}

// Types AOwner as the owner of lot ALot in the docked lots grid and leaves the cell open.
// Lot ALot's row in the docked lots grid (ARow) in edit mode, its cell in column ACol
// current with the editor open on it.
void EditLotCell(TFormKavels& AKavels, const QString& ALot, int ACol, int& ARow) {
    TStringGrid* grid = AKavels.StringGrid;
    ARow = LotRow(*grid, ALot);
    ASSERT_GT(ARow, 0) << ALot.toStdString();
    ASSERT_TRUE(grid->SetCurrentCell(1, ARow));
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(Settled(&AKavels));
    ASSERT_TRUE(AKavels.StringGridInEditMode());
    ASSERT_TRUE(grid->SetCurrentCell(ACol, ARow));
    ASSERT_TRUE(Settled(&AKavels));
    ASSERT_TRUE(grid->EditorMode());
}

// Types AOwner as the owner of lot ALot in the docked lots grid and leaves the cell open.
void TypeLotOwner(TFormKavels& AKavels, const QString& ALot, const QString& AOwner) {
    int row = -1;
    EditLotCell(AKavels, ALot, KavelsGrid::cColEigenaarID, row);
    if (testing::Test::HasFatalFailure()) return;
    TStringGrid* grid = AKavels.StringGrid;
    QTest::keyClicks(grid->InplaceEditor(), AOwner);
    ASSERT_TRUE(Settled(&AKavels));
    ASSERT_EQ(grid->Cells(KavelsGrid::cColEigenaarID, row), AOwner) << "typed over the old owner";
}
} // namespace

// Keys typed ahead - Tab to the owner's cell and the new owner at once, before the window
// has caught up - replace the cell's text, as when typed after a pause. Each key is handled
// before the next one comes, nothing else in between, as keys queued on a busy machine.
TEST_F(RegistersOnDemo, AnOwnerTypedAheadIntoTheNextCellReplacesTheOldOne) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    TFormKavels* kavels = Open<TFormKavels>(*form, "Kavels1Click");
    ASSERT_NE(kavels, nullptr);
    TStringGrid* grid = kavels->StringGrid;
    int row = -1;
    EditLotCell(*kavels, QStringLiteral("A006"), KavelsGrid::cColSleutel, row);
    if (HasFatalFailure()) return;
    ASSERT_EQ(grid->Cells(KavelsGrid::cColEigenaarID, row), QStringLiteral("E006"));

    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Tab);
    ASSERT_EQ(grid->Col(), KavelsGrid::cColEigenaarID);
    ASSERT_TRUE(grid->EditorMode());
    QTest::keyClicks(grid->InplaceEditor(), QStringLiteral("E005"));
    EXPECT_EQ(grid->Cells(KavelsGrid::cColEigenaarID, row), QStringLiteral("E005"));
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    ASSERT_TRUE(Settled(kavels));
    EXPECT_FALSE(kavels->StringGridInEditMode());
    EXPECT_EQ(form->Kavels().Kavel(QStringLiteral("A006"))->EigenaarID(), QStringLiteral("E005"));
    EXPECT_EQ(grid->Cells(KavelsGrid::cColEigenaar, row),
              form->Eigenaars().Owner(QStringLiteral("E005"))->Titel());
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A command that docks a computed overview computes after the docked form's pending edit
// is applied: the first figures are the right ones, the same as on a second choice.
TEST_F(RegistersOnDemo, CostOverviewsComputeAfterTheDockedFormsPendingEdit) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_EQ(form->Kavels().Kavel(QStringLiteral("A006"))->EigenaarID(), QStringLiteral("E006"));
    form->MenuAction(QStringLiteral("KostperEigenaar1Click"))->trigger();
    EXPECT_TRUE(DockedSettled(*form));
    const QStringList withE006 = OwnerCosts(*form);
    // Lot A006 goes to E005, back to E006 and to E005 again, each time typed and left open.
    const struct {
        const char* Command;
        const char* Owner;
    } steps[] = {{"KostperEigenaar1Click", "E005"},
                 {"IndividueleKostenrekening1Click", "E006"},
                 {"Balansrekening1Click", "E005"}};
    QStringList withE005;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Command);
        TFormKavels* kavels = Open<TFormKavels>(*form, "Kavels1Click");
        ASSERT_NE(kavels, nullptr);
        TypeLotOwner(*kavels, QStringLiteral("A006"), QLatin1String(step.Owner));
        if (HasFatalFailure()) return;
        form->MenuAction(QLatin1String(step.Command))->trigger();
        EXPECT_TRUE(DockedSettled(*form));
        EXPECT_EQ(form->Kavels().Kavel(QStringLiteral("A006"))->EigenaarID(), QLatin1String(step.Owner));
        const QStringList shown = OwnerCosts(*form);
        if (QLatin1String(step.Owner) == QLatin1String("E006")) {
            EXPECT_EQ(shown, withE006);
        } else {
            EXPECT_NE(shown, withE006);
            if (withE005.isEmpty()) withE005 = shown;
            EXPECT_EQ(shown, withE005);
        }
        // Chosen again, nothing changes: the first figures were already the right ones.
        form->MenuAction(QLatin1String(step.Command))->trigger();
        EXPECT_TRUE(DockedSettled(*form));
        EXPECT_EQ(OwnerCosts(*form), shown);
    }
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// An owner no one knows, typed and Enter: the form tells so and the cell stays open,
// as on leaving the cell; the lot keeps its owner, and Escape brings the old ID back with
// its name.
TEST_F(RegistersOnDemo, EnterOnAnUnknownOwnerIsRefusedAndTheLotKeepsItsOwner) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    TFormKavels* kavels = Open<TFormKavels>(*form, "Kavels1Click");
    ASSERT_NE(kavels, nullptr);
    TypeLotOwner(*kavels, QStringLiteral("A006"), QStringLiteral("E999"));
    if (HasFatalFailure()) return;
    TStringGrid* grid = kavels->StringGrid;
    const int row = grid->Row();
    const QString name = form->Eigenaars().Owner(QStringLiteral("E006"))->Titel();
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    ASSERT_TRUE(Settled(kavels));
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("|Error: Eigenaar_ID [E999] is niet gekend!")});
    EXPECT_TRUE(kavels->StringGridInEditMode());
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(grid->Col(), KavelsGrid::cColEigenaarID);
    EXPECT_EQ(form->Kavels().Kavel(QStringLiteral("A006"))->EigenaarID(), QStringLiteral("E006"));

    // Escape here puts the cell back and leaves edit mode, nothing more asked.
    Messages.Clear();
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Escape);
    ASSERT_TRUE(Settled(kavels));
    EXPECT_EQ(grid->Cells(KavelsGrid::cColEigenaarID, row), QStringLiteral("E006"));
    EXPECT_EQ(grid->Cells(KavelsGrid::cColEigenaar, row), name);
    EXPECT_FALSE(kavels->StringGridInEditMode());
    EXPECT_TRUE(Messages.Requests().isEmpty());
    EXPECT_EQ(form->Kavels().Kavel(QStringLiteral("A006"))->EigenaarID(), QStringLiteral("E006"));
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A lot's owner picked through the owners form: the name beside the ID follows the pick,
// and Escape on the cell undoes the pick whole, the form unchanged and nothing left to
// save: Exit asks nothing.
TEST_F(RegistersOnDemo, ALotsOwnerPickedThroughTheOwnersFormShowsItsName) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    TFormKavels* kavels = Open<TFormKavels>(*form, "Kavels1Click");
    ASSERT_NE(kavels, nullptr);
    TStringGrid* grid = kavels->StringGrid;
    int row = -1;
    EditLotCell(*kavels, QStringLiteral("A006"), KavelsGrid::cColEigenaarID, row);
    if (HasFatalFailure()) return;
    const QString idBefore = grid->Cells(KavelsGrid::cColEigenaarID, row);
    const QString nameBefore = grid->Cells(KavelsGrid::cColEigenaar, row);
    ASSERT_FALSE(kavels->DataChanged());
    // The picker answered once it is there, however long it takes to come.
    bool picked = false;
    AnswerModal<TFormBaseParent>(
        [&] { QTest::keyClick(grid->InplaceEditor(), Qt::Key_Down, Qt::ControlModifier); },
        [&](TFormBaseParent* APicker) {
            TStringGrid* owners = APicker->StringGrid;
            for (int r = 1; r < owners->RowCount(); ++r) {
                if (owners->Cells(1, r) == QLatin1String("E005")) owners->SetRow(r);
            }
            picked = APicker->GetGridID() == QLatin1String("E005");
            QTest::keyClick(owners, Qt::Key_Return);
        });
    EXPECT_TRUE(Settled(kavels));
    ASSERT_TRUE(picked);
    EXPECT_EQ(grid->Cells(KavelsGrid::cColEigenaarID, row), QStringLiteral("E005"));
    EXPECT_EQ(grid->Cells(KavelsGrid::cColEigenaar, row),
              form->Eigenaars().Owner(QStringLiteral("E005"))->Titel());
    EXPECT_TRUE(kavels->DataChanged());

    QWidget* target = GridKeyTarget(grid);
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_TRUE(Settled(kavels));
    EXPECT_EQ(grid->Cells(KavelsGrid::cColEigenaarID, row), idBefore);
    EXPECT_EQ(grid->Cells(KavelsGrid::cColEigenaar, row), nameBefore);
    EXPECT_FALSE(kavels->DataChanged());
    EXPECT_TRUE(form->SaveOptions().IsEmpty());
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
}
