#pragma once
// Saved workbooks read back by an independent reader, openpyxl after msoffcrypto.
#include "GTestQt.h"
#include <QByteArray>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// What the independent reader (openpyxl after msoffcrypto decrypted the workbook) prints
// for the workbook APath, with AOptions in front: its tables as JSON, or with "--cells"
// every cell.
inline QByteArray PeerTablesJson(const QString& APath, const QString& APassword,
                                 const QStringList& AOptions = {}) {
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"),
               QStringList{qEnvironmentVariable("MERVALO_SOURCE_DIR") +
                           QStringLiteral("/tests/store/data/read_tables.py")} +
                   AOptions + QStringList{APath, APassword});
    peer.waitForFinished(60000);
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    return peer.readAllStandardOutput();
}

// The same, as the object of tables by name.
inline QJsonObject PeerTables(const QString& APath, const QString& APassword) {
    return QJsonDocument::fromJson(PeerTablesJson(APath, APassword)).object().value("tables").toObject();
}

// Every cell of every sheet of APath as the reader sees it without computing anything:
// "Sheet!A1" -> [type, value].
inline QJsonObject PeerCells(const QString& APath, const QString& APassword) {
    return QJsonDocument::fromJson(PeerTablesJson(APath, APassword, {QStringLiteral("--cells")})).object();
}

// The first workbook below AFolder whose name matches APattern.
inline QString FindWorkbook(const QString& AFolder, const QString& APattern) {
    QDirIterator it(AFolder, {APattern}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(it.hasNext()) << APattern.toStdString();
    return it.hasNext() ? it.next() : QString();
}
