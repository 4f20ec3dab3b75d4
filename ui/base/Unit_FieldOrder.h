#pragma once
// The order in which Tab and Shift+Tab walk a window's fields: the order the eye reads
// them, top to bottom and left to right, whatever order the code made them in. Speed
// buttons ("…", "+", the date buttons) are for the mouse and never stop the Tab; a field
// that only shows what another field names (read-only) is passed over too, and so is a
// scroll area around fields, which are the stops themselves. One rule for
// every window of the program, applied when a window is shown and again at every Tab, so
// that a field shown or hidden later takes its place without the form doing anything.
#include <QRect>

#include <vector>

class QWidget;

// The indexes of ARects in reading order. Two rectangles stand on one line when each one's
// vertical centre lies inside the other's height and neither is more than twice as tall;
// the lines go top to bottom by their first rectangle's top (left to right where the tops
// are equal), and on a line the rectangles go left to right.
std::vector<int> ScreenOrder(const std::vector<QRect>& ARects);

// A button for the mouse only: Tab passes it by. Tool buttons are so without being marked.
void MarkSpeedButton(QWidget* AButton);
bool IsSpeedButton(const QWidget* AWidget);

// The fields Tab visits in the window of AWidget, in the order it visits them now.
std::vector<QWidget*> TabStops(const QWidget* AWidget);

// Puts the fields of AWidget's window into screen order for Tab and takes speed buttons and
// read-only fields out of it; what the window shows decides, so it is called again
// whenever that may have changed.
void PutFieldsInScreenOrder(QWidget* AWidget);

// Applies PutFieldsInScreenOrder to every window of the program when it is shown and
// before every Tab or Shift+Tab; once per application, later calls do nothing.
void InstallFieldOrder();
