#include "Unit_DatePicker.h"

#include "Unit_AppLocale.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace {
// The locale's short date ("d/m/yyyy") in the picker's notation, where M is the month.
QString PickerFormat() {
    QString format = AppLocale().ShortDateFormat;
    return format.replace(QLatin1Char('m'), QLatin1Char('M'));
}
} // namespace

TBlankDateEdit::TBlankDateEdit(QWidget* AParent) : QDateEdit(AParent) {
    setCalendarPopup(true);
    setMinimumDate(QDate(1899, 12, 30));
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(PickerFormat());
    setDate(minimumDate());
}

TDate TBlankDateEdit::Date() const {
    return IsBlank() ? 0 : FromQDate(date());
}

void TBlankDateEdit::SetDate(TDate ADate) {
    const QSignalBlocker block(this);
    setDate(ADate == 0 ? minimumDate() : ToQDate(ADate));
}

void TBlankDateEdit::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Delete || AEvent->key() == Qt::Key_Escape) {
        setDate(minimumDate());
        AEvent->accept();
        return;
    }
    QDateEdit::keyPressEvent(AEvent);
}

bool TOneFieldDateEdit::focusNextPrevChild(bool ANext) {
    // Past the sections: the focus goes to the dialog's next or previous field.
    return QWidget::focusNextPrevChild(ANext);
}

void TOneFieldDateEdit::keyPressEvent(QKeyEvent* AEvent) {
    const QString text = AEvent->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                       !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool digit = typed && text.at(0).isDigit();
    const bool separator = typed && text.at(0) == QLatin1Char('/');
    if ((typed && !digit && !separator) || (separator && FMovedOn)) {
        FMovedOn = false;
        AEvent->accept();
        return;
    }
    const int section = currentSectionIndex();
    QDateEdit::keyPressEvent(AEvent);
    FMovedOn = digit && currentSectionIndex() != section;
}

void TMouseOnlyComboBox::keyPressEvent(QKeyEvent* AEvent) {
    AEvent->accept();
}

void TMouseOnlyComboBox::wheelEvent(QWheelEvent* AEvent) {
    AEvent->accept();
}
