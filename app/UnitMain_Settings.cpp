// "&Instellingen...": the settings dialog, and moving the database folder.
#include "UnitMain.h"

#include "Form_Leveranciers.h"
#include "Form_Options.h"
#include "Unit_Config.h"
#include "Unit_DataFolderMove.h"
#include "Unit_Dlg.h"
#include "Unit_Options.h"
#include "Unit_VME.h"

#include <QDir>

void TFormMain::SettingsClick() {
    if (!FConfig) {
        return;
    }
    // Pending edits of the managing agent in the docked suppliers form reach the settings.
    if (TFormLeveranciers* suppliers = DockedSyndicusForm()) {
        suppliers->Speicher();
    }
    const TPublicFolderList publicFolders = CopyPublicFolders(VMEList());
    TFormOptions dialog(this, VMEList());
    dialog.SetData(*FConfig, ActiveVME());
    const QString oldFolder = FConfig->DBFolder();
    if (RunDialog(dialog) != QDialog::Accepted) {
        return;
    }
    dialog.GetData(*FConfig);
    // The settings name the new folder only once the data is there.
    FConfig->SetDBFolder(oldFolder);
    const QString newFolder = QDir::cleanPath(dialog.DBFolder());
    if (!newFolder.isEmpty() && newFolder != QDir::cleanPath(oldFolder)) {
        ChangeDataFolder(newFolder);
    }
    FConfig->WriteConfigToIniFile();
    if (dialog.SyndicusModified()) {
        SetSaveOptions(TSaveOptions{soLeveranciers});
        if (TFormLeveranciers* suppliers = DockedSyndicusForm()) {
            suppliers->SetLeverancier(suppliers->Leverancier());
        }
    }
    if (dialog.PubliekBestandModified()) {
        // The list as it was until the list on disk may take the new folders: kept as
        // another program changed it, or cancelled, the list in memory has no others.
        const TPublicFolderList chosen = CopyPublicFolders(VMEList());
        ApplyPublicFolders(publicFolders, VMEList());
        if (FServices->MayWriteVMEList(VMEList())) {
            ApplyPublicFolders(chosen, VMEList());
            FServices->SaveVMEList(VMEList());
        }
    }
}

bool TFormMain::ChangeDataFolder(const QString& ANewFolder) {
    const QString caption = QStringLiteral("Instellingen");
    const QString title = QStringLiteral("Database folder niet gewijzigd");
    // Nothing may be open in the folder while it moves: the open association is saved
    // (or its changes dropped) and closed, and every workbook with it.
    if (!CloseCurrentForm(QString()) || !AskSaveOpenVME()) {
        ShowDlg(caption, title, QStringLiteral("De open VME werd niet gesloten."), mtWarning, Buttons(mbOK));
        return false;
    }
    const int openID = ActiveVME() ? ActiveVME()->ID() : -1;
    FServices->InitializeWorkBooks();
    FServices->ClearWorkBookList();
    ClearSaveOptions();
    SetActiveVME(nullptr);
    ClearSummaryNames();
    for (int i = static_cast<int>(FServices->OpenWorkbookNames().size()) - 1; i >= 0; --i) {
        FServices->CloseWorkbook(i);
    }
    QStringList failures;
    bool moved = false;
    if (!FServices->OpenWorkbookNames().isEmpty()) {
        failures << QStringLiteral("Niet alle werkboeken konden worden gesloten.");
    } else {
        moved = MoveDataFolder(FConfig->DBFolder(), ANewFolder, failures, MoveEntry);
    }
    if (moved) {
        FConfig->SetDBFolder(ANewFolder);
        // The lock goes with the data, so a copy started on the new place sees this one.
        FServices->LockDataFolder(*FConfig);
    }
    // The store opens its workbooks again, in the folder the settings name now.
    FDataBaseCheckOk = FServices->CheckDataBase(*FConfig) && FServices->OpenLeveranciersWorkBook();
    if (!failures.isEmpty()) {
        ShowDlg(caption, title, failures.join(QLatin1Char('\n')), mtError, Buttons(mbOK));
    }
    if (openID >= 0 && FDataBaseCheckOk) {
        OpenVME(openID);
    }
    return moved;
}
