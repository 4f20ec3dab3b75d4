/*
 * Builds the widgets from which a period dialog puts together its date rows. The caller first
 * makes the start and end fields with their parent and object name, then hands them to the row
 * function, which places them in one grid row between two labels.
 */
#include "Unit_PeriodeWidgets.h"

#include "Unit_DateField.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit* PeriodeDateEdit(QWidget* AParent, const char* AName) {
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(QLatin1String(AName));
    edit->setReadOnly(true);
    edit->setMinimumWidth(110);
    return edit;
}

// The picker is a TDateField handed out as its base QDateEdit, so callers work with it through the
// Qt interface alone.
QDateEdit* PeriodePicker(QWidget* AParent, const char* AName) {
    auto* picker = new TDateField(AParent);
    picker->setObjectName(QLatin1String(AName));
    picker->setDisplayFormat(QStringLiteral("d/MM/yyyy"));
    return picker;
}

QPushButton* EenJaarButton(QWidget* AParent) {
    auto* button = new QPushButton(QStringLiteral("1 jaar"), AParent);
    button->setToolTip(QStringLiteral("1 jaar vanaf OVR"));
    return button;
}

void AddPeriodeRow(QGridLayout* AGrid, int ARow, const QString& ACaption, QWidget* AStart, QWidget* AEnd) {
    // The labels get the widget the grid is set on as their parent, which then deletes them.
    QWidget* parent = AGrid->parentWidget();
    AGrid->addWidget(new QLabel(ACaption, parent), ARow, 0);
    AGrid->addWidget(AStart, ARow, 1);
    AGrid->addWidget(new QLabel(QStringLiteral("t.e.m."), parent), ARow, 2);
    AGrid->addWidget(AEnd, ARow, 3);
}
