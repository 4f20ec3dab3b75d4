/*
 * Reads reminders from a text file, keeps them in a list keyed by ID, writes them back and works
 * out what the dialogs show of them. Loading gathers lines until a record has all its separators,
 * parses it and either adds it or sets the text aside; saving writes both kinds again. A load has
 * to come before a save, because it sets the file name and the failure flag that the save checks.
 * The free functions at the end turn notice, repetition and remaining time into texts and dates
 * and leave the list alone.
 */
#include "Unit_Reminders.h"

#include "Unit_AffairsFiles.h"
#include "Unit_Errors.h"
#include "Unit_Helpers.h"

#include <QRegularExpression>
#include <cmath>

namespace {
// Every field is followed by a separator, the last one too, so a complete record has as many "|"
// as it has fields.
constexpr int cFieldCount = 13;
const QString cCrLf = QStringLiteral("\r\n");

// A "|" left inside a text would shift all later fields of the record when it is read back; "a|b"
// is therefore kept as "ab".
QString WithoutSeparator(const QString& AText) {
    QString text = AText;
    return text.remove(QLatin1Char('|'));
}

// In memory a text's line breaks are LF, as the dialog gives them; in the file CR LF, as every
// other line of it. Read back, a note is then what was typed.
QString WithLineFeeds(const QString& AText) {
    QString text = WithoutSeparator(AText);
    // The pair CR LF has to go first: replacing single CRs before it would turn one line break
    // into two.
    return text.replace(cCrLf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QString WithCrLf(const QString& AText) {
    QString text = AText;
    return text.replace(QLatin1Char('\n'), cCrLf);
}

QString BoolText(bool AValue) {
    return AValue ? QStringLiteral("-1") : QStringLiteral("0");
}

// Reads more spellings than BoolText writes: "1" and "true" count as well as "-1". On any other
// text AValue stays as it was and the result is false.
bool ParseBool(const QString& AText, bool& AValue) {
    const QString t = AText.trimmed();
    if (t == QLatin1String("-1") || t == QLatin1String("1") ||
        t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        AValue = true;
        return true;
    }
    if (t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        AValue = false;
        return true;
    }
    return false;
}

// AValue is set only when the number converts and lies within AMin and AMax, both included.
// ParseRecord relies on that range before it casts the number to an enum.
bool ParseInt(const QString& AText, int AMin, int AMax, int& AValue) {
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok);
    if (!ok || v < AMin || v > AMax) {
        return false;
    }
    AValue = v;
    return true;
}

// cNoDeadline (-700000) lies below this bound and so counts as no due date, as does every value up
// to and including the bound.
bool HasDeadline(TDate ADeadline) {
    return ADeadline > -693594;
}

// A due date of the file: empty (or all zeros, as a missing date was once written)
// for none.
bool ParseDeadline(const QString& AText, TDate& ADate) {
    // Matches a text of nothing but zeros, slashes and white space, so "", "0" and "00/00/0000"
    // all give cNoDeadline instead of a failed conversion.
    static const QRegularExpression zeros(QStringLiteral("^[0/\\s]*$"));
    if (zeros.match(AText).hasMatch()) {
        ADate = cNoDeadline;
        return true;
    }
    return FileStrToDate(AText, ADate);
}

// The first line of a record: its ID and the first separator.
bool StartsRecord(const QString& ALine) {
    static const QRegularExpression start(QStringLiteral("^\\s*\\d+\\|"));
    return start.match(ALine).hasMatch();
}

// Gives 0 when the text does not start with digits and a separator, or when the number does not
// fit; 0 never raises the highest ID that the load keeps.
uint32_t LeadingID(const QString& ARecord) {
    static const QRegularExpression id(QStringLiteral("^\\s*(\\d+)\\|"));
    const QRegularExpressionMatch m = id.match(ARecord);
    return m.hasMatch() ? m.captured(1).toUInt() : 0;
}
} // namespace

// TReminder ------------------------------------------------------------------------

void TReminder::SetNaam(const QString& AValue) {
    FNaam = WithoutSeparator(AValue);
}

void TReminder::SetNotitie(const QString& AValue) {
    FNotitie = WithLineFeeds(AValue);
}

void TReminder::SetAantekening(const QString& AValue) {
    FAantekening = WithLineFeeds(AValue);
}

QString TReminder::HerhalingAsString() const {
    QString text;
    switch (FHerhaling) {
    case tGeen:
        return QStringLiteral("/");
    case tWeek:
        text = QStringLiteral("Wekelijks");
        break;
    case tMaand:
        text = QStringLiteral("Maandelijks");
        break;
    case tJaar:
        text = QStringLiteral("Jaarlijks");
        break;
    }
    return FHerhalingValue > 1 ? QString::number(FHerhalingValue) + QLatin1Char('-') + text : text;
}

// TReminders -------------------------------------------------------------------------

TReminder* TReminders::FindReminder(uint32_t AID) const {
    // The list is keyed by the decimal text of the ID, so the number is converted before the
    // search.
    const int i = FindIndex(QString::number(AID));
    return i < 0 ? nullptr : Reminder(i);
}

// The order of these fields is the file format: ParseRecord picks them by position, from f[0] for
// the ID to f[12] for the note. A change here needs the same change there and in cFieldCount. A
// missing due date is written as an empty field, which ParseDeadline reads back as cNoDeadline.
QString TReminders::RecordText(const TReminder& AReminder) {
    const QStringList fields = {QString::number(AReminder.ID()),
                                AReminder.Naam(),
                                HasDeadline(AReminder.Deadline()) ? FileDateToStr(AReminder.Deadline())
                                                                  : QString(),
                                QString::number(AReminder.Herhaling()),
                                QString::number(AReminder.HerhalingValue()),
                                BoolText(AReminder.Voltooid()),
                                WithCrLf(AReminder.Aantekening()),
                                FileDateTimeToStr(AReminder.DatumAanmaak()),
                                FileDateTimeToStr(AReminder.DatumVoltooid()),
                                QString::number(AReminder.AlertUnit()),
                                QString::number(AReminder.AlertDuration()),
                                BoolText(AReminder.MeldingByMail()),
                                WithCrLf(AReminder.Notitie())};
    QString record;
    for (const QString& field : fields) {
        record += field + QLatin1Char('|');
    }
    return record;
}

std::unique_ptr<TReminder> TReminders::ParseRecord(const QString& ARecord) {
    // Trimming touches only what lies outside the record: blanks at the end of the note stand
    // before the closing separator and are kept.
    QString record = ARecord.trimmed();
    if (record.count(QLatin1Char('|')) != cFieldCount || !record.endsWith(QLatin1Char('|'))) {
        return nullptr;
    }
    // Without the closing separator the split gives exactly thirteen parts; with it there would be
    // an empty fourteenth.
    record.chop(1);
    const QStringList f = record.split(QLatin1Char('|'));
    bool ok = false;
    const uint32_t id = f[0].trimmed().toUInt(&ok);
    TDate deadline = 0;
    int herhaling = 0;
    int value = 0;
    bool voltooid = false;
    TDateTime aanmaak = 0;
    TDateTime datumVoltooid = 0;
    int unit = 0;
    int duration = 0;
    bool mail = false;
    // All converted fields are checked before a reminder is made, so a bad record leaves nothing
    // half filled. Repetition and notice unit must be 0 to 3, which keeps the casts below within
    // their enums; both counts may run from 0 to 1000. Name, annotation and note are free text and
    // cannot fail.
    if (!ok || !ParseDeadline(f[2], deadline) || !ParseInt(f[3], tGeen, tJaar, herhaling) ||
        !ParseInt(f[4], 0, 1000, value) || !ParseBool(f[5], voltooid) || !FileStrToDateTime(f[7], aanmaak) ||
        !FileStrToDateTime(f[8], datumVoltooid) || !ParseInt(f[9], taGeen, taMaand, unit) ||
        !ParseInt(f[10], 0, 1000, duration) || !ParseBool(f[11], mail)) {
        return nullptr;
    }
    // ID and creation moment go in through the constructor, as TReminder has no setters for them.
    auto reminder = std::make_unique<TReminder>(id, aanmaak);
    reminder->SetNaam(f[1]);
    reminder->SetDeadline(deadline);
    reminder->SetHerhaling(static_cast<THerhaling>(herhaling));
    reminder->SetHerhalingValue(value);
    reminder->SetVoltooid(voltooid);
    reminder->SetAantekening(f[6]);
    reminder->SetDatumVoltooid(datumVoltooid);
    reminder->SetAlertUnit(static_cast<TAlertUnit>(unit));
    reminder->SetAlertDuration(duration);
    reminder->SetMeldingByMail(mail);
    reminder->SetNotitie(f[12]);
    return reminder;
}

void TReminders::LoadDataFromFile(const QString& APath) {
    // The old contents go before the read, so that a failed read cannot leave one association's
    // reminders under the file name of another.
    Clear();
    FDamaged.clear();
    FFileName = APath;
    FLoadFailed = false;
    bool exists = false;
    QString text;
    try {
        text = ReadAffairsFile(APath, exists, FFile);
    } catch (...) {
        // Makes SaveDataToFile refuse to write; otherwise the list emptied above would replace a
        // file that could not be read.
        FLoadFailed = true;
        throw;
    }
    // A missing file is no failure: FLoadFailed stays false, so a later save is not refused on
    // that account.
    if (!exists) {
        return;
    }
    // CR LF is tried before LF, so no CR is left at the end of a line. The break after the last
    // record yields one empty last element, which is dropped below.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    uint32_t highest = 0;
    QString buffer;
    bool open = false;
    // Closes the gathered text as damaged. Blank text is dropped, which also takes care of an
    // empty line between two records. The ID of a damaged record still counts for the highest, so
    // a new reminder does not get the same one.
    auto putAside = [&] {
        if (!buffer.trimmed().isEmpty()) {
            FDamaged << buffer;
            highest = std::max(highest, LeadingID(buffer));
        }
        buffer.clear();
        open = false;
    };
    for (const QString& line : lines) {
        // A record that never came to its thirteenth separator ends where the next one starts.
        if (open && StartsRecord(line)) {
            putAside();
        }
        buffer = open ? buffer + cCrLf + line : line;
        open = true;
        // Separators are counted over all lines gathered so far. A record with a two-line note has
        // twelve after its first line and stays open; the second line brings the thirteenth and
        // completes it. With more than thirteen it can no longer become valid and is set aside.
        const qsizetype separators = buffer.count(QLatin1Char('|'));
        if (separators == cFieldCount) {
            std::unique_ptr<TReminder> reminder = ParseRecord(buffer);
            if (!reminder) {
                putAside();
                continue;
            }
            highest = std::max(highest, reminder->ID());
            // The key is made before the move, since the pointer is null afterwards.
            const QString key = QString::number(reminder->ID());
            AddObject(key, std::move(reminder));
            buffer.clear();
            open = false;
        } else if (separators > cFieldCount) {
            putAside();
        }
    }
    // Whatever is still open at the end of the file is an incomplete record and is kept too.
    putAside();
    // With readable IDs 3 and 8 and a damaged record 11, the next new ID is 12.
    FNewID = highest + 1;
    SortOnState();
}

TChangedOnDiskAnswer TReminders::SaveDataToFile() {
    if (FFileName.isEmpty()) {
        throw EMervaloError(QStringLiteral("Reminders.txt: geen vereniging geopend"));
    }
    if (FLoadFailed) {
        throw EMervaloError(FFileName + QStringLiteral(" werd niet gelezen en wordt niet overschreven."));
    }
    QString text;
    for (int i = 0; i < Count(); ++i) {
        text += RecordText(*Reminder(i)) + cCrLf;
    }
    // Damaged records follow the readable ones, and each load tries them again, so one repaired by
    // hand in the file joins the list.
    for (const QString& damaged : FDamaged) {
        text += damaged + cCrLf;
    }
    const TChangedOnDiskAnswer answer =
        WriteAffairsFile(FFileName, text, QStringLiteral("herinneringen"), FFile);
    // The reload empties and refills the list, so callers must fetch their TReminder pointers
    // again after this answer.
    if (answer == TChangedOnDiskAnswer::Reload) {
        LoadDataFromFile(FFileName);
    }
    return answer;
}

// The caller builds the reminder with the current FNewID. FNewID moves on only after the add, and
// SortOnState is not called here.
TReminder* TReminders::AddReminder(std::unique_ptr<TReminder> AReminder) {
    if (AReminder->ID() != FNewID) {
        throw EMervaloError(QStringLiteral("Error 516: Reminder ID not unique!"));
    }
    // Taken before ownership moves into the list, so that it can still be returned.
    TReminder* added = AReminder.get();
    const QString key = QString::number(added->ID());
    AddObject(key, std::move(AReminder));
    ++FNewID;
    return added;
}

int TReminders::NotificationApplicable(const TReminder& AReminder, TDateTime ANow) {
    const TDate deadline = AReminder.Deadline();
    if (!HasDeadline(deadline)) {
        return 0;
    }
    // Tested before the notice unit, so a reminder without notice still becomes overdue.
    // Completion is not looked at here; getPendingReminders skips completed reminders itself.
    if (CompareDatum(ANow, deadline) > 0) {
        return -1;
    }
    TDateTime moment = deadline;
    switch (AReminder.AlertUnit()) {
    case taDag:
        moment = deadline - AReminder.AlertDuration();
        break;
    case taWeek:
        moment = deadline - 7.0 * AReminder.AlertDuration();
        break;
    case taMaand:
        moment = IncMonth(deadline, -AReminder.AlertDuration());
        break;
    case taGeen:
        return 0;
    }
    // The notice holds from its first day through the due day: with a due day of 10 March and one
    // week's notice, 3 to 10 March give 1, 2 March gives 0 and 11 March has already given -1.
    return CompareDatum(ANow, moment) >= 0 ? 1 : 0;
}

void TReminders::getPendingReminders(int& AOverdue, int& AActive, TDateTime ANow) const {
    if (IsEmpty()) {
        return;
    }
    AOverdue = 0;
    AActive = 0;
    for (int i = 0; i < Count(); ++i) {
        const TReminder& r = *Reminder(i);
        if (r.Voltooid()) {
            continue;
        }
        const int state = NotificationApplicable(r, ANow);
        AOverdue += state == -1 ? 1 : 0;
        AActive += state == 1 ? 1 : 0;
    }
}

// The ID settles equal days, which makes the order the same on every sort. IDs are unsigned, so
// they are compared and not subtracted, as a difference would wrap around.
int CompareRemindersOnState(const TReminder* A, const TReminder* B) {
    if (A->Voltooid() != B->Voltooid()) {
        return A->Voltooid() ? 1 : -1;
    }
    if (const int byDay = CompareDatum(A->Deadline(), B->Deadline()); byDay != 0) {
        return byDay;
    }
    return A->ID() < B->ID() ? -1 : (A->ID() > B->ID() ? 1 : 0);
}

void TReminders::SortOnState() {
    SortByObjects(CompareRemindersOnState);
}

// Choices and texts -----------------------------------------------------------------

QStringList NotificationChoices() {
    // The positions are tied to the table in Index2Notification and the formula in
    // Notification2Index; a choice added or moved here must be changed in those two as well.
    return {QStringLiteral("Geen"),
            QStringLiteral("Dag van de gebeurtenis"),
            QStringLiteral("1 dag ervoor"),
            QStringLiteral("2 dagen ervoor"),
            QStringLiteral("1 week ervoor"),
            QStringLiteral("2 weken ervoor"),
            QStringLiteral("1 maand ervoor"),
            QStringLiteral("2 maanden ervoor"),
            QString()};
}

int Notification2Index(const TReminder& AReminder) {
    if (AReminder.AlertUnit() == taGeen) {
        return 0;
    }
    // Gives the position in NotificationChoices: the due day itself is 1 * 2 - 1 + 0 = 1, two days
    // are 3, one week is 2 * 2 - 1 + 1 = 4 and two months are 3 * 2 - 1 + 2 = 7.
    return AReminder.AlertUnit() * 2 - 1 + AReminder.AlertDuration();
}

void Index2Notification(int AIndex, TAlertUnit& AAlert, uint32_t& AValue) {
    static const struct {
        TAlertUnit Unit;
        uint32_t Value;
    } choices[] = {{taGeen, 0}, {taDag, 0},  {taDag, 1},   {taDag, 2},
                   {taWeek, 1}, {taWeek, 2}, {taMaand, 1}, {taMaand, 2}};
    // The empty ninth choice (8) and a combo box without selection (-1) both fall back to entry 0,
    // so the table is not read outside its eight entries.
    const int i = AIndex >= 1 && AIndex <= 7 ? AIndex : 0;
    AAlert = choices[i].Unit;
    AValue = choices[i].Value;
}

int HerhalingMax(THerhaling AHerhaling) {
    switch (AHerhaling) {
    case tWeek:
        return 52;
    case tMaand:
        return 12;
    case tJaar:
        return 20;
    case tGeen:
        break;
    }
    return 0;
}

TDate NextDeadline(TDate ADeadline, THerhaling AHerhaling, int AValue) {
    switch (AHerhaling) {
    case tWeek:
        return ADeadline + 7.0 * AValue;
    case tMaand:
        return IncMonth(ADeadline, AValue);
    case tJaar:
        // A year counts as twelve calendar months and not as a fixed number of days, so the due
        // day keeps its date across leap years.
        return IncMonth(ADeadline, 12 * AValue);
    case tGeen:
        break;
    }
    return ADeadline;
}

QString NotificatieText(const TReminder& AReminder) {
    // Only 1 takes the singular, so a notice on the due day itself reads "0 dagen ervoor".
    const int n = AReminder.AlertDuration();
    QString unit;
    switch (AReminder.AlertUnit()) {
    case taGeen:
        return QStringLiteral("Geen melding ingesteld");
    case taDag:
        unit = n == 1 ? QStringLiteral("dag") : QStringLiteral("dagen");
        break;
    case taWeek:
        unit = n == 1 ? QStringLiteral("week") : QStringLiteral("weken");
        break;
    case taMaand:
        unit = n == 1 ? QStringLiteral("maand") : QStringLiteral("maanden");
        break;
    }
    return QString::number(n) + QLatin1Char(' ') + unit + QStringLiteral(" ervoor");
}

QString ResterendeTijdText(TDate ADeadline, TDateTime ANow, bool& AOverdue) {
    AOverdue = false;
    if (!HasDeadline(ADeadline)) {
        return QString();
    }
    // Truncation goes toward zero: at 18:00 on the due day the difference is -0.75, which becomes
    // 0 and is not overdue. From midnight on it is -1 or less.
    if (std::trunc(ADeadline - ANow) < 0) {
        AOverdue = true;
        return QStringLiteral("Verstreken");
    }
    // Average lengths give the number of years and months, and calendar steps from ANow give what
    // remains. From 1 January 2023 to 10 February 2024 are 405 days: one year reaches 1 January
    // 2024, the 40 days left hold one month, and from 1 February 9 days remain: "1 jaar, 1 maand
    // en 9 dagen".
    const int years = std::max(0, static_cast<int>(std::trunc((ADeadline - ANow) / 365.25)));
    const TDateTime afterYears = IncMonth(ANow, 12 * years);
    const int months = std::max(0, static_cast<int>(std::trunc((ADeadline - afterYears) / 30.4375)));
    const TDateTime afterMonths = IncMonth(afterYears, months);
    // Calendar months may be longer than their average: never fewer than no days.
    const int days = std::max(0, static_cast<int>(std::trunc(ADeadline - afterMonths)));
    QString text;
    if (years == 1) {
        text += QStringLiteral("1 jaar, ");
    } else if (years > 1) {
        text += QString::number(years) + QStringLiteral(" jaren, ");
    }
    if (months == 1) {
        text += QStringLiteral("1 maand en ");
    } else if (months > 1 || years > 0) {
        text += QString::number(months) + QStringLiteral(" maanden en ");
    }
    text += days == 1 ? QStringLiteral("1 dag") : QString::number(days) + QStringLiteral(" dagen");
    return text;
}

QString AantalActiefText(int ACount) {
    if (ACount == 0) {
        return QStringLiteral("Geen actieve reminders");
    }
    if (ACount == 1) {
        return QStringLiteral("1 actieve reminder");
    }
    return QString::number(ACount) + QStringLiteral(" actieve reminders");
}

QString VoltooidText(const TReminder& AReminder) {
    // The completion moment is read only for a completed reminder, and DateOf drops its time of
    // day.
    return AReminder.Voltooid()
               ? QStringLiteral("Voltooid op ") + DatumToStr(DateOf(AReminder.DatumVoltooid()))
               : QStringLiteral("Actief");
}
