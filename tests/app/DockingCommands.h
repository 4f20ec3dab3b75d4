/*
 * Supplies one shared list of handler names, so that tests can go through the docking commands in
 * a loop. The entries are plain text in the form that TFormMain::MenuAction takes, as
 * SaveCloseReopen does with "SaveAll1Click".
 */
#pragma once
// Every menu command that docks a form into the main window, by its handler's name.
#include <vector>

inline const std::vector<const char*>& DockingCommands() {
    // Built on the first call and shared by all callers, since a static inside an inline function
    // exists once per program. The compiler does not check these strings against the handlers, so
    // renaming a handler means changing its entry too. Spelling counts: some names have "mnu_",
    // others "mnu" or no prefix, and "Leveranciers2Click" and "mnu_LeveranciersClick" are separate
    // entries.
    static const std::vector<const char*> commands = {"Eigenaars1Click",
                                                      "KostKlasse1Click",
                                                      "Rubrieken1Click",
                                                      "Kavels1Click",
                                                      "Leveranciers2Click",
                                                      "Rekeningstelsel1Click",
                                                      "mnu_FacturenClick",
                                                      "mnu_BetalingsOverzichtClick",
                                                      "mnu_LeveranciersClick",
                                                      "mnuGrootBoekClick",
                                                      "mnu_ZichtrekeningClick",
                                                      "mnu_SpaarRekeningClick",
                                                      "GlobaleKostenrekening1Click",
                                                      "IndividueleKostenrekening1Click",
                                                      "Afrekening1Click",
                                                      "HistoriekVerkoop1Click",
                                                      "KostperKavel1Click",
                                                      "KostperEigenaar1Click",
                                                      "PeriodiekeActies1Click",
                                                      "Opvraging1Click",
                                                      "Balansrekening1Click",
                                                      "Verslagen1Click",
                                                      "mnuGarantiefondsClick",
                                                      "mnu_OpeningBoekjaarClick"};
    return commands;
}
