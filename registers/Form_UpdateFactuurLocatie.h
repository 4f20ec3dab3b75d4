#pragma once
// The dialog that points the invoices' document links at another folder.
#include "Unit_FolderField.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// Points the document links of the year's invoices at another folder that holds the
// same files.
class TFormUpdateFactuurLocatie : public QDialog {
    Q_OBJECT
public:
    explicit TFormUpdateFactuurLocatie(QWidget* AOwner = nullptr);

    void GoClick();
    // The folder picked, empty when cancelled; tests script it.
    TFolderPick ChooseFolder;

    QLabel* lblVME = nullptr;
    QLabel* lblBoekjaar = nullptr;
    QLineEdit* edFolder = nullptr;
    QToolButton* spdbtnFolder = nullptr;
    QPushButton* btnGo = nullptr;
    // "Close": the links changed by "Go" stay, for the next save.
    QPushButton* BitBtnAnnuleren = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QLabel* lblStatus = nullptr;
};
