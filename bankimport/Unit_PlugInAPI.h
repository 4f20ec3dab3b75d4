#pragma once
// The exported interface between the program and its bank-statement library.
#include <cstdint>

// The contract between Mervalo and its bank-statement import library
// libMVBankDLL.so: the exported functions, the callbacks the program registers and
// the result record. Declarations only; both sides include this one header.
//
// On the boundary (both directions, the platform's C calling convention):
// - text: zero-terminated UTF-16 (const char16_t*); a null pointer is an empty text.
//   Texts handed over are valid during the call only; the receiver copies them.
// - Boolean: one byte, 0 false, any other value true.
// - date: double day number from 30 December 1899, a whole day; 0 = no date.
// - amount: int64_t cents (1234 = 12.34).
// - Excel application: a pointer to the program's IExcelApplication
//   (Unit_ExcelInterface.h) passed as void*; the caller converts its
//   IExcelApplication* to void*, the library converts it back.

extern "C" {

// Written by ImportBankFile into the caller's storage on every call.
struct TImportResult {
    int32_t NumLines;   // data rows visited, empty rows included
    int32_t NumInvalid; // rows rejected with a log line
    int32_t NumValid;   // rows handed to the found-transaction callback
    int32_t Reserved1;  // always 0
    int32_t Reserved2;  // always 0
};

enum TProgressKind : uint8_t {
    pkLinesRead = 0,     // Value = number of the data line being read, from 1
    pkTotalLines = 1,    // Value = used rows minus header lines (may be 0 or less)
    pkGaugeMax = 2,      // Value = maximum of the caller's gauge
    pkGaugePosition = 3, // Value = position of the caller's gauge
    pkGaugeAdd = 4,      // Value is added to the caller's gauge
    pkMessage = 5        // Text = one line for the import log, Value = 0
};

// True (non-zero) when ADate lies in the fiscal year being imported into.
typedef uint8_t (*TDateInBoekjaarCallBack)(double ADate);
typedef void (*TProgressCallBack)(int32_t Value, const char16_t* Text, TProgressKind Kind);
// Once per valid statement line.
typedef void (*TValidVerrichtingFoundCallBack)(double ValutaDatum, const char16_t* Referentie,
                                               const char16_t* Beschrijving, int64_t Bedrag,
                                               const char16_t* Munt, double BoekDatum,
                                               const char16_t* RekeningTegenpartij,
                                               const char16_t* NaamTegenpartij, const char16_t* Mededeling,
                                               int64_t TarvoDocNumber);

// The nine exports, in the order the program binds them.
void DLLTest(void);
const char16_t* GetDLLVersion(void);
const char16_t* GetBanks(void);
uint8_t BankExists(const char16_t* BankName);
const char16_t* GetFileExtensions(const char16_t* BankName);
TImportResult* ImportBankFile(TImportResult* Result, const char16_t* BankName, void* Excel,
                              const char16_t* FileName, const char16_t* VMEAccount);
void SetDateInBoekjaarCallBack(TDateInBoekjaarCallBack CallBack);
void SetProgressCallBack(TProgressCallBack CallBack);
void SetValidVerrichtingFoundCallBack(TValidVerrichtingFoundCallBack CallBack);

// Pointer types of the exports, for a caller that binds them by name.
typedef void (*TDLLTestProc)(void);
typedef const char16_t* (*TGetDLLVersionFunc)(void);
typedef const char16_t* (*TGetBanksFunc)(void);
typedef uint8_t (*TBankExistsFunc)(const char16_t* BankName);
typedef const char16_t* (*TGetFileExtensionsFunc)(const char16_t* BankName);
typedef TImportResult* (*TImportBankFileFunc)(TImportResult* Result, const char16_t* BankName, void* Excel,
                                              const char16_t* FileName, const char16_t* VMEAccount);
typedef void (*TSetDateInBoekjaarCallBackProc)(TDateInBoekjaarCallBack CallBack);
typedef void (*TSetProgressCallBackProc)(TProgressCallBack CallBack);
typedef void (*TSetValidVerrichtingFoundCallBackProc)(TValidVerrichtingFoundCallBack CallBack);

} // extern "C"

static_assert(sizeof(TImportResult) == 20 && alignof(TImportResult) == 4);
static_assert(sizeof(TProgressKind) == 1);
