/*
 * Drives the screen for the yearly global cost statement. The fixture generates an association,
 * calculates the costs per class and shows the form, with actions that count the runs and record
 * opened files instead of starting a viewer. The tests compare both grids with the underlying
 * data, walk through the question before a run, and check that wrong invoices block it. The costs
 * must be calculated before the form is shown, as the grids display them.
 */
#include "DocumentsFixture.h"
#include "Form_GlobaleKostenRekening.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "Unit_GlobaleKostenRekening.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QToolButton>

class GlobalScreen : public DocumentsFixture {
protected:
    // The application object must exist before a widget is made, and the data before the form
    // appears. The actions are handed over before showing, since the form needs the year folder to
    // look for an existing PDF.
    void SetUp() override {
        TestApp();
        DocumentsFixture::SetUp();
        DocumentsFixture::Generate(TYearSize{});
        Context.KostKlassen().CalculateGlobalKost();
        TFormGlobaleKostenrekening::TActions Actions;
        Actions.YearFolder = [this] { return Sources.Folder; };
        // The counter goes up before the real run, so a refused or cancelled click can be told
        // from one that started.
        Actions.Generate = [this] {
            ++Generated;
            GenerateGlobaleKostenRekening(Run, [](const QString&) { return true; });
        };
        Actions.OpenFile = [this](const QString& AFile) { Opened << AFile; };
        Form = std::make_unique<TFormGlobaleKostenrekening>();
        Form->SetActions(std::move(Actions));
        Form->resize(1500, 800);
        Form->show();
    }
    std::unique_ptr<TFormGlobaleKostenrekening> Form;
    int Generated = 0;
    QStringList Opened;
};

TEST_F(GlobalScreen, ShowsTheClassesAndTheChosenClassesInvoices) {
    const TStringGrid* Grid = Form->StringGrid;
    const int Classes = Context.KostKlassen().Count();
    // One heading row, one row per class and the totals row, which therefore has index Classes +
    // 1.
    ASSERT_EQ(Grid->RowCount(), Classes + 2);
    EXPECT_EQ(Grid->Cells(0, 1), Context.KostKlassen().KostKlasse(0)->Naam());
    EXPECT_EQ(Grid->Cells(1, Classes), QStringLiteral("/")) << "Privé has no key total";
    EXPECT_EQ(Grid->Cells(2, Classes + 1), BedragToCurrStr(Context.Facturen().TotaalBedrag()));
    // The overview follows the chosen class.
    const QString Second = Grid->Cells(0, 2);
    Form->StringGrid->SetRow(2);
    // Row 0 is the heading, so row 2 is the second class. Its invoices must replace those of the
    // class shown at first.
    const std::vector<QStringList> Expected = GlobalOverviewRows(Context, Second);
    ASSERT_EQ(Form->StringGridOverzicht->RowCount(), int(Expected.size()) + 1);
    EXPECT_EQ(Form->StringGridOverzicht->RowTexts(1), Expected.front());
    EXPECT_FALSE(Form->spdbtnShowFacturenLijstPDF->isEnabled());
    EXPECT_EQ(Form->lblStatusInfo->text(), QStringLiteral("Globale afrekening (.pdf) nog niet aangemaakt"));
    QCoreApplication::processEvents(); // the column fit after showing
    SaveShot(Form, QStringLiteral("docs-globalekostenrekening"));
    // Opening a PDF that is not there says so.
    Form->spdbtnShowFacturenLijstPDFClick();
    // The handler was called directly, so it runs although the button is disabled, and it has to
    // cope with the missing file itself.
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("Document FacturenLijst_2025-2025.pdf niet gevonden."));
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(GlobalScreen, TheButtonAsksMakesThePdfAndOpensIt) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    // The answer is set before each click, because the handler asks its question during the click.
    // After "no" nothing may be made.
    Messages.Answer(mrNo);
    Form->spdbtnGlobalReportClick();
    EXPECT_EQ(Generated, 0);
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Globale Afrekenen Genereren?"));
    Messages.Answer(mrYes);
    Form->spdbtnGlobalReportClick();
    EXPECT_EQ(Generated, 1);
    EXPECT_TRUE(Form->spdbtnShowFacturenLijstPDF->isEnabled());
    EXPECT_TRUE(
        Form->lblStatusInfo->text().startsWith(QStringLiteral("Globale afrekening (.pdf) aangemaakt op ")));
    Form->spdbtnShowFacturenLijstPDFClick();
    EXPECT_EQ(Opened, QStringList{Form->GetPDFFileName()});
}

TEST_F(GlobalScreen, InvoicesThatDoNotAddUpAreRefused) {
    TFactuur* Invoice = Context.Facturen().Factuur(0);
    // Raising the invoice by 1 while its division over the owners stays as it was makes the two
    // disagree.
    Invoice->SetFactuurBedrag(Invoice->FactuurBedrag() + Currency::FromInt(1));
    Form->spdbtnGlobalReportClick();
    EXPECT_EQ(Generated, 0);
    // The single request is the error itself, so the check comes before the question whether to
    // generate.
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Kind, mtError);
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("De kostverdeling van de facturen is niet correct!\rFactuur ") +
                  Invoice->FactuurID() + QStringLiteral(" na te kijken..."));
}
