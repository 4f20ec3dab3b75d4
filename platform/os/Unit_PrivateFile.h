#pragma once
// Files that only their user may read: settings and secrets.
#include <QByteArray>
#include <QString>

// Files that hold one user's settings or secrets: readable and writable by the owner
// only, replaced as a whole so that a failed write never leaves half a file.

// Replaces APath with AData (mode 0600, written to a temporary file beside it, synced
// and renamed over it). Raises EMervaloError "Unable to write to " + APath + ": " + reason.
void WritePrivateFile(const QString& APath, const QByteArray& AData);

// Adds ALine to the end of the record file APath, synced before it answers, so that a
// crash right after still finds it; with ACreate the file is made (mode 0600) when missing.
// 0 when written, else the system's error number.
int AppendPrivateLine(const QString& APath, const QByteArray& ALine, bool ACreate = true);

// Makes AFolder when it is missing: its parents as usual, the folder itself with mode
// 0700. True when the folder exists afterwards.
bool ForcePrivateFolder(const QString& AFolder);

// The user's own folder for temporary copies under ATempRoot (the system's temporary
// folder when empty): "mervalo-<uid>", made with mode 0700 when missing and used only when
// it is a real folder of this user (its mode narrowed to 0700 when wider). When another
// user holds that name, a fresh folder of an unguessable name is made instead. "" when
// neither can be made.
QString PrivateTempFolder(const QString& ATempRoot = QString());
