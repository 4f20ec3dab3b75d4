#pragma once
// The settings dialog "Instellingen".
#include "Unit_Options.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;
class TConfig;
class TVME;
class TVMEList;

// "Instellingen": the settings of the installation, and per association whether its
// accounts and invoices are also copied to a public folder.
class TFormOptions : public QDialog {
    Q_OBJECT
public:
    // AVMEList: the program's association list, which OK updates with the public folders.
    TFormOptions(QWidget* AOwner, TVMEList& AVMEList);

    // AActive: the open association (its public folders are shown first).
    void SetData(const TConfig& AConfig, const TVME* AActive);
    void GetData(TConfig& AConfig) const;
    bool SyndicusModified() const { return FSyndicusModified; }
    bool PubliekBestandModified() const { return FPublicFolderChanged; }
    // The data folder the dialog names.
    QString DBFolder() const;

    // Chooses a folder (title, start folder); "" when cancelled. Tests answer instead.
    std::function<QString(const QString&, const QString&)> ChooseFolder;

    void ShowPage(int AIndex);
    void ShowPublicVME(int AIndex);
    void done(int AResult) override;

    QListWidget* ListBox = nullptr;
    QStackedWidget* PageControl = nullptr;
    QCheckBox* cb_ShowVME = nullptr;
    QLabel* lblDefaultVME = nullptr;
    QComboBox* cb_VME = nullptr;
    QLineEdit* ed_Syndicus_Bedrijf = nullptr;
    QLineEdit* ed_Syndicus_Naam = nullptr;
    QLineEdit* ed_Syndicus_Straat = nullptr;
    QLineEdit* ed_Syndicus_Nr = nullptr;
    QLineEdit* ed_Syndicus_Postcode = nullptr;
    QLineEdit* ed_Syndicus_Woonplaats = nullptr;
    QLineEdit* ed_Syndicus_Tel1 = nullptr;
    QComboBox* cb_Syndicus_TelInfo1 = nullptr;
    QLineEdit* ed_Syndicus_Tel2 = nullptr;
    QComboBox* cb_Syndicus_TelInfo2 = nullptr;
    QLineEdit* ed_Syndicus_email = nullptr;
    QLineEdit* ed_Syndicus_url = nullptr;
    QLineEdit* ed_DBFolder = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* ed_OutputFolder = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QComboBox* cb_VME2 = nullptr;
    QCheckBox* cb_Rekeningen = nullptr;
    QLineEdit* ed_MirrorRekening_Folder = nullptr;
    QToolButton* spdbtn_Rekeningen = nullptr;
    QCheckBox* cb_Facturen = nullptr;
    QLineEdit* ed_MirrorFacturen_Folder = nullptr;
    QToolButton* spdbtn_Facturen = nullptr;
    QLineEdit* ed_MailSMTPServer = nullptr;
    QLineEdit* ed_MailSMTPPort = nullptr;
    QCheckBox* cbTLS = nullptr;
    QLineEdit* ed_MailName = nullptr;
    QLineEdit* ed_MailSender = nullptr;
    QLineEdit* ed_MailPWD = nullptr;
    QToolButton* spdbtnShowPWD = nullptr;
    QTextEdit* re_MailSignature = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

private:
    QWidget* BuildAlgemeen();
    QWidget* BuildBestanden();
    QWidget* BuildMailSettings();
    void cb_ShowVMEClick();
    void MirrorClick(bool AFacturen);
    void PickFolder(QLineEdit* AEdit, const QString& ATitle);
    void ShowPassword(bool AMasked);
    TPublicFolders* PublicVME();

    TVMEList& FMainList;
    TPublicFolderList FVMEList;
    int FPublicVME = -1; // position in FVMEList; -1 none
    int FPriorComboIndex = -1;
    bool FSyndicusModified = false;
    bool FPublicFolderChanged = false;
    bool FFilling = false;
};

// The folder dialog of the settings: folders only, existing paths, "Selecteren".
QString SelectFolder(QWidget* AOwner, const QString& ATitle, const QString& AStart);
