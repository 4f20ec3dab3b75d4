#include "Unit_SaveAll.h"

#include "Unit_DataFolders.h"
#include "Unit_Eigenaars.h"
#include "Unit_ModelContext.h"
#include "Unit_OverdrachtData.h"
#include "Unit_ProgramContext.h"
#include "Unit_StepBoundary.h"
#include "Unit_VME.h"

#include <exception>

namespace {

struct TWriterStep {
    TSaveOption Flag;
    const char* Text;
    bool TextOnlyWhenRun;
};

// The writers in the order they run, with the progress text shown before each.
constexpr TWriterStep cWriterSteps[] = {
    {soRubrieken, "Writing Data...", false},
    {soKavels, "Writing Kavels...", false},
    {soEigenaars, "Writing Eigenaars...", false},
    {soOpvraging, "Writing GarantieFonds...", true},
    {soAfrekening, "Writing Afrekening...", true},
    {soLeveranciers, "Writing Leveranciers...", false},
    {soMAR, "Writing Minimum RekeningStelsel...", false},
    {soFacturen, "Writing Facturatiegegevens...", false},
    {soZichtRekening, "Writing ZichtRekening...", false},
    {soSpaarrekening, "Writing SpaarRekening...", false},
    {soBetalingsOverzicht, "Writing Balansrekeningen...", false},
    {soVerkoop, "Writing Sales Data...", false},
    {soVerkoopDetails, "Writing Sales Details...", false},
};

// Clears the running mark however the save ends.
class TRunningGuard {
public:
    explicit TRunningGuard(bool& AFlag) : FFlag(AFlag) { FFlag = true; }
    ~TRunningGuard() { FFlag = false; }
    TRunningGuard(const TRunningGuard&) = delete;
    TRunningGuard& operator=(const TRunningGuard&) = delete;

private:
    bool& FFlag;
};

} // namespace

int CountSaveOptions(TSaveOptions AOptions) {
    int count = 0;
    for (int i = 0; i < cSaveOptionCount; ++i) {
        count += AOptions.Contains(static_cast<TSaveOption>(i)) ? 1 : 0;
    }
    return count;
}

int SaveAllProgressMax(bool AFullDB, TSaveOptions AOptions, int AOwners, int AModifiedWorkbooks) {
    int base = 0;
    if (AFullDB) {
        base = 26 + 2 * AOwners;
    } else {
        base = 2 * CountSaveOptions(AOptions);
        if (AOptions.Contains(soBetalingsOverzicht)) {
            base += 2 * AOwners + 4;
        }
    }
    return base + AModifiedWorkbooks;
}

bool TSaveAll::SaveAll(bool AFullDB, const QString& AHeader, bool ACloseDialog) {
    if (FRunning) {
        return false;
    }
    TRunningGuard running(FRunning);
    TSaveAllUI& ui = FParts.UI;
    try {
        if (!ui.ApplyDockedForm()) {
            return false;
        }
        const TSaveOptions options = FContext.SaveOptions();
        const int flags = AFullDB ? 0 : CountSaveOptions(options);

        TVME* vme = FContext.ActiveVME();
        TBoekjaar* year = FContext.ActiveBoekjaar();
        if (vme) {
            ui.CreateProgress(AHeader, vme->Naam(), year ? year->BoekJaarAsString(1) : QString());
        } else {
            ui.CreateProgress(AHeader, cProgramName, QString());
        }

        if ((AFullDB || flags > 0) && vme && year) {
            ui.SetProgressMax(SaveAllProgressMax(AFullDB, options, FContext.Eigenaars().Count(),
                                                 FParts.Saving.ModifiedCount()));
            ui.SetProgressPosition(1);
            ui.SetProgressInfo3(QStringLiteral("Writing to Database..."));
            ui.SetProgressStatus(QStringLiteral("Saving..."));
            ui.ShowProgress();
            RunWriters(AFullDB, options, *year);
        }
        if (year && year->VoorlopigeAfsluiting() && !year->DefinitieveAfsluiting()) {
            CarryOver(AFullDB);
        }
        SaveModifiedWorkbooks();

        ui.SetProgressText(QString());
        ui.FillProgress();
        ui.ProcessMessages();
        if (ACloseDialog) {
            ui.CloseProgress();
        }
        ui.ProcessMessages();
        ui.ShowStatus(0, QString());
        FContext.ClearSaveOptions();
        return true;
    } catch (...) {
        // The flags stay and so does every workbook that was not saved: a failed save
        // must not forget what still has to reach the disk.
        if (ACloseDialog) {
            ui.CloseProgress();
        }
        ui.ProcessMessages();
        ui.ShowStatus(0, QString());
        throw;
    }
}

void TSaveAll::RunWriters(bool AFullDB, TSaveOptions AOptions, TBoekjaar& ABoekjaar) {
    for (const TWriterStep& step : cWriterSteps) {
        bool runs = AFullDB || AOptions.Contains(step.Flag);
        if (step.Flag == soVerkoop) {
            // The lots writer writes the sale history too.
            runs = !AFullDB && AOptions.Contains(soVerkoop) && !AOptions.Contains(soKavels);
        }
        if (runs || !step.TextOnlyWhenRun) {
            FParts.UI.SetProgressText(QLatin1String(step.Text));
        }
        if (runs) {
            FParts.Writers.RunWriter(step.Flag, ABoekjaar);
        }
    }
}

void TSaveAll::CarryOver(bool AFullDB) {
    TOverdrachtTransfers* transfers = FParts.Transfers;
    if (!transfers) {
        throw EMervaloError(QStringLiteral("Overdracht naar het volgende boekjaar is niet beschikbaar"));
    }
    const std::unique_ptr<TOverdrachtData> data = transfers->BuildOverdrachtData();
    const TOverdrachtData* old = FContext.OverdrachtBalans();
    if (AFullDB || transfers->OverdrachtEigenaarsChanged(*data, old)) {
        transfers->TransferEigenaarsBalansenToLastBoekjaar(*data);
    }
    if (AFullDB || !transfers->CompareOverdrachtLeveranciers(*data, old)) {
        transfers->TransferLeveranciersBalansenToLastBoekjaar(*data);
    }
    if (AFullDB || !transfers->CompareOverdrachtGrootboek(*data, old)) {
        transfers->TransferGrootBoekBalansenToLastBoekjaar(*data);
    }
    if (AFullDB || !old || data->SaldoZichtrekening() != old->SaldoZichtrekening()) {
        transfers->TransferRekeningToLastBoekjaar(tZichtRekening, *data);
    }
    if (AFullDB || !old || data->SaldoSpaarRekening() != old->SaldoSpaarRekening()) {
        transfers->TransferRekeningToLastBoekjaar(tSpaarRekening, *data);
    }
}

void TSaveAll::SaveModifiedWorkbooks() {
    TWorkbookSaving& saving = FParts.Saving;
    TSaveAllUI& ui = FParts.UI;
    if (saving.ModifiedCount() == 0) {
        return;
    }
    ui.SetProgressInfo3(QStringLiteral("Saving Database"));
    // Each saved workbook is opened again once the last one is saved, each read on a
    // thread of its own from its save on, beside the saving of the next. A failed save or
    // open still opens every workbook saved before it, and the first failure is raised.
    std::vector<std::pair<int, QString>> saved;
    const auto openSavedAgain = [&] {
        std::exception_ptr first;
        for (const auto& [id, destination] : saved) {
            try {
                saving.ReOpenWorkBook(id, destination);
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        }
        saved.clear();
        if (first) std::rethrow_exception(first);
    };
    // The closed year and the next one are saved as one step.
    TYearsSave years(saving.ModifiedPaths());
    try {
        SaveEachModified(saved, years.Active());
        years.Done();
    } catch (...) {
        // The program goes on after a failed save, also after one for closing: what this
        // save closed is opened again, or the next save could not write into it.
        try {
            openSavedAgain();
        } catch (...) {
            // The save's own failure is the one the user is told.
        }
        throw;
    }
    if (!ui.ShuttingDown()) {
        openSavedAgain();
    }
}

void TSaveAll::SaveEachModified(std::vector<std::pair<int, QString>>& ASaved, bool AYears) {
    TWorkbookSaving& saving = FParts.Saving;
    TSaveAllUI& ui = FParts.UI;
    while (saving.ModifiedCount() > 0) {
        const Workbook workbook = saving.FirstModified();
        if (!saving.WorkBookIsOpen(workbook)) {
            saving.RemoveFirstModified();
            continue;
        }
        QString name = workbook.Name();
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
        ui.SetProgressText(QStringLiteral("Saving ") + saving.GetWorkBookDisplayName(name) +
                           QStringLiteral("..."));
        ui.ProgressStep();
        ui.ProcessMessages();
        const QString destination = workbook.FullName();
        const int id = saving.SaveWBToCloudFolder(workbook, destination);
        if (!ui.ShuttingDown()) {
            saving.OpenAgainAhead(id, destination);
        }
        ASaved.emplace_back(id, destination);
        if (AYears && saving.ModifiedCount() > 0) StepBoundary(TStepBoundary::YearsHalfSaved);
    }
}
