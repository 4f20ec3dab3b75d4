// The main window on the demo at the smallest screen the program is made for: every
// docked form, with its buttons and fields, lies inside the window.
#include "ModalWindow.h"
#include "ProgramOnDemoFixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>

namespace {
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

TEST_F(ProgramOnDemo, EveryDockedFormFitsTheSmallestScreen) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    const char* const commands[] = {"Eigenaars1Click",
                                    "KostKlasse1Click",
                                    "Rubrieken1Click",
                                    "Kavels1Click",
                                    "Leveranciers2Click",
                                    "Rekeningstelsel1Click",
                                    "mnu_FacturenClick",
                                    "mnu_BetalingsOverzichtClick",
                                    "mnu_ZichtrekeningClick",
                                    "GlobaleKostenrekening1Click",
                                    "IndividueleKostenrekening1Click",
                                    "Afrekening1Click",
                                    "HistoriekVerkoop1Click",
                                    "KostperKavel1Click",
                                    "KostperEigenaar1Click",
                                    "PeriodiekeActies1Click",
                                    "Opvraging1Click",
                                    "Balansrekening1Click",
                                    "Verslagen1Click",
                                    "mnuGarantiefondsClick"};
    // Out of the maximised state the start-up gives, at the size asked for.
    form->showMaximized();
    form->showNormal();
    const QSize size(1024, 768);
    form->resize(size);
    Settle();
    ASSERT_EQ(form->size(), size);
    for (const char* command : commands) {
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
} // namespace

// Every modal dialog the menu opens lies inside the screen's available area, with its
// buttons inside the dialog, however large its design size.
TEST_F(ProgramOnDemo, EveryMenuDialogFitsTheScreen) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    const char* const commands[] = {"Dagboeken1Click",
                                    "AboutMervalo1Click",
                                    "mnu_FinancieelClick",
                                    "mnu_DVClick",
                                    "mnu_BankVerrichtingClick",
                                    "InterneOverboeking1Click",
                                    "mnu_VerkoopKavelClick",
                                    "SettingsClick",
                                    "VMEClick"};
    Settle();
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        QAction* action = form->MenuAction(QLatin1String(command));
        ASSERT_NE(action, nullptr);
        AnswerModal<QDialog>([action] { action->trigger(); },
                             [](QDialog* dialog) {
                                 const QRect work = dialog->screen()->availableGeometry();
                                 SCOPED_TRACE(dialog->metaObject()->className());
                                 EXPECT_TRUE(work.contains(dialog->frameGeometry()))
                                     << work.width() << 'x' << work.height() << " holds no "
                                     << dialog->frameGeometry().width() << 'x'
                                     << dialog->frameGeometry().height();
                                 for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
                                     const QRect r(b->mapTo(dialog, QPoint(0, 0)), b->size());
                                     EXPECT_TRUE(!b->isVisibleTo(dialog) || dialog->rect().contains(r))
                                         << b->objectName().toStdString() << ' ' << b->text().toStdString();
                                 }
                             });
    }
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_TRUE(form->close());
}
