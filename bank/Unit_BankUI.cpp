/*
 * Asks the user for input through two modal Qt dialogs: the statement files to import, and an
 * owner, supplier or ledger account from a list. Both functions block until their dialog closes
 * and report a cancelled one in the return value, the first with nullopt, the second with an empty
 * string. The list is rebuilt from the model context at each call, so it shows the registers as
 * they stand then.
 */
#include "Unit_BankUI.h"

#include "Unit_Eigenaars.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"

#include <QFileDialog>
#include <QInputDialog>

std::optional<QStringList> ChooseStatementFiles(QWidget* AParent, const TStatementFileChoice& AChoice) {
    QFileDialog dialog(AParent, AChoice.Title, AChoice.Folder);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(AChoice.NameFilters);
    // FilterIndex counts from 1 and the list from 0, so 2 selects NameFilters[1]. An index outside
    // the list leaves the dialog's initial filter.
    if (AChoice.FilterIndex >= 1 && AChoice.FilterIndex <= AChoice.NameFilters.size()) {
        dialog.selectNameFilter(AChoice.NameFilters[AChoice.FilterIndex - 1]);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedFiles();
}

QString PickPartyFromList(QWidget* AParent, TCharacter AKind, const QString& ACurrent) {
    const TModelContext& c = ModelContext();
    QStringList items;
    // Filled in step with items, so a position in one is valid in the other. When ACurrent matches
    // no entry, current stays 0, the first row.
    QStringList keys;
    int current = 0;
    if (AKind == tpEigenaar) {
        for (int i = 0; i < c.Eigenaars().Count(); ++i) {
            const TEigenaar* e = c.Eigenaars().Eigenaar(i);
            if (e->ID() == ACurrent) current = items.size();
            keys << e->ID();
            items << e->ID() + QStringLiteral(" - ") + e->Titel();
        }
    } else if (AKind == tpGrootBoekRekening) {
        for (int i = 0; i < c.MARList().Count(); ++i) {
            const TMAR* m = c.MARList().MARIndex(i);
            if (!m) continue;
            if (m->Rekening() == ACurrent) current = items.size();
            keys << m->Rekening();
            items << m->Rekening() + QStringLiteral(" - ") + m->Omschrijving();
        }
    } else {
        for (int i = 0; i < c.Leveranciers().Count(); ++i) {
            const TLeverancier* l = c.Leveranciers().Leverancier(i);
            if (l->ShortRef() == ACurrent) current = items.size();
            keys << l->ShortRef();
            items << l->ShortRef() + QStringLiteral(" - ") + l->Naam();
        }
    }
    if (items.isEmpty()) {
        return {};
    }
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(AParent,
                              AKind == tpEigenaar            ? QStringLiteral("Eigenaars")
                              : AKind == tpGrootBoekRekening ? QStringLiteral("Rekeningstelsel")
                                                             : QStringLiteral("Leveranciers"),
                              AKind == tpEigenaar            ? QStringLiteral("Eigenaar:")
                              : AKind == tpGrootBoekRekening ? QStringLiteral("Grootboekrekening:")
                                                             : QStringLiteral("Leverancier:"),
                              items, current, false, &ok);
    // The dialog returns the row's text, so its position is looked up to reach the key. After a
    // cancel getItem still returns the preselected text, which is why ok decides.
    const int index = items.indexOf(chosen);
    return ok && index >= 0 ? keys[index] : QString();
}
