#include "Unit_ScreenHelpers.h"

#include "GTestQt.h"
#include "TestApp.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

namespace {
QChar Num(const QString& AText, TNumType AType, int ASelStart, int ASelLength, QChar AKey) {
    NumKeyFilter(AText, AType, ASelStart, ASelLength, AKey);
    return AKey;
}
} // namespace

TEST(KeyFilters, NumKeyFilterTable) {
    const QChar none;
    const struct {
        QString Text;
        TNumType Type;
        int SelStart, SelLength;
        QChar Key, Result;
    } cases[] = {
        {"12,34", c_Currency, 5, 0, '5', none}, // a third decimal
        {"12,34", c_Currency, 2, 0, '5', '5'},  // before the comma
        {"12,34", c_Currency, 5, 2, '5', '5'},  // replacing a selection
        {"12,3", c_Currency, 4, 0, '5', '5'},   // the second decimal
        {"12", c_Currency, 2, 0, ',', ','},     // the decimal comma
        {"1", c_Currency, 1, 0, '.', none},     // the thousands separator is dropped
        {"1234", c_Currency, 4, 0, ',', ','},   // so "1.234," stays 1234,
        {"12,3", c_Float, 4, 0, ',', none},     // one comma only
        {"12", c_Integer, 2, 0, ',', none},     // no decimals in whole numbers
        {"", c_Float, 0, 0, '-', '-'},          // leading minus
        {"", c_Currency, 0, 0, '-', '-'},
        {"5", c_Float, 1, 0, '-', none},  // not at the start
        {"-5", c_Float, 0, 0, '-', none}, // only once
        {"", c_pFloat, 0, 0, '-', none},  // unsigned kinds
        {"", c_Integer, 0, 0, '-', none},
        {"12", c_Integer, 2, 0, 'a', none},
        {"12", c_Integer, 2, 0, QChar(8), QChar(8)},
        // Typed over a selection, such as a cell's whole old amount: judged by what stays.
        {"-37,02", c_Currency, 0, 6, '-', '-'},
        {"-37,02", c_Float, 0, 1, '-', '-'},
        {"-37,02", c_Currency, 1, 5, '-', none},
        {"-37,02", c_pFloat, 0, 6, '-', none},
        {"37,02", c_Currency, 0, 5, ',', ','},
        {"37,02", c_Currency, 2, 3, ',', ','},
        {"37,02", c_Currency, 0, 2, ',', none},
        {"37", c_Integer, 0, 2, ',', none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Num(c.Text, c.Type, c.SelStart, c.SelLength, c.Key), c.Result)
            << c.Text.toStdString() << " key " << QString(c.Key).toStdString();
    }
}

TEST(KeyFilters, NumEditKeyPressAndAlphaNum) {
    QChar k('-');
    EXPECT_FALSE(NumEditKeyPress("5", 1, 0, k));
    EXPECT_TRUE(k.isNull()); // caret not at the start
    k = '-';
    NumEditKeyPress("-5", 0, 0, k);
    EXPECT_TRUE(k.isNull()); // already signed
    k = '-';
    NumEditKeyPress("-5", 0, 2, k);
    EXPECT_EQ(k, QChar('-')); // whole text selected
    k = QChar(13);
    EXPECT_TRUE(NumEditKeyPress("5", 1, 0, k));
    EXPECT_TRUE(k.isNull());
    k = ',';
    NumEditKeyPress("5", 1, 0, k);
    EXPECT_EQ(k, QChar(','));
    k = '.';
    NumEditKeyPress("5", 1, 0, k); // the thousands separator, as in a grid cell
    EXPECT_TRUE(k.isNull());

    for (QChar c : {QChar('a'), QChar('Z'), QChar('7'), QChar(8), QChar(13)}) {
        EXPECT_TRUE(AlphaNumKeyFilter(c));
    }
    for (QChar c : {QChar('-'), QChar(0xE9), QChar(0x20AC)}) {
        EXPECT_FALSE(AlphaNumKeyFilter(c));
        EXPECT_TRUE(c.isNull());
    }
}

TEST(Placement, PlaceInWorkAreaSides) {
    const QRect work(0, 0, 1000, 800);
    const struct {
        QRect Anchor;
        int H, W;
        QPoint Pos;
        int NewH, NewW;
    } cases[] = {
        {QRect(100, 100, 50, 20), 300, 200, QPoint(101, 121), 300, 200}, // room below and right
        {QRect(100, 700, 50, 20), 300, 200, QPoint(101, 399), 300, 200}, // near the bottom: above
        {QRect(900, 100, 50, 20), 300, 200, QPoint(749, 121), 300, 200}, // near the right: right edges
        {QRect(100, 390, 50, 20), 500, 200, QPoint(101, 411), 389, 200}, // neither: the larger side (below)
        {QRect(100, 500, 50, 20), 600, 200, QPoint(101, 0), 499, 200},   // neither: above is larger
        {QRect(400, 100, 50, 20), 300, 700, QPoint(401, 121), 300, 599}, // narrowed to the right
    };
    for (const auto& c : cases) {
        int h = c.H;
        int w = c.W;
        EXPECT_EQ(PlaceInWorkArea(c.Anchor, h, w, QPoint(1, 1), work), c.Pos);
        EXPECT_EQ(h, c.NewH);
        EXPECT_EQ(w, c.NewW);
    }
}

TEST(ScreenHelpers, MulDivAndFindNext) {
    EXPECT_EQ(MulDiv(40, 96, 192), 20);
    EXPECT_EQ(MulDiv(25, 96, 192), 13); // halves round away from zero
    EXPECT_EQ(MulDiv(-25, 96, 192), -13);
    const QStringList items = {"Anna", "kees", "Karel", "bert", "Kim"};
    EXPECT_EQ(FindNextStartingWith('K', items, 0), 1);
    EXPECT_EQ(FindNextStartingWith('k', items, 2), 2);
    EXPECT_EQ(FindNextStartingWith('K', items, 5), -1);
    EXPECT_EQ(FindNextStartingWith('z', items, 0), -1);
}

namespace {
// A dialog designed larger than the screen: shown, it lies inside the screen's available
// area, frame included, whether the one who runs it asked for that or the application does.
// A dialog that fits and a message box stay where Qt centres them over their window.
TEST(WorkArea, ADialogLargerThanTheScreenIsShownInsideIt) {
    TestApp();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(QRect(work.topLeft() + QPoint(40, 30), work.size() / 2));
    window.show();
    QCoreApplication::processEvents();
    // A plain dialog that fits, and a message box, over the window; where they stand shown.
    const auto placeOf = [&window](bool ABox) {
        std::unique_ptr<QDialog> dialog;
        if (ABox) {
            dialog = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("Bevestiging"),
                                                   QStringLiteral("Wijzigingen opslaan?"),
                                                   QMessageBox::Yes | QMessageBox::No, &window);
        } else {
            dialog = std::make_unique<QDialog>(&window);
            dialog->resize(window.size() / 2);
        }
        dialog->show();
        QCoreApplication::processEvents();
        const QPoint at = dialog->pos();
        dialog->hide();
        return at;
    };
    // Where Qt itself puts them: over the middle of the window.
    const QPoint dialogAt = placeOf(false);
    const QPoint boxAt = placeOf(true);
    EXPECT_TRUE(window.geometry().contains(dialogAt + QPoint(window.width() / 4, window.height() / 4)));
    EXPECT_NE(dialogAt, work.topLeft());
    EXPECT_NE(boxAt, work.topLeft());
    QObject owner;
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "its own keeper" : "the application's");
        QDialog dialog;
        if (own) {
            KeepInWorkArea(&dialog);
        } else {
            KeepDialogsInWorkArea(&owner);
        }
        dialog.setMinimumSize(work.width() + 300, work.height() + 200);
        dialog.resize(dialog.minimumSize());
        dialog.move(work.topLeft() + QPoint(200, 100));
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(work.contains(dialog.frameGeometry()));
        dialog.hide();
    }
    // With the keepers on, the dialog that fits and the box stand where Qt put them.
    EXPECT_EQ(placeOf(false), dialogAt);
    EXPECT_EQ(placeOf(true), boxAt);
}
} // namespace
