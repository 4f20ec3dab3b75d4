/*
 * Turns invoices into the cells of the invoice list and writes edited cells back. The cost of an
 * invoice is spread over two places, an amount per class in KostVerdeling and an amount per owner
 * ID in PrivateKostverdeling, and the "Privé" cell decides which of them an edit reaches.
 * ClassifyPriveCell reads that cell; EditedRowSom works from its verdict and StoreInvoiceRow asks
 * for it before booking. ApplyLetterKey works on bare amounts, and RelocateInvoiceLinks changes
 * only the document links.
 */
#include "Unit_FacturenRows.h"

#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_FactuurIngaveLogic.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_VerdelingLogic.h"

#include <QDir>
#include <QFileInfo>

QStringList FacturenTitles(const QStringList& AKlassen) {
    QStringList t = {QString(),
                     QStringLiteral("ID"),
                     QStringLiteral("Boekdatum"),
                     QStringLiteral("Leverancier"),
                     QStringLiteral("Omschrijving"),
                     QStringLiteral("TOTAAL")};
    // The classes start at index 6, which is cColKlasse1. Three classes put "Privé" at column 9
    // and make 13 columns; FactuurRowTexts must keep the same order.
    t << AKlassen;
    t << cKostKlassePrive << QStringLiteral("Eigenaar") << QStringLiteral("Som") << QStringLiteral("DocNr");
    return t;
}

QStringList FactuurRowTexts(const TModelContext& AContext, const TFactuur& AFactuur, int ARowNr,
                            int AKlassen) {
    QStringList t = {QString::number(ARowNr),
                     AFactuur.FactuurID(),
                     DatumToStr(AFactuur.InvoerDatum()),
                     AContext.Leveranciers().GetShortName(AFactuur.LeverancierID()),
                     AFactuur.Omschrijving(),
                     BedragToStr(AFactuur.FactuurBedrag())};
    for (int i = 0; i < AKlassen; ++i) {
        // An amount of 0 shows as an empty cell, and StoreInvoiceRow counts on that when it looks
        // for changes.
        const Currency amount = AFactuur.GetBedrag(i);
        t << (amount.IsZero() ? QString() : BedragToStr(amount));
    }
    const TPrivateKostVerdeling& prive = AFactuur.PrivateKostverdeling();
    t << PriveCellText(AFactuur);
    if (prive.size() == 1) {
        const TEigenaar* owner = AContext.Eigenaars().Owner(prive.firstKey());
        // An ID that is no longer in the register gives an empty name.
        t << (owner ? owner->Titel() : QString());
    } else if (prive.size() > 1) {
        t << QStringLiteral("Meerdere Privatieve Eigenaars");
    } else {
        t << QString();
    }
    // Added up from the distribution and not copied from the invoice amount, so an invoice that is
    // not fully distributed shows a "Som" unlike its "TOTAAL".
    t << BedragToStr(AFactuur.TotalKostVerdeelSleutels() + AFactuur.TotalKostPrive())
      << QString::number(AFactuur.DocNr());
    return t;
}

QString FacturenSummary(const TFacturen& AFacturen) {
    Currency total;
    for (int i = 0; i < AFacturen.Count(); ++i) {
        const TFactuur* f = AFacturen.Factuur(i);
        if (!f->OverdrachtFactuur()) {
            // Rounded before adding, so the total agrees with the amounts as listed: twice 10.005
            // gives 20.02, not 20.01.
            total += RoundCurrencyHalfAway(f->FactuurBedrag(), 2);
        }
    }
    return QStringLiteral("Aantal Facturen: %1          Totaal Bedrag: %2")
        .arg(AFacturen.Count())
        .arg(BedragToStr(total));
}

QString PriveCellText(const TFactuur& AFactuur) {
    const TPrivateKostVerdeling& prive = AFactuur.PrivateKostverdeling();
    if (prive.size() == 1) return prive.firstKey();
    return prive.isEmpty() ? QString() : cMeerdereEigenaars;
}

TPriveCell ClassifyPriveCell(const QString& AText, const TEigenaars& AEigenaars) {
    const QString id = AText.trimmed();
    if (id.isEmpty()) {
        return TPriveCell::Empty;
    }
    // Tested before the register is asked, or the marker for several owners would come out as an
    // unknown ID.
    if (id == cMeerdereEigenaars) {
        return TPriveCell::Several;
    }
    return AEigenaars.IsEigenaar(id) ? TPriveCell::Owner : TPriveCell::Unknown;
}

QString UnknownOwnerMessage(const QString& AID) {
    return QStringLiteral("Eigenaar \"%1\" bestaat niet.").arg(AID.trimmed());
}

bool InvoiceCellEditable(int ACol, int APrivateCol, const QString& APriveCell) {
    if (ACol == APrivateCol) {
        return true;
    }
    // With three classes "Privé" is column 9, so columns 6 to 8 open up while that cell is blank;
    // the columns before and after them stay closed.
    return ACol >= FacturenGrid::cColKlasse1 && ACol < APrivateCol && APriveCell.trimmed().isEmpty();
}

Currency EditedRowSom(TPriveCell APrive, Currency APrivateTotal, const QStringList& AClassCells,
                      Currency ATotaal) {
    if (APrive == TPriveCell::Owner) {
        return ATotaal;
    }
    // Empty and Unknown both start from 0, so for an unknown ID only the class cells count.
    Currency sum = APrive == TPriveCell::Several ? APrivateTotal : Currency();
    for (const QString& cell : AClassCells) {
        if (!cell.trimmed().isEmpty()) {
            sum += StrToBedrag(cell);
        }
    }
    return sum;
}

void ClearDistribution(TFactuur& AFactuur) {
    // Sets the amounts to 0 but keeps their number, since each position belongs to a class.
    std::fill(AFactuur.KostVerdeling().begin(), AFactuur.KostVerdeling().end(), Currency());
    AFactuur.PrivateKostverdeling().clear();
}

void SetSinglePrivateOwner(TFactuur& AFactuur, const QString& AID) {
    // Cleared first, so the whole amount on the owner is not added to older parts.
    ClearDistribution(AFactuur);
    AFactuur.PrivateKostverdeling().insert(AID.trimmed(), AFactuur.FactuurBedrag());
}

void StoreInvoiceRow(TFactuur& AFactuur, const QStringList& AClassCells, const QString& APrive,
                     const TEigenaars& AEigenaars) {
    const QString id = APrive.trimmed();
    TPrivateKostVerdeling& prive = AFactuur.PrivateKostverdeling();
    // For Owner and Unknown the class cells are not read at all.
    switch (ClassifyPriveCell(id, AEigenaars)) {
    case TPriveCell::Unknown:
        return;
    case TPriveCell::Owner:
        if (prive.isEmpty()) {
            SetSinglePrivateOwner(AFactuur, id);
        } else if (prive.size() == 1 && prive.firstKey() != id) {
            // Only the private part changes hands. With 60 in a class and 40 on one owner, another
            // ID takes over the 40 and the class keeps its 60.
            const Currency amount = prive.first();
            prive.clear();
            prive.insert(id, amount);
        }
        return;
    case TPriveCell::Empty:
    case TPriveCell::Several:
        break;
    }
    std::vector<Currency>& kost = AFactuur.KostVerdeling();
    // Stops at the shorter of the two lists; class amounts without a cell stay as they are.
    for (int i = 0; i < AClassCells.size() && static_cast<size_t>(i) < kost.size(); ++i) {
        const size_t at = static_cast<size_t>(i);
        // An empty cell is how an amount of 0 shows.
        const QString shown = kost[at].IsZero() ? QString() : BedragToStr(kost[at]);
        // Compares texts, not amounts, to save the hidden decimals: 33.3333 shows as 33.33 and
        // stays 33.3333 if the cell is left alone, while a typed 33.34 is booked as such.
        if (AClassCells[i].trimmed() != shown) {
            // What is typed is booked in cents, as the cell shows it once left.
            kost[at] = AClassCells[i].trimmed().isEmpty()
                           ? Currency()
                           : RoundCurrencyHalfAway(StrToBedrag(AClassCells[i]), 2);
        }
    }
    // Only an empty cell ends the private part; with the marker for several owners it stays as
    // booked.
    if (id.isEmpty()) {
        prive.clear();
    }
}

void ApplyLetterKey(QChar AKey, int ACell, Currency ATotal, std::vector<Currency>& ACells,
                    const std::function<int(int)>& ARandom) {
    // A negative ACell turns into a huge number here, so the one range check below covers both
    // ends.
    const size_t at = static_cast<size_t>(ACell);
    if (at >= ACells.size()) {
        return;
    }
    switch (AKey.toUpper().unicode()) {
    case 'B':
        std::fill(ACells.begin(), ACells.end(), Currency());
        ACells[at] = ATotal;
        break;
    case 'V': {
        Currency others;
        for (size_t i = 0; i < ACells.size(); ++i) {
            // The cell's own old amount is left out. A total of 100 with 30 and 20 elsewhere gives
            // 50; others above the total give a negative amount.
            others += i == at ? Currency() : ACells[i];
        }
        ACells[at] = ATotal - others;
        break;
    }
    case 'A': {
        // ACell takes part even when it is empty, and stands first, so it is the one picked when
        // there is no ARandom.
        std::vector<size_t> shared = {at};
        for (size_t i = 0; i < ACells.size(); ++i) {
            if (i != at && !ACells[i].IsZero()) {
                shared.push_back(i);
            }
        }
        const int64_t n = static_cast<int64_t>(shared.size());
        // 100 over three cells gives 33.33 each.
        const Currency share = RoundToCentEven(MulDivCurrency(ATotal, 1, n));
        for (size_t i : shared) {
            ACells[i] = share;
        }
        // One of them takes what the others leave, so that the row adds up to the cent.
        const int pick = std::clamp(ARandom ? ARandom(static_cast<int>(n)) : 0, 0, static_cast<int>(n) - 1);
        // Replaces the share just written: 100 - 2 x 33.33 leaves 33.34. When the shares were
        // rounded up this cell gets less: 200 over three gives 66.67 twice and 66.66 here.
        ACells[shared[static_cast<size_t>(pick)]] = ATotal - share * (n - 1);
        break;
    }
    default:
        break;
    }
}

TRelocationResult RelocateInvoiceLinks(std::vector<TFactuur*> AFacturen, const QString& AFolder) {
    TRelocationResult out;
    const QString folder = QDir::cleanPath(AFolder);
    for (TFactuur* f : AFacturen) {
        if (f->Hyperlink().trimmed().isEmpty()) {
            continue;
        }
        const QString name = FileNameFromPath(f->Hyperlink());
        // Both sides of the comparison below are cleaned paths with forward slashes, so a stored
        // D:\Docs\a.pdf and the folder D:/Docs/ count as the same place.
        const QString target = folder + QLatin1Char('/') + name;
        const QString nr = f->FactuurID();
        // Checked before anything is changed, so an invoice whose file is not in the new folder
        // keeps its old link.
        if (!QFileInfo(target).isFile()) {
            out.Problems << nr + QStringLiteral(" - file <") + name +
                                QStringLiteral("> staat niet op nieuwe locatie");
        } else if (QDir::cleanPath(QString(f->Hyperlink()).replace(QLatin1Char('\\'), QLatin1Char('/'))) ==
                   target) {
            out.Problems << nr + QStringLiteral(" - oude locatie en nieuwe locatie zijn dezelfde");
        } else {
            f->SetHyperlink(target);
            out.Changed << nr;
            ++out.Count;
        }
    }
    return out;
}
