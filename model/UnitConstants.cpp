/*
 * Turns stored ordinals and enumeration members into values and names, fills payment lines from
 * bank transactions, and builds file dialog filters from a list of extensions. The three filter
 * methods of TExtList walk the same table in the same order, which keeps an index from
 * getFilterIndex in step with the entries of Filter and NameFilters.
 */
#include "UnitConstants.h"

#include "Unit_StrCompare.h"

#include <array>

QString RekeningDB_TabName(TRekeningDB_Tabs ATab) {
    return ATab == ZichtRekening ? QStringLiteral("ZichtRekening") : QStringLiteral("SpaarRekening");
}

TTypeVerrichting TypeVerrichtingFromInt(int AValue) {
    // Relies on TInterneOverboeking being the highest ordinal and on the values having no gaps: 9
    // is converted, 10 gives tUndefined. A kind added after it must move this limit.
    if (AValue < 0 || AValue > TInterneOverboeking) {
        return tUndefined;
    }
    return static_cast<TTypeVerrichting>(AValue);
}

QString SaveOptionName(TSaveOption AOption) {
    // Indexed by ordinal, so the order must follow TSaveOption. An ordinal outside the table gives
    // an empty string.
    static const std::array<const char*, cSaveOptionCount> names = {
        "soRubrieken",      "soKavels",        "soEigenaars",     "soLeveranciers",       "soMAR",
        "soFacturen",       "soZichtRekening", "soSpaarrekening", "soBetalingsOverzicht", "soVerkoop",
        "soVerkoopDetails", "soAfrekening",    "soOpvraging"};
    return AOption < names.size() ? QString::fromLatin1(names[AOption]) : QString();
}

QString KeyValueName(TKeyValue) {
    return QStringLiteral("kvDownloadFolder");
}

TVerrichting::TVerrichting(int32_t ADocNr) {
    FDocNr = ADocNr;
    FTarvoDocNr = 0;
    FType = tBankImport;
}

void TVerrichting::Clone(const TVerrichting& AVerrichting) {
    *this = AVerrichting;
}

void TBetalingsInfo::UpdateVerrichting(const TVerrichting& AVerrichting) {
    // The line's date is the booking date, not the value date.
    FDatum = AVerrichting.BoekDatum();
    FBedrag = AVerrichting.Bedrag();
    FOmschrijving = AVerrichting.Beschrijving();
    FReferentie = AVerrichting.Referentie();
    FNaam = AVerrichting.Naam();
    FRekeningNr = AVerrichting.RekeningNr();
    FMededeling = AVerrichting.Mededeling();
    FDocNr = AVerrichting.DocNr();
    FType = AVerrichting.TypeVerrichting();
}

namespace {
struct TFilterEntry {
    const char* Ext;
    const char* Name;
};
// The order here fixes both the order of the filter entries and their indexes.
constexpr TFilterEntry kFilterEntries[] = {
    {".xlsx", "Excel files"}, {".txt", "Text files"}, {".csv", "Delimited Text files"}};
} // namespace

TExtList::TExtList(const QString& AList) {
    // Splitting an empty string would give one empty item, and the list would no longer count as
    // empty.
    if (!AList.isEmpty()) {
        FItems = AList.split(';');
    }
    FFilterIndex = FItems.isEmpty() ? 1 : 2;
}

int TExtList::IndexOf(const QString& AExt) const {
    for (int i = 0; i < FItems.size(); ++i) {
        if (SameText(FItems[i], AExt)) {
            return i;
        }
    }
    return -1;
}

bool TExtList::IsValid(const QString& AExt) const {
    return IndexOf(AExt) >= 0;
}

QString TExtList::Filter() const {
    QString filter = QStringLiteral("All files (*.*)|*.*");
    for (const TFilterEntry& e : kFilterEntries) {
        if (IsValid(QLatin1String(e.Ext))) {
            filter += QStringLiteral("|%1 (*%2)|*%2").arg(QLatin1String(e.Name), QLatin1String(e.Ext));
        }
    }
    return filter;
}

QStringList TExtList::NameFilters() const {
    QStringList filters{QStringLiteral("All files (*)")};
    for (const TFilterEntry& e : kFilterEntries) {
        if (IsValid(QLatin1String(e.Ext))) {
            filters << QStringLiteral("%1 (*%2)").arg(QLatin1String(e.Name), QLatin1String(e.Ext));
        }
    }
    return filters;
}

int TExtList::getFilterIndex(const QString& AExt) const {
    if (!IsValid(AExt)) {
        return FFilterIndex;
    }
    // Entry 1 is "All files"; only table entries present in the list raise the index. For
    // ".txt;.csv", ".xlsx" is skipped, ".txt" is 2 and ".csv" is 3.
    int index = 1;
    for (const TFilterEntry& e : kFilterEntries) {
        if (IsValid(QLatin1String(e.Ext))) {
            ++index;
            if (SameText(AExt, QLatin1String(e.Ext))) {
                return index;
            }
        }
    }
    return 1;
}
