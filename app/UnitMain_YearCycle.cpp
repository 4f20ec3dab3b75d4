/*
 * Serves the main window's menu commands that close, definitively close, change and open a
 * financial year. Three of the handlers only adapt: each builds a local hooks object that forwards
 * dialogs, saving, workbooks and display to the window and its services, then passes it with the
 * window to a routine that decides which hook runs and when. The hooks object lives on the
 * handler's stack and holds the window by reference, so it must not be kept after the routine
 * returns. The fourth handler just docks a form.
 */
#include "UnitMain.h"

#include "Form_AanpassingBoekjaar.h"
#include "Form_AfsluitingBoekjaar.h"
#include "Form_OpeningNieuwBoekjaar.h"
#include "Unit_AanpassingBoekjaar.h"
#include "Unit_AfsluitingBoekjaar.h"
#include "Unit_Config.h"
#include "Unit_DataFolders.h"
#include "Unit_DateTime.h"
#include "Unit_DefinitieveAfsluiting.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_MainServices.h"
#include "Unit_SplashScreen.h"
#include "Unit_VME.h"

#include <QLabel>
#include <QProgressBar>

void TFormMain::mnu_NieuwBoekjaarClick() {
    // The window's side of the closing; a local class reaches the window as this
    // member function does.
    struct TWindowAfsluiting : TAfsluitingHooks {
        TFormMain& F;
        explicit TWindowAfsluiting(TFormMain& AForm) : F(AForm) {}

        TDataFolders DataFolders() override { return TDataFolders(*F.FConfig); }
        // APeriode goes both ways: its four dates fill the dialog, and after an OK the answer
        // comes back in it. A cancelled dialog returns false and leaves the caller's dates as they
        // were.
        bool AskNieuwePeriode(const QString& AVMENaam, TNieuwePeriode& APeriode) override {
            TFormAfsluitingBoekjaar dialog(&F);
            dialog.SetVMENaam(AVMENaam);
            dialog.SetOVR1(APeriode.OVR1);
            dialog.SetAFS1(APeriode.AFS1);
            dialog.SetOVR2(APeriode.OVR2);
            dialog.SetAFS2(APeriode.AFS2);
            if (F.RunDialog(dialog) != QDialog::Accepted) {
                return false;
            }
            // Only the end of the second period is taken over; OVR1, AFS1 and OVR2 keep the values
            // the caller passed in, whatever the dialog holds.
            APeriode.AFS2 = dialog.AFS2();
            return true;
        }
        bool AlleVerrichtingenToegewezen() override { return F.AlleVerrichtingenToegewezen(); }
        bool CloseCurrentForm() override { return F.CloseCurrentForm(QString()); }
        void SaveAll(bool AFullDB) override { F.FServices->SaveAll(AFullDB, QString(), true); }
        // The start-up window shows the closing's steps.
        std::unique_ptr<TFormSplashScreen> Splash;
        // The window is made at the first reported step and reused for the later ones, so a
        // closing that stops before any step never shows it. The gauge runs from 0 to 10: step 5
        // puts it halfway.
        void ShowProgress(int AStep, const QString& AText) override {
            if (!Splash) {
                Splash = std::make_unique<TFormSplashScreen>();
                Splash->lbl_Version->clear();
                Splash->lbl_ReleaseDate->clear();
                Splash->Gauge->setRange(0, 10);
                Splash->show();
            }
            Splash->Gauge->setValue(AStep);
            Splash->SetVMEText(AText);
            F.SetStatusText(0, AText);
        }
        // The status text is cleared even when no step was shown. Resetting the pointer lets a
        // later ShowProgress start with a new window, and makes a second call here harmless to the
        // first one's result.
        void CloseProgress() override {
            F.SetStatusText(0, QString());
            if (!Splash) {
                return;
            }
            Splash->Finish();
            Splash.reset();
        }
        void OpenBoekjaarWorkBooks(int ASlot) override { F.FServices->OpenBoekjaarWorkBooks(ASlot); }
        // A failed load ends here for std::exception: the user gets the reason, the association is
        // closed, and the calling routine continues as after a normal return. It therefore can't
        // tell from this call whether the year was loaded.
        void ReloadActiveBoekjaar() override {
            try {
                F.LoadDataActiveBoekjaar(nullptr);
            } catch (const std::exception& error) {
                ShowDlg(QString(), QStringLiteral("Het boekjaar kon niet opnieuw worden ingelezen."),
                        FailureText(QString(), ReasonOf(error)), mtError, Buttons(mbOK));
                F.CloseVMEAfterFailedLoad();
            }
        }
        // Rebuilds the year box from the association's list. The labels are added in list order,
        // so a row number in the box equals IndexOfBoekjaar, on which the selection below relies.
        // An association with an active year must be open.
        void BoekjarenChanged() override {
            TVME* vme = F.ActiveVME();
            QStringList labels;
            for (const auto& year : vme->BoekjaarList()) {
                labels << year->BoekJaarAsString(1);
            }
            {
                // Clearing and refilling a combo box moves its current index, to -1 and then to 0,
                // and each move would signal a choice the user did not make. The inner braces end
                // the block before the real selection is set.
                const QSignalBlocker block(F.cbBoekjaar);
                F.cbBoekjaar->clear();
                F.cbBoekjaar->addItems(labels);
            }
            F.SetBoekjaarItemCount(static_cast<int>(labels.size()));
            F.BoekjaarItemSelected(vme->IndexOfBoekjaar(vme->ActiveBoekjaar()));
            // FCBIndex has to follow the row just selected, since the rows may have shifted with
            // the new list.
            F.FCBIndex = vme->IndexOfBoekjaar(vme->ActiveBoekjaar());
        }
        void ShowSummary() override { F.ShowDataActiveBoekjaarOnMainWindow(F.ActiveVME()); }
    };
    TWindowAfsluiting hooks(*this);
    VoorlopigeAfsluiting(*this, hooks, Now());
}

void TFormMain::mnu_DefinitieveAfsluitingClick() {
    struct TWindowDefinitief : TDefinitieveAfsluitingHooks {
        TFormMain& F;
        explicit TWindowDefinitief(TFormMain& AForm) : F(AForm) {}
        void ShowStatus(const QString& AText) override { F.SetStatusText(0, AText); }
        bool CheckBalansenOverdrachtOk(QString& AErrEigenaarID) override {
            return F.FServices->CheckBalansenOverdrachtOk(AErrEigenaarID);
        }
        QStringList OverdrachtVerschillen() override { return F.FServices->OverdrachtVerschillen(); }
        void OpnieuwOverdragen() override { F.FServices->OpnieuwOverdragen(); }
        bool AfrekeningenOpnieuwMaken(const QStringList& AEigenaarIDs) override {
            return F.AfrekeningenAanmaken(AEigenaarIDs);
        }
        bool HasPendingChanges() override { return F.HasPendingChanges(); }
        void SaveAll() override { F.FServices->SaveAll(false, QString(), true); }
        void ShowSummary() override { F.ShowDataActiveBoekjaarOnMainWindow(F.ActiveVME()); }
    };
    TWindowDefinitief hooks(*this);
    CloseCurrentForm(QString());
    DefinitieveAfsluiting(*this, hooks, Now());
}

void TFormMain::mnu_BoekjaarAanpassenClick() {
    struct TWindowAanpassing : TAanpassingHooks {
        TFormMain& F;
        explicit TWindowAanpassing(TFormMain& AForm) : F(AForm) {}
        // AOVR and AAFS hold the proposed period on entry and the chosen one after an OK; a cancel
        // leaves both untouched. The remaining arguments are limits for the dialog and are not
        // checked again here.
        bool AskPeriode(TDate& AOVR, TDate& AAFS, bool AStartChangeable, TDate AMaxStart,
                        TDate AMinEnd) override {
            TFormAanpassingBoekjaar dialog(&F);
            dialog.Setup(AOVR, AAFS, AStartChangeable, AMaxStart, AMinEnd);
            if (F.RunDialog(dialog) != QDialog::Accepted) {
                return false;
            }
            AOVR = dialog.OVR2();
            AAFS = dialog.AFS2();
            return true;
        }
        bool HasPendingChanges() override { return F.HasPendingChanges(); }
        void SaveAll() override { F.FServices->SaveAll(false, QString(), true); }
        QString VMEFolder(const QString& AVMENaam) override {
            return TDataFolders(*F.FConfig).VMEFolder(AVMENaam);
        }
        // Hands the unsaved changes of slot 0 over to the window's save options, so that they
        // still count as pending there. This hook, CloseYearWorkBooks and OpenYearWorkBooks must
        // all name the same slot.
        void KeepUnsavedWorkbookChanges() override {
            // Empty options would clear the flags pending already.
            const TSaveOptions writers = F.FServices->TakeUnsavedBoekjaarSlot(0);
            if (!writers.IsEmpty()) {
                F.SetSaveOptions(writers);
            }
        }
        void CloseYearWorkBooks() override { F.FServices->CloseBoekjaarSlot(0); }
        void OpenYearWorkBooks() override { F.FServices->OpenBoekjaarWorkBooks(0); }
        void RelocateInvoiceLinks(const QString& APath,
                                  const std::function<QString(const QString&)>& ARelocate,
                                  const std::function<void()>& ABeforeWrite) override {
            F.FServices->RelocateInvoiceLinks(APath, ARelocate, ABeforeWrite);
        }
        // Unlike the closing, this replaces one label and keeps the rows: the active year has new
        // dates but the same place in the list. Setting an item's text does not move the current
        // index, so no signals are blocked.
        void BoekjarenChanged() override {
            TVME* vme = F.ActiveVME();
            const int index = vme->IndexOfBoekjaar(vme->ActiveBoekjaar());
            F.cbBoekjaar->setItemText(index, vme->ActiveBoekjaar()->BoekJaarAsString(1));
            F.ShowDataActiveBoekjaarOnMainWindow(vme);
        }
    };
    TWindowAanpassing hooks(*this);
    // A form that refuses to close stops the command before any hook has run, so the period and
    // the workbooks stay as they are.
    if (CloseCurrentForm(QString())) {
        AanpassingBoekjaar(*this, hooks);
    }
}

void TFormMain::mnu_OpeningBoekjaarClick() {
    DockForm<TFormOpeningBoekjaar>(QStringLiteral("Opening Nieuw Boekjaar..."), true);
}
