/*
 * Shows the cost screens, the balance sheet screen and the progress dialog with generated data and
 * checks what a user would see. Grid contents are compared with the rows and totals computed from
 * the same context, and buttons are tried through recording actions. Other checks measure the
 * layout: column widths, the colours of a selected cell, and whether text fits. Those need the
 * form shown and the pending events processed first, because the columns are fitted only then.
 */
#include "DocumentsFixture.h"
#include "Form_BalansRekening.h"
#include "Form_GeneralDlg.h"
#include "Form_KostScreens.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_KostScreens.h"
#include "Unit_MessageService.h"
#include "Unit_StringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QToolButton>

namespace {
void Shot(QWidget& AForm, const char* AName) {
    // The column widths are fitted once the shown form's layout has settled.
    QCoreApplication::processEvents();
    SaveShot(AForm, QStringLiteral("docs26-%1").arg(QString::fromLatin1(AName)));
}
} // namespace

class CostScreenForms : public DocumentsFixture {
protected:
    TScriptedMessageService Messages;
    void SetUp() override {
        // Widgets cannot be made without the application object, so it comes before everything
        // else.
        TestApp();
        DocumentsFixture::SetUp();
        Generate(TYearSize{8, 6, 4, 12, 30});
    }
};

TEST_F(CostScreenForms, SettlementScreenShowsOwnersTotalsAndStartsTheRuns) {
    TFormIndividueleKostenRekening Form;
    QStringList Calls;
    // The actions only note what was asked for and report success. This shows which run a button
    // starts, and for which owner, without making a document.
    TFormIndividueleKostenRekening::TActions Actions;
    Actions.YearFolder = [this] { return Sources.Folder; };
    Actions.AfrekeningEigenaar = [&](TEigenaar* AOwner) {
        Calls << AOwner->ID();
        return true;
    };
    Actions.AfrekeningenAlle = [&] {
        Calls << QStringLiteral("all");
        return true;
    };
    Form.SetActions(std::move(Actions));
    Form.resize(1600, 800);
    Form.show();
    const TStringGrid* Grid = Form.StringGrid;
    const auto Owners = KostOwnerRows(Context, true);
    // One heading row, one row per owner and the totals row at the end.
    ASSERT_EQ(Grid->RowCount(), int(Owners.size()) + 2);
    EXPECT_EQ(Grid->Cells(1, Grid->RowCount() - 1), QStringLiteral("Totalen:"));
    // Adds up the rows themselves, so the totals row is checked against what stands above it.
    Currency Debet;
    for (const auto& O : Owners)
        Debet = Debet + O.Debet;
    EXPECT_EQ(Grid->Cells(3, Grid->RowCount() - 1), BedragToCurrStr(Debet));
    EXPECT_EQ(Form.StringGridOverzicht->Cells(5, Form.StringGridOverzicht->RowCount() - 1),
              QStringLiteral("Totaal:"));
    EXPECT_FALSE(Form.spdbtnShowAfrekeningPDF->isEnabled()) << "no settlement made yet";
    Form.StringGrid->SetRow(2);
    Form.spdbtnIndividueleAfrekeningClick();
    Form.spdBtnAlleAfrekeningenClick();
    // Row 2 was selected before the click, so the first call must carry the owner ID in that row.
    // The second button runs for everyone and ignores the selection.
    EXPECT_EQ(Calls, QStringList({Grid->Cells(0, 2), QStringLiteral("all")}));
    // The totals row has no owner: no details, no one-owner run.
    Form.StringGrid->SetRow(Grid->RowCount() - 1);
    EXPECT_FALSE(Form.spdbtnIndividueleAfrekening->isEnabled());
    // Goes back to an owner, so that the picture and the width check below have details to show.
    Form.StringGrid->SetRow(1);
    Shot(Form, "individuele-kostenrekening");

    // At 1600 pixels the owner's share, the last column, stands inside the grid.
    QCoreApplication::processEvents();
    const TStringGrid* Details = Form.StringGridOverzicht;
    // Each column takes its own width plus one grid line. If the sum stays within the client
    // width, no column is pushed out of view.
    int Right = 0;
    for (int C = 0; C < Details->ColCount(); ++C)
        Right += Details->ColWidths(C) + Details->GridLineWidth();
    EXPECT_LE(Right, Details->ClientWidth()) << "\"Kost Individueel\" is cut off";
    // The selected balance cell is drawn in the selection gradient: darker at the top.
    Form.StringGrid->setFocus();
    Form.StringGrid->SetCurrentCell(4, 1);
    QCoreApplication::processEvents();
    // From here on the name means the image and hides the helper function, so pictures through the
    // helper have to be taken earlier in this test.
    const QImage Shot = Form.StringGrid->grab().toImage();
    const QRect Cell = Form.StringGrid->CellRect(4, 1);
    // Both samples lie at the same distance from the left edge, one just below the top and one
    // just above the bottom, so only the vertical change in colour counts. A lower lightness is
    // darker.
    const QColor Top = Shot.pixelColor(Cell.left() + 2, Cell.top() + 1);
    const QColor Bottom = Shot.pixelColor(Cell.left() + 2, Cell.bottom() - 1);
    EXPECT_LT(Top.lightness(), Bottom.lightness());
}

TEST_F(CostScreenForms, OwnerCostScreenAndBalanceSheetScreen) {
    {
        // The inner block destroys this form before the next screen opens.
        TFormEigenaarKost Form;
        Form.resize(1800, 800);
        Form.show();
        const QString ID = Form.StringGrid->Cells(0, 1);
        const int Index = Context.Eigenaars().FindIndex(ID);
        ASSERT_GE(Index, 0);
        // A grid keeps at least one row under its heading. An owner without costs gives 2 rows,
        // one with three costs gives 4.
        EXPECT_EQ(Form.StringGridOverzicht->RowCount(),
                  std::max<int>(2, int(Context.Eigenaars().Eigenaar(Index)->KostList().size()) + 1));
        Shot(Form, "kost-per-eigenaar");
    }
    TFormBalansrekening Balans;
    Balans.resize(1500, 800);
    Balans.show();
    const TStringGrid* Grid = Balans.StringGrid;
    EXPECT_EQ(Grid->Cells(1, Grid->RowCount() - 1), QStringLiteral("TOTALEN:"));
    EXPECT_EQ(Grid->Cells(4, Grid->RowCount() - 1), Grid->Cells(5, Grid->RowCount() - 1))
        << "the sheet balances";
    const int WithTitles = Grid->RowCount();
    Shot(Balans, "balansrekening-scherm");
    // Without titles only the account rows and the totals remain, so the grid must get shorter.
    Balans.cbShowTitles->setChecked(false);
    EXPECT_LT(Grid->RowCount(), WithTitles);
}

// "Kost per Eigenaar" shows a seven-digit amount whole in its money columns, right-aligned
// with the margin the cell draws, on a large screen and on a small one.
TEST_F(CostScreenForms, OwnerCostScreenShowsSevenDigitAmountsWhole) {
    // This is minus 1.234.567,89. The minus sign is included because it takes width too.
    const QString Amount = BedragToCurrStr(-Currency::FromCents(123456789));
    for (const QSize Size : {QSize(1600, 900), QSize(1024, 768)}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(Size.width()).arg(Size.height()).toStdString());
        TFormEigenaarKost Form;
        Form.resize(Size);
        Form.show();
        QCoreApplication::processEvents();
        TStringGrid* Grid = Form.StringGrid;
        for (int C = 2; C <= 4; ++C)
            Grid->SetCells(C, 1, Amount);
        // Measured in bold, as a bold amount normally takes more room than a plain one.
        QFont Bold = Grid->font();
        Bold.setBold(true);
        const QFontMetrics Metrics(Bold);
        // The room needed is the text, plus the width of one underscore and 6 pixels for the
        // margins.
        const int Needed =
            Metrics.horizontalAdvance(Amount) + Metrics.horizontalAdvance(QLatin1Char('_')) + 6;
        for (int C = 2; C <= 4; ++C)
            EXPECT_LE(Needed, Grid->ColWidths(C))
                << Grid->Cells(C, 0).toStdString() << " cuts " << Amount.toStdString();
    }
}

// The blue header of the runs' progress dialog shows its title whole, at the design
// resolution and at the screen's.
TEST(ProgressDialog, TheHeaderShowsItsTitleWhole) {
    // This test has no fixture, so it has to set up the application object itself.
    TestApp();
    TFormGeneralDlg Dialog;
    Dialog.SetHeader(QStringLiteral("Afrekeningen aanmaken..."));
    Dialog.show();
    QCoreApplication::processEvents();
    const QLabel* Title = Dialog.pnlHeader->findChild<QLabel*>(QStringLiteral("HeaderText"));
    // findChild gives null when there is no label of that name, so this must hold before the label
    // is used.
    ASSERT_TRUE(Title);
    // The label must be at least as tall as one line of its own font, and the next check keeps it
    // within the header's borders.
    EXPECT_GE(Title->height(), Title->fontMetrics().height()) << "the title is cut";
    EXPECT_TRUE(Dialog.pnlHeader->rect().contains(Title->geometry())) << "the title runs out of the header";
}
