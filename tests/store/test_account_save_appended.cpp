// The account saved at once after an import, again and again as statements add rows: the
// workbook stays open as read from the file it was saved to, and both it and the file
// hold exactly the account; a save that fails leaves the file as it was.
#include "Unit_Errors.h"
#include "Unit_ExcelConnection.h"
#include "Unit_Helpers.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzichtDB.h"
#include "workbook_fixture.h"

#include <QJsonArray>

namespace {

class AccountSaveAppendedTest : public WorkbookFixture {
protected:
    AccountSaveAppendedTest() : Vme(ActiveAssociation()) {
        Vme.SetBank("Demobank");
        Vme.SetIBANZicht("BE68 5390 0754 7034");
        Year = Vme.ActiveBoekjaar();
        Path = Slots.Folders().GetFullDBPath(dbRekeningOverzicht, &Vme, Year);
        MakeTableWorkbook(Path, "DB_RekeningOverzicht_TEMPLATE.xlsx");
        List().SetRekeningNummer("BE68539007547034");
    }
    TRekeningList& List() { return Context.ZichtRekening(); }
    QString DBFolderOfAccount() const { return QFileInfo(Path).absolutePath(); }
    // Transaction AIndex of a statement, every field filled and some awkward: texts that
    // look like formulas or begin with a mark, empty fields, both signs, an account number
    // with and without spaces.
    void AddStatementLine(int AIndex, const QString& APrefix) {
        auto v = std::make_unique<TVerrichting>(1000 + AIndex);
        v->SetReferentie(QStringLiteral("%1-%2").arg(APrefix).arg(AIndex));
        v->SetValutaDatum(D(2025, AIndex % 12 + 1, AIndex % 27 + 1));
        v->SetBoekDatum(D(2025, AIndex % 12 + 1, AIndex % 27 + 1));
        const QStringList texts = {"Overschrijving", "=1+1", "'x", "", "Bijdrage é ü"};
        v->SetBeschrijving(texts[AIndex % texts.size()]);
        v->SetBedrag(Currency::FromCents((AIndex % 2 ? -1 : 1) * (AIndex * 137 % 100000 + 1)));
        v->SetMunt("EUR");
        v->SetRekeningNr(AIndex % 3 ? "BE71096123456769" : "");
        v->SetNaam(AIndex % 4 ? QStringLiteral("Eigenaar %1").arg(AIndex % 7) : QString());
        v->SetMededeling(AIndex % 5 ? QStringLiteral("+++090/9337/%1+++").arg(AIndex, 5, 10, QChar('0'))
                                    : "");
        v->SetTarvoDocNumber(AIndex % 6);
        v->SetTypeVerrichting(AIndex % 2 ? tBankImport : tInvoice);
        List().AddVerrichting(std::move(v));
    }
    // The save that follows an import: at once.
    void SaveNow() { ASSERT_TRUE(SaveRekeningToDB(Slots, *Year, tZichtRekening, true, Hooks)); }
    // The account read from the file by a second application.
    void ReadFile(TRekeningList& AList) {
        ExcelApplication reader;
        const Workbook book = reader.Workbooks().Open(Path, Config->DataWorkbookPassword(), true);
        LoadRekeningFromDB(AList, tZichtRekening, book, Vme, *Year);
    }
    // Every field of every transaction of ABack as the account holds it (sorted by the save).
    void ExpectSameAsAccount(const TRekeningList& ABack, const char* AWhich) {
        SCOPED_TRACE(AWhich);
        const TRekeningList& list = List();
        ASSERT_EQ(ABack.Count(), list.Count());
        EXPECT_EQ(ABack.OverdrachtVorigBoekjaar().Bedrag(), list.OverdrachtVorigBoekjaar().Bedrag());
        for (int i = 0; i < list.Count(); ++i) {
            const TVerrichting& a = *list.Verrichting(i);
            const TVerrichting& b = *ABack.Verrichting(i);
            SCOPED_TRACE(a.Referentie().toStdString());
            EXPECT_EQ(b.Referentie(), a.Referentie());
            EXPECT_EQ(b.ValutaDatum(), a.ValutaDatum());
            EXPECT_EQ(b.BoekDatum(), a.BoekDatum());
            EXPECT_EQ(b.Beschrijving(), a.Beschrijving());
            EXPECT_EQ(b.Bedrag(), a.Bedrag());
            EXPECT_EQ(b.Munt(), a.Munt());
            EXPECT_EQ(b.RekeningNr(), FormatIBAN(a.RekeningNr())) << "as the sheet shows it";
            EXPECT_EQ(b.Naam(), a.Naam());
            EXPECT_EQ(b.Mededeling(), a.Mededeling());
            EXPECT_EQ(b.DocNr(), a.DocNr());
            EXPECT_EQ(b.TarvoDocNumber(), a.TarvoDocNumber());
            EXPECT_EQ(b.TypeVerrichting(), a.TypeVerrichting());
        }
    }
    // The file and the workbook kept open both hold the account, and an outside reader
    // (openpyxl after msoffcrypto) sees its rows in the account's order.
    void ExpectStoredAsAccount() {
        TRekeningList fromFile(tZichtRekening);
        ReadFile(fromFile);
        ExpectSameAsAccount(fromFile, "read from the file");
        const Workbook& open = Slots.FWB_RekeningOverzicht[0].WB;
        ASSERT_TRUE(WorkBookIsOpen(Excel, open));
        TRekeningList fromOpen(tZichtRekening);
        LoadRekeningFromDB(fromOpen, tZichtRekening, open, Vme, *Year);
        ExpectSameAsAccount(fromOpen, "read from the workbook kept open");

        const QJsonObject table = ReadTablesWithPeer(Path).value("tbl_ZichtRekening").toObject();
        const QJsonArray rows = table.value("rows").toArray();
        ASSERT_EQ(rows.size(), List().Count() + 1) << "the opening row and every transaction";
        EXPECT_EQ(table.value("ref").toString(), QStringLiteral("A4:L%1").arg(List().Count() + 5));
        EXPECT_TRUE(table.value("formulas").toArray().isEmpty());
        for (int i = 0; i < List().Count(); ++i) {
            const TVerrichting& v = *List().Verrichting(i);
            const QJsonArray row = rows.at(i + 1).toArray();
            EXPECT_EQ(row.at(1).toString(), v.Referentie()) << "row " << i;
            EXPECT_EQ(qRound64(row.at(3).toDouble() * 100), v.Bedrag().Units() / 100)
                << v.Referentie().toStdString();
            EXPECT_EQ(row.at(2).toVariant().toString(), v.Beschrijving()) << v.Referentie().toStdString();
        }
    }

    TVME& Vme;
    TBoekjaar* Year = nullptr;
    QString Path;
    RecordingHooks Hooks;
};

bool AppendedSaveIsEncrypted(const QByteArray& AFile) {
    return AFile.startsWith("\xD0\xCF\x11\xE0");
}

} // namespace

// Statement after statement: rows appended, their dates among the old ones and after them,
// an old row changed and one deleted, the same rows imported once more with another
// description; after each save at once the file and the open workbook hold the account.
TEST_F(AccountSaveAppendedTest, EverySaveAtOnceReadsBackAsTheAccount) {
    for (int i = 1; i <= 40; ++i)
        AddStatementLine(i, "ST");
    SaveNow();
    ExpectStoredAsAccount();
    EXPECT_TRUE(AppendedSaveIsEncrypted(StoreFixture::ReadFile(Path))) << "the data password stays";

    for (int i = 41; i <= 70; ++i)
        AddStatementLine(i, "ST");
    for (int i = 1; i <= 10; ++i)
        AddStatementLine(i, "NEW");
    SaveNow();
    ExpectStoredAsAccount();

    // An old row changed in place and another deleted are written too.
    TVerrichting& changed = *List().Verrichting(3);
    changed.SetBeschrijving("gewijzigd na de import");
    changed.SetBedrag(Currency::FromCents(-99999));
    const QString deleted = List().Verrichting(7)->Referentie();
    List().Delete(7);
    SaveNow();
    ExpectStoredAsAccount();
    TRekeningList back(tZichtRekening);
    ReadFile(back);
    EXPECT_EQ(back.FindIndex(deleted), -1) << "the deleted row is gone from the file";

    // The changed statement imported again: every row twice, the table doubles.
    const int before = List().Count();
    for (int i = 1; i <= 70; ++i)
        AddStatementLine(i, "ST");
    ASSERT_EQ(List().Count(), before + 70);
    SaveNow();
    ExpectStoredAsAccount();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << "nothing was asked";
}

// The workbook kept open after the save holds its new file as a workbook opened for
// writing does: no other open for writing gets it, a later save does not take the file
// for one another program changed, and a change another program makes is still noticed.
TEST_F(AccountSaveAppendedTest, TheWorkbookKeptOpenHoldsItsNewFile) {
    for (int i = 1; i <= 20; ++i)
        AddStatementLine(i, "ST");
    SaveNow();
    {
        ExcelApplication other;
        EXPECT_THROW(other.Workbooks().Open(Path, Config->DataWorkbookPassword(), false), EExcelError)
            << "the new file is locked";
    }
    // The central save that follows the bookings: no question, the file holds the change.
    AddStatementLine(21, "ST");
    ASSERT_TRUE(SaveRekeningToDB(Slots, *Year, tZichtRekening, false, Hooks));
    Workbook book = Slots.FWB_RekeningOverzicht[0].WB;
    Slots.ReOpenWorkBook(Slots.SaveWBToCloudFolder(book, Path), Path);
    EXPECT_TRUE(Messages.Requests().isEmpty()) << "the file saved at once is the one read";
    ExpectStoredAsAccount();

    // Saved at once again, then replaced behind the program's back: the next save asks.
    AddStatementLine(22, "ST");
    SaveNow();
    const QByteArray saved = StoreFixture::ReadFile(Path);
    {
        ExcelApplication other;
        Workbook copy = other.Workbooks().Open(Path, Config->DataWorkbookPassword(), true);
        copy.Worksheets(1).Cells(1, 1).SetValue(Variant("van elders"));
        copy.SaveCopyAs(Path + ".elders");
        copy.Close();
    }
    ASSERT_TRUE(QFile::remove(Path));
    ASSERT_TRUE(QFile::rename(Path + ".elders", Path));
    Messages.Answer(mrCancel);
    AddStatementLine(23, "ST");
    EXPECT_THROW(SaveNow(), EReportedError);
    ASSERT_EQ(Messages.Requests().size(), 1) << "the changed file is noticed";
    EXPECT_NE(StoreFixture::ReadFile(Path), saved) << "and kept";
}

// A save at once that fails at any step leaves the file as it was and the workbook open
// with the account in it; the next save writes it whole.
TEST_F(AccountSaveAppendedTest, AFailedSaveAtOnceLeavesTheFileAsItWas) {
    for (int i = 1; i <= 30; ++i)
        AddStatementLine(i, "ST");
    SaveNow();
    for (const TSaveStep failing : {ssTempCopy, ssStageCopy, ssRename}) {
        SCOPED_TRACE(int(failing));
        const QByteArray before = StoreFixture::ReadFile(Path);
        const QStringList files = QDir(DBFolderOfAccount()).entryList(QDir::Files | QDir::Hidden);
        for (int i = 1; i <= 5; ++i)
            AddStatementLine(100 * (int(failing) + 1) + i, "ST");
        Slots.SetSaveFaultHook([failing](TSaveStep AStep) {
            if (AStep == failing) throw EMervaloError("de schijf weigert");
        });
        EXPECT_THROW(SaveRekeningToDB(Slots, *Year, tZichtRekening, true, Hooks), EMervaloError);
        Slots.SetSaveFaultHook({});
        EXPECT_EQ(StoreFixture::ReadFile(Path), before) << "the file is as it was";
        EXPECT_EQ(QDir(DBFolderOfAccount()).entryList(QDir::Files | QDir::Hidden), files) << "no stray copy";
        ASSERT_TRUE(WorkBookIsOpen(Excel, Slots.FWB_RekeningOverzicht[0].WB)) << "the workbook stays open";
    }
    SaveNow();
    ExpectStoredAsAccount();
    EXPECT_TRUE(Messages.Requests().isEmpty());
}
