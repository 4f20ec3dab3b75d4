/*
 * Decides which suppliers are listed, how their rows look, and what may be stored, deleted or
 * opened in a browser. The form of the ID steers much of this: negative for an association's own
 * record, "0" for the managing agent, other whole numbers for ordinary suppliers. Removal is a
 * matter of copies: one function makes the marked copy without an overview, its counterpart makes
 * a live copy with a new one. Refusals come back as texts, and empty text means that the action
 * may go on.
 */
#include "Unit_LeveranciersLogic.h"

#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_StrCompare.h"

QString ValidateShortRef(const TLeveranciers& ALeveranciers, const QString& AID, const QString& AShortRef) {
    if (AShortRef.isEmpty()) {
        return QStringLiteral("Referentie is niet ingevuld");
    }
    if (AShortRef.length() > cMaxShortRefLength) {
        return QStringLiteral("Referentie is langer dan ") + QString::number(cMaxShortRefLength) +
               QStringLiteral(" karakters");
    }
    for (int i = 0; i < ALeveranciers.Count(); ++i) {
        const TLeverancier* other = ALeveranciers.Leverancier(i);
        // The supplier's own record is passed over by ID, so storing an unchanged reference
        // succeeds. With the empty ID of a new supplier, a match on any record that has an ID
        // counts.
        if (SameText(other->ShortRef(), AShortRef) && !SameText(other->ID(), AID)) {
            return QStringLiteral("Referentie ") + AShortRef + QStringLiteral(" bestaat reeds.");
        }
    }
    return {};
}

TSupplierListing SupplierListing(const QString& AID, int AActiveVMEID) {
    bool ok = false;
    const int id = AID.trimmed().toInt(&ok);
    if (!ok) {
        return TSupplierListing::BadID;
    }
    // With association 7 active, 12, 0 and -7 are listed and -8 is hidden. With 0 for no active
    // association, every negative ID is hidden.
    return id >= 0 || id == -AActiveVMEID ? TSupplierListing::Listed : TSupplierListing::Hidden;
}

QString BadSupplierIDsText(const QStringList& AIDs) {
    return QStringLiteral("Leveranciers met een ongeldige ID: ") + AIDs.join(QStringLiteral(", ")) +
           QStringLiteral(".");
}

namespace {
// The overview may be null, as it is in the copy made for a removed supplier.
bool HasOverview(const TLeverancier& L) {
    return L.BetalingsOverzicht() && L.BetalingsOverzicht()->Count() > 0;
}

bool IsOwnSupplier(const TLeverancier& L, int AActiveVMEID) {
    // The test on 0 keeps an ID of "-0" from matching when no association is active.
    return AActiveVMEID != 0 && L.ID().trimmed() == QStringLiteral("-") + QString::number(AActiveVMEID);
}

// Gathers the invoices of the list itself first, then those carried over, so the refusal names
// them in that order.
QStringList InvoicesOf(const TFacturen& AFacturen, const QString& AID) {
    QStringList ids;
    for (int i = 0; i < AFacturen.Count(); ++i) {
        if (SameText(AFacturen.Factuur(i)->LeverancierID(), AID)) {
            ids << AFacturen.Factuur(i)->FactuurID();
        }
    }
    const TBaseStringList<TFactuur>& carried = AFacturen.OverdrachtFacturen();
    for (int i = 0; i < carried.Count(); ++i) {
        if (SameText(carried.Objects(i)->LeverancierID(), AID)) {
            ids << carried.Objects(i)->FactuurID();
        }
    }
    return ids;
}
} // namespace

// The first match wins: a removed own record looks Removed, and an own record without any use
// looks Own, not Unused.
TSupplierLook SupplierLook(const TLeverancier& L, bool ARemoved, int AActiveVMEID) {
    if (ARemoved) {
        return TSupplierLook::Removed;
    }
    if (L.ID().trimmed() == QStringLiteral("0") || IsOwnSupplier(L, AActiveVMEID)) {
        return TSupplierLook::Own;
    }
    if (!L.SupplierUsed() && !HasOverview(L)) {
        return TSupplierLook::Unused;
    }
    return TSupplierLook::Normal;
}

TDeleteRefusal LeverancierDeleteRefusal(const TLeverancier& L, const TFacturen& AFacturen) {
    const QString id = L.ID().trimmed();
    const QString named = QStringLiteral("Leverancier \"") + L.ShortRef() + QStringLiteral("\" ");
    const QString header = QStringLiteral("Leverancier verwijderen");
    const QString cannot = QStringLiteral("Deze kan niet worden verwijderd.");
    // Any negative ID is refused here, not just that of the active association.
    if (id.startsWith(QLatin1Char('-'))) {
        return {header, named + QStringLiteral("is de VME.\r"), cannot};
    }
    if (id == QStringLiteral("0")) {
        return {header, named + QStringLiteral("is de Syndicus.\r"), cannot};
    }
    // Checked before the general test on bookings, so that the message can name the invoices.
    const QStringList invoices = InvoicesOf(AFacturen, id);
    if (!invoices.isEmpty()) {
        return {header,
                named + QStringLiteral("heeft facturen: ") + invoices.join(QStringLiteral(", ")) +
                    QStringLiteral(".\r"),
                cannot};
    }
    if (HasOverview(L) || L.SupplierUsed()) {
        return {header, named + QStringLiteral("heeft boekingen.\r"), cannot};
    }
    return {};
}

std::unique_ptr<TLeverancier> RemovedLeverancierCopy(const TLeverancier& L, TDateTime ANow) {
    auto copy = std::make_unique<TLeverancier>(L.ID(), L.ShortRef());
    copy->Assign(L);
    // These setters follow Assign so that they override whatever it took over from L. The caller
    // owns the copy, and L stays unchanged.
    copy->SetRemoved(true);
    copy->SetDateRemoved(ANow);
    copy->SetBetalingsOverzicht(nullptr);
    return copy;
}

std::unique_ptr<TLeverancier> RestoredLeverancierCopy(const TLeverancier& L) {
    auto copy = std::make_unique<TLeverancier>(L.ID(), L.ShortRef());
    copy->Assign(L);
    copy->SetRemoved(false);
    copy->SetDateRemoved(0);
    copy->SetBetalingsOverzicht(std::make_unique<TBetalingsOverzicht>());
    return copy;
}

QUrl BrowserURL(const QString& AText) {
    QString text = AText.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    if (!text.contains(QStringLiteral("://"))) {
        text.prepend(QStringLiteral("http://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString s = url.scheme().toLower();
    if (!url.isValid() || (s != QStringLiteral("http") && s != QStringLiteral("https")) ||
        url.host().isEmpty()) {
        return {};
    }
    return url;
}
