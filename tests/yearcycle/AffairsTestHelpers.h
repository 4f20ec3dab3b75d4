/*
 * Builds date-times and reads or writes whole files as bytes, for tests that compare file contents
 * exactly.
 */
#pragma once
// Small helpers the affairs tests share.
#include "GTestQt.h"
#include "Unit_DateTime.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

inline TDateTime At(int AYear, int AMonth, int ADay, int AHour = 0, int AMinute = 0) {
    return EncodeDate(AYear, AMonth, ADay) + EncodeTime(AHour, AMinute, 0);
}

inline QByteArray ReadBytes(const QString& APath) {
    QFile f(APath);
    // A file that cannot be opened reads as empty, just like an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& APath, const QByteArray& AData) {
    // Creates the folders first, since opening a file does not.
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}
