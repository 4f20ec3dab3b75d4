#pragma once
// The owners form's rules, without its widgets.
#include "UnitConstants.h"
#include "Unit_MessageService.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class TEigenaar;
class TEigenaars;
class TKavel;
class TKavels;
class TModelContext;
class TVME;

inline constexpr int cMaxEigenaarIDLength = 6;
// The characters an owner ID never holds (the blank among them).
inline const QString cEigenaarIDRefusedChars = QStringLiteral(" #&<>@[]^{}");
TCharset EigenaarIDRefusedCharset();
bool EigenaarIDCharAllowed(QChar AChar);

// Owners are renamed and added in the grid only while the association has exactly one
// fiscal year and that year is not provisionally closed.
bool EigenaarIDEditable(const TVME* AVME);

// The checks of the new-owner dialog, first failure wins. AField names the edit that
// takes the focus: 0 none (valid), 1 the ID, 2 the full name.
struct TInputCheck {
    QString Text;
    TMsgDlgType Kind = mtWarning;
    int Field = 0;
    bool Ok() const { return Field == 0; }
};
TInputCheck CheckNewEigenaar(const QString& AID, const QString& ANaam, bool AObjectInRegister,
                             const TModelContext& AContext);

// What the delete button does with the owner of the current row (nullptr: a row without
// owner yet).
enum class TEigenaarDeleteAction { Refuse, ConfirmObsolete, Delete };
struct TEigenaarDeleteDecision {
    TEigenaarDeleteAction Action = TEigenaarDeleteAction::Delete;
    QString Text;
};
// Refused with payment lines or a balance, with lots, for a former owner who sold this
// year, and for an owner for whom an invoice carries a private amount (the invoices are
// named: taking the owner out of them would leave them unbalanced). A former owner
// otherwise goes to the obsolete list after confirmation.
TEigenaarDeleteDecision DecideEigenaarDelete(const TEigenaar* AEigenaar, const TModelContext& AContext);

// The grid's default order: rows compared cell by cell from the ID on, ignoring case;
// former owners ("{...") after all others, in the same order.
void SortEigenaarRows(QList<QStringList>& ARows);

// The save options of a changed owners register.
TSaveOptions EigenaarsChangedOptions(bool ACountChanged, bool AIDChanged);

// An owner's lots grouped for the lots overview: by general share, highest first (equal
// shares keep their order), each lot placed after the last one of its type (case
// ignored), then within a type by lot ID in ordinal order.
std::vector<TKavel*> GroupKavelsPerRubriek(std::vector<TKavel*> AKavels);
// The rows (type, lot ID, general share) of the owner's lots overview: a row for each
// type, one per lot, a blank row and "Totaal:" with the owner's general share.
QList<QStringList> KavelOverzichtRows(const TEigenaar& AEigenaar, const TKavels& AKavels);

// The owner's occupants as grid rows (name, capacity, phone, mobile, mail); one blank row
// when there are none.
QList<QStringList> BewonerRows(const TEigenaar& AEigenaar);
// Rebuilds the occupants from grid rows, each cell trimmed, blank rows dropped.
void StoreBewoners(TEigenaar& AEigenaar, const QList<QStringList>& ARows);
