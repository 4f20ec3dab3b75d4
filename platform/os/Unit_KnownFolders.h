#pragma once
// The system folders the program's layout is made from.
#include <QProcessEnvironment>
#include <QString>

// The system folders the program's layout is made from, without trailing "/"; a folder
// the system cannot name is "". Their Linux places, each with an override from the
// environment so that a build tree or a test can stand for an installed copy:
// - ProgramDir: the folder of the running program file; $MERVALO_INSTALL_DIR instead.
// - ProgramFiles (where installed copies lie): /opt; $MERVALO_PROGRAM_FILES instead.
// - CommonAppData (data shared by the users of an installed copy, its sub-folder named
//   as the installation folder): /var/opt; $MERVALO_COMMON_APPDATA instead.
// - LocalAppData (the user's own data): $XDG_DATA_HOME when it is an absolute path,
//   else the home folder + "/.local/share".
// - Temp: the system's temporary folder ($TMPDIR or /tmp).
struct TKnownFolders {
    QString ProgramDir;
    QString ProgramFiles;
    QString CommonAppData;
    QString LocalAppData;
    QString Temp;

    // The folders as AEnv names them; AProgramDir is the folder of the program file.
    static TKnownFolders FromEnvironment(const QProcessEnvironment& AEnv, const QString& AProgramDir);
    // The folders of the running program.
    static TKnownFolders FromSystem();
};

// The folder of the running program file (without following the install override).
QString GetProgramFileFolder();
// The login name of the user the program runs as (the password database, else $USER or
// $LOGNAME). Raises EMervaloError with the system's reason when there is none.
QString GetLocalUserName();

// True when APath lies in AFolder or one of its sub-folders, also when a symbolic link
// in either leads to the same place. An empty AFolder holds nothing.
bool IsInFolder(const QString& APath, const QString& AFolder);

// Raises EMervaloError unless AName can be one folder name directly inside AParent: not
// blank, not "." or "..", no path separator or control character, no trailing dot or
// space, and the joined path stays directly inside AParent. Answers the joined path.
QString CheckedSubFolder(const QString& AParent, const QString& AName);
