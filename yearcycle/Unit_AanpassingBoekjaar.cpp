#include "Unit_AanpassingBoekjaar.h"

#include "Unit_DataFolders.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"
#include "Unit_StepBoundary.h"
#include "Unit_VME.h"
#include "Unit_VerslagenAV.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {
const QString cAanpassingHeader = QStringLiteral("Aanpassing Boekjaar");

void Fail(const QString& AText) {
    ShowDlg(cAanpassingHeader, QString(), AText, mtError, Buttons(mbClose));
}

// The period the year keeps when the change does not happen, as the user entered it.
QString Unchanged(const TBoekjaar& AYear) {
    return QStringLiteral("het boekjaar blijft ") + AYear.BoekJaarAsString(1) + QLatin1Char('.');
}

QString WithoutDash(const QString& AFolderName) {
    return QString(AFolderName).remove(QLatin1Char('-'));
}

QString DocLinksPath(const QString& AVMEFolder) {
    return AVMEFolder + QStringLiteral("/DocLinks.txt");
}

// The links of the meeting documents into the moved folder, rewritten; each file is kept as
// it was first, so that an undo puts it back. The invoices' links are in the year's own
// workbook, rewritten through the hooks.
void RelocateStoredLinks(const QString& AVMEFolder, const TYearFolderMove& AMove, const QString& AOldName,
                         TAanpassingHooks& AHooks) {
    const QString docLinks = DocLinksPath(AVMEFolder);
    TDocList docs;
    LoadDocLinks(docLinks, docs);
    bool docsMoved = false;
    for (int i = 0; i < docs.Count(); ++i) {
        TDocInfo& doc = *docs.Objects(i);
        const QString moved = AMove.Moved(doc.DocLink());
        if (moved != doc.DocLink()) {
            doc.SetDocLink(moved);
            docsMoved = true;
        }
    }
    if (docsMoved) {
        KeepForUndo(AVMEFolder, docLinks, QFileInfo(docLinks).fileName());
        if (SaveDocLinks(docLinks, docs, false) != TChangedOnDiskAnswer::Replace) {
            throw EReportedError(docLinks +
                                 QStringLiteral(" was changed on disk; the links were not moved."));
        }
    }
    StepBoundary(TStepBoundary::ChangeLinks);
    const QString mainData =
        IncludeBoekjaarinFileName(cMainDataBaseName, QFileInfo(AMove.NewFolder).fileName());
    const QString oldMainData =
        AOldName + QLatin1Char('/') + IncludeBoekjaarinFileName(cMainDataBaseName, AOldName);
    const QString path = AMove.NewFolder + QLatin1Char('/') + mainData;
    AHooks.RelocateInvoiceLinks(
        path, [&AMove](const QString& ALink) { return AMove.Moved(ALink); },
        [&] { KeepForUndo(AVMEFolder, path, oldMainData); });
}
} // namespace

bool AanpassingBoekjaar(TModelContext& AContext, TAanpassingHooks& AHooks) {
    TVME* vme = AContext.ActiveVME();
    TBoekjaar* year = vme ? vme->ActiveBoekjaar() : nullptr;
    if (!year || year != vme->LastBoekjaar()) {
        return false;
    }
    TDate ovr = year->OVRDate();
    TDate afs = year->AFSDate();
    if (!AHooks.AskPeriode(ovr, afs, vme->AantalBoekjaren() == 1, AContext.GetDataDate(0),
                           AContext.GetDataDate(1))) {
        return false;
    }
    if (CompareDatum(ovr, year->OVRDate()) == 0 && CompareDatum(afs, year->AFSDate()) == 0) {
        return false;
    }
    if (AHooks.HasPendingChanges()) {
        const int answer = ShowDlg(QString(), QString(),
                                   QStringLiteral("Wijzigingen ") + vme->Naam() + QStringLiteral(" opslaan?"),
                                   mtConfirmation, Buttons(mbYes, mbNo, mbCancel));
        if (answer == mrCancel) {
            return false;
        }
        if (answer == mrYes) {
            try {
                AHooks.SaveAll();
            } catch (const EReportedError&) {
                return false;
            } catch (const std::exception& error) {
                Fail(FailureText(QStringLiteral("De wijzigingen konden niet worden bewaard; ") +
                                     Unchanged(*year),
                                 ReasonOf(error)));
                return false;
            }
        } else {
            // "Nee" saves nothing now, and loses nothing either: what was written straight
            // into the workbooks is saved later with the rest.
            AHooks.KeepUnsavedWorkbookChanges();
        }
    }
    const QString base = AHooks.VMEFolder(vme->Naam());
    const QString oldName = year->FolderName();
    const QString newName = BoekjaarFolderName(ovr, afs);
    const QString oldPath = base + QLatin1Char('/') + oldName;
    const QString newPath = base + QLatin1Char('/') + newName;
    if (!QFileInfo(oldPath).isDir()) {
        Fail(QStringLiteral("Error 916: Folder not found: ") + oldName);
        return false;
    }
    if (QFileInfo::exists(newPath)) {
        Fail(QStringLiteral("De map ") + newPath +
             QStringLiteral(" bestaat al; het boekjaar blijft ongewijzigd."));
        return false;
    }

    const TYearFolderMove move{oldPath, newPath, WithoutDash(oldName), WithoutDash(newName)};
    const TDate oldOVR = year->OVRDate();
    const TDate oldAFS = year->AFSDate();
    bool folderMoved = false;
    bool filesRenamed = false;
    bool periodSet = false;
    bool marked = false;
    try {
        // The marker lets the next start put the folder back when a crash ends the change
        // before the fiscal-years row, its last write, names the new period.
        WriteYearStep(base, {TYearStepKind::Aanpassing, oldName, newName});
        marked = true;
        StepBoundary(TStepBoundary::ChangeMarked);
        AHooks.CloseYearWorkBooks();
        if (std::rename(QFile::encodeName(oldPath).constData(), QFile::encodeName(newPath).constData()) !=
            0) {
            throw EMervaloError(FailureText(QStringLiteral("De map ") + oldPath +
                                                QStringLiteral(" kan niet worden hernoemd naar ") + newPath +
                                                QLatin1Char('.'),
                                            QString::fromLocal8Bit(std::strerror(errno))));
        }
        folderMoved = true;
        StepBoundary(TStepBoundary::ChangeFolder);
        if (!RenameFilesInFolder(newPath, WithoutDash(oldName), WithoutDash(newName))) {
            // The rename has shown its own box.
            throw EReportedError(QStringLiteral("The files of ") + newPath +
                                 QStringLiteral(" cannot be renamed"));
        }
        filesRenamed = true;
        StepBoundary(TStepBoundary::ChangeFiles);
        RelocateStoredLinks(base, move, oldName, AHooks);
        year->SetPeriod(ovr, afs);
        periodSet = true;
        AContext.WorkbookWrites().UpdateDBBoekjaar(vme, *year, 1);
        StepBoundary(TStepBoundary::ChangeRow);
        // The kept files go before the marker: a crash between the two finds the step done.
        DropKept(base);
        ClearYearStep(base);
    } catch (const std::exception& error) {
        // Back to the old period everywhere, then the error's own text.
        if (periodSet) {
            year->SetPeriod(oldOVR, oldAFS);
        }
        bool restored = true;
        if (filesRenamed || folderMoved) {
            RenameFilesInFolder(newPath, WithoutDash(newName), WithoutDash(oldName));
            QDir().rename(newPath, oldPath);
            try {
                RestoreKept(base);
            } catch (const std::exception&) {
                restored = false;
            }
        }
        // What could not be put back is left to the next start, which the marker tells.
        if (marked && restored && QFileInfo(oldPath).isDir() && !QFileInfo::exists(newPath)) {
            ClearYearStep(base);
        }
        try {
            AHooks.OpenYearWorkBooks();
        } catch (...) {
        }
        if (!dynamic_cast<const EReportedError*>(&error)) {
            Fail(FailureText(QStringLiteral("De boekhoudperiode kon niet worden aangepast; ") +
                                 Unchanged(*year),
                             ReasonOf(error)));
        }
        return false;
    }
    // The registers hold the invoices as read (and any change not saved yet): their links
    // follow the folder as the saved ones did.
    TFacturen& facturen = AContext.Facturen();
    for (int i = 0; i < facturen.Count(); ++i) {
        TFactuur& f = *facturen.Factuur(i);
        f.SetHyperlink(move.Moved(f.Hyperlink()));
    }
    AHooks.BoekjarenChanged();
    try {
        AHooks.OpenYearWorkBooks();
    } catch (const std::exception& error) {
        Fail(FailureText(
            QStringLiteral("De boekhoudperiode werd aangepast, maar de werkmappen van het boekjaar "
                           "konden niet opnieuw worden geopend."),
            ReasonOf(error)));
    }
    return true;
}
