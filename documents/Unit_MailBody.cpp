/*
 * Builds the text of a settlement mail from a template with placeholders and conditional blocks.
 * ReadMailTemplate delivers the lines, MailBodyValues collects the figures and names of one owner,
 * and BuildMailBody puts these in and then keeps or drops each block by the sign of a number.
 * Amounts are written by MailAmountText and read back by ParseLocaleFloat, so both must keep to
 * the same decimal separator and do without thousands separators.
 */
#include "Unit_MailBody.h"

#include "Unit_AppLocale.h"
#include "Unit_Currency.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_Helpers.h"
#include "Unit_IniFile.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"

#include <QFile>
#include <QLocale>

TMailBodyValues MailBodyValues(const TModelContext& AContext, const TEigenaar& AEigenaar,
                               const TLeverancier* AAgent) {
    // Without an active year, an active VME or an agent, the matching field keeps its initial
    // value and the mail is still built.
    TMailBodyValues values;
    if (const TBoekjaar* year = AContext.ActiveBoekjaar()) values.BoekjaarPeriode = year->BoekJaarAsString(0);
    // The mail names the amount the attached document asks, while the record keeps the
    // fractions of a cent.
    values.Balans = AEigenaar.Afrekening().AskedBalans();
    if (const TVME* vme = AContext.ActiveVME()) values.VMERekening = vme->IBANZicht();
    values.EigenaarRekening = AEigenaar.RekeningNummer(1);
    if (AAgent) values.SynNaam = AAgent->Zaakvoerder();
    return values;
}

QString MailAmountText(Currency AAmount) {
    const int64_t units = AAmount.Units();
    // Adding 1 before the negation keeps the lowest int64_t value from overflowing; the 1 is added
    // back once the number is unsigned.
    const uint64_t magnitude = units < 0 ? uint64_t(-(units + 1)) + 1 : uint64_t(units);
    QString text = QString::number(magnitude / Currency::Scale);
    // The fraction is padded to four digits before its trailing zeros go, else 0.05 would read as
    // 0.5. With a scale of 10000, 125000 units give "12" and "5000", so 12,5 where the separator
    // is a comma; a whole amount gets no separator.
    QString fraction = QStringLiteral("%1").arg(magnitude % Currency::Scale, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty()) text += AppLocale().DecimalSeparator + fraction;
    return units < 0 ? QLatin1Char('-') + text : text;
}

namespace {

bool StartsWithCI(const QString& ALine, const QString& APrefix) {
    return ALine.startsWith(APrefix, Qt::CaseInsensitive);
}

// A number as the locale writes it: its decimal separator, an optional sign and
// exponent; no thousands separators.
bool ParseLocaleFloat(const QString& AText, double& AValue) {
    const QChar decimal = AppLocale().DecimalSeparator;
    QString text = AText;
    if (decimal != QLatin1Char('.')) {
        // Where the separator is not a point, a point is refused: once the comma is replaced,
        // "1.234" could no longer be told from "1,234".
        if (text.contains(QLatin1Char('.'))) return false;
        text.replace(decimal, QLatin1Char('.'));
    }
    bool ok = false;
    AValue = QLocale::c().toDouble(text, &ok);
    return ok;
}

} // namespace

bool EvalIfDirective(const QString& ALine) {
    static const struct {
        QString Keyword;
        int Sign;
    } kinds[] = {
        {QStringLiteral("{$IFPOS"), 1}, {QStringLiteral("{$IFNEG"), -1}, {QStringLiteral("{$IFZERO"), 0}};
    for (const auto& kind : kinds) {
        if (!StartsWithCI(ALine, kind.Keyword)) continue;
        const QString rest = ALine.mid(kind.Keyword.size());
        const int close = rest.indexOf(QLatin1Char('}'));
        // A directive without a closing brace or with an unreadable number counts as false, as
        // does an unknown keyword, so BuildMailBody drops its block. "{$IFPOS 12,5}" yields 12.5
        // with a comma as separator and is true.
        if (close < 0) return false;
        double value = 0;
        if (!ParseLocaleFloat(rest.left(close).trimmed(), value)) return false;
        return kind.Sign > 0 ? value > 0 : kind.Sign < 0 ? value < 0 : value == 0;
    }
    return false;
}

QString BuildMailBody(const QStringList& ALines, const TMailBodyValues& AValues) {
    const QString name = AValues.SynNaam;
    const int blank = name.indexOf(QLatin1Char(' '));
    // The first part keeps its blank: "Abc Def Ghi" splits into "Abc " and "Def Ghi". A name
    // without a blank, or starting with one, goes whole into both parts.
    const QString name1 = blank > 0 ? name.left(blank + 1) : name;
    const QString name2 = blank > 0 ? name.mid(blank + 1) : name;
    const std::pair<QString, QString> placeholders[] = {
        {QStringLiteral("<Boekjaar_Periode>"), AValues.BoekjaarPeriode},
        {QStringLiteral("<Bedrag_Saldo>"), MailAmountText(AValues.Balans)},
        {QStringLiteral("<Bedrag_AbsSaldo>"),
         MailAmountText(AValues.Balans.Units() < 0 ? -AValues.Balans : AValues.Balans)},
        {QStringLiteral("<VME_Rekening>"), FormatIBAN(AValues.VMERekening)},
        {QStringLiteral("<Eigenaar_Rekening>"), FormatIBAN(AValues.EigenaarRekening)},
        {QStringLiteral("<Syn_Naam>"), name},
        {QStringLiteral("<Syn_Naam_1>"), name1},
        {QStringLiteral("<Syn_Naam_2>"), name2},
    };
    QString text = ALines.join(QLatin1Char('\n'));
    // The values go in before the directives are evaluated, so "{$IFPOS <Bedrag_Saldo>}" already
    // holds its number when EvalIfDirective reads it.
    for (const auto& [placeholder, value] : placeholders)
        text.replace(placeholder, value, Qt::CaseInsensitive);

    QStringList lines = text.split(QLatin1Char('\n'));
    int endif = -1; // the nearest "{$ENDIF" line below, not yet used by a block
    // Going from the bottom up, a removal shifts only lines already handled, and the nearest end
    // line is known when its opening line is reached.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        const QString& line = lines[i];
        if (StartsWithCI(line, QStringLiteral("{$ENDIF"))) {
            endif = i;
        } else if (StartsWithCI(line, QStringLiteral("{$IF"))) {
            if (endif < 0) {
                // An opening line with no end line left below it goes alone; the text after it
                // stays.
                lines.removeAt(i);
            } else if (EvalIfDirective(line)) {
                // The end line goes first, since removing line i would shift it up by one.
                lines.removeAt(endif);
                lines.removeAt(i);
            } else {
                lines.remove(i, endif - i + 1);
            }
            endif = -1;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList ReadMailTemplate(const QString& AFileName) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) throw EMervaloError(FileReadFailure(AFileName, file.errorString()));
    QString text = DecodeIniText(file.readAll());
    // Dropping the carriage returns lets "a\r\nb\r\n" split into "a", "b" and an empty last piece.
    // Only that one piece is removed, so blank lines before it stay, and an empty file gives an
    // empty list.
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it does not start another.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}
