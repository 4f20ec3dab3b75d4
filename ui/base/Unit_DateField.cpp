#include "Unit_DateField.h"

#include "Unit_AppLocale.h"
#include "Unit_DateTime.h"
#include "Unit_TypedDate.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
// The locale's short date ("d/m/yyyy") in the field's notation, where M is the month.
QString DateFieldFormat() {
    QString format = AppLocale().ShortDateFormat;
    return format.replace(QLatin1Char('m'), QLatin1Char('M'));
}
} // namespace

TDateField::TDateField(QWidget* AParent) : QDateEdit(AParent) {
    setDisplayFormat(DateFieldFormat());
    setCalendarPopup(true);
    // A date set from outside (a button, the calendar, the form) ends what was typed.
    connect(this, &QDateEdit::dateChanged, this, [this] { FTyping = false; });
}

void TDateField::AllowBlank() {
    FBlankAllowed = true;
    // The lowest date is day 0, the program's own "no date".
    setMinimumDate(QDate(1899, 12, 30));
    setSpecialValueText(QStringLiteral(" "));
    SetBlank();
}

bool TDateField::IsBlank() const {
    return !specialValueText().isEmpty() && date() == minimumDate();
}

void TDateField::SetBlank() {
    setDate(minimumDate());
    StopTyping();
}

void TDateField::setText(const QString& AText) {
    StopTyping();
    const QString text = AText.trimmed();
    if (text.isEmpty()) {
        if (FBlankAllowed) {
            SetBlank();
        }
        return;
    }
    const std::optional<QDate> date = DateAsTyped(text, ShownDate());
    if (date && *date >= minimumDate() && *date <= maximumDate()) {
        setDate(*date);
    }
}

void TDateField::clear() {
    if (FBlankAllowed) {
        SetBlank();
        return;
    }
    QDateEdit::clear();
}

QDate TDateField::ShownDate() const {
    return IsBlank() ? ToQDate(Today()) : date();
}

bool TDateField::focusNextPrevChild(bool ANext) {
    // Past the sections: the focus goes to the window's next or previous field.
    return QWidget::focusNextPrevChild(ANext);
}

void TDateField::ShowTyped() {
    // Past the edit's own reading of its text, which would take "20/0" for a day and month.
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(FTyped);
    lineEdit()->setCursorPosition(static_cast<int>(FTyped.size()));
}

void TDateField::StopTyping() {
    FTyping = false;
    FTyped.clear();
    const QSignalBlocker block(lineEdit());
    lineEdit()->setText(IsBlank() ? specialValueText() : textFromDateTime(dateTime()));
}

void TDateField::TakeTyped() {
    if (!FTyping) {
        return;
    }
    if (FBlankAllowed && FTyped.trimmed().isEmpty()) {
        // Typing taken back to nothing leaves no date, as the field then shows.
        SetBlank();
        return;
    }
    const std::optional<QDate> typed = DateAsTyped(FTyped, ShownDate());
    StopTyping();
    if (typed && *typed >= minimumDate() && *typed <= maximumDate()) {
        setDate(*typed);
    }
}

void TDateField::keyPressEvent(QKeyEvent* AEvent) {
    const QString text = AEvent->text();
    const bool plain = !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool typed = plain && !text.isEmpty() && text.at(0).isPrint();
    const QChar c = typed ? text.at(0) : QChar();
    if (typed && (c.isDigit() || c == QLatin1Char('/'))) {
        if (!FTyping) {
            if (FWhole && !lineEdit()->hasSelectedText()) {
                AEvent->accept();
                return;
            }
            FTyping = true;
            FTyped.clear();
        }
        FWhole = false;
        FTyped += c;
        ShowTyped();
        if (DateTypedWhole(FTyped)) {
            TakeTyped();
            FWhole = true;
        }
        AEvent->accept();
        return;
    }
    if (typed) {
        // Letters and other signs are the next field's, never the date's.
        AEvent->accept();
        return;
    }
    FWhole = false;
    const int key = AEvent->key();
    if (FBlankAllowed && (key == Qt::Key_Delete || (key == Qt::Key_Backspace && !FTyping))) {
        SetBlank();
        AEvent->accept();
        return;
    }
    if (FTyping && key == Qt::Key_Backspace) {
        FTyped.chop(1);
        ShowTyped();
        AEvent->accept();
        return;
    }
    if (FTyping && key == Qt::Key_Escape) {
        StopTyping();
        AEvent->accept();
        return;
    }
    TakeTyped();
    QDateEdit::keyPressEvent(AEvent);
}

void TDateField::focusOutEvent(QFocusEvent* AEvent) {
    TakeTyped();
    FWhole = false;
    QDateEdit::focusOutEvent(AEvent);
}

void TDateField::mousePressEvent(QMouseEvent* AEvent) {
    TakeTyped();
    FWhole = false;
    QDateEdit::mousePressEvent(AEvent);
}
