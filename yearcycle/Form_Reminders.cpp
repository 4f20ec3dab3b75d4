/*
 * Shows a list of reminders in a grid, with the note and the time left of the current row beside
 * it, and changes that list through modal dialogs. Column 0 of a grid row carries the pointer to
 * its reminder, which is how a row leads back to the list. A change sets FSaveFlag, sorts the
 * list, refills the grid and selects a row again, in that order, because sorting and refilling
 * move reminders to other rows. FRow remembers the row whose note is shown. The list is written by
 * SaveIfChanged, not at the moment of a change.
 */
#include "Form_Reminders.h"

#include "Form_Reminder.h"
#include "Form_ReminderVoltooien.h"
#include "Unit_AffairsWidgets.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor cOrange(255, 140, 0);
const QColor cGreen(0, 128, 0);

// Works on copies of the label's palette and font and sets them back, so the label's other colours
// and font settings survive. Passing false for ABold also removes an earlier bold.
void SetTextColour(QLabel* ALabel, const QColor& AColour, bool ABold) {
    QPalette pal = ALabel->palette();
    pal.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(pal);
    QFont font = ALabel->font();
    font.setBold(ABold);
    ALabel->setFont(font);
}

// The date part goes through DatumToStr and the time is added with an hour without leading zero,
// so five past nine reads 9:05:00.
QString DateTimeText(TDateTime AValue) {
    return DatumToStr(DateOf(AValue)) + QLatin1Char(' ') +
           ToQDateTime(AValue).toString(QStringLiteral("H:mm:ss"));
}
} // namespace

// Order matters in this constructor: the grid gets its size before its headings, BuildPanels makes
// the widgets that are connected afterwards, and the base handlers are copied before they are
// replaced.
TFormReminders::TFormReminders(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Herinnering & Periodieke Acties"));
    setObjectName(QStringLiteral("FormReminders"));
    SetCanSort(false);
    SetFormTitel(QStringLiteral("Herinneringen en Acties"));
    // Editing in the cells is switched off here and refused again in GridCellEditable; changes go
    // through the dialogs.
    SetFixedGridOptions(FixedGridOptions() & ~goEditing);
    // The default runs the dialog modally and returns its result. The handlers compare that result
    // with QDialog::Accepted, so a replacement has to return the same codes.
    ExecDialog = [](QDialog& ADialog) { return ADialog.exec(); };

    StringGrid->SetColCount(6);
    StringGrid->SetFixedCols(1);
    StringGrid->SetFixedRows(1);
    StringGrid->SetRowCount(2);
    const char* const headings[] = {"Nr", "Naam", "Due Date", "Herhaling", "Voltooid", "Aantekening"};
    const int widths[] = {70, 720, 180, 240, 360, 720};
    for (int c = 0; c < 6; ++c) {
        StringGrid->SetCells(c, 0, QString::fromLatin1(headings[c]));
        StringGrid->SetColWidths(c, widths[c]);
    }
    // Kept unscaled, so that SetColumnWidths can scale from the same numbers at each resize. The
    // list must be filled before the first resize, as the last column is found from its size.
    FDesignWidths = {70, 720, 180, 240, 360, 720};
    SpdBtn_Insert->hide();
    // Has to run before the connections below, because spdbtn_Edit is created in it.
    BuildPanels();

    // The base form's own add, delete and edit give way to the dialogs of this form.
    disconnect(spdbtn_AddLine, nullptr, this, nullptr);
    disconnect(spdbtn_Delete, nullptr, this, nullptr);
    disconnect(Popup_Edit, nullptr, this, nullptr);
    // The new connections come after the disconnects; the other way round the disconnects would
    // remove them too, since they drop whatever links these senders to this form.
    connect(spdbtn_AddLine, &QToolButton::clicked, this, &TFormReminders::spdbtn_AddLineClick);
    connect(spdbtn_Delete, &QToolButton::clicked, this, &TFormReminders::spdbtn_DeleteClick);
    connect(spdbtn_Edit, &QToolButton::clicked, this, &TFormReminders::spdbtn_EditClick);
    Popup_Edit->setText(QStringLiteral("Bewerken..."));
    connect(Popup_Edit, &QAction::triggered, this, &TFormReminders::spdbtn_EditClick);
    Popup_Voltooi = popupMenu_Edit->addAction(QStringLiteral("Voltooien..."));
    connect(Popup_Voltooi, &QAction::triggered, this, &TFormReminders::Popup_VoltooiClick);

    // The selection stays in the name column: a cell elsewhere in a row selects that row's name.
    auto baseSelect = StringGrid->OnSelectCell;
    // A click outside column 1 is refused as such, and the base handler is asked about column 1 of
    // the same row instead. If it agrees, the current cell is moved there by hand: a click on
    // column 4 of row 3 ends on column 1 of row 3. The handler works on a copy of the base one, as
    // calling StringGrid->OnSelectCell here would call itself.
    StringGrid->OnSelectCell = [this, baseSelect](int ACol, int ARow, bool& ACanSelect) {
        if (ACol == 1) {
            baseSelect(ACol, ARow, ACanSelect);
            return;
        }
        ACanSelect = false;
        bool can = true;
        baseSelect(1, ARow, can);
        if (can) {
            // Selection handling is suspended for the move, because baseSelect has already dealt
            // with this row and would otherwise be run a second time.
            TStringGrid::TSuspendSelect suspend(StringGrid);
            StringGrid->SetCurrentCell(1, ARow);
        }
    };
    auto baseMouseUp = StringGrid->OnMouseUp;
    StringGrid->OnMouseUp = [this, baseMouseUp](Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                                const QPoint& APos) {
        int col = -1;
        int row = -1;
        // The order of the tests counts: row is only filled in once MouseToCell has run. Other
        // buttons, a right click outside the cells and one on the heading row take the base path.
        if (AButton != Qt::RightButton || !StringGrid->MouseToCell(APos, col, row) || row < 1) {
            baseMouseUp(AButton, AShift, APos);
            // A click that left the grid on another row than the one whose note is shown goes
            // back to that row, so that memo and row never disagree.
            if (AButton == Qt::LeftButton && StringGrid->Row() != FRow && FRow >= StringGrid->FixedRows() &&
                FRow < StringGrid->RowCount()) {
                TStringGrid::TSuspendSelect suspend(StringGrid);
                StringGrid->SetRow(FRow);
            }
            return;
        }
        // The clicked row becomes current before CurrentReminder is read, so the menu is about the
        // row under the mouse and not the one selected earlier.
        StringGrid->SetRow(row);
        const TReminder* r = CurrentReminder();
        Popup_Edit->setVisible(r && FormEditable());
        // Completing is offered for an open reminder only, the same condition that
        // Popup_VoltooiClick tests again.
        Popup_Voltooi->setVisible(r && !r->Voltooid() && FormEditable());
        if (r) {
            popupMenu_Edit->popup(StringGrid->mapToGlobal(APos));
        }
    };
    auto baseDraw = StringGrid->OnDrawCell;
    // The base draws first and StringGridDrawCell then paints over the due date; reversed, the
    // base would cover the coloured text.
    StringGrid->OnDrawCell = [this, baseDraw](QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                              TGridDrawState AState) {
        baseDraw(APainter, ACol, ARow, ARect, AState);
        StringGridDrawCell(APainter, ACol, ARow, ARect, AState);
    };

    Timer = new QTimer(this);
    Timer->setInterval(1000);
    // The timer is only set up here; it starts running in FormShow.
    connect(Timer, &QTimer::timeout, this, &TFormReminders::TimerTimer);
    lbl_Notificatie->clear();
}

TFormReminders::~TFormReminders() {
    // The main window may delete the form without closing it; changes still reach the file.
    SaveIfChanged();
}

// Adds the edit button, the strip with date and count below the header, and the note panel at the
// right. The positions come from indexOf on the base form's widgets, so those must already be in
// their layouts.
void TFormReminders::BuildPanels() {
    spdbtn_Edit = AddLeftPanelButton("spdbtn_Edit", QStringLiteral("Bewerken"),
                                     QStyle::SP_FileDialogDetailedView, SpdBtn_Insert);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(120, 6, 40, 6);
    auto* vandaag = new QLabel(QStringLiteral("Vandaag:"), top);
    lblDate = new QLabel(top);
    MakeBold(lblDate);
    lblAantal = new QLabel(top);
    MakeBold(lblAantal);
    cb_ShowAll = new QCheckBox(QStringLiteral("Voltooide herinneringen tonen"), top);
    cb_ShowAll->setChecked(true);
    topLayout->addWidget(vandaag);
    topLayout->addWidget(lblDate);
    topLayout->addSpacing(60);
    topLayout->addWidget(lblAantal);
    topLayout->addStretch(1);
    topLayout->addWidget(cb_ShowAll);
    MainLayout->insertWidget(MainLayout->indexOf(GeneralPanelHeader) + 1, top);
    // Listens to clicked, which Qt does not emit for setChecked; ticking the box in code therefore
    // leaves the grid as it is until FillStringGrid is called.
    connect(cb_ShowAll, &QCheckBox::clicked, this, [this] { FillStringGrid(); });

    auto* right = new QFrame(this);
    right->setObjectName(QStringLiteral("pnlRight"));
    // The note panel gives way to the grid in a narrow window.
    right->setMinimumWidth(Scale192(420, this));
    right->setMaximumWidth(Scale192(760, this));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(20, 20, 20, 20);
    auto* notitie = new QLabel(QStringLiteral("Notitie"), right);
    MakeBold(notitie);
    Memo = new QPlainTextEdit(right);
    Memo->setReadOnly(true);
    Memo->setProperty("tag", -1);
    Label3 = new QLabel(QStringLiteral("Resterende Tijd:"), right);
    lbl_ResterendeTijd = new QLabel(right);
    auto* notificatie = new QLabel(QStringLiteral("Notificatie:"), right);
    lbl_Notificatie = new QLabel(right);
    rightLayout->addWidget(notitie);
    rightLayout->addWidget(Memo, 1);
    auto* rest = new QHBoxLayout;
    rest->addWidget(Label3);
    rest->addWidget(lbl_ResterendeTijd, 1);
    rightLayout->addLayout(rest);
    auto* notice = new QHBoxLayout;
    notice->addWidget(notificatie);
    notice->addWidget(lbl_Notificatie, 1);
    rightLayout->addLayout(notice);
    // The grid and the note panel share the width 3 to 1, within the minimum and maximum set on
    // the panel.
    MiddleLayout->setStretchFactor(pnlStringGrid, 3);
    MiddleLayout->insertWidget(MiddleLayout->indexOf(GeneralPanelRight), right, 1);
}

void TFormReminders::showEvent(QShowEvent* AEvent) {
    TFormBaseParent::showEvent(AEvent);
    FormShow();
}

// Runs at each showing and brings the form in line with the list as it is then. FRow is taken
// after the fill, because filling can move the current row, and the note is loaded for that same
// row.
void TFormReminders::FormShow() {
    Timer->start();
    Memo->clear();
    lbl_ResterendeTijd->clear();
    lblDate->setText(DateTimeText(Moment()));
    FillStringGrid();
    FRow = StringGrid->Row();
    LoadExtraData(FRow);
}

void TFormReminders::TimerTimer() {
    lblDate->setText(ToQDateTime(Moment()).toString(QStringLiteral("dd/MM/yyyy [hh:mm]")));
}

// Called at each resize. With the design width 720 the last column never gets less than the scaled
// 360, and takes the space left over when that is more.
void TFormReminders::SetColumnWidths() {
    // Every column keeps its width (a narrow window scrolls); the last fills the rest.
    const int last = static_cast<int>(FDesignWidths.size()) - 1;
    for (int c = 0; c < last; ++c) {
        StringGrid->SetColWidths(c, Scale192(FDesignWidths[c], this));
    }
    StringGrid->SetColWidths(
        last, std::max(Scale192(FDesignWidths[last] / 2, this), LastColumnWidth(StringGrid, 0, false)));
}

void TFormReminders::resizeEvent(QResizeEvent* AEvent) {
    TFormBaseParent::resizeEvent(AEvent);
    SetColumnWidths();
}

bool TFormReminders::GridCellEditable(int /*ACol*/, int /*ARow*/) const {
    return false;
}

// Rebuilds the rows from the list, leaving out completed reminders when the box is unticked. It
// does not touch FRow or the memo, so callers set those afterwards where the row may show another
// reminder.
void TFormReminders::FillStringGrid() {
    // Without a list an empty one takes its place, so the loops below run zero times and the grid
    // shows a blank row.
    static TReminders none;
    TReminders* list = FReminders ? FReminders : &none;
    TStringGrid::TSuspendSelect suspend(StringGrid);
    const bool all = cb_ShowAll->isChecked();
    int open = 0;
    // Open reminders are counted over the whole list, since the count shown in lblAantal does not
    // depend on the filter.
    for (int i = 0; i < list->Count(); ++i) {
        open += list->Reminder(i)->Voltooid() ? 0 : 1;
    }
    // One heading row plus the reminders, with at least one row below the heading. Three reminders
    // of which one is completed give 4 rows with the box ticked and 3 without; an empty list gives
    // 2.
    const int rows = std::max(2, (all ? list->Count() : open) + 1);
    // Texts and pointers are wiped before the refill. A pointer left behind could belong to a
    // deleted reminder, and CurrentReminder relies on nullptr to recognise the blank row.
    for (int r = 1; r < StringGrid->RowCount(); ++r) {
        StringGrid->SetRowTexts(r, QStringList(StringGrid->ColCount(), QString()));
        StringGrid->SetObjects(0, r, nullptr);
    }
    StringGrid->SetRowCount(rows);
    int row = 1;
    for (int i = 0; i < list->Count(); ++i) {
        TReminder* r = list->Reminder(i);
        if (!all && r->Voltooid()) {
            continue;
        }
        StringGrid->SetRowTexts(row, {QString::number(row), r->Naam(), DatumToStr(r->Deadline()),
                                      r->HerhalingAsString(), VoltooidText(*r), r->Aantekening()});
        StringGrid->SetObjects(0, row, r);
        ++row;
    }
    // row points at the next free row, so a value above 1 means that at least one reminder was
    // placed.
    const bool shown = row > 1;
    spdbtn_Edit->setEnabled(shown && FormEditable());
    spdbtn_Delete->setEnabled(shown && FormEditable());
    lblAantal->setText(AantalActiefText(open));
    // A shorter list can leave the current row past the end: with row 4 current and 3 rows left,
    // it moves to row 2.
    if (StringGrid->Row() >= rows) {
        StringGrid->SetRow(rows - 1);
    }
    StringGrid->Invalidate();
}

// The pointer belongs to the list; it must not be kept across a delete or a reload.
TReminder* TFormReminders::CurrentReminder() const {
    const int row = StringGrid->Row();
    return row >= 1 && row < StringGrid->RowCount() ? StringGrid->ObjectAs<TReminder>(0, row) : nullptr;
}

void TFormReminders::LoadExtraData(int ARow) {
    const TReminder* r =
        ARow >= 1 && ARow < StringGrid->RowCount() ? StringGrid->ObjectAs<TReminder>(0, ARow) : nullptr;
    Memo->setPlainText(r ? r->Notitie() : QString());
    ShowResterendeTijd(r);
}

void TFormReminders::ShowResterendeTijd(const TReminder* AReminder) {
    // The label is reset first, otherwise the bold red of an overdue reminder would stay when the
    // next one is shown.
    SetTextColour(lbl_ResterendeTijd, palette().color(QPalette::WindowText), false);
    lbl_ResterendeTijd->clear();
    if (!AReminder) {
        lbl_Notificatie->clear();
        return;
    }
    lbl_Notificatie->setText(NotificatieText(*AReminder));
    // A reminder without a deadline keeps its notification text but gets no time left.
    if (AReminder->Deadline() <= cNoDeadline) {
        return;
    }
    if (AReminder->Voltooid()) {
        Label3->setText(QStringLiteral("Voltooid"));
        return;
    }
    Label3->setText(QStringLiteral("Resterende Tijd:"));
    bool overdue = false;
    lbl_ResterendeTijd->setText(ResterendeTijdText(AReminder->Deadline(), Moment(), overdue));
    if (overdue) {
        SetTextColour(lbl_ResterendeTijd, Qt::red, true);
    }
}

// Looks the reminder up by its pointer, as its row may have changed through sorting. If the filter
// hides it, for instance just after completing it with the box unticked, the current row stays and
// its note is loaded instead.
void TFormReminders::SelectReminder(const TReminder* AReminder) {
    for (int row = 1; row < StringGrid->RowCount(); ++row) {
        if (StringGrid->ObjectAs<TReminder>(0, row) == AReminder) {
            TStringGrid::TSuspendSelect suspend(StringGrid);
            StringGrid->SetRow(row);
            break;
        }
    }
    FRow = StringGrid->Row();
    LoadExtraData(FRow);
}

void TFormReminders::spdbtn_AddLineClick() {
    if (!FReminders) {
        return;
    }
    Memo->clear();
    // The moment is read once, so the dialog's date and the new reminder's creation moment agree
    // even when the dialog stays open past midnight.
    const TDateTime now = Moment();
    TFormReminder dialog(this);
    dialog.FToday = DateOf(now);
    dialog.PrepareNew(FReminders->FNewID, DateOf(now));
    if (ExecDialog(dialog) != QDialog::Accepted) {
        return;
    }
    FSaveFlag = true;
    // Made only after the dialog was accepted, so a cancelled dialog leaves the list untouched.
    // The list takes ownership; the pointer it returns serves to find the row after sorting.
    auto reminder = std::make_unique<TReminder>(FReminders->FNewID, now);
    dialog.SaveReminder(*reminder);
    TReminder* added = FReminders->AddReminder(std::move(reminder));
    FReminders->SortOnState();
    FillStringGrid();
    SelectReminder(added);
}

void TFormReminders::spdbtn_EditClick() {
    TReminder* r = CurrentReminder();
    if (!r) {
        return;
    }
    TFormReminder dialog(this);
    dialog.FToday = DateOf(Moment());
    dialog.LoadReminder(*r);
    if (ExecDialog(dialog) != QDialog::Accepted) {
        return;
    }
    FSaveFlag = true;
    dialog.SaveReminder(*r);
    // Completing here sets up no next occurrence; unticking keeps the completion moment.
    if (!r->Voltooid() && dialog.cb_Voltooid->isChecked()) {
        r->SetDatumVoltooid(Moment());
    }
    r->SetVoltooid(dialog.cb_Voltooid->isChecked());
    r->SetAantekening(dialog.ed_Aantekening->text().trimmed());
    FReminders->SortOnState();
    FillStringGrid();
    SelectReminder(r);
}

void TFormReminders::spdbtn_DeleteClick() {
    const TReminder* r = CurrentReminder();
    if (!r) {
        return;
    }
    // Any answer other than Yes, so No and Cancel alike, keeps the reminder.
    if (ShowDlg(QString(), QString(),
                QStringLiteral("Herinnering <") + r->Naam() + QStringLiteral("> verwijderen ?"),
                mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
        return;
    }
    // Row and last are read before the delete, because refilling the grid changes both. r is not
    // to be used after the delete.
    const int row = StringGrid->Row();
    const bool last = row == StringGrid->RowCount() - 1;
    FReminders->Delete(FReminders->IndexOfObject(r));
    FReminders->SortOnState();
    FSaveFlag = true;
    FillStringGrid();
    {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        // Keeps the selection near the deleted row. With rows 1 to 3, deleting row 3 selects row
        // 2, and deleting row 2 selects the reminder that moved up into row 2. After the only
        // reminder is deleted, row 1 remains as the blank row.
        StringGrid->SetRow(std::min(last && row > 1 ? row - 1 : row, StringGrid->RowCount() - 1));
    }
    FRow = StringGrid->Row();
    LoadExtraData(FRow);
}

// Marks the reminder as completed and, on request, adds a follow-up as a separate reminder; the
// completed one stays in the list as history.
void TFormReminders::Popup_VoltooiClick() {
    TReminder* r = CurrentReminder();
    if (!r || r->Voltooid()) {
        return;
    }
    TFormReminderVoltooien dialog(this);
    dialog.LoadReminder(*r);
    if (ExecDialog(dialog) != QDialog::Accepted) {
        return;
    }
    const TDateTime now = Moment();
    r->SetVoltooid(true);
    r->SetDatumVoltooid(now);
    r->SetAantekening(dialog.ed_Aantekening->text().trimmed());
    FSaveFlag = true;
    const TReminder* selected = r;
    // A follow-up needs both the tick and a repetition on the completed reminder. Its name is
    // copied, while note, repetition and deadline come from the dialog, where they may have been
    // altered.
    if (dialog.cb_NieuweHerinnering->isChecked() && r->Herhaling() != tGeen) {
        auto next = std::make_unique<TReminder>(FReminders->FNewID, now);
        next->SetNaam(r->Naam());
        next->SetNotitie(dialog.Memo_Notitie->toPlainText());
        next->SetHerhaling(dialog.Repetition.Herhaling());
        next->SetHerhalingValue(dialog.Repetition.Value());
        next->SetDeadline(FromQDate(dialog.cp_DeadLine->date()));
        // The new reminder becomes the one to select; without a follow-up this remains the
        // completed one.
        selected = FReminders->AddReminder(std::move(next));
    }
    FReminders->SortOnState();
    FillStringGrid();
    SelectReminder(selected);
}

// The flag goes down only when list and file agree again, by writing or by reloading. After Cancel
// or an error it stays set, so a later call tries again. Errors are shown here and not passed on,
// which the destructor depends on.
void TFormReminders::SaveIfChanged() {
    if (!FSaveFlag || !FReminders) {
        return;
    }
    try {
        switch (FReminders->SaveDataToFile()) {
        case TChangedOnDiskAnswer::Replace:
            FSaveFlag = false;
            break;
        case TChangedOnDiskAnswer::Reload:
            // The list is the file's again: the grid shows it.
            FSaveFlag = false;
            FillStringGrid();
            break;
        case TChangedOnDiskAnswer::Cancel:
            break;
        }
    } catch (const EMervaloError& e) {
        ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbOK));
    }
}

void TFormReminders::StringGridDrawCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                        TGridDrawState AState) {
    const TReminder* r = ARow >= 1 ? StringGrid->ObjectAs<TReminder>(0, ARow) : nullptr;
    // Only the due date of a real reminder is repainted; headings, blank rows and selected cells
    // keep what the base drew.
    if (ACol != 2 || !r || (AState & gdSelected)) {
        return;
    }
    QColor colour = StringGrid->palette().color(QPalette::Text);
    bool bold = false;
    // Completed reminders keep the normal text colour. For open ones -1 gives bold red, 1 gives
    // bold orange and other results plain green.
    if (!r->Voltooid()) {
        switch (TReminders::NotificationApplicable(*r, Moment())) {
        case -1:
            colour = Qt::red;
            bold = true;
            break;
        case 1:
            colour = cOrange;
            bold = true;
            break;
        default:
            colour = cGreen;
            break;
        }
    }
    APainter.save();
    // The background is filled again to wipe the text the base has already drawn here; without it
    // both texts would overlap.
    APainter.fillRect(ARect, StringGrid->palette().color(QPalette::Base));
    QFont font = StringGrid->font();
    font.setBold(bold);
    APainter.setFont(font);
    APainter.setPen(colour);
    APainter.drawText(ARect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      StringGrid->Cells(ACol, ARow));
    APainter.restore();
}
