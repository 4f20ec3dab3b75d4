// The program as a whole process, from its start to the summary of the demo association
// shown (it then quits through --quit-when-shown), in an installation of its own made
// from the built program's templates. The figure is the median of five starts, as the
// program reports it ("Shown after N ms"), and the whole process as seen from outside.
// "--program PATH" times another build of the program (one placed beside it, to compare).
#include "DemoData.h"
#include "Unit_Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int cRuns = 5;

// The folders the program is pointed at, as an installed copy would have them.
bool MakeInstallation(const QString& ABin, const QString& ARoot) {
    const QString data = ARoot + QStringLiteral("/var/Mervalo");
    for (const char* dir : {"/opt/Mervalo", "/var/Mervalo", "/home/Mervalo"}) {
        QDir().mkpath(ARoot + QLatin1String(dir));
    }
    QFile::link(ABin + QStringLiteral("/Templates"), data + QStringLiteral("/Templates"));
    QFile::link(ABin + QStringLiteral("/Repository"), data + QStringLiteral("/Repository"));
    QString report;
    if (!BuildDemoData(data + QStringLiteral("/Database"), ABin + QStringLiteral("/Templates"),
                       DefaultDataWorkbookPassword(), report)) {
        std::fprintf(stderr, "the demo data could not be made: %s\n", qPrintable(report));
        return false;
    }
    QFile ini(ARoot + QStringLiteral("/home/Mervalo/Mervalo.ini"));
    return ini.open(QIODevice::WriteOnly) && ini.write("[General]\nShowVMEs@Startup=0\nDefaultVME=1\n") > 0;
}

double Median(std::vector<double> AValues) {
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString bin =
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype given = arguments.indexOf(QStringLiteral("--program"));
    const QString program =
        given > 0 && given + 1 < arguments.size() ? arguments[given + 1] : bin + QStringLiteral("/mervalo");
    QTemporaryDir dir;
    const QString root = dir.path();
    if (!MakeInstallation(bin, root)) {
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MERVALO_INSTALL_DIR"), root + QStringLiteral("/opt/Mervalo"));
    env.insert(QStringLiteral("MERVALO_PROGRAM_FILES"), root + QStringLiteral("/opt"));
    env.insert(QStringLiteral("MERVALO_COMMON_APPDATA"), root + QStringLiteral("/var"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    static const QRegularExpression shownLine(QStringLiteral("Shown after (\\d+) ms"));
    std::vector<double> shown;
    std::vector<double> whole;
    for (int run = 0; run < cRuns; ++run) {
        QProcess process;
        process.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        process.start(program, {QStringLiteral("--quit-when-shown")});
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
            std::fprintf(stderr, "the program did not quit after showing the summary\n");
            return 1;
        }
        whole.push_back(double(timer.elapsed()));
        // No summary shown is no figure: the program must have reached it.
        const QRegularExpressionMatch match =
            shownLine.match(QString::fromLocal8Bit(process.readAllStandardOutput()));
        if (!match.hasMatch()) {
            std::fprintf(stderr, "the program did not report the summary shown\n");
            return 1;
        }
        shown.push_back(match.captured(1).toDouble());
    }
    std::printf("start-up to the summary on the demo, median of %d: %.0f ms (whole process %.0f ms)\n", cRuns,
                Median(shown), Median(whole));
    std::printf("FIGURE startup_summary_shown %.0f ms\n", Median(shown));
    std::printf("FIGURE startup_whole_process %.0f ms\n", Median(whole));
    return 0;
}
