// The main window's settlements overview and its mailing: the screen docked, the
// send dialog for each reviewed mail, the settlement rows written or marked.
#include "Form_Afrekening.h"
#include "Form_SendMail.h"
#include "UnitMain.h"
#include "Unit_AfrekeningMailing.h"
#include "Unit_Config.h"
#include "Unit_DocumentToolkit.h"
#include "Unit_Eigenaars.h"
#include "Unit_IndySecureMailClient.h"
#include "Unit_MailBody.h"
#include "Unit_MainServices.h"
#include "Unit_VME.h"

namespace {

// Links the settlements screen and its mailing to the main window. Docking the screen fills a set
// of callbacks that forward to the window's run, file and status routines, and gives the mailing
// an object through which it reaches the configuration, the review dialog, the mail client and the
// saving of rows. For a mail under review, the dialog is filled from the mail, shown modally and
// read back before its answer is returned.
class TMainMailSurroundings : public TAfrekeningMailSurroundings {
public:
    TMainMailSurroundings(TFormMain& AMain, QWidget* ADialogOwner)
        : FMain(AMain), FDialogOwner(ADialogOwner) {}
    const TConfig& Config() const override { return *FMain.Config(); }
    QString YearFolder() const override {
        // The sources are created for this one path; without them the folder is empty.
        auto sources = FMain.Services().CreateDocumentSources();
        return sources ? sources->YearFolder() : QString();
    }
    QString TemplateFile() const override { return FMain.Config()->GetFileLocation(cMailBodyTemplate); }
    int ReviewMail(TAfrekeningMail& AMail, const QString& ATitel, int APosition, int ACount) override {
        TFormSendMail dialog(FDialogOwner, Config(),
                             FMain.ActiveVME() ? FMain.ActiveVME()->Naam() : QString());
        FillReviewDialog(dialog, AMail, ATitel, APosition, ACount);
        dialog.SetTrustStore(FMain.Services().MailTrustStore());
        dialog.SetOwnerPicker([this, &dialog] { return FMain.PickOwnerMailAddress(&dialog); });
        KeepInWorkArea(&dialog);
        const int answer = dialog.exec();
        // Done for every answer, not just an accepting one, and before the local dialog is
        // destroyed on return.
        ReadReviewDialog(dialog, AMail);
        return answer;
    }
    void Send(TSSLEmail& AClient) override {
        AClient.SetCAFile(FMain.Services().MailTrustStore());
        AClient.SendEmail();
    }
    void MarkAfrekeningModified() override { FMain.SetSaveOptions(TSaveOptions{soAfrekening}); }
    void SaveAfrekeningRowsNow(const std::vector<const TEigenaar*>& AMailed) override {
        FMain.Services().SaveAfrekeningRowsNow(AMailed);
    }

private:
    TFormMain& FMain;
    // Not owned: the docked form is the parent of the review dialogs, so it has to be alive
    // whenever ReviewMail runs.
    QWidget* FDialogOwner;
};

} // namespace

void TFormMain::Afrekening1Click() {
    DockForm<TFormAfrekening>(
        QStringLiteral("Ophalen gegevens afrekening..."), false, [this](TFormAfrekening& AForm) {
            // Only a definitive closing locks this screen. A provisionally closed year, which
            // FormEditableRule already refuses, can still be edited here, and so can the screen
            // without an active year.
            AForm.SetFormEditable(!ActiveBoekjaar() || !ActiveBoekjaar()->DefinitieveAfsluiting());
            TFormAfrekening::TActions actions;
            actions.GenerateGlobal = [this] { GenerateGlobaleKostenRekening(); };
            actions.GenerateOne = [this](const QString& AID) {
                return AfrekeningEigenaarAanmaken(Eigenaars().Owner(AID));
            };
            actions.GenerateAll = [this] { return AfrekeningenAlleAanmaken(); };
            actions.OpenFile = [this](const QString& AFile) { Services().OpenWithDefaultApplication(AFile); };
            actions.ShowOwner = [this](const TEigenaar* AOwner) { ShowQuotiteitInStatusBar(AOwner, true); };
            actions.Mail = std::make_shared<TMainMailSurroundings>(*this, &AForm);
            AForm.SetActions(std::move(actions));
        });
}
