#pragma once
// The lot types form's rules, without its widgets.
#include <QString>
#include <QStringList>

class TKavels;
class TRubrieken;

// The lot type every new lot gets; it cannot be renamed or removed.
bool IsProtectedRubriek(const QString& AName);
// Why the lot type AName cannot be deleted; empty when it can.
QString RubriekDeleteRefusal(const QString& AName);
// Renames a lot type in every lot that carries it (case ignored); nothing when the two
// names are equal (case counts, so a change of case reaches the lots). Answers the number
// of lots changed.
int UpdateRubriekenInKavels(TKavels& AKavels, const QString& AOldVal, const QString& ANewVal);
// The register from the grid's names in grid order; empty names are dropped.
void RubriekenFromRows(TRubrieken& ARubrieken, const QStringList& ANames);
