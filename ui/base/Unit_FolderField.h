#pragma once
// A folder typed or picked, for the forms that move document links.
#include <QString>
#include <functional>

class QGridLayout;
class QLineEdit;
class QToolButton;
class QWidget;

// A folder typed into a line edit or picked with the button beside it, as the forms that
// move document links to another folder ask for one.

// Asks for a folder, starting in AStart; empty when none was chosen.
using TFolderPick = std::function<QString(const QString& AStart)>;

// The folder dialog titled ACaption: folders only, its OK button "Selecteren".
TFolderPick FolderDialog(QWidget* AParent, const QString& ACaption);

// What the button beside the line edit does: asks APick for a folder, starting in the
// folder AEdit holds when it is one (the program's own folder otherwise), and puts the
// folder chosen into AEdit.
void PickFolderInto(QLineEdit& AEdit, const TFolderPick& APick);

// Row ARow of a three-column grid: ACaption in column 0, AField in column 1 and the
// button that picks it in column 2; without a button AField spans columns 1 and 2.
void AddFieldRow(QGridLayout& AGrid, int ARow, const QString& ACaption, QWidget* AField,
                 QToolButton* AButton = nullptr);
