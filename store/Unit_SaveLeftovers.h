#pragma once
// What a save cut off by a crash leaves behind, found and removed at the next start.
#include <QString>
#include <QStringList>

// A save first writes the workbook's whole encrypted copy into the user's temporary folder
// ("Mervalo_Temp*.xlsx") and then into a hidden staging file beside the workbook
// (".<workbook>.xlsx.XXXXXX") that is renamed over it. A crash between these steps leaves
// either copy behind; the workbook itself is then still the old one or already the new.
struct TSaveLeftovers {
    QStringList Removed;
    // Left where they are: a staging copy whose workbook does not read whole may be the
    // only good copy, and temporary copies while another copy of the program is saving.
    QStringList Kept;
};

// The program's share of the temporary folder: every copy of the program holds it shared
// from its first save to its end, so that a copy starting beside it never takes a
// temporary copy that is being written for one of its leftovers.
void HoldTempFolderInUse(const QString& APrivateTempFolder);

// Removes this program's leftovers of an interrupted save: staging copies anywhere under
// ADataFolder whose workbook beside them reads whole with APassword, and the temporary
// copies in the user's folder under ATempRoot when no other copy of the program uses it.
// Only names this program gives are touched, never a workbook itself.
TSaveLeftovers RemoveSaveLeftovers(const QString& ADataFolder, const QString& ATempRoot,
                                   const QString& APassword);
