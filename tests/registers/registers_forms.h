#pragma once
#include "Form_BaseParent.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// A register form docked in a shown container, as the main window docks it. The
// application object exists before any widget (made by the test program's main()).
template <typename TForm> struct TDockedForm {
    QWidget Container;
    QPointer<TForm> Form;
    explicit TDockedForm(int AWidth = 1100, int AHeight = 700) {
        new QVBoxLayout(&Container);
        Container.resize(AWidth, AHeight);
        Form = new TForm();
        Container.show();
        Form->ShowDocked(&Container);
        QTest::qWait(30);
    }
    ~TDockedForm() { delete Form; }
    // Closes the form as the user does; it deletes itself.
    void Close() {
        Form->close();
        QTest::qWait(10);
    }
};
