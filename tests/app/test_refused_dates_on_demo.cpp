// A text that is no date, typed into a dialog's date field on the demo through the real main
// window: it is refused with a message that names the field, the field shows again the date it
// holds, and neither Enter nor a click on the confirming button books anything with it. The
// date then booked is the one the field showed, also in the workbooks after a reopen.
#include "Form_AV.h"
#include "Form_BankVerrichting.h"
#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Form_VerslagenAV.h"
#include "ModalWindow.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_DateField.h"
#include "Unit_Facturen.h"
#include "Unit_Leveranciers.h"
#include "Unit_RekeningList.h"
#include "Unit_VerslagenAV.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <functional>
#include <optional>
#include <vector>

namespace {
void SettleNow() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// What a user types into a date field that is no date: a day past its month, the 29th of
// February of a common year, a day 32 of the month shown, a day 0, a month 13, and letters
// (which never land in a date field at all).
const std::vector<QString>& NoDates() {
    static const std::vector<QString> texts = {
        QStringLiteral("31/4/2025"), QStringLiteral("29/2/2025"), QStringLiteral("32/1"),
        QStringLiteral("0/3/2025"),  QStringLiteral("1/13/2025"), QStringLiteral("abc"),
    };
    return texts;
}

bool Letters(const QString& AText) {
    return !AText.front().isDigit();
}

// A dialog with a date field as the menus open it, with what a booking of it needs.
struct TDateDialog {
    const char* Name;
    QString FieldName;
    QDate Held;
    std::function<void()> Open;
    std::function<TDateField*(QWidget*)> Field;
    // The fields beside the date filled in as a user does, AMark telling the booking apart.
    std::function<void(QWidget*, const QString&)> Fill;
    std::function<QAbstractButton*(QWidget*)> Confirm;
    std::function<int()> Booked;
    // The date of the booking marked AMark in the registers, none when there is none.
    std::function<std::optional<QDate>(const QString&)> BookedOn;
};

enum class TConfirm { Enter, Click };
} // namespace

class RefusedDatesOnDemo : public ProgramOnDemo {};

// Over each dialog, each text that is no date and each way to confirm: the message, the text
// shown, the date held and what is booked, then the booking confirmed again, which takes the
// date shown. After Save All, a close and a reopen every booking holds that date on disk.
TEST_F(RefusedDatesOnDemo, ATextThatIsNoDateIsRefusedAndNoDialogBooksIt) {
    MakeDemo();
    const QString folder = Database + QStringLiteral("/VME Residentie Zonneweg");
    const QString links = folder + QStringLiteral("/DocLinks.txt");
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    const QString owner = form->Eigenaars().Eigenaar(0)->ID();
    QString supplier;
    for (int i = 0; i < form->Leveranciers().Count() && supplier.isEmpty(); ++i) {
        const QString sid = form->Leveranciers().Strings(i);
        if (!sid.startsWith(QLatin1Char('-')) && sid != QLatin1String("0")) {
            supplier = form->Leveranciers().Leverancier(i)->ShortRef().trimmed();
        }
    }
    ASSERT_FALSE(supplier.isEmpty());
    const auto menu = [&](const char* ACommand) {
        return [&form, ACommand] {
            QAction* action = form->MenuAction(QLatin1String(ACommand));
            ASSERT_TRUE(action && action->isEnabled()) << ACommand;
            action->trigger();
        };
    };
    const auto type = [](QWidget* AField, const QString& AText) {
        QTest::mouseClick(AField, Qt::LeftButton);
        QTest::keyClicks(QApplication::focusWidget(), AText);
    };
    TFormFacturen* invoices = nullptr;
    TFormVerslagenAV* meetings = nullptr;
    const std::vector<TDateDialog> dialogs = {
        {"Bank Verrichting", QStringLiteral("Datum"), QDate(2025, 11, 15), menu("mnu_BankVerrichtingClick"),
         [](QWidget* D) { return static_cast<TDateField*>(static_cast<TFormBankVerrichting*>(D)->dtpDatum); },
         [&](QWidget* W, const QString& AMark) {
             auto* D = static_cast<TFormBankVerrichting*>(W);
             type(D->edBedrag, QStringLiteral("12,34"));
             type(D->edReferentie, AMark);
             type(D->edID, owner);
             type(D->edMededeling, QStringLiteral("Datum geweigerd"));
         },
         [](QWidget* D) { return static_cast<TFormBankVerrichting*>(D)->btnBekrachtigen; },
         [&] { return form->ZichtRekening().Count(); },
         [&](const QString& AMark) -> std::optional<QDate> {
             for (int i = 0; i < form->ZichtRekening().Count(); ++i) {
                 if (form->ZichtRekening().Verrichting(i)->Referentie() == AMark) {
                     return ToQDate(form->ZichtRekening().Verrichting(i)->BoekDatum());
                 }
             }
             return std::nullopt;
         }},
        {"Factuur", QStringLiteral("Boekdatum"), QDate(2025, 3, 20), [&] { QTest::mouseClick(invoices->btnNieuw, Qt::LeftButton); },
         [](QWidget* D) { return static_cast<TDateField*>(static_cast<TForm_FactuurIngave*>(D)->cp_InvoerDatum); },
         [&](QWidget* W, const QString& AMark) {
             auto* D = static_cast<TForm_FactuurIngave*>(W);
             QTest::mouseClick(D->cb_Leverancier->lineEdit(), Qt::LeftButton);
             QTest::keyClicks(QApplication::focusWidget(), supplier);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             QTest::keyClicks(QApplication::focusWidget(), AMark);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             for (const char* typed : {"601100", "1234,56", "21"}) {
                 QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(typed));
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                 SettleNow();
             }
             QTest::mouseClick(D->spdBtn_Sum, Qt::LeftButton);
         },
         [](QWidget* D) { return static_cast<TForm_FactuurIngave*>(D)->BitBtnBekrachtigen; },
         [&] { return form->Facturen().Count(); },
         [&](const QString& AMark) -> std::optional<QDate> {
             for (int i = 0; i < form->Facturen().Count(); ++i) {
                 if (form->Facturen().Factuur(i)->Omschrijving() == AMark) {
                     return ToQDate(form->Facturen().Factuur(i)->InvoerDatum());
                 }
             }
             return std::nullopt;
         }},
        {"Ingave Document AV", QStringLiteral("Datum"), QDate(2025, 1, 31),
         [&] { QTest::mouseClick(meetings->btnAdd, Qt::LeftButton); },
         [](QWidget* D) { return static_cast<TFormAV*>(D)->edDatum; },
         [](QWidget* D, const QString& AMark) { static_cast<TFormAV*>(D)->ComboBox1->setCurrentText(AMark); },
         [](QWidget* D) { return static_cast<TFormAV*>(D)->BitBtnBekrachtigen; },
         [&] { return meetings->DocList().Count(); },
         [&](const QString& AMark) -> std::optional<QDate> {
             for (int i = 0; i < meetings->DocList().Count(); ++i) {
                 const TDocInfo* doc = meetings->DocList().Objects(i);
                 if (doc->Document() == AMark) {
                     return ToQDate(doc->DocDate());
                 }
             }
             return std::nullopt;
         }},
    };
    struct TBooking {
        const TDateDialog* Dialog;
        QString Mark;
    };
    std::vector<TBooking> bookings;
    QStringList faults;
    for (const TDateDialog& dialog : dialogs) {
        if (QLatin1String(dialog.Name) == QLatin1String("Factuur")) {
            invoices = Open<TFormFacturen>(*form, "mnu_FacturenClick");
            ASSERT_NE(invoices, nullptr);
        } else if (QLatin1String(dialog.Name) == QLatin1String("Ingave Document AV")) {
            meetings = Open<TFormVerslagenAV>(*form, "Verslagen1Click");
            ASSERT_NE(meetings, nullptr);
        }
        for (const QString& typed : NoDates()) {
            for (const TConfirm confirm : {TConfirm::Enter, TConfirm::Click}) {
                const QString mark = QStringLiteral("GEWEIGERD-%1").arg(bookings.size() + 1);
                const QString where = QStringLiteral("%1, \"%2\", %3")
                                          .arg(QLatin1String(dialog.Name), typed,
                                               confirm == TConfirm::Enter ? QStringLiteral("Enter")
                                                                          : QStringLiteral("a click"));
                SCOPED_TRACE(where.toStdString());
                const int before = dialog.Booked();
                bool came = false;
                AnswerModal<QWidget>(dialog.Open, [&](QWidget* D) {
                    came = true;
                    EXPECT_TRUE(QTest::qWaitForWindowActive(D));
                    dialog.Fill(D, mark);
                    TDateField* field = dialog.Field(D);
                    field->setDate(dialog.Held);
                    SettleNow();
                    const QString shown = field->text();
                    Messages.Clear();
                    // Questions a booking of this dialog asks are answered yes.
                    for (int i = 0; i < 3; ++i) {
                        Messages.Answer(mrYes);
                    }
                    QTest::mouseClick(field->findChild<QLineEdit*>(), Qt::LeftButton);
                    QTest::keyClicks(QApplication::focusWidget(), typed);
                    if (confirm == TConfirm::Enter) {
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    } else {
                        QTest::mouseClick(dialog.Confirm(D), Qt::LeftButton);
                    }
                    SettleNow();
                    int refusals = 0;
                    for (const TMessageRequest& r : Messages.Requests()) {
                        if (r.Text.contains(QStringLiteral("geen geldige datum"))) {
                            ++refusals;
                            if (!r.Text.startsWith(dialog.FieldName + QStringLiteral(": \"") + typed + '"')) {
                                faults << where + QStringLiteral(": the message ") + r.Text;
                            }
                        }
                    }
                    if (refusals != (Letters(typed) ? 0 : 1)) {
                        faults << where + QStringLiteral(": %1 refusals").arg(refusals);
                    }
                    if (field->text() != shown || field->date() != dialog.Held) {
                        faults << where + QStringLiteral(": shows %1, holds %2")
                                              .arg(field->text(), field->date().toString(Qt::ISODate));
                    }
                    if (!Letters(typed) && (!D->isVisible() || dialog.Booked() != before)) {
                        faults << where + QStringLiteral(": booked");
                    }
                    // Confirmed again, the dialog books the date it shows.
                    if (D->isVisible()) {
                        for (int i = 0; i < 3; ++i) {
                            Messages.Answer(mrYes);
                        }
                        QTest::mouseClick(dialog.Confirm(D), Qt::LeftButton);
                        SettleNow();
                    }
                    EXPECT_FALSE(D->isVisible());
                });
                EXPECT_TRUE(came);
                Messages.Clear();
                if (dialog.Booked() != before + 1) {
                    faults << where + QStringLiteral(": %1 bookings").arg(dialog.Booked() - before);
                } else if (dialog.BookedOn(mark) != dialog.Held) {
                    faults << where + QStringLiteral(": booked on ") +
                                  dialog.BookedOn(mark).value_or(QDate()).toString(Qt::ISODate);
                }
                bookings.push_back({&dialog, mark});
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    SaveAndClose(std::move(form));

    // On disk, as another reader sees the workbooks, and in the program reading them back.
    form = Start();
    Messages.Clear();
    meetings = Open<TFormVerslagenAV>(*form, "Verslagen1Click");
    ASSERT_NE(meetings, nullptr);
    QStringList rows = TableRowsWithPeer(YearFile(QStringLiteral("DB_RekeningOverzicht")),
                                         QStringLiteral("tbl_ZichtRekening"));
    rows << TableRowsWithPeer(MainData, QStringLiteral("tbl_Facturen"));
    QFile file(links);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    QStringList lost;
    for (const TBooking& b : bookings) {
        const QDate held = b.Dialog->Held;
        bool stored = false;
        for (const QString& row : rows) {
            stored = stored || (row.contains(b.Mark) && row.contains(held.toString(Qt::ISODate)));
        }
        for (const QString& line : lines) {
            stored = stored ||
                     (line.contains(QLatin1Char('|') + b.Mark + QLatin1Char('|')) &&
                      line.contains(QLatin1Char('|') + held.toString(QStringLiteral("d/M/yyyy")) + QLatin1Char('|')));
        }
        if (!stored || b.Dialog->BookedOn(b.Mark) != held) {
            lost << QLatin1String(b.Dialog->Name) + QLatin1Char(' ') + b.Mark;
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.join('\n').toStdString();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
