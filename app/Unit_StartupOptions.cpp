/*
 * Hooks the command-line switches onto the form's SummaryShown signal, so that a script can start
 * the program, get a picture file or a start-up time and have the window close again. The
 * connections are queued: the work starts from the event loop, after the code that emitted the
 * signal has returned.
 */
#include "Unit_StartupOptions.h"

#include "UnitMain.h"
#include "Unit_MessageService.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Unit_Dlg.h"

namespace {
// Milliseconds since the process started, from the kernel's start time of this process.
qint64 MillisecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The last parenthesis ends the command name, which may itself hold spaces and parentheses;
    // counting fields from the start of the line would then go wrong.
    const auto close = content.rfind(')');
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    if (close == std::string::npos || uptime <= 0) {
        return -1;
    }
    // Field 22 (starttime) counts from field 3, the first after the command name.
    std::string rest = content.substr(close + 2);
    size_t pos = 0;
    for (int field = 3; field < 22 && pos != std::string::npos; ++field) {
        pos = rest.find(' ', pos);
        if (pos != std::string::npos) {
            ++pos;
        }
    }
    if (pos == std::string::npos) {
        return -1;
    }
    const double startTicks = std::stod(rest.substr(pos));
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    // Both times count from boot: with an uptime of 500.25 s, a start at tick 49900 and 100 ticks
    // per second, 500.25 - 499 gives 1250 ms.
    return static_cast<qint64>((uptime - startTicks / ticks) * 1000.0);
}
} // namespace

void InstallProgramMessageService() {
    InstallScreenMessageService();
}

void ApplyStartupOptions(TFormMain& AForm, const QStringList& AArguments) {
    const qsizetype shot = AArguments.indexOf(QStringLiteral("--screenshot"));
    // The switch is ignored when no file follows it.
    if (shot >= 0 && shot + 1 < AArguments.size()) {
        const QString file = QFileInfo(AArguments[shot + 1]).absoluteFilePath();
        // After the first showing has filled the summary and the layout has settled.
        QObject::connect(
            &AForm, &TFormMain::SummaryShown, &AForm,
            [&AForm, file] {
                // The form is the timer's context, so nothing runs if it is destroyed within that
                // second.
                QTimer::singleShot(1000, &AForm, [&AForm, file] {
                    AForm.grab().save(file, "PNG");
                    std::printf("Screenshot: %s\n", qPrintable(file));
                    std::fflush(stdout);
                    AForm.close();
                });
            },
            Qt::QueuedConnection);
    }
    if (AArguments.contains(QStringLiteral("--quit-when-shown"))) {
        QObject::connect(
            &AForm, &TFormMain::SummaryShown, &AForm,
            [&AForm] {
                std::printf("Shown after %lld ms\n", static_cast<long long>(MillisecondsSinceProcessStart()));
                std::fflush(stdout);
                AForm.close();
            },
            Qt::QueuedConnection);
    }
}
