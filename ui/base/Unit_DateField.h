#pragma once
// The one field in which the program's user types a date.
#include <QDateEdit>

// A date field that takes a date the way it is typed. A digit starts a new date, whatever
// part of the old one was selected or wherever the caret stood; the field shows the text as
// typed ("20/0" on the way to "20/06/2025") instead of moving through day, month and year
// by itself, which turned a "/" typed after a two-digit day into a second move. The text
// becomes the date once it is whole (see DateTypedWhole), at Tab, Enter or a click
// elsewhere; a text that is no date leaves the date as it was. Tab and Shift+Tab leave the
// field, Escape takes the typing back, and nothing but digits and "/" lands in it, so text
// meant for the next field never does. The arrow keys and the calendar work as before.
class TDateField : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateField(QWidget* AParent = nullptr);
    // A date is being typed and not yet taken.
    bool Typing() const { return FTyping; }

protected:
    bool focusNextPrevChild(bool ANext) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    // The date from which a part left out is taken: the one shown.
    virtual QDate ShownDate() const { return date(); }

private:
    void ShowTyped();
    // The typed text taken as the date, or the old date shown again when it is none.
    void TakeTyped();
    void StopTyping();
    QString FTyped;
    bool FTyping = false;
    // A whole date was typed and taken: further digits are too many, not a new date.
    bool FWhole = false;
};
