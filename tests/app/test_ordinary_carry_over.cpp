// What a settlement made in a provisionally closed year carries into the next year, as the
// user meets it in the real main window on the demo: the next year's call for funds asks
// what the settlement's sheet asked.
#include "ErrorTexts.h"
#include "FileDigest.h"
#include "Form_Afrekening.h"
#include "Form_BankVerrichting.h"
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

#include <QDirIterator>
#include <QJsonArray>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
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
    // The demo closed provisionally, back on the closed year, every owner's settlement and
    // every former owner's final settlement made, saved, the session ended.
    void CloseAndSettle() {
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
// A table of the workbook by its name, case ignored, as the reader printed it.
QJsonObject PeerTable(const QJsonObject& ATables, const QString& AName) {
    for (auto it = ATables.begin(); it != ATables.end(); ++it)
        if (it.key().compare(AName, Qt::CaseInsensitive) == 0) return it.value().toObject();
    return {};
}

int64_t Cents(const QJsonValue& AValue) {
    return std::llround(AValue.toDouble() * 100);
}

// Every figure the next year's workbooks carry from the year before, as openpyxl reads them
// after msoffcrypto: both accounts' openings, the suppliers' and ledger accounts' carry-over
// rows, the carried-over invoices' amounts and the first row of every owner's sheet.
std::map<QString, int64_t> CarriedFigures(const QString& AYearFolder) {
    std::map<QString, int64_t> figures;
    const QString password = DefaultDataWorkbookPassword();
    const QJsonObject accounts =
        PeerTables(FindWorkbook(AYearFolder, QStringLiteral("DB_RekeningOverzicht*.xlsx")), password);
    for (const QString& account : {QStringLiteral("ZichtRekening"), QStringLiteral("SpaarRekening")}) {
        const QJsonArray rows = PeerTable(accounts, QStringLiteral("tbl_") + account).value("rows").toArray();
        if (!rows.isEmpty()) figures[account] = Cents(rows.at(0).toArray().at(3));
    }
    const QJsonObject overview =
        PeerTables(FindWorkbook(AYearFolder, QStringLiteral("DB_BetalingsOverzicht*.xlsx")), password);
    for (auto it = overview.begin(); it != overview.end(); ++it) {
        const QJsonObject table = it.value().toObject();
        const QString sheet = table.value("sheet").toString();
        for (const QJsonValue& value : table.value("rows").toArray()) {
            const QJsonArray row = value.toArray();
            const QString journal = row.at(0).toString();
            if (sheet == QLatin1String("Leveranciers") || sheet == QLatin1String("GrootBoek")) {
                if (journal != QLatin1String("DVO")) break;
                const int id = sheet == QLatin1String("Leveranciers") ? 8 : 5;
                figures[sheet + u' ' + row.at(id).toVariant().toString()] += Cents(row.at(2));
            } else if (sheet != QLatin1String("Template") && sheet != QLatin1String("Onbekend") &&
                       sheet != QLatin1String("Index")) {
                if (journal == QLatin1String("DVO") || journal == QLatin1String("FV"))
                    figures[QStringLiteral("Eigenaar ") + sheet] = Cents(row.at(2));
                break;
            }
        }
    }
    const QJsonObject main =
        PeerTables(FindWorkbook(AYearFolder, QStringLiteral("DB_MainData*.xlsx")), password);
    const QJsonObject invoices = PeerTable(main, QStringLiteral("tbl_facturen"));
    const int carried =
        int(invoices.value("header").toArray().toVariantList().indexOf(QStringLiteral("Overdracht")));
    EXPECT_GE(carried, 0);
    for (const QJsonValue& value : invoices.value("rows").toArray()) {
        const QJsonArray row = value.toArray();
        if (carried >= 0 && row.at(carried).toBool())
            figures[QStringLiteral("Factuur ") + row.at(0).toString()] = Cents(row.at(8));
    }
    return figures;
}

QString FiguresText(const std::map<QString, int64_t>& AFigures) {
    QStringList lines;
    for (const auto& [name, cents] : AFigures)
        lines << name + QStringLiteral(" = ") + QString::number(cents);
    return lines.join(u'\n');
}

// The first row of AAccount's first table whose journal is AJournal (any row when empty),
// its amount column moved by ACents; the key the reader gives that figure.
void MoveFirstRow(Workbook& ABook, const QString& ASheet, const std::function<bool(const Range&)>& AIsIt,
                  int AColumn, int64_t ACents) {
    const ListObject table = ABook.Worksheets(ASheet).ListObjects().Item(1);
    for (int r = 1; r <= table.ListRows().Count(); ++r) {
        const Range row = table.ListRows().Item(r).Range();
        if (!AIsIt(row)) continue;
        row.Cells(1, AColumn)
            .SetValue(Variant(row.Cells(1, AColumn).Value().ToCurrency() + Currency::FromCents(ACents)));
        return;
    }
    ADD_FAILURE() << "no such row on " << ASheet.toStdString();
}
} // namespace

// Books whose next year opens with other figures than the closed year ends with (as a
// statement imported late and an exit without saving, or an older version, left them): the
// current account 35,12 short, a supplier's and a ledger account's carry-over rows and a
// carried-over invoice moved. The definitive closing, asked to seal, names every figure
// with both amounts and does not seal. "Nee" leaves every workbook on disk as it was; "Ja"
// carries every figure again, on disk at once, to what the closing itself had carried; the
// closing started again then seals.
TEST_F(OrdinaryCarryOver, TheDefinitiveClosingRefusesEveryFigureCarriedWrongAndCarriesItAgain) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    MakeDemo();
    const QString vme = Database + QStringLiteral("/VME Residentie Zonneweg");
    const QString nextFolder = vme + QStringLiteral("/20260101-20261231");
    // Closed provisionally, every settlement made, the session ended.
    ASSERT_NO_FATAL_FAILURE(CloseAndSettle());
    const std::map<QString, int64_t> carried = CarriedFigures(nextFolder);
    const auto has = [&](const QString& APrefix) {
        return std::any_of(carried.begin(), carried.end(),
                           [&](const auto& A) { return A.first.startsWith(APrefix); });
    };
    ASSERT_TRUE(has(QStringLiteral("ZichtRekening")) && has(QStringLiteral("Leveranciers ")) &&
                has(QStringLiteral("GrootBoek ")) && has(QStringLiteral("Factuur ")))
        << "the demo's next year carries every kind of figure\n"
        << FiguresText(carried).toStdString();

    // The next year as an earlier session left it.
    const QString accountsBook = FindWorkbook(nextFolder, QStringLiteral("DB_RekeningOverzicht*.xlsx"));
    const QString overviewBook = FindWorkbook(nextFolder, QStringLiteral("DB_BetalingsOverzicht*.xlsx"));
    const QString mainBook = FindWorkbook(nextFolder, QStringLiteral("DB_MainData*.xlsx"));
    const auto dvo = [](const Range& ARow) {
        return ARow.Cells(1, 1).Value().ToString() == QLatin1String("DVO");
    };
    Edit(accountsBook, [&](Workbook& ABook) {
        MoveFirstRow(
            ABook, QStringLiteral("ZichtRekening"), [](const Range&) { return true; }, 4, -3512);
    });
    Edit(overviewBook, [&](Workbook& ABook) {
        MoveFirstRow(ABook, QStringLiteral("Leveranciers"), dvo, 3, 1000);
        MoveFirstRow(ABook, QStringLiteral("GrootBoek"), dvo, 3, 1);
    });
    Edit(mainBook, [&](Workbook& ABook) {
        const ListObject table = ABook.Worksheets(QStringLiteral("Facturen")).ListObjects().Item(1);
        int column = 0;
        for (int c = 1; c <= table.ListColumns().Count(); ++c)
            if (table.ListColumns().Item(c).Name() == QLatin1String("Overdracht")) column = c;
        MoveFirstRow(
            ABook, QStringLiteral("Facturen"),
            [column](const Range& ARow) { return ARow.Cells(1, column).Value().ToBool(); }, 9, 5000);
    });
    const std::map<QString, int64_t> wrong = CarriedFigures(nextFolder);
    std::vector<std::pair<QString, std::pair<int64_t, int64_t>>> moved; // name, (right, wrong)
    for (const auto& [name, cents] : wrong)
        if (carried.at(name) != cents) moved.push_back({name, {carried.at(name), cents}});
    ASSERT_EQ(moved.size(), 4u) << FiguresText(wrong).toStdString();
    const std::map<QString, QByteArray> onDisk = {{accountsBook, FileDigest(accountsBook)},
                                                  {overviewBook, FileDigest(overviewBook)},
                                                  {mainBook, FileDigest(mainBook)}};

    std::unique_ptr<TFormMain> form = Start();
    form->RunDialog = RunYearRoadDialog;
    form->cbBoekjaarCloseUp(0);
    ASSERT_EQ(form->ActiveBoekjaar(), form->ActiveVME()->Boekjaar(0));
    ASSERT_EQ(form->ZichtRekening().Balans(),
              Currency::FromCents(carried.at(QStringLiteral("ZichtRekening"))));
    const auto definitive = [&](std::initializer_list<int> AAnswers) {
        Messages.Clear();
        for (const int answer : AAnswers)
            Messages.Answer(answer);
        form->MainMenuClick();
        QAction* action = form->MenuAction(QStringLiteral("mnu_DefinitieveAfsluitingClick"));
        ASSERT_TRUE(action && action->isEnabled());
        action->trigger();
    };
    // Asked to seal, then "Nee" at the refusal: said, nothing written.
    definitive({mrYes, mrNo});
    ASSERT_FALSE(Messages.Requests().isEmpty());
    const QString said = Messages.Requests().back().Title + u'\n' + Messages.Requests().back().Text;
    for (const auto& [name, amounts] : moved) {
        // The party as the refusal names it.
        const QString id = name.section(u' ', 1);
        const QString party =
            name.startsWith(QStringLiteral("Leveranciers ")) ? QStringLiteral("Leverancier [") + id + u']'
            : name.startsWith(QStringLiteral("GrootBoek "))  ? QStringLiteral("Grootboekrekening ") + id
                                                             : name;
        const QString right = BedragToCurrStr(Currency::FromCents(amounts.first));
        const QString off = BedragToCurrStr(Currency::FromCents(amounts.second));
        const QString line = said.split(u'\r').filter(party).value(0);
        EXPECT_TRUE(line.contains(right) && line.contains(off))
            << name.toStdString() << " " << right.toStdString() << " / " << off.toStdString() << "\n"
            << said.toStdString();
    }
    EXPECT_EQ(said.split(u'\r').filter(QStringLiteral(": 2025-2025 ")).size(), 4)
        << "only the figures moved\n"
        << said.toStdString();
    EXPECT_FALSE(form->ActiveBoekjaar()->DefinitieveAfsluiting());
    for (const auto& [path, md5] : onDisk)
        EXPECT_EQ(FileDigest(path), md5) << path.toStdString();
    // "Ja": carried again at once, still not sealed.
    definitive({mrYes, mrYes});
    EXPECT_FALSE(form->ActiveBoekjaar()->DefinitieveAfsluiting());
    EXPECT_EQ(CarriedFigures(nextFolder), carried) << FiguresText(CarriedFigures(nextFolder)).toStdString();
    // Started again: sealed.
    definitive({mrYes});
    EXPECT_TRUE(form->ActiveBoekjaar()->DefinitieveAfsluiting()) << Texts().join('\n').toStdString();
    Messages.Clear();
    Messages.Answer(mrNo);
    form->close();
}

namespace {
class StaleSettlementsAtTheDefinitiveClosing : public OrdinaryCarryOver,
                                               public ::testing::WithParamInterface<int> {};

// What a settlement on disk says of owner AID: his balance, as the program reads it back.
Currency SettledSaldoAfterRestart(TFormMain& AForm, const QString& AID) {
    return AForm.Eigenaars().Owner(AID)->Afrekening().Saldo();
}
} // namespace

// After every settlement was made, a payment of 10,00 of one owner, dated in the closed year,
// is booked by hand ("Bank Verrichting"). Asked to seal, the definitive closing names that
// owner with his settlement's balance and the books' balance, and asks to make the
// settlements again first. "Annuleren" stops with nothing written and the line still to be
// saved; "Nee" seals with his settlement as it was and the next year opening with the books;
// "Ja" makes his settlement again, then seals, and the next year's call asks what the new
// settlement asks. Each ending is read back after a restart and with openpyxl.
TEST_P(StaleSettlementsAtTheDefinitiveClosing, NameTheOwnersAndDoWhatTheAnswerSays) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    const int answer = GetParam();
    MakeDemo();
    const QString vme = Database + QStringLiteral("/VME Residentie Zonneweg");
    const QString closedFolder = vme + QStringLiteral("/20250101-20251231");
    const QString nextFolder = vme + QStringLiteral("/20260101-20261231");
    ASSERT_NO_FATAL_FAILURE(CloseAndSettle());

    std::unique_ptr<TFormMain> form = Start();
    form->cbBoekjaarCloseUp(0);
    ASSERT_EQ(form->ActiveBoekjaar(), form->ActiveVME()->Boekjaar(0));
    QString id;
    for (int i = 0; i < form->Eigenaars().Count() && id.isEmpty(); ++i)
        if (!form->Eigenaars().Eigenaar(i)->IsExEigenaar()) id = form->Eigenaars().Eigenaar(i)->ID();
    const Currency settled = form->Eigenaars().Owner(id)->Afrekening().Saldo();
    form->RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        if (auto* entry = qobject_cast<TFormBankVerrichting*>(&ADialog)) {
            entry->SetBoekDatum(EncodeDate(2025, 12, 20));
            entry->edReferentie->setText(QStringLiteral("LAAT-1"));
            entry->edBedrag->setText(QStringLiteral("10,00"));
            entry->edBedragExit();
            entry->SetID(id);
            entry->edMededeling->setText(QStringLiteral("Laattijdige storting"));
            entry->BitBtnBekrachtigenClick();
        } else if (!AnswerYearRoadDialog(ADialog)) {
            ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
            ADialog.reject();
        }
        return ADialog.result();
    };
    form->MenuAction(QStringLiteral("mnu_BankVerrichtingClick"))->trigger();
    ASSERT_FALSE(form->SaveOptions().IsEmpty()) << "the line waits for a save";
    const Currency books = settled + Currency::FromCents(1000);
    std::map<QString, QByteArray> onDisk;
    for (const QString& folder : {closedFolder, nextFolder}) {
        QDirIterator it(folder, {QStringLiteral("*.xlsx")}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            onDisk[path] = FileDigest(path);
        }
    }

    Messages.Clear();
    Messages.Answer(mrYes); // seal?
    Messages.Answer(answer);
    if (answer == mrYes) Messages.Answer(mrOk); // the run saves what is pending first
    form->MainMenuClick();
    QAction* action = form->MenuAction(QStringLiteral("mnu_DefinitieveAfsluitingClick"));
    ASSERT_TRUE(action && action->isEnabled());
    action->trigger();
    ASSERT_GE(Messages.Requests().size(), 2) << Texts().join('\n').toStdString();
    const auto& asked = Messages.Requests()[1];
    const QString line = asked.Text.split(u'\r').filter(QStringLiteral("[") + id + u']').value(0);
    EXPECT_TRUE(line.contains(BedragToCurrStr(settled)) && line.contains(BedragToCurrStr(books)))
        << asked.Title.toStdString() << "\n"
        << asked.Text.toStdString();
    EXPECT_EQ(asked.Text.split(u'\r').filter(QStringLiteral("] ")).size(), 1) << "only that owner";
    EXPECT_TRUE(ErrorTexts(Messages).isEmpty()) << ErrorTexts(Messages).join('\n').toStdString();

    const bool sealed = answer != mrCancel;
    EXPECT_EQ(form->ActiveBoekjaar()->DefinitieveAfsluiting(), sealed) << Texts().join('\n').toStdString();
    if (!sealed) {
        EXPECT_FALSE(form->SaveOptions().IsEmpty()) << "the line still waits for a save";
        for (const auto& [path, digest] : onDisk)
            EXPECT_EQ(FileDigest(path), digest) << path.toStdString();
        Messages.Clear();
        Messages.Answer(mrNo);
        form->close();
        return;
    }
    Messages.Clear();
    Messages.Answer(mrNo);
    form->close();
    form.reset();
    form = Start();
    form->cbBoekjaarCloseUp(0);
    ASSERT_TRUE(form->ActiveBoekjaar()->DefinitieveAfsluiting());
    EXPECT_EQ(SettledSaldoAfterRestart(*form, id), answer == mrYes ? books : settled);
    EXPECT_EQ(CarriedFigures(nextFolder).at(QStringLiteral("Eigenaar ") + id), books.Units() / 100);
    if (answer == mrYes) {
        const Currency call = form->Eigenaars().Owner(id)->Afrekening().AskedBalans();
        form->cbBoekjaarCloseUp(1);
        EXPECT_EQ(form->Eigenaars().Owner(id)->Opvraging().Opvraging(), call);
    }
    Messages.Clear();
    Messages.Answer(mrNo);
    form->close();
}

INSTANTIATE_TEST_SUITE_P(EveryAnswer, StaleSettlementsAtTheDefinitiveClosing,
                         ::testing::Values(int(mrCancel), int(mrNo), int(mrYes)),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                             return AInfo.param == mrCancel ? std::string("Annuleren")
                                    : AInfo.param == mrNo   ? std::string("Nee")
                                                            : std::string("Ja");
                         });
