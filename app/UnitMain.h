#pragma once
// The main window: the association and fiscal year open, the menus and the docked forms.
#include "Unit_BankUI.h"
#include "Unit_DataFolderMove.h"
#include "Unit_MainMenu.h"
#include "Unit_MainServices.h"
#include "Unit_MainTexts.h"
#include "Unit_MainWindowHooks.h"
#include "Unit_ProgramContext.h"
#include "Unit_RegisterHooks.h"
#include "Unit_ScreenHelpers.h"

#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class TFormBetalingsOverzicht;
class QAction;
class QLabel;
class QMenu;
class TStringGrid;
class QProgressBar;
class QPushButton;
class QTimer;
class TConfig;
class TEigenaar;
class TFormInterneOverboeking;
class TFormSplashScreen;
class TRekeningList;
class IRegisterHooks;

// The fiscal-year choice: it only drops down. While closed, typing and the arrow keys
// (unless Alt is held) do nothing; the mouse wheel does not change the year either.
class TBoekjaarComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;
signals:
    void DropDown();

protected:
    void keyPressEvent(class QKeyEvent* AEvent) override;
    void wheelEvent(class QWheelEvent* AEvent) override;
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

    bool DataBaseCheckOk() const { return FDataBaseCheckOk; }
    bool ApplicationClosing() const { return FApplicationClosing; }
    // Closing or saving for closing: a save then opens no saved workbook again.
    bool ShuttingDown() const { return FShuttingDown || FApplicationClosing; }
    TConfig* Config() const { return FConfig.get(); }
    const QStringList& BankList() const { return FBankList; }
    IMainServices& Services() const { return *FServices; }

    // Opening associations and switching fiscal years.
    void SetActiveVME(TVME* AVME) override;
    // 0 read, -1 no fiscal-years workbook, -2 wrong sheet, -3 no table; raises error 574
    // when the year folders and the table rows disagree.
    int LoadBoekjaren(TVME& AVME);
    void LoadDataActiveBoekjaar(TBoekjaar* APrevBoekjaar);
    // After a save kept a workbook as another program changed it: the suppliers and the
    // active year are read again from the workbooks as they are now (the docked form,
    // which shows the registers read before, is closed first).
    void ReadRegistersAgain();
    // Opens the association AID as the picker's choice does (the picker calls it).
    // AFromPicker: chosen by the user (a missing years workbook then keeps the open
    // association and says so in the picker's box); false for the default at start-up.
    void OpenVME(int AID, bool AFromPicker = true);
    void OpenFormVMEList();
    // "&Verwijderen" of the association picker: the selected association, after two
    // confirmations, moves to the removed folder and leaves the list.
    void BitBtn_VerwijderenClick(TFormVMEList& APicker);
    // "&Nieuw": a new association through its dialog, with its folder, first fiscal year,
    // list row and own supplier record; the picker then selects it.
    void BitBtn_NieuwClick(TFormVMEList& APicker);
    // "&Eigenschappen": the selected association's dialog; its changes are saved.
    void BitBtn_EigenschappenClick(TFormVMEList& APicker);
    // Moves the database folder's content to ANewFolder with every workbook closed, and
    // opens the store and the association again; false (the settings keep the old
    // folder) after the box that lists what failed.
    bool ChangeDataFolder(const QString& ANewFolder);
    // How an entry of the database folder moves; tests make one fail.
    TMoveEntry MoveEntry = RenameEntry;
    // Shows a modal dialog of the window and answers its result; tests answer instead.
    std::function<int(QDialog&)> RunDialog = [](QDialog& ADialog) {
        KeepInWorkArea(&ADialog);
        return ADialog.exec();
    };
    void CloseVME1Click();
    void UpdateFormCaption();
    // The year choice closed on item AIndex.
    void cbBoekjaarCloseUp(int AIndex);
    void cbBoekjaarDropDown();
    TBoekjaarComboBox* BoekjaarCombo() const { return cbBoekjaar; }
    // The start-up window while FormCreate runs; nullptr otherwise.
    TFormSplashScreen* Splash() const { return FSplash.get(); }
    // The folder of an association in the data folder; "" for a name that is no single
    // folder name.
    QString VMEFolder(const TVME& AVME) const;
    QString BoekjarenPath(const TVME& AVME) const;

    // Summary and status bar.
    void ShowDataActiveBoekjaarOnMainWindow(TVME* AVME);
    void SetStatusText(int APanel, const QString& AText);
    QString StatusText(int APanel) const;
    // An owner's share in panels 0 and 1; nullptr empties both.
    void ShowQuotiteitInStatusBar(const TEigenaar* AEigenaar, bool AShowEigenaar);
    void Addprogress();
    // The settlement of one owner / of every owner, made with the Word engine; an error is
    // shown in the error box and answers false.
    bool AfrekeningEigenaarAanmaken(TEigenaar* AEigenaar);
    bool AfrekeningenAlleAanmaken();
    // The settlements of the current owners named, without a question first; true when
    // every one of them was made.
    bool AfrekeningenAanmaken(const QStringList& AEigenaarIDs);
    // The final settlement of a seller for sale ALotNr: 1 when made, -1 otherwise (an error
    // shown in the error box).
    int EindafrekeningVerkoperAanmaken(TEigenaar& AVerkoper, int ALotNr);
    // The child form docked in the main window (nullptr when none).
    QWidget* CurrentForm() const { return FCurrentForm; }
    // Shows AStatusText in panel 0 and closes the docked form; false when the form
    // refused to close (it stays docked).
    bool CloseCurrentForm(const QString& AStatusText);
    // Docks a created form in the client area and remembers it; raises "Current form
    // was not properly released from memory" (after docking) when one was remembered.
    void ShowChildForm(QWidget* AForm);
    // The docked form AForm is going: forgotten, and the summary shown again.
    void ChildFormDestroy(QObject* AForm);
    // What a docking command does: closes the docked form with AStatus in panel 0,
    // creates TForm with the window as owner, lets ASetup set what the command needs and
    // docks it. AEditableRule: a register form is read-only in a provisionally closed
    // year. nullptr when the docked form refused to close.
    template <class TForm, class TSetup>
    TForm* DockForm(const QString& AStatus, bool AEditableRule, TSetup ASetup);
    template <class TForm> TForm* DockForm(const QString& AStatus, bool AEditableRule = false) {
        return DockForm<TForm>(AStatus, AEditableRule, [](TForm&) {});
    }
    // A register form docked now may be edited: the active year is not provisionally closed.
    bool FormEditableRule() const;

    // The main menu (its rows in Unit_MainMenu.cpp).
    // The state of every item and of the year choice follows from MenuContext().
    void EnableDisableMenuItems();
    void MainMenuClick();
    TMenuContext MenuContext() const;
    // The action of the menu row of that name (handler or menu name); nullptr when none.
    QAction* MenuAction(const QString& AName) const;
    // The grid of the docked form that has the focus; nullptr when none.
    TStringGrid* FocusedGridOfCurrentForm() const;

    // Menu commands. Every row of the main menu names one; a command is defined by the
    // unit that builds its form (see Unit_MainMenu.cpp).
    void SaveAll1Click();
    void mnu_SaveClick();
    void VMEClick();
    // The docked suppliers form showing the association's own record stores its edits first.
    void StoreDockedOwnSupplier();
    // The docked suppliers form showing an association's own record shows it again (its
    // address changed with the association).
    void ReloadDockedOwnSupplier();
    // The docked suppliers form when it shows the managing agent (supplier "0"), else nullptr.
    class TFormLeveranciers* DockedSyndicusForm() const;
    void SettingsClick();
    void mnu_CloseFormClick();
    void Exit1Click();
    void est2Click();
    void Eigenaars1Click();
    void KostKlasse1Click();
    void Rubrieken1Click();
    void Kavels1Click();
    void Leveranciers2Click();
    void Rekeningstelsel1Click();
    void mnu_AankopenClick();
    void mnu_FinancieelClick();
    void mnu_BankVerrichtingClick();
    void mnu_DVClick();
    void InterneOverboeking1Click();
    // The internal transfer; ASource, when given, sets the dialog's source side first.
    void InterneOverboekingVan(const std::function<void(TFormInterneOverboeking&)>& ASource);
    void mnu_OpeningBoekjaarClick();
    void mnuGarantiefondsClick();
    void mnu_VerkoopKavelClick();
    void mnu_UpdatebetalingsoverzichtClick();
    void mnu_UpdateZichtRekeningClick();
    void mnu_UpdateSpaarrekeningClick();
    void mnu_FacturenClick();
    void mnu_BetalingsOverzichtClick();
    void mnu_LeveranciersClick();
    void mnuGrootBoekClick();
    void mnu_ZichtrekeningClick();
    void mnu_SpaarRekeningClick();
    void GlobaleKostenrekening1Click();
    // The global cost statement of the active year: the run behind the screen's button.
    void GenerateGlobaleKostenRekening();
    void IndividueleKostenrekening1Click();
    void Afrekening1Click();
    void HistoriekVerkoop1Click();
    void KostperKavel1Click();
    void KostperEigenaar1Click();
    void mnu_NieuwBoekjaarClick();
    void mnu_DefinitieveAfsluitingClick();
    void mnu_BoekjaarAanpassenClick();
    void PeriodiekeActies1Click();
    void Opvraging1Click();
    void MnuExport2ExcelClick();
    void ChangeFileLink1Click();
    void S1Click();
    // The send dialog's owner picker: the owners form in select mode, ex-owners hidden;
    // the chosen owner's first mail address, empty when none was chosen.
    QString PickOwnerMailAddress(QWidget* AOwner);
    void Balansrekening1Click();
    void Dagboeken1Click();
    void Verslagen1Click();
    void AboutMervalo1Click();
    void DirLocations1Click();
    // The items that do nothing.
    void NoCommand() {}

    // The bank commands (UnitMain_Bank.cpp): the statement import of one account, the
    // docked overview refreshed after a change, and what they ask of the screen.
    void ImportRekening(TTypeRekening AType);
    void RefreshRekeningOverzicht();
    TBankUI BankUI;
    // Chooses an owner, supplier or ledger account for the bank and booking dialogs (the
    // ID, short reference or account; empty when cancelled): BankUI's own when a test set
    // it, a supplier through the suppliers form in select mode, the others from a list.
    QString PickParty(TCharacter AKind, const QString& ACurrent);
    // The dialogs a docked payment overview's line menu opens (UnitMain_Bookings.cpp).
    void WireBetalingsOverzicht(TFormBetalingsOverzicht& AForm);

    // Summary controls, for the window's own layout and for tests.
    QLabel* SummaryLabel(const QString& AName) const;
    QPushButton* UpdateBalansenButton() const { return btnUpdateBalansen; }

    // Brings the window to the front (a second start asked for it).
    void WMActivateInstance();
    // Whether the window may close: asks about pending changes and saves on Yes.
    bool FormCloseQuery();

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
    void BuildMainMenu();
    // Runs a command; an error it raises is shown and leaves the window as it is.
    void RunCommand(const std::function<void()>& ACommand);
    // The docked form shows the registers again (not while it holds an edit not applied,
    // nor while in edit mode unless AEvenWhileEditing, which then ends it).
    void ShowBooksInDockedForm(bool AEvenWhileEditing);
    void PlaceDockHost();
    void CenterLogo();
    void LayoutStatusBar();
    void PlaceSummary();
    void FillLaatstBijgewerkt(TRekeningList& AAccount);
    void LoadBankList();
    // Offers to take over the data folder's lock from a copy on another computer; true
    // when this copy now holds it.
    bool TakeOverForeignDataLock();
    // Closes the docked form with AStatus, then recomputes the lots' and owners' costs;
    // false when the form stayed.
    bool CloseAndCalculateKosten(const QString& AStatus);
    void OnShowTimer();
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
    // What the register forms ask of the window (installed for as long as it lives).
    std::unique_ptr<IRegisterHooks> FRegisterHooks;
    void InstallRegisterHooks();
    void RemoveRegisterHooks();
    std::unique_ptr<TConfig> FConfig;
    bool FExcelInstalled = false;
    bool FDataBaseCheckOk = false;
    bool FDLLsLoaded = false;
    bool FApplicationClosing = false;
    bool FShuttingDown = false;
    // Why start-up stopped, when it was not one of the checks with boxes of their own.
    QString FStartupFailureTitle;
    QString FStartupFailure;
    bool FApplicationActivated = false;
    bool FShown = false;
    bool FFormShowDone = false;
    bool FClosed = false;
    int FCBIndex = -1;
    QStringList FBankList;
    std::unique_ptr<TFormSplashScreen> FSplash;
    QPointer<QWidget> FCurrentForm;
    // The docked form's place: the client area under the top panel.
    QWidget* FDockHost = nullptr;
    // One action per row of the main menu, in row order (nullptr for separators).
    std::vector<QAction*> FMenuActions;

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

template <class TForm, class TSetup>
TForm* TFormMain::DockForm(const QString& AStatus, bool AEditableRule, TSetup ASetup) {
    if (!CloseCurrentForm(AStatus)) {
        return nullptr;
    }
    std::unique_ptr<TForm> form = std::make_unique<TForm>(this);
    if constexpr (requires(TForm & AForm) { AForm.SetFormEditable(true); }) {
        if (AEditableRule) {
            form->SetFormEditable(FormEditableRule());
        }
    }
    ASetup(*form);
    TForm* docked = form.release();
    ShowChildForm(docked);
    return docked;
}

// The main window of the running program; nullptr before it exists and after it is gone.
extern TFormMain* FormMain;
