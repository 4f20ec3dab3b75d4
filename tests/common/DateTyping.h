#pragma once
// A date typed into a date field the way users type it, from every place the caret or the
// selection can stand when they start: what the field took is the date they typed.
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// The dates every date field is typed with, and the date each stands for.
inline const std::vector<std::pair<QString, QDate>>& TypedDates() {
    static const std::vector<std::pair<QString, QDate>> dates = {
        {QStringLiteral("20/06/2025"), QDate(2025, 6, 20)},
        {QStringLiteral("3/2/2025"), QDate(2025, 2, 3)},
        {QStringLiteral("03/02/2025"), QDate(2025, 2, 3)},
        {QStringLiteral("20062025"), QDate(2025, 6, 20)},
    };
    return dates;
}

// The ways a user leaves the caret or the selection in AField before typing: come in by
// Tab or Shift+Tab, a click on each character, a double-click on each, everything
// selected, and each of day, month and year selected.
inline std::vector<std::pair<QString, std::function<void(QDateEdit*)>>>
DateStartingSelections(QDateEdit* AField) {
    std::vector<std::pair<QString, std::function<void(QDateEdit*)>>> ways;
    ways.emplace_back(QStringLiteral("Tab"), [](QDateEdit* F) { F->setFocus(Qt::TabFocusReason); });
    ways.emplace_back(QStringLiteral("Shift+Tab"), [](QDateEdit* F) { F->setFocus(Qt::BacktabFocusReason); });
    const auto* line = AField->findChild<QLineEdit*>();
    for (int i = 0; line && i < line->text().size(); ++i) {
        for (const bool twice : {false, true}) {
            ways.emplace_back(
                QStringLiteral("%1 on character %2").arg(twice ? "double-click" : "click").arg(i),
                [i, twice](QDateEdit* F) {
                    auto* edit = F->findChild<QLineEdit*>();
                    F->setFocus(Qt::MouseFocusReason);
                    // The middle of character i: where a click turns from
                    // the caret before it to the caret after it.
                    const int y = edit->height() / 2;
                    int x = 0;
                    while (x < edit->width() && edit->cursorPositionAt(QPoint(x, y)) <= i) {
                        ++x;
                    }
                    const QPoint at(std::max(0, x - 1), y);
                    if (twice) {
                        QTest::mouseDClick(edit, Qt::LeftButton, {}, at);
                    } else {
                        QTest::mouseClick(edit, Qt::LeftButton, {}, at);
                    }
                });
        }
    }
    ways.emplace_back(QStringLiteral("all selected"), [](QDateEdit* F) {
        F->setFocus(Qt::OtherFocusReason);
        F->selectAll();
    });
    for (const auto& [name, section] :
         {std::pair{"day", QDateTimeEdit::DaySection}, std::pair{"month", QDateTimeEdit::MonthSection},
          std::pair{"year", QDateTimeEdit::YearSection}}) {
        ways.emplace_back(QStringLiteral("%1 selected").arg(QLatin1String(name)), [section](QDateEdit* F) {
            F->setFocus(Qt::OtherFocusReason);
            F->setSelectedSection(section);
        });
    }
    return ways;
}

// Every typed date over every starting selection of AField, from each of the dates AField
// showed before, then Tab: what went wrong, one line per case (empty when nothing did).
inline QStringList DateTypingFaults(QDateEdit* AField) {
    QStringList faults;
    const QList<QDate> shown = {QDate(2025, 1, 31), QDate(2025, 12, 17), QDate(2024, 6, 1)};
    for (const QDate& before : shown) {
        // The places to click are those of the date shown before, not of what the field held.
        AField->setDate(before);
        QApplication::processEvents();
        const auto ways = DateStartingSelections(AField);
        for (const auto& [typed, expected] : TypedDates()) {
            if (expected < AField->minimumDate() || expected > AField->maximumDate()) {
                continue; // a date the field may not hold at all
            }
            for (const auto& [way, start] : ways) {
                AField->setDate(before);
                QApplication::processEvents();
                start(AField);
                QTest::keyClicks(QApplication::focusWidget(), typed);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QApplication::processEvents();
                const QString where =
                    QStringLiteral("%1 typed after %2 over %3 in %4")
                        .arg(typed, before.toString(QStringLiteral("d/M/yyyy")), way, AField->objectName());
                if (AField->date() != expected) {
                    faults << where + QStringLiteral(": took ") +
                                  AField->date().toString(QStringLiteral("d/M/yyyy"));
                } else if (AField->hasFocus()) {
                    faults << where + QStringLiteral(": Tab did not leave the field");
                }
            }
        }
    }
    return faults;
}
