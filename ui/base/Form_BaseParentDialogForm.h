#pragma once
// The base of the small modal entry dialogs.
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;
class QVBoxLayout;
class TFormBaseParent;

// The base of the small modal entry dialogs: a header repeating the caption, a
// content area the derived dialog fills, "Bekrachtigen" and "Annuleren" centred
// as a pair, and a status bar. Scaled once from its 192 ppi design.
class TFormBaseParentDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFormBaseParentDialog(QWidget* AOwner = nullptr);

    QFrame* GeneralPanelHeader = nullptr;
    QLabel* generalLabelTitle = nullptr;
    // Where the derived dialog puts its controls.
    QWidget* ContentArea = nullptr;
    QFrame* PanelButtons = nullptr;
    QPushButton* BitBtnBekrachtigen = nullptr;
    QPushButton* BitBtnAnnuleren = nullptr;
    QStatusBar* StatusBar = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    // Enter in a field that holds a choice typed in (an editable combo box) confirms too,
    // which the box itself would keep for its list.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    // The caption the header repeats; derived dialogs that change the caption later set the label themselves.
    void FormCreate();

private:
    void PlaceButtons();
    bool FInitialized = false;
};
