/*
 * Writes the global cost statement from a generated bookkeeping year and compares what was written
 * with the figures in memory. The base fixture's Generate fills Context, a test may then change
 * invoices or classes, and this fixture's own Generate writes the .docx and .pdf under the name
 * Base gives. Dump, Rows and CellText read the tables back, while the PDF is checked through its
 * bytes or its extracted text. Changes to Context have to come before the statement is generated,
 * since the files hold the figures of that moment. The tests that write files are skipped without
 * LibreOffice; the one on split invoices needs only the rows in memory.
 */
#include "DocumentsFixture.h"
#include "Processes.h"
#include "Unit_DocumentToolkit.h"
#include "Unit_DocxPackage.h"
#include "Unit_GlobaleKostenRekening.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"

#include <QDir>
#include <QFile>

// Its Generate(bool) hides the base class's Generate(TYearSize), which is why the tests call the
// latter as DocumentsFixture::Generate.
class GlobalStatement : public DocumentsFixture {
protected:
    // The full path without extension; callers add ".docx" or ".pdf". An active year must exist,
    // because its pointer is dereferenced.
    QString Base() { return GlobaleKostenRekeningBase(Sources.Folder, *Context.ActiveBoekjaar()); }
    // Gives AAnswer to every question and records its text. Asked is cleared first, so it holds
    // the questions of the last run only.
    bool Generate(bool AAnswer = true) {
        Asked.clear();
        return GenerateGlobaleKostenRekening(Run, [&](const QString& AQuestion) {
            Asked << AQuestion;
            return AAnswer;
        });
    }
    QStringList Asked;
};

TEST_F(GlobalStatement, OneNumberedTableForEachClassWithInvoicesAndTheGrandTotal) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    DocumentsFixture::Generate(TYearSize{});
    // A class without invoices gets no table and no number.
    Context.KostKlassen().AddKostKlasse(std::make_unique<TKostKlasse>(QStringLiteral("Zwembad"), 100, false));
    // The distributions follow the number of classes, less one, so they are resized after the
    // class is added. An entry gained this way is a zero amount.
    for (int F = 0; F < Context.Facturen().Count(); ++F)
        Context.Facturen().Factuur(F)->KostVerdeling().resize(size_t(Context.KostKlassen().Count() - 1));
    ASSERT_TRUE(Generate());
    EXPECT_TRUE(Asked.isEmpty());
    ASSERT_TRUE(QFile::exists(Base() + QStringLiteral(".pdf")));
    const QJsonObject D = Dump(Base() + QStringLiteral(".docx"));
    const TKostKlassen& Klassen = Context.KostKlassen();
    QStringList Expected;
    Currency Sum;
    for (int K = 0; K < Klassen.Count(); ++K) {
        if (Klassen.KostKlasse(K)->KostList().Count() == 0) continue;
        // The number counts the classes listed so far, not K: if the second class has no invoices,
        // the third is titled "2. ".
        Expected << QStringLiteral("%1. %2").arg(Expected.size() + 1).arg(Klassen.KostKlasse(K)->Naam());
        Sum += GlobalClassTotal(Context, K);
    }
    // Guards the expectation itself: had the added class received a cost, the test would no longer
    // cover an empty class.
    EXPECT_FALSE(Expected.join(QLatin1Char(' ')).contains(QLatin1String("Zwembad")));
    const QJsonArray Tables = D[QStringLiteral("tables")].toArray();
    // Two tables come before those of the classes. Rows counts tables from 1 and this array from
    // 0, so the first class table is index 2 here and would be 3 for Rows.
    ASSERT_EQ(Tables.size(), 2 + Expected.size());
    QStringList Titles;
    for (qsizetype T = 2; T < Tables.size(); ++T) {
        const QJsonArray R = Tables[T].toObject()[QStringLiteral("rows")].toArray();
        Titles << CellText(R, 1, 1);
        EXPECT_EQ(R[0].toArray()[0].toObject()[QStringLiteral("span")].toInt(), 5);
        // Every class table ends with its total, merged to the right, banded and bold.
        const QJsonArray Last = R.last().toArray();
        EXPECT_TRUE(Last[0].toObject()[QStringLiteral("text")].toString().startsWith(
            QStringLiteral("Totaal Rubriek ")));
        // The label cell covers five columns, so the row has only two cells and the amount is at
        // index 1.
        EXPECT_EQ(Last[0].toObject()[QStringLiteral("span")].toInt(), 5);
        EXPECT_EQ(Last[1].toObject()[QStringLiteral("fill")].toString(), QStringLiteral("F2F2F2"));
        EXPECT_TRUE(Last[1].toObject()[QStringLiteral("bold")].toBool());
    }
    EXPECT_EQ(Titles, Expected);
    const QJsonArray Totals = Rows(D, 2);
    EXPECT_EQ(CellText(Totals, 1, 1), QStringLiteral("Algemeen Totaal"));
    EXPECT_EQ(CellText(Totals, 2, 5), QStringLiteral("Totaal Globale Kostenrekening"));
    EXPECT_EQ(CellText(Totals, 2, 6), BedragToCurrStr(Context.Facturen().TotaalBedrag()));
    EXPECT_EQ(Sum, Context.Facturen().TotaalBedrag());
    EXPECT_EQ(CellText(Rows(D, 1), 4, 2), Context.ActiveBoekjaar()->BoekJaarAsString(1));
}

TEST_F(GlobalStatement, AnInvoiceSplitOverClassesStandsInEachWithItsShare) {
    DocumentsFixture::Generate(TYearSize{});
    // No document is generated in this test, so it calculates the class costs itself before asking
    // for the rows.
    Context.KostKlassen().CalculateGlobalKost();
    const TKostKlassen& Klassen = Context.KostKlassen();
    const TFactuur* Split = nullptr;
    // Takes the first invoice with an amount in at least two classes and a private distribution,
    // so that both kinds of split are covered.
    for (int F = 0; F < Context.Facturen().Count() && !Split; ++F) {
        const TFactuur* Invoice = Context.Facturen().Factuur(F);
        int Classes = 0;
        for (int K = 0; K < Klassen.Count(); ++K)
            Classes += Invoice->GetBedrag(K).IsZero() ? 0 : 1;
        if (Classes >= 2 && !Invoice->PrivateKostverdeling().isEmpty()) Split = Invoice;
    }
    ASSERT_TRUE(Split);
    for (int K = 0; K < Klassen.Count(); ++K) {
        const std::vector<QStringList> Rows = GlobalOverviewRows(Context, Klassen.KostKlasse(K)->Naam());
        const auto It = std::find_if(Rows.begin(), Rows.end(),
                                     [&](const QStringList& R) { return R[2] == Split->FactuurID(); });
        if (Split->GetBedrag(K).IsZero()) {
            EXPECT_EQ(It, Rows.end());
        } else {
            // Stops the test before the end iterator would be dereferenced below.
            ASSERT_NE(It, Rows.end()) << K;
            EXPECT_EQ((*It)[5], BedragToCurrStr(Split->GetBedrag(K)));
        }
        // A class without rows has no total line either, and back() on an empty vector is
        // undefined.
        if (!Rows.empty()) {
            EXPECT_EQ(Rows.back()[4], QStringLiteral("Totaal voor Rubriek ") + Klassen.KostKlasse(K)->Naam() +
                                          QStringLiteral("  "));
        }
    }
    Currency Total;
    const std::vector<TGlobalClassRow> Grid = GlobalClassRows(Context, Total);
    // The private class's row stands at its class index and shows "/" for its quota; the last row
    // of the grid is the grand total.
    EXPECT_EQ(Grid[size_t(Klassen.PriveIndex())].Quotiteit, QStringLiteral("/"));
    EXPECT_EQ(Grid.back().Kost, BedragToCurrStr(Context.Facturen().TotaalBedrag()));
}

TEST_F(GlobalStatement, TotalsThatDoNotAddUpWriteNothingAndNoKeepsTheOldFiles) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    DocumentsFixture::Generate(TYearSize{});
    ASSERT_TRUE(Generate());
    QFile Pdf(Base() + QStringLiteral(".pdf"));
    ASSERT_TRUE(Pdf.open(QIODevice::ReadOnly));
    const QByteArray Old = Pdf.readAll();
    Pdf.close();
    // Answering No to the overwrite question leaves the files.
    EXPECT_FALSE(Generate(false));
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked[0],
              QStringLiteral("Bestand FacturenLijst_2025-2025 Bestaat reeds.\rBestand overschrijven?"));
    // An invoice whose amount no longer matches its distribution: error 815, old files stay.
    TFactuur* Invoice = Context.Facturen().Factuur(0);
    Invoice->SetFactuurBedrag(Invoice->FactuurBedrag() + Currency::FromInt(1));
    try {
        // Answering yes rules out the overwrite question as the reason for stopping: the class
        // amounts now add up to 1 less than the invoices.
        Generate(true);
        ADD_FAILURE() << "no error";
    } catch (const EMervaloError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Internal Error 815: Total amount incorrect"));
    }
    ASSERT_TRUE(Pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(Pdf.readAll(), Old);
    // Just the .docx and the .pdf. Hidden files are counted too, so a temporary file left behind
    // would show.
    EXPECT_EQ(QDir(QFileInfo(Base()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Invoices whose class amounts carry fractions of a cent (three of 5,5567 would print as
// 5,56 each under a total of 16,67): every printed total is the sum of the printed
// figures above it, up to the grand total, which stays the invoices' total. A class
// title goes to the next page with its first rows and the headings repeat there.
TEST_F(GlobalStatement, PrintedTotalsAreTheSumsOfThePrintedFigures) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    DocumentsFixture::Generate(TYearSize{});
    int Shifted = 0;
    for (int F = 0; F < Context.Facturen().Count() && Shifted < 3; ++F) {
        std::vector<Currency>& Split = Context.Facturen().Factuur(F)->KostVerdeling();
        if (Split.size() < 2 || Split[0].IsZero() || Split[1].IsZero()) continue;
        // A unit is 1/10000, so 0,0033 moves from one class to the other and the invoice's own
        // total stays the same. Amounts of 10,00 and 5,00 become 10,0033 and 4,9967, which still
        // round to 10,00 and 5,00. Three such shifts in one class add up to 0,0099, enough to put
        // an unrounded total a cent off its printed lines.
        Split[0] += Currency::FromUnits(33);
        Split[1] -= Currency::FromUnits(33);
        ++Shifted;
    }
    // Without a shifted invoice the sums would agree trivially and prove nothing.
    ASSERT_GT(Shifted, 0) << "invoices split over two classes";
    ASSERT_TRUE(Generate());
    const QJsonObject D = Dump(Base() + QStringLiteral(".docx"));
    const QJsonArray Tables = D[QStringLiteral("tables")].toArray();
    // Keeps digits and minus signs only, which gives cents because amounts are printed with two
    // decimals: "€ 1.234,56" becomes 123456. A text without digits gives 0.
    auto Cents = [](const QJsonValue& ACell) {
        QString Digits;
        for (const QChar C : ACell.toObject()[QStringLiteral("text")].toString())
            if (C.isDigit() || C == QLatin1Char('-')) Digits += C;
        return Digits.toLongLong();
    };
    int64_t Grand = 0;
    for (qsizetype T = 2; T < Tables.size(); ++T) {
        const QJsonArray R = Tables[T].toObject()[QStringLiteral("rows")].toArray();
        int64_t Lines = 0, Accounts = 0;
        // The first two rows are the title and the column headings.
        for (qsizetype I = 2; I < R.size(); ++I) {
            const QJsonArray Row = R[I].toArray();
            const QString First = Row[0].toObject()[QStringLiteral("text")].toString();
            // An invoice line has six cells with text in the third. Total rows are merged, so
            // their amount is in the second cell.
            if (Row.size() == 6 && !Row[2].toObject()[QStringLiteral("text")].toString().isEmpty()) {
                Lines += Cents(Row[5]);
            } else if (First.startsWith(QStringLiteral("Totaal voor Rekening"))) {
                EXPECT_EQ(Cents(Row[1]), Lines) << First.toStdString();
                Accounts += Lines;
                // Each account starts again from zero, while Accounts runs on to the class total.
                Lines = 0;
            } else if (First.startsWith(QStringLiteral("Totaal Rubriek"))) {
                EXPECT_EQ(Cents(Row[1]), Accounts) << First.toStdString();
                Grand += Accounts;
            }
        }
    }
    const QJsonArray Totals = Rows(D, 2);
    // The same cell as in the next check, indexed from 0: it must equal both the sum of the
    // printed figures and the invoices' total.
    EXPECT_EQ(Cents(Totals[1].toArray()[5]), Grand);
    EXPECT_EQ(CellText(Totals, 2, 6), BedragToCurrStr(Context.Facturen().TotaalBedrag()));

    QFile Docx(Base() + QStringLiteral(".docx"));
    ASSERT_TRUE(Docx.open(QIODevice::ReadOnly));
    QByteArray Xml;
    for (const TDocxPart& Part : ReadDocxPackage(Docx.readAll(), Docx.fileName()))
        if (Part.Name == QLatin1String("word/document.xml")) Xml = Part.Data;
    // Two repeating rows for each class table and none in the first two tables: seven tables give
    // 2 * 5 = 10.
    EXPECT_EQ(Xml.count("<w:tblHeader"), 2 * (Tables.size() - 2)) << "title and headings of every class";
    EXPECT_GT(Xml.count("<w:keepNext"), 0);
}

// The statement's "Factuur Nr" column holds the longest number the journals give, the
// journal code "DV" and eight digits, on one line; the date column its date. A number
// broken over two lines reads as two pieces in the PDF's text.
TEST_F(GlobalStatement, TheLongestInvoiceNumberAndEveryDateStandOnOneLine) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    DocumentsFixture::Generate(TYearSize{});
    // The first three invoices are renumbered below by index.
    ASSERT_GT(Context.Facturen().Count(), 2);
    // The widest of each journal: "DV", "F", "C" with the year and four digits, on dates
    // of two-digit days and months.
    const QStringList longest = {QStringLiteral("DV20258888"), QStringLiteral("F20258888"),
                                 QStringLiteral("C20258888")};
    for (int F = 0; F < longest.size(); ++F) {
        TFactuur* Invoice = Context.Facturen().Factuur(F);
        // The number is held in the list's strings and in the invoice itself, so both are changed
        // together.
        Context.Facturen().SetStrings(F, longest[F]);
        Invoice->SetFactuurID(longest[F]);
        Invoice->SetInvoerDatum(EncodeDate(2025, 12, 28));
    }
    // Recalculated after the renumbering and before the statement, so that the calculations work
    // with the new numbers.
    Context.KostKlassen().CalculateQuotiteiten();
    Context.Kavels().CalculateKavelKosten();
    ASSERT_TRUE(Generate());
    const TProcessResult P =
        RunProgram(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), Base() + QStringLiteral(".pdf"), QStringLiteral("-")},
                   {.TimeoutMs = 60000});
    ASSERT_TRUE(PeerSucceeded(P));
    const QString Text = QString::fromUtf8(P.Out);
    ASSERT_FALSE(Text.isEmpty());
    for (const QString& ID : longest) {
        EXPECT_TRUE(Text.contains(ID)) << ID.toStdString() << "\n" << Text.left(3000).toStdString();
    }
    for (int F = 0; F < Context.Facturen().Count(); ++F) {
        const TFactuur* Invoice = Context.Facturen().Factuur(F);
        // Invoices of a zero amount are not required to appear in the statement.
        if (Invoice->FactuurBedrag().IsZero()) continue;
        EXPECT_TRUE(Text.contains(Invoice->FactuurID())) << Invoice->FactuurID().toStdString();
        EXPECT_TRUE(Text.contains(DocumentDate(Invoice->InvoerDatum(), true)))
            << DocumentDate(Invoice->InvoerDatum(), true).toStdString();
    }
}
