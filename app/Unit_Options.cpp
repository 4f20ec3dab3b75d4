/*
 * Takes the public-folder settings out of the association list as plain values that can be edited
 * apart from it, and writes back just the ones that differ. Both directions match entries by
 * position, so the list must keep its order between the copy and the apply. A separate check turns
 * typed text into a port.
 */
#include "Unit_Options.h"

#include "Unit_StrCompare.h"
#include "Unit_VME.h"

TPublicFolderList CopyPublicFolders(const TVMEList& AList) {
    TPublicFolderList copy;
    for (int i = 0; i < AList.Count(); ++i) {
        const TVME* vme = AList.VME(i);
        copy.push_back({vme->ID(), vme->Naam(), vme->MirrorRekeningen(), vme->MirrorRekFolder(),
                        vme->MirrorFacturen(), vme->MirrorFacturenFolder()});
    }
    return copy;
}

bool ApplyPublicFolders(const TPublicFolderList& ACopy, TVMEList& AList) {
    bool changed = false;
    // Stops at the shorter of the two lists, so surplus entries on either side are left alone.
    for (size_t i = 0; i < ACopy.size() && static_cast<int>(i) < AList.Count(); ++i) {
        const TPublicFolders& from = ACopy[i];
        TVME& to = *AList.VME(static_cast<int>(i));
        if (to.MirrorRekeningen() != from.MirrorRekeningen) {
            to.SetMirrorRekeningen(from.MirrorRekeningen);
            changed = true;
        }
        if (to.MirrorFacturen() != from.MirrorFacturen) {
            to.SetMirrorFacturen(from.MirrorFacturen);
            changed = true;
        }
        if (!SameText(to.MirrorRekFolder(), from.MirrorRekFolder)) {
            to.SetMirrorRekFolder(from.MirrorRekFolder);
            changed = true;
        }
        if (!SameText(to.MirrorFacturenFolder(), from.MirrorFacturenFolder)) {
            to.SetMirrorFacturenFolder(from.MirrorFacturenFolder);
            changed = true;
        }
    }
    return changed;
}

int MailPortFromText(const QString& AText) {
    bool ok = false;
    const int port = AText.trimmed().toInt(&ok);
    // " 25 " is trimmed and gives 25; "abc", "0" and "70000" give 587.
    return ok && port > 0 && port <= 65535 ? port : cDefaultMailPort;
}
