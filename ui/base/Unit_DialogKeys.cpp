/*
 * One event filter, owned by the dialog, watches each editable combo box and its line edit and
 * turns a plain Enter into a click on the confirm button. Keys it does not take go on to the box
 * as usual.
 */
#include "Unit_DialogKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
class TEnterInTypedBoxes : public QObject {
public:
    TEnterInTypedBoxes(QWidget* ADialog, QPushButton* AConfirm) : QObject(ADialog), FConfirm(AConfirm) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() != QEvent::KeyPress) {
            return false;
        }
        auto* box = qobject_cast<QComboBox*>(AWatched);
        if (!box && AWatched->parent()) {
            box = qobject_cast<QComboBox*>(AWatched->parent());
            box = box && box->lineEdit() == AWatched ? box : nullptr;
        }
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        // Enter on the numeric keypad carries KeypadModifier, so that one is allowed; Enter with
        // Shift, Ctrl or Alt is left to the box.
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        if (!box || box->view()->isVisible() || !plain ||
            (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)) {
            return false;
        }
        if (FConfirm && FConfirm->isVisible() && FConfirm->isEnabled()) {
            FConfirm->click();
        }
        // Enter is swallowed even when the button could not be pressed, so the box never acts on
        // it.
        return true;
    }

private:
    QPointer<QPushButton> FConfirm;
};
} // namespace

void EnterInTypedBoxesConfirms(QWidget* ADialog, QPushButton* AConfirm) {
    auto* filter = new TEnterInTypedBoxes(ADialog, AConfirm);
    for (QComboBox* box : ADialog->findChildren<QComboBox*>()) {
        if (box->isEditable()) {
            box->installEventFilter(filter);
            box->lineEdit()->installEventFilter(filter);
        }
    }
}
