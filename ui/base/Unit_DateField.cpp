#include "Unit_DateField.h"

#include "Unit_AppLocale.h"
#include "Unit_DateTime.h"
#include "Unit_Dlg.h"
#include "Unit_TypedDate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>

namespace {
// The locale's short date ("d/m/yyyy") in the field's notation, where M is the month.
QString DateFieldFormat() {
    QString format = AppLocale().ShortDateFormat;
    return format.replace(QLatin1Char('m'), QLatin1Char('M'));
}

// The name the eye reads AField by: the label that is its buddy, else the nearest label on
// its line to its left, without its colon; empty when there is none.
QString LabelOf(const QWidget* AField) {
    const QWidget* window = AField->window();
    const QRect field(AField->mapTo(window, QPoint(0, 0)), AField->size());
    const QLabel* nearest = nullptr;
    int gap = 0;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() == AField) {
            nearest = label;
            break;
        }
        if (!label->isVisibleTo(window) || label->text().trimmed().isEmpty()) {
            continue;
        }
        const QRect at(label->mapTo(window, QPoint(0, 0)), label->size());
        const int middle = at.center().y();
        if (middle < field.top() || middle > field.bottom() || at.right() > field.left()) {
            continue;
        }
        if (!nearest || field.left() - at.right() < gap) {
            nearest = label;
            gap = field.left() - at.right();
        }
    }
    if (!nearest) {
        return {};
    }
    QString text = nearest->text().remove(QLatin1Char('&')).trimmed();
    while (text.endsWith(QLatin1Char(':'))) {
        text.chop(1);
    }
    return text.trimmed();
}

// Takes the mouse press under way, whose click took the focus out of a field that then
// refused what was typed, away from the widget it was meant for: the refusal is all that
// click does, and the focus goes back to the field. Gone after that press, or when the press
// never comes once the events of the moment are handled.
class TPressAfterRefusal : public QObject {
public:
    explicit TPressAfterRefusal(QWidget* AField) : QObject(AField), FField(AField) {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override {
        const QEvent::Type type = AEvent->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick) ||
            !AObject->isWidgetType()) {
            return false;
        }
        qApp->removeEventFilter(this);
        deleteLater();
        if (FField) {
            FField->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }

private:
    QPointer<QWidget> FField;
};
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
    // A refused text keeps the field, to be typed again.
    if (!TakeTyped()) {
        selectAll();
        return true;
    }
    // Past the sections: the focus goes to the window's next or previous field.
    return QWidget::focusNextPrevChild(ANext);
}

void TDateField::ShowText(const QString& AText) {
    // Past the edit's own reading of its text, which would take "20/0" for a day and month,
    // and past its validator, which reads every text set and keeps what it made of it: a
    // typed "31" over November then showed as the 30th once the typing was refused.
    QLineEdit* edit = lineEdit();
    const QSignalBlocker block(edit);
    const QValidator* validator = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(AText);
    edit->setValidator(validator);
}

void TDateField::ShowTyped() {
    ShowText(FTyped);
    lineEdit()->setCursorPosition(static_cast<int>(FTyped.size()));
}

void TDateField::StopTyping() {
    FTyping = false;
    FTyped.clear();
    ShowText(IsBlank() ? specialValueText() : textFromDateTime(dateTime()));
}

std::optional<QDate> TDateField::TypedDate() const {
    const std::optional<QDate> typed = DateAsTyped(FTyped, ShownDate());
    if (typed && *typed >= minimumDate() && *typed <= maximumDate()) {
        return typed;
    }
    return std::nullopt;
}

bool TDateField::TakeTyped() {
    if (!FTyping) {
        return true;
    }
    if (FTyped.trimmed().isEmpty()) {
        // Typing taken back to nothing leaves no date in a field that may be blank, as the
        // field then shows, and the date it had in any other.
        if (FBlankAllowed) {
            SetBlank();
        } else {
            StopTyping();
        }
        return true;
    }
    const QString text = FTyped;
    const std::optional<QDate> typed = TypedDate();
    StopTyping();
    if (typed) {
        setDate(*typed);
        return true;
    }
    Refuse(text);
    return false;
}

void TDateField::Refuse(const QString& ATyped) {
    emit TypedNoDate(ATyped);
    if (FOwnerRefuses) {
        return;
    }
    // The field goes by the label it stands by in the message, or "Datum" when none.
    QString name = LabelOf(this);
    if (name.isEmpty()) {
        name = QStringLiteral("Datum");
    }
    MessageDlg(QStringLiteral("%1: \"%2\" is geen geldige datum.\r%1 blijft %3.")
                   .arg(name, ATyped, IsBlank() ? QStringLiteral("leeg") : textFromDateTime(dateTime())),
               mtError, Btn(mbOK));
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
        // A whole text that is no date stays as typed, to be corrected or refused when the
        // typing ends.
        if (DateTypedWhole(FTyped) && TypedDate()) {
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
    // (Blank already, the field leaves Escape to its dialog, which it cancels.)
    if (FEscapeBlanks && key == Qt::Key_Escape && (FTyping || !IsBlank())) {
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
    // The key that ends a refused typing (Enter above all) does nothing more.
    if (!TakeTyped()) {
        AEvent->accept();
        return;
    }
    QDateEdit::keyPressEvent(AEvent);
}

void TDateField::focusOutEvent(QFocusEvent* AEvent) {
    const bool clicked = AEvent->reason() == Qt::MouseFocusReason;
    if (!TakeTyped() && clicked) {
        new TPressAfterRefusal(this);
    }
    FWhole = false;
    QDateEdit::focusOutEvent(AEvent);
}

void TDateField::mousePressEvent(QMouseEvent* AEvent) {
    FWhole = false;
    if (!TakeTyped()) {
        AEvent->accept();
        return;
    }
    QDateEdit::mousePressEvent(AEvent);
}

TDateCellDelegate::TDateCellDelegate(QString AFormat, std::function<void()> ARefused, QObject* AParent)
    : QStyledItemDelegate(AParent), FFormat(std::move(AFormat)), FRefused(std::move(ARefused)) {}

QWidget* TDateCellDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&,
                                         const QModelIndex&) const {
    auto* field = new TDateField(AParent);
    field->setFrame(false);
    field->AllowBlank();
    field->LeaveRefusalToOwner();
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
