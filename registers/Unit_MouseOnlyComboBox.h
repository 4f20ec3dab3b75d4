#pragma once
// A drop-down list for the mouse alone.
#include <QComboBox>

// A drop-down list that is changed with the mouse only: it swallows every key.
class TMouseOnlyComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
};
