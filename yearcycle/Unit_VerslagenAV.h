#pragma once
// The documents of the general meetings and their links.
#include "Unit_BaseStringList.h"
#include "Unit_ChangedOnDisk.h"
#include "Unit_DateTime.h"
#include "Unit_LinkedDocument.h"

#include <QString>
#include <functional>

// The date of a document made from a text that is no date.
constexpr TDate cNoDocDate = -693594;

// One document of a general meeting: its name, its date (none: 0 or cNoDocDate) and
// the path of its file. The program only remembers where the file is.
class TDocInfo {
public:
    // ADocDate as the user types dates; any text that is not a valid date gives no date.
    TDocInfo(const QString& ADocName, const QString& ADocDate, const QString& ADocLink);
    TDocInfo(const QString& ADocName, TDate ADocDate, const QString& ADocLink)
        : FDocument(ADocName), FDocDate(ADocDate), FDocLink(ADocLink) {}

    const QString& Document() const { return FDocument; }
    void SetDocument(const QString& AValue) { FDocument = AValue; }
    TDate DocDate() const { return FDocDate; }
    void SetDocDate(TDate AValue) { FDocDate = AValue; }
    const QString& DocLink() const { return FDocLink; }
    void SetDocLink(const QString& AValue) { FDocLink = AValue; }
    // The date as shown: empty for no date.
    QString DocDateText() const;

private:
    QString FDocument;
    TDate FDocDate = 0;
    QString FDocLink;
};

// Every document of an association, each under the ID of its fiscal year in decimal,
// in the order of "DocLinks.txt": four fields joined by "|" per line (year ID, name,
// date, link). Lines that are no document are kept word for word and written back after
// the documents, so that no link is lost by reading a damaged file and saving it.
class TDocList : public TBaseStringList<TDocInfo> {
public:
    QStringList DamagedLines;
    // The file the list was read from, as it was read.
    TFileAsRead File;
};

// Appends the document of ALine to AList when the line holds exactly three "|"; false
// (nothing added) otherwise.
bool ParseDocLinkLine(const QString& ALine, TDocList& AList);
QString DocLinkLine(const QString& AYearID, const TDocInfo& ADoc);
// Replaces AList with the documents of APath (and its damaged lines); a missing file gives an
// empty list.
// Raises EMervaloError when the file is there but cannot be read.
void LoadDocLinks(const QString& APath, TDocList& AList);
// Rewrites APath with every document of AList, in list order, then its damaged lines; the
// previous file is copied aside as the affairs files are, unless ACopyAside is false. A
// file another program changed since AList was read from it is written over only when the
// user chooses so; kept as it is, AList is read from it again. The user's answer (Replace
// when written).
TChangedOnDiskAnswer SaveDocLinks(const QString& APath, TDocList& AList, bool ACopyAside = true);

// A link's file name and folder; links written on Windows ("\") and here ("/") alike.
QString DocLinkFileName(const QString& ALink);
QString DocLinkFolder(const QString& ALink);
// The folder parts that the folders of all links share from the start (case ignored),
// as the first link writes them; empty when they share nothing.
QString CommonDocFolder(const TDocList& AList);
// For each document: the first occurrence of AOld in its link's folder replaced by
// ANew; the link moves when that folder holds a file of the same name. Answers how many
// links changed.
int RelocateDocLinks(TDocList& AList, const QString& AOld, const QString& ANew);
