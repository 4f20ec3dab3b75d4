#pragma once
// The zip package of a .docx: its parts read and written.
#include <QByteArray>
#include <QString>
#include <ctime>
#include <vector>

// The zip package of a .docx: its parts in stored order. Reading refuses what is
// not a sound zip; writing deflates every part.
struct TDocxPart {
    QString Name;
    QByteArray Data;
    // The part's time in the package it was read from (0: none), written back so that a
    // document saved twice without a change gives the same bytes.
    time_t Modified = 0;
};

// Raises EWordError naming AName when AZip is not a readable zip package.
std::vector<TDocxPart> ReadDocxPackage(const QByteArray& AZip, const QString& AName);
QByteArray WriteDocxPackage(const std::vector<TDocxPart>& AParts);
