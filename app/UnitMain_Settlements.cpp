// The main window's settlement runs, cost screens and balance sheet: short delegates to
// documents/.
#include "UnitMain.h"
#include "UnitMain_DocumentHooks.h"

#include "Form_BalansRekening.h"
#include "Form_BaseParent.h"
#include "Form_GeneralDlg.h"
#include "Form_KostScreens.h"
#include "Unit_AfrekeningRuns.h"
#include "Unit_BalansRekening.h"
#include "Unit_Config.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_IndividueleAfrekening.h"
#include "Unit_Kavels.h"
#include "Unit_MainServices.h"
#include "Unit_MainTexts.h"
#include "Unit_VME.h"
#include "Unit_VerkoopHistoriekLogic.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Carries out the settlement runs and opens the cost screens and the balance sheet. A settlement
// command creates a TMainRunHost and hands it to TAfrekeningRuns, which calls back for progress,
// saving and documents; ReportErrors around it turns an error into a message and a false result.
// The cost screens take another path: the docked form is closed, the lots' costs and the owners'
// invoice list are computed, and only then is the new form docked. GeneralDlg and GlobalAbort are
// shared by everything that shows progress, so progress dialogs must not overlap.
void PumpMessages() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The progress dialog of a run and the document routines with one Word instance for the
// whole run, started at the first document.
class TMainRunHost : public TAfrekeningRunHost {
public:
    explicit TMainRunHost(TFormMain& AMain) : FMain(AMain), FHooks(AMain) {}
    // Closes the dialog when a run ends early or by an exception too, so that it cannot stay
    // behind on the screen.
    ~TMainRunHost() override { CloseProgress(); }

    void OpenProgress(const TRunProgress& ASetup) override {
        auto* Dlg = new TFormGeneralDlg(&FMain, true);
        GeneralDlg = Dlg;
        // Cleared for each new dialog; an abort left from an earlier run would otherwise count for
        // this one.
        GlobalAbort = false;
        Dlg->SetHeader(ASetup.Header);
        Dlg->lblInfo3->setText(ASetup.Info3);
        Dlg->SetMaxValue1(ASetup.Max);
        Dlg->SetProgress1(ASetup.Position);
        Dlg->Gauge2->setVisible(ASetup.WithGauge2);
        Dlg->GlobalAbortButton->setVisible(ASetup.WithGauge2);
        Dlg->StatusPanels[2]->clear();
        Dlg->show();
        Dlg->repaint();
        PumpMessages();
    }
    void DialogInfo(const QString& AText) override {
        FMain.SetStatusText(0, AText);
        // A run may report before a dialog is opened or after it is closed. The text then goes to
        // the status bar alone.
        if (GeneralDlg) GeneralDlg->SetGauge1Info(AText);
        PumpMessages();
    }
    void ProgressPosition(int APosition, const QString& AInfo3) override {
        if (!GeneralDlg) return;
        GeneralDlg->SetProgress1(APosition);
        GeneralDlg->lblInfo3->setText(AInfo3);
        PumpMessages();
    }
    void TimeInfo(TDateTime AStart, int AValue, int AMax) override {
        if (GeneralDlg) GeneralDlg->WriteTimeInfo(AStart, AValue, AMax);
    }
    void CloseProgress() override {
        // Makes a second call harmless: the destructor calls this again after a run that already
        // closed its dialog and reset the pointer.
        if (!GeneralDlg) return;
        GeneralDlg->SetProgress1(GeneralDlg->MaxValue1());
        GeneralDlg->close();
        delete GeneralDlg;
        GeneralDlg = nullptr;
        PumpMessages();
    }
    bool Aborted() const override {
        PumpMessages();
        return GlobalAbort;
    }

    // The year's sale splits are booked before any settlement bills the owners, once the
    // user agreed to make it: a seller who keeps lots and his buyer get theirs on their
    // yearly settlements as a former owner gets his on his final one, whether the run
    // started from the sales history, the settlements or the mailing.
    void GenerateIndividueleAfrekening(const QString& AEigenaarID) override {
        BookVerdelingenVerkoop(FMain);
        ::GenerateIndividueleAfrekening(Run(), AEigenaarID);
    }
    void GenerateIndividueleAfrekeningen(const QStringList& AEigenaarIDs,
                                         TAfrekeningRunEvents& AEvents) override {
        BookVerdelingenVerkoop(FMain);
        ::GenerateIndividueleAfrekeningen(Run(), AEigenaarIDs, AEvents);
    }
    void GenerateEindAfrekening(const QString& AVerkoperID, int AVerkoopLot) override {
        BookVerdelingenVerkoop(FMain);
        ::GenerateEindAfrekening(Run(), AVerkoperID, AVerkoopLot);
    }
    // The carry-over into the next year is the year cycle's, behind the program's services.
    std::optional<QStringList> EigenaarsNextBoekjaar() override {
        return FMain.Services().EigenaarsNextBoekjaar();
    }
    void TransferAfrekeningToLastBoekjaar(TEigenaar& AEigenaar) override {
        FMain.Services().TransferAfrekeningToLastBoekjaar(AEigenaar);
    }
    void TransferAfrekeningenToLastBoekjaar(const QStringList& AEigenaarIDs) override {
        FMain.Services().TransferAfrekeningenToLastBoekjaar(AEigenaarIDs);
    }

    // What waits for a save (an edit in the docked form too) would otherwise go to disk
    // with the settlement's own save, or stay behind a settlement made from it.
    bool SavedFirst() override {
        const auto* Docked = qobject_cast<const TFormBaseParent*>(FMain.CurrentForm());
        // Changes can wait in three places: the save options, modified workbooks and an edit not
        // yet applied in the docked form. The question is asked as soon as one of them holds
        // something, and skipped when none does.
        const bool Pending = !FMain.SaveOptions().IsEmpty() || FMain.Services().HasModifiedWorkbooks();
        if (!Pending && !(Docked && Docked->DataChanged())) return true;
        if (ShowDlg(QStringLiteral("Mervalo"), QStringLiteral("Wijzigingen eerst opslaan"),
                    QStringLiteral("Een afrekening wordt meteen bewaard, samen met haar documenten, en "
                                   "wordt gemaakt uit de opgeslagen gegevens. Met OK worden de wijzigingen "
                                   "eerst opgeslagen; met Annuleren wordt geen afrekening gemaakt."),
                    mtConfirmation, Buttons(mbOK, mbCancel)) != mrOk)
            return false;
        try {
            FMain.Services().SaveAll(false, QString(), true);
        } catch (const EReportedError&) {
            // The user has already seen this error, so it passes unchanged and gets no second box.
            throw;
        } catch (const std::exception& AError) {
            // ReportErrors does not catch a plain std::exception. Wrapped like this, the failure
            // reaches the user with the reason and the notice that no settlement was made.
            throw EMervaloError(FailureText(
                QStringLiteral("De wijzigingen konden niet worden bewaard; er werd geen afrekening gemaakt."),
                ReasonOf(AError)));
        }
        return true;
    }
    // The host keeps ownership. This is the same object that Run() passes to the document run, so
    // both work on one set of staged documents.
    TStagedDocuments* Staged() override { return &FStaged; }
    void SaveRun() override { FMain.Services().SaveAll(false, QStringLiteral("Afrekening bewaren"), true); }

private:
    TDocumentRun& Run() {
        // FRun is assigned after the sources and Word because it refers to both. If creating
        // either of them fails, it stays null and the next call starts again. A run that makes no
        // document does not start Word.
        if (!FRun) {
            FSources = FMain.Services().CreateDocumentSources();
            if (!FSources) throw EMervaloError(QStringLiteral("Documenten kunnen niet worden aangemaakt."));
            FWord = std::make_unique<WordApplication>();
            FRun = std::make_unique<TDocumentRun>(TDocumentRun{FMain, *FSources, FHooks, *FWord, &FStaged});
            FStaged.SetRecordFolder(FSources->YearFolder());
        }
        return *FRun;
    }

    TFormMain& FMain;
    TMainDocumentHooks FHooks;
    std::unique_ptr<TDocumentSources> FSources;
    std::unique_ptr<WordApplication> FWord;
    // Refers to the hooks, the sources and Word; declared after them, it is destroyed before them.
    std::unique_ptr<TDocumentRun> FRun;
    TStagedDocuments FStaged;
};

// A run's error reaches the user as an error box.
template <typename TRun> bool ReportErrors(TRun ARun) {
    try {
        return ARun();
    } catch (const EReportedError&) {
        // Undoes a wait cursor that the run had no chance to restore; without an override cursor
        // the call does nothing. No message follows, as this error was shown where it arose.
        QApplication::restoreOverrideCursor();
        return false;
    } catch (const EMervaloError& AError) {
        QApplication::restoreOverrideCursor();
        // The host is a local of the callable, so unwinding has already closed the progress dialog
        // when this box opens.
        MessageDlg(AError.Message(), mtError, Buttons(mbOK));
        return false;
    }
}
} // namespace

bool TFormMain::AfrekeningEigenaarAanmaken(TEigenaar* AEigenaar) {
    return ReportErrors([&] {
        TMainRunHost Host(*this);
        return TAfrekeningRuns(*this, Host).AfrekeningVanEenEigenaarAanmaken(AEigenaar);
    });
}

bool TFormMain::AfrekeningenAlleAanmaken() {
    return ReportErrors([&] {
        TMainRunHost Host(*this);
        return TAfrekeningRuns(*this, Host).AfrekeningenVanAlleEigenaarsAanmaken();
    });
}

bool TFormMain::AfrekeningenAanmaken(const QStringList& AEigenaarIDs) {
    bool made = false;
    ReportErrors([&] {
        TMainRunHost Host(*this);
        // A result without a value counts as false. An error leaves the initial false, so the
        // caller cannot tell the two apart.
        made = TAfrekeningRuns(*this, Host).AfrekeningenAanmaken(AEigenaarIDs).value_or(false);
        return made;
    });
    return made;
}

int TFormMain::EindafrekeningVerkoperAanmaken(TEigenaar& AVerkoper, int ALotNr) {
    // Stays -1 when an error ends the run before the dialog returns a result. The comparison with
    // 1 below only gives ReportErrors its bool, which is ignored here.
    int made = -1;
    ReportErrors([&] {
        TMainRunHost Host(*this);
        made = TAfrekeningRuns(*this, Host).IndividueleEindafrekeningDialog(AVerkoper, ALotNr);
        return made == 1;
    });
    return made;
}

// The owners' costs are computed only once the docked form, which may hold an edit not yet
// applied (a lot's owner typed in the Kavels grid), is closed.
bool TFormMain::CloseAndCalculateKosten(const QString& AStatus) {
    // A refused close stops here, before anything is recalculated, and the false result keeps the
    // caller from docking its screen.
    if (!CloseCurrentForm(AStatus)) {
        return false;
    }
    SetStatusText(0, AStatus);
    Kavels().CalculateKavelKosten();
    Eigenaars().CreateInvoiceList();
    return true;
}

void TFormMain::IndividueleKostenrekening1Click() {
    const QString Status = QStringLiteral("Berekenen Kost per Eigenaar...");
    if (!CloseAndCalculateKosten(Status)) {
        return;
    }
    DockForm<TFormIndividueleKostenRekening>(Status, false, [this](TFormIndividueleKostenRekening& AForm) {
        TFormIndividueleKostenRekening::TActions Actions;
        Actions.YearFolder = [this] {
            // The sources are created only to ask for the path; when there are none, the form gets
            // an empty folder.
            auto Sources = Services().CreateDocumentSources();
            return Sources ? Sources->YearFolder() : QString();
        };
        Actions.AfrekeningEigenaar = [this](TEigenaar* AEigenaar) {
            return AfrekeningEigenaarAanmaken(AEigenaar);
        };
        Actions.AfrekeningenAlle = [this] { return AfrekeningenAlleAanmaken(); };
        Actions.OpenFile = [this](const QString& AFile) { Services().OpenWithDefaultApplication(AFile); };
        Actions.ShowStatus = [this](const QString& AText) { SetStatusText(0, AText); };
        AForm.SetActions(std::move(Actions));
    });
}

void TFormMain::KostperEigenaar1Click() {
    const QString Status = QStringLiteral("Berekenen Kost per Eigenaar...");
    if (CloseAndCalculateKosten(Status)) {
        // Reached only after the earlier form has closed and the costs are up to date, so the new
        // form is filled from fresh figures.
        DockForm<TFormEigenaarKost>(Status, false);
    }
}

void TFormMain::Balansrekening1Click() {
    const QString Status = QStringLiteral("Opmaken Balansrekening ...");
    if (!CloseAndCalculateKosten(Status)) {
        return;
    }
    DockForm<TFormBalansrekening>(Status, false, [this](TFormBalansrekening& AForm) {
        TFormBalansrekening::TActions Actions;
        // Looked up at each call, so a folder changed in the settings counts for a form that is
        // already docked.
        Actions.OutputFolder = [this] { return Config() ? Config()->OutputFolder() : QString(); };
        Actions.Generate = [this](const TBalansList& AList, const QString& ABase) {
            const std::unique_ptr<TDocumentSources> Sources = Services().CreateDocumentSources();
            // Checked before the progress dialog opens and Word is created; the form receives an
            // empty file name.
            if (!Sources) return QString();
            TMainDocumentHooks Hooks(*this);
            // Serves here for its progress dialog alone. The document run below has its own
            // sources, hooks and Word and is given no staged documents. When the writing throws,
            // the destructor still closes the dialog.
            TMainRunHost Progress(*this);
            // The gauge runs to the number of entries plus 7 and starts at 1: a list of 20 gives a
            // maximum of 27. The final false hides the second gauge and the abort button.
            Progress.OpenProgress({QStringLiteral("Opmaken Balansrekening..."),
                                   QStringLiteral("Balansrekening"), AList.Count() + 7, 1, false});
            Progress.DialogInfo(QString());
            // Has to follow DialogInfo, which writes its text to the status bar as well and would
            // blank this one.
            SetStatusText(0, QStringLiteral("Aanmaken Balansrekening..."));
            // Declared before Run, which keeps a reference to it, so Word outlives the run that
            // uses it.
            WordApplication Word;
            TDocumentRun Run{*this, *Sources, Hooks, Word};
            const QString Pdf = WriteBalansRekening(
                Run, AList, Sources->TemplateFile(cBalansrekeningTemplate), ABase,
                cProgramVersion + QStringLiteral(" (") + cProgramReleaseDate + QLatin1Char(')'));
            SetStatusText(0, QString());
            return Pdf;
        };
        Actions.OpenFile = [this](const QString& AFile) { Services().OpenWithDefaultApplication(AFile); };
        Actions.OpenFolder = [this](const QString& AFolder) {
            Services().OpenWithDefaultApplication(AFolder);
        };
        AForm.SetActions(std::move(Actions));
    });
}
