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

void TDateField::AllowBlank(TEscape AEscape) {
    FBlankAllowed = true;
    FEscapeBlanks = AEscape == TEscape::Blanks;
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

TDate TDateField::Datum() const {
    return IsBlank() ? 0 : FromQDate(date());
}

void TDateField::SetDatum(TDate ADate) {
    {
        const QSignalBlocker block(this);
        setDate(ADate == 0 && FBlankAllowed ? minimumDate() : ToQDate(ADate));
    }
    FWhole = false;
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
    const QString text = FTyped;
    const std::optional<QDate> typed = DateAsTyped(text, ShownDate());
    StopTyping();
    if (typed && *typed >= minimumDate() && *typed <= maximumDate()) {
        setDate(*typed);
        return;
    }
    emit TypedNoDate(text);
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
    if (FEscapeBlanks && key == Qt::Key_Escape) {
        SetBlank();
        AEvent->accept();
        return;
    }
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

TDateCellDelegate::TDateCellDelegate(QString AFormat, std::function<void()> ARefused, QObject* AParent)
    : QStyledItemDelegate(AParent), FFormat(std::move(AFormat)), FRefused(std::move(ARefused)) {}

QWidget* TDateCellDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* field = new TDateField(AParent);
    field->setFrame(false);
    field->AllowBlank();
    connect(field, &TDateField::TypedNoDate, this, [this] {
        if (FRefused) {
            FRefused();
        }
    });
    return field;
}

void TDateCellDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
    static_cast<TDateField*>(AEditor)->setText(AIndex.data().toString());
}

void TDateCellDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                     const QModelIndex& AIndex) const {
    auto* field = static_cast<TDateField*>(AEditor);
    field->TakeTyped();
    // Leaving a cell with the date it had rewrites nothing, in whatever way it was written.
    const QString before = AIndex.data().toString().trimmed();
    const std::optional<QDate> was = DateAsTyped(before, ToQDate(Today()));
    if (field->IsBlank() ? before.isEmpty() : (was && *was == field->date())) {
        return;
    }
    AModel->setData(AIndex, field->IsBlank() ? QString() : field->date().toString(FFormat));
}
