/*
 * Checks how the base dialog lays out its buttons and how the progress dialog drives its gauges,
 * the main window and its time estimate. A recording implementation of the main window hooks is
 * installed for the length of a test, so what the dialog passes on can be read back. The abort
 * flag, the hooks and the GeneralDlg pointer are global state, so the tests put back what they
 * change.
 */
#include "Form_BaseParentDialogForm.h"
#include "Form_GeneralDlg.h"
#include "GTestQt.h"
#include "Unit_MainWindowHooks.h"
#include "Unit_ScreenHelpers.h"
#include "test_main_app.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
struct TRecordingHooks : IMainWindowHooks {
    int Max = -1;
    int Position = 0;
    bool Blocked = false;
    void SetProgressMax(int AValue) override { Max = AValue; }
    void SetProgressPosition(int AValue) override { Position = AValue; }
    int ProgressPosition() const override { return Position; }
    void SetCommandsBlocked(bool ABlocked) override { Blocked = ABlocked; }
    QString ActiveVmeName() const override { return "VME De Linde"; }
    QString ActiveBoekjaarLong() const override { return "1/1/2025-31/12/2025"; }
};

// Hooks is declared before Previous, so it is fully built when its address is handed over. An
// instance must outlive the dialogs that report to it.
struct THooksInstalled {
    TRecordingHooks Hooks;
    IMainWindowHooks* Previous;
    THooksInstalled() : Previous(SetMainWindowHooks(&Hooks)) {}
    ~THooksInstalled() { SetMainWindowHooks(Previous); }
};
} // namespace

TEST(BaseDialog, ScaledOnceButtonsCentredAsAPairHeaderShowsCaption) {
    TAppGuard app;
    TFormBaseParentDialog dlg;
    dlg.setWindowTitle("Interne overboeking");
    dlg.show();
    ASSERT_TRUE(ShownAndSettled(&dlg));
    const int ppi = LogicalPPI(&dlg);
    EXPECT_EQ(dlg.generalLabelTitle->text(), "Interne overboeking");
    // The width follows the screen: at 96 pixels per inch 240 * 96 / 192 gives 120.
    EXPECT_EQ(dlg.BitBtnBekrachtigen->width(), MulDiv(240, ppi, 192));
    const int gap =
        dlg.BitBtnAnnuleren->x() - (dlg.BitBtnBekrachtigen->x() + dlg.BitBtnBekrachtigen->width());
    EXPECT_EQ(gap, 40);
    // The pair is centred by its gap: in a panel 600 wide the right button starts at 320 and the
    // left one ends at 280.
    EXPECT_EQ(dlg.BitBtnAnnuleren->x(), dlg.PanelButtons->width() / 2 + 20);
    EXPECT_EQ(dlg.BitBtnAnnuleren->y(), dlg.BitBtnBekrachtigen->y());
    const QSize first = dlg.size();
    dlg.hide();
    dlg.show();
    ASSERT_TRUE(ShownAndSettled(&dlg));
    // Scaling again on the second show would change the size: at 96 pixels per inch a width of 120
    // would become 60.
    EXPECT_EQ(dlg.size(), first);
    EXPECT_EQ(dlg.BitBtnBekrachtigen->width(), MulDiv(240, ppi, 192));
}

TEST(ProgressDialog, GaugesMirrorTheMainWindowAndAbortRaisesTheFlag) {
    TAppGuard app;
    THooksInstalled h;
    GlobalAbort = false;
    auto* dlg = new TFormGeneralDlg(nullptr, true);
    GeneralDlg = dlg;
    EXPECT_EQ(dlg->lblVME->text(), "VME De Linde");
    EXPECT_EQ(dlg->lblInfo1->text(), "1/1/2025-31/12/2025");
    EXPECT_FALSE(dlg->Gauge2->isVisibleTo(dlg));
    dlg->SetMaxValue1(10);
    EXPECT_EQ(h.Hooks.Max, 10);
    dlg->SetMaxValue2(4);
    dlg->SetProgress2(2);
    // Only the first gauge reaches the main window; the second one's 4 and 2 leave it at 10 and 0.
    EXPECT_EQ(h.Hooks.Max, 10);
    EXPECT_EQ(h.Hooks.Position, 0);
    dlg->SetProgress1(2);
    EXPECT_EQ(h.Hooks.Position, 2);
    // The second argument is added to the gauge: 2 + 3 = 5. Below, 3 names no gauge, so both stay
    // put.
    dlg->UpdateProgressbar(1, 3);
    EXPECT_EQ(dlg->Progress1(), 5);
    EXPECT_EQ(h.Hooks.Position, 5);
    dlg->UpdateProgressbar(3, 3);
    EXPECT_EQ(dlg->Progress1(), 5);
    EXPECT_EQ(dlg->Progress2(), 2);
    EXPECT_EQ(h.Hooks.Position, 5);

    dlg->show();
    EXPECT_TRUE(h.Hooks.Blocked); // no second command while the work runs
    dlg->GlobalAbortButton->show();
    dlg->GlobalAbortButton->click();
    // A second click must leave the flag raised, not toggle it back.
    dlg->GlobalAbortButton->click();
    EXPECT_TRUE(GlobalAbort);
    EXPECT_EQ(dlg->StatusPanels[0]->text(), "Aborting...");
    dlg->close();
    EXPECT_FALSE(h.Hooks.Blocked);
    EXPECT_EQ(h.Hooks.Position, 0);
    delete dlg;
    EXPECT_EQ(GeneralDlg, nullptr);
    GlobalAbort = false;

    TFormGeneralDlg plain;
    EXPECT_EQ(plain.MaxValue1(), 8);
    EXPECT_TRUE(plain.lblVME->text().isEmpty());
}

TEST(ProgressDialog, RemainingTimeEstimateAndCountdown) {
    TAppGuard app;
    const double twoMinutes = 2.0 / 1440;
    // 120000 ms over 9 + 1 steps is 12000 each, times the 31 steps left.
    EXPECT_EQ(TFormGeneralDlg::RemainingMs(twoMinutes, 9, 40), 372000);     // 6 minutes 12 seconds
    EXPECT_EQ(TFormGeneralDlg::RemainingMs(twoMinutes, 0, 1), 120000);      // AValue 0 divides by 1
    EXPECT_EQ(TFormGeneralDlg::RemainingMs(1 + twoMinutes, 9, 40), 372000); // whole days do not count
    EXPECT_EQ(TimeSpanText(372000), "00:06:12");
    TFormGeneralDlg dlg;
    dlg.WriteTimeInfo(Now() - twoMinutes, 9, 40);
    EXPECT_TRUE(dlg.Timer1->isActive());
    EXPECT_EQ(dlg.lblInfo4->text(), dlg.StatusPanels[2]->text());
    const int64_t before = dlg.RemainingTimeMs();
    // Called directly, so the test need not wait for the timer; one tick takes off a second.
    dlg.Timer1Timer();
    EXPECT_EQ(dlg.RemainingTimeMs(), before - 1000);
    EXPECT_EQ(dlg.StatusPanels[2]->text(), TimeSpanText(before - 1000));
}
