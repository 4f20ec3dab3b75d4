#include "Unit_RegisterForms.h"

#include "Form_BaseParent.h"

#include <QToolButton>
#include <QVBoxLayout>

QToolButton* RegisterToolButton(QWidget* AParent, const char* AName, const QString& AHint,
                                QStyle::StandardPixmap AIcon) {
    auto* b = new QToolButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setToolTip(AHint);
    b->setIcon(AParent->style()->standardIcon(AIcon));
    b->setAutoRaise(true);
    return b;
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
