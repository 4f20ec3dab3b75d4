/*
 * Checks how reminders are kept in a text file, sorted, counted and put into Dutch words, together
 * with the date texts used in that file. Tests on RemindersFile share a temporary folder and a
 * list: they write bytes or fill the list, load or save, and compare the raw file or a second list
 * read back from it. SaveDataToFile takes no path, so a load comes before each save, even when the
 * file does not exist yet. New reminders go in under the ID that FNewID holds, so the tests add
 * them in sequence. The other tests mostly walk through tables of cases and pass in fixed moments
 * instead of reading the clock.
 */
#include "AffairsTestHelpers.h"
#include "GTestQt.h"
#include "Unit_AffairsFiles.h"
#include "Unit_Errors.h"
#include "Unit_Reminders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
// The creation moment is fixed, so a test can expect its exact text in the file: 2/1/2025 9:30:00.
// Without the last two arguments the reminder has no alert.
std::unique_ptr<TReminder> Make(uint32_t AID, const QString& ANaam, TDate ADeadline,
                                TAlertUnit AUnit = taGeen, int ADuration = 0) {
    auto r = std::make_unique<TReminder>(AID, At(2025, 1, 2, 9, 30));
    r->SetNaam(ANaam);
    r->SetDeadline(ADeadline);
    r->SetAlertUnit(AUnit);
    r->SetAlertDuration(ADuration);
    return r;
}

// A list read from a file in a temporary folder.
class RemindersFile : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the folder starts empty and is removed
    // again with Dir.
    QString Path() const { return Dir.filePath(QStringLiteral("Reminders.txt")); }
    QTemporaryDir Dir;
    TReminders List;
};
} // namespace

TEST_F(RemindersFile, EveryFieldSurvivesSavingAndLoading) {
    // The file does not exist yet. Loading it gives an empty list without an error and tells the
    // list where the later save must go.
    List.LoadDataFromFile(Path());
    EXPECT_EQ(List.Count(), 0);
    auto r = std::make_unique<TReminder>(1, At(2024, 11, 3, 14, 5));
    r->SetNaam(QStringLiteral("Brandverzekering vernieuwen"));
    r->SetDeadline(EncodeDate(2025, 6, 30));
    r->SetHerhaling(tJaar);
    r->SetHerhalingValue(2);
    r->SetVoltooid(true);
    r->SetAantekening(QStringLiteral("Polis bij Zoë"));
    r->SetDatumVoltooid(At(2025, 6, 1, 8, 0));
    r->SetAlertUnit(taMaand);
    r->SetAlertDuration(1);
    r->SetMeldingByMail(true);
    // Typed in the dialog: its line breaks are LF; the file has CR LF throughout.
    r->SetNotitie(QStringLiteral("Eerste regel\nTweede regel\nDerde regel"));
    List.AddReminder(std::move(r));
    List.AddReminder(Make(2, QStringLiteral("Lift keuren"), EncodeDate(2025, 2, 1)));
    List.SaveDataToFile();

    const QString text = QString::fromUtf8(ReadBytes(Path()));
    // Cuts the text just before the record with ID 2, so what remains is the first record without
    // its closing CR LF.
    const QString first = text.section(QStringLiteral("\r\n2|"), 0, 0);
    // Thirteen fields, each closed by its own separator, the note included. The count holds
    // because separators are stripped from the texts themselves.
    EXPECT_EQ(first.count(QLatin1Char('|')), 13);
    EXPECT_EQ(first.count(QStringLiteral("\r\n")), 2) << first.toStdString(); // three physical lines
    // Equal counts mean that no bare LF was written, also not inside the note.
    EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));
    EXPECT_TRUE(
        first.startsWith(QStringLiteral("1|Brandverzekering vernieuwen|30/6/2025|3|2|-1|Polis bij Zoë|"
                                        "3/11/2024 14:05:00|1/6/2025 8:00:00|3|1|-1|Eerste regel")));
    EXPECT_TRUE(text.contains(QStringLiteral("|2/1/2025 9:30:00|30/12/1899|0|0|0||\r\n")));

    // A second list is used, so the values can come from nowhere but the file.
    TReminders read;
    read.LoadDataFromFile(Path());
    ASSERT_EQ(read.Count(), 2);
    EXPECT_TRUE(read.DamagedRecords().isEmpty());
    const TReminder& back = *read.FindReminder(1);
    EXPECT_EQ(back.Naam(), QStringLiteral("Brandverzekering vernieuwen"));
    EXPECT_EQ(back.Deadline(), EncodeDate(2025, 6, 30));
    EXPECT_EQ(back.Herhaling(), tJaar);
    EXPECT_EQ(back.HerhalingValue(), 2);
    EXPECT_TRUE(back.Voltooid());
    EXPECT_EQ(back.Aantekening(), QStringLiteral("Polis bij Zoë"));
    // A moment is a floating-point number of days, so the fraction may be rounded on its way
    // through text. The margin of 1e-6 day is about 0.09 second.
    EXPECT_NEAR(back.DatumAanmaak(), At(2024, 11, 3, 14, 5), 1e-6);
    EXPECT_NEAR(back.DatumVoltooid(), At(2025, 6, 1, 8, 0), 1e-6);
    EXPECT_EQ(back.AlertUnit(), taMaand);
    EXPECT_EQ(back.AlertDuration(), 1);
    EXPECT_TRUE(back.MeldingByMail());
    EXPECT_EQ(back.Notitie(), QStringLiteral("Eerste regel\nTweede regel\nDerde regel"));
    // An unset completion date is 0, written as 30/12/1899, day zero of this date type, and must
    // come back as exactly 0.
    EXPECT_EQ(read.FindReminder(2)->DatumVoltooid(), 0);
    // Open before completed.
    EXPECT_EQ(read.Reminder(0)->ID(), 2u);
}

// A record that cannot be read is kept as it was and the rest goes on: through a read,
// an edit and a write no reminder is lost.
TEST_F(RemindersFile, ADamagedRecordInTheMiddleLosesNoOtherReminder) {
    // Both neighbours are in the exact form the program writes. The second has a note over two
    // lines, so a reader cannot take each physical line for a record.
    const QByteArray good1 = "1|Eerste|15/3/2025|0|0|0||1/1/2025|30/12/1899|0|0|0|Noot|\r\n";
    const QByteArray good3 = "9|Derde|20/3/2025|2|1|0||1/1/2025|30/12/1899|1|2|0|Twee\r\nregels|\r\n";
    // The case with a separator too few has 12 of the 13. A reader that only counted separators
    // would take the missing one from the start of the next record, after its 9, and lose that
    // reminder too.
    const struct {
        const char* Name;
        QByteArray Damaged;
    } cases[] = {
        {"date of another locale", "4|Tweede|2025-03-17|0|0|0||1/1/2025|30/12/1899|0|0|0||\r\n"},
        {"one separator too many", "4|Tweede|17/3/2025|0|0|0||1/1/2025|30/12/1899|0|0|0|a|b|\r\n"},
        {"one separator too few", "4|Tweede|17/3/2025|0|0|0||1/1/2025|30/12/1899|0|0|0|\r\nnoot\r\n"},
        {"no Boolean", "4|Tweede|17/3/2025|0|0|ja||1/1/2025|30/12/1899|0|0|0||\r\n"},
    };
    // The same list goes through all cases, so each load must replace the reminders, the damaged
    // records and the next ID left by the case before. Otherwise the counts below would grow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(Path(), good1 + c.Damaged + good3);
        List.LoadDataFromFile(Path());
        ASSERT_EQ(List.Count(), 2);
        ASSERT_EQ(List.DamagedRecords().size(), 1);
        EXPECT_EQ(List.FindReminder(9)->Notitie(), QStringLiteral("Twee\nregels"));
        // The damaged record's ID stays taken.
        EXPECT_EQ(List.FNewID, 10u);

        List.FindReminder(1)->SetNaam(QStringLiteral("Eerste, aangepast"));
        // The ID must be 10, one past the highest ID in the file, since that is what FNewID holds
        // after the load.
        List.AddReminder(Make(10, QStringLiteral("Nieuw"), EncodeDate(2025, 4, 1)));
        List.SaveDataToFile();
        // The backup holds the file as it was before this save, byte for byte.
        EXPECT_EQ(ReadBytes(Path() + QStringLiteral(".bak")), good1 + c.Damaged + good3);

        TReminders again;
        again.LoadDataFromFile(Path());
        // Two reminders read plus the one added. The damaged record is not counted here but is
        // found through DamagedRecords.
        EXPECT_EQ(again.Count(), 3);
        EXPECT_EQ(again.FindReminder(1)->Naam(), QStringLiteral("Eerste, aangepast"));
        ASSERT_NE(again.FindReminder(9), nullptr);
        ASSERT_NE(again.FindReminder(10), nullptr);
        ASSERT_EQ(again.DamagedRecords().size(), 1);
        // The damaged bytes go back unchanged, so the record can still be repaired by hand.
        EXPECT_TRUE(ReadBytes(Path()).contains(c.Damaged));
    }
}

TEST_F(RemindersFile, FilesFromWindowsAndMissingFilesRead) {
    // Code page 1252: "ë" is 0xEB, "€" 0x80.
    WriteBytes(Path(), "5|Zo\xEB betaalt 50 \x80|1/2/2025|1|2|0||7/1/2025 10:15:30|30/12/1899|2|1|0||\r\n");
    // 0xEB followed by a space is not valid UTF-8, while saved files are UTF-8. The reader
    // therefore has to cope with both encodings.
    List.LoadDataFromFile(Path());
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.Reminder(0)->Naam(), QStringLiteral("Zoë betaalt 50 €"));
    EXPECT_EQ(List.Reminder(0)->HerhalingAsString(), QStringLiteral("2-Wekelijks"));
    EXPECT_NEAR(List.Reminder(0)->DatumAanmaak(), At(2025, 1, 7, 10, 15) + EncodeTime(0, 0, 30), 1e-6);

    QFile::remove(Path());
    // A load from a missing file empties the list but leaves the next ID alone; a load from an
    // existing file sets it from the IDs found.
    List.FNewID = 7;
    List.LoadDataFromFile(Path());
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.FNewID, 7u);
}

TEST_F(RemindersFile, AnUnreadableFileIsNeverWrittenOver) {
    // A folder in the file's place: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("Reminders.txt")));
    // Unlike a missing file, an unreadable one must not pass for an empty list, because the next
    // save would then replace data that was never read.
    EXPECT_THROW(List.LoadDataFromFile(Path()), EMervaloError);
    EXPECT_THROW(List.SaveDataToFile(), EMervaloError);
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}

TEST(Reminders, TheSeparatorNeverReachesAText) {
    TReminder r(1, 0);
    r.SetNaam(QStringLiteral("a|b"));
    r.SetNotitie(QStringLiteral("|x|"));
    r.SetAantekening(QStringLiteral("c||d"));
    EXPECT_EQ(r.Naam(), QStringLiteral("ab"));
    EXPECT_EQ(r.Notitie(), QStringLiteral("x"));
    EXPECT_EQ(r.Aantekening(), QStringLiteral("cd"));
    // A separator left in a text would give the record more than 13, and ParseRecord would return
    // null.
    EXPECT_NE(TReminders::ParseRecord(TReminders::RecordText(r)), nullptr);
}

TEST(Reminders, NewIDsAndTheirCheck) {
    TReminders list;
    EXPECT_EQ(list.FNewID, 1u);
    list.AddReminder(Make(1, QStringLiteral("a"), EncodeDate(2025, 1, 1)));
    try {
        // No reminder has ID 5, yet it is refused because the next ID is 2. The failed call must
        // leave the count and the next ID as they were.
        list.AddReminder(Make(5, QStringLiteral("b"), EncodeDate(2025, 1, 1)));
        FAIL();
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error 516: Reminder ID not unique!"));
    }
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FNewID, 2u);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Reminders.txt"));
    QByteArray text;
    // Loading accepts IDs out of order and with gaps. The next ID is the highest plus one, 9 + 1 =
    // 10, not the number of records plus one, which would be 4.
    for (const char* id : {"4", "1", "9"}) {
        text += QByteArray(id) + "|x|1/1/2025|0|0|0||1/1/2025|30/12/1899|0|0|0||\r\n";
    }
    WriteBytes(path, text);
    list.LoadDataFromFile(path);
    EXPECT_EQ(list.FNewID, 10u);
}

TEST(Reminders, OrderOpenFirstThenDayThenID) {
    TReminders list;
    list.AddReminder(Make(1, QStringLiteral("late"), At(2025, 5, 1)));
    list.AddReminder(Make(2, QStringLiteral("done early"), At(2025, 1, 1)));
    list.AddReminder(Make(3, QStringLiteral("same day, later ID"), At(2025, 3, 1)));
    list.AddReminder(Make(4, QStringLiteral("same day"), At(2025, 3, 1)));
    // Adding does not sort, so index 1 is still the reminder with ID 2. The order changes at
    // SortOnState.
    list.Reminder(1)->SetVoltooid(true);
    // IDs on the same day compare by ID, whatever time the day carries.
    list.Reminder(2)->SetDeadline(At(2025, 3, 1, 18));
    list.SortOnState();
    QList<uint32_t> order;
    for (int i = 0; i < list.Count(); ++i) {
        order << list.Reminder(i)->ID();
    }
    // 3 comes before 4 although it is now due at 18:00 and 4 at midnight. 2 has the earliest day
    // but is completed, so it ends last.
    EXPECT_EQ(order, (QList<uint32_t>{3, 4, 1, 2}));
}

// The due day itself is not overdue; a notice is due from its day on.
TEST(Reminders, NotificationApplicableAroundTheDueDay) {
    // Expected is -1 for overdue, 1 for a notice that is due and 0 for neither. A month back from
    // 31 March lands on the last day of February, the 28th in 2025 and the 29th in 2024. Once the
    // deadline has passed, -1 goes before a notice, and without a deadline the result is 0.
    const struct {
        TDate Deadline;
        TAlertUnit Unit;
        int Duration;
        TDateTime Now;
        int Expected;
    } cases[] = {
        {EncodeDate(2025, 3, 15), taGeen, 0, At(2025, 3, 15, 23, 59), 0},
        {EncodeDate(2025, 3, 15), taGeen, 0, At(2025, 3, 16, 0, 1), -1},
        {EncodeDate(2025, 3, 15), taDag, 0, At(2025, 3, 14, 23, 59), 0},
        {EncodeDate(2025, 3, 15), taDag, 0, At(2025, 3, 15, 0, 0), 1},
        {EncodeDate(2025, 3, 15), taDag, 2, At(2025, 3, 12, 12, 0), 0},
        {EncodeDate(2025, 3, 15), taDag, 2, At(2025, 3, 13, 0, 0), 1},
        {EncodeDate(2025, 3, 15), taWeek, 1, At(2025, 3, 7, 23, 59), 0},
        {EncodeDate(2025, 3, 15), taWeek, 1, At(2025, 3, 8, 0, 0), 1},
        {EncodeDate(2025, 3, 31), taMaand, 1, At(2025, 2, 27, 12, 0), 0},
        {EncodeDate(2025, 3, 31), taMaand, 1, At(2025, 2, 28, 0, 0), 1},
        {EncodeDate(2024, 3, 31), taMaand, 1, At(2024, 2, 28, 12, 0), 0},
        {EncodeDate(2024, 3, 31), taMaand, 1, At(2024, 2, 29, 0, 0), 1},
        {EncodeDate(2025, 3, 15), taMaand, 2, At(2025, 3, 16, 0, 0), -1},
        {cNoDeadline, taDag, 1, At(2025, 3, 16, 0, 0), 0},
    };
    for (const auto& c : cases) {
        const auto r = Make(1, QStringLiteral("x"), c.Deadline, c.Unit, c.Duration);
        EXPECT_EQ(TReminders::NotificationApplicable(*r, c.Now), c.Expected)
            << DecodeDate(c.Deadline).Day << " unit " << int(c.Unit) << " now " << c.Now;
    }
}

TEST(Reminders, PendingCountsLeaveCompletedOnesOut) {
    TReminders list;
    int overdue = 5;
    int active = 5;
    list.getPendingReminders(overdue, active, At(2025, 3, 20));
    EXPECT_EQ(overdue, 5); // an empty list leaves the caller's values
    list.AddReminder(Make(1, QStringLiteral("overdue"), EncodeDate(2025, 3, 1)));
    list.AddReminder(Make(2, QStringLiteral("overdue, done"), EncodeDate(2025, 3, 1)));
    list.AddReminder(Make(3, QStringLiteral("notice due"), EncodeDate(2025, 3, 25), taWeek, 1));
    list.AddReminder(Make(4, QStringLiteral("no notice"), EncodeDate(2025, 3, 20)));
    list.Reminder(1)->SetVoltooid(true);
    // The counts are set, not added to the 5 already there. The third reminder counts as active
    // because a week before 25 March is 18 March; the fourth is due today but has no alert, so it
    // counts in neither.
    list.getPendingReminders(overdue, active, At(2025, 3, 20, 10));
    EXPECT_EQ(overdue, 1);
    EXPECT_EQ(active, 1);
}

TEST(Reminders, RepetitionTexts) {
    const struct {
        THerhaling Herhaling;
        int Value;
        // The number is left out when the value is 1.
        const char* Text;
    } cases[] = {{tGeen, 0, "/"},
                 {tWeek, 1, "Wekelijks"},
                 {tWeek, 2, "2-Wekelijks"},
                 {tMaand, 1, "Maandelijks"},
                 {tMaand, 3, "3-Maandelijks"},
                 {tJaar, 20, "20-Jaarlijks"}};
    for (const auto& c : cases) {
        TReminder r(1, 0);
        r.SetHerhaling(c.Herhaling);
        r.SetHerhalingValue(c.Value);
        EXPECT_EQ(r.HerhalingAsString(), QString::fromLatin1(c.Text));
    }
}

TEST(Reminders, NotificationIndexMapsBothWays) {
    // Index 8 and an index outside the list both give no alert. As that maps back to 0, the way
    // back is checked for 0 to 7.
    const struct {
        int Index;
        TAlertUnit Unit;
        uint32_t Value;
        const char* Text;
    } cases[] = {{0, taGeen, 0, "Geen melding ingesteld"},
                 {1, taDag, 0, "0 dagen ervoor"},
                 {2, taDag, 1, "1 dag ervoor"},
                 {3, taDag, 2, "2 dagen ervoor"},
                 {4, taWeek, 1, "1 week ervoor"},
                 {5, taWeek, 2, "2 weken ervoor"},
                 {6, taMaand, 1, "1 maand ervoor"},
                 {7, taMaand, 2, "2 maanden ervoor"},
                 {8, taGeen, 0, "Geen melding ingesteld"},
                 {-1, taGeen, 0, "Geen melding ingesteld"}};
    const QStringList choices = NotificationChoices();
    ASSERT_EQ(choices.size(), 9);
    EXPECT_EQ(choices[1], QStringLiteral("Dag van de gebeurtenis"));
    for (const auto& c : cases) {
        // Starting values that no case expects show that both outputs are written, also for index
        // -1.
        TAlertUnit unit = taMaand;
        uint32_t value = 9;
        Index2Notification(c.Index, unit, value);
        EXPECT_EQ(unit, c.Unit) << c.Index;
        EXPECT_EQ(value, c.Value) << c.Index;
        TReminder r(1, 0);
        r.SetAlertUnit(unit);
        r.SetAlertDuration(int(value));
        EXPECT_EQ(NotificatieText(r), QString::fromLatin1(c.Text));
        if (c.Index >= 0 && c.Index <= 7) {
            EXPECT_EQ(Notification2Index(r), c.Index);
            // The dialog's text says the same as the label.
            if (c.Index >= 2) {
                EXPECT_TRUE(NotificatieText(r).startsWith(choices[c.Index].section(QLatin1Char(' '), 0, 0)));
            }
        }
    }
}

TEST(Reminders, RemainingTimeTexts) {
    // Noon makes the rounding visible. Midnight of 3 January is 1.5 days away and gives 1 day; for
    // 15 February one month leads to 1 February at noon, and the 13.5 days left give 13. A
    // deadline today is not overdue, though its midnight has passed.
    const TDateTime now = At(2025, 1, 1, 12, 0);
    const struct {
        TDate Deadline;
        const char* Text;
        bool Overdue;
    } cases[] = {
        {EncodeDate(2024, 12, 31), "Verstreken", true},
        {EncodeDate(2025, 1, 1), "0 dagen", false},
        {EncodeDate(2025, 1, 3), "1 dag", false},
        {EncodeDate(2025, 1, 20), "18 dagen", false},
        {EncodeDate(2025, 2, 15), "1 maand en 13 dagen", false},
        {EncodeDate(2025, 5, 10), "4 maanden en 8 dagen", false},
        {EncodeDate(2026, 1, 4), "1 jaar, 0 maanden en 2 dagen", false},
        {EncodeDate(2027, 4, 10), "2 jaren, 3 maanden en 8 dagen", false},
        {cNoDeadline, "", false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so the call must set it in each case.
        bool overdue = !c.Overdue;
        EXPECT_EQ(ResterendeTijdText(c.Deadline, now, overdue), QString::fromLatin1(c.Text));
        EXPECT_EQ(overdue, c.Overdue) << c.Text;
    }
}

TEST(Reminders, NextOccurrenceAndCountTexts) {
    // A day the target month lacks becomes its last day: 31 January plus three months is 30 April,
    // and 29 February plus a year is 28 February.
    EXPECT_EQ(NextDeadline(EncodeDate(2025, 1, 31), tMaand, 3), EncodeDate(2025, 4, 30));
    EXPECT_EQ(NextDeadline(EncodeDate(2025, 1, 31), tWeek, 2), EncodeDate(2025, 2, 14));
    EXPECT_EQ(NextDeadline(EncodeDate(2024, 2, 29), tJaar, 1), EncodeDate(2025, 2, 28));
    EXPECT_EQ(HerhalingMax(tWeek), 52);
    EXPECT_EQ(HerhalingMax(tMaand), 12);
    EXPECT_EQ(HerhalingMax(tJaar), 20);
    EXPECT_EQ(AantalActiefText(0), QStringLiteral("Geen actieve reminders"));
    EXPECT_EQ(AantalActiefText(1), QStringLiteral("1 actieve reminder"));
    EXPECT_EQ(AantalActiefText(3), QStringLiteral("3 actieve reminders"));
}

TEST(AffairsFiles, DatesReadTheWayTheyAreWritten) {
    TDateTime value = 0;
    for (const TDateTime moment : {At(2025, 12, 31), At(2025, 1, 5, 7, 3), At(1999, 2, 28, 23, 59)}) {
        ASSERT_TRUE(FileStrToDateTime(FileDateTimeToStr(moment), value));
        EXPECT_NEAR(value, moment, 1e-6);
    }
    // At midnight the time is left out, so a whole day is written as a bare date.
    EXPECT_EQ(FileDateTimeToStr(At(2025, 12, 31)), QStringLiteral("31/12/2025"));
    // Leading zeros and a time without seconds are accepted, though the writer produces neither.
    EXPECT_TRUE(FileStrToDateTime(QStringLiteral("05/01/2025 07:03"), value));
    EXPECT_NEAR(value, At(2025, 1, 5, 7, 3), 1e-6);
    // Impossible values such as 31 February or 25:00 are refused, not carried over into the next
    // month or day, and text after a valid date is refused too.
    for (const char* bad : {"2025-01-05", "31/2/2025", "5/1/25", "5/1/2025 25:00", "", "1/1/2025 x"}) {
        EXPECT_FALSE(FileStrToDateTime(QString::fromLatin1(bad), value)) << bad;
    }
}
