/*
 * Shows the transactions in a grid with one row per booking, a column per cost class and a private
 * owner column, with a read-only detail panel beside it. FillStringGrid builds the rows from the
 * model and hangs the booking's pointer on each; InvoiceOfRow gets it back, and nearly every other
 * method starts there. Typed amounts and owners live in the cells first: GridSelectCell checks
 * them and redraws the sum, and SaveExtraData stores them in the booking and writes the row back
 * from it. The buttons open dialogs that work on the bookings themselves, so the current row is
 * stored before them and the grid refilled after. FPrivateColNr depends on the number of classes
 * and must be set before rules, widths or cells are addressed.
 */
#include "Form_Facturen.h"

#include "Form_FactuurIngave.h"
#include "Form_FactuurVerdeling.h"
#include "Unit_AppLocale.h"
#include "Unit_ColumnFit.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_FacturenRows.h"
#include "Unit_FactuurIngaveLogic.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_LinkedDocument.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_RegisterForms.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace {
// Leaves out the last entry of the class list: with a Count of 4 the names 0 to 2 come back, and
// with a Count of 0 or 1 the list is empty. The size of this list decides where the private owner
// column and those after it stand.
QStringList ClassNames() {
    const TKostKlassen& k = ModelContext().KostKlassen();
    QStringList names;
    for (int i = 0; i + 1 < k.Count(); ++i) {
        names << k.Strings(i);
    }
    return names;
}
} // namespace

TFormFacturen::TFormFacturen(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setObjectName(QStringLiteral("FormFacturen"));
    setWindowTitle(QStringLiteral("Transacties"));
    SetFormTitel(QStringLiteral("Transacties"));
    // Bookings are added through the Nieuw dialog, so the base form's buttons for adding and
    // inserting a line are hidden.
    for (QToolButton* b : {spdbtn_AddLine, SpdBtn_Insert}) {
        b->hide();
    }
    StringGrid->SetFixedCols(1);
    StringGrid->SetFixedRows(1);
    StringGrid->SetOptions(goRowSelect | goColSizing);

    auto* side = new QFrame(this);
    side->setObjectName(QStringLiteral("PanelDetail"));
    auto* sl = new QVBoxLayout(side);
    btnNieuw = new QPushButton(QStringLiteral("Nieuw"), side);
    btnAanpassen = new QPushButton(QStringLiteral("Aanpassen"), side);
    btnVerdeling = new QPushButton(QStringLiteral("Verdeling"), side);
    btnDocument = new QPushButton(QStringLiteral("Document"), side);
    for (QPushButton* b : {btnNieuw, btnAanpassen, btnVerdeling, btnDocument}) {
        sl->addWidget(b);
    }
    lblDagboek = new QLabel(side);
    QFont bold = lblDagboek->font();
    bold.setBold(true);
    lblDagboek->setFont(bold);
    sl->addSpacing(12);
    sl->addWidget(lblDagboek);
    auto* form = new QFormLayout;
    // Builds one read-only line of the detail panel. It takes no focus, so the keyboard stays with
    // the grid; LoadExtraData fills the fields.
    const auto detail = [&](const QString& ALabel) {
        auto* e = new QLineEdit(side);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setProperty("tag", 99);
        form->addRow(ALabel, e);
        return e;
    };
    edDetailNr = detail(QStringLiteral("Nr"));
    edDetailLeverancier = detail(QStringLiteral("Leverancier"));
    edDetailDatum = detail(QStringLiteral("Invoerdatum"));
    edDetailRekening = detail(QStringLiteral("Rekeningstelsel"));
    edDetailBenaming = detail(QStringLiteral("Benaming"));
    edDetailBedrag = detail(QStringLiteral("Bedrag (incl. BTW)"));
    edDetailBTW = detail(QStringLiteral("BTW"));
    edDetailBTWBedrag = detail(QStringLiteral("BTW Bedrag"));
    edDetailPeriode = detail(QStringLiteral("Factuur Periode"));
    edDetailTot = detail(QStringLiteral("Tot"));
    for (QLineEdit* e : {edDetailBedrag, edDetailBTW, edDetailBTWBedrag}) {
        e->setAlignment(Qt::AlignRight);
    }
    memoDetailInfo = new QPlainTextEdit(side);
    memoDetailInfo->setReadOnly(true);
    memoDetailInfo->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("Info"), memoDetailInfo);
    sl->addLayout(form);
    cbOverdracht = new QCheckBox(QStringLiteral("Overdracht Facturen"), side);
    sl->addWidget(cbOverdracht);
    sl->addStretch();
    PanelDetail = side;
    MiddleLayout->addWidget(side);
    lblDocument = new QLabel(this);
    lblDocument->setObjectName(QStringLiteral("lblDocument"));
    lblDocument->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblDocument->setContentsMargins(6, 2, 6, 2);
    MainLayout->insertWidget(MainLayout->indexOf(GeneralPanelTop) + 1, lblDocument);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    MainLayout->addWidget(lblSummary);

    connect(btnNieuw, &QPushButton::clicked, this, &TFormFacturen::NieuwClick);
    connect(btnAanpassen, &QPushButton::clicked, this, &TFormFacturen::AanpassenClick);
    connect(btnVerdeling, &QPushButton::clicked, this, &TFormFacturen::VerdelingClick);
    connect(btnDocument, &QPushButton::clicked, this, &TFormFacturen::OpenDocumentClick);
    // The base slot has to go first: with both connected, one click would run the base delete as
    // well as DeleteClick, and the refusal test would not hold it back.
    disconnect(spdbtn_Delete, &QToolButton::clicked, this, &TFormBaseParent::spdbtn_DeleteClick);
    connect(spdbtn_Delete, &QToolButton::clicked, this, &TFormFacturen::DeleteClick);
    connect(cbOverdracht, &QCheckBox::toggled, this, [this] { FillStringGrid(); });
    // The running of both dialogs sits in function members that give mrOk or mrCancel. The click
    // handlers call these rather than exec, so another function can be put in their place.
    RunIngaveDialog = [](TForm_FactuurIngave& ADialog) {
        return ADialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
    };
    RunVerdelingDialog = [](TFormFactuurVerdeling& ADialog) {
        return ADialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
    };
    // A row whose "Som" is not its "TOTAAL" shows its Som cell red.
    auto baseDraw = StringGrid->OnDrawCell;
    StringGrid->OnDrawCell = [this, baseDraw](QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                              TGridDrawState AState) {
        // Null for the title row and for a blank row; those fall through to the base drawing
        // below.
        const TFactuur* f = InvoiceOfRow(ARow);
        if (f && f->OverdrachtFactuur() && !(AState & gdSelected)) {
            // Carried over from the year before: shown, never edited.
            APainter.fillRect(ARect, palette().color(QPalette::Midlight));
            QFont font = StringGrid->font();
            font.setItalic(true);
            APainter.setFont(font);
            APainter.setPen(palette().color(QPalette::Dark));
            // Amounts are drawn to the right, as is column 2. The range runs from the total up to
            // the sum column, and the owner's ID and name, which lie inside it, are taken out
            // again.
            const bool right = ACol == 2 || (ACol >= FacturenGrid::cColTotaal && ACol <= FPrivateColNr + 2 &&
                                             ACol != FPrivateColNr && ACol != FPrivateColNr + 1);
            APainter.drawText(ARect.adjusted(4, 0, -4, 0),
                              (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                              StringGrid->Cells(ACol, ARow));
            return;
        }
        // The two cells are compared as amounts, not as text, so a difference in notation alone
        // does not turn the cell red. This test also comes before the selection is looked at: a
        // sum that differs stays red in a selected row.
        if (!f || ACol != FPrivateColNr + 2 ||
            StrToBedrag(StringGrid->Cells(FacturenGrid::cColTotaal, ARow)) ==
                StrToBedrag(StringGrid->Cells(ACol, ARow))) {
            baseDraw(APainter, ACol, ARow, ARect, AState);
            return;
        }
        APainter.fillRect(ARect, Qt::red);
        QFont font = StringGrid->font();
        font.setBold(true);
        APainter.setFont(font);
        APainter.setPen(Qt::white);
        APainter.drawText(ARect.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                          StringGrid->Cells(ACol, ARow));
    };
    // The button is a child of the grid, so that PlaceEigenaarButton can use the grid's own cell
    // coordinates. It stays disabled until OnSetGridEditable finds edit mode on and an owners form
    // set.
    SpdBtnEigenaar = ToolButton(StringGrid, "SpdBtnEigenaar",
                                {.Text = QStringLiteral("…"), .Hint = QStringLiteral("Eigenaar kiezen")});
    SpdBtnEigenaar->setEnabled(false);
    connect(SpdBtnEigenaar, &QToolButton::clicked, this, &TFormFacturen::SpdBtnEigenaarClick);
    // Placing the button after each paint keeps it on its column title when the grid scrolls or a
    // column is resized.
    auto baseAfterPaint = StringGrid->OnAfterPaint;
    StringGrid->OnAfterPaint = [this, baseAfterPaint](QPainter& APainter) {
        if (baseAfterPaint) {
            baseAfterPaint(APainter);
        }
        PlaceEigenaarButton();
    };
    // Gives an index from 0 up to AN - 1, so AN must be at least 1. It is a member handed to
    // ApplyLetterKey, which lets a fixed choice replace the random one.
    RandomCell = [](int AN) { return static_cast<int>(QRandomGenerator::securelySeeded().bounded(AN)); };
    // The form's own check runs first and may refuse the move; the base handler is then skipped,
    // so it does not act on a row that stays current.
    auto baseSelect = StringGrid->OnSelectCell;
    StringGrid->OnSelectCell = [this, baseSelect](int ACol, int ARow, bool& ACanSelect) {
        GridSelectCell(ACol, ARow, ACanSelect);
        if (ACanSelect && baseSelect) {
            baseSelect(ACol, ARow, ACanSelect);
        }
    };
    // Wraps the base key handler. Where a branch sets the key to 0 and returns, the base handler
    // does not see it; the other branches do their work on the cell first and then let the key
    // through.
    auto baseKeyDown = StringGrid->OnKeyDown;
    StringGrid->OnKeyDown = [this, baseKeyDown](int& AKey, Qt::KeyboardModifiers AShift) {
        const int col = StringGrid->Col();
        const int row = StringGrid->Row();
        const bool editing = StringGridInEditMode();
        const bool enter = AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
        // No new row is appended below the last booking.
        if (editing && AKey == Qt::Key_Down && row == StringGrid->RowCount() - 1) {
            AKey = 0;
            return;
        }
        if (!editing && AKey == Qt::Key_Delete) {
            AKey = 0;
            return;
        }
        // Enter in the owner column stores the owner in the booking at once, before the base
        // handler deals with the key. An unknown ID stops here: the sum is worked out again, the
        // key is dropped and the editor stays open on the cell.
        if (editing && enter && col == FPrivateColNr) {
            if (!CheckPriveCell(row)) {
                UpdateRowSom(row);
                AKey = 0;
                return;
            }
            PriveEntered(row);
        }
        // Writes the typed amount back in the standard notation. A blank cell is passed over,
        // because it would otherwise turn into a written zero.
        if (editing && enter && col >= FacturenGrid::cColKlasse1 && col < FPrivateColNr &&
            !StringGrid->Cells(col, row).trimmed().isEmpty()) {
            StringGrid->SetCells(col, row, BedragToStr(StrToBedrag(StringGrid->Cells(col, row))));
        }
        if (baseKeyDown) {
            baseKeyDown(AKey, AShift);
        }
    };
    auto baseKeyPress = StringGrid->OnKeyPress;
    StringGrid->OnKeyPress = [this, baseKeyPress](QChar& AKey) {
        // A letter that ApplyLetter has used is cleared, so that it is not typed into the cell as
        // well.
        if (ApplyLetter(AKey)) {
            AKey = QChar();
            return;
        }
        if (baseKeyPress) {
            baseKeyPress(AKey);
        }
    };
    // Comes last, since filling reads cbOverdracht and writes lblSummary, and both must exist by
    // then.
    FillStringGrid();
}

void TFormFacturen::showEvent(QShowEvent* AEvent) {
    TFormBaseParent::showEvent(AEvent);
    // Sized in the program's font, which the form takes when it is first shown: wide
    // enough for the longest label beside a name of some thirty letters or a seven-digit
    // amount, so that the fields show what they hold.
    const QFontMetrics metrics(PanelDetail->font());
    const int fieldWidth = std::max(TColumnFit(PanelDetail).Money(360, QString(), true),
                                    metrics.horizontalAdvance(QString(30, QLatin1Char('n'))));
    PanelDetail->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("Bedrag (incl. BTW)")) + fieldWidth +
                               60);
    memoDetailInfo->setFixedHeight(QFontMetrics(memoDetailInfo->font()).lineSpacing() * 3 + 12);
}

// Rebuilds the whole grid from the model, with the carried over bookings on top when the box is
// ticked. Cell text not yet stored is overwritten, which is why the dialog handlers call
// TakeEditedRow beforehand.
void TFormFacturen::FillStringGrid() {
    const TModelContext& context = ModelContext();
    const TFacturen& facturen = context.Facturen();
    const QStringList klassen = ClassNames();
    const QStringList titles = FacturenTitles(klassen);
    // The columns after the classes are counted from here: the owner's ID at FPrivateColNr, the
    // name at + 1, the sum at + 2 and one more at + 3. With three classes the ID stands at
    // cColKlasse1 + 3.
    FPrivateColNr = FacturenGrid::cColKlasse1 + static_cast<int>(klassen.size());
    std::vector<TFactuur*> rows;
    if (cbOverdracht->isChecked()) {
        for (int i = 0; i < facturen.OverdrachtCount(); ++i) {
            rows.push_back(facturen.OverdrachtFacturen().Objects(i));
        }
    }
    for (int i = 0; i < facturen.Count(); ++i) {
        rows.push_back(facturen.Factuur(i));
    }
    StringGrid->SetColCount(static_cast<int>(titles.size()));
    // One title row and at least one row below it: 5 bookings give 6 rows, none gives 2. The spare
    // row is blanked and its object set to null, so that no text or pointer of an earlier fill is
    // left in it.
    StringGrid->SetRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    StringGrid->SetRowTexts(0, titles);
    if (rows.empty()) {
        StringGrid->SetRowTexts(1, QStringList(titles.size(), QString()));
        StringGrid->SetObjects(FacturenGrid::cColID, 1, nullptr);
    }
    // Each row carries its booking, so that a sort that moves the rows moves the bookings
    // with them.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        StringGrid->SetRowTexts(r + 1, FactuurRowTexts(context, *rows[static_cast<size_t>(r)], r + 1,
                                                       static_cast<int>(klassen.size())));
        StringGrid->SetObjects(FacturenGrid::cColID, r + 1, rows[static_cast<size_t>(r)]);
    }
    // Rules and widths follow the column numbers, so they are set again after FPrivateColNr and
    // the titles are in place.
    SetColumnRules();
    lblSummary->setText(FacturenSummary(facturen));
    SetColumnWidths();
}

// The one way from a row to its booking. It gives null for the title row and for a row without a
// booking, so callers test the result before they use it.
TFactuur* TFormFacturen::InvoiceOfRow(int ARow) const {
    return ARow >= StringGrid->FixedRows() ? StringGrid->ObjectAs<TFactuur>(FacturenGrid::cColID, ARow)
                                           : nullptr;
}

void TFormFacturen::SetColumnWidths() {
    const QStringList titles = StringGrid->RowTexts(0);
    // Design widths, widened to what a column must show: its title, and in a money column
    // a seven-digit amount with its sign. The grid scrolls sideways rather than cut them.
    const TColumnFit fit(StringGrid);
    const auto title = [&titles](int ACol) { return ACol < titles.size() ? titles[ACol] : QString(); };
    // The entries are in column order. These six stand for columns 0 to 5, and the class widths
    // appended below them land on the right columns only while cColKlasse1 is 6. A column added to
    // the grid needs its entry here at the same place.
    QVector<int> widths = {fit.Text(80, QStringLiteral("9999")),
                           fit.Text(160, QStringLiteral("DV20259999")),
                           fit.Text(180, QStringLiteral("30/12/2025")),
                           fit.Text(200, title(3)),
                           fit.Scaled(560),
                           fit.Money(180, title(FacturenGrid::cColTotaal))};
    for (int c = FacturenGrid::cColKlasse1; c < FPrivateColNr; ++c) {
        widths << fit.Money(180, title(c));
    }
    widths << fit.Text(160, title(FPrivateColNr)) << fit.Scaled(450)
           << fit.Money(180, title(FPrivateColNr + 2)) << fit.Text(120, QStringLiteral("99999"));
    for (int c = 0; c < widths.size() && c < StringGrid->ColCount(); ++c) {
        StringGrid->SetColWidths(c, widths[c]);
    }
}

// Fills the detail panel and sets the buttons for one row. Without a booking every text is emptied
// and the buttons are disabled, so the panel does not go on showing the row before.
void TFormFacturen::LoadExtraData(int ARow) {
    const TFactuur* f = InvoiceOfRow(ARow);
    const QString code = f ? f->DagboekCode() : QString();
    // Any journal code other than KA and DV counts as an ordinary invoice; the label is empty only
    // without a booking.
    lblDagboek->setText(code == QLatin1String("KA")   ? QStringLiteral("Kredietnota")
                        : code == QLatin1String("DV") ? QStringLiteral("Diverse Verrichting")
                        : f                           ? QStringLiteral("Factuur")
                                                      : QString());
    const TModelContext& context = ModelContext();
    // The supplier may no longer exist, in which case the name stays empty while the rest of the
    // booking is shown.
    const TLeverancier* supplier = f ? context.Leveranciers().Supplier(f->LeverancierID()) : nullptr;
    // Each field shows its text from the start; what does not fit is in its hint.
    const auto show = [](QLineEdit* AEdit, const QString& AText) {
        AEdit->setText(AText);
        AEdit->setCursorPosition(0);
        AEdit->setToolTip(AText);
    };
    show(edDetailNr, f ? f->FactuurID() : QString());
    show(edDetailLeverancier, supplier ? supplier->Naam() : QString());
    show(edDetailDatum, f ? DatumToStr(f->InvoerDatum()) : QString());
    show(edDetailRekening, f ? f->MAR() : QString());
    show(edDetailBenaming, f ? context.MARList().FindOmschrijving(f->MAR()) : QString());
    show(edDetailBedrag, f ? BedragToStr(f->FactuurBedrag()) : QString());
    // QString::number writes a point whatever the locale, so the point is replaced afterwards: 21
    // becomes "21.00" and, with a comma as separator, "21,00 %".
    show(edDetailBTW,
         f ? QString::number(f->BTW(), 'f', 2).replace(QLatin1Char('.'), AppLocale().DecimalSeparator) +
                 QStringLiteral(" %")
           : QString());
    show(edDetailBTWBedrag, f ? BedragToStr(f->BTWBedrag()) : QString());
    const bool period = f && f->Periode();
    show(edDetailPeriode, period ? DatumToStr(f->BeginDatum()) : QString());
    show(edDetailTot, period ? DatumToStr(f->EindDatum()) : QString());
    edDetailPeriode->setEnabled(period);
    edDetailTot->setEnabled(period);
    memoDetailInfo->setPlainText(f ? f->Info() : QString());
    lblDocument->setText(f ? f->Hyperlink() : QString());
    // A carried over booking can be looked at but not changed, split or deleted; its document can
    // still be opened. Deleting also asks that the booking be the last in its list, the same rule
    // RefuseDelete applies.
    const bool editable = f && !f->OverdrachtFactuur();
    btnAanpassen->setEnabled(editable);
    btnVerdeling->setEnabled(editable);
    btnDocument->setEnabled(f && !f->Hyperlink().isEmpty());
    spdbtn_Delete->setEnabled(editable && ModelContext().Facturen().IsLastInList(f));
}

// Finds the row by the ID text in the first column, because a refill or a sort may have put the
// booking elsewhere. Without a match the selection stays as it is. The panel is loaded here
// explicitly, so it is up to date even if the row was already the current one.
void TFormFacturen::SelectInvoice(const QString& AID) {
    for (int r = 1; r < StringGrid->RowCount(); ++r) {
        if (StringGrid->Cells(FacturenGrid::cColID, r) == AID) {
            StringGrid->SetRow(r);
            LoadExtraData(r);
            return;
        }
    }
}

void TFormFacturen::TakeEditedRow() {
    // The dialogs start from the bookings and the grid is refilled from them after: what
    // was typed in the current row goes into its booking first.
    if (StringGridInEditMode()) {
        SaveExtraData(StringGrid->Row());
    }
}

void TFormFacturen::NieuwClick() {
    TakeEditedRow();
    TForm_FactuurIngave dialog(this);
    // The dialog can hand back several bookings; the last of them becomes the current row. OK with
    // an empty list counts as nothing done.
    if (RunIngaveDialog(dialog) != mrOk || dialog.InvoiceList().empty()) {
        return;
    }
    const QString last = dialog.InvoiceList().back()->FactuurID();
    FillStringGrid();
    SelectInvoice(last);
}

void TFormFacturen::AanpassenClick() {
    TFactuur* f = InvoiceOfRow(StringGrid->Row());
    if (!f || f->OverdrachtFactuur()) {
        return;
    }
    // Storing the row rewrites its texts but leaves the row's booking pointer alone, so f, fetched
    // above, still stands for the same booking.
    TakeEditedRow();
    TForm_FactuurIngave dialog(this);
    // The entry dialog can open the split dialog itself; it is passed this form's runner, so that
    // both ways to that dialog go through the same function.
    dialog.RunVerdelingDialog = [this](TFormFactuurVerdeling& ASplit) { return RunVerdelingDialog(ASplit); };
    dialog.SetFactuur(f);
    if (RunIngaveDialog(dialog) == mrOk) {
        // The ID is read after the dialog has closed, so the search uses what the booking holds
        // now. It also means that the dialog has to leave the booking object alive.
        const QString id = f->FactuurID();
        FillStringGrid();
        SelectInvoice(id);
    }
}

void TFormFacturen::VerdelingClick() {
    TFactuur* f = InvoiceOfRow(StringGrid->Row());
    if (!f || f->OverdrachtFactuur()) {
        return;
    }
    TakeEditedRow();
    TFormFactuurVerdeling dialog(*f, this);
    if (RunVerdelingDialog(dialog) == mrOk) {
        // The split dialog was given the booking itself, and on OK this form marks the bookings
        // for saving.
        ModelContext().SetSaveOptions(TSaveOptions{soFacturen});
        const QString id = f->FactuurID();
        FillStringGrid();
        SelectInvoice(id);
    }
}

void TFormFacturen::OpenDocumentClick() {
    const TFactuur* f = InvoiceOfRow(StringGrid->Row());
    if (f) {
        OpenLinkedDocument(f->Hyperlink());
    }
}

// True means that the booking must stay. Only the ticked off case (Afpunting not 0) tells the user
// why. A null booking is not refused, so that a blank row can go on to the base form's delete.
// Asked twice: by DeleteClick before the question, and by DeleteObject for a delete that comes in
// another way.
bool TFormFacturen::RefuseDelete(const TFactuur* AFactuur) {
    if (AFactuur && AFactuur->Afpunting() != 0) {
        ShowDlg(QString(), QString(), QStringLiteral("Transactie is afgepunt - kan niet worden verwijdered"),
                mtWarning, Buttons(mbOK));
        return true;
    }
    // Carried over, or not the newest of its journal: the delete button is off for these.
    return AFactuur && (AFactuur->OverdrachtFactuur() || !ModelContext().Facturen().IsLastInList(AFactuur));
}

void TFormFacturen::DeleteClick() {
    // A refusal comes before the question whether to delete.
    if (!RefuseDelete(InvoiceOfRow(StringGrid->Row()))) {
        spdbtn_DeleteClick();
    }
    // The base form turns the button on after a delete; only the newest booking may go.
    LoadExtraData(StringGrid->Row());
    lblSummary->setText(FacturenSummary(ModelContext().Facturen()));
}

// Removes the booking of the current row from the model; the result tells the base form whether it
// may take the row away. A row without a booking gives true, as there is nothing in the model to
// remove.
bool TFormFacturen::DeleteObject() {
    const int row = StringGrid->Row();
    TFactuur* f = InvoiceOfRow(row);
    if (!f) {
        return true;
    }
    if (RefuseDelete(f)) {
        return false;
    }
    TModelContext& context = ModelContext();
    // A copy of the ID is taken while the booking exists. The supplier's overview line goes first,
    // since it needs the supplier's ID from the booking, and f is not used again after
    // DeleteFactuur.
    const QString id = f->FactuurID();
    // A booking whose supplier is gone has no overview line to take away.
    if (context.Leveranciers().Supplier(f->LeverancierID())) {
        context.Leveranciers().RemoveFactuurFromBetalingsOverzicht(f->LeverancierID(), id);
    }
    context.Facturen().DeleteFactuur(id);
    context.SetSaveOptions(TSaveOptions{soFacturen});
    // The base form takes the row away, or blanks the only one: it no longer stands for a
    // booking.
    StringGrid->SetObjects(FacturenGrid::cColID, row, nullptr);
    return true;
}

// Clears and rebuilds all column rules, because a different number of classes moves the owner
// column and those behind it; old rules would then apply to the wrong columns.
void TFormFacturen::SetColumnRules() {
    TSpecialCols& rules = SpecialCols();
    rules.Clear();
    for (int c = FacturenGrid::cColID; c <= FacturenGrid::cColTotaal; ++c) {
        rules.AddReadOnlyCol(c, false);
    }
    // Sorted by the day booked, not as text (3/2/2025 before 20/1/2025).
    rules.AddDateCol(FacturenGrid::cColDatum);
    for (int c = FacturenGrid::cColTotaal; c < FPrivateColNr; ++c) {
        rules.AddNumCol(c, c_Currency);
        rules.AddColorCol(c, c == FacturenGrid::cColTotaal ? QColor(0xFF, 0xF0, 0xD2)
                                                           : QColor(0xFF, 0xFB, 0xF0));
    }
    rules.AddRestrictedCol(FPrivateColNr, RefusedIDCharacters());
    // The constructor fills the grid before SetEigenaarsFormClass can have been called, so the
    // first pass has no form to pick from and leaves this rule out.
    if (FEigenaarsForm) {
        rules.AddSelectCol(FPrivateColNr, FEigenaarsForm);
    }
    rules.AddReadOnlyCol(FPrivateColNr + 1, true);
    rules.AddReadOnlyCol(FPrivateColNr + 2, false);
    rules.AddNumCol(FPrivateColNr + 2, c_Currency);
    rules.AddColorCol(FPrivateColNr + 2, QColor(0xEA, 0xEA, 0xEA));
    rules.AddReadOnlyCol(FPrivateColNr + 3, true);
}

void TFormFacturen::SetEigenaarsFormClass(TBaseFormClass AForm) {
    // The rules are built again because the owner column gets its pick form only once the form
    // class is known.
    FEigenaarsForm = std::move(AForm);
    SetColumnRules();
}

// Needs a booking of this year, the base form's consent and the rule for the column. That last
// rule is given the owner cell as it stands in the grid, so an owner typed but not yet stored
// already counts.
bool TFormFacturen::GridCellEditable(int ACol, int ARow) const {
    const TFactuur* f = InvoiceOfRow(ARow);
    return f && !f->OverdrachtFactuur() && TFormBaseParent::GridCellEditable(ACol, ARow) &&
           InvoiceCellEditable(ACol, FPrivateColNr, StringGrid->Cells(FPrivateColNr, ARow));
}

// Texts of the class columns from left to right. Index 0 is cColKlasse1; SetClassCells and
// ApplyLetter count in the same way.
QStringList TFormFacturen::ClassCells(int ARow) const {
    QStringList cells;
    for (int c = FacturenGrid::cColKlasse1; c < FPrivateColNr; ++c) {
        cells << StringGrid->Cells(c, ARow);
    }
    return cells;
}

// Zero amounts and classes beyond the end of the list become blank cells. With three classes, the
// amounts 10 and 0 give 10, blank, blank; an empty list clears them all.
void TFormFacturen::SetClassCells(int ARow, const std::vector<Currency>& AAmounts) {
    for (int c = FacturenGrid::cColKlasse1; c < FPrivateColNr; ++c) {
        const size_t i = static_cast<size_t>(c - FacturenGrid::cColKlasse1);
        const Currency amount = i < AAmounts.size() ? AAmounts[i] : Currency();
        StringGrid->SetCells(c, ARow, amount.IsZero() ? QString() : BedragToStr(amount));
    }
}

// Works the sum out again from the cells being edited, with the private total taken from the
// booking. The whole grid is repainted, as the sum cell may have to turn red or lose its red.
void TFormFacturen::UpdateRowSom(int ARow) {
    const TFactuur* f = InvoiceOfRow(ARow);
    if (!f) {
        return;
    }
    const TPriveCell prive =
        ClassifyPriveCell(StringGrid->Cells(FPrivateColNr, ARow), ModelContext().Eigenaars());
    const Currency som = EditedRowSom(prive, f->TotalKostPrive(), ClassCells(ARow),
                                      StrToBedrag(StringGrid->Cells(FacturenGrid::cColTotaal, ARow)));
    StringGrid->SetCells(FPrivateColNr + 2, ARow, BedragToStr(som));
    StringGrid->Invalidate();
}

// Writes one row again from its booking after a store, so that the grid shows what was really
// kept.
void TFormFacturen::ShowInvoiceRow(int ARow) {
    const TFactuur* f = InvoiceOfRow(ARow);
    if (!f) {
        return;
    }
    QStringList texts = FactuurRowTexts(ModelContext(), *f, ARow, FPrivateColNr - FacturenGrid::cColKlasse1);
    // The first cell keeps the text it has. After a sort ARow need not match it any more.
    texts[0] = StringGrid->Cells(0, ARow);
    // Keeps GridSelectCell from checking and changing cells while the row is being rewritten.
    const TStringGrid::TSuspendSelect suspend(StringGrid);
    // The editor is closed while the texts change. It opens again only if the cell may still be
    // edited, since the new owner text can change that.
    const bool editorOpen = StringGrid->EditorMode() && StringGrid->Row() == ARow;
    if (editorOpen) {
        StringGrid->SetEditorMode(false);
    }
    StringGrid->SetRowTexts(ARow, texts);
    if (editorOpen && GridCellEditable(StringGrid->Col(), ARow)) {
        StringGrid->SetEditorMode(true);
    }
}

// Every class of owner cell except Unknown passes and clears the error state. An unknown ID gives
// a message, sets the error state and reopens the editor; the callers must then stop what they
// were doing.
bool TFormFacturen::CheckPriveCell(int ARow) {
    const QString id = StringGrid->Cells(FPrivateColNr, ARow);
    if (ClassifyPriveCell(id, ModelContext().Eigenaars()) != TPriveCell::Unknown) {
        SetErrorState(false);
        return true;
    }
    ShowDlg(QString(), QString(), UnknownOwnerMessage(id), mtError, Buttons(mbClose));
    SetErrorState(true);
    StringGrid->SetEditorMode(true);
    return false;
}

// Stores an owner confirmed with Enter; the caller has already checked the cell with
// CheckPriveCell. An ID puts the booking on that one owner, and an emptied cell clears the
// distribution. The text cMeerdereEigenaars is not an ID, so it returns without a change.
void TFormFacturen::PriveEntered(int ARow) {
    TFactuur* f = InvoiceOfRow(ARow);
    const QString id = StringGrid->Cells(FPrivateColNr, ARow).trimmed();
    // A cell left as the booking shows it changes nothing: an empty one left empty does not
    // take the class split away.
    if (!f || id == cMeerdereEigenaars || id == PriveCellText(*f)) {
        return;
    }
    if (id.isEmpty()) {
        ClearDistribution(*f);
    } else {
        SetSinglePrivateOwner(*f, id);
    }
    ModelContext().SetSaveOptions(TSaveOptions{soFacturen});
    SetDataChanged(true);
    ShowInvoiceRow(ARow);
}

// Decides whether the selection may move, and tidies the cell being left. Outside edit mode, or
// while selection is suspended, a move is free. It changes cells only; the booking gets the values
// in SaveExtraData.
void TFormFacturen::GridSelectCell(int ACol, int ARow, bool& ACanSelect) {
    ACanSelect = true;
    if (!StringGridInEditMode() || StringGrid->SelectCellSuspended()) {
        return;
    }
    const TFactuur* target = InvoiceOfRow(ARow);
    // While editing, the selection cannot enter a carried over row.
    if (target && target->OverdrachtFactuur()) {
        ACanSelect = false;
        return;
    }
    const int row = StringGrid->Row();
    const int col = StringGrid->Col();
    if (col == ACol && row == ARow) {
        return;
    }
    if (col == FPrivateColNr) {
        if (!CheckPriveCell(row)) {
            ACanSelect = false;
            return;
        }
        const QString id = StringGrid->Cells(FPrivateColNr, row).trimmed();
        const TEigenaar* owner = ModelContext().Eigenaars().Owner(id);
        // A known owner shows the name and empties the class cells; an empty cell takes the name
        // away. Any other accepted text leaves name and classes as they are.
        if (owner) {
            StringGrid->SetCells(FPrivateColNr + 1, row, owner->Titel());
            SetClassCells(row, {});
        } else if (id.isEmpty()) {
            StringGrid->SetCells(FPrivateColNr + 1, row, QString());
        }
    }
    // Comes after the class cells may have been emptied, so that the sum counts what the row shows
    // now.
    if (col >= FacturenGrid::cColKlasse1 && col <= FPrivateColNr) {
        UpdateRowSom(row);
    }
}

// Handles B, V and A, in either case, in an editable class cell. False leaves the key to the base
// handler, as for a letter typed in the owner column.
bool TFormFacturen::ApplyLetter(QChar AKey) {
    const QChar letter = AKey.toUpper();
    const int col = StringGrid->Col();
    const int row = StringGrid->Row();
    if ((letter != QLatin1Char('B') && letter != QLatin1Char('V') && letter != QLatin1Char('A')) ||
        !StringGridInEditMode() || col < FacturenGrid::cColKlasse1 || col >= FPrivateColNr ||
        !GridCellEditable(col, row)) {
        return false;
    }
    std::vector<Currency> amounts;
    for (const QString& cell : ClassCells(row)) {
        amounts.push_back(cell.trimmed().isEmpty() ? Currency() : StrToBedrag(cell));
    }
    // The letters give the current cell a new amount: what it held does not count.
    amounts[static_cast<size_t>(col - FacturenGrid::cColKlasse1)] = Currency();
    // They fill the other class cells too: Escape takes that back with the cell.
    KeepRowForEscape(col, row);
    ApplyLetterKey(letter, col - FacturenGrid::cColKlasse1,
                   StrToBedrag(StringGrid->Cells(FacturenGrid::cColTotaal, row)), amounts, RandomCell);
    // The editor must be closed before the cells are written and opened again afterwards.
    // Suspending the selection keeps GridSelectCell out of it in the meantime.
    const TStringGrid::TSuspendSelect suspend(StringGrid);
    StringGrid->SetEditorMode(false);
    SetClassCells(row, amounts);
    UpdateRowSom(row);
    StringGrid->SetEditorMode(true);
    SetDataChanged(true);
    return true;
}

void TFormFacturen::SaveExtraData(int ARow) {
    TFactuur* f = InvoiceOfRow(ARow);
    // The pick is taken out before any early return, so it is used at most once and cannot reach a
    // row stored later.
    const auto picked = std::exchange(FPicked, {});
    if (!f || f->OverdrachtFactuur() || !FormEditable()) {
        return;
    }
    // Copies from before the store. Comparing them afterwards marks the bookings for saving only
    // when something changed; just walking through the rows marks nothing.
    const std::vector<Currency> kost = f->KostVerdeling();
    const TPrivateKostVerdeling prive = f->PrivateKostverdeling();
    const QString priveCell = StringGrid->Cells(FPrivateColNr, ARow);
    // The pick counts only for the same booking and while the cell still shows that owner. After
    // Escape or another typed ID the row is stored from its cells instead.
    if (picked.Factuur == f->FactuurID() && picked.Owner == priveCell.trimmed()) {
        // A picked owner takes the whole amount, whatever the booking held before.
        SetSinglePrivateOwner(*f, picked.Owner);
    } else {
        StoreInvoiceRow(*f, ClassCells(ARow), priveCell, ModelContext().Eigenaars());
    }
    if (kost != f->KostVerdeling() || prive != f->PrivateKostverdeling()) {
        ModelContext().SetSaveOptions(TSaveOptions{soFacturen});
        SetDataChanged(true);
    }
    ShowInvoiceRow(ARow);
}

// Stores the current row too, which has not been left yet. Changes marked earlier with
// SetDataChanged alone, as ApplyLetter does, are flagged for saving here.
void TFormFacturen::SaveDataToMemory() {
    SaveExtraData(StringGrid->Row());
    if (DataChanged()) {
        ModelContext().SetSaveOptions(TSaveOptions{soFacturen});
    }
}

void TFormFacturen::OnSelectColSelected(const QString& AStr) {
    TFormBaseParent::OnSelectColSelected(AStr);
    const int row = StringGrid->Row();
    const TFactuur* f = InvoiceOfRow(row);
    if (!f) {
        return;
    }
    // The pick shows in the row only: the booking takes it when the row is left or the
    // form applied, so that Escape on the cell takes the whole pick back.
    FPicked = {f->FactuurID(), AStr.trimmed()};
    const TEigenaar* owner = ModelContext().Eigenaars().Owner(AStr);
    StringGrid->SetCells(FPrivateColNr + 1, row, owner ? owner->Titel() : QString());
    SetClassCells(row, {});
    // The sum is copied from the total: with a total of 250 it becomes 250 and the cell is not
    // red. UpdateRowSom would read the private total of the booking, which does not have the pick
    // yet.
    StringGrid->SetCells(FPrivateColNr + 2, row, StringGrid->Cells(FacturenGrid::cColTotaal, row));
}

void TFormFacturen::closeEvent(QCloseEvent* AEvent) {
    const int row = StringGrid->Row();
    const TFactuur* f = InvoiceOfRow(row);
    // Only a row the user can put right holds the form open.
    if (f && !f->OverdrachtFactuur() && FormEditable() && !CheckPriveCell(row)) {
        // CheckPriveCell has already shown its message. Moving to the owner column with selection
        // suspended avoids a second check by GridSelectCell; edit mode is turned on so that the ID
        // can be corrected.
        const TStringGrid::TSuspendSelect suspend(StringGrid);
        SetStringGridInEditMode(true);
        StringGrid->SetCol(FPrivateColNr);
        StringGrid->SetEditorMode(true);
        AEvent->ignore();
        return;
    }
    TFormBaseParent::closeEvent(AEvent);
}

// Puts a square button at the right end of the owner column's title. An empty title rectangle
// leaves no place for it, and it is hidden.
void TFormFacturen::PlaceEigenaarButton() {
    const QRect title = StringGrid->CellRect(FPrivateColNr, 0);
    if (title.isEmpty()) {
        SpdBtnEigenaar->hide();
        return;
    }
    const int size = title.height();
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. A title from x 100, 80
    // wide and 20 high, has its right at 179; the button starts at 160 and covers 160 to 179.
    const QRect place(title.right() - size + 1, title.top(), size, size);
    // This runs from the grid's paint handler. Moving or showing the button without need could ask
    // for another paint each time, so both are done only on a change.
    if (SpdBtnEigenaar->geometry() != place) {
        SpdBtnEigenaar->setGeometry(place);
    }
    if (!SpdBtnEigenaar->isVisible()) {
        SpdBtnEigenaar->show();
    }
}

void TFormFacturen::OnSetGridEditable() {
    // The base form goes first, so that the edit mode read on the next line is the new one.
    TFormBaseParent::OnSetGridEditable();
    SpdBtnEigenaar->setEnabled(StringGridInEditMode() && FEigenaarsForm);
}

void TFormFacturen::SpdBtnEigenaarClick() {
    const int row = StringGrid->Row();
    if (!StringGridInEditMode() || !GridCellEditable(FPrivateColNr, row)) {
        return;
    }
    {
        // The block ends the suspension before the pick form opens. Without it, the move to the
        // owner column would run the checks of GridSelectCell on the cell being left.
        const TStringGrid::TSuspendSelect suspend(StringGrid);
        StringGrid->SetCol(FPrivateColNr);
    }
    OpenSelectForm(FPrivateColNr, row);
}
