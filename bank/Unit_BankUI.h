#pragma once
// The windows a statement import shows (file choice, log), behind hooks tests replace.
#include "UnitConstants.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// The file dialog of a statement import.
struct TStatementFileChoice {
    QString Title;
    QString Folder;
    QStringList NameFilters;
    int FilterIndex = 1; // 1-based
};

// What the bank commands ask of the screen beyond its dialogs: the files to import
// (nothing when cancelled) and choosing an owner or supplier. Empty members take the
// screen's own; tests set them.
struct TBankUI {
    std::function<std::optional<QStringList>(const TStatementFileChoice& AChoice)> ChooseFiles;
    std::function<QString(TCharacter AKind, const QString& ACurrent)> PickParty;
};

std::optional<QStringList> ChooseStatementFiles(QWidget* AParent, const TStatementFileChoice& AChoice);
// A list of the owners ("ID - Titel"), suppliers ("ShortRef - Naam") or ledger accounts
// ("Rekening - Omschrijving") to choose from;
// the chosen ID, short reference or account, empty when cancelled.
QString PickPartyFromList(QWidget* AParent, TCharacter AKind, const QString& ACurrent);
