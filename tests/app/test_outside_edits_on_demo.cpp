// A workbook the syndicus changes in a spreadsheet while the program holds it: the program
// keeps the spreadsheet's lock file beside it, and a save never writes over what the
// spreadsheet saved without asking.
#include "Form_Eigenaars.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Eigenaars.h"
#include "Unit_OfficeLock.h"

#include <QFile>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

QByteArray BytesOf(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a headless LibreOffice makes of APath: "read-only" or "writable".
QString LibreOfficeOpens(const QString& APath) {
    const TProcessResult peer = RunPythonFile(QStringLiteral("LibreOffice (lo_read_only.py)"),
                                              QStringLiteral("tests/app/data/lo_read_only.py"),
                                              {APath, DefaultDataWorkbookPassword()}, {.TimeoutMs = 240000});
    EXPECT_TRUE(PeerSucceeded(peer));
    return QString::fromUtf8(peer.Out).trimmed();
}

} // namespace

class OutsideEdits : public ProgramOnDemo {
protected:
    const QString OutsideName = QStringLiteral("Buiten Het Programma");
    const QString Note = QStringLiteral("Nota: nakijken met boekhouder");

    // The first owner's name and a note above the owners table, changed as a spreadsheet
    // saves a workbook it opened while the program holds it: read, written beside and
    // renamed over the file.
    void EditAsASpreadsheet(const QString& APath) {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(APath, DefaultDataWorkbookPassword(), true);
        const Worksheet owners = book.Worksheets(QStringLiteral("Eigenaars"));
        owners.Cells(4, 2).SetValue(Variant(OutsideName));
        owners.Cells(1, 4).SetValue(Variant(Note));
        book.SaveCopyAs(APath + QStringLiteral(".outside"));
        book.Close();
        ASSERT_EQ(::rename(QFile::encodeName(APath + QStringLiteral(".outside")).constData(),
                           QFile::encodeName(APath).constData()),
                  0);
    }
    // The owners' names of the main data on disk as openpyxl reads them, and the note.
    QString FirstOwnerOnDisk() {
        const QJsonArray rows = SavedTables()["tbl_Eigenaars"].toObject()["rows"].toArray();
        return rows.isEmpty() ? QString() : rows[0].toArray()[1].toString();
    }
    QString NoteOnDisk() {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(MainData, DefaultDataWorkbookPassword(), true);
        const QString note = book.Worksheets(QStringLiteral("Eigenaars")).Cells(1, 4).Value().ToString();
        book.Close();
        return note;
    }
    // The main window on a demo laid out anew, for each case of a table.
    std::unique_ptr<TFormMain> StartOnAFreshDemo() {
        QDir(Database).removeRecursively();
        Messages.Clear();
        MakeDemo();
        return Start();
    }
    const TEigenaar* FirstOwner(const TFormMain& AForm, const QString& AID) {
        return AForm.Eigenaars().Owner(AID);
    }
};

TEST_F(OutsideEdits, TheProgramHoldsTheSpreadsheetsLockWhileAWorkbookIsOpen) {
    MakeDemo();
    const QString lock = OfficeLockFilePath(MainData);
    // A lock a crashed run of the program left is taken over, as its own lock is.
    TOfficeLockEntry stale = OwnOfficeLockEntry();
    stale.Time = QStringLiteral("01.01.2020 09:00");
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(FormatOfficeLock(stale));
    }
    auto form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    const auto entry = ParseOfficeLock(BytesOf(lock));
    ASSERT_TRUE(entry.has_value()) << BytesOf(lock).toStdString();
    EXPECT_TRUE(entry->Name.startsWith(QStringLiteral("Mervalo"))) << entry->Name.toStdString();
    EXPECT_NE(entry->Time, stale.Time);
    EXPECT_TRUE(QFileInfo::exists(OfficeLockFilePath(YearFile(QStringLiteral("DB_BetalingsOverzicht")))));
    EXPECT_TRUE(QFileInfo::exists(OfficeLockFilePath(Database + QStringLiteral("/DB_Leveranciers.xlsx"))));
    EXPECT_EQ(QFileInfo(lock).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    EXPECT_EQ(LibreOfficeOpens(MainData), QStringLiteral("read-only"));

    // Saved and opened again: the lock stays; closed: it goes.
    form->SetSaveOptions({soEigenaars});
    form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(QFileInfo::exists(lock));
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
    form.reset();
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_EQ(LibreOfficeOpens(MainData), QStringLiteral("writable"));
}

// Another program's lock keeps the program from opening the association, and names who
// holds it; nothing is written.
TEST_F(OutsideEdits, AWorkbookAnotherProgramHoldsIsNotOpened) {
    MakeDemo();
    const QString lock = OfficeLockFilePath(MainData);
    const TOfficeLockEntry other{QStringLiteral("Jan Peeters"), QStringLiteral("jan"),
                                 QStringLiteral("kantoor-2"), QStringLiteral("16.12.2026 09:30"),
                                 QStringLiteral("file:///home/jan/.config/x")};
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(FormatOfficeLock(other));
    }
    const QByteArray before = BytesOf(MainData);
    TFormMain form(std::make_unique<TProgramServices>(Bin));
    form.FormCreate();
    form.FormShow();
    ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join(QStringLiteral("\n")).toStdString();
    const QString text = Messages.Requests()[0].Text;
    EXPECT_TRUE(text.contains(QFileInfo(MainData).fileName())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Jan Peeters op kantoor-2 sinds 16.12.2026 09:30")))
        << text.toStdString();
    EXPECT_EQ(form.ActiveVME(), nullptr);
    Messages.Clear();
    Messages.Answer(mrYes);
    form.close();
    EXPECT_EQ(BytesOf(MainData), before);
    EXPECT_EQ(BytesOf(lock), FormatOfficeLock(other));
}

// The workbook changed on disk before a save: one box naming it, and each answer does
// what it says.
TEST_F(OutsideEdits, ASaveAsksBeforeItReplacesAWorkbookChangedOnDisk) {
    const struct {
        const char* Name;
        TModalResult Answer;
        bool OutsideKept;
    } cases[] = {
        {"cancel", mrCancel, true},
        {"read again from disk", mrYes, true},
        {"replace by the program's version", mrNo, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = StartOnAFreshDemo();
        ASSERT_NE(form->ActiveBoekjaar(), nullptr);
        const QString id = form->Eigenaars().Eigenaar(0)->ID();
        const QString ownName = form->Eigenaars().Eigenaar(0)->Titel();
        ASSERT_NE(ownName, OutsideName);

        EditAsASpreadsheet(MainData);
        const QByteArray outside = BytesOf(MainData);
        // An owner changed in the program, so the save has the main data to write.
        form->SetSaveOptions({soEigenaars});
        Messages.Clear();
        Messages.Answer(c.Answer);
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join(QStringLiteral("\n")).toStdString();
        const TMessageRequest box = Messages.Requests()[0];
        EXPECT_TRUE(box.Title.contains(QFileInfo(MainData).fileName())) << box.Title.toStdString();
        EXPECT_TRUE(box.Text.contains(QStringLiteral("eigenaars"))) << box.Text.toStdString();
        EXPECT_EQ(box.Buttons, Buttons(mbYes, mbNo, mbCancel));
        Messages.Clear();

        if (c.OutsideKept) {
            EXPECT_EQ(BytesOf(MainData), outside);
            EXPECT_EQ(FirstOwnerOnDisk(), OutsideName);
            EXPECT_EQ(NoteOnDisk(), Note);
        } else {
            EXPECT_EQ(FirstOwnerOnDisk(), ownName);
        }
        if (c.Answer == mrCancel) {
            // Still pending, and the register as the program had it.
            EXPECT_TRUE(form->SaveOptions().Contains(soEigenaars));
            EXPECT_EQ(FirstOwner(*form, id)->Titel(), ownName);
            form->ClearSaveOptions();
            form->Services().ClearWorkBookList();
        } else {
            EXPECT_TRUE(form->SaveOptions().IsEmpty());
            EXPECT_EQ(FirstOwner(*form, id)->Titel(), c.OutsideKept ? OutsideName : ownName);
            // The next save writes without asking, and keeps what the file holds.
            form->SetSaveOptions({soEigenaars});
            form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
            EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
            EXPECT_EQ(FirstOwnerOnDisk(), c.OutsideKept ? OutsideName : ownName);
            if (c.OutsideKept) {
                EXPECT_EQ(NoteOnDisk(), Note);
            }
        }
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
        form.reset();
        Messages.Clear();
        EXPECT_FALSE(QFileInfo::exists(OfficeLockFilePath(MainData)));
    }
}

// The changes a user makes with a spreadsheet that the load goes on after, all at once on
// the demo, then the main window's Save All with every table to write: what the user put
// beside and below the tables, and the rows the program could not read, are all in the
// files again, and every register row is there once more.
TEST_F(OutsideEdits, SpreadsheetChangesOutsideTheRegistersSurviveSaveAll) {
    MakeDemo();
    const QString note = QStringLiteral("Nota: nakijken met boekhouder");
    const QString payments = YearFile(QStringLiteral("DB_BetalingsOverzicht"));
    QString clearedInvoice, clearedAccount, ownerSheet;
    int lastInvoice = 0, lastOwner = 0, lastPayment = 0, invoiceRows = 0, paymentRows = 0;
    Edit(MainData, [&](Workbook& ABook) {
        const Worksheet invoices = ABook.Worksheets(QStringLiteral("Facturen"));
        const ListObject table = invoices.ListObjects().Item(QStringLiteral("tbl_Facturen"));
        lastInvoice = table.Range().LastRow();
        invoiceRows = table.DataBodyRange().RowCount();
        invoices.Cells(lastInvoice + 2, 4).SetValue(Variant(note));
        invoices.Cells(4, 40).SetValue(Variant(note));
        clearedInvoice = invoices.Cells(5, 4).Value().ToString();
        invoices.Cells(5, 1).Hyperlinks().Delete();
        invoices.Cells(5, 1).SetValue(Variant(QString()));
        const Worksheet owners = ABook.Worksheets(QStringLiteral("Eigenaars"));
        lastOwner = owners.ListObjects().Item(QStringLiteral("tbl_Eigenaars")).Range().LastRow();
        owners.Cells(lastOwner + 3, 2).SetValue(Variant(note));
        const Worksheet mar = ABook.Worksheets(QStringLiteral("MAR"));
        clearedAccount = mar.Cells(4, 2).Value().ToString();
        mar.Cells(4, 1).SetValue(Variant(QString()));
    });
    Edit(payments, [&](Workbook& ABook) {
        for (int i = 1; i <= ABook.Worksheets().Count() && ownerSheet.isEmpty(); ++i) {
            const Worksheet sheet = ABook.Worksheets(i);
            if (!QStringList{"Index", "Leveranciers", "GrootBoek", "Onbekend", "Template"}.contains(
                    sheet.Name()) &&
                sheet.ListObjects().Count() > 0) {
                ownerSheet = sheet.Name();
                lastPayment = sheet.ListObjects().Item(1).Range().LastRow();
                paymentRows = sheet.ListObjects().Item(1).DataBodyRange().RowCount();
                sheet.Cells(lastPayment + 2, 3).SetValue(Variant(note));
            }
        }
    });
    ASSERT_FALSE(ownerSheet.isEmpty());
    ASSERT_FALSE(clearedInvoice.isEmpty());

    auto form = Start();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    // The two rows without a key are named, each once; nothing else is said.
    const QStringList told = Texts();
    ASSERT_EQ(told.size(), 2) << told.join(u'\n').toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("blad \"MAR\", rij 4"))) << told[0].toStdString();
    EXPECT_TRUE(told[1].contains(QStringLiteral("blad \"Facturen\", rij 5"))) << told[1].toStdString();
    Messages.Clear();

    TSaveOptions everything;
    for (int o = 0; o < cSaveOptionCount; ++o) {
        everything.Include(TSaveOption(o));
    }
    form->SetSaveOptions(everything);
    SaveAndClose(std::move(form));

    const QJsonObject cells = PeerCells(MainData, DefaultDataWorkbookPassword());
    const auto cell = [&](const QString& ARef) { return cells.value(ARef).toArray().at(1).toString(); };
    const auto inSheet = [&](const QString& ASheet, const QString& AText) {
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            if (it.key().startsWith(ASheet + u'!') && it.value().toArray().at(1).toString() == AText)
                return true;
        }
        return false;
    };
    EXPECT_EQ(cell(QStringLiteral("Facturen!D%1").arg(lastInvoice + 2)), note);
    EXPECT_EQ(cell(QStringLiteral("Facturen!AN4")), note);
    EXPECT_EQ(cell(QStringLiteral("Eigenaars!B%1").arg(lastOwner + 3)), note);
    EXPECT_TRUE(inSheet(QStringLiteral("Facturen"), clearedInvoice)) << "the invoice without its ID";
    EXPECT_TRUE(inSheet(QStringLiteral("MAR"), clearedAccount)) << "the account without its key";
    EXPECT_EQ(SavedTables()["tbl_Facturen"].toObject()["rows"].toArray().size(), invoiceRows)
        << "every invoice, and the row without an ID";

    const QJsonObject paymentCells = PeerCells(payments, DefaultDataWorkbookPassword());
    EXPECT_EQ(paymentCells.value(ownerSheet + QStringLiteral("!C%1").arg(lastPayment + 2))
                  .toArray()
                  .at(1)
                  .toString(),
              note);
    const QJsonObject paymentTables = PeerTables(payments, DefaultDataWorkbookPassword());
    for (auto it = paymentTables.begin(); it != paymentTables.end(); ++it) {
        if (it.value().toObject()["sheet"].toString() == ownerSheet) {
            EXPECT_EQ(it.value().toObject()["rows"].toArray().size(), paymentRows) << "no line for the note";
        }
    }
}

// A backup or synchronisation tool that only touches a workbook, or copies it over itself,
// changes no byte of it: the next save asks nothing and writes the title the user typed. A
// real change of the bytes behind the program's back still asks, and "Annuleren" keeps
// the file as the other program left it.
TEST_F(OutsideEdits, ATouchedWorkbookIsNotTakenForAnOutsideEdit) {
    enum TOutside { Touch, CopyOverItself, ChangeTheBytes };
    const struct {
        const char* Name;
        TOutside Outside;
    } cases[] = {
        {"modification time moved", Touch},
        {"copied over itself", CopyOverItself},
        {"content changed", ChangeTheBytes},
    };
    const QString typed = QStringLiteral("Getypt Voor De Back-up");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = StartOnAFreshDemo();
        ASSERT_NE(form->ActiveBoekjaar(), nullptr);
        auto* owners = Open<TFormEigenaars>(*form, "Eigenaars1Click");
        ASSERT_NE(owners, nullptr);
        const QString id = owners->StringGrid->Cells(1, 1);
        TypeInGridCell(*owners, 2, 1, typed);
        QTest::keyClick(owners->StringGrid->InplaceEditor(), Qt::Key_Return);
        ASSERT_TRUE(Settled(owners));

        const QByteArray before = BytesOf(MainData);
        struct timespec later {};
        ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &later), 0);
        later.tv_sec += 120;
        switch (c.Outside) {
        case Touch: {
            const struct timespec times[2] = {later, later};
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(MainData).constData(), times, 0), 0);
            break;
        }
        case CopyOverItself: {
            QFile copy(MainData + QStringLiteral(".copy"));
            ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
            ASSERT_EQ(copy.write(before), before.size());
            copy.close();
            ASSERT_EQ(::rename(QFile::encodeName(copy.fileName()).constData(),
                               QFile::encodeName(MainData).constData()),
                      0);
            break;
        }
        case ChangeTheBytes:
            EditAsASpreadsheet(MainData);
            break;
        }
        const QByteArray outside = BytesOf(MainData);

        Messages.Clear();
        Messages.Answer(mrCancel);
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        QTest::qWait(50);
        if (c.Outside == ChangeTheBytes) {
            ASSERT_EQ(Messages.Requests().size(), 1) << Texts().join(QStringLiteral("\n")).toStdString();
            EXPECT_TRUE(Messages.Requests()[0].Title.contains(
                QStringLiteral("is gewijzigd door een ander programma")));
            EXPECT_EQ(BytesOf(MainData), outside);
            EXPECT_TRUE(form->SaveOptions().Contains(soEigenaars));
            form->ClearSaveOptions();
            form->Services().ClearWorkBookList();
        } else {
            EXPECT_TRUE(Messages.Requests().isEmpty()) << Texts().join(QStringLiteral("\n")).toStdString();
            EXPECT_TRUE(form->SaveOptions().IsEmpty());
            QString onDisk;
            for (const QJsonValue row : SavedTables()["tbl_Eigenaars"].toObject()["rows"].toArray()) {
                if (row.toArray()[0].toVariant().toString() == id) onDisk = row.toArray()[1].toString();
            }
            EXPECT_EQ(onDisk, typed);
        }
        Messages.Clear();
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
        form.reset();
        Messages.Clear();
    }
}
