#include "TestApp.h"
#include "TestAppPrivate.h"

#include "GTestQt.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <utility>

namespace {
// Every temporary file of the run, the program's private folder and an office's own
// included, lands in a folder of this test program that it empties or removes at its end:
// nothing is left behind, and test programs running side by side never share one. CTest
// gives each test program a folder of its own (MERVALO_TEST_OWN_TMPDIR); run by hand, the
// program makes one in the system's. A test program started by another as its child (a
// crash test, a death test) keeps the folder it is given.
//
// The home, the XDG folders and the runtime folder lie in that folder too, so that nothing a
// test or a library writes there (Qt's own settings, a font cache, an office's files)
// reaches the developer's home or outlives the run.
class TTestTemporaryFolder {
public:
    TTestTemporaryFolder() {
        if (qEnvironmentVariableIsSet("MERVALO_TESTS_TEMP")) return;
        if (qEnvironmentVariableIsSet("MERVALO_TEST_OWN_TMPDIR")) {
            FEmptyAtEnd = QDir::tempPath();
        } else {
            FOwn =
                std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mervalo-tests-XXXXXX"));
            if (!FOwn->isValid()) return;
            qputenv("TMPDIR", QFile::encodeName(FOwn->path()));
        }
        const QString home = QDir::tempPath() + QStringLiteral("/home");
        for (const auto& [name, folder] :
             {std::pair{"HOME", QString()}, std::pair{"XDG_CONFIG_HOME", QStringLiteral("/.config")},
              std::pair{"XDG_DATA_HOME", QStringLiteral("/.local/share")},
              std::pair{"XDG_STATE_HOME", QStringLiteral("/.local/state")},
              std::pair{"XDG_CACHE_HOME", QStringLiteral("/.cache")}}) {
            QDir().mkpath(home + folder);
            qputenv(name, QFile::encodeName(home + folder));
        }
        // The runtime folder too (an office's dconf, the single-instance lock), private as
        // the runtime folder must be.
        const QString runtime = QDir::tempPath() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        qputenv("MERVALO_TESTS_TEMP", "1");
    }
    ~TTestTemporaryFolder() {
        if (FEmptyAtEnd.isEmpty()) return;
        const QDir folder(FEmptyAtEnd);
        for (const QFileInfo& entry :
             folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (entry.isDir() && !entry.isSymLink()) {
                QDir(entry.filePath()).removeRecursively();
            } else {
                QFile::remove(entry.filePath());
            }
        }
    }

private:
    QString FEmptyAtEnd;
    std::unique_ptr<QTemporaryDir> FOwn;
};
} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const TTestTemporaryFolder temporary;
#ifdef MERVALO_TEST_APPLICATION_FIRST
    TestApp();
#endif
    const int result = RUN_ALL_TESTS();
    RemoveTestApp();
    return result;
}
