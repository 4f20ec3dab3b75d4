// The main window's commands of the owners' funds: the calls for funds, the reserve
// fund and the lot sales.
#include "Form_Eigenaars.h"
#include "Form_GarantieFonds.h"
#include "Form_Opvraging.h"
#include "Form_Verdeling.h"
#include "Form_VerkoopHistoriek.h"
#include "Form_VerkoopKavel.h"
#include "UnitMain.h"
#include "Unit_Kavels.h"
#include "Unit_MainServices.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramServices.h"
#include "Unit_VerkoopSplit.h"

#include <QLabel>
#include <QLineEdit>

namespace {
TFactuurSplit InvoiceSplit(TFormMain& AMain) {
    return [&AMain](int ALotNr, TDate ADatum, const QString& AVerkoperID, const QStringList& AKavelIDs) {
        return CreateFactuurDetailsList(AMain, ALotNr, ADatum, AVerkoperID, AKavelIDs);
    };
}

// The sale dialog with the owner pickers of the owners form and the invoice split; true
// when a sale was made. ASellerID: the seller the sale dialog comes back with.
bool RunVerkoopKavel(TFormMain& AMain, bool ASaveDataOnExit, QString* ASellerID = nullptr) {
    TFormVerkoopKavel dialog(&AMain);
    dialog.SaveDataOnExit = ASaveDataOnExit;
    dialog.PickEigenaar = [&dialog](const QString& ACurrent) {
        TFormEigenaars picker(&dialog);
        picker.SetGridIDCol(1);
        picker.SetGridID(ACurrent);
        // A former owner neither sells nor buys.
        picker.SetShowExEigenaars(false);
        return picker.ShowModal(tSelectForm) == mrOk ? picker.GetGridID().trimmed() : QString();
    };
    dialog.CreateEigenaar = [&dialog]() -> std::unique_ptr<TEigenaar> {
        TFormEigenaars input(&dialog);
        input.SetGridIDCol(1);
        input.SetInputFormObject(nullptr);
        if (input.ShowModal(tInputForm) != mrOk || !input.InputFormObject()) {
            return nullptr;
        }
        return std::unique_ptr<TEigenaar>(static_cast<TEigenaar*>(input.InputFormObject()));
    };
    dialog.FactuurSplit = InvoiceSplit(AMain);
    if (AMain.RunDialog(dialog) != QDialog::Accepted) {
        return false;
    }
    if (ASellerID) {
        *ASellerID = dialog.VerkoperID();
    }
    return true;
}

// The owner split dialog for a total that may still be changed; on OK the shares of the
// owners and the amount and info as confirmed.
bool RunOwnerSplit(TFormMain& AMain, const QString& ACaption, const QString& AHeader, TVerdelingsType AType,
                   bool AWithInfo, Currency& ATotal, QString& AInfo, std::vector<TOpvragingShare>& AShares) {
    TFormVerdeling dialog(&AMain);
    dialog.setWindowTitle(ACaption);
    dialog.generalLabelTitle->setText(AHeader);
    dialog.label_bedrag->setText(QStringLiteral("Op te vragen bedrag:"));
    dialog.edBedrag->setReadOnly(false);
    dialog.SetVerdelingsType(AType);
    dialog.SetBedrag(ATotal);
    dialog.PanelInfo->setVisible(AWithInfo);
    dialog.edInfo->setReadOnly(!AWithInfo);
    dialog.edInfo->setText(AInfo);
    if (AMain.RunDialog(dialog) != QDialog::Accepted) {
        return false;
    }
    ATotal = dialog.Bedrag();
    AInfo = dialog.Mededeling();
    AShares.clear();
    for (int row = 1; row <= dialog.DataRowCount(); ++row) {
        AShares.push_back({dialog.getEigenaarID(row), dialog.getVerdeling(row)});
    }
    return true;
}
} // namespace

void TFormMain::Opvraging1Click() {
    DockForm<TFormOpvraging>(
        QStringLiteral("Ophalen gegevens afrekening..."), false, [this](TFormOpvraging& AForm) {
            AForm.SetFormEditable(!ActiveYearDefinitivelyClosed());
            AForm.WriteOpvraging = [this](const TEigenaar& AEigenaar) {
                return Services().UpdateOpvraging(AEigenaar);
            };
            AForm.RunVerdeling = [this](TOpvragingProposal& AProposal,
                                        std::vector<TOpvragingShare>& AShares) {
                return RunOwnerSplit(*this, QStringLiteral("Opvraging"), QStringLiteral("Opvraging kapitaal"),
                                     vtQuotiteit, true, AProposal.Total, AProposal.Info, AShares);
            };
        });
}

void TFormMain::mnuGarantiefondsClick() {
    DockForm<TFormGarantieFonds>(
        QStringLiteral("Ophalen gegevens garantiefonds..."), true, [this](TFormGarantieFonds& AForm) {
            AForm.RunVerdeling = [this](Currency& ATotal, std::vector<TOpvragingShare>& AShares) {
                QString info;
                return RunOwnerSplit(*this, QStringLiteral("Garantiefonds"),
                                     QStringLiteral("Garantiefonds instellen"), vtZero, false, ATotal, info,
                                     AShares);
            };
        });
}

void TFormMain::mnu_VerkoopKavelClick() {
    if (!ActiveBoekjaar()) {
        return;
    }
    // The docked form is shown again from the registers once the sale is made: what the user
    // typed in it goes into them first, so that neither the sale nor its refill loses it.
    QWidget* docked = CurrentForm();
    auto* history = qobject_cast<TFormVerkoopHistoriek*>(docked);
    if (!history && !ApplyDockedGridForm(docked)) {
        return;
    }
    QString seller;
    if (!RunVerkoopKavel(*this, true, &seller)) {
        return;
    }
    if (history) {
        history->FillStringGrids();
        return;
    }
    // The cost screens show the lots' costs per owner, which the new owners change.
    ShowBooksInDockedForm(true);
}

void TFormMain::HistoriekVerkoop1Click() {
    DockForm<TFormVerkoopHistoriek>(
        QStringLiteral("Inlezen gegevens Kavels ..."), true, [this](TFormVerkoopHistoriek& AForm) {
            AForm.RunVerkoopKavel = [this] { return RunVerkoopKavel(*this, false); };
            AForm.FactuurSplit = InvoiceSplit(*this);
            AForm.RunDialog = [this](QDialog& ADialog) { return RunDialog(ADialog); };
            AForm.IndividueleEindafrekening = [this](TEigenaar& AVerkoper, int ALotNr) {
                return EindafrekeningVerkoperAanmaken(AVerkoper, ALotNr);
            };
            AForm.SaveVerkoopDetails = [this] {
                if (Services().SaveVerkoopDetails() != 1) {
                    SetSaveOptions({soVerkoopDetails});
                }
            };
        });
}
