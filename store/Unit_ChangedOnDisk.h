#pragma once
// The question a save asks when a workbook was changed on disk by another program, and what each answer does.
#include "UnitConstants.h"

#include <QString>
#include <QStringList>

// A workbook whose file another program saved while this program held it: before a save
// replaces it, the user chooses in one box.
enum class TChangedOnDiskAnswer {
    Reload,  // keep the file on disk and read it again; the program's changes of it are lost
    Replace, // write the program's version over it
    Cancel   // write nothing
};

// What the program has not yet saved of the workbook with ID AWorkBookID (see
// TWorkBookSlots), by the pending save flags: the tables in Dutch, in writing order.
QStringList UnsavedTablesOf(int AWorkBookID, TSaveOptions AOptions);

// The question about APath, naming the workbook and the changes ALost (none known: the
// program's unsaved changes of it in general). Yes reloads, No replaces, Cancel and a
// closed box write nothing.
TChangedOnDiskAnswer AskChangedOnDisk(const QString& APath, const QStringList& ALost);
