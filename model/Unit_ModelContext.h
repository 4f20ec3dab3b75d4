#pragma once
// The registers of the open association and year, as every rule reaches them.
#include "UnitConstants.h"

#include <QString>
#include <functional>
#include <memory>

class TBoekjaar;
class TDagboeken;
class TEigenaar;
class TEigenaars;
class TFacturen;
class TGrootBoekList;
class TBetalingsInfo;
class TFacturen;
class TKavels;
class TLeverancier;
class TVerrichting;
class TLeveranciers;
class TRekeningList;
class TKostKlassen;
class TMARList;
class TOverdrachtData;
class TRubrieken;
class TVerkoopDetails;
class TVME;
class TVMEList;

// Writes that go into a workbook at once instead of through the save options. The
// workbook store implements them; tests record them.
class TWorkbookWrites {
public:
    virtual ~TWorkbookWrites() = default;
    // Rewrites a year's row of the fiscal-years table: AKind 1 the period, 2 the
    // provisional closing, 3 the definitive closing.
    virtual void UpdateDBBoekjaar(TVME* AVME, TBoekjaar& ABoekjaar, int AKind) = 0;
    // Appends a year's row to the association's fiscal-years table and saves it.
    virtual void DBBoekjaarAdd(TVME& AVME, TBoekjaar& ABoekjaar) = 0;
    // Moves the three year workbooks of slot AFrom into slot ATo; AFrom is cleared.
    virtual void MoveBoekjaarSlot(int AFrom, int ATo) = 0;
    // Closes the three year workbooks of ASlot when open and clears the slot.
    virtual void CloseBoekjaarSlot(int ASlot) = 0;
    // Writes a supplier's recent ledger accounts into its row of the suppliers workbook.
    virtual void UpdateLeveranciersBoekingenDB(const QString& AID, const QString& ABoekingen) = 0;
    // Writes the date up to which an account is brought up to date into the active
    // year's account workbook and marks it modified.
    virtual void WriteLaatstBijgewerkt(TTypeRekening ARekening, TDate ADate) = 0;
};

// What the records of the open fiscal year reach of the program: every register, the
// association list with the active association and year, the pending save options and
// the writes made at once. The program context of the store derives from it; model code
// reaches the running one through ModelContext().
class TModelContext {
public:
    TModelContext();
    virtual ~TModelContext();
    TModelContext(const TModelContext&) = delete;
    TModelContext& operator=(const TModelContext&) = delete;

    TRubrieken& Rubrieken() const { return *FRubrieken; }
    TKavels& Kavels() const { return *FKavels; }
    TKostKlassen& KostKlassen() const { return *FKostKlassen; }
    TEigenaars& Eigenaars() const { return *FEigenaars; }
    TDagboeken& Dagboeken() const { return *FDagboeken; }
    TMARList& MARList() const { return *FMARList; }
    TGrootBoekList& GrootBoekList() const { return *FGrootBoekList; }
    TVerkoopDetails& VerkoopDetails() const { return *FVerkoopDetails; }
    TFacturen& Facturen() const { return *FFacturen; }
    TVMEList& VMEList() const { return *FVMEList; }
    TLeveranciers& Leveranciers() const { return *FLeveranciers; }
    TLeveranciers& ObsoleteLeveranciers() const { return *FObsoleteLeveranciers; }
    TRekeningList& ZichtRekening() const { return *FZichtRekening; }
    TRekeningList& SpaarRekening() const { return *FSpaarRekening; }

    // Empties every register of the open year (before a year is loaded).
    void ClearRegisters();

    TVME* ActiveVME() const { return FActiveVME; }
    virtual void SetActiveVME(TVME* AVME) { FActiveVME = AVME; }
    // The active association's active year, nullptr when none.
    TBoekjaar* ActiveBoekjaar() const;

    // Adds AOptions to the pending save options; an empty set clears them.
    virtual void SetSaveOptions(TSaveOptions AOptions) = 0;
    virtual TSaveOptions SaveOptions() const = 0;
    // Counts every change of the books: a register marked for the save, a table written
    // straight into its workbook. A screen that shows the books compares it to know when
    // to show them again.
    void NoteBooksChanged() { ++FBooksChanges; }
    unsigned BooksChanges() const { return FBooksChanges; }

    // The fiscal-year choice of the main window: one item per year of the active
    // association, and the selected one (-1 when none).
    virtual void SelectBoekjaarItem(int AIndex) { FBoekjaarItemIndex = AIndex; }
    virtual int BoekjaarItemIndex() const { return FBoekjaarItemIndex; }
    virtual int BoekjaarItemCount() const { return FBoekjaarItemCount; }
    void SetBoekjaarItemCount(int ACount) { FBoekjaarItemCount = ACount; }

    // The snapshot of the last year's opening balances, nullptr when none.
    TOverdrachtData* OverdrachtBalans() const { return FOverdrachtBalans.get(); }
    void SetOverdrachtBalans(std::unique_ptr<TOverdrachtData> AData);

    // Raises when no workbook store is attached.
    TWorkbookWrites& WorkbookWrites() const;
    void SetWorkbookWrites(TWorkbookWrites* AWrites) { FWorkbookWrites = AWrites; }

    // Owner look-ups in the lots' sale history and the rename check of the owners form.
    bool EigenaarIDChanged() const;
    bool IDIsExEigenaarID(const QString& AID) const;
    bool EigenaarInVerkoopHistoriek(const QString& AID, QString& AExID) const;
    int FindVerkoopLotNr(const TEigenaar& AExEigenaar) const;
    bool VerkoopLotNrExists(int ALotNr) const;

    // The next document number of journal kind ADagboekID; ADagBoekStr names the bank
    // account ("ZICHT", "SPAAR") for kind 3.
    int CreateNewDocNr(int ADagboekID, const QString& ADagBoekStr) const;
    // A reconciliation number no payment line and no invoice of the year holds yet: one above
    // the highest in use. Every road that ties lines together (a call settled by a payment,
    // a split and its deposit) takes its number here, so that two ties never share one.
    int CreateNewAfpunting() const;
    // Books every invoice on its supplier's payment overview.
    void AddFacturenToBetalingsOverzicht(const TFacturen& AFacturen);

    // Assignment of current-account transactions to payment overviews.
    bool VerrichtingInBetalingsOverzicht(const TVerrichting& AVerrichting, TEigenaar*& AEigenaar,
                                         TLeverancier*& ALeverancier) const;
    // ASearchFilter 0 owners, 1 suppliers, 3 both.
    bool RekeningNummerIngebruik(const QString& ARekNr, TEigenaar*& AEigenaar, TLeverancier*& ALeverancier,
                                 uint8_t ASearchFilter) const;
    bool AlleVerrichtingenToegewezen() const;
    int CountOnbekendeVerrichtingen() const;
    // The latest (AFlag 1) or earliest (AFlag 0) date of the year's data; 0 without invoices.
    TDate GetDataDate(uint8_t AFlag) const;

private:
    unsigned FBooksChanges = 0;
    std::unique_ptr<TRubrieken> FRubrieken;
    std::unique_ptr<TKostKlassen> FKostKlassen;
    std::unique_ptr<TKavels> FKavels;
    std::unique_ptr<TDagboeken> FDagboeken;
    std::unique_ptr<TFacturen> FFacturen;
    std::unique_ptr<TEigenaars> FEigenaars;
    std::unique_ptr<TGrootBoekList> FGrootBoekList;
    std::unique_ptr<TMARList> FMARList;
    std::unique_ptr<TVerkoopDetails> FVerkoopDetails;
    std::unique_ptr<TVMEList> FVMEList;
    std::unique_ptr<TLeveranciers> FLeveranciers;
    std::unique_ptr<TLeveranciers> FObsoleteLeveranciers;
    std::unique_ptr<TRekeningList> FZichtRekening;
    std::unique_ptr<TRekeningList> FSpaarRekening;
    std::unique_ptr<TOverdrachtData> FOverdrachtBalans;
    TVME* FActiveVME = nullptr;
    int FBoekjaarItemIndex = -1;
    int FBoekjaarItemCount = 0;
    TWorkbookWrites* FWorkbookWrites = nullptr;
};

// The context of the running program; raises when none exists.
TModelContext& ModelContext();
bool HasModelContext();
