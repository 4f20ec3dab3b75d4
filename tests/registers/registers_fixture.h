/*
 * Fills the registers of a program context with a fixed set of classes, owners, lots and invoices,
 * and renders them as text for comparison. SetUp adds the classes first, then names the columns of
 * the lot and invoice registers, then adds the rows whose figures follow that column order, and
 * calculates last. Tests change the registers through Context, compare Dump() or the shorter text
 * helpers with expected strings, and call Reset() to start again within one test.
 */
#pragma once
// The fixture of the register tests: a small building whose figures are worked out below.
#include "GTestQt.h"
#include "UnitConstants.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_ProgramContext.h"
#include "Unit_VME.h"

#include <QStringList>
#include <ostream>
#include <vector>

// A small building worked out by hand: the classes "Algemeen" (1000), "Lift" (100),
// "Verwarming" (0), "Tuin" (50) and "Privé"; three lots and their owners; two current
// invoices and one carried over, each with an amount in every class but "Privé".
//
//   lot  Algemeen Lift Verwarming Tuin     invoice  Algemeen Lift Verwarming Tuin
//   A1     500     60      10      0       F1         100     20     30       40
//   B2     300     40       0     30       F2          -5      0      7        0
//   C3     200      0      20     20       O1 (c/o)    1       2      3        4
class RegistersFixture : public ::testing::Test {
protected:
    TProgramContext Context;

    void SetUp() override {
        // Reset() runs SetUp again, so the association and its year are created only when none is
        // active; otherwise each reset would add another association.
        if (!Context.ActiveVME()) {
            TVME* vme = Context.VMEList().Add(std::make_unique<TVME>(1));
            vme->SetNaam(QStringLiteral("Residentie Zonneweide"));
            auto year = std::make_unique<TBoekjaar>();
            year->SetBoekjaarID(1);
            year->SetPeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
            TBoekjaar* added = vme->AddBoekjaar(std::move(year));
            Context.SetActiveVME(vme);
            vme->SetActiveBoekjaar(added);
        }
        Context.Rubrieken().Add(QStringLiteral("Kavel"));
        Context.Rubrieken().Add(QStringLiteral("Garage"));
        TKostKlassen& k = Context.KostKlassen();
        k.AddKostKlasse(std::make_unique<TKostKlasse>(cKostKlasseAlgemeen, 1000, true));
        k.AddKostKlasse(std::make_unique<TKostKlasse>(cKostKlassePrive, 0, true));
        const QStringList vars = {"Lift", "Verwarming", "Tuin"};
        // Runs parallel to vars and must have an entry for each name, since the loop below is
        // bounded by vars alone. The lots' keys add up to these numbers for Lift (60 + 40 + 0 =
        // 100) and Tuin (0 + 30 + 20 = 50), but for Verwarming they add up to 30 against the 0
        // given here.
        const uint32_t quot[] = {100, 0, 50};
        for (int i = 0; i < vars.size(); ++i) {
            k.AddKostKlasse(std::make_unique<TKostKlasse>(vars[i], quot[i], false));
        }
        // The lot register names only the variable classes, while each lot's keys start with the
        // general class. Name i therefore belongs to key i + 1: "Tuin" is name 2 and key 3.
        Context.Kavels().VarKostKlasse() = vars;
        // The invoice register names all classes, with the general one first and the private one
        // last. The invoices below carry four amounts for these five names, so the private class
        // has no amount.
        Context.Facturen().KostKlasse() =
            QStringList{cKostKlasseAlgemeen} + vars + QStringList{cKostKlassePrive};
        AddOwner("E1", "Anna Peeters");
        AddOwner("E2", "Bert Claes");
        AddLot("A1", "E1", {500, 60, 10, 0});
        // The one lot outside the default section "Kavel"; E1 owns both other lots, so the owner
        // with two lots and the second section are covered separately.
        AddLot("B2", "E2", {300, 40, 0, 30}, "Garage");
        AddLot("C3", "E1", {200, 0, 20, 20});
        AddInvoice("F1", {100, 20, 30, 40});
        AddInvoice("F2", {-5, 0, 7, 0});
        AddInvoice("O1", {1, 2, 3, 4}, true);
        // Comes last, when classes, lots and invoices are all in place.
        k.CalculateQuotiteiten();
    }

    // Back to the building above, whatever a test changed.
    void Reset() {
        // Carried-over invoices live in a list of their own, emptied here explicitly so that SetUp
        // can add O1 afresh. Treat pointers obtained before a reset as stale.
        Context.Facturen().OverdrachtFacturen().Clear();
        Context.ClearRegisters();
        SetUp();
    }

    TEigenaar* AddOwner(const QString& AID, const QString& ATitel) {
        auto e = std::make_unique<TEigenaar>(AID);
        e->SetTitel(ATitel);
        TEigenaars& list = Context.Eigenaars();
        return list.Eigenaar(list.AddEigenaar(std::move(e)));
    }
    TKavel* AddLot(const QString& AID, const QString& AOwner, std::vector<uint32_t> AKeys,
                   const QString& ARubriek = QStringLiteral("Kavel")) {
        auto lot = std::make_unique<TKavel>(AID);
        lot->SetEigenaarID(AOwner);
        lot->SetRubriek(ARubriek);
        // Keys are positional: general class first, then the order of VarKostKlasse(). Their
        // number is not checked here.
        lot->KostSleutels() = std::move(AKeys);
        TKavel* raw = lot.get();
        Context.Kavels().AddObject(AID, std::move(lot));
        return raw;
    }
    // Amounts in euro.
    TFactuur* AddInvoice(const QString& AID, std::vector<int> AEuro, bool ACarried = false) {
        auto f = std::make_unique<TFactuur>();
        f->SetFactuurID(AID);
        f->SetInvoerDatum(EncodeDate(2025, 3, 1));
        f->SetOmschrijving(QStringLiteral("Onderhoud ") + AID);
        Currency total;
        for (int e : AEuro) {
            // A Currency unit is a ten-thousandth of a euro, so 20 euro becomes 200000 units. The
            // cast comes before the multiplication, which is thus done in 64 bits and cannot
            // overflow an int.
            f->KostVerdeling().push_back(Currency::FromUnits(int64_t(e) * 10000));
            total += Currency::FromUnits(int64_t(e) * 10000);
        }
        // The invoice total is the sum of its split, so the two agree from the start: F1 gets 190
        // euro and F2 gets -5 + 7 = 2 euro.
        f->SetFactuurBedrag(total);
        f->SetOverdrachtFactuur(ACarried);
        TFactuur* raw = f.get();
        // The same argument sets the flag above and picks the list here, which keeps the two
        // consistent.
        if (ACarried) {
            Context.Facturen().OverdrachtFacturen().AddObject(AID, std::move(f));
        } else {
            Context.Facturen().AddObject(AID, std::move(f));
        }
        return raw;
    }

    // The three registers a restructuring touches, as text to compare.
    QString Dump() const {
        QStringList out;
        const TKostKlassen& k = Context.KostKlassen();
        for (int i = 0; i < k.Count(); ++i) {
            // Shows the stored quotity and then the calculated one, so a change in either alters
            // the dump.
            out << QStringLiteral("class %1 %2/%3")
                       .arg(k.Strings(i))
                       .arg(k.KostKlasse(i)->Quotiteit())
                       .arg(k.KostKlasse(i)->CalculatedQuotiteit());
        }
        out << QStringLiteral("var ") + Context.Kavels().VarKostKlasse().join(',');
        out << QStringLiteral("inv ") + Context.Facturen().KostKlasse().join(',');
        for (int i = 0; i < Context.Kavels().Count(); ++i) {
            out << Context.Kavels().Strings(i) + QLatin1Char(' ') + Keys(Context.Kavels().KavelIndex(i));
        }
        const TFacturen& f = Context.Facturen();
        // The invoice register is itself the list of current invoices and also holds the
        // carried-over list. The cast gives both pointers the common base type that the braced
        // list needs. Current invoices come first, and the lines carry no mark of their list.
        for (const TBaseStringList<TFactuur>* list :
             {static_cast<const TBaseStringList<TFactuur>*>(&f), &f.OverdrachtFacturen()}) {
            for (int i = 0; i < list->Count(); ++i) {
                out << list->Strings(i) + QLatin1Char(' ') + Amounts(list->Objects(i));
            }
        }
        return out.join('\n');
    }
    // Lot A1 gives "500,60,10,0"; a lot without keys gives an empty string.
    static QString Keys(const TKavel* AKavel) {
        QStringList s;
        for (uint32_t v : AKavel->KostSleutels()) {
            s << QString::number(v);
        }
        return s.join(',');
    }
    static QString Amounts(const TFactuur* AFactuur) {
        QStringList s;
        for (Currency c : AFactuur->KostVerdeling()) {
            // Whole euros only: the division drops cents, so 12.50 and 12 euro both read "12". Use
            // amounts in full euros when comparing.
            s << QString::number(c.Units() / 10000);
        }
        return s.join(',');
    }
    // Keys() dereferences the lot without a check, so AID must be the ID of a registered lot.
    QString LotKeys(const QString& AID) const { return Keys(Context.Kavels().Kavel(AID)); }
    QString InvoiceAmounts(const QString& AID) const { return Amounts(Context.Facturen().Invoice(AID)); }
    // Names come in the order of the register, so a comparison also covers the position of each
    // class.
    QStringList ClassNames() const {
        QStringList s;
        for (int i = 0; i < Context.KostKlassen().Count(); ++i) {
            s << Context.KostKlassen().Strings(i);
        }
        return s;
    }
};
