#pragma once
// The main menu as one table: each item, its place and the main window's method it runs.
#include <QString>
#include <vector>

class TFormMain;

// A command of the main menu: a method of the main window.
using TMenuHandler = void (TFormMain::*)();

// One line of the main menu, in menu order. A row with deeper rows right after it is a
// (sub)menu; "-" is a separator.
struct TMenuRow {
    int Level;            // 0 a top menu, 1 its item, 2 an item of a submenu
    const char* Caption;  // "&" marks the access key
    const char* Name;     // the action's object name: its handler's name, or the menu's
    const char* ShortCut; // portable text ("Ctrl+S"), "" for none
    int Tag;              // 1: usable without an open association
    bool Hidden;
    // nullptr for a menu, a separator, or an item that does nothing (it stays disabled).
    TMenuHandler Handler;
};

// Every row of the main menu.
const std::vector<TMenuRow>& MainMenuRows();
// The row of that name; nullptr when none.
const TMenuRow* FindMenuRow(const QString& AName);
// The row at AIndex has rows of its own (a top menu or a submenu).
bool MenuRowIsMenu(int AIndex);
bool MenuRowIsSeparator(const TMenuRow& ARow);
// The top menus whose opening refreshes the item states; the others keep them as the
// last refresh left them, which their items never differ from.
bool RefreshesOnOpen(const TMenuRow& ATop);

// What decides the state of the menu items.
struct TMenuContext {
    bool VMEOpen = false;      // an association with a fiscal year is open
    bool Provisional = false;  // the active year is provisionally closed
    bool Definitive = false;   // the active year is definitively closed
    bool ActiveIsLast = false; // the active year is the association's last
    int YearCount = 0;
    bool FormDocked = false;
    bool GridFocused = false; // one of the docked form's grids has the focus
};

struct TMenuItemState {
    bool Enabled = true;
    bool Visible = true;
    bool operator==(const TMenuItemState&) const = default;
};

// The state the item at AIndex of MainMenuRows() has in AContext once its command is built.
TMenuItemState MenuRuleState(int AIndex, const TMenuContext& AContext);
// Its state now: an item whose command is not built yet stays disabled.
TMenuItemState MenuItemState(int AIndex, const TMenuContext& AContext);
// The fiscal-year choice is usable exactly when the tag-0 items are.
bool YearComboEnabled(const TMenuContext& AContext);
