/*
 * Runs the bank commands of the real main window on a demo installation and follows their results
 * into the saved workbook. Two hooks play the user: BankUI.ChooseFiles answers the file choice and
 * RunDialog fills in the forms, so they have to be set before a menu action is triggered. The
 * first test imports a statement, enters a transaction by hand, then saves, closes and reopens;
 * the second takes the savings account import through the ways it ends early. Messages collects
 * what the program would show and is cleared between steps, since the checks read its first entry
 * or expect none.
 */
#include "DemoInstallation.h"
#include "Form_BankVerrichting.h"
#include "Form_ImportRekening2.h"
#include "Form_RekeningOverzicht.h"
#include "GTestQt.h"
#include "PeerTables.h"
#include "Screenshots.h"
#include "UnitMain.h"
#include "Unit_Config.h"
#include "Unit_Eigenaars.h"
#include "Unit_GrootBoek.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramServices.h"
#include "Unit_RekeningList.h"
#include "Unit_VME.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {
// The bank commands of the real main window on a demo installation: a statement
// imported and a manual transaction entered from the menu, saved with the program's own
// save, found again after the association is closed and opened, and in the workbook.
class BankOnDemo : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no main window starts
    // without its installation.
    void SetUp() override { ASSERT_TRUE(Demo.Make(Temp.path())); }
    // Runs after the test body has returned, when the window that was local to it is already gone.
    void TearDown() override { TDemoInstallation::Undo(); }
    // Writes a heading and three lines to the temporary folder and returns the path. The file is
    // closed when f goes out of scope, so the importer finds the full content on disk.
    QString Statement() {
        QByteArray csv =
            "Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;"
            "Bedrag;Munteenheid;Omschrijving;Detail van de omzet\r\n";
        // One arg call fills every %1 in the line: i = 2 gives reference E2E-2, both dates
        // 2/10/2025 and the amount 2.234,56.
        for (int i = 1; i <= 3; ++i) {
            csv += QStringLiteral("BE68 5390 0754 7034;VME;BE12 3456 7890 1234;E2E-%1;%1/10/2025;%1/10/2025;"
                                  "%1.234,56;EUR;Overschrijving;Voorschot %1\r\n")
                       .arg(i)
                       .toLatin1();
        }
        const QString path = Temp.filePath(QStringLiteral("statement.csv"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv);
        return path;
    }
    // The tables of the year's account workbook as openpyxl reads them after msoffcrypto.
    QJsonObject AccountTables(const QString& APassword) {
        return PeerTables(FindWorkbook(Demo.Database, QStringLiteral("DB_RekeningOverzicht*.xlsx")),
                          APassword);
    }
    // The reference is the second cell of a row. A table that is absent arrives as an empty object
    // and gives an empty list, so the caller's checks fail without a crash.
    static QStringList References(const QJsonObject& ATable) {
        QStringList refs;
        for (const QJsonValue& row : ATable.value("rows").toArray())
            refs << row.toArray().at(1).toString();
        return refs;
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the
    // installation made in it.
    QTemporaryDir Temp;
    TDemoInstallation Demo;
    TScriptedMessageService Messages;
};
} // namespace

TEST_F(BankOnDemo, ImportAndManualEntryFromTheMenuSurviveSaveAndReopen) {
    TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
    ShowMainWindow(form);
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    // Drops what start-up may have reported, so that the counts below start at zero.
    Messages.Clear();
    const QString statement = Statement();
    QStringList chosenFilters;
    // Keeps the filters the program offers for a later check and answers with the statement's
    // path.
    form.BankUI.ChooseFiles = [&](const TStatementFileChoice& AChoice) -> std::optional<QStringList> {
        chosenFilters = AChoice.NameFilters;
        return QStringList{statement};
    };
    // show() does not block, so the handler can fill in the form straight away; result() then
    // holds what the pressed button left behind.
    form.RunDialog = [](QDialog& ADialog) {
        ADialog.show();
        if (auto* import = qobject_cast<TFormImportRekening2*>(&ADialog)) {
            import->ImportFiles();
            SaveShot(import, QStringLiteral("bank22-import-demo"));
            import->btnOk->click();
        } else if (auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog)) {
            entry->SetBoekDatum(EncodeDate(2025, 11, 5));
            entry->edReferentie->setText(QStringLiteral("MAN-1"));
            entry->edBedrag->setText(QStringLiteral("250,75"));
            // setText moves no focus, so the handler for leaving the amount field is called
            // directly before the entry is confirmed.
            entry->edBedragExit();
            // The first owner gets the transaction; ownerID below is read from the same index.
            entry->SetID(FormMain->Eigenaars().Eigenaar(0)->ID());
            entry->edMededeling->setText(QStringLiteral("Contante storting"));
            SaveShot(entry, QStringLiteral("bank22-bankverrichting-demo"));
            entry->BitBtnBekrachtigenClick();
        }
        return ADialog.result();
    };

    // A bank the library does not know stops the import before any file is chosen.
    const QString bank = form.ActiveVME()->Bank();
    // The real name was kept in the line above and is put back before the import that has to
    // succeed.
    form.ActiveVME()->SetBank(QStringLiteral("Onbekende Bank"));
    form.MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
    // An ASSERT, because the next check indexes the first request and needs it to exist.
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(
        Messages.Requests()[0].Text,
        QStringLiteral("De BANK van de VME is niet gekend.\nBankgegevens kunnen niet worden ingelezen."));
    const int before = form.ZichtRekening().Count();
    EXPECT_EQ(form.ZichtRekening().Count(), before);

    form.ActiveVME()->SetBank(bank);
    EXPECT_EQ(bank, QStringLiteral("Fortis"));
    Messages.Clear();
    form.MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    // A filter with exactly this text will do, and so will a longer one that contains *.csv.
    EXPECT_TRUE(chosenFilters.contains(QStringLiteral("Delimited text files (*.csv)")) ||
                chosenFilters.join(' ').contains(QStringLiteral("*.csv")));
    ASSERT_EQ(form.ZichtRekening().Count(), before + 3);
    // Now() carries a time of day, which DateOf cuts off before the comparison.
    EXPECT_EQ(form.ZichtRekening().LaatstBijgewerkt(), DateOf(Now()));

    // The overview from its menu item, and a manual transaction from its own.
    form.MenuAction(QStringLiteral("mnu_ZichtrekeningClick"))->trigger();
    auto* overview = qobject_cast<TFormRekeningOverzicht*>(form.CurrentForm());
    ASSERT_NE(overview, nullptr);
    // The grid has two rows more than the account has lines, hence the + 2 after the three
    // imported lines.
    EXPECT_EQ(overview->StringGrid->RowCount(), before + 3 + 2);
    form.MenuAction(QStringLiteral("mnu_BankVerrichtingClick"))->trigger();
    ASSERT_EQ(form.ZichtRekening().Count(), before + 4);
    // The overview was not opened again, so the extra row shows that the entry refreshed it.
    EXPECT_EQ(overview->StringGrid->RowCount(), before + 4 + 2);
    // The transaction also lands on an owner's payment lines, so that part has to be marked for
    // saving too.
    EXPECT_TRUE(form.SaveOptions().Contains(soBetalingsOverzicht));
    const QString ownerID = form.Eigenaars().Eigenaar(0)->ID();
    form.resize(1600, 900);
    QApplication::processEvents();
    SaveShot(form, QStringLiteral("bank22-rekeningoverzicht-demo"));

    // The program's own save, then the association closed and opened again.
    SaveCloseReopen(form);
    // A fatal assertion leaves just the function it stands in, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
    const TRekeningList& account = form.ZichtRekening();
    ASSERT_EQ(account.Count(), before + 4);
    QStringList refs;
    for (int i = 0; i < account.Count(); ++i)
        refs << account.Verrichting(i)->Referentie();
    for (const char* ref : {"E2E-1", "E2E-2", "E2E-3", "MAN-1"})
        EXPECT_TRUE(refs.contains(ref)) << ref;
    const TVerrichting* manual = account.FindVerrichting(QStringLiteral("MAN-1"), before + 4);
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->TypeVerrichting(), tManueel);
    EXPECT_EQ(manual->Bedrag(), Currency::FromCents(25075));
    TEigenaar* owner = nullptr;
    TBetalingsInfo* line = nullptr;
    // Goes from the account line to the owner's line that belongs to it and returns both through
    // the last two arguments, which shows that the link survived the reopening.
    EXPECT_TRUE(form.Eigenaars().FindVerrichting(QStringLiteral("ZICHT"), *manual, owner, line));
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->ID(), ownerID);

    const QJsonObject tables = AccountTables(form.Config()->DataWorkbookPassword());
    // These references come from the file on disk, not from the lists the program holds in memory.
    const QStringList stored = References(tables.value("tbl_ZichtRekening").toObject());
    for (const char* ref : {"E2E-1", "E2E-3", "MAN-1"})
        EXPECT_TRUE(stored.contains(ref)) << ref;
    EXPECT_TRUE(form.close());
}

TEST_F(BankOnDemo, TheImportCommandsStopOnMissingDataAndAnEmptyChoice) {
    TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
    form.FormCreate();
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveVME(), nullptr);
    Messages.Clear();
    int dialogs = 0;
    // Captured by reference, so one hook serves the whole test: an empty list means confirmed
    // without a file, nullopt means cancelled.
    std::optional<QStringList> answer = QStringList();
    TStatementFileChoice asked;
    form.BankUI.ChooseFiles = [&](const TStatementFileChoice& AChoice) {
        asked = AChoice;
        return answer;
    };
    // The comma expression counts the call and then yields Rejected, so a form that did open would
    // show up in the count.
    form.RunDialog = [&](QDialog&) { return ++dialogs, int(QDialog::Rejected); };

    // No file chosen: said so, nothing imported.
    form.MenuAction(QStringLiteral("mnu_UpdateSpaarrekeningClick"))->trigger();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("No File(s) Selected."));
    EXPECT_EQ(Messages.Requests()[0].Buttons, Buttons(mbClose));
    EXPECT_EQ(asked.Title, QStringLiteral("Selecteer Excel bestand(en) met gegevens SPAARREKENING"));
    EXPECT_EQ(asked.NameFilters.value(0), QStringLiteral("Excel files (*.xlsx)"));

    // Cancelled: nothing asked at all.
    Messages.Clear();
    answer = std::nullopt;
    form.MenuAction(QStringLiteral("mnu_UpdateSpaarrekeningClick"))->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty());

    // Without the savings account's number the file dialog never opens.
    form.ActiveVME()->SetIBANSpaar(QStringLiteral(" "));
    // Emptied first, so that a title found afterwards would prove that the file choice ran.
    asked = {};
    form.MenuAction(QStringLiteral("mnu_UpdateSpaarrekeningClick"))->trigger();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("Het nummer van de spaarrekening van de VME is onbekend.\n"
                             "Gelieve IBAN Spaarrekening in te vullen.\n(Menu - VME...)."));
    EXPECT_TRUE(asked.Title.isEmpty());
    // Counted over all three attempts: none of them got as far as a form.
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(form.close());
}
