#pragma once
// The variable cost classes renumbered after a restructuring.
#include "Unit_Currency.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class TFacturen;
class TKavel;
class TModelContext;

// One variable class as it stands after a restructuring: its name, its expected total
// of shares, and the variable class before (0 = the first variable class) whose keys
// and invoice amounts it carries on; -1 for a new class, which starts at 0 everywhere.
struct TKlasseRemap {
    QString Naam;
    uint32_t Quotiteit = 0;
    int Bron = -1;
};

// The whole new set of classes: "Algemeen" with its expected total, then the variable
// classes in their new order ("Privé" always stays last, with no expected total).
struct TKostKlassenPlan {
    uint32_t AlgemeenQuotiteit = 0;
    std::vector<TKlasseRemap> Klassen;
};

// The texts a count that does not match the classes raises, per register; the two forms
// that restructure the classes word them differently and check them in a different order.
struct TRemapErrors {
    QString Kavels;
    QString OverdrachtFacturen;
    QString Facturen;
    bool InvoicesFirst = false;
};
// The lots form: errors 162 (every invoice, carried over or not) and 163 (lots).
TRemapErrors KavelsFormRemapErrors();
// The cost-classes form: errors 061 (lots), 062 (carried over), 063 (current invoices).
TRemapErrors KostKlassenFormRemapErrors();

// The keys of lots as a form shows them (all of them, "Algemeen" first, in the classes'
// order before the change); a lot not in the map carries its stored keys.
using TKavelSleutels = QHash<const TKavel*, std::vector<uint32_t>>;

// Restructures the classes, every lot's keys and every invoice's (current and carried
// over) class amounts together. The new state is built aside and checked whole; only when
// every check passes it replaces the old one, so a failure leaves the three registers
// exactly as they were. Afterwards the calculated totals of shares are recomputed.
class TKostKlassenRemap {
public:
    explicit TKostKlassenRemap(TModelContext& AContext) : FContext(AContext) {}

    void Apply(const TKostKlassenPlan& APlan, const TRemapErrors& AErrors,
               const TKavelSleutels& AShownKeys = {});

    // Called once per lot and invoice worked out, before anything is replaced; a test
    // throws from it to prove that nothing changes then.
    std::function<void()> OnRecordDone;

private:
    TModelContext& FContext;
};

// Whether any invoice, current or carried over, has a non-zero amount in class AIndex:
// such a class cannot go, even when its amounts add up to 0. Raises "Error 241" when the
// invoices' class names do not match the classes.
bool KostKlasseHasBookings(const TFacturen& AFacturen, int AIndex);
