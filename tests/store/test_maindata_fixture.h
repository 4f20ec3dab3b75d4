#pragma once
// A program context with one association and its active year 2025, the usual journals,
// and the year's workbooks made from the template sources, for the table readers and
// writers. Workbooks are round-tripped through their saved bytes, as a file would be.
#include "GTestQt.h"
#include "GeneratedYear.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Excel.h"
#include "Unit_ExcelJson.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramContext.h"
#include "Unit_TableDB.h"
#include "Unit_VME.h"

#include <QFile>
#include <QJsonDocument>

#include <vector>

struct TRecordingHooks : TTableDBHooks {
    int Steps = 0;
    int Marked = 0;
    int Closed = 0;
    void ProgressStep() override { ++Steps; }
    void AddToWorkBookList(const Workbook&) override { ++Marked; }
    void CloseProgress() override { ++Closed; }
};

class TablesFixture : public ::testing::Test {
protected:
    TProgramContext Context;
    TVME* VME = nullptr;
    TBoekjaar* Year = nullptr;
    ExcelApplication Excel;
    TScriptedMessageService Messages;
    TRecordingHooks Hooks;

    void SetUp() override {
        Year = AddActiveAssociation(Context, QStringLiteral("VME Residentie Test"));
        VME = Context.ActiveVME();
        // The accounts are read with the year: an association has its account numbers.
        VME->SetIBANZicht(QStringLiteral("BE68 5390 0754 7034"));
        VME->SetIBANSpaar(QStringLiteral("BE71 0961 2345 6769"));
        for (auto [id, code] :
             {std::pair{4, "DVO"}, {4, "DV"}, {3, "ZICHT"}, {3, "SPAAR"}, {2, "FA"}, {2, "KA"}, {1, "FV"}}) {
            auto d = std::make_unique<TDagboek>();
            d->SetID(uint8_t(id));
            d->SetDagboek(QString::fromLatin1(code));
            Context.Dagboeken().AddObject(QString::fromLatin1(code), std::move(d));
        }
    }

    // A workbook built from a template source of templates/.
    Workbook Template(const QString& AName) {
        QFile file(qEnvironmentVariable("MERVALO_SOURCE_DIR") + QStringLiteral("/templates/") + AName +
                   QStringLiteral(".json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return WorkbookFromJson(Excel, QJsonDocument::fromJson(file.readAll()).object());
    }
    Workbook MainData() { return Template(QStringLiteral("DB_VME_MainData_Template")); }
    Workbook BetalingsOverzicht() { return Template(QStringLiteral("DB_BetalingsOverzicht_TEMPLATE")); }

    // The workbook as saved and opened again (read-only, with its computed values).
    Workbook Reopen(const Workbook& AWorkBook) {
        return Excel.Workbooks().OpenFromBytes(AWorkBook.SaveToBytes(false), AWorkBook.Name());
    }

    QStringList MessageTexts() const {
        QStringList texts;
        for (const TMessageRequest& r : Messages.Requests()) {
            texts.append(r.Text);
        }
        return texts;
    }

    static QString Text(const Worksheet& ASheet, int ARow, int AColumn) {
        return ASheet.Cells(ARow, AColumn).Value().ToString();
    }
    static QStringList Headers(const ListObject& ATable) {
        QStringList names;
        for (int i = 1; i <= ATable.ListColumns().Count(); ++i) {
            names.append(ATable.ListColumns().Item(i).Name());
        }
        return names;
    }
    static int BodyRows(const ListObject& ATable) {
        return ATable.HasDataBody() ? ATable.DataBodyRange().RowCount() : 0;
    }

    TEigenaar* AddOwner(const QString& AID, const QString& ATitel = QString()) {
        auto owner = std::make_unique<TEigenaar>(AID);
        owner->SetTitel(ATitel.isEmpty() ? QStringLiteral("Owner ") + AID : ATitel);
        TEigenaars& e = Context.Eigenaars();
        return e.Eigenaar(e.AddEigenaar(std::move(owner)));
    }

    // The cost classes "Algemeen", AVariable..., "Privé", and the lots' class names.
    void SetClasses(const QStringList& AVariable, uint32_t AQuotiteitAlgemeen = 0) {
        TKostKlassen& k = Context.KostKlassen();
        k.Clear();
        k.AddKostKlasse(std::make_unique<TKostKlasse>(cKostKlasseAlgemeen, AQuotiteitAlgemeen, true));
        k.AddKostKlasse(std::make_unique<TKostKlasse>(cKostKlassePrive, 0, true));
        for (const QString& name : AVariable) {
            k.AddKostKlasse(std::make_unique<TKostKlasse>(name, 0, false));
        }
        Context.Kavels().VarKostKlasse() = AVariable;
    }

    TKavel* AddLot(const QString& AID, const QString& AOwner, std::vector<uint32_t> AKeys) {
        auto lot = std::make_unique<TKavel>(AID);
        lot->SetEigenaarID(AOwner);
        lot->KostSleutels() = std::move(AKeys);
        return Context.Kavels().KavelIndex(Context.Kavels().AddObject(AID, std::move(lot)));
    }
};
