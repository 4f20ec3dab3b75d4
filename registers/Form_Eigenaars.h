#pragma once
// The owners register form.
#include "Form_BaseParent.h"
#include "Unit_ContactGroup.h"
#include "Unit_EditorParts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TDateField;
class TContactGroup;
class TEigenaar;

// The owners register: docked (grid and four tabs: the representative, occupants, the
// owner's lots, accounting), as a picker "Selecteer Eigenaar", as the dialog "Aanmaken
// Nieuwe Eigenaar" and as the viewer "Info Eigenaar" of the owner given through
// SetEigenaar.
class TFormEigenaars : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormEigenaars(QWidget* AOwner = nullptr);

    bool ShowExEigenaars() const { return FShowExEigenaars; }
    void SetShowExEigenaars(bool AValue) { FShowExEigenaars = AValue; }
    TEigenaar* Eigenaar() const { return FEigenaar; }
    void SetEigenaar(TEigenaar* AEigenaar);
    bool AantalEigenaarsChanged() const;
    void SetInputFormObject(void* AObject) override;
    // Refills the grid and selects the row that was current plus ADelta.
    void UpdateStringGrid(int ADelta);

    // Base hooks.
    void FillStringGrid() override;
    void InitScreen(void* AObject) override;
    void SaveExtraData(int ARow) override;
    void SaveDataToMemory() override;
    void LoadExtraData(int ARow) override;
    bool DeleteObject() override;
    // A lot or an invoice row that picked an owner here shows the owner's name beside it.
    QString SelectedDisplayName() const override;
    void DefaultSort() override;
    void SetColumnWidths() override;
    int GetDefault192DPIWidth() const override;
    int GetDefault192DPIHeight() const override;

    // Commands.
    void NewOwnerClick();
    void InsertOwnerClick();
    void DeleteOwnerClick();
    void BitBtnInputOkClick();
    void SpdBtnSearchCountryClick();
    void spdbtnCopyAddressClick();
    void SetPanelHeights(const TEigenaar* AEigenaar);
    void StoreOwnerEditor(TEigenaar* AEigenaar);
    void ShowOwnerEditor(const TEigenaar* AEigenaar);
    void ShowBewoners(const TEigenaar* AEigenaar);
    void ShowKavelOverzicht(const TEigenaar* AEigenaar);
    void AddBewonerRow();
    void DeleteBewonerRow();

    // Editor controls.
    QTabWidget* PageControl = nullptr;
    QWidget* pnlEigenaarID = nullptr;
    QLineEdit* edEigenaarID = nullptr;
    QLabel* lblNrBus = nullptr;
    QLineEdit* edNrBus = nullptr;
    QLineEdit* edLasthebber = nullptr;
    QLineEdit* edStraat = nullptr;
    QLineEdit* edNr = nullptr;
    QLineEdit* edBus = nullptr;
    QLineEdit* edPostcode = nullptr;
    QLineEdit* edWoonplaats = nullptr;
    QLineEdit* edLandID = nullptr;
    QLineEdit* edLand = nullptr;
    QToolButton* SpdBtnSearchCountry = nullptr;
    QLineEdit* edBriefhoofd = nullptr;
    QToolButton* spdbtnCopyAddress = nullptr;
    TContactGroup* pnlTelefoon = nullptr;
    TContactGroup* pnlMail = nullptr;
    TContactGroup* pnlRekening = nullptr;
    QLineEdit* edMededeling = nullptr;
    QComboBox* cbExUitnodigingAV = nullptr;
    QComboBox* cbExCommunicatie = nullptr;
    QPlainTextEdit* Memo = nullptr;
    TDateField* DTP_Van = nullptr;
    TDateField* DTP_Tot = nullptr;
    QLineEdit* edTarvoRef = nullptr;
    TStringGrid* StringGridBewoners = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QLabel* lblEigenaar = nullptr;
    TStringGrid* StringGridKavels = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void SizeTabGrids();
    void BuildEditor();
    QWidget* BuildLasthebberTab();
    QWidget* BuildBewonersTab();
    QWidget* BuildKavelsTab();
    QList<QStringList> BewonerGridRows() const;
    void UpdateCopyAddressButton();
    void UpdateDeleteButton();
    void DrawKavelCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect);
    void BewonersKeyDown(int& AKey);

    TAddressEdits FAddress;
    TContactGroups FGroups;
    bool FShowExEigenaars = true;
    TEigenaar* FEigenaar = nullptr;
    int FTestCount = 0;
    QString FStringGridBewonersSelectedCell;
    int FNumEigenaars = 0;
    bool FObjectInRegister = false;
    bool FModeApplied = false;
};
