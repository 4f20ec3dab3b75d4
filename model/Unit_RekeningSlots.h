#pragma once
#include <QString>
#include <array>

// Five contact slots reached by index 1 to 5; another index raises the list-index error.
class TSlots {
public:
    const QString& operator[](int AIndex) const { return FItems[Slot(AIndex)]; }
    QString& operator[](int AIndex) { return FItems[Slot(AIndex)]; }

private:
    static size_t Slot(int AIndex);
    std::array<QString, 5> FItems;
};

// The five bank account numbers of a party, stored without spaces; slot 1 is the main
// account. Setting and adding compare without spaces and case, and never blank slot 1 or
// push a number out for a blank or already held one.
class TRekeningSlots {
public:
    const QString& operator[](int AIndex) const { return FSlots[AIndex]; }
    void Set(int AIndex, const QString& AValue);
    const QString& Main() const { return FSlots[1]; }
    // A held number swaps with slot 1; a new one pushes slots 1 to 4 down (slot 5 is
    // lost) unless slot 1 is blank. True when the slots changed.
    bool SetMain(const QString& V);
    // A number not yet held goes into slot 1 the same way. True when the slots changed.
    bool Add(const QString& ARekNr);
    // Exact comparison without spaces; an empty number matches an empty slot.
    bool Owns(const QString& ARekNr) const;
    // The slots that are not blank.
    int Count() const;

private:
    int Find(const QString& ANumber) const;
    void PushDown();
    TSlots FSlots;
};
