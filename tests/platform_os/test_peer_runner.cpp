#include "GTestQt.h"
#include "Processes.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <string>
#include <vector>

// The runner the tests start their peers with: a peer that fails, hangs or is missing fails
// the test with its name, the time waited and its error output, and a peer that hangs is
// stopped together with what it started.
TEST(PeerRunner, AFailingPeerIsNamedWithItsWaitAndItsErrors) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("grandchild.pid"));
    struct TCase {
        const char* What;
        QString Program;
        QStringList Arguments;
        int TimeoutMs;
        std::vector<std::string> Said;
    };
    const std::vector<TCase> cases = {
        {"a wrong exit code",
         QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"), QStringLiteral("echo kapot >&2; exit 3")},
         20000,
         {"the reader ended with exit code 3 after ", " s; its error output:\nkapot"}},
        {"a peer that does not end, with the process it started",
         QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"),
          QStringLiteral("sleep 300 & echo $! > '%1'; echo wacht >&2; wait").arg(pidFile)},
         1500,
         {"the reader did not end within ", " s and was stopped; its error output:\nwacht"}},
        {"a program that is not there",
         dir.filePath(QStringLiteral("geen-programma")),
         {},
         20000,
         {"the reader (", "geen-programma) did not start: "}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const testing::AssertionResult result = PeerSucceeded(
            RunPeer(QStringLiteral("the reader"), c.Program, c.Arguments, {.TimeoutMs = c.TimeoutMs}));
        ASSERT_FALSE(result);
        const std::string message = result.message();
        for (const std::string& part : c.Said) {
            EXPECT_NE(message.find(part), std::string::npos) << message;
        }
    }
    // The process the hanging peer started went with it.
    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    const pid_t grandchild = pid_t(pid.readAll().trimmed().toInt());
    ASSERT_GT(grandchild, 0);
    // Gone, or ended and not yet reaped by its new parent.
    const auto running = [grandchild] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(grandchild));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
    };
    // A signal takes a moment to end a process: it must be gone soon, not at once.
    QElapsedTimer dying;
    dying.start();
    while (running() && dying.elapsed() < 5000) {
        QThread::msleep(10);
    }
    EXPECT_FALSE(running()) << "the peer's own child still runs";

    // A peer that ends as asked passes.
    EXPECT_TRUE(PeerSucceeded(RunPeer(QStringLiteral("the reader"), QStringLiteral("/bin/sh"),
                                      {QStringLiteral("-c"), QStringLiteral("exit 0")})));
}
