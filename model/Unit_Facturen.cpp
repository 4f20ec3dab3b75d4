/*
 * Keeps the year's purchase bookings: it numbers them, splits their amounts over cost classes and
 * owners, and totals them per class or journal. A booking enters through AddFactuur, which moves
 * its journal's counter on before the list takes ownership; DeleteFactuur lets only the booking at
 * that counter go and then recounts from those left. The three counters are shared state, reached
 * through Counter by journal code. Class amounts are addressed by position, with the private part
 * just past the last one, so the register's class names and every invoice's amounts must follow
 * the same order.
 */
#include "Unit_Facturen.h"

#include "Unit_AppLocale.h"
#include "Unit_KostKlassen.h"
#include "Unit_MessageService.h"
#include "Unit_ModelContext.h"

#include <algorithm>

namespace {
QString PlainAmount(Currency AValue, QChar ADecimalSeparator) {
    const int64_t units = AValue.Units();
    // Negating in unsigned arithmetic keeps the lowest int64 value defined, where a signed
    // negation would overflow.
    const uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    QString text = QString::number(magnitude / Currency::Scale);
    // The zero padding keeps the place of small fractions: with a scale of 10000 a remainder of
    // 500 becomes "0500", then "05" once the trailing zeros go, and not "5".
    QString decimals = QStringLiteral("%1").arg(magnitude % Currency::Scale, 4, 10, QLatin1Char('0'));
    while (decimals.endsWith(QLatin1Char('0'))) {
        decimals.chop(1);
    }
    if (!decimals.isEmpty()) {
        text += ADecimalSeparator + decimals;
    }
    return units < 0 ? QLatin1Char('-') + text : text;
}
} // namespace

// The pairs come out in the map's key order, so equal maps give equal text. An empty map gives
// empty text and a zero total.
QString PrivateKostToStr(const TPrivateKostVerdeling& AMap, QChar ADecimalSeparator, Currency& ATotal) {
    QString text;
    ATotal = Currency();
    for (auto it = AMap.cbegin(); it != AMap.cend(); ++it) {
        text += QLatin1Char('[') + it.key() + QLatin1Char(']') + PlainAmount(it.value(), ADecimalSeparator);
        ATotal += it.value();
    }
    return text;
}

// Each amount runs to the next "[" or the end of the text. With "." as separator,
// "[A]10[B]x[C]2.5" adds A and C and skips B. Text that doesn't start with "[" adds nothing, and a
// missing "]" ends the reading. Pairs read before that, or before the duplicates error, stay in
// the map.
void PrivateKostFromStr(const QString& AStr, QChar ADecimalSeparator, TPrivateKostVerdeling& AMap) {
    qsizetype at = 0;
    while (at < AStr.size() && AStr[at] == QLatin1Char('[')) {
        const qsizetype close = AStr.indexOf(QLatin1Char(']'), at + 1);
        if (close < 0) {
            return;
        }
        const QString id = AStr.mid(at + 1, close - at - 1);
        qsizetype next = AStr.indexOf(QLatin1Char('['), close + 1);
        if (next < 0) {
            next = AStr.size();
        }
        Currency amount;
        if (TryParseCurrency(AStr.mid(close + 1, next - close - 1), ADecimalSeparator, amount)) {
            if (AMap.contains(id)) {
                throw EListError(QStringLiteral("Duplicates not allowed"));
            }
            AMap.insert(id, amount);
        }
        at = next;
    }
}

// Every journal code other than "KA" and "DV" gets "F", an empty code included.
QString FactuurNummer(const QString& ADagboek, int AOVRJaar, int ASequence) {
    QString prefix = ADagboek == QLatin1String("KA")   ? QStringLiteral("C")
                     : ADagboek == QLatin1String("DV") ? QStringLiteral("DV")
                                                       : QStringLiteral("F");
    return prefix + QString::number(AOVRJaar) + QStringLiteral("%1").arg(ASequence, 4, 10, QLatin1Char('0'));
}

int CounterWith(int ACounter, const QString& AFactuurID) {
    // The counter names the newest booking: a number past those already held (gaps in a
    // stored numbering) moves it on to that number, not by one.
    const QString tail = AFactuurID.right(4);
    // The size test is needed because right(4) returns a shorter ID whole, and all_of is true for
    // empty text. From counter 7, F20250012 gives 12 and F20250005 leaves 7, while an ID ending in
    // letters gives 8.
    const bool digits =
        tail.size() == 4 && std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.isDigit(); });
    return digits ? std::max(ACounter, tail.toInt()) : ACounter + 1;
}

Currency TFactuur::TotalKostVerdeelSleutels() const {
    Currency sum;
    for (Currency c : FKostVerdeling) {
        sum += c;
    }
    return sum;
}

Currency TFactuur::TotalKostPrive() const {
    Currency sum;
    for (Currency c : FPrivateKostVerdeling) {
        sum += c;
    }
    return sum;
}

Currency TFactuur::GetBedrag(int AKostIndex) const {
    const int count = static_cast<int>(FKostVerdeling.size());
    if (AKostIndex < 0 || AKostIndex > count) {
        throw EListError(ListIndexErrorText(AKostIndex));
    }
    // With three class amounts, 0 to 2 are classes and 3 is the private total. The meaning of an
    // index therefore depends on how many amounts this invoice holds.
    return AKostIndex == count ? TotalKostPrive() : FKostVerdeling[AKostIndex];
}

std::unique_ptr<TFactuur> TFactuur::Copy() const {
    auto copy = std::make_unique<TFactuur>();
    *copy = *this;
    return copy;
}

QString TFactuur::BuildPrivateKostStr(Currency& ATotal) const {
    const QString text = PrivateKostToStr(FPrivateKostVerdeling, AppLocale().DecimalSeparator, ATotal);
    if (!FPrivateKostVerdeling.isEmpty() && ATotal != TotalKostPrive()) {
        throw EMervaloError(QStringLiteral("Error F178: Totaal Private kosten zijn verschillend!!!"));
    }
    return text;
}

// Adds to the map without clearing it, so filling twice from the same text raises the duplicates
// error. The text must use the separator the locale has now.
void TFactuur::FillPrivateKostVerdeling(const QString& AStr) {
    PrivateKostFromStr(AStr, AppLocale().DecimalSeparator, FPrivateKostVerdeling);
}

TFactuur* TFacturen::Invoice(const QString& AID) const {
    int i = FindIndex(AID);
    if (i >= 0) {
        return Objects(i);
    }
    i = FOverdrachtFacturen.FindIndex(AID);
    return i >= 0 ? FOverdrachtFacturen.Objects(i) : nullptr;
}

// Only current-year invoices are changed; an ID found only among the carried-over ones, or
// nowhere, is ignored.
void TFacturen::ChangeLeverancier(const QString& AFactuurID, const QString& ALeverancierID) {
    const int i = FindIndex(AFactuurID);
    if (i >= 0) {
        Objects(i)->SetLeverancierID(ALeverancierID);
    }
}

int32_t* TFacturen::Counter(const QString& ADagboek) {
    if (ADagboek == QLatin1String("FA")) {
        return &FNumInvoices;
    }
    if (ADagboek == QLatin1String("KA")) {
        return &FNumCreditNotes;
    }
    return ADagboek == QLatin1String("DV") ? &FNumDVs : nullptr;
}

// The journal must be set on the invoice beforehand, as it picks the counter. The invoice's own
// FactuurID is not filled in here, yet IsLastInList reads its number from there, so it must end in
// the same digits as AFactuurID.
TFactuur* TFacturen::AddFactuur(const QString& AFactuurID, std::unique_ptr<TFactuur> AFactuur) {
    const QString code = AFactuur->DagboekCode();
    if (int32_t* counter = Counter(code)) {
        *counter = CounterWith(*counter, AFactuurID);
        AFactuur->SetDocNr(ModelContext().CreateNewDocNr(code == QLatin1String("DV") ? 4 : 2, QString()));
    } else {
        ShowMessage(QStringLiteral("AddFactuur: invalid dagboek !"));
    }
    // Taken before the move, which leaves AFactuur empty.
    TFactuur* added = AFactuur.get();
    AddObject(AFactuurID, std::move(AFactuur));
    return added;
}

int TFacturen::DeleteFactuur(const QString& AFactuurID) {
    const int i = FindIndex(AFactuurID);
    if (i < 0) {
        return -1;
    }
    int32_t* counter = Counter(Objects(i)->DagboekCode());
    // A booking in an unknown journal skips this test and is deleted after a message. An ID that
    // IsLastInList can't read raises here, before anything has changed.
    if (counter && !IsLastInList(Objects(i))) {
        return -1;
    }
    if (!counter) {
        ShowMessage(QStringLiteral("DeleteFactuur: invalid dagboek !"));
    }
    // Copied out because the invoice is gone after Delete, while the recount still needs its code.
    const QString code = Objects(i)->DagboekCode();
    Delete(i);
    if (counter) {
        // The counter goes back to the newest booking still held, as a reload counts it:
        // after a gap in the numbers that is not the deleted number less one, and the
        // booking before the gap is then the one that may go.
        *counter = 0;
        // With 3, 4 and 7 booked, deleting 7 counts 0, 3, 4 and leaves the counter at 4.
        for (int j = 0; j < Count(); ++j) {
            if (Objects(j)->DagboekCode() == code) {
                *counter = CounterWith(*counter, Strings(j));
            }
        }
    }
    return i;
}

bool TFacturen::IsLastInList(const TFactuur* AFactuur) const {
    if (!AFactuur) {
        return false;
    }
    const int32_t* counter = const_cast<TFacturen*>(this)->Counter(AFactuur->DagboekCode());
    if (!counter) {
        ShowMessage(QStringLiteral("Error 1021: invalid dagboek !"));
    }
    const QString tail = AFactuur->FactuurID().right(4);
    bool ok = false;
    const int number = tail.toInt(&ok);
    // toInt alone would also accept a sign, as in "-123", so each character must be a digit.
    if (!ok || tail.isEmpty() ||
        !std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.isDigit(); })) {
        throw EConvertError(QStringLiteral("'") + tail + QStringLiteral("' is not a valid integer value"));
    }
    return number == (counter ? *counter : 0);
}

Currency TFacturen::KostKlasseTotal(int AIndex) const {
    const TKostKlassen& klassen = ModelContext().KostKlassen();
    // The class name stored at this position must match the active class list, otherwise the sum
    // would silently belong to another class.
    if (AIndex < 0 || AIndex >= FKostKlasse.size() || AIndex >= klassen.Count() ||
        !SameText(FKostKlasse[AIndex], klassen.Strings(AIndex))) {
        throw EMervaloError(QStringLiteral("Error 241: invalid Indexes for Kostklassen"));
    }
    Currency sum;
    for (const TBaseStringList<TFactuur>* list :
         {static_cast<const TBaseStringList<TFactuur>*>(this), &FOverdrachtFacturen}) {
        for (int i = 0; i < list->Count(); ++i) {
            sum += list->Objects(i)->GetBedrag(AIndex);
        }
    }
    return sum;
}

Currency TFacturen::GetBedrag(Currency& AInvoiceBedrag, Currency& ACreditNoteBedrag,
                              Currency& ADVBedrag) const {
    Currency total;
    AInvoiceBedrag = ACreditNoteBedrag = ADVBedrag = Currency();
    for (int i = 0; i < Count(); ++i) {
        const TFactuur* f = Objects(i);
        if (f->OverdrachtFactuur()) {
            continue;
        }
        // An unknown journal counts here but in none of the three parts, so the total can differ
        // from their sum.
        total += f->FactuurBedrag();
        const QString code = f->DagboekCode();
        if (code == QLatin1String("FA")) {
            AInvoiceBedrag += f->FactuurBedrag();
        } else if (code == QLatin1String("KA")) {
            ACreditNoteBedrag += f->FactuurBedrag();
        } else if (code == QLatin1String("DV")) {
            ADVBedrag += f->FactuurBedrag();
        }
    }
    return total;
}

// Stops at the first current-year invoice whose parts don't add up exactly and leaves its ID in
// FErrFactuur, which is empty after a full pass.
bool TFacturen::CheckSumOk() {
    FErrFactuur.clear();
    for (int i = 0; i < Count(); ++i) {
        if (!Objects(i)->SomVerdelingOk()) {
            FErrFactuur = Objects(i)->FactuurID();
            return false;
        }
    }
    return true;
}

// The journal counters, class names and FErrFactuur keep their values.
void TFacturen::Clear() {
    TBaseStringList<TFactuur>::Clear();
    FOverdrachtFacturen.Clear();
}
