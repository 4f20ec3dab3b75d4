#include "Unit_Variant.h"

#include "Unit_AppLocale.h"
#include "Unit_Errors.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The user reads this: "<value>" is geen <what>. The store puts the cell's place before it.
[[noreturn]] void ConversionFails(const QString& AText, const char* ATarget) {
    // Both texts go into one arg call, so a "%2" inside the user's own text is left as it stands.
    throw EConvertError(QStringLiteral("\"%1\" is geen %2").arg(AText, QString::fromUtf8(ATarget)));
}

QString GeneralNumberText(double AValue) {
    // Catches negative zero too, which would otherwise be shown as "-0".
    if (AValue == 0) return QStringLiteral("0");
    // Fifteen significant digits, as a spreadsheet shows a General number.
    QString Result = QString::number(AValue, 'g', 15);
    return Result;
}

bool ParseNumberText(const QString& AText, double& AResult) {
    const QString Trimmed = AText.trimmed();
    if (Trimmed.isEmpty()) return false;
    QString Plain = Trimmed;
    const QChar Sep = AppLocale().DecimalSeparator;
    if (Sep != QLatin1Char('.')) {
        if (Plain.contains(QLatin1Char('.'))) return false;
        Plain.replace(Sep, QLatin1Char('.'));
    }
    bool Ok = false;
    AResult = Plain.toDouble(&Ok);
    return Ok && std::isfinite(AResult);
}

bool ParseDateText(const QString& AText, TDateTime& AResult) {
    const QStringList Parts = AText.trimmed().split(AppLocale().DateSeparator);
    if (Parts.size() != 3) return false;
    int Numbers[3];
    for (int I = 0; I < 3; ++I) {
        bool Ok = false;
        Numbers[I] = Parts[I].trimmed().toInt(&Ok);
        if (!Ok) return false;
    }
    int Y = 0, M = 0, D = 0;
    switch (AppLocale().DateOrder()) {
    case TAppLocale::TDateOrder::DMY:
        D = Numbers[0];
        M = Numbers[1];
        Y = Numbers[2];
        break;
    case TAppLocale::TDateOrder::MDY:
        M = Numbers[0];
        D = Numbers[1];
        Y = Numbers[2];
        break;
    case TAppLocale::TDateOrder::YMD:
        Y = Numbers[0];
        M = Numbers[1];
        D = Numbers[2];
        break;
    }
    // A short year falls in this century: with day-month-year order the parts 5, 3 and 24 give 5
    // March 2024, and 99 gives 2099.
    if (Y < 100) Y += 2000;
    return TryEncodeDate(Y, M, D, AResult);
}

QString DateText(TDateTime AValue) {
    const TYearMonthDay Ymd = DecodeDate(AValue);
    QString Format = AppLocale().ShortDateFormat;
    const QDate Day(Ymd.Year, Ymd.Month, Ymd.Day);
    // The locale's format uses "m" for the month, as Qt uses "M".
    Format.replace(QLatin1Char('m'), QLatin1Char('M'));
    return Day.toString(Format);
}

} // namespace

Variant Variant::FromDate(TDateTime AValue) {
    Variant Result;
    Result.FKind = vkDate;
    Result.FNum = AValue;
    return Result;
}

Variant Variant::FromError(const QString& AText) {
    Variant Result;
    Result.FKind = vkError;
    Result.FStr = AText;
    return Result;
}

bool Variant::IsNumeric() const {
    return FKind == vkBool || FKind == vkInteger || FKind == vkDouble || FKind == vkCurrency ||
           FKind == vkDate;
}

QString Variant::ToString() const {
    switch (FKind) {
    case vkEmpty:
        return QString();
    case vkBool:
        return FInt ? QStringLiteral("True") : QStringLiteral("False");
    case vkInteger:
        return QString::number(FInt);
    case vkDouble:
        return GeneralNumberText(FNum);
    case vkCurrency: {
        QString Text = Currency::FromUnits(FInt).ToPlainString(4);
        // Strips trailing zeros and then a bare point: "12.5000" becomes "12.5" and "100.0000"
        // becomes "100". Without the test for a point the loop would go on and eat the zeros of
        // 100.
        while (Text.contains(QLatin1Char('.')) &&
               (Text.endsWith(QLatin1Char('0')) || Text.endsWith(QLatin1Char('.'))))
            Text.chop(1);
        return Text;
    }
    case vkDate:
        return DateText(FNum);
    case vkString:
    case vkError:
        return FStr;
    }
    return QString();
}

double Variant::ToDouble() const {
    switch (FKind) {
    case vkEmpty:
        return 0;
    case vkBool:
    case vkInteger:
        return double(FInt);
    case vkCurrency:
        return Currency::FromUnits(FInt).ToDouble();
    case vkDouble:
    case vkDate:
        return FNum;
    case vkString: {
        double Result = 0;
        if (!ParseNumberText(FStr, Result)) ConversionFails(FStr, "getal");
        return Result;
    }
    case vkError:
        ConversionFails(FStr, "getal");
    }
    return 0;
}

int64_t Variant::ToInt64() const {
    // Returned directly, because a detour through double would lose digits above 2^53.
    if (FKind == vkInteger || FKind == vkBool) return FInt;
    if (FKind == vkEmpty) return 0;
    const double Value = ToDouble();
    // Fractions are refused, not rounded: 2.5 fails. The limit lies just under 2^53, where a
    // double still holds each whole number exactly, and it also stops infinity before the cast.
    if (Value != std::floor(Value) || std::fabs(Value) > 9.0e15) ConversionFails(ToString(), "geheel getal");
    return int64_t(Value);
}

int Variant::ToInteger() const {
    // Checked before narrowing: 3000000000 passes ToInt64 but does not fit an int.
    const int64_t Value = ToInt64();
    if (Value < std::numeric_limits<int>::min() || Value > std::numeric_limits<int>::max())
        ConversionFails(ToString(), "geheel getal");
    return int(Value);
}

// Amounts, integers and text are converted without passing through double; only the remaining
// kinds are rounded from one.
Currency Variant::ToCurrency() const {
    switch (FKind) {
    case vkEmpty:
        return Currency();
    case vkCurrency:
        return Currency::FromUnits(FInt);
    case vkBool:
    case vkInteger:
        return Currency::FromInt(FInt);
    case vkString: {
        Currency Result;
        if (!TryParseCurrency(FStr.trimmed(), AppLocale().DecimalSeparator, Result))
            ConversionFails(FStr, "bedrag");
        return Result;
    }
    default: {
        const double Value = ToDouble();
        if (std::fabs(Value) > 9.0e14) ConversionFails(ToString(), "bedrag");
        return RoundToCurrency(Value);
    }
    }
}

TDateTime Variant::ToDate() const {
    if (FKind == vkString) {
        TDateTime Result = 0;
        if (!ParseDateText(FStr, Result)) ConversionFails(FStr, "datum");
        return Result;
    }
    if (FKind == vkError) ConversionFails(FStr, "datum");
    return ToDouble();
}

bool Variant::ToBool() const {
    switch (FKind) {
    case vkEmpty:
        return false;
    case vkString: {
        const QString Text = FStr.trimmed();
        if (Text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            Text.compare(QLatin1String("waar"), Qt::CaseInsensitive) == 0)
            return true;
        if (Text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            Text.compare(QLatin1String("onwaar"), Qt::CaseInsensitive) == 0)
            return false;
        double Number = 0;
        // Reached when the text is none of the four words: "0" is false, "2" is true, and blank
        // text raises the error.
        if (ParseNumberText(Text, Number)) return Number != 0;
        ConversionFails(FStr, "waar of onwaar");
    }
    case vkError:
        ConversionFails(FStr, "waar of onwaar");
    default:
        return ToDouble() != 0;
    }
}

bool Variant::operator==(const Variant& AOther) const {
    // Nothing is converted for the comparison, so integer 1 and double 1 are unequal.
    if (FKind != AOther.FKind) return false;
    switch (FKind) {
    case vkEmpty:
        return true;
    case vkBool:
    case vkInteger:
    case vkCurrency:
        return FInt == AOther.FInt;
    case vkDouble:
    case vkDate:
        return FNum == AOther.FNum;
    case vkString:
    case vkError:
        return FStr == AOther.FStr;
    }
    return false;
}

VariantArray::VariantArray(const VariantArray& AOther)
    : FRows(AOther.FRows), FColumns(AOther.FColumns), FSlots(AOther.FSlots), FCount(AOther.FCount),
      FChunkShift(AOther.FChunkShift) {
    const size_t Chunk = size_t(1) << FChunkShift;
    FChunks.reserve(AOther.FChunks.size());
    for (size_t I = 0; I < AOther.FChunks.size(); ++I) {
        FChunks.push_back(std::make_unique<Variant[]>(Chunk));
        // The last chunk may be partly filled: with chunks of 1024 and FCount 2500 the copies are
        // 1024, 1024 and 452. No chunk may start beyond FCount, or the unsigned subtraction would
        // wrap.
        std::copy_n(AOther.FChunks[I].get(), std::min(Chunk, size_t(FCount) - I * Chunk),
                    FChunks.back().get());
    }
}

VariantArray& VariantArray::operator=(const VariantArray& AOther) {
    // The full copy is made first and then moved in, so a failed allocation leaves this array
    // unchanged. It needs the move assignment; without that the line would call itself.
    if (this != &AOther) *this = VariantArray(AOther);
    return *this;
}
