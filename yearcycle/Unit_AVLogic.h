#pragma once
// What the document dialog of a general meeting accepts, without widgets.
#include <QString>

// The field of the dialog a refusal sends the cursor back to; None when the entry is taken.
enum class TAVField { None, Link, Naam, Datum };

struct TAVRefusal {
    TAVField Field = TAVField::None;
    QString Text;
};

// Why the typed link, name and date are no document, the first fault first: no link, no
// existing file at the link, no name, a date that is typed but no valid date. Each text is
// taken without its surrounding blanks; an empty date is no fault.
TAVRefusal AVEntryRefusal(const QString& ALink, const QString& ANaam, const QString& ADatum);
