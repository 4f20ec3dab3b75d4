// The commands that write at once, each run in a child process on the demo while a linked edit
// waits for the central save, and ended by Exit "Nee", Exit "Ja" or SIGKILL right after the
// command. The parent then starts the program again, as the user would, and reads the
// workbooks with openpyxl after msoffcrypto: each bank line and its payment line, each paid
// call and the payment it took, agree on disk, and what is there is the state the user left.
#include "ChildRun.h"
#include "Form_Afrekening.h"
#include "Form_BankVerrichting.h"
#include "Form_ImportRekening2.h"
#include "Form_Opvraging.h"
#include "Form_RekeningOverzicht.h"
#include "Form_SendMail.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "Form_UpdateOpvraging.h"
#include "MailingSteps.h"
#include "ModalWindow.h"
#include "PeerTables.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "ServicesTrustingTestCA.h"
#include "SettlementSheets.h"
#include "TransferSteps.h"
#include "Unit_Eigenaars.h"
#include "Unit_ImportRekening.h"
#include "Unit_RekeningList.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QSet>
#include <csignal>

namespace {
const char* cChild = "ImmediateWriteChild.DISABLED_RunsTheCaseOfItsEnvironment";
const QString cOwner = QStringLiteral("E003");
// The linked line of the pending edit: on the current account a manual transaction for the
// owner (its payment line the other half), on the savings account a transfer from the
// current account (its other side the other half); and the references of the statement's lines.
const QString cManual = QStringLiteral("MAN-E003");
const QString cTransfer = QStringLiteral("Overboeking E2E");
const QString cImported = QStringLiteral("IMW-");

bool Savings(const QString& ACommand) {
    return ACommand == QLatin1String("spaar");
}

// The account overview of AType docked from its menu item.
TFormRekeningOverzicht* DockAccount(TFormMain& AForm, TTypeRekening AType) {
    AForm
        .MenuAction(AType == tSpaarRekening ? QStringLiteral("mnu_SpaarRekeningClick")
                                            : QStringLiteral("mnu_ZichtrekeningClick"))
        ->trigger();
    return qobject_cast<TFormRekeningOverzicht*>(AForm.CurrentForm());
}

bool HasLine(const TRekeningList& AAccount, TTypeRekening AType) {
    for (int i = 0; i < AAccount.Count(); ++i) {
        const TVerrichting* v = AAccount.Verrichting(i);
        if (AType == tSpaarRekening ? v->Mededeling() == cTransfer : v->Referentie() == cManual) return true;
    }
    return false;
}

TRekeningList& Account(TFormMain& AForm, TTypeRekening AType) {
    return AType == tSpaarRekening ? AForm.SpaarRekening() : AForm.ZichtRekening();
}

// The linked line entered: a manual transaction of 250,00 for the owner from the current
// account's overview, or 40,00 put on the savings account with "Financieel...".
void AddLinkedLine(TFormMain& AForm, TTypeRekening AType) {
    if (AType == tSpaarRekening) {
        EnterTransferFinancieel(AForm, 0, 1, QStringLiteral("-40,00"), cTransfer);
        EXPECT_TRUE(HasLine(AForm.SpaarRekening(), AType));
        return;
    }
    ASSERT_NE(DockAccount(AForm, AType), nullptr);
    AForm.RunDialog = [](QDialog& ADialog) {
        ADialog.show();
        auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog);
        EXPECT_NE(entry, nullptr) << ADialog.objectName().toStdString();
        if (entry) {
            entry->SetBoekDatum(EncodeDate(2025, 11, 5));
            entry->edReferentie->setText(cManual);
            entry->edBedrag->setText(QStringLiteral("250,00"));
            entry->edBedragExit();
            entry->SetID(cOwner);
            entry->edMededeling->setText(QStringLiteral("Contante storting"));
            entry->BitBtnBekrachtigenClick();
        }
        return ADialog.result();
    };
    AForm.MenuAction(QStringLiteral("mnu_BankVerrichtingClick"))->trigger();
    EXPECT_TRUE(HasLine(AForm.ZichtRekening(), AType));
}

// The linked line deleted from its account's overview, the question answered "Ja"; the
// payment line or the other side goes with it.
void DeleteLinkedLine(TFormMain& AForm, TTypeRekening AType, TScriptedMessageService& AMessages) {
    TFormRekeningOverzicht* overview = DockAccount(AForm, AType);
    ASSERT_NE(overview, nullptr);
    TStringGrid& grid = *overview->StringGrid;
    int row = -1;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (AType == tSpaarRekening ? grid.Cells(9, r) == cTransfer : grid.Cells(2, r) == cManual) row = r;
    }
    ASSERT_GT(row, 0);
    ASSERT_TRUE(grid.SetRow(row));
    AMessages.Answer(mrYes);
    overview->Popup_DeleteClick();
    EXPECT_FALSE(HasLine(Account(AForm, AType), AType));
}

// "Opvragingen": the owner's paid call taken back to open in its edit dialog.
void TakeBackCall(TFormMain& AForm) {
    AForm.MenuAction(QStringLiteral("Opvraging1Click"))->trigger();
    auto* calls = qobject_cast<TFormOpvraging*>(AForm.CurrentForm());
    ASSERT_NE(calls, nullptr);
    int row = -1;
    for (int r = 1; r < calls->StringGrid->RowCount(); ++r) {
        if (calls->StringGrid->Cells(1, r) == cOwner) row = r;
    }
    ASSERT_GT(row, 0);
    ASSERT_TRUE(calls->StringGrid->SetRow(row));
    ASSERT_TRUE(AForm.Eigenaars().Owner(cOwner)->Opvraging().Voldaan());
    calls->ExecDialog = [](TFormUpdateOpvraging& ADialog) {
        ADialog.cbVoldaan->setChecked(false);
        return int(QDialog::Accepted);
    };
    calls->Popup_EditClick();
    EXPECT_FALSE(AForm.Eigenaars().Owner(cOwner)->Opvraging().Voldaan());
}

// The import of AFile into the account, as the import window runs it.
void ImportStatement(TFormMain& AForm, TTypeRekening AType, const QString& AFile) {
    AForm.BankUI.ChooseFiles = [AFile](const TStatementFileChoice&) -> std::optional<QStringList> {
        return QStringList{AFile};
    };
    AForm.RunDialog = [](QDialog& ADialog) {
        ADialog.show();
        if (auto* import = qobject_cast<TFormImportRekening2*>(&ADialog)) {
            import->ImportFiles();
            import->btnOk->click();
        } else {
            ADD_FAILURE() << "an unexpected dialog: " << ADialog.objectName().toStdString();
        }
        return ADialog.result();
    };
    AForm
        .MenuAction(AType == tSpaarRekening ? QStringLiteral("mnu_UpdateSpaarrekeningClick")
                                            : QStringLiteral("mnu_UpdateZichtRekeningClick"))
        ->trigger();
}

// One case: the command that writes at once, the linked edit pending when it runs, the answer
// to the import's question ("" where it asks none), how the session ends, and what the next
// start finds on disk.
struct TWriteCase {
    const char* Command; // "zicht", "spaar" (the imports), "opvragingen", "mailing"
    const char* Edit;    // "toegevoegd", "verwijderd" (the linked line), "opvraging"
    const char* Answer;  // "Ja", "Nee" or ""
    const char* End;     // "Nee", "Ja", "kill"
    bool ManualLine;     // the linked line is on disk
    bool Imported;       // the statement's lines are on disk
    bool CallOpen;       // the owner's call is open on disk
    bool Mailed = false; // the settlements on disk record their mail
};

void PrintTo(const TWriteCase& ACase, std::ostream* AOut) {
    *AOut << ACase.Command << '/' << ACase.Edit << '/' << ACase.Answer << '/' << ACase.End;
}

std::string CaseName(const testing::TestParamInfo<TWriteCase>& AInfo) {
    const TWriteCase& c = AInfo.param;
    return std::string(c.Command) + '_' + c.Edit + (*c.Answer ? std::string("_vraag") + c.Answer : "") + "_" +
           c.End;
}

// What the restart reads from disk.
struct TDiskState {
    bool ManualLine = false;
    bool ManualPayment = false;
    bool TransferLine = false;
    int Imported = 0;
    bool CallOpen = false;
    int Mailed = 0;
};

class ImmediateWrites : public ProgramOnDemo, public testing::WithParamInterface<TWriteCase> {
protected:
    QString StatementFile(TTypeRekening AType) {
        const QString account = AType == tSpaarRekening ? QStringLiteral("BE71 0961 2345 6769")
                                                        : QStringLiteral("BE68 5390 0754 7034");
        QStringList rows = {QStringLiteral("Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;"
                                           "Boekingsdatum;Valutadatum;Bedrag;Munteenheid;Omschrijving;"
                                           "Detail van de omzet")};
        for (int i = 1; i <= 2; ++i) {
            const QString date = QStringLiteral("%1/12/2025").arg(10 + i);
            rows << QStringList{account,
                                QStringLiteral("VME"),
                                QStringLiteral("BE12 3456 7890 1234"),
                                cImported + QString::number(i),
                                date,
                                date,
                                QStringLiteral("%1,00").arg(40 * i),
                                QStringLiteral("EUR"),
                                QStringLiteral("Overschrijving"),
                                QStringLiteral("Rente")}
                        .join(u';');
        }
        const QString path = Temp.filePath(QStringLiteral("statement.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(rows.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
        return path;
    }
    // The demo's statement imported, every line assigned by "Update Balansen" (which settles
    // the calls), and saved: the calls are paid on disk.
    void PayTheCalls(TFormMain& AForm) {
        AForm.BankUI.ChooseFiles = [this](const TStatementFileChoice&) -> std::optional<QStringList> {
            return QStringList{Install.Statement};
        };
        AForm.RunDialog = [](QDialog& ADialog) {
            ADialog.show();
            if (auto* import = qobject_cast<TFormImportRekening2*>(&ADialog)) {
                import->ImportFiles();
                import->btnOk->click();
            } else if (auto* update = qobject_cast<TFormUpdateBetalingsoverzicht*>(&ADialog)) {
                TAssignmentRun& run = update->Run();
                QDeadlineTimer deadline(30000);
                while (!run.Finished() && !deadline.hasExpired()) {
                    if (run.QuestionPending()) update->btnSkip->click();
                    QApplication::processEvents(QEventLoop::AllEvents, 10);
                }
                update->btnOk->click();
            }
            return ADialog.result();
        };
        AForm.MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
        AForm.MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
        ASSERT_TRUE(AForm.Eigenaars().Owner(cOwner)->Opvraging().Voldaan());
    }
    // The child runs the case and ends as it says; true when it was killed.
    bool RunChild(const TWriteCase& ACase, const QString& AStatement) {
        QProcessEnvironment env;
        env.insert(QStringLiteral("MERVALO_WRITE_COMMAND"), QLatin1String(ACase.Command));
        env.insert(QStringLiteral("MERVALO_WRITE_EDIT"), QLatin1String(ACase.Edit));
        env.insert(QStringLiteral("MERVALO_WRITE_ANSWER"), QLatin1String(ACase.Answer));
        env.insert(QStringLiteral("MERVALO_WRITE_END"), QLatin1String(ACase.End));
        env.insert(QStringLiteral("MERVALO_WRITE_STATEMENT"), AStatement);
        return RunTestInAChild(cChild, env);
    }
    // The rows of every table of APath whose header holds AColumns, by column title.
    std::vector<QJsonObject> Rows(const QString& APath, const QStringList& AColumns,
                                  const QString& ATable = {}) {
        std::vector<QJsonObject> found;
        const QJsonObject tables = PeerTables(APath, DefaultDataWorkbookPassword());
        for (auto it = tables.begin(); it != tables.end(); ++it) {
            if (!ATable.isEmpty() && it.key() != ATable) continue;
            const QJsonArray header = it.value().toObject().value("header").toArray();
            QStringList titles;
            for (const QJsonValue& h : header)
                titles << h.toString();
            if (!std::all_of(AColumns.begin(), AColumns.end(),
                             [&](const QString& c) { return titles.contains(c); }))
                continue;
            for (const QJsonValue& row : it.value().toObject().value("rows").toArray()) {
                QJsonObject cells;
                for (int c = 0; c < titles.size(); ++c)
                    cells.insert(titles[c], row.toArray().at(c));
                cells.insert(QStringLiteral("#sheet"), it.value().toObject().value("sheet"));
                found.push_back(cells);
            }
        }
        return found;
    }
    static int Number(const QJsonObject& ARow, const char* AColumn) {
        return qRound(ARow.value(QLatin1String(AColumn)).toVariant().toDouble());
    }
    static int Cents(const QJsonObject& ARow, const char* AColumn) {
        return qRound(ARow.value(QLatin1String(AColumn)).toVariant().toDouble() * 100);
    }
    static QString Text(const QJsonObject& ARow, const char* AColumn) {
        return ARow.value(QLatin1String(AColumn)).toVariant().toString();
    }
    // Every linked pair on disk checked; what the restart finds of the case's lines.
    TDiskState CheckDisk() {
        TDiskState state;
        const QString accounts = FindWorkbook(Database, QStringLiteral("DB_RekeningOverzicht*.xlsx"));
        const QString payments = FindWorkbook(Database, QStringLiteral("DB_BetalingsOverzicht*.xlsx"));
        // Every account line by journal and document number, each number once.
        QHash<QString, QJsonObject> lines;
        for (const char* journal : {"ZICHT", "SPAAR"}) {
            const QString table = QStringLiteral("tbl_") + (QLatin1String(journal) == QLatin1String("ZICHT")
                                                                ? QStringLiteral("ZichtRekening")
                                                                : QStringLiteral("SpaarRekening"));
            for (const QJsonObject& row :
                 Rows(accounts, {"DocNr", "Referentie", "Bedrag", "TarvoDocNr"}, table)) {
                if (Text(row, "Referentie") == QLatin1String("NA")) continue;
                const QString key = QLatin1String(journal) + u'#' + QString::number(Number(row, "DocNr"));
                EXPECT_FALSE(lines.contains(key)) << "two account lines " << key.toStdString();
                lines.insert(key, row);
                if (Text(row, "Referentie") == cManual) state.ManualLine = true;
                if (Text(row, "Mededeling") == cTransfer && QLatin1String(journal) == QLatin1String("SPAAR"))
                    state.TransferLine = true;
                if (Text(row, "Referentie").startsWith(cImported)) ++state.Imported;
            }
        }
        // Each side of a transfer names the other, which names it back.
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            const int other = Number(it.value(), "TarvoDocNr");
            if (other == 0) continue;
            const QString journal = it.key().section(u'#', 0, 0);
            const QString key =
                (journal == QLatin1String("ZICHT") ? QStringLiteral("SPAAR#") : QStringLiteral("ZICHT#")) +
                QString::number(other);
            EXPECT_TRUE(lines.contains(key)) << it.key().toStdString() << " names " << key.toStdString();
            if (lines.contains(key)) {
                EXPECT_EQ(QString::number(Number(lines[key], "TarvoDocNr")), it.key().section(u'#', 1))
                    << key.toStdString();
            }
        }
        // Every payment line of a bank journal names an account line of its number and
        // reference; the lines naming one account line (a split deposit's parts) add up to it.
        QHash<QString, int> paid;
        QSet<int> takenByCall;
        for (const QJsonObject& row : Rows(payments, {"Dagboek", "DocNr", "Referentie", "Afpunting"})) {
            const QString journal = Text(row, "Dagboek").toUpper();
            if ((journal != QLatin1String("ZICHT") && journal != QLatin1String("SPAAR")) ||
                Number(row, "DocNr") == 0)
                continue;
            const QString key = journal + u'#' + QString::number(Number(row, "DocNr"));
            EXPECT_TRUE(lines.contains(key))
                << "a payment line without its bank line: " << QJsonDocument(row).toJson().toStdString();
            if (lines.contains(key)) {
                EXPECT_EQ(Text(lines[key], "Referentie"), Text(row, "Referentie")) << key.toStdString();
            }
            paid[key] += Cents(row, "Bedrag");
            if (Text(row, "Referentie") == cManual) state.ManualPayment = true;
            if (row.value("#sheet").toString() == cOwner && journal == QLatin1String("ZICHT") &&
                Number(row, "Afpunting") != 0)
                takenByCall.insert(Number(row, "DocNr"));
        }
        for (auto it = paid.cbegin(); it != paid.cend(); ++it) {
            if (lines.contains(it.key())) {
                EXPECT_EQ(it.value(), Cents(lines[it.key()], "Bedrag")) << it.key().toStdString();
            }
        }
        // The manual line and its payment line are on disk together or not at all.
        EXPECT_EQ(state.ManualLine, state.ManualPayment);
        // The owner's call is paid by the payment it took, or open and took none.
        for (const QJsonObject& call :
             Rows(MainData, {"Voldaan", "DocNr"}, QStringLiteral("tbl_Opvraging"))) {
            if (Text(call, "Eigenaar ID") != cOwner) continue;
            state.CallOpen = !call.value("Voldaan").toVariant().toBool();
            EXPECT_EQ(takenByCall, state.CallOpen ? QSet<int>() : QSet<int>{Number(call, "DocNr")})
                << "call " << (state.CallOpen ? "open" : "paid");
        }
        for (const QJsonObject& row : Rows(MainData, {"MailNr"}, QStringLiteral("tbl_Afrekening")))
            state.Mailed += Number(row, "MailNr") > 0 ? 1 : 0;
        return state;
    }
};
} // namespace

// The child: the real main window on the installation its environment names, the edit made
// and the command run as the user would, then ended as the case says.
TEST(ImmediateWriteChild, DISABLED_RunsTheCaseOfItsEnvironment) {
    TScriptedMessageService messages;
    const QString command = qEnvironmentVariable("MERVALO_WRITE_COMMAND");
    const bool mailing = command == QLatin1String("mailing");
    TLocalSmtpServer smtp;
    if (mailing) {
        const QString problem = smtp.Start(kSender, kPassword);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
    const QString bin = qEnvironmentVariable("MERVALO_BIN_DIR");
    TFormMain form(mailing ? std::make_unique<TServicesTrustingTestCA>(bin, smtp.CAFile())
                           : std::make_unique<TProgramServices>(bin));
    form.FormCreate();
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    const QString edit = qEnvironmentVariable("MERVALO_WRITE_EDIT");
    const QString answer = qEnvironmentVariable("MERVALO_WRITE_ANSWER");
    const QString end = qEnvironmentVariable("MERVALO_WRITE_END");
    const TTypeRekening account = Savings(command) ? tSpaarRekening : tZichtRekening;
    if (edit == QLatin1String("toegevoegd")) {
        AddLinkedLine(form, account);
    } else if (edit == QLatin1String("verwijderd")) {
        DeleteLinkedLine(form, account, messages);
    } else {
        TakeBackCall(form);
    }
    if (HasFatalFailure()) return;
    messages.Clear();
    if (command == QLatin1String("opvragingen")) {
        TakeBackCall(form);
    } else if (mailing) {
        // Every settlement not sent yet, from the settlements overview.
        UseTestMailServer(*form.Config(), smtp);
        form.Afrekening1Click();
        auto* screen = form.findChild<TFormAfrekening*>();
        ASSERT_NE(screen, nullptr);
        messages.Answer(mrYes);
        AnswerModal<TFormSendMail>([&] { screen->spdbtnMail->click(); },
                                   [](TFormSendMail* ADialog) { ADialog->spdbtnSendAll->click(); });
        EXPECT_FALSE(smtp.Received().isEmpty());
        for (const TMessageRequest& r : messages.Requests())
            EXPECT_NE(r.Kind, mtError) << r.Title.toStdString() << ": " << r.Text.toStdString();
    } else {
        if (!answer.isEmpty()) messages.Answer(answer == QLatin1String("Ja") ? mrYes : mrNo);
        ImportStatement(form, account, qEnvironmentVariable("MERVALO_WRITE_STATEMENT"));
        QStringList asked;
        for (const TMessageRequest& r : messages.Requests())
            asked << r.Title;
        EXPECT_EQ(asked,
                  answer.isEmpty() ? QStringList() : QStringList{QStringLiteral("Wijzigingen opslaan?")});
    }
    if (end == QLatin1String("kill")) std::raise(SIGKILL);
    messages.Clear();
    messages.Answer(end == QLatin1String("Ja") ? mrYes : mrNo);
    EXPECT_TRUE(form.close());
}

TEST_P(ImmediateWrites, LeaveEveryLinkedPairOnDiskAgreeingAfterTheSession) {
    const TWriteCase& c = GetParam();
    MakeDemo();
    const TTypeRekening account = Savings(QLatin1String(c.Command)) ? tSpaarRekening : tZichtRekening;
    const QString statement = StatementFile(account);
    {
        // What the user saved before: the statement assigned and the calls paid by it, the
        // line that will be deleted.
        std::unique_ptr<TFormMain> form = Start();
        PayTheCalls(*form);
        if (QLatin1String(c.Command) == QLatin1String("mailing")) {
            // The settlements made, with the global list the mails attach.
            form->Afrekening1Click();
            auto* screen = form->findChild<TFormAfrekening*>();
            ASSERT_NE(screen, nullptr);
            Messages.Answer(mrYes);
            screen->spdbtnGlobalReport->click();
            ASSERT_NE(MakeAllSettlements(*form, Messages), nullptr);
        }
        if (QLatin1String(c.Edit) == QLatin1String("verwijderd")) AddLinkedLine(*form, account);
        if (HasFatalFailure()) return;
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    EXPECT_EQ(RunChild(c, statement), QLatin1String(c.End) == QLatin1String("kill"));

    // The next start opens the books without a complaint, and the disk is as the user left it.
    Messages.Clear();
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_NE(form->ActiveVME(), nullptr);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
    const TDiskState disk = CheckDisk();
    EXPECT_EQ(account == tSpaarRekening ? disk.TransferLine : disk.ManualLine, c.ManualLine);
    EXPECT_EQ(disk.Imported, c.Imported ? 2 : 0);
    EXPECT_EQ(disk.CallOpen, c.CallOpen);
    EXPECT_EQ(disk.Mailed > 0, c.Mailed);
    Messages.Answer(mrNo);
    form->close();
}

// For each command and pending edit, the three endings. With the import's question answered
// "Ja" everything is saved first and the import written at once; with "Nee" the import waits
// with the edits for the central save; a call taken back waits with the payment it freed.
INSTANTIATE_TEST_SUITE_P(
    EveryEnding, ImmediateWrites,
    testing::Values(
        // A manual bank line (a transfer for the savings account) entered, then the import.
        TWriteCase{"zicht", "toegevoegd", "Ja", "Nee", true, true, false},
        TWriteCase{"zicht", "toegevoegd", "Ja", "kill", true, true, false},
        TWriteCase{"zicht", "toegevoegd", "Nee", "Nee", false, false, false},
        TWriteCase{"zicht", "toegevoegd", "Nee", "Ja", true, true, false},
        TWriteCase{"zicht", "toegevoegd", "Nee", "kill", false, false, false},
        TWriteCase{"spaar", "toegevoegd", "Ja", "Nee", true, true, false},
        TWriteCase{"spaar", "toegevoegd", "Nee", "Nee", false, false, false},
        TWriteCase{"spaar", "toegevoegd", "Nee", "kill", false, false, false},
        TWriteCase{"spaar", "toegevoegd", "Nee", "Ja", true, true, false},
        // A saved manual bank line (a saved transfer) deleted, then the import.
        TWriteCase{"zicht", "verwijderd", "Ja", "Nee", false, true, false},
        TWriteCase{"zicht", "verwijderd", "Nee", "Nee", true, false, false},
        TWriteCase{"zicht", "verwijderd", "Nee", "Ja", false, true, false},
        TWriteCase{"zicht", "verwijderd", "Nee", "kill", true, false, false},
        TWriteCase{"spaar", "verwijderd", "Nee", "Nee", true, false, false},
        TWriteCase{"spaar", "verwijderd", "Ja", "kill", false, true, false},
        // A paid call taken back, then the import, which asks nothing.
        TWriteCase{"zicht", "opvraging", "", "Nee", false, true, false},
        TWriteCase{"zicht", "opvraging", "", "Ja", false, true, true},
        TWriteCase{"zicht", "opvraging", "", "kill", false, true, false},
        // "Opvragingen" writing a call into its workbook while a bank line waits.
        TWriteCase{"opvragingen", "toegevoegd", "", "Nee", false, false, false},
        TWriteCase{"opvragingen", "toegevoegd", "", "Ja", true, false, true},
        TWriteCase{"opvragingen", "toegevoegd", "", "kill", false, false, false},
        TWriteCase{"opvragingen", "verwijderd", "", "Nee", true, false, false},
        TWriteCase{"opvragingen", "verwijderd", "", "Ja", false, false, true},
        TWriteCase{"opvragingen", "verwijderd", "", "kill", true, false, false},
        // A mailing's record while a call taken back or a bank line waits: only the mailed
        // settlements' rows go to disk at once.
        TWriteCase{"mailing", "opvraging", "", "Nee", false, false, false, true},
        TWriteCase{"mailing", "opvraging", "", "Ja", false, false, true, true},
        TWriteCase{"mailing", "opvraging", "", "kill", false, false, false, true},
        TWriteCase{"mailing", "toegevoegd", "", "Nee", false, false, false, true},
        TWriteCase{"mailing", "toegevoegd", "", "kill", false, false, false, true},
        TWriteCase{"mailing", "verwijderd", "", "Ja", false, false, false, true}),
    CaseName);
