/*
 * Lets the user enter or change a reminder, and holds the repetition controls that the completion
 * dialog uses too. A caller fills the dialog with PrepareNew or LoadReminder, runs it, and copies
 * the fields back with SaveReminder; accept holds the dialog open while the name is blank. The
 * combo boxes work by index, so the order of their items must match the values they are converted
 * to and from. The annotation of a completed reminder is kept in FMemAantekening while its box is
 * unticked.
 */
#include "Form_Reminder.h"

#include "Unit_AffairsWidgets.h"
#include "Unit_Dlg.h"
#include "Unit_ScreenHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

// The items stand in the order of the THerhaling values, because Set and Herhaling() convert
// straight between value and index.
TRepetitionControls::TRepetitionControls(QWidget* AParent)
    : cb_Herhaling(new QComboBox(AParent)), ed_HerhalingValue(new QSpinBox(AParent)) {
    cb_Herhaling->addItems({QStringLiteral("Geen"), QStringLiteral("Wekelijks"),
                            QStringLiteral("Maandelijks"), QStringLiteral("Jaarlijks")});
    ed_HerhalingValue->setMinimumWidth(90);
    // Only the arrows change the value.
    if (auto* edit = ed_HerhalingValue->findChild<QLineEdit*>()) {
        edit->setReadOnly(true);
    }
    // The signal activated comes only from a choice by the user, not from setCurrentIndex, so Set
    // calls the handler itself. The lambda keeps the address of this object, which therefore must
    // not be copied or moved to another place.
    QObject::connect(cb_Herhaling, &QComboBox::activated, cb_Herhaling, [this] { cb_HerhalingSelect(); });
}

// The spin box corrects its value itself when a limit changes: 40 weeks switched to "Maandelijks"
// becomes 12, and 0 becomes 1 through the minimum. "Geen" lowers the minimum first, since 0 would
// not be accepted otherwise.
void TRepetitionControls::cb_HerhalingSelect() {
    const THerhaling h = Herhaling();
    if (h == tGeen) {
        ed_HerhalingValue->setMinimum(0);
        ed_HerhalingValue->setValue(0);
    } else {
        ed_HerhalingValue->setMinimum(1);
        ed_HerhalingValue->setMaximum(HerhalingMax(h));
        if (ed_HerhalingValue->value() == 0) {
            ed_HerhalingValue->setValue(1);
        }
    }
    ed_HerhalingValue->setEnabled(h != tGeen);
}

void TRepetitionControls::Set(THerhaling AHerhaling, int AValue) {
    cb_Herhaling->setCurrentIndex(AHerhaling);
    // The maximum has to be raised before the value is set. After "Jaarlijks" with its limit of
    // 20, a weekly value of 40 would otherwise be cut to 20. The call at the end then sets the
    // exact limits and the enabling.
    ed_HerhalingValue->setMaximum(std::max(1, HerhalingMax(AHerhaling)));
    ed_HerhalingValue->setValue(AValue);
    cb_HerhalingSelect();
}

THerhaling TRepetitionControls::Herhaling() const {
    // A combo box without a choice has index -1, which is read as the first item, "Geen".
    return static_cast<THerhaling>(std::max(0, cb_Herhaling->currentIndex()));
}

int TRepetitionControls::Value() const {
    return ed_HerhalingValue->value();
}

TFormReminder::TFormReminder(QWidget* AOwner)
    : TFormBaseParentDialog(AOwner), Repetition(ContentArea), FToday(Today()) {
    setWindowTitle(QStringLiteral("Herinnering"));
    FormCreate();
    ed_Naam = new QLineEdit(ContentArea);
    Memo_Notitie = new QPlainTextEdit(ContentArea);
    cp_DeadLine = NewDatePicker(ContentArea);
    spdbtn_Datum =
        ToolButton(ContentArea, "", {.Text = QStringLiteral("Vandaag"), .Hint = QStringLiteral("Vandaag")});
    cb_Melding = new QComboBox(ContentArea);
    cb_Melding->addItems(NotificationChoices());
    cb_Mail = new QCheckBox(QStringLiteral("By mail"), ContentArea);
    cb_Voltooid = new QCheckBox(ContentArea);
    lbl_Voltooid = new QLabel(QStringLiteral("Voltooid"), ContentArea);
    ed_Aantekening = new QLineEdit(ContentArea);
    RefuseSeparator(ed_Naam);
    RefuseSeparator(ed_Aantekening);
    RefuseSeparator(Memo_Notitie);

    auto* grid = new QGridLayout(ContentArea);
    grid->setContentsMargins(24, 18, 24, 12);
    grid->setHorizontalSpacing(16);
    int row = 0;
    // Puts a caption in the current row without moving on; the row++ of the field added next does
    // that. Each caption must therefore come before its field.
    auto label = [&](const char* AText) {
        auto* l = new QLabel(QString::fromUtf8(AText), ContentArea);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(l, row, 0);
        return l;
    };
    label("Naam");
    grid->addWidget(ed_Naam, row++, 1, 1, 3);
    label("Notitie");
    grid->addWidget(Memo_Notitie, row++, 1, 1, 3);
    label("Due Date");
    auto* date = new QHBoxLayout;
    date->addWidget(cp_DeadLine);
    date->addWidget(spdbtn_Datum);
    date->addStretch(1);
    grid->addLayout(date, row++, 1, 1, 3);
    label("Herhaling");
    auto* repeat = new QHBoxLayout;
    repeat->addWidget(Repetition.cb_Herhaling);
    repeat->addWidget(Repetition.ed_HerhalingValue);
    repeat->addStretch(1);
    grid->addLayout(repeat, row++, 1, 1, 3);
    label("Notificatie");
    auto* notice = new QHBoxLayout;
    notice->addWidget(cb_Melding);
    notice->addWidget(cb_Mail);
    notice->addStretch(1);
    grid->addLayout(notice, row++, 1, 1, 3);
    auto* done = new QHBoxLayout;
    done->addWidget(cb_Voltooid);
    done->addWidget(lbl_Voltooid);
    grid->addLayout(done, row, 0);
    grid->addWidget(ed_Aantekening, row++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    // Row 1 is the note, which takes the spare height.
    grid->setRowStretch(1, 1);

    connect(cb_Voltooid, &QCheckBox::clicked, this, [this] { cb_VoltooidClick(); });
    // Qt sends pressed before the tick changes and clicked after it. That lets cb_VoltooidEnter
    // save the annotation before cb_VoltooidClick clears it.
    connect(cb_Voltooid, &QCheckBox::pressed, this, [this] { cb_VoltooidEnter(); });
    connect(spdbtn_Datum, &QToolButton::clicked, this, [this] { spdbtn_DatumClick(); });
    resize(1100, 760);
}

void TFormReminder::SetID(uint32_t AID) {
    // The ID goes into the first label of the status bar; without a label it is simply not shown.
    if (auto* panel = StatusBar->findChildren<QLabel*>().value(0)) {
        panel->setText(QString::number(AID));
    }
}

// Expects a fresh dialog: name, note and annotation are not cleared. Completion is switched off,
// as a new reminder cannot be completed yet.
void TFormReminder::PrepareNew(uint32_t AID, TDate AToday) {
    SetID(AID);
    Repetition.Set(tGeen, 0);
    cb_Melding->setCurrentIndex(1);
    cb_Mail->setChecked(false);
    cb_Voltooid->setEnabled(false);
    ed_Aantekening->setEnabled(false);
    lbl_Voltooid->setEnabled(false);
    cp_DeadLine->setDate(ToQDate(IncMonth(AToday, 12)));
}

void TFormReminder::LoadReminder(const TReminder& AReminder) {
    SetID(AReminder.ID());
    ed_Naam->setText(AReminder.Naam());
    // A reminder without a deadline shows FToday, so a different FToday must be set before
    // loading.
    cp_DeadLine->setDate(ToQDate(AReminder.Deadline() > cNoDeadline ? AReminder.Deadline() : FToday));
    Repetition.Set(AReminder.Herhaling(), AReminder.HerhalingValue());
    Memo_Notitie->setPlainText(AReminder.Notitie());
    cb_Voltooid->setChecked(AReminder.Voltooid());
    ed_Aantekening->setText(AReminder.Aantekening());
    // Ticking the box from code sends no clicked signal, so the annotation is enabled here by
    // hand. The remembered copy starts with the loaded text.
    ed_Aantekening->setEnabled(AReminder.Voltooid());
    FMemAantekening = AReminder.Aantekening();
    cb_Melding->setCurrentIndex(Notification2Index(AReminder));
    cb_Mail->setChecked(AReminder.MeldingByMail());
}

// The inverse of LoadReminder for the editable fields. The ID, the completion tick and the
// annotation are not written to AReminder.
void TFormReminder::SaveReminder(TReminder& AReminder) const {
    AReminder.SetNaam(ed_Naam->text().trimmed());
    AReminder.SetDeadline(FromQDate(cp_DeadLine->date()));
    AReminder.SetHerhaling(Repetition.Herhaling());
    AReminder.SetHerhalingValue(Repetition.Value());
    AReminder.SetNotitie(Memo_Notitie->toPlainText().trimmed());
    TAlertUnit unit = taGeen;
    uint32_t duration = 0;
    Index2Notification(cb_Melding->currentIndex(), unit, duration);
    AReminder.SetAlertUnit(unit);
    AReminder.SetAlertDuration(static_cast<int>(duration));
    AReminder.SetMeldingByMail(cb_Mail->isChecked());
}

// Unticking empties the annotation and ticking brings back the remembered one. With "Betaald"
// entered, a click clears the field and a second click shows "Betaald" again.
void TFormReminder::cb_VoltooidClick() {
    ed_Aantekening->setEnabled(cb_Voltooid->isChecked());
    ed_Aantekening->setText(cb_Voltooid->isChecked() ? FMemAantekening : QString());
}

void TFormReminder::cb_VoltooidEnter() {
    if (cb_Voltooid->isChecked()) {
        FMemAantekening = ed_Aantekening->text();
    }
}

void TFormReminder::spdbtn_DatumClick() {
    cp_DeadLine->setDate(ToQDate(FToday));
}

void TFormReminder::accept() {
    // Tested after trimming, as SaveReminder stores it, so a name of only spaces is refused too.
    // Returning without the base call keeps the dialog open.
    if (ed_Naam->text().trimmed().isEmpty()) {
        ShowDlg(QString(), QString(), QStringLiteral("Geen naam voor herinnering!"), mtError, Btn(mbOK));
        ed_Naam->setFocus();
        return;
    }
    TFormBaseParentDialog::accept();
}
