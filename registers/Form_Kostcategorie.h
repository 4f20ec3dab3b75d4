#pragma once
// The small list editor of the variable cost-class names.
#include "Unit_KostCategorieList.h"

#include <QDialog>

class QListWidget;
class QLineEdit;
class QPushButton;
class QToolButton;

// The small list editor of the variable class names that the lots form opens: rename,
// add, reorder and delete; the fixed classes stand on top and cannot change. The caller
// reads the result (Count, GetTitel) on OK and applies it; the dialog changes no register.
class TFormKostCategorie : public QDialog {
    Q_OBJECT
public:
    explicit TFormKostCategorie(QWidget* AOwner = nullptr);

    void AddTitel(const QString& ATitel);
    int Count() const { return FList.Count(); }
    QString GetTitel(int AIndex, QString& AOrgTitel) const { return FList.GetTitel(AIndex, AOrgTitel); }
    const TKostCategorieList& List() const { return FList; }
    TKostCategorieList& List() { return FList; }

    void spdBtnNewClick();
    void SpeedButton2Click();
    void SpdBtnDownClick();
    void spdBtnDeleteClick();
    // Enter in the title box: renames the selected variable row, or adds one when no
    // row is selected.
    void edTitelReturn();

    QLineEdit* edTitel = nullptr;
    QToolButton* spdBtnNew = nullptr;
    QListWidget* ListBox = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpdBtnDown = nullptr;
    QToolButton* spdBtnDelete = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Refill(int ASelect);
    int Selected() const;
    void Refused(const QString& AMessage);

    const int FFixedCategoryCount = 2;
    TKostCategorieList FList;
};
