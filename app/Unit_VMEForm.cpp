/*
 * Judges the values of an association record without touching a window: the caller passes plain
 * values and gets back a message and the field it concerns. CheckVMEForm stops at the first
 * failure and relies on ValidVMENaam for the name; the remaining functions filter single
 * characters or texts and work out a date.
 */
#include "Unit_VMEForm.h"

#include "Unit_DataFolders.h"
#include "Unit_Errors.h"
#include "Unit_StrCompare.h"
#include "Unit_VME.h"

bool VMENaamCharAllowed(QChar AChar) {
    static const QString forbidden = QStringLiteral("\"'*/:<>?\\|");
    return !AChar.isNull() && AChar.category() != QChar::Other_Control && !forbidden.contains(AChar);
}

bool ValidVMENaam(const QString& ANaam) {
    const QString naam = ANaam.trimmed();
    // An empty name passes this test, so the verdict on it is left to CheckedSubFolder.
    if (!std::all_of(naam.begin(), naam.end(), VMENaamCharAllowed)) {
        return false;
    }
    // The same rule the folder work applies, so that a name passed here gets its folder.
    try {
        CheckedSubFolder(QStringLiteral("/data"), naam);
        return true;
    } catch (const EMervaloError&) {
        return false;
    }
}

QString FilterShortRef(const QString& AText) {
    QString result;
    for (QChar c : AText) {
        // Only plain a to z are raised, so an accented letter fails the next test and drops out:
        // "ab-é1" becomes "AB1".
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = c.toUpper();
        }
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')) {
            result += c;
        }
    }
    return result;
}

bool KBOCharAllowed(QChar AChar) {
    return (AChar >= QLatin1Char('0') && AChar <= QLatin1Char('9')) || AChar == QLatin1Char('.');
}

QDate OneYearFrom(const QDate& AOVR) {
    // 1/1 gives 31/12 of the same year. From 29/2 the twelve months end on 28/2, and the day taken
    // off then gives 27/2.
    return AOVR.addMonths(12).addDays(-1);
}

TVMECheck CheckVMEForm(const TVMEFormValues& AValues, const TVMEList& AList,
                       const std::function<QString(const QString&)>& ASupplierOfShortRef) {
    const QString naam = AValues.Naam.trimmed();
    if (naam.isEmpty()) {
        return {QStringLiteral("Naam VME is niet ingevuld!"), TVMEField::Naam};
    }
    if (!ValidVMENaam(naam)) {
        return {QStringLiteral("Naam VME [") + naam + QStringLiteral("] kan geen mapnaam zijn!"),
                TVMEField::Naam};
    }
    // An existing record that keeps its name, apart from case and outer spaces, skips the search,
    // so a duplicate already in the list does not block its other changes.
    if (AValues.NewVME || !SameText(naam, AValues.OldNaam)) {
        for (int i = 0; i < AList.Count(); ++i) {
            const TVME* other = AList.VME(i);
            if (other->ID() != AValues.ID && SameText(other->Naam().trimmed(), naam)) {
                return {QStringLiteral("Naam voor VME [") + naam + QStringLiteral("] bestaat reeds!"),
                        TVMEField::Naam};
            }
        }
    }
    const QString shortRef = AValues.ShortRef.trimmed();
    if (shortRef.isEmpty()) {
        return {QStringLiteral("Ref. leverancier van VME is niet ingevuld!"), TVMEField::ShortRef};
    }
    // Also for a new association: its own supplier record would share the reference.
    const QString owner = ASupplierOfShortRef ? ASupplierOfShortRef(shortRef) : QString();
    // The association's own supplier record carries its ID with a minus: for ID 7 the owner "-7"
    // is accepted, while "12" or "-3" means the reference is taken.
    if (!owner.isEmpty() && owner != QStringLiteral("-") + QString::number(AValues.ID)) {
        return {QStringLiteral("Ref. leverancier \"") + shortRef + QStringLiteral("\" is reeds in gebruik!"),
                TVMEField::ShortRef};
    }
    if (AValues.IBANZicht.trimmed().isEmpty()) {
        return {QStringLiteral("Zichtrekening is niet ingevuld!"), TVMEField::IBANZicht};
    }
    if (AValues.IBANSpaar.trimmed().isEmpty()) {
        return {QStringLiteral("Spaarrekening is niet ingevuld!"), TVMEField::IBANSpaar};
    }
    return {};
}
