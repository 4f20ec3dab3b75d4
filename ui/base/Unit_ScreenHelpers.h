#pragma once
// Helpers every form uses: tool buttons, fonts, key filters and list fills.
#include "UnitConstants.h"

#include <QChar>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>

#include <optional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QToolButton;
class QWidget;

// What a tool button shows and how it sits; a field left empty keeps Qt's default.
struct TToolButtonLook {
    QString Text = {};
    QString Hint = {};
    std::optional<QStyle::StandardPixmap> Icon = {}; // one of the style's icons
    bool TextBesideIcon = false;
    Qt::ArrowType Arrow = Qt::NoArrow;
    bool Flat = false; // raised only under the mouse
    QSize Size = {};   // a fixed size
    QSize IconSize = {};
};
// The one way a tool button is made: named AName (the tests find it by that name), looking as ALook says.
QToolButton* ToolButton(QWidget* AParent, const char* AName, const TToolButtonLook& ALook);

// Key filters; a key changed to the null character is refused. Enter is QChar(13),
// backspace QChar(8).

// Backspace, Enter, 0-9, A-Z and a-z pass (true); everything else is refused.
bool AlphaNumKeyFilter(QChar& AKey);
// The two filters share their separators: the locale's decimal separator (the other of
// "." and "," becomes it) and the thousands separator dropped, in cells and fields alike.
// The filter of numeric edits, on the edit's text and selection. Enter is
// swallowed and gives true; the decimal separator, digits, backspace and a leading "-"
// pass; the result is false otherwise.
bool NumEditKeyPress(const QString& AText, int ASelStart, int ASelLength, QChar& AKey);
bool NumEditKeyPress(const QLineEdit* AEdit, QChar& AKey);
// The filter of numeric grid cells: one decimal separator, "-" only at the start of
// a signed kind, at most two decimals typed when nothing is selected.
void NumKeyFilter(const QString& AText, TNumType ANumType, int ASelStart, int ASelLength, QChar& AKey);

// The numeric keypad's decimal key types the locale's decimal separator in every field and
// grid cell of the program, as the spreadsheets the users know treat it ("." of the main
// keyboard stays what it is: the thousands separator in an amount). Installed once for the
// application by every widget that takes amounts; further calls do nothing.
void InstallKeypadDecimalKey();

// Where a popup of AWidth x AHeight goes next to the anchor ARect inside
// AWorkArea: below, else above, else on the larger side cut down to fit; the same
// for left and right. May shrink AHeight and AWidth.
QPoint PlaceInWorkArea(const QRect& ARect, int& AHeight, int& AWidth, const QPoint& AOffset,
                       const QRect& AWorkArea);
// The same inside the work area of the screen nearest to ARect.
QPoint PlaceInWorkArea(const QRect& ARect, int& AHeight, int& AWidth, const QPoint& AOffset);
// The available area of the screen nearest to ARect.
QRect WorkAreaOf(const QRect& ARect);
// Shrinks the window AWindow (its minimum and fixed sizes too) to the available area of its
// screen, frame included, and moves it inside; a small screen must never hide its buttons.
// A window that lies inside already is left where it is.
void FitInWorkArea(QWidget* AWindow);
// Fits AWindow into its screen each time it is shown, after its own sizing and placing
// have run.
void KeepInWorkArea(QWidget* AWindow);
// Fits every dialog of the application into its screen each time one is shown, for as long
// as AOwner lives: also the dialogs that a form runs itself, and the pickers and boxes.
void KeepDialogsInWorkArea(QObject* AOwner);

// Multiply then divide, rounded to the nearest (halves away from zero).
int MulDiv(int ANumber, int ANumerator, int ADenominator);
// Sizes are given at 192 pixels per inch; the hook returns them unchanged.
int Size192DPI(const QWidget* AForm, int AValue);
// A design size scaled to the logical resolution of AWidget (or of the primary screen).
int Scale192(int AValue, const QWidget* AWidget);
int LogicalPPI(const QWidget* AWidget);
// The frame a window gets around its client area (of the active window when
// AWindow has none yet).
QMargins FrameMargins(const QWidget* AWindow);
// The window height of a form with a client area AClientHeight high.
int ClientToWindowHeight(int AClientHeight, const QWidget* AWindow = nullptr);

bool ListBoxNeedsScrollBar(const QListWidget* AList);
// From AStart on, the first item whose first character equals AChar (case ignored).
int FindNextStartingWith(QChar AChar, const QStringList& AStrings, int AStart);

// "Segoe UI" at 10 points when the machine has it, else the system's font at 10 points.
QFont ProgramFont();
