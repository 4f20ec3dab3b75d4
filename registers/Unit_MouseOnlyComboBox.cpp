/*
 * Both handlers accept the event without calling QComboBox, so neither keys nor wheel change the
 * choice, and the parent does not receive them.
 */
#include "Unit_MouseOnlyComboBox.h"

#include <QKeyEvent>
#include <QWheelEvent>

void TMouseOnlyComboBox::keyPressEvent(QKeyEvent* AEvent) {
    AEvent->accept();
}

void TMouseOnlyComboBox::wheelEvent(QWheelEvent* AEvent) {
    AEvent->accept();
}
