/*
 * Passes the document writers' requests on to the settings for templates and agent, and to the
 * workbook slots for the year folder, the next year's savings account and settlement rows.
 */
#include "Unit_DocumentSources.h"

#include "Unit_Config.h"
#include "Unit_DataFolders.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzichtDB.h"
#include "Unit_WorkBooks.h"
#include "Unit_YearTables.h"

QString TStoreDocumentSources::TemplateFile(const QString& AName) const {
    return FConfig.GetFileLocation(AName);
}

QString TStoreDocumentSources::YearFolder() const {
    return FSlots.Folders().DBPath(FContext.ActiveVME());
}

TAgent TStoreDocumentSources::Agent() const {
    return {FConfig.SyndicusKantoor(),  FConfig.SyndicusNaam(),     FConfig.SyndicusStraat(),
            FConfig.SyndicusGemeente(), FConfig.SyndicusTelefoon(), FConfig.SyndicusEMail()};
}

std::unique_ptr<TRekeningList> TStoreDocumentSources::NextYearSavings() {
    return LoadSpaarRekeningLaatsteBoekjaar(FSlots);
}

int TStoreDocumentSources::UpdateAfrekening(const TEigenaar& AEigenaar) {
    TSlotTableHooks Hooks(FSlots);
    // The leading :: reaches the free function; without it the name would find this method, which
    // takes one argument.
    return ::UpdateAfrekening(FContext, FSlots, AEigenaar, Hooks);
}
