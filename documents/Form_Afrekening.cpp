/*
 * Shows one row per line of AfrekeningRows with an owner's settlement figures, and offers the
 * commands to make, open and mail the documents. The ID cell of a row is the link back to the
 * data: RowOwner looks the owner up by it, and the drawing, the tooltips, the popup menu and the
 * document paths build on that. The work itself lies outside the form, in the callbacks handed
 * over through SetActions and in TAfrekeningMailing, so SetActions has to be called before the
 * commands can do anything. After documents are made or mail is sent the grid is filled again with
 * the same owner selected. Two free functions at the end carry a mail into the review dialog and
 * back out.
 */
#include "Form_Afrekening.h"

#include "Form_SendMail.h"
#include "Unit_Afrekening.h"
#include "Unit_AfrekeningMailing.h"
#include "Unit_ColumnFit.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_FormDrawing.h"
#include "Unit_Kavels.h"
#include "Unit_KostScreens.h"
#include "Unit_ProgramContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indexed by the ac... column constants, as is cWidths below. A column that is added or moved has
// to change in both arrays and in the constants together.
const char* const cHeadings[acColCount] = {"Nr",       "ID",   "Eigenaar",  "#",         "Datum",
                                           "Bijdrage", "Kost", "Saldo",     "Opvraging", "Balans",
                                           "Info",     "Mail", "Mail Date", "PDF"};
const int cWidths[acColCount] = {70, 120, 540, 100, 200, 200, 200, 200, 200, 200, 540, 80, 200, 1000};
const QColor cOlive(128, 128, 0);

} // namespace

TFormAfrekening::TFormAfrekening(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Afrekening"));
    SetFormTitel(QStringLiteral("Afrekening"));
    SetCanSort(false);
    SetBrowseOnly();
    StringGrid->SetColCount(acColCount);
    // One heading row and one data row, the least the grid ever has; FillStringGrid keeps to the
    // same minimum when there are no owners.
    StringGrid->SetRowCount(2);
    StringGrid->SetFixedRows(1);
    StringGrid->SetFixedCols(1);
    for (int c = 0; c < acColCount; ++c)
        StringGrid->SetCells(c, 0, QString::fromLatin1(cHeadings[c]));
    SetColumnWidths();

    auto* bar = new QHBoxLayout();
    spdbtnGlobalReport = ToolButton(
        this, "spdbtnGlobalReport",
        {.Text = QStringLiteral("Globaal"), .Hint = QStringLiteral("Globale afrekening aanmaken")});
    bar->addWidget(spdbtnGlobalReport);
    spdbtnIndividueleAfrekening = ToolButton(
        this, "spdbtnIndividueleAfrekening",
        {.Text = QStringLiteral("Individueel"), .Hint = QStringLiteral("Individuele afrekening maken")});
    bar->addWidget(spdbtnIndividueleAfrekening);
    spdBtnAlleAfrekeningen = ToolButton(
        this, "spdBtnAlleAfrekeningen",
        {.Text = QStringLiteral("Alle"), .Hint = QStringLiteral("Alle individuele afrekeningen aanmaken")});
    bar->addWidget(spdBtnAlleAfrekeningen);
    bar->addSpacing(12);
    spdbtnShowAfrekeningPDF = ToolButton(this, "spdbtnShowAfrekeningPDF",
                                         {.Text = QStringLiteral("Afrekening (.pdf)"),
                                          .Hint = QStringLiteral("Individuele afrekening openen (.pdf)")});
    bar->addWidget(spdbtnShowAfrekeningPDF);
    spdbtnShowFacturenLijstPDF = ToolButton(this, "spdbtnShowFacturenLijstPDF",
                                            {.Text = QStringLiteral("Facturenlijst (.pdf)"),
                                             .Hint = QStringLiteral("Globale afrekening openen(.pdf)")});
    bar->addWidget(spdbtnShowFacturenLijstPDF);
    spdbtnOpenFolder =
        ToolButton(this, "spdbtnOpenFolder",
                   {.Text = QStringLiteral("Folder"), .Hint = QStringLiteral("Open Bestandslocatie")});
    bar->addWidget(spdbtnOpenFolder);
    bar->addSpacing(12);
    spdbtnMail = ToolButton(this, "spdbtnMail",
                            {.Text = QStringLiteral("Alle afrekeningen verzenden"),
                             .Hint = QStringLiteral("Send Afrekeningen per mail")});
    bar->addWidget(spdbtnMail);
    cbOnlyNotSent = new QCheckBox(QStringLiteral("Only Not Sent"), this);
    cbOnlyNotSent->setObjectName(QStringLiteral("cbOnlyNotSent"));
    cbOnlyNotSent->setChecked(true);
    bar->addWidget(cbOnlyNotSent);
    bar->addStretch(1);
    MainLayout->insertLayout(1, bar);

    mnuIndividueleAfrekening = popupMenu_Edit->addAction(QStringLiteral("Individuele afrekening aanmaken"));
    mnuShowPDF = popupMenu_Edit->addAction(QStringLiteral("Open Afrekening (.pdf)"));
    mnuShowFacturenLijstPDF = popupMenu_Edit->addAction(QStringLiteral("Open Facturenlijst (.pdf)"));
    mnuOpenFolder = popupMenu_Edit->addAction(QStringLiteral("Open Folder"));
    mnuSendMail = popupMenu_Edit->addAction(QStringLiteral("Send Afrekening via Mail..."));
    connect(popupMenu_Edit, &QMenu::aboutToShow, this, [this] { PopupOpening(); });
    connect(mnuIndividueleAfrekening, &QAction::triggered, this,
            [this] { spdbtnIndividueleAfrekeningClick(); });
    // The number is the AMode of OpenAfrekeningDocument and DocumentPath: 0 for the settlement, 1
    // for the invoice list, 2 for the folder they lie in. The toolbar buttons pass the same
    // numbers.
    connect(mnuShowPDF, &QAction::triggered, this, [this] { OpenAfrekeningDocument(0); });
    connect(mnuShowFacturenLijstPDF, &QAction::triggered, this, [this] { OpenAfrekeningDocument(1); });
    connect(mnuOpenFolder, &QAction::triggered, this, [this] { OpenAfrekeningDocument(2); });
    connect(mnuSendMail, &QAction::triggered, this, [this] { mnuSendMailClick(); });
    connect(spdbtnGlobalReport, &QToolButton::clicked, this, [this] { spdbtnGlobalReportClick(); });
    connect(spdbtnIndividueleAfrekening, &QToolButton::clicked, this,
            [this] { spdbtnIndividueleAfrekeningClick(); });
    connect(spdBtnAlleAfrekeningen, &QToolButton::clicked, this, [this] { spdBtnAlleAfrekeningenClick(); });
    connect(spdbtnShowAfrekeningPDF, &QToolButton::clicked, this, [this] { OpenAfrekeningDocument(0); });
    connect(spdbtnShowFacturenLijstPDF, &QToolButton::clicked, this, [this] { OpenAfrekeningDocument(1); });
    connect(spdbtnOpenFolder, &QToolButton::clicked, this, [this] { OpenAfrekeningDocument(2); });
    connect(spdbtnMail, &QToolButton::clicked, this, [this] { spdbtnMailClick(); });

    // The base form's handler is copied before it is replaced, so the new one can call it without
    // calling itself. It runs first and may refuse the cell through ACanSelect, in which case the
    // row's buttons and tooltip are left alone.
    auto base = StringGrid->OnSelectCell;
    StringGrid->OnSelectCell = [this, base](int ACol, int ARow, bool& ACanSelect) {
        if (base) base(ACol, ARow, ACanSelect);
        if (ACanSelect) RowSelected(ARow);
    };
    auto baseDraw = StringGrid->OnDrawCell;
    StringGrid->OnDrawCell = [this, baseDraw](QPainter& P, int ACol, int ARow, const QRect& R,
                                              TGridDrawState AState) {
        // Two kinds of row are drawn here: former owners, and current owners for whom WantsMail is
        // false. Row 0, the fixed first column and rows without an owner go to the base handler.
        // So does a selected row of a former owner, because exOwner requires that the cell is not
        // selected; a selected row of the second kind is still drawn here, in yellow on the
        // gradient.
        const TEigenaar* owner = ARow > 0 ? RowOwner(ARow) : nullptr;
        const bool selected = AState & gdSelected;
        const bool exOwner = owner && owner->IsExEigenaar() && ACol > 0 && !selected;
        const bool paper = owner && !owner->IsExEigenaar() && !WantsMail(*owner) && ACol > 0;
        if (!exOwner && !paper) {
            if (baseDraw) baseDraw(P, ACol, ARow, R, AState);
            return;
        }
        QFont font = P.font();
        if (exOwner) {
            P.fillRect(R, palette().color(QPalette::Inactive, QPalette::Window).darker(105));
            P.setPen(Qt::gray);
        } else if (selected) {
            FillSelectionGradient(P, R, palette());
            P.setPen(Qt::yellow);
            font.setBold(true);
        } else {
            P.fillRect(R, palette().base());
            P.setPen(cOlive);
            font.setBold(true);
        }
        P.setFont(font);
        // Aligned as the base form draws the other rows.
        P.drawText(R.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, StringGrid->Cells(ACol, ARow));
    };
}

// Enables just the commands that make documents. Mail, OpenFile and ShowOwner have no button state
// of their own here and are tested at the moment they are used, so each may be left unset.
void TFormAfrekening::SetActions(TActions AActions) {
    FActions = std::move(AActions);
    // A command without its action stays disabled.
    spdbtnIndividueleAfrekening->setEnabled(bool(FActions.GenerateOne));
    mnuIndividueleAfrekening->setEnabled(bool(FActions.GenerateOne));
    spdBtnAlleAfrekeningen->setEnabled(bool(FActions.GenerateAll));
    spdbtnGlobalReport->setEnabled(bool(FActions.GenerateGlobal));
}

// Works in two steps: first a wanted width per column, from its heading and the figure in cWidths,
// then FitAfrekeningColumns to bring the whole to the grid's client width.
void TFormAfrekening::SetColumnWidths() {
    const TColumnFit fit(StringGrid);
    std::vector<int> wanted(acColCount);
    for (int c = 0; c < acColCount; ++c) {
        const QString heading = QString::fromLatin1(cHeadings[c]);
        // Holds only as long as the amount columns are numbered without a gap from acBijdrage to
        // acBalans; another column placed between them would be measured as money.
        const bool amount = c >= acBijdrage && c <= acBalans;
        wanted[size_t(c)] = amount ? fit.Money(cWidths[c], heading, true) : fit.Text(cWidths[c], heading);
    }
    // The owner's name gives up width to the figures: the whole of a name is in his row's
    // tooltip of the buttons, his amounts nowhere else.
    const std::vector<int> widths =
        FitAfrekeningColumns(wanted, acEigenaar, fit.Text(240, QString::fromLatin1(cHeadings[acEigenaar])),
                             acSaldo, StringGrid->ClientWidth(), StringGrid->GridLineWidth());
    for (int c = 0; c < acColCount; ++c)
        StringGrid->SetColWidths(c, widths[size_t(c)]);
}

// The fitted widths depend on the grid's client width, so they are worked out again at each
// resize, after the base form has handled the event.
void TFormAfrekening::resizeEvent(QResizeEvent* AEvent) {
    TFormBaseParent::resizeEvent(AEvent);
    SetColumnWidths();
}

// Three owners give four grid rows, the first being the headings. With none the grid keeps two,
// and row 1 is blanked first so that no earlier owner stays readable, or selectable through his
// ID.
void TFormAfrekening::FillStringGrid() {
    const std::vector<QStringList> rows = AfrekeningRows(ProgramContext());
    StringGrid->SetRowCount(std::max<int>(2, int(rows.size()) + 1));
    for (int c = 0; c < acColCount; ++c)
        StringGrid->SetCells(c, 1, QString());
    for (size_t r = 0; r < rows.size(); ++r)
        StringGrid->SetRowTexts(int(r) + 1, rows[r]);
}

// Returns null for a row with a blank ID, such as the empty row of a grid without owners. Callers
// have to test the result.
TEigenaar* TFormAfrekening::RowOwner(int ARow) const {
    const QString id = StringGrid->Cells(acID, ARow).trimmed();
    return id.isEmpty() ? nullptr : ProgramContext().Eigenaars().Owner(id);
}

// The grid is filled at every showing, so changes made elsewhere meanwhile appear. RowSelected is
// called by hand because showing the form need not select a cell, and std::max keeps it off the
// heading row.
void TFormAfrekening::showEvent(QShowEvent* AEvent) {
    FillStringGrid();
    TFormBaseParent::showEvent(AEvent);
    spdbtnShowFacturenLijstPDF->setEnabled(true);
    spdbtnOpenFolder->setEnabled(true);
    RowSelected(std::max(1, StringGrid->Row()));
    const QString name = StringGrid->Cells(acEigenaar, std::max(1, StringGrid->Row()));
    spdbtnIndividueleAfrekening->setToolTip(name.trimmed().isEmpty()
                                                ? QStringLiteral("Afrekening aanmaken")
                                                : QStringLiteral("Afrekening aanmaken voor ") + name);
    spdbtnMail->setVisible(FormEditable());
    cbOnlyNotSent->setVisible(FormEditable());
}

// Brings the buttons in line with a row. In an editable form the settlement can be opened only
// when the row's PDF cell is filled; otherwise the button stays on and OpenAfrekeningDocument
// reports a missing file. ShowOwner is also called with null, for a row without an owner, so the
// callback has to accept that.
void TFormAfrekening::RowSelected(int ARow) {
    spdbtnShowAfrekeningPDF->setEnabled(!FormEditable() ||
                                        !StringGrid->Cells(acPDF, ARow).trimmed().isEmpty());
    const TEigenaar* owner = RowOwner(ARow);
    spdbtnIndividueleAfrekening->setToolTip(
        !owner                  ? QStringLiteral("Afrekening aanmaken")
        : owner->IsExEigenaar() ? QStringLiteral("Eind-afrekening aanmaken voor ") + owner->Titel()
                                : QStringLiteral("Afrekening aanmaken voor ") + owner->Titel());
    if (FActions.ShowOwner) FActions.ShowOwner(owner);
}

// Runs just before the menu appears, so it follows the row selected at that moment. A former owner
// gets the wording of a final settlement and cannot be mailed from here.
void TFormAfrekening::PopupOpening() {
    if (const TEigenaar* owner = RowOwner(StringGrid->Row())) {
        mnuShowPDF->setText(owner->IsExEigenaar() ? QStringLiteral("Open Eindafrekening (.pdf)")
                                                  : QStringLiteral("Open Afrekening (.pdf)"));
        mnuSendMail->setEnabled(!owner->IsExEigenaar());
    }
    mnuSendMail->setVisible(FormEditable());
    spdbtnMail->setVisible(FormEditable());
    cbOnlyNotSent->setVisible(FormEditable());
}

// The owner is remembered by ID and not by row number, as a refill may put him on another row.
// RowSelected is then called directly, so the PDF button and the tooltip follow the new cells even
// when the selected row number is the same as before.
void TFormAfrekening::RefillKeepingRow() {
    const QString id = StringGrid->Cells(acID, StringGrid->Row());
    FillStringGrid();
    SelectIDInStringGrid(id);
    RowSelected(StringGrid->Row());
}

// A wrong division of costs would run through into the global settlement, so the command stops at
// a failed checksum and names the invoice to look at. Only a Yes starts the run; No, Cancel and a
// closed question leave everything as it was.
void TFormAfrekening::spdbtnGlobalReportClick() {
    TFacturen& facturen = ProgramContext().Facturen();
    if (!facturen.CheckSumOk()) {
        ShowDlg(QStringLiteral("Mervalo"),
                QStringLiteral("De kostverdeling van de facturen is niet correct!"),
                QStringLiteral("Factuur ") + facturen.ErrFactuur() + QStringLiteral(" na te kijken..."),
                mtError, Btn(mbOK));
        return;
    }
    if (ShowDlg(QStringLiteral("Mervalo"), QStringLiteral("Globale Afrekenen Opmaken?"), QString(),
                mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) == mrYes &&
        FActions.GenerateGlobal)
        FActions.GenerateGlobal();
}

void TFormAfrekening::spdbtnIndividueleAfrekeningClick() {
    if (!FActions.GenerateOne) return;
    // The command is refused as long as a lot has no owner, before anything is made; the run for
    // all owners has the same condition.
    if (!ProgramContext().Kavels().AlleKavelsToegekend()) {
        ShowDlg(QStringLiteral("Mervalo"), QStringLiteral("Afrekening kan niet worden aangemaakt."),
                QStringLiteral("Niet alle kavels werden toegekend."), mtError, Btn(mbOK));
        return;
    }
    const QString id = StringGrid->Cells(acID, StringGrid->Row()).trimmed();
    if (id.isEmpty()) return;
    // Whatever the run ended in, the overview shows what is on disk now: a run that failed
    // for one owner may have made and saved the others.
    FActions.GenerateOne(id);
    RefillKeepingRow();
}

void TFormAfrekening::spdBtnAlleAfrekeningenClick() {
    if (!FActions.GenerateAll) return;
    if (!ProgramContext().Kavels().AlleKavelsToegekend()) {
        ShowDlg(QStringLiteral("Mervalo"), QStringLiteral("Afrekeningen kunnen niet worden aangemaakt."),
                QStringLiteral("Niet alle kavels zijn toegekend."), mtError, Btn(mbOK));
        return;
    }
    // Refilled whatever the outcome, for the same reason as after a single settlement: part of the
    // documents may have been made.
    FActions.GenerateAll();
    RefillKeepingRow();
}

// Gives the full path without ".pdf", which OpenAfrekeningDocument adds again, or an empty string
// when there is no owner, no active year, no Mail setting or no lot for a sale. AMode 1 gives the
// invoice list; 0 and 2 both give the settlement, from which the folder is then taken.
QString TFormAfrekening::DocumentPath(int AMode) const {
    const TEigenaar* owner = RowOwner(StringGrid->Row());
    const TBoekjaar* year = ProgramContext().ActiveBoekjaar();
    if (!owner || !FActions.Mail || !year) return QString();
    if (owner->IsExEigenaar()) {
        // A seller's documents lie in the folder of his sale, named by his record.
        const int lot = InfoVerkoopLot(*owner);
        if (lot < 0) return QString();
        const QString folder = FActions.Mail->YearFolder();
        const TEigenaars& owners = ProgramContext().Eigenaars();
        return AMode == 1 ? FileNameFacturenLijstVerkoop(folder, lot, *year, owners, *owner)
                          : FileNameEindAfrekening(folder, lot, *year, owners, *owner);
    }
    TAfrekeningMailing mailing(ProgramContext(), *FActions.Mail);
    QString pdf = AMode == 1 ? mailing.GlobalListPdf() : mailing.AfrekeningPdf(*owner);
    // The mailing's names end in ".pdf" and those of a sale do not, so the four characters come
    // off to make both branches alike: "X.pdf" becomes "X". An empty name stays empty.
    pdf.chop(4);
    return pdf;
}

void TFormAfrekening::OpenAfrekeningDocument(int AMode) {
    const TEigenaar* owner = RowOwner(StringGrid->Row());
    if (!owner) return;
    const QString path = DocumentPath(AMode);
    if (AMode == 2) {
        const QString folder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
        // The test for an empty name is needed because QDir reads an empty path as the current
        // directory, which exists, and the wrong folder would be opened.
        if (!folder.isEmpty() && QDir(folder).exists()) {
            if (FActions.OpenFile) FActions.OpenFile(folder);
        } else {
            MessageDlg(QStringLiteral("Folder ") + folder + QStringLiteral(" kan niet worden geopend"),
                       mtError, Btn(mbClose));
        }
        return;
    }
    const QString file = path + QStringLiteral(".pdf");
    // The path is tested and not the file, since with an empty path the file's name would still be
    // ".pdf".
    bool exists = !path.isEmpty() && QFileInfo(file).isFile();
    // A settlement must also be the one recorded with the owner: if a file of the expected name is
    // on disk but PDFFile() holds another name, it counts as not found. Case is ignored in the
    // comparison. The invoice list is checked on disk only.
    if (AMode == 0 &&
        QFileInfo(file).fileName().compare(owner->Afrekening().PDFFile(), Qt::CaseInsensitive) != 0)
        exists = false;
    if (exists && FActions.OpenFile)
        FActions.OpenFile(file);
    else if (!exists)
        MessageDlg(QStringLiteral("Document \"") + QFileInfo(file).fileName() +
                       QStringLiteral("\" niet gevonden."),
                   mtError, Btn(mbClose));
}

// The grid is refilled only when SendToAll returns more than zero. The check box, ticked at the
// start, limits the run to what has not been sent yet.
void TFormAfrekening::spdbtnMailClick() {
    if (!FActions.Mail) return;
    TAfrekeningMailing mailing(ProgramContext(), *FActions.Mail);
    if (mailing.SendToAll(cbOnlyNotSent->isChecked()) > 0) RefillKeepingRow();
}

// Sends to the owner of the selected row, whatever the "Only Not Sent" box says, and refills the
// grid only when SendToOwner reports success.
void TFormAfrekening::mnuSendMailClick() {
    if (!FActions.Mail) return;
    TAfrekeningMailing mailing(ProgramContext(), *FActions.Mail);
    if (mailing.SendToOwner(StringGrid->Cells(acID, StringGrid->Row()))) RefillKeepingRow();
}

// APosition tells a series from a single mail. At 3 of 12 the title reads "Send Mail (3/12)" and
// the send-all buttons are shown; at 0 there are no such buttons and the dialog keeps its own
// title. Adding attachments and starting a new mail are switched off in both cases.
void FillReviewDialog(TFormSendMail& ADialog, const TAfrekeningMail& AMail, const QString& ATitel,
                      int APosition, int ACount) {
    ADialog.ShowSendAllButtons(APosition > 0);
    ADialog.SpdBtnAttachment->setEnabled(false);
    ADialog.spdBtnNewMail->setEnabled(false);
    if (APosition > 0) ADialog.setWindowTitle(QStringLiteral("Send Mail (%1/%2)").arg(APosition).arg(ACount));
    ADialog.SetHeaderTitle(QStringLiteral("Afrekening versturen naar ") + ATitel);
    ADialog.SetCloseFormOnSend(true);
    ADialog.SetMailFromName(AMail.FromName);
    ADialog.SetMailFrom(AMail.From);
    ADialog.SetMailTo(AMail.To);
    ADialog.SetMailCC(AMail.CC);
    ADialog.SetMailBCC(AMail.BCC);
    ADialog.SetSubject(AMail.Subject);
    ADialog.SetBody(AMail.BodyLines.join(QLatin1Char('\n')));
    for (const QString& file : AMail.Attachments)
        ADialog.AddAttachment(file);
}

// Takes the dialog's fields back into the mail after FillReviewDialog has filled it. The sender's
// name and address are not read back, so those in AMail stay as they were.
void ReadReviewDialog(const TFormSendMail& ADialog, TAfrekeningMail& AMail) {
    const TSendMailFields fields = ADialog.Fields();
    AMail.To = fields.To;
    AMail.CC = fields.CC;
    AMail.BCC = fields.BCC;
    AMail.Subject = fields.Subject;
    // Undoes the join with line feeds. Carriage returns are dropped first, so "a\r\nb" gives the
    // lines "a" and "b". An empty body gives a list of one empty line, not an empty list.
    AMail.BodyLines = QString(fields.Body).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    AMail.Attachments = fields.Attachments;
}
