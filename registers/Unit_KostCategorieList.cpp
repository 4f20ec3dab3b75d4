/*
 * Holds the category dialog's rows in one vector, the two fixed classes first and the variable
 * ones after them. Edits change only this list; Delete also reads the registers to see whether a
 * class is in use. Each row keeps its former title through renames and moves, which is how a row
 * can later be traced to the class it came from. Positions named AItem count the fixed rows, while
 * GetTitel's index starts after them.
 */
#include "Unit_KostCategorieList.h"

#include "UnitConstants.h"
#include "Unit_Errors.h"
#include "Unit_KostKlassen.h"
#include "Unit_KostKlassenRemap.h"
#include "Unit_ModelContext.h"
#include "Unit_StrCompare.h"

#include <algorithm>

TKostCategorieList::TKostCategorieList() {
    FItems.push_back({0, cKostKlasseAlgemeen, QStringLiteral("/")});
    FItems.push_back({0, cKostKlassePrive, QStringLiteral("/")});
}

// Meant for filling the list before any edit: the title is taken as it is, without trimming or a
// check for duplicates, and the numbers run 1, 2, 3.
void TKostCategorieList::AddTitel(const QString& ATitel) {
    FItems.push_back({Count() + 1, ATitel, ATitel});
}

QString TKostCategorieList::GetTitel(int AIndex, QString& AOrgTitel) const {
    const TItem& item = FItems.at(size_t(AIndex + cFixedCount));
    AOrgTitel = item.OrgTitel;
    return item.Titel;
}

QString TKostCategorieList::ItemText(const TItem& AItem) {
    return QString::number(AItem.Nr) + QStringLiteral(" - ") + AItem.Titel + QLatin1Char('|') +
           AItem.OrgTitel;
}

// "3 - Lift-A|Lift" gives "Lift-A": the part from "|" on is cut first, and only the first "-"
// separates, so a title may hold one itself.
QString TKostCategorieList::TitleOfItemText(const QString& AText) {
    const QString name = AText.section(QLatin1Char('|'), 0, 0);
    const int dash = name.indexOf(QLatin1Char('-'));
    return (dash < 0 ? name : name.mid(dash + 1)).trimmed();
}

// Compares with the present titles, fixed ones included, and not with former ones, so a title that
// was renamed away can be used again.
QString TKostCategorieList::DuplicateOf(const QString& ATitel) const {
    for (const TItem& item : FItems) {
        if (SameText(item.Titel, ATitel)) {
            return QLatin1Char('"') + ATitel + QStringLiteral("\" bestaat reeds.");
        }
    }
    return {};
}

// An empty title gives no message either; AItem stays -1, which is how the caller sees that
// nothing was added.
QString TKostCategorieList::New(const QString& ATitel, int& AItem) {
    const QString titel = ATitel.trimmed();
    AItem = -1;
    if (titel.isEmpty()) {
        return {};
    }
    if (const QString refused = DuplicateOf(titel); !refused.isEmpty()) {
        return refused;
    }
    // After a delete the numbers may skip: the next one follows the highest.
    int nr = 0;
    for (const TItem& item : FItems) {
        nr = std::max(nr, item.Nr);
    }
    FItems.push_back({nr + 1, titel, QStringLiteral("-")});
    AItem = int(FItems.size()) - 1;
    return {};
}

QString TKostCategorieList::Rename(int AItem, const QString& ATitel) {
    const QString titel = ATitel.trimmed();
    if (AItem < 0 || AItem >= int(FItems.size()) || FItems[size_t(AItem)].Fixed() || titel.isEmpty()) {
        return {};
    }
    if (const QString refused = DuplicateOf(titel); !refused.isEmpty()) {
        return refused;
    }
    FItems[size_t(AItem)].Titel = titel;
    return {};
}

bool TKostCategorieList::MoveUp(int AItem) {
    if (AItem <= cFixedCount || AItem >= int(FItems.size())) {
        return false;
    }
    // Swapping the numbers first and then the whole rows leaves the numbers in place: "1 Water, 2
    // Gas" becomes "1 Gas, 2 Water".
    std::swap(FItems[size_t(AItem)].Nr, FItems[size_t(AItem - 1)].Nr);
    std::swap(FItems[size_t(AItem)], FItems[size_t(AItem - 1)]);
    return true;
}

bool TKostCategorieList::MoveDown(int AItem) {
    if (AItem < cFixedCount || AItem >= int(FItems.size()) - 1) {
        return false;
    }
    // Moving a row down is the same exchange as moving the row below it up.
    return MoveUp(AItem + 1);
}

QString TKostCategorieList::Delete(int AItem, const TModelContext& AContext) {
    if (AItem < cFixedCount || AItem >= int(FItems.size())) {
        return {};
    }
    const TItem& item = FItems[size_t(AItem)];
    // The lookup uses the former title because the registers still hold the classes as they were
    // before the dialog's edits.
    const int index = AContext.KostKlassen().FindIndex(item.OrgTitel);
    if (index > 0 && KostKlasseHasBookings(AContext.Facturen(), index)) {
        return QStringLiteral("Kost-Categorie <") + item.Titel +
               QStringLiteral("> kan niet worden verwijderd.") + QLatin1Char('\r') +
               QStringLiteral("Hierop zijn reeds facturen/credotnota's geboekt.");
    }
    FItems.erase(FItems.begin() + AItem);
    return {};
}
