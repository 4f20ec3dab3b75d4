#pragma once
// What the framework's forms need of the main window.
#include <QString>

// What the forms of the framework need of the main window beyond the program
// context (whose hooks already carry the status panels). The main window
// installs its implementation at start-up; until then (and in tests that install
// none) the defaults below answer: no year is closed, nothing is shown.
class IMainWindowHooks {
public:
    virtual ~IMainWindowHooks() = default;
    // The active fiscal year of the active association is definitively closed
    // (false when no association or year is open).
    virtual bool ActiveYearDefinitivelyClosed() const { return false; }
    // A docked list form closed: panels 0 and 1 cleared, the association label
    // hidden and the summary of the active association shown again.
    virtual void DockedFormClosed() {}
    // The thin progress bar of the main window.
    virtual void SetProgressMax(int /*AValue*/) {}
    virtual void SetProgressPosition(int /*AValue*/) {}
    virtual int ProgressPosition() const { return 0; }
    // While a long operation shows its progress no other command may start.
    virtual void SetCommandsBlocked(bool /*ABlocked*/) {}
    // The active association's name and its active fiscal year in the long form.
    virtual QString ActiveVmeName() const { return {}; }
    virtual QString ActiveBoekjaarLong() const { return {}; }
};

IMainWindowHooks& MainWindowHooks();
// Installs AHooks (nullptr restores the defaults); returns the previous ones.
IMainWindowHooks* SetMainWindowHooks(IMainWindowHooks* AHooks);
