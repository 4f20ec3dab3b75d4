#pragma once
// The suppliers form's rules, without its widgets.
#include "Unit_DateTime.h"

#include <QString>
#include <QUrl>
#include <memory>

class TFacturen;
class TLeverancier;
class TLeveranciers;

inline constexpr int cMaxShortRefLength = 12;

// The message for a short reference that cannot be stored for supplier AID (empty for a
// new one); empty when it can. First failure wins: empty, too long, held by another
// supplier (both compared without regard to case).
QString ValidateShortRef(const TLeveranciers& ALeveranciers, const QString& AID, const QString& AShortRef);

// Whether the suppliers list shows a supplier: a negative ID is an association's own
// record and only the active association's one is listed. An ID that is no whole number
// is listed as it stands and reported.
enum class TSupplierListing { Listed, Hidden, BadID };
TSupplierListing SupplierListing(const QString& AID, int AActiveVMEID);
// The message that reports the suppliers listed with a bad ID (once per fill).
QString BadSupplierIDsText(const QStringList& AIDs);

// The colours of a supplier's row.
enum class TSupplierLook { Normal, Removed, Own, Unused };
TSupplierLook SupplierLook(const TLeverancier& ALeverancier, bool ARemoved, int AActiveVMEID);

// Why a supplier cannot be removed, in the words of the program's message box; empty
// texts when it can. The managing agent and an association's own record never go; nor
// does a supplier with payment lines, invoices of the open year or marked as used, since
// loading a year whose invoices name a missing supplier fails.
struct TDeleteRefusal {
    QString Header;
    QString Title;
    QString Text;
    bool Refused() const { return !Text.isEmpty(); }
};
TDeleteRefusal LeverancierDeleteRefusal(const TLeverancier& ALeverancier, const TFacturen& AFacturen);

// The copy of a removed supplier for the removed suppliers' list: marked removed at
// ANow, without payment overview.
std::unique_ptr<TLeverancier> RemovedLeverancierCopy(const TLeverancier& ALeverancier, TDateTime ANow);
// A removed supplier brought back: not removed, with a fresh empty overview.
std::unique_ptr<TLeverancier> RestoredLeverancierCopy(const TLeverancier& ALeverancier);

// The address a supplier's URL field opens: only http and https, "http://" put before a
// bare host; an empty (invalid) URL for anything else, which is never opened.
QUrl BrowserURL(const QString& AText);
