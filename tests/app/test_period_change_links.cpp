/*
 * Runs the program three times over one demo database. The first run stores two full paths that
 * lie inside the year folder, the second moves the closing date, and the third opens both links.
 * The fixture swaps the document opener for a recorder, so a click ends as a path in Opened and
 * starts no viewer. Each window is gone before the next one starts, so what the last run shows has
 * to come from disk.
 */
#include "Form_AV.h"
#include "Form_AanpassingBoekjaar.h"
#include "Form_Facturen.h"
#include "Form_VerslagenAV.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Facturen.h"
#include "Unit_LinkedDocument.h"
#include "Unit_VME.h"
#include "Unit_VerslagenAV.h"

// A period change renames the year's folder: the links stored into it (a meeting document,
// an invoice's file) follow it, through the real main window, a save and a restart; and a
// link whose file is gone says so when it is opened.

namespace {
const QString cVME = QStringLiteral("VME Residentie Zonneweg");
const QString cYear = QStringLiteral("20250101-20251231");
// The folder name is the opening and closing date as yyyymmdd with a hyphen between them, so
// moving the closing date to 31 January 2026 changes the second half only.
const QString cChangedYear = QStringLiteral("20250101-20260131");

// A header line is enough, as the tests need a file that exists and not one that can be read.
// ASSERT_TRUE in a void helper leaves this function only: the test is marked as failed, but the
// caller goes on.
void Touch(const QString& APath) {
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
}

class PeriodChangeLinks : public ProgramOnDemo {
protected:
    void SetUp() override {
        ProgramOnDemo::SetUp();
        SetDocOpener([this](const QString& APath) {
            Opened << APath;
            return true;
        });
    }
    void TearDown() override {
        // The opener holds a pointer to this fixture, so it is taken away before the fixture goes.
        SetDocOpener(nullptr);
        ProgramOnDemo::TearDown();
    }
    QString YearFolder(const QString& AName) const { return Database + u'/' + cVME + u'/' + AName; }
    // The docked invoice list with invoice AID's row chosen.
    TFormFacturen* InvoiceList(TFormMain& AForm, const QString& AID) {
        auto* list = Open<TFormFacturen>(AForm, "mnu_FacturenClick");
        if (!list) return nullptr;
        // The grid's Cells takes the column first and then the row; the search starts below the
        // heading in row 0.
        for (int r = 1; r < list->StringGrid->RowCount(); ++r) {
            if (list->StringGrid->Cells(1, r) == AID) {
                list->StringGrid->SetRow(r);
                Settle();
                return list;
            }
        }
        ADD_FAILURE() << "no row " << AID.toStdString();
        return nullptr;
    }
    QStringList Opened;
};
} // namespace

TEST_F(PeriodChangeLinks, AMeetingDocumentAndAnInvoiceFileOpenAfterTheChangeAndARestart) {
    MakeDemo();
    const QString document = QStringLiteral("/AV/verslag AV 2025.pdf");
    const QString invoiceFile = QStringLiteral("/Facturen/lift.pdf");
    Touch(YearFolder(cYear) + document);
    Touch(YearFolder(cYear) + invoiceFile);
    QString id;
    {
        std::unique_ptr<TFormMain> form = Start();
        auto* verslagen = Open<TFormVerslagenAV>(*form, "Verslagen1Click");
        ASSERT_NE(verslagen, nullptr);
        // Takes the place of the modal run: the fields are filled and the button clicked in code,
        // and the dialog's own result goes back to the screen.
        verslagen->ExecDialog = [&](QDialog& ADialog) {
            auto& d = dynamic_cast<TFormAV&>(ADialog);
            d.edLink->setText(YearFolder(cYear) + document);
            d.edDatum->setText(QStringLiteral("24/4/2025"));
            d.BitBtnBekrachtigen->click();
            return d.result();
        };
        QTest::mouseClick(verslagen->btnAdd, Qt::LeftButton);
        ASSERT_EQ(verslagen->StringGrid2->Cells(2, 1), QStringLiteral("verslag AV 2025.pdf"));
        TFacturen& facturen = form->Facturen();
        // The test on id ends the loop after the first match, so exactly one invoice gets the
        // link.
        for (int i = 0; i < facturen.Count() && id.isEmpty(); ++i) {
            if (!facturen.Factuur(i)->OverdrachtFactuur()) {
                id = facturen.Factuur(i)->FactuurID();
                facturen.Factuur(i)->SetHyperlink(YearFolder(cYear) + invoiceFile);
            }
        }
        ASSERT_FALSE(id.isEmpty());
        form->SetSaveOptions({soFacturen});
        SaveAndClose(std::move(form));
    }
    {
        std::unique_ptr<TFormMain> form = Start();
        form->RunDialog = [](QDialog& ADialog) {
            if (auto* change = qobject_cast<TFormAanpassingBoekjaar*>(&ADialog)) {
                change->DateTimePicker_AFS2->setDate(QDate(2026, 1, 31));
            }
            ADialog.accept();
            return ADialog.result();
        };
        form->MenuAction(QStringLiteral("mnu_BoekjaarAanpassenClick"))->trigger();
        ASSERT_EQ(form->ActiveBoekjaar()->FolderName(), cChangedYear);
        EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'\n').toStdString();
        SaveAndClose(std::move(form));
    }
    // If the old folder were still there, a link that had not been changed would open as well and
    // the test would prove nothing.
    ASSERT_FALSE(QFileInfo::exists(YearFolder(cYear)));

    std::unique_ptr<TFormMain> form = Start();
    auto* verslagen = Open<TFormVerslagenAV>(*form, "Verslagen1Click");
    ASSERT_NE(verslagen, nullptr);
    ASSERT_EQ(verslagen->StringGrid2->Cells(2, 1), QStringLiteral("verslag AV 2025.pdf"));
    QTest::mouseClick(verslagen->btnOpen, Qt::LeftButton);
    TFormFacturen* list = InvoiceList(*form, id);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->btnDocument->isEnabled());
    QTest::mouseClick(list->btnDocument, Qt::LeftButton);
    EXPECT_EQ(Opened,
              (QStringList{YearFolder(cChangedYear) + document, YearFolder(cChangedYear) + invoiceFile}));
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join(u'\n').toStdString();

    // The files gone: each road says which document it did not find, and opens nothing.
    ASSERT_TRUE(QFile::remove(YearFolder(cChangedYear) + document));
    ASSERT_TRUE(QFile::remove(YearFolder(cChangedYear) + invoiceFile));
    Opened.clear();
    QTest::mouseClick(list->btnDocument, Qt::LeftButton);
    verslagen = Open<TFormVerslagenAV>(*form, "Verslagen1Click");
    ASSERT_NE(verslagen, nullptr);
    QTest::mouseClick(verslagen->btnOpen, Qt::LeftButton);
    EXPECT_EQ(Opened, QStringList());
    // The invoice is clicked first this time and the meeting document second, so the messages come
    // in that order.
    EXPECT_EQ(
        Texts(),
        (QStringList{
            QStringLiteral("|Document \"%1\" niet gevonden.").arg(YearFolder(cChangedYear) + invoiceFile),
            QStringLiteral("|Document \"%1\" niet gevonden.").arg(YearFolder(cChangedYear) + document),
        }));
    Messages.Answer(mrNo);
    form->close();
}
