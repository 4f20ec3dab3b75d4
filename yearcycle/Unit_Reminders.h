#pragma once
// The reminders of an association and their repetition.
#include "Unit_BaseStringList.h"
#include "Unit_ChangedOnDisk.h"
#include "Unit_DateTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// Repetition of a reminder, stored as its ordinal.
enum THerhaling : uint8_t { tGeen = 0, tWeek = 1, tMaand = 2, tJaar = 3 };
// Unit of the notice before the due day, stored as its ordinal.
enum TAlertUnit : uint8_t { taGeen = 0, taDag = 1, taWeek = 2, taMaand = 3 };

// The due date of a reminder that has none yet (every dialog replaces it).
constexpr TDate cNoDeadline = -700000;

// One named task of an association with its due day, repetition, notice, note and, once
// completed, its completion moment and annotation. Texts never hold "|", the field
// separator of the reminders file: the setters drop it, whatever way it came in.
class TReminder {
public:
    TReminder(uint32_t AID, TDateTime ADate) : FID(AID), FDatumAanmaak(ADate) {}

    uint32_t ID() const { return FID; }
    const QString& Naam() const { return FNaam; }
    void SetNaam(const QString& AValue);
    THerhaling Herhaling() const { return FHerhaling; }
    void SetHerhaling(THerhaling AValue) { FHerhaling = AValue; }
    int HerhalingValue() const { return FHerhalingValue; }
    void SetHerhalingValue(int AValue) { FHerhalingValue = AValue; }
    TDate Deadline() const { return FDeadline; }
    void SetDeadline(TDate AValue) { FDeadline = AValue; }
    const QString& Notitie() const { return FNotitie; }
    void SetNotitie(const QString& AValue);
    // "/" without repetition, otherwise "Wekelijks", "Maandelijks" or "Jaarlijks", with
    // the number and "-" in front for more than one.
    QString HerhalingAsString() const;
    bool Voltooid() const { return FVoltooid; }
    void SetVoltooid(bool AValue) { FVoltooid = AValue; }
    TDateTime DatumAanmaak() const { return FDatumAanmaak; }
    TDateTime DatumVoltooid() const { return FDatumVoltooid; }
    void SetDatumVoltooid(TDateTime AValue) { FDatumVoltooid = AValue; }
    const QString& Aantekening() const { return FAantekening; }
    void SetAantekening(const QString& AValue);
    TAlertUnit AlertUnit() const { return FAlertUnit; }
    void SetAlertUnit(TAlertUnit AValue) { FAlertUnit = AValue; }
    int AlertDuration() const { return FAlertDuration; }
    void SetAlertDuration(int AValue) { FAlertDuration = AValue; }
    bool MeldingByMail() const { return FMeldingByMail; }
    void SetMeldingByMail(bool AValue) { FMeldingByMail = AValue; }

private:
    uint32_t FID = 0;
    QString FNaam;
    THerhaling FHerhaling = tGeen;
    int FHerhalingValue = 0;
    TDate FDeadline = cNoDeadline;
    QString FNotitie;
    bool FVoltooid = false;
    TDateTime FDatumAanmaak = 0;
    TDateTime FDatumVoltooid = 0;
    QString FAantekening;
    TAlertUnit FAlertUnit = taGeen;
    int FAlertDuration = 0;
    bool FMeldingByMail = false;
};

// The reminders of the active association, each under its ID as text, read from and
// written to the association's "Reminders.txt": thirteen fields per record, each
// followed by "|", the note last (it may span lines), the record ended by CR LF.
//
// A record that cannot be read (a field that does not convert, a "|" too many or too
// few) is kept aside as it stood in the file and written back unchanged after the
// others, so that no reminder is ever lost by reading a damaged file and saving it.
class TReminders : public TBaseStringList<TReminder> {
public:
    uint32_t FNewID = 1;

    TReminder* Reminder(int AIndex) const { return Objects(AIndex); }
    TReminder* FindReminder(uint32_t AID) const;

    // Replaces the list with the records of APath (a missing file gives an empty list).
    // Raises EMervaloError when the file is there but cannot be read; the list is then
    // empty and will not be written over that file.
    void LoadDataFromFile(const QString& APath);
    // Writes the whole list to the file it was read from. Raises EMervaloError when
    // there is none or the last read failed, or the file cannot be written. A file another
    // program changed since it was read is written over only when the user chooses so;
    // kept as it is, the list is read from it again. The user's answer (Replace when written).
    TChangedOnDiskAnswer SaveDataToFile();
    const QString& FileName() const { return FFileName; }
    // The records of the last read that could not be read, as they stood in the file.
    const QStringList& DamagedRecords() const { return FDamaged; }

    // Adds AReminder, whose ID must be FNewID ("Error 516: Reminder ID not unique!"
    // otherwise, the list unchanged); FNewID moves on by one.
    TReminder* AddReminder(std::unique_ptr<TReminder> AReminder);
    // -1 overdue (a day after the due day or later), 1 notification due, 0 neither.
    static int NotificationApplicable(const TReminder& AReminder, TDateTime ANow);
    int NotificationApplicable(const TReminder& AReminder) const {
        return NotificationApplicable(AReminder, Now());
    }
    // Over the open reminders: AOverdue those overdue, AActive those with a notice due.
    // Both start at 0, except that an empty list leaves them as they were.
    void getPendingReminders(int& AOverdue, int& AActive, TDateTime ANow) const;
    void getPendingReminders(int& AOverdue, int& AActive) const {
        getPendingReminders(AOverdue, AActive, Now());
    }
    // Open before completed, then by due day, then by ID.
    void SortOnState();

    // The record of one reminder as the file holds it, without the closing CR LF.
    static QString RecordText(const TReminder& AReminder);
    // The reminder of one complete record (thirteen "|"); nullptr when a field does not convert.
    static std::unique_ptr<TReminder> ParseRecord(const QString& ARecord);

private:
    QString FFileName;
    TFileAsRead FFile;
    QStringList FDamaged;
    bool FLoadFailed = false;
};

int CompareRemindersOnState(const TReminder* A, const TReminder* B);

// The eight notice choices of the dialogs ("Geen", "Dag van de gebeurtenis", "1 dag
// ervoor" ... "2 maanden ervoor") and the empty ninth.
QStringList NotificationChoices();
// 0 without notice, otherwise AlertUnit * 2 - 1 + AlertDuration.
int Notification2Index(const TReminder& AReminder);
// The unit and duration of choice AIndex; any index but 1 to 7 means no notice.
void Index2Notification(int AIndex, TAlertUnit& AAlert, uint32_t& AValue);

// The highest number of weeks, months or years between occurrences (0 without repetition).
int HerhalingMax(THerhaling AHerhaling);
// The due day of the next occurrence: 7 x AValue days, AValue or 12 x AValue calendar
// months after ADeadline (the day limited to the month's length).
TDate NextDeadline(TDate ADeadline, THerhaling AHerhaling, int AValue);

// "Geen melding ingesteld", or the duration and unit before the due day ("1 week ervoor").
QString NotificatieText(const TReminder& AReminder);
// The time left from ANow to ADeadline: "Verstreken" (AOverdue set) from the day after
// the due day on; otherwise years, months and days ("1 jaar, 0 maanden en 3 dagen").
QString ResterendeTijdText(TDate ADeadline, TDateTime ANow, bool& AOverdue);
// "Geen actieve reminders", "1 actieve reminder" or "n actieve reminders".
QString AantalActiefText(int ACount);
// The grid's "Voltooid" column: "Voltooid op " + the completion date, or "Actief".
QString VoltooidText(const TReminder& AReminder);
