#pragma once
// One cell value, and a block of them, as the spreadsheet engine hands them over.
#include "Unit_Currency.h"
#include "Unit_DateTime.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// One cell value as the automation layer hands it over: empty, boolean, integer,
// double, currency, date, text or an error value ("#N/A"). The conversions are the
// ones the table readers use; a value that cannot be converted raises EConvertError.
class Variant {
public:
    enum TKind : uint8_t { vkEmpty, vkBool, vkInteger, vkDouble, vkCurrency, vkDate, vkString, vkError };

    Variant() = default;
    Variant(bool AValue) : FKind(vkBool), FInt(AValue ? 1 : 0) {}
    Variant(int AValue) : FKind(vkInteger), FInt(AValue) {}
    Variant(int64_t AValue) : FKind(vkInteger), FInt(AValue) {}
    Variant(double AValue) : FKind(vkDouble), FNum(AValue) {}
    Variant(Currency AValue) : FKind(vkCurrency), FInt(AValue.Units()) {}
    Variant(const QString& AValue) : FKind(vkString), FStr(AValue) {}
    Variant(const char* AValue) : FKind(vkString), FStr(QString::fromUtf8(AValue)) {}
    static Variant FromDate(TDateTime AValue);
    static Variant FromError(const QString& AText); // "#N/A", "#DIV/0!", ...

    TKind Kind() const { return FKind; }
    bool IsEmpty() const { return FKind == vkEmpty; }
    bool IsString() const { return FKind == vkString; }
    bool IsError() const { return FKind == vkError; }
    bool IsNumeric() const; // integer, double, currency, date or boolean

    // Conversions. Empty gives "", 0, 0, false; a number read as text gives its text of
    // 15 significant digits (as a General cell shows it); a text that does not hold the
    // value asked for raises EConvertError.
    QString ToString() const;
    int64_t ToInt64() const; // a fraction raises
    int ToInteger() const;   // a fraction or a value beyond 32 bits raises
    double ToDouble() const;
    Currency ToCurrency() const;
    TDateTime ToDate() const;
    bool ToBool() const;
    // The error text of an error value ("" for other kinds).
    QString ErrorText() const { return FKind == vkError ? FStr : QString(); }

    bool operator==(const Variant& AOther) const;

private:
    TKind FKind = vkEmpty;
    int64_t FInt = 0; // bool, integer, currency units
    double FNum = 0;  // double, date
    QString FStr;     // string, error text
};

// A rectangular block of values, as Range.Value reads and writes it. Indexes start at 1.
// An empty cell costs four bytes: values are kept apart and only cells written to
// (or reached through the non-const accessor) have one. The values live in chunks that
// never move (a reference stays valid as values are added), each sized to the block, so
// that a block of a million cells costs a few hundred allocations, not a hundred thousand.
class VariantArray {
public:
    VariantArray() = default;
    VariantArray(int ARows, int AColumns)
        : FRows(ARows), FColumns(AColumns), FSlots(size_t(ARows) * size_t(AColumns), 0),
          FChunkShift(ChunkShiftFor(FSlots.size())) {}
    VariantArray(const VariantArray& AOther);
    VariantArray& operator=(const VariantArray& AOther);
    VariantArray(VariantArray&&) noexcept = default;
    VariantArray& operator=(VariantArray&&) noexcept = default;

    int RowCount() const { return FRows; }
    int ColumnCount() const { return FColumns; }
    Variant& operator()(int ARow, int AColumn) {
        uint32_t& Slot = FSlots[size_t(ARow - 1) * size_t(FColumns) + size_t(AColumn - 1)];
        if (Slot == 0) {
            if ((FCount >> FChunkShift) == FChunks.size())
                FChunks.push_back(std::make_unique<Variant[]>(size_t(1) << FChunkShift));
            Slot = ++FCount;
        }
        return At(Slot - 1);
    }
    const Variant& operator()(int ARow, int AColumn) const {
        static const Variant Empty;
        const uint32_t Slot = FSlots[size_t(ARow - 1) * size_t(FColumns) + size_t(AColumn - 1)];
        return Slot ? At(Slot - 1) : Empty;
    }

private:
    // Chunks of an eighth of the block's cells, between 16 and 4 096 values.
    static uint8_t ChunkShiftFor(size_t ACells) {
        uint8_t Shift = 4;
        while (Shift < 12 && (size_t(1) << (Shift + 3)) < ACells)
            ++Shift;
        return Shift;
    }
    Variant& At(uint32_t AIndex) const {
        return FChunks[AIndex >> FChunkShift][AIndex & ((uint32_t(1) << FChunkShift) - 1)];
    }

    int FRows = 0;
    int FColumns = 0;
    std::vector<uint32_t> FSlots; // 0: empty, else 1 + the value's place in the chunks
    std::vector<std::unique_ptr<Variant[]>> FChunks;
    uint32_t FCount = 0; // values held
    uint8_t FChunkShift = 4;
};
