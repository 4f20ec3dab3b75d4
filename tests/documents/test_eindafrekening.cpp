/*
 * Tests the final settlement an owner gets when his lots are sold during the year. Each test
 * generates an association, records the sale on the seller's lots, and runs GenerateEindAfrekening
 * for one seller and one sale number. It then reads the written .docx back as tables and checks
 * the seller's settlement record. The sale must be on the lots before the run, because the seller
 * and the sale number are all the run is told. The cases cover one sale, two sales by one seller,
 * and a missing template.
 */
#include "DocumentsFixture.h"
#include "Processes.h"
#include "Unit_Eigenaars.h"
#include "Unit_GlobaleKostenRekening.h"
#include "Unit_Helpers.h"
#include "Unit_IndividueleAfrekening.h"
#include "Unit_Kavels.h"
#include "Unit_KostScreens.h"
#include "Unit_VerkoopSplit.h"

#include <QDir>
#include <QFile>

class FinalSettlement : public DocumentsFixture {
protected:
    // The seller's lots sold in sale ALotNr on ADate; their IDs.
    QStringList SellLots(const TEigenaar& ASeller, int ALotNr, TDate ADate) {
        QStringList Lots;
        for (int I = 0; I < Context.Kavels().Count(); ++I) {
            TKavel& Lot = *Context.Kavels().KavelIndex(I);
            // Lots of other owners are passed over. A seller without lots gives an empty list,
            // which the callers rule out before they go on.
            if (Lot.EigenaarID() != ASeller.ID()) continue;
            // Each lot owns its own sale record, but all get the same number, seller and date,
            // which is what joins them into one sale.
            auto Sale = std::make_unique<TVerkoopData>();
            Sale->SetLotNr(ALotNr);
            Sale->SetVerkoperID(ASeller.ID());
            Sale->SetVerkoopDatum(ADate);
            Lot.VerkoopList().push_back(std::move(Sale));
            Lots << Lot.KavelID();
        }
        return Lots;
    }
};

TEST_F(FinalSettlement, TheSaleFolderHoldsBothDocumentsWithTheSaleSplit) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{8, 6, 4, 12, 30});
    // The seller's lots sold in sale 5 in the middle of the year.
    TEigenaar& Seller = *Context.Eigenaars().Eigenaar(1);
    const TBoekjaar& Year = *Context.ActiveBoekjaar();
    const TDate Overgang = DateOf(Year.OVRDate() + 120);
    const QStringList Lots = SellLots(Seller, 5, Overgang);
    ASSERT_FALSE(Lots.isEmpty());
    // A line of another sale first: the numbers count over the whole list.
    Context.VerkoopDetails().Clear();
    auto Other = std::make_unique<TVerkoopDetail>();
    Other->SetLotNr(4);
    Other->SetProvType(QStringLiteral("F"));
    Context.VerkoopDetails().AddDetail(std::move(Other));
    // These are the invoice lines split at the transfer date for the seller's lots. The list takes
    // ownership of each line.
    for (auto& Line : CreateFactuurDetailsList(Context, 5, Overgang, Seller.ID(), Lots))
        Context.VerkoopDetails().AddDetail(std::move(Line));
    // A provision line typed in by hand, added after the invoice lines so that it must come out as
    // the last detail row. Its 40 to divide is expected there as -40.
    auto Provisie = std::make_unique<TVerkoopDetail>();
    Provisie->SetLotNr(5);
    Provisie->SetProvType(QStringLiteral("P"));
    Provisie->SetOmschrijving(QStringLiteral("Schatting verwarming"));
    Provisie->SetBedrag(Currency::FromInt(300));
    Provisie->SetTeVerdelen(Currency::FromInt(40));
    Context.VerkoopDetails().AddDetail(std::move(Provisie));
    // First is the zero-based place of the sale's first line in the whole list, and Details counts
    // the lines of this sale only. Both are needed to find rows in the document.
    int Details = 0, First = -1;
    Currency Total;
    for (int I = 0; I < Context.VerkoopDetails().Count(); ++I) {
        const TVerkoopDetail& D = *Context.VerkoopDetails().Objects(I);
        if (D.LotNr() != 5) continue;
        if (First < 0) First = I;
        ++Details;
        // Invoice lines count for the seller and other lines against him, so the provision of 40
        // lowers the total by 40.
        Total += D.IsFactuurLine() ? D.TeVerdelen() : -D.TeVerdelen();
    }
    ASSERT_GE(Details, 2) << "the generated invoices span the transfer date";
    ASSERT_GT(First, 0) << "another sale's line comes first";

    // His yearly settlement went out by mail; the final one has not yet.
    Seller.Afrekening().SetMailNr(1);
    Seller.Afrekening().SetMailDate(46000.5);
    GenerateEindAfrekening(Run, Seller.ID(), 5);
    // Making a new document must clear the mail number and date. Otherwise the final settlement
    // would pass for one that was already sent.
    EXPECT_EQ(Seller.Afrekening().MailNr(), 0);
    EXPECT_EQ(Seller.Afrekening().MailDate(), 0);
    // The seller is saved once, and no other owner is touched.
    EXPECT_EQ(Sources.Updated, QStringList({Seller.ID()}));

    const QString Folder = DirNameEindAfrekeningVerkoop(Sources.Folder, 5, Context.Eigenaars(), Seller);
    EXPECT_TRUE(Folder.endsWith(QStringLiteral("/Verkoop Lot 5 ") + Seller.Titel()));
    const QString Y = Year.BoekJaarAsString(0);
    const QString Base = FileNameEindAfrekening(Sources.Folder, 5, Year, Context.Eigenaars(), Seller);
    for (const QString& F : {Folder + QStringLiteral("/FacturenLijst_") + Y + QStringLiteral(".docx"),
                             Folder + QStringLiteral("/FacturenLijst_") + Y + QStringLiteral(".pdf"),
                             Base + QStringLiteral(".docx"), Base + QStringLiteral(".pdf")})
        EXPECT_TRUE(QFile::exists(F)) << F.toStdString();
    // Four files and no more: nothing temporary may stay behind in the sale folder.
    EXPECT_EQ(QDir(Folder).entryList(QDir::Files).size(), 4);
    EXPECT_EQ(Seller.Afrekening().Info(), QStringLiteral("Eindafrekening [LotNr: 5]"));

    // The local variable hides the fixture's function of the same name, so the call has to be
    // qualified.
    const QJsonObject Dump = DocumentsFixture::Dump(Base + QStringLiteral(".docx"));
    const QJsonArray T1 = Rows(Dump, 1);
    EXPECT_EQ(CellText(T1, 6, 2), DocumentDate(Overgang));
    const QJsonArray T7 = Rows(Dump, 7);
    EXPECT_EQ(CellText(T7, 3, 1), QStringLiteral("Overgang genot: ") + DatumToStr(Overgang));
    // Detail rows begin at row 5. With three details the last is row 7, the spacer is row 8 and
    // the total row 9, which is Last + 2.
    const int Last = 5 + Details - 1;
    ASSERT_EQ(T7.size(), Last + 2) << "the lines, the spacer row and the total row";
    // The other sale's line stands first in the list, so the numbering here cannot start at 1.
    EXPECT_EQ(CellText(T7, 5, 1), QString::number(First + 1)) << "position in the whole list";
    EXPECT_EQ(CellText(T7, Last, 3), QStringLiteral("Provisie"));
    EXPECT_EQ(CellText(T7, Last, 8), BedragToCurrStr(Currency::FromInt(-40)));
    EXPECT_EQ(CellText(T7, Last + 2, 2), BedragToCurrStr(Total));
    if (qEnvironmentVariableIsSet("MERVALO_KEEP_DOCUMENTS")) {
        EXPECT_TRUE(PeerSucceeded(RunProgram(
            QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                         Base + QStringLiteral(".pdf"), Base + QStringLiteral("-page")})));
    }
}

// A seller who sold his lots in two sales: each final settlement bills the costs of its
// own lots (his private costs go with his last sale), and the two together bill what his
// costs round up to, once.
TEST_F(FinalSettlement, TwoSalesOfOneSellerBillHisCostsOnce) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{12, 4, 4, 40, 30});
    TEigenaar* Seller = nullptr;
    QStringList Lots;
    // Stops at the first owner with two or more lots and leaves Seller and Lots at that owner. If
    // there is none, the lots of the last owner remain and the assertion below ends the test.
    for (int E = 0; E < Context.Eigenaars().Count() && Lots.size() < 2; ++E) {
        Seller = Context.Eigenaars().Eigenaar(E);
        Lots.clear();
        for (int I = 0; I < Context.Kavels().Count(); ++I)
            if (Context.Kavels().KavelIndex(I)->EigenaarID() == Seller->ID())
                Lots << Context.Kavels().KavelIndex(I)->KavelID();
    }
    ASSERT_GE(Lots.size(), 2) << "an owner with two lots";
    const TDate Overgang = DateOf(Context.ActiveBoekjaar()->OVRDate() + 120);
    // Neither half can be empty, since there are at least two lots. Three lots are split into one
    // and two.
    const QStringList First = Lots.mid(0, Lots.size() / 2), Second = Lots.mid(Lots.size() / 2);
    // Both sales have the same seller and date, so only the number and the lots tell them apart.
    for (const auto& [LotNr, Sold] : {std::pair{1, First}, std::pair{2, Second}})
        for (const QString& ID : Sold) {
            auto Sale = std::make_unique<TVerkoopData>();
            Sale->SetLotNr(LotNr);
            Sale->SetVerkoperID(Seller->ID());
            Sale->SetVerkoopDatum(Overgang);
            Context.Kavels().Kavel(ID)->VerkoopList().push_back(std::move(Sale));
        }
    // Without detail lines no invoice split or provision takes part, which leaves the costs to
    // compare.
    Context.VerkoopDetails().Clear();

    Currency Billed;
    for (const auto& [LotNr, Sold] : {std::pair{1, First}, std::pair{2, Second}}) {
        GenerateEindAfrekening(Run, Seller->ID(), LotNr);
        // Table 4 holds the costs by class. It is read straight after each run, while the seller's
        // record still describes this sale.
        const QJsonArray Costs =
            Rows(Dump(FileNameEindAfrekening(Sources.Folder, LotNr, *Context.ActiveBoekjaar(),
                                             Context.Eigenaars(), *Seller) +
                      QStringLiteral(".docx")),
                 4);
        // Every class title names lots of this sale only, or none for private costs.
        for (qsizetype R = 1; R < Costs.size(); ++R) {
            const QJsonArray Row = Costs[R].toArray();
            // Only rows whose first cell names a cost class carry lots. Other rows, such as
            // invoices or totals, are passed over.
            if (Context.KostKlassen().FindIndex(Row[0].toObject()[QStringLiteral("text")].toString()) < 0)
                continue;
            // The third cell lists the lots separated by a comma and a space, or holds a single
            // "/" for private costs.
            for (const QString& ID :
                 Row[2].toObject()[QStringLiteral("text")].toString().split(QStringLiteral(", "))) {
                if (ID != QLatin1String("/")) {
                    EXPECT_TRUE(Sold.contains(ID)) << ID.toStdString() << " in sale " << LotNr;
                } else {
                    EXPECT_EQ(LotNr, 2) << "private costs go with the last sale";
                }
            }
        }
        EXPECT_EQ(Seller->Afrekening().Info(), QStringLiteral("Eindafrekening [LotNr: %1]").arg(LotNr));
        EXPECT_LT(Seller->Afrekening().Kost(), Seller->ActualCost()) << "one sale bills part of the costs";
        // The seller has one settlement record, which the next run overwrites, so the amount is
        // added up inside the loop.
        Billed += Seller->Afrekening().Kost();
    }
    // The parts are compared with the rounded whole. If each sale rounded its costs on its own,
    // the sum could be a cent off.
    EXPECT_EQ(Billed, Seller->ActualCost());
}

// A final settlement whose template is gone tells whose settlement of which sale did not
// come and which file is missing, in Dutch, with the engine's account after it; nothing is
// recorded and no sale folder stays behind.
TEST_F(FinalSettlement, AMissingTemplateIsNamedWithTheOwnerAndTheSale) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{8, 6, 4, 12, 30});
    TEigenaar& Seller = *Context.Eigenaars().Eigenaar(1);
    ASSERT_FALSE(SellLots(Seller, 5, DateOf(Context.ActiveBoekjaar()->OVRDate() + 120)).isEmpty());
    // A copy, not a reference, so that it keeps the state from before the failed runs.
    const TAfrekening Before = Seller.Afrekening();
    // The settlement needs both templates. Each is taken away in turn, and losing either one must
    // stop the whole run.
    for (const QString& Template : {cGlobaalKostoverzichtTemplate, cEindafrekeningTemplate}) {
        SCOPED_TRACE(Template.toStdString());
        Sources.Missing = QStringList{Template};
        // Asked for after Missing is set, so that the expected message names the path the run
        // itself gets.
        const QString Path = Sources.TemplateFile(Template);
        try {
            GenerateEindAfrekening(Run, Seller.ID(), 5);
            ADD_FAILURE() << "made without its template";
        } catch (const EMervaloError& AError) {
            EXPECT_EQ(AError.Message(), QStringLiteral("De eindafrekening van eigenaar [") + Seller.ID() +
                                            QStringLiteral("] - ") + Seller.Titel() +
                                            QStringLiteral(" voor verkoop 5 kon niet worden aangemaakt: het "
                                                           "sjabloon \"") +
                                            Path +
                                            QStringLiteral("\" ontbreekt.\nTechnische reden: document not "
                                                           "found: ") +
                                            Path);
        }
        EXPECT_EQ(Seller.Afrekening().VolgNr(), Before.VolgNr());
        EXPECT_EQ(Seller.Afrekening().PDFFile(), Before.PDFFile());
        // Checked for both templates, so a document or folder made before the failure has to be
        // cleared away as well.
        EXPECT_FALSE(
            QFileInfo::exists(DirNameEindAfrekeningVerkoop(Sources.Folder, 5, Context.Eigenaars(), Seller)));
    }
}
