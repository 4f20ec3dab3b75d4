#pragma once
// The form "Algemene Vergadering": the documents of the general meetings.
#include "Form_BaseParent.h"
#include "Unit_VerslagenAV.h"

#include <functional>

class QPushButton;
class TFormAV;
class TFormUpdateLocatie;
class TVME;

// "Algemene Vergadering": per fiscal year of the association the documents of its
// general meetings, docked in the main window. The list is read from "DocLinks.txt"
// when the form is shown and written back once, when it closes after a change.
class TFormVerslagenAV : public TFormBaseParent {
    Q_OBJECT
public:
    explicit TFormVerslagenAV(QWidget* AOwner = nullptr);
    // The association whose years are listed and the path of its "DocLinks.txt"; set
    // before the form is shown.
    void SetVME(const TVME* AVME, const QString& ADocLinksPath);
    ~TFormVerslagenAV() override;

    void FillStringGrid() override;
    void FillStringGrid2(const QString& AID);
    void LoadExtraData(int ARow) override;
    bool GridCellEditable(int ACol, int ARow) const override;
    void LoadDocLinks();
    void SaveDocLinks();

    void btnAddClick();
    void btnDeleteClick();
    void btnOpenClick();
    void btnEditClick();
    void btnRelocateClick();

    TDocList& DocList() { return FDocList; }
    bool DocListChanged() const { return FDocListChanged; }
    // The document on the document grid's current row; nullptr when none.
    TDocInfo* CurrentDoc() const;
    // The ID of the fiscal year on the year grid's current row; empty when none.
    QString CurrentYearID() const;

    // How the dialogs run; tests fill and answer them.
    std::function<int(QDialog& ADialog)> ExecDialog;

    TStringGrid* StringGrid2 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnOpen = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnRelocate = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void SaveDataToMemory() override { SaveDocLinks(); }

private:
    void BuildDocumentPanel();
    void FitColumns();

    const TVME* FVME = nullptr;
    QString FPath;
    TDocList FDocList;
    bool FDocListChanged = false;
    bool FLoaded = false;
};
