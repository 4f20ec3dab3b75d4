#pragma once
#include <QString>
#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

// Small pieces the register editors share.

// A label and an edit in row ARow of AGrid (the edit spans ASpan columns from column 1).
QLineEdit* AddEditRow(QGridLayout* AGrid, int ARow, const QString& ACaption, const char* AName, int ASpan = 1);
// Selects the item equal to AText ignoring case (none when absent); an editable combo
// shows AText as it stands. No change signal reaches the form.
void SetComboText(QComboBox* ACombo, const QString& AText);
// Sets an edit's text without a change signal reaching the form.
void SetEditText(QLineEdit* AEdit, const QString& AText);
// Runs AStep; a broken register or grid state (a numbered error) is shown in the
// program's error box instead of leaving the event handler.
void Guarded(const std::function<void()>& AStep);
