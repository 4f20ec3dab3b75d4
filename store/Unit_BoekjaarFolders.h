#pragma once
// The year folders of an association matched to its fiscal years.
#include "Unit_DateTime.h"

#include <QString>
#include <QStringList>

class TVME;

// True for a name of the year-folder form "yyyymmdd-yyyymmdd".
bool IsBoekjaarFolderName(const QString& AName);
// The period a year-folder name stands for; false when either date does not exist
// (a folder such as "20251301-20261231" has the form but no period).
bool BoekjaarFolderPeriod(const QString& AName, TDate& ABegin, TDate& AEnd);

// The year folders of an association's folder that match one of its fiscal years,
// in name order (which is date order), as the labels in format 1 of those years.
// Folders of another form, without a real period or matching no year are left out.
QStringList MatchBoekjaarFolders(const QString& AVMEFolder, const TVME& AVME);
