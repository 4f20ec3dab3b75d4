// What a settlement made in a provisionally closed year carries into the next year, as the
// user meets it in the real main window on the demo: the next year's call for funds asks
// what the settlement's sheet asked.
#include "ErrorTexts.h"
#include "Form_Afrekening.h"
#include "ProgramOnDemoFixture.h"
#include "SettlementSheets.h"
#include "Unit_Afrekening.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "Unit_VerkoopKavelLogic.h"
#include "Unit_WordApplication.h"
#include "YearRoad.h"

#include <QJsonArray>
#include <QTest>
#include <cmath>
#include <map>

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

// Books of a version whose tbl_Opvraging had no "Garantiefonds" column, closed provisionally
// through the main window: the next year's workbook is made from the template, with the
// column, and its calls are written under their own headers. A restart opens the next year
// with every owner's call as the closing asked it, and openpyxl reads the same. Before, the
// calls were written in the older order, so that the call stood in "Garantiefonds" and the
// info text in "DocNr", and the next start stopped on that cell.
TEST_F(OrdinaryCarryOver, BooksWithTheOlderCallsTableCloseIntoAYearThatOpens) {
    MakeDemo();
    Edit(MainData, [](Workbook& ABook) {
        const Worksheet sheet = ABook.Worksheets(QStringLiteral("Opvraging"));
        ASSERT_EQ(sheet.ListObjects().Item(1).ListColumns().Count(), 10);
        sheet.Columns(3).Delete();
        ASSERT_EQ(sheet.ListObjects().Item(1).ListColumns().Count(), 9);
    });
    std::map<QString, std::pair<Currency, QString>> asked;
    {
        std::unique_ptr<TFormMain> form = Start();
        ASSERT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();

        form->RunDialog = RunYearRoadDialog;
        form->BankUI.PickParty = [](TCharacter, const QString&) { return QStringLiteral("E001"); };
        ASSERT_NO_FATAL_FAILURE(CloseYearProvisionally(*form));
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            const TEigenaar& e = *form->Eigenaars().Eigenaar(i);
            asked[e.ID()] = {e.Opvraging().Opvraging(), e.Opvraging().Info()};
        }
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    int withCall = 0;
    for (const auto& [id, call] : asked)
        withCall += call.first.IsZero() ? 0 : 1;
    ASSERT_GT(withCall, 0) << "the closing asks something of some owner";

    std::unique_ptr<TFormMain> form = Start();
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
    Messages.Clear();
    ASSERT_NE(form->ActiveBoekjaar(), nullptr);
    EXPECT_EQ(form->ActiveBoekjaar(), form->ActiveVME()->Boekjaar(1));
    EXPECT_TRUE(form->Eigenaars().GarantieFondsDefinedInDB());
    for (const auto& [id, call] : asked) {
        const TEigenaar* e = form->Eigenaars().Owner(id);
        ASSERT_NE(e, nullptr) << id.toStdString();
        EXPECT_EQ(e->Opvraging().Opvraging(), call.first) << id.toStdString();
        // A call of 0 asks nothing and keeps no text.
        EXPECT_EQ(e->Opvraging().Info(), call.first.IsZero() ? QString() : call.second) << id.toStdString();
    }
    EXPECT_TRUE(form->close());

    const QString next = FindWorkbook(Database + QStringLiteral("/VME Residentie Zonneweg/20260101-20261231"),
                                      QStringLiteral("DB_MainData*.xlsx"));
    const QJsonObject table = PeerTables(next, DefaultDataWorkbookPassword())["tbl_Opvraging"].toObject();
    const QJsonArray header = table["header"].toArray();
    ASSERT_EQ(header.size(), 10);
    const int callColumn = int(header.toVariantList().indexOf(QStringLiteral("Opvraging")));
    const int infoColumn = int(header.toVariantList().indexOf(QStringLiteral("Info")));
    int rows = 0;
    for (const QJsonValue r : table["rows"].toArray()) {
        const QJsonArray cells = r.toArray();
        const auto it = asked.find(cells[0].toString());
        if (it == asked.end()) continue;
        ++rows;
        EXPECT_EQ(std::llround(cells[callColumn].toDouble() * 100), it->second.first.Units() / 100)
            << it->first.toStdString();
        EXPECT_EQ(cells[infoColumn].toVariant().toString(),
                  it->second.first.IsZero() ? QString() : it->second.second)
            << it->first.toStdString();
    }
    EXPECT_EQ(rows, int(asked.size()));
}

namespace {
// The opening of the current account of a year folder's account workbook, in cents, as
// openpyxl reads it after msoffcrypto.
int64_t SavedAccountOpeningCents(const QString& AYearFolder) {
    const QString book = FindWorkbook(AYearFolder, QStringLiteral("DB_RekeningOverzicht*.xlsx"));
    const QJsonArray rows = PeerTables(book, DefaultDataWorkbookPassword())
                                .value("tbl_ZichtRekening")
                                .toObject()
                                .value("rows")
                                .toArray();
    return rows.isEmpty() ? -1 : std::llround(rows.at(0).toArray().at(3).toDouble() * 100);
}
} // namespace

// Books whose next year opens with another current-account balance than the closed year ends
// with (as a statement imported late and an exit without saving left them before): the
// definitive closing names the account and both amounts and does not seal. "Nee" leaves the
// books as they are; "Ja" carries the balance again, on disk at once; the closing started
// again then seals.
TEST_F(OrdinaryCarryOver, TheDefinitiveClosingRefusesAnAccountCarriedWrongAndCarriesItAgain) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    const QString vme = Database + QStringLiteral("/VME Residentie Zonneweg");
    const QString nextFolder = vme + QStringLiteral("/20260101-20261231");
    // Closed provisionally, every settlement made, the session ended.
    {
        std::unique_ptr<TFormMain> form = Start();
        form->RunDialog = RunYearRoadDialog;
        form->BankUI.PickParty = [](TCharacter, const QString&) { return QStringLiteral("E001"); };
        ASSERT_NO_FATAL_FAILURE(CloseYearProvisionally(*form));
        form->cbBoekjaarCloseUp(0);
        ASSERT_EQ(form->ActiveBoekjaar(), form->ActiveVME()->Boekjaar(0));
        TFormAfrekening* screen = MakeAllSettlements(*form, Messages);
        ASSERT_NE(screen, nullptr);
        for (int i = 0; i < form->Eigenaars().Count(); ++i) {
            const TEigenaar& owner = *form->Eigenaars().Eigenaar(i);
            if (!owner.IsExEigenaar()) continue;
            const int row = RowOfOwner(*screen->StringGrid, owner.ID());
            ASSERT_GT(row, 0);
            screen->StringGrid->SetRow(row);
            Messages.Clear();
            Messages.Answer(mrYes);
            Messages.Answer(mrYes);
            QTest::mouseClick(screen->spdbtnIndividueleAfrekening, Qt::LeftButton);
            ASSERT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();
        }
        Messages.Clear();
        SaveAndClose(std::move(form));
    }
    // The next year's opening as an earlier session left it.
    const int64_t carried = SavedAccountOpeningCents(nextFolder);
    const int64_t wrong = carried - 3512;
    Edit(FindWorkbook(nextFolder, QStringLiteral("DB_RekeningOverzicht*.xlsx")), [&](Workbook& ABook) {
        const ListObject table = ABook.Worksheets(QStringLiteral("ZichtRekening")).ListObjects().Item(1);
        table.ListRows().Item(1).Range().Cells(1, 4).SetValue(Variant(Currency::FromCents(wrong)));
    });
    ASSERT_EQ(SavedAccountOpeningCents(nextFolder), wrong);

    std::unique_ptr<TFormMain> form = Start();
    form->RunDialog = RunYearRoadDialog;
    form->cbBoekjaarCloseUp(0);
    ASSERT_EQ(form->ActiveBoekjaar(), form->ActiveVME()->Boekjaar(0));
    const int64_t closing = form->ZichtRekening().Balans().Units() / 100;
    ASSERT_EQ(closing, carried);
    const auto definitive = [&](int AAnswer) {
        Messages.Clear();
        Messages.Answer(AAnswer);
        form->MainMenuClick();
        QAction* action = form->MenuAction(QStringLiteral("mnu_DefinitieveAfsluitingClick"));
        ASSERT_TRUE(action && action->isEnabled());
        action->trigger();
    };
    const QString closingText = BedragToCurrStr(Currency::FromCents(closing));
    const QString wrongText = BedragToCurrStr(Currency::FromCents(wrong));
    // "Nee": refused, said, nothing written.
    definitive(mrNo);
    ASSERT_FALSE(Messages.Requests().isEmpty());
    const QString said = Messages.Requests().back().Title + u'\n' + Messages.Requests().back().Text;
    EXPECT_TRUE(said.contains(QStringLiteral("ZichtRekening: ")) && said.contains(closingText) &&
                said.contains(wrongText))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("SpaarRekening"))) << "the savings account was carried right";
    EXPECT_FALSE(form->ActiveBoekjaar()->DefinitieveAfsluiting());
    EXPECT_EQ(SavedAccountOpeningCents(nextFolder), wrong);
    // "Ja": carried again at once, still not sealed.
    definitive(mrYes);
    EXPECT_FALSE(form->ActiveBoekjaar()->DefinitieveAfsluiting());
    EXPECT_EQ(SavedAccountOpeningCents(nextFolder), closing);
    // Started again: sealed.
    definitive(mrYes);
    EXPECT_TRUE(form->ActiveBoekjaar()->DefinitieveAfsluiting()) << Texts().join('\n').toStdString();
    Messages.Clear();
    Messages.Answer(mrNo);
    form->close();
}
