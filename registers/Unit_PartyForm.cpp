/*
 * Builds and drives the parts that the party forms share: buttons, tabs, read-only state, widths,
 * clearing and the move to a new record. A form calls NewPartyTabs first, adds its own pages, then
 * calls FinishPartyTabs, which appends the last tab and puts the control into the layout. The
 * functions keep no state of their own; they work on the form, tabs and contact groups passed in.
 * Those that search the tabs for edits reach only widgets already placed there, so they belong
 * after the pages are built.
 */
#include "Unit_PartyForm.h"

#include "Unit_ContactGroup.h"
#include "Unit_EditorParts.h"
#include "Unit_GridHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

void RoutePartyButtons(TFormBaseParent& AForm, const std::function<void()>& ANew,
                       const std::function<void()>& AInsert, const std::function<void()>& ADelete,
                       const std::function<void()>& AOk) {
    // A null slot drops every connection from this signal to the form. Without it, the form's
    // earlier handlers would run beside the new ones, and a second call would make each click act
    // twice.
    QObject::disconnect(AForm.spdbtn_AddLine, &QToolButton::clicked, &AForm, nullptr);
    QObject::disconnect(AForm.SpdBtn_Insert, &QToolButton::clicked, &AForm, nullptr);
    QObject::disconnect(AForm.spdbtn_Delete, &QToolButton::clicked, &AForm, nullptr);
    QObject::disconnect(AForm.BitBtnInputOk, &QPushButton::clicked, &AForm, nullptr);
    const std::pair<QToolButton*, std::function<void()>> commands[] = {
        {AForm.spdbtn_AddLine, ANew}, {AForm.SpdBtn_Insert, AInsert}, {AForm.spdbtn_Delete, ADelete}};
    for (const auto& [button, command] : commands) {
        // The lambda holds a copy of the command, because the array and the caller's functions may
        // be gone by the time of the click.
        QObject::connect(button, &QToolButton::clicked, &AForm, [command] { Guarded(command); });
    }
    // Guarded wraps the three commands above only, so AOk has to deal with its own errors.
    QObject::connect(AForm.BitBtnInputOk, &QPushButton::clicked, &AForm, [AOk] { AOk(); });
}

QTabWidget* NewPartyTabs(TFormBaseParent& AForm, int AGridMinimumWidth) {
    auto* tabs = new QTabWidget(&AForm);
    tabs->setObjectName(QStringLiteral("PageControl"));
    tabs->setMinimumWidth(520);
    AForm.pnlStringGrid->setMinimumWidth(AGridMinimumWidth);
    return tabs;
}

QLineEdit* FinishPartyTabs(TFormBaseParent& AForm, QTabWidget* ATabs, const char* ATarvoName) {
    auto* boekhouding = new QWidget();
    auto* bv = new QVBoxLayout(boekhouding);
    auto* tarvo = new QGroupBox(QStringLiteral("Tarvo"));
    auto* tg = new QGridLayout(tarvo);
    QLineEdit* ref = AddEditRow(tg, 0, QStringLiteral("Tarvo Referentie: "), ATarvoName);
    bv->addWidget(tarvo);
    // The stretch takes up the spare height and keeps the group at the top of the page.
    bv->addStretch(1);
    ATabs->addTab(boekhouding, QStringLiteral("Boekhouding"));
    // Inserted at the index of the right panel, so the tabs come just before it.
    AForm.MiddleLayout->insertWidget(AForm.MiddleLayout->indexOf(AForm.GeneralPanelRight), ATabs, 2);
    return ref;
}

TScrollPage NewScrollPage() {
    TScrollPage p;
    p.Scroll = new QScrollArea();
    p.Scroll->setWidgetResizable(true);
    p.Scroll->setFrameShape(QFrame::NoFrame);
    p.Page = new QWidget();
    p.Layout = new QVBoxLayout(p.Page);
    p.Layout->setContentsMargins(12, 12, 12, 12);
    p.Layout->setSpacing(10);
    // Scroll and Page come back without a parent and not yet joined: the caller sets Page into
    // Scroll and gives Scroll a place.
    return p;
}

void HidePartyUpDowns(const TContactGroups& AGroups) {
    for (TContactGroup* group : AGroups.All()) {
        group->UpDown()->hide();
    }
}

void SetPartyReadOnly(QTabWidget* ATabs, QPlainTextEdit* AMemo, const TAddressEdits& AAddress) {
    // The search goes through all levels and pages, so it includes the contact rows and the edits
    // inside combos.
    for (QLineEdit* e : ATabs->findChildren<QLineEdit*>()) {
        e->setReadOnly(true);
    }
    AMemo->setReadOnly(true);
    AAddress.SearchCountry->setEnabled(false);
    for (QComboBox* c : ATabs->findChildren<QComboBox*>()) {
        // QComboBox has no read-only state, so the combos are disabled instead.
        c->setEnabled(false);
    }
}

int PartyFormWidth(const TFormBaseParent& AForm, int AShowWidth) {
    switch (AForm.FormType()) {
    case tSelectForm:
        // Adds the panel's maximum width, not its present one, so the result does not depend on
        // the layout having run. The panel needs a limit set, as Qt's default maximum is 16777215.
        return 1200 + AForm.GeneralPanelLeft->maximumWidth();
    case tInputForm:
        return 1700 + AForm.GeneralPanelRight->maximumWidth();
    case tShowForm:
        return AShowWidth + AForm.GeneralPanelRight->maximumWidth();
    default:
        return 1400;
    }
}

void ClearPartyRows(TStringGrid* AGrid, int ACount) {
    // Row 0 is the header: 5 records need 6 rows, while 0 records still give 2.
    AGrid->SetRowCount(std::max<int>(2, ACount + 1));
    for (int r = 1; r < AGrid->RowCount(); ++r) {
        for (int c = 0; c < AGrid->ColCount(); ++c) {
            AGrid->SetCells(c, r, QString());
        }
    }
    AGrid->SetCells(0, 1, QStringLiteral("1"));
}

void ResetPartyContactRows(const TContactGroups& AGroups) {
    for (TContactGroup* group : AGroups.All()) {
        group->SetVisibleRows(1);
    }
}

void ClearPartyEditor(QTabWidget* ATabs, const TContactGroups& AGroups, const TAddressEdits& AAddress,
                      QPlainTextEdit* AMemo, const QWidget* AKeep) {
    for (QLineEdit* e : ATabs->findChildren<QLineEdit*>()) {
        // An edit whose parent is a combo is that combo's own text field; emptying it would wipe
        // the text shown for its choice.
        if (!qobject_cast<QComboBox*>(e->parentWidget()) && !(AKeep && AKeep->isAncestorOf(e))) {
            SetEditText(e, QString());
        }
    }
    ClearContactGroups(AGroups);
    // Set after the loop, which empties these edits too when they are on the tabs.
    SetEditText(AAddress.LandID, QStringLiteral("BE"));
    SetEditText(AAddress.Land, QStringLiteral("België"));
    SetMemoText(AMemo, QString());
}

void SelectNewParty(TFormBaseParent& AForm, const QString& AID) {
    // The grid moves to the new record without its gate: the record shown until now keeps
    // what was typed for it first.
    if (AForm.FormEditable()) {
        // Has to come before FillStringGrid, after which Row() may point at another record.
        AForm.SaveExtraData(AForm.StringGrid->Row());
    }
    AForm.FillStringGrid();
    {
        // Suspended only within this block, so that the search for the new record does not set off
        // the grid's select handling.
        TStringGrid::TSuspendSelect suspend(AForm.StringGrid);
        GridFindText(AForm.StringGrid, AID, 1);
    }
    // With selection suspended, FRow has to be brought in line by hand before the panes load.
    // Otherwise a later save could put this record's data on the old row.
    AForm.FRow = AForm.StringGrid->Row();
    AForm.LoadExtraData(AForm.FRow);
}
