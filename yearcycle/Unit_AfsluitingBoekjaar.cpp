/*
 * Closes the last fiscal year provisionally and sets up the year that follows it. After the
 * guards, the period question and a save of the closing year, it makes the new folder, appends the
 * year, turns the registers over to it and saves them, then writes the closed year's flag and the
 * new row. TClosingState records which of these steps took effect, and Rollback undoes just those.
 * The marker is written before the first change and cleared only when the closing, or its undo, is
 * complete.
 */
#include "Unit_AfsluitingBoekjaar.h"

#include "Unit_DataFolders.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"
#include "Unit_StepBoundary.h"
#include "Unit_VME.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <exception>

namespace {

const QString cVoorlopigHeader = QStringLiteral("Voorlopige Afsluiting");

// The refusals come first and the one question last, so nobody is asked about settlements when the
// closing cannot go on anyway. Each refusal shows its own box; the caller only has to stop.
bool CheckGuards(TModelContext& AContext, TAfsluitingHooks& AHooks, const TVME& AVME, TDateTime ATime) {
    const int count = AVME.AantalBoekjaren();
    // The last year has index count - 1, so count - 2 is the one before it: with three years,
    // index 1. A single year has no predecessor and skips the test.
    if (count >= 2 && !AVME.Boekjaar(count - 2)->DefinitieveAfsluiting()) {
        ShowDlg(cVoorlopigHeader, QStringLiteral("Het vorige boekjaar is nog niet definitief gesloten."),
                QStringLiteral("Het vorige boekjaar dient definitief te zijn afgesloten vooraleer een nieuw "
                               "boekjaar kan worden aangemaakt."),
                mtWarning, Buttons(mbOK));
        return false;
    }
    const TDate afs = AVME.LastBoekjaar()->AFSDate();
    // Only -1, an end before ATime, passes; equality refuses as well.
    if (CompareDatum(afs, ATime) != -1) {
        ShowDlg(
            cVoorlopigHeader, QStringLiteral("Voorlopige aflsuiting nu niet mogelijk."),
            QStringLiteral("Een boekjaar kan pas worden afgesloten na het einde van de boekhoudperiode (") +
                DatumToStr(afs) + QStringLiteral(")!"),
            mtWarning, Buttons(mbOK));
        return false;
    }
    if (!AHooks.AlleVerrichtingenToegewezen()) {
        ShowDlg(cVoorlopigHeader, QString(),
                QStringLiteral("Niet alle verrichtingen op de zichtrekening werden toegewezen - "
                               "Betalingsoverzicht te updaten"),
                mtError, Buttons(mbOK));
        return false;
    }
    if (!AfrekeningenAangemaakt(AContext.Eigenaars())) {
        const int answer =
            ShowDlg(cVoorlopigHeader, QStringLiteral("Doorgaan met voorlopige afsluiting?"),
                    QStringLiteral("De afrekening werd nog niet voor alle mede-eigenaars aangemaakt. "),
                    mtConfirmation, Buttons(mbYes, mbCancel));
        // Only an explicit yes goes on; any other way out of the box stops the closing.
        if (answer != mrYes) {
            return false;
        }
    }
    return true;
}

// What the closing has done so far, to be undone when a later step fails.
struct TClosingState {
    // Set once the folder was really created by this closing; Rollback deletes the folder with all
    // it holds, so it must not do so on a guess.
    bool FolderMade = false;
    // Tells Rollback that the year list, the active year and the workbook slots have to be put
    // back.
    bool YearAppended = false;
    // Set after the closed year's flag was written, so that only a written flag is taken back.
    bool FlagWritten = false;
};

// Undoes what the closing did; the reasons of the undo steps that failed, empty when all is
// back as it was.
QStringList Rollback(TModelContext& AContext, TAfsluitingHooks& AHooks, TVME& AVME, TBoekjaar& AClosed,
                     const QString& ANewFolder, const TClosingState& AState) {
    // Each undo step runs even when an earlier one fails, so as much as possible is back.
    QStringList failures;
    // Runs one undo step and turns whatever it throws into a line of failures. Nothing may escape:
    // an exception would leave the caller's catch block, skip the remaining steps and hide the
    // first error.
    auto attempt = [&failures](auto&& AStep) {
        try {
            AStep();
        } catch (const std::exception& error) {
            failures << QString::fromUtf8(error.what());
        } catch (...) {
            failures << QStringLiteral("onbekende fout");
        }
    };
    TWorkbookWrites& writes = AContext.WorkbookWrites();
    // The undo runs backwards through the closing: the flag, then the year, then the folder.
    if (AState.FlagWritten) {
        attempt([&] { AClosed.SetVoorlopigeAfsluiting(false, 0); });
    }
    if (AState.YearAppended) {
        // Slot 0 holds the new year's workbooks. They are closed before the closed year's
        // workbooks move back into that slot, and before the folder with their files is deleted
        // below.
        attempt([&] { writes.CloseBoekjaarSlot(0); });
        AVME.RemoveLastBoekjaar();
        AVME.SetActiveBoekjaar(&AClosed);
        attempt([&] { writes.MoveBoekjaarSlot(1, 0); });
        AHooks.BoekjarenChanged();
    }
    if (AState.FolderMade && !QDir(ANewFolder).removeRecursively()) {
        failures << QStringLiteral("De map ") + ANewFolder + QStringLiteral(" kan niet worden verwijderd");
    }
    AContext.SetSaveOptions(TSaveOptions());
    // This reads the active year, so it has to follow SetActiveBoekjaar above; the registers in
    // memory may already have been turned over to the new year.
    attempt([&] { AHooks.ReloadActiveBoekjaar(); });
    return failures;
}

} // namespace

bool VoorlopigeAfsluiting(TModelContext& AContext, TAfsluitingHooks& AHooks, TDateTime ATime) {
    TVME* vme = AContext.ActiveVME();
    // The tests run from left to right, so a missing association or an empty year list is caught
    // before it is used. The year must also be the active one, because the registers in memory are
    // the active year's.
    if (!vme || !vme->LastBoekjaar() || vme->ActiveBoekjaar() != vme->LastBoekjaar()) {
        return false;
    }
    TBoekjaar& closed = *vme->LastBoekjaar();
    // A year already closed provisionally ends here without a message, before any guard can show
    // one.
    if (closed.VoorlopigeAfsluiting() || !CheckGuards(AContext, AHooks, *vme, ATime)) {
        return false;
    }
    TNieuwePeriode period;
    period.OVR1 = closed.OVRDate();
    period.AFS1 = closed.AFSDate();
    // The new year starts the day after the old one ends: an end of 31/12/2024 gives 1/1/2025.
    // AFS2 is only a proposal that the dialog may change.
    period.OVR2 = closed.AFSDate() + 1;
    period.AFS2 = DefaultNieuwAFS(closed.AFSDate());
    if (!AHooks.AskNieuwePeriode(vme->Naam(), period)) {
        return false;
    }

    // The closing year is saved first: from then on its workbooks are what a failed
    // attempt returns to.
    // A form that cannot close yet has shown why; what it holds belongs to this year.
    if (!AHooks.CloseCurrentForm()) {
        return false;
    }
    AContext.SetSaveOptions(TSaveOptions{soAfrekening});
    try {
        AHooks.SaveAll(false);
    } catch (const EReportedError&) {
        // The failure has already been shown, so no second box follows.
        return false;
    } catch (const std::exception& error) {
        ShowDlg(cVoorlopigHeader, QStringLiteral("Voorlopige afsluiting niet uitgevoerd."),
                FailureText(QStringLiteral("Het boekjaar kon niet worden bewaard."), ReasonOf(error)),
                mtError, Buttons(mbOK));
        return false;
    }

    StepBoundary(TStepBoundary::ClosingSaved);
    // Declared outside the try block so that the catch below can see how far the closing came.
    TClosingState state;
    bool done = false;
    const TDataFolders folders = AHooks.DataFolders();
    const QString newFolder = BoekjaarFolderName(period.OVR2, period.AFS2);
    QString vmeFolder;
    try {
        vmeFolder = folders.VMEFolder(vme->Naam());
    } catch (const std::exception& error) {
        ShowDlg(cVoorlopigHeader, QStringLiteral("Voorlopige afsluiting mislukt."),
                FailureText(QString(), ReasonOf(error)), mtError, Buttons(mbOK));
        // Only the save has happened by now, so there is nothing to undo.
        return false;
    }
    const QString newPath = vmeFolder + QLatin1Char('/') + newFolder;
    // A folder of that name may hold another attempt's data: it is never touched.
    if (QFileInfo::exists(newPath)) {
        ShowDlg(cVoorlopigHeader, QStringLiteral("Het nieuwe boekjaar bestaat al."),
                QStringLiteral("De map ") + newPath +
                    QStringLiteral(" bestaat al. Verplaats of verwijder ze eerst."),
                mtError, Buttons(mbOK));
        return false;
    }
    try {
        AHooks.ShowProgress(0, QStringLiteral("Voorlopige afsluiting van het boekjaar..."));
        AHooks.ShowProgress(1, QStringLiteral("Aanmaken boekjaar..."));
        // Written before the folder exists and naming both years' folders, so a crash at any later
        // step leaves a record of what to undo.
        WriteYearStep(vmeFolder, {TYearStepKind::Afsluiting, closed.FolderName(), newFolder});
        StepBoundary(TStepBoundary::ClosingMarked);
        // False means that no folder was made: the marker is cleared and the closing stops without
        // a rollback or a box of its own.
        if (!folders.CreateNewBoekjaarFolder(vme->Naam(), period.OVR2, period.AFS2)) {
            ClearYearStep(vmeFolder);
            AHooks.CloseProgress();
            return false;
        }
        state.FolderMade = true;
        StepBoundary(TStepBoundary::ClosingYearMade);
        TBoekjaar* next = vme->AppendNieuwBoekjaar(period.OVR2, period.AFS2);
        state.YearAppended = true;
        // The new year becomes active first, because the hook on the next line opens the active
        // year's workbooks.
        vme->SetActiveBoekjaar(next);
        AHooks.OpenBoekjaarWorkBooks(0);
        AHooks.ShowProgress(2, QStringLiteral("Inschrijven documenten [VME]..."));
        // From here the registers in memory are the new year's. The closed year's figures then
        // live only in its saved workbooks, which is why that save had to succeed earlier.
        TransformRegistersToNewYear(AContext, period, ATime);
        AHooks.ShowProgress(3, QStringLiteral("Inschrijven documenten [Facturen]..."));
        AHooks.ShowProgress(4, QStringLiteral("Inschrijven documenten [Verkoop]..."));
        AHooks.ShowProgress(5, QStringLiteral("Inschrijven documenten [Rekeningen]..."));
        // This one call writes the new year; the progress texts of steps 3 to 5 only announce its
        // parts.
        AHooks.SaveAll(true);
        StepBoundary(TStepBoundary::ClosingNewYearSaved);
        AHooks.ShowProgress(6, QStringLiteral("Inschrijven documenten [Betalingen]..."));
        // The flag first: it can be taken back, the appended row cannot. The row is the
        // closing's last write: from then on the next start keeps the new year.
        closed.SetVoorlopigeAfsluiting(true, ATime);
        state.FlagWritten = true;
        StepBoundary(TStepBoundary::ClosingFlag);
        AContext.WorkbookWrites().DBBoekjaarAdd(*vme, *next);
        StepBoundary(TStepBoundary::ClosingRow);
        ClearYearStep(vmeFolder);
        AHooks.ShowProgress(7, QStringLiteral("Inschrijven documenten [Afrekening]..."));
        done = true;
    } catch (const std::exception& error) {
        AHooks.CloseProgress();
        const QStringList undoFailures = Rollback(AContext, AHooks, *vme, closed, newPath, state);
        // An undo that failed keeps the marker: the next start finishes it.
        if (undoFailures.isEmpty()) {
            ClearYearStep(vmeFolder);
        }
        const QString undone =
            undoFailures.isEmpty()
                ? QStringLiteral("Het boekjaar blijft open zoals het was.")
                : QStringLiteral("Het ongedaan maken lukte niet volledig: ") +
                      undoFailures.join(QStringLiteral("; ")) +
                      QStringLiteral(
                          ".\rDe volgende start van het programma maakt de afsluiting verder ongedaan.");
        // A failure the store has already shown in its own box gets no second one, unless
        // its undo failed too.
        if (dynamic_cast<const EReportedError*>(&error)) {
            if (!undoFailures.isEmpty()) {
                ShowDlg(cVoorlopigHeader, QStringLiteral("Voorlopige afsluiting mislukt."), undone, mtError,
                        Buttons(mbOK));
            }
            return false;
        }
        ShowDlg(cVoorlopigHeader, QStringLiteral("Voorlopige afsluiting mislukt."),
                FailureText(QString(), ReasonOf(error)) + QStringLiteral("\r") + undone, mtError,
                Buttons(mbOK));
        return false;
    }
    AHooks.CloseProgress();
    if (done) {
        // The year list is announced only after the whole closing succeeded, and before the
        // summary is shown.
        AHooks.BoekjarenChanged();
        AHooks.ShowSummary();
    }
    return done;
}
