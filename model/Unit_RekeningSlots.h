#pragma once
// The account, phone and mail slots of owners and suppliers, and who holds an account.
#include "UnitConstants.h"
#include "Unit_Helpers.h"

#include <QString>
#include <QStringList>
#include <array>

// The IDs of the parties of AList (owners or suppliers) that hold account ARekNr, in list
// order; none for a number that is blank without spaces.
template <typename TList> QStringList IDsOwningRekNr(const TList& AList, const QString& ARekNr) {
    QStringList ids;
    if (!RemoveSpaces(ARekNr).isEmpty()) {
        for (int i = 0; i < AList.Count(); ++i) {
            if (AList.Objects(i)->OwnsRekNr(ARekNr)) {
                ids << AList.Objects(i)->ID();
            }
        }
    }
    return ids;
}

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

// The phone numbers, mail addresses and bank accounts of an owner or a supplier, each in
// five slots with a label for the phones and mail addresses. A change of the accounts
// adds the party's save option.
class TContactSlots {
public:
    explicit TContactSlots(TSaveOption ASaveOption) : FSaveOption(ASaveOption) {}

    const QString& TelInfo(int AIndex) const { return FTelInfo[AIndex]; }
    void SetTelInfo(int AIndex, const QString& AValue) { FTelInfo[AIndex] = AValue; }
    const QString& TelNummer(int AIndex) const { return FTelNummer[AIndex]; }
    void SetTelNummer(int AIndex, const QString& AValue) { FTelNummer[AIndex] = AValue; }
    const QString& MailInfo(int AIndex) const { return FMailInfo[AIndex]; }
    void SetMailInfo(int AIndex, const QString& AValue) { FMailInfo[AIndex] = AValue; }
    const QString& MailAddress(int AIndex) const { return FMailAddress[AIndex]; }
    void SetMailAddress(int AIndex, const QString& AValue) { FMailAddress[AIndex] = AValue; }
    const QString& RekeningNummer(int AIndex) const { return FRekeningNummer[AIndex]; }
    // Stored without spaces.
    void SetRekeningNummer(int AIndex, const QString& AValue) { FRekeningNummer.Set(AIndex, AValue); }

    const QString& MainRekeningNummer() const { return FRekeningNummer.Main(); }
    // Makes V the main account: a number already held (spaces and case ignored) swaps
    // with slot 1; a new one pushes the others down a slot. A blank V changes nothing,
    // and a blank slot 1 is filled without pushing.
    void SetMainRekeningNummer(const QString& V);
    // Puts a number not yet held (spaces and case ignored) in slot 1, the others down a
    // slot; a blank number changes nothing.
    void AddRekeningNr(const QString& ARekNr);
    // ARekNr without spaces equals a slot exactly (an empty number an empty slot).
    bool OwnsRekNr(const QString& ARekNr) const { return FRekeningNummer.Owns(ARekNr); }
    bool HasRekeningen(int& ANr) const;

protected:
    void AssignSlots(const TContactSlots& ASlots);

private:
    TSaveOption FSaveOption;
    TSlots FTelInfo;
    TSlots FTelNummer;
    TSlots FMailInfo;
    TSlots FMailAddress;
    TRekeningSlots FRekeningNummer;
};
