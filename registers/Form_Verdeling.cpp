/*
 * Shares one amount over a list of owners in a dialog, with FModel holding the numbers and the
 * grid showing and editing them. A typed share is read from the current cell into the model; a
 * key, a clearing or a new amount changes the model, after which the cells are rewritten from it.
 * ShowTotals then refreshes the total and the rest, and enables the confirm button only when
 * nothing is left. Showing the dialog loads the owners and fills the rows, so the amount and the
 * kind of split have to be set before that.
 */
#include "Form_Verdeling.h"

#include "Unit_AppLocale.h"
#include "Unit_Eigenaars.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// Background of an amount cell whose share is not zero.
const QColor cCream(255, 251, 240);
// Background of the amount field after it is left with zero in it.
const QColor cWarning(255, 235, 225);

} // namespace

// Builds the widgets and wires them once. The amount, the keys and the rows come later, in
// FormShow, so nothing here depends on the model's content.
TFormVerdeling::TFormVerdeling(QWidget* AOwner) : TFormBaseParentDialog(AOwner) {
    InstallKeypadDecimalKey();
    setWindowTitle(QStringLiteral("Verdeling over Eigenaars"));
    setObjectName(QStringLiteral("FormVerdeling"));
    FormCreate();
    generalLabelTitle->setText(QStringLiteral("Storting op zichtrekening verdelen over de eigenaars"));

    auto* outer = new QVBoxLayout(ContentArea);
    outer->setContentsMargins(24, 16, 24, 8);
    auto* top = new QGridLayout;
    label_bedrag = new QLabel(QStringLiteral("Bedrag te verdelen"), ContentArea);
    edBedrag = new QLineEdit(ContentArea);
    // While the field is read-only, eventFilter ignores it, so the enter and leave handling starts
    // only once a caller makes it editable.
    edBedrag->setReadOnly(true);
    edBedrag->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edBedrag->installEventFilter(this);
    // Once another field of the split is entered the user has seen the amount kept.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
        // The confirm button is left out because clicking it moves the focus there before accept
        // runs: clearing the flag at that point would let a refused amount through. Qt sends the
        // focus-out event, which may set the flag, before this signal.
        if (ANow && ANow->window() == this && ANow != edBedrag && ANow != BitBtnBekrachtigen) {
            FRefusedAmount = false;
        }
    });
    cbVerdeelSleutel = new QComboBox(ContentArea);
    cbVerdeelSleutel->setEditable(false);
    cbVerdeelSleutel->setMinimumContentsLength(24);
    spdClear = ToolButton(ContentArea, "",
                          {.Hint = QStringLiteral("Clear all"), .Icon = QStyle::SP_DialogResetButton});
    spdGelijk = ToolButton(ContentArea, "",
                           {.Hint = QStringLiteral("Evenredig verdelen"), .Icon = QStyle::SP_ArrowDown});
    spdGelijk->hide();
    top->addWidget(label_bedrag, 0, 0);
    top->addWidget(edBedrag, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("VerdeelSleutel"), ContentArea), 1, 0);
    top->addWidget(cbVerdeelSleutel, 1, 1);
    top->addWidget(spdClear, 1, 2);
    top->addWidget(spdGelijk, 1, 3);
    top->setColumnStretch(4, 1);
    outer->addLayout(top);

    PanelInfo = new QWidget(ContentArea);
    auto* info = new QHBoxLayout(PanelInfo);
    info->setContentsMargins(0, 4, 0, 4);
    info->addWidget(new QLabel(QStringLiteral("Info"), PanelInfo));
    edInfo = new QLineEdit(PanelInfo);
    edInfo->setReadOnly(true);
    info->addWidget(edInfo, 1);
    outer->addWidget(PanelInfo);

    StringGrid = new TStringGrid(ContentArea);
    StringGrid->SetColCount(4);
    StringGrid->SetFixedCols(0);
    StringGrid->SetFixedRows(1);
    StringGrid->SetRowCount(2);
    // Editing in place starts switched off; GridSelectCell switches it on for the amount column.
    StringGrid->SetOptions(goColSizing);
    StringGrid->SetRowTexts(0, {"ID", "Eigenaar", "Bedrag", "VerdeelSleutel"});
    outer->addWidget(StringGrid, 1);

    StatusBar->setVisible(true);
    // The labels already in the status bar make way for the four panels below. findChildren
    // returns a separate list, so deleting labels inside the loop does not disturb it.
    const QList<QLabel*> old = StatusBar->findChildren<QLabel*>();
    for (QLabel* l : old) {
        StatusBar->removeWidget(l);
        delete l;
    }
    const QStringList texts = {"Totaal:", QString(), "Nog te verdelen: ", QString()};
    const int widths[] = {130, 300, 260, 300};
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(texts[i], StatusBar);
        StatusPanels[i]->setFixedWidth(widths[i]);
        StatusBar->addWidget(StatusPanels[i]);
    }
    // Panels 1 and 3 hold the figures, 0 and 2 their captions.
    for (int i : {1, 3}) {
        QFont f = StatusPanels[i]->font();
        f.setBold(true);
        StatusPanels[i]->setFont(f);
    }
    resize(1300, 1100);

    // QComboBox emits activated only for a choice by the user, so the setCurrentIndex calls in
    // this class do not apply a key by themselves.
    connect(cbVerdeelSleutel, qOverload<int>(&QComboBox::activated), this,
            &TFormVerdeling::cbVerdeelSleutelSelect);
    connect(spdClear, &QToolButton::clicked, this, &TFormVerdeling::spdClearClick);
    connect(spdGelijk, &QToolButton::clicked, this, &TFormVerdeling::spdGelijkClick);
    StringGrid->OnSelectCell = [this](int ACol, int ARow, bool& ACanSelect) {
        GridSelectCell(ACol, ARow, ACanSelect);
    };
    StringGrid->OnKeyDown = [this](int& AKey, Qt::KeyboardModifiers AShift) { GridKeyDown(AKey, AShift); };
    StringGrid->OnKeyPress = [this](QChar& AKey) { GridKeyPress(AKey); };
    // The totals and "Bekrachtigen" follow the share as it is typed: the share that makes the
    // rows add up is confirmed with a click on the button, straight from its cell.
    StringGrid->OnSetEditText = [this](int ACol, int ARow, const QString&) {
        // Only ShowTotals follows here. UpdateDistributionTotals would also run ShowRowAmount,
        // which writes the formatted amount over text that is still being typed.
        const int i = ModelRow(ARow);
        if (ACol == cColBedrag && i >= 0 && FModel.SetTypingText(i, StringGrid->Cells(ACol, ARow))) {
            ShowTotals();
        }
    };
    StringGrid->OnEnter = [this] { UpdateDistributionTotals(); };
    StringGrid->OnExit = [this] { UpdateDistributionTotals(); };
    StringGrid->OnMouseWheel = [this](int, bool&) { FMouseWheel = true; };
    StringGrid->OnMouseDown = [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, const QPoint& APos) {
        if (FMouseWheel) {
            FMouseWheel = false; // the click only ends a wheel movement
            return;
        }
        int c = -1;
        int r = -1;
        if (AButton == Qt::LeftButton && StringGrid->MouseToCell(APos, c, r) && c == cColCheck) {
            ApplyKeyToRow(r);
        }
    };
    StringGrid->OnDrawCell = [this](QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                    TGridDrawState) { GridDrawCell(APainter, ACol, ARow, ARect); };
}

QString TFormVerdeling::Mededeling() const {
    return edInfo->text().trimmed();
}

// Translates a grid row to a model row and gives -1 for a row without an owner. With 3 owners,
// grid rows 1 to 3 become 0 to 2, while the header (0) and row 4 become -1. Code that takes a grid
// row relies on this check before it touches FModel.
int TFormVerdeling::ModelRow(int AGridRow) const {
    const int i = AGridRow - 1;
    return i >= 0 && i < FModel.Count() ? i : -1;
}

Currency TFormVerdeling::getVerdeling(int ARow) const {
    const int i = ModelRow(ARow);
    return i < 0 ? Currency() : FModel.Row(i).ActualBedrag;
}

TEigenaar* TFormVerdeling::getEigenaar(int ARow) const {
    const int i = ModelRow(ARow);
    return i < 0 ? nullptr : const_cast<TEigenaar*>(FModel.Row(i).Owner);
}

QString TFormVerdeling::getEigenaarID(int ARow) const {
    const int i = ModelRow(ARow);
    return i < 0 ? QString() : FModel.Row(i).EigenaarID;
}

void TFormVerdeling::showEvent(QShowEvent* AEvent) {
    TFormBaseParentDialog::showEvent(AEvent);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow for those would refill the grid and lose the shares typed so far.
    if (!AEvent->spontaneous()) {
        FormShow();
    }
}

void TFormVerdeling::FormShow() {
    edBedrag->setText(BedragToCurrStr(Bedrag()));
    // The model has to be loaded before KeyNames and the grid are read from it.
    FModel.LoadFromContext(ModelContext().Eigenaars(), ModelContext().KostKlassen());
    {
        const QSignalBlocker block(cbVerdeelSleutel);
        cbVerdeelSleutel->clear();
        cbVerdeelSleutel->addItems(FModel.KeyNames());
        cbVerdeelSleutel->setCurrentIndex(0);
    }
    FillDistributionGrid();
    StringGrid->setFocus();
}

void TFormVerdeling::FillDistributionGrid() {
    // Held until the method ends: a selection handled halfway would make GridSelectCell read a
    // half-filled cell back into the model.
    const TStringGrid::TSuspendSelect suspend(StringGrid);
    // At least one row stays under the header: no owners give 2 rows, the second one blank, and 4
    // owners give 5.
    StringGrid->SetRowCount(1 + std::max(1, FModel.Count()));
    for (int r = 1; r < StringGrid->RowCount(); ++r) {
        StringGrid->SetRowTexts(r, {QString(), QString(), QString(), QString()});
        StringGrid->SetObjects(cColBedrag, r, nullptr);
    }
    SetColWidthsFrom192DPI(StringGrid, {120, 500, 200, 240});
    if (cbVerdeelSleutel->currentIndex() != 0) {
        const QSignalBlocker block(cbVerdeelSleutel);
        cbVerdeelSleutel->setCurrentIndex(0);
    }
    // Has to come before the loop, which copies the rows that this call fills.
    FModel.Fill(FVerdelingsType);
    for (int i = 0; i < FModel.Count(); ++i) {
        const TVerdelingModel::TRow& row = FModel.Row(i);
        StringGrid->SetCells(cColID, i + 1, row.EigenaarID);
        StringGrid->SetCells(cColEigenaar, i + 1, row.Eigenaar);
        // The grid gets a bare pointer into the model's own row, not a copy. The loop above drops
        // the pointers of an earlier fill.
        StringGrid->SetObjects(cColBedrag, i + 1, const_cast<TVerdelingModel::TRow*>(&row));
        ShowRowAmount(i + 1);
    }
    ShowTotals();
}

void TFormVerdeling::ShowRowAmount(int AGridRow) {
    const int i = ModelRow(AGridRow);
    if (i < 0) {
        return;
    }
    // The cell being edited shows the plain amount the editor works on.
    const bool editing =
        StringGrid->HasOption(goEditing) && StringGrid->Row() == AGridRow && StringGrid->Col() == cColBedrag;
    const Currency amount = FModel.Row(i).ActualBedrag;
    StringGrid->SetCells(cColBedrag, AGridRow, editing ? BedragToEditStr(amount) : BedragToCurrStr(amount));
    // GridDrawCell takes the background and the bold type from the model's amount, so the grid is
    // repainted whenever that may have changed.
    StringGrid->Invalidate();
}

void TFormVerdeling::ShowAllAmounts() {
    // Runs over the model's rows, so the blank row shown without owners is left alone.
    for (int r = 1; r <= FModel.Count(); ++r) {
        ShowRowAmount(r);
    }
}

// Any rest other than zero, whether 100 or -100, turns both figures red and disables the confirm
// button; exactly zero turns them green and enables it.
void TFormVerdeling::ShowTotals() {
    const Currency rest = FModel.Rest();
    const bool ok = rest.IsZero();
    StatusPanels[1]->setText(BedragToCurrStr(FModel.Total()));
    StatusPanels[3]->setText(BedragToCurrStr(rest));
    for (int i : {1, 3}) {
        QPalette pal = StatusPanels[i]->palette();
        pal.setColor(QPalette::WindowText, ok ? QColor(0, 128, 0) : QColor(Qt::red));
        StatusPanels[i]->setPalette(pal);
    }
    BitBtnBekrachtigen->setEnabled(ok);
}

// Reads only the current cell, and only when that is the amount cell of an owner. Code that
// changes the model must therefore rewrite the cells before calling this, or the old text in the
// current cell is read back over the new share.
void TFormVerdeling::UpdateDistributionTotals() {
    const int r = StringGrid->Row();
    const int i = ModelRow(r);
    if (StringGrid->Col() == cColBedrag && i >= 0) {
        FModel.SetTypedAmount(i, StrToBedrag(StringGrid->Cells(cColBedrag, r)));
        ShowRowAmount(r);
    }
    ShowTotals();
}

void TFormVerdeling::GridSelectCell(int ACol, int ARow, bool& ACanSelect) {
    // The grid still stands on the old cell here, so this takes in the share being left before the
    // selection moves.
    UpdateDistributionTotals();
    ACanSelect = true;
    const int oldRow = StringGrid->Row();
    const int oldModelRow = ModelRow(oldRow);
    if (ACol == StringGrid->Col() && ARow == oldRow) {
        return;
    }
    // The cell left behind shows its amount as currency again.
    if (StringGrid->Col() == cColBedrag && oldModelRow >= 0) {
        // ShowRowAmount would not do: Row and Col still name this cell, so with editing on it
        // would write the plain form again.
        StringGrid->SetCells(cColBedrag, oldRow, BedragToCurrStr(FModel.Row(oldModelRow).ActualBedrag));
    }
    // Only the amount column of an owner's row is edited in place: the blank row of a split
    // over no owners has nobody to take an amount typed there.
    StringGrid->SetOptions(ACol == cColBedrag && ModelRow(ARow) >= 0 ? (goColSizing | goEditing)
                                                                     : goColSizing);
    // Written directly for the same reason: to ShowRowAmount the new cell is not yet the current
    // one, and it would get the currency form instead of the text to edit.
    if (ACol == cColBedrag && ModelRow(ARow) >= 0) {
        StringGrid->SetCells(cColBedrag, ARow, BedragToEditStr(FModel.Row(ModelRow(ARow)).ActualBedrag));
    }
}

// Setting AKey to 0 marks the key as handled.
void TFormVerdeling::GridKeyDown(int& AKey, Qt::KeyboardModifiers AShift) {
    const int col = StringGrid->Col();
    const int row = StringGrid->Row();
    const bool ctrl = (AShift & Qt::ControlModifier) != 0;
    if (AKey == Qt::Key_Space) {
        if (col == cColCheck) {
            ApplyKeyToRow(row);
        }
        // Space is swallowed in every column, but only the check column acts on it.
        AKey = 0;
    } else if ((AKey == Qt::Key_Return || AKey == Qt::Key_Enter) && col == cColBedrag) {
        // The editor is closed before UpdateDistributionTotals reads the cell.
        if (StringGrid->EditorMode()) {
            StringGrid->SetEditorMode(false);
        }
        UpdateDistributionTotals();
        if (ModelRow(row) >= 0) {
            StringGrid->SetCells(cColBedrag, row, BedragToEditStr(getVerdeling(row)));
        }
        AKey = 0;
    } else if (col == cColBedrag && ctrl && AKey == Qt::Key_C) {
        // Text selected in the open editor is copied by itself; otherwise the whole cell is.
        const QString text = StringGrid->EditorMode() && StringGrid->InplaceEditor()->hasSelectedText()
                                 ? StringGrid->InplaceEditor()->selectedText()
                                 : StringGrid->Cells(col, row);
        QApplication::clipboard()->setText(text);
        AKey = 0;
    } else if (col == cColBedrag && ctrl && AKey == Qt::Key_V) {
        const QString text = QApplication::clipboard()->text().trimmed();
        // Text that is not a number leaves the cell as it was, and the key still counts as
        // handled. Accepted text goes into the cell; UpdateDistributionTotals reads it from there
        // on Enter, on leaving the cell or in accept.
        if (ModelRow(row) >= 0 && IsValidFloatStr(text)) {
            StringGrid->SetEditorMode(false);
            StringGrid->SetCells(col, row, text);
        }
        AKey = 0;
    } else if (col == cColBedrag && AKey == Qt::Key_Delete && ModelRow(row) >= 0) {
        StringGrid->SetEditorMode(false);
        StringGrid->SetCells(col, row, QString());
        AKey = 0;
    }
}

void TFormVerdeling::GridKeyPress(QChar& AKey) {
    const QChar c = AKey;
    // Lets through backspace (8), return (13), digits, minus, point and the locale's decimal
    // separator. Characters are judged one at a time, not by position, so "1-2" passes here and is
    // left to the conversion of the whole text.
    const bool passes = c == QChar(8) || c == QChar(13) || c == QLatin1Char('-') || c == QLatin1Char('.') ||
                        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == AppLocale().DecimalSeparator;
    if (!passes) {
        AKey = QChar();
    }
}

void TFormVerdeling::GridDrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect) {
    const int i = ModelRow(ARow);
    if (i < 0) {
        return;
    }
    // The current amount cell is skipped, so this drawing does not cover the cell being edited.
    if (ACol == cColBedrag && !(ARow == StringGrid->Row() && ACol == StringGrid->Col())) {
        const bool nonZero = !FModel.Row(i).ActualBedrag.IsZero();
        APainter.fillRect(ARect, nonZero ? cCream : palette().color(QPalette::Base));
        QFont f = StringGrid->font();
        f.setBold(nonZero);
        APainter.setFont(f);
        APainter.setPen(palette().color(QPalette::Text));
        APainter.drawText(ARect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          StringGrid->Cells(ACol, ARow));
    } else if (ACol == cColCheck) {
        APainter.fillRect(ARect, Qt::white);
        QStyleOptionButton box;
        const int size = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, StringGrid);
        // Centres the box in the cell: with the centre at x = 100 and a size of 16, its left edge
        // is at 92.
        box.rect = QRect(ARect.center().x() - size / 2, ARect.center().y() - size / 2, size, size);
        // The tick is not stored in the grid; it is asked from the model at each repaint.
        box.state = QStyle::State_Enabled | (FModel.IsQuotiteit(i) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &APainter, StringGrid);
    }
}

void TFormVerdeling::cbVerdeelSleutelSelect(int AIndex) {
    // An amount still being typed is taken in first, so that the key spreads the new amount.
    LeaveAmountField();
    StringGrid->setFocus();
    if (AIndex < 0) {
        return;
    }
    FModel.SelectKey(AIndex);
    // The cells are rewritten before UpdateDistributionTotals, which would otherwise put the
    // current cell's old share back into the model.
    ShowAllAmounts();
    UpdateDistributionTotals();
}

void TFormVerdeling::spdClearClick() {
    // A click on the button need not move the focus, so the amount may still be unread. It is read
    // before the clearing because edBedragExit can reapply a key and would fill the rows again.
    LeaveAmountField();
    StringGrid->setFocus();
    FModel.ClearAll();
    // No key is shown as chosen once all rows are cleared.
    cbVerdeelSleutel->setCurrentIndex(-1);
    ShowAllAmounts();
    UpdateDistributionTotals();
}

void TFormVerdeling::spdGelijkClick() {
    FModel.EqualSplit();
    ShowAllAmounts();
    UpdateDistributionTotals();
}

void TFormVerdeling::ApplyKeyToRow(int ARow) {
    // A click in the check column can also land on the header, which has no model row.
    const int i = ModelRow(ARow);
    if (i < 0) {
        return;
    }
    FModel.ApplyKeyToRow(i);
    ShowRowAmount(ARow);
    UpdateDistributionTotals();
}

// Makes the leave handling run once per entry, whether the focus event, a key choice or the clear
// button gets here first. The setFocus that follows in those handlers then finds the flag down.
void TFormVerdeling::LeaveAmountField() {
    if (FInAmountField) {
        edBedragExit();
    }
}

void TFormVerdeling::edBedragEnter() {
    FInAmountField = true;
    // Zero is shown as an empty field, and other amounts in the plain form for editing.
    edBedrag->setText(Bedrag().IsZero() ? QString() : BedragToEditStr(Bedrag()));
    edBedrag->selectAll();
}

void TFormVerdeling::edBedragExit() {
    FInAmountField = false;
    const QString text = edBedrag->text().trimmed();
    Currency value;
    // An empty field or a lone minus sign counts as zero, without a message. With 500 as the
    // amount, typing "abc" gives 500 again, so the comparison below finds no change and the shares
    // stay.
    if (!text.isEmpty() && text != QLatin1String("-") && !TryStrToBedrag(text, value)) {
        // Read as 0 it would spread nothing and drop every share typed: the split keeps
        // its amount, after the conversion's own message.
        (void)StrToBedrag(text);
        value = FModel.Bedrag();
        FRefusedAmount = true;
    }
    QPalette pal = edBedrag->palette();
    pal.setColor(QPalette::Base, value.IsZero() ? cWarning : palette().color(QPalette::Base));
    edBedrag->setPalette(pal);
    edBedrag->setText(BedragToCurrStr(value));
    // Only a new amount is spread anew: the field passed through keeps the shares typed.
    if (value != FModel.Bedrag()) {
        // The new amount has to be in the model before the key is applied again.
        FModel.SetBedrag(value);
        FModel.ReapplyKey();
        ShowAllAmounts();
    }
    ShowTotals();
}

bool TFormVerdeling::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == edBedrag && !edBedrag->isReadOnly()) {
        switch (AEvent->type()) {
        case QEvent::FocusIn:
            edBedragEnter();
            break;
        case QEvent::FocusOut:
            LeaveAmountField();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // isVisibleTo ignores whether the dialog itself is on screen, so this asks only
                // whether the info field or its panel was hidden.
                if (edInfo->isVisibleTo(this) && edInfo->isEnabled() && PanelInfo->isVisibleTo(this)) {
                    edInfo->setFocus();
                } else {
                    StringGrid->setFocus();
                }
                // Enter ends here and does not travel on to the dialog, where it could press a
                // default button. The focus change above has already taken in the amount.
                return true;
            }
            // Only printable characters are checked. Control combinations and editing keys go on
            // to the field.
            if (!key->text().isEmpty() && key->text()[0].isPrint() &&
                !(key->modifiers() & Qt::ControlModifier)) {
                QChar ch = key->text()[0];
                NumEditKeyPress(edBedrag, ch);
                // A null character means the key was refused, so the field never receives it.
                if (ch.isNull()) {
                    return true;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return TFormBaseParentDialog::eventFilter(AWatched, AEvent);
}

void TFormVerdeling::accept() {
    // Reads and clears the flag in one step: the first confirm after a refused amount only returns
    // to the field, and a later one can go through.
    if (std::exchange(FRefusedAmount, false)) {
        edBedrag->setFocus();
        return;
    }
    // Takes in the share in the current cell before the check, so the decision does not rest on
    // the button's last state.
    UpdateDistributionTotals();
    if (!FModel.CanConfirm()) {
        return;
    }
    TFormBaseParentDialog::accept();
}
