#pragma once
// The program's side of the bank library: loading it and the callbacks of an import.
#include "UnitConstants.h"
#include "Unit_PlugInAPI.h"

#include <QString>
#include <QStringList>
#include <memory>

// What a running statement import offers the library's callbacks: the import
// dialog's counters, labels, gauge and log.
class IBankImportDialog {
public:
    virtual ~IBankImportDialog() = default;
    int DocNr = 0; // document number of the next imported transaction
    int ImportedLineCount = 0;
    int ExistingLineCount = 0;
    virtual void SetLinesRead(int AValue) = 0;
    virtual void SetTotalLines(int AValue) = 0;
    virtual void SetGaugeMax(int AValue) = 0;
    virtual void SetGaugePosition(int AValue) = 0;
    virtual void AddGauge(int AValue) = 0;
    virtual void AppendLog(const QString& ALine) = 0;
    virtual void RepaintCounters() = 0;
};

// The account that receives the imported transactions.
class IVerrichtingTarget {
public:
    virtual ~IVerrichtingTarget() = default;
    virtual bool VerrichtingExists(const TVerrichting& AVerrichting) const = 0;
    // Takes ownership; the key is the transaction's Referentie.
    virtual void AddVerrichting(std::unique_ptr<TVerrichting> AVerrichting) = 0;
};

// The program's binding of libMVBankDLL.so: loaded once at start-up from the
// program's own folder by absolute path (never through the library search path),
// the nine exports bound by name and the three callbacks registered.
class TMVBankDLL {
public:
    // AFolder: the folder that holds the library (the program's own folder).
    explicit TMVBankDLL(const QString& AFolder);
    ~TMVBankDLL(); // frees the library
    TMVBankDLL(const TMVBankDLL&) = delete;
    TMVBankDLL& operator=(const TMVBankDLL&) = delete;

    // True when loaded and bound. A missing library shows "Could not load
    // MVBankDLL.dll" and answers false; a missing export raises
    // "<export> not found in DLL" (the library stays loaded until the end).
    bool LoadBankDLL();
    void UnloadBankDLL();
    bool Loaded() const { return FHandle != nullptr && FBound; }
    QString LibraryPath() const;

    // The exports, texts copied at once.
    void DLLTest() const;
    QString GetDLLVersion() const;
    QStringList GetBanks() const;
    bool BankExists(const QString& ABank) const;
    QString GetFileExtensions(const QString& ABank) const;
    TImportResult ImportBankFile(const QString& ABank, void* AExcel, const QString& AFileName,
                                 const QString& AVMEAccount) const;

    // The running import; both nullptr when none (callbacks are then ignored).
    void SetImportDialog(IBankImportDialog* ADialog) { FDialog = ADialog; }
    IBankImportDialog* ImportDialog() const { return FDialog; }
    void SetDLLRekList(IVerrichtingTarget* ATarget) { FRekList = ATarget; }

    // The binding the callbacks reach (the one the main window owns).
    static TMVBankDLL* Current();

    // The program's side of the callbacks (public for tests).
    static uint8_t DateInBoekjaarCallBack(double ADate);
    static void ProgressCallBack(int32_t AValue, const char16_t* AText, TProgressKind AKind);
    static void ValidVerrichtingFoundCallBack(double AValutaDatum, const char16_t* AReferentie,
                                              const char16_t* ABeschrijving, int64_t ABedrag,
                                              const char16_t* AMunt, double ABoekDatum,
                                              const char16_t* ARekeningTegenpartij,
                                              const char16_t* ANaamTegenpartij, const char16_t* AMededeling,
                                              int64_t ATarvoDocNumber);

private:
    void* Bind(const char* AName);
    QString FFolder;
    void* FHandle = nullptr;
    bool FBound = false;
    TDLLTestProc DLLTestProc = nullptr;
    TGetDLLVersionFunc GetDLLVersionFunc = nullptr;
    TGetBanksFunc GetBanksFunc = nullptr;
    TBankExistsFunc BankExistsFunc = nullptr;
    TGetFileExtensionsFunc GetFileExtensionsFunc = nullptr;
    TImportBankFileFunc ImportBankFileFunc = nullptr;
    TSetDateInBoekjaarCallBackProc SetDateInBoekjaarCallBackProc = nullptr;
    TSetProgressCallBackProc SetProgressCallBackProc = nullptr;
    TSetValidVerrichtingFoundCallBackProc SetValidVerrichtingFoundCallBackProc = nullptr;
    IBankImportDialog* FDialog = nullptr;
    IVerrichtingTarget* FRekList = nullptr;
};

// The library's file name in the program's folder.
inline const QString cBankDLLFileName = QStringLiteral("libMVBankDLL.so");
