/*
 * Lets the settings reach supplier "0" of the suppliers register without knowing the supplier
 * class. An adapter forwards the calls of ISyndicusRecord to one TLeverancier, and the host finds
 * or makes that supplier through the program context. Both the find and the add end in Hold, which
 * keeps the adapter alive and hands out a plain pointer that the caller must not delete.
 */
#include "Unit_ConfigHost.h"

#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"

namespace {
// Holds a reference and no copy of its own, so a setter works directly on the given supplier and
// the adapter must not outlive it.
class TSyndicusSupplier : public ISyndicusRecord {
public:
    explicit TSyndicusSupplier(TLeverancier& ASupplier) : L(ASupplier) {}
    const QString& Naam() const override { return L.Naam(); }
    void SetNaam(const QString& AValue) override { L.SetNaam(AValue); }
    const QString& Zaakvoerder() const override { return L.Zaakvoerder(); }
    void SetZaakvoerder(const QString& AValue) override { L.SetZaakvoerder(AValue); }
    const QString& Straat() const override { return L.Straat(); }
    void SetStraat(const QString& AValue) override { L.SetStraat(AValue); }
    const QString& Nr() const override { return L.Nr(); }
    void SetNr(const QString& AValue) override { L.SetNr(AValue); }
    const QString& PostCode() const override { return L.PostCode(); }
    void SetPostCode(const QString& AValue) override { L.SetPostCode(AValue); }
    const QString& Woonplaats() const override { return L.Woonplaats(); }
    void SetWoonplaats(const QString& AValue) override { L.SetWoonplaats(AValue); }
    const QString& URL() const override { return L.URL(); }
    void SetURL(const QString& AValue) override { L.SetURL(AValue); }
    QString TelNummer(int AIndex) const override { return L.TelNummer(AIndex); }
    void SetTelNummer(int AIndex, const QString& AValue) override { L.SetTelNummer(AIndex, AValue); }
    QString TelInfo(int AIndex) const override { return L.TelInfo(AIndex); }
    void SetTelInfo(int AIndex, const QString& AValue) override { L.SetTelInfo(AIndex, AValue); }
    QString MailAddress(int AIndex) const override { return L.MailAddress(AIndex); }
    void SetMailAddress(int AIndex, const QString& AValue) override { L.SetMailAddress(AIndex, AValue); }

private:
    TLeverancier& L;
};
} // namespace

std::unique_ptr<ISyndicusRecord> SyndicusRecordOf(TLeverancier& ASupplier) {
    return std::make_unique<TSyndicusSupplier>(ASupplier);
}

TContextConfigHost::TContextConfigHost(TModelContext& AContext) : FContext(AContext) {}

TContextConfigHost::~TContextConfigHost() = default;

// Assigning FRecord destroys the previous adapter, so a pointer from an earlier find or add
// dangles after this call, even when the answer is nullptr.
ISyndicusRecord* TContextConfigHost::Hold(TLeverancier* ASupplier) {
    FRecord = ASupplier ? SyndicusRecordOf(*ASupplier) : nullptr;
    return FRecord.get();
}

ISyndicusRecord* TContextConfigHost::FindSyndicusSupplier() {
    return Hold(FContext.Leveranciers().FindLeverancier(cSyndicusSupplierID));
}

ISyndicusRecord* TContextConfigHost::AddSyndicusSupplier() {
    auto supplier = std::make_unique<TLeverancier>(cSyndicusSupplierID, cSyndicusShortRef);
    // Taken before the move, because the unique_ptr is empty once the register has been given the
    // supplier.
    TLeverancier* added = supplier.get();
    FContext.Leveranciers().AddLeverancier(std::move(supplier));
    return Hold(added);
}

QString TContextConfigHost::ActiveVMEName() const {
    // Without an active association there is no object to ask, so the name is an empty string.
    return FContext.ActiveVME() ? FContext.ActiveVME()->Naam() : QString();
}
