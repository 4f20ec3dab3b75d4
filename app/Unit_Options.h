#pragma once
// The settings dialog's values and checks, without its widgets.
#include <QString>
#include <vector>

class TVMEList;

// One association's public-folder settings, as the settings dialog edits them.
struct TPublicFolders {
    int ID = 0;
    QString Naam;
    bool MirrorRekeningen = false;
    QString MirrorRekFolder;
    bool MirrorFacturen = false;
    QString MirrorFacturenFolder;
};
using TPublicFolderList = std::vector<TPublicFolders>;

TPublicFolderList CopyPublicFolders(const TVMEList& AList);
// Copies each value that differs (the folders compared ignoring case) into the
// association at the same position of AList; true when anything was copied.
bool ApplyPublicFolders(const TPublicFolderList& ACopy, TVMEList& AList);

// The mail port the dialog's text stands for; the usual submission port when the text
// holds no port.
int MailPortFromText(const QString& AText);
inline constexpr int cDefaultMailPort = 587;
