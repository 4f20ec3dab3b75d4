/*
 * Builds the base grid form titled "Tests" and inserts one edit just before the middle layout's
 * last item.
 */
#include "Form_Test.h"

#include <QHBoxLayout>
#include <QLineEdit>

TFormTest::TFormTest(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Tests"));
    SetFormTitel(QStringLiteral("Tests"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setFixedWidth(300);
    MiddleLayout->insertWidget(MiddleLayout->count() - 1, Edit1, 0, Qt::AlignTop);
}
