#pragma once
// The errors of the spreadsheet engine.
#include "Unit_Errors.h"

// Errors of the spreadsheet engine. The texts are for the user: Dutch, naming the file,
// with the technical reason after it; the classes tell a wrong password from a damaged file.
class EExcelError : public EMervaloError {
public:
    using EMervaloError::EMervaloError;
};
class EExcelNotFound : public EExcelError { // "Het bestand "<path>" bestaat niet."
public:
    using EExcelError::EExcelError;
};
class EExcelDamagedFile : public EExcelError { // DamagedFileText
public:
    using EExcelError::EExcelError;
};
class EExcelWrongPassword : public EExcelError { // "Verkeerd wachtwoord voor het bestand "<path>"."
public:
    using EExcelError::EExcelError;
};
class EExcelNotOpen : public EExcelError { // a handle used after its workbook closed
public:
    using EExcelError::EExcelError;
};

// What the readers of a file's own structure (compound file, encryption) raise when it does
// not hold together; the workbook's opener puts the path and the Dutch text around it.
[[noreturn]] inline void ThrowDamagedFile(const QString& AReason) {
    throw EExcelDamagedFile(QStringLiteral("damaged file: %1").arg(AReason));
}

// "Het bestand "<path>" is beschadigd en kan niet worden geopend (<reason>)."
QString DamagedFileText(const QString& APath, const QString& AReason);
// Why writing APath failed: "de schijf is vol" when the disk has no room left (the
// system often says no more than "Unknown error" then), otherwise ASystemText.
QString WriteFailureReason(const QString& APath, const QString& ASystemText, int AErrno = 0);
// The failure box of a save of APath: "Het bestand "<path>" kan niet worden bewaard." (with
// ": de schijf is vol" when so), then the system's own text as the technical reason.
QString SaveFailureText(const QString& APath, const QString& ASystemText, int AErrno = 0);
