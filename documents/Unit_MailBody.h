#pragma once
// The body of a settlement mail, made from its template and placeholders.
#include "Unit_Currency.h"
#include "Unit_Eigenaars.h"

#include <QString>
#include <QStringList>

class TEigenaar;
class TLeverancier;
class TModelContext;

inline const QString cMailBodyTemplate = QStringLiteral("Body_AfrekeningEindeBoekjaar_Template.txt");

// What the placeholders of a settlement mail stand for.
struct TMailBodyValues {
    QString BoekjaarPeriode;  // "2025-2026"
    Currency Balans;          // the owner's settlement balance
    QString VMERekening;      // the association's current account, unformatted
    QString EigenaarRekening; // the owner's first account, unformatted
    QString SynNaam;          // the managing agent's manager name
};

// The values for AEigenaar from the active year, the association and the agent's
// supplier record (AAgent may be nullptr: no manager name).
TMailBodyValues MailBodyValues(const TModelContext& AContext, const TEigenaar& AEigenaar,
                               const TLeverancier* AAgent);

// A balance as the placeholders show it: the locale's decimal separator, no thousands
// separators, no currency symbol, no trailing zeros ("-125,5", "0", "12").
QString MailAmountText(Currency AAmount);

// The body from the template lines: placeholders replaced (case ignored), then the
// conditional blocks kept or removed, lines joined with "\n". A directive without a
// "{$ENDIF" below it only loses its own line.
QString BuildMailBody(const QStringList& ALines, const TMailBodyValues& AValues);

// A "{$IFPOS n}", "{$IFNEG n}" or "{$IFZERO n}" line (keyword case ignored) whose
// number, read with the locale, is above, below or equal to 0. Any other "{$IF" line,
// a line without "}" or a number that does not read is false.
bool EvalIfDirective(const QString& ALine);

// The template's lines: a byte-order mark selects UTF-8 or UTF-16, otherwise UTF-8
// when the bytes are valid UTF-8, else the Windows code page 1252 of files written on
// Windows. Raises EMervaloError when the file cannot be read.
QStringList ReadMailTemplate(const QString& AFileName);
