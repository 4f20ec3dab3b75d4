#pragma once
// Saved workbooks read back by an independent reader, openpyxl after msoffcrypto.
#include "GTestQt.h"
#include "Processes.h"
#include <QByteArray>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the independent reader (openpyxl after msoffcrypto decrypted the workbook) prints
// for the workbook APath, with AOptions in front: its tables as JSON, or with "--cells"
// every cell.
inline QByteArray PeerTablesJson(const QString& APath, const QString& APassword,
                                 const QStringList& AOptions = {}) {
    const TProcessResult peer = RunPythonFile(QStringLiteral("openpyxl after msoffcrypto (read_tables.py)"),
                                              QStringLiteral("tests/store/data/read_tables.py"),
                                              AOptions + QStringList{APath, APassword}, {.TimeoutMs = 60000});
    // A reader that did not answer says so, rather than leaving the test to compare nothing.
    EXPECT_TRUE(PeerSucceeded(peer));
    return peer.Out;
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

// The name of spreadsheet column ANumber (1 = "A"), as a cell of PeerCells is named.
inline QString ColumnName(int ANumber) {
    QString name;
    for (int n = ANumber; n > 0; n = (n - 1) / 26) {
        name.prepend(QChar(u'A' + (n - 1) % 26));
    }
    return name;
}

// The first workbook below AFolder whose name matches APattern.
inline QString FindWorkbook(const QString& AFolder, const QString& APattern) {
    QDirIterator it(AFolder, {APattern}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_TRUE(it.hasNext()) << APattern.toStdString();
    return it.hasNext() ? it.next() : QString();
}
