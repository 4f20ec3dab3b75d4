#pragma once
// Waiting for a form to settle after a step, and the widget a key on a grid reaches.
#include "Form_BaseParent.h"
#include "Unit_StringGrid.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

// True once AForm has finished what the last step set going: the work it deferred to the
// event loop ran and its one-shot timer fired (false after five seconds). A condition to
// wait for, where a fixed wait is outrun by a busy machine. For the programs that link
// the form library.
inline bool Settled(const TFormBaseParent* AForm) {
    return QTest::qWaitFor(
        [AForm] {
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            return !AForm || !AForm->OneShotTimer->isActive();
        },
        5000);
}

// The form AWidget lies in (itself, or the nearest form above it), or nullptr.
inline const TFormBaseParent* FormOf(const QWidget* AWidget) {
    for (const QWidget* w = AWidget; w; w = w->parentWidget()) {
        if (const auto* form = qobject_cast<const TFormBaseParent*>(w)) {
            return form;
        }
    }
    return nullptr;
}

// The widget a key typed on AGrid reaches, as the agent's keys do: the grid's editor while
// one is open, else the grid.
inline QWidget* GridKeyTarget(TStringGrid* AGrid) {
    return AGrid->EditorMode() ? static_cast<QWidget*>(AGrid->InplaceEditor()) : AGrid;
}
