#pragma once
// The store's fixture with the spreadsheet engine: one application, a program context
// with an association and the workbook slots, small workbooks made on the spot, and the
// debug output of the code under test collected.
#include "Processes.h"
#include "Unit_ExcelConnection.h"
#include "Unit_ProgramContext.h"
#include "Unit_VME.h"
#include "Unit_WorkBooks.h"
#include "store_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QtGlobal>

inline QStringList& CapturedDebug() {
    static QStringList lines;
    return lines;
}

// Records what a table writer does beside its workbook.
struct RecordingHooks : TTableDBHooks {
    int Steps = 0;
    std::vector<Workbook> Marked;
    void ProgressStep() override { ++Steps; }
    void AddToWorkBookList(const Workbook& AWorkbook) override { Marked.push_back(AWorkbook); }
};

class WorkbookFixture : public StoreFixture {
protected:
    WorkbookFixture() : Slots(Excel, *Config, Context) {
        Slots.SetTempDir(TempDir());
        Context.SetWorkbookWrites(&Slots);
        CapturedDebug().clear();
        FPreviousHandler =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& AText) {
                CapturedDebug().append(AText);
            });
        QDir().mkpath(DBFolder());
    }
    ~WorkbookFixture() override {
        qInstallMessageHandler(FPreviousHandler);
        Excel.Workbooks().CloseAll();
    }

    // A workbook file with one sheet ASheet whose A1 holds AValue.
    void MakeWorkbook(const QString& APath, const QString& AValue, const QString& ASheet = "Blad1") {
        QDir().mkpath(QFileInfo(APath).absolutePath());
        Workbook book = Excel.Workbooks().Add();
        book.Worksheets(1).SetName(ASheet);
        book.Worksheets(1).Cells(1, 1).SetValue(Variant(AValue));
        book.SaveCopyAs(APath);
        book.Close();
    }
    // A table workbook at APath, a copy of the built template ATemplate.
    void MakeTableWorkbook(const QString& APath, const QString& ATemplate) {
        QDir().mkpath(QFileInfo(APath).absolutePath());
        QFile::remove(APath);
        ASSERT_TRUE(QFile::copy(BuiltTemplate(ATemplate), APath));
    }
    // The text of A1 of the first sheet, read from the file by a second application.
    QString StoredA1(const QString& APath) {
        ExcelApplication reader;
        Workbook book = reader.Workbooks().Open(APath, Config->DataWorkbookPassword(), true);
        const QString text = book.Worksheets(1).Cells(1, 1).Value().ToString();
        book.Close();
        return text;
    }
    // The tables of a saved workbook as openpyxl reads them after msoffcrypto decrypted
    // the file (tests/store/data/read_tables.py); empty when the peer failed.
    QJsonObject ReadTablesWithPeer(const QString& APath) {
        const TProcessResult peer =
            RunPythonFile(QStringLiteral("openpyxl after msoffcrypto (read_tables.py)"),
                          QStringLiteral("tests/store/data/read_tables.py"),
                          {APath, Config->DataWorkbookPassword()}, {.TimeoutMs = 60000});
        EXPECT_TRUE(PeerSucceeded(peer));
        return QJsonDocument::fromJson(peer.Out).object().value("tables").toObject();
    }
    // An association with one fiscal year, active.
    TVME& ActiveAssociation(const QString& AName = "VME Zonneweg") {
        auto vme = std::make_unique<TVME>(1);
        vme->SetNaam(AName);
        TVME* added = Context.VMEList().Add(std::move(vme));
        auto year = std::make_unique<TBoekjaar>();
        year->SetBoekjaarID(1);
        year->SetPeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
        added->SetActiveBoekjaar(added->AddBoekjaar(std::move(year)));
        Context.SetActiveVME(added);
        return *added;
    }

    ExcelApplication Excel;
    TProgramContext Context;
    TWorkBookSlots Slots;

private:
    QtMessageHandler FPreviousHandler = nullptr;
};
