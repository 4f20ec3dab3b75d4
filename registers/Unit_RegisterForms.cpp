#include "Unit_RegisterForms.h"

#include "Form_BaseParent.h"
#include "Unit_ScreenHelpers.h"

#include <QToolButton>
#include <QVBoxLayout>

QToolButton* RegisterToolButton(QWidget* AParent, const char* AName, const QString& AHint,
                                QStyle::StandardPixmap AIcon) {
    return ToolButton(AParent, AName, AHint, AIcon);
}

QToolButton* AddLeftPanelButton(TFormBaseParent* AForm, const char* AName, const QString& AHint,
                                QStyle::StandardPixmap AIcon) {
    QToolButton* b = RegisterToolButton(AForm->GeneralPanelLeft, AName, AHint, AIcon);
    b->setFixedSize(48, 48);
    b->setIconSize(QSize(32, 32));
    auto* layout = static_cast<QVBoxLayout*>(AForm->GeneralPanelLeft->layout());
    layout->insertWidget(layout->count() - 1, b);
    return b;
}

void NumberGridRows(TFormBaseParent* AForm) {
    TStringGrid* grid = AForm->StringGrid;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
        grid->SetCells(0, r, QString::number(r - grid->FixedRows() + 1));
    }
}

TCharset RefusedIDCharacters() {
    TCharset refused;
    for (char c : QByteArrayLiteral(" @#&<>[]^{}")) {
        refused.set(static_cast<unsigned char>(c));
    }
    return refused;
}
