// The program on the demo at the smallest screen it is made for, 1024 x 768: every docked
// form lies inside the window, and every dialog and window a user can open from the menus
// and from the docked forms' buttons lies inside the screen with its buttons in reach and
// its captions whole.
#include "DockingCommands.h"
#include "Form_AV.h"
#include "Form_Afrekening.h"
#include "Form_AfsluitingBoekjaar.h"
#include "Form_BetalingsOverzicht.h"
#include "Form_Countries.h"
#include "Form_Eigenaars.h"
#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Form_GarantieFonds.h"
#include "Form_ImportRekening2.h"
#include "Form_Kavels.h"
#include "Form_KostScreens.h"
#include "Form_Opvraging.h"
#include "Form_RekeningOverzicht.h"
#include "Form_Reminders.h"
#include "Form_ShowConfig.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "Form_VMEs.h"
#include "Form_VerkoopHistoriek.h"
#include "Form_VerkoopKavel.h"
#include "Form_VerslagenAV.h"
#include "ModalWindow.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Afrekening.h"
#include "Unit_BankUI.h"
#include "Unit_BetalingsLijnPopup.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "Unit_UpdateBetalingsoverzicht.h"
#include "Unit_WordApplication.h"
#include "YearRoad.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <iostream>

namespace {
const QSize cSmallestScreen(1024, 768);

// The visible controls of AForm that end outside AWindow, by class, name and place.
QStringList CutControls(QWidget* AWindow, QWidget* AForm) {
    QStringList cut;
    for (QWidget* w : AForm->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(AWindow) || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                          qobject_cast<QAbstractItemView*>(w))) {
            continue;
        }
        const QRect r(w->mapTo(AWindow, QPoint(0, 0)), w->size());
        if (!AWindow->rect().contains(r)) {
            cut << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
                       QStringLiteral(" %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
    }
    return cut;
}

QString Describe(const QWidget* AWidget, const QString& AText) {
    return QString::fromLatin1(AWidget->metaObject()->className()) + QLatin1Char(' ') +
           AWidget->objectName() + QStringLiteral(" \"") + AText + QLatin1Char('"');
}

// The part of AWidget that its parents up to AWindow leave in sight, in AWindow's
// coordinates; a widget inside a scrolled view counts as in sight, as the user scrolls there.
QRect SightOf(const QWidget* AWidget, const QWidget* AWindow) {
    QRect sight(AWidget->mapTo(AWindow, QPoint(0, 0)), AWidget->size());
    for (const QWidget* p = AWidget->parentWidget(); p && p != AWindow; p = p->parentWidget()) {
        if (p->parentWidget() && qobject_cast<const QAbstractScrollArea*>(p->parentWidget()) &&
            static_cast<const QAbstractScrollArea*>(p->parentWidget())->viewport() == p) {
            break;
        }
        sight &= QRect(p->mapTo(AWindow, QPoint(0, 0)), p->size());
    }
    return sight & AWindow->rect();
}

// The widest line of AText in AWidget's font.
int TextWidth(const QWidget* AWidget, const QString& AText) {
    int width = 0;
    for (const QString& line : AText.split(QLatin1Char('\n'))) {
        width = std::max(width, AWidget->fontMetrics().horizontalAdvance(line));
    }
    return width;
}

// What of the window AWindow a user cannot reach or read: its frame outside the screen's
// available area, a button outside it or partly hidden by its parents, a button or label
// narrower than its caption.
QStringList Unreachable(QWidget* AWindow) {
    QStringList faults;
    const QRect work = AWindow->screen()->availableGeometry();
    if (!work.contains(AWindow->frameGeometry())) {
        const QRect f = AWindow->frameGeometry();
        faults << QStringLiteral("frame %1,%2 %3x%4 outside the screen's %5x%6")
                      .arg(f.x())
                      .arg(f.y())
                      .arg(f.width())
                      .arg(f.height())
                      .arg(work.width())
                      .arg(work.height());
    }
    for (QWidget* w : AWindow->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(AWindow) || w->window() != AWindow) {
            continue;
        }
        auto* button = qobject_cast<QAbstractButton*>(w);
        auto* label = qobject_cast<QLabel*>(w);
        if (!button && !label && !qobject_cast<QDialogButtonBox*>(w)) {
            continue;
        }
        const QString text = button  ? QString(button->text()).remove(QLatin1Char('&'))
                             : label ? label->text()
                                     : QString();
        const QRect r(w->mapTo(AWindow, QPoint(0, 0)), w->size());
        const QRect onScreen(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!work.contains(onScreen) || SightOf(w, AWindow) != r) {
            faults << Describe(w, text) + QStringLiteral(" out of sight at %1,%2 %3x%4")
                                              .arg(r.x())
                                              .arg(r.y())
                                              .arg(r.width())
                                              .arg(r.height());
            continue;
        }
        int room = 0;
        int need = 0;
        if (button && !text.isEmpty()) {
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            room = button->width();
            need = TextWidth(button, text) + icon + 8;
        } else if (label && !text.isEmpty() && !label->wordWrap() && label->textFormat() != Qt::RichText &&
                   !Qt::mightBeRichText(text)) {
            room = label->contentsRect().width();
            need = TextWidth(label, text);
        }
        if (room < need) {
            faults << Describe(w, text) + QStringLiteral(" %1 wide for a caption of %2").arg(room).arg(need);
        }
    }
    return faults;
}

// The screen this program shows its windows on, as the test output names it.
void PrintScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    std::cout << "[ screen   ] " << screen->size().width() << 'x' << screen->size().height() << ", available "
              << screen->availableGeometry().width() << 'x' << screen->availableGeometry().height()
              << std::endl;
}

// The offscreen screen has the size its configuration gives when the program starts. On a
// screen of another size the running test goes to a child of this program started on one of
// ASize, whose outcome is this test's: false then. True: the screen has that size here.
bool OnScreenOf(const QSize& ASize) {
    PrintScreen();
    if (QGuiApplication::primaryScreen()->size() == ASize) {
        return true;
    }
    if (qEnvironmentVariableIsSet("MERVALO_FIT_SCREEN_CHILD")) {
        ADD_FAILURE() << "the child program did not get its screen";
        return false;
    }
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(ASize.width())
                   .arg(ASize.height())
                   .toUtf8());
    file.close();
    QProcessEnvironment env = ChildTestEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("MERVALO_FIT_SCREEN_CHILD"), QStringLiteral("1"));
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const TProcessResult run =
        RunProgram(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=%1.%2")
                        .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))},
                   {.Input = {}, .TimeoutMs = 180000, .Environment = env});
    // The child's own lines (its screen, its notes) and its failures, without Qt's chatter.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(run.Out).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("This plugin does not support"))) {
            lines << line;
        }
    }
    const QString out = lines.join(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("[ screen   ]")) ||
            line.startsWith(QLatin1String("[ note     ]"))) {
            std::cout << "[ child    ] " << line.toStdString() << std::endl;
        }
    }
    EXPECT_TRUE(PeerSucceeded(run)) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test.")))
        << out.toStdString() << run.Err.toStdString();
    return false;
}

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

void WaitForAssignmentStep(const std::function<bool()>& ADone) {
    QDeadlineTimer deadline(20000);
    while (!ADone() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_TRUE(ADone()) << "not there in time";
}

// The main window out of the maximised state the start-up gives, at ASize.
void ShowAtSize(TFormMain& AForm, const QSize& ASize) {
    AForm.showMaximized();
    AForm.showNormal();
    AForm.resize(ASize);
    Settle();
    ASSERT_EQ(AForm.size(), ASize);
}

// The window a user gets, checked in place, and its picture when asked for.
void ExpectReachable(QWidget* AWindow, const QString& AName) {
    SCOPED_TRACE(AName.toStdString());
    Settle();
    const QStringList faults = Unreachable(AWindow);
    EXPECT_TRUE(faults.isEmpty()) << AWindow->metaObject()->className() << " \""
                                  << AWindow->windowTitle().toStdString() << "\" "
                                  << AWindow->frameGeometry().width() << 'x'
                                  << AWindow->frameGeometry().height() << ":\n"
                                  << faults.join('\n').toStdString();
    SaveShot(AWindow, QStringLiteral("fit-1024x768-") + AName);
}
} // namespace

TEST_F(ProgramOnDemo, EveryDockedFormFitsTheSmallestScreen) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ShowAtSize(*form, cSmallestScreen);
    for (const char* command : DockingCommands()) {
        SCOPED_TRACE(command);
        QAction* action = form->MenuAction(QLatin1String(command));
        ASSERT_NE(action, nullptr);
        action->trigger();
        Settle();
        QWidget* docked = form->CurrentForm();
        ASSERT_NE(docked, nullptr);
        const QStringList cut = CutControls(form.get(), docked);
        EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
        SaveShot(form.get(), QStringLiteral("docked-1024x768-") + QLatin1String(command));
    }
    form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

namespace {
// The modal window AOpen brings, checked and then closed as a user would cancel it; AThen
// may go on in it first.
void CheckModal(const QString& AName, const std::function<void()>& AOpen,
                const std::function<void(QWidget*)>& AThen = {}) {
    SCOPED_TRACE(AName.toStdString());
    AnswerModal<QWidget>(AOpen, [&](QWidget* AWindow) {
        ExpectReachable(AWindow, AName);
        if (AThen) {
            AThen(AWindow);
        }
    });
}

void Click(QAbstractButton* AButton) {
    ASSERT_TRUE(AButton->isVisible() && AButton->isEnabled()) << AButton->objectName().toStdString();
    QTest::mouseClick(AButton, Qt::LeftButton);
}

void Trigger(TFormMain& AForm, const char* ACommand) {
    QAction* action = AForm.MenuAction(QLatin1String(ACommand));
    ASSERT_NE(action, nullptr) << ACommand;
    EXPECT_TRUE(action->isEnabled()) << ACommand;
    action->trigger();
}

void CheckMenuDialog(TFormMain& AForm, const char* ACommand,
                     const std::function<void(QWidget*)>& AThen = {}) {
    CheckModal(
        QLatin1String(ACommand), [&] { Trigger(AForm, ACommand); }, AThen);
}
} // namespace

// Every dialog and window the menus open, on the demo at 1024 x 768: the plain dialogs, the
// statement import with its log, the assignment run before and after its questions, the
// provisional closing's period.
TEST_F(ProgramOnDemo, EveryMenuDialogFitsTheScreen) {
    if (!OnScreenOf(cSmallestScreen)) {
        return;
    }
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    form->showMaximized();
    Settle();
    Messages.Clear();
    // "Financieel..." is left out of the menu; its command still opens its dialog.
    CheckModal(QStringLiteral("mnu_FinancieelClick"), [&] { form->mnu_FinancieelClick(); });
    for (const char* command :
         {"Dagboeken1Click", "AboutMervalo1Click", "mnu_DVClick", "mnu_BankVerrichtingClick",
          "InterneOverboeking1Click", "mnu_VerkoopKavelClick", "SettingsClick", "VMEClick",
          "mnu_AankopenClick", "ChangeFileLink1Click", "S1Click", "mnu_BoekjaarAanpassenClick"}) {
        CheckMenuDialog(*form, command);
    }
    // The sale's owner picker and new owner's entry.
    CheckMenuDialog(*form, "mnu_VerkoopKavelClick", [](QWidget* AWindow) {
        auto* sale = qobject_cast<TFormVerkoopKavel*>(AWindow);
        ASSERT_NE(sale, nullptr);
        CheckModal(QStringLiteral("VerkoopKavel-Verkoper"), [&] { Click(sale->btnSelecteerVerkoper); });
        CheckModal(QStringLiteral("VerkoopKavel-NieuweEigenaar"), [&] { Click(sale->btnNieuweEigenaar); });
    });
    // The folder overview is a window of its own beside the main window.
    Trigger(*form, "DirLocations1Click");
    Settle();
    auto* overview = form->findChild<TFormShowConfig*>();
    ASSERT_NE(overview, nullptr);
    ExpectReachable(overview, QStringLiteral("DirLocations1Click"));
    overview->close();

    // The statement import before and after it ran, its log filled.
    form->BankUI.ChooseFiles = [&](const TStatementFileChoice&) -> std::optional<QStringList> {
        return QStringList{Install.Statement};
    };
    CheckMenuDialog(*form, "mnu_UpdateZichtRekeningClick", [](QWidget* AWindow) {
        auto* import = qobject_cast<TFormImportRekening2*>(AWindow);
        ASSERT_NE(import, nullptr);
        import->ImportFiles();
        ExpectReachable(import, QStringLiteral("mnu_UpdateZichtRekeningClick-done"));
        QTest::mouseClick(import->btnOk, Qt::LeftButton);
    });
    // The assignment with a question ("Afbreken" beside "Toewijzen" and "Skip") and at its
    // end ("OK"): the account of one imported payment is taken from every party, so that the
    // run asks whose it is, and given back for a second run that assigns everything.
    const auto plain = [](const QString& AIBAN) { return QString(AIBAN).remove(QLatin1Char(' ')).toUpper(); };
    QString account;
    for (int i = 0; i < form->ZichtRekening().Count() && account.isEmpty(); ++i) {
        const TVerrichting* v = form->ZichtRekening().Verrichting(i);
        TEigenaar* e = nullptr;
        TLeverancier* l = nullptr;
        if (!v->RekeningNr().isEmpty() && !form->VerrichtingInBetalingsOverzicht(*v, e, l)) {
            account = plain(v->RekeningNr());
        }
    }
    ASSERT_FALSE(account.isEmpty());
    std::vector<std::tuple<TContactSlots*, int, QString>> taken;
    const auto take = [&](TContactSlots& AHolder) {
        for (int slot = 1; slot <= 5; ++slot) {
            if (plain(AHolder.RekeningNummer(slot)) == account) {
                taken.emplace_back(&AHolder, slot, AHolder.RekeningNummer(slot));
                AHolder.SetRekeningNummer(slot, QString());
            }
        }
    };
    for (int i = 0; i < form->Eigenaars().Count(); ++i) {
        take(*form->Eigenaars().Eigenaar(i));
    }
    for (int i = 0; i < form->Leveranciers().Count(); ++i) {
        take(*form->Leveranciers().Leverancier(i));
    }
    const auto assign = [](QWidget* AWindow, bool AAsks) {
        auto* update = qobject_cast<TFormUpdateBetalingsoverzicht*>(AWindow);
        ASSERT_NE(update, nullptr);
        TAssignmentRun& run = update->Run();
        int questions = 0;
        for (;;) {
            WaitForAssignmentStep([&] { return run.QuestionPending() || run.Finished(); });
            if (!run.QuestionPending()) {
                break;
            }
            if (questions++ == 0) {
                ExpectReachable(update, QStringLiteral("mnu_UpdatebetalingsoverzichtClick-vraag"));
            }
            QTest::mouseClick(update->btnSkip, Qt::LeftButton);
        }
        EXPECT_EQ(questions > 0, AAsks);
        ExpectReachable(update, QStringLiteral("mnu_UpdatebetalingsoverzichtClick-einde"));
        QTest::mouseClick(update->btnOk, Qt::LeftButton);
    };
    CheckMenuDialog(*form, "mnu_UpdatebetalingsoverzichtClick",
                    [&](QWidget* AWindow) { assign(AWindow, true); });
    for (const auto& [holder, slot, number] : taken) {
        holder->SetRekeningNummer(slot, number);
    }
    CheckMenuDialog(*form, "mnu_UpdatebetalingsoverzichtClick",
                    [&](QWidget* AWindow) { assign(AWindow, false); });
    ASSERT_TRUE(form->AlleVerrichtingenToegewezen());
    Messages.Clear();
    for (int i = 0; i < 3; ++i) {
        Messages.Answer(mrYes);
    }
    CheckMenuDialog(*form, "mnu_NieuwBoekjaarClick");
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

namespace {
// The first data row of AGrid on which AReady holds once it is the current row.
bool SelectRow(TStringGrid* AGrid, const std::function<bool()>& AReady) {
    for (int row = AGrid->FixedRows(); row < AGrid->RowCount(); ++row) {
        AGrid->SetRow(row);
        Settle();
        if (AReady()) {
            return true;
        }
    }
    return false;
}
} // namespace

// Every dialog the docked forms' buttons and menus open, on the demo at 1024 x 768.
TEST_F(ProgramOnDemo, EveryDialogOfTheDockedFormsFitsTheScreen) {
    if (!OnScreenOf(cSmallestScreen)) {
        return;
    }
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    form->showMaximized();
    Settle();
    Messages.Clear();

    auto* invoices = Open<TFormFacturen>(*form, "mnu_FacturenClick");
    ASSERT_NE(invoices, nullptr);
    // With the pickers and the new supplier's entry it opens.
    CheckModal(
        QStringLiteral("Facturen-Nieuw"), [&] { Click(invoices->btnNieuw); },
        [](QWidget* AWindow) {
            auto* entry = qobject_cast<TForm_FactuurIngave*>(AWindow);
            ASSERT_NE(entry, nullptr);
            CheckModal(QStringLiteral("Facturen-Nieuw-Leverancier"),
                       [&] { Click(entry->spdbtn_Leverancier); });
            CheckModal(QStringLiteral("Facturen-Nieuw-NieuweLeverancier"),
                       [&] { Click(entry->spdbtn_Addleverancier); });
            CheckModal(QStringLiteral("Facturen-Nieuw-Rekeningstelsel"), [&] { Click(entry->spdbtn_MAR); });
        });
    ASSERT_TRUE(SelectRow(invoices->StringGrid, [&] { return invoices->btnVerdeling->isEnabled(); }));
    CheckModal(QStringLiteral("Facturen-Aanpassen"), [&] { Click(invoices->btnAanpassen); });
    CheckModal(QStringLiteral("Facturen-Verdeling"), [&] { Click(invoices->btnVerdeling); });

    auto* lots = Open<TFormKavels>(*form, "Kavels1Click");
    ASSERT_NE(lots, nullptr);
    CheckModal(QStringLiteral("Kavels-Verdeelsleutels"), [&] { Click(lots->SpeedButton1); });

    auto* owners = Open<TFormEigenaars>(*form, "Eigenaars1Click");
    ASSERT_NE(owners, nullptr);
    CheckModal(QStringLiteral("Eigenaars-Land"), [&] { Click(owners->SpdBtnSearchCountry); });

    // The demo's transactions assigned first, as its user does, so that its payment lines
    // offer every line action; the dialogs after it open as the program opens them.
    const std::function<int(QDialog&)> runDialog = form->RunDialog;
    form->RunDialog = [](QDialog& ADialog) {
        ADialog.show();
        EXPECT_TRUE(AnswerYearRoadDialog(ADialog)) << ADialog.windowTitle().toStdString();
        return ADialog.result();
    };
    form->MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
    ASSERT_TRUE(form->AlleVerrichtingenToegewezen());
    form->RunDialog = runDialog;
    Messages.Clear();
    auto* payments = Open<TFormBetalingsOverzicht>(*form, "mnu_BetalingsOverzichtClick");
    ASSERT_NE(payments, nullptr);
    ASSERT_TRUE(SelectRow(payments->gridPartijen, [&] { return payments->LineAt(1) != nullptr; }));
    CheckModal(QStringLiteral("Betalingen-InterneOverboeking"),
               [&] { payments->mnuInterneOverboeking->trigger(); });
    CheckModal(QStringLiteral("Betalingen-DiverseVerrichting"),
               [&] { payments->mnuDiverseVerrichting->trigger(); });
    // A line on which the line menu's item is enabled, of the party selected.
    TBetalingsLijnPopup& popup = *payments->LinePopup;
    const auto lineFor = [&](QAction* AItem) {
        return [&popup, payments, AItem] {
            for (int row = 1; row < payments->gridLijnen->RowCount(); ++row) {
                if (popup.Prepare(row) && AItem->isVisible() && AItem->isEnabled()) {
                    return true;
                }
            }
            return false;
        };
    };
    ASSERT_TRUE(SelectRow(payments->gridPartijen, lineFor(popup.mnuTransfer)));
    CheckModal(QStringLiteral("Betalingen-Transfer"), [&] { popup.mnuTransfer->trigger(); });
    // The association's own supplier record splits its lines over the owners.
    Trigger(*form, "mnu_LeveranciersClick");
    Settle();
    if (SelectRow(payments->gridPartijen, lineFor(popup.mnuVerdelen))) {
        CheckModal(QStringLiteral("Betalingen-Verdelen"), [&] { popup.mnuVerdelen->trigger(); });
    } else {
        std::cout << "[ note     ] no line of the association's own supplier record to split" << std::endl;
    }

    auto* account = Open<TFormRekeningOverzicht>(*form, "mnu_ZichtrekeningClick");
    ASSERT_NE(account, nullptr);
    CheckModal(QStringLiteral("Zichtrekening-Nieuw"), [&] { Click(account->spdbtn_AddLine); });

    auto* reminders = Open<TFormReminders>(*form, "PeriodiekeActies1Click");
    ASSERT_NE(reminders, nullptr);
    CheckModal(QStringLiteral("Herinneringen-Nieuw"), [&] { Click(reminders->spdbtn_AddLine); });
    if (SelectRow(reminders->StringGrid, [&] { return reminders->Popup_Voltooi->isEnabled(); })) {
        CheckModal(QStringLiteral("Herinneringen-Aanpassen"), [&] { Click(reminders->spdbtn_Edit); });
        CheckModal(QStringLiteral("Herinneringen-Voltooien"), [&] { reminders->Popup_Voltooi->trigger(); });
    } else {
        ADD_FAILURE() << "the demo has no open reminder";
    }

    auto* calls = Open<TFormOpvraging>(*form, "Opvraging1Click");
    ASSERT_NE(calls, nullptr);
    calls->StringGrid->SetRow(calls->StringGrid->FixedRows());
    CheckModal(QStringLiteral("Opvraging-Aanpassen"), [&] { calls->Popup_Edit->trigger(); });

    auto* funds = Open<TFormGarantieFonds>(*form, "mnuGarantiefondsClick");
    ASSERT_NE(funds, nullptr);
    CheckModal(QStringLiteral("Garantiefonds-Nieuw"), [&] { Click(funds->spdbtn_AddLine); });

    auto* meetings = Open<TFormVerslagenAV>(*form, "Verslagen1Click");
    ASSERT_NE(meetings, nullptr);
    // A report added through the dialog, so that it can be changed and relocated.
    CheckModal(
        QStringLiteral("Verslagen-Toevoegen"), [&] { Click(meetings->btnAdd); },
        [&](QWidget* AWindow) {
            auto* dialog = qobject_cast<TFormAV*>(AWindow);
            ASSERT_NE(dialog, nullptr);
            dialog->edLink->setText(Install.Statement);
            Click(dialog->BitBtnBekrachtigen);
        });
    CheckModal(QStringLiteral("Verslagen-Aanpassen"), [&] { Click(meetings->btnEdit); });
    CheckModal(QStringLiteral("Verslagen-Locatie"), [&] { Click(meetings->btnRelocate); });

    auto* sales = Open<TFormVerkoopHistoriek>(*form, "HistoriekVerkoop1Click");
    ASSERT_NE(sales, nullptr);
    CheckModal(QStringLiteral("VerkoopKavels-Facturen"), [&] { Click(sales->btnFacturen); });

    // The review of a settlement's mail, with its buttons for the whole round: the cost list
    // and one owner's settlement made, his the only one to go by mail.
    if (WordApplication::OfficeAvailable()) {
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            form->Eigenaars().Eigenaar(i)->SetCommunicatie(QStringLiteral("Per gewone brief"));
        }
        TEigenaar* owner = form->Eigenaars().Owner(QStringLiteral("E001"));
        ASSERT_NE(owner, nullptr);
        owner->SetCommunicatie(QStringLiteral("Per e-mail"));
        owner->SetMailAddress(1, QStringLiteral("e001@example.be"));
        TLeverancier* agent = form->Leveranciers().Supplier(QStringLiteral("0"));
        ASSERT_NE(agent, nullptr);
        agent->SetMailAddress(1, QStringLiteral("syndicus@example.be"));
        auto* settlements = Open<TFormAfrekening>(*form, "Afrekening1Click");
        ASSERT_NE(settlements, nullptr);
        ASSERT_TRUE(SelectRow(settlements->StringGrid, [&] {
            return settlements->StringGrid->Cells(acID, settlements->StringGrid->Row()) ==
                   QLatin1String("E001");
        }));
        Messages.Clear();
        Messages.Answer(mrYes);
        Click(settlements->spdbtnGlobalReport);
        Messages.Answer(mrYes);
        Click(settlements->spdbtnIndividueleAfrekening);
        Messages.Clear();
        Messages.Answer(mrYes);
        CheckModal(QStringLiteral("Afrekening-Mail"), [&] { Click(settlements->spdbtnMail); });
        for (const TMessageRequest& r : Messages.Requests()) {
            EXPECT_NE(r.Kind, mtError) << r.Title.toStdString() << ": " << r.Text.toStdString();
        }
    } else {
        std::cout << "[ note     ] LibreOffice is not installed: no settlement to mail" << std::endl;
    }

    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

namespace {
// The width a cell's text needs: drawn 6 pixels in, in bold where the screens draw the
// headings, totals and balances.
int CellTextWidth(const TStringGrid* AGrid, const QString& AText, bool ABold = true) {
    QFont font = AGrid->font();
    font.setBold(ABold);
    return QFontMetrics(font).horizontalAdvance(AText) + 6;
}

// The headings of AGrid that their section cuts, with the widths.
QStringList CutHeadings(const TStringGrid* AGrid) {
    QStringList cut;
    for (int c = 0; c < AGrid->ColCount(); ++c) {
        if (AGrid->ColWidths(c) < CellTextWidth(AGrid, AGrid->Cells(c, 0))) {
            cut << QStringLiteral("%1: %2 < %3")
                       .arg(AGrid->Cells(c, 0))
                       .arg(AGrid->ColWidths(c))
                       .arg(CellTextWidth(AGrid, AGrid->Cells(c, 0)));
        }
    }
    return cut;
}
} // namespace

// The two cost screens at 1024 x 768: the owner grid's columns as wide as what they show
// ("Kost per Eigenaar" keeps room for a seven-digit sum in its amounts), none wider, so
// that the details beside them get the room; no heading of either grid cut by its section.
TEST_F(ProgramOnDemo, TheCostScreensFitTheirOwnerColumnsAndShowEveryHeading) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ShowAtSize(*form, cSmallestScreen);
    const QString widest = BedragToCurrStr(-Currency::FromCents(999999999));
    for (const auto& [command, sevenDigits] :
         {std::pair{"IndividueleKostenrekening1Click", false}, std::pair{"KostperEigenaar1Click", true}}) {
        SCOPED_TRACE(command);
        Trigger(*form, command);
        EXPECT_TRUE(DockedSettled(*form));
        auto* base = qobject_cast<TFormBaseParent*>(form->CurrentForm());
        ASSERT_NE(base, nullptr);
        const TStringGrid* owners = base->StringGrid;
        const auto* details = base->findChild<TStringGrid*>(QStringLiteral("StringGridOverzicht"));
        ASSERT_NE(details, nullptr);
        EXPECT_TRUE(CutHeadings(owners).isEmpty()) << CutHeadings(owners).join('\n').toStdString();
        EXPECT_TRUE(CutHeadings(details).isEmpty()) << CutHeadings(details).join('\n').toStdString();
        for (int c = 0; c < owners->ColCount(); ++c) {
            int need = sevenDigits && c >= 2 ? CellTextWidth(owners, widest) : 0;
            for (int r = 0; r < owners->RowCount(); ++r) {
                need = std::max(need, CellTextWidth(owners, owners->Cells(c, r)));
            }
            EXPECT_GE(owners->ColWidths(c), need) << owners->Cells(c, 0).toStdString();
            // The cell's margins on both sides, and no more.
            EXPECT_LE(owners->ColWidths(c), need + 24) << owners->Cells(c, 0).toStdString();
        }
        // The owner grid's columns fill its panel without a cut, the details take the rest.
        int columns = owners->GridLineWidth();
        for (int c = 0; c < owners->ColCount(); ++c) {
            columns += owners->ColWidths(c) + owners->GridLineWidth();
        }
        EXPECT_LE(columns, owners->ClientWidth());
        SaveShot(form.get(), QStringLiteral("cost-1024x768-") + QLatin1String(command));
    }
    form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// An owner picked in the docked owners form puts his quota in the status bar, read whole
// at the largest and the smallest window ("Quotiteit: 208/836" was cut to "208/83").
TEST_F(ProgramOnDemo, TheOwnersQuotaInTheStatusBarIsReadWholeAtEverySize) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    auto* owners = Open<TFormEigenaars>(*form, "Eigenaars1Click");
    ASSERT_NE(owners, nullptr);
    const QLabel* quota = form->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel1"));
    ASSERT_NE(quota, nullptr);
    for (const QSize size : {QSize(1600, 900), cSmallestScreen}) {
        SCOPED_TRACE(size.width());
        ShowAtSize(*form, size);
        int shown = 0;
        for (int row = owners->StringGrid->FixedRows(); row < owners->StringGrid->RowCount(); ++row) {
            owners->StringGrid->SetRow(row);
            Settle();
            if (!quota->text().startsWith(QLatin1String("Quotiteit: "))) {
                continue;
            }
            ++shown;
            EXPECT_GE(quota->contentsRect().width(), quota->fontMetrics().horizontalAdvance(quota->text()))
                << quota->text().toStdString();
            EXPECT_LE(quota->geometry().right(), form->statusBar()->width());
        }
        EXPECT_GT(shown, 0);
        SaveShot(form.get(), QStringLiteral("quota-%1x%2").arg(size.width()).arg(size.height()));
    }
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// The payment overview's party column shows every reference whole at 1024 x 768, the
// association's own "VME ZONNEWEG" among all suppliers too.
TEST_F(ProgramOnDemo, ThePaymentOverviewShowsEveryPartyReferenceWhole) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ShowAtSize(*form, cSmallestScreen);
    auto* payments = Open<TFormBetalingsOverzicht>(*form, "mnu_LeveranciersClick");
    ASSERT_NE(payments, nullptr);
    Click(payments->cbAlleLeveranciers);
    Settle();
    const TStringGrid* grid = payments->gridPartijen;
    QStringList references;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
        references << grid->Cells(0, r);
        EXPECT_GE(grid->ColWidths(0), CellTextWidth(grid, grid->Cells(0, r), false))
            << grid->Cells(0, r).toStdString();
    }
    EXPECT_TRUE(references.contains(QStringLiteral("VME ZONNEWEG"))) << references.join(' ').toStdString();
    SaveShot(form.get(), QStringLiteral("payments-1024x768-all-suppliers"));
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

namespace {
// Where Qt itself centres the dialog ADialog: over the window of its parent (over the
// screen without one), less the frame Qt assumes where the windows have none, and kept on
// the screen's available area.
QPoint QtCentred(const QWidget* ADialog) {
    const QRect desk = ADialog->screen()->availableGeometry();
    const QWidget* over = ADialog->parentWidget() ? ADialog->parentWidget()->window() : nullptr;
    const QPoint centre = over ? over->mapToGlobal(QPoint(over->width() / 2, over->height() / 2))
                               : QPoint(desk.x() + desk.width() / 2, desk.y() + desk.height() / 2);
    int frameX = 0;
    int frameY = 0;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            frameX = std::max(frameX, w->geometry().x() - w->x());
            frameY = std::max(frameY, w->geometry().y() - w->y());
        }
    }
    if (frameX == 0 || frameY == 0 || frameX >= 10 || frameY >= 40) {
        frameX = 10;
        frameY = 40;
    }
    QPoint at(centre.x() - ADialog->width() / 2 - frameX, centre.y() - ADialog->height() / 2 - frameY);
    at.setX(std::max(desk.x(), std::min(at.x(), desk.x() + desk.width() - ADialog->width() - frameX)));
    at.setY(std::max(desk.y(), std::min(at.y(), desk.y() + desk.height() - ADialog->height() - frameY)));
    return at;
}

// The window a user gets stands inside the screen, where Qt centres it unless it had to be
// made smaller to fit.
void ExpectCentred(QWidget* AWindow, const QString& AName) {
    SCOPED_TRACE(AName.toStdString());
    Settle();
    const QRect work = AWindow->screen()->availableGeometry();
    const QRect frame = AWindow->frameGeometry();
    EXPECT_TRUE(work.contains(frame))
        << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x' << frame.height();
    if (frame.width() < work.width() && frame.height() < work.height()) {
        const QPoint qt = QtCentred(AWindow);
        EXPECT_EQ(AWindow->pos(), qt)
            << AWindow->pos().x() << ',' << AWindow->pos().y() << " for " << qt.x() << ',' << qt.y();
    }
}

void CheckCentred(const QString& AName, const std::function<void()>& AOpen,
                  const std::function<void(QWidget*)>& AThen = {}) {
    AnswerModal<QWidget>(AOpen, [&](QWidget* AWindow) {
        ExpectCentred(AWindow, AName);
        if (AThen) {
            AThen(AWindow);
        }
    });
}

// The dialogs of the menus, the association picker with its dialog and the country picker
// that dialog opens, and the question at Exit as the screen shows it, each where Qt centres
// it over the main window at the screen size ASize; the country picker with the current
// country in its middle row.
void CheckDialogPlaces(TFormMain& AForm, TScriptedMessageService& AMessages) {
    AForm.showMaximized();
    Settle();
    AMessages.Clear();
    CheckCentred(
        QStringLiteral("VMEClick"), [&] { Trigger(AForm, "VMEClick"); },
        [](QWidget* AList) {
            auto* list = qobject_cast<TFormVMEList*>(AList);
            ASSERT_NE(list, nullptr);
            QPushButton* properties = list->Button(QStringLiteral("&Eigenschappen"));
            ASSERT_NE(properties, nullptr);
            CheckCentred(
                QStringLiteral("VME-Eigenschappen"), [&] { Click(properties); },
                [](QWidget* AVME) {
                    auto* country = AVME->findChild<QToolButton*>(QStringLiteral("SpdBtnSearchCountry"));
                    ASSERT_NE(country, nullptr);
                    CheckCentred(
                        QStringLiteral("VME-Land"), [&] { Click(country); },
                        [](QWidget* APicker) {
                            auto* countries = qobject_cast<TFormCountries*>(APicker);
                            ASSERT_NE(countries, nullptr);
                            const TStringGrid* grid = countries->Grid();
                            const int half = grid->VisibleRowCount() / 2;
                            ASSERT_GT(grid->Row(), half) << "the current country lies in the first rows";
                            EXPECT_NEAR(grid->Row() - grid->TopRow(), half, 1)
                                << "row " << grid->Row() << ", top row " << grid->TopRow();
                        });
                });
        });
    for (const char* command : {"SettingsClick", "mnu_DVClick", "AboutMervalo1Click"}) {
        CheckCentred(QLatin1String(command), [&] { Trigger(AForm, command); });
    }
    // The question at Exit, as the screen shows it.
    IMessageService* scripted = &MessageService();
    InstallScreenMessageService();
    AForm.SetSaveOptions({soKavels});
    bool closed = true;
    CheckCentred(
        QStringLiteral("Exit"), [&] { closed = AForm.close(); },
        [](QWidget* ABox) {
            auto* box = qobject_cast<QMessageBox*>(ABox);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Mervalo"));
            QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        });
    SetMessageService(scripted);
    EXPECT_FALSE(closed);
    AForm.ClearSaveOptions();
    AMessages.Clear();
    AMessages.Answer(mrNo);
    EXPECT_TRUE(AForm.close());
}
} // namespace

TEST_F(ProgramOnDemo, DialogsStandWhereQtCentresThemOnALargeScreen) {
    if (!OnScreenOf(QSize(1600, 900))) {
        return;
    }
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    CheckDialogPlaces(*form, Messages);
}

TEST_F(ProgramOnDemo, DialogsStandWhereQtCentresThemOnTheSmallestScreen) {
    if (!OnScreenOf(cSmallestScreen)) {
        return;
    }
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    CheckDialogPlaces(*form, Messages);
}

namespace {
// The cells of the whole-text columns (amounts, IDs, names) of AGrid that their column
// cuts, and the whole-text columns out of the grid's view as it is shown although the room
// would hold them with the columns before them at their least (their title, or their whole
// text): the texts beside them give up width first. With their texts and widths.
QStringList CutOrHiddenCells(const TStringGrid* AGrid) {
    QStringList faults;
    int reach = 0;
    // A grid the screen scrolled to what it is about is read from there.
    int firstShown = AGrid->FixedCols();
    while (AGrid->horizontalScrollBar()->value() > 0 && firstShown < AGrid->ColCount() &&
           AGrid->CellRect(firstShown, 0).isEmpty()) {
        ++firstShown;
    }
    for (int c = 0; c < AGrid->ColCount(); ++c) {
        if (AGrid->ColWidths(c) == 0) {
            continue; // a column hidden by design
        }
        int least = CellTextWidth(AGrid, AGrid->Cells(c, 0)) + 12;
        for (int r = AGrid->FixedRows(); AGrid->IsWholeTextCol(c) && r < AGrid->RowCount(); ++r) {
            const int need = CellTextWidth(AGrid, AGrid->Cells(c, r)) + 12;
            least = std::max(least, need);
            if (AGrid->ColWidths(c) < need) {
                faults << QStringLiteral("\"%1\": %2 < %3")
                              .arg(AGrid->Cells(c, r))
                              .arg(AGrid->ColWidths(c))
                              .arg(need);
            }
        }
        if (c < AGrid->FixedCols() || c < firstShown) {
            continue; // always in view, or scrolled away on purpose
        }
        reach += least + AGrid->GridLineWidth();
        if (!AGrid->IsWholeTextCol(c) || reach > AGrid->viewport()->width()) {
            continue;
        }
        const QRect title = AGrid->CellRect(c, 0);
        if (title.isEmpty() || title.right() > AGrid->viewport()->geometry().right() + 1) {
            faults << QStringLiteral("column %1 \"%2\" out of view: %3+%4 in %5+%6, scrolled %7")
                          .arg(c)
                          .arg(AGrid->Cells(c, 0))
                          .arg(title.x())
                          .arg(title.width())
                          .arg(AGrid->viewport()->x())
                          .arg(AGrid->viewport()->width())
                          .arg(AGrid->horizontalScrollBar()->value());
        }
    }
    return faults;
}

// Every amount, ID and name a cost screen, the owners and suppliers forms and the invoice
// entry show, whole and in view at the window size ASize.
void CheckWholeTexts(TFormMain& AForm, const QSize& ASize, const QString& AShotPrefix = QString()) {
    ShowAtSize(AForm, ASize);
    struct TScreen {
        const char* Command;
        const char* Grid;    // the object name of a second grid, or nullptr
        QStringList Share{}; // the second grid's columns the screen is about, always in view
    };
    for (const TScreen& screen :
         {TScreen{"KostperKavel1Click", "StringGridOverzicht"},
          TScreen{"KostperEigenaar1Click", "StringGridOverzicht", {"Verdeling", "TOTAAL"}},
          TScreen{"IndividueleKostenrekening1Click",
                  "StringGridOverzicht",
                  {"Kost", "Aandeel", "Kost Individueel"}},
          TScreen{"GlobaleKostenrekening1Click", "StringGridOverzicht"}, TScreen{"Afrekening1Click", nullptr},
          TScreen{"Balansrekening1Click", nullptr}, TScreen{"Eigenaars1Click", nullptr},
          TScreen{"Leveranciers2Click", nullptr}}) {
        SCOPED_TRACE(screen.Command);
        Trigger(AForm, screen.Command);
        auto* docked = qobject_cast<TFormBaseParent*>(AForm.CurrentForm());
        ASSERT_NE(docked, nullptr);
        EXPECT_TRUE(Settled(docked));
        QList<const TStringGrid*> grids{docked->StringGrid};
        if (screen.Grid) {
            grids << docked->findChild<TStringGrid*>(QLatin1String(screen.Grid));
        }
        // Every row of the main grid in turn: the second grid shows that row's lines.
        for (int r = docked->StringGrid->FixedRows(); r < docked->StringGrid->RowCount(); ++r) {
            docked->StringGrid->SetRow(r);
            Settle();
            for (const TStringGrid* grid : grids) {
                ASSERT_NE(grid, nullptr);
                QStringList faults = CutOrHiddenCells(grid);
                for (int c = 0; grid != docked->StringGrid && c < grid->ColCount(); ++c) {
                    const QRect title = grid->CellRect(c, 0);
                    if (screen.Share.contains(grid->Cells(c, 0)) &&
                        (title.isEmpty() || title.right() > grid->viewport()->geometry().right() + 1)) {
                        faults
                            << QStringLiteral(
                                   "the share's column \"%1\" out of view: %2+%3 in %4+%5, scrolled %6 of %7")
                                   .arg(grid->Cells(c, 0))
                                   .arg(title.x())
                                   .arg(title.width())
                                   .arg(grid->viewport()->x())
                                   .arg(grid->viewport()->width())
                                   .arg(grid->horizontalScrollBar()->value())
                                   .arg(grid->horizontalScrollBar()->maximum());
                    }
                }
                EXPECT_TRUE(faults.isEmpty()) << grid->objectName().toStdString() << " row " << r << ":\n"
                                              << faults.join('\n').toStdString();
                if (!faults.isEmpty()) {
                    break;
                }
            }
        }
        // Pictured on the first row, whose lines the second grid shows.
        docked->StringGrid->SetRow(docked->StringGrid->FixedRows());
        Settle();
        SaveShot(&AForm, AShotPrefix + QStringLiteral("whole-%1x%2-").arg(ASize.width()).arg(ASize.height()) +
                             QLatin1String(screen.Command));
    }
    // The invoice entry opens with its list's amount column in view.
    Trigger(AForm, "mnu_FacturenClick");
    Settle();
    auto* invoices = qobject_cast<TFormFacturen*>(AForm.CurrentForm());
    ASSERT_NE(invoices, nullptr);
    AnswerModal<TForm_FactuurIngave>([&] { Click(invoices->btnNieuw); },
                                     [](TForm_FactuurIngave* AEntry) {
                                         Settle();
                                         const QStringList faults = CutOrHiddenCells(AEntry->StringGrid);
                                         EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
                                     });
}
} // namespace

// Both before and after the demo's own import and assignment, which bring the year's
// payments, longer texts and more lines into the report screens.
TEST_F(ProgramOnDemo, AmountsIDsAndNamesAreReadWholeAtBothSizes) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    for (const QSize size : {QSize(1600, 900), cSmallestScreen}) {
        SCOPED_TRACE(size.width());
        CheckWholeTexts(*form, size);
    }
    form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
    ASSERT_TRUE(ImportAndAssignDemoYear(*form, Install.Statement)) << Texts().join('\n').toStdString();
    Messages.Clear();
    SCOPED_TRACE("after the import and the assignment");
    for (const QSize size : {QSize(1600, 900), cSmallestScreen}) {
        SCOPED_TRACE(size.width());
        CheckWholeTexts(*form, size, QStringLiteral("assigned-"));
    }
    form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}

// At 1024 x 768 the message panel of the status bar shows its texts whole: the owner
// chosen in the payment overview, the state of the global settlement.
TEST_F(ProgramOnDemo, TheStatusMessageIsReadWholeOnTheSmallestScreen) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ShowAtSize(*form, cSmallestScreen);
    const QLabel* message = form->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    ASSERT_NE(message, nullptr);
    int shown = 0;
    for (const char* command : {"GlobaleKostenrekening1Click", "mnu_BetalingsOverzichtClick",
                                "Eigenaars1Click", "IndividueleKostenrekening1Click", "Afrekening1Click"}) {
        SCOPED_TRACE(command);
        Trigger(*form, command);
        Settle();
        ASSERT_NE(form->CurrentForm(), nullptr);
        // The first rows of the form's first grid, each chosen in turn.
        auto* grid = form->CurrentForm()->findChild<TStringGrid*>();
        ASSERT_NE(grid, nullptr);
        for (int r = grid->FixedRows(); r < std::min(grid->RowCount(), grid->FixedRows() + 4); ++r) {
            grid->SetRow(r);
            Settle();
            if (message->text().isEmpty()) {
                continue;
            }
            ++shown;
            EXPECT_GE(message->contentsRect().width(),
                      message->fontMetrics().horizontalAdvance(message->text()))
                << message->text().toStdString();
        }
    }
    EXPECT_GT(shown, 0);
    form->MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger();
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
