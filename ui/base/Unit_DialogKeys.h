#pragma once
// Enter in a dialog: it confirms from every one-line field, through the dialog's own checks.
class QPushButton;
class QWidget;

// Enter in the boxes of ADialog that take a choice typed in (editable combo boxes) presses
// AConfirm, as Enter does from every other one-line field; the box itself would keep Enter
// for its list. With the box's list open, Enter still picks from the list. Covers the boxes
// ADialog holds when called; a hidden or disabled AConfirm is not pressed.
void EnterInTypedBoxesConfirms(QWidget* ADialog, QPushButton* AConfirm);
