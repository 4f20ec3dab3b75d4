#pragma once
// The association picker "Overzicht Actieve VME's".
#include <QDialog>
#include <functional>

class QPushButton;
class TStringGrid;
class TVMEList;

// The modal picker "Overzicht Actieve VME's": the associations by reference and name.
class TFormVMEList : public QDialog {
    Q_OBJECT
public:
    explicit TFormVMEList(QWidget* AParent = nullptr);

    void FillStringGrid(const TVMEList& AVMEList);
    // The reference of the selected row; -1 when it holds no whole number.
    int ID() const;
    // Selects the first row of that reference; nothing when none.
    void SetID(int AID);
    // "&Selecteer", "&Eigenschappen" and "&Verwijderen" follow whether the list is empty.
    void UpdateButtons();

    TStringGrid* Grid() const { return StringGrid; }
    QPushButton* Button(const QString& ACaption) const;
    // A double click after a press in column AColumn: chooses unless in the "Ref." column.
    void StringGridDblClick(int AColumn);
    // The buttons of the "VME" group; a button without its handler stays disabled.
    std::function<void()> OnNieuw;
    std::function<void()> OnEigenschappen;
    // "&Verwijderen": the main window removes the selected association.
    std::function<void()> OnVerwijderen;

private:
    TStringGrid* StringGrid = nullptr;
    bool FCanDblClick = false;
    QPushButton* BitBtn_Nieuw = nullptr;
    QPushButton* BitBtn_Eigenschappen = nullptr;
    QPushButton* BitBtn_Verwijderen = nullptr;
    QPushButton* BitBtn_Selecteer = nullptr;
    QPushButton* BitBtn_Annuleer = nullptr;
    int FCount = 0;
};
