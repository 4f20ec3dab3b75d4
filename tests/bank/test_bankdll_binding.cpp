/*
 * Exercises the link to the bank import library in both directions: calls into the loaded library,
 * and the callbacks the library makes while it reads a file, which the tests call directly. The
 * callbacks are static, so they reach the dialog and the account only through what SetImportDialog
 * and SetDLLRekList registered; both must be set before a transaction can be added. FakeDialog
 * records what is reported to it, while FakeAccount keeps the added transactions and decides
 * whether one is already there.
 */
#include "GTestQt.h"
#include "Processes.h"
#include "Unit_Errors.h"
#include "Unit_Helpers.h"
#include "Unit_MVBankDLL_Interface.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramContext.h"
#include "Unit_StrCompare.h"
#include "Unit_VME.h"

#include <QTemporaryDir>

namespace {
// SetGaugePosition overwrites gaugePos and AddGauge adds to it, so the order of the two calls
// determines the end value.
struct FakeDialog : IBankImportDialog {
    QStringList log;
    int linesRead = 0, totalLines = 0, gaugeMax = 0, gaugePos = 0, repaints = 0;
    void SetLinesRead(int v) override { linesRead = v; }
    void SetTotalLines(int v) override { totalLines = v; }
    void SetGaugeMax(int v) override { gaugeMax = v; }
    void SetGaugePosition(int v) override { gaugePos = v; }
    void AddGauge(int v) override { gaugePos += v; }
    void AppendLog(const QString& l) override { log << l; }
    void RepaintCounters() override { ++repaints; }
};

struct FakeAccount : IVerrichtingTarget {
    std::vector<std::unique_ptr<TVerrichting>> items;
    // A transaction counts as existing only if reference, message, description, amount and booking
    // date all agree. One difference, such as another amount under the same reference, makes it a
    // new one.
    bool VerrichtingExists(const TVerrichting& v) const override {
        for (const auto& i : items) {
            if (SameText(i->Referentie(), v.Referentie()) && SameText(i->Mededeling(), v.Mededeling()) &&
                SameText(i->Beschrijving(), v.Beschrijving()) && i->Bedrag() == v.Bedrag() &&
                CompareDatum(i->BoekDatum(), v.BoekDatum()) == 0) {
                return true;
            }
        }
        return false;
    }
    // The account takes ownership here, so the tests can read the transactions back from items
    // after the callback has returned.
    void AddVerrichting(std::unique_ptr<TVerrichting> v) override { items.push_back(std::move(v)); }
};

void Found(const char16_t* ref, int64_t cents, double boekDatum = 45000) {
    // Only the reference, amount and booking date vary, so two calls with the same arguments
    // describe the same transaction. The last argument does not fit in 32 bits: it is 2^32 + 7,
    // and the test below expects 7 as document number.
    TMVBankDLL::ValidVerrichtingFoundCallBack(44999, ref, u"omschrijving", cents, u"EUR", boekDatum,
                                              u"BE68539007547034", u"Jan", u"huur", 0x100000007LL);
}
} // namespace

TEST(BankDLLBinding, BindsTheBuiltLibraryByAbsolutePath) {
    TMVBankDLL dll(BinDir());
    ASSERT_TRUE(dll.LoadBankDLL()) << dll.LibraryPath().toStdString();
    EXPECT_TRUE(dll.LoadBankDLL()); // a second call is a no-op
    EXPECT_EQ(dll.GetBanks(), QStringList({"Argenta", "Fortis"}));
    EXPECT_TRUE(dll.BankExists("Fortis"));
    // Bank names are matched with regard to case.
    EXPECT_FALSE(dll.BankExists("fortis"));
    EXPECT_EQ(dll.GetFileExtensions("Argenta"), ".xlsx;.csv");
    EXPECT_TRUE(dll.GetDLLVersion().startsWith("Version 1.0"));
    // A file that cannot be opened gives a result with no valid lines; no exception is expected
    // here.
    TImportResult r = dll.ImportBankFile("Fortis", nullptr, "/nonexistent.csv", "BE00");
    EXPECT_EQ(r.NumValid, 0);
}

TEST(BankDLLBinding, MissingLibraryAndMissingExport) {
    // Must exist before the load is tried, as the failure is read back from its recorded requests.
    TScriptedMessageService messages;
    QTemporaryDir empty;
    {
        TMVBankDLL dll(empty.path());
        EXPECT_FALSE(dll.LoadBankDLL());
        ASSERT_EQ(messages.Requests().size(), 1);
        EXPECT_EQ(messages.Requests()[0].Text, "Could not load MVBankDLL.dll");
    }
    {
        // A relative folder is never searched through the library path.
        TMVBankDLL dll("relative/folder");
        EXPECT_FALSE(dll.LoadBankDLL());
    }
    // Here a library is found but lacks an export. That throws, whereas a library that is not
    // found gives false.
    TMVBankDLL partial(FAKE_PARTIAL_DLL_DIR);
    try {
        partial.LoadBankDLL();
        FAIL() << "no error for the missing export";
    } catch (const EMervaloError& e) {
        EXPECT_EQ(e.Message(), "SetProgressCallBack not found in DLL");
    }
    // The failed binding must not leave the object marked as loaded.
    EXPECT_FALSE(partial.Loaded());
}

TEST(BankDLLBinding, CallbacksFeedTheImportDialogAndAccount) {
    TProgramContext context;
    TMVBankDLL dll(BinDir());
    FakeDialog dialog;
    FakeAccount account;

    // Nothing happens without a dialog.
    TMVBankDLL::ProgressCallBack(5, u"log", pkMessage);
    Found(u"R1", -1250);
    EXPECT_TRUE(account.items.empty());

    dll.SetImportDialog(&dialog);
    dll.SetDLLRekList(&account);
    // Each added transaction takes the current number and moves it on: 41 and 42 are used and 43
    // is left. The duplicate in between uses no number.
    dialog.DocNr = 41;
    TMVBankDLL::ProgressCallBack(12, nullptr, pkTotalLines);
    TMVBankDLL::ProgressCallBack(3, nullptr, pkGaugePosition);
    TMVBankDLL::ProgressCallBack(2, nullptr, pkGaugeAdd);
    TMVBankDLL::ProgressCallBack(0, u"een regel", pkMessage);
    // A kind without a meaning changes no counter but still repaints, which makes five repaints
    // for five calls.
    TMVBankDLL::ProgressCallBack(0, nullptr, static_cast<TProgressKind>(9));
    EXPECT_EQ(dialog.totalLines, 12);
    EXPECT_EQ(dialog.gaugePos, 5);
    EXPECT_EQ(dialog.repaints, 5);

    Found(u"R1", -1250);
    Found(u"R1", -1250); // the same line again: counted as existing
    Found(u"R1", -1300); // same reference, other amount: added
    ASSERT_EQ(account.items.size(), 2u);
    // An amount arrives in cents and is kept in units of a ten-thousandth: -1250 cents become
    // -125000 units.
    EXPECT_EQ(account.items[0]->Bedrag(), Currency::FromUnits(-125000));
    EXPECT_EQ(account.items[0]->DocNr(), 41);
    EXPECT_EQ(account.items[1]->DocNr(), 42);
    EXPECT_EQ(account.items[0]->TypeVerrichting(), tBankImport);
    EXPECT_EQ(account.items[0]->TarvoDocNumber(), 7);
    EXPECT_EQ(dialog.DocNr, 43);
    EXPECT_EQ(dialog.ImportedLineCount, 2);
    EXPECT_EQ(dialog.ExistingLineCount, 1);
    // Entry 0 is the message "een regel" sent earlier, so the import lines start at 1. The date
    // shown is the booking date, day 45000, and not the first date passed, 44999.
    EXPECT_EQ(dialog.log[1].toStdString(), "Imported: Referentie R1, Bedrag € -12,50, Datum 15/3/2023");
    EXPECT_EQ(dialog.log[2].toStdString(), "Referentie R1 werd reeds geïmporteerd");

    // Without an active year no date lies in it.
    EXPECT_EQ(TMVBankDLL::DateInBoekjaarCallBack(45000), 0);
    dll.SetImportDialog(nullptr);
    TMVBankDLL::ProgressCallBack(0, u"after close", pkMessage);
    // The four entries are the message and the three import lines; the text sent after the dialog
    // was detached is not among them.
    EXPECT_EQ(dialog.log.size(), 4);
}
