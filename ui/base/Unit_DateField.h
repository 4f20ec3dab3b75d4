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

    // Lets the field hold no date, for what may have none (a meeting's document). Blank, the
    // field shows a single space and its date is its lowest one; Delete or Backspace blanks
    // it, and so does typing taken back to nothing. The field starts blank.
    void AllowBlank();
    // The field shows no date: its lowest date with a text of its own standing for it.
    bool IsBlank() const;
    void SetBlank();
    // The date AText stands for, read as a typed date (" 12/9/2025 ", "3/6/2024"), for a
    // date kept as text; an empty text blanks a field that may be blank, and a text that is
    // no date leaves the date as it was. text() is the date shown, a space when blank.
    void setText(const QString& AText);
    // Blanks a field that may be blank; any other clears the part the caret is in, as
    // before.
    void clear() override;

protected:
    bool focusNextPrevChild(bool ANext) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    // The date from which a part left out is taken: the one shown, today when none is.
    virtual QDate ShownDate() const;

private:
    void ShowTyped();
    // The typed text taken as the date, or the old date shown again when it is none.
    void TakeTyped();
    void StopTyping();
    QString FTyped;
    bool FBlankAllowed = false;
    bool FTyping = false;
    // A whole date was typed and taken: further digits are too many, not a new date.
    bool FWhole = false;
};
