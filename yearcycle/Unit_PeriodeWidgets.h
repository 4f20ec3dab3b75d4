#pragma once
// The pieces both period dialogs share.
#include <QString>

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

// The pieces both period dialogs share: a read-only date text, a date picker, the
// "1 jaar" button, and one row "<caption> <start> t.e.m. <end>" of their period grid.
QLineEdit* PeriodeDateEdit(QWidget* AParent, const char* AName);
QDateEdit* PeriodePicker(QWidget* AParent, const char* AName);
QPushButton* EenJaarButton(QWidget* AParent);
void AddPeriodeRow(QGridLayout* AGrid, int ARow, const QString& ACaption, QWidget* AStart, QWidget* AEnd);
