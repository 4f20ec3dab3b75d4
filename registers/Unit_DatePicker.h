#pragma once
// A date field that can be blank.
#include "Unit_DateField.h"
#include "Unit_DateTime.h"

#include <QComboBox>

// A date picker that can be blank: a blank one shows a single space; Delete or Escape
// blanks it; a date shows in the user's short date format.
class TBlankDateEdit : public TDateField {
    Q_OBJECT
public:
    explicit TBlankDateEdit(QWidget* AParent = nullptr);
    // 0 when blank.
    TDate Date() const;
    void SetDate(TDate ADate);
    bool IsBlank() const { return date() == minimumDate(); }

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    // A date typed into a blank field without its year is of this year.
    QDate ShownDate() const override;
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
