/*
 * Shows the balance sheet in a seven-column grid and passes the same list to an injected action
 * that makes the document. Each showing rebuilds FBalansList from the program context and then
 * fills the grid from it; toggling the title check box refills without rebuilding. Filling also
 * records in FHeaderRows which grid rows are titles, and the draw handler reads those flags at
 * every repaint, so rows and flags have to change together. The document's path is not stored but
 * worked out again at each use.
 */
#include "Form_BalansRekening.h"

#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_FormDrawing.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_ProgramContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {
const QColor cTitle(40, 158, 211);

// A zero leaves the cell empty. The totals row calls BedragToCurrStr directly and so does print
// its zeros.
QString Amount(Currency AValue) {
    return AValue.IsZero() ? QString() : BedragToCurrStr(AValue);
}
} // namespace

TFormBalansrekening::TFormBalansrekening(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Balansrekening"));
    SetFormTitel(QStringLiteral("Balansrekening"));
    SetCanSort(false);
    SetBrowseOnly();
    StringGrid->SetFixedCols(0);
    StringGrid->SetColCount(7);
    StringGrid->SetRowCount(12);
    StringGrid->SetFixedRows(1);
    const int Widths[] = {240, 700, 240, 240, 240, 240};
    const char* Headings[] = {"Referentie",  "Omschrijving", "Debet", "Credit",
                              "Debet-Saldo", "Credit-Saldo", ""};
    for (int C = 0; C < 7; ++C) {
        // Widths has six entries for seven columns, so the test keeps the index in range; the last
        // column gets no design width.
        if (C < 6) StringGrid->SetColWidths(C, Size192DPI(this, Widths[C]));
        StringGrid->SetCells(C, 0, QString::fromLatin1(Headings[C]));
    }

    spdbtnAanmaken =
        ToolButton(this, "spdbtnAanmaken", {.Text = "Aanmaken", .Hint = "Aanmaken Balansrekening (.PDF)"});
    spdbtnPDF =
        ToolButton(this, "spdbtnPDF", {.Text = "Openen (.pdf)", .Hint = "Openen Balansrekening (.PDF)"});
    spdbtnFolder = ToolButton(this, "spdbtnFolder", {.Text = "Folder", .Hint = "Open OUTPUT folder"});
    cbShowTitles = new QCheckBox(QStringLiteral("Show Titles"), this);
    cbShowTitles->setObjectName(QStringLiteral("cbShowTitles"));
    cbShowTitles->setChecked(true);
    lblPeriode = new QLabel(this);
    lblPeriode->setObjectName(QStringLiteral("lblPeriode"));
    auto* Bar = new QHBoxLayout();
    Bar->addWidget(spdbtnAanmaken);
    Bar->addWidget(spdbtnPDF);
    Bar->addWidget(spdbtnFolder);
    Bar->addSpacing(12);
    for (const char* Text : {"Rekening:", "Balansrekening", "Periode:"}) {
        auto* Label = new QLabel(QString::fromLatin1(Text), this);
        Label->setMinimumWidth(Label->sizeHint().width());
        Bar->addSpacing(8);
        Bar->addWidget(Label);
    }
    Bar->addSpacing(8);
    Bar->addWidget(lblPeriode);
    Bar->addStretch(1);
    Bar->addWidget(cbShowTitles);
    MainLayout->insertLayout(1, Bar);
    connect(spdbtnAanmaken, &QToolButton::clicked, this, [this] { spdbtnAanmakenClick(); });
    connect(spdbtnPDF, &QToolButton::clicked, this, [this] { spdbtnPDFClick(); });
    connect(spdbtnFolder, &QToolButton::clicked, this, [this] { spdbtnFolderClick(); });
    // Connected after setChecked(true), so the initial tick does not fill the grid while the form
    // is still being built.
    connect(cbShowTitles, &QCheckBox::toggled, this, [this] { FillStringGrid(); });

    StringGrid->OnDrawCell = [this](QPainter& P, int ACol, int ARow, const QRect& R, TGridDrawState) {
        const QString Text = StringGrid->Cells(ACol, ARow);
        QFont Font = P.font();
        // The last row holds the totals; ARow > 0 keeps a grid with nothing but its heading row
        // from being painted as totals.
        const bool Last = ARow == StringGrid->RowCount() - 1 && ARow > 0;
        // Before the first fill the grid already has 12 rows while FHeaderRows is empty, so the
        // size test must come before the lookup.
        const bool Header =
            ARow > 0 && !Last && size_t(ARow) < FHeaderRows.size() && FHeaderRows[size_t(ARow)];
        QColor Back = palette().base().color(), Color = palette().text().color();
        bool Bold = false;
        if (ARow == 0) {
            Back = palette().button().color();
            Color = palette().buttonText().color();
            Bold = true;
        } else if (Last && ACol < 6) {
            // Column 6 has no figures and keeps the plain background, here and in title rows, so
            // the coloured band ends at the last amount.
            Back = cLightGrey;
            Color = palette().color(QPalette::Link);
            Bold = true;
            Font.setPointSizeF(11);
        } else if (Header && ACol < 6) {
            Back = cTitle;
            Color = Qt::white;
            Bold = true;
        }
        P.fillRect(R, Back);
        P.setFont(Font);
        DrawCellText(P, R, Text, ACol >= 2, Bold, Color);
    };
}

void TFormBalansrekening::BuildBalans() {
    // The list outlives a showing, so the previous figures are dropped first. The leading :: below
    // picks the free function; without it the name would find this method.
    FBalansList.Clear();
    ::BuildBalans(ProgramContext(), FBalansList);
}

void TFormBalansrekening::FillStringGrid() {
    const std::vector<TBalansRow> Rows =
        BalansRows(FBalansList, ProgramContext().MARList(), cbShowTitles->isChecked());
    // One row for the heading and one for the totals: 3 balance rows give 5 grid rows, the data in
    // 1 to 3 and the totals in 4.
    StringGrid->SetRowCount(int(Rows.size()) + 2);
    // Indexed by grid row, not by position in Rows; the entries for the heading and the totals
    // stay false.
    FHeaderRows.assign(Rows.size() + 2, false);
    // The figures as the document prints them, adding up to their totals.
    const TPrintedBalans Printed = PrintedBalans(FBalansList);
    for (size_t I = 0; I < Rows.size(); ++I) {
        const TBalansRow& Row = Rows[I];
        const int R = int(I) + 1;
        FHeaderRows[size_t(R)] = Row.Header;
        if (Row.Header) {
            StringGrid->SetRowTexts(
                R, {Row.Rekening, Row.Omschrijving, QString(), QString(), QString(), QString(), QString()});
            continue;
        }
        // P holds debit, credit, debit balance and credit balance, in that order. A row that is
        // not a title must carry its Balans entry, which is both the key here and dereferenced
        // below.
        const std::array<Currency, 4>& P = Printed.Entry.at(Row.Balans);
        // The sign decides which balance column is filled: debit 500 and credit 200 give 300, so
        // P[2] shows under Debet-Saldo and Credit-Saldo stays empty. Equal sides leave both empty.
        const Currency Net = Row.Balans->Debet - Row.Balans->Credit;
        StringGrid->SetRowTexts(R, {Row.Rekening, Row.Omschrijving, Amount(P[0]), Amount(P[1]),
                                    Net > Currency() ? Amount(P[2]) : QString(),
                                    Net < Currency() ? Amount(P[3]) : QString(), QString()});
    }
    StringGrid->SetRowTexts(int(Rows.size()) + 1,
                            {QString(), QStringLiteral("TOTALEN:"), BedragToCurrStr(Printed.Total[0]),
                             BedragToCurrStr(Printed.Total[1]), BedragToCurrStr(Printed.Total[2]),
                             BedragToCurrStr(Printed.Total[3]), QString()});
    // Colours also depend on FHeaderRows, which belongs to this form and not to the grid, so a
    // repaint is asked for explicitly.
    StringGrid->update();
}

// The name has no extension: Generate takes it as it is, the checks for the document add ".pdf".
// Without an OutputFolder action an empty folder is passed on.
QString TFormBalansrekening::GetBalansFileName() const {
    return ::GetBalansFileName(FActions.OutputFolder ? FActions.OutputFolder() : QString(), ProgramContext());
}

void TFormBalansrekening::spdbtnAanmakenClick() {
    if (!FActions.Generate) return;
    try {
        const QString Pdf = FActions.Generate(FBalansList, GetBalansFileName());
        // The button follows what is on disk, not the mere fact that Generate returned. An
        // EMervaloError skips this and leaves the button as it was.
        spdbtnPDF->setEnabled(QFileInfo::exists(Pdf));
        if (QFileInfo::exists(Pdf) && FActions.OpenFile) FActions.OpenFile(Pdf);
    } catch (const EMervaloError& AError) {
        MessageDlg(AError.Message(), mtError, Buttons(mbOK));
    }
}

void TFormBalansrekening::spdbtnPDFClick() {
    const QString Pdf = GetBalansFileName() + QStringLiteral(".pdf");
    // Looked up again at the click, as the file may have gone since the button was enabled.
    if (QFileInfo::exists(Pdf) && FActions.OpenFile) FActions.OpenFile(Pdf);
}

void TFormBalansrekening::spdbtnFolderClick() {
    // The folder is taken from the document's name, so it can be opened before any document has
    // been made.
    const QString Folder = QFileInfo(GetBalansFileName()).absolutePath();
    if (QDir(Folder).exists() && FActions.OpenFolder) FActions.OpenFolder(Folder);
}

void TFormBalansrekening::SetColumnWidths() {
    LastColumnWidth(StringGrid, 0, true);
}

void TFormBalansrekening::showEvent(QShowEvent* AEvent) {
    TFormBaseParent::showEvent(AEvent);
    const TBoekjaar* Boekjaar = ProgramContext().ActiveBoekjaar();
    lblPeriode->setText(Boekjaar ? Boekjaar->BoekJaarAsString(1) : QString());
    lblPeriode->setMinimumWidth(lblPeriode->sizeHint().width());
    spdbtnPDF->setEnabled(QFileInfo::exists(GetBalansFileName() + QStringLiteral(".pdf")));
    // Must precede FillStringGrid, which reads FBalansList and does not build it.
    BuildBalans();
    FillStringGrid();
    LastColumnWidth(StringGrid, 0, true);
}
