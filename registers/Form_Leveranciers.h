/*
 * Couples a list of suppliers in the base form's grid with an editor for one of them. The supplier
 * being edited is held as a pointer that SetLeverancier replaces, Leverancier() hands out and
 * Speicher() passes on to StoreSupplierEditor. The base form drives the grid side through the
 * overridden hooks, while the editor side goes through the pair StoreSupplierEditor and
 * ShowSupplierEditor.
 */
#pragma once
// The suppliers register form.
#include "Form_BaseParent.h"
#include "Unit_ContactGroup.h"
#include "Unit_EditorParts.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class QToolButton;
class TContactGroup;
class TLeverancier;
class TLeveranciers;

// The suppliers register: docked (grid and editor), as a picker "Selecteer
// Leverancier", as the dialog "Aanmaken Nieuwe Leverancier" and as the viewer
// "Leverancier Info" of the supplier given through SetLeverancier.
class TFormLeveranciers : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormLeveranciers(QWidget* AOwner = nullptr);

    TLeverancier* Leverancier() const { return FLeverancier; }
    // Stores and shows ALeverancier (the viewer, or the docked form refreshed).
    void SetLeverancier(TLeverancier* ALeverancier);
    // Writes the editor into the current supplier.
    void Speicher() { StoreSupplierEditor(FLeverancier); }
    void SetInputFormObject(void* AObject) override;

    // Base hooks.
    void FillStringGrid() override;
    void InitScreen(void* AObject) override;
    void SaveExtraData(int ARow) override;
    void SaveDataToMemory() override;
    void LoadExtraData(int ARow) override;
    bool DeleteObject() override;
    void SetColumnWidths() override;
    bool GridCellValid(int ACol, int ARow) const override;
    int GetDefault192DPIWidth() const override;
    int GetDefault192DPIHeight() const override;

    // Commands.
    void NewSupplierClick();
    void InsertSupplierClick();
    void DeleteSupplierClick();
    void BitBtnInputOkClick();
    void SpdBtnSearchCountryClick();
    void spdBtnURLClick();
    void SetPanelHeights(const TLeverancier* ALeverancier);
    // The two directions of the editor: this one takes a supplier it may change, its counterpart
    // below takes a const one, so showing a supplier cannot alter it through that pointer.
    void StoreSupplierEditor(TLeverancier* ALeverancier);
    void ShowSupplierEditor(const TLeverancier* ALeverancier);

    // Editor controls.
    QTabWidget* PageControl = nullptr;
    // Like the other controls here, null until assigned, so code that reads or fills the editor
    // has to run after that.
    QLineEdit* edBedrijf = nullptr;
    QLineEdit* edZaakvoerder = nullptr;
    QLineEdit* edStraat = nullptr;
    QLineEdit* edNr = nullptr;
    QLineEdit* edBus = nullptr;
    QLineEdit* edPostcode = nullptr;
    QLineEdit* edWoonplaats = nullptr;
    QLineEdit* edLandID = nullptr;
    QLineEdit* edLand = nullptr;
    QToolButton* SpdBtnSearchCountry = nullptr;
    QLineEdit* edURL = nullptr;
    QToolButton* spdBtnURL = nullptr;
    QWidget* pnlShortRef = nullptr;
    QLabel* lblShortRef = nullptr;
    QLineEdit* edShortRef = nullptr;
    TContactGroup* pnlTelefoon = nullptr;
    TContactGroup* pnlMail = nullptr;
    TContactGroup* pnlRekening = nullptr;
    QLabel* lblZichtrekening = nullptr;
    QLabel* lblSpaarRekening = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QLineEdit* edTarvoref = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void BuildEditor();
    // Answers in two parts, the pointer returned and ARemoved, so a caller has to pass a bool
    // variable and look at both.
    TLeverancier* FindSupplier(const QString& AID, bool& ARemoved) const;
    bool IsOwnSupplier(const TLeverancier* ALeverancier) const;
    int ActiveVMEID() const;
    void StoreGridShortRef();
    void
    DrawSupplierCell(QPainter& APainter, int ACol, int ARow, const QRect& ARect, TGridDrawState AState,
                     const std::function<void(QPainter&, int, int, const QRect&, TGridDrawState)>& ABase);

    // This and FGroups are held by value and need their full types from the includes; the classes
    // declared ahead above serve pointers only.
    TAddressEdits FAddress;
    TContactGroups FGroups;
    QString FLeverancierID;
    // Null until a supplier is set, so callers of Leverancier() have to allow for null. Being a
    // plain pointer, it does not delete the supplier when the form goes.
    TLeverancier* FLeverancier = nullptr;
    bool FObjectInRegister = false;
    bool FModeApplied = false;
};
