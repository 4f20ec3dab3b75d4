#pragma once
// The overview "Folder Locations" of the folders the program uses.
#include <QDialog>

class TConfig;
class TStringGrid;

// "Folder Locations": the folders and files the settings use, one per row. Modeless.
class TFormShowConfig : public QDialog {
    Q_OBJECT
public:
    explicit TFormShowConfig(QWidget* AOwner = nullptr);
    const TConfig* Config() const { return FConfig; }
    void SetConfig(const TConfig* AConfig);
    TStringGrid* StringGrid = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void FillGrid();
    const TConfig* FConfig = nullptr;
};
