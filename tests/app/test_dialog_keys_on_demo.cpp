// Enter and Escape in the small entry dialogs, on the demo through the real main window: from
// every field that holds one line, Enter confirms (the dialog's own checks judge what it
// holds) and Escape cancels, whichever button the dialog put first.
#include "FormSettled.h"
#include "Form_AV.h"
#include "Form_BankVerrichting.h"
#include "Form_BaseParentDialogForm.h"
#include "Form_Eigenaars.h"
#include "Form_FactuurIngave.h"
#include "Form_FactuurVerdeling.h"
#include "Form_Opvraging.h"
#include "Form_Reminders.h"
#include "Form_VerslagenAV.h"
#include "InvoiceList.h"
#include "ModalWindow.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_DateField.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_FactuurVerdelingModel.h"
#include "Unit_FieldOrder.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_StringGrid.h"
#include "Unit_VerslagenAV.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
void SettleKeys() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// The fields of ADialog that hold one line of text: where Enter has nothing of its own to do.
std::vector<QWidget*> OneLineFields(QWidget* ADialog) {
    std::vector<QWidget*> fields;
    for (QWidget* w : TabStops(ADialog)) {
        const auto* line = qobject_cast<QLineEdit*>(w);
        if ((line && !line->isReadOnly()) || qobject_cast<QAbstractSpinBox*>(w) ||
            (qobject_cast<QComboBox*>(w) && static_cast<QComboBox*>(w)->isEditable())) {
            fields.push_back(w);
        }
    }
    return fields;
}

QString FieldName(const QWidget* AField) {
    return QString::fromLatin1(AField->metaObject()->className()) + QLatin1Char(' ') + AField->objectName();
}
} // namespace

class DialogKeysOnDemo : public ProgramOnDemo {};

// One row per dialog, as the program opens it; each one-line field gets Enter in one opening
// and Escape in another.
TEST_F(DialogKeysOnDemo, EnterConfirmsAndEscapeCancelsEveryEntryDialogFromEveryField) {
    MakeDemo();
    // A meeting's document, so that its location can be changed.
    const QString folder = Database + QStringLiteral("/VME Residentie Zonneweg");
    {
        QFile file(folder + QStringLiteral("/DocLinks.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1|AV 2024|12/5/2024|/elders/AV 2024.pdf\r\n");
    }
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    TFormVerslagenAV* meetings = nullptr;
    TFormReminders* reminders = nullptr;
    TFormOpvraging* calls = nullptr;
    const auto menu = [&](const char* ACommand) {
        return [&form, ACommand] {
            QAction* action = form->MenuAction(QLatin1String(ACommand));
            ASSERT_TRUE(action && action->isEnabled()) << ACommand;
            action->trigger();
        };
    };
    struct TDialogRow {
        const char* Name;
        std::function<void()> Prepare;
        std::function<void()> Open;
    };
    const std::vector<TDialogRow> dialogs = {
        {"Ingave Document AV",
         [&] {
             meetings = Open<TFormVerslagenAV>(*form, "Verslagen1Click");
             ASSERT_NE(meetings, nullptr);
         },
         [&] { QTest::mouseClick(meetings->btnAdd, Qt::LeftButton); }},
        {"Locatie wijzigen", [] {}, [&] { QTest::mouseClick(meetings->btnRelocate, Qt::LeftButton); }},
        {"Herinnering",
         [&] {
             reminders = Open<TFormReminders>(*form, "PeriodiekeActies1Click");
             ASSERT_NE(reminders, nullptr);
         },
         [&] { QTest::mouseClick(reminders->spdbtn_AddLine, Qt::LeftButton); }},
        {"Herinnering voltooien",
         [&] {
             TStringGrid* grid = reminders->StringGrid;
             bool chosen = false;
             for (int row = grid->FixedRows(); row < grid->RowCount() && !chosen; ++row) {
                 grid->SetRow(row);
                 SettleKeys();
                 chosen = reminders->Popup_Voltooi->isEnabled();
             }
             ASSERT_TRUE(chosen) << "the demo has a reminder to complete";
         },
         [&] { reminders->Popup_Voltooi->trigger(); }},
        {"Interne Overboeking", [] {}, menu("InterneOverboeking1Click")},
        {"Verdeling",
         [&] {
             calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
             ASSERT_NE(calls, nullptr);
             // A new call is made once the calls before it are cleared.
             Messages.Answer(mrYes);
             QTest::mouseClick(calls->spdbtnClearAll, Qt::LeftButton);
             Messages.Clear();
         },
         [&] { QTest::mouseClick(calls->spdbtnNewOpvraging, Qt::LeftButton); }},
    };
    QStringList faults;
    for (const TDialogRow& dialog : dialogs) {
        SCOPED_TRACE(dialog.Name);
        dialog.Prepare();
        std::size_t fields = 1;
        for (std::size_t k = 0; k < fields; ++k) {
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
                bool came = false;
                AnswerModal<TFormBaseParentDialog>(dialog.Open, [&](TFormBaseParentDialog* D) {
                    came = true;
                    EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                    const std::vector<QWidget*> lines = OneLineFields(D);
                    fields = lines.size();
                    ASSERT_LT(k, lines.size());
                    const QString where =
                        QStringLiteral("%1, %2 in %3")
                            .arg(QLatin1String(dialog.Name),
                                 key == Qt::Key_Return ? QStringLiteral("Enter") : QStringLiteral("Escape"),
                                 FieldName(lines[k]));
                    QSignalSpy confirmed(D->BitBtnBekrachtigen, &QPushButton::clicked);
                    QSignalSpy cancelled(D->BitBtnAnnuleren, &QPushButton::clicked);
                    lines[k]->setFocus(Qt::TabFocusReason);
                    SettleKeys();
                    QTest::keyClick(QApplication::focusWidget(), key);
                    SettleKeys();
                    // An amount is taken by Enter and the focus goes on to the field after it,
                    // where Enter confirms; into the owners' split it goes on to the rows.
                    QWidget* next = QApplication::focusWidget();
                    bool intoRows = false;
                    if (key == Qt::Key_Return && confirmed.isEmpty() && D->isVisible() && next != lines[k]) {
                        intoRows = qobject_cast<TStringGrid*>(next) ||
                                   qobject_cast<TStringGrid*>(next->parentWidget());
                        if (!intoRows) {
                            QTest::keyClick(next, key);
                            SettleKeys();
                        }
                    }
                    if (key == Qt::Key_Return &&
                        ((confirmed.count() != 1 && !intoRows) || !cancelled.isEmpty())) {
                        faults << where + QStringLiteral(": does not confirm");
                    }
                    if (key == Qt::Key_Escape &&
                        (D->isVisible() || D->result() != QDialog::Rejected || !confirmed.isEmpty())) {
                        faults << where + QStringLiteral(": does not cancel");
                    }
                    if (D->isVisible()) {
                        D->reject();
                    }
                });
                EXPECT_TRUE(came);
                Messages.Clear();
            }
        }
        EXPECT_GT(fields, 0U);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A meeting's document typed as a user types it, link, name and date, then Enter: the
// document is added, and after Save All, a close and a reopen "DocLinks.txt" holds it.
TEST_F(DialogKeysOnDemo, EnterAddsTheMeetingDocumentTyped) {
    MakeDemo();
    const QString folder = Database + QStringLiteral("/VME Residentie Zonneweg");
    const QString pdf = folder + QStringLiteral("/Verslagen/AV 2025.pdf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pdf).absolutePath()));
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    QString year;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        year = QString::number(form->ActiveBoekjaar()->BoekjaarID());
        auto* meetings = Open<TFormVerslagenAV>(*form, "Verslagen1Click");
        ASSERT_NE(meetings, nullptr);
        const int before = meetings->DocList().Count();
        AnswerModal<TFormAV>([&] { QTest::mouseClick(meetings->btnAdd, Qt::LeftButton); },
                             [&](TFormAV* D) {
                                 EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                                 QTest::mouseClick(D->edLink, Qt::LeftButton);
                                 QTest::keyClicks(D->edLink, pdf);
                                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                                 QTest::keyClicks(QApplication::focusWidget(),
                                                  QStringLiteral("AV met Enter"));
                                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                                 QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12/5/2025"));
                                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                                 SettleKeys();
                                 EXPECT_FALSE(D->isVisible());
                             });
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
        Messages.Clear();
        EXPECT_EQ(meetings->DocList().Count(), before + 1);
        SaveAndClose(std::move(form));
    }
    QFile file(folder + QStringLiteral("/DocLinks.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(
        QStringList{year, QStringLiteral("AV met Enter"), QStringLiteral("12/5/2025"), pdf}.join(
            QLatin1Char('|'))))
        << lines.join('\n').toStdString();
}

// A new owner's row typed with the ID of an owner who has bookings cannot be kept ("bestaat
// reeds in ID!"); Escape abandons it, and the delete button takes it away as the row it is,
// not as the stored owner. Either way the stored owner stays as he was, the change mark goes
// down, and after Save All, a close and a reopen tbl_Eigenaars holds him once, unchanged.
TEST_F(DialogKeysOnDemo, ANewOwnerRowWithATakenIDIsLeftByEscapeOrDelete) {
    MakeDemo();
    QString taken;
    QString name;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        for (int i = 0; i < form->Eigenaars().Count() && taken.isEmpty(); ++i) {
            const TEigenaar* e = form->Eigenaars().Eigenaar(i);
            if (e->BetalingsOverzicht().Count() > 0) {
                taken = e->ID();
                name = e->Titel();
            }
        }
        ASSERT_FALSE(taken.isEmpty()) << "the demo has an owner with bookings";
        const int owners = form->Eigenaars().Count();
        auto* list = Open<TFormEigenaars>(*form, "Eigenaars1Click");
        ASSERT_NE(list, nullptr);
        TStringGrid* grid = list->StringGrid;
        const int rows = grid->RowCount();
        const std::vector<std::pair<const char*, std::function<void()>>> ways = {
            {"Escape", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
            {"the delete button",
             [&] {
                 Messages.Answer(mrYes);
                 QTest::mouseClick(list->spdbtn_Delete, Qt::LeftButton);
             }},
        };
        for (const auto& [way, leave] : ways) {
            SCOPED_TRACE(way);
            QTest::mouseClick(list->spdbtn_AddLine, Qt::LeftButton);
            ASSERT_TRUE(Settled(list));
            QTest::keyClicks(QApplication::focusWidget(), taken);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Nieuwe Eigenaar"));
            ASSERT_TRUE(Settled(list));
            // Leaving the row for another is refused.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, GridCellAt(grid, 2, grid->FixedRows()));
            ASSERT_TRUE(Settled(list));
            EXPECT_TRUE(Texts().join('\n').contains(QStringLiteral("\"") + taken +
                                                    QStringLiteral("\" bestaat reeds in")))
                << Texts().join('\n').toStdString();
            Messages.Clear();
            leave();
            ASSERT_TRUE(Settled(list));
            for (const QString& text : Texts()) {
                EXPECT_FALSE(text.contains(QStringLiteral("kan niet worden verwijderd")))
                    << text.toStdString();
            }
            Messages.Clear();
            EXPECT_EQ(grid->RowCount(), rows);
            EXPECT_EQ(form->Eigenaars().Count(), owners);
            ASSERT_NE(form->Eigenaars().Owner(taken), nullptr);
            EXPECT_EQ(form->Eigenaars().Owner(taken)->Titel(), name);
            EXPECT_FALSE(list->DataChanged());
            // The row left, the others are reached again.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, GridCellAt(grid, 2, grid->FixedRows()));
            ASSERT_TRUE(Settled(list));
            EXPECT_EQ(grid->Row(), grid->FixedRows());
            EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
            Messages.Clear();
        }
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    int found = 0;
    for (const QString& row : TableRowsWithPeer(MainData, QStringLiteral("tbl_Eigenaars"))) {
        if (row.section(QLatin1Char('|'), 0, 0) == taken) {
            ++found;
            EXPECT_TRUE(row.contains(name)) << row.toStdString();
        }
        EXPECT_FALSE(row.contains(QStringLiteral("Nieuwe Eigenaar"))) << row.toStdString();
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(form->Eigenaars().Owner(taken)->Titel(), name);
    Messages.Answer(mrNo);
    form->close();
}

namespace {
// The saved row of booking AID in tbl_Facturen, its cells joined with "|"; empty when none.
QString SavedInvoiceRow(const QStringList& ARows, const QString& AID) {
    for (const QString& row : ARows) {
        if (row.section(QLatin1Char('|'), 0, 0) == AID) {
            return row;
        }
    }
    return {};
}

// The field of the invoice entry ADialog by its name.
QString EntryFieldName(const TForm_FactuurIngave& ADialog, const QWidget* AField) {
    const std::vector<std::pair<const QWidget*, const char*>> names = {
        {ADialog.cp_InvoerDatum, "Boekdatum"},     {ADialog.cb_Leverancier, "Ref. Leverancier"},
        {ADialog.ed_Omschrijving, "Omschrijving"}, {ADialog.cb_Boekingen, "Rekeningstelsel"},
        {ADialog.ed_Factuurbedrag, "Bedrag"},      {ADialog.ed_BTWPercent, "% BTW"},
        {ADialog.ed_BTWBedrag, "BTW Bedrag"},      {ADialog.ed_PrivaatID, "ID"},
        {ADialog.DateTimePicker1, "Van"},          {ADialog.DateTimePicker2, "Tot"},
    };
    for (const auto& [field, name] : names) {
        if (field == AField) {
            return QLatin1String(name);
        }
    }
    return FieldName(AField);
}

// The part of AField a user clicks into to type.
QWidget* TypingPart(QWidget* AField) {
    if (auto* box = qobject_cast<QComboBox*>(AField); box && box->lineEdit()) {
        return box->lineEdit();
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(AField)) {
        return spin->findChild<QLineEdit*>();
    }
    return AField;
}
} // namespace

// The invoice entry keeps the rule of every dialog: from each of its one-line fields, clicked
// into, Enter confirms through the entry's checks (from the supplier's, which takes the
// supplier typed, after it went on to the description) and Escape cancels. A booking opened with
// "Aanpassen" is confirmed as it stands; a new one ("Nieuw", its period ticked so that its
// dates are fields too) with its fields still empty is refused with the entry's message and the
// entry stays open. An amount typed that is no
// number is refused with its message whether Enter or a click on "Bekrachtigen" confirms it,
// and the booking keeps its amount. After Save All, a close and a reopen no booking was added
// and the changed one's saved row is as it was.
TEST_F(DialogKeysOnDemo, EnterConfirmsAndEscapeCancelsTheInvoiceEntryFromEveryField) {
    MakeDemo();
    const QString id = QStringLiteral("F20250001");
    const QString original = SavedInvoiceRow(TableRowsWithPeer(MainData, QStringLiteral("tbl_Facturen")), id);
    ASSERT_FALSE(original.isEmpty());
    int invoices = 0;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        invoices = form->Facturen().Count();
        const Currency amount = form->Facturen().Invoice(id)->FactuurBedrag();
        QStringList faults;
        for (const bool change : {true, false}) {
            const char* opening = change ? "Aanpassen" : "Nieuw";
            SCOPED_TRACE(opening);
            std::size_t fields = 1;
            for (std::size_t k = 0; k < fields; ++k) {
                for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
                    TFormFacturen* list = InvoiceListOn(*form, id);
                    ASSERT_NE(list, nullptr);
                    bool came = false;
                    AnswerModal<TForm_FactuurIngave>(
                        [&] {
                            QTest::mouseClick(change ? list->btnAanpassen : list->btnNieuw, Qt::LeftButton);
                        },
                        [&](TForm_FactuurIngave* D) {
                            came = true;
                            EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                            // A new booking with a period, so that its dates are fields too.
                            if (!change) {
                                QTest::mouseClick(D->cbPeriode, Qt::LeftButton, {},
                                                  QPoint(8, D->cbPeriode->height() / 2));
                                SettleKeys();
                            }
                            const std::vector<QWidget*> lines = OneLineFields(D);
                            fields = lines.size();
                            ASSERT_LT(k, lines.size());
                            const QString where = QStringLiteral("%1, %2 in %3")
                                                      .arg(QLatin1String(opening),
                                                           key == Qt::Key_Return ? QStringLiteral("Enter")
                                                                                 : QStringLiteral("Escape"),
                                                           EntryFieldName(*D, lines[k]));
                            QTest::mouseClick(TypingPart(lines[k]), Qt::LeftButton);
                            SettleKeys();
                            if (!lines[k]->hasFocus()) {
                                faults << where + QStringLiteral(": a click does not reach the field");
                                return;
                            }
                            Messages.Clear();
                            const std::vector<QWidget*> stops = TabStops(D);
                            const auto at = [&](QWidget* AField) {
                                return std::find(stops.begin(), stops.end(), AField) - stops.begin();
                            };
                            // Before the distribution, Enter goes on to the next field.
                            const bool before = at(lines[k]) < at(D->cb_KostKlasse);
                            QTest::keyClick(QApplication::focusWidget(), key);
                            SettleKeys();
                            if (key == Qt::Key_Return && before) {
                                if (!D->isVisible() || !Texts().isEmpty() ||
                                    at(QApplication::focusWidget()) <= at(lines[k]))
                                    faults << where + QStringLiteral(": does not go on to the next field ") +
                                                  Texts().join(';');
                                if (D->isVisible()) QTest::mouseClick(D->BitBtnAnnuleren, Qt::LeftButton);
                                return;
                            }
                            const bool closed = !D->isVisible();
                            if (key == Qt::Key_Escape &&
                                (!closed || D->result() != QDialog::Rejected || !Texts().isEmpty())) {
                                faults << where + QStringLiteral(": does not cancel");
                            }
                            if (key == Qt::Key_Return && change &&
                                (!closed || D->result() != QDialog::Accepted || !Texts().isEmpty())) {
                                faults << where + QStringLiteral(": does not confirm ") + Texts().join(';');
                            }
                            if (key == Qt::Key_Return && !change && (closed || Texts().size() != 1)) {
                                faults << where + QStringLiteral(": not refused with the entry's message ") +
                                              Texts().join(';');
                            }
                            if (D->isVisible()) {
                                QTest::mouseClick(D->BitBtnAnnuleren, Qt::LeftButton);
                            }
                        });
                    EXPECT_TRUE(came);
                    Messages.Clear();
                }
            }
            EXPECT_GE(fields, change ? 7U : 9U);
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        // An amount typed that is no number, confirmed by Enter or by a click: refused.
        for (const bool enter : {true, false}) {
            SCOPED_TRACE(enter ? "Enter" : "a click on Bekrachtigen");
            TFormFacturen* list = InvoiceListOn(*form, id);
            ASSERT_NE(list, nullptr);
            AnswerModal<TForm_FactuurIngave>(
                [&] { QTest::mouseClick(list->btnAanpassen, Qt::LeftButton); },
                [&](TForm_FactuurIngave* D) {
                    EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                    QTest::mouseClick(D->ed_Factuurbedrag, Qt::LeftButton);
                    SettleKeys();
                    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12,3,4"));
                    Messages.Clear();
                    if (enter) {
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    } else {
                        QTest::mouseClick(D->BitBtnBekrachtigen, Qt::LeftButton);
                    }
                    SettleKeys();
                    ASSERT_TRUE(D->isVisible());
                    EXPECT_EQ(Texts(), QStringList{QStringLiteral("|\"12,3,4\" is geen geldig getal.")});
                    EXPECT_TRUE(D->ed_Factuurbedrag->hasFocus());
                    Messages.Clear();
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    SettleKeys();
                    EXPECT_FALSE(D->isVisible());
                });
            EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
            Messages.Clear();
            EXPECT_EQ(form->Facturen().Invoice(id)->FactuurBedrag(), amount);
        }
        EXPECT_EQ(form->Facturen().Count(), invoices);
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(form->Facturen().Count(), invoices);
    EXPECT_EQ(SavedInvoiceRow(TableRowsWithPeer(MainData, QStringLiteral("tbl_Facturen")), id), original);
    Messages.Answer(mrNo);
    form->close();
}

// A new invoice typed from the keyboard as a bookkeeper types it: supplier, description,
// account and amount, each after a Tab, then Return, meant to go on to the VAT and the class.
// Return goes on to the next field and books nothing. Confirmed with no class, the entry asks
// first: "Nee" stores nothing and puts the focus on the class, "Ja" stores the booking.
TEST_F(DialogKeysOnDemo, ReturnAfterTheAmountOfANewInvoiceBooksNothing) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    const int invoices = form->Facturen().Count();
    TFormFacturen* list = InvoiceListOn(*form, QStringLiteral("F20250001"));
    ASSERT_NE(list, nullptr);
    bool came = false;
    AnswerModal<TForm_FactuurIngave>(
        [&] { QTest::mouseClick(list->btnNieuw, Qt::LeftButton); },
        [&](TForm_FactuurIngave* D) {
            came = true;
            ASSERT_TRUE(QTest::qWaitForWindowActive(D));
            SettleKeys();
            for (const QString& typed : {QStringLiteral("TUIN"), QStringLiteral("Haag snoeien"),
                                         QStringLiteral("601000"), QStringLiteral("250,50")}) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                SettleKeys();
                QTest::keyClicks(QApplication::focusWidget(), typed);
            }
            ASSERT_EQ(QApplication::focusWidget(), D->ed_Factuurbedrag);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            SettleKeys();
            EXPECT_TRUE(D->isVisible());
            EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
            EXPECT_EQ(QApplication::focusWidget(), D->ed_BTWPercent);
            EXPECT_EQ(form->Facturen().Count(), invoices);
            // Confirmed without a class: asked, "Nee" keeps the entry open.
            Messages.Answer(mrNo);
            QTest::mouseClick(D->BitBtnBekrachtigen, Qt::LeftButton);
            SettleKeys();
            ASSERT_EQ(Texts().size(), 1);
            EXPECT_TRUE(Texts().front().contains(QStringLiteral("niet verdeeld")))
                << Texts().front().toStdString();
            EXPECT_TRUE(D->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), D->cb_KostKlasse);
            EXPECT_EQ(form->Facturen().Count(), invoices);
            Messages.Clear();
            Messages.Answer(mrYes);
            QTest::mouseClick(D->BitBtnBekrachtigen, Qt::LeftButton);
            SettleKeys();
            EXPECT_FALSE(D->isVisible());
        });
    EXPECT_TRUE(came);
    ASSERT_EQ(form->Facturen().Count(), invoices + 1);
    EXPECT_EQ(form->Facturen().Factuur(invoices)->FactuurBedrag(), Currency::FromCents(25050));
    Messages.Clear();
    Messages.Answer(mrNo);
    form->close();
}

namespace {
// "12", the decimal key of the keypad or the "." of the main keyboard, "5", into the field
// that has the focus.
void TypeTwelveAndAHalf(bool AKeypad) {
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period,
                    AKeypad ? Qt::KeypadModifier : Qt::NoModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
}
} // namespace

// An amount typed on the numeric keypad, in every kind of amount input the program has, as the
// user reaches it: the bank line's amount ("Bank Verrichting"), the invoice entry's amount and a
// cell of the invoice's split. The keypad's decimal key types the decimal separator (12,50);
// the "." of the main keyboard stays the thousands separator the amounts read (125,00).
TEST_F(DialogKeysOnDemo, TheKeypadsDecimalKeyIsTheDecimalSeparatorInEveryAmountFieldAndCell) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    struct TField {
        const char* Name;
        // Types with the keypad or not and answers the amount the input took.
        std::function<Currency(bool)> Type;
    };
    const std::vector<TField> fields = {
        {"Bank Verrichting",
         [&](bool AKeypad) {
             Currency taken;
             form->RunDialog = [&](QDialog& ADialog) {
                 ADialog.show();
                 if (auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog)) {
                     entry->edBedrag->setFocus();
                     SettleKeys();
                     TypeTwelveAndAHalf(AKeypad);
                     entry->edMededeling->setFocus();
                     SettleKeys();
                     taken = entry->Bedrag();
                 }
                 ADialog.reject();
                 return ADialog.result();
             };
             form->MenuAction(QStringLiteral("mnu_BankVerrichtingClick"))->trigger();
             return taken;
         }},
        {"Ingave Factuur",
         [&](bool AKeypad) {
             QString shown;
             TFormFacturen* list = InvoiceListOn(*form, QStringLiteral("F20250001"));
             if (!list) return Currency();
             AnswerModal<TForm_FactuurIngave>([&] { QTest::mouseClick(list->btnNieuw, Qt::LeftButton); },
                                              [&](TForm_FactuurIngave* D) {
                                                  QTest::mouseClick(D->ed_Factuurbedrag, Qt::LeftButton);
                                                  SettleKeys();
                                                  TypeTwelveAndAHalf(AKeypad);
                                                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                                                  SettleKeys();
                                                  shown = D->ed_Factuurbedrag->text();
                                                  QTest::mouseClick(D->BitBtnAnnuleren, Qt::LeftButton);
                                              });
             return StrToBedrag(shown);
         }},
        {"Verdeling factuur",
         [&](bool AKeypad) {
             Currency taken;
             TFormFacturen* list = InvoiceListOn(*form, QStringLiteral("F20250001"));
             if (!list) return Currency();
             list->RunVerdelingDialog = [&](TFormFactuurVerdeling& D) {
                 D.show();
                 EXPECT_TRUE(QTest::qWaitForWindowExposed(&D));
                 TStringGrid* grid = D.StringGridKlassen;
                 grid->setFocus();
                 grid->SetRow(grid->FixedRows());
                 grid->SetCol(grid->ColCount() - 1);
                 SettleKeys();
                 QTest::keyClick(grid, Qt::Key_Return);
                 SettleKeys();
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
                 TypeTwelveAndAHalf(AKeypad);
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                 SettleKeys();
                 taken = D.Model().Klassen().front().Bedrag;
                 D.reject();
                 return mrCancel;
             };
             list->btnVerdeling->click();
             return taken;
         }},
    };
    QStringList faults;
    for (const TField& field : fields) {
        for (const bool keypad : {true, false}) {
            const Currency expected = keypad ? Currency::FromCents(1250) : Currency::FromCents(12500);
            const Currency taken = field.Type(keypad);
            if (taken != expected)
                faults << QStringLiteral("%1, %2: %3 instead of %4")
                              .arg(QLatin1String(field.Name),
                                   keypad ? QStringLiteral("keypad") : QStringLiteral("main"),
                                   BedragToStr(taken), BedragToStr(expected));
            Messages.Clear();
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    Messages.Answer(mrNo);
    form->close();
}

// In the invoice's split, an amount typed, Tab, the next amount typed: Tab goes on to the next
// row's amount, as in a spreadsheet, and both amounts are the rows'. From the last amount,
// Tab takes it and stays; the next Tab leaves the grid.
TEST_F(DialogKeysOnDemo, TabInTheInvoiceSplitGoesFromAmountToAmount) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    TFormFacturen* list = InvoiceListOn(*form, QStringLiteral("F20250001"));
    ASSERT_NE(list, nullptr);
    const QStringList classes = {form->KostKlassen().Strings(0), form->KostKlassen().Strings(1)};
    std::vector<Currency> taken;
    bool left = false;
    list->RunVerdelingDialog = [&](TFormFactuurVerdeling& D) {
        D.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&D));
        D.Model().Take(classes, false);
        D.UpdateGrids();
        TStringGrid* grid = D.StringGridKlassen;
        grid->setFocus();
        grid->SetRow(grid->FixedRows());
        grid->SetCol(grid->ColCount() - 1);
        SettleKeys();
        QTest::keyClick(grid, Qt::Key_Return);
        SettleKeys();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        SettleKeys();
        EXPECT_EQ(grid->Row(), grid->FixedRows() + 1);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("50"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        SettleKeys();
        for (const auto& row : D.Model().Klassen())
            taken.push_back(row.Bedrag);
        // The last amount of the grid.
        const int last = grid->RowCount() - 1;
        grid->SetRow(last);
        SettleKeys();
        QTest::keyClick(grid, Qt::Key_Return);
        SettleKeys();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        SettleKeys();
        EXPECT_EQ(grid->Row(), last) << "the last amount stays";
        EXPECT_FALSE(grid->EditorMode());
        const size_t lastRow = size_t(last - grid->FixedRows());
        EXPECT_TRUE(lastRow < D.Model().Klassen().size() &&
                    D.Model().Klassen()[lastRow].Bedrag == Currency::FromCents(700))
            << "the last amount is the one typed";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        SettleKeys();
        left = !grid->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != grid;
        D.reject();
        return mrCancel;
    };
    list->btnVerdeling->click();
    ASSERT_GE(taken.size(), 2u);
    EXPECT_EQ(taken[0], Currency::FromCents(10000));
    EXPECT_EQ(taken[1], Currency::FromCents(5000));
    EXPECT_TRUE(left) << "the second Tab leaves the grid";
    Messages.Clear();
    Messages.Answer(mrNo);
    form->close();
}
