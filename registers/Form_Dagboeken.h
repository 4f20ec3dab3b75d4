#pragma once
// The read-only overview "Overzicht Dagboeken" of the year's journals.
#include <QDialog>

class QPushButton;
class QTabBar;
class TStringGrid;

// The read-only overview "Overzicht Dagboeken": one tab per journal kind (sales,
// purchases, financial, miscellaneous) listing the year's journals of that kind.
class TFormDagboeken : public QDialog {
    Q_OBJECT
public:
    explicit TFormDagboeken(QWidget* AOwner = nullptr);
    // Shows the journals of tab AIndex (kind AIndex + 1).
    void ShowTab(int AIndex);

    QTabBar* TabControl = nullptr;
    TStringGrid* StringGrid = nullptr;
    QPushButton* btnAanmaken = nullptr;
    QPushButton* btnEigenschappen = nullptr;
    QPushButton* btnVerwijderen = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void FitDescriptionColumn();
};
