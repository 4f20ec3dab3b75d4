#pragma once
// What the register forms share: their panel buttons, row numbers and refused ID characters.
#include "Unit_SpecialCols.h"

#include <QString>
#include <QStyle>

class QToolButton;
class QWidget;
class TFormBaseParent;

// A flat tool button with an icon of the style and a hint.
QToolButton* RegisterToolButton(QWidget* AParent, const char* AName, const QString& AHint,
                                QStyle::StandardPixmap AIcon);

// A tool button of a register form's left panel, added below the base form's buttons.
QToolButton* AddLeftPanelButton(TFormBaseParent* AForm, const char* AName, const QString& AHint,
                                QStyle::StandardPixmap AIcon);
// Column 0 of every data row numbered 1, 2, ...
void NumberGridRows(TFormBaseParent* AForm);
// The characters an owner or lot ID cannot hold.
TCharset RefusedIDCharacters();
