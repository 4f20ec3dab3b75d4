/*
 * Turns one save flag into the write of its table. RunWriter asks overridable methods for the
 * workbook that belongs to the given year and passes it, with the register from the context and
 * the shared hooks, to the table's writer. Where those workbooks come from is left to the derived
 * class.
 */
#include "Unit_SaveAll.h"

#include "Unit_BetalingsOverzichtDB.h"
#include "Unit_MainDataDB.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_MainDataFacturenDB.h"
#include "Unit_MainDataMARDB.h"
#include "Unit_MainDataVerkoopDetailsDB.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"

// True just for the year at index count - 2 of the active association, while it is closed
// provisionally and not definitively. With four years that is index 2.
bool TYearTableWriters::WritesNextYear(const TBoekjaar& ABoekjaar) const {
    const TVME* vme = FContext.ActiveVME();
    if (!vme || !ABoekjaar.VoorlopigeAfsluiting() || ABoekjaar.DefinitieveAfsluiting()) {
        return false;
    }
    return vme->IndexOfBoekjaar(&ABoekjaar) == vme->AantalBoekjaren() - 2;
}

void TYearTableWriters::RunWriter(TSaveOption AWriter, TBoekjaar& ABoekjaar) {
    switch (AWriter) {
    case soRubrieken:
        SaveRubriekenToWorkBook(FContext.Rubrieken(), MainDataWorkBook(ABoekjaar), FHooks);
        break;
    case soKavels:
        SaveKavelsToWorkBook(FContext, MainDataWorkBook(ABoekjaar), FHooks);
        break;
    case soEigenaars:
        SaveEigenaarsToWorkBook(FContext.Eigenaars(), MainDataWorkBook(ABoekjaar), FHooks);
        break;
    case soOpvraging:
        SaveOpvragingToWorkBook(FContext.Eigenaars(), MainDataWorkBook(ABoekjaar), FHooks);
        break;
    case soAfrekening:
        SaveAfrekeningToWorkBook(FContext.Eigenaars(), MainDataWorkBook(ABoekjaar), FHooks);
        break;
    case soLeveranciers:
        // The suppliers and the two accounts are written without the year: their methods choose
        // the workbook themselves.
        SaveLeveranciers();
        break;
    case soMAR:
        SaveMARToWorkBook(FContext.MARList(), MainDataWorkBook(ABoekjaar), FHooks);
        // The same list in memory goes into both workbooks, so the next year gets the chart of
        // accounts as it stands now.
        if (WritesNextYear(ABoekjaar)) {
            SaveMARToWorkBook(FContext.MARList(), NextYearMainDataWorkBook(), FHooks);
        }
        break;
    case soFacturen:
        // The follow-up reads the invoice table just written, so it runs only when the writer
        // reports success.
        if (SaveFacturenToWorkBook(FContext, MainDataWorkBook(ABoekjaar), FHooks)) {
            AfterFacturen(ABoekjaar);
        }
        break;
    case soZichtRekening:
        SaveRekening(tZichtRekening);
        break;
    case soSpaarrekening:
        SaveRekening(tSpaarRekening);
        break;
    case soBetalingsOverzicht:
        SaveBetalingsOverzichtToWorkBook(FContext, BetalingsOverzichtWorkBook(ABoekjaar),
                                         BetalingsOverzichtFileName(ABoekjaar), FHooks);
        break;
    case soVerkoop:
        SaveKavelVerkoopData(FContext.Kavels(), MainDataWorkBook(ABoekjaar), FHooks);
        break;
    case soVerkoopDetails:
        SaveVerkoopDetailsToWorkBook(FContext.VerkoopDetails(), MainDataWorkBook(ABoekjaar), FHooks);
        break;
    }
}
