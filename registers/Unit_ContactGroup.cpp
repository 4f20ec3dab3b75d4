/*
 * Shows and edits up to five rows of phones, mail addresses and accounts, and moves them between
 * the widgets and the contact slots. A TUpDown holds a position from 1 to 5 from which its
 * TContactGroup derives the number of visible rows; a click or SetVisibleRows changes the
 * position, and UpdateContactRows then shows or hides rows. Hiding a row keeps its text, so
 * storing has to decide what happens to hidden rows. The free functions treat the three groups of
 * an editor together and rely on the account group having no label combos.
 */
#include "Unit_ContactGroup.h"

#include "Unit_EditorParts.h"
#include "Unit_Helpers.h"
#include "Unit_RekeningSlots.h"
#include "Unit_ScreenHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TUpDown::TUpDown(QWidget* AParent) : QWidget(AParent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FUp = ToolButton(this, "",
                     {.Hint = QStringLiteral("Minder lijnen"), .Arrow = Qt::UpArrow, .Size = QSize(22, 14)});
    FDown = ToolButton(
        this, "", {.Hint = QStringLiteral("Meer lijnen"), .Arrow = Qt::DownArrow, .Size = QSize(22, 14)});
    for (QToolButton* b : {FUp, FDown}) {
        layout->addWidget(b);
    }
    layout->addStretch(1);
    // The up arrow raises the position and so shows fewer rows. At 5, where one row is left, a
    // click changes nothing and emits nothing.
    connect(FUp, &QToolButton::clicked, this, [this] {
        if (FPosition < 5) {
            ++FPosition;
            emit Clicked();
        }
    });
    connect(FDown, &QToolButton::clicked, this, [this] {
        if (FPosition > 1) {
            --FPosition;
            emit Clicked();
        }
    });
}

// Emits no signal, so code that sets the position has to update the rows itself, as SetVisibleRows
// does.
void TUpDown::SetPosition(int APosition) {
    FPosition = std::clamp(APosition, 1, 5);
}

TContactGroup::TContactGroup(const QString& ATitle, const QList<QStringList>& ALabelItems, QWidget* AParent)
    : QFrame(AParent) {
    FGrid = new QGridLayout(this);
    FGrid->setContentsMargins(0, 0, 0, 0);
    FGrid->setHorizontalSpacing(6);
    FGrid->setVerticalSpacing(4);
    FTitle = new QLabel(ATitle, this);
    FTitle->setMinimumWidth(110);
    FGrid->addWidget(FTitle, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < 5; ++i) {
        // Without label items the combo pointers stay null, and Label returns nullptr for each row
        // of such a group.
        if (!ALabelItems.isEmpty()) {
            auto* combo = new QComboBox(this);
            combo->setEditable(true);
            // value gives an empty list for a row beyond the end of ALabelItems, so a shorter list
            // is allowed.
            combo->addItems(ALabelItems.value(i));
            // Adding items to an empty combo makes the first one current; this puts the label back
            // to blank.
            combo->setCurrentIndex(-1);
            combo->setFixedWidth(120);
            combo->setProperty("tag", i + 1);
            FLabels[i] = combo;
            FGrid->addWidget(combo, i, 1);
        }
        auto* edit = new QLineEdit(this);
        edit->setProperty("tag", i + 1);
        FEdits[i] = edit;
        FGrid->addWidget(edit, i, 2);
    }
    FGrid->setColumnStretch(2, 1);
    FUpDown = new TUpDown(this);
    FGrid->addWidget(FUpDown, 0, 3, 2, 1, Qt::AlignTop);
    connect(FUpDown, &TUpDown::Clicked, this, &TContactGroup::UpdateContactRows);
    // Comes last because it needs both the up-down and all the rows.
    SetVisibleRows(1);
}

void TContactGroup::SetVisibleRows(int ARows) {
    // Out-of-range requests are clamped: 0 shows one row and 9 shows five. Asking for 2 rows sets
    // position 4, from which VisibleRows gives 2 again.
    FUpDown->SetPosition(UpDownPositionForRows(std::clamp(ARows, 1, 5)));
    UpdateContactRows();
}

void TContactGroup::UpdateContactRows() {
    const int n = VisibleRows();
    // Starts at the second row, so the first one is never hidden.
    for (int i = 1; i < 5; ++i) {
        const bool shown = i < n;
        FEdits[i]->setVisible(shown);
        if (FLabels[i]) {
            FLabels[i]->setVisible(shown);
        }
    }
}

TContactValues TContactGroup::Values() const {
    TContactValues values;
    for (int i = 0; i < 5; ++i) {
        // Hidden rows are included, and the texts are not trimmed.
        values[i] = FEdits[i]->text();
    }
    return values;
}

void TContactGroup::Clear() {
    for (int i = 0; i < 5; ++i) {
        FEdits[i]->clear();
        if (FLabels[i]) {
            FLabels[i]->setCurrentIndex(-1);
            // A label may hold typed text that matches no item, so the text is emptied along with
            // the choice.
            FLabels[i]->setEditText(QString());
        }
    }
}

QList<QStringList> PhoneLabelItems() {
    const QStringList base{QStringLiteral("Telefoon"), QStringLiteral("Mobiel"), QStringLiteral("Kantoor")};
    const QStringList withGsm = base + QStringList{QStringLiteral("Gsm")};
    // Rows 1 and 3 offer "Gsm" as well; the others have the base list.
    return {withGsm, base, withGsm, base, base};
}

QList<QStringList> MailLabelItems() {
    const QStringList items{QStringLiteral("Privé"), QStringLiteral("Thuis"), QStringLiteral("Kantoor"),
                            QStringLiteral("Werk")};
    return {items, items, items, items, items};
}

void ShowContactSlots(const TContactGroups& G, const TContactSlots& S) {
    for (int i = 1; i <= 5; ++i) {
        SetComboText(G.Telefoon->Label(i), S.TelInfo(i));
        SetEditText(G.Telefoon->Edit(i), S.TelNummer(i));
        SetComboText(G.Mail->Label(i), S.MailInfo(i));
        SetEditText(G.Mail->Edit(i), S.MailAddress(i));
        SetEditText(G.Rekening->Edit(i), FormatIBAN(S.RekeningNummer(i)));
    }
}

void SizeContactGroups(const TContactGroups& G, const TContactSlots* S, int AMinimum, bool AUpToLastFilled) {
    TContactValues phones, mails, accounts;
    // Without slots the three lists stay empty, so only the minimum counts. The sizes follow the
    // slots, not the text now in the edits.
    if (S) {
        for (int i = 1; i <= 5; ++i) {
            phones[i - 1] = S->TelNummer(i);
            mails[i - 1] = S->MailAddress(i);
            accounts[i - 1] = S->RekeningNummer(i);
        }
    }
    G.Telefoon->SetVisibleRows(ContactRowCount(phones, AMinimum, AUpToLastFilled));
    G.Mail->SetVisibleRows(ContactRowCount(mails, AMinimum, AUpToLastFilled));
    G.Rekening->SetVisibleRows(ContactRowCount(accounts, AMinimum, AUpToLastFilled));
}

void StoreContactSlots(const TContactGroups& G, TContactSlots& S, bool AHiddenEmpty) {
    auto take = [AHiddenEmpty](const TContactGroup* AGroup, int ARow, const QString& AText) {
        // With 2 rows visible and AHiddenEmpty set, rows 3 to 5 are stored empty; without it their
        // hidden text is stored too.
        return !AHiddenEmpty || ARow <= AGroup->VisibleRows() ? AText.trimmed() : QString();
    };
    for (int i = 1; i <= 5; ++i) {
        S.SetTelInfo(i, take(G.Telefoon, i, G.Telefoon->Label(i)->currentText()));
        S.SetTelNummer(i, take(G.Telefoon, i, G.Telefoon->Edit(i)->text()));
        S.SetMailInfo(i, take(G.Mail, i, G.Mail->Label(i)->currentText()));
        S.SetMailAddress(i, take(G.Mail, i, G.Mail->Edit(i)->text()));
        // Only the ends are trimmed, so spaces between the digit groups of an account reach the
        // slot's setter.
        S.SetRekeningNummer(i, take(G.Rekening, i, G.Rekening->Edit(i)->text()));
    }
}

void ClearContactGroups(const TContactGroups& G) {
    for (TContactGroup* group : G.All()) {
        for (int i = 1; i <= 5; ++i) {
            SetEditText(group->Edit(i), QString());
            // The account group has no labels.
            if (group->Label(i)) {
                SetComboText(group->Label(i), QString());
            }
        }
    }
}

TContactGroups AddContactGroups(QWidget* APage, QVBoxLayout* ALayout, QObject* AContext,
                                const std::function<void()>& AOnLabelEdited) {
    TContactGroups groups;
    // APage is the parent and owns the groups; the returned struct holds bare pointers to them.
    groups.Telefoon = new TContactGroup(QStringLiteral("Telefoon:"), PhoneLabelItems(), APage);
    groups.Telefoon->setObjectName(QStringLiteral("pnlTelefoon"));
    groups.Mail = new TContactGroup(QStringLiteral("E-mail:"), MailLabelItems(), APage);
    groups.Mail->setObjectName(QStringLiteral("pnlMail"));
    groups.Rekening = new TContactGroup(QStringLiteral("IBAN Rekening:"), {}, APage);
    groups.Rekening->setObjectName(QStringLiteral("pnlRekening"));
    for (TContactGroup* group : groups.All()) {
        ALayout->addWidget(group);
        for (int i = 1; i <= 5; ++i) {
            if (QComboBox* c = group->Label(i)) {
                // textEdited fires only when the user types. Filling a label from code, as
                // ShowContactSlots does, does not run the callback.
                QObject::connect(c->lineEdit(), &QLineEdit::textEdited, AContext, AOnLabelEdited);
            }
        }
    }
    return groups;
}
