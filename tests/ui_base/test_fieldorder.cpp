#include "DateTyping.h"
#include "GTestQt.h"
#include "TestApp.h"
#include "Unit_DateField.h"
#include "Unit_DateTime.h"
#include "Unit_FieldOrder.h"
#include "Unit_MessageService.h"
#include "Unit_TypedDate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

// Lines are found by the overlap of the centres, not by equal tops: a button a few
// pixels taller than the field beside it stands on the field's line, a tall list beside
// a column of fields is a line of its own (even where a field stands at its middle), and
// the lines go down by their tops, left to right where two tops are equal.
TEST(FieldOrder, RectanglesAreReadLineByLineTopToBottomAndLeftToRight) {
    const struct {
        const char* Layout;
        std::vector<QRect> Rects;
        std::vector<int> Order;
    } cases[] = {
        {"one line made right to left", {{300, 10, 80, 24}, {200, 10, 80, 24}, {100, 10, 80, 24}}, {2, 1, 0}},
        {"a column made bottom up", {{10, 90, 80, 24}, {10, 50, 80, 24}, {10, 10, 80, 24}}, {2, 1, 0}},
        {"a taller button on the field's line",
         {{120, 6, 30, 32}, {10, 10, 100, 24}, {10, 50, 100, 24}},
         {1, 0, 2}},
        {"a tall list beside a column", {{200, 10, 80, 24}, {10, 8, 150, 200}, {200, 50, 80, 24}}, {1, 0, 2}},
        {"a tall list with a field beside its middle",
         {{280, 226, 460, 22}, {10, 11, 150, 459}, {280, 101, 300, 22}, {180, 75, 560, 20}},
         {1, 3, 2, 0}},
        {"a tall grid whose top is a button's", {{705, 202, 80, 22}, {11, 202, 688, 334}}, {1, 0}},
        {"two lines whose fields are a few pixels apart",
         {{10, 52, 80, 24}, {100, 48, 80, 24}, {100, 10, 80, 24}, {10, 12, 80, 24}},
         {3, 2, 0, 1}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Layout);
        EXPECT_EQ(ScreenOrder(c.Rects), c.Order);
    }
}

namespace {
// A small form whose fields are made in another order than they stand: two lines of a
// field and its "…" and "+" buttons, a read-only field that names what the first one
// holds, a text box, a field shown only later, a check box, and the buttons at the bottom.
//   Eerste [      ] … +   Naam [read-only]
//   Bedrag [      ]       BTW  [      ]
//   Later  [      ]   (hidden at first)
//   Info   [                           ]
//   [x] Periode                 [OK] [Cancel]
class TScrambledForm : public QDialog {
public:
    TScrambledForm() {
        auto* grid = new QGridLayout(this);
        Cancel = Named<QPushButton>("Cancel");
        Ok = Named<QPushButton>("OK");
        Periode = Named<QCheckBox>("Periode");
        Info = Named<QPlainTextEdit>("Info");
        Later = Named<QLineEdit>("Later");
        Btw = Named<QLineEdit>("BTW");
        Bedrag = Named<QLineEdit>("Bedrag");
        Naam = Named<QLineEdit>("Naam");
        Naam->setReadOnly(true);
        Plus = Named<QToolButton>("Plus");
        Dots = Named<QPushButton>("Dots");
        MarkSpeedButton(Dots);
        Eerste = Named<QComboBox>("Eerste");
        Eerste->setEditable(true);
        grid->addWidget(Eerste, 0, 0);
        grid->addWidget(Dots, 0, 1);
        grid->addWidget(Plus, 0, 2);
        grid->addWidget(Naam, 0, 3);
        grid->addWidget(Bedrag, 1, 0);
        grid->addWidget(Btw, 1, 3);
        grid->addWidget(Later, 2, 0);
        grid->addWidget(Info, 3, 0, 1, 4);
        grid->addWidget(Periode, 4, 0);
        grid->addWidget(Ok, 4, 2);
        grid->addWidget(Cancel, 4, 3);
        Later->hide();
    }
    template <class T> T* Named(const char* AName) {
        auto* w = new T(this);
        w->setObjectName(QLatin1String(AName));
        return w;
    }
    QComboBox* Eerste;
    QPushButton* Dots;
    QToolButton* Plus;
    QLineEdit* Naam;
    QLineEdit* Bedrag;
    QLineEdit* Btw;
    QLineEdit* Later;
    QPlainTextEdit* Info;
    QCheckBox* Periode;
    QPushButton* Ok;
    QPushButton* Cancel;
};

QString FocusName() {
    QWidget* w = QApplication::focusWidget();
    while (w && w->objectName().isEmpty()) {
        w = w->parentWidget();
    }
    return w ? w->objectName() : QStringLiteral("(none)");
}

// The fields visited by ACount presses of AKey from the focus where it is.
QStringList Walk(int ACount, Qt::Key AKey) {
    QStringList seen;
    for (int i = 0; i < ACount; ++i) {
        QTest::keyClick(QApplication::focusWidget(), AKey,
                        AKey == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        seen << FocusName();
    }
    return seen;
}
} // namespace

TEST(FieldOrder, TabWalksTheFieldsAsTheyStandAndPassesSpeedButtonsAndReadOnlyFieldsBy) {
    TestApp();
    TScrambledForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Eerste->setFocus();
    const QStringList forward{"Bedrag", "BTW", "Info", "Periode", "OK", "Cancel", "Eerste"};
    EXPECT_EQ(Walk(7, Qt::Key_Tab), forward);
    QStringList back{"Cancel", "OK", "Periode", "Info", "BTW", "Bedrag", "Eerste"};
    EXPECT_EQ(Walk(7, Qt::Key_Backtab), back);
    // The text box keeps no tab: Tab left it.
    EXPECT_EQ(form.Info->toPlainText(), QString());

    // A field shown later takes its place on screen; a field that takes input again is a
    // stop again, and one that only shows is passed over once more.
    form.Later->show();
    form.Naam->setReadOnly(false);
    form.Btw->setReadOnly(true);
    QApplication::processEvents();
    form.Eerste->setFocus();
    EXPECT_EQ(Walk(7, Qt::Key_Tab),
              (QStringList{"Naam", "Bedrag", "Later", "Info", "Periode", "OK", "Cancel"}));
    form.Btw->setReadOnly(false);
    form.Bedrag->setFocus();
    EXPECT_EQ(Walk(2, Qt::Key_Tab), (QStringList{"BTW", "Later"}));
    // The mouse still reaches every button.
    EXPECT_EQ(form.Dots->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(form.Plus->focusPolicy(), Qt::NoFocus);
}

// Typed text against what it stands for, with the date the field showed before for the
// parts left out; the refusals leave no date.
TEST(TypedDate, ADateIsReadAsTypedWithTheShownDateForThePartsLeftOut) {
    const QDate shown(2024, 11, 30);
    const struct {
        const char* Typed;
        QDate Date;
    } cases[] = {
        {"20/06/2025", QDate(2025, 6, 20)},
        {"3/2/2025", QDate(2025, 2, 3)},
        {"03/02/2025", QDate(2025, 2, 3)},
        {"20062025", QDate(2025, 6, 20)},
        {"200625", QDate(2025, 6, 20)},
        {"3/2/25", QDate(2025, 2, 3)},
        {"3/2", QDate(2024, 2, 3)},
        {"3/2/", QDate(2024, 2, 3)},
        {"7", QDate(2024, 11, 7)},
        {"0702", QDate(2024, 2, 7)},
        {" 1/1/2026 ", QDate(2026, 1, 1)},
        {"29/2/2024", QDate(2024, 2, 29)},
        {"29/2/2025", QDate()},
        {"31", QDate()},
        {"31/4/2025", QDate()},
        {"1/13/2025", QDate()},
        {"0/1/2025", QDate()},
        {"123/1/2025", QDate()},
        {"1/1/202", QDate()},
        {"1/1/2025/1", QDate()},
        {"2006202", QDate()},
        {"", QDate()},
        {"/", QDate()},
        {"a/1/2025", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        const std::optional<QDate> date = DateAsTyped(QString::fromLatin1(c.Typed), shown);
        EXPECT_EQ(date.value_or(QDate()), c.Date);
    }
    for (const char* whole : {"20/06/2025", "3/2/2025", "20062025"}) {
        EXPECT_TRUE(DateTypedWhole(QString::fromLatin1(whole))) << whole;
    }
    for (const char* part : {"20/06/202", "3/2", "2006202", "3/2/25"}) {
        EXPECT_FALSE(DateTypedWhole(QString::fromLatin1(part))) << part;
    }
}

namespace {
// A date field between two other fields, as it stands in a dialog.
struct TDateForm : QDialog {
    TDateForm() {
        auto* grid = new QGridLayout(this);
        Before = new QLineEdit(this);
        Date = new TDateField(this);
        Date->setObjectName(QStringLiteral("Date"));
        After = new QLineEdit(this);
        grid->addWidget(Before, 0, 0);
        grid->addWidget(Date, 1, 0);
        grid->addWidget(After, 2, 0);
    }
    QLineEdit* Before;
    TDateField* Date;
    QLineEdit* After;
};
} // namespace

TEST(DateField, EveryDateIsTakenAsTypedFromEveryStartingSelection) {
    TestApp();
    TDateForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QStringList faults = DateTypingFaults(form.Date);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, first:\n"
                                  << faults.mid(0, 10).join('\n').toStdString();
}

// What is not a date leaves the date alone: letters never land, Escape takes the typing
// back, a text that is no date is refused at Tab; Enter takes what was typed.
TEST(DateField, WhatIsNoDateLeavesTheDateAsItWas) {
    TestApp();
    TDateForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QDate before(2025, 3, 15);
    const struct {
        const char* Typed;
        Qt::Key End;
        QDate Date;
    } cases[] = {
        {"abc", Qt::Key_Tab, before},
        {"31/2/2025", Qt::Key_Tab, before},
        {"20/06", Qt::Key_Escape, before},
        {"1/13", Qt::Key_Tab, before},
        {"20/06", Qt::Key_Tab, QDate(2025, 6, 20)},
        {"4/5/2026", Qt::Key_Enter, QDate(2026, 5, 4)},
        {"x20y/0z6/2025", Qt::Key_Tab, QDate(2025, 6, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        form.Date->setDate(before);
        form.Date->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form.Date, QString::fromLatin1(c.Typed));
        QTest::keyClick(form.Date, c.End);
        EXPECT_EQ(form.Date->date(), c.Date);
        EXPECT_FALSE(form.Date->Typing());
    }
    // Backspace takes back the last digit typed.
    form.Date->setDate(before);
    form.Date->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form.Date, QStringLiteral("21"));
    QTest::keyClick(form.Date, Qt::Key_Backspace);
    QTest::keyClicks(form.Date, QStringLiteral("2/7/2025"));
    EXPECT_EQ(form.Date->date(), QDate(2025, 7, 22));
}

// A dialog's date field beside its label, and the button Enter presses.
struct TLabelledDateForm : QDialog {
    TLabelledDateForm() {
        auto* grid = new QGridLayout(this);
        grid->addWidget(new QLabel(QStringLiteral("Valutadatum:"), this), 0, 0);
        Date = new TDateField(this);
        grid->addWidget(Date, 0, 1);
        After = new QLineEdit(this);
        grid->addWidget(After, 1, 1);
        Ok = new QPushButton(QStringLiteral("OK"), this);
        Ok->setDefault(true);
        grid->addWidget(Ok, 2, 1);
        connect(Ok, &QPushButton::clicked, this, [this] { ++Confirmed; });
    }
    TDateField* Date;
    QLineEdit* After;
    QPushButton* Ok;
    int Confirmed = 0;
};

// A text that is no date is refused in a message naming the field by its label, the field
// shows again the date it holds, and the key or the click that ended the typing does nothing
// else: Enter presses no default button, a click presses no button, Tab stays in the field.
TEST(DateField, ATextThatIsNoDateIsRefusedByNameAndEndsNothingElse) {
    TestApp();
    TScriptedMessageService script;
    TLabelledDateForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const QDate held(2025, 11, 15);
    for (const char* typed : {"31/4/2025", "29/2/2025", "32/1", "0/3/2025", "1/13/2025", "31/4"}) {
        for (const char* end : {"Enter", "click", "Tab"}) {
            SCOPED_TRACE(std::string(typed) + " " + end);
            form.Date->setDate(held);
            const QString shown = form.Date->text();
            QTest::mouseClick(form.Date->findChild<QLineEdit*>(), Qt::LeftButton);
            ASSERT_TRUE(form.Date->hasFocus());
            QTest::keyClicks(form.Date, QLatin1String(typed));
            script.Clear();
            if (end == std::string("Enter")) {
                QTest::keyClick(form.Date, Qt::Key_Return);
            } else if (end == std::string("click")) {
                QTest::mouseClick(form.Ok, Qt::LeftButton);
            } else {
                QTest::keyClick(form.Date, Qt::Key_Tab);
            }
            QApplication::processEvents();
            ASSERT_EQ(script.Requests().size(), 1);
            EXPECT_EQ(script.Requests()[0].Text,
                      QStringLiteral("Valutadatum: \"%1\" is geen geldige datum.\rValutadatum blijft %2.")
                          .arg(QLatin1String(typed), shown));
            EXPECT_EQ(form.Date->text(), shown);
            EXPECT_EQ(form.Date->date(), held);
            EXPECT_FALSE(form.Date->Typing());
            EXPECT_EQ(form.Confirmed, 0);
            EXPECT_TRUE(form.Date->hasFocus());
        }
    }
    // Then the date shown is the one confirmed.
    script.Clear();
    QTest::keyClick(form.Date, Qt::Key_Return);
    EXPECT_EQ(form.Confirmed, 1);
    EXPECT_TRUE(script.Requests().isEmpty());
}

// A field that may hold no date (a meeting's document): blank is what Delete, Backspace and
// typing taken back to nothing leave, and what an empty text sets; blank, it shows a space
// also after typing taken back with Escape, and a date typed into it takes the parts left
// out from today. Dates are typed into it as into any other.
TEST(DateField, AFieldThatMayBeBlankIsBlankedByEraseAndTakesTypedDatesFromToday) {
    TestApp();
    TDateForm form;
    form.Date->AllowBlank();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.Date->IsBlank());
    const QDate dated(2025, 3, 15);
    const QDate today = ToQDate(Today());
    // What is typed and pressed after it, from a blank field or from dated; an invalid
    // date is a blank, shown as a space.
    const struct {
        bool Blank;
        const char* Typed;
        std::vector<Qt::Key> Keys;
        QDate Date;
    } keyed[] = {
        {false, "", {Qt::Key_Delete}, {}},
        {false, "", {Qt::Key_Backspace}, {}},
        {false, "21", {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Tab}, {}},
        {false, "2/7", {Qt::Key_Delete, Qt::Key_Tab}, {}},
        {true, "20/0", {Qt::Key_Escape}, {}},
        {true, "3/2", {Qt::Key_Tab}, QDate(today.year(), 2, 3)},
        {true, "20", {Qt::Key_Tab}, QDate(today.year(), today.month(), 20)},
    };
    // A text set from outside, as a date kept as text is shown.
    const struct {
        bool Blank;
        const char* Text;
        QDate Date;
    } texts[] = {
        {false, "", {}},
        {true, " 12/9/2025 ", QDate(2025, 9, 12)},
        {true, "31/2/2025", {}},
        {false, "31/2/2025", dated},
    };
    const auto check = [&](const QDate& ADate) {
        QApplication::processEvents();
        EXPECT_EQ(form.Date->IsBlank(), !ADate.isValid());
        if (ADate.isValid()) {
            EXPECT_EQ(form.Date->date(), ADate);
        } else {
            EXPECT_EQ(form.Date->text(), QStringLiteral(" "));
        }
        EXPECT_FALSE(form.Date->Typing());
    };
    const auto start = [&](bool ABlank) {
        if (ABlank) {
            form.Date->SetBlank();
        } else {
            form.Date->setDate(dated);
        }
        form.Date->setFocus(Qt::TabFocusReason);
    };
    for (const auto& c : keyed) {
        SCOPED_TRACE(
            QStringLiteral("%1 typed from %2").arg(c.Typed, c.Blank ? "blank" : "a date").toStdString());
        start(c.Blank);
        QTest::keyClicks(form.Date, QLatin1String(c.Typed));
        for (const Qt::Key key : c.Keys) {
            QTest::keyClick(form.Date, key);
        }
        check(c.Date);
    }
    for (const auto& c : texts) {
        SCOPED_TRACE(
            QStringLiteral("\"%1\" set from %2").arg(c.Text, c.Blank ? "blank" : "a date").toStdString());
        start(c.Blank);
        form.Date->setText(QLatin1String(c.Text));
        check(c.Date);
    }
    start(false);
    form.Date->clear();
    check({});
    const QStringList faults = DateTypingFaults(form.Date);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, first:\n"
                                  << faults.mid(0, 10).join('\n').toStdString();

    // A field that may not be blank keeps its date.
    TDateForm plain;
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    plain.Date->setDate(dated);
    plain.Date->setText(QString());
    plain.Date->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plain.Date, Qt::Key_Delete);
    QTest::keyClick(plain.Date, Qt::Key_Tab);
    EXPECT_FALSE(plain.Date->IsBlank());
    EXPECT_EQ(plain.Date->date(), dated);
}

// Escape in a date field ends what it does there first (the typing taken back, an owner's
// date blanked); once there is nothing left to end, the next Escape cancels the dialog.
TEST(DateField, EscapeCancelsTheDialogOnceTheFieldHasNothingToEnd) {
    TestApp();
    const struct {
        TDateField::TEscape Escape;
        bool Dated;
        const char* Typed;
        int Escapes;
    } cases[] = {
        {TDateField::TEscape::TakesTypingBack, true, "", 1},
        {TDateField::TEscape::TakesTypingBack, true, "20/0", 2},
        {TDateField::TEscape::Blanks, true, "", 2},
        {TDateField::TEscape::Blanks, true, "20/0", 2},
        {TDateField::TEscape::Blanks, false, "", 1},
        {TDateField::TEscape::Blanks, false, "20/0", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 after \"%2\" from %3")
                         .arg(c.Escape == TDateField::TEscape::Blanks ? "blanks" : "takes back", c.Typed,
                              c.Dated ? "a date" : "blank")
                         .toStdString());
        TDateForm form;
        form.Date->AllowBlank(c.Escape);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.Date->SetDatum(c.Dated ? FromQDate(QDate(2025, 3, 15)) : 0);
        form.Date->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form.Date, QLatin1String(c.Typed));
        int escapes = 0;
        while (form.isVisible() && escapes < 4) {
            QTest::keyClick(form.Date, Qt::Key_Escape);
            ++escapes;
        }
        EXPECT_EQ(escapes, c.Escapes);
        EXPECT_EQ(form.result(), QDialog::Rejected);
    }
}

// What a field that may be blank does on Escape is its option: by default Escape takes the
// typing back and leaves a date shown alone; with TEscape::Blanks (an owner's dates) it
// blanks the field, also halfway through a date. A day kept as a number shows without
// telling it as a change, 0 as blank; a text typed that is no date is told, once, and the
// date stays.
TEST(DateField, EscapeBlanksOnlyAFieldThatAsksForItAndAKeptDayIsNoChange) {
    TestApp();
    const QDate dated(2025, 3, 15);
    const struct {
        TDateField::TEscape Escape;
        bool Dated;
        const char* Typed;
        bool Blank;
    } cases[] = {
        {TDateField::TEscape::TakesTypingBack, true, "", false},
        {TDateField::TEscape::TakesTypingBack, true, "20/0", false},
        {TDateField::TEscape::TakesTypingBack, false, "20/0", true},
        {TDateField::TEscape::Blanks, true, "", true},
        {TDateField::TEscape::Blanks, true, "20/0", true},
        {TDateField::TEscape::Blanks, false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("Escape %1 after \"%2\" from %3")
                         .arg(c.Escape == TDateField::TEscape::Blanks ? "blanks" : "takes back", c.Typed,
                              c.Dated ? "a date" : "blank")
                         .toStdString());
        TDateForm form;
        form.Date->AllowBlank(c.Escape);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.Date->SetDatum(c.Dated ? FromQDate(dated) : 0);
        form.Date->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form.Date, QLatin1String(c.Typed));
        QTest::keyClick(form.Date, Qt::Key_Escape);
        EXPECT_EQ(form.Date->IsBlank(), c.Blank);
        EXPECT_EQ(form.Date->Datum(), c.Blank ? 0 : FromQDate(dated));
        EXPECT_FALSE(form.Date->Typing());
    }

    TDateForm form;
    form.Date->AllowBlank();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    int changes = 0;
    QStringList refused;
    QObject::connect(form.Date, &QDateEdit::dateChanged, [&] { ++changes; });
    QObject::connect(form.Date, &TDateField::TypedNoDate, [&](const QString& ATyped) { refused << ATyped; });
    form.Date->SetDatum(FromQDate(dated));
    EXPECT_EQ(form.Date->date(), dated);
    form.Date->SetDatum(0);
    EXPECT_TRUE(form.Date->IsBlank());
    EXPECT_EQ(form.Date->Datum(), 0);
    EXPECT_EQ(changes, 0);
    form.Date->SetDatum(FromQDate(dated));
    for (const char* typed : {"31/2/2025", "31022025", "4/5/2026"}) {
        form.Date->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form.Date, QLatin1String(typed));
        form.Date->TakeTyped();
        QTest::keyClick(form.Date, Qt::Key_Tab);
    }
    EXPECT_EQ(refused, (QStringList{QStringLiteral("31/2/2025"), QStringLiteral("31022025")}));
    EXPECT_EQ(form.Date->date(), QDate(2026, 5, 4));
    EXPECT_EQ(changes, 1);
}

// A button box hands its focus on to its default button; once the buttons stand in their
// screen place, Tab from the last button must still go round to the first field instead of
// back to the default button.
TEST(FieldOrder, TabLeavesAButtonBoxFromItsLastButton) {
    TestApp();
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(&form);
    first->setObjectName(QStringLiteral("First"));
    auto* group = new QGroupBox(QStringLiteral("Groep"), &form);
    auto* inGroup = new QVBoxLayout(group);
    auto* second = new QLineEdit(group);
    second->setObjectName(QStringLiteral("Second"));
    auto* unused = new QLineEdit(group);
    unused->setEnabled(false);
    inGroup->addWidget(second);
    inGroup->addWidget(unused);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Cancel"));
    layout->addWidget(first);
    layout->addWidget(group);
    layout->addWidget(buttons);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    first->setFocus();
    EXPECT_EQ(Walk(8, Qt::Key_Tab),
              QStringList({"Second", "OK", "Cancel", "First", "Second", "OK", "Cancel", "First"}));
    EXPECT_EQ(Walk(4, Qt::Key_Backtab), QStringList({"Cancel", "OK", "Second", "First"}));
}

// A form's fields on a page that scrolls: Tab goes from field to field into and out of the
// page and never stops on the scroll area around it, into which nothing is typed; a scroll
// area around no field (a picture) keeps its stop, for the arrow keys to scroll it.
TEST(FieldOrder, TabPassesAScrollAreaAroundFieldsAndGoesToTheFields) {
    TestApp();
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(&form);
    first->setObjectName(QStringLiteral("First"));
    auto* scroll = new QScrollArea(&form);
    scroll->setObjectName(QStringLiteral("Scroll"));
    auto* page = new QWidget();
    auto* onPage = new QVBoxLayout(page);
    for (const char* name : {"Second", "Third"}) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(name));
        onPage->addWidget(edit);
    }
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    auto* picture = new QScrollArea(&form);
    picture->setObjectName(QStringLiteral("Picture"));
    picture->setWidget(new QLabel(QStringLiteral("Plan van de kavels")));
    auto* ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setObjectName(QStringLiteral("OK"));
    layout->addWidget(first);
    layout->addWidget(scroll);
    layout->addWidget(picture);
    layout->addWidget(ok);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    first->setFocus();
    EXPECT_EQ(Walk(5, Qt::Key_Tab), QStringList({"Second", "Third", "Picture", "OK", "First"}));
    EXPECT_EQ(Walk(5, Qt::Key_Backtab), QStringList({"OK", "Picture", "Third", "Second", "First"}));
}
