/*
 * Works out where the program's folders lie and checks paths and names against them. An
 * environment value is taken only when it is an absolute path, else a fixed place or one built
 * from the home folder stands in; the user's home and login name come from the password database
 * through one shared lookup. Nothing is cached, so each call reads the environment and the system
 * afresh. The path checks at the end use no state but their arguments and the file system.
 */
#include "Unit_KnownFolders.h"

#include "Unit_Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

QString WithoutTrailingSlash(QString APath) {
    // Stops at one character, so "/" stays "/" while "/opt//" becomes "/opt".
    while (APath.size() > 1 && APath.endsWith(u'/'))
        APath.chop(1);
    return APath;
}

// The user's entry in the password database; false when there is none.
bool PasswdEntry(QString* AName, QString* AHome, int* AErrno) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The reentrant call returns its error instead of setting errno, and reports a missing entry
    // as 0 with a null result; that case is turned into ENOENT so the caller has a reason to show.
    const int rc = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found);
    if (rc != 0 || !found) {
        if (AErrno) *AErrno = rc != 0 ? rc : ENOENT;
        return false;
    }
    // The entry's strings point into the local buffer, so they must be copied before it goes.
    if (AName) *AName = QString::fromLocal8Bit(found->pw_name);
    if (AHome) *AHome = QString::fromLocal8Bit(found->pw_dir);
    return true;
}

QString HomeFolder(const QProcessEnvironment& AEnv) {
    QString home = AEnv.value(QStringLiteral("HOME"));
    // The lookup writes the home only on success, so without an entry the result stays empty.
    if (home.isEmpty()) PasswdEntry(nullptr, &home, nullptr);
    return home;
}

// An unset, empty or relative value gives AFallback, which is returned untouched: callers strip
// its trailing slash themselves.
QString AbsoluteOr(const QProcessEnvironment& AEnv, const char* AName, const QString& AFallback) {
    const QString value = AEnv.value(QString::fromLatin1(AName));
    return QDir::isAbsolutePath(value) ? WithoutTrailingSlash(value) : AFallback;
}

} // namespace

TKnownFolders TKnownFolders::FromEnvironment(const QProcessEnvironment& AEnv, const QString& AProgramDir) {
    TKnownFolders f;
    f.ProgramDir = AbsoluteOr(AEnv, "MERVALO_INSTALL_DIR", WithoutTrailingSlash(AProgramDir));
    f.ProgramFiles = AbsoluteOr(AEnv, "MERVALO_PROGRAM_FILES", QStringLiteral("/opt"));
    f.CommonAppData = AbsoluteOr(AEnv, "MERVALO_COMMON_APPDATA", QStringLiteral("/var/opt"));
    const QString home = HomeFolder(AEnv);
    f.LocalAppData = AbsoluteOr(AEnv, "XDG_DATA_HOME",
                                home.isEmpty() ? QString() : WithoutTrailingSlash(home) + "/.local/share");
    f.Temp = AbsoluteOr(AEnv, "TMPDIR", QStringLiteral("/tmp"));
    return f;
}

TKnownFolders TKnownFolders::FromSystem() {
    return FromEnvironment(QProcessEnvironment::systemEnvironment(), GetProgramFileFolder());
}

QString GetProgramFileFolder() {
    // The application object knows its folder only once it exists; before that the running file is
    // found through its link in /proc.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString GetLocalUserName() {
    QString name;
    int error = 0;
    if (PasswdEntry(&name, nullptr, &error) && !name.isEmpty()) return name;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"USER", "LOGNAME"}) {
        name = env.value(QString::fromLatin1(var));
        if (!name.isEmpty()) return name;
    }
    throw EMervaloError(QString::fromLocal8Bit(std::strerror(error)));
}

bool IsInFolder(const QString& APath, const QString& AFolder) {
    if (AFolder.isEmpty() || APath.isEmpty()) return false;
    auto inside = [](const QString& APathForm, const QString& AFolderForm) {
        if (APathForm.isEmpty() || AFolderForm.isEmpty()) return false;
        // The added slash keeps "/opt/app2" out of "/opt/app". It also means a folder does not lie
        // in itself.
        const QString prefix = AFolderForm.endsWith(u'/') ? AFolderForm : AFolderForm + u'/';
        return APathForm.startsWith(prefix);
    };
    if (inside(APath, WithoutTrailingSlash(AFolder))) return true;
    // The program's own path comes with links resolved; the known folder may not.
    return inside(QFileInfo(APath).canonicalFilePath(), QFileInfo(AFolder).canonicalFilePath());
}

QString CheckedSubFolder(const QString& AParent, const QString& AName) {
    auto refuse = [&AName](const QString& AWhy) {
        throw EMervaloError(QStringLiteral("Error: \"") + AName +
                            QStringLiteral("\" cannot be used as a folder name (") + AWhy +
                            QStringLiteral(")!"));
    };
    if (AName.trimmed().isEmpty()) refuse(QStringLiteral("blank"));
    if (AName == u"." || AName == u"..") refuse(QStringLiteral("reserved name"));
    for (const QChar c : AName) {
        if (c == u'/' || c == u'\\') refuse(QStringLiteral("path separator"));
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            refuse(QStringLiteral("control character"));
    }
    if (AName.endsWith(u'.') || AName.endsWith(u' ')) refuse(QStringLiteral("trailing dot or space"));
    const QString parent = QDir::cleanPath(AParent);
    const QString path = QDir::cleanPath(parent + u'/' + AName);
    // For parent "/data" and name "a" the path is "/data/a", whose folder is "/data" again. Both
    // sides went through cleanPath, so equal folders compare equal as text.
    if (QFileInfo(path).path() != parent) refuse(QStringLiteral("outside the database folder"));
    return path;
}
