/*
 * Holds the main menu as one constant table and works out, from a snapshot of the program's state,
 * which rows are enabled and visible. Nesting is not stored but follows from the levels of
 * neighbouring rows, so inserting or moving a row can change which row counts as a menu.
 * MenuRuleState applies the rules tied to a row's name, and MenuItemState then narrows that result
 * for rows with nothing to run. The rules match names as text, so a renamed row loses its rule
 * without a compile error. No function here touches a widget.
 */
#include "Unit_MainMenu.h"

#include "UnitMain.h"

#include <QSet>

namespace {
using M = TFormMain;

// The main menu, one row per item in menu order. A row's last field is the command it
// runs, a method of TFormMain; a row without one is a menu, a separator, or an item that
// does nothing and stays disabled.
const std::vector<TMenuRow> cRows = {
    {0, "&Menu", "Menu1", "", 1, false, nullptr},
    {1, "&Save", "SaveAll1Click", "Ctrl+S", 0, false, &M::SaveAll1Click},
    {1, "Save &All", "mnu_SaveClick", "", 0, false, &M::mnu_SaveClick},
    {1, "-", "", "", 0, false, nullptr},
    {1, "&VME...", "VMEClick", "", 1, false, &M::VMEClick},
    {1, "&Instellingen...", "SettingsClick", "", 1, false, &M::SettingsClick},
    {1, "-", "", "", 0, false, nullptr},
    {1, "&Close", "mnu_CloseFormClick", "", 0, false, &M::mnu_CloseFormClick},
    {1, "Close VME", "CloseVME1Click", "", 0, false, &M::CloseVME1Click},
    {1, "-", "", "", 0, false, nullptr},
    {1, "E&xit", "Exit1Click", "", 1, false, &M::Exit1Click},

    {0, "&Fiches", "Fiches1", "", 0, false, nullptr},
    {1, "&Test", "est2Click", "", 0, true, &M::est2Click},
    {1, "&Eigenaars", "Eigenaars1Click", "", 0, false, &M::Eigenaars1Click},
    {1, "VerdeelSleutels", "KostKlasse1Click", "", 0, false, &M::KostKlasse1Click},
    {1, "Kavel&Type", "Rubrieken1Click", "", 0, false, &M::Rubrieken1Click},
    {1, "&Kavels", "Kavels1Click", "", 0, false, &M::Kavels1Click},
    {1, "&Leveranciers", "Leveranciers2Click", "", 0, false, &M::Leveranciers2Click},
    {1, "&Rekeningstelsel", "Rekeningstelsel1Click", "", 0, false, &M::Rekeningstelsel1Click},

    {0, "&Beheer", "Beheer1", "", 0, false, nullptr},
    {1, "&Aankopen...", "mnu_AankopenClick", "", 0, false, &M::mnu_AankopenClick},
    {1, "F&inancieel...", "mnu_FinancieelClick", "", 0, true, &M::mnu_FinancieelClick},
    {1, "Bank Verrichting...", "mnu_BankVerrichtingClick", "", 0, false, &M::mnu_BankVerrichtingClick},
    {1, "DV...", "mnu_DVClick", "", 0, false, &M::mnu_DVClick},
    {1, "-", "", "", 0, false, nullptr},
    {1, "Interne Overboeking...", "InterneOverboeking1Click", "", 0, false, &M::InterneOverboeking1Click},
    {1, "&Balans Eigenaars...", "mnu_VerkopenClick", "", 0, true, &M::NoCommand},
    {1, "Opening Boekjaar...", "mnu_OpeningBoekjaarClick", "", 0, false, &M::mnu_OpeningBoekjaarClick},
    {1, "-", "", "", 0, false, nullptr},
    {1, "Garantiefonds...", "mnuGarantiefondsClick", "", 0, false, &M::mnuGarantiefondsClick},
    {1, "Verkoop Kavel...", "mnu_VerkoopKavelClick", "", 0, false, &M::mnu_VerkoopKavelClick},

    {0, "&Invoer", "Invoer1", "", 0, false, nullptr},
    {1, "Update Balansen...", "mnu_UpdatebetalingsoverzichtClick", "", 0, false,
     &M::mnu_UpdatebetalingsoverzichtClick},
    {1, "Import Rekening Bank", "ImportRekeningBank1", "", 0, false, nullptr},
    {2, " &ZichtRekening...", "mnu_UpdateZichtRekeningClick", "", 0, false, &M::mnu_UpdateZichtRekeningClick},
    {2, "&Spaarrekening...", "mnu_UpdateSpaarrekeningClick", "", 0, false, &M::mnu_UpdateSpaarrekeningClick},
    {1, "-", "", "", 0, false, nullptr},
    {1, "&Facturen", "mnu_FacturenClick", "", 0, false, &M::mnu_FacturenClick},

    {0, "&Resultaten", "Resultaten1", "", 0, false, nullptr},
    {1, "Balansen", "Balansen1", "", 0, false, nullptr},
    {2, "Eigenaars", "mnu_BetalingsOverzichtClick", "", 0, false, &M::mnu_BetalingsOverzichtClick},
    {2, "Leveranciers", "mnu_LeveranciersClick", "", 0, false, &M::mnu_LeveranciersClick},
    {2, "Grootboek", "mnuGrootBoekClick", "", 0, false, &M::mnuGrootBoekClick},
    {1, "&Bankrekeningen", "Bankrekeningen1", "", 0, false, nullptr},
    {2, "ZichtRekening", "mnu_ZichtrekeningClick", "", 0, false, &M::mnu_ZichtrekeningClick},
    {2, "SpaarRekening", "mnu_SpaarRekeningClick", "", 0, false, &M::mnu_SpaarRekeningClick},
    {1, "-", "", "", 0, false, nullptr},
    {1, "Globale Afrekening", "GlobaleKostenrekening1Click", "", 0, false, &M::GlobaleKostenrekening1Click},
    {1, "Individuele Afrekening", "IndividueleKostenrekening1Click", "", 0, false,
     &M::IndividueleKostenrekening1Click},
    {1, "-", "", "", 0, false, nullptr},
    {1, "Overzicht Afrekeningen", "Afrekening1Click", "", 0, false, &M::Afrekening1Click},

    {0, "&Extra", "Extra1", "", 0, false, nullptr},
    {1, "Verkoop Kavels", "HistoriekVerkoop1Click", "", 0, false, &M::HistoriekVerkoop1Click},
    {1, "-", "", "", 0, false, nullptr},
    {1, "Kost per Kavel", "KostperKavel1Click", "", 0, false, &M::KostperKavel1Click},
    {1, "Kost per Eigenaar", "KostperEigenaar1Click", "", 0, false, &M::KostperEigenaar1Click},
    {1, "-", "", "", 0, false, nullptr},
    {1, "Voorlopige afsluiting boekjaar...", "mnu_NieuwBoekjaarClick", "", 0, false,
     &M::mnu_NieuwBoekjaarClick},
    {1, "Definitieve afsluiting boekjaar...", "mnu_DefinitieveAfsluitingClick", "", 0, false,
     &M::mnu_DefinitieveAfsluitingClick},
    {1, "-", "", "", 0, false, nullptr},
    {1, "Aanpassen boekhoudperiode...", "mnu_BoekjaarAanpassenClick", "", 0, false,
     &M::mnu_BoekjaarAanpassenClick},

    {0, "&Tools", "Tools1", "", 0, false, nullptr},
    {1, "Herinneringen...", "PeriodiekeActies1Click", "", 0, false, &M::PeriodiekeActies1Click},
    {1, "-", "", "", 0, false, nullptr},
    {1, "Opvragingen...", "Opvraging1Click", "", 0, false, &M::Opvraging1Click},
    {1, "-", "", "", 0, false, nullptr},
    {1, "Export to Excel...", "MnuExport2ExcelClick", "", 0, false, &M::MnuExport2ExcelClick},
    {1, "Update Location Facturen...", "ChangeFileLink1Click", "", 0, false, &M::ChangeFileLink1Click},
    {1, "-", "", "", 0, false, nullptr},
    {1, "Send Mail...", "S1Click", "", 0, false, &M::S1Click},

    {0, "Rapporten", "Rapporten1", "", 0, false, nullptr},
    {1, "Balansrekening", "Balansrekening1Click", "", 0, false, &M::Balansrekening1Click},

    {0, "&Parameters", "Parameters1", "", 0, true, nullptr},
    {1, "&Dagboeken...", "Dagboeken1Click", "", 0, false, &M::Dagboeken1Click},

    {0, "Algemene Vergadering", "AlgemeneVergadering1", "", 0, false, nullptr},
    {1, "Verslagen", "Verslagen1Click", "", 0, false, &M::Verslagen1Click},
    {1, "Actiepunten", "Actiepunten1", "", 0, false, &M::NoCommand},
    {1, "Agenda volgende AV", "AgendavolgendeAV1", "", 0, false, &M::NoCommand},

    {0, "Help", "Help1", "", 0, false, nullptr},
    {1, "About Mervalo", "AboutMervalo1Click", "", 0, false, &M::AboutMervalo1Click},

    // The developers' menu. Its tools that write live data are not built; only the
    // read-only folder overview is offered.
    {0, "&Test", "Test1", "", 0, true, nullptr},
    {1, "&Excel", "TestExcel1", "", 0, false, nullptr},
    {1, "Classes", "TestClasses1", "", 0, false, nullptr},
    {1, "BetalingsOverzicht", "TestBetalingsOverzicht1", "", 0, false, nullptr},
    {2, "Nieuw BetalingsOverzicht", "TestNieuwBetalingsOverzicht1", "", 0, false, nullptr},
    {2, "Update belaingsoverzicht", "TestUpdateBetalingsOverzicht1", "", 0, false, nullptr},
    {1, "Dirs", "TestDirs1", "", 0, false, nullptr},
    {1, "SELECT Leverancier (Test)", "TestSelectLeverancier1", "", 0, false, nullptr},
    {1, "NIEUWE Leverancier (Test)", "TestNieuweLeverancier1", "", 0, false, nullptr},
    {1, "TEST", "TestTest1", "", 0, false, nullptr},
    {1, "DataBase", "TestDataBase1", "", 0, false, nullptr},
    {1, "Dir Locations", "DirLocations1Click", "", 0, false, &M::DirLocations1Click},
    {1, "DLL", "TestDLL1", "", 0, false, nullptr},
};

// Items that need a year that is not definitively closed.
const QSet<QString> cNotClosedItems = {QStringLiteral("mnu_SaveClick"),
                                       QStringLiteral("mnu_VerkopenClick"),
                                       QStringLiteral("mnu_AankopenClick"),
                                       QStringLiteral("mnu_FinancieelClick"),
                                       QStringLiteral("mnu_BankVerrichtingClick"),
                                       QStringLiteral("mnu_DVClick"),
                                       QStringLiteral("ImportRekeningBank1"),
                                       QStringLiteral("mnu_UpdatebetalingsoverzichtClick")};
} // namespace

// Returns the table itself, so a position in it is the AIndex that the state functions expect. The
// table is filled during static initialization, so a static initializer in another source file
// must not count on it being ready.
const std::vector<TMenuRow>& MainMenuRows() {
    return cRows;
}

// Searches from the top and returns the first row whose name matches exactly, case included. The
// pointer refers into the constant table: it stays valid while the program runs and must not be
// deleted.
const TMenuRow* FindMenuRow(const QString& AName) {
    for (const TMenuRow& row : cRows) {
        // Separators have no name of their own, so they are skipped before the comparison and can
        // never be the answer.
        if (!MenuRowIsSeparator(row) && QLatin1String(row.Name) == AName) {
            return &row;
        }
    }
    return nullptr;
}

// Compares the row's level with that of the row right after it. "Import Rekening Bank" (level 1)
// is followed by a level 2 row, so it is a menu; " &ZichtRekening..." (level 2) is followed by
// another level 2 row, so it is not. AIndex must be a valid position, because the row is read
// without a bounds check.
bool MenuRowIsMenu(int AIndex) {
    const auto next = static_cast<size_t>(AIndex) + 1;
    // The size test has to come first: the last row has no successor, and the short circuit makes
    // it a plain item instead of reading past the end.
    return next < cRows.size() && cRows[next].Level > cRows[AIndex].Level;
}

// Compares the text of the caption, not the pointer. Only a caption that is exactly "-" counts, so
// a longer caption starting with a dash is an ordinary item.
bool MenuRowIsSeparator(const TMenuRow& ARow) {
    return qstrcmp(ARow.Caption, "-") == 0;
}

// The listed menus hold every item that has a rule of its own in MenuRuleState. When a rule is
// added for an item under another top menu, that menu has to be added here too, or opening it will
// not bring the item up to date.
bool RefreshesOnOpen(const TMenuRow& ATop) {
    static const QSet<QString> names = {QStringLiteral("Menu1"),      QStringLiteral("Fiches1"),
                                        QStringLiteral("Beheer1"),    QStringLiteral("Invoer1"),
                                        QStringLiteral("Extra1"),     QStringLiteral("Tools1"),
                                        QStringLiteral("Parameters1")};
    // The level test keeps submenus and items out, whatever their name.
    return ATop.Level == 0 && names.contains(QLatin1String(ATop.Name));
}

// Decides in a fixed order: the row's Hidden flag, then Tag, then whether an association is open,
// and only then the rule for the row's name. A row without a named rule ends up enabled as soon as
// an association is open. An AIndex outside the table throws std::out_of_range.
TMenuItemState MenuRuleState(int AIndex, const TMenuContext& AContext) {
    const TMenuRow& row = cRows.at(static_cast<size_t>(AIndex));
    TMenuItemState state;
    state.Visible = !row.Hidden;
    // Tag 1 rows such as "E&xit" leave here with Enabled still at its default of true, so the
    // context has no influence on them and a named rule below would never be reached.
    if (row.Tag == 1) {
        return state;
    }
    // Without an open association the other context fields are not consulted. Visibility stays as
    // the table gives it, so "Opening Boekjaar..." is shown but disabled here, even with a
    // YearCount of 0.
    if (!AContext.VMEOpen) {
        state.Enabled = false;
        return state;
    }
    const QLatin1String name(row.Name);
    bool enabled = true;
    // A provisionally closed year still leaves these items enabled. ImportRekeningBank1 is a
    // submenu: its two items have no rule of their own, so the restriction sits on the submenu
    // alone.
    if (cNotClosedItems.contains(name)) {
        enabled = !AContext.Definitive;
    } else if (name == QLatin1String("mnu_CloseFormClick")) {
        enabled = AContext.FormDocked;
    } else if (name == QLatin1String("mnu_VerkoopKavelClick")) {
        // Stricter than the set above: a provisional closing is already enough to disable the sale
        // of a lot.
        enabled = !AContext.Definitive && !AContext.Provisional;
    } else if (name == QLatin1String("mnu_OpeningBoekjaarClick")) {
        // The one rule that changes visibility instead of Enabled. With a YearCount of 1 the item
        // is shown; with 2 it is hidden while its Enabled stays true. It overwrites the value
        // taken from Hidden, so setting that flag in the table would have no effect once an
        // association is open.
        state.Visible = AContext.YearCount == 1;
    } else if (name == QLatin1String("mnu_NieuwBoekjaarClick")) {
        // Together with the next rule this puts the two closings in sequence. For an open last
        // year this item is enabled and the definitive closing is not; once the year is
        // provisionally closed the two swap.
        enabled = AContext.ActiveIsLast && !AContext.Provisional;
    } else if (name == QLatin1String("mnu_DefinitieveAfsluitingClick")) {
        enabled = AContext.Provisional && !AContext.Definitive;
    } else if (name == QLatin1String("mnu_BoekjaarAanpassenClick")) {
        enabled = AContext.ActiveIsLast;
    } else if (name == QLatin1String("MnuExport2ExcelClick")) {
        // Both conditions must hold: a docked form without focus in one of its grids leaves the
        // export disabled.
        enabled = AContext.FormDocked && AContext.GridFocused;
    }
    state.Enabled = enabled;
    return state;
}

// Starts from the rule state and can only take Enabled away, never grant it; Visible passes
// through unchanged. The checked access on the first line also protects the unchecked one in
// MenuRowIsMenu.
TMenuItemState MenuItemState(int AIndex, const TMenuContext& AContext) {
    const TMenuRow& row = cRows.at(static_cast<size_t>(AIndex));
    TMenuItemState state = MenuRuleState(AIndex, AContext);
    // Menus and separators have no handler by design, so they are accepted explicitly; otherwise a
    // top menu could never be opened. "&Excel" in the test menu has no handler and no deeper row
    // after it, so it stays disabled even with an association open. A row bound to NoCommand does
    // have a handler and counts as built.
    const bool built = row.Handler != nullptr || MenuRowIsMenu(AIndex) || MenuRowIsSeparator(row);
    state.Enabled = state.Enabled && built;
    return state;
}

// Uses the same condition that MenuRuleState applies to tag 0 rows before its named rules, so the
// two must change together. A closed year does not lock the choice.
bool YearComboEnabled(const TMenuContext& AContext) {
    return AContext.VMEOpen;
}
