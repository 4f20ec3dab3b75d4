// A text that is no date, typed into a dialog's date field on the demo through the real main
// window: it is refused with a message that names the field, the field shows again the date it
// holds, and neither Enter nor a click on the confirming button books anything with it. The
// date then booked is the one the field showed, also in the workbooks after a reopen.
#include "FormSettled.h"
#include "Form_AV.h"
#include "Form_BankVerrichting.h"
#include "Form_Eigenaars.h"
#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Form_VerslagenAV.h"
#include "ModalWindow.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_DateField.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Leveranciers.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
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
    const QString pdf = folder + QStringLiteral("/Verslagen/AV 2025.pdf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pdf).absolutePath()));
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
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
    // AText typed over what AField holds, as a user selects it all first.
    const auto type = [](QWidget* AField, const QString& AText) {
        QTest::mouseClick(AField, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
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
        {"Factuur", QStringLiteral("Boekdatum"), QDate(2025, 3, 20),
         [&] { QTest::mouseClick(invoices->btnNieuw, Qt::LeftButton); },
         [](QWidget* D) {
             return static_cast<TDateField*>(static_cast<TForm_FactuurIngave*>(D)->cp_InvoerDatum);
         },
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
         [&](QWidget* W, const QString& AMark) {
             auto* D = static_cast<TFormAV*>(W);
             // A document of its own for each booking, as a meeting has.
             const QString own =
                 QFileInfo(pdf).absolutePath() + QLatin1Char('/') + AMark + QStringLiteral(".pdf");
             QFile file(own);
             if (file.open(QIODevice::WriteOnly)) {
                 file.write("%PDF-1.4\n");
             }
             type(D->edLink, own);
             D->ComboBox1->setCurrentText(AMark);
         },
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
            stored = stored || (line.contains(QLatin1Char('|') + b.Mark + QLatin1Char('|')) &&
                                line.contains(QLatin1Char('|') + held.toString(QStringLiteral("d/M/yyyy")) +
                                              QLatin1Char('|')));
        }
        if (!stored || b.Dialog->BookedOn(b.Mark) != held) {
            lost << QLatin1String(b.Dialog->Name) + QLatin1Char(' ') + b.Mark;
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.join('\n').toStdString();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// An owner's "Van" in the docked owners' form: each text that is no date, ended with Enter,
// Tab or a click on another owner's row, is refused by the field's name and leaves the date
// the field shows and holds; after Save All, a close and a reopen tbl_Eigenaars holds it.
TEST_F(RefusedDatesOnDemo, AnOwnersFromDateRefusesATextThatIsNoDate) {
    MakeDemo();
    const QDate held(2023, 11, 25);
    QString id;
    {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        auto* owners = Open<TFormEigenaars>(*form, "Eigenaars1Click");
        ASSERT_NE(owners, nullptr);
        TStringGrid* grid = owners->StringGrid;
        const int first = grid->FixedRows();
        const auto rowAt = [&](int ARow) { return GridCellAt(grid, 2, ARow); };
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowAt(first));
        ASSERT_TRUE(Settled(owners));
        id = grid->Cells(1, first).trimmed();
        TDateField* van = owners->DTP_Van;
        van->setDate(held);
        SettleNow();
        const QString shown = van->text();
        QStringList faults;
        for (const QString& typed : NoDates()) {
            for (const char* end : {"Enter", "Tab", "a click on another owner"}) {
                const QString where = typed + QStringLiteral(", ") + QLatin1String(end);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowAt(first));
                ASSERT_TRUE(Settled(owners));
                Messages.Clear();
                QTest::mouseClick(van->findChild<QLineEdit*>(), Qt::LeftButton);
                QTest::keyClicks(QApplication::focusWidget(), typed);
                if (end == std::string("Enter")) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                } else if (end == std::string("Tab")) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                } else {
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowAt(first + 1));
                }
                EXPECT_TRUE(Settled(owners));
                int refusals = 0;
                for (const TMessageRequest& r : Messages.Requests()) {
                    if (r.Text.startsWith(QStringLiteral("Van: \"") + typed +
                                          QStringLiteral("\" is geen geldige datum"))) {
                        ++refusals;
                    }
                }
                if (refusals != (Letters(typed) ? 0 : 1)) {
                    faults << where + QStringLiteral(": %1 refusals").arg(refusals);
                }
                // Letters never land: the click then goes to the other owner, as ever.
                const bool left = Letters(typed) && end == std::string("a click on another owner");
                if (!left && (van->text() != shown || van->date() != held)) {
                    faults << where + QStringLiteral(": shows %1, holds %2")
                                          .arg(van->text(), van->date().toString(Qt::ISODate));
                }
            }
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        Messages.Clear();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowAt(first + 1));
        ASSERT_TRUE(Settled(owners));
        EXPECT_EQ(ToQDate(form->Eigenaars().Owner(id)->EigenaarVan()), held);
        SaveAndClose(std::move(form));
    }
    bool stored = false;
    for (const QString& row : TableRowsWithPeer(MainData, QStringLiteral("tbl_Eigenaars"))) {
        if (row.section(QLatin1Char('|'), 0, 0) == id) {
            stored = row.contains(held.toString(Qt::ISODate));
            EXPECT_TRUE(stored) << row.toStdString();
        }
    }
    EXPECT_TRUE(stored) << id.toStdString();
    std::unique_ptr<TFormMain> form = Start();
    EXPECT_EQ(ToQDate(form->Eigenaars().Owner(id)->EigenaarVan()), held);
    Messages.Answer(mrNo);
    form->close();
}
