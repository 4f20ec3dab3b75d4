#pragma once
// The record of a settlement run's staged documents, beside the year's workbooks: what the
// run is about to make, and for whom, written before it is made, so that the start after a
// crash can finish or undo the run by what the record and the saved books say.
#include <QString>
#include <QStringList>

// One staged pair of a run: its owner, the settlement number his record gets by the run, its
// temporary files and the name they go to.
struct TStagedRecordEntry {
    QString EigenaarID;
    int VolgNr = 0;
    QString TempDocx, TempPdf, Base;
    bool KeepVersions = false;
};

// ".Mervalo-documenten.txt" in AYearFolder.
QString StagedDocumentsRecordFile(const QString& AYearFolder);
// Appends to the record (made when missing); raises EMervaloError when it cannot be written,
// before anything it names is made.
void RecordTemporaryFiles(const QString& AYearFolder, const QString& ATempDocx, const QString& ATempPdf);
void RecordStagedEntry(const QString& AYearFolder, const TStagedRecordEntry& AEntry);
void ClearStagedDocumentsRecord(const QString& AYearFolder);

// The documents the record of AYearFolder names, moved into place where the owner's record
// in the year's main-data workbook on disk carries the run's settlement number (the run's
// save went through), their temporary files removed where it does not (or where they were
// never staged for an owner); the record then goes. A record beside a main-data workbook
// that cannot be read stays, and so does everything it names. The files each year folder's
// run finished or removed, for the log.
struct TStagedRecovery {
    QStringList Placed, Removed;
};
TStagedRecovery RecoverStagedDocuments(const QString& ADataFolder, const QString& APassword);

// The first free "<ABase>_v<n>" for an older version of a document.
QString NextVersionBase(const QString& ABase);
