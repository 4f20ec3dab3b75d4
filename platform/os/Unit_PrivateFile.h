#pragma once
#include <QByteArray>
#include <QString>

// Files that hold one user's settings or secrets: readable and writable by the owner
// only, replaced as a whole so that a failed write never leaves half a file.

// Replaces APath with AData (mode 0600, written to a temporary file beside it, synced
// and renamed over it). Raises EMervaloError "Unable to write to " + APath + ": " + reason.
void WritePrivateFile(const QString& APath, const QByteArray& AData);

// Makes AFolder when it is missing: its parents as usual, the folder itself with mode
// 0700. True when the folder exists afterwards.
bool ForcePrivateFolder(const QString& AFolder);
