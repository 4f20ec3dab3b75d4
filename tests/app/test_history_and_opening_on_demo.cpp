#include "Form_OpeningNieuwBoekjaar.h"
#include "Form_VerkoopHistoriek.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_RekeningList.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
// The row of the sales history that shows sale ALotNr.
int RowOfSale(const TFormVerkoopHistoriek& AHistory, int ALotNr) {
    for (int r = 1; r < AHistory.StringGrid->RowCount(); ++r) {
        if (AHistory.StringGrid->Cells(1, r).toInt() == ALotNr) {
            return r;
        }
    }
    return -1;
}
} // namespace

// Moving through the sales with the mouse must never carry one sale's note or lines
// into another.
TEST_F(ProgramOnDemo, ClickingThroughTheSalesHistoryAndSavingLeavesEverySaleAsItWas) {
    MakeDemo();
    const QStringList salesBefore = TableRowsWithPeer(MainData, QStringLiteral("tbl_VerkoopHistoriek"));
    const QStringList detailsBefore = TableRowsWithPeer(MainData, QStringLiteral("tbl_VerkoopDetails"));
    ASSERT_FALSE(salesBefore.isEmpty());
    {
        std::unique_ptr<TFormMain> form = Start();
        TFormVerkoopHistoriek* history = Open<TFormVerkoopHistoriek>(*form, "HistoriekVerkoop1Click");
        ASSERT_NE(history, nullptr);
        for (const int lotNr : {3, 2, 1}) {
            const int row = RowOfSale(*history, lotNr);
            ASSERT_GT(row, 0) << lotNr;
            TStringGrid* grid = history->StringGrid;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->viewport()->mapFrom(grid, grid->CellRect(2, row).center()));
            Settle();
            ASSERT_EQ(history->StringGrid->Row(), row);
            EXPECT_EQ(history->SelectedLotNr(), lotNr);
            EXPECT_EQ(history->MemoInfo->toPlainText().toStdString(),
                      QStringLiteral("verkoop %1").arg(lotNr).toStdString());
            EXPECT_EQ(history->lblKavels->text().toStdString(),
                      QStringLiteral("Kavels in Lot Nr. %1").arg(lotNr).toStdString());
        }
        form->MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        EXPECT_TRUE(DockedSettled(*form));
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
    }
    EXPECT_EQ(TableRowsWithPeer(MainData, QStringLiteral("tbl_VerkoopHistoriek")).join('\n').toStdString(),
              salesBefore.join('\n').toStdString());
    EXPECT_EQ(TableRowsWithPeer(MainData, QStringLiteral("tbl_VerkoopDetails")).join('\n').toStdString(),
              detailsBefore.join('\n').toStdString());
}

// Confirming the opening form as shown changes nothing, also where a stored amount has more
// decimals than the form shows.
TEST_F(ProgramOnDemo, ConfirmingTheUntouchedOpeningFormChangesNoLineAndNoFlag) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    ASSERT_EQ(form->ActiveVME()->AantalBoekjaren(), 1);
    ASSERT_GT(form->Eigenaars().Count(), 0);
    TEigenaar& first = *form->Eigenaars().Eigenaar(0);
    if (!first.OverdrachtVorigBoekjaar()) {
        first.SetOverdrachtVorigBoekjaar(std::make_unique<TBetalingsInfo>());
    }
    first.OverdrachtVorigBoekjaar()->SetBedrag(Currency::FromUnits(-12345));
    form->ZichtRekening().OverdrachtVorigBoekjaar().SetBedrag(Currency::FromUnits(1234567));
    form->ClearSaveOptions();
    const auto lines = [&] {
        QStringList out;
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            const TEigenaar& e = *form->Eigenaars().Eigenaar(i);
            const TBetalingsInfo* l = e.OverdrachtVorigBoekjaar();
            out << (l ? QStringList{e.ID(), l->Bedrag().ToPlainString(), l->Naam(), l->Mededeling(),
                                    l->Info(), QString::number(int(l->TypeVerrichting())),
                                    DatumToStr(l->Datum())}
                            .join(QLatin1Char('|'))
                      : e.ID());
        }
        for (const TRekeningList* list : {&form->ZichtRekening(), &form->SpaarRekening()}) {
            const TVerrichting& v = list->OverdrachtVorigBoekjaar();
            out << QStringList{v.Bedrag().ToPlainString(), v.Naam(), v.Mededeling(), v.Referentie(),
                               QString::number(int(v.TypeVerrichting()))}
                       .join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList before = lines();

    auto* opening = Open<TFormOpeningBoekjaar>(*form, "mnu_OpeningBoekjaarClick");
    ASSERT_NE(opening, nullptr);
    QTest::mouseClick(opening->BitBtnBekrachtigen, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->CurrentForm() != opening; }, 5000));
    EXPECT_TRUE(DockedSettled(*form));
    EXPECT_NE(form->CurrentForm(), opening);
    EXPECT_EQ(lines().join('\n').toStdString(), before.join('\n').toStdString());
    EXPECT_TRUE(form->SaveOptions().IsEmpty());
    Messages.Answer(mrNo);
}

// A full save that nothing changed leaves the account workbook's tables and its "last
// updated" cells as they were: the opening rows keep their own texts, a "/" stays.
TEST_F(ProgramOnDemo, AFullSaveWithoutChangesLeavesTheAccountsAsTheyWere) {
    MakeDemo();
    const QString accounts = YearFile(QStringLiteral("DB_RekeningOverzicht_"));
    ASSERT_FALSE(accounts.isEmpty());
    const auto headers = [&] {
        ExcelApplication excel;
        Workbook book = excel.Workbooks().Open(accounts, DefaultDataWorkbookPassword(), true);
        QStringList out;
        for (int i = 1; i <= book.Worksheets().Count(); ++i) {
            out << book.Worksheets(i).Name() + u'=' +
                       book.Worksheets(i).Range(QStringLiteral("E2")).Value().ToString();
        }
        book.Close();
        return out.join(u';').toStdString();
    };
    const auto tables = [&] {
        return QJsonDocument(PeerTables(accounts, DefaultDataWorkbookPassword())).toJson().toStdString();
    };
    const std::string headersBefore = headers();
    const std::string tablesBefore = tables();
    {
        std::unique_ptr<TFormMain> form = Start();
        form->Services().SaveAll(true, QString(), true);
        Messages.Answer(mrNo);
        EXPECT_TRUE(form->close());
    }
    EXPECT_EQ(headers(), headersBefore);
    EXPECT_EQ(tables(), tablesBefore);
}
