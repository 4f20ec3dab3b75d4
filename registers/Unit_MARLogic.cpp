/*
 * Moves the chart of accounts between the model and plain text rows, and guards accounts that are
 * in use. Rows hold account, description and type in that order, both in what MARRows writes and
 * in what ApplyMARRows and MARRowsChangeChart read. ParseRekeningType gives the latter two the
 * same reading of a type, so the comparison matches what applying would store.
 * RemovedMARInUseRefusal compares the rows with the chart still in the model, so it has to run
 * before ApplyMARRows replaces that chart. The journal rows at the end are for display only.
 */
#include "Unit_MARLogic.h"

#include "Unit_Dagboeken.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_RowOrder.h"
#include "Unit_StrCompare.h"

#include <QRegularExpression>
#include <algorithm>

void SortMARRows(QList<QStringList>& ARows) {
    // The stable sort leaves rows that compare equal in the order they had.
    std::stable_sort(ARows.begin(), ARows.end(), RowTextLess);
}

TRekeningTypeParse ParseRekeningType(const QString& AText, uint8_t& AType) {
    // AType is 0 unless the answer is Ok, so callers may use it without looking at the answer.
    // "12" gives 12 and Ok, "abc" or an empty cell gives 0 and NotANumber, "300" gives 0 and
    // OutOfRange.
    AType = 0;
    const QString text = AText.trimmed();
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) {
        // Digits too many for any integer are a number out of range all the same, never
        // text taken as 0.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        return digits.match(text).hasMatch() ? TRekeningTypeParse::OutOfRange
                                             : TRekeningTypeParse::NotANumber;
    }
    if (value < 0 || value > 255) {
        return TRekeningTypeParse::OutOfRange;
    }
    AType = static_cast<uint8_t>(value);
    return TRekeningTypeParse::Ok;
}

QString RekeningTypeRangeText(const QString& AText) {
    return QStringLiteral("Type ") + AText.trimmed() +
           QStringLiteral(" is geen geldig rekeningtype (0 tot 255).");
}

namespace {
// A row may have fewer cells than the grid has columns; a missing cell reads as empty.
QString RowCell(const QStringList& ARow, int AIndex) {
    return AIndex < ARow.size() ? ARow[AIndex] : QString();
}
} // namespace

QString ApplyMARRows(TMARList& AList, const QList<QStringList>& ARows) {
    const auto cell = RowCell;
    // All types are checked before Clear, so a refusal leaves the chart whole. Rows without an
    // account number are passed over here as well, so a bad type on such a row blocks nothing.
    for (const QStringList& row : ARows) {
        uint8_t type = 0;
        if (!cell(row, 0).trimmed().isEmpty() &&
            ParseRekeningType(cell(row, 2), type) == TRekeningTypeParse::OutOfRange) {
            return QStringLiteral("Rekening ") + cell(row, 0).trimmed() + QStringLiteral(": ") +
                   RekeningTypeRangeText(cell(row, 2));
        }
    }
    AList.Clear();
    for (const QStringList& row : ARows) {
        const QString rekening = cell(row, 0).trimmed();
        if (rekening.isEmpty()) {
            continue;
        }
        auto mar = std::make_unique<TMAR>(rekening, cell(row, 1).trimmed());
        uint8_t type = 0;
        // The answer can be ignored: the first pass ruled out OutOfRange, and text that is no
        // number leaves type at 0.
        ParseRekeningType(cell(row, 2), type);
        mar->SetRekeningType(type);
        // The list takes over ownership of the account, under its trimmed number.
        AList.AddObject(rekening, std::move(mar));
    }
    return {};
}

bool MARRowsChangeChart(const TMARList& AList, const QList<QStringList>& ARows) {
    QList<QStringList> typed;
    for (const QStringList& row : ARows) {
        const QString rekening = RowCell(row, 0).trimmed();
        if (rekening.isEmpty()) {
            continue;
        }
        uint8_t type = 0;
        const bool outOfRange = ParseRekeningType(RowCell(row, 2), type) == TRekeningTypeParse::OutOfRange;
        // Types are written the way they would be stored: "007" becomes "7" and an empty cell "0".
        // One out of range keeps its text, so "300" can never equal a stored type and counts as a
        // change.
        typed << QStringList{rekening, RowCell(row, 1).trimmed(),
                             outOfRange ? RowCell(row, 2).trimmed() : QString::number(type)};
    }
    QList<QStringList> chart = MARRows(AList, true);
    // Sorting both sides the same way takes the grid's order out of the comparison, while an
    // account listed twice still counts twice. The comparison heeds case, so a description that
    // changed only in case is a change.
    std::sort(typed.begin(), typed.end());
    std::sort(chart.begin(), chart.end());
    return typed != chart;
}

namespace {
int InvoicesOnAccount(const TBaseStringList<TFactuur>& AList, const QString& ARekening) {
    int count = 0;
    for (int i = 0; i < AList.Count(); ++i) {
        // Case and surrounding spaces are ignored, so an invoice still counts when its account was
        // written slightly differently.
        count += SameText(AList.Objects(i)->MAR().trimmed(), ARekening) ? 1 : 0;
    }
    return count;
}

// "1 factuur" or "3 facturen".
QString Counted(int ACount, const char* AOne, const char* AMore) {
    return QString::number(ACount) + QLatin1Char(' ') + QString::fromUtf8(ACount == 1 ? AOne : AMore);
}
} // namespace

QString MARInUseRefusal(const TModelContext& AContext, const QString& ARekening) {
    const QString rekening = ARekening.trimmed();
    if (rekening.isEmpty() || !AContext.MARList().MAR(rekening)) {
        return {};
    }
    const TFacturen& facturen = AContext.Facturen();
    const int invoices =
        InvoicesOnAccount(facturen, rekening) + InvoicesOnAccount(facturen.OverdrachtFacturen(), rekening);
    const TGrootBoekList& grootboek = AContext.GrootBoekList();
    const int at = grootboek.FindIndex(rekening);
    // An account that the ledger does not hold has no lines.
    const int ledger = at >= 0 ? grootboek.BetalingsInfo(at)->BetalingsOverzicht().Count() : 0;
    int suppliers = 0;
    const TLeveranciers& leveranciers = AContext.Leveranciers();
    for (int i = 0; i < leveranciers.Count(); ++i) {
        const TLeverancier& l = *leveranciers.Leverancier(i);
        for (int b = 0; b < l.NumBoekingen(); ++b) {
            if (SameText(l.Boeking(b).trimmed(), rekening)) {
                ++suppliers;
                // Counts suppliers, not bookings: one with the account in three standard bookings
                // adds 1.
                break;
            }
        }
    }
    QStringList uses;
    if (invoices > 0) {
        uses << Counted(invoices, "factuur", "facturen");
    }
    if (ledger > 0) {
        uses << Counted(ledger, "grootboeklijn", "grootboeklijnen");
    }
    if (suppliers > 0) {
        uses << QStringLiteral("de standaardboekingen van ") +
                    Counted(suppliers, "leverancier", "leveranciers");
    }
    if (uses.isEmpty()) {
        return {};
    }
    // The last use is set apart for the "en": two invoices, one ledger line and three suppliers
    // give "2 facturen, 1 grootboeklijn en de standaardboekingen van 3 leveranciers". A single use
    // stands alone.
    const QString last = uses.takeLast();
    const QString where =
        uses.isEmpty() ? last : uses.join(QStringLiteral(", ")) + QStringLiteral(" en ") + last;
    return QStringLiteral("Rekening \"") + rekening +
           QStringLiteral("\" kan niet gewijzigd of verwijderd worden: ze wordt gebruikt in ") + where +
           QLatin1Char('.');
}

QString RemovedMARInUseRefusal(const TModelContext& AContext, const QList<QStringList>& ARows) {
    const TMARList& chart = AContext.MARList();
    for (int i = 0; i < chart.Count(); ++i) {
        const QString rekening = chart.Strings(i);
        const bool kept = std::any_of(ARows.begin(), ARows.end(), [&rekening](const QStringList& ARow) {
            // An account whose number was changed in the grid is no longer found under the old
            // one, so it is treated like a deleted account.
            return !ARow.isEmpty() && SameText(ARow[0].trimmed(), rekening);
        });
        if (!kept) {
            const QString refusal = MARInUseRefusal(AContext, rekening);
            if (!refusal.isEmpty()) {
                return refusal;
            }
        }
    }
    return {};
}

QList<QStringList> MARRows(const TMARList& AList, bool AWithType) {
    QList<QStringList> rows;
    for (int i = 0; i < AList.Count(); ++i) {
        const TMAR* mar = AList.MARIndex(i);
        QStringList row{mar->Rekening(), mar->Omschrijving()};
        if (AWithType) {
            row << QString::number(mar->RekeningType());
        }
        rows << row;
    }
    return rows;
}

int DagboekColumnCount(uint8_t AKind) {
    // Must agree with the cells that DagboekRows adds, since the blank row takes its width from
    // here.
    return AKind == 3 ? 4 : 2;
}

QList<QStringList> DagboekRows(const TDagboeken& ADagboeken, uint8_t AKind) {
    QList<QStringList> rows;
    for (int i = 0; i < ADagboeken.Count(); ++i) {
        const TDagboek* d = ADagboeken.Dagboek(i);
        // ID() is matched with the kind, so several journals can have the same ID.
        if (d->ID() != AKind) {
            continue;
        }
        QStringList row{d->Dagboek(), d->Omschrijving()};
        if (AKind == 3) {
            row << d->MARRekening() << d->BankID();
        }
        rows << row;
    }
    if (rows.isEmpty()) {
        rows << QStringList(DagboekColumnCount(AKind), QString());
    }
    return rows;
}
