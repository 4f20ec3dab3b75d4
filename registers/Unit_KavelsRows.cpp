/*
 * Translates lots to and from the text rows of the lots grid, and judges what was typed there.
 * Showing and storing a row share one layout: the first key sits in the general key column and the
 * class keys follow from cColKK1 on, so a change to one side needs the same change to the other.
 * Renaming keeps a lot's own ID and its key in the register equal, which CheckKavelIDs verifies.
 * The last functions turn the category dialog's rows into a plan for restructuring the classes and
 * tell whether there is anything to restructure.
 */
#include "Unit_KavelsRows.h"

#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_StrCompare.h"

using namespace KavelsGrid;

namespace {
// SleutelOfCell reads the empty text back as 0, so a key of 0 survives showing and storing.
QString KeyText(uint32_t AKey) {
    return AKey == 0 ? QString() : QString::number(AKey);
}
} // namespace

// The date is written last, into the last column, so AColCount must be at least 7 or it would
// overwrite one of the fixed columns.
QStringList KavelRowTexts(const TKavel& AKavel, const TEigenaars& AEigenaars, int AColCount) {
    QStringList row;
    for (int c = 0; c < AColCount; ++c) {
        row << QString();
    }
    row[cColID] = AKavel.KavelID();
    row[cColType] = AKavel.Rubriek();
    row[cColEigenaarID] = AKavel.EigenaarID();
    row[cColEigenaar] = AEigenaars.FindEigenaar(AKavel.EigenaarID());
    const std::vector<uint32_t>& keys = AKavel.KostSleutels();
    if (!keys.empty()) {
        row[cColSleutel] = KeyText(keys[0]);
    }
    // The last column is kept for the date: with 9 columns the class keys fill columns 6 and 7,
    // and further keys are not shown.
    for (size_t i = 1; i < keys.size() && cColKK1 + int(i) - 1 < AColCount - 1; ++i) {
        row[cColKK1 + int(i) - 1] = KeyText(keys[i]);
    }
    row[AColCount - 1] = DatumToStr(AKavel.AankoopDatum());
    return row;
}

uint32_t SleutelOfCell(const QString& AText) {
    bool ok = false;
    const uint32_t value = AText.trimmed().toUInt(&ok);
    return ok ? value : 0;
}

// The key list is rebuilt from the row, so its length becomes one plus the columns from cColKK1 up
// to and including AColKK2. Restructuring the classes demands one key per variable class plus the
// general one, so AColKK2 must be the last class column. A column missing from ARow reads as empty
// and stores 0.
void StoreKavelRow(TKavel& AKavel, const QStringList& ARow, int AColKK2) {
    AKavel.SetRubriek(ARow.value(cColType).trimmed());
    std::vector<uint32_t>& keys = AKavel.KostSleutels();
    keys.clear();
    keys.push_back(SleutelOfCell(ARow.value(cColSleutel)));
    for (int c = cColKK1; c <= AColKK2; ++c) {
        keys.push_back(SleutelOfCell(ARow.value(c)));
    }
    AKavel.SetEigenaarID(ARow.value(cColEigenaarID).trimmed());
}

void RenameKavel(TKavels& AKavels, TKavel& AKavel, const QString& ANewID) {
    const int index = AKavels.IndexOfObject(&AKavel);
    if (index < 0) {
        return;
    }
    AKavel.SetKavelID(ANewID);
    if (!AKavels.Sorted()) {
        AKavels.SetStrings(index, ANewID);
        return;
    }
    // A sorted list takes the lot again under its new key.
    std::unique_ptr<TKavel> kavel = AKavels.Extract(index);
    // Extract hands over ownership without destroying the lot, so AKavel still refers to the same
    // object after it is added again.
    AKavels.AddObject(ANewID, std::move(kavel));
}

void CheckKavelIDs(const TKavels& AKavels) {
    for (int i = 0; i < AKavels.Count(); ++i) {
        const QString id = AKavels.KavelIndex(i)->KavelID();
        if (!SameText(AKavels.Strings(i), id)) {
            throw EMervaloError(QStringLiteral("Error 713: Kavel ID Discrepancy [") + AKavels.Strings(i) +
                                QStringLiteral(" - ") + id + QLatin1Char(']'));
        }
    }
}

QString KavelDeleteRefusal(const TKavel& AKavel) {
    if (AKavel.VerkoopList().empty()) {
        return {};
    }
    const TVerkoopData& sale = *AKavel.VerkoopList().back();
    return QStringLiteral("Kavel \"") + AKavel.KavelID() +
           QStringLiteral("\" kan niet verwijderd worden: het werd verkocht in Verkoop Lot Nr. ") +
           QString::number(sale.LotNr()) + QStringLiteral(" van ") + DatumToStr(sale.VerkoopDatum()) +
           QStringLiteral(" (verkoper ") + sale.VerkoperID() +
           QStringLiteral("). Maak eerst die verkoop ongedaan.");
}

// With an expected total of 1000, a sum of 999 sets the flag and 1000 clears it. The comparison is
// made in 64 bits, so the unsigned total is not turned into a negative number.
bool SumFlag(int64_t ASum, uint32_t AQuotiteit, bool APrevious) {
    if (AQuotiteit == 0) {
        return APrevious;
    }
    return ASum < 0 || ASum != int64_t(AQuotiteit);
}

QString KavelCellError(int ACol, const QString& AText, const TEigenaars& AEigenaars) {
    // A key of zero, however many zeros were typed, is no key.
    if (ACol == cColSleutel && !AText.isEmpty() && AText.count(QLatin1Char('0')) == AText.size()) {
        return QStringLiteral("Error: VerdeelSleutel is niet ingevuld!");
    }
    if (ACol == cColEigenaarID && !AText.isEmpty() && !AEigenaars.IsEigenaar(AText)) {
        return QStringLiteral("Error: Eigenaar_ID [") + AText + QStringLiteral("] is niet gekend!");
    }
    return {};
}

TKostKlassenPlan KavelsPlanFromCategories(const QStringList& AOldTitles,
                                          const std::vector<std::pair<QString, QString>>& ARows,
                                          const TKostKlassen& AKlassen) {
    TKostKlassenPlan plan;
    plan.AlgemeenQuotiteit = AKlassen.Count() > 0 ? AKlassen.KostKlasse(0)->Quotiteit() : 0;
    for (const auto& [titel, org] : ARows) {
        // Without a match the row stays a new class: source -1 and quotity 0.
        TKlasseRemap k{titel, 0, -1};
        for (int i = 0; i < AOldTitles.size(); ++i) {
            if (SameText(AOldTitles[i], org)) {
                k.Bron = i;
                // Old titles leave out "Algemeen", which is class 0, so title i belongs to class i
                // + 1: a match on the second title gives source 1 and the quotity of class 2.
                k.Quotiteit = i + 1 < AKlassen.Count() ? AKlassen.KostKlasse(i + 1)->Quotiteit() : 0;
                break;
            }
        }
        plan.Klassen.push_back(k);
    }
    return plan;
}

bool CategoriesChanged(const QStringList& AOldTitles, const std::vector<std::pair<QString, QString>>& ARows) {
    if (int(ARows.size()) != AOldTitles.size()) {
        return true;
    }
    for (size_t i = 0; i < ARows.size(); ++i) {
        // The second comparison catches a move: when A and B trade places each row still equals
        // its former title, but no longer the old title at its place.
        if (ARows[i].first != ARows[i].second || ARows[i].first != AOldTitles[int(i)]) {
            return true;
        }
    }
    return false;
}
