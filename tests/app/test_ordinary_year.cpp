#include "DemoInstallation.h"
#include "ErrorTexts.h"
#include "Form_Afrekening.h"
#include "Form_InvoerDV.h"
#include "GTestQt.h"
#include "Money.h"
#include "PeerTables.h"
#include "Processes.h"
#include "UnitMain.h"
#include "Unit_Afrekening.h"
#include "Unit_Eigenaars.h"
#include "Unit_MessageService.h"
#include "Unit_OfficeLock.h"
#include "Unit_ProgramServices.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"
#include "Unit_VerkoopHistoriekLogic.h"
#include "Unit_VoorlopigeAfsluiting.h"
#include "Unit_WordApplication.h"
#include "YearRoad.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

namespace {

QByteArray FileBytes(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int LinesWith(const TBetalingsOverzicht& AOverzicht, const QString& AMededeling) {
    int count = 0;
    for (const auto& line : AOverzicht) {
        count += line->Mededeling() == AMededeling ? 1 : 0;
    }
    return count;
}

// The demo year of the real main window taken the ordinary way: balances updated, the
// provisional closing, every settlement made in the closed year, and then what a user does
// before the definitive closing.
class OrdinaryYear : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Demo.Make(Temp.path())); }
    void TearDown() override { TDemoInstallation::Undo(); }

    // The dialogs the road opens: the balance update skips every question, the period of
    // the provisional closing is confirmed, and the miscellaneous booking is typed for
    // BookedOwner as a user types it.
    void AnswerDialogs(TFormMain& AForm) {
        AForm.BankUI.PickParty = [this](TCharacter, const QString&) { return BookedOwner; };
        AForm.RunDialog = [this](QDialog& ADialog) {
            ADialog.show();
            if (AnswerYearRoadDialog(ADialog)) {
            } else if (auto* dv = qobject_cast<TFormInvoerDV*>(&ADialog)) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(dv));
                dv->cbTegenpartij->setCurrentIndex(0);
                QTest::mouseClick(dv->btnEigenaar, Qt::LeftButton);
                dv->dtpDatum->setDate(QDate(2025, 12, 20));
                dv->edBedrag->setFocus();
                dv->edBedrag->selectAll();
                QTest::keyClicks(dv->edBedrag, BookedText);
                dv->edMededeling->setFocus();
                QApplication::processEvents();
                QTest::keyClicks(dv->edMededeling, BookedMededeling);
                QTest::mouseClick(dv->btnOK, Qt::LeftButton);
            } else {
                ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
                ADialog.reject();
            }
            return ADialog.result();
        };
    }

    // "Update Balansen", the provisional closing answered Yes, back in the closed year and
    // every owner's settlement made there ("Alle").
    void CloseProvisionallyAndSettle(TFormMain& AForm) {
        Messages.Clear();
        AForm.MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
        ASSERT_TRUE(AForm.AlleVerrichtingenToegewezen()) << ErrorTexts(Messages).join('\n').toStdString();
        Messages.Answer(mrYes);
        AForm.MainMenuClick();
        AForm.MenuAction(QStringLiteral("mnu_NieuwBoekjaarClick"))->trigger();
        ASSERT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
        ASSERT_EQ(AForm.ActiveVME()->AantalBoekjaren(), 2);
        AForm.cbBoekjaarCloseUp(0);
        ASSERT_EQ(AForm.ActiveBoekjaar(), AForm.ActiveVME()->Boekjaar(0));
        AForm.Afrekening1Click();
        auto* screen = AForm.findChild<TFormAfrekening*>();
        ASSERT_NE(screen, nullptr);
        Messages.Clear();
        Messages.Answer(mrYes);
        QTest::mouseClick(screen->spdBtnAlleAfrekeningen, Qt::LeftButton);
        ASSERT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
        ASSERT_TRUE(AfrekeningenAangemaakt(AForm.Eigenaars()));
    }

    QString NextOverview() const {
        return FindWorkbook(Demo.Database + QStringLiteral("/VME Residentie Zonneweg/20260101-20261231"),
                            QStringLiteral("DB_BetalingsOverzicht*.xlsx"));
    }
    QString ClosedOverview() const {
        return FindWorkbook(Demo.Database + QStringLiteral("/VME Residentie Zonneweg/20250101-20251231"),
                            QStringLiteral("DB_BetalingsOverzicht*.xlsx"));
    }

    QTemporaryDir Temp;
    TDemoInstallation Demo;
    TScriptedMessageService Messages;
    QString BookedOwner;
    QString BookedText = QStringLiteral("12,34");
    QString BookedMededeling = QStringLiteral("Late boeking");
};

} // namespace

// A booking made after the settlements and not yet saved: the definitive closing judges the
// books as the user has them (its own save carries the booking into the next year), so it
// neither refuses until "Save All" nor closes without the booking. "No" on its question
// leaves every register and file as it was.
TEST_F(OrdinaryYear, TheDefinitiveClosingTakesALateUnsavedBookingAlong) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    auto form = std::make_unique<TFormMain>(std::make_unique<TProgramServices>(Demo.Bin));
    ShowMainWindow(*form);
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    const int vmeID = form->ActiveVME()->ID();
    for (int i = 0; i < form->Eigenaars().Count() && BookedOwner.isEmpty(); ++i) {
        if (!form->Eigenaars().Eigenaar(i)->IsExEigenaar()) BookedOwner = form->Eigenaars().Eigenaar(i)->ID();
    }
    ASSERT_FALSE(BookedOwner.isEmpty());
    AnswerDialogs(*form);
    CloseProvisionallyAndSettle(*form);
    if (HasFatalFailure()) return;
    form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
    ASSERT_TRUE(form->SaveOptions().IsEmpty());
    const Currency settled = SaldoBijAfsluiting(*form->Eigenaars().Owner(BookedOwner));

    // The late booking, typed into the miscellaneous booking and not saved.
    Messages.Clear();
    form->MenuAction(QStringLiteral("mnu_DVClick"))->trigger();
    ASSERT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    const TEigenaar* owner = form->Eigenaars().Owner(BookedOwner);
    ASSERT_EQ(LinesWith(owner->BetalingsOverzicht(), BookedMededeling), 1);
    const Currency closing = settled + Currency::FromCents(1234);
    ASSERT_EQ(SaldoBijAfsluiting(*owner), closing);
    ASSERT_FALSE(form->SaveOptions().IsEmpty());
    const QByteArray nextBefore = FileBytes(NextOverview());
    const QByteArray closedBefore = FileBytes(ClosedOverview());

    // "No" on the question: nothing changes, the booking still waits for its save.
    QAction* definitive = form->MenuAction(QStringLiteral("mnu_DefinitieveAfsluitingClick"));
    form->MainMenuClick();
    ASSERT_TRUE(definitive->isEnabled());
    Messages.Clear();
    Messages.Answer(mrNo);
    definitive->trigger();
    ASSERT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
    ASSERT_EQ(Messages.Requests().size(), 1);
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Boekjaar 2025-2025 definitief aflsuiten?"));
    EXPECT_FALSE(form->ActiveBoekjaar()->DefinitieveAfsluiting());
    EXPECT_FALSE(form->SaveOptions().IsEmpty());
    EXPECT_EQ(LinesWith(form->Eigenaars().Owner(BookedOwner)->BetalingsOverzicht(), BookedMededeling), 1);
    EXPECT_EQ(FileBytes(NextOverview()), nextBefore);
    EXPECT_EQ(FileBytes(ClosedOverview()), closedBefore);

    // "Yes": the year closes with the booking saved and carried.
    Messages.Clear();
    Messages.Answer(mrYes);
    form->MainMenuClick();
    definitive->trigger();
    EXPECT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
    ASSERT_TRUE(form->ActiveVME()->Boekjaar(0)->DefinitieveAfsluiting());
    EXPECT_TRUE(form->SaveOptions().IsEmpty());

    // Closed and opened again: the next year opens the owner with the booking in his
    // balance, in the register and in the workbook as openpyxl reads it; the closed year
    // holds the booking once.
    form->CloseVME1Click();
    form->OpenVME(vmeID);
    ASSERT_NE(form->ActiveVME(), nullptr);
    EXPECT_TRUE(form->ActiveVME()->Boekjaar(0)->DefinitieveAfsluiting());
    const TEigenaar* next = form->Eigenaars().Owner(BookedOwner);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->OverdrachtVorigBoekjaar(), nullptr);
    EXPECT_EQ(next->OverdrachtVorigBoekjaar()->Bedrag(), closing);
    QJsonArray rows;
    for (const QJsonValue table : PeerTables(NextOverview(), DefaultDataWorkbookPassword())) {
        if (table[QStringLiteral("sheet")].toString() == BookedOwner)
            rows = table[QStringLiteral("rows")].toArray();
    }
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].toArray()[0].toString(), QStringLiteral("DVO"));
    EXPECT_EQ(Eur(QByteArray::number(rows[0].toArray()[2].toDouble(), 'f', 4).constData()), closing);
    const QString closedTables =
        QString::fromUtf8(PeerTablesJson(ClosedOverview(), DefaultDataWorkbookPassword()));
    EXPECT_EQ(closedTables.count(BookedMededeling), 1);
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

namespace {
// Every booking of a sale's split, of every owner.
// The lines that book sale ALotNr's split (every sale's with 0).
QList<const TBetalingsInfo*> SaleSplits(const TFormMain& AForm, int ALotNr = 0) {
    QList<const TBetalingsInfo*> lines;
    for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
        for (const auto& line : AForm.Eigenaars().Eigenaar(i)->BetalingsOverzicht()) {
            if (line->TypeVerrichting() == tVerdelingVerkoop &&
                (ALotNr == 0 || line->Referentie() == QStringLiteral("Lot Nr: %1").arg(ALotNr)))
                lines << line.get();
        }
    }
    return lines;
}
} // namespace

// The seller's final settlement books his sale's split before it writes its documents. When
// the documents cannot be written the split stays booked (it is what the sale's lines say),
// and the run made again once the folder is back keeps that pair: the sale is booked once,
// in the registers and in the workbook after a save and a reopen.
TEST_F(OrdinaryYear, AFinalSettlementRunAgainAfterAFailedDocumentBooksTheSaleOnce) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    auto form = std::make_unique<TFormMain>(std::make_unique<TProgramServices>(Demo.Bin));
    ShowMainWindow(*form);
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    const int vmeID = form->ActiveVME()->ID();
    QString seller;
    for (int i = 0; i < form->Eigenaars().Count(); ++i) {
        if (form->Eigenaars().Eigenaar(i)->IsExEigenaar()) seller = form->Eigenaars().Eigenaar(i)->ID();
    }
    ASSERT_FALSE(seller.isEmpty()) << "the demo has a former owner";
    // The demo books its sales' splits with the sales; taken off, each sale's split waits
    // for its final settlement.
    ASSERT_FALSE(SaleSplits(*form).isEmpty()) << "the demo's sales are split";
    for (const TVerkoopData* sale : BuildVerkoopList(form->Kavels()))
        for (int i = 0; i < form->Eigenaars().Count(); ++i)
            RemoveVerdelingVerkoop(*form->Eigenaars().Eigenaar(i), sale->LotNr());
    ASSERT_TRUE(SaleSplits(*form).isEmpty());
    // The run books every sale's split of the year; this sale's pair is the one followed.
    const int lotNr = form->FindVerkoopLotNr(*form->Eigenaars().Owner(seller));
    ASSERT_GT(lotNr, 0);

    // The settlements' folder taken away: a file stands in its place.
    const QString year = Demo.Database + QStringLiteral("/VME Residentie Zonneweg/20250101-20251231");
    const QString folder = year + QStringLiteral("/Afrekeningen");
    if (QFileInfo::exists(folder)) {
        ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".weg")));
    }
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    form->Afrekening1Click();
    auto* screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    const int row = RowOfOwner(*screen->StringGrid, seller);
    ASSERT_GT(row, 0);
    screen->StringGrid->SetRow(row);
    Messages.Clear();
    Messages.Answer(mrYes);
    Messages.Answer(mrYes);
    QTest::mouseClick(screen->spdbtnIndividueleAfrekening, Qt::LeftButton);
    ASSERT_EQ(ErrorTexts(Messages).size(), 1) << ErrorTexts(Messages).join('\n').toStdString();
    EXPECT_TRUE(ErrorTexts(Messages)[0].contains(folder)) << ErrorTexts(Messages)[0].toStdString();
    const QList<const TBetalingsInfo*> failed = SaleSplits(*form, lotNr);
    ASSERT_EQ(failed.size(), 2) << "the split: the seller's line and the buyer's";
    EXPECT_EQ(failed[0]->Bedrag() + failed[1]->Bedrag(), Currency());
    EXPECT_EQ(failed[0]->DocNr(), failed[1]->DocNr());
    const Currency split = std::max(failed[0]->Bedrag(), failed[1]->Bedrag());
    const int docNr = failed[0]->DocNr();

    // The folder back, the run made again: its documents come and the pair stays as it was.
    ASSERT_TRUE(QFile::remove(folder));
    if (QFileInfo::exists(folder + QStringLiteral(".weg"))) {
        ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".weg"), folder));
    }
    screen->StringGrid->SetRow(row);
    Messages.Clear();
    Messages.Answer(mrYes);
    // The failed run put the books back as they were and left them to be saved, which the
    // run asks first.
    Messages.Answer(mrOk);
    Messages.Answer(mrYes);
    QTest::mouseClick(screen->spdbtnIndividueleAfrekening, Qt::LeftButton);
    EXPECT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
    bool askedToSave = false;
    for (const TMessageRequest& r : Messages.Requests())
        askedToSave = askedToSave || r.Text.contains(QStringLiteral("eerst opgeslagen"));
    EXPECT_TRUE(askedToSave);
    EXPECT_TRUE(screen->StringGrid->Cells(acInfo, row).startsWith(QStringLiteral("Eindafrekening")))
        << screen->StringGrid->Cells(acInfo, row).toStdString();
    const QList<const TBetalingsInfo*> again = SaleSplits(*form, lotNr);
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(std::max(again[0]->Bedrag(), again[1]->Bedrag()), split);
    EXPECT_EQ(again[0]->DocNr(), docNr);
    EXPECT_EQ(again[1]->DocNr(), docNr);

    // Saved, closed and opened again: one pair, in the registers and the workbook.
    form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
    EXPECT_TRUE(form->SaveOptions().IsEmpty());
    form->CloseVME1Click();
    form->OpenVME(vmeID);
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    const QList<const TBetalingsInfo*> reopened = SaleSplits(*form, lotNr);
    ASSERT_EQ(reopened.size(), 2);
    EXPECT_EQ(reopened[0]->Bedrag() + reopened[1]->Bedrag(), Currency());
    EXPECT_EQ(std::max(reopened[0]->Bedrag(), reopened[1]->Bedrag()), split);
    const QString tables = QString::fromUtf8(PeerTablesJson(ClosedOverview(), DefaultDataWorkbookPassword()));
    EXPECT_EQ(tables.count(QStringLiteral("\"Lot Nr: %1\"").arg(lotNr)), 2);
    EXPECT_EQ(tables.count(QStringLiteral("Verdeling nav verkoop kavel")), SaleSplits(*form).size());
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// A spreadsheet that crashed leaves its lock file beside the workbook it held. Naming this
// computer and a profile no running spreadsheet works in, it would refuse the association
// for good: the user is asked to lift it. "Nee" refuses as before and leaves the lock and the
// workbook; "Ja" lifts it and opens, and the program's own lock goes at close. A lock whose
// profile a running spreadsheet works in is still refused without a question.
TEST_F(OrdinaryYear, ALockLeftByACrashedSpreadsheetIsLiftedWhenTheUserSaysSo) {
    if (RunningOfficeProfiles().contains(QString()))
        GTEST_SKIP() << "an office on its default profile runs here: it could hold any lock";
    const QString mainData = Demo.Database + QStringLiteral("/VME Residentie Zonneweg/20250101-20251231/"
                                                            "DB_MainData_2025010120251231.xlsx");
    const QString lock = OfficeLockFilePath(mainData);
    const QString profile = Temp.path() + QStringLiteral("/office-profile");
    const QByteArray line =
        FormatOfficeLock({QStringLiteral("Jan Peeters"), QStringLiteral("jan"), QSysInfo::machineHostName(),
                          QStringLiteral("16.12.2026 10:00"), QUrl::fromLocalFile(profile).toString()});
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(line);
    }
    const QByteArray workbook = FileBytes(mainData);
    const QString question =
        QStringLiteral("Werkboek \"DB_MainData_2025010120251231.xlsx\" is vergrendeld door een programma dat "
                       "niet meer draait");
    const auto questions = [&] {
        int count = 0;
        for (const TMessageRequest& r : Messages.Requests())
            count += r.Title == question ? 1 : 0;
        return count;
    };

    // A spreadsheet that works in the lock's profile still runs: refused, nothing asked.
    const QString office = QStringLiteral("/usr/lib/libreoffice/program/soffice.bin");
    if (QFileInfo::exists(office)) {
        TPeer running(QStringLiteral("LibreOffice"), office,
                      {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                       QStringLiteral("--headless"), QStringLiteral("--norestore")});
        ASSERT_TRUE(running.Start()) << running.Result().Failure;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return RunningOfficeProfiles().contains(QDir::cleanPath(profile)); }, 20000));
        Messages.Clear();
        {
            TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
            ShowMainWindow(form);
            EXPECT_EQ(form.ActiveBoekjaar(), nullptr);
            EXPECT_EQ(questions(), 0);
            EXPECT_FALSE(ErrorTexts(Messages).isEmpty());
            form.close();
        }
        running.Stop();
        EXPECT_EQ(FileBytes(lock), line);
    }

    // "Nee": refused as before, the lock and the workbook as they were.
    Messages.Clear();
    Messages.Answer(mrNo);
    {
        TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
        ShowMainWindow(form);
        EXPECT_EQ(questions(), 1);
        EXPECT_EQ(form.ActiveBoekjaar(), nullptr);
        ASSERT_FALSE(ErrorTexts(Messages).isEmpty());
        EXPECT_TRUE(ErrorTexts(Messages).join('\n').contains(QFileInfo(lock).fileName()));
        form.close();
    }
    EXPECT_EQ(FileBytes(lock), line);
    EXPECT_EQ(FileBytes(mainData), workbook);

    // "Ja": the association opens; saved and closed, its own lock goes with it, and the next
    // start asks nothing.
    Messages.Clear();
    Messages.Answer(mrYes);
    {
        auto form = std::make_unique<TFormMain>(std::make_unique<TProgramServices>(Demo.Bin));
        ShowMainWindow(*form);
        EXPECT_EQ(questions(), 1);
        EXPECT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
        ASSERT_NE(form->ActiveBoekjaar(), nullptr);
        EXPECT_NE(FileBytes(lock), line) << "the program holds the workbook now";
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
    }
    EXPECT_FALSE(QFileInfo::exists(lock));
    Messages.Clear();
    {
        TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
        ShowMainWindow(form);
        EXPECT_NE(form.ActiveBoekjaar(), nullptr);
        EXPECT_EQ(questions(), 0);
        EXPECT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
        Messages.Answer(mrNo);
        form.close();
    }
}
