// The keyboard in every dialog the program opens, on the demo through the real main window:
// Tab and Shift+Tab walk the fields in the order they stand on screen and never stop on a
// speed button, and every date field takes a date as it is typed, from wherever the caret
// or the selection stood.
#include "DateTyping.h"
#include "Form_AV.h"
#include "Form_BankVerrichting.h"
#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Form_GarantieFonds.h"
#include "Form_Leveranciers.h"
#include "Form_Opvraging.h"
#include "Form_RekeningOverzicht.h"
#include "Form_Reminders.h"
#include "Form_VerslagenAV.h"
#include "ModalWindow.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_DateField.h"
#include "Unit_Facturen.h"
#include "Unit_FieldOrder.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

#include <functional>
#include <tuple>
#include <vector>

namespace {
void SettleHere() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// The widgets of AWindow a user types into or presses with the keyboard, whatever order Tab
// has: told by their kind, not by the focus chain.
std::vector<QWidget*> InputFields(QWidget* AWindow) {
    std::vector<QWidget*> fields;
    for (QWidget* w : AWindow->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(AWindow) || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus ||
            w->focusProxy() != nullptr || w->window() != AWindow) {
            continue;
        }
        bool insideView = false;
        for (QWidget* p = w->parentWidget(); p && p != AWindow; p = p->parentWidget()) {
            insideView = insideView || qobject_cast<QAbstractItemView*>(p) || qobject_cast<QComboBox*>(p) ||
                         qobject_cast<QAbstractSpinBox*>(p);
        }
        if (insideView) {
            continue;
        }
        const auto* line = qobject_cast<QLineEdit*>(w);
        const auto* plain = qobject_cast<QPlainTextEdit*>(w);
        const auto* rich = qobject_cast<QTextEdit*>(w);
        const bool input = (line && !line->isReadOnly()) || (plain && !plain->isReadOnly()) ||
                           (rich && !rich->isReadOnly()) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                           qobject_cast<QTabBar*>(w) ||
                           (qobject_cast<QAbstractButton*>(w) && !IsSpeedButton(w));
        if (input) {
            fields.push_back(w);
        }
    }
    return fields;
}

QRect Place(const QWidget* AWidget, const QWidget* AWindow) {
    return {AWidget->mapTo(AWindow, QPoint(0, 0)), AWidget->size()};
}

QString Name(const QWidget* AWidget) {
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(AWidget)) {
        text = QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    }
    return QString::fromLatin1(AWidget->metaObject()->className()) + QLatin1Char(' ') +
           AWidget->objectName() + text;
}

// B comes after A for an eye that reads lines top to bottom and each line left to right
// (a grid and the button at its top right corner: the grid first).
bool ReadAfter(const QRect& A, const QRect& B) {
    const auto inside = [](const QRect& AOf, const QRect& AIn) {
        const int c = AOf.center().y();
        return c >= AIn.top() && c <= AIn.bottom();
    };
    if (inside(A, B) && inside(B, A)) {
        return B.left() > A.left();
    }
    return B.top() > A.top() || (B.top() == A.top() && B.left() > A.left());
}

// The field that has the focus, as one of AFields (a combo for its line edit).
QWidget* FocusedField(const std::vector<QWidget*>& AFields) {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (std::find(AFields.begin(), AFields.end(), w) != AFields.end()) {
            return w;
        }
    }
    return QApplication::focusWidget();
}

// The fields Tab (or Shift+Tab) reaches from AStart until it is back, a grid that keeps
// Tab for its cells left the way Tab leaves it once its cells are done.
std::vector<QWidget*> TabWalk(QWidget* AWindow, QWidget* AStart, const std::vector<QWidget*>& AFields,
                              bool ABack) {
    std::vector<QWidget*> seen;
    AStart->setFocus(ABack ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    SettleHere();
    for (std::size_t i = 0; i < AFields.size() + 3; ++i) {
        QWidget* before = FocusedField(AFields);
        QTest::keyClick(QApplication::focusWidget(), ABack ? Qt::Key_Backtab : Qt::Key_Tab,
                        ABack ? Qt::ShiftModifier : Qt::NoModifier);
        SettleHere();
        QWidget* now = FocusedField(AFields);
        if (now == before && qobject_cast<TStringGrid*>(now)) {
            const std::vector<QWidget*> stops = TabStops(AWindow);
            auto at = std::find(stops.begin(), stops.end(), now);
            if (at != stops.end() && stops.size() > 1) {
                const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(stops.size());
                const std::ptrdiff_t k = ((at - stops.begin()) + (ABack ? n - 1 : 1)) % n;
                stops[static_cast<std::size_t>(k)]->setFocus(Qt::TabFocusReason);
                now = FocusedField(AFields);
            }
        }
        if (now == AStart) {
            break;
        }
        seen.push_back(now);
    }
    return seen;
}

// What goes wrong in AWindow for the keyboard: a field Tab misses or visits twice, a field
// that comes before the one Tab left, a speed button Tab stops on, Shift+Tab not the way
// back; and a date field that takes another date than the one typed.
QStringList KeyboardFaults(QWidget* AWindow) {
    QStringList faults;
    SettleHere();
    const std::vector<QWidget*> fields = InputFields(AWindow);
    if (fields.empty()) {
        return faults;
    }
    // The walk starts on the field the eye reads first.
    QWidget* first = fields.front();
    for (QWidget* f : fields) {
        if (ReadAfter(Place(f, AWindow), Place(first, AWindow))) {
            first = f;
        }
    }
    std::vector<QWidget*> forward = TabWalk(AWindow, first, fields, false);
    forward.insert(forward.begin(), first);
    for (QWidget* f : fields) {
        const auto n = std::count(forward.begin(), forward.end(), f);
        if (n != 1) {
            faults << QStringLiteral("Tab visits %1 %2 times").arg(Name(f)).arg(n);
        }
    }
    for (std::size_t i = 0; i < forward.size(); ++i) {
        if (IsSpeedButton(forward[i])) {
            faults << QStringLiteral("Tab stops on the speed button ") + Name(forward[i]);
        } else if (std::find(fields.begin(), fields.end(), forward[i]) == fields.end()) {
            faults << QStringLiteral("Tab stops on %1, which takes nothing typed").arg(Name(forward[i]));
        }
        if (i > 0 && !ReadAfter(Place(forward[i - 1], AWindow), Place(forward[i], AWindow))) {
            faults
                << QStringLiteral("Tab goes from %1 back to %2").arg(Name(forward[i - 1]), Name(forward[i]));
        }
    }
    std::vector<QWidget*> back = TabWalk(AWindow, first, fields, true);
    back.insert(back.begin(), first);
    std::reverse(back.begin() + 1, back.end());
    if (back != forward) {
        faults << QStringLiteral("Shift+Tab is not the way back");
    }
    for (QDateEdit* date : AWindow->findChildren<QDateEdit*>()) {
        if (!date->isVisibleTo(AWindow) || !date->isEnabled() || date->isReadOnly()) {
            continue;
        }
        if (!qobject_cast<TDateField*>(date)) {
            faults << QStringLiteral("a date field of its own: ") + Name(date);
            continue;
        }
        const QDate kept = date->date();
        faults << DateTypingFaults(date).mid(0, 5);
        date->setDate(kept);
    }
    return faults;
}

void ClickButton(QAbstractButton* AButton) {
    ASSERT_TRUE(AButton->isVisible() && AButton->isEnabled()) << AButton->objectName().toStdString();
    QTest::mouseClick(AButton, Qt::LeftButton);
}

// The first data row of AGrid on which AReady holds once it is the current row.
bool ChooseRow(TStringGrid* AGrid, const std::function<bool()>& AReady) {
    for (int row = AGrid->FixedRows(); row < AGrid->RowCount(); ++row) {
        AGrid->SetRow(row);
        SettleHere();
        if (AReady()) {
            return true;
        }
    }
    return false;
}
} // namespace

class FieldsOnDemo : public ProgramOnDemo {
protected:
    // The modal window AOpen brings, its keyboard checked, then cancelled.
    void Check(const QString& AName, const std::function<void()>& AOpen) {
        SCOPED_TRACE(AName.toStdString());
        bool came = false;
        AnswerModal<QWidget>(AOpen, [&](QWidget* AWindow) {
            came = true;
            const QStringList faults = KeyboardFaults(AWindow);
            EXPECT_TRUE(faults.isEmpty())
                << AName.toStdString() << " \"" << AWindow->windowTitle().toStdString() << "\":\n"
                << faults.join('\n').toStdString();
        });
        EXPECT_TRUE(came);
        Messages.Clear();
    }
    void CheckMenu(TFormMain& AForm, const char* ACommand) {
        Check(QLatin1String(ACommand), [&] {
            QAction* action = AForm.MenuAction(QLatin1String(ACommand));
            ASSERT_TRUE(action && action->isEnabled()) << ACommand;
            action->trigger();
        });
    }
};

// Every dialog of the menus and of the docked forms' buttons, one row each.
TEST_F(FieldsOnDemo, EveryDialogWalksItsFieldsInScreenOrderAndTakesDatesAsTyped) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    Check(QStringLiteral("mnu_FinancieelClick"), [&] { form->mnu_FinancieelClick(); });
    for (const char* command :
         {"Dagboeken1Click", "mnu_DVClick", "mnu_BankVerrichtingClick", "InterneOverboeking1Click",
          "mnu_VerkoopKavelClick", "SettingsClick", "VMEClick", "mnu_AankopenClick", "ChangeFileLink1Click",
          "S1Click", "mnu_BoekjaarAanpassenClick"}) {
        CheckMenu(*form, command);
    }
    auto* invoices = Open<TFormFacturen>(*form, "mnu_FacturenClick");
    ASSERT_NE(invoices, nullptr);
    Check(QStringLiteral("Facturen-Nieuw"), [&] { ClickButton(invoices->btnNieuw); });
    ASSERT_TRUE(ChooseRow(invoices->StringGrid, [&] { return invoices->btnVerdeling->isEnabled(); }));
    Check(QStringLiteral("Facturen-Aanpassen"), [&] { ClickButton(invoices->btnAanpassen); });
    for (const char* account : {"mnu_ZichtrekeningClick", "mnu_SpaarRekeningClick"}) {
        auto* overview = Open<TFormRekeningOverzicht>(*form, account);
        ASSERT_NE(overview, nullptr);
        Check(QLatin1String(account) + QStringLiteral("-Nieuw"),
              [&] { ClickButton(overview->spdbtn_AddLine); });
    }
    auto* suppliers = Open<TFormLeveranciers>(*form, "Leveranciers2Click");
    ASSERT_NE(suppliers, nullptr);
    Check(QStringLiteral("Leveranciers-Nieuw"), [&] { ClickButton(suppliers->spdbtn_AddLine); });
    auto* reminders = Open<TFormReminders>(*form, "PeriodiekeActies1Click");
    ASSERT_NE(reminders, nullptr);
    Check(QStringLiteral("Herinneringen-Nieuw"), [&] { ClickButton(reminders->spdbtn_AddLine); });
    if (ChooseRow(reminders->StringGrid, [&] { return reminders->Popup_Voltooi->isEnabled(); })) {
        Check(QStringLiteral("Herinneringen-Aanpassen"), [&] { ClickButton(reminders->spdbtn_Edit); });
        Check(QStringLiteral("Herinneringen-Voltooien"), [&] { reminders->Popup_Voltooi->trigger(); });
    }
    auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
    ASSERT_NE(calls, nullptr);
    calls->StringGrid->SetRow(calls->StringGrid->FixedRows());
    Check(QStringLiteral("Opvraging-Aanpassen"), [&] { calls->Popup_Edit->trigger(); });
    auto* funds = Open<TFormGarantieFonds>(*form, "mnuGarantiefondsClick");
    ASSERT_NE(funds, nullptr);
    Check(QStringLiteral("Garantiefonds-Nieuw"), [&] { ClickButton(funds->spdbtn_AddLine); });
    auto* meetings = Open<TFormVerslagenAV>(*form, "Verslagen1Click");
    ASSERT_NE(meetings, nullptr);
    Check(QStringLiteral("Verslagen-Toevoegen"), [&] { ClickButton(meetings->btnAdd); });
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A keyboard user's invoice: the account, Tab, the amount, Tab, the rate, Tab. The amount
// lands in the amount and the rate in the rate, through the save and a reopen, and the
// workbook holds the amount.
TEST_F(FieldsOnDemo, AnInvoiceTypedWithTabBetweenItsFieldsIsStoredAsTyped) {
    MakeDemo();
    QString id;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        QString supplier;
        for (int i = 0; i < form->Leveranciers().Count() && supplier.isEmpty(); ++i) {
            const QString sid = form->Leveranciers().Strings(i);
            if (!sid.startsWith(QLatin1Char('-')) && sid != QLatin1String("0")) {
                supplier = form->Leveranciers().Leverancier(i)->ShortRef().trimmed();
            }
        }
        ASSERT_FALSE(supplier.isEmpty());
        bool known = false;
        for (int i = 0; i < form->MARList().Count(); ++i) {
            known = known || form->MARList().Strings(i) == QLatin1String("601100");
        }
        ASSERT_TRUE(known);
        auto* list = Open<TFormFacturen>(*form, "mnu_FacturenClick");
        ASSERT_NE(list, nullptr);
        const int before = form->Facturen().Count();
        // The dialog as the program runs it, modal, typed into as the user types.
        AnswerModal<TForm_FactuurIngave>(
            [&] { ClickButton(list->btnNieuw); },
            [&](TForm_FactuurIngave* D) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                QTest::mouseClick(D->cb_Leverancier->lineEdit(), Qt::LeftButton);
                ASSERT_TRUE(D->cb_Leverancier->hasFocus()) << Name(QApplication::focusWidget()).toStdString();
                QTest::keyClicks(QApplication::focusWidget(), supplier);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_TRUE(D->ed_Omschrijving->hasFocus())
                    << Name(QApplication::focusWidget()).toStdString();
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Onderhoud"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_TRUE(D->cb_Boekingen->hasFocus()) << Name(QApplication::focusWidget()).toStdString();
                for (const char* typed : {"601100", "1234,56", "21"}) {
                    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                    SettleHere();
                }
                EXPECT_EQ(D->ed_Factuurbedrag->text(), QStringLiteral("1.234,56"));
                EXPECT_EQ(D->ed_BTWPercent->text().remove(QLatin1Char(' ')).remove(QLatin1Char('%')),
                          QStringLiteral("21"));
                // The VAT amount is the calculator's, from the amount and the rate typed.
                QTest::mouseClick(D->spdBtn_Sum, Qt::LeftButton);
                Messages.Answer(mrYes);
                QTest::mouseClick(D->BitBtnBekrachtigen, Qt::LeftButton);
            });
        ASSERT_EQ(form->Facturen().Count(), before + 1) << Texts().join('\n').toStdString();
        id = form->Facturen().Factuur(before)->FactuurID();
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    const TFactuur* f = form->Facturen().Invoice(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FactuurBedrag(), Currency::FromCents(123456));
    // 1234,56 at 21 %: 214,26 of it is VAT.
    EXPECT_EQ(f->BTWBedrag().ToPlainString(2), QStringLiteral("214.26"));
    bool stored = false;
    for (const QString& row : TableRowsWithPeer(MainData, QStringLiteral("tbl_Facturen"))) {
        if (row.contains(id)) {
            stored = row.contains(QStringLiteral("1234.56"));
            EXPECT_TRUE(stored) << row.toStdString();
        }
    }
    EXPECT_TRUE(stored) << id.toStdString();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// "Bank Verrichting..." books the day typed into its date field, as typed with the caret
// wherever the field put it, and the account workbook holds that day after a reopen.
TEST_F(FieldsOnDemo, ABankEntryBooksTheDateTypedIntoItsDateField) {
    MakeDemo();
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        const QString owner = form->Eigenaars().Eigenaar(0)->ID();
        const int before = form->ZichtRekening().Count();
        // Typed from the date on, Tab after each field, as a keyboard user goes through it.
        AnswerModal<TFormBankVerrichting>(
            [&] { form->MenuAction(QStringLiteral("mnu_BankVerrichtingClick"))->trigger(); },
            [&](TFormBankVerrichting* D) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                D->dtpDatum->setDate(QDate(2025, 12, 17));
                QTest::mouseClick(D->dtpDatum->findChild<QLineEdit*>(), Qt::LeftButton);
                ASSERT_TRUE(D->dtpDatum->hasFocus()) << Name(QApplication::focusWidget()).toStdString();
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20/06/2025"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_TRUE(D->edBedrag->hasFocus()) << Name(QApplication::focusWidget()).toStdString();
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12,34"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_TRUE(D->edReferentie->hasFocus()) << Name(QApplication::focusWidget()).toStdString();
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("DATUM-1"));
                QTest::mouseClick(D->edID, Qt::LeftButton);
                QTest::keyClicks(D->edID, owner);
                QTest::mouseClick(D->edMededeling, Qt::LeftButton);
                QTest::keyClicks(D->edMededeling, QStringLiteral("Datum getypt"));
                EXPECT_EQ(D->dtpDatum->date(), QDate(2025, 6, 20));
                QTest::mouseClick(D->btnBekrachtigen, Qt::LeftButton);
            });
        ASSERT_EQ(form->ZichtRekening().Count(), before + 1) << Texts().join('\n').toStdString();
        SaveAndClose(std::move(form));
    }
    std::unique_ptr<TFormMain> form = Start();
    const TRekeningList& account = form->ZichtRekening();
    const TVerrichting* booked = nullptr;
    for (int i = 0; i < account.Count(); ++i) {
        if (account.Verrichting(i)->Referentie() == QLatin1String("DATUM-1")) {
            booked = account.Verrichting(i);
        }
    }
    ASSERT_NE(booked, nullptr);
    EXPECT_EQ(ToQDate(booked->BoekDatum()), QDate(2025, 6, 20));
    bool stored = false;
    for (const QString& row : TableRowsWithPeer(YearFile(QStringLiteral("DB_RekeningOverzicht")),
                                                QStringLiteral("tbl_ZichtRekening"))) {
        if (row.contains(QStringLiteral("DATUM-1"))) {
            stored = row.contains(QStringLiteral("2025-06-20"));
            EXPECT_TRUE(stored) << row.toStdString();
        }
    }
    EXPECT_TRUE(stored);
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
// Escape leaves every booking or entry dialog from whichever field text was typed into,
// and books nothing: no register asks to be saved, the invoices are as many as before. The
// amount fields, which judge every key typed, and a chooser that takes letters of its own let
// it by too. A field still holding typing (a date) takes the first Escape back, the second
// one leaves. One row per dialog, as the menus open them.
TEST_F(FieldsOnDemo, EscapeLeavesEveryBookingDialogFromEveryField) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    const int before = form->Facturen().Count();
    const auto menu = [&](const char* ACommand) {
        return [&form, ACommand] {
            QAction* action = form->MenuAction(QLatin1String(ACommand));
            ASSERT_TRUE(action && action->isEnabled()) << ACommand;
            action->trigger();
        };
    };
    const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
        {"mnu_AankopenClick", menu("mnu_AankopenClick")},
        {"mnu_BankVerrichtingClick", menu("mnu_BankVerrichtingClick")},
        {"mnu_DVClick", menu("mnu_DVClick")},
        {"mnu_FinancieelClick", [&] { form->mnu_FinancieelClick(); }},
        {"InterneOverboeking1Click", menu("InterneOverboeking1Click")},
        {"mnu_VerkoopKavelClick", menu("mnu_VerkoopKavelClick")},
    };
    for (const auto& [command, open] : dialogs) {
        SCOPED_TRACE(command);
        std::size_t count = 1;
        for (std::size_t k = 0; k < count; ++k) {
            bool left = false;
            QString field;
            AnswerModal<QWidget>(open, [&](QWidget* D) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                const std::vector<QWidget*> stops = TabStops(D);
                count = stops.size();
                ASSERT_LT(k, stops.size());
                field = QString::fromLatin1(D->metaObject()->className()) + QLatin1Char(' ') + Name(stops[k]);
                stops[k]->setFocus(Qt::TabFocusReason);
                SettleHere();
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("m96,09"));
                for (int i = 0; i < 2 && D->isVisible(); ++i) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    SettleHere();
                }
                left = !D->isVisible();
            });
            EXPECT_TRUE(left) << field.toStdString();
            EXPECT_TRUE(form->SaveOptions().IsEmpty()) << field.toStdString();
            EXPECT_EQ(form->Facturen().Count(), before) << field.toStdString();
            Messages.Clear();
        }
        EXPECT_GT(count, 3U);
        // Confirmed before anything was filled in, the dialog refuses and says why; Escape
        // then still leaves it, booking nothing.
        bool left = false;
        AnswerModal<QWidget>(open, [&](QWidget* D) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(D));
            // The button that books: "Bekrachtigen" where the dialog has one, else its OK.
            QPushButton* ok = nullptr;
            for (QPushButton* b : D->findChildren<QPushButton*>()) {
                const QString t = b->text().remove(QLatin1Char('&'));
                if (!b->isVisible() || !b->isEnabled()) continue;
                if (t == QLatin1String("Bekrachtigen") ||
                    (!ok && t.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0))
                    ok = b;
            }
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
            SettleHere();
            for (int i = 0; i < 2 && D->isVisible(); ++i) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : D,
                                Qt::Key_Escape);
                SettleHere();
            }
            left = !D->isVisible();
        });
        EXPECT_TRUE(left) << "after a refused OK";
        EXPECT_TRUE(form->SaveOptions().IsEmpty());
        EXPECT_EQ(form->Facturen().Count(), before);
        Messages.Clear();
    }
    // Nothing was booked, so closing asks nothing.
    Messages.Clear();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(Messages.Requests().empty()) << Texts().join('\n').toStdString();
}

// The date of a general meeting's document, typed into its date field through the real
// main window: into the blank field of a new document and over the date of one being
// changed, each typed date from every place the caret or the selection can stand, then OK.
// After Save All, a close and a reopen "DocLinks.txt" holds each document with the date
// typed, written d/m/yyyy as ever. A document left without a date is written as before
// ("0/0/0000" when new, nothing when its date was deleted); Escape, with a whole date typed
// or halfway through one, leaves the document as it was and adds none.
TEST_F(FieldsOnDemo, AMeetingDocumentKeepsTheDateTypedIntoItsDateField) {
    MakeDemo();
    const QString folder = Database + QStringLiteral("/VME Residentie Zonneweg");
    const QString links = folder + QStringLiteral("/DocLinks.txt");
    const QString pdf = folder + QStringLiteral("/Verslagen/AV 2025.pdf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pdf).absolutePath()));
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    // The places a user starts from in the blank field of a new document and in one showing
    // the date the changed documents have.
    std::size_t overBlank = 0;
    std::size_t overDate = 0;
    {
        TDateField probe;
        probe.AllowBlank();
        overBlank = DateStartingSelections(&probe).size();
        probe.setDate(QDate(2025, 1, 31));
        overDate = DateStartingSelections(&probe).size();
    }
    struct TCase {
        QString Name;
        bool New;
        QString Typed;
        std::size_t Way;
        QString Stored;
        QString WayName;
    };
    std::vector<TCase> cases;
    for (const auto& [typed, date] : TypedDates()) {
        const QString stored = date.toString(QStringLiteral("d/M/yyyy"));
        for (std::size_t w = 0; w < overBlank; ++w) {
            cases.push_back({QStringLiteral("Nieuw %1").arg(cases.size()), true, typed, w, stored, {}});
        }
        for (std::size_t w = 0; w < overDate; ++w) {
            cases.push_back({QStringLiteral("Wijziging %1").arg(cases.size()), false, typed, w, stored, {}});
        }
    }
    const QString dated = QStringLiteral("31/1/2025");
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    const QString year = QString::number(form->ActiveBoekjaar()->BoekjaarID());
    const auto line = [&](const QString& AName, const QString& ADate) {
        return QStringList{year, AName, ADate, pdf}.join(QLatin1Char('|'));
    };
    // The documents to be changed, and those that Delete and Escape meet, all dated.
    QString written;
    for (const TCase& c : cases) {
        if (!c.New) {
            written += line(c.Name, dated) + QStringLiteral("\r\n");
        }
    }
    for (const char* name : {"Zonder datum", "Escape heel", "Escape half"}) {
        written += line(QLatin1String(name), dated) + QStringLiteral("\r\n");
    }
    {
        QFile file(links);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written.toUtf8());
    }
    auto* meetings = Open<TFormVerslagenAV>(*form, "Verslagen1Click");
    ASSERT_NE(meetings, nullptr);
    ASSERT_EQ(meetings->CurrentYearID(), year);
    const auto choose = [&](const QString& AName) {
        for (int row = 1; row < meetings->StringGrid2->RowCount(); ++row) {
            if (meetings->StringGrid2->Cells(0, row) == AName) {
                meetings->StringGrid2->SetRow(row);
                SettleHere();
                return true;
            }
        }
        return false;
    };
    // The dialog of a new document (AName empty) or of the document AName, answered by AStep.
    const auto answer = [&](const QString& AName, const std::function<void(TFormAV*)>& AStep) {
        if (!AName.isEmpty()) {
            ASSERT_TRUE(choose(AName)) << AName.toStdString();
        }
        AnswerModal<TFormAV>([&] { ClickButton(AName.isEmpty() ? meetings->btnAdd : meetings->btnEdit); },
                             [&](TFormAV* D) {
                                 EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                                 AStep(D);
                             });
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        answer(c.New ? QString() : c.Name, [&](TFormAV* D) {
            EXPECT_EQ(D->edDatum->IsBlank(), c.New);
            if (c.New) {
                D->ComboBox1->setCurrentText(c.Name);
            }
            const auto ways = DateStartingSelections(D->edDatum);
            ASSERT_EQ(ways.size(), c.New ? overBlank : overDate);
            c.WayName = ways[c.Way].first;
            ways[c.Way].second(D->edDatum);
            QTest::keyClicks(QApplication::focusWidget(), c.Typed);
            QTest::mouseClick(D->BitBtnBekrachtigen, Qt::LeftButton);
        });
    }
    answer(QString(), [&](TFormAV* D) {
        D->ComboBox1->setCurrentText(QStringLiteral("Nieuw zonder datum"));
        QTest::mouseClick(D->BitBtnBekrachtigen, Qt::LeftButton);
    });
    answer(QStringLiteral("Zonder datum"), [&](TFormAV* D) {
        EXPECT_EQ(D->edDatum->text(), dated);
        QTest::mouseClick(D->edDatum->findChild<QLineEdit*>(), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_TRUE(D->edDatum->IsBlank());
        QTest::mouseClick(D->BitBtnBekrachtigen, Qt::LeftButton);
    });
    const int count = meetings->DocList().Count();
    for (const auto& [name, typed, escapes] :
         {std::tuple{"Escape heel", "20062025", 1}, std::tuple{"Escape half", "20/0", 2},
          std::tuple{"", "20062025", 1}}) {
        SCOPED_TRACE(name);
        answer(QLatin1String(name), [&](TFormAV* D) {
            D->edDatum->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(QApplication::focusWidget(), QLatin1String(typed));
            for (int i = 0; i < escapes; ++i) {
                EXPECT_TRUE(D->isVisible());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                SettleHere();
            }
            EXPECT_FALSE(D->isVisible());
        });
    }
    EXPECT_EQ(meetings->DocList().Count(), count);
    SaveAndClose(std::move(form));

    form = Start();
    Messages.Clear();
    meetings = Open<TFormVerslagenAV>(*form, "Verslagen1Click");
    ASSERT_NE(meetings, nullptr);
    QFile file(links);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList stored = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    // The reopened form shows what it read back.
    QMap<QString, QString> shown;
    for (int row = 1; row < meetings->StringGrid2->RowCount(); ++row) {
        shown.insert(meetings->StringGrid2->Cells(0, row), meetings->StringGrid2->Cells(1, row));
    }
    QStringList faults;
    for (const TCase& c : cases) {
        if (!stored.contains(line(c.Name, c.Stored)) || shown.value(c.Name) != c.Stored) {
            faults << QStringLiteral("%1 typed over %2 into a %3 document (%4)")
                          .arg(c.Typed, c.WayName, c.New ? QStringLiteral("new") : QStringLiteral("dated"),
                               c.Name);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " of " << cases.size() << " not stored as typed:\n"
                                  << faults.mid(0, 10).join('\n').toStdString();
    for (const QString& expected :
         {line(QStringLiteral("Nieuw zonder datum"), QStringLiteral("0/0/0000")),
          line(QStringLiteral("Zonder datum"), QString()), line(QStringLiteral("Escape heel"), dated),
          line(QStringLiteral("Escape half"), dated)}) {
        EXPECT_TRUE(stored.contains(expected)) << expected.toStdString();
    }
    EXPECT_EQ(stored.size(), int(cases.size()) + 4 + 1) << "every document once, and the last line ended";
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
