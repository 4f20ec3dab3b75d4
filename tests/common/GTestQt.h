#pragma once
// gtest as every test file includes it, with Qt's texts printed as text in its messages.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

// Failed comparisons print Qt texts as text, not as the bytes of the object. Found by
// argument-dependent lookup, so they must be declared in the Qt classes' namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& AText, std::ostream* AOut) {
    *AOut << '"' << AText.toStdString() << '"';
}
inline void PrintTo(const QByteArray& ABytes, std::ostream* AOut) {
    *AOut << '"' << ABytes.toStdString() << '"';
}
QT_END_NAMESPACE
