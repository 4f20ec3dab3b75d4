/*
 * Shows the cost classes in a left grid, the rows of the selected class in a right one, and the
 * state of the statement's PDF above them. Each showing fills the class grid, then the details for
 * its current row, then works out the PDF's path. The text in the first cell of a class row is the
 * key that links the two grids. FPDFFileName is shared by the status text and the open button; it
 * is set at each showing and after a generation run, each time just before ShowPDFStatus reads it.
 */
#include "Form_GlobaleKostenRekening.h"

#include "Unit_Dlg.h"
#include "Unit_Facturen.h"
#include "Unit_FormDrawing.h"
#include "Unit_GlobaleKostenRekening.h"
#include "Unit_GridHelpers.h"
#include "Unit_ProgramContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {} // namespace

TFormGlobaleKostenrekening::TFormGlobaleKostenrekening(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Globale Kostenrekening"));
    SetFormTitel(QStringLiteral("Globale Kostenrekening"));
    SetCanSort(false);
    SetBrowseOnly();

    StringGrid->SetFixedCols(0);
    StringGrid->SetColCount(3);
    StringGrid->SetRowCount(2);
    StringGrid->SetFixedRows(1);
    // Design widths at 192 pixels per inch; the base form scales them when shown.
    const int Widths[] = {240, 160, 200};
    // Adds up what the columns need: a margin of 6, then each width plus 1. With the design widths
    // unscaled that is 6 + 241 + 161 + 201 = 609, and 649 with the scroll bar's 40.
    int PanelWidth = 6;
    for (int C = 0; C < 3; ++C) {
        StringGrid->SetColWidths(C, Size192DPI(this, Widths[C]));
        PanelWidth += StringGrid->ColWidths(C) + 1;
    }
    PanelWidth += 40; // room for the vertical scroll bar
    StringGrid->SetCells(0, 0, QStringLiteral("Rubriek"));
    StringGrid->SetCells(1, 0, QStringLiteral("Quotiteit"));
    StringGrid->SetCells(2, 0, QStringLiteral("Kost"));
    pnlStringGrid->setFixedWidth(PanelWidth);

    StringGridOverzicht = new TStringGrid(this);
    StringGridOverzicht->setObjectName(QStringLiteral("StringGridOverzicht"));
    StringGridOverzicht->setFont(StringGrid->font());
    StringGridOverzicht->SetFixedCols(0);
    StringGridOverzicht->SetColCount(7);
    StringGridOverzicht->SetRowCount(2);
    StringGridOverzicht->SetFixedRows(1);
    const int OverviewWidths[] = {180, 560, 240, 240, 800, 240, 240};
    const char* Headings[] = {"Rekening",     "Datum",  "Factuur Nr", "Leverancier",
                              "Omschrijving", "Bedrag", "Totaal"};
    for (int C = 0; C < 7; ++C) {
        // Scaled from 192 pixels per inch to the screen's: at 96 the design width 560 becomes 280.
        StringGridOverzicht->SetColWidths(C, MulDiv(OverviewWidths[C], LogicalPPI(this), 192));
        StringGridOverzicht->SetCells(C, 0, QString::fromLatin1(Headings[C]));
    }
    // The details go directly after the class panel, or before the layout's last item if the panel
    // is not found in it. Their stretch of 1 takes the width that the fixed panel leaves.
    const int GridAt = MiddleLayout->indexOf(pnlStringGrid);
    MiddleLayout->insertWidget(GridAt >= 0 ? GridAt + 1 : MiddleLayout->count() - 1, StringGridOverzicht, 1);

    spdbtnGlobalReport = ToolButton(
        this, "spdbtnGlobalReport",
        {.Text = QStringLiteral("Aanmaken"), .Hint = QStringLiteral("Globale afrekening aanmaken")});
    spdbtnShowFacturenLijstPDF = ToolButton(
        this, "spdbtnShowFacturenLijstPDF",
        {.Text = QStringLiteral("Openen (.pdf)"), .Hint = QStringLiteral("Globale afrekening openen(.pdf)")});
    lblStatusInfo = new QLabel(this);
    lblStatusInfo->setObjectName(QStringLiteral("lblStatusInfo"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* Bar = new QHBoxLayout();
    Bar->addWidget(spdbtnGlobalReport);
    Bar->addWidget(spdbtnShowFacturenLijstPDF);
    Bar->addSpacing(12);
    Bar->addWidget(lblStatusInfo, 1);
    Bar->addWidget(Label1);
    MainLayout->insertLayout(1, Bar);
    connect(spdbtnGlobalReport, &QToolButton::clicked, this, [this] { spdbtnGlobalReportClick(); });
    connect(spdbtnShowFacturenLijstPDF, &QToolButton::clicked, this,
            [this] { spdbtnShowFacturenLijstPDFClick(); });

    // The assignment below replaces the handler the base form installed, so that one is kept and
    // called first. It is captured by value because it must outlive the constructor.
    auto Base = StringGrid->OnSelectCell;
    StringGrid->OnSelectCell = [this, Base](int ACol, int ARow, bool& ACanSelect) {
        if (Base) Base(ACol, ARow, ACanSelect);
        // Runs after the base handler, which can refuse the selection; the details then stay on
        // the class they showed.
        if (ACanSelect) UpdateGlobalKostOverzicht(StringGrid->Cells(0, ARow));
    };
    StringGridOverzicht->OnSelectCell = [this](int ACol, int ARow, bool&) {
        // Row first, then column: the second cell of row 3 reads "3-1".
        Label1->setText(QStringLiteral("%1-%2").arg(ARow).arg(ACol));
    };
    StringGrid->OnDrawCell = [this](QPainter& P, int ACol, int ARow, const QRect& R, TGridDrawState) {
        // Here row 1 may count as the last row, unlike in the overview grid below.
        const bool Last = ARow == StringGrid->RowCount() - 1 && ARow > 0;
        if (Last)
            P.fillRect(R, cLightGrey);
        else if (ARow > 0)
            P.fillRect(R, palette().base());
        if (ARow == 0) {
            P.fillRect(R, palette().button());
            return DrawCellText(P, R, StringGrid->Cells(ACol, 0), ACol == 2, true,
                                palette().buttonText().color());
        }
        DrawCellText(P, R, StringGrid->Cells(ACol, ARow), ACol > 0, Last,
                     Last ? palette().color(QPalette::Link) : palette().text().color());
    };
    StringGridOverzicht->OnDrawCell = [this](QPainter& P, int ACol, int ARow, const QRect& R,
                                             TGridDrawState) {
        const TStringGrid* G = StringGridOverzicht;
        // ARow > 1 keeps the single blank row of an empty overview from being painted as a total.
        const bool Last = ARow == G->RowCount() - 1 && ARow > 1;
        // Text in the first column marks an account's row; the rows beneath it leave that cell
        // empty.
        const bool Account = ARow > 0 && !Last && !G->Cells(0, ARow).isEmpty();
        if (ARow == 0) {
            P.fillRect(R, palette().button());
            return DrawCellText(P, R, G->Cells(ACol, 0), ACol == 1 || ACol >= 5, true,
                                palette().buttonText().color());
        }
        P.fillRect(R, Last || Account ? cLightGrey : palette().base().color());
        // The last row aligns columns 4 and 5 to the right. Other rows do so from column 5 on, and
        // in column 1 too unless they are an account's row or the one just above the last: with 10
        // rows, column 1 can be right-aligned in rows 1 to 7.
        const bool Right =
            Last ? ACol == 4 || ACol == 5 : (ACol == 1 && !Account && ARow < G->RowCount() - 2) || ACol >= 5;
        DrawCellText(P, R, G->Cells(ACol, ARow), Right, Last || Account,
                     Last ? palette().color(QPalette::Link) : palette().text().color());
    };
}

// Empty without a folder action or an active year, which ShowPDFStatus then reports as not yet
// made. The name says nothing about whether the file exists.
QString TFormGlobaleKostenrekening::GetPDFFileName() const {
    if (!FActions.YearFolder || !ProgramContext().ActiveBoekjaar()) return QString();
    return GlobaleKostenRekeningBase(FActions.YearFolder(), *ProgramContext().ActiveBoekjaar()) +
           QStringLiteral(".pdf");
}

void TFormGlobaleKostenrekening::FillClassGrid() {
    TProgramContext& Ctx = ProgramContext();
    Currency Total;
    const std::vector<TGlobalClassRow> Rows = GlobalClassRows(Ctx, Total);
    // No totals row is added here, yet the draw handler highlights the last row, so whatever
    // GlobalClassRows returns last gets the look of a total.
    StringGrid->SetRowCount(int(Rows.size()) + 1);
    for (size_t R = 0; R < Rows.size(); ++R)
        StringGrid->SetRowTexts(int(R) + 1, {Rows[R].Naam, Rows[R].Quotiteit, Rows[R].Kost});
    // A differing total alone gives no warning: the check sum must have failed too, and there must
    // be an invoice to name. As showEvent calls this method, the warning returns at each showing
    // while that holds.
    if (Total != Ctx.Facturen().TotaalBedrag() && !Ctx.Facturen().CheckSumOk() &&
        !Ctx.Facturen().ErrFactuur().isEmpty())
        MessageDlg(QStringLiteral("Opgelet: kostverdeling facturen is niet correct.") + QLatin1Char('\r') +
                       QStringLiteral("Factuur ") + Ctx.Facturen().ErrFactuur() +
                       QStringLiteral(" na te kijken!"),
                   mtWarning, Buttons(mbOK));
}

void TFormGlobaleKostenrekening::UpdateGlobalKostOverzicht(const QString& AKostKlasse) {
    const std::vector<QStringList> Rows = GlobalOverviewRows(ProgramContext(), AKostKlasse);
    // At least one row stays below the heading: 0 or 1 rows give a count of 2, 5 rows give 6.
    StringGridOverzicht->SetRowCount(Rows.size() > 1 ? int(Rows.size()) + 1 : 2);
    // Blanks the first data row, which would otherwise keep the previous class's texts when there
    // are no rows to write.
    StringGridOverzicht->SetRowTexts(1, QStringList(7, QString()));
    for (size_t R = 0; R < Rows.size(); ++R)
        StringGridOverzicht->SetRowTexts(int(R) + 1, Rows[R]);
    // The selection starts over at the first cell, the account column in view.
    StringGridOverzicht->SetCurrentCell(0, 1);
}

void TFormGlobaleKostenrekening::ShowPDFStatus() {
    const bool Exists = QFileInfo::exists(FPDFFileName);
    spdbtnShowFacturenLijstPDF->setEnabled(Exists);
    // Used just when the file exists; for a missing file this date is invalid.
    const QDateTime When = QFileInfo(FPDFFileName).lastModified();
    const QString Text = Exists ? QStringLiteral("Globale afrekening (.pdf) aangemaakt op ") +
                                      When.toString(QStringLiteral("d/M/yyyy [h:mm]"))
                                : QStringLiteral("Globale afrekening (.pdf) nog niet aangemaakt");
    lblStatusInfo->setText(Text);
    if (FActions.ShowStatus) FActions.ShowStatus(Text);
}

void TFormGlobaleKostenrekening::SetColumnWidths() {
    // The amounts column takes what the panel leaves once the scaled widths are known.
    LastColumnWidth(StringGrid, 0, true);
}

void TFormGlobaleKostenrekening::showEvent(QShowEvent* AEvent) {
    TFormBaseParent::showEvent(AEvent);
    // Comes first, because the next line reads the class name from the grid filled here.
    FillClassGrid();
    // Row 0 is the heading, whose text is no class, so the lookup starts at row 1 at the lowest.
    UpdateGlobalKostOverzicht(StringGrid->Cells(0, std::max(1, StringGrid->Row())));
    FPDFFileName = GetPDFFileName();
    ShowPDFStatus();
}

void TFormGlobaleKostenrekening::spdbtnGlobalReportClick() {
    TFacturen& Facturen = ProgramContext().Facturen();
    // Stricter than the warning in FillClassGrid: a failed check sum is enough by itself, and it
    // blocks the run before the user is asked anything.
    if (!Facturen.CheckSumOk()) {
        MessageDlg(QStringLiteral("De kostverdeling van de facturen is niet correct!") + QLatin1Char('\r') +
                       QStringLiteral("Factuur ") + Facturen.ErrFactuur() +
                       QStringLiteral(" na te kijken..."),
                   mtError, Buttons(mbOK));
        return;
    }
    // No, Cancel and closing without a Yes all end here with nothing changed.
    if (ShowDlg(QStringLiteral("Mervalo"), QStringLiteral("Globale Afrekenen Genereren?"), QString(),
                mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) != mrYes)
        return;
    if (FActions.Generate) FActions.Generate();
    // Generate returns no result, so the outcome is read from disk: the path is worked out again
    // and the status follows the file found there.
    FPDFFileName = GetPDFFileName();
    ShowPDFStatus();
}

void TFormGlobaleKostenrekening::spdbtnShowFacturenLijstPDFClick() {
    // Tested again at the click, since the button's state dates from the last ShowPDFStatus and
    // the file may have been removed meanwhile.
    if (QFileInfo::exists(FPDFFileName)) {
        if (FActions.OpenFile) FActions.OpenFile(FPDFFileName);
        return;
    }
    MessageDlg(QStringLiteral("Document ") + QFileInfo(FPDFFileName).fileName() +
                   QStringLiteral(" niet gevonden."),
               mtError, Buttons(mbClose));
}
