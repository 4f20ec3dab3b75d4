#pragma once
#include "Unit_MainServices.h"
#include "Unit_MainTexts.h"
#include "Unit_MainWindowHooks.h"
#include "Unit_ProgramContext.h"

#include <QComboBox>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TConfig;
class TEigenaar;
class TRekeningList;

// The fiscal-year choice: it only drops down. While closed, typing and the arrow keys
// (unless Alt is held) do nothing; the mouse wheel does not change the year either.
class TBoekjaarComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;
    bool PoppedUp() const { return FPoppedUp; }
signals:
    void DropDown();

protected:
    void keyPressEvent(class QKeyEvent* AEvent) override;
    void wheelEvent(class QWheelEvent* AEvent) override;

private:
    bool FPoppedUp = false;
};

// The main window of Mervalo and the program's context for as long as it runs: the
// registers live in TProgramContext, the window adds the summary, the status bar and
// the fiscal-year choice. Its single instance is FormMain.
class TFormVMEList;

class TFormMain : public QMainWindow,
                  public TProgramContext,
                  private TContextHooks,
                  private IMainWindowHooks {
    Q_OBJECT
public:
    explicit TFormMain(std::unique_ptr<IMainServices> AServices, QWidget* AParent = nullptr);
    ~TFormMain() override;

    // Start-up up to its first failure; the window is built whatever happens.
    void FormCreate();
    // The first showing: the summary, or the error box of the first start-up failure
    // after which the window closes.
    void FormShow();

    bool DLLsLoaded() const { return FDLLsLoaded; }
    bool ExcelInstalled() const { return FExcelInstalled; }
    bool DataBaseCheckOk() const { return FDataBaseCheckOk; }
    bool ApplicationClosing() const { return FApplicationClosing; }
    TConfig* Config() const { return FConfig.get(); }
    const QStringList& BankList() const { return FBankList; }
    IMainServices& Services() const { return *FServices; }

    // Opening associations and switching fiscal years.
    void SetActiveVME(TVME* AVME) override;
    // 0 read, -1 no fiscal-years workbook, -2 wrong sheet, -3 no table; raises error 574
    // when the year folders and the table rows disagree.
    int LoadBoekjaren(TVME& AVME);
    void LoadDataActiveBoekjaar(TBoekjaar* APrevBoekjaar, bool ANewVME);
    // Opens the association AID as the picker's choice does (the picker calls it).
    void OpenVME(int AID);
    void OpenFormVMEList();
    // "&Verwijderen" of the association picker: the selected association, after two
    // confirmations, moves to the removed folder and leaves the list.
    void BitBtn_VerwijderenClick(TFormVMEList& APicker);
    void CloseVME1Click();
    void UpdateFormCaption();
    // The year choice closed on item AIndex.
    void cbBoekjaarCloseUp(int AIndex);
    void cbBoekjaarDropDown();
    TBoekjaarComboBox* BoekjaarCombo() const { return cbBoekjaar; }
    // The folder of an association in the data folder; "" for a name that is no single
    // folder name.
    QString VMEFolder(const TVME& AVME) const;
    QString BoekjarenPath(const TVME& AVME) const;

    // Summary and status bar.
    void ShowDataActiveBoekjaarOnMainWindow(TVME* AVME);
    void SetStatusText(int APanel, const QString& AText);
    QString StatusText(int APanel) const;
    // An owner's share in panels 0 and 1; nil empties both.
    void ShowQuotiteitInStatusBar(const TEigenaar* AEigenaar, bool AShowEigenaar);
    void Addprogress();
    // The child form docked in the main window (nil when none).
    QWidget* CurrentForm() const { return FCurrentForm; }
    void CloseCurrentForm(const QString& AStatusText);

    // Summary controls, for the window's own layout and for tests.
    QLabel* SummaryLabel(const QString& AName) const;
    QPushButton* UpdateBalansenButton() const { return btnUpdateBalansen; }

    // Brings the window to the front (a second start asked for it).
    void WMActivateInstance();

signals:
    // The first showing has filled the summary (start-up succeeded).
    void SummaryShown();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    // TContextHooks
    void ShowStatus(int AIndex, const QString& AText) override { SetStatusText(AIndex, AText); }
    void SaveOptionsChanged(TSaveOptions AOptions) override;
    void BoekjaarItemSelected(int AIndex) override;
    // IMainWindowHooks
    bool ActiveYearDefinitivelyClosed() const override;
    void DockedFormClosed() override;
    void SetProgressMax(int AValue) override;
    void SetProgressPosition(int AValue) override;
    int ProgressPosition() const override;
    void SetCommandsBlocked(bool ABlocked) override;
    QString ActiveVmeName() const override;
    QString ActiveBoekjaarLong() const override;

    void BuildWindow();
    void CenterLogo();
    void LayoutStatusBar();
    void PlaceSummary();
    void FillLaatstBijgewerkt(TRekeningList& AAccount);
    void LoadBankList();
    void OnShowTimer();
    bool FormCloseQuery();
    void FormClose();
    // Asks "Wijzigingen <name> opslaan?" when anything is pending; false on Cancel.
    bool AskSaveOpenVME();
    bool HasPendingChanges();
    void ClearSummaryNames();
    // After a load that stopped half-way: registers emptied, workbooks closed without
    // saving, no association open.
    void CloseVMEAfterFailedLoad();
    // Called after the active fiscal year changed, before its registers load.
    virtual void BoekjaarChanged() {}
    QLabel* AddLabel(const QString& AName, bool ABold = false);

    std::unique_ptr<IMainServices> FServices;
    std::unique_ptr<TConfig> FConfig;
    bool FExcelInstalled = false;
    bool FDataBaseCheckOk = false;
    bool FDLLsLoaded = false;
    bool FApplicationClosing = false;
    bool FApplicationActivated = false;
    bool FShown = false;
    bool FFormShowDone = false;
    bool FClosed = false;
    int FCBIndex = -1;
    QStringList FBankList;
    QPointer<QWidget> FCurrentForm;

    QWidget* FClient = nullptr;
    QWidget* FTopPanel = nullptr;
    QLabel* lblVME = nullptr;
    QLabel* lblBoekjaar = nullptr;
    TBoekjaarComboBox* cbBoekjaar = nullptr;
    QLabel* lblBoekjaarInfo = nullptr;
    QLabel* VirtualImage = nullptr;
    QProgressBar* Gauge = nullptr;
    QPushButton* btnUpdateBalansen = nullptr;
    std::array<QLabel*, 9> FPanels{};
};

// The main window of the running program; nil before it exists and after it is gone.
extern TFormMain* FormMain;
