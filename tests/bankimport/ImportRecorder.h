#pragma once
// Callbacks for the import library that record every call. The library's
// callbacks carry no context, so the record is one shared object per test program.

#include "Unit_DateTime.h"
#include "Unit_PlugInAPI.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

struct TFoundLine {
    double ValutaDatum;
    QString Referentie;
    QString Beschrijving;
    int64_t Bedrag;
    QString Munt;
    double BoekDatum;
    QString RekeningTegenpartij;
    QString NaamTegenpartij;
    QString Mededeling;
    int64_t TarvoDocNumber;
};

struct TProgressCall {
    int32_t Value;
    QString Text;
    int Kind;
};

struct TImportRecorder {
    static inline std::vector<TFoundLine> Found;
    static inline std::vector<TProgressCall> Progress;
    static inline int DateCalls = 0;
    static inline int FiscalYear = 2026;

    static void Reset() {
        Found.clear();
        Progress.clear();
        DateCalls = 0;
        FiscalYear = 2026;
    }

    // The log lines, in order.
    static QStringList Log() {
        QStringList lines;
        for (const TProgressCall& call : Progress) {
            if (call.Kind == pkMessage) {
                lines << call.Text;
            }
        }
        return lines;
    }

    static QString Str(const char16_t* AText) {
        return AText ? QString::fromUtf16(AText) : QStringLiteral("<null>");
    }

    static uint8_t DateInBoekjaar(double ADate) {
        ++DateCalls;
        // Any non-zero byte is true: 2 rather than 1 proves the library reads it so.
        return DecodeDate(ADate).Year == FiscalYear ? 2 : 0;
    }
    static void OnProgress(int32_t AValue, const char16_t* AText, TProgressKind AKind) {
        Progress.push_back({AValue, Str(AText), static_cast<int>(AKind)});
    }
    static void OnFound(double AValutaDatum, const char16_t* AReferentie, const char16_t* ABeschrijving,
                        int64_t ABedrag, const char16_t* AMunt, double ABoekDatum,
                        const char16_t* ARekeningTegenpartij, const char16_t* ANaamTegenpartij,
                        const char16_t* AMededeling, int64_t ATarvoDocNumber) {
        Found.push_back({AValutaDatum, Str(AReferentie), Str(ABeschrijving), ABedrag, Str(AMunt), ABoekDatum,
                         Str(ARekeningTegenpartij), Str(ANaamTegenpartij), Str(AMededeling),
                         ATarvoDocNumber});
    }
};

// Writes ABytes to ADir/AName and returns the full path.
inline QString WriteFixture(const QTemporaryDir& ADir, const QString& AName, const QByteArray& ABytes) {
    const QString path = QDir(ADir.path()).filePath(AName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(ABytes);
    }
    return path;
}

// A Fortis statement in Windows-1252 with ";" and decimal commas: a header line
// and ALines valid lines of 2026.
inline QByteArray FortisCsv(int ALines) {
    QByteArray out =
        "Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;"
        "Bedrag;Munteenheid;Omschrijving;Detail van de omzet\r\n";
    out.reserve(out.size() + ALines * 130);
    for (int i = 1; i <= ALines; ++i) {
        const int day = i % 28 + 1;
        const int month = i % 12 + 1;
        out += "BE68 5390 0754 7034;VME Residentie;BE12-3456-7890-1234;2026-" + QByteArray::number(i) + ";" +
               QByteArray::number(day) + "/" + QByteArray::number(month) + "/2026;" +
               QByteArray::number(day) + "/" + QByteArray::number(month) + "/2026;-" +
               QByteArray::number(i % 1000) +
               ",25;EUR;Overschrijving;"
               "Bijdrage werkingsfonds appartement " +
               QByteArray::number(i) + "\r\n";
    }
    return out;
}
