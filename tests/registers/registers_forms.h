#pragma once
// A register form docked in a shown container and driven as the user drives it.
#include "FormSettled.h"
#include "Form_BaseParent.h"
#include "GTestQt.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

// A register form docked in a shown container, as the main window docks it. The
// application object exists before any widget (made by the test program's main()).
template <typename TForm> struct TDockedForm {
    QWidget Container;
    QPointer<TForm> Form;
    explicit TDockedForm(int AWidth = 1100, int AHeight = 700, std::function<void(TForm&)> ASetup = {}) {
        new QVBoxLayout(&Container);
        Container.resize(AWidth, AHeight);
        Form = new TForm();
        if (ASetup) {
            ASetup(*Form);
        }
        Container.show();
        Form->ShowDocked(&Container);
        (void)QTest::qWaitForWindowExposed(&Container);
        EXPECT_TRUE(Settled(Form));
    }
    ~TDockedForm() { delete Form; }
    TStringGrid* Grid() { return Form->StringGrid; }
    // A key on the grid, or on its editor while one is open.
    void Key(int AKey, Qt::KeyboardModifiers AMods = {}) {
        QWidget* target = GridKeyTarget(Grid());
        QTest::keyClick(target, static_cast<Qt::Key>(AKey), AMods);
        EXPECT_TRUE(Settled(Form));
    }
    void Type(const QString& AText) {
        for (QChar ch : AText) {
            QWidget* target = GridKeyTarget(Grid());
            QTest::keyClicks(target, QString(ch));
        }
        EXPECT_TRUE(Settled(Form));
    }
    // Moves the cursor as a click would, through the grid's gate.
    bool Go(int ACol, int ARow) {
        const bool moved = Grid()->SetCurrentCell(ACol, ARow);
        EXPECT_TRUE(Settled(Form));
        return moved;
    }
    // Closes the form as the user does; it deletes itself.
    void Close() {
        Form->close();
        QTest::qWait(10);
    }
};
