#pragma once
// The cost-classes grid's rows, without its window.
#include "Unit_KostKlassenRemap.h"

#include <QString>
#include <vector>

class TKostKlassen;
class TModelContext;

// One row of the cost-classes grid: its name and quotity cells, and the class it stands
// for - the list index and name it had when the row was filled or last applied (index 0
// for the two fixed classes); a row added in the grid stands for no class.
struct TKostKlasseRow {
    QString Naam;
    QString Quotiteit;
    bool HasKlasse = false;
    int Index = 0;
    QString KlasseNaam;
};

// The grid's rows: "Algemeen", "Privé", then the variable classes in register order. A
// quotity of 0 shows empty, except for "Privé", which never has one and shows "/".
std::vector<TKostKlasseRow> KostKlassenRows(const TKostKlassen& AKlassen);

// The new classes the rows describe: the quotity of "Algemeen" from the first row, then
// every other row with a name, in grid order, carrying on the class it stands for. A row
// whose name cell is empty describes no class: it is dropped with its keys and amounts.
TKostKlassenPlan KostKlassenPlanFromRows(const std::vector<TKostKlasseRow>& ARows);

// True when ARows describe the classes of AKlassen as they are: each row the class it stands
// for, in the same place, with the same name and quotity. Applying them changes no class, lot
// or invoice, whatever was moved or typed on the way.
bool KostKlassenRowsUnchanged(const TKostKlassen& AKlassen, const std::vector<TKostKlasseRow>& ARows);

// Applies the rows to the classes, lots and invoices of AContext (all or nothing), then
// makes every row stand for the class it now is, so that a second apply without a change
// in between changes nothing; a dropped row stands for none.
void ApplyKostKlassenRows(TModelContext& AContext, std::vector<TKostKlasseRow>& ARows);

// Why the class of a row cannot be deleted, empty when it can: "Algemeen" never, nor a
// class on which any invoice has an amount.
QString KostKlasseDeleteRefusal(const TModelContext& AContext, const TKostKlasseRow& ARow);
