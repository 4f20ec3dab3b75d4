/*
 * Asks for an annotation when a reminder is completed and, if it repeats, offers the next
 * occurrence ready to adjust. LoadReminder must run before the dialog is shown, because it decides
 * whether showEvent keeps or removes the part for the new reminder. The reminder itself is not
 * changed here: the answers stay in the widgets. The tick of cb_NieuweHerinnering governs whether
 * the fields of the next occurrence can be used.
 */
#include "Form_ReminderVoltooien.h"

#include "Unit_AffairsWidgets.h"
#include "Unit_Helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

TFormReminderVoltooien::TFormReminderVoltooien(QWidget* AOwner)
    : TFormBaseParentDialog(AOwner), Repetition(ContentArea) {
    setWindowTitle(QStringLiteral("Reminder Voltooien"));
    FormCreate();
    auto* layout = new QVBoxLayout(ContentArea);
    layout->setContentsMargins(24, 18, 24, 12);

    auto* done = new QGroupBox(QStringLiteral("Voltooien"), ContentArea);
    auto* doneGrid = new QGridLayout(done);
    lbl_Naam = new QLabel(done);
    MakeBold(lbl_Naam);
    lbl_Datum = new QLabel(done);
    ed_Aantekening = new QLineEdit(done);
    RefuseSeparator(ed_Aantekening);
    doneGrid->addWidget(new QLabel(QStringLiteral("Naam"), done), 0, 0);
    doneGrid->addWidget(lbl_Naam, 0, 1);
    doneGrid->addWidget(new QLabel(QStringLiteral("Due Date"), done), 1, 0);
    doneGrid->addWidget(lbl_Datum, 1, 1);
    doneGrid->addWidget(new QLabel(QStringLiteral("Aantekening"), done), 2, 0);
    doneGrid->addWidget(ed_Aantekening, 2, 1);
    doneGrid->setColumnStretch(1, 1);
    layout->addWidget(done);

    pnl_NieuweHerinnering = new QGroupBox(QStringLiteral("Nieuwe herinnering"), ContentArea);
    auto* next = new QGridLayout(pnl_NieuweHerinnering);
    // Repetition was built on ContentArea before this group existed. As children of the group its
    // controls are hidden and disabled together with it.
    Repetition.cb_Herhaling->setParent(pnl_NieuweHerinnering);
    Repetition.ed_HerhalingValue->setParent(pnl_NieuweHerinnering);
    cp_DeadLine = NewDatePicker(pnl_NieuweHerinnering);
    Memo_Notitie = new QPlainTextEdit(pnl_NieuweHerinnering);
    RefuseSeparator(Memo_Notitie);
    next->addWidget(new QLabel(QStringLiteral("Herhaling"), pnl_NieuweHerinnering), 0, 0);
    auto* repeat = new QHBoxLayout;
    repeat->addWidget(Repetition.cb_Herhaling);
    repeat->addWidget(Repetition.ed_HerhalingValue);
    repeat->addStretch(1);
    next->addLayout(repeat, 0, 1);
    next->addWidget(new QLabel(QStringLiteral("Due Date"), pnl_NieuweHerinnering), 1, 0);
    next->addWidget(cp_DeadLine, 1, 1, Qt::AlignLeft);
    next->addWidget(new QLabel(QStringLiteral("Notitie"), pnl_NieuweHerinnering), 2, 0, Qt::AlignTop);
    next->addWidget(Memo_Notitie, 2, 1);
    next->setColumnStretch(1, 1);
    layout->addWidget(pnl_NieuweHerinnering, 1);

    cb_NieuweHerinnering = new QCheckBox(QStringLiteral("Nieuwe herinnering instellen"), ContentArea);
    layout->addWidget(cb_NieuweHerinnering);
    connect(cb_NieuweHerinnering, &QCheckBox::clicked, this, [this] { cb_NieuweHerinneringClick(); });
    resize(1100, 900);
}

// A repeating reminder starts with the next occurrence ticked and its note, repetition and
// following due date filled in. Without repetition those fields are left alone, as showEvent hides
// them.
void TFormReminderVoltooien::LoadReminder(const TReminder& AReminder) {
    if (auto* panel = StatusBar->findChildren<QLabel*>().value(0)) {
        panel->setText(QString::number(AReminder.ID()));
    }
    lbl_Naam->setText(AReminder.Naam());
    lbl_Datum->setText(DatumToStr(AReminder.Deadline()));
    ed_Aantekening->clear();
    const bool repeats = AReminder.Herhaling() != tGeen;
    cb_NieuweHerinnering->setChecked(repeats);
    FNieuweHerinneringTonen = repeats;
    if (repeats) {
        Memo_Notitie->setPlainText(AReminder.Notitie());
        Repetition.Set(AReminder.Herhaling(), AReminder.HerhalingValue());
        cp_DeadLine->setDate(
            ToQDate(NextDeadline(AReminder.Deadline(), AReminder.Herhaling(), AReminder.HerhalingValue())));
    }
    // setChecked sends no clicked signal, so the enabling is done here. It comes last because
    // Repetition.Set enables the value by the repetition alone, without looking at the tick.
    cb_NieuweHerinneringClick();
}

void TFormReminderVoltooien::cb_NieuweHerinneringClick() {
    const bool on = cb_NieuweHerinnering->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{pnl_NieuweHerinnering, Memo_Notitie,
                                                      Repetition.cb_Herhaling, cp_DeadLine}) {
        w->setEnabled(on);
    }
    // The value needs both the tick and a repetition: with the box ticked and "Geen" chosen it
    // stays disabled, as there is nothing to count.
    Repetition.ed_HerhalingValue->setEnabled(on && Repetition.Herhaling() != tGeen);
}

// The height is reduced only once. Without FShortened each later show would take the panel off
// again: with a panel of 300 the height of 900 becomes 600, and a second show would make it 300.
void TFormReminderVoltooien::showEvent(QShowEvent* AEvent) {
    // Without a next occurrence the dialog offers none and is shorter by its panel.
    if (!FNieuweHerinneringTonen && !FShortened) {
        const int panel = pnl_NieuweHerinnering->sizeHint().height();
        pnl_NieuweHerinnering->hide();
        cb_NieuweHerinnering->hide();
        resize(width(), height() - panel);
        FShortened = true;
    }
    TFormBaseParentDialog::showEvent(AEvent);
}
