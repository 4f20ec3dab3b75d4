#include "ErrorTexts.h"
#include "FileDigest.h"
#include "Form_ImportRekening2.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "UnitMain.h"
#include "Unit_RekeningList.h"
#include "Unit_StepBoundary.h"
#include "Unit_VME.h"
#include "YearRoad.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

namespace {
// One statement line as the bank writes it in its .csv file.
struct TStatementImportLine {
    QString Reference;
    QString Amount; // as the bank writes it
    QString Message;
    int Day = 6;
};

// The cents an amount written the Belgian way stands for, read without the program's
// code: an optional sign (or "-€"), the euro sign, thousands points, a decimal comma.
int64_t StatementImportCents(QString AText) {
    AText = AText.trimmed();
    bool negative = false;
    if (AText.startsWith(QLatin1Char('-')) || AText.startsWith(QLatin1Char('+'))) {
        negative = AText.startsWith(QLatin1Char('-'));
        AText.remove(0, 1);
    }
    AText.remove(QChar(0x20AC)).remove(QLatin1Char('.'));
    AText = AText.trimmed();
    const QStringList parts = AText.split(QLatin1Char(','));
    const QString decimals = (parts.value(1) + QStringLiteral("00")).left(2);
    const int64_t cents = parts[0].toLongLong() * 100 + decimals.toLongLong();
    return negative ? -cents : cents;
}

// The statement import of the real main window on the demo association (its bank writes
// .csv files), the account saved by the program, read back after a restart and from the
// saved workbook.
class OrdinaryStatementImport : public ProgramOnDemo {
protected:
    QString WriteStatement(const QString& AName, const std::vector<TStatementImportLine>& ALines,
                           const QString& AAccount = QStringLiteral("BE68 5390 0754 7034")) {
        QStringList rows = {QStringLiteral("Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;"
                                           "Boekingsdatum;Valutadatum;Bedrag;Munteenheid;Omschrijving;"
                                           "Detail van de omzet")};
        for (const TStatementImportLine& line : ALines) {
            const QString date = QStringLiteral("%1/11/2025").arg(line.Day, 2, 10, QLatin1Char('0'));
            rows << QStringList{AAccount,
                                QStringLiteral("Zichtrekening VME"),
                                QStringLiteral("BE12 3456 7890 1234"),
                                line.Reference,
                                date,
                                date,
                                line.Amount,
                                QStringLiteral("EUR"),
                                QStringLiteral("Overschrijving"),
                                line.Message}
                        .join(QLatin1Char(';'));
        }
        const QString path = Temp.filePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bank writes Windows-1252, where the euro sign is 0x80.
        file.write(rows.join(QStringLiteral("\r\n")).replace(QChar(0x20AC), QChar(0x80)).toLatin1() + "\r\n");
        return path;
    }
    // " &ZichtRekening..." from the menu with AFiles chosen; the import window's result
    // text, read before its "Ok" is clicked.
    QString ImportFromMenu(TFormMain& AForm, const QStringList& AFiles) {
        QString result;
        AForm.BankUI.ChooseFiles = [AFiles](const TStatementFileChoice&) -> std::optional<QStringList> {
            return AFiles;
        };
        AForm.RunDialog = [&result](QDialog& ADialog) {
            ADialog.show();
            auto* import = qobject_cast<TFormImportRekening2*>(&ADialog);
            EXPECT_NE(import, nullptr);
            if (import) {
                EXPECT_TRUE(QTest::qWaitFor([import] { return import->btnOk->isEnabled(); }, 60000));
                result = import->pnlResult->text();
                QTest::mouseClick(import->btnOk, Qt::LeftButton);
            }
            return ADialog.result();
        };
        AForm.MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
        return result;
    }
    static QStringList ImportedReferences(const TRekeningList& AAccount) {
        QStringList refs;
        for (int i = 0; i < AAccount.Count(); ++i) {
            refs << AAccount.Verrichting(i)->Referentie();
        }
        return refs;
    }
    QString AccountWorkbook() { return FindWorkbook(Database, QStringLiteral("DB_RekeningOverzicht*.xlsx")); }
    // The saved current-account rows by reference (its second column): the cells of each.
    QHash<QString, QJsonObject> SavedAccountRows() {
        const QJsonObject table = PeerTables(AccountWorkbook(), DefaultDataWorkbookPassword())
                                      .value("tbl_ZichtRekening")
                                      .toObject();
        const QJsonArray header = table.value("header").toArray();
        QHash<QString, QJsonObject> rows;
        for (const QJsonValue& row : table.value("rows").toArray()) {
            QJsonObject cells;
            for (int c = 0; c < header.size(); ++c) {
                cells.insert(header[c].toString(), row.toArray().at(c));
            }
            EXPECT_FALSE(rows.contains(row.toArray().at(1).toString()))
                << row.toArray().at(1).toString().toStdString();
            rows.insert(row.toArray().at(1).toString(), cells);
        }
        return rows;
    }
    static QByteArray StatementImportDigest(const QString& APath) {
        QFile file(APath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << APath.toStdString();
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
};

} // namespace

// Amounts as the bank writes them are booked to the cent, in the program and in the saved
// workbook; the same statement imported again after a restart, together with one that
// overlaps it, books only the lines not yet in the account, and two equal payments on one
// day under their own references both stay.
TEST_F(OrdinaryStatementImport, AmountsAreBookedToTheCentAndEveryLineOnceAcrossRunsAndRestarts) {
    MakeDemo();
    if (HasFatalFailure()) return;
    const std::vector<TStatementImportLine> first = {
        {QStringLiteral("STM-01"), QStringLiteral("1.234,56"), QStringLiteral("Voorschot 1")},
        {QStringLiteral("STM-02"), QStringLiteral("-0,01"), QStringLiteral("Kosten")},
        {QStringLiteral("STM-03"), QStringLiteral("+5,00"), QStringLiteral("Voorschot 3")},
        {QStringLiteral("STM-04"), QStringLiteral("0,02"), QStringLiteral("+++090/9337/55493+++")},
        {QStringLiteral("STM-05"), QStringLiteral("-1.000.000,05"), QStringLiteral("Werken dak")},
        {QStringLiteral("STM-06"), QStringLiteral("12"), QStringLiteral("0012")},
        {QStringLiteral("STM-07"), QStringLiteral("0,3"), QStringLiteral("123")},
        {QStringLiteral("STM-08"), QStringLiteral("\u20AC 12,50"), QStringLiteral("Voorschot  ")},
        {QStringLiteral("STM-09"), QStringLiteral("-\u20AC 0,04"), QStringLiteral("1,50")},
        {QStringLiteral("STM-10"), QStringLiteral(" 999.999,99 "), QStringLiteral("12/10/2025")},
        {QStringLiteral("STM-11"), QStringLiteral("-0,05"), QStringLiteral("  Kosten")},
        {QStringLiteral("0042"), QStringLiteral("0,03"), QStringLiteral("Voorschot 12")},
        {QStringLiteral("43"), QStringLiteral("-12,34"), QStringLiteral("Voorschot 13")},
    };
    // Overlaps the first by its last two lines; two equal payments of one day follow.
    const std::vector<TStatementImportLine> second = {
        first[first.size() - 2],
        first[first.size() - 1],
        {QStringLiteral("STM-20"), QStringLiteral("150,00"), QStringLiteral("Voorschot 4"), 7},
        {QStringLiteral("STM-21"), QStringLiteral("150,00"), QStringLiteral("Voorschot 4"), 7},
    };
    const QString firstFile = WriteStatement(QStringLiteral("afschrift-1.csv"), first);
    const QString secondFile = WriteStatement(QStringLiteral("afschrift-2.csv"), second);

    auto form = Start();
    const int before = form->ZichtRekening().Count();
    EXPECT_EQ(ImportFromMenu(*form, {firstFile}), QStringLiteral("13 nieuwe verrichtingen geïmporteerd"));
    EXPECT_EQ(form->ZichtRekening().Count(), before + int(first.size()));
    SaveAndClose(std::move(form));

    form = Start();
    {
        const TRekeningList& account = form->ZichtRekening();
        ASSERT_EQ(account.Count(), before + int(first.size()));
        const QHash<QString, QJsonObject> saved = SavedAccountRows();
        for (const TStatementImportLine& line : first) {
            const int64_t cents = StatementImportCents(line.Amount);
            const int index = int(ImportedReferences(account).indexOf(line.Reference));
            ASSERT_GE(index, 0) << line.Reference.toStdString();
            EXPECT_EQ(account.Verrichting(index)->Bedrag(), Currency::FromCents(cents))
                << line.Reference.toStdString() << " " << line.Amount.toStdString();
            ASSERT_TRUE(saved.contains(line.Reference)) << line.Reference.toStdString();
            EXPECT_EQ(std::llround(saved[line.Reference].value("Bedrag").toDouble() * 100), cents)
                << line.Reference.toStdString() << " " << line.Amount.toStdString();
        }
    }

    // The same statement again and one that overlaps it, in one run after the restart.
    EXPECT_EQ(
        ImportFromMenu(*form, {firstFile, secondFile}),
        QStringLiteral("2 nieuwe verrichtingen geïmporteerd\n\n15 reeds bestaande verrichtingen gevonden"));
    EXPECT_EQ(form->ZichtRekening().Count(), before + int(first.size()) + 2);
    SaveAndClose(std::move(form));

    // And both again after one more restart: nothing new, nothing saved.
    form = Start();
    EXPECT_EQ(form->ZichtRekening().Count(), before + int(first.size()) + 2);
    const QByteArray stored = StatementImportDigest(AccountWorkbook());
    EXPECT_EQ(
        ImportFromMenu(*form, {secondFile, firstFile}),
        QStringLiteral("Geen nieuwe verrichtingen gevonden\n\n17 reeds bestaande verrichtingen gevonden"));
    EXPECT_EQ(form->ZichtRekening().Count(), before + int(first.size()) + 2);
    EXPECT_EQ(StatementImportDigest(AccountWorkbook()), stored);
    const QHash<QString, QJsonObject> saved = SavedAccountRows();
    for (const char* ref : {"STM-20", "STM-21"}) {
        ASSERT_TRUE(saved.contains(ref)) << ref;
        EXPECT_EQ(std::llround(saved[ref].value("Bedrag").toDouble() * 100), 15000) << ref;
    }
    EXPECT_TRUE(form->close());
}

// A statement the import refuses, whole or line by line, books nothing, leaves the account's
// last-updated day and its saved workbook as they were and does not say that it imported.
TEST_F(OrdinaryStatementImport, ARefusedStatementLeavesTheAccountAndItsWorkbookAsTheyWere) {
    MakeDemo();
    if (HasFatalFailure()) return;
    const std::vector<TStatementImportLine> lines = {
        {QStringLiteral("REF-1"), QStringLiteral("10,00"), QStringLiteral("Voorschot")},
        {QStringLiteral("REF-2"), QStringLiteral("-2,50"), QStringLiteral("Kosten")},
    };
    QFile damaged(Temp.filePath(QStringLiteral("beschadigd.csv")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(
        QByteArray("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00\xff\xfe\x00\x01", 20).repeated(50));
    damaged.close();
    QFile foreign(Temp.filePath(QStringLiteral("andere-bank.csv")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("Rekening;Boekdatum;Valutadatum;Referentie;Beschrijving;Bedrag;Munt;Verrichtingsdatum;"
                  "Rekening tegenpartij;Naam tegenpartij;Mededeling\r\n"
                  "BE68 5390 0754 7034;6/11/2025;6/11/2025;REF-3;Overschrijving;10,00;EUR;6/11/2025;"
                  "BE12 3456 7890 1234;Jansens;Voorschot\r\n");
    foreign.close();
    const QString text = WriteStatement(QStringLiteral("afschrift.txt"), lines);
    struct TRefusal {
        QString File;
        QString Result;
    };
    const std::vector<TRefusal> refusals = {
        {WriteStatement(QStringLiteral("andere-rekening.csv"), lines, QStringLiteral("BE71 0961 2345 6769")),
         QStringLiteral("Geen nieuwe verrichtingen gevonden")},
        {damaged.fileName(), QStringLiteral("Geen verrichtingen gevonden")},
        {foreign.fileName(), QStringLiteral("Geen verrichtingen gevonden")},
        {text, QStringLiteral("Geen verrichtingen gevonden")},
    };

    auto form = Start();
    const QString workbook = AccountWorkbook();
    const QByteArray stored = StatementImportDigest(workbook);
    const int before = form->ZichtRekening().Count();
    const TDate updated = form->ZichtRekening().LaatstBijgewerkt();
    for (const TRefusal& refusal : refusals) {
        EXPECT_EQ(ImportFromMenu(*form, {refusal.File}), refusal.Result) << refusal.File.toStdString();
        EXPECT_EQ(form->ZichtRekening().Count(), before) << refusal.File.toStdString();
        EXPECT_EQ(form->ZichtRekening().LaatstBijgewerkt(), updated) << refusal.File.toStdString();
        EXPECT_FALSE(form->SaveOptions().Contains(soZichtRekening)) << refusal.File.toStdString();
        EXPECT_EQ(StatementImportDigest(workbook), stored) << refusal.File.toStdString();
    }
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QLatin1Char(10)).toStdString();
    SaveAndClose(std::move(form));
    EXPECT_EQ(StatementImportDigest(workbook), stored);
    form = Start();
    EXPECT_EQ(form->ZichtRekening().Count(), before);
    EXPECT_TRUE(form->close());
}

// An Argenta statement workbook as another program writes it (openpyxl): amounts held as
// doubles, one of them the sum 0.1 + 0.2, dates as date cells, a number as reference.
// Booked to the cent, and nothing again after a restart.
TEST_F(OrdinaryStatementImport, AnArgentaWorkbookIsBookedAsItsCellsShowAndOnlyOnce) {
    MakeDemo();
    if (HasFatalFailure()) return;
    const QString path = Temp.filePath(QStringLiteral("argenta.xlsx"));
    RunPython(QStringLiteral(R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["Rekening", "Boekdatum", "Valutadatum", "Referentie", "Beschrijving", "Bedrag", "Munt",
           "Verrichtingsdatum", "Rekening tegenpartij", "Naam tegenpartij", "Mededeling"])
amounts = [0.1 + 0.2, 1234.56, -0.01, -1000000.05, 0.07, 19.99 * 3, -(0.1 + 0.7), 1.005 - 0.005]
for i, amount in enumerate(amounts):
    day = datetime.datetime(2025, 11, 3 + i)
    ref = 900100 + i if i % 2 else "ARG-%d" % i
    ws.append(["BE68 5390 0754 7034", day, day, ref, "Overschrijving", amount, "EUR", day,
               "BE12 3456 7890 1234", "Jansens", "Voorschot %d" % i])
    for col in (2, 3, 8):
        ws.cell(row=i + 2, column=col).number_format = "DD/MM/YYYY"
wb.save(sys.argv[1])
)"),
              {path});
    // What each cell shows with two decimals.
    const std::vector<std::pair<QString, int64_t>> expected = {
        {QStringLiteral("ARG-0"), 30},  {QStringLiteral("900101"), 123456},
        {QStringLiteral("ARG-2"), -1},  {QStringLiteral("900103"), -100000005},
        {QStringLiteral("ARG-4"), 7},   {QStringLiteral("900105"), 5997},
        {QStringLiteral("ARG-6"), -80}, {QStringLiteral("900107"), 100}};

    auto form = Start();
    form->ActiveVME()->SetBank(QStringLiteral("Argenta"));
    const int before = form->ZichtRekening().Count();
    EXPECT_EQ(ImportFromMenu(*form, {path}), QStringLiteral("8 nieuwe verrichtingen geïmporteerd"));
    EXPECT_EQ(form->ZichtRekening().Count(), before + 8);
    SaveAndClose(std::move(form));

    form = Start();
    form->ActiveVME()->SetBank(QStringLiteral("Argenta"));
    ASSERT_EQ(form->ZichtRekening().Count(), before + 8);
    const QHash<QString, QJsonObject> saved = SavedAccountRows();
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [ref, cents] = expected[i];
        const int index = int(ImportedReferences(form->ZichtRekening()).indexOf(ref));
        ASSERT_GE(index, 0) << ref.toStdString();
        const TVerrichting& booked = *form->ZichtRekening().Verrichting(index);
        EXPECT_EQ(booked.Bedrag(), Currency::FromCents(cents)) << ref.toStdString();
        EXPECT_EQ(booked.BoekDatum(), EncodeDate(2025, 11, 3 + int(i))) << ref.toStdString();
        ASSERT_TRUE(saved.contains(ref)) << ref.toStdString();
        EXPECT_EQ(std::llround(saved[ref].value("Bedrag").toDouble() * 100), cents) << ref.toStdString();
    }
    const QByteArray stored = StatementImportDigest(AccountWorkbook());
    EXPECT_EQ(
        ImportFromMenu(*form, {path}),
        QStringLiteral("Geen nieuwe verrichtingen gevonden\n\n8 reeds bestaande verrichtingen gevonden"));
    EXPECT_EQ(form->ZichtRekening().Count(), before + 8);
    EXPECT_EQ(StatementImportDigest(AccountWorkbook()), stored);
    EXPECT_TRUE(form->close());
}

// The import's save refused (the account workbook was changed by another program since it
// was read, and the user cancels): the status bar no longer says the statement is being
// read, the file on disk stays the other program's, and the imported line is not lost but
// waits for a save.
TEST_F(OrdinaryStatementImport, ARefusedSaveLeavesNoReadingInTheStatusBar) {
    MakeDemo();
    if (HasFatalFailure()) return;
    auto form = Start();
    const QString workbook = AccountWorkbook();
    const QByteArray older = [&] {
        QFile file(workbook);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    ImportFromMenu(
        *form,
        {WriteStatement(QStringLiteral("eerste.csv"),
                        {{QStringLiteral("REF-1"), QStringLiteral("10,00"), QStringLiteral("Voorschot")}})});
    // Another program puts the earlier version back.
    {
        QFile file(workbook);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(older);
    }
    const int count = form->ZichtRekening().Count();
    Messages.Clear();
    Messages.Answer(mrCancel);
    ImportFromMenu(
        *form,
        {WriteStatement(QStringLiteral("tweede.csv"),
                        {{QStringLiteral("REF-2"), QStringLiteral("-2,50"), QStringLiteral("Kosten")}})});
    EXPECT_TRUE(form->StatusText(0).isEmpty()) << form->StatusText(0).toStdString() << '\n'
                                               << Texts().join(QLatin1Char(10)).toStdString();
    // Refused: the other program's file stays, the imported line waits for a save.
    EXPECT_EQ(form->ZichtRekening().Count(), count + 1);
    EXPECT_TRUE(form->SaveOptions().Contains(soZichtRekening));
    EXPECT_EQ(StatementImportDigest(workbook), QCryptographicHash::hash(older, QCryptographicHash::Sha256));
    Messages.Clear();
    Messages.Answer(mrNo);
    form->close();
}

namespace {
// The current account's rows of a year folder's account workbook as openpyxl reads them
// after msoffcrypto: the amounts in cents, the opening row first.
std::vector<int64_t> SavedAccountCents(const QString& AYearFolder) {
    const QString book = FindWorkbook(AYearFolder, QStringLiteral("DB_RekeningOverzicht*.xlsx"));
    const QJsonObject table =
        PeerTables(book, DefaultDataWorkbookPassword()).value("tbl_ZichtRekening").toObject();
    std::vector<int64_t> cents;
    for (const QJsonValue& row : table.value("rows").toArray())
        cents.push_back(std::llround(row.toArray().at(3).toDouble() * 100));
    return cents;
}

// " &ZichtRekening..." from the menu with AFiles chosen, the import window's "Ok" clicked
// once it is done.
void ImportStatementFromMenu(TFormMain& AForm, const QStringList& AFiles) {
    AForm.BankUI.ChooseFiles = [AFiles](const TStatementFileChoice&) -> std::optional<QStringList> {
        return AFiles;
    };
    AForm.RunDialog = [](QDialog& ADialog) {
        ADialog.show();
        if (auto* import = qobject_cast<TFormImportRekening2*>(&ADialog)) {
            EXPECT_TRUE(QTest::qWaitFor([import] { return import->btnOk->isEnabled(); }, 60000));
            QTest::mouseClick(import->btnOk, Qt::LeftButton);
        }
        return ADialog.result();
    };
    AForm.MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
}

// How the session ends after the import: the exit answered "Nee" or "Ja", killed after the
// import, or killed between its writes of the two years (the next year's copy staged).
enum class TImportEnding { ExitNee, ExitJa, Killed, KilledBetweenTheYears };

// The child's hook with MERVALO_KILL_BETWEEN_THE_YEARS: killed once the closed year's account
// workbook is written, before the next year's is.
void KillBetweenTheYears(TStepBoundary ABoundary) {
    if (ABoundary == TStepBoundary::YearsHalfSaved) std::raise(SIGKILL);
}
} // namespace

// The child: the real main window on the installation its environment names, back in the
// closed year, the statement its environment names imported, then killed as a crash ends it.
TEST(LateStatementChild, DISABLED_ImportsIntoTheClosedYearAndIsKilled) {
    if (qEnvironmentVariableIsSet("MERVALO_KILL_BETWEEN_THE_YEARS")) SetStepBoundaryHook(KillBetweenTheYears);
    TScriptedMessageService messages;
    TFormMain form(std::make_unique<TProgramServices>(qEnvironmentVariable("MERVALO_BIN_DIR")));
    form.FormCreate();
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveVME(), nullptr);
    form.cbBoekjaarCloseUp(0);
    ASSERT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->Boekjaar(0));
    ImportStatementFromMenu(form, {qEnvironmentVariable("MERVALO_LATE_STATEMENT")});
    std::raise(SIGKILL);
}

// A statement of the provisionally closed year imported (nothing pending, so no question),
// then the exit answered "Nee" or "Ja", or the program killed: after a restart the next year
// opens on disk with the balance the closed year ends with on disk, and the main window says it.
TEST_F(OrdinaryStatementImport, AStatementOfAProvisionallyClosedYearReachesTheNextYearsOpening) {
    const QString vme = QStringLiteral("/VME Residentie Zonneweg");
    for (const TImportEnding ending : {TImportEnding::ExitNee, TImportEnding::ExitJa, TImportEnding::Killed,
                                       TImportEnding::KilledBetweenTheYears}) {
        SCOPED_TRACE(int(ending));
        QDir(Database).removeRecursively();
        Messages.Clear();
        MakeDemo();
        if (HasFatalFailure()) return;
        {
            auto form = Start();
            form->RunDialog = RunYearRoadDialog;
            form->BankUI.PickParty = [](TCharacter, const QString&) { return QStringLiteral("E001"); };
            ASSERT_NO_FATAL_FAILURE(CloseYearProvisionally(*form));
            Messages.Clear();
            SaveAndClose(std::move(form));
        }
        const std::vector<int64_t> before =
            SavedAccountCents(Database + vme + QStringLiteral("/20250101-20251231"));
        const QString statement = WriteStatement(
            QStringLiteral("laat.csv"),
            {{QStringLiteral("LAAT-1"), QStringLiteral("1.234,56"), QStringLiteral("Voorschot")},
             {QStringLiteral("LAAT-2"), QStringLiteral("-0,07"), QStringLiteral("Kosten")}});
        const bool between = ending == TImportEnding::KilledBetweenTheYears;
        std::map<QString, QByteArray> beforeImport;
        for (const QString& year :
             {QStringLiteral("/20250101-20251231"), QStringLiteral("/20260101-20261231")}) {
            const QString book =
                FindWorkbook(Database + vme + year, QStringLiteral("DB_RekeningOverzicht*.xlsx"));
            beforeImport[book] = FileDigest(book);
        }
        if (ending == TImportEnding::Killed || between) {
            QProcessEnvironment env = ChildTestEnvironment();
            env.insert(QStringLiteral("MERVALO_LATE_STATEMENT"), statement);
            if (between) env.insert(QStringLiteral("MERVALO_KILL_BETWEEN_THE_YEARS"), QStringLiteral("1"));
            const TProcessResult child =
                RunProgram(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--gtest_filter=LateStatementChild.*"),
                            QStringLiteral("--gtest_also_run_disabled_tests")},
                           {.TimeoutMs = 300000, .Environment = env, .MergeChannels = true});
            ASSERT_TRUE(child.ExitCode == -1 && !child.Err.contains("timed out"))
                << child.Out.toStdString() << child.Err.toStdString();
        } else {
            auto form = Start();
            form->cbBoekjaarCloseUp(0);
            ASSERT_EQ(form->ActiveBoekjaar(), form->ActiveVME()->Boekjaar(0));
            ASSERT_TRUE(form->SaveOptions().IsEmpty());
            Messages.Clear();
            EXPECT_EQ(ImportFromMenu(*form, {statement}),
                      QStringLiteral("2 nieuwe verrichtingen geïmporteerd"));
            EXPECT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
            Messages.Clear();
            Messages.Answer(ending == TImportEnding::ExitJa ? mrYes : mrNo);
            form->MenuAction(QStringLiteral("Exit1Click"))->trigger();
            QTest::qWait(50);
            ASSERT_FALSE(form->isVisible());
        }
        // The years as the next start leaves them on disk.
        Messages.Clear();
        auto form = Start();
        const std::vector<int64_t> closed =
            SavedAccountCents(Database + vme + QStringLiteral("/20250101-20251231"));
        const std::vector<int64_t> next =
            SavedAccountCents(Database + vme + QStringLiteral("/20260101-20261231"));
        ASSERT_FALSE(closed.empty());
        ASSERT_FALSE(next.empty());
        const int64_t closing = std::accumulate(closed.begin(), closed.end(), int64_t(0));
        EXPECT_EQ(next.front(), closing) << "the next year opens with what the closed year ends with";
        if (!between) {
            EXPECT_EQ(closing, std::accumulate(before.begin(), before.end(), int64_t(0)) + 123449)
                << "the late statement is in the closed year";
        } else {
            // The start undid the import in both years, and said so.
            for (const auto& [book, digest] : beforeImport)
                EXPECT_EQ(FileDigest(book), digest) << book.toStdString();
            EXPECT_TRUE(
                Texts().join('\n').contains(QStringLiteral("werd onderbroken en is ongedaan gemaakt")))
                << Texts().join('\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(Database + vme + QStringLiteral("/.boekjaarstap")));
        }
        form->cbBoekjaarCloseUp(form->ActiveVME()->AantalBoekjaren() - 1);
        EXPECT_EQ(form->ZichtRekening().OverdrachtVorigBoekjaar().Bedrag().Units() / 100, closing);
        Messages.Clear();
        Messages.Answer(mrNo);
        form->close();
    }
}
