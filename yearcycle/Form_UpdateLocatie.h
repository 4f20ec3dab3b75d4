#pragma once
// The dialog that moves the links of the meetings' documents to another folder.
#include "Form_BaseParentDialogForm.h"
#include "Unit_FolderField.h"
#include "Unit_VerslagenAV.h"

class QLabel;
class QLineEdit;
class QToolButton;

// "Update Locatie Verslagen Vergaderingen": moves the links of all documents from
// their common folder to another one, each link only when its file is found there.
class TFormUpdateLocatie : public TFormBaseParentDialog {
    Q_OBJECT
public:
    explicit TFormUpdateLocatie(QWidget* AOwner = nullptr);

    void SetDocList(TDocList* AList);
    void SetVMEName(const QString& AName);
    const QString& OldLocation() const { return FOldLocation; }
    const QString& NewLocation() const { return FNewLocation; }
    // How many links the last OK changed.
    int ChangedCount() const { return FChanged; }
    void accept() override;
    void spdbtnFolderClick();

    QLabel* lblVME = nullptr;
    QLineEdit* edHuidigeLocatie = nullptr;
    QLineEdit* edNieuweLocatie = nullptr;
    QToolButton* spdbtnFolder = nullptr;
    // Asks for a folder, starting in AStart; empty when none was chosen. The folder
    // dialog unless a test sets its own.
    TFolderPick PickFolder;

private:
    TDocList* FDocList = nullptr;
    QString FOldLocation;
    QString FNewLocation;
    int FChanged = 0;
};
