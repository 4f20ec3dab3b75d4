#include "Unit_FieldOrder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <numeric>
#include <optional>

namespace {
const char* const cSpeedButtonProperty = "mervaloSpeedButton";
// The focus policy a read-only field had before the rule passed it over, to give it back
// once the field takes input again.
const char* const cReadOnlyPolicyProperty = "mervaloPolicyBeforeReadOnly";

bool CentreInside(const QRect& AOf, const QRect& AIn) {
    const int centre = AOf.top() + AOf.height() / 2;
    return centre >= AIn.top() && centre <= AIn.bottom();
}

// A tall list beside a column of fields has a field at its middle whose centre lies inside
// it and its own centre inside the field: still not one line. Fields of one line are of
// about one height; a button a little taller than the field beside it still is.
bool OneLine(const QRect& A, const QRect& B) {
    const int lower = std::min(A.height(), B.height());
    const int higher = std::max(A.height(), B.height());
    return higher <= 2 * lower && CentreInside(A, B) && CentreInside(B, A);
}

// Whether AWidget only shows text: a read-only line or text edit of its own (a spin box's
// or combo box's line edit follows its owner).
std::optional<bool> ShowsOnly(const QWidget* AWidget) {
    if (AWidget->focusProxy() != nullptr) {
        return std::nullopt;
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(AWidget)) {
        if (qobject_cast<const QWidget*>(line->parent()) && line->parentWidget()->focusProxy() == line) {
            return std::nullopt;
        }
        return line->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(AWidget)) {
        return plain->isReadOnly();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(AWidget)) {
        return rich->isReadOnly();
    }
    return std::nullopt;
}

void FollowReadOnly(QWidget* AWidget) {
    const std::optional<bool> shows = ShowsOnly(AWidget);
    if (!shows) {
        return;
    }
    const QVariant before = AWidget->property(cReadOnlyPolicyProperty);
    if (*shows && !before.isValid() && (AWidget->focusPolicy() & Qt::TabFocus)) {
        AWidget->setProperty(cReadOnlyPolicyProperty, static_cast<int>(AWidget->focusPolicy()));
        // The mouse may still go in, to select and copy what it shows.
        AWidget->setFocusPolicy(Qt::ClickFocus);
    } else if (!*shows && before.isValid()) {
        AWidget->setFocusPolicy(static_cast<Qt::FocusPolicy>(before.toInt()));
        AWidget->setProperty(cReadOnlyPolicyProperty, QVariant());
    }
}

// Whether the page of AScroll holds a widget the keyboard can reach.
bool HoldsAField(const QScrollArea* AScroll) {
    const QWidget* page = AScroll->widget();
    if (!page) {
        return false;
    }
    const QList<QWidget*> children = page->findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(),
                       [](const QWidget* AChild) { return (AChild->focusPolicy() & Qt::TabFocus) != 0; });
}

bool InsideItemView(const QWidget* AWidget, const QWidget* AWindow) {
    for (const QWidget* p = AWidget->parentWidget(); p && p != AWindow; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p)) {
            return true;
        }
    }
    return false;
}

// Our own windows and docked forms; Qt's standard dialogs and the popups keep Qt's order.
bool OwnWindow(const QWidget* AWidget) {
    return AWidget && AWidget->windowType() != Qt::Popup && AWidget->windowType() != Qt::ToolTip &&
           !qobject_cast<const QMessageBox*>(AWidget) && !qobject_cast<const QFileDialog*>(AWidget) &&
           !qobject_cast<const QInputDialog*>(AWidget) && !qobject_cast<const QProgressDialog*>(AWidget) &&
           !qobject_cast<const QColorDialog*>(AWidget) && !qobject_cast<const QFontDialog*>(AWidget);
}

class TFieldOrderFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::Show) {
            auto* widget = qobject_cast<QWidget*>(AWatched);
            if (widget && (widget->isWindow() || qobject_cast<QDialog*>(widget)) &&
                OwnWindow(widget->window())) {
                PutFieldsInScreenOrder(widget);
            }
        } else if (AEvent->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(AEvent);
            auto* focus = QApplication::focusWidget();
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && AWatched == focus &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && OwnWindow(focus->window())) {
                PutFieldsInScreenOrder(focus);
            }
        }
        return false;
    }
};
} // namespace

std::vector<int> ScreenOrder(const std::vector<QRect>& ARects) {
    std::vector<int> byTop(ARects.size());
    std::iota(byTop.begin(), byTop.end(), 0);
    std::stable_sort(byTop.begin(), byTop.end(), [&](int A, int B) {
        return ARects[A].top() != ARects[B].top() ? ARects[A].top() < ARects[B].top()
                                                  : ARects[A].left() < ARects[B].left();
    });
    std::vector<bool> placed(ARects.size(), false);
    std::vector<int> order;
    order.reserve(ARects.size());
    for (std::size_t i = 0; i < byTop.size(); ++i) {
        const int first = byTop[i];
        if (placed[first]) {
            continue;
        }
        std::vector<int> line{first};
        for (std::size_t j = i + 1; j < byTop.size(); ++j) {
            const int other = byTop[j];
            if (!placed[other] && OneLine(ARects[other], ARects[first])) {
                line.push_back(other);
            }
        }
        std::stable_sort(line.begin(), line.end(),
                         [&](int A, int B) { return ARects[A].left() < ARects[B].left(); });
        for (const int member : line) {
            placed[member] = true;
            order.push_back(member);
        }
    }
    return order;
}

void MarkSpeedButton(QWidget* AButton) {
    AButton->setProperty(cSpeedButtonProperty, true);
    AButton->setFocusPolicy(Qt::NoFocus);
}

bool IsSpeedButton(const QWidget* AWidget) {
    return qobject_cast<const QToolButton*>(AWidget) != nullptr ||
           AWidget->property(cSpeedButtonProperty).toBool();
}

std::vector<QWidget*> TabStops(const QWidget* AWidget) {
    QWidget* window = AWidget->window();
    std::vector<QWidget*> stops;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->focusProxy() == nullptr && w->window() == window &&
            w->isVisibleTo(window) && w->isEnabled()) {
            stops.push_back(w);
        }
    }
    return stops;
}

void PutFieldsInScreenOrder(QWidget* AWidget) {
    QWidget* window = AWidget->window();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A container that hands its focus on to one of its own children (a button box to
        // its default button) is taken by Qt's Tab for that child wherever the container
        // stands in the chain: once its buttons are put in their screen place, Tab from the
        // last one would go back to the default button for ever. It keeps no focus proxy.
        if (QWidget* proxy = w->focusProxy();
            proxy && w->focusPolicy() == Qt::NoFocus && w->isAncestorOf(proxy)) {
            w->setFocusProxy(nullptr);
        }
        if (IsSpeedButton(w)) {
            w->setFocusPolicy(Qt::NoFocus);
            continue;
        }
        FollowReadOnly(w);
        // A list or table is one field: Tab leaves it, the arrow keys move inside. Our own
        // grid decides that itself (its goTabs option).
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !view->inherits("TStringGrid")) {
            view->setTabKeyNavigation(false);
        }
        // Tab leaves a text box like any other field; its text takes no tab characters.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            plain->setTabChangesFocus(true);
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            rich->setTabChangesFocus(true);
        }
    }
    // A scroll area around a form's fields is no field of its own: nothing is typed into it,
    // and Tab goes to its fields, which it scrolls into sight as they get the focus. Told
    // once the fields have their own stops.
    for (QScrollArea* scroll : window->findChildren<QScrollArea*>()) {
        if (HoldsAField(scroll)) {
            scroll->setFocusPolicy(Qt::NoFocus);
        }
    }
    std::vector<QWidget*> fields;
    std::vector<QRect> places;
    for (QWidget* w : TabStops(window)) {
        if (!InsideItemView(w, window)) {
            fields.push_back(w);
            places.emplace_back(w->mapTo(window, QPoint(0, 0)), w->size());
        }
    }
    const std::vector<int> order = ScreenOrder(places);
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(fields[order[i - 1]], fields[order[i]]);
    }
}

void InstallFieldOrder() {
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("mervaloFieldOrder");
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto* filter = new TFieldOrderFilter(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}

// Installed with the application itself, so that no window of the program, nor of a test
// that shows one, is left out. Every form makes its buttons with ToolButton, which marks them
// here, so this unit is in every program that shows a form.
Q_COREAPP_STARTUP_FUNCTION(InstallFieldOrder)
