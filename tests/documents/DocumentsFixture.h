#pragma once
// A generated association with its year's registers and costs worked out, the built
// templates, a year folder in a temporary directory, recorded hooks and one Word
// instance (one LibreOffice) for the whole test program.
#include "SharedOffice.h"
#include "Unit_DocumentToolkit.h"
#include "Unit_Facturen.h"
#include "Unit_RekeningList.h"
#include "Unit_WordJson.h"
#include "test_maindata_fixture.h"

#include <QJsonArray>
#include <QMap>
#include <QTemporaryDir>
#include <cstdio>

struct TFakeSources : TDocumentSources {
    QString Folder;
    std::unique_ptr<TRekeningList> Next;
    QStringList Updated;
    int UpdateAnswer = 1;
    QStringList Missing;             // templates taken away, as a user's installation may lose them
    QMap<QString, QString> Replaced; // templates swapped for another file, a damaged one
    QString TemplateFile(const QString& AName) const override {
        if (Replaced.contains(AName)) return Replaced.value(AName);
        if (Missing.contains(AName)) return Folder + QStringLiteral("/Templates/") + AName;
        return qEnvironmentVariable("MERVALO_BIN_DIR") + QStringLiteral("/Templates/") + AName;
    }
    QString YearFolder() const override { return Folder; }
    TAgent Agent() const override {
        return {QStringLiteral("Syndicus Kantoor Lambrechts"),
                QStringLiteral("Els Lambrechts"),
                QStringLiteral("Kouter 12"),
                QStringLiteral("9000 Gent"),
                QStringLiteral("09 123 45 67"),
                QStringLiteral("info@lambrechts.example")};
    }
    std::unique_ptr<TRekeningList> NextYearSavings() override { return std::move(Next); }
    int UpdateAfrekening(const TEigenaar& AEigenaar) override {
        Updated << AEigenaar.ID();
        return UpdateAnswer;
    }
};

struct TRecordedHooks : TDocumentHooks {
    int Steps = 0;
    QStringList Status, Info;
    void ProgressStep() override { ++Steps; }
    void ShowStatus(int, const QString& AText) override { Status << AText; }
    void GaugeInfo(const QString& AText) override { Info << AText; }
};

inline WordApplication& SharedWord() {
    return SharedOffice();
}

class DocumentsFixture : public TablesFixture {
protected:
    QTemporaryDir Dir;
    TFakeSources Sources;
    TRecordedHooks Recorded;
    TDocumentRun Run{Context, Sources, Recorded, SharedWord()};

    void Generate(const TYearSize& ASize) {
        Context.Dagboeken().Clear();
        GenerateYear(Context, MainData(), ASize);
        VME->SetIBANZicht(QStringLiteral("BE68539007547034"));
        VME->SetStraat(QStringLiteral("Zonnelaan"));
        VME->SetNr(QStringLiteral("5"));
        VME->SetPostCode(QStringLiteral("9000"));
        VME->SetWoonplaats(QStringLiteral("Gent"));
        VME->SetKBO(QStringLiteral("0123.456.789"));
        Sources.Folder = Dir.path();
        // MERVALO_KEEP_DOCUMENTS keeps the produced files to look at.
        if (qEnvironmentVariableIsSet("MERVALO_KEEP_DOCUMENTS")) {
            Dir.setAutoRemove(false);
            std::printf("documents in %s\n", qPrintable(Dir.path()));
        }
        // The generated sales name a seller who is no owner of this year; the settlement
        // of a sale is another document.
        for (int I = 0; I < Context.Kavels().Count(); ++I)
            Context.Kavels().KavelIndex(I)->VerkoopList().clear();
        Context.KostKlassen().CalculateQuotiteiten();
        Context.Kavels().CalculateKavelKosten();
        Context.Eigenaars().CreateInvoiceList();
    }

    static QJsonObject Dump(const QString& AFile) { return DocumentToJson(Document::Open(AFile)); }
    // (A table, row or cell that is not there reads as empty: a row of merged cells has fewer.)
    static QJsonArray Rows(const QJsonObject& ADump, int ATable) {
        return ADump[QStringLiteral("tables")]
            .toArray()
            .at(ATable - 1)
            .toObject()[QStringLiteral("rows")]
            .toArray();
    }
    static QString CellText(const QJsonArray& ARows, int ARow, int ACell) {
        return ARows.at(ARow - 1).toArray().at(ACell - 1).toObject()[QStringLiteral("text")].toString();
    }
    static bool Office() { return WordApplication::OfficeAvailable(); }
};
