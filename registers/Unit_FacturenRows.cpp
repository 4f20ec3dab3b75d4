#include "Unit_FacturenRows.h"

#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"

#include <QDir>
#include <QFileInfo>

QStringList FacturenTitles(const QStringList& AKlassen) {
    QStringList t = {QString(), QStringLiteral("ID"), QStringLiteral("Boekdatum"), QStringLiteral("Leverancier"),
                     QStringLiteral("Omschrijving"), QStringLiteral("TOTAAL")};
    t << AKlassen;
    t << cKostKlassePrive << QStringLiteral("Eigenaar") << QStringLiteral("Som") << QStringLiteral("DocNr");
    return t;
}

QStringList FactuurRowTexts(const TModelContext& AContext, const TFactuur& AFactuur, int ARowNr, int AKlassen) {
    QStringList t = {QString::number(ARowNr), AFactuur.FactuurID(), DatumToStr(AFactuur.InvoerDatum()),
                     AContext.Leveranciers().GetShortName(AFactuur.LeverancierID()), AFactuur.Omschrijving(),
                     BedragToStr(AFactuur.FactuurBedrag())};
    for (int i = 0; i < AKlassen; ++i) {
        t << BedragToStr(AFactuur.GetBedrag(i));
    }
    const TPrivateKostVerdeling& prive = AFactuur.PrivateKostverdeling();
    if (prive.size() == 1) {
        const TEigenaar* owner = AContext.Eigenaars().Owner(prive.firstKey());
        t << prive.firstKey() << (owner ? owner->Titel() : QString());
    } else if (prive.size() > 1) {
        t << QStringLiteral("<+++>") << BedragToStr(AFactuur.TotalKostPrive());
    } else {
        t << QString() << QString();
    }
    t << BedragToStr(AFactuur.TotalKostVerdeelSleutels() + AFactuur.TotalKostPrive())
      << QString::number(AFactuur.DocNr());
    return t;
}

QString FacturenSummary(int ACount, Currency ATotaal) {
    return QStringLiteral("Aantal Facturen: %1          Totaal Bedrag: %2").arg(ACount).arg(BedragToStr(ATotaal));
}

void StoreInvoiceRow(TFactuur& AFactuur, const QStringList& AClassCells, const QString& APrive) {
    std::vector<Currency>& kost = AFactuur.KostVerdeling();
    for (int i = 0; i < AClassCells.size() && static_cast<size_t>(i) < kost.size(); ++i) {
        const size_t at = static_cast<size_t>(i);
        if (AClassCells[i] != BedragToStr(kost[at])) {
            kost[at] = StrToBedrag(AClassCells[i]);
        }
    }
    const QString id = APrive.trimmed();
    if (id == QLatin1String("<+++>")) {
        return;
    }
    AFactuur.PrivateKostverdeling().clear();
    if (!id.isEmpty()) {
        AFactuur.PrivateKostverdeling().insert(id, AFactuur.FactuurBedrag() - AFactuur.TotalKostVerdeelSleutels());
    }
}

void ApplyLetterKey(QChar AKey, int ACell, Currency ATotal, std::vector<Currency>& ACells,
                    const std::function<int(int)>& ARandom) {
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
            others += i == at ? Currency() : ACells[i];
        }
        ACells[at] = ATotal - others;
        break;
    }
    case 'A': {
        const int64_t n = static_cast<int64_t>(ACells.size());
        const int64_t cents = RoundCurrencyHalfAway(ATotal, 2).Units() / 100;
        const int64_t share = cents / n;
        std::fill(ACells.begin(), ACells.end(), Currency::FromCents(share));
        const int64_t rest = cents - share * n;
        if (rest != 0) {
            ACells[static_cast<size_t>(std::clamp(ARandom(static_cast<int>(n)), 0, static_cast<int>(n) - 1))] +=
                Currency::FromCents(rest);
        }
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
        const QString target = folder + QLatin1Char('/') + name;
        const QString nr = QString::number(f->DocNr());
        if (!QFileInfo(target).isFile()) {
            out.Problems << nr + QStringLiteral(" - file ") + name + QStringLiteral(" staat niet op nieuwe locatie");
        } else if (QDir::cleanPath(QString(f->Hyperlink()).replace(QLatin1Char('\\'), QLatin1Char('/'))) == target) {
            out.Problems << nr + QStringLiteral(" - oude locatie en nieuwe locatie zijn dezelfde");
        } else {
            f->SetHyperlink(target);
            out.Changed << nr + QStringLiteral(" - ") + target;
            ++out.Count;
        }
    }
    return out;
}
