#pragma once
// Moving the content of the data folder into another folder.
#include <QString>
#include <QStringList>
#include <functional>

// Moves one file or folder; false with the reason in AError.
using TMoveEntry = std::function<bool(const QString& AFrom, const QString& ATo, QString& AError)>;
// A rename within the file system.
bool RenameEntry(const QString& AFrom, const QString& ATo, QString& AError);

// Moves the content of the database folder AOld (every entry whose name does not start
// with ".") into the existing folder ANew. An entry goes over an empty folder of its name
// but never over anything else. Either everything moves or, after the first failure,
// what had moved goes back: false, with every failure in AFailures. The caller must have
// closed every workbook first.
bool MoveDataFolder(const QString& AOld, const QString& ANew, QStringList& AFailures,
                    const TMoveEntry& AMove = RenameEntry);
