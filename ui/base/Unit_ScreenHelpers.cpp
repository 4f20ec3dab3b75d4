/*
 * Filters typed keys, fits windows and popups on the screen, scales sizes and builds small
 * widgets. The key filters work on a QChar passed by reference, and a null QChar means the key is
 * dropped; both number filters send separators through the same mapping, so "." and "," behave
 * alike in fields and cells. The window keepers are event filters that wait until a window is
 * placed and then call the one fitting routine, which counts the window frame as part of the size.
 */
#include "Unit_ScreenHelpers.h"

#include "Unit_AppLocale.h"
#include "Unit_FieldOrder.h"
#include "Unit_StrCompare.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

namespace {
constexpr QChar KeyEnter(13);
constexpr QChar KeyBack(8);

// The separator keys of every amount cell and field: the thousands separator is dropped
// ("1.234,56" typed is 1234,56, never 1,23), the other of "." and "," is the decimal one.
// Any other key is answered unchanged.
QChar SeparatorKey(QChar AKey) {
    const TAppLocale& loc = AppLocale();
    if (AKey == loc.DecimalSeparator) {
        return AKey;
    }
    if (AKey == loc.ThousandSeparator) {
        return QChar();
    }
    // With "," as decimal and a space as thousands separator, "." becomes ",". Where "." is itself
    // the thousands separator, the test above has already dropped it.
    return AKey == QLatin1Char('.') || AKey == QLatin1Char(',') ? loc.DecimalSeparator : AKey;
}
} // namespace

namespace {
// The keypad's decimal key pressed in a field or a grid is sent on as the decimal separator.
class TKeypadDecimalKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override {
        if (AEvent->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (!(mods & Qt::KeypadModifier) ||
            (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
            (key->key() != Qt::Key_Period && key->key() != Qt::Key_Comma)) {
            return false;
        }
        const QChar decimal = AppLocale().DecimalSeparator;
        // The event sent below passes through this same application filter again with its keypad
        // modifier still set. Its text then equals the decimal separator, so this test lets it
        // through; without it the filter would call itself without end.
        if (key->text() == QString(decimal) ||
            !(qobject_cast<QLineEdit*>(AObject) || qobject_cast<QAbstractItemView*>(AObject))) {
            return false;
        }
        QKeyEvent typed(QEvent::KeyPress, decimal == QLatin1Char(',') ? Qt::Key_Comma : Qt::Key_Period, mods,
                        QString(decimal), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(AObject, &typed);
        return true;
    }
};
} // namespace

void InstallKeypadDecimalKey() {
    // The filter belongs to the application object, and the QPointer turns null when it is
    // destroyed. A repeated call therefore installs nothing twice, while a new application gets
    // its own filter.
    static QPointer<TKeypadDecimalKey> installed;
    if (!installed && qApp) {
        installed = new TKeypadDecimalKey(qApp);
        qApp->installEventFilter(installed);
    }
}

bool AlphaNumKeyFilter(QChar& AKey) {
    if (AKey.isNull()) {
        return false;
    }
    // Only ASCII letters and digits pass, so "é" is cleared like punctuation. A key that is
    // already null returns false above.
    const char16_t c = AKey.unicode();
    if (AKey == KeyBack || AKey == KeyEnter || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
        (c >= 'a' && c <= 'z')) {
        return true;
    }
    AKey = QChar();
    return false;
}

// Returns true only for Enter, which is also cleared, so the caller can treat it as the end of the
// entry. In the other cases the answer is false and AKey tells the outcome: kept, changed to the
// decimal separator, or null when refused.
bool NumEditKeyPress(const QString& AText, int ASelStart, int ASelLength, QChar& AKey) {
    if (AKey == KeyEnter) {
        AKey = QChar();
        return true;
    }
    AKey = SeparatorKey(AKey);
    const char16_t c = AKey.unicode();
    if (AKey == KeyBack || (c >= '0' && c <= '9') || AKey == AppLocale().DecimalSeparator) {
        return false;
    }
    if (AKey == QLatin1Char('-')) {
        // A minus may start an empty text, replace a fully selected one, or go in front of a text
        // without one: "12" with the caret at 0 takes it, with the caret at 1 it does not.
        const bool allowed = AText.isEmpty() || (ASelStart == 0 && ASelLength == AText.length()) ||
                             (ASelStart == 0 && !AText.startsWith(QLatin1Char('-')));
        if (allowed) {
            return false;
        }
    }
    AKey = QChar();
    return false;
}

bool NumEditKeyPress(const QLineEdit* AEdit, QChar& AKey) {
    // selectionStart() is -1 without a selection, so the caret position stands in for it.
    const int selStart = AEdit->hasSelectedText() ? AEdit->selectionStart() : AEdit->cursorPosition();
    return NumEditKeyPress(AEdit->text(), selStart, AEdit->selectedText().length(), AKey);
}

// Stricter than NumEditKeyPress: it also looks at the number type, allows one decimal separator
// and stops at two decimals. Enter is not let through here but cleared like other keys.
void NumKeyFilter(const QString& AText, TNumType ANumType, int ASelStart, int ASelLength, QChar& AKey) {
    if (AKey == KeyBack) {
        return;
    }
    // A sign or a comma is judged by the text it lands in: a selection it replaces, such as
    // the whole old amount of a cell, goes with its own sign and comma.
    const QString rest = QString(AText).remove(ASelStart, ASelLength);
    if (AKey == QLatin1Char('-')) {
        if (!((ANumType == c_Float || ANumType == c_Currency) && ASelStart == 0 &&
              !rest.contains(QLatin1Char('-')))) {
            AKey = QChar();
        }
        return;
    }
    const QChar decimal = AppLocale().DecimalSeparator;
    // The first test catches a separator that is mapped or dropped, the second the decimal
    // separator itself. A dropped thousands separator stays null whichever way the inner test
    // goes.
    if (SeparatorKey(AKey) != AKey || AKey == decimal) {
        AKey = SeparatorKey(AKey);
        if (ANumType == c_Integer || rest.contains(decimal)) {
            AKey = QChar();
        }
        return;
    }
    if (AKey.unicode() >= '0' && AKey.unicode() <= '9') {
        // With "1,23" and the caret at the end, the comma is at 1 and two decimals follow, so
        // another digit is refused. Before the comma digits are still accepted, and so is a digit
        // that replaces a selection.
        const int comma = AText.indexOf(decimal);
        if (comma >= 0 && comma < ASelStart && AText.length() - comma - 1 >= 2 && ASelLength == 0) {
            AKey = QChar();
        }
        return;
    }
    AKey = QChar();
}

// Puts a popup below ARect if its height fits there, else above it, else on the roomier side with
// AHeight cut to that room. In a work area from 0 to 1000, with ARect from 900 to 920 and no
// offset, there is 80 below and 900 above: a height of 200 goes to y 700, a height of 950 to y 0
// cut to 900. AHeight and AWidth are changed only when cut.
QPoint PlaceInWorkArea(const QRect& ARect, int& AHeight, int& AWidth, const QPoint& AOffset,
                       const QRect& AWorkArea) {
    // Edges as one past the last pixel, the way the placement is reasoned about.
    const int rTop = ARect.y();
    const int rBottom = ARect.y() + ARect.height();
    const int rLeft = ARect.x();
    const int rRight = ARect.x() + ARect.width();
    int x = 0;
    int y = 0;
    const int below = AWorkArea.y() + AWorkArea.height() - rBottom - AOffset.y();
    const int above = rTop - AWorkArea.y() - AOffset.y();
    if (below >= AHeight) {
        y = rBottom + AOffset.y();
    } else if (above >= AHeight) {
        y = rTop - AOffset.y() - AHeight;
    } else if (below < above) {
        y = AWorkArea.y();
        AHeight = rTop - AOffset.y() - AWorkArea.y();
    } else {
        y = rBottom + AOffset.y();
        AHeight = below;
    }
    // Sideways the popup lines up with the left edge of ARect when it fits to the right of that
    // edge, otherwise its right edge lines up with that of ARect. Equal room keeps the left
    // alignment.
    const int right = AWorkArea.x() + AWorkArea.width() - rLeft - AOffset.x();
    const int left = rRight - AWorkArea.x() - AOffset.x();
    if (right >= AWidth) {
        x = rLeft + AOffset.x();
    } else if (left >= AWidth) {
        x = rRight - AOffset.x() - AWidth;
    } else if (right < left) {
        x = AWorkArea.x();
        AWidth = rRight - AOffset.x() - AWorkArea.x();
    } else {
        x = rLeft + AOffset.x();
        AWidth = right;
    }
    return {x, y};
}

QRect WorkAreaOf(const QRect& ARect) {
    // The centre decides which screen counts for a rectangle that spans two. A centre outside
    // every screen falls back to the primary one, and without any screen a fixed size is used.
    QScreen* screen = QGuiApplication::screenAt(ARect.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
}

void FitInWorkArea(QWidget* AWindow) {
    QScreen* screen = AWindow->screen();
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return;
    }
    const QRect work = screen->availableGeometry();
    // A window that lies inside keeps the place it has (where Qt centred a dialog).
    if (work.contains(AWindow->frameGeometry())) {
        return;
    }
    // resize() and the size limits count the client area only, so the frame is taken off the work
    // area first.
    const QMargins frame = FrameMargins(AWindow);
    const QSize room(std::max(1, work.width() - frame.left() - frame.right()),
                     std::max(1, work.height() - frame.top() - frame.bottom()));
    // The limits are lowered before the resize, because Qt would not shrink a window below its
    // minimum size.
    AWindow->setMinimumSize(AWindow->minimumSize().boundedTo(room));
    AWindow->setMaximumSize(AWindow->maximumSize().boundedTo(room));
    AWindow->resize(AWindow->size().boundedTo(room));
    const QSize outer(AWindow->width() + frame.left() + frame.right(),
                      AWindow->height() + frame.top() + frame.bottom());
    // pos() includes the frame, so the outer size is what must fit. With a work area 1920 wide
    // from 0 and an outer width of 800, x 1500 becomes 1120.
    QPoint at = AWindow->pos();
    at.setX(std::clamp(at.x(), work.left(), work.left() + work.width() - outer.width()));
    at.setY(std::clamp(at.y(), work.top(), work.top() + work.height() - outer.height()));
    AWindow->move(at);
}

namespace {
const QString WorkAreaKeeperName = QStringLiteral("workAreaKeeper");

// The keepers act once the window is shown and placed: a move during its Show event would
// count as placed by hand, and a dialog would no longer be centred by Qt. ShowToParent
// comes after the window's own show handling (a dialog's centring) and before its first paint.
bool ShownAndPlaced(const QEvent* AEvent) {
    return AEvent->type() == QEvent::ShowToParent;
}

// Serves one window, its parent, and is destroyed with it. Its object name is how KeepInWorkArea
// recognises a window that already has a keeper.
class TWorkAreaKeeper : public QObject {
public:
    explicit TWorkAreaKeeper(QObject* AParent) : QObject(AParent) { setObjectName(WorkAreaKeeperName); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (ShownAndPlaced(AEvent) && AWatched == parent()) {
            FitInWorkArea(static_cast<QWidget*>(AWatched));
        }
        return false;
    }
};

// Installed on the application, it sees the events of every widget, so it narrows them to dialogs
// that are windows of their own; a dialog embedded in another widget is left alone.
class TDialogKeeper : public QObject {
public:
    explicit TDialogKeeper(QObject* AParent) : QObject(AParent) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (ShownAndPlaced(AEvent)) {
            auto* dialog = qobject_cast<QDialog*>(AWatched);
            if (dialog && dialog->isWindow()) {
                FitInWorkArea(dialog);
            }
        }
        return false;
    }
};
} // namespace

// AOwner owns the keeper, and destroying it ends the filtering. Each call adds another keeper.
void KeepDialogsInWorkArea(QObject* AOwner) {
    qApp->installEventFilter(new TDialogKeeper(AOwner));
}

void KeepInWorkArea(QWidget* AWindow) {
    if (AWindow->findChild<QObject*>(WorkAreaKeeperName, Qt::FindDirectChildrenOnly)) {
        return;
    }
    AWindow->installEventFilter(new TWorkAreaKeeper(AWindow));
}

QPoint PlaceInWorkArea(const QRect& ARect, int& AHeight, int& AWidth, const QPoint& AOffset) {
    return PlaceInWorkArea(ARect, AHeight, AWidth, AOffset, WorkAreaOf(ARect));
}

// Computes ANumber * ANumerator / ADenominator with a 64-bit product, rounding halves away from
// zero: 5 * 96 / 192 is 2.5 and gives 3, and -5 gives -3. A zero denominator gives -1, which a
// caller cannot tell from a real result of -1.
int MulDiv(int ANumber, int ANumerator, int ADenominator) {
    if (ADenominator == 0) {
        return -1;
    }
    const int64_t p = static_cast<int64_t>(ANumber) * ANumerator;
    const int64_t half = std::abs(static_cast<int64_t>(ADenominator)) / 2;
    const bool negative = (p < 0) != (ADenominator < 0);
    // Rounding is done on absolute values and the sign put back afterwards, since integer division
    // cuts towards zero.
    const int64_t q = (std::abs(p) + half) / std::abs(static_cast<int64_t>(ADenominator));
    return static_cast<int>(negative ? -q : q);
}

int Size192DPI(const QWidget* /*AForm*/, int AValue) {
    return AValue;
}

int LogicalPPI(const QWidget* AWidget) {
    if (AWidget) {
        return AWidget->logicalDpiY();
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// Takes a size designed at 192 DPI to the widget's resolution: 10 becomes 5 at 96 DPI.
int Scale192(int AValue, const QWidget* AWidget) {
    return MulDiv(AValue, LogicalPPI(AWidget), 192);
}

QMargins FrameMargins(const QWidget* AWindow) {
    // Without a native window handle there are no margins to ask for, so the active window's frame
    // stands in; if that is missing too, the margins are zero.
    const QWidget* w = AWindow && AWindow->windowHandle() ? AWindow : QApplication::activeWindow();
    return w && w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
}

int ClientToWindowHeight(int AClientHeight, const QWidget* AWindow) {
    const QMargins m = FrameMargins(AWindow);
    return AClientHeight + m.top() + m.bottom();
}

bool ListBoxNeedsScrollBar(const QListWidget* AList) {
    // The first row's height counts for all rows, so the answer is exact only for rows of equal
    // height. An empty list needs no scroll bar.
    const int itemHeight = AList->count() > 0 ? AList->sizeHintForRow(0) : 0;
    return AList->viewport()->height() < AList->count() * itemHeight;
}

// The search includes AStart itself and does not wrap round, so a caller looking for the next
// match passes the index after the current one. Empty strings are skipped.
int FindNextStartingWith(QChar AChar, const QStringList& AStrings, int AStart) {
    if (AStart < 0) {
        AStart = 0;
    }
    for (int i = AStart; i < AStrings.size(); ++i) {
        if (!AStrings[i].isEmpty() && SameText(AStrings[i].left(1), QString(AChar))) {
            return i;
        }
    }
    return -1;
}

QFont ProgramFont() {
    const QString family = QStringLiteral("Segoe UI");
    QFont font = QFontDatabase::hasFamily(family) ? QFont(family)
                                                  : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The size is set on either font, so the fallback does not bring the system's own point size
    // along.
    font.setPointSize(10);
    return font;
}

// AParent owns the button. Look fields left unset, such as an invalid QSize, keep the style's own
// defaults.
QToolButton* ToolButton(QWidget* AParent, const char* AName, const TToolButtonLook& ALook) {
    auto* b = new QToolButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setText(ALook.Text);
    b->setToolTip(ALook.Hint);
    if (ALook.Icon) b->setIcon(b->style()->standardIcon(*ALook.Icon));
    if (ALook.TextBesideIcon) b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (ALook.Arrow != Qt::NoArrow) b->setArrowType(ALook.Arrow);
    if (ALook.Flat) b->setAutoRaise(true);
    if (ALook.Size.isValid()) b->setFixedSize(ALook.Size);
    if (ALook.IconSize.isValid()) b->setIconSize(ALook.IconSize);
    // Tool buttons are the forms' speed buttons, for the mouse.
    MarkSpeedButton(b);
    return b;
}
