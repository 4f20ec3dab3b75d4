#pragma once
#include "Unit_Errors.h"

// Errors of the spreadsheet engine. The texts name the case plainly so callers and
// the mvxl tool can tell a wrong password from a damaged file.
class EExcelError : public EMervaloError {
public:
    using EMervaloError::EMervaloError;
};
class EExcelNotFound : public EExcelError { // "not found: <path>"
public:
    using EExcelError::EExcelError;
};
class EExcelDamagedFile : public EExcelError { // "damaged file: <path>: <reason>"
public:
    using EExcelError::EExcelError;
};
class EExcelWrongPassword : public EExcelError { // "wrong password: <path>"
public:
    using EExcelError::EExcelError;
};
class EExcelNotOpen : public EExcelError { // a handle used after its workbook closed
public:
    using EExcelError::EExcelError;
};
