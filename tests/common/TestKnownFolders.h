#pragma once
// Known folders of a program installed under a temporary directory: the program under
// opt/Mervalo, its shared data under var/opt, the user's under home/.local/share and a
// temporary folder tmp. The folders are named, not made.
#include "Unit_KnownFolders.h"

#include <QTemporaryDir>

inline TKnownFolders TestKnownFolders(const QTemporaryDir& ADir) {
    TKnownFolders f;
    f.ProgramFiles = ADir.filePath("opt");
    f.CommonAppData = ADir.filePath("var/opt");
    f.LocalAppData = ADir.filePath("home/.local/share");
    f.Temp = ADir.filePath("tmp");
    f.ProgramDir = f.ProgramFiles + "/Mervalo";
    return f;
}
