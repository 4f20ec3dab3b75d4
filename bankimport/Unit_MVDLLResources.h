#pragma once
// The registry of bank layouts: the fields a layout names and where it finds them.
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The statement fields a layout can name.
enum TBankHeaderID : uint8_t {
    bfGeneral = 0, // no particular field
    bfRekNrVME = 1,
    bfValutaDatum = 2,
    bfReferentie = 3,
    bfBedrag = 4,
    bfRekNrTegenpartij = 5,
    bfMededeling = 6,
    bfNaamtegenpartij = 7,
    bfMunt = 8,
    bfVerrichtingsDatum = 9,
    bfBoekdatum = 10,
    bfBeschrijving = 11
};

// One column of a layout. Pos.x() is the row and Pos.y() the column of the title,
// both from 1 at the used range's top-left cell; the column is also where the
// field is read on every data row.
struct TNamePosRec {
    QString Title; // empty: no title is checked
    QPoint Pos;
    TBankHeaderID ID = bfGeneral;
};

// The layout of one kind of statement file.
struct TBankFileID {
    int32_t NumHeaderLines = 0;
    int32_t NumCols = 0;                            // minimum number of used columns
    TBankHeaderID RefDate = bfGeneral;              // the field holding the booking date
    std::optional<std::vector<TNamePosRec>> Header; // created empty before the fill routine runs
};

// Fills a layout whose Header list exists and is empty.
using TFillIDProc = void (*)(TBankFileID& ABankFileID);

struct TBankRoutine {
    QString Extension; // with its leading dot, compared case-sensitively
    TFillIDProc Fill = nullptr;
};

// One registry entry; an empty name and no routines is the entry of an unknown bank.
struct TBankData {
    QString BankName;
    std::vector<TBankRoutine> BankRoutines; // in registration order

    // The fill routine for AExtension exactly as written, or nullptr.
    TFillIDProc FindRoutine(const QString& AExtension) const;
};

// The banks by exact (case-sensitive) name, in registration order.
class TBankRegistry {
public:
    void AddBank(const TBankData& ABank); // replaces an entry of the same name
    TBankData FindBank(const QString& ABankName) const;
    bool BankExists(const QString& ABankName) const;
    QString GetBanks() const; // the names joined by ";"
    QString GetBankFileExtensions(const QString& ABankName) const;
    void Clear();

private:
    const TBankData* Lookup(const QString& ABankName) const;
    std::vector<TBankData> FBanks;
};

// Empties the name and the routine table.
void ClearBankData(TBankData& ABank);

// Index of the first Header entry with AID, -1 when none (or no Header list).
int IndexOfHeaderID(const TBankFileID& ABankFileID, TBankHeaderID AID);
