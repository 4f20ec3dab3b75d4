#pragma once
// The association record's values and checks, without its window.
#include <QDate>
#include <QString>
#include <functional>

class TVMEList;

// The association's name becomes its folder's name: no ".", "..", separators, control
// characters or the characters " ' * / : < > ? \ |, whether typed or pasted.
bool VMENaamCharAllowed(QChar AChar);
bool ValidVMENaam(const QString& ANaam);
// The short reference: letters A to Z (lower case made upper), digits and "_".
QString FilterShortRef(const QString& AText);
// The company number: digits and ".".
bool KBOCharAllowed(QChar AChar);
// "1 jaar": the day before the same day a year later (29/2 gives 27/2).
QDate OneYearFrom(const QDate& AOVR);

// What the association dialog checks on OK.
struct TVMEFormValues {
    bool NewVME = false;
    int ID = 0;
    QString OldNaam; // the association's trimmed name; "" for a new one
    QString Naam;
    QString ShortRef;
    QString IBANZicht;
    QString IBANSpaar;
};
enum class TVMEField { None, Naam, ShortRef, IBANZicht, IBANSpaar };
struct TVMECheck {
    QString Message; // "" when everything is right
    TVMEField Field = TVMEField::None;
};
// The first failing check, in the order the user fills the dialog. ASupplierOfShortRef
// answers the ID of the supplier with that short reference ("" when none).
TVMECheck CheckVMEForm(const TVMEFormValues& AValues, const TVMEList& AList,
                       const std::function<QString(const QString&)>& ASupplierOfShortRef);
