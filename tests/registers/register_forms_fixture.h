/*
 * Prepares a program context with one association, its books and suppliers, and replaces the
 * outward calls of the register forms with recorders. SetUp installs the recording hooks and fills
 * the context; the Add helpers then extend it and depend on the association that SetUp stored in
 * VME. After driving a form, a test reads the outcome from the registers, from the lists kept by
 * the recorders and from Asked(). TypeContactLabel and TDockHost supply the keyboard input and the
 * visible parent that widget tests need.
 */
#pragma once
// The fixture of the register forms' tests: recorded window hooks, one association, a dock.
#include "GTestQt.h"
#include "Screenshots.h"
#include "Unit_ContactGroup.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramContext.h"
#include "Unit_RegisterHooks.h"
#include "Unit_VME.h"
#include "test_main_app.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// What the register forms asked of the main window.
struct TRecordingRegisterHooks : IRegisterHooks {
    QStringList Calls;
    QList<QUrl> Opened;
    // Noon on 14 March 2025, as half a day is added to the date. CurrentTime() returns this
    // instead of the system clock, so results that depend on the time are the same on each run; a
    // test may assign another moment.
    TDateTime Clock = EncodeDate(2025, 3, 14) + 0.5;
    void SyndicusStored(const TLeverancier& L) override { Calls << QStringLiteral("syndicus ") + L.Naam(); }
    void OwnSupplierStored(const TLeverancier& L) override { Calls << QStringLiteral("own ") + L.ID(); }
    // A null owner is recorded as "status -", so a test can tell a cleared status bar from a call
    // that never came.
    void ShowQuotiteitInStatusBar(const TEigenaar* E) override {
        Calls << QStringLiteral("status ") + (E ? E->ID() : QStringLiteral("-"));
    }
    // Answers at once, as if the user had picked the Netherlands and confirmed; no dialog opens
    // and the parent widget is ignored.
    bool ChooseCountry(QWidget*, QString& ACode, QString& AName) override {
        ACode = QStringLiteral("NL");
        AName = QStringLiteral("Nederland");
        return true;
    }
    void OpenURL(const QUrl& AUrl) override { Opened << AUrl; }
    TDateTime CurrentTime() const override { return Clock; }
};

// Writes made at once into the workbooks, recorded instead.
struct TRecordingWrites : TWorkbookWrites {
    QStringList Calls;
    void UpdateDBBoekjaar(TVME*, TBoekjaar&, int) override {}
    void DBBoekjaarAdd(TVME&, TBoekjaar&) override {}
    void MoveBoekjaarSlot(int, int) override {}
    void CloseBoekjaarSlot(int) override {}
    // Recorded as "AID=AB": the arguments "1" and "0" give the entry "1=0". The overrides with
    // empty bodies leave no trace.
    void UpdateLeveranciersBoekingenDB(const QString& AID, const QString& AB) override {
        Calls << AID + "=" + AB;
    }
    void WriteLaatstBijgewerkt(TTypeRekening, TDate) override {}
};

// A program context with association 5 ("Residentie Zonneweide") and its one year 2025
// active, the managing agent, the association's own supplier, a supplier of another
// association and two ordinary suppliers; message boxes answered by script.
class RegisterFormsFixture : public ::testing::Test {
protected:
    // Members are built in the order of declaration and destroyed in reverse, so App exists before
    // the context and the recorders and outlives them.
    TAppGuard App;
    TProgramContext Context;
    TScriptedMessageService Script;
    TRecordingRegisterHooks Hooks;
    IRegisterHooks* PreviousHooks = nullptr;
    // VME and Year are borrowed: the objects were handed over as unique_ptr to the lists of the
    // context, so a test must not delete them.
    TVME* VME = nullptr;
    TBoekjaar* Year = nullptr;

    void SetUp() override {
        PreviousHooks = SetRegisterHooks(&Hooks);
        VME = Context.VMEList().Add(std::make_unique<TVME>(5));
        VME->SetNaam(QStringLiteral("Residentie Zonneweide"));
        VME->SetNaamZichtRekening(QStringLiteral("Zichtrekening VME"));
        VME->SetNaamSpaarRekening(QStringLiteral("Spaarrekening VME"));
        // AddYear works through VME, which therefore has to be set by now. The list is still
        // empty, so this year gets ID 1.
        Year = AddYear(2025);
        Context.SetActiveVME(VME);
        VME->SetActiveBoekjaar(Year);
        // Only the first element names its type; the list type is deduced from it and the other
        // braces convert to it. IDs repeat here (3 and 2 each occur twice), so the journals are
        // registered under their code.
        for (auto [id, code] : {std::pair{3, "ZICHT"}, {3, "SPAAR"}, {2, "FA"}, {2, "KA"}, {4, "DV"}}) {
            auto d = std::make_unique<TDagboek>();
            d->SetID(id);
            d->SetDagboek(QString::fromLatin1(code));
            Context.Dagboeken().AddObject(QString::fromLatin1(code), std::move(d));
        }
        TKostKlassen& k = Context.KostKlassen();
        k.AddKostKlasse(std::make_unique<TKostKlasse>(cKostKlasseAlgemeen, 1000, true));
        k.AddKostKlasse(std::make_unique<TKostKlasse>(cKostKlassePrive, 0, true));
        // The ID tells the kinds of supplier apart: "0" is the managing agent, "-5" is the negated
        // number of association 5, "-7" belongs to another association, and positive IDs are
        // ordinary suppliers.
        AddSupplier("0", "SYNDICUS", "Syndicus Peeters");
        AddSupplier("-5", "ZONNEWEIDE", "VME Zonneweide");
        AddSupplier("-7", "ANDERE", "VME Andere");
        // Of the two ordinary suppliers just this one is marked as used, which gives tests one of
        // each kind.
        AddSupplier("1", "ELECTRABEL", "Electrabel").SetSupplierUsed(true);
        AddSupplier("2", "SCHILDER", "Schilderwerken Jansens");
    }
    // Hooks is a member and dies with the fixture, so the previous hooks go back before that;
    // otherwise the installed pointer would refer to a destroyed object.
    void TearDown() override { SetRegisterHooks(PreviousHooks); }

    // Adds a calendar year, 1 January to 31 December, to the association without making it active.
    TBoekjaar* AddYear(int AYear) {
        auto year = std::make_unique<TBoekjaar>();
        // The ID is the current count plus one, read before the year is added: the first year gets
        // 1, a second one 2.
        year->SetBoekjaarID(static_cast<int>(VME->BoekjaarList().size()) + 1);
        year->SetPeriod(EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
        return VME->AddBoekjaar(std::move(year));
    }
    TLeverancier& AddSupplier(const char* AID, const char* ARef, const char* ANaam) {
        auto l = std::make_unique<TLeverancier>(QString::fromLatin1(AID), QString::fromLatin1(ARef));
        l->SetNaam(QString::fromUtf8(ANaam));
        // The reference is taken before the move. Moving a unique_ptr does not relocate the
        // object, so it stays valid for as long as the register keeps the supplier.
        TLeverancier& ref = *l;
        Context.Leveranciers().AddLeverancier(std::move(l));
        return ref;
    }
    TEigenaar* AddOwner(const QString& AID, const QString& ATitel) {
        TEigenaars& e = Context.Eigenaars();
        TEigenaar* owner = e.Eigenaar(e.AddEigenaar(std::make_unique<TEigenaar>(AID)));
        owner->SetTitel(ATitel);
        return owner;
    }
    TKavel* AddLot(const QString& AID, const QString& AOwner, uint32_t AAlgemeen, const QString& ARubriek) {
        auto lot = std::make_unique<TKavel>(AID);
        lot->SetEigenaarID(AOwner);
        lot->SetRubriek(ARubriek);
        // The lot gets a single key, its share in the general class: 500 gives the list {500}.
        // Variable classes get no key here, so a test that needs them must append them itself.
        lot->KostSleutels() = {AAlgemeen};
        return Context.Kavels().KavelIndex(Context.Kavels().AddObject(AID, std::move(lot)));
    }
    // The classes "Lift" (100) and "Tuin" (50), the owners E1 "Anna Peeters" and E2 "Bert Claes".
    void AddLiftTuinAndTwoOwners() {
        // Appends to the two classes that SetUp made. Lots and their keys are left as they are.
        TKostKlassen& k = Context.KostKlassen();
        k.AddKostKlasse(std::make_unique<TKostKlasse>(QStringLiteral("Lift"), 100, false));
        k.AddKostKlasse(std::make_unique<TKostKlasse>(QStringLiteral("Tuin"), 50, false));
        AddOwner("E1", "Anna Peeters");
        AddOwner("E2", "Bert Claes");
    }
    // Ledger accounts of the chart: number and name.
    void AddAccounts(std::initializer_list<std::pair<const char*, const char*>> AAccounts) {
        for (auto [id, name] : AAccounts) {
            // The account number is both the key in the list and the ID of the account.
            Context.MARList().AddObject(
                QString::fromLatin1(id),
                std::make_unique<TMAR>(QString::fromLatin1(id), QString::fromLatin1(name)));
        }
    }
    TFactuur* AddInvoice(const QString& AID, const QString& ASupplier) {
        auto f = std::make_unique<TFactuur>();
        f->SetFactuurID(AID);
        f->SetLeverancierID(ASupplier);
        // Relies on the journal "FA" that SetUp registered. Amounts and dates are left at their
        // defaults.
        f->SetDagboek(Context.Dagboeken().FindDagBoek(QStringLiteral("FA")));
        TFactuur* raw = f.get();
        Context.Facturen().AddObject(AID, std::move(f));
        return raw;
    }
    QStringList Asked() const {
        QStringList texts;
        for (const TMessageRequest& r : Script.Requests()) {
            // Title and text are joined without a separator: the title "Delete" and the text
            // "Sure?" give "DeleteSure?".
            texts << r.Title + r.Text;
        }
        return texts;
    }
};

// Types AText over the label of a contact group's row ARow as the user does: a click
// into it, select all, the keys.
inline void TypeContactLabel(TContactGroup* AGroup, int ARow, const char* AText) {
    QComboBox* label = AGroup->Label(ARow);
    // The click goes to the inner line edit, the widget under the user's pointer. The combo box
    // has to be editable, as lineEdit() returns null otherwise.
    QTest::mouseClick(label->lineEdit(), Qt::LeftButton);
    // Selecting everything makes the first typed key replace the old label. With an empty AText no
    // key follows, so the old label remains.
    QTest::keyClick(label, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(label, AText);
}

// A container in which a form is docked, as the main window docks it.
struct TDockHost {
    QWidget Container;
    TDockHost() {
        // A layout constructed with a parent installs itself on that widget and is owned by it, so
        // no delete is needed.
        new QVBoxLayout(&Container);
        Container.resize(1400, 800);
        // Qt reports a child as visible only while its ancestors are shown, so the container is
        // shown before a form is docked.
        Container.show();
    }
};
