#pragma once
// The contact group of the register editors: phones, mail addresses or accounts.
#include "Unit_ContactRows.h"

#include <QFrame>
#include <QStringList>
#include <array>
#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

// An up-down control: the position runs from 1 to 5; up raises it, down lowers it.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* AParent = nullptr);
    int Position() const { return FPosition; }
    void SetPosition(int APosition);
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }
signals:
    // The user moved the position.
    void Clicked();

private:
    int FPosition = 5;
    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
};

// One contact group of the editors ("Telefoon:", "E-mail:", "IBAN Rekening:"): five rows
// of an optional label combo and an edit (tag 1..5), of which the up-down shows 6 minus
// its position.
class TContactGroup : public QFrame {
    Q_OBJECT
public:
    // ALabelItems: the combo items per row; empty for a group without labels.
    TContactGroup(const QString& ATitle, const QList<QStringList>& ALabelItems, QWidget* AParent = nullptr);

    QComboBox* Label(int ARow) const { return FLabels[ARow - 1]; }
    QLineEdit* Edit(int ARow) const { return FEdits[ARow - 1]; }
    TUpDown* UpDown() const { return FUpDown; }
    QLabel* Title() const { return FTitle; }
    QGridLayout* Grid() const { return FGrid; }

    int VisibleRows() const { return RowsForUpDownPosition(FUpDown->Position()); }
    // Shows ARows rows and sets the up-down to match.
    void SetVisibleRows(int ARows);
    // The edits' texts, slot 1 first.
    TContactValues Values() const;
    void Clear();

private:
    void UpdateContactRows();

    QLabel* FTitle = nullptr;
    QGridLayout* FGrid = nullptr;
    std::array<QComboBox*, 5> FLabels{};
    std::array<QLineEdit*, 5> FEdits{};
    TUpDown* FUpDown = nullptr;
};

// Phone and mail label items as both editors offer them.
QList<QStringList> PhoneLabelItems();
QList<QStringList> MailLabelItems();

class TContactSlots;

// The three contact groups of an editor: phones, mail addresses, bank accounts.
struct TContactGroups {
    TContactGroup* Telefoon = nullptr;
    TContactGroup* Mail = nullptr;
    TContactGroup* Rekening = nullptr;
    std::array<TContactGroup*, 3> All() const { return {Telefoon, Mail, Rekening}; }
};
// Fills the groups' rows with the slots (accounts in groups of four).
void ShowContactSlots(const TContactGroups& AGroups, const TContactSlots& ASlots);
// Sizes the groups to the slots (see ContactRowCount); nullptr shows AMinimum rows.
void SizeContactGroups(const TContactGroups& AGroups, const TContactSlots* ASlots, int AMinimum,
                       bool AUpToLastFilled);
// Writes the rows into the slots, trimmed; AHiddenEmpty stores a hidden row empty,
// otherwise as it stands.
void StoreContactSlots(const TContactGroups& AGroups, TContactSlots& ASlots, bool AHiddenEmpty);
// Every row of the groups empty, labels included.
void ClearContactGroups(const TContactGroups& AGroups);

class QVBoxLayout;

// The phone, mail and account groups of an editor on APage, each added to ALayout; a
// label typed into runs AOnLabelEdited (bound to AContext's life).
TContactGroups AddContactGroups(QWidget* APage, QVBoxLayout* ALayout, QObject* AContext,
                                const std::function<void()>& AOnLabelEdited);
