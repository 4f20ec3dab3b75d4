#pragma once
// Opening the file that a stored link names: a meeting document, an invoice's file.
#include <QString>
#include <functional>

// What opening a link says when its file is not there.
QString DocumentNotFoundText(const QString& ALink);

// The path at which the link's file is found on this machine (a Windows link with its "\"
// read as "/"), or empty when there is no regular file there.
QString ExistingDocFile(const QString& ALink);

// Hands an existing regular file to the desktop's default application (never to a
// shell); false when there is no such file or it could not be handed on.
bool OpenDocLink(const QString& ALink);
// The same, and a link whose file is missing says so in a box: a link that opens nothing
// and says nothing leaves the user guessing.
bool OpenLinkedDocument(const QString& ALink);

// The opener is the desktop's unless a test sets its own (nullptr restores the desktop's).
using TDocOpener = std::function<bool(const QString& APath)>;
void SetDocOpener(TDocOpener AOpener);
