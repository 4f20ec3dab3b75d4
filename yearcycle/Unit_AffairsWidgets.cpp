/*
 * Keeps the separator out of text fields and builds a few uniform widgets. A line edit refuses the
 * character through a validator; a memo has none, so a key filter stops typing and a clean-up
 * after each change catches the rest.
 */
#include "Unit_AffairsWidgets.h"

#include "Unit_DateField.h"
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

namespace {
// Drops the "|" key and strips it from pasted text.
class TSeparatorFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(AEvent)->text() == QLatin1String("|")) {
            return true;
        }
        return QObject::eventFilter(AWatched, AEvent);
    }
};
} // namespace

void RefuseSeparator(QLineEdit* AEdit) {
    AEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|]*")), AEdit));
}

void RefuseSeparator(QPlainTextEdit* AMemo) {
    AMemo->installEventFilter(new TSeparatorFilter(AMemo));
    QObject::connect(AMemo, &QPlainTextEdit::textChanged, AMemo, [AMemo] {
        const QString text = AMemo->toPlainText();
        if (text.contains(QLatin1Char('|'))) {
            QString clean = text;
            // Setting the text emits textChanged again; that nested pass finds no separator and
            // ends the recursion.
            AMemo->setPlainText(clean.remove(QLatin1Char('|')));
            // Replacing the whole text puts the cursor at the start, so it is moved back to the
            // end.
            AMemo->moveCursor(QTextCursor::End);
        }
    });
}

QDateEdit* NewDatePicker(QWidget* AParent) {
    auto* picker = new TDateField(AParent);
    picker->setMinimumWidth(160);
    return picker;
}

void MakeBold(QWidget* AWidget) {
    QFont font = AWidget->font();
    font.setBold(true);
    AWidget->setFont(font);
}
