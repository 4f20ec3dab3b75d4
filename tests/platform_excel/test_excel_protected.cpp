#include "ExcelTestSupport.h"
#include "Unit_ExcelJson.h"

// Password-protected workbooks and statement files through Workbooks.Open, the
// way the store and the import library use them.
namespace {
const QString kPassword = QStringLiteral("qorvt_K584!");

Workbook MakeTwoSheets(ExcelApplication& AExcel) {
    Workbook wb = AExcel.Workbooks().Add();
    wb.Worksheets(1).SetName("Eerste");
    wb.Worksheets(1).Cells(1, 1).SetValue(Variant("een"));
    Worksheet second = wb.Worksheets().Add(0, "Tweede");
    second.Cells(2, 2).SetValue(Variant(12.5));
    return wb;
}
} // namespace

TEST(ProtectedWorkbooks, PasswordKeptOnSaveAndCheckedOnOpen) {
    QTemporaryDir dir;
    ExcelApplication excel;
    Workbook plain = MakeTwoSheets(excel);
    EXPECT_FALSE(plain.HasPassword());
    const QString plainPath = dir.filePath("plain.xlsx");
    plain.SaveCopyAs(plainPath);
    plain.Close();

    // A plain file opens whatever the password says, and keeps having none.
    Workbook reopened = excel.Workbooks().Open(plainPath, kPassword);
    EXPECT_FALSE(reopened.HasPassword());
    reopened.Close();

    // Encrypt it with mvxl (the template build path), then open it with the engine.
    const QString protectedPath = dir.filePath("protected.xlsx");
    const TProcessResult dump = RunProgram(ToolPath("mvxl"), {"dump", plainPath});
    ASSERT_TRUE(PeerSucceeded(dump));
    // The dump is the JSON source that a build reads, as the templates' sources are.
    QFile source(dir.filePath("plain-source.json"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(dump.Out);
    source.close();
    const TProcessResult build =
        RunProgram(ToolPath("mvxl"), {"build", source.fileName(), protectedPath, "--password", kPassword});
    ASSERT_TRUE(PeerSucceeded(build));

    EXPECT_THROW(excel.Workbooks().Open(protectedPath, "wrong"), EExcelWrongPassword);
    EXPECT_THROW(excel.Workbooks().Open(protectedPath), EExcelWrongPassword);
    EXPECT_TRUE(
        PeerSucceeded(RunProgram(ToolPath("mvxl"), {"dump", protectedPath, "--password", "wrong"}), 3));

    Workbook wb = excel.Workbooks().Open(protectedPath, kPassword);
    EXPECT_TRUE(wb.HasPassword());
    EXPECT_EQ(wb.Worksheets("Tweede").Cells(2, 2).Value().ToDouble(), 12.5);
    wb.Worksheets("Eerste").Cells(3, 1).SetValue(Variant("gewijzigd"));

    // Saved twice: every sheet is still there, still encrypted.
    const QString copy1 = dir.filePath("copy1.xlsx");
    const QString copy2 = dir.filePath("copy2.xlsx");
    wb.SaveCopyAs(copy1);
    wb.Worksheets("Tweede").Cells(3, 3).SetValue(Variant("ook"));
    wb.SaveCopyAs(copy2);
    const QString publicCopy = dir.filePath("public");
    wb.SaveCopyAsUnprotected(publicCopy);
    wb.Close();

    // The password key of the file as opened is used again: each save encrypts a fresh
    // data key under the same key encryptor salt, with no new derivation.
    const TEncryptionSalts opened = EncryptionSaltsOf(ReadAll(protectedPath));
    for (const QString& path : {copy1, copy2}) {
        const TEncryptionSalts saved = EncryptionSaltsOf(ReadAll(path));
        EXPECT_EQ(saved.Password, opened.Password) << path.toStdString();
        EXPECT_NE(saved.Data, opened.Data) << path.toStdString();
        EXPECT_NE(saved.EncryptedKey, opened.EncryptedKey) << path.toStdString();
    }
    EXPECT_NE(EncryptionSaltsOf(ReadAll(copy1)).Data, EncryptionSaltsOf(ReadAll(copy2)).Data);

    for (const QString& path : {copy1, copy2}) {
        EXPECT_THROW(excel.Workbooks().Open(path, "wrong", true), EExcelWrongPassword);
        Workbook again = excel.Workbooks().Open(path, kPassword, true);
        EXPECT_EQ(again.Worksheets().Count(), 2) << path.toStdString();
        EXPECT_EQ(again.Worksheets("Eerste").Cells(3, 1).Value().ToString(), "gewijzigd");
        EXPECT_EQ(again.Worksheets("Tweede").Cells(2, 2).Value().ToDouble(), 12.5);
        again.Close();
    }

    // An independent reader: msoffcrypto decrypts, openpyxl reads the values.
    const QJsonObject read =
        RunPythonJson("import sys, io, json, msoffcrypto, openpyxl\n"
                      "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
                      "f.load_key(password=sys.argv[2])\n"
                      "out = io.BytesIO()\n"
                      "f.decrypt(out, verify_integrity=True)\n"
                      "wb = openpyxl.load_workbook(out)\n"
                      "print(json.dumps({'sheets': wb.sheetnames, 'c3': wb['Tweede']['C3'].value,\n"
                      "                  'a3': wb['Eerste']['A3'].value}))\n",
                      {copy2, kPassword});
    EXPECT_EQ(read.value("sheets").toArray(), QJsonArray({"Eerste", "Tweede"}));
    EXPECT_EQ(read.value("c3").toString(), "ook");
    EXPECT_EQ(read.value("a3").toString(), "gewijzigd");

    // The public copy has no password.
    const QJsonObject plainRead = RunPythonJson("import sys, json, openpyxl\n"
                                                "wb = openpyxl.load_workbook(open(sys.argv[1], 'rb'))\n"
                                                "print(json.dumps({'b2': wb['Tweede']['B2'].value}))\n",
                                                {publicCopy});
    EXPECT_EQ(plainRead.value("b2").toDouble(), 12.5);
}

TEST(ProtectedWorkbooks, CsvOpensAsOneTypedReadOnlySheet) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Afschrift 12.csv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Datum;Bedrag;Referentie;Tekst\r\n5/01/2026;-1.234,56;0042;\"a;b\"\r\n");
    f.close();
    ExcelApplication excel;
    Workbook wb = excel.Workbooks().Open(path, kPassword, true);
    ASSERT_EQ(wb.Worksheets().Count(), 1);
    Worksheet sheet = wb.Worksheets(1);
    EXPECT_EQ(sheet.Name(), "Afschrift 12");
    EXPECT_EQ(sheet.Cells(2, 1).Value().Kind(), Variant::vkDate);
    EXPECT_EQ(sheet.Cells(2, 1).Value().ToDate(), EncodeDate(2026, 1, 5));
    EXPECT_EQ(sheet.Cells(2, 2).Value().ToDouble(), -1234.56);
    EXPECT_EQ(sheet.Cells(2, 3).Value().ToString(), "0042");
    EXPECT_EQ(sheet.Cells(2, 4).Value().ToString(), "a;b");
    wb.Close();
    EXPECT_FALSE(FileIsLockedByOther(path));
}

TEST(ProtectedWorkbooks, AWorkbookBuiltInMemoryKeepsEverySheetOverTwoSaves) {
    QTemporaryDir dir;
    ExcelApplication excel;
    const QJsonObject form = QJsonDocument::fromJson(R"({"sheets":[
        {"name":"MAR","cells":[{"ref":"A1","t":"s","v":"Rekening"}]},
        {"name":"Kavels","cells":[{"ref":"A1","t":"s","v":"Kavel"},{"ref":"B2","t":"n","v":3}]}]})")
                                 .object();
    Workbook wb = WorkbookFromJson(excel, form);
    SetWorkbookPassword(wb, kPassword);
    wb.SaveCopyAs(dir.filePath("a.xlsx"));
    wb.Worksheets("Kavels").Cells(3, 2).SetValue(Variant(4));
    wb.SaveCopyAs(dir.filePath("b.xlsx"));
    wb.Close();
    for (const char* name : {"a.xlsx", "b.xlsx"}) {
        Workbook again = excel.Workbooks().Open(dir.filePath(name), kPassword, true);
        EXPECT_EQ(again.Worksheets("MAR").Cells(1, 1).Value().ToString(), "Rekening") << name;
        EXPECT_EQ(again.Worksheets("Kavels").Cells(2, 2).Value().ToDouble(), 3) << name;
        again.Close();
    }
}

// Decrypted ahead, a workbook opens as it is on disk: a file written over since, or a
// password that does not fit, is read and judged as if nothing had been decrypted.
TEST(ProtectedWorkbooks, DecryptedAheadOpensWhatTheFileHoldsNow) {
    QTemporaryDir dir;
    ExcelApplication excel;
    const auto save = [&](const QString& AName, double AValue) {
        Workbook wb = excel.Workbooks().Add();
        wb.Worksheets(1).Cells(1, 1).SetValue(Variant(AValue));
        SetWorkbookPassword(wb, kPassword);
        wb.SaveCopyAs(dir.filePath(AName));
        wb.Close();
    };
    const auto value = [&](const QString& AName, const QString& APassword) {
        Workbook wb = excel.Workbooks().Open(dir.filePath(AName), APassword, true);
        const double result = wb.Worksheets(1).Cells(1, 1).Value().ToDouble();
        wb.Close();
        return result;
    };
    save("a.xlsx", 1);
    save("b.xlsx", 2);
    save("c.xlsx", 3);
    excel.Workbooks().DecryptAhead({dir.filePath("a.xlsx"), dir.filePath("b.xlsx"), dir.filePath("c.xlsx"),
                                    dir.filePath("missing.xlsx")},
                                   kPassword);
    save("b.xlsx", 20); // written over after it was decrypted
    EXPECT_EQ(value("a.xlsx", kPassword), 1);
    EXPECT_EQ(value("b.xlsx", kPassword), 20);
    EXPECT_THROW(value("c.xlsx", QStringLiteral("wrong")), EExcelWrongPassword);

    // A wrong password ahead decrypts nothing; the right one at the open still reads.
    excel.Workbooks().DecryptAhead({dir.filePath("a.xlsx")}, QStringLiteral("wrong"));
    EXPECT_EQ(value("a.xlsx", kPassword), 1);

    // A damaged file decrypted ahead is reported by its open as damaged, and stays as it is.
    const QByteArray cut = ReadAll(dir.filePath("c.xlsx")).left(3000);
    WriteAll(dir.filePath("c.xlsx"), cut);
    excel.Workbooks().DecryptAhead({dir.filePath("c.xlsx")}, kPassword);
    EXPECT_THROW(value("c.xlsx", kPassword), EExcelDamagedFile);
    EXPECT_EQ(ReadAll(dir.filePath("c.xlsx")), cut);
}

// Saved over its file, closed and opened again, as the central save does: the workbook
// keeps the password key of what is on disk through each round, and every file reads back.
TEST(ProtectedWorkbooks, SavedAndOpenedAgainKeepsThePasswordKeyOfItsFile) {
    QTemporaryDir dir;
    ExcelApplication excel;
    const QString path = dir.filePath("book.xlsx");
    Workbook wb = MakeTwoSheets(excel);
    SetWorkbookPassword(wb, kPassword);
    wb.SaveCopyAs(path);
    wb.Close();
    const QByteArray salt = EncryptionSaltsOf(ReadAll(path)).Password;
    for (int round = 1; round <= 2; ++round) {
        Workbook open = excel.Workbooks().Open(path, kPassword);
        open.Worksheets("Eerste").Cells(4, 1).SetValue(Variant(round));
        open.SaveCopyAs(path);
        open.Close();
        EXPECT_EQ(EncryptionSaltsOf(ReadAll(path)).Password, salt) << round;
        Workbook again = excel.Workbooks().Open(path, kPassword, true);
        EXPECT_EQ(again.Worksheets("Eerste").Cells(4, 1).Value().ToDouble(), round);
        again.Close();
        EXPECT_THROW(excel.Workbooks().Open(path, QStringLiteral("wrong"), true), EExcelWrongPassword);
    }
    // A workbook given another password derives a key of its own.
    Workbook open = excel.Workbooks().Open(path, kPassword);
    SetWorkbookPassword(open, QStringLiteral("Nieuw-2026"));
    open.SaveCopyAs(path);
    open.Close();
    EXPECT_NE(EncryptionSaltsOf(ReadAll(path)).Password, salt);
    EXPECT_THROW(excel.Workbooks().Open(path, kPassword, true), EExcelWrongPassword);
    Workbook renewed = excel.Workbooks().Open(path, QStringLiteral("Nieuw-2026"), true);
    EXPECT_EQ(renewed.Worksheets("Eerste").Cells(4, 1).Value().ToDouble(), 2);
    renewed.Close();
}
