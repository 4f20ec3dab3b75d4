/*
 * Reads a bank statement through a spreadsheet application and reports each usable line to the
 * caller's callbacks. The layout is chosen by file extension, the first sheet is copied into
 * memory, and titles and columns are checked before any row is read. Each row then ends as blank,
 * rejected with a message, or valid and passed on. Cells are mostly judged by their text, so the
 * text and parse functions at the end must agree on the date format and separators of AppLocale.
 * Exceptions are stopped at ImportStatementFile.
 */
#include "Unit_BankImport.h"

#include "Unit_AppLocale.h"
#include "Unit_Currency.h"
#include "Unit_StrCompare.h"

#include <QDate>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <utility>

namespace {

QString TwoDigits(int AValue) {
    return QString::number(AValue).rightJustified(2, QLatin1Char('0'));
}

// The extension with its dot as written: from the last "." of the name part.
QString FileExtension(const QString& AFileName) {
    const int dot = AFileName.lastIndexOf(QLatin1Char('.'));
    const int slash = AFileName.lastIndexOf(QLatin1Char('/'));
    // A dot in a folder name does not count: "a.b/c" has its dot at 1 and its slash at 3, so the
    // result is empty. With neither present both are -1 and the result is empty too.
    return dot > slash ? AFileName.mid(dot) : QString();
}

QString RemoveChars(QString AText, const QString& AChars) {
    for (QChar c : AChars) {
        AText.remove(c);
    }
    return AText;
}

// The account text as it is compared: trimmed, without "-" and spaces.
QString CleanAccountText(const QString& AText) {
    return RemoveChars(TrimText(AText), QStringLiteral("- "));
}

bool ParseDigits(const QString& AText, int& AValue) {
    // Four digits at most keep the value under 10000, so the sum below cannot overflow. An empty
    // part, as in "1//2024", is refused here.
    if (AText.isEmpty() || AText.size() > 4) {
        return false;
    }
    AValue = 0;
    for (QChar c : AText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        AValue = AValue * 10 + (c.unicode() - '0');
    }
    return true;
}

// A two-digit year falls in the hundred years that start fifty years ago.
int ExpandYear(int AYear, int ADigits) {
    // The number of digits typed decides, not the value: "0024" stays the year 24, while "24" is
    // expanded.
    if (ADigits > 2) {
        return AYear;
    }
    const int base = QDate::currentDate().year() - 50;
    // With a current year of 2025 the base is 1975: 80 gives 1980 and stays, while 30 gives 1930,
    // lies before the base and becomes 2030.
    int year = AYear + base / 100 * 100;
    if (year < base) {
        year += 100;
    }
    return year;
}

// Division by 100 rounded to the nearest whole number, ties to even.
int64_t DivideBy100HalfEven(int64_t AUnits) {
    int64_t quotient = AUnits / 100;
    int64_t remainder = AUnits % 100;
    if (remainder < 0) {
        remainder = -remainder;
    }
    const int64_t step = AUnits < 0 ? -1 : 1;
    // 12350 gives 123 remainder 50, and as 123 is odd it goes to 124; 12450 gives 124 remainder 50
    // and stays 124. The step carries the sign, so -12350 goes to -124.
    if (remainder > 50 || (remainder == 50 && quotient % 2 != 0)) {
        quotient += step;
    }
    return quotient;
}

// The pointer leads into AText's own buffer, so the string must stay alive and unchanged for as
// long as the receiver reads it.
const char16_t* Utf16(const QString& AText) {
    return reinterpret_cast<const char16_t*>(AText.utf16());
}

// The columns the row checks read, found once after the header check.
struct TColumns {
    int Account = 0;
    bool CheckAccount = false;
    int Date = 0;
    int Reference = 0;
    int Amount = 0;
    int CounterAccount = 0;
    int ValueDate = 0; // 0: the layout has no such column
    int Description = 0;
    int Currency = 0;
    int CounterName = 0;
    int Message = 0;
};

// One import of one file, meant for a single Execute, as the counts and kept values are not reset.
// It holds a reference to the bank data, which must outlive it.
class TStatementImport {
public:
    TStatementImport(const TBankData& ABank, IExcelApplication* AExcel, const QString& AFileName,
                     const QString& AVMEAccount, const TImportCallBacks& ACallBacks)
        : FBank(ABank), FExcel(AExcel), FFileName(AFileName), FVMEAccount(RemoveChars(AVMEAccount, " ")),
          FCallBacks(ACallBacks) {}

    void Execute();
    void Log(const QString& ALine) const { Progress(0, ALine, pkMessage); }
    // Can be taken at any moment, also after Execute broke off, and then gives the counts reached
    // so far.
    TImportResult Result() const { return {FNumLines, FNumInvalid, FNumValid, 0, 0}; }

private:
    void Progress(int32_t AValue, const QString& AText, TProgressKind AKind) const {
        if (FCallBacks.Progress) {
            FCallBacks.Progress(AValue, Utf16(AText), AKind);
        }
    }
    void ReadSheet(IExcelWorkbook& AWorkbook);
    bool CheckHeader() const;
    int LayoutColumns() const;
    bool FindColumns(TColumns& AColumns) const;
    int ColumnOf(TBankHeaderID AID) const;
    QString Text(int ARow, int AColumn) const {
        return AColumn > 0 ? CellText(FValues.At(ARow, AColumn)) : QString();
    }
    bool RowIsEmpty(int ARow) const;
    bool DateAt(int ARow, int AColumn, TDate& ADate) const;
    bool CentsAt(int ARow, int AColumn, int64_t& ACents, QString& AText) const;
    bool IsOwnAccount(int ARow, int AColumn, QString& AAccount) const;
    void ImportRow(int ARow, const TColumns& AColumns);
    // Only counts and logs; the caller must still return, or the same row could be counted as
    // valid as well.
    void Reject(const QString& ALine) {
        ++FNumInvalid;
        Log(ALine);
    }
    QString FileLine(const QString& ATail) const {
        return QStringLiteral("Bestand \"%1\" %2").arg(FFileName, ATail);
    }

    const TBankData& FBank;
    IExcelApplication* FExcel;
    const QString FFileName;
    const QString FVMEAccount; // without spaces
    const TImportCallBacks FCallBacks;
    TBankFileID FLayout;
    TExcelRangeValues FValues;
    int FLastRow = 0;
    // Counts blank rows too, so it can be higher than the valid and invalid counts together.
    int32_t FNumLines = 0;
    int32_t FNumInvalid = 0;
    int32_t FNumValid = 0;
    // What the text of a repeated value reads as, kept per value: a statement's lines
    // share their booking dates, their amounts and their own account. Bounded, as a
    // hostile file may make every value differ.
    static constexpr size_t kKeptValues = 4096;
    // Mutable because the const cell readers fill these maps. Failed conversions are kept as well,
    // with false as the first of the pair.
    mutable std::unordered_map<double, std::pair<bool, TDate>> FDates;
    mutable std::unordered_map<double, std::pair<bool, int64_t>> FCents;
    mutable QString FLastAccountText;
    mutable bool FLastAccountOwn = false;
};

// Closes the workbook on every way out of the import.
class TWorkbookCloser {
public:
    explicit TWorkbookCloser(IExcelWorkbook* AWorkbook) : FWorkbook(AWorkbook) {}
    ~TWorkbookCloser() {
        try {
            // A destructor that lets an exception out ends the program, so whatever Close throws
            // has to be caught here.
            FWorkbook->Close();
        } catch (...) {
            // Closing a read-only workbook changes nothing on disk; nothing to undo.
        }
    }
    // A copy would close the same workbook a second time.
    TWorkbookCloser(const TWorkbookCloser&) = delete;
    TWorkbookCloser& operator=(const TWorkbookCloser&) = delete;

private:
    IExcelWorkbook* FWorkbook;
};

// The order matters: the layout must be filled before the sheet is measured, and the header and
// columns approved before a row is read. Each failure leaves early, with the line counts still at
// zero.
void TStatementImport::Execute() {
    if (!FExcel || !QFileInfo(FFileName).isFile()) {
        return;
    }
    const QString extension = FileExtension(FFileName);
    const TFillIDProc fill = FBank.FindRoutine(extension);
    if (!fill) {
        Log(FileLine(QStringLiteral("is geen geldig bestand - extensie (%1) niet Ok").arg(extension)));
        return;
    }
    // The fill routines assign through *Header, so the list has to exist before they run.
    FLayout.Header.emplace();
    fill(FLayout);

    // Statement files carry no password: they are opened without one.
    const QString unreadable =
        FileLine(QStringLiteral("is geen geldig bestand - bestand kan niet worden geopend"));
    IExcelWorkbook* workbook = nullptr;
    // An exception and a null result are treated alike: both end in the same message.
    try {
        workbook = FExcel->OpenReadOnly(FFileName);
    } catch (...) {
        workbook = nullptr;
    }
    if (!workbook) {
        Log(unreadable);
        return;
    }
    // Created only once the workbook is known to be non-null, and kept until Execute ends, so each
    // later return closes it.
    TWorkbookCloser closer(workbook);
    try {
        ReadSheet(*workbook);
    } catch (...) {
        Log(unreadable);
        return;
    }

    // The statement ends at its last row with content in the layout's own columns: a
    // stray cell far below or to the right of them adds no lines.
    FLastRow = FValues.LastRowWithin(LayoutColumns());
    // Sent before the header check, so the caller gets a total even for a file that is then
    // refused. With one header line and a last row of 21 it is 20.
    Progress(FLastRow - FLayout.NumHeaderLines, QString(), pkTotalLines);
    TColumns columns;
    if (!CheckHeader() || !FindColumns(columns)) {
        return;
    }
    for (int row = FLayout.NumHeaderLines + 1; row <= FLastRow; ++row) {
        ++FNumLines;
        Progress(row - FLayout.NumHeaderLines, QString(), pkLinesRead);
        ImportRow(row, columns);
    }
}

void TStatementImport::ReadSheet(IExcelWorkbook& AWorkbook) {
    IExcelWorksheet* sheet = AWorkbook.Worksheet(1);
    if (!sheet) {
        // Caught in Execute, which then logs the file as one that cannot be opened.
        throw std::runtime_error("no worksheet");
    }
    FValues = sheet->UsedRangeValues();
}

int TStatementImport::LayoutColumns() const {
    int columns = FLayout.NumCols;
    if (FLayout.Header) {
        for (const TNamePosRec& entry : *FLayout.Header) {
            columns = std::max(columns, entry.Pos.y());
        }
    }
    // The widest of the column count and the header positions wins; a layout that gives neither
    // falls back on the sheet's full width.
    return columns > 0 ? columns : FValues.Columns;
}

// Runs from the file's faults to the layout's own, and the first failure logs one message and
// stops the import. The test for a header list must precede the loop that dereferences it.
bool TStatementImport::CheckHeader() const {
    if (FLastRow <= FLayout.NumHeaderLines) {
        Log(FileLine(QStringLiteral("is geen geldig bestand - bestand bevat geen gegevens")));
        return false;
    }
    if (FValues.Columns < FLayout.NumCols) {
        Log(FileLine(QStringLiteral("is niet geldig: Aantal kolommen (%1) kleiner dan verwacht (%2)")
                         .arg(FValues.Columns)
                         .arg(FLayout.NumCols)));
        return false;
    }
    if (!FLayout.Header) {
        Log(QStringLiteral("DLL ERROR: Geen Titels toegekend in DLL"));
        return false;
    }
    for (const TNamePosRec& entry : *FLayout.Header) {
        // Every entry with a title must match its cell, so one renamed or moved column refuses the
        // whole file. An entry without a title is not compared.
        if (!entry.Title.isEmpty() && !SameText(Text(entry.Pos.x(), entry.Pos.y()), entry.Title)) {
            Log(FileLine(QStringLiteral("is geen geldig bestand: formaat onbekend")));
            return false;
        }
    }
    // FindColumns does not test the date column again, so this check is what guarantees that the
    // rows have one.
    if (IndexOfHeaderID(FLayout, FLayout.RefDate) < 0) {
        Log(QStringLiteral("DLL ERROR: Er is in de BankID geen Reference Date gedefinieerd"));
        return false;
    }
    return true;
}

int TStatementImport::ColumnOf(TBankHeaderID AID) const {
    const int index = IndexOfHeaderID(FLayout, AID);
    return index < 0 ? 0 : (*FLayout.Header)[index].Pos.y();
}

bool TStatementImport::FindColumns(TColumns& AColumns) const {
    AColumns.Account = ColumnOf(bfRekNrVME);
    AColumns.Date = ColumnOf(FLayout.RefDate);
    AColumns.Reference = ColumnOf(bfReferentie);
    AColumns.Amount = ColumnOf(bfBedrag);
    AColumns.CounterAccount = ColumnOf(bfRekNrTegenpartij);
    AColumns.ValueDate = ColumnOf(bfValutaDatum);
    AColumns.Description = ColumnOf(bfBeschrijving);
    AColumns.Currency = ColumnOf(bfMunt);
    AColumns.CounterName = ColumnOf(bfNaamtegenpartij);
    AColumns.Message = ColumnOf(bfMededeling);
    // A layout without one of the fields every row needs is a fault of the
    // library itself: say which field and read no row.
    const std::pair<int, const char*> mandatory[] = {{AColumns.Reference, "Referentie"},
                                                     {AColumns.Account, "RekNrVME"},
                                                     {AColumns.Amount, "Bedrag"},
                                                     {AColumns.CounterAccount, "RekNrTegenpartij"}};
    // The list is tested in order, so only the first missing field is named.
    for (const auto& [column, name] : mandatory) {
        if (column <= 0) {
            Log(QStringLiteral("DLL Error: %1 not defined, is a mandatory field ").arg(QLatin1String(name)));
            return false;
        }
    }
    // The index is valid here, since the loop above made sure that the account column exists. A
    // title in row 1 with one header line gives 1 >= 1, so rows are checked; with two header lines
    // it would be 1 >= 2 and they are not.
    AColumns.CheckAccount =
        (*FLayout.Header)[IndexOfHeaderID(FLayout, bfRekNrVME)].Pos.x() >= FLayout.NumHeaderLines;
    return true;
}

bool TStatementImport::RowIsEmpty(int ARow) const {
    // Looks at the full sheet width, not just the layout's columns. A row holding only a stray
    // note far to the right is therefore not blank, and is rejected for its missing reference.
    for (int column = 1; column <= FValues.Columns; ++column) {
        if (!FValues.IsBlank(ARow, column)) {
            return false;
        }
    }
    return true;
}

// The cell read as a date, as its text reads.
bool TStatementImport::DateAt(int ARow, int AColumn, TDate& ADate) const {
    TExcelValueRef value;
    // Only true date cells go through the kept values; text and other kinds are parsed afresh each
    // time.
    if (AColumn <= 0 || !FValues.Find(ARow, AColumn, value) || value.Kind != TExcelValue::evDate) {
        return TryTextToDate(Text(ARow, AColumn), ADate);
    }
    // Emptying must come before the insertion, as clearing afterwards would leave the reference to
    // the new entry dangling.
    if (FDates.size() >= kKeptValues) {
        FDates.clear();
    }
    const auto [kept, added] = FDates.try_emplace(value.Number);
    if (added) {
        // Going through the text drops a time of day: DateToText puts it after a space, and
        // TryTextToDate cuts the text there.
        kept->second.first = TryTextToDate(DateToText(value.Number), kept->second.second);
    }
    ADate = kept->second.second;
    return kept->second.first;
}

// The cell read as an amount in cents, as its trimmed text reads; AText gets that
// text when it is empty or no amount.
bool TStatementImport::CentsAt(int ARow, int AColumn, int64_t& ACents, QString& AText) const {
    TExcelValueRef value;
    if (FValues.Find(ARow, AColumn, value) && value.Kind == TExcelValue::evNumber) {
        if (FCents.size() >= kKeptValues) {
            FCents.clear();
        }
        const auto [kept, added] = FCents.try_emplace(value.Number);
        if (added) {
            kept->second.first = TryTextToCents(CellText(FValues.At(ARow, AColumn)), kept->second.second);
        }
        ACents = kept->second.second;
        // A number that does not convert goes on to the text path, so that the caller gets its
        // text for the message.
        if (kept->second.first) {
            return true;
        }
    }
    AText = TrimText(Text(ARow, AColumn));
    return !AText.isEmpty() && TryTextToCents(AText, ACents);
}

// Whether the cell names the association's own account; AAccount gets the cleaned
// text when it does not.
bool TStatementImport::IsOwnAccount(int ARow, int AColumn, QString& AAccount) const {
    TExcelValueRef value;
    const bool text = FValues.Find(ARow, AColumn, value) && value.Kind == TExcelValue::evText;
    // Compares the raw cell text with the last accepted one, which skips the cleaning for a
    // statement that repeats its account on every line. AAccount is left untouched on this path.
    if (text && FLastAccountOwn && value.Text == FLastAccountText) {
        return true;
    }
    AAccount = CleanAccountText(Text(ARow, AColumn));
    const bool own = SameText(AAccount, FVMEAccount);
    // A cell that fails, or that holds no text, clears the memory, so the next row is compared in
    // full again.
    FLastAccountOwn = own && text;
    if (FLastAccountOwn) {
        FLastAccountText = value.Text.toString();
    }
    return own;
}

// The checks run in a fixed order and the first failure decides the message, so a row is rejected
// at most once. The reference comes first because later messages quote it.
void TStatementImport::ImportRow(int ARow, const TColumns& AColumns) {
    if (RowIsEmpty(ARow)) {
        // A blank row is logged but is neither valid nor invalid.
        Log(QStringLiteral("Lijn %1: lege lijn in bestand ").arg(ARow));
        return;
    }
    const QString reference = Text(ARow, AColumns.Reference);
    if (TrimText(reference).isEmpty()) {
        Reject(QStringLiteral("ERROR op lijn %1 Referentie is niet ingevuld [Col %2]")
                   .arg(ARow)
                   .arg(AColumns.Reference));
        return;
    }
    if (AColumns.CheckAccount) {
        QString account;
        if (!IsOwnAccount(ARow, AColumns.Account, account)) {
            Reject(
                QStringLiteral("ERROR op lijn %1: Rekening %2 niet geldig - Rekening behoort niet aan VME.")
                    .arg(ARow)
                    .arg(account));
            return;
        }
    }
    TDate bookingDate = 0;
    if (!DateAt(ARow, AColumns.Date, bookingDate)) {
        Reject(QStringLiteral("Referentie %1 niet geïmporteerd - datum (%2) kan niet worden ingelezen")
                   .arg(reference, Text(ARow, AColumns.Date)));
        return;
    }
    // Without this callback no date can be confirmed, so every row that gets here is rejected. Any
    // nonzero answer accepts the date.
    if (!FCallBacks.DateInBoekjaar || FCallBacks.DateInBoekjaar(bookingDate) == 0) {
        Reject(QStringLiteral("Referentie %1 niet geïmporteerd - datum (%2) valt niet in huidig boekjaar.")
                   .arg(reference, DateToText(bookingDate)));
        return;
    }
    QString amountText;
    int64_t cents = 0;
    if (!CentsAt(ARow, AColumns.Amount, cents, amountText)) {
        Reject(
            amountText.isEmpty()
                ? QStringLiteral("ERROR op lijn %1: Referentie %2 niet geldig - Bedrag is niet ingevuld")
                      .arg(ARow)
                      .arg(reference)
                : QStringLiteral("ERROR op lijn %1: Referentie %2 niet geldig - Bedrag (%3) is geen bedrag")
                      .arg(ARow)
                      .arg(reference, amountText));
        return;
    }

    TDate valueDate = 0;
    if (AColumns.ValueDate > 0 && !DateAt(ARow, AColumns.ValueDate, valueDate)) {
        // An unreadable value date does not reject the row; it is passed on as 0, just as when the
        // layout has no such column.
        valueDate = 0;
    }
    const QString description = Text(ARow, AColumns.Description);
    const QString currency = Text(ARow, AColumns.Currency);
    // Cleaned the same way as the own account, so "12-34 5" is passed on as "12345".
    const QString counterAccount = CleanAccountText(Text(ARow, AColumns.CounterAccount));
    const QString counterName = Text(ARow, AColumns.CounterName);
    const QString message = Text(ARow, AColumns.Message);
    // Counted before the callback runs, and also when there is none.
    ++FNumValid;
    if (FCallBacks.ValidVerrichtingFound) {
        // The texts are pointers into the local strings above, so they hold only during this call;
        // a receiver that needs them longer must copy them.
        FCallBacks.ValidVerrichtingFound(valueDate, Utf16(reference), Utf16(description), cents,
                                         Utf16(currency), bookingDate, Utf16(counterAccount),
                                         Utf16(counterName), Utf16(message), 0);
    }
}

} // namespace

void ImportStatementFile(const TBankData& ABank, IExcelApplication* AExcel, const QString& AFileName,
                         const QString& AVMEAccount, const TImportCallBacks& ACallBacks,
                         TImportResult& AResult) {
    // Cleared first, so that a failure while setting up the import leaves zeros instead of old
    // values.
    AResult = {0, 0, 0, 0, 0};
    try {
        TStatementImport import(ABank, AExcel, AFileName, AVMEAccount, ACallBacks);
        // The inner handlers let the counts survive a failure: if row 7 throws, the result still
        // reports the lines begun up to then. The outer one covers the constructor and a throwing
        // message callback.
        try {
            import.Execute();
        } catch (const std::exception& e) {
            import.Log(QStringLiteral("DLL ERROR: %1").arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            import.Log(QStringLiteral("DLL ERROR: import afgebroken"));
        }
        AResult = import.Result();
    } catch (...) {
        // Nothing may leave the library; the counts stay as far as they were written.
    }
}

// Strips every character up to 0x20, so tabs and line ends go as well as spaces, but a
// non-breaking space (0xA0) stays.
QString TrimText(const QString& AText) {
    int first = 0;
    int last = AText.size();
    while (first < last && AText[first].unicode() <= 0x20) {
        ++first;
    }
    while (last > first && AText[last - 1].unicode() <= 0x20) {
        --last;
    }
    return AText.mid(first, last - first);
}

QString DateToText(TDateTime ADate) {
    const TYearMonthDay ymd = DecodeDate(ADate);
    const TAppLocale& locale = AppLocale();
    const QString& format = locale.ShortDateFormat;
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        int run = 1;
        // Takes a run of equal letters as one field, ignoring case. For 5 March 2024 with "-" as
        // separator, "dd/mm/yyyy" gives "05-03-2024" and "d/m/yy" gives "5-3-24".
        while (i + run < format.size() && format[i + run].toLower() == c) {
            ++run;
        }
        if (c == QLatin1Char('d')) {
            out += run >= 2 ? TwoDigits(ymd.Day) : QString::number(ymd.Day);
        } else if (c == QLatin1Char('m')) {
            out += run >= 2 ? TwoDigits(ymd.Month) : QString::number(ymd.Month);
        } else if (c == QLatin1Char('y')) {
            out += run <= 2 ? TwoDigits(ymd.Year % 100) : QString::number(ymd.Year).rightJustified(4, '0');
        } else if (c == QLatin1Char('/')) {
            // A slash in the format stands for the locale's separator, the same one on which
            // TryTextToDate splits.
            out += QString(run, locale.DateSeparator);
        } else {
            out += format.mid(i, run);
        }
        i += run;
    }
    // Rounding an infinite value or NaN to a whole number has no defined result, so the time part
    // is skipped.
    if (!std::isfinite(ADate)) {
        return out;
    }
    const double fraction = std::fabs(ADate - DateOf(ADate));
    const int seconds = static_cast<int>(std::lround(fraction * 86400.0));
    // A fraction of 0.25 is 21600 seconds and adds " 6:00:00". Midnight adds nothing, and neither
    // does a fraction that rounds up to a full day, which would read 24:00:00.
    if (seconds > 0 && seconds < 86400) {
        out += QStringLiteral(" %1:%2:%3")
                   .arg(seconds / 3600)
                   .arg(TwoDigits(seconds / 60 % 60))
                   .arg(TwoDigits(seconds % 60));
    }
    return out;
}

bool TryTextToDate(const QString& AText, TDate& ADate) {
    QString text = TrimText(AText);
    const int space = text.indexOf(QLatin1Char(' '));
    if (space >= 0) {
        // Everything after the first space is dropped, which removes the time that DateToText may
        // add.
        text.truncate(space);
    }
    const QStringList parts = text.split(AppLocale().DateSeparator);
    if (parts.size() != 3) {
        return false;
    }
    int values[3];
    for (int i = 0; i < 3; ++i) {
        // Only the digits are tested here, so 99 passes as a day or month; whether the date exists
        // is left to TryEncodeDate.
        if (!ParseDigits(parts[i], values[i])) {
            return false;
        }
    }
    int year = 0, month = 0, day = 0, yearPart = 0;
    switch (AppLocale().DateOrder()) {
    case TAppLocale::TDateOrder::DMY:
        day = values[0], month = values[1], yearPart = 2;
        break;
    case TAppLocale::TDateOrder::MDY:
        month = values[0], day = values[1], yearPart = 2;
        break;
    case TAppLocale::TDateOrder::YMD:
        yearPart = 0, month = values[1], day = values[2];
        break;
    }
    // The length of the year part is passed on because the number alone cannot tell "24" from
    // "0024".
    year = ExpandYear(values[yearPart], static_cast<int>(parts[yearPart].size()));
    return TryEncodeDate(year, month, day, ADate);
}

bool TryTextToCents(const QString& AText, int64_t& ACents) {
    Currency amount;
    if (!TryParseCurrency(TrimText(AText), AppLocale().DecimalSeparator, amount)) {
        return false;
    }
    // The units are hundredths of a cent: 12.345 is 123450 units and gives 1234 cents, while
    // 12.355 is 123550 units and gives 1236. ACents is not touched when parsing fails.
    ACents = DivideBy100HalfEven(amount.Units());
    return true;
}

QString CellText(const TExcelValue& AValue) {
    switch (AValue.Kind) {
    case TExcelValue::evEmpty:
        return QString();
    case TExcelValue::evBool:
        return AValue.Number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case TExcelValue::evDate:
        return DateToText(AValue.Number);
    case TExcelValue::evText:
    case TExcelValue::evError:
        return AValue.Text;
    case TExcelValue::evNumber:
        // Numbers leave the switch and are formatted below; the other kinds have returned by now.
        break;
    }
    // Fifteen significant digits, the precision a sheet shows; "1,5E20" style exponents.
    QString text = QString::number(AValue.Number, 'g', 15);
    const int e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        // Removes the sign and then the leading zeros: "1.5e+20" ends as "1,5E20" with a decimal
        // comma, and "1e-07" as "1E-7".
        exponent.remove(0, exponent.startsWith(QLatin1Char('+')) || negative ? 1 : 0);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0'))) {
            exponent.remove(0, 1);
        }
        text = text.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    // QString::number always writes a point, whereas TryTextToCents expects the locale's
    // separator; without this step 12.5 would not read back properly under a decimal comma.
    text.replace(QLatin1Char('.'), AppLocale().DecimalSeparator);
    return text;
}
