#pragma once
// A date field that can be blank.
#include "Unit_DateTime.h"

#include <QComboBox>
#include <QDateEdit>

// A date picker that can be blank: a blank one shows a single space; Delete or Escape
// blanks it; a date shows in the user's short date format.
class TBlankDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TBlankDateEdit(QWidget* AParent = nullptr);
    // 0 when blank.
    TDate Date() const;
    void SetDate(TDate ADate);
    bool IsBlank() const { return date() == minimumDate(); }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
};

// A date field that the keyboard treats as one field: Tab and Shift+Tab leave it rather
// than step through day, month and year (typing "/" or the arrow keys move between
// those, so "15/3/2025" is typed as it is read), and nothing but digits and "/" is typed
// into it, so the text meant for the next field never lands in the date.
class TOneFieldDateEdit : public QDateEdit {
    Q_OBJECT
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool ANext) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    // The last digit filled its part and the field moved on by itself: a "/" typed next
    // stands for that move and is not a second one.
    bool FMovedOn = false;
};

// A drop-down list that is changed with the mouse only: it swallows every key.
class TMouseOnlyComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
};
