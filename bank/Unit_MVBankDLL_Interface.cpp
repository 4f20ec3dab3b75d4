/*
 * Loads the bank library at run time, binds its functions by name and translates between its plain
 * C types and the program's own. The library calls back through static functions that receive no
 * object, so they find theirs through one process-wide binding. An import needs LoadBankDLL first,
 * then a dialog and a target list; ImportBankFile then triggers the callbacks before it returns.
 * Progress goes to the dialog, and transactions go to the list after a check for duplicates.
 */
#include "Unit_MVBankDLL_Interface.h"

#include "Unit_Errors.h"
#include "Unit_Helpers.h"
#include "Unit_MessageService.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"

#include <QDir>
#include <dlfcn.h>

namespace {
TMVBankDLL*& CurrentBinding() {
    static TMVBankDLL* current = nullptr;
    return current;
}

// Copies the text up to its terminating zero, so the result does not depend on the library's
// buffer afterwards; null becomes an empty string.
QString FromUtf16(const char16_t* AText) {
    return AText ? QString::fromUtf16(AText) : QString();
}
} // namespace

// Only the first instance alive becomes the target of the callbacks. A later one does not replace
// it, so a dialog set on that later one is not reached.
TMVBankDLL::TMVBankDLL(const QString& AFolder) : FFolder(AFolder) {
    if (!CurrentBinding()) {
        CurrentBinding() = this;
    }
}

TMVBankDLL::~TMVBankDLL() {
    UnloadBankDLL();
    if (CurrentBinding() == this) {
        CurrentBinding() = nullptr;
    }
}

TMVBankDLL* TMVBankDLL::Current() {
    return CurrentBinding();
}

QString TMVBankDLL::LibraryPath() const {
    return QDir(FFolder).absoluteFilePath(cBankDLLFileName);
}

// Throws instead of returning null, so a completed LoadBankDLL leaves no function pointer unset.
void* TMVBankDLL::Bind(const char* AName) {
    void* symbol = dlsym(FHandle, AName);
    if (!symbol) {
        throw EMervaloError(QString::fromLatin1(AName) + QStringLiteral(" not found in DLL"));
    }
    return symbol;
}

// Returns true once everything is bound and false, after a message, when the library cannot be
// opened; a missing function throws EMervaloError. After such a throw the handle stays set and
// FBound stays false, so further calls return false until UnloadBankDLL clears the handle.
bool TMVBankDLL::LoadBankDLL() {
    if (FHandle) {
        return FBound;
    }
    // An absolute path: dlopen then never searches LD_LIBRARY_PATH or the system folders.
    const QString path = LibraryPath();
    if (QDir::isAbsolutePath(path)) {
        // RTLD_NOW resolves the library's own references here, so an unresolved one fails the load
        // and not a later call. RTLD_LOCAL keeps its symbols out of the lookup of libraries loaded
        // afterwards.
        FHandle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!FHandle) {
        ShowMessage(QStringLiteral("Could not load MVBankDLL.dll"));
        return false;
    }
    DLLTestProc = reinterpret_cast<TDLLTestProc>(Bind("DLLTest"));
    GetDLLVersionFunc = reinterpret_cast<TGetDLLVersionFunc>(Bind("GetDLLVersion"));
    GetBanksFunc = reinterpret_cast<TGetBanksFunc>(Bind("GetBanks"));
    BankExistsFunc = reinterpret_cast<TBankExistsFunc>(Bind("BankExists"));
    GetFileExtensionsFunc = reinterpret_cast<TGetFileExtensionsFunc>(Bind("GetFileExtensions"));
    ImportBankFileFunc = reinterpret_cast<TImportBankFileFunc>(Bind("ImportBankFile"));
    SetDateInBoekjaarCallBackProc =
        reinterpret_cast<TSetDateInBoekjaarCallBackProc>(Bind("SetDateInBoekjaarCallBack"));
    SetProgressCallBackProc = reinterpret_cast<TSetProgressCallBackProc>(Bind("SetProgressCallBack"));
    SetValidVerrichtingFoundCallBackProc =
        reinterpret_cast<TSetValidVerrichtingFoundCallBackProc>(Bind("SetValidVerrichtingFoundCallBack"));
    SetDateInBoekjaarCallBackProc(&TMVBankDLL::DateInBoekjaarCallBack);
    SetProgressCallBackProc(&TMVBankDLL::ProgressCallBack);
    SetValidVerrichtingFoundCallBackProc(&TMVBankDLL::ValidVerrichtingFoundCallBack);
    FBound = true;
    return true;
}

// The function pointers keep their old addresses after dlclose and must not be called until
// LoadBankDLL has bound them again.
void TMVBankDLL::UnloadBankDLL() {
    if (FHandle) {
        dlclose(FHandle);
        FHandle = nullptr;
    }
    FBound = false;
}

void TMVBankDLL::DLLTest() const {
    if (Loaded()) {
        DLLTestProc();
    }
}

QString TMVBankDLL::GetDLLVersion() const {
    return Loaded() ? FromUtf16(GetDLLVersionFunc()) : QString();
}

QStringList TMVBankDLL::GetBanks() const {
    const QString banks = Loaded() ? FromUtf16(GetBanksFunc()) : QString();
    // Splitting an empty string would give a list with one empty bank name, hence the separate
    // case.
    return banks.isEmpty() ? QStringList() : banks.split(';');
}

bool TMVBankDLL::BankExists(const QString& ABank) const {
    // utf16() points into the string's own zero-terminated buffer, which is valid for this call
    // only as long as ABank is unchanged.
    return Loaded() && BankExistsFunc(reinterpret_cast<const char16_t*>(ABank.utf16())) != 0;
}

QString TMVBankDLL::GetFileExtensions(const QString& ABank) const {
    return Loaded() ? FromUtf16(GetFileExtensionsFunc(reinterpret_cast<const char16_t*>(ABank.utf16())))
                    : QString();
}

TImportResult TMVBankDLL::ImportBankFile(const QString& ABank, void* AExcel, const QString& AFileName,
                                         const QString& AVMEAccount) const {
    // Zeroed first, so without a loaded library the caller sees an import of no lines.
    TImportResult result{};
    if (Loaded()) {
        ImportBankFileFunc(&result, reinterpret_cast<const char16_t*>(ABank.utf16()), AExcel,
                           reinterpret_cast<const char16_t*>(AFileName.utf16()),
                           reinterpret_cast<const char16_t*>(AVMEAccount.utf16()));
    }
    return result;
}

// Without a model context or an active year, no date counts as inside the year.
uint8_t TMVBankDLL::DateInBoekjaarCallBack(double ADate) {
    if (!HasModelContext()) {
        return 0;
    }
    TBoekjaar* year = ModelContext().ActiveBoekjaar();
    return (year && year->DateInBoekjaar(ADate)) ? 1 : 0;
}

// AText is read for pkMessage only, and AValue for the other kinds handled. An unknown kind
// changes nothing but still lets the dialog repaint.
void TMVBankDLL::ProgressCallBack(int32_t AValue, const char16_t* AText, TProgressKind AKind) {
    TMVBankDLL* self = Current();
    IBankImportDialog* dialog = self ? self->FDialog : nullptr;
    if (!dialog) {
        return;
    }
    switch (AKind) {
    case pkLinesRead:
        dialog->SetLinesRead(AValue);
        break;
    case pkTotalLines:
        dialog->SetTotalLines(AValue);
        break;
    case pkGaugeMax:
        dialog->SetGaugeMax(AValue);
        break;
    case pkGaugePosition:
        dialog->SetGaugePosition(AValue);
        break;
    case pkGaugeAdd:
        dialog->AddGauge(AValue);
        break;
    case pkMessage:
        dialog->AppendLog(FromUtf16(AText));
        break;
    default:
        break;
    }
    dialog->RepaintCounters();
}

void TMVBankDLL::ValidVerrichtingFoundCallBack(double AValutaDatum, const char16_t* AReferentie,
                                               const char16_t* ABeschrijving, int64_t ABedrag,
                                               const char16_t* AMunt, double ABoekDatum,
                                               const char16_t* ARekeningTegenpartij,
                                               const char16_t* ANaamTegenpartij, const char16_t* AMededeling,
                                               int64_t ATarvoDocNumber) {
    TMVBankDLL* self = Current();
    // A transaction reported without a binding, a dialog or a list is dropped, uncounted and
    // unlogged.
    if (!self || !self->FDialog || !self->FRekList) {
        return;
    }
    IBankImportDialog* dialog = self->FDialog;
    auto v = std::make_unique<TVerrichting>(dialog->DocNr);
    v->SetValutaDatum(AValutaDatum);
    v->SetReferentie(FromUtf16(AReferentie));
    v->SetBeschrijving(FromUtf16(ABeschrijving));
    // The amount arrives as whole cents: 12345 stands for 123.45.
    v->SetBedrag(Currency::FromCents(ABedrag));
    v->SetMunt(FromUtf16(AMunt));
    v->SetBoekDatum(ABoekDatum);
    v->SetRekeningNr(FromUtf16(ARekeningTegenpartij));
    v->SetNaam(FromUtf16(ANaamTegenpartij));
    v->SetMededeling(FromUtf16(AMededeling));
    // Keeps the low 32 bits and reads them as a signed number: 4294967295 becomes -1.
    v->SetTarvoDocNumber(static_cast<int32_t>(static_cast<uint32_t>(ATarvoDocNumber & 0xFFFFFFFFu)));
    // Checked after the fields are filled, since the comparison receives the whole transaction,
    // and before DocNr is raised, so duplicates use up no number. With DocNr at 57, a duplicate
    // leaves it at 57, and the next new line takes 57 and moves it to 58.
    if (self->FRekList->VerrichtingExists(*v)) {
        ++dialog->ExistingLineCount;
        dialog->AppendLog(QStringLiteral("Referentie %1 werd reeds geïmporteerd").arg(v->Referentie()));
        return;
    }
    ++dialog->ImportedLineCount;
    dialog->AppendLog(QStringLiteral("Imported: Referentie %1, Bedrag %2, Datum %3")
                          .arg(v->Referentie(), BedragToCurrStr(v->Bedrag()), DatumToStr(v->BoekDatum())));
    ++dialog->DocNr;
    // Ownership passes to the list here, leaving v empty, so the log line that reads it has to
    // come earlier.
    self->FRekList->AddVerrichting(std::move(v));
}
