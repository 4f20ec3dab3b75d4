// A settlement is written at once: its documents and its record (for a final settlement
// also the sale's mark) reach the disk together, through the real main window on the demo,
// whatever the user answers at the exit and wherever a crash ends the program. After a
// restart every settlement made states in its PDF what its record asks.
#include "FileDigest.h"
#include "Form_Afrekening.h"
#include "Form_KostScreens.h"
#include "Form_SendMail.h"
#include "Form_VerkoopHistoriek.h"
#include "HeldFile.h"
#include "LocalSmtpServer.h"
#include "ModalWindow.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "ServicesTrustingTestCA.h"
#include "SettlementSheets.h"
#include "UnitConstants.h"
#include "Unit_Afrekening.h"
#include "Unit_AfrekeningCijfers.h"
#include "Unit_AfrekeningMailing.h"
#include "Unit_Config.h"
#include "Unit_Eigenaars.h"
#include "Unit_GrootBoek.h"
#include "Unit_Kavels.h"
#include "Unit_StepBoundary.h"
#include "Unit_StringGrid.h"
#include "Unit_WordApplication.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <optional>

namespace {

const char* cSettlementChild = "SettlementWriteChild.DISABLED_RunsTheRoadOfItsEnvironment";

// Every road that makes a settlement, as the user starts it.
enum class TSettlementRoad { OverviewAll, CostScreenOne, CostScreenAll, FinalSettlement };
// How the session ends after the command: the exit answered "Nee" or "Ja" with something
// else pending, a change pending before the command whose save the user refuses or allows,
// the program killed right after the command, killed in the command's own save, or killed
// once its records were saved and its first document went into place, the others not yet.
enum class TSettlementEnding {
    ExitNee,
    ExitJa,
    PendingRefused,
    PendingSaved,
    Killed,
    KilledInItsSave,
    KilledBetweenTheMoves
};

struct TSettlementCase {
    TSettlementRoad Road;
    TSettlementEnding Ending;
};

const char* SettlementRoadName(TSettlementRoad ARoad) {
    switch (ARoad) {
    case TSettlementRoad::OverviewAll:
        return "OverzichtAlle";
    case TSettlementRoad::CostScreenOne:
        return "KostschermEen";
    case TSettlementRoad::CostScreenAll:
        return "KostschermAlle";
    case TSettlementRoad::FinalSettlement:
        return "Eindafrekening";
    }
    return "?";
}
const char* SettlementEndingName(TSettlementEnding AEnding) {
    switch (AEnding) {
    case TSettlementEnding::ExitNee:
        return "ExitNee";
    case TSettlementEnding::ExitJa:
        return "ExitJa";
    case TSettlementEnding::PendingRefused:
        return "OpenWijzigingGeweigerd";
    case TSettlementEnding::PendingSaved:
        return "OpenWijzigingBewaard";
    case TSettlementEnding::Killed:
        return "GedoodNaDeOpdracht";
    case TSettlementEnding::KilledInItsSave:
        return "GedoodInZijnBewaring";
    case TSettlementEnding::KilledBetweenTheMoves:
        return "GedoodTussenDeDocumenten";
    }
    return "?";
}
void PrintTo(const TSettlementCase& ACase, std::ostream* AOut) {
    *AOut << SettlementRoadName(ACase.Road) << '/' << SettlementEndingName(ACase.Ending);
}

// The amount a settlement's PDF asks, in cents (negative: the owner gets it back): the
// last figure of the summary line under the heading "Te betalen" or "Tegoed".
std::optional<int64_t> AfrekeningPdfDue(const QString& AText) {
    const QStringList lines = AText.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const bool credit = lines[i].contains(QStringLiteral("Tegoed"));
        if (!credit && !lines[i].contains(QStringLiteral("Te betalen"))) continue;
        for (int j = i + 1; j < lines.size() && j <= i + 4; ++j) {
            const std::vector<int64_t> amounts = AmountsIn(lines[j]);
            if (amounts.size() >= 4) return credit ? -amounts.back() : amounts.back();
        }
    }
    return std::nullopt;
}

// The PDF a settlement record names, where its road puts it: the year's settlements folder,
// or a final settlement's sale folder below the year folder; empty when there is none.
QString AfrekeningPdfOf(const QString& AYearFolder, const QString& ASettlements, const TAfrekening& ARecord,
                        TSettlementRoad ARoad) {
    if (ARoad != TSettlementRoad::FinalSettlement) {
        const QString pdf = ASettlements + u'/' + ARecord.PDFFile();
        return QFileInfo::exists(pdf) ? pdf : QString();
    }
    QDirIterator it(AYearFolder, {ARecord.PDFFile()}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// The owners a road makes a settlement for on the demo.
QStringList SettlementOwnersOf(TFormMain& AForm, TSettlementRoad ARoad) {
    QStringList ids;
    for (int i = 0; i < AForm.Eigenaars().Count(); ++i) {
        const TEigenaar& owner = *AForm.Eigenaars().Eigenaar(i);
        const bool former = owner.IsExEigenaar();
        if (ARoad == TSettlementRoad::FinalSettlement ? former : !former) ids << owner.ID();
    }
    if (ARoad == TSettlementRoad::CostScreenOne || ARoad == TSettlementRoad::FinalSettlement)
        ids = ids.mid(0, 1);
    return ids;
}

int SettlementRowOf(const TStringGrid& AGrid, const QString& AID) {
    for (int row = 1; row < AGrid.RowCount(); ++row)
        if (AGrid.Cells(0, row).trimmed() == AID || AGrid.Cells(acID, row).trimmed() == AID) return row;
    return -1;
}

// The road started as the user starts it, its question answered "Ja" and, when changes are
// pending, the save first answered APendingAnswer; the closing box left to its default.
void RunSettlementRoad(TFormMain& AForm, TScriptedMessageService& AMessages, TSettlementRoad ARoad,
                       int APendingAnswer) {
    const QStringList owners = SettlementOwnersOf(AForm, ARoad);
    AMessages.Answer(mrYes);
    if (APendingAnswer != 0) AMessages.Answer(APendingAnswer);
    switch (ARoad) {
    case TSettlementRoad::OverviewAll: {
        AForm.Afrekening1Click();
        auto* screen = AForm.findChild<TFormAfrekening*>();
        ASSERT_NE(screen, nullptr);
        QTest::mouseClick(screen->spdBtnAlleAfrekeningen, Qt::LeftButton);
        break;
    }
    case TSettlementRoad::CostScreenOne:
    case TSettlementRoad::CostScreenAll: {
        AForm.IndividueleKostenrekening1Click();
        auto* screen = qobject_cast<TFormIndividueleKostenRekening*>(AForm.CurrentForm());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isVisible(); }, 5000));
        if (ARoad == TSettlementRoad::CostScreenAll) {
            QTest::mouseClick(screen->spdBtnAlleAfrekeningen, Qt::LeftButton);
            break;
        }
        const int row = SettlementRowOf(*screen->StringGrid, owners[0]);
        ASSERT_GT(row, 0);
        screen->StringGrid->SetRow(row);
        screen->SelectRow(row);
        QTest::mouseClick(screen->spdbtnIndividueleAfrekening, Qt::LeftButton);
        break;
    }
    case TSettlementRoad::FinalSettlement: {
        AForm.HistoriekVerkoop1Click();
        auto* history = qobject_cast<TFormVerkoopHistoriek*>(AForm.CurrentForm());
        ASSERT_NE(history, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return history->isVisible(); }, 5000));
        const int lotNr = AForm.FindVerkoopLotNr(*AForm.Eigenaars().Owner(owners[0]));
        ASSERT_GT(lotNr, 0);
        history->SelectLotNr(lotNr);
        QTest::mouseClick(history->btnEindafrekening, Qt::LeftButton);
        break;
    }
    }
}

// A payment booked on the owner and not yet saved, as an assignment leaves it.
void BookUnsavedPayment(TFormMain& AForm, const QString& AOwnerID) {
    TEigenaar& owner = *AForm.Eigenaars().Owner(AOwnerID);
    auto line = std::make_unique<TBetalingsInfo>();
    line->SetDatum(AForm.ActiveBoekjaar()->OVRDate() + 40);
    line->SetOmschrijving(QStringLiteral("Storting"));
    line->SetBedrag(Currency::FromCents(25000));
    line->SetTypeVerrichting(tManueel);
    owner.BetalingsOverzicht().Add(std::move(line));
    AForm.SetSaveOptions({soBetalingsOverzicht});
}

// The child's hook: killed in the settlement's own save, once its first workbook's copy is
// staged beside it.
void KillInTheSettlementSave(TStepBoundary ABoundary) {
    if (ABoundary == TStepBoundary::SaveStaged) std::raise(SIGKILL);
}
// Or once the first of its documents went into place.
void KillBetweenTheMoves(TStepBoundary ABoundary) {
    if (ABoundary == TStepBoundary::DocumentPlaced) std::raise(SIGKILL);
}

class AfrekeningWrites : public ProgramOnDemo, public testing::WithParamInterface<TSettlementCase> {
protected:
    // The child runs the road and is killed right after it, or in its save.
    bool RunChild(TSettlementRoad ARoad, TSettlementEnding AEnding) {
        QProcessEnvironment env = ChildTestEnvironment();
        env.insert(QStringLiteral("MERVALO_SETTLEMENT_ROAD"), QString::number(int(ARoad)));
        if (AEnding == TSettlementEnding::KilledInItsSave)
            env.insert(QStringLiteral("MERVALO_SETTLEMENT_IN_SAVE"), QStringLiteral("1"));
        if (AEnding == TSettlementEnding::KilledBetweenTheMoves)
            env.insert(QStringLiteral("MERVALO_SETTLEMENT_BETWEEN_MOVES"), QStringLiteral("1"));
        const TProcessResult child =
            RunProgram(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=") + QLatin1String(cSettlementChild),
                        QStringLiteral("--gtest_also_run_disabled_tests")},
                       {.TimeoutMs = 300000, .Environment = env, .MergeChannels = true});
        // Killed: no exit code, and not for running out of time.
        const bool killed = child.ExitCode == -1 && !child.Err.contains("timed out");
        EXPECT_TRUE(killed) << child.Out.toStdString() << child.Err.toStdString();
        return killed;
    }
    QString Settlements() const {
        return QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen");
    }
};

} // namespace

// The child: the real main window on the installation its environment names, the road run
// as the user runs it, then killed as a crash would end it.
TEST(SettlementWriteChild, DISABLED_RunsTheRoadOfItsEnvironment) {
    if (qEnvironmentVariableIsSet("MERVALO_SETTLEMENT_IN_SAVE")) SetStepBoundaryHook(KillInTheSettlementSave);
    if (qEnvironmentVariableIsSet("MERVALO_SETTLEMENT_BETWEEN_MOVES"))
        SetStepBoundaryHook(KillBetweenTheMoves);
    TScriptedMessageService messages;
    TFormMain form(std::make_unique<TProgramServices>(qEnvironmentVariable("MERVALO_BIN_DIR")));
    form.FormCreate();
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    RunSettlementRoad(form, messages,
                      TSettlementRoad(qEnvironmentVariableIntValue("MERVALO_SETTLEMENT_ROAD")), 0);
    std::raise(SIGKILL);
}

TEST_P(AfrekeningWrites, LeaveEveryRecordWithThePdfAtItsName) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    const TSettlementCase c = GetParam();
    MakeDemo();
    // The settlements made once and saved, as an agent has them before he makes them again.
    QMap<QString, int> made;
    QMap<QString, QByteArray> pdfBefore;
    QStringList owners;
    {
        std::unique_ptr<TFormMain> form = Start();
        owners = SettlementOwnersOf(*form, c.Road);
        ASSERT_FALSE(owners.isEmpty());
        Messages.Clear();
        RunSettlementRoad(*form, Messages, c.Road, 0);
        for (const QString& id : owners) {
            const TAfrekening& record = form->Eigenaars().Owner(id)->Afrekening();
            ASSERT_GT(record.VolgNr(), 0) << id.toStdString() << '\n' << Texts().join('\n').toStdString();
            made[id] = record.VolgNr();
            const QString pdf =
                AfrekeningPdfOf(QFileInfo(MainData).absolutePath(), Settlements(), record, c.Road);
            ASSERT_FALSE(pdf.isEmpty()) << record.PDFFile().toStdString();
            pdfBefore[id] = FileDigest(pdf);
        }
        Messages.Clear();
        Messages.Answer(mrNo);
        ASSERT_TRUE(form->close());
    }

    // The settlements made again, and the session ended.
    bool remade = true;
    const bool killed = c.Ending == TSettlementEnding::Killed ||
                        c.Ending == TSettlementEnding::KilledInItsSave ||
                        c.Ending == TSettlementEnding::KilledBetweenTheMoves;
    if (killed) {
        ASSERT_TRUE(RunChild(c.Road, c.Ending));
        remade = c.Ending != TSettlementEnding::KilledInItsSave;
    } else {
        std::unique_ptr<TFormMain> form = Start();
        Messages.Clear();
        const bool pending =
            c.Ending == TSettlementEnding::PendingRefused || c.Ending == TSettlementEnding::PendingSaved;
        if (pending) BookUnsavedPayment(*form, owners[0]);
        RunSettlementRoad(*form, Messages, c.Road,
                          pending ? (c.Ending == TSettlementEnding::PendingSaved ? mrOk : mrCancel) : 0);
        const QStringList texts = Texts();
        for (const TMessageRequest& r : Messages.Requests())
            EXPECT_NE(r.Kind, mtError) << r.Text.toStdString();
        EXPECT_EQ(texts.filter(QStringLiteral("Wijzigingen eerst opslaan")).size(), pending ? 1 : 0)
            << texts.join('\n').toStdString();
        if (c.Ending == TSettlementEnding::PendingRefused) {
            remade = false;
            EXPECT_TRUE(form->SaveOptions().Contains(soBetalingsOverzicht))
                << "the refused save keeps the change";
        } else {
            // The closing box says it went well, with the information sign.
            ASSERT_FALSE(Messages.Requests().isEmpty());
            EXPECT_EQ(Messages.Requests().back().Kind, mtInformation) << texts.join('\n').toStdString();
            EXPECT_TRUE(form->SaveOptions().IsEmpty()) << "the settlement left nothing to save";
        }
        // Something else waits for a save, so that the exit asks.
        form->SetSaveOptions({soEigenaars});
        Messages.Clear();
        Messages.Answer(c.Ending == TSettlementEnding::ExitJa ? mrYes : mrNo);
        form->MenuAction(QStringLiteral("Exit1Click"))->trigger();
        QTest::qWait(50);
        ASSERT_FALSE(form->isVisible());
    }

    // After the restart, every record of the road and the PDF at its name say the same
    // amount, and the settlement is the new one exactly when the command went through.
    std::unique_ptr<TFormMain> form = Start();
    // Nothing of the run waits hidden beside the documents: no staged pair, no record.
    {
        QDirIterator hidden(QFileInfo(MainData).absolutePath(), QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
        while (hidden.hasNext()) {
            const QString name = QFileInfo(hidden.next()).fileName();
            // The open workbooks' locks are the running program's own.
            if (name.startsWith(QStringLiteral(".~lock."))) continue;
            EXPECT_FALSE(name.startsWith(QStringLiteral(".~")) ||
                         name == QLatin1String(".Mervalo-documenten.txt"))
                << name.toStdString();
        }
    }
    for (const QString& id : owners) {
        SCOPED_TRACE(id.toStdString());
        const TEigenaar& owner = *form->Eigenaars().Owner(id);
        const TAfrekening& record = owner.Afrekening();
        EXPECT_EQ(record.VolgNr(), made[id] + (remade ? 1 : 0));
        if (remade) {
            EXPECT_EQ(record.MailNr(), 0) << "a new settlement has not gone out";
        }
        // A final settlement stands in the sale's folder; every record names its file.
        const QString pdf =
            AfrekeningPdfOf(QFileInfo(MainData).absolutePath(), Settlements(), record, c.Road);
        ASSERT_FALSE(pdf.isEmpty()) << record.PDFFile().toStdString();
        if (!remade) {
            EXPECT_EQ(FileDigest(pdf), pdfBefore[id]) << "the PDF at the record's name is the one it names";
        }
        if (c.Road == TSettlementRoad::FinalSettlement) {
            // The sale's mark says a final settlement was made.
            const int lotNr = form->FindVerkoopLotNr(owner);
            for (int i = 0; i < form->Kavels().Count(); ++i)
                for (const auto& sale : form->Kavels().KavelIndex(i)->VerkoopList())
                    if (sale->LotNr() == lotNr) {
                        EXPECT_TRUE(sale->Eindafrekening());
                    }
        }
        const QString text = PdfLayoutText(pdf);
        const std::optional<int64_t> due = AfrekeningPdfDue(text);
        ASSERT_TRUE(due.has_value()) << text.toStdString();
        EXPECT_EQ(*due, AfrekeningDue(record.Opvraging(), record.Kost(), record.Bijdrage()).Units() / 100)
            << text.toStdString();
    }
    // The record as an independent reader sees it on disk.
    for (const QString& id : owners) {
        bool seen = false;
        for (const QJsonObject& row : SavedRowsWith(MainData, id)) {
            if (!row.contains(QStringLiteral("PDFFile"))) continue;
            seen = true;
            EXPECT_EQ(row[QStringLiteral("VolgNr")].toVariant().toInt(),
                      form->Eigenaars().Owner(id)->Afrekening().VolgNr())
                << id.toStdString();
        }
        EXPECT_TRUE(seen) << id.toStdString();
    }
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

std::vector<TSettlementCase> SettlementCases() {
    std::vector<TSettlementCase> cases;
    for (TSettlementRoad road : {TSettlementRoad::OverviewAll, TSettlementRoad::CostScreenOne,
                                 TSettlementRoad::CostScreenAll, TSettlementRoad::FinalSettlement})
        for (TSettlementEnding ending :
             {TSettlementEnding::ExitNee, TSettlementEnding::ExitJa, TSettlementEnding::PendingRefused,
              TSettlementEnding::PendingSaved, TSettlementEnding::Killed, TSettlementEnding::KilledInItsSave,
              TSettlementEnding::KilledBetweenTheMoves})
            cases.push_back({road, ending});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryRoadAndEnding, AfrekeningWrites, testing::ValuesIn(SettlementCases()),
                         [](const testing::TestParamInfo<TSettlementCase>& AInfo) {
                             return std::string(SettlementRoadName(AInfo.param.Road)) + '_' +
                                    SettlementEndingName(AInfo.param.Ending);
                         });

namespace {
// What a settlement mail asks, in cents (negative: the owner gets it back), from its text;
// the mail writes an amount without its trailing zeros ("249,9").
std::optional<int64_t> MailedDue(const QString& AText) {
    if (AText.contains(QStringLiteral("u hoeft niets te betalen"))) return 0;
    static const QRegularExpression Owed(QStringLiteral("u nog € ([\\d.]+)(?:,(\\d+))? verschuldigd")),
        Credit(QStringLiteral("u € ([\\d.]+)(?:,(\\d+))? tegoed hebt"));
    const auto cents = [](const QRegularExpressionMatch& AMatch) {
        return QString(AMatch.captured(1)).remove(QLatin1Char('.')).toLongLong() * 100 +
               (AMatch.captured(2) + QStringLiteral("00")).left(2).toLongLong();
    };
    if (const QRegularExpressionMatch m = Owed.match(AText); m.hasMatch()) return cents(m);
    if (const QRegularExpressionMatch m = Credit.match(AText); m.hasMatch()) return -cents(m);
    return std::nullopt;
}
} // namespace

// Settlements mailed, made again and the exit answered "Nee": after the restart "Only Not
// Sent" mails exactly the owners whose settlement was made again, each once, and every mail
// asks the amount its attached settlement states.
TEST_F(ProgramOnDemo, AfterARemakeAndNeeOnlyNotSentMailsTheRemadeOnesWithTheirOwnAmounts) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    TLocalSmtpServer smtp;
    const QString sender = QStringLiteral("info@lambrechts.example"),
                  password = QStringLiteral("Geheim-2026");
    const QString problem = smtp.Start(sender, password);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    MakeDemo();
    const auto start = [&] {
        std::unique_ptr<TFormMain> form =
            Start(std::make_unique<TServicesTrustingTestCA>(Bin, smtp.CAFile()));
        TConfig& config = *form->Config();
        config.SetMail_SMTPServer(QStringLiteral("localhost"));
        config.SetMail_SMTPPort(smtp.ImplicitPort);
        config.SetMail_UseTLS(true);
        config.SetMail_SenderMailAddress(sender);
        config.SetMail_SenderMailPWD(password);
        return form;
    };
    const auto mailNotSent = [&](TFormAfrekening& AScreen) {
        Messages.Clear();
        Messages.Answer(mrYes);
        EXPECT_TRUE(AScreen.cbOnlyNotSent->isChecked());
        AnswerModal<TFormSendMail>([&] { AScreen.spdbtnMail->click(); },
                                   [](TFormSendMail* ADialog) { ADialog->spdbtnSendAll->click(); });
    };
    QStringList byMail;
    {
        std::unique_ptr<TFormMain> form = start();
        TFormAfrekening* screen = MakeAllSettlements(*form, Messages);
        ASSERT_NE(screen, nullptr);
        Messages.Clear();
        Messages.Answer(mrYes);
        screen->spdbtnGlobalReport->click();
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            const TEigenaar& owner = *form->Eigenaars().Eigenaar(i);
            if (!owner.IsExEigenaar() && WantsMail(owner)) byMail << owner.ID();
        }
        ASSERT_FALSE(byMail.isEmpty());
        mailNotSent(*screen);
        ASSERT_EQ(smtp.Received().size(), byMail.size()) << Texts().join('\n').toStdString();
        // Made again, and the session ended with "Nee".
        Messages.Clear();
        Messages.Answer(mrYes);
        screen->spdBtnAlleAfrekeningen->click();
        form->SetSaveOptions({soEigenaars});
        Messages.Clear();
        Messages.Answer(mrNo);
        form->MenuAction(QStringLiteral("Exit1Click"))->trigger();
        QTest::qWait(50);
        ASSERT_FALSE(form->isVisible());
    }
    std::unique_ptr<TFormMain> form = start();
    form->Afrekening1Click();
    auto* screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    const int before = int(smtp.Received().size());
    mailNotSent(*screen);
    const QStringList received = smtp.Received();
    QStringList mailed;
    QMap<QString, QString> pdfOfHash;
    QDirIterator it(QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen"),
                    {QStringLiteral("*.pdf")}, QDir::Files);
    while (it.hasNext()) {
        const QString pdf = it.next();
        pdfOfHash.insert(QString::fromLatin1(FileDigest(pdf)), pdf);
    }
    for (int m = before; m < received.size(); ++m) {
        const QJsonObject mail = smtp.Read(received[m]);
        for (int i = 0; i < form->Eigenaars().Count(); ++i)
            if (form->Eigenaars().Eigenaar(i)->MailAddress(1) == mail["to"].toString())
                mailed << form->Eigenaars().Eigenaar(i)->ID();
        const QJsonArray attachments = mail["attachments"].toArray();
        ASSERT_FALSE(attachments.isEmpty());
        const QString pdf = pdfOfHash.value(attachments[0]["sha256"].toString());
        ASSERT_FALSE(pdf.isEmpty()) << "the attachment is a settlement of the folder";
        EXPECT_EQ(MailedDue(mail["text"].toString()), AfrekeningPdfDue(PdfLayoutText(pdf)))
            << pdf.toStdString() << '\n'
            << mail["text"].toString().toStdString();
    }
    EXPECT_EQ(mailed, byMail) << "every remade settlement once, nobody else";
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// "Alle" made again while one owner's settlement is held open (a viewer keeps the PDF): the
// box says in Dutch which owner and which of his files could not be replaced, the overview
// shows at once what is on disk, and after a restart every other owner has his new
// settlement and the held one his previous, record and PDF alike.
TEST_F(ProgramOnDemo, AllWithOneSettlementHeldOpenTellsWhoAndShowsWhatIsOnDisk) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    const QString folder = QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen/");
    QMap<QString, int> before;
    QString heldID, heldPdf;
    QByteArray heldBytes;
    const auto volgNrShown = [](const TFormAfrekening& AScreen, const QString& AID) {
        const int row = SettlementRowOf(*AScreen.StringGrid, AID);
        return row > 0 ? AScreen.StringGrid->Cells(acVolgNr, row).trimmed().toInt() : -1;
    };
    {
        std::unique_ptr<TFormMain> form = Start();
        TFormAfrekening* screen = MakeAllSettlements(*form, Messages);
        ASSERT_NE(screen, nullptr);
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            const TEigenaar& owner = *form->Eigenaars().Eigenaar(i);
            if (owner.IsExEigenaar()) continue;
            before[owner.ID()] = owner.Afrekening().VolgNr();
            if (heldID.isEmpty() && before.size() == 2) heldID = owner.ID();
        }
        ASSERT_FALSE(heldID.isEmpty());
        const TEigenaar& held = *form->Eigenaars().Owner(heldID);
        heldPdf = folder + held.Afrekening().PDFFile();
        heldBytes = FileDigest(heldPdf);
        ASSERT_FALSE(heldBytes.isEmpty()) << heldPdf.toStdString();
        const auto hisFiles = [&] {
            return QDir(folder).entryList({QLatin1Char('*') + held.Titel() + QLatin1Char('*')},
                                          QDir::Files | QDir::Hidden);
        };
        const QStringList filesBefore = hisFiles();
        THeldFile hold(heldPdf);
        if (!hold.Held()) GTEST_SKIP() << "this file system cannot hold a file";

        Messages.Clear();
        Messages.Answer(mrYes);
        QTest::mouseClick(screen->spdBtnAlleAfrekeningen, Qt::LeftButton);
        ASSERT_FALSE(Messages.Requests().isEmpty());
        const TMessageRequest box = Messages.Requests().back();
        EXPECT_EQ(box.Kind, mtError);
        const QString text = box.Title + u'\n' + box.Text;
        EXPECT_TRUE(text.contains(heldID + QStringLiteral(" - ") + held.Titel())) << text.toStdString();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(heldPdf))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("kon niet worden vervangen"))) << text.toStdString();
        // In Dutch; the system's own words only after "Technische reden".
        EXPECT_FALSE(
            text.section(QStringLiteral("Technische reden"), 0, 0).contains(QStringLiteral("Cannot")))
            << text.toStdString();
        // The overview, at once, as the books now stand.
        for (const auto& [id, nr] : before.asKeyValueRange()) {
            SCOPED_TRACE(id.toStdString());
            const int now = form->Eigenaars().Owner(id)->Afrekening().VolgNr();
            EXPECT_EQ(now, id == heldID ? nr : nr + 1);
            EXPECT_EQ(volgNrShown(*screen, id), now);
        }
        EXPECT_TRUE(form->SaveOptions().IsEmpty()) << "what the run changed is saved";
        EXPECT_EQ(hisFiles(), filesBefore) << "no version of his is made or left";
        Messages.Clear();
        Messages.Answer(mrNo);
        ASSERT_TRUE(form->close());
    }
    EXPECT_EQ(FileDigest(heldPdf), heldBytes) << "his previous settlement stays at his name";
    std::unique_ptr<TFormMain> form = Start();
    for (const auto& [id, nr] : before.asKeyValueRange()) {
        SCOPED_TRACE(id.toStdString());
        const TAfrekening& record = form->Eigenaars().Owner(id)->Afrekening();
        EXPECT_EQ(record.VolgNr(), id == heldID ? nr : nr + 1);
        const QString pdf = folder + record.PDFFile();
        const std::optional<int64_t> due = AfrekeningPdfDue(PdfLayoutText(pdf));
        ASSERT_TRUE(due.has_value()) << pdf.toStdString();
        EXPECT_EQ(*due, AfrekeningDue(record.Opvraging(), record.Kost(), record.Bijdrage()).Units() / 100);
    }
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
