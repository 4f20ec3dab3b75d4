#include "DocumentsFixture.h"
#include "GeneratedYear.h"
#include "Processes.h"
#include "Unit_DocxPackage.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_IndividueleAfrekening.h"
#include "Unit_KostKlassen.h"
#include "Unit_KostScreens.h"
#include "Unit_MailBody.h"
#include "Unit_ProgramContext.h"
#include "Unit_VME.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <functional>

namespace {
QByteArray DocumentXml(const QString& ADocx) {
    QFile File(ADocx);
    if (!File.open(QIODevice::ReadOnly)) return {};
    for (const TDocxPart& Part : ReadDocxPackage(File.readAll(), ADocx))
        if (Part.Name == QLatin1String("word/document.xml")) return Part.Data;
    return {};
}

QByteArray PdfPage(const QString& APdf, int APage) {
    const TProcessResult P =
        RunProgram(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(APage),
                    QStringLiteral("-l"), QString::number(APage), APdf, QStringLiteral("-")},
                   {.TimeoutMs = 60000});
    EXPECT_TRUE(PeerSucceeded(P));
    return P.Out;
}
// A printed amount ("€ 1.234,56", "-€ 4,77") in cents.
int64_t Cents(const QString& AText) {
    QString Digits;
    for (const QChar C : AText)
        if (C.isDigit() || C == QLatin1Char('-')) Digits += C;
    return Digits.toLongLong();
}
} // namespace

class Settlement : public DocumentsFixture {
protected:
    QString Base(const TEigenaar& AOwner) {
        return FileNameIndividueleAfrekening(Sources.Folder, *Context.ActiveBoekjaar(), Context.Eigenaars(),
                                             AOwner);
    }
    // Checks one owner's document against his registers.
    void CheckDocument(TEigenaar& AOwner) {
        const QString File = Base(AOwner) + QStringLiteral(".docx");
        ASSERT_TRUE(QFile::exists(File)) << File.toStdString();
        ASSERT_TRUE(QFile::exists(Base(AOwner) + QStringLiteral(".pdf")));
        const QJsonObject D = Dump(File);
        ASSERT_EQ(D[QStringLiteral("tables")].toArray().size(), 6) << "the model table is gone";
        const QJsonArray Header = Rows(D, 1), Summary = Rows(D, 2), Costs = Rows(D, 4), Payments = Rows(D, 5);
        EXPECT_EQ(CellText(Header, 4, 2), Context.ActiveBoekjaar()->BoekJaarAsString(1));
        EXPECT_EQ(CellText(Header, 7, 2), AOwner.Titel());
        EXPECT_EQ(CellText(Header, 1, 1), VME->Naam());
        EXPECT_EQ(CellText(Summary, 2, 1), BedragToCurrStr(AOwner.ActualCost()));
        // The payments printed as the books hold them, to the cent as every screen shows them.
        EXPECT_EQ(CellText(Summary, 2, 2), BedragToCurrStr(AOwner.ActualSaldo()));
        // The grand total: label and share in the cells the class totals use.
        const QJsonArray Grand = Costs.last().toArray();
        ASSERT_EQ(Grand.size(), 5);
        EXPECT_EQ(Grand[2].toObject()[QStringLiteral("text")].toString(),
                  QStringLiteral("Totaal Individuele afrekening: "));
        EXPECT_EQ(Grand[4].toObject()[QStringLiteral("text")].toString(),
                  BedragToCurrStr(AOwner.ActualCost()));
        EXPECT_TRUE(Grand[4].toObject()[QStringLiteral("bold")].toBool());
        EXPECT_EQ(Grand[0].toObject()[QStringLiteral("fill")].toString(), QStringLiteral("F2F2F2"));
        // Class blocks: title row banded with the class name merged and bold, the total
        // row's share equal to the sum of its lines.
        TKostList List;
        FillKostList(Context, List, AOwner.ID());
        int ClassTitles = 0;
        for (qsizetype R = 1; R < Costs.size(); ++R) {
            const QJsonArray Row = Costs[R].toArray();
            const QString First = Row[0].toObject()[QStringLiteral("text")].toString();
            if (Context.KostKlassen().FindIndex(First) >= 0) {
                ++ClassTitles;
                EXPECT_EQ(Row[0].toObject()[QStringLiteral("span")].toInt(), 2);
                EXPECT_TRUE(Row[0].toObject()[QStringLiteral("bold")].toBool());
                EXPECT_EQ(Row[1].toObject()[QStringLiteral("fill")].toString(), QStringLiteral("F2F2F2"));
            }
        }
        std::set<int> Classes;
        for (const auto& [Key, Info] : List)
            Classes.insert(Info.KostIndex);
        EXPECT_EQ(ClassTitles, int(Classes.size()));
        EXPECT_EQ(CellText(Payments, 1, 1), QStringLiteral("Overzicht van uw betalingen"));
        // The record and the row of the settlement table.
        EXPECT_EQ(AOwner.Afrekening().Kost(), AOwner.ActualCost());
        EXPECT_EQ(AOwner.Afrekening().Bijdrage(), AOwner.ActualSaldo());
        EXPECT_EQ(AOwner.Afrekening().PDFFile(), QFileInfo(Base(AOwner) + QStringLiteral(".pdf")).fileName());
        EXPECT_EQ(AOwner.Afrekening().Datum(), Today());
        ExpectFiguresAddUp(D, AOwner);
    }
    // What an owner who checks his sheet by hand finds: every class total is the sum of
    // its printed lines, the grand total the sum of the class totals, the payments total
    // the sum of the printed payments, and the amount asked the printed cost, payments and
    // reserve taken together.
    void ExpectFiguresAddUp(const QJsonObject& ADump, const TEigenaar& AOwner) {
        const QJsonArray Costs = Rows(ADump, 4);
        int64_t LineCost = 0, LineShare = 0, ClassCost = 0, ClassShare = 0;
        bool Headings = false, Grand = false;
        for (qsizetype R = 1; R < Costs.size(); ++R) {
            const QJsonArray Row = Costs[R].toArray();
            if (Row.size() != 5) continue;
            auto T = [&](int C) { return Row[C].toObject()[QStringLiteral("text")].toString(); };
            if (Context.KostKlassen().FindIndex(T(0)) >= 0) {
                Headings = true;
                LineCost = LineShare = 0;
            } else if (Headings) {
                Headings = false;
            } else if (T(2).startsWith(QStringLiteral("Totaal Rubriek"))) {
                EXPECT_EQ(Cents(T(3)), LineCost) << T(2).toStdString();
                EXPECT_EQ(Cents(T(4)), LineShare) << T(2).toStdString();
                ClassCost += Cents(T(3));
                ClassShare += Cents(T(4));
            } else if (T(2).startsWith(QStringLiteral("Totaal Individuele"))) {
                EXPECT_EQ(Cents(T(3)), ClassCost);
                EXPECT_EQ(Cents(T(4)), ClassShare);
                Grand = true;
            } else if (!T(1).isEmpty()) {
                LineCost += Cents(T(3));
                LineShare += Cents(T(4));
            }
        }
        EXPECT_TRUE(Grand);
        const QJsonArray Payments = Rows(ADump, 5);
        int64_t Paid = 0;
        bool Blind = false, InCents = true;
        for (const auto& Line : AOwner.BetalingsOverzicht()) {
            Blind = Blind || Line->TypeVerrichting() == tManueel_Blind;
            InCents = InCents && Line->Bedrag().Units() % 100 == 0;
        }
        if (const TBetalingsInfo* Opening = AOwner.OverdrachtVorigBoekjaar())
            InCents = InCents && Opening->Bedrag().Units() % 100 == 0;
        // Each payment printed as the books hold it; lines of fractions of a cent (no bank
        // gives them) may then leave the total a cent off their printed sum.
        for (qsizetype R = 4; R <= Payments.size(); ++R) {
            if (CellText(Payments, int(R), 2).startsWith(QStringLiteral("Totaal"))) {
                if (!Blind && InCents) {
                    EXPECT_EQ(Cents(CellText(Payments, int(R), 3)), Paid) << AOwner.ID().toStdString();
                }
                EXPECT_EQ(Cents(CellText(Payments, int(R), 3)), Cents(CellText(Rows(ADump, 2), 2, 2)));
                break;
            }
            if (CellText(Payments, int(R), 3) != QLatin1String("/"))
                Paid += Cents(CellText(Payments, int(R), 3));
        }
        const QJsonArray Summary = Rows(ADump, 2);
        const int64_t Cost = Cents(CellText(Summary, 2, 1)), Pay = Cents(CellText(Summary, 2, 2)),
                      Reserve = Cents(CellText(Summary, 2, 4)), Due = Cents(CellText(Summary, 2, 5));
        EXPECT_EQ(Cents(CellText(Summary, 2, 3)), Pay - Cost);
        const bool Credit = CellText(Summary, 1, 5) == QLatin1String("Tegoed");
        EXPECT_EQ(Cost - Pay + Reserve, Credit ? -Due : Due) << AOwner.ID().toStdString();
        // A reserve in cents is printed as it is; the mail names the amount the sheet asks.
        if (Context.Eigenaars().GarantieFondsDefinedInDB() && AOwner.GarantieFonds().Units() % 100 == 0) {
            EXPECT_EQ(Reserve, AOwner.GarantieFonds().Units() / 100) << AOwner.ID().toStdString();
        }
        EXPECT_EQ(Credit ? Due : -Due, MailBodyValues(Context, AOwner, nullptr).Balans.Units() / 100)
            << AOwner.ID().toStdString();
    }
    // Whether or not a break was needed, the payments never start on page 1; counts the
    // documents that needed one.
    void CheckPageRule(const TEigenaar& AOwner, int& ABroken, int& AWhole) {
        const QString Pdf = Base(AOwner) + QStringLiteral(".pdf");
        EXPECT_FALSE(PdfPage(Pdf, 1).contains("Overzicht van uw betalingen")) << AOwner.ID().toStdString();
        bool Found = false;
        for (int Page = 2; Page <= 6 && !Found; ++Page)
            Found = PdfPage(Pdf, Page).contains("Overzicht van uw betalingen");
        EXPECT_TRUE(Found) << AOwner.ID().toStdString();
        (DocumentXml(Base(AOwner) + QStringLiteral(".docx")).contains("pageBreakBefore") ? ABroken
                                                                                         : AWhole)++;
    }
};

TEST_F(Settlement, CostListSumsOneClassAndAccountAndRefusesADisagreeingEntry) {
    Generate(TYearSize{});
    for (int I = 0; I < Context.Eigenaars().Count(); ++I) {
        const TEigenaar& Owner = *Context.Eigenaars().Eigenaar(I);
        TKostList List;
        FillKostList(Context, List, Owner.ID());
        Currency Listed, Lines;
        for (const auto& [Key, Info] : List)
            Listed += Info.IndividualKost;
        for (const auto& Line : Owner.KostList())
            Lines += Line->IndividualKost();
        EXPECT_EQ(Listed, Lines) << Owner.ID().toStdString();
        for (size_t K = 1; K < List.size(); ++K)
            EXPECT_LT(CompareText(List[K - 1].first, List[K].first), 0);
    }
    // Two invoices whose accounts differ only in case share a key, but not an account.
    TEigenaar& Owner = *Context.Eigenaars().Eigenaar(0);
    ASSERT_GE(Owner.KostList().size(), 2u);
    const auto& A = Owner.KostList()[0];
    const auto& B = Owner.KostList()[1];
    B->SetKostIndex(A->KostIndex());
    Context.Facturen().Invoice(A->FactuurID())->SetMAR(QStringLiteral("60aa"));
    Context.Facturen().Invoice(B->FactuurID())->SetMAR(QStringLiteral("60AA"));
    if (A->FactuurID() != B->FactuurID()) {
        TKostList List;
        EXPECT_THROW(FillKostList(Context, List, Owner.ID()), EMervaloError);
    }
}

TEST_F(Settlement, EveryOwnerOfTheDemoSizedAssociation) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    // The size the demo data folder is made with.
    Generate(TYearSize{8, 6, 4, 12, 30});
    int Broken = 0, Whole = 0;
    for (int I = 0; I < Context.Eigenaars().Count(); ++I) {
        TEigenaar& Owner = *Context.Eigenaars().Eigenaar(I);
        const int Before = Owner.Afrekening().VolgNr();
        GenerateIndividueleAfrekening(Run, Owner.ID());
        CheckDocument(Owner);
        CheckPageRule(Owner, Broken, Whole);
        EXPECT_EQ(Owner.Afrekening().VolgNr(), Before + 1);
    }
    EXPECT_EQ(Sources.Updated.size(), Context.Eigenaars().Count());
    EXPECT_GT(Broken, 0) << "short settlements start their payments on page 1 and get the break";
}

TEST_F(Settlement, EveryOwnerOfAGeneratedAssociationAndThePageRule) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{30, 12, 6, 160, 200});
    int Broken = 0, Whole = 0;
    for (int I = 0; I < Context.Eigenaars().Count(); ++I) {
        TEigenaar& Owner = *Context.Eigenaars().Eigenaar(I);
        GenerateIndividueleAfrekening(Run, Owner.ID());
        CheckDocument(Owner);
        CheckPageRule(Owner, Broken, Whole);
    }
    EXPECT_GT(Whole, 0) << "long cost tables push the payments to page 2 without a break";
}

TEST_F(Settlement, VersionsAreKeptAndATitleWithAFullStopStaysWhole) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{});
    TEigenaar& Owner = *Context.Eigenaars().Eigenaar(0);
    Owner.SetTitel(QStringLiteral("J. Peeters / M. Claes"));
    const QString B = Base(Owner);
    EXPECT_TRUE(B.endsWith(QStringLiteral("/Afrekeningen/Afrekening_2025-2025_J. Peeters _ M. Claes")) ||
                B.endsWith(QStringLiteral("_J. Peeters _ M. Claes")))
        << B.toStdString();
    // A .docx without its PDF is replaced, not kept as a version.
    QDir().mkpath(QFileInfo(B).absolutePath());
    QFile Stale(B + QStringLiteral(".docx"));
    ASSERT_TRUE(Stale.open(QIODevice::WriteOnly));
    Stale.write("stale");
    Stale.close();
    for (int Run3 = 0; Run3 < 3; ++Run3)
        GenerateIndividueleAfrekening(Run, Owner.ID());
    const QStringList Files = QDir(QFileInfo(B).absolutePath()).entryList(QDir::Files, QDir::Name);
    const QString Name = QFileInfo(B).fileName();
    EXPECT_EQ(Files, QStringList({Name + QStringLiteral(".docx"), Name + QStringLiteral(".pdf"),
                                  Name + QStringLiteral("_v1.docx"), Name + QStringLiteral("_v1.pdf"),
                                  Name + QStringLiteral("_v2.docx"), Name + QStringLiteral("_v2.pdf")}));
}

// A settlement made again has not reached its owner, whatever went out before it: its
// record counts no mail, on the run for one owner and on the run for several.
TEST_F(Settlement, ANewSettlementIsNotMailedYetOnEveryRun) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{});
    struct TEvents : TAfrekeningRunEvents {
        QStringList MadeIDs;
        bool Starting(const QString&) override { return true; }
        void Made(const QString& AID) override { MadeIDs << AID; }
        void Failed(const QString& AID, const QString& AText) override {
            ADD_FAILURE() << AID.toStdString() << ": " << AText.toStdString();
        }
    };
    const struct {
        const char* run;
        std::function<void(const QStringList&)> make;
    } cases[] = {
        {"one owner", [&](const QStringList& AIDs) { GenerateIndividueleAfrekening(Run, AIDs[0]); }},
        {"several",
         [&](const QStringList& AIDs) {
             TEvents Events;
             GenerateIndividueleAfrekeningen(Run, AIDs, Events);
             EXPECT_EQ(Events.MadeIDs, AIDs);
         }},
    };
    const QStringList IDs = {Context.Eigenaars().Eigenaar(0)->ID(), Context.Eigenaars().Eigenaar(1)->ID()};
    Context.Eigenaars().Eigenaar(2)->Afrekening().SetMailNr(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        for (const QString& ID : IDs) {
            Context.Eigenaars().Owner(ID)->Afrekening().SetMailNr(2);
            Context.Eigenaars().Owner(ID)->Afrekening().SetMailDate(46000.5);
        }
        Sources.Updated.clear();
        const int VolgNr = Context.Eigenaars().Owner(IDs[0])->Afrekening().VolgNr();
        c.make(c.run == QLatin1String("one owner") ? IDs.mid(0, 1) : IDs);
        for (const QString& ID : Sources.Updated) {
            const TAfrekening& Record = Context.Eigenaars().Owner(ID)->Afrekening();
            EXPECT_EQ(Record.MailNr(), 0) << ID.toStdString();
            EXPECT_EQ(Record.MailDate(), 0) << ID.toStdString();
        }
        EXPECT_FALSE(Sources.Updated.isEmpty()) << "the new record written into its row";
        EXPECT_EQ(Context.Eigenaars().Owner(IDs[0])->Afrekening().VolgNr(), VolgNr + 1);
    }
    // An owner whose settlement was not made again keeps the mail of his.
    EXPECT_EQ(Context.Eigenaars().Eigenaar(2)->Afrekening().MailNr(), 1);
}

TEST_F(Settlement, AFailureLeavesTheOldVersionAndNoRecord) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{});
    TEigenaar& Owner = *Context.Eigenaars().Eigenaar(1);
    GenerateIndividueleAfrekening(Run, Owner.ID());
    const QString B = Base(Owner);
    QFile Pdf(B + QStringLiteral(".pdf"));
    ASSERT_TRUE(Pdf.open(QIODevice::ReadOnly));
    const QByteArray Old = Pdf.readAll();
    Pdf.close();
    const int VolgNr = Owner.Afrekening().VolgNr();
    // The mail of the settlement that stays is still on record.
    Owner.Afrekening().SetMailNr(3);
    Owner.Afrekening().SetMailDate(46000.5);
    // A template without the savings table fails after everything else was written.
    Sources.Updated.clear();
    TDocumentRun Broken{Context, Sources, Recorded, SharedWord()};
    QTemporaryDir TemplateDir;
    Document Template = Document::Open(Sources.TemplateFile(cIndividueleAfrekeningTemplate));
    Template.Tables(6).Delete();
    const QString BrokenTemplate = TemplateDir.filePath(QStringLiteral("broken.docx"));
    Template.SaveAs(BrokenTemplate);
    Sources.Replaced.insert(cIndividueleAfrekeningTemplate, BrokenTemplate);
    EXPECT_THROW(GenerateIndividueleAfrekening(Broken, Owner.ID()), EWordError);
    ASSERT_TRUE(Pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(Pdf.readAll(), Old);
    EXPECT_EQ(Owner.Afrekening().VolgNr(), VolgNr);
    EXPECT_EQ(Owner.Afrekening().MailNr(), 3);
    EXPECT_EQ(Owner.Afrekening().MailDate(), 46000.5);
    EXPECT_TRUE(Sources.Updated.isEmpty());
    EXPECT_EQ(QDir(QFileInfo(B).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no version moved, no temporary file left";
}

TEST_F(Settlement, SummaryAndReserveFund) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{});
    TEigenaar& Owner = *Context.Eigenaars().Eigenaar(2);
    // With a reserve fund per owner it is called and added to the amount due.
    Context.Eigenaars().SetGarantieFondsDefinedInDB(true);
    Owner.SetGarantieFonds(Currency::FromInt(250));
    GenerateIndividueleAfrekening(Run, Owner.ID());
    QJsonArray Summary = Rows(Dump(Base(Owner) + QStringLiteral(".docx")), 2);
    const Currency Paid = RoundCurrencyHalfAway(Owner.ActualSaldo(), 2);
    const Currency Due = Currency::FromInt(250) + Owner.ActualCost() - Paid;
    EXPECT_EQ(CellText(Summary, 2, 4), BedragToCurrStr(Currency::FromInt(250)));
    EXPECT_EQ(CellText(Summary, 2, 5), BedragToCurrStr(Due < Currency() ? -Due : Due));
    EXPECT_EQ(Owner.Afrekening().Opvraging(), Currency::FromInt(250));
    // Without one, nothing is called: the owner's key total is no amount.
    Context.Eigenaars().SetGarantieFondsDefinedInDB(false);
    GenerateIndividueleAfrekening(Run, Owner.ID());
    Summary = Rows(Dump(Base(Owner) + QStringLiteral(".docx")), 2);
    const Currency Due2 = Owner.ActualCost() - Paid;
    EXPECT_EQ(CellText(Summary, 2, 4), QString());
    EXPECT_EQ(CellText(Summary, 2, 5), BedragToCurrStr(Due2 < Currency() ? -Due2 : Due2));
    EXPECT_EQ(Owner.Afrekening().Opvraging(), Currency());
    if (Due2 > Currency()) {
        EXPECT_TRUE(CellText(Summary, 4, 1).startsWith(QStringLiteral("Gelieve het bedrag van ")));
        EXPECT_TRUE(CellText(Summary, 4, 1).endsWith(QStringLiteral("BE68 5390 0754 7034.")));
    } else if (Due2 < Currency()) {
        EXPECT_EQ(CellText(Summary, 1, 5), QStringLiteral("Tegoed"));
    }
}

// A savings statement of a year that has ended, read in later: the sheet names the balance
// on the year's last day, not on the day the statement was read; a year still running names
// the day the account was brought up to date.
TEST_F(Settlement, TheSavingsBalanceOfAnEndedYearIsDatedAtItsEnd) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{});
    TEigenaar& Owner = *Context.Eigenaars().Eigenaar(2);
    const TBoekjaar& Year = *Context.ActiveBoekjaar();
    struct TCase {
        TDate Updated, Shown;
    } cases[] = {{Year.AFSDate() + 200, Year.AFSDate()}, {Year.AFSDate() - 10, Year.AFSDate() - 10}};
    for (const TCase& c : cases) {
        Context.SpaarRekening().LoadLaatstBijgewerkt(c.Updated);
        GenerateIndividueleAfrekening(Run, Owner.ID());
        const QJsonArray Savings = Rows(Dump(Base(Owner) + QStringLiteral(".docx")), 6);
        bool Found = false;
        for (qsizetype R = 1; R <= Savings.size(); ++R) {
            if (CellText(Savings, int(R), 2).startsWith(QStringLiteral("Stand Spaarrekening"))) {
                EXPECT_EQ(CellText(Savings, int(R), 2),
                          QStringLiteral("Stand Spaarrekening op ") + DatumToStr(c.Shown) + QLatin1Char(':'));
                Found = true;
            }
        }
        EXPECT_TRUE(Found);
    }
}

// A former owner whose costs went into the sale's settlement has no costs of his own
// left, while his cost lines still carry amounts: the document refuses (error 516) and
// leaves nothing behind.
TEST_F(Settlement, CostsThatDoNotMatchTheOwnersTotalAreError516) {
    Generate(TYearSize{});
    auto Former = std::make_unique<TEigenaar>(QStringLiteral("{E900}"));
    Former->SetTitel(QStringLiteral("Vroegere eigenaar"));
    TEigenaar* Owner = Context.Eigenaars().Eigenaar(Context.Eigenaars().AddEigenaar(std::move(Former)));
    Context.Kavels().KavelIndex(0)->SetEigenaarID(Owner->ID());
    auto Sold = std::make_unique<TBetalingsInfo>();
    Sold->SetTypeVerrichting(tKostVerkoop);
    Sold->SetBedrag(Currency::FromInt(-10));
    Owner->BetalingsOverzicht().Add(std::move(Sold));
    try {
        GenerateIndividueleAfrekening(Run, Owner->ID());
        ADD_FAILURE() << "no error";
    } catch (const EMervaloError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Error 516: Total Cost Discrepancy"));
    }
    EXPECT_EQ(Owner->Afrekening().VolgNr(), 0);
    EXPECT_TRUE(Sources.Updated.isEmpty());
    EXPECT_TRUE(
        QDir(Dir.filePath(QStringLiteral("Afrekeningen"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Balances on a fraction of a cent: payments in cents and old reserve calls of four
// decimals that leave ...,174, ...,7035 and ...,6725. The sheet asks the balance rounded up
// to the cent, its printed figures add up to that amount, and the mail names the same amount.
TEST_F(Settlement, TheMailNamesTheAmountTheSheetAsksAndItsFiguresAddUp) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{});
    Context.Eigenaars().SetGarantieFondsDefinedInDB(true);
    const QStringList Template = ReadMailTemplate(Sources.TemplateFile(cMailBodyTemplate));
    const struct {
        int64_t Balans;   // units of 1/10000
        int64_t Due;      // cents the sheet asks (negative: a credit)
        const char* Text; // the mail's sentence that names it
    } Cases[] = {{-2061740, 20618, "u nog € 206,18 verschuldigd bent"},
                 {-107035, 1071, "u nog € 10,71 verschuldigd bent"},
                 {126725, -1267, "u € 12,67 tegoed hebt"},
                 {-5000000, 50000, "u nog € 500 verschuldigd bent"}};
    int I = 0;
    for (const auto& C : Cases) {
        TEigenaar& Owner = *Context.Eigenaars().Eigenaar(I++);
        for (const Currency Amount :
             {Currency::FromUnits(47700), Owner.ActualCost() + Currency::FromInt(600)}) {
            auto Paid = std::make_unique<TBetalingsInfo>();
            Paid->SetDatum(Context.ActiveBoekjaar()->OVRDate() + 30);
            Paid->SetOmschrijving(QStringLiteral("Storting"));
            Paid->SetBedrag(Amount);
            Owner.BetalingsOverzicht().Add(std::move(Paid));
        }
        const Currency Balans = Currency::FromUnits(C.Balans);
        Owner.SetGarantieFonds(Owner.ActualSaldo() - Owner.ActualCost() - Balans);
        GenerateIndividueleAfrekening(Run, Owner.ID());
        ASSERT_EQ(Owner.Afrekening().Balans(), Balans);
        const QJsonObject D = Dump(Base(Owner) + QStringLiteral(".docx"));
        ExpectFiguresAddUp(D, Owner);
        const QJsonArray Summary = Rows(D, 2);
        EXPECT_EQ(Cents(CellText(Summary, 2, 5)), C.Due < 0 ? -C.Due : C.Due);
        EXPECT_EQ(CellText(Summary, 1, 5) == QLatin1String("Tegoed"), C.Due < 0);
        const QString Mail = BuildMailBody(Template, MailBodyValues(Context, Owner, nullptr));
        EXPECT_TRUE(Mail.contains(QString::fromUtf8(C.Text))) << Mail.toStdString();
    }
}

// The old files come back under their names when the new ones cannot all be put in place.
TEST(DocumentFiles, ACommitThatFailsHalfWayPutsTheOldVersionBack) {
    QTemporaryDir Dir;
    const QString Base = Dir.filePath(QStringLiteral("Afrekeningen/Afrekening_2025_Peeters"));
    auto Write = [](const QString& AName, const QByteArray& AData) {
        QFile F(AName);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(AData);
    };
    auto Read = [](const QString& AName) {
        QFile F(AName);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("(none)");
    };
    for (const bool Versions : {true, false}) {
        QDir(Dir.filePath(QStringLiteral("Afrekeningen"))).removeRecursively();
        TDocumentFiles Files(Base);
        Write(Files.DocxName(), "old docx");
        Write(Files.PdfName(), "old pdf");
        // The new .docx is there, its PDF is not: the second move fails.
        Write(Files.TempDocx(), "new docx");
        EXPECT_THROW(Files.Commit(Versions), EMervaloError);
        EXPECT_EQ(Read(Files.DocxName()), "old docx");
        EXPECT_EQ(Read(Files.PdfName()), "old pdf");
        EXPECT_EQ(QDir(QFileInfo(Base).absolutePath()).entryList(QDir::Files).size(), 2)
            << "no version left behind, no new file in place";
    }
    // Both in place: the old pair becomes version 1.
    TDocumentFiles Files(Base);
    Write(Files.TempDocx(), "new docx");
    Write(Files.TempPdf(), "new pdf");
    Files.Commit(true);
    EXPECT_EQ(Read(Files.PdfName()), "new pdf");
    EXPECT_EQ(Read(Base + QStringLiteral("_v1.pdf")), "old pdf");
    EXPECT_EQ(Read(Base + QStringLiteral("_v1.docx")), "old docx");
    EXPECT_EQ(QDir(QFileInfo(Base).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// A document that never comes (a failed final settlement) takes away the folders it made
// for itself while they are empty, and nothing else.
TEST(DocumentFiles, OneThatNeverComesTakesAwayOnlyTheEmptyFoldersItMade) {
    QTemporaryDir Dir;
    const QString Sale = Dir.filePath(QStringLiteral("Verkopen/Verkoop_7"));
    const QString Base = Sale + QStringLiteral("/Eindafrekening_7");
    const struct {
        const char* name;
        bool saleExisted, otherFile, committed, saleStays, parentStays;
    } cases[] = {
        {"made and left empty", false, false, false, false, false},
        {"someone's file in it", false, true, false, true, true},
        {"the folder was there", true, false, false, true, true},
        {"the document came", false, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Dir.filePath(QStringLiteral("Verkopen"))).removeRecursively();
        if (c.saleExisted) {
            ASSERT_TRUE(QDir().mkpath(Sale));
        }
        {
            TDocumentFiles Files(Base);
            ASSERT_TRUE(QFileInfo(Sale).isDir());
            if (c.otherFile) {
                QFile Other(Sale + QStringLiteral("/notities.txt"));
                ASSERT_TRUE(Other.open(QIODevice::WriteOnly));
            }
            if (c.committed) {
                for (const QString& Name : {Files.TempDocx(), Files.TempPdf()}) {
                    QFile F(Name);
                    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
                }
                Files.Commit(true);
            }
        }
        EXPECT_EQ(QFileInfo(Sale).isDir(), c.saleStays);
        EXPECT_EQ(QFileInfo(Dir.filePath(QStringLiteral("Verkopen"))).isDir(), c.parentStays);
        EXPECT_TRUE(QFileInfo(Dir.path()).isDir());
    }
}

// An owner's documents carry his plain name while it is his alone; owners who would meet
// on one file name each get their ID in it, every document of theirs alike (the
// settlement, the final settlement, the folder of his sale with its invoice list).
TEST(OwnerFileNames, AnIDOnlyWhereTwoOwnersWouldShareAName) {
    const struct {
        std::vector<std::pair<const char*, const char*>> owners; // ID, title
        QStringList parts;                                       // in the same order
    } cases[] = {
        {{{"E1", "Jan Peeters"}, {"E2", "An Claes"}}, {"Jan Peeters", "An Claes"}},
        {{{"E1", "Eigenaar 1"}, {"E2", "Eigenaar 1"}, {"E3", "Eigenaar 3"}},
         {"Eigenaar 1 (E1)", "Eigenaar 1 (E2)", "Eigenaar 3"}},
        // Names that meet only on disk: case, blanks, characters a file name cannot hold.
        {{{"E1", "Jan Peeters"}, {"E2", "JAN PEETERS "}}, {"Jan Peeters (E1)", "JAN PEETERS (E2)"}},
        {{{"E1", "Peeters/Claes"}, {"E2", "Peeters_Claes"}}, {"Peeters_Claes (E1)", "Peeters_Claes (E2)"}},
        {{{"E1", "J. Peeters."}, {"E2", "J. Peeters"}}, {"J. Peeters (E1)", "J. Peeters (E2)"}},
        // A title that reads as another owner's name with his ID takes his own ID too.
        {{{"E1", "Jan"}, {"E2", "Jan"}, {"E3", "Jan (E1)"}}, {"Jan (E1)", "Jan (E2)", "Jan (E1) (E3)"}},
        // IDs that differ only where a file name cannot hold them are spelled out.
        {{{"E|1", "Jan"}, {"E\"1", "Jan"}, {"E_1", "Jan"}}, {"Jan (E%007c1)", "Jan (E%00221)", "Jan (E_1)"}},
        {{{"E|1", "Jan"}, {"E2", "Jan"}}, {"Jan (E_1)", "Jan (E2)"}},
        // Ex-owners count: a sold owner's final settlement and a new owner's settlement
        // of one name stay apart.
        {{{"E1", "Vorige eigenaar"}, {"{E0}", "Vorige eigenaar"}},
         {"Vorige eigenaar (E1)", "Vorige eigenaar ({E0})"}},
    };
    TProgramContext Context;
    const TBoekjaar& Year = *AddActiveAssociation(Context, QStringLiteral("VME Test"));
    ASSERT_EQ(Year.BoekJaarAsString(0), QStringLiteral("2025-2025"));
    TEigenaars& Owners = Context.Eigenaars();
    for (const auto& c : cases) {
        Owners.Clear();
        for (const auto& [ID, Titel] : c.owners) {
            auto Owner = std::make_unique<TEigenaar>(QString::fromUtf8(ID));
            Owner->SetTitel(QString::fromUtf8(Titel));
            Owners.AddEigenaar(std::move(Owner));
        }
        QStringList Parts, Settlements;
        for (int I = 0; I < Owners.Count(); ++I) {
            const TEigenaar& Owner = *Owners.Eigenaar(I);
            Parts << OwnerFileNamePart(Owners, Owner);
            Settlements << FileNameIndividueleAfrekening(QStringLiteral("/j"), Year, Owners, Owner);
            EXPECT_EQ(Settlements.last(),
                      QStringLiteral("/j/Afrekeningen/Afrekening_2025-2025_") + Parts.last());
            EXPECT_EQ(FileNameEindAfrekening(QStringLiteral("/j"), 3, Year, Owners, Owner),
                      QStringLiteral("/j/Afrekeningen/Verkoop Lot 3 ") + Parts.last() +
                          QStringLiteral("/Eindafrekening_2025-2025_") + Parts.last());
            EXPECT_EQ(FileNameFacturenLijstVerkoop(QStringLiteral("/j"), 3, Year, Owners, Owner),
                      QStringLiteral("/j/Afrekeningen/Verkoop Lot 3 ") + Parts.last() +
                          QStringLiteral("/FacturenLijst_2025-2025"));
        }
        EXPECT_EQ(Parts, c.parts);
        QStringList Folded;
        for (const QString& S : Settlements)
            Folded << S.toCaseFolded();
        Folded.removeDuplicates();
        EXPECT_EQ(Folded.size(), Settlements.size()) << "one file per owner";
    }
}

// A document that cannot be written is told in the user's terms: the file he knows, whose
// it is, then the engine's own account, never the hidden work name.
TEST(DocumentFailures, ToldByTheFileTheUserKnows) {
    QTemporaryDir Dir;
    TDocumentFiles Files(Dir.filePath(QStringLiteral("Afrekeningen/Afrekening_2025-2025_Eigenaar 4")));
    const QString Hidden = Files.TempPdf();
    const struct {
        std::function<void()> write;
        QString whose, text;
    } cases[] = {
        {[&] {
             throw EPdfExportError("cannot export " + Hidden + " as PDF: LibreOffice ended",
                                   "LibreOffice ended");
         },
         "eigenaar [E004] - Eigenaar 4",
         "\"Afrekening_2025-2025_Eigenaar 4.pdf\" van eigenaar [E004] - Eigenaar 4 kon niet worden "
         "aangemaakt.\n"
         "Technische reden: LibreOffice ended"},
        {[] { throw EWordError("cannot write the document"); }, QString(),
         "\"Afrekening_2025-2025_Eigenaar 4.pdf\" kon niet worden aangemaakt.\n"
         "Technische reden: cannot write the document"},
    };
    for (const auto& c : cases) {
        try {
            WriteDocumentFiles(Files, c.whose, c.write);
            ADD_FAILURE() << "no failure told";
        } catch (const EWordError& AError) {
            EXPECT_EQ(AError.Message(), c.text);
        }
    }
    // A failure that is not the engine's passes as it is.
    try {
        WriteDocumentFiles(Files, QString(),
                           [] { throw EMervaloError("Error 516: Total Cost Discrepancy"); });
        ADD_FAILURE() << "no failure passed on";
    } catch (const EMervaloError& AError) {
        EXPECT_EQ(AError.Message(), QStringLiteral("Error 516: Total Cost Discrepancy"));
    }
}
