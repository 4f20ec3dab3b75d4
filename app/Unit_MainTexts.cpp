/*
 * Turns program state into the Dutch and English texts and the colour choices of the main window.
 * Each function depends only on its arguments and constants, so the results can be checked without
 * widgets.
 */
#include "Unit_MainTexts.h"

#include "Unit_VME.h"

QString VersionText() {
    return QStringLiteral("Version %1 (%2)").arg(cProgramVersion, cProgramReleaseDate);
}

// A null AVME means no association is open and gives the bare program name.
QString MainCaption(const TVME* AVME) {
    if (!AVME) {
        return QStringLiteral("Mervalo");
    }
    return QStringLiteral("Mervalo    -    VME ") + AVME->Naam().toUpper();
}

QString KBOText(const QString& AKBO) {
    if (AKBO.length() <= 2) {
        return QStringLiteral("Geen KBO nr");
    }
    return QStringLiteral("KBO. ") + AKBO;
}

// The definitive closing is tested first, so it wins when a year carries both flags.
// BoekjaarInfoText keeps the same order, so the two texts agree.
TBoekjaarState BoekjaarStateText(const TBoekjaar& ABoekjaar) {
    if (ABoekjaar.DefinitieveAfsluiting()) {
        return {QStringLiteral("(afgesloten)"), cColorAfgesloten};
    }
    if (ABoekjaar.VoorlopigeAfsluiting()) {
        return {QStringLiteral("(voorlopig afgesloten)"), cColorVoorlopigAfgesloten};
    }
    return {QStringLiteral("(actief)"), cColorActief};
}

QString BoekjaarInfoText(const TBoekjaar& ABoekjaar) {
    if (ABoekjaar.DefinitieveAfsluiting()) {
        return QStringLiteral("(Boekjaar definitief afgesloten)");
    }
    if (ABoekjaar.VoorlopigeAfsluiting()) {
        return QStringLiteral("(Boekjaar voorlopig afgesloten)");
    }
    return QString();
}

TReminderTexts ReminderTexts(int AOverdue, int AActive) {
    TReminderTexts texts;
    if (AOverdue > 0) {
        texts.Overdue = QString::number(AOverdue) + QStringLiteral(" verstreken reminder");
        if (AOverdue > 1) {
            texts.Overdue += QLatin1Char('s');
        }
    }
    if (AActive > 0) {
        // The comma belongs to the second text, so the two can be shown side by side: 2 and 1 give
        // "2 verstreken reminders" and ", 1 active reminder". A count of zero or less leaves its
        // text empty.
        if (AOverdue > 0) {
            texts.Active = QStringLiteral(", ");
        }
        texts.Active += QString::number(AActive) + QStringLiteral(" active reminder");
        if (AActive > 1) {
            texts.Active += QLatin1Char('s');
        }
    }
    return texts;
}

QString SaveOptionsText(TSaveOptions AOptions) {
    struct TLabel {
        TSaveOptions Flags;
        const char* Text;
    };
    static const TLabel labels[] = {
        {{soRubrieken}, "Rubrieken"},
        {{soKavels}, "Kavels"},
        {{soEigenaars}, "Eigenaars"},
        {{soLeveranciers}, "Leveranciers"},
        {{soMAR}, "MAR"},
        {{soFacturen}, "Facturen"},
        {{soZichtRekening}, "Zicht"},
        {{soSpaarrekening}, "Spaar"},
        {{soBetalingsOverzicht}, "Balansen"},
        {{soVerkoop, soVerkoopDetails}, "Verkoop"},
        {{soAfrekening}, "Afrekening"},
        {{soOpvraging}, "Opvraging"},
    };
    QString text;
    for (const TLabel& label : labels) {
        // One shared flag is enough, so soVerkoop and soVerkoopDetails together still give a
        // single "Verkoop". Flags without a row in the table add no text.
        if (!(AOptions & label.Flags).IsEmpty()) {
            text += QLatin1String(label.Text) + QStringLiteral("   ");
        }
    }
    return text;
}

// Today is tested first, so a date of today is green even when the year end is still to come. A
// date equal to the year end is not red.
TDateColor ZichtDatumColor(TDate ADate, TDate AToday, TDate AYearEnd) {
    if (CompareDatum(ADate, AToday) == 0) {
        return TDateColor::Green;
    }
    if (CompareDatum(ADate, AYearEnd) < 0) {
        return TDateColor::Red;
    }
    return TDateColor::Normal;
}
