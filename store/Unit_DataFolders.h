#pragma once
// Where every data file lies, and the making and mending of the year folders.
#include "UnitConstants.h"
#include "Unit_DateTime.h"
#include "Unit_KnownFolders.h"

#include <QString>
#include <QStringList>

class TBoekjaar;
class TConfig;
class TVME;

// Where every data file lies: the database folder with the shared workbooks, one folder
// per association (named as the association), one folder per fiscal year named after its
// first and last day, and the year's three workbooks whose names carry the same dates.

inline const QString cVMEFileName = QStringLiteral("DB_VME.xlsx");
inline const QString cLeveranciersFileName = QStringLiteral("DB_Leveranciers.xlsx");
inline const QString cBoekjarenFileName = QStringLiteral("DB_Boekjaren.xlsx");
inline const QString cMainDataBaseName = QStringLiteral("DB_MainData.xlsx");
inline const QString cRekeningOverzichtBaseName = QStringLiteral("DB_RekeningOverzicht.xlsx");
inline const QString cBetalingsOverzichtBaseName = QStringLiteral("DB_BetalingsOverzicht.xlsx");
inline const QString cAfrekeningenFolderName = QStringLiteral("Afrekeningen");

inline const QString cVMETemplate = QStringLiteral("DB_VME_Template.xlsx");
inline const QString cLeveranciersTemplate = QStringLiteral("DB_Leveranciers_Template.xlsx");
inline const QString cMainDataTemplate = QStringLiteral("DB_VME_MainData_Template.xlsx");
inline const QString cRekeningOverzichtTemplate = QStringLiteral("DB_RekeningOverzicht_TEMPLATE.xlsx");
inline const QString cBetalingsOverzichtTemplate = QStringLiteral("DB_BetalingsOverzicht_TEMPLATE.xlsx");

// "DB_MainData.xlsx" in year folder "20250701-20260630" is "DB_MainData_2025070120260630.xlsx".
QString IncludeBoekjaarinFileName(const QString& AFileName, const QString& ABoekjaarFolderName);
// The year folder name "yyyymmdd-yyyymmdd"; with a non-blank ADir, ADir trimmed, "/" and the name.
QString DateToFolderName(const QString& ADir, TDate ABeginDate, TDate AEndDate);
// Reads both dates of a year folder name (a path in front is ignored). Raises
// EConvertError when the digits are no dates; check the name with CheckFolderFormat first.
void FolderNameToDate(const QString& AFolder, TDate& OVRDate, TDate& AFSDate);
// Exactly 17 characters holding "[0-9]{8}(-)[0-9]{8}" (the dates themselves are not checked).
bool CheckFolderFormat(const QString& ADir);
// The names of the sub-folders of ABaseDir, sorted.
void GetSubdirs(const QString& ABaseDir, QStringList& AList);

// Copies ASource to ATarget (which must not exist). On failure the partial target is
// removed and the reason is raised in Dutch ("De schijf is vol" for a full disk), followed by
// both paths.
void CopyDataFile(const QString& ASource, const QString& ATarget);

// The closing and the period change each touch a year folder and the fiscal-years table in
// several steps. Before the first one they leave a small marker in the association's folder
// naming the step and both folders; the last step removes it. A marker found at the next
// start means the step was interrupted: RecoverYearStep then finishes it (the table already
// names the new folder: the last write was done) or undoes it (the table still names the old
// state), and answers the text for one box ("" when there was no marker).
enum class TYearStepKind { Afsluiting, Aanpassing, Bewaren };
struct TYearStep {
    TYearStepKind Kind = TYearStepKind::Afsluiting;
    QString OldFolder; // the year folder the step starts from
    QString NewFolder; // the year folder it makes (closing) or renames to (period change)
};
void WriteYearStep(const QString& AVMEFolder, const TYearStep& AStep);
void ClearYearStep(const QString& AVMEFolder);
// A file the step rewrites is staged under a name the marker records before the copy is made:
// a crash then leaves only a copy the next start can tell its own (YearStepStagingCopies, the
// names in the association's folder).
void RecordYearStepStaging(const QString& AVMEFolder, const QString& AStagingName);
QStringList YearStepStagingCopies(const QString& AVMEFolder);
bool ReadYearStep(const QString& AVMEFolder, TYearStep& AStep);
// AVME holds the years as the table gives them; the closed year's flag is written back when a
// closing is undone.
QString RecoverYearStep(const QString& AVMEFolder, TVME& AVME);

// A save that writes the workbooks of two year folders of one association (a change to a
// provisionally closed year and what the next year carries of it) is one step too: before
// its first write it keeps every file it rewrites and leaves the marker ("bewaren"); Done
// drops both. A kill in between leaves the marker, and the next start puts every kept file
// back (RecoverYearStep), so the two years on disk never part. When the save itself fails
// the files it wrote stay, as one save writes them (the rest waits for the next save), and
// the marker goes. Only the files in year folders take part; nothing happens when those lie
// in one year folder, or while another year step holds the marker.
class TYearsSave {
public:
    explicit TYearsSave(const QStringList& AFiles);
    ~TYearsSave();
    TYearsSave(const TYearsSave&) = delete;
    TYearsSave& operator=(const TYearsSave&) = delete;
    void Done();
    bool Active() const { return !FVMEFolder.isEmpty(); }

private:
    QString FVMEFolder; // empty: no step
};

// A year folder that a period change renames, and where a stored link into it then points.
struct TYearFolderMove {
    QString OldFolder; // the folder's full path before the move
    QString NewFolder; // and after it
    // The dates in the names of the folder's own files, which the move renames too.
    QString OldStamp;
    QString NewStamp;
    // A link into the old folder (written with "/" or with a backslash) points into the new one, a file
    // of the folder itself under its new name; any other link is answered as it is.
    QString Moved(const QString& ALink) const;
};

// A period change rewrites the files that hold links into the year folder. Before it rewrites
// one it keeps that file as it was beside the marker, under its path in the old state (relative
// to the association's folder): an undo, now or at the next start, puts every kept file back,
// a finished step drops them. Each raises EMervaloError when the disk refuses.
void KeepForUndo(const QString& AVMEFolder, const QString& AFile, const QString& AOldRelativePath);
void RestoreKept(const QString& AVMEFolder);
void DropKept(const QString& AVMEFolder);

// The folders and files of the data folder, on the program's settings.
class TDataFolders {
public:
    // The folders the settings name, followed when they change.
    explicit TDataFolders(const TConfig& AConfig) : FConfig(&AConfig) {}
    // Fixed folders, for tools that build a data folder outside an installation.
    TDataFolders(const QString& ADBFolder, const QString& ATemplateDir)
        : FDBFolder(ADBFolder), FTemplateDir(ATemplateDir) {}

    // The database folder, without trailing "/".
    QString DBFolder() const;
    // Full path of a template file.
    QString TemplateFile(const QString& AName) const;
    // The start-up check: makes the database folder (one level) and copies the templates
    // of the association list and the suppliers into missing files, never over a file.
    // Each failure is shown in a message box and answers false.
    bool CheckDataBase() const;
    // Full path of a data workbook; AVME is needed for the fiscal-years workbook, AVME and
    // ABoekjaar for the year workbooks ("" without them). The association's name is
    // checked as a folder name (raises).
    QString GetFullDBPath(TDataBaseFile ADataBase, const TVME* AVME = nullptr,
                          const TBoekjaar* ABoekjaar = nullptr) const;
    // The association's folder (its name checked).
    QString VMEFolder(const QString& AVMENaam) const;
    // The year folder of AVME's active year; "" when it has none.
    QString DBPath(const TVME* AVME) const;
    // Makes the year folder with "Afrekeningen" and the three year workbooks from their
    // templates. A missing association folder is shown in an error box (false). A year
    // folder left from an earlier attempt is moved aside (its name gets "_old_" and a time
    // stamp, which no year folder pattern matches), so nothing in it is lost. A failing
    // copy removes what this call made and raises with the reason (CopyDataFile).
    bool CreateNewBoekjaarFolder(const QString& AVMENaam, TDate AOVR, TDate AAFS) const;

private:
    const TConfig* FConfig = nullptr;
    QString FDBFolder;
    QString FTemplateDir;
};
