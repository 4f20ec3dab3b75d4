/*
 * Stands in for a bank import plug-in with exported C functions that return fixed values or do
 * nothing, so its caller meets a library that lacks one entry point.
 */
#include "Unit_PlugInAPI.h"

// Every export but SetProgressCallBack.
extern "C" {
void DLLTest(void) {}
const char16_t* GetDLLVersion(void) {
    return u"Version test";
}
const char16_t* GetBanks(void) {
    return u"Test";
}
uint8_t BankExists(const char16_t*) {
    return 1;
}
const char16_t* GetFileExtensions(const char16_t*) {
    return u".csv";
}
TImportResult* ImportBankFile(TImportResult* Result, const char16_t*, void*, const char16_t*,
                              const char16_t*) {
    // The caller's own result goes back untouched.
    return Result;
}
void SetDateInBoekjaarCallBack(TDateInBoekjaarCallBack) {}
void SetValidVerrichtingFoundCallBack(TValidVerrichtingFoundCallBack) {}
}
