#pragma once
// What the register forms need of the main window.
#include "Unit_DateTime.h"

#include <QSet>
#include <QString>
#include <QUrl>

class QWidget;
class TEigenaar;
class TLeverancier;

// What the register forms need of the main window beyond the program context: the
// settings, the association list, the status bar, the country picker and the desktop.
// The main window installs its implementation; until then (and in tests that install
// none) the defaults below answer.
class IRegisterHooks {
public:
    virtual ~IRegisterHooks() = default;
    // Supplier "0" was stored: the settings take over the managing agent's identity.
    virtual void SyndicusStored(const TLeverancier& /*ASyndicus*/) {}
    // The active association's own supplier was stored: its address and accounts go
    // into the association, and when that changed anything the association list is
    // written (kept for the central save, not saved at once).
    virtual void OwnSupplierStored(const TLeverancier& /*ASupplier*/) {}
    // Panels 0 and 1 of the status bar show the owner and its share; nullptr clears panel 0.
    virtual void ShowQuotiteitInStatusBar(const TEigenaar* /*AEigenaar*/) {}
    // The country picker "Lijst van Landen" set to ACode; on OK ACode and AName take the
    // choice and the answer is true.
    virtual bool ChooseCountry(QWidget* AOwner, QString& ACode, QString& AName);
    // Hands a checked web address to the desktop's default browser (no shell).
    virtual void OpenURL(const QUrl& AUrl);
    // The clock of removal stamps.
    virtual TDateTime CurrentTime() const { return Now(); }
    // True the first time AWhat is asked for as long as these hooks live: bad stored data
    // is reported once, not every time a form lists it.
    bool FirstReport(const QString& AWhat);

private:
    QSet<QString> FReported;
};

IRegisterHooks& RegisterHooks();
// Installs AHooks (nullptr restores the defaults); returns the previous ones.
IRegisterHooks* SetRegisterHooks(IRegisterHooks* AHooks);
