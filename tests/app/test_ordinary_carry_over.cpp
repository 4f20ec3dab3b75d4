// What a settlement made in a provisionally closed year carries into the next year, as the
// user meets it in the real main window on the demo: the next year's call for funds asks
// what the settlement's sheet asked.
#include "Form_Afrekening.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_Afrekening.h"
#include "Unit_Eigenaars.h"
#include "Unit_Kavels.h"
#include "Unit_StringGrid.h"
#include "Unit_VerkoopKavelLogic.h"
#include "Unit_WordApplication.h"
#include "YearRoad.h"

#include <QJsonArray>
#include <QTest>
#include <cmath>

namespace {

// An amount as the settlements overview shows it ("€ 1.234,56", "-€ 0,05"), in cents.
int64_t CarryOverShownCents(const QString& AText) {
    QString text = AText;
    text.remove(QStringLiteral("€")).remove(QLatin1Char(' ')).remove(QChar(0xA0)).remove(QLatin1Char('.'));
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    const QStringList parts = text.split(QLatin1Char(','));
    EXPECT_TRUE(parts.size() == 2 && parts[1].size() == 2) << AText.toStdString();
    return (negative ? -1 : 1) * (parts.value(0).toLongLong() * 100 + parts.value(1).toLongLong());
}

class OrdinaryCarryOver : public ProgramOnDemo {
protected:
    // A partial sale of a current owner, after which his reserve fund has fractions of a
    // cent as a sale made by an earlier version of the program left it (such a version
    // moved the fund share to 1/10000), and a current owner as buyer; the seller's ID.
    QString SellLotLeavingFractions(TFormMain& AForm) {
        TEigenaars& owners = AForm.Eigenaars();
        TVerkoopKavelInput sale;
        for (int i = 0; i < owners.Count() && sale.KavelIDs.isEmpty(); ++i) {
            const TEigenaar& owner = *owners.Eigenaar(i);
            if (owner.IsExEigenaar() || owner.GarantieFonds().IsZero()) continue;
            const std::vector<TKavel*> his = owner.GetSortedKavels();
            if (his.size() < 2) continue;
            sale.VerkoperID = owner.ID();
            sale.KavelIDs = {his.back()->KavelID()};
        }
        EXPECT_FALSE(sale.KavelIDs.isEmpty()) << "the demo has an owner of several lots with a fund";
        for (int i = 0; i < owners.Count() && sale.KoperID.isEmpty(); ++i)
            if (!owners.Eigenaar(i)->IsExEigenaar() && owners.Eigenaar(i)->ID() != sale.VerkoperID)
                sale.KoperID = owners.Eigenaar(i)->ID();
        sale.Datum = AForm.ActiveBoekjaar()->OVRDate() + 200;
        sale.HasLots = true;
        EXPECT_TRUE(CheckVerkoop(AForm, sale).Ok()) << CheckVerkoop(AForm, sale).Title.toStdString();
        ExecuteVerkoop(AForm, sale, nullptr, nullptr);
        TEigenaar& seller = *owners.Owner(sale.VerkoperID);
        seller.SetGarantieFonds(seller.GarantieFonds() + Currency::FromUnits(46));
        return sale.VerkoperID;
    }
};

} // namespace

// After a partial sale the seller's reserve share has four decimals. The agent closes the
// year provisionally, goes back to it and makes the seller's settlement: its sheet asks the
// amount rounded to the cent, and the next year's call for funds, saved and read back with
// openpyxl, asks that same amount, not the books' balance with its fractions of a cent.
TEST_F(OrdinaryCarryOver, TheNextYearsCallAsksWhatTheSettlementAsked) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    form->RunDialog = RunYearRoadDialog;
    form->BankUI.PickParty = [](TCharacter, const QString&) { return QStringLiteral("E001"); };
    const QString seller = SellLotLeavingFractions(*form);
    ASSERT_FALSE(seller.isEmpty());
    ASSERT_NE(form->Eigenaars().Owner(seller)->GarantieFonds().Units() % 100, 0);

    ASSERT_NO_FATAL_FAILURE(CloseYearProvisionally(*form));
    form->cbBoekjaarCloseUp(0);
    ASSERT_EQ(form->ActiveBoekjaar(), form->ActiveVME()->Boekjaar(0));

    form->Afrekening1Click();
    auto* screen = form->findChild<TFormAfrekening*>();
    ASSERT_NE(screen, nullptr);
    TStringGrid& grid = *screen->StringGrid;
    const int row = RowOfOwner(grid, seller);
    ASSERT_GT(row, 0);
    grid.SetRow(row);
    Messages.Clear();
    Messages.Answer(mrYes);
    QTest::mouseClick(screen->spdbtnIndividueleAfrekening, Qt::LeftButton);
    ASSERT_EQ(grid.Cells(acVolgNr, row), QString::number(1)) << Texts().join('\n').toStdString();
    const TAfrekening& record = form->Eigenaars().Owner(seller)->Afrekening();
    ASSERT_NE(record.Balans().Units() % 100, 0) << "the books keep the fractions of a cent";
    const int64_t asked = CarryOverShownCents(grid.Cells(acBalans, row));
    SCOPED_TRACE(grid.RowTexts(row).join(QStringLiteral(" | ")).toStdString());
    Messages.Clear();
    SaveAndClose(std::move(form));

    const QString next = FindWorkbook(Database + QStringLiteral("/VME Residentie Zonneweg/20260101-20261231"),
                                      QStringLiteral("DB_MainData*.xlsx"));
    const QJsonObject tables = PeerTables(next, DefaultDataWorkbookPassword());
    const QJsonArray header = tables["tbl_Opvraging"].toObject()["header"].toArray();
    const int callColumn = header.size() == 9 ? 2 : 3;
    bool found = false;
    for (const QJsonValue r : tables["tbl_Opvraging"].toObject()["rows"].toArray()) {
        const QJsonArray cells = r.toArray();
        if (cells[0].toString() != seller) continue;
        found = true;
        const double call = cells[callColumn].toDouble();
        EXPECT_EQ(std::llround(call * 10000) % 100, 0) << "the call keeps fractions of a cent: " << call;
        EXPECT_EQ(std::llround(call * 100), asked) << call;
    }
    EXPECT_TRUE(found) << "the seller has a call in the next year";
}
