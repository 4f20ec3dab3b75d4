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
#include <algorithm>
#include <vector>

// The association's own account the statement fixtures are read for.
inline const QString cFixtureAccount = QStringLiteral("BE68 5390 0754 7034");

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
// and valid lines of 2026, line AFirst to ALast appended to AOut.
inline void AppendFortisLines(QByteArray& AOut, int AFirst, int ALast) {
    if (AFirst == 1) {
        AOut += "Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;Boekingsdatum;Valutadatum;"
                "Bedrag;Munteenheid;Omschrijving;Detail van de omzet\r\n";
    }
    for (int i = AFirst; i <= ALast; ++i) {
        const int day = i % 28 + 1;
        const int month = i % 12 + 1;
        AOut += "BE68 5390 0754 7034;VME Residentie;BE12-3456-7890-1234;2026-" + QByteArray::number(i) + ";" +
                QByteArray::number(day) + "/" + QByteArray::number(month) + "/2026;" +
                QByteArray::number(day) + "/" + QByteArray::number(month) + "/2026;-" +
                QByteArray::number(i % 1000) +
                ",25;EUR;Overschrijving;"
                "Bijdrage werkingsfonds appartement " +
                QByteArray::number(i) + "\r\n";
    }
}

inline QByteArray FortisCsv(int ALines) {
    QByteArray out;
    out.reserve(qsizetype(ALines) * 160 + 200);
    AppendFortisLines(out, 1, ALines);
    return out;
}

// The same statement written to ADir/AName in pieces, so that a large one never
// sits in memory beside what reads it. Returns the full path.
inline QString WriteFortisCsv(const QTemporaryDir& ADir, const QString& AName, int ALines) {
    const QString path = QDir(ADir.path()).filePath(AName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        QByteArray piece;
        for (int first = 1; first == 1 || first <= ALines; first += 10000) {
            piece.clear();
            AppendFortisLines(piece, first, std::min(ALines, first + 9999));
            file.write(piece);
        }
    }
    return path;
}
