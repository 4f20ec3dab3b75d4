/*
 * Keeps the bank entries in a plain vector and answers by linear scan with exact text comparison.
 * Name queries go through Lookup, and FindBank turns a miss into an empty entry, so callers see an
 * unknown bank as one without routines. The order of AddBank calls determines the order of the
 * joined lists.
 */
#include "Unit_MVDLLResources.h"

#include <QStringList>

TFillIDProc TBankData::FindRoutine(const QString& AExtension) const {
    // The first match wins, so a second routine registered for the same extension is never
    // reached.
    for (const TBankRoutine& routine : BankRoutines) {
        if (routine.Extension == AExtension) {
            return routine.Fill;
        }
    }
    return nullptr;
}

void TBankRegistry::AddBank(const TBankData& ABank) {
    for (TBankData& bank : FBanks) {
        if (bank.BankName == ABank.BankName) {
            // Overwriting in place keeps the bank's position in GetBanks.
            bank = ABank;
            return;
        }
    }
    FBanks.push_back(ABank);
}

// The pointer aims into FBanks, so a later AddBank or Clear can leave it dangling; FindBank
// therefore hands out a copy.
const TBankData* TBankRegistry::Lookup(const QString& ABankName) const {
    for (const TBankData& bank : FBanks) {
        if (bank.BankName == ABankName) {
            return &bank;
        }
    }
    return nullptr;
}

TBankData TBankRegistry::FindBank(const QString& ABankName) const {
    const TBankData* bank = Lookup(ABankName);
    return bank ? *bank : TBankData();
}

bool TBankRegistry::BankExists(const QString& ABankName) const {
    return Lookup(ABankName) != nullptr;
}

QString TBankRegistry::GetBanks() const {
    QStringList names;
    for (const TBankData& bank : FBanks) {
        names << bank.BankName;
    }
    return names.join(';');
}

QString TBankRegistry::GetBankFileExtensions(const QString& ABankName) const {
    QStringList extensions;
    // The loop's reference to the member keeps FindBank's temporary copy alive until the loop
    // ends.
    for (const TBankRoutine& routine : FindBank(ABankName).BankRoutines) {
        extensions << routine.Extension;
    }
    return extensions.join(';');
}

void TBankRegistry::Clear() {
    for (TBankData& bank : FBanks) {
        ClearBankData(bank);
    }
    FBanks.clear();
}

void ClearBankData(TBankData& ABank) {
    ABank.BankName.clear();
    ABank.BankRoutines.clear();
}

int IndexOfHeaderID(const TBankFileID& ABankFileID, TBankHeaderID AID) {
    if (!ABankFileID.Header) {
        return -1;
    }
    const std::vector<TNamePosRec>& header = *ABankFileID.Header;
    // With IDs bfValutaDatum, bfBedrag, bfBedrag, a search for bfBedrag gives 1.
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i].ID == AID) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
