#pragma once
// The managing agent's identity, kept as supplier "0" and seen through the settings.
#include "Unit_Config.h"

#include <memory>

class TLeverancier;
class TModelContext;

// A supplier record seen as the managing agent's identity (the settings read and write it).
std::unique_ptr<ISyndicusRecord> SyndicusRecordOf(TLeverancier& ASupplier);

// The settings' view of the program: supplier "0" of the context's current suppliers and
// the name of the active association.
class TContextConfigHost : public IConfigHost {
public:
    explicit TContextConfigHost(TModelContext& AContext);
    ~TContextConfigHost() override;

    ISyndicusRecord* FindSyndicusSupplier() override;
    ISyndicusRecord* AddSyndicusSupplier() override;
    QString ActiveVMEName() const override;

private:
    // The record answered last; valid until the next call.
    ISyndicusRecord* Hold(TLeverancier* ASupplier);
    TModelContext& FContext;
    std::unique_ptr<ISyndicusRecord> FRecord;
};
