#include "Unit_MARLogic.h"

#include "Unit_Dagboeken.h"
#include "Unit_MAR.h"
#include "Unit_RowOrder.h"
#include "Unit_StrCompare.h"

#include <algorithm>

void SortMARRows(QList<QStringList>& ARows) {
    std::stable_sort(ARows.begin(), ARows.end(), RowTextLess);
}

TRekeningTypeParse ParseRekeningType(const QString& AText, uint8_t& AType) {
    AType = 0;
    bool ok = false;
    const qlonglong value = AText.trimmed().toLongLong(&ok);
    if (!ok) {
        return TRekeningTypeParse::NotANumber;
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

QString ApplyMARRows(TMARList& AList, const QList<QStringList>& ARows) {
    auto cell = [](const QStringList& ARow, int AIndex) {
        return AIndex < ARow.size() ? ARow[AIndex] : QString();
    };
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
        ParseRekeningType(cell(row, 2), type);
        mar->SetRekeningType(type);
        AList.AddObject(rekening, std::move(mar));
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
    return AKind == 3 ? 4 : 2;
}

QList<QStringList> DagboekRows(const TDagboeken& ADagboeken, uint8_t AKind) {
    QList<QStringList> rows;
    for (int i = 0; i < ADagboeken.Count(); ++i) {
        const TDagboek* d = ADagboeken.Dagboek(i);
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
