#include "Form_KostScreens.h"

#include "Unit_ColumnFit.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_FormDrawing.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostScreens.h"
#include "Unit_ProgramContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StringGrid.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <algorithm>

namespace {
const QColor cGreen(0, 128, 0);
const QColor cRed(200, 0, 0);

// The detail grid beside the owner grid, with its headings and design widths.
TStringGrid* AddOverviewGrid(TFormBaseParent& AForm, QHBoxLayout* ALayout, QFrame* AOwnerPanel,
                             const std::vector<std::pair<const char*, int>>& AColumns) {
    auto* Grid = new TStringGrid(&AForm);
    Grid->setObjectName(QStringLiteral("StringGridOverzicht"));
    Grid->SetFixedCols(0);
    Grid->SetColCount(int(AColumns.size()));
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    QVector<int> Design;
    for (int C = 0; C < int(AColumns.size()); ++C) {
        Grid->SetColWidths(C, MulDiv(AColumns[size_t(C)].second, LogicalPPI(&AForm), 192));
        Grid->SetCells(C, 0, QString::fromLatin1(AColumns[size_t(C)].first));
        Design << AColumns[size_t(C)].second;
    }
    Grid->setProperty("designWidths", QVariant::fromValue(Design));
    // The first column names the line (its class, its invoice) and stays in view while the
    // grid scrolls to the owner's share.
    Grid->SetFixedCols(1);
    const int At = ALayout->indexOf(AOwnerPanel);
    ALayout->insertWidget(At >= 0 ? At + 1 : ALayout->count() - 1, Grid, 1);
    // The owner panel keeps its width; the details take what is left.
    ALayout->setStretchFactor(AOwnerPanel, 0);
    return Grid;
}

// The owner grid's five columns; answers the panel width they need.
int SetOwnerColumns(TFormBaseParent& AForm, TStringGrid* AGrid, const int (&AWidths)[5]) {
    AGrid->SetFixedCols(0);
    AGrid->SetColCount(5);
    AGrid->SetRowCount(2);
    AGrid->SetFixedRows(1);
    const char* Headings[] = {"ID", "Eigenaar", "Credit", "Debet", "Balans"};
    int Width = 6;
    for (int C = 0; C < 5; ++C) {
        AGrid->SetColWidths(C, Size192DPI(&AForm, AWidths[C]));
        AGrid->SetCells(C, 0, QString::fromLatin1(Headings[C]));
        Width += AGrid->ColWidths(C) + 1;
    }
    return Width + 40;
}

// The owner grid's columns as wide as what they show, measured in the font the shown form
// draws with; with ASevenDigits an amount column also holds a seven-digit sum with its sign
// and euro symbol, whatever it shows now. The panel is as wide as its columns, so that the
// details beside it get the rest of the window.
void FitOwnerColumns(TStringGrid* AGrid, QWidget* APanel, bool ASevenDigits) {
    const TColumnFit Fit(AGrid);
    const int Line = AGrid->GridLineWidth();
    int Total = Line;
    for (int C = 0; C < AGrid->ColCount(); ++C) {
        int Width = ASevenDigits && C >= 2 ? Fit.Money(0, AGrid->Cells(C, 0), true) : 0;
        for (int R = 0; R < AGrid->RowCount(); ++R)
            Width = std::max(Width, Fit.Text(0, AGrid->Cells(C, R)));
        AGrid->SetColWidths(C, Width);
        Total += Width + Line;
    }
    APanel->setFixedWidth(APanel->width() + Total - AGrid->ClientWidth());
}

// The detail grid's columns at their design width, widened to their heading and to what
// they show; where the grid is too narrow for that, the texts give up width before the
// amounts, which stay whole; the last one also takes what the grid has left.
void FitDetailColumns(TStringGrid* AGrid) {
    const QVector<int> Design = AGrid->property("designWidths").value<QVector<int>>();
    const TColumnFit Fit(AGrid);
    QVector<int> Widths;
    for (int C = 0; C < AGrid->ColCount(); ++C) {
        int Width = Fit.Scaled(Design.value(C));
        for (int R = 0; R < AGrid->RowCount(); ++R)
            Width = std::max(Width, Fit.Text(0, AGrid->Cells(C, R)));
        Widths << Width;
    }
    FitColWidths(AGrid, Widths);
}

// Where the detail grid scrolls all the same, it opens scrolled by whole columns so far that
// the owner's share, the columns from AFirst to the last, is in view beside the fixed first
// column: the point of the screen, which the user reads for every owner; the columns
// between them are a scroll away.
void ScrollToShare(TStringGrid* AGrid, int AFirst, bool AWiden) {
    QScrollBar* Bar = AGrid->horizontalScrollBar();
    const auto Whole = [AGrid](int C) {
        const QRect R = AGrid->CellRect(C, 0);
        return !R.isEmpty() && R.right() <= AGrid->viewport()->geometry().right() + 1;
    };
    Bar->setValue(Bar->minimum());
    while (!Whole(AGrid->ColCount() - 1) && Bar->value() < Bar->maximum())
        Bar->setValue(Bar->value() + 1);
    // A share wider than the grid is shown from its first column.
    while (Bar->value() > Bar->minimum() && AGrid->CellRect(AFirst, 0).isEmpty())
        Bar->setValue(Bar->value() - 1);
    // No column shows in part at the left edge: the first one shown starts there, the last
    // one taking the width that frees when the grid cannot scroll further.
    for (int C = AGrid->FixedCols(); Bar->value() > Bar->minimum() && C < AGrid->ColCount(); ++C) {
        const QRect R = AGrid->CellRect(C, 0);
        if (R.isEmpty()) continue;
        const int Gap = R.x() - AGrid->viewport()->x();
        if (Gap > 0 && AWiden && Bar->value() + Gap > Bar->maximum()) {
            const int Last = AGrid->ColCount() - 1;
            AGrid->SetColWidths(Last, AGrid->ColWidths(Last) + Gap);
            // Scrolled once the view has taken the new width into its range.
            QTimer::singleShot(0, AGrid, [AGrid, AFirst] { ScrollToShare(AGrid, AFirst, false); });
            return;
        }
        Bar->setValue(Bar->value() + Gap);
        break;
    }
}

void ShareInView(TStringGrid* AGrid, int AFirst) {
    ScrollToShare(AGrid, AFirst, false);
    // The scroll range follows new column widths only once the view has laid them out.
    QTimer::singleShot(0, AGrid, [AGrid, AFirst] { ScrollToShare(AGrid, AFirst, true); });
}

// A selected "Balans" cell: the selection gradient, white bold text.
void DrawSelectedBalans(QPainter& P, const QRect& R, const QString& AText, const QPalette& APalette) {
    FillSelectionGradient(P, R, APalette);
    DrawCellText(P, R, AText, true, true, Qt::white);
}

void DrawHeading(QPainter& P, const QRect& R, const QString& AText, const QPalette& APalette) {
    P.fillRect(R, APalette.button());
    DrawCellText(P, R, AText, false, true, APalette.buttonText().color());
}
} // namespace

// ---------------------------------------------------------------------------------------

TFormIndividueleKostenRekening::TFormIndividueleKostenRekening(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Individuele KostenRekening"));
    SetFormTitel(QStringLiteral("Individuele KostenRekening"));
    SetCanSort(false);
    SetBrowseOnly();
    pnlStringGrid->setFixedWidth(SetOwnerColumns(*this, StringGrid, {120, 500, 180, 190, 180}));
    StringGridOverzicht = AddOverviewGrid(*this, MiddleLayout, pnlStringGrid,
                                          {{"Rubriek", 240},
                                           {"Kavel(s)", 300},
                                           {"Rekening", 180},
                                           {"Omschrijving", 560},
                                           {"Kost", 240},
                                           {"Aandeel", 300},
                                           {"Kost Individueel", 300}});
    for (int C : {4, 6})
        StringGridOverzicht->SetWholeTextCol(C);
    StringGridOverzicht->viewport()->installEventFilter(this);

    spdbtnIndividueleAfrekening =
        ToolButton(this, "spdbtnIndividueleAfrekening",
                   {.Text = "Afrekening maken", .Hint = "Individuele afrekening maken"});
    spdBtnAlleAfrekeningen =
        ToolButton(this, "spdBtnAlleAfrekeningen",
                   {.Text = "Alle afrekeningen", .Hint = "Alle individuele afrekeningen aanmaken"});
    spdbtnShowAfrekeningPDF =
        ToolButton(this, "spdbtnShowAfrekeningPDF",
                   {.Text = "Openen (.pdf)", .Hint = "Individuele afrekening openen (.pdf)"});
    lblStatusInfo = new QLabel(this);
    lblStatusInfo->setObjectName(QStringLiteral("lblStatusInfo"));
    auto* Bar = new QHBoxLayout();
    Bar->addWidget(spdbtnIndividueleAfrekening);
    Bar->addWidget(spdBtnAlleAfrekeningen);
    Bar->addWidget(spdbtnShowAfrekeningPDF);
    Bar->addSpacing(12);
    Bar->addWidget(lblStatusInfo, 1);
    MainLayout->insertLayout(1, Bar);
    connect(spdbtnIndividueleAfrekening, &QToolButton::clicked, this,
            [this] { spdbtnIndividueleAfrekeningClick(); });
    connect(spdBtnAlleAfrekeningen, &QToolButton::clicked, this, [this] { spdBtnAlleAfrekeningenClick(); });
    connect(spdbtnShowAfrekeningPDF, &QToolButton::clicked, this, [this] { spdbtnShowAfrekeningPDFClick(); });

    auto Base = StringGrid->OnSelectCell;
    StringGrid->OnSelectCell = [this, Base](int ACol, int ARow, bool& ACanSelect) {
        if (Base) Base(ACol, ARow, ACanSelect);
        if (ACanSelect) SelectRow(ARow);
    };
    StringGrid->OnDrawCell = [this](QPainter& P, int ACol, int ARow, const QRect& R, TGridDrawState AState) {
        if (ARow == 0) return DrawHeading(P, R, StringGrid->Cells(ACol, 0), palette());
        const bool Totals = ARow == StringGrid->RowCount() - 1;
        const QString Text = StringGrid->Cells(ACol, ARow);
        if (Totals) {
            P.fillRect(R, cLightGrey);
            return DrawCellText(P, R, Text, ACol >= 1, true, palette().color(QPalette::Link));
        }
        const bool Selected = AState & gdSelected;
        if (Selected && ACol == 4) return DrawSelectedBalans(P, R, Text, palette());
        const bool Ex = StringGrid->Cells(0, ARow).startsWith(QLatin1Char('{'));
        P.fillRect(R, Selected ? palette().highlight().color()
                      : Ex     ? palette().window().color()
                               : palette().base().color());
        QColor Color = Selected ? palette().highlightedText().color()
                       : Ex     ? Qt::gray
                                : palette().text().color();
        if (ACol == 4 && !Selected) Color = Text.contains(QLatin1Char('-')) ? cRed : cGreen;
        DrawCellText(P, R, Text, ACol >= 2, false, Color);
    };
    StringGridOverzicht->OnDrawCell = [this](QPainter& P, int ACol, int ARow, const QRect& R,
                                             TGridDrawState) {
        const TStringGrid* G = StringGridOverzicht;
        if (ARow == 0) return DrawHeading(P, R, G->Cells(ACol, 0), palette());
        const bool Total = G->Cells(5, ARow) == QLatin1String("Totaal:");
        const bool Klasse = !G->Cells(0, ARow).isEmpty();
        P.fillRect(R, Total || Klasse ? cLightGrey : palette().base().color());
        DrawCellText(P, R, G->Cells(ACol, ARow), ACol >= 4, Total || Klasse,
                     Total ? palette().color(QPalette::Link) : palette().text().color());
    };
}

void TFormIndividueleKostenRekening::FillOwnerGrid() {
    const std::vector<TKostOwnerRow> Rows = KostOwnerRows(ProgramContext(), true);
    StringGrid->SetRowCount(int(Rows.size()) + 2);
    Currency Credit, Debet, Balans;
    for (size_t R = 0; R < Rows.size(); ++R) {
        const TKostOwnerRow& O = Rows[R];
        StringGrid->SetRowTexts(int(R) + 1, {O.ID, O.Titel, BedragToCurrStr(O.Credit),
                                             BedragToCurrStr(O.Debet), BedragToCurrStr(O.Balans())});
        // The totals are the sums of the figures as the rows show them.
        Credit += RoundCurrencyHalfAway(O.Credit, 2);
        Debet += RoundCurrencyHalfAway(O.Debet, 2);
        Balans += RoundCurrencyHalfAway(O.Balans(), 2);
    }
    StringGrid->SetRowTexts(int(Rows.size()) + 1,
                            {QString(), QStringLiteral("Totalen:"), BedragToCurrStr(Credit),
                             BedragToCurrStr(Debet), BedragToCurrStr(Balans)});
}

void TFormIndividueleKostenRekening::UpdateKostOverzicht(const QString& AEigenaarID) {
    StringGridOverzicht->SetRowCount(2);
    StringGridOverzicht->SetRowTexts(1, QStringList(7, QString()));
    std::vector<TKostDetailRow> Rows;
    try {
        Rows = IndividueleKostRows(ProgramContext(), AEigenaarID);
    } catch (const EMervaloError& AError) {
        MessageDlg(AError.Message(), mtError, Buttons(mbOK));
        return;
    }
    if (Rows.empty()) return;
    StringGridOverzicht->SetRowCount(int(Rows.size()) + 1);
    for (size_t R = 0; R < Rows.size(); ++R)
        StringGridOverzicht->SetRowTexts(int(R) + 1, Rows[R].Cells);
    // The selection starts over at the first cell; the widths then bring the share in view.
    StringGridOverzicht->SetCurrentCell(1, 1);
    SetColumnWidths();
}

void TFormIndividueleKostenRekening::SelectRow(int ARow) {
    TProgramContext& Ctx = ProgramContext();
    const QString ID = StringGrid->Cells(0, ARow).trimmed();
    const int Index = ID.isEmpty() ? -1 : Ctx.Eigenaars().FindIndex(ID);
    TEigenaar* Owner = Index >= 0 ? Ctx.Eigenaars().Eigenaar(Index) : nullptr;
    spdBtnAlleAfrekeningen->setEnabled(FormEditable());
    spdbtnIndividueleAfrekening->setEnabled(Owner && FormEditable() && !Owner->IsExEigenaar());
    UpdateKostOverzicht(ID);
    const QString Folder = FActions.YearFolder ? FActions.YearFolder() : QString();
    if (Owner) {
        FPDFFileName = GetAfrekeningPDFFileName(Ctx, Folder, *Owner);
        spdbtnIndividueleAfrekening->setToolTip(QStringLiteral("Afrekening aanmaken voor ") + Owner->Titel());
        spdbtnShowAfrekeningPDF->setToolTip(Owner->IsExEigenaar()
                                                ? QStringLiteral("Eindafrekening openen (.pdf)")
                                                : QStringLiteral("Individuele afrekening openen (.pdf)"));
    } else {
        FPDFFileName.clear();
        spdbtnIndividueleAfrekening->setToolTip(QStringLiteral("Afrekening aanmaken"));
    }
    const bool Exists = !FPDFFileName.isEmpty() && QFileInfo::exists(FPDFFileName);
    spdbtnShowAfrekeningPDF->setEnabled(Exists);
    QString Text;
    if (Exists)
        Text = QStringLiteral("Individuele afrekening (.pdf) aangemaakt op ") +
               QFileInfo(FPDFFileName).lastModified().toString(QStringLiteral("d/M/yyyy [h:mm]"));
    else if (!ID.isEmpty())
        Text = QStringLiteral("Individuele afrekening (.pdf) nog niet gemaakt");
    lblStatusInfo->setText(Text);
    if (FActions.ShowStatus) FActions.ShowStatus(Text);
}

void TFormIndividueleKostenRekening::spdbtnIndividueleAfrekeningClick() {
    TProgramContext& Ctx = ProgramContext();
    if (!Ctx.Kavels().AlleKavelsToegekend()) {
        MessageDlg(
            QStringLiteral("Afrekening kan niet worden aangemaakt.\rNog niet alle kavels werden toegekend."),
            mtError, Buttons(mbOK));
        return;
    }
    const QString ID = StringGrid->Cells(0, StringGrid->Row()).trimmed();
    const int Index = ID.isEmpty() ? -1 : Ctx.Eigenaars().FindIndex(ID);
    if (Index < 0 || !FActions.AfrekeningEigenaar) return;
    // The row then tells of the settlement on disk, whatever the run ended in.
    FActions.AfrekeningEigenaar(Ctx.Eigenaars().Eigenaar(Index));
    SelectRow(StringGrid->Row());
}

void TFormIndividueleKostenRekening::spdBtnAlleAfrekeningenClick() {
    if (!ProgramContext().Kavels().AlleKavelsToegekend()) {
        MessageDlg(QStringLiteral(
                       "Afrekeningen kunnen niet worden aangemaakt.\rNog niet alle kavels werden toegekend."),
                   mtError, Buttons(mbOK));
        return;
    }
    if (!FActions.AfrekeningenAlle) return;
    FActions.AfrekeningenAlle();
    SelectRow(StringGrid->Row());
}

void TFormIndividueleKostenRekening::spdbtnShowAfrekeningPDFClick() {
    if (!FPDFFileName.isEmpty() && QFileInfo::exists(FPDFFileName)) {
        if (FActions.OpenFile) FActions.OpenFile(FPDFFileName);
        return;
    }
    MessageDlg(QStringLiteral("Document ") + FPDFFileName + QStringLiteral(" niet gevonden."), mtError,
               Buttons(mbClose));
}

void TFormIndividueleKostenRekening::SetColumnWidths() {
    if (FFitting) return;
    const QScopedValueRollback<bool> Fitting(FFitting, true);
    // The grid is filled anew whenever it shows, so its amounts need no room in reserve.
    FitOwnerColumns(StringGrid, pnlStringGrid, false);
    FitDetailColumns(StringGridOverzicht);
    // The owner's share, the point of the screen, stays in sight: the texts left of it
    // give up what the grid lacks, the description first, never below their headings (the
    // least the grid's fitting leaves a column).
    QFont Bold = StringGridOverzicht->font();
    Bold.setBold(true);
    const QFontMetrics Metrics(Bold);
    const auto Heading = [&](int C) {
        return Metrics.horizontalAdvance(StringGridOverzicht->Cells(C, 0)) + 6 + 12 +
               StringGridOverzicht->GridLineWidth();
    };
    int Others = 0;
    for (int C = 0; C < StringGridOverzicht->ColCount(); ++C)
        if (C != 3) Others += StringGridOverzicht->ColWidths(C) + StringGridOverzicht->GridLineWidth();
    const int Room = StringGridOverzicht->ClientWidth() - Others - StringGridOverzicht->GridLineWidth();
    StringGridOverzicht->SetColWidths(
        3, std::clamp(Room, Heading(3), std::max(Heading(3), StringGridOverzicht->ColWidths(3))));
    // Where the grid scrolls all the same, the share is in view when the screen opens.
    int Over = -StringGridOverzicht->ClientWidth();
    for (int C = 0; C <= 4; ++C)
        Over += StringGridOverzicht->ColWidths(C) + StringGridOverzicht->GridLineWidth();
    // The fixed class column stays as wide as its names while the share fits beside it.
    for (int C = 3; C >= 1 && Over > 0; --C) {
        const int Give = std::min(Over, StringGridOverzicht->ColWidths(C) - Heading(C));
        if (Give <= 0) continue;
        StringGridOverzicht->SetColWidths(C, StringGridOverzicht->ColWidths(C) - Give);
        Over -= Give;
    }
    // The class names give up only what the share lacks beside them.
    int Short = -StringGridOverzicht->ClientWidth();
    for (int C : {0, 4, 5, 6})
        Short += StringGridOverzicht->ColWidths(C) + StringGridOverzicht->GridLineWidth();
    const int Give = std::min(Short, StringGridOverzicht->ColWidths(0) - Heading(0));
    if (Give > 0) StringGridOverzicht->SetColWidths(0, StringGridOverzicht->ColWidths(0) - Give);
    ShareInView(StringGridOverzicht, 4);
}

bool TFormIndividueleKostenRekening::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The detail grid gets its width from the layout: fitted again whenever it changes.
    if (AWatched == StringGridOverzicht->viewport() && AEvent->type() == QEvent::Resize) SetColumnWidths();
    return TFormBaseParent::eventFilter(AWatched, AEvent);
}

namespace {
// The owners' costs as the books now spread them: a lot's new owner, a corrected invoice.
void RecalculateKosten() {
    TProgramContext& Ctx = ProgramContext();
    Ctx.Kavels().CalculateKavelKosten();
    Ctx.Eigenaars().CreateInvoiceList();
}

// The costs computed again and the owners' grid AGrid filled anew by AFill, on the owner row
// it showed or the nearest one; ATotalsRows rows of totals close the grid.
void ShowOwnersAgain(TStringGrid& AGrid, int ATotalsRows, const std::function<void()>& AFill) {
    const int Row = AGrid.Row();
    RecalculateKosten();
    TStringGrid::TSuspendSelect Suspend(&AGrid);
    AFill();
    const int LastOwnerRow = AGrid.RowCount() - 1 - ATotalsRows;
    AGrid.SetRow(std::clamp(Row, AGrid.FixedRows(), std::max(AGrid.FixedRows(), LastOwnerRow)));
}
} // namespace

void TFormIndividueleKostenRekening::ShowBooksAgain() {
    // The last row holds the totals.
    ShowOwnersAgain(*StringGrid, 1, [this] { FillOwnerGrid(); });
    SelectRow(StringGrid->Row());
}

void TFormIndividueleKostenRekening::showEvent(QShowEvent* AEvent) {
    TFormBaseParent::showEvent(AEvent);
    FillOwnerGrid();
    SelectRow(std::max(1, StringGrid->Row()));
}

// ---------------------------------------------------------------------------------------

TFormEigenaarKost::TFormEigenaarKost(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Kostoverzicht Eigenaar"));
    SetFormTitel(QStringLiteral("Kostoverzicht Eigenaar"));
    SetBrowseOnly();
    SetOwnerColumns(*this, StringGrid, {120, 460, 160, 160, 160});
    pnlStringGrid->setFixedWidth(Size192DPI(this, 1080));
    StringGridOverzicht = AddOverviewGrid(*this, MiddleLayout, pnlStringGrid,
                                          {{"Factuur Nr.", 170},
                                           {"Datum", 180},
                                           {"FactuurBedrag", 220},
                                           {"Leverancier", 200},
                                           {"Omschrijving", 600},
                                           {"Kavel(s)", 280},
                                           {"Rubriek", 240},
                                           {"Kost Rubriek", 240},
                                           {"Verdeling", 240},
                                           {"TOTAAL", 240}});
    // The invoice's number, date and amounts are read whole; the texts give up width.
    for (int C : {0, 1, 2, 7, 8, 9})
        StringGridOverzicht->SetWholeTextCol(C);
    auto Base = StringGrid->OnSelectCell;
    StringGrid->OnSelectCell = [this, Base](int ACol, int ARow, bool& ACanSelect) {
        if (Base) Base(ACol, ARow, ACanSelect);
        const QString ID = StringGrid->Cells(0, ARow).trimmed();
        if (ACanSelect && !ID.isEmpty()) UpdateKostOverzicht(ID);
    };
    StringGrid->OnDrawCell = [this](QPainter& P, int ACol, int ARow, const QRect& R, TGridDrawState AState) {
        if (ARow == 0) return DrawHeading(P, R, StringGrid->Cells(ACol, 0), palette());
        const bool Selected = AState & gdSelected;
        const QString Text = StringGrid->Cells(ACol, ARow);
        if (Selected && ACol == 4) return DrawSelectedBalans(P, R, Text, palette());
        P.fillRect(R, Selected ? palette().highlight().color() : palette().base().color());
        QColor Color = Selected ? palette().highlightedText().color() : palette().text().color();
        if (ACol == 4 && !Selected) Color = Text.contains(QLatin1Char('-')) ? cRed : cGreen;
        DrawCellText(P, R, Text, ACol >= 2, ACol == 4, Color);
    };
    StringGridOverzicht->OnDrawCell = [this](QPainter& P, int ACol, int ARow, const QRect& R,
                                             TGridDrawState) {
        if (ARow == 0) return DrawHeading(P, R, StringGridOverzicht->Cells(ACol, 0), palette());
        P.fillRect(R, palette().base().color());
        const bool Right = ACol == 2 || ACol >= 7;
        DrawCellText(P, R, StringGridOverzicht->Cells(ACol, ARow), Right, ACol == 9,
                     palette().text().color());
    };
}

void TFormEigenaarKost::FillOwnerGrid() {
    const std::vector<TKostOwnerRow> Rows = KostOwnerRows(ProgramContext(), false);
    StringGrid->SetRowCount(std::max<int>(2, int(Rows.size()) + 1));
    StringGrid->SetRowTexts(1, QStringList(5, QString()));
    for (size_t R = 0; R < Rows.size(); ++R) {
        const TKostOwnerRow& O = Rows[R];
        StringGrid->SetRowTexts(int(R) + 1, {O.ID, O.Titel, BedragToCurrStr(O.Credit),
                                             BedragToCurrStr(O.Debet), BedragToCurrStr(O.Balans())});
    }
}

void TFormEigenaarKost::UpdateKostOverzicht(const QString& AEigenaarID) {
    const std::vector<QStringList> Rows = EigenaarKostRows(ProgramContext(), AEigenaarID);
    StringGridOverzicht->SetRowCount(std::max<int>(2, int(Rows.size()) + 1));
    StringGridOverzicht->SetRowTexts(1, QStringList(10, QString()));
    for (size_t R = 0; R < Rows.size(); ++R)
        StringGridOverzicht->SetRowTexts(int(R) + 1, Rows[R]);
    StringGridOverzicht->SetCurrentCell(1, 1);
    SetColumnWidths();
}

void TFormEigenaarKost::SetColumnWidths() {
    FitOwnerColumns(StringGrid, pnlStringGrid, true);
    FitDetailColumns(StringGridOverzicht);
    ShareInView(StringGridOverzicht, 8);
}

void TFormEigenaarKost::ShowBooksAgain() {
    ShowOwnersAgain(*StringGrid, 0, [this] { FillOwnerGrid(); });
    const QString ID = StringGrid->Cells(0, StringGrid->Row()).trimmed();
    if (!ID.isEmpty()) UpdateKostOverzicht(ID);
}

void TFormEigenaarKost::showEvent(QShowEvent* AEvent) {
    TFormBaseParent::showEvent(AEvent);
    FillOwnerGrid();
    const QString ID = StringGrid->Cells(0, std::max(1, StringGrid->Row())).trimmed();
    if (!ID.isEmpty()) UpdateKostOverzicht(ID);
}
