// The library's exports: answers about the bank registry, the callback slots and
// the hand-off of an import to the engine. Nothing here lets an exception out.

#include "Unit_BANKArgenta.h"
#include "Unit_BANKFortis.h"
#include "Unit_BankImport.h"
#include "Unit_PlugInAPI.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <string>

#define MV_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Everything the library keeps while it is loaded: the registry, the three
// callback slots and one return buffer per text-returning export.
struct TLibraryState {
    TBankRegistry Registry;
    TImportCallBacks CallBacks;
    std::u16string BanksBuffer;
    std::u16string ExtensionsBuffer;

    TLibraryState() {
        RegisterArgentaLayouts(Registry);
        RegisterFortisLayouts(Registry);
    }
    ~TLibraryState() { Registry.Clear(); }
};

// Built when the library is loaded, freed when it is unloaded.
TLibraryState LibraryState;

QString FromUtf16(const char16_t* AText) {
    return AText ? QString::fromUtf16(AText) : QString();
}

const char16_t* Keep(std::u16string& ABuffer, const QString& AText) {
    ABuffer.assign(reinterpret_cast<const char16_t*>(AText.utf16()), static_cast<size_t>(AText.size()));
    return ABuffer.c_str();
}

} // namespace

MV_EXPORT void DLLTest(void) {
    static const char text[] = "Hello From the DLL!";
    try {
        // A message box needs a running widget application; without one (a test,
        // a console caller) the greeting goes to standard error.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                            QString::fromLatin1(text), QMessageBox::Ok);
            box.exec();
            return;
        }
    } catch (...) {
    }
    std::fprintf(stderr, "%s\n", text);
}

MV_EXPORT const char16_t* GetDLLVersion(void) {
    return u"Version 1.0 (27/01/2026)";
}

MV_EXPORT const char16_t* GetBanks(void) {
    try {
        return Keep(LibraryState.BanksBuffer, LibraryState.Registry.GetBanks());
    } catch (...) {
        LibraryState.BanksBuffer.clear();
        return LibraryState.BanksBuffer.c_str();
    }
}

MV_EXPORT uint8_t BankExists(const char16_t* BankName) {
    try {
        return LibraryState.Registry.BankExists(FromUtf16(BankName)) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

MV_EXPORT const char16_t* GetFileExtensions(const char16_t* BankName) {
    try {
        return Keep(LibraryState.ExtensionsBuffer,
                    LibraryState.Registry.GetBankFileExtensions(FromUtf16(BankName)));
    } catch (...) {
        LibraryState.ExtensionsBuffer.clear();
        return LibraryState.ExtensionsBuffer.c_str();
    }
}

MV_EXPORT TImportResult* ImportBankFile(TImportResult* Result, const char16_t* BankName, void* Excel,
                                        const char16_t* FileName, const char16_t* VMEAccount) {
    if (!Result) {
        return nullptr;
    }
    *Result = {0, 0, 0, 0, 0};
    try {
        const QString bankName = FromUtf16(BankName);
        const QString fileName = FromUtf16(FileName);
        const QString vmeAccount = FromUtf16(VMEAccount);
        const TBankData bank = LibraryState.Registry.FindBank(bankName);
        ImportStatementFile(bank, static_cast<IExcelApplication*>(Excel), fileName, vmeAccount,
                            LibraryState.CallBacks, *Result);
    } catch (...) {
        // The engine writes what it counted; only the copies above can fail here.
    }
    return Result;
}

MV_EXPORT void SetDateInBoekjaarCallBack(TDateInBoekjaarCallBack CallBack) {
    LibraryState.CallBacks.DateInBoekjaar = CallBack;
}

MV_EXPORT void SetProgressCallBack(TProgressCallBack CallBack) {
    LibraryState.CallBacks.Progress = CallBack;
}

MV_EXPORT void SetValidVerrichtingFoundCallBack(TValidVerrichtingFoundCallBack CallBack) {
    LibraryState.CallBacks.ValidVerrichtingFound = CallBack;
}
