#pragma once
// Small pieces the affairs dialogs share.
#include <QObject>

class QLineEdit;
class QPlainTextEdit;
class QDateEdit;
class QWidget;

// Small pieces the affairs dialogs share.

// The edit refuses "|" (the separator of the association's files), typed or pasted.
void RefuseSeparator(QLineEdit* AEdit);
void RefuseSeparator(QPlainTextEdit* AMemo);
// A date picker with a calendar drop-down that shows dates as the program does.
QDateEdit* NewDatePicker(QWidget* AParent);
// A bold label text in the program's font.
void MakeBold(QWidget* AWidget);
