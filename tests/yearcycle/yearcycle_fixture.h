/*
 * Gives the year tests a context whose immediate workbook writes end up as short texts in a list,
 * so that a test can check which were asked for, or let one fail.
 */
#pragma once
// The store's table fixture with a recording store of the writes made at once, which a
// test can make fail at a named write.
#include "test_maindata_fixture.h"

#include "Unit_ModelContext.h"

struct TRecordingWrites : TWorkbookWrites {
    QStringList Calls;
    QString FailOn;
    // The call is noted before the throw, so a failed write is in the list too. FailOn must equal
    // the whole text, such as "close 2".
    void Record(const QString& ACall) {
        Calls.append(ACall);
        if (ACall == FailOn) {
            throw EMervaloError(QStringLiteral("write failed: ") + ACall);
        }
    }
    void UpdateDBBoekjaar(TVME*, TBoekjaar& ABoekjaar, int AKind) override {
        Record(QStringLiteral("update %1 %2").arg(ABoekjaar.BoekjaarID()).arg(AKind));
    }
    void DBBoekjaarAdd(TVME&, TBoekjaar& ABoekjaar) override {
        Record(QStringLiteral("add %1").arg(ABoekjaar.BoekjaarID()));
    }
    void MoveBoekjaarSlot(int AFrom, int ATo) override {
        Record(QStringLiteral("move %1 %2").arg(AFrom).arg(ATo));
    }
    void CloseBoekjaarSlot(int ASlot) override { Record(QStringLiteral("close %1").arg(ASlot)); }
    void UpdateLeveranciersBoekingenDB(const QString&, const QString&) override {}
    void WriteLaatstBijgewerkt(TTypeRekening ARekening, TDate) override {
        Record(QStringLiteral("laatst %1").arg(int(ARekening)));
    }
};

class YearCycleFixture : public TablesFixture {
protected:
    TRecordingWrites Writes;
    // The base set-up runs first; the recording store is then put on its context.
    void SetUp() override {
        TablesFixture::SetUp();
        Context.SetWorkbookWrites(&Writes);
    }
};
