// A file read whole and closed, before the program writes it whole again: only a change of
// its bytes (or of whether it is there) is another program's change, and only that asks.
#include "GTestQt.h"
#include "Unit_ChangedOnDisk.h"
#include "Unit_MessageService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

// The file is closed when the function returns, so its bytes are on disk before the next check
// looks at them. A failed ASSERT in here leaves only this helper; the calling test records the
// failure and goes on.
void Put(const QString& APath, const QByteArray& ABytes) {
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(ABytes), ABytes.size());
}

// Sets both the access and the modification time to 120 seconds past the clock and leaves the
// bytes alone. The large step keeps the new time apart from the one the write gave, even where a
// file system stores coarse times.
void MoveTimeOn(const QString& APath) {
    struct timespec later {};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &later), 0);
    later.tv_sec += 120;
    const struct timespec times[2] = {later, later};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(APath).constData(), times, 0), 0);
}

TEST(FileAsRead, OnlyAnotherContentOrPresenceAsksAndNeeTakesTheFileIn) {
    // Asks tells whether the change must lead to a question. "1|Dak!|" and "1|Lift|" are equally
    // long, so a comparison of sizes alone would miss that case.
    const struct {
        const char* Name;
        bool ThereWhenRead;
        std::function<void(const QString&)> Outside;
        bool Asks;
    } cases[] = {
        {"untouched", true, [](const QString&) {}, false},
        {"only its time moved", true, [](const QString& APath) { MoveTimeOn(APath); }, false},
        {"the same bytes written again", true, [](const QString& APath) { Put(APath, "1|Lift|\r\n"); },
         false},
        {"other bytes of the same size", true, [](const QString& APath) { Put(APath, "1|Dak!|\r\n"); }, true},
        {"longer", true, [](const QString& APath) { Put(APath, "1|Lift|\r\n2|Dak|\r\n"); }, true},
        {"removed", true, [](const QString& APath) { QFile::remove(APath); }, true},
        {"still missing", false, [](const QString&) {}, false},
        {"made while missing", false, [](const QString& APath) { Put(APath, "1|Lift|\r\n"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Reminders.txt"));
        TFileAsRead file;
        if (c.ThereWhenRead) {
            Put(path, "1|Lift|\r\n");
            file.Read(path, "1|Lift|\r\n");
        } else {
            // With false as its last argument Read records that there was no file, which is what a
            // file made later is compared with.
            file.Read(path, QByteArray(), false);
        }
        c.Outside(path);

        // The order matters: mrNo comes last because it takes the changed file in. Cancel and Yes
        // must leave the recorded state as it was, or the next answer would find no question to
        // reply to.
        for (const TModalResult answer : {mrCancel, mrYes, mrNo}) {
            // A new service for each answer starts with no requests, so the count of 1 below
            // belongs to this one call.
            TScriptedMessageService messages;
            messages.Answer(answer);
            const TChangedOnDiskAnswer got = AnswerBeforeWrite(file, {QStringLiteral("herinneringen")});
            if (!c.Asks) {
                EXPECT_TRUE(messages.Requests().isEmpty());
                EXPECT_EQ(got, TChangedOnDiskAnswer::Replace);
                continue;
            }
            ASSERT_EQ(messages.Requests().size(), 1);
            EXPECT_EQ(messages.Requests()[0].Title,
                      QStringLiteral("Bestand \"Reminders.txt\" is gewijzigd door een ander programma"));
            EXPECT_TRUE(messages.Requests()[0].Text.contains(
                QStringLiteral("Verloren gaat wat het programma nog niet bewaarde van: herinneringen.")))
                << messages.Requests()[0].Text.toStdString();
            const TChangedOnDiskAnswer expected = answer == mrYes  ? TChangedOnDiskAnswer::Reload
                                                  : answer == mrNo ? TChangedOnDiskAnswer::Replace
                                                                   : TChangedOnDiskAnswer::Cancel;
            EXPECT_EQ(got, expected);
        }
        // After Nee the file as it stands is the one the write goes over: no second question.
        TScriptedMessageService messages;
        EXPECT_EQ(AnswerBeforeWrite(file, {}), TChangedOnDiskAnswer::Replace);
        EXPECT_TRUE(messages.Requests().isEmpty());
    }
}

} // namespace
