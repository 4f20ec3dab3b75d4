#pragma once
// A file's content as one comparable value.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QString>

// The SHA-256 of the file's bytes in hexadecimal, readable in a failure message; empty when
// the file cannot be read.
inline QByteArray FileDigest(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()
               : QByteArray();
}
