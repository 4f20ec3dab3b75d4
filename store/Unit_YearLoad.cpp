/*
 * Fills a model context with one fiscal year's tables, read from the workbooks in a
 * TYearWorkbooks. LoadYear walks the order YearTables gives and passes each entry to
 * LoadYearTable, whose switch picks the reader and the workbook for that table. The context is the
 * shared state: what one step puts into it is there for the steps after it.
 */
#include "Unit_YearLoad.h"

#include "Unit_BetalingsOverzichtDB.h"
#include "Unit_MainDataDB.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_MainDataFacturenDB.h"
#include "Unit_MainDataMARDB.h"
#include "Unit_MainDataVerkoopDetailsDB.h"
#include "Unit_ModelContext.h"
#include "Unit_RekeningOverzichtDB.h"
#include "Unit_VME.h"

// The switch has no default, so a value outside the enumeration gives an empty string. The text
// can differ from the enumerator: AlgemeenRekeningstelsel becomes "Algemeen rekeningstelsel", with
// a space.
QString YearTableName(TYearTable ATable) {
    switch (ATable) {
    case TYearTable::Rubrieken:
        return QStringLiteral("Rubrieken");
    case TYearTable::Kavels:
        return QStringLiteral("Kavels");
    case TYearTable::Dagboeken:
        return QStringLiteral("Dagboeken");
    case TYearTable::Eigenaars:
        return QStringLiteral("Eigenaars");
    case TYearTable::AlgemeenRekeningstelsel:
        return QStringLiteral("Algemeen rekeningstelsel");
    case TYearTable::Betalingsoverzicht:
        return QStringLiteral("Betalingsoverzicht");
    case TYearTable::Facturen:
        return QStringLiteral("Facturen");
    case TYearTable::Verkoopgegevens:
        return QStringLiteral("Verkoopgegevens");
    case TYearTable::Zichtrekening:
        return QStringLiteral("Zichtrekening");
    case TYearTable::Spaarrekening:
        return QStringLiteral("Spaarrekening");
    }
    return QString();
}

const std::array<TYearTable, 10>& YearTables() {
    // The size is part of the type, so a new table changes it here and in the header. Raising it
    // to 11 without an eleventh entry would still compile and add Rubrieken, the enumerator with
    // value 0, a second time at the end.
    static const std::array<TYearTable, 10> order = {TYearTable::Rubrieken,
                                                     TYearTable::Kavels,
                                                     TYearTable::Dagboeken,
                                                     TYearTable::Eigenaars,
                                                     TYearTable::AlgemeenRekeningstelsel,
                                                     TYearTable::Betalingsoverzicht,
                                                     TYearTable::Facturen,
                                                     TYearTable::Verkoopgegevens,
                                                     TYearTable::Zichtrekening,
                                                     TYearTable::Spaarrekening};
    return order;
}

void LoadYearTable(TModelContext& AContext, TYearTable ATable, const TYearWorkbooks& AWorkbooks) {
    const Workbook& mainData = AWorkbooks.MainData;
    switch (ATable) {
    case TYearTable::Rubrieken:
        LoadRubriekenFromDB(AContext.Rubrieken(), mainData);
        break;
    case TYearTable::Kavels:
        LoadKavelsFromDB(AContext, mainData);
        break;
    case TYearTable::Dagboeken:
        LoadDagboekenFromDB(AContext.Dagboeken(), mainData);
        break;
    case TYearTable::Eigenaars:
        // Reads the settlements and calls for funds as well.
        LoadEigenaarsFromDB(AContext.Eigenaars(), mainData);
        break;
    case TYearTable::AlgemeenRekeningstelsel:
        LoadMARFromDB(AContext.MARList(), mainData);
        break;
    case TYearTable::Betalingsoverzicht:
        LoadBetalingsOverzichtFromDB(AContext, AWorkbooks.BetalingsOverzicht);
        break;
    case TYearTable::Facturen:
        LoadFacturenFromDB(AContext, mainData);
        // Every reconciliation number is read now, so the ones older books need are new.
        if (!HoldsCallMarks(AWorkbooks.BetalingsOverzicht)) {
            // The innermost call changes the context before the box is shown, since its result
            // goes into the message text.
            ShowInformationBox(EarlierPaymentsUsedMessage(TakeEarlierPaymentsAsUsed(AContext)));
        }
        break;
    case TYearTable::Verkoopgegevens:
        LoadVerkoopDetailsFromDB(AContext, mainData);
        break;
    case TYearTable::Zichtrekening:
    case TYearTable::Spaarrekening: {
        // Both accounts come from the same workbook; this flag picks the register and the matching
        // account type together. The active association and year are dereferenced below, so both
        // must be set before an account is loaded.
        const bool spaar = ATable == TYearTable::Spaarrekening;
        LoadRekeningFromDB(spaar ? AContext.SpaarRekening() : AContext.ZichtRekening(),
                           spaar ? tSpaarRekening : tZichtRekening, AWorkbooks.RekeningOverzicht,
                           *AContext.ActiveVME(), *AContext.ActiveBoekjaar());
        break;
    }
    }
}

// An exception from a reader ends the loop: the tables read before it stay in the context and the
// later ones are not read.
void LoadYear(TModelContext& AContext, const TYearWorkbooks& AWorkbooks) {
    for (TYearTable table : YearTables()) {
        LoadYearTable(AContext, table, AWorkbooks);
    }
}
