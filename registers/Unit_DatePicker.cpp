/*
 * Uses the minimum date, 30 December 1899, as the blank state of a date field, so that day cannot
 * stand for a real date.
 */
#include "Unit_DatePicker.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

TBlankDateEdit::TBlankDateEdit(QWidget* AParent) : TDateField(AParent) {
    setMinimumDate(QDate(1899, 12, 30));
    setSpecialValueText(QStringLiteral(" "));
    setDate(minimumDate());
}

TDate TBlankDateEdit::Date() const {
    return IsBlank() ? 0 : FromQDate(date());
}

void TBlankDateEdit::SetDate(TDate ADate) {
    // Dates set by code raise no change signal; blanking by key does.
    const QSignalBlocker block(this);
    setDate(ADate == 0 ? minimumDate() : ToQDate(ADate));
}

void TBlankDateEdit::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Delete || AEvent->key() == Qt::Key_Escape) {
        setDate(minimumDate());
        AEvent->accept();
        return;
    }
    TDateField::keyPressEvent(AEvent);
}

QDate TBlankDateEdit::ShownDate() const {
    return IsBlank() ? ToQDate(Today()) : date();
}

void TMouseOnlyComboBox::keyPressEvent(QKeyEvent* AEvent) {
    AEvent->accept();
}

void TMouseOnlyComboBox::wheelEvent(QWheelEvent* AEvent) {
    // Accepted without the base class, so the wheel neither changes the choice nor scrolls a
    // parent.
    AEvent->accept();
}
