#pragma once
// What the document writers read and write outside the registers, in the running program.
#include "Unit_DocumentToolkit.h"

class TConfig;
class TWorkBookSlots;

// The writers' surroundings in the running program: templates and the agent from the
// settings, the year folder, settlement rows and the next year's savings account
// through the workbook slots.
class TStoreDocumentSources : public TDocumentSources {
public:
    TStoreDocumentSources(const TConfig& AConfig, TWorkBookSlots& ASlots, TModelContext& AContext)
        : FConfig(AConfig), FSlots(ASlots), FContext(AContext) {}
    QString TemplateFile(const QString& AName) const override;
    QString YearFolder() const override;
    TAgent Agent() const override;
    std::unique_ptr<TRekeningList> NextYearSavings() override;
    int UpdateAfrekening(const TEigenaar& AEigenaar) override;

private:
    const TConfig& FConfig;
    TWorkBookSlots& FSlots;
    TModelContext& FContext;
};
