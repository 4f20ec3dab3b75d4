/*
 * Connects the table writers to the workbook slots. A fiscal year is first resolved to a slot
 * number, and the slot holds the workbook and the path of its file. TSlotTableWriters hands these
 * to the central save, while the free functions write one table or single rows themselves, some of
 * them saving the file straight away. A year without a slot, or a missing active year, ends in an
 * EMervaloError.
 */
#include "Unit_YearTables.h"

#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_MainDataDB.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_MainDataFacturenDB.h"
#include "Unit_MainDataVerkoopDetailsDB.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// Gives the workbook number that ReOpenWorkBook expects for a main-data slot: slot 0 gives 1, slot
// 1 gives 4, slot 2 gives 7.
constexpr int MainDataID(int ASlot) {
    return 3 * ASlot + 1;
}

int YearSlot(const TModelContext& AContext, const TBoekjaar& ABoekjaar) {
    const TVME* vme = AContext.ActiveVME();
    // Having no active association is treated like a year without a slot, so callers get either an
    // index of zero or more or an exception.
    const int slot = vme ? vme->GetBoekjaarDBIndex(&ABoekjaar) : -1;
    if (slot < 0) {
        throw EMervaloError(QStringLiteral("Boekjaar ") + ABoekjaar.BoekJaarAsString(0) +
                            QStringLiteral(" heeft geen werkmap"));
    }
    return slot;
}

// The main-data workbook of a slot, opened there first when it is not open; AErrorNumber
// names the error of a missing file.
Workbook OpenMainData(TModelContext& AContext, TWorkBookSlots& ASlots, int ASlot, const TBoekjaar& ABoekjaar,
                      int AErrorNumber) {
    TWorkBook& slot = ASlots.FWB_MainData[size_t(ASlot)];
    // An open workbook is returned as it stands, with its unsaved changes; the path and the file
    // are not looked at.
    if (WorkBookIsOpen(ASlots.Excel(), slot.WB)) {
        return slot.WB;
    }
    const QString path = ASlots.Folders().GetFullDBPath(dbMaindata, AContext.ActiveVME(), &ABoekjaar);
    if (!QFileInfo::exists(path)) {
        throw EMervaloError(QStringLiteral("Error %1: ").arg(AErrorNumber) + path +
                            QStringLiteral(" does not exist!"));
    }
    // Set only once the file is known to exist, so a missing file leaves the slot as it was.
    // SaveAtOnce later takes its target from this path.
    slot.DBPath = path;
    ASlots.ReOpenWorkBook(MainDataID(ASlot), path);
    return slot.WB;
}

TBoekjaar& ActiveYear(const TModelContext& AContext) {
    TBoekjaar* year = AContext.ActiveBoekjaar();
    if (!year) {
        throw EMervaloError(QStringLiteral("No active fiscal year"));
    }
    return *year;
}

// The active year's main-data workbook, opened into its slot when needed.
Workbook ActiveMainData(TModelContext& AContext, TWorkBookSlots& ASlots) {
    const TBoekjaar& year = ActiveYear(AContext);
    return OpenMainData(AContext, ASlots, YearSlot(AContext, year), year, 431);
}

// Saves the workbook of a main-data slot to its file at once and opens it again there.
void SaveAtOnce(TWorkBookSlots& ASlots, int ASlot) {
    TWorkBook& slot = ASlots.FWB_MainData[size_t(ASlot)];
    // Path and workbook are copied out of the slot first, so both calls below work with the values
    // from before the save, whatever happens to the slot in between.
    const QString path = slot.DBPath;
    Workbook wb = slot.WB;
    const int id = ASlots.SaveWBToCloudFolder(wb, path);
    ASlots.ReOpenWorkBook(id, path);
}

} // namespace

void TSlotTableHooks::ProgressStep() {
    // The UI is optional and defaults to null; without one the progress calls do nothing.
    if (FUI) {
        FUI->ProgressStep();
    }
}

void TSlotTableHooks::CloseProgress() {
    if (FUI) {
        FUI->CloseProgress();
    }
}

int TSlotTableWriters::SlotOf(const TBoekjaar& ABoekjaar) const {
    return YearSlot(FContext, ABoekjaar);
}

// Returns what the slot holds and opens nothing, unlike NextYearMainDataWorkBook, which opens the
// file when needed.
Workbook TSlotTableWriters::MainDataWorkBook(TBoekjaar& ABoekjaar) {
    return FSlots.FWB_MainData[size_t(SlotOf(ABoekjaar))].WB;
}

Workbook TSlotTableWriters::BetalingsOverzichtWorkBook(TBoekjaar& ABoekjaar) {
    return FSlots.FWB_BetalingsOverzicht[size_t(SlotOf(ABoekjaar))].WB;
}

QString TSlotTableWriters::BetalingsOverzichtFileName(TBoekjaar& ABoekjaar) {
    return FileNamePart(FSlots.FWB_BetalingsOverzicht[size_t(SlotOf(ABoekjaar))].DBPath);
}

Workbook TSlotTableWriters::NextYearMainDataWorkBook() {
    const TVME* vme = FContext.ActiveVME();
    TBoekjaar* last = vme ? vme->LastBoekjaar() : nullptr;
    if (!last) {
        throw EMervaloError(QStringLiteral("Error 330: no next fiscal year"));
    }
    // The last fiscal year goes into slot 0, whichever year is being saved.
    return OpenMainData(FContext, FSlots, 0, *last, 330);
}

void TSlotTableWriters::SaveLeveranciers() {
    if (!OnSaveLeveranciers) {
        throw EMervaloError(QStringLiteral("Writing Leveranciers is not available"));
    }
    OnSaveLeveranciers();
}

void TSlotTableWriters::SaveRekening(TTypeRekening ARekening) {
    if (!OnSaveRekening) {
        throw EMervaloError(QStringLiteral("Writing the account overview is not available"));
    }
    OnSaveRekening(ARekening);
}

void TSlotTableWriters::AfterFacturen(TBoekjaar& ABoekjaar) {
    const TVME* vme = FContext.ActiveVME();
    // A mirror that is switched off, or whose folder is absent, is passed over without an error.
    // The test for an empty name is needed because QDir takes an empty path as the current
    // directory, which would then receive the copy.
    if (vme && vme->MirrorFacturen() && !vme->MirrorFacturenFolder().isEmpty() &&
        QDir(vme->MirrorFacturenFolder()).exists()) {
        SaveFacturenMirror(FSlots.Excel(), FContext, MainDataWorkBook(ABoekjaar), vme->MirrorFacturenFolder(),
                           ABoekjaar.BoekJaarAsString(0));
    }
    // Runs after the mirror copy, so an exception while mirroring also keeps this handler from
    // being called.
    if (OnAfterFacturen && ABoekjaar.VoorlopigeAfsluiting() && !ABoekjaar.DefinitieveAfsluiting()) {
        OnAfterFacturen(ABoekjaar);
    }
}

void SaveVerkoopDetailsToDB(TModelContext& AContext, TWorkBookSlots& ASlots, TBoekjaar& ABoekjaar, bool ASave,
                            TTableDBHooks& AHooks) {
    // Resolved before anything is written, so a year without a slot raises with the workbook
    // unchanged. With ASave false the new details stay in the open workbook.
    const int slot = YearSlot(AContext, ABoekjaar);
    if (SaveVerkoopDetailsToWorkBook(AContext.VerkoopDetails(), ASlots.FWB_MainData[size_t(slot)].WB,
                                     AHooks) &&
        ASave) {
        SaveAtOnce(ASlots, slot);
    }
}

int SaveVerkoopDetails(TModelContext& AContext, TWorkBookSlots& ASlots, TTableDBHooks& AHooks) {
    SaveVerkoopDetailsToDB(AContext, ASlots, ActiveYear(AContext), true, AHooks);
    return 1;
}

// The row changes in the open workbook only; nothing here saves the file, and the same goes for
// UpdateOpvraging.
int UpdateAfrekening(TModelContext& AContext, TWorkBookSlots& ASlots, const TEigenaar& AEigenaar,
                     TTableDBHooks& AHooks) {
    const Workbook wb = ActiveMainData(AContext, ASlots);
    return UpdateAfrekeningInWorkBook(AContext.Eigenaars(), AEigenaar, wb, AHooks);
}

int UpdateOpvraging(TModelContext& AContext, TWorkBookSlots& ASlots, const TEigenaar& AEigenaar,
                    TTableDBHooks& AHooks) {
    const Workbook wb = ActiveMainData(AContext, ASlots);
    return UpdateOpvragingInWorkBook(AContext.Eigenaars(), AEigenaar, wb, AHooks);
}

void SaveAfrekeningRowsAtOnce(TModelContext& AContext, TWorkBookSlots& ASlots,
                              const std::vector<const TEigenaar*>& AEigenaars, TTableDBHooks& AHooks) {
    const TBoekjaar& year = ActiveYear(AContext);
    const int slot = YearSlot(AContext, year);
    // Must come before the workbook is fetched: the handle taken below has to be the one the slot
    // holds after this call.
    ASlots.ReadAgainForAnOwnWrite(ASlots.FWB_MainData[size_t(slot)]);
    const Workbook wb = ActiveMainData(AContext, ASlots);
    for (const TEigenaar* owner : AEigenaars) {
        // Any result but 1 stops the run before the save. If the third of three owners has no row,
        // the first two are changed in the open workbook, the file is untouched and the flag keeps
        // the table pending.
        if (UpdateAfrekeningInWorkBook(AContext.Eigenaars(), *owner, wb, AHooks) != 1) {
            // Not saved at all: the rows written so far wait with the rest of the table.
            AContext.SetSaveOptions({soAfrekening});
            throw EMervaloError(QStringLiteral("De afrekening van ") + owner->ID() +
                                QStringLiteral(" staat nog niet in ") + wb.Name() + QLatin1Char('.'));
        }
    }
    // One save after the loop covers all the rows, so the file never holds just part of them.
    SaveAtOnce(ASlots, slot);
}
