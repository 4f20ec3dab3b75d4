/*
 * Tests changing the period of a financial year, which touches the year object, its database row,
 * its folder and the period in the file names together. The command runs against a real temporary
 * folder, with recorded hooks in place of the dialog, saving and workbooks. The tests check that a
 * success changes all of these, and that a failed write, an existing target folder or a cancelled
 * question leaves the old period standing.
 */
#include "yearcycle_fixture.h"

#include "Unit_AanpassingBoekjaar.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Plays the user and the main window: it answers the period question from its fields and logs the
// calls whose order or absence the tests check. VMEFolder points the command at the temporary
// folder, whatever name is passed.
struct TRecordingAanpassing : TAanpassingHooks {
    QString Base;
    QStringList Calls;
    TDate NewOVR = 0, NewAFS = 0;
    bool Pending = false;
    bool AskPeriode(TDate& AOVR, TDate& AAFS, bool AStartChangeable, TDate, TDate) override {
        Calls.append(AStartChangeable ? QStringLiteral("ask start+end") : QStringLiteral("ask end"));
        // Zero means the start date is left as offered. The end date has no such fallback, so
        // NewAFS must be set before a run.
        AOVR = NewOVR ? NewOVR : AOVR;
        AAFS = NewAFS;
        return true;
    }
    bool HasPendingChanges() override { return Pending; }
    void SaveAll() override { Calls.append(QStringLiteral("save")); }
    QString VMEFolder(const QString&) override { return Base; }
    void CloseYearWorkBooks() override { Calls.append(QStringLiteral("close")); }
    void OpenYearWorkBooks() override { Calls.append(QStringLiteral("open")); }
};

class AanpassingRun : public YearCycleFixture {
protected:
    QTemporaryDir Dir;
    TRecordingAanpassing Run;
    void SetUp() override {
        // The base fixture goes first; the context, the year, the recorded writes and the messages
        // used by the tests come from there.
        YearCycleFixture::SetUp();
        Run.Base = Dir.path();
        // The end moves from 31 December 2025 to 31 March 2026, so the folder name has to change
        // from 20250101-20251231 to 20250101-20260331.
        Run.NewAFS = EncodeDate(2026, 3, 31);
        const QString year = Dir.filePath(QStringLiteral("20250101-20251231"));
        // A subfolder without a period in its name, to see that it moves along under its own name.
        QDir().mkpath(year + QStringLiteral("/Afrekeningen"));
        for (const char* name :
             {"DB_MainData_2025010120251231.xlsx", "DB_RekeningOverzicht_2025010120251231.xlsx",
              "DB_BetalingsOverzicht_2025010120251231.xlsx"}) {
            QFile file(year + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
    }
    QStringList Files(const QString& AFolder) const {
        // Sorted by name, so that two listings can be compared as a whole.
        return QDir(Dir.filePath(AFolder))
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
};

} // namespace

TEST_F(AanpassingRun, TheFolderAndItsFilesTakeTheNewPeriod) {
    ASSERT_TRUE(AanpassingBoekjaar(Context, Run));
    EXPECT_EQ(Year->AFSDate(), EncodeDate(2026, 3, 31));
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("20250101-20251231"))));
    EXPECT_EQ(
        Files(QStringLiteral("20250101-20260331")),
        (QStringList{"Afrekeningen", "DB_BetalingsOverzicht_2025010120260331.xlsx",
                     "DB_MainData_2025010120260331.xlsx", "DB_RekeningOverzicht_2025010120260331.xlsx"}));
    EXPECT_EQ(Writes.Calls, QStringList{"update 1 1"});
    // No "save" appears, because nothing was pending. The workbooks are closed once and opened
    // again once.
    EXPECT_EQ(Run.Calls, (QStringList{"ask start+end", "close", "open"}));
}

TEST_F(AanpassingRun, AFailureLeavesTheOldPeriodEverywhere) {
    const QStringList before = Files(QStringLiteral("20250101-20251231"));
    // The database write is made to fail, after which the year, the folder and the file names must
    // all still carry the old period.
    Writes.FailOn = QStringLiteral("update 1 1");
    EXPECT_FALSE(AanpassingBoekjaar(Context, Run));
    EXPECT_EQ(Year->AFSDate(), EncodeDate(2025, 12, 31));
    EXPECT_EQ(Files(QStringLiteral("20250101-20251231")), before);
    EXPECT_FALSE(QFileInfo::exists(Dir.filePath(QStringLiteral("20250101-20260331"))));
    // The workbooks are opened again after a failure too; otherwise the program would go on
    // without them.
    EXPECT_EQ(Run.Calls.last(), QStringLiteral("open"));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("De boekhoudperiode kon niet worden aangepast; het boekjaar blijft %1.\n"
                             "Technische reden: write failed: update 1 1")
                  .arg(Year->BoekJaarAsString(1)));
}

TEST_F(AanpassingRun, AnExistingTargetFolderIsNeverTouched) {
    // The subfolder "keep" shows whether anything was added to or removed from the folder that is
    // in the way.
    QDir().mkpath(Dir.filePath(QStringLiteral("20250101-20260331/keep")));
    EXPECT_FALSE(AanpassingBoekjaar(Context, Run));
    EXPECT_EQ(Files(QStringLiteral("20250101-20260331")), QStringList{"keep"});
    EXPECT_EQ(Year->AFSDate(), EncodeDate(2025, 12, 31));
    // The refusal comes before the workbooks are closed, so there is nothing to reopen.
    EXPECT_FALSE(Run.Calls.contains(QStringLiteral("close")));

    // Pending changes: Cancel ends the command before anything moves.
    Run.Pending = true;
    Messages.Clear();
    Messages.Answer(mrCancel);
    // Another end date gives a target folder that does not exist yet, so this time only the Cancel
    // can stop the command.
    Run.NewAFS = EncodeDate(2026, 2, 28);
    EXPECT_FALSE(AanpassingBoekjaar(Context, Run));
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Wijzigingen VME Residentie Test opslaan?"));
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("20250101-20251231"))));
}
