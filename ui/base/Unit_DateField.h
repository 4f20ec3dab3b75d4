#pragma once
// The one field in which the program's user types a date.
#include "Unit_DateTime.h"

#include <QDateEdit>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

// A date field that takes a date the way it is typed. A digit starts a new date, whatever
// part of the old one was selected or wherever the caret stood; the field shows the text as
// typed ("20/0" on the way to "20/06/2025") instead of moving through day, month and year
// by itself, which turned a "/" typed after a two-digit day into a second move. The text
// becomes the date once it is whole (see DateTypedWhole), at Tab, Enter or a click
// elsewhere. A text that is no date (31/4, a month 13, a day 0) is refused under the field's
// name, and the field shows again the date it holds; the key or the click that ended the
// typing does nothing else, so Enter confirms no dialog and a click presses no button with
// a date the user did not see. Tab and Shift+Tab leave the field, Escape takes the typing
// back, and nothing but digits and "/" lands in it, so text meant for the next field never
// does. The arrow keys and the calendar work as before.
class TDateField : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateField(QWidget* AParent = nullptr);
    // A date is being typed and not yet taken.
    bool Typing() const { return FTyping; }

    // What Escape does in a field that may be blank: take the typing back as in every date
    // field, or blank the field (an owner's dates, where Escape has always emptied them).
    enum class TEscape { TakesTypingBack, Blanks };
    // Lets the field hold no date, for what may have none (a meeting's document). Blank, the
    // field shows a single space and its date is its lowest one; Delete or Backspace blanks
    // it, and so does typing taken back to nothing. The field starts blank.
    void AllowBlank(TEscape AEscape = TEscape::TakesTypingBack);
    // The field shows no date: its lowest date with a text of its own standing for it.
    bool IsBlank() const;
    void SetBlank();
    // The date as the program keeps it, 0 when blank.
    TDate Datum() const;
    // Shows ADate (0: blank) as kept, which is no change of the user's: no dateChanged.
    void SetDatum(TDate ADate);
    // The owner tells the user of a refused text itself (a grid's cell): the field only
    // signals it.
    void LeaveRefusalToOwner() { FOwnerRefuses = true; }
    // What was typed taken as the date now, as Tab would: for a field whose owner acts on a
    // key (a grid's Enter) before the field has seen it. False when what was typed was no
    // date and is refused: the field then holds and shows the date it had.
    bool TakeTyped();
    // The date AText stands for, read as a typed date (" 12/9/2025 ", "3/6/2024"), for a
    // date kept as text; an empty text blanks a field that may be blank, and a text that is
    // no date leaves the date as it was. text() is the date shown, a space when blank.
    void setText(const QString& AText);
    // Blanks a field that may be blank; any other clears the part the caret is in, as
    // before.
    void clear() override;

signals:
    // The text typed was no date and the date stayed as it was.
    void TypedNoDate(const QString& ATyped);

protected:
    bool focusNextPrevChild(bool ANext) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    // The date from which a part left out is taken: the one shown, today when none is.
    virtual QDate ShownDate() const;

private:
    void ShowText(const QString& AText);
    void ShowTyped();
    void StopTyping();
    // The date typed so far, when it is one the field may hold.
    std::optional<QDate> TypedDate() const;
    // ATyped, which is no date, refused: signalled, and told the user unless the owner does.
    void Refuse(const QString& ATyped);
    QString FTyped;
    bool FOwnerRefuses = false;
    bool FBlankAllowed = false;
    bool FEscapeBlanks = false;
    bool FTyping = false;
    // A whole date was typed and taken: further digits are too many, not a new date.
    bool FWhole = false;
};

// The date field as the editor of a grid's date cells, so that a date is typed into a cell
// as into the field: the cell gets the date in AFormat (the cell's own way of showing
// dates), an emptied cell nothing, and a text that is no date is told through ARefused and
// leaves the cell as it was. Escape leaves the cell as it was too.
class TDateCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TDateCellDelegate(QString AFormat, std::function<void()> ARefused, QObject* AParent = nullptr);
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;

private:
    QString FFormat;
    std::function<void()> FRefused;
};
