#pragma once
// What the document engine's tests share: a small fixture document and the build's folders.
#include "GTestQt.h"
#include "Processes.h"
#include "Unit_DocxPackage.h"
#include "Unit_WordApplication.h"
#include "Unit_WordJson.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

// A small document with what the writers rely on: a placeholder split over runs, a
// footer date, a bookmark between two tables and a fill table.
inline QJsonObject FixtureForm() {
    const char* Json = R"({
      "footer": [{"runs": ["Gedrukt op <Da", "tum>"]}],
      "body": [
        {"runs": ["Vereniging <Resi", "den", "tie>, ", "<Datum>"]},
        {"table": {"widths": [40, 40, 40], "rows": [
          {"cells": [{"text": "Titel", "bold": true, "span": 3}]},
          {"cells": ["A", {"text": "B", "fill": "F2F2F2"}, "C"]}]}},
        {"bookmark": "Hier"},
        {"table": {"widths": [30, 30, 30, 30], "rows": [
          {"height": 18, "cells": [{"text": "Betalingen", "span": 4}]},
          {"cells": ["Datum", "Omschrijving", "Bedrag", "Mededeling"]},
          {"cells": ["", "", {"text": "", "bold": true, "align": "right"}, ""]},
          {"cells": ["", "", "", ""]},
          {"cells": ["", "Totaal", "", ""]}]}}
      ]})";
    return QJsonDocument::fromJson(Json).object();
}

inline Document FixtureDocument() {
    return Document::FromBytes(DocxFromJson(FixtureForm()), QStringLiteral("fixture"));
}

inline QString SourceDir() {
    return qEnvironmentVariable("MERVALO_SOURCE_DIR");
}
inline QString BinDir() {
    return qEnvironmentVariable("MERVALO_BIN_DIR");
}
inline QString ToolsDir() {
    return qEnvironmentVariable("MERVALO_TOOLS_DIR");
}
