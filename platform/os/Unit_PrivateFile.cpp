/*
 * Writes files and makes folders meant for one user, directly through system calls so that modes
 * are set at creation and data reaches the disk before success is reported. Whole files go through
 * a temporary neighbour and a rename, while records are appended in place. Failures come back in
 * three ways: an exception, an error number, or a false or empty result.
 */
#include "Unit_PrivateFile.h"

#include "Unit_Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the error number as an argument because clean-up calls made before it can change errno.
[[noreturn]] void RaiseWriteError(const QString& APath, int AErrno) {
    throw EMervaloError(FileWriteFailure(APath, QString::fromLocal8Bit(std::strerror(AErrno))));
}

bool WriteAll(int AFd, const QByteArray& AData) {
    const char* p = AData.constData();
    qsizetype left = AData.size();
    while (left > 0) {
        // A write may take only part of the data, so the loop moves on by what was taken; one
        // interrupted by a signal is tried again.
        const ssize_t n = ::write(AFd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// A folder (not a link to one) owned by this user and closed to every other.
bool IsOwnPrivateFolder(const QByteArray& APath) {
    struct stat info {};
    if (::lstat(APath.constData(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    // A mode of 0750 leaves 050 under the mask, so the folder is narrowed to 0700; if that fails
    // it is not used.
    return (info.st_mode & 077) == 0 || ::chmod(APath.constData(), 0700) == 0;
}

} // namespace

void WritePrivateFile(const QString& APath, const QByteArray& AData) {
    const QByteArray target = QFile::encodeName(APath);
    // The temporary file lies beside the target because a rename replaces a file in one step only
    // within one file system.
    QByteArray temp = target + ".XXXXXX";
    // mkstemp creates the file with mode 0600 before anything is written into it.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) RaiseWriteError(APath, errno);
    // Synced before the rename, or a crash could leave the target's name on a file whose data
    // never reached the disk.
    const bool ok = WriteAll(fd, AData) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !ok) {
        ::unlink(temp.constData());
        RaiseWriteError(APath, ok ? errno : writeErrno);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int renameErrno = errno;
        ::unlink(temp.constData());
        RaiseWriteError(APath, renameErrno);
    }
}

int AppendPrivateLine(const QString& APath, const QByteArray& ALine, bool ACreate) {
    const int fd = ::open(QFile::encodeName(APath).constData(),
                          O_WRONLY | O_APPEND | O_CLOEXEC | (ACreate ? O_CREAT : 0), 0600);
    if (fd < 0) return errno;
    int code = 0;
    if (::write(fd, ALine.constData(), size_t(ALine.size())) != ALine.size() || ::fsync(fd) != 0)
        code = errno ? errno : EIO;
    // A failure to close is reported only when no earlier error is waiting to be returned.
    if (::close(fd) != 0 && !code) code = errno;
    return code;
}

bool ForcePrivateFolder(const QString& AFolder) {
    if (QFileInfo(AFolder).isDir()) return true;
    const QString parent = QFileInfo(AFolder).absolutePath();
    if (!QDir().mkpath(parent)) return false;
    // The result is ignored on purpose: another process may have made the folder meanwhile, and
    // the check below decides.
    QDir().mkdir(AFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(AFolder).isDir();
}

QString PrivateTempFolder(const QString& ATempRoot) {
    const QString root = QDir::cleanPath(ATempRoot.isEmpty() ? QDir::tempPath() : ATempRoot);
    const QByteArray own =
        QFile::encodeName(root + QStringLiteral("/mervalo-") + QString::number(::geteuid()));
    // A name already taken is no failure by itself; the ownership check then decides whether the
    // folder can serve.
    if ((::mkdir(own.constData(), 0700) == 0 || errno == EEXIST) && IsOwnPrivateFolder(own)) {
        return QFile::decodeName(own);
    }
    QByteArray fresh = QFile::encodeName(root) + "/mervalo-XXXXXX";
    return ::mkdtemp(fresh.data()) ? QFile::decodeName(fresh) : QString();
}
