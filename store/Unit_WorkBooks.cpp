#include "Unit_WorkBooks.h"

#include "Unit_ChangedOnDisk.h"
#include "Unit_Config.h"
#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_ExcelErrors.h"
#include "Unit_MainDataFacturenDB.h"
#include "Unit_MessageService.h"
#include "Unit_OfficeLock.h"
#include "Unit_SaveLeftovers.h"
#include "Unit_StepBoundary.h"
#include "Unit_StrCompare.h"
#include "Unit_TableDB.h"
#include "Unit_VME.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

void Debug(const QString& AText) {
    qDebug().noquote() << AText;
}

QString SystemError(int ACode) {
    return QString::fromLocal8Bit(std::strerror(ACode));
}

// Why this user cannot write APath, "" when it can (or the file is missing: the open
// itself says so). A file without any write permission is read-only even to a user who
// could override that, since a save would replace it.
QString NotWritableReason(const QString& APath) {
    const QByteArray name = QFile::encodeName(APath);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) return QString();
    if ((info.st_mode & 0222) == 0) return QStringLiteral("het bestand is alleen-lezen");
    if (::access(name.constData(), W_OK) != 0) return SystemError(errno);
    return QString();
}

// False after an error box naming the file and why it cannot be written.
bool WritableOrReported(const QString& APath, QString* AText = nullptr) {
    const QString reason = NotWritableReason(APath);
    if (reason.isEmpty()) return true;
    const QString text = FileNamePart(APath) + QStringLiteral(" kan niet worden geopend om te schrijven: ") +
                         reason + QStringLiteral(".\r") + APath;
    ShowErrorBox(text);
    if (AText) *AText = text;
    return false;
}

// Flushes the folder entry of a rename to disk; a failure only weakens durability.
void SyncFolder(const QString& AFolder) {
    const int fd = ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool IsOpen(const Workbook& AWB) {
    try {
        return !AWB.IsNull() && AWB.IsOpen();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

QString WorkbookOpenFailureText(const QString& APath, TWorkbookOpenFailure AFailure, const QString& ADetail) {
    const QFileInfo file(APath);
    QString text = QStringLiteral("Werkboek \"") + file.fileName() + QStringLiteral("\" ");
    switch (AFailure) {
    case TWorkbookOpenFailure::Missing:
        text += QStringLiteral("ontbreekt.");
        break;
    case TWorkbookOpenFailure::Locked:
        text += QStringLiteral("is in gebruik door een ander programma. Sluit het daar en probeer opnieuw.");
        break;
    case TWorkbookOpenFailure::Damaged:
        text += QStringLiteral("is beschadigd en kan niet worden geopend.");
        break;
    case TWorkbookOpenFailure::ReadOnly:
        text += QStringLiteral("mag niet worden gewijzigd en wordt daarom niet geopend.");
        break;
    }
    text += QStringLiteral("\nMap: ") + QDir::toNativeSeparators(file.absolutePath());
    if (!ADetail.isEmpty()) {
        text += QStringLiteral("\n(") + ADetail + QLatin1Char(')');
    }
    return text;
}

namespace {
bool AskLiftAbandonedLock(const QString& APath, const TOfficeLockEntry& AHolder) {
    const QFileInfo file(APath);
    TMessageRequest request;
    request.Caption = QStringLiteral("Bevestiging");
    request.Title = QStringLiteral("Werkboek \"") + file.fileName() +
                    QStringLiteral("\" is vergrendeld door een programma dat niet meer draait");
    request.Text = QStringLiteral("De vergrendeling \"") + FileNamePart(OfficeLockFilePath(APath)) +
                   QStringLiteral("\" is van ") + OfficeLockHolderText(AHolder) +
                   QStringLiteral(", maar geen rekenblad op deze computer werkt nog met het profiel dat ze "
                                  "noemt: wellicht werd het onverwacht afgesloten.\n\n"
                                  "Ja: de vergrendeling opheffen en het werkboek openen.\n"
                                  "Nee: het werkboek niet openen.\n\nMap: ") +
                   QDir::toNativeSeparators(file.absolutePath());
    request.Kind = mtConfirmation;
    request.Buttons = Buttons(mbYes, mbNo);
    request.DefaultButton = mbNo;
    return AskMessage(request) == mrYes;
}

// What keeps a data workbook from being opened before the engine tries: its file is
// missing, or another program holds it. Empty when nothing does.
QString OpenObstacle(const QString& APath) {
    if (!QFileInfo::exists(APath)) return WorkbookOpenFailureText(APath, TWorkbookOpenFailure::Missing);
    // A save would replace a file this user may not write: refused before it is opened.
    const QString readOnly = NotWritableReason(APath);
    if (!readOnly.isEmpty()) return WorkbookOpenFailureText(APath, TWorkbookOpenFailure::ReadOnly, readOnly);
    if (FileIsLocked(APath)) return WorkbookOpenFailureText(APath, TWorkbookOpenFailure::Locked);
    // A spreadsheet that holds the workbook says so in a lock file beside it. One left by
    // a spreadsheet that is gone (it crashed) would refuse the association for good: the
    // user is asked to lift it.
    const QByteArray lockText = OfficeLockText(APath);
    const auto holder = OtherOfficeLockHolder(APath);
    if (holder && IsAbandonedOfficeLock(*holder) && AskLiftAbandonedLock(APath, *holder) &&
        RemoveOfficeLock(APath, lockText)) {
        return QString();
    }
    if (holder) {
        return WorkbookOpenFailureText(APath, TWorkbookOpenFailure::Locked,
                                       QStringLiteral("in gebruik door ") + OfficeLockHolderText(*holder) +
                                           QStringLiteral("; is het nergens open, verwijder dan \"") +
                                           FileNamePart(OfficeLockFilePath(APath)) + QStringLiteral("\""));
    }
    return QString();
}
} // namespace

void ReplaceFileFromCopy(const QString& ASource, const QString& ADestination,
                         const std::function<void(TSaveStep)>& AFault) {
    const QFileInfo dest(ADestination);
    const QString folder = dest.absolutePath();
    if (AFault) AFault(ssStageCopy);
    // The box names the file being saved, then why; a full disk is said as such.
    const auto fail = [&](const QString& AReason, int ACode = 0) {
        throw EMervaloError(SaveFailureText(ADestination, AReason, ACode));
    };
    QFile source(ASource);
    if (!source.open(QIODevice::ReadOnly)) fail(source.errorString() + QStringLiteral(" (") + ASource + u')');
    // The staging copy's name goes on the folder's record before the copy exists, so that a
    // crash leaves only a copy the next start can prove its own.
    QString name;
    QFile staging;
    for (int attempt = 0; !staging.isOpen(); ++attempt) {
        name = QStringLiteral(".") + dest.fileName() + u'.';
        for (int i = 0; i < 6; ++i) {
            const int letter = int(QRandomGenerator::global()->bounded(52));
            name += QChar(letter < 26 ? u'A' + letter : u'a' + (letter - 26));
        }
        if (const int code = RecordSaveStaging(folder, name)) fail(SystemError(code), code);
        staging.setFileName(folder + u'/' + name);
        errno = 0;
        if (!staging.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const int code = errno;
            ForgetSaveStaging(folder, name);
            if (code != EEXIST || attempt > 20) fail(staging.errorString(), code);
        }
    }
    const auto failStaged = [&](const QString& AReason, int ACode = 0) {
        staging.close();
        staging.remove();
        ForgetSaveStaging(folder, name);
        fail(AReason, ACode);
    };
    // The user's alone, as every file of the program: a file another program made
    // readable to others is not kept so.
    const QFileDevice::Permissions own =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    staging.setPermissions(dest.exists() ? dest.permissions() & own : own);
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() && source.error() != QFileDevice::NoError)
            failStaged(source.errorString() + QStringLiteral(" (") + ASource + u')');
        errno = 0;
        if (staging.write(block) != block.size()) failStaged(staging.errorString(), errno);
    }
    errno = 0;
    if (!staging.flush() || ::fsync(staging.handle()) != 0) failStaged(SystemError(errno), errno);
    staging.close();
    if (AFault) {
        try {
            AFault(ssRename);
        } catch (...) {
            staging.remove();
            ForgetSaveStaging(folder, name);
            throw;
        }
    }
    StepBoundary(TStepBoundary::SaveStaged);
    if (std::rename(QFile::encodeName(staging.fileName()).constData(),
                    QFile::encodeName(ADestination).constData()) != 0) {
        const int code = errno;
        staging.remove();
        ForgetSaveStaging(folder, name);
        fail(SystemError(code), code);
    }
    SyncFolder(folder);
    ForgetSaveStaging(folder, name);
}

TWorkBookSlots::TWorkBookSlots(ExcelApplication& AExcel, const TConfig& AConfig, TModelContext& AContext)
    : TWorkBookSlots(AExcel, TDataFolders(AConfig), AConfig.DataWorkbookPassword(), AContext) {
    FTempDir = AConfig.KnownFolders().Temp;
}

TWorkBookSlots::TWorkBookSlots(ExcelApplication& AExcel, const TDataFolders& AFolders,
                               const QString& APassword, TModelContext& AContext)
    : FExcel(AExcel), FFolders(AFolders), FPassword(APassword), FContext(AContext) {}

TWorkBookSlots::~TWorkBookSlots() = default;

TWorkBook* TWorkBookSlots::SlotOfID(int AWorkBookID) {
    if (AWorkBookID == 0) return &FWB_Leveranciers;
    if (AWorkBookID < 1 || AWorkBookID > 9) return nullptr;
    const size_t k = size_t(AWorkBookID - 1) / 3;
    switch ((AWorkBookID - 1) % 3) {
    case 0:
        return &FWB_MainData[k];
    case 1:
        return &FWB_RekeningOverzicht[k];
    default:
        return &FWB_BetalingsOverzicht[k];
    }
}

Workbook TWorkBookSlots::OpenData(const QString& APath, bool ASuppliers) {
    // A workbook opened for writing is saved over its file later: one that may not be
    // written is refused now rather than silently replaced then.
    QString refused;
    if (!WritableOrReported(APath, &refused)) throw EReportedError(refused);
    TOpenOptions options;
    options.FileName = APath;
    options.Password = Password();
    options.ReadOnly = false;
    if (ASuppliers) {
        options.CorruptLoad = 0;
        options.IgnoreReadOnlyRecommended = true;
    }
    return FExcel.Workbooks().Open(options);
}

void TWorkBookSlots::RelocateInvoiceLinks(const QString& APath,
                                          const std::function<QString(const QString&)>& ARelocate,
                                          const std::function<void()>& ABeforeWrite) {
    Workbook book = OpenData(APath);
    try {
        if (RelocateFacturenLinks(book, ARelocate) == 0) {
            book.Close();
            return;
        }
        ABeforeWrite();
        SaveWBToCloudFolder(book, APath);
    } catch (...) {
        if (IsOpen(book)) book.Close();
        throw;
    }
}

void TWorkBookSlots::Fault(TSaveStep AStep) const {
    if (FSaveFault) FSaveFault(AStep);
}

bool TWorkBookSlots::OpenBoekjaarWorkBooks(int AIndex, TWorkBookProgress* AProgress) {
    TVME* vme = FContext.ActiveVME();
    TBoekjaar* year = FContext.ActiveBoekjaar();
    if (!vme || !year || AIndex < 0 || AIndex > 2) return false;
    struct TStep {
        TWorkBook& Slot;
        const char* Text;
        TDataBaseFile Kind;
    };
    const TStep steps[] = {
        {FWB_MainData[size_t(AIndex)], "Opening Database...", dbMaindata},
        {FWB_RekeningOverzicht[size_t(AIndex)], "Opening RekeningOverzicht...", dbRekeningOverzicht},
        {FWB_BetalingsOverzicht[size_t(AIndex)], "Opening BetalingsOverzicht...", dbBetalingsOverzicht}};
    FOpenError.clear();
    QString path;
    try {
        QStringList closed;
        for (const TStep& step : steps) {
            if (!WorkBookIsOpen(FExcel, step.Slot.WB)) closed << FFolders.GetFullDBPath(step.Kind, vme, year);
        }
        // Each read on a thread of its own, decrypted and parsed side by side; the opens
        // below take them in order.
        for (const QString& closedPath : closed)
            FExcel.Workbooks().OpenAhead(closedPath, Password());
        bool first = true;
        for (const TStep& step : steps) {
            if (!WorkBookIsOpen(FExcel, step.Slot.WB)) {
                if (AProgress) AProgress->ShowText(QString::fromLatin1(step.Text));
                path = FFolders.GetFullDBPath(step.Kind, vme, year);
                FOpenError = OpenObstacle(path);
                if (!FOpenError.isEmpty()) return false;
                step.Slot.WB = OpenData(path);
                step.Slot.DBPath = path;
            }
            if (!first && AProgress) AProgress->StepIt();
            first = false;
        }
    } catch (const std::exception& e) {
        // Readers must not run on a slot that failed to open, so the failure is answered.
        Debug(QStringLiteral("Error opening VME Workbooks ") + QString::fromStdString(e.what()));
        FOpenError =
            WorkbookOpenFailureText(path, TWorkbookOpenFailure::Damaged, QString::fromStdString(e.what())) +
            KeptSaveCopiesNote(path, Password());
        return false;
    }
    return true;
}

bool TWorkBookSlots::OpenLeveranciersWorkBook() {
    const QString path = FFolders.GetFullDBPath(dbLeveranciers);
    FOpenError = OpenObstacle(path);
    if (!FOpenError.isEmpty()) return false;
    int index = 0;
    if (WorkBookIsOpenByName(FExcel, path, index)) {
        FWB_Leveranciers.WB = FExcel.Workbooks().Item(index);
        FWB_Leveranciers.DBPath = path;
    } else {
        // At start-up the associations' list is read right after the suppliers: their keys
        // are derived side by side, and each open then takes the package of its own bytes.
        QStringList ahead{path};
        const QString associations = FFolders.GetFullDBPath(dbVMEs);
        int openIndex = 0;
        if (!WorkBookIsOpenByName(FExcel, associations, openIndex)) ahead << associations;
        FExcel.Workbooks().DecryptAhead(ahead, Password());
        FExcel.EnableEvents = false;
        FExcel.DisplayAlerts = true;
        try {
            FWB_Leveranciers.WB = OpenData(path, true);
            FWB_Leveranciers.DBPath = path;
        } catch (const std::exception&) {
            CloseWorkBookInAllExcelInstances(FExcel, path);
            try {
                FWB_Leveranciers.WB = OpenData(path);
                FWB_Leveranciers.DBPath = path;
            } catch (const std::exception& e) {
                Debug(QStringLiteral("Database could not be opened ") + QString::fromStdString(e.what()));
                FOpenError = WorkbookOpenFailureText(path, TWorkbookOpenFailure::Damaged,
                                                     QString::fromStdString(e.what())) +
                             KeptSaveCopiesNote(path, Password());
            }
        }
        FExcel.DisplayAlerts = false;
        FExcel.EnableEvents = true;
    }
    return IsOpen(FWB_Leveranciers.WB);
}

void TWorkBookSlots::DecryptAssociationAhead(const TVME& AVME) {
    const QString boekjaren = FFolders.GetFullDBPath(dbBoekjaren, &AVME);
    if (boekjaren.isEmpty()) return;
    QStringList ahead{boekjaren};
    // A year folder is named by its first and last day, so the newest sorts last.
    static const QRegularExpression yearFolder(QStringLiteral("^\\d{8}-\\d{8}$"));
    QString newest;
    for (const QString& name :
         QDir(QFileInfo(boekjaren).absolutePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (yearFolder.match(name).hasMatch() && name > newest) newest = name;
    if (!newest.isEmpty()) {
        TBoekjaar year;
        TDate first = 0, last = 0;
        FolderNameToDate(newest, first, last);
        year.SetOVRDate(first);
        year.SetAFSDate(last);
        if (year.FolderName() == newest) {
            for (TDataBaseFile kind : {dbMaindata, dbRekeningOverzicht, dbBetalingsOverzicht})
                ahead << FFolders.GetFullDBPath(kind, &AVME, &year);
        }
    }
    FExcel.Workbooks().DecryptAhead(ahead, Password());
}

int TWorkBookSlots::CloseWorkBook(Workbook& AWB) {
    // AWB may be a slot's own handle, which clearing the slot empties: the workbook to
    // close is held apart first.
    const Workbook target = AWB;
    int result = -1;
    const QString fullName = IsOpen(target) ? target.FullName() : QString();
    // The handle itself identifies its slot first, so a path spelt in another letter case
    // never leaves a slot holding a closed workbook.
    auto matches = [&](const TWorkBook& ASlot, bool AIgnoreCase) {
        if (SameDispatch(ASlot.WB, target)) return true;
        if (fullName.isEmpty()) return false;
        const QString slotPath = AIgnoreCase && IsOpen(ASlot.WB) ? ASlot.WB.FullName() : ASlot.DBPath;
        return AIgnoreCase ? SameText(slotPath, fullName) : slotPath == fullName;
    };
    if (!FWB_Leveranciers.WB.IsNull() && matches(FWB_Leveranciers, true)) {
        FWB_Leveranciers.WB = Workbook();
        result = 0;
    } else {
        for (int k = 0; k < 3 && result < 0; ++k) {
            TWorkBook* kinds[] = {&FWB_MainData[size_t(k)], &FWB_RekeningOverzicht[size_t(k)],
                                  &FWB_BetalingsOverzicht[size_t(k)]};
            for (int i = 0; i < 3; ++i) {
                if (matches(*kinds[i], false)) {
                    kinds[i]->WB = Workbook();
                    result = 3 * k + i + 1;
                    break;
                }
            }
        }
    }
    if (IsOpen(target)) target.Close();
    AWB = Workbook();
    return result;
}

void TWorkBookSlots::ReOpenWorkBook(int AWorkBookID, const QString& ADBPath) {
    TWorkBook* slot = SlotOfID(AWorkBookID);
    if (!slot) return;
    static const char* const names[] = {"MainData", "RekeningOverzicht", "BetalingsOverzicht"};
    const bool suppliers = AWorkBookID == 0;
    const int kind = suppliers ? -1 : (AWorkBookID - 1) % 3;
    if (WorkBookIsOpen(FExcel, slot->WB)) {
        Debug(QStringLiteral("Debug: Database ") +
              (suppliers ? QStringLiteral("Leverancier") : QString::fromLatin1(names[kind])) +
              QStringLiteral(" is open"));
        return;
    }
    if (!SameText(slot->DBPath, ADBPath)) {
        Debug(QStringLiteral("Error %1: Path inconsistency").arg(626 + kind));
        return;
    }
    Fault(ssReopen);
    slot->WB = OpenData(ADBPath, suppliers);
    slot->DBPath = ADBPath;
}

void TWorkBookSlots::OpenAgainAhead(int AWorkBookID, const QString& ADBPath) {
    if (SlotOfID(AWorkBookID)) FExcel.Workbooks().OpenAhead(ADBPath, Password());
}

void TWorkBookSlots::CloseSlot(TWorkBook& ASlot) {
    if (IsOpen(ASlot.WB)) {
        RemoveFromWorkBookList(ASlot.WB);
        ASlot.WB.Close();
    }
    ASlot = TWorkBook();
}

void TWorkBookSlots::InitializeWorkBooks() {
    for (size_t k = 0; k < 3; ++k) {
        CloseSlot(FWB_BetalingsOverzicht[k]);
        CloseSlot(FWB_RekeningOverzicht[k]);
        CloseSlot(FWB_MainData[k]);
    }
}

bool TWorkBookSlots::IsInWorkBookList(const Workbook& AWB) const {
    return std::any_of(FWorkBookList.begin(), FWorkBookList.end(),
                       [&](const Workbook& AEntry) { return SameDispatch(AEntry, AWB); });
}

void TWorkBookSlots::AddToWorkBookList(const Workbook& AWB) {
    if (AWB.IsNull()) return;
    FContext.NoteBooksChanged();
    if (!IsInWorkBookList(AWB)) FWorkBookList.push_back(AWB);
}

void TWorkBookSlots::RemoveFromWorkBookList(const Workbook& AWB) {
    std::erase_if(FWorkBookList, [&](const Workbook& AEntry) { return SameDispatch(AEntry, AWB); });
}

TSaveOptions TWorkBookSlots::WritersOf(const TWorkBook& ASlot) const {
    // Every writer of the workbook's tables: a change made straight in a table (a call for
    // funds, a settlement, the sale details) is written again with whatever else is there.
    for (size_t i = 0; i < 3; ++i) {
        if (&ASlot == &FWB_MainData[i])
            return {soRubrieken,  soKavels, soEigenaars, soOpvraging,
                    soAfrekening, soMAR,    soFacturen,  soVerkoopDetails};
        if (&ASlot == &FWB_RekeningOverzicht[i]) return {soZichtRekening, soSpaarrekening};
        if (&ASlot == &FWB_BetalingsOverzicht[i]) return {soBetalingsOverzicht};
    }
    return {};
}

TSaveOptions TWorkBookSlots::TakeUnsavedBoekjaarSlot(int ASlot) {
    if (ASlot < 0 || ASlot > 2) return {};
    const size_t i = size_t(ASlot);
    TSaveOptions options;
    for (const TWorkBook* slot : {&FWB_MainData[i], &FWB_RekeningOverzicht[i], &FWB_BetalingsOverzicht[i]}) {
        if (!slot->WB.IsNull() && IsInWorkBookList(slot->WB)) {
            RemoveFromWorkBookList(slot->WB);
            options |= WritersOf(*slot);
        }
    }
    return options;
}

void TWorkBookSlots::ReadAgainForAnOwnWrite(TWorkBook& ASlot) {
    const TSaveOptions writers = WritersOf(ASlot);
    if (writers.IsEmpty() || !IsOpen(ASlot.WB) || !IsInWorkBookList(ASlot.WB)) return;
    RemoveFromWorkBookList(ASlot.WB);
    FContext.SetSaveOptions(writers);
    ASlot.WB.Close();
    ASlot.WB = Workbook();
    ASlot.WB = OpenData(ASlot.DBPath);
}

int TWorkBookSlots::IDOfWorkBook(const Workbook& AWB) const {
    if (SameDispatch(FWB_Leveranciers.WB, AWB)) return 0;
    for (int k = 0; k < 3; ++k) {
        const TWorkBook* kinds[] = {&FWB_MainData[size_t(k)], &FWB_RekeningOverzicht[size_t(k)],
                                    &FWB_BetalingsOverzicht[size_t(k)]};
        for (int i = 0; i < 3; ++i) {
            if (SameDispatch(kinds[i]->WB, AWB)) return 3 * k + i + 1;
        }
    }
    return -1;
}

bool TWorkBookSlots::TakeReloadedFromDisk() {
    return std::exchange(FReloadedFromDisk, false);
}

int TWorkBookSlots::SaveWBToCloudFolder(Workbook& AWB, const QString& ADestination) {
    int id = -1;
    if (!WriteWBFile(AWB, ADestination, id)) return id;
    return CloseWorkBook(AWB);
}

int TWorkBookSlots::SaveWBKeepingItOpen(Workbook& AWB, const QString& ADestination) {
    int id = -1;
    if (!WriteWBFile(AWB, ADestination, id)) return id;
    // What was written is what is open: reading it back would give the same workbook.
    if (AWB.TakeSavedFile(ADestination)) return -1;
    return CloseWorkBook(AWB);
}

bool TWorkBookSlots::WriteWBFile(Workbook& AWB, const QString& ADestination, int& AID) {
    // What another program saved over the file since it was read is not replaced unasked.
    if (IsOpen(AWB) && !WorkbookFileStillAsRead(AWB, ADestination)) {
        switch (AskChangedOnDisk(ADestination, UnsavedTablesOf(IDOfWorkBook(AWB), FContext.SaveOptions()))) {
        case TChangedOnDiskAnswer::Replace:
            break;
        case TChangedOnDiskAnswer::Reload:
            // Closed without saving: the caller opens the file on disk again, and the
            // registers are read from it after the save.
            RemoveFromWorkBookList(AWB);
            FReloadedFromDisk = true;
            AID = CloseWorkBook(AWB);
            return false;
        case TChangedOnDiskAnswer::Cancel:
            throw EReportedError(ADestination + QStringLiteral(" was changed on disk; nothing was saved."));
        }
    }
    const auto entry = std::find_if(FWorkBookList.begin(), FWorkBookList.end(),
                                    [&](const Workbook& AEntry) { return SameDispatch(AEntry, AWB); });
    const bool listed = entry != FWorkBookList.end();
    const auto position = entry - FWorkBookList.begin();
    RemoveFromWorkBookList(AWB);
    QString temp;
    try {
        Fault(ssTempCopy);
        SaveCopyToTempFile(AWB, 0, temp, FTempDir);
        if (temp.isEmpty())
            throw EMervaloError(QStringLiteral("No temporary file is free; ") + ADestination +
                                QStringLiteral(" was not saved."));
        ReplaceFileFromCopy(temp, ADestination, FSaveFault);
    } catch (...) {
        if (!temp.isEmpty()) QFile::remove(temp);
        // Back in its place, so the modified list keeps the order the workbooks were marked in.
        if (listed) FWorkBookList.insert(FWorkBookList.begin() + position, AWB);
        throw;
    }
    if (FVMEListFile.Names(ADestination)) {
        // The copy holds the bytes now in place: the list in memory is what the file holds.
        QFile written(temp);
        if (written.open(QIODevice::ReadOnly)) FVMEListFile.Read(ADestination, written.readAll());
    }
    QFile::remove(temp);
    return true;
}

QString TWorkBookSlots::GetWorkBookDisplayName(const QString& AFileName) {
    QString name = FileNamePart(AFileName);
    const qsizetype cut = name.lastIndexOf(u'_');
    if (cut >= 0) {
        const QString head = name.left(cut);
        name = SameText(head, QStringLiteral("DB")) ? FileNamePart(AFileName) : head;
    }
    return QFileInfo(name).completeBaseName();
}

void TWorkBookSlots::MoveBoekjaarSlot(int AFrom, int ATo) {
    if (AFrom < 0 || AFrom > 2 || ATo < 0 || ATo > 2 || AFrom == ATo) return;
    std::array<TWorkBook, 3>* kinds[] = {&FWB_MainData, &FWB_RekeningOverzicht, &FWB_BetalingsOverzicht};
    for (auto* kind : kinds) {
        const Workbook& target = (*kind)[size_t(ATo)].WB;
        if (IsOpen(target) && IsInWorkBookList(target))
            throw EMervaloError(QStringLiteral("Workbook ") + (*kind)[size_t(ATo)].DBPath +
                                QStringLiteral(" has unsaved changes."));
    }
    for (auto* kind : kinds) {
        CloseSlot((*kind)[size_t(ATo)]);
        (*kind)[size_t(ATo)] = (*kind)[size_t(AFrom)];
        (*kind)[size_t(AFrom)] = TWorkBook();
    }
}

void TWorkBookSlots::CloseBoekjaarSlot(int ASlot) {
    if (ASlot < 0 || ASlot > 2) return;
    CloseSlot(FWB_BetalingsOverzicht[size_t(ASlot)]);
    CloseSlot(FWB_RekeningOverzicht[size_t(ASlot)]);
    CloseSlot(FWB_MainData[size_t(ASlot)]);
}

QStringList TWorkBookSlotsSaving::ModifiedPaths() const {
    QStringList paths;
    for (const Workbook& workbook : FSlots.WorkBookList()) {
        if (WorkBookIsOpen(workbook)) paths << workbook.FullName();
    }
    return paths;
}

bool TWorkBookSlotsSaving::WorkBookIsOpen(const Workbook& AWorkBook) const {
    return ::WorkBookIsOpen(FSlots.Excel(), AWorkBook);
}
