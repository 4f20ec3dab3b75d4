/*
 * Builds the year's global cost statement as a Word document with its PDF, and the same figures as
 * rows of text for a grid. GenerateGlobaleKostenRekening first recalculates the cost buckets, then
 * writes and places the files; the row functions read the buckets as they stand, so that
 * calculation must have run before them. Every printed total and invoice amount comes from
 * PrintedGlobal, which keeps document and rows equal to the cent. Exact sums are kept beside the
 * printed ones, and the document is written only when they match the total of the invoices.
 */
#include "Unit_GlobaleKostenRekening.h"

#include "Unit_Errors.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_StrCompare.h"
#include "Unit_VME.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace {
// Takes from each invoice its amount for class AKostIndex and leaves the sum unrounded; an empty
// bucket gives zero.
Currency BucketTotal(const TGlobalKost& ABucket, int AKostIndex) {
    Currency Sum;
    for (const TFactuur* F : ABucket.InvoiceList())
        Sum += F->GetBedrag(AKostIndex);
    return Sum;
}

QString SupplierRef(const TModelContext& AContext, const TFactuur& AInvoice) {
    // An invoice whose supplier left the list while the program runs shows none.
    const TLeverancier* Supplier = AContext.Leveranciers().Supplier(AInvoice.LeverancierID());
    return Supplier ? Supplier->ShortRef() : QString();
}
// The statement's figures in whole cents, each level adding up to the one above it:
// the grand total rounded, the class totals apportioned to it, the account totals to
// their class's, the invoices to their account's.
struct TPrintedGlobal {
    Currency Grand;
    std::vector<Currency> Class;                            // per class index
    std::vector<std::vector<Currency>> Account;             // per class, per bucket
    std::vector<std::vector<std::vector<Currency>>> Amount; // per class, bucket, invoice
};

// Goes through the classes twice: the grand total needs every exact class total, and only once it
// is rounded can the cents be handed down to classes, accounts and invoices. A printed invoice
// amount can therefore differ by a cent from that amount rounded by itself.
TPrintedGlobal PrintedGlobal(const TModelContext& AContext) {
    const TKostKlassen& Klassen = AContext.KostKlassen();
    TPrintedGlobal P;
    std::vector<Currency> Classes;
    Currency Grand;
    for (int K = 0; K < Klassen.Count(); ++K) {
        Classes.push_back(GlobalClassTotal(AContext, K));
        Grand += Classes.back();
    }
    P.Grand = RoundCurrencyHalfAway(Grand, 2);
    P.Class = ApportionToCents(Classes, P.Grand);
    // Sized for all classes, so a class without accounts keeps its index and just holds empty
    // lists. The buckets and invoices are added in list order, and readers must index them in that
    // same order.
    P.Account.resize(Classes.size());
    P.Amount.resize(Classes.size());
    for (int K = 0; K < Klassen.Count(); ++K) {
        const auto& List = Klassen.KostKlasse(K)->KostList();
        std::vector<Currency> Accounts;
        for (int B = 0; B < List.Count(); ++B)
            Accounts.push_back(BucketTotal(*List.Objects(B), K));
        // With accounts of 10.006 and 10.007 in a class printed as 20.01, both first drop to 10.00
        // and the missing cent goes to the second, which lost more: 10.00 and 10.01. Rounded
        // separately they would show 10.01 twice, a cent more than their total.
        P.Account[size_t(K)] = ApportionToCents(Accounts, P.Class[size_t(K)]);
        for (int B = 0; B < List.Count(); ++B) {
            std::vector<Currency> Amounts;
            for (const TFactuur* F : List.Objects(B)->InvoiceList())
                Amounts.push_back(F->GetBedrag(K));
            P.Amount[size_t(K)].push_back(ApportionToCents(Amounts, P.Account[size_t(K)][size_t(B)]));
        }
    }
    return P;
}
} // namespace

// The exact total, for adding up and comparing; the figure to print is the class's share in
// PrintedGlobal.
Currency GlobalClassTotal(const TModelContext& AContext, int AKostIndex) {
    const TKostKlasse* Klasse = AContext.KostKlassen().KostKlasse(AKostIndex);
    Currency Sum;
    for (int B = 0; B < Klasse->KostList().Count(); ++B)
        Sum += BucketTotal(*Klasse->KostList().Objects(B), AKostIndex);
    return Sum;
}

// A path without extension, to which TDocumentFiles adds .docx and .pdf. The year's text is made
// safe because a "/" in it would otherwise act as a folder separator.
QString GlobaleKostenRekeningBase(const QString& AYearFolder, const TBoekjaar& ABoekjaar) {
    return AYearFolder + QStringLiteral("/Afrekeningen/FacturenLijst_") +
           SafeFileNamePart(ABoekjaar.BoekJaarAsString(0));
}

// Commits without keeping versions, so an existing statement is replaced and not renamed; asking
// the user first is up to the caller.
void WriteGlobalKostFile2(TDocumentRun& ARun, const QString& ATemplate, const QString& ADestination) {
    WriteGlobalKostFileUncommitted(ARun, ATemplate, ADestination)->Commit(false);
}

// The files come back under their temporary names: the caller has to Commit them, and letting the
// result go without that removes them. An exception on the way leaves a statement already at the
// final name untouched.
std::unique_ptr<TDocumentFiles> WriteGlobalKostFileUncommitted(TDocumentRun& ARun, const QString& ATemplate,
                                                               const QString& ADestination) {
    const TModelContext& Ctx = ARun.Context;
    TDocumentHooks& Hooks = ARun.Hooks;
    Document Doc = OpenTemplate(ARun, ATemplate);
    ReplaceHeaderPlaceholders(Doc, *Ctx.ActiveVME(), ARun.Sources.Agent());
    ReplaceFooterDate(Doc, Today());
    Doc.Tables(1).CellAt(4, 2).SetText(Ctx.ActiveBoekjaar()->BoekJaarAsString(1));
    Hooks.ProgressStep();
    Hooks.GaugeInfo(QStringLiteral("Writing global data..."));

    // The template's second table is the model for each class table: its first two rows give the
    // headings, column widths and title height. It is read here and in the loop, so it may only be
    // turned into the totals table after the last class.
    const Table Model = Doc.Tables(2);
    QStringList Headings;
    for (int C = 1; C <= 6; ++C)
        Headings << Model.CellAt(2, C).Text().trimmed();
    Currency GrandTotal;
    const TKostKlassen& Klassen = Ctx.KostKlassen();
    const TPrintedGlobal Printed = PrintedGlobal(Ctx);
    int Number = 0;
    for (int K = 0; K < Klassen.Count(); ++K) {
        const TKostKlasse* Klasse = Klassen.KostKlasse(K);
        // An empty class gets no table and no number, so the printed numbers have no gaps: when
        // the second of three classes is empty, the third is printed as 2. K keeps counting, as it
        // is the index into Printed.
        if (Klasse->KostList().Count() == 0) continue;
        ++Number;
        QStringList Lines;
        std::vector<int> AccountRows, AccountTotalRows;
        AddTableLine(Lines, {QString::number(Number) + QStringLiteral(". ") + Klasse->Naam()});
        AddTableLine(Lines, Headings);
        Hooks.MainGaugeStep();
        Hooks.ShowStatus(0, QStringLiteral("Aanmaken Globaal Kostoverzicht [") + Klasse->Naam() +
                                QStringLiteral("]..."));
        Hooks.ProgressStep();
        Hooks.GaugeInfo(Klasse->Naam() + QStringLiteral("..."));
        Currency ClassTotal;
        for (int B = 0; B < Klasse->KostList().Count(); ++B) {
            const QString Account = Klasse->KostList().Strings(B);
            const TGlobalKost& Bucket = *Klasse->KostList().Objects(B);
            AddTableLine(Lines, {Account, Ctx.MARList().FindOmschrijving(Account)});
            // Table rows count from 1, so the number of lines right after adding one is that
            // line's row. The title and headings take rows 1 and 2, which puts the first account
            // on row 3.
            AccountRows.push_back(int(Lines.size()));
            for (size_t I = 0; I < Bucket.InvoiceList().size(); ++I) {
                const TFactuur* F = Bucket.InvoiceList()[I];
                AddTableLine(Lines, {QString(), DocumentDate(F->InvoerDatum(), true), F->FactuurID(),
                                     SupplierRef(Ctx, *F), F->Omschrijving(),
                                     BedragToCurrStr(Printed.Amount[size_t(K)][size_t(B)][I])});
            }
            // The unrounded total feeds the check at the end; the line below prints the
            // apportioned one.
            const Currency AccountTotal = BucketTotal(Bucket, K);
            AddTableLine(Lines, {QString(), QString(), QString(), QString(),
                                 QStringLiteral("Totaal voor Rekening ") + Account,
                                 BedragToCurrStr(Printed.Account[size_t(K)][size_t(B)])});
            AccountTotalRows.push_back(int(Lines.size()));
            ClassTotal += AccountTotal;
        }
        AddTableLine(Lines, {});
        AddTableLine(Lines, {QString(), QString(), QString(), QString(),
                             QStringLiteral("Totaal Rubriek ") + Klasse->Naam(),
                             BedragToCurrStr(Printed.Class[size_t(K)])});
        const int ClassTotalRow = int(Lines.size());
        GrandTotal += ClassTotal;

        Table T = Doc.AppendTable(Lines);
        for (int C = 1; C <= 6; ++C)
            T.SetColumnWidth(C, std::round(Model.CellAt(2, C).Width()));
        // Column 6 is aligned before any merging, because a merge leaves its row with fewer cells
        // and the amount no longer stands at index 6.
        for (int R = 1; R <= T.RowsCount(); ++R)
            T.CellAt(R, 6).Format({.Alignment = wdAlignParagraphRight});
        T.Rows(1).SetHeight(Model.Rows(1).Height());
        T.CellAt(1, 1).Merge(4);
        T.CellAt(1, 1).Format({.Bold = true,
                               .FontName = QStringLiteral("Arial"),
                               .FontSize = 11,
                               .Alignment = wdAlignParagraphLeft,
                               .VerticalCenter = true});
        T.Rows(2).Format({.Bold = true, .Shading = wdColorBand, .Box = true});
        // A class title never stands alone at the foot of a page: it and the headings go
        // with the first account, and the headings come back on every page.
        T.Rows(1).SetHeadingFormat();
        T.Rows(2).SetHeadingFormat();
        for (int R = 1; R <= std::min(3, T.RowsCount()); ++R)
            T.Rows(R).KeepWithNext();
        for (int R : AccountRows) {
            T.Rows(R).Format({.Bold = true, .Shading = wdColorBand});
            T.CellAt(R, 2).Merge(4);
            T.CellAt(R, 2).Format({.Alignment = wdAlignParagraphLeft});
        }
        // The box around the amount comes before the merge for the same reason: afterwards cell 6
        // of this row is gone.
        for (int R : AccountTotalRows) {
            T.CellAt(R, 6).Format({.Box = true});
            T.CellAt(R, 1).Merge(4);
            T.CellAt(R, 1).Format({.Alignment = wdAlignParagraphRight});
        }
        T.CellAt(ClassTotalRow, 1).Merge(4);
        T.CellAt(ClassTotalRow, 1).Format({.Alignment = wdAlignParagraphRight});
        T.Rows(ClassTotalRow).Format({.Bold = true, .Shading = wdColorBand});
        // Runs to the row's own cell count, since the merge above has already made it shorter than
        // six.
        for (int C = 1; C <= T.Rows(ClassTotalRow).CellsCount(); ++C)
            T.CellAt(ClassTotalRow, C).Format({.Box = true});
    }

    Hooks.ProgressStep();
    Hooks.GaugeInfo(QStringLiteral("Calculating Totals..."));
    // Appending the class tables has left the template's table at index 2. Deleting its heading
    // row moves the third row up, so the row formatted and filled from here on as row 2 is the
    // template's former row 3.
    Table Totals = Doc.Tables(2);
    Totals.CellAt(1, 1).SetText(QStringLiteral("Algemeen Totaal"));
    Totals.Rows(2).Delete();
    Totals.Rows(2).Format({.Bold = true, .Shading = wdColorBand, .Box = true});
    Totals.CellAt(2, 5).SetText(QStringLiteral("Totaal Globale Kostenrekening"));
    // Compares exact sums, so rounding cannot cause a difference; an invoice amount that reached
    // no bucket, or one counted twice, does. It stands before the files are named and saved, so a
    // wrong statement never reaches the disk.
    if (GrandTotal != Ctx.Facturen().TotaalBedrag())
        throw EMervaloError(QStringLiteral("Internal Error 815: Total amount incorrect"));
    Totals.CellAt(2, 6).SetText(BedragToCurrStr(Printed.Grand));

    Hooks.MainGaugeStep();
    Hooks.ShowStatus(0, QStringLiteral("Aanmaken PDF..."));
    auto Files = NewDocumentFiles(ARun, ADestination);
    Hooks.ProgressStep();
    Hooks.GaugeInfo(QStringLiteral("Saving File..."));
    Hooks.ProgressStep();
    Hooks.GaugeInfo(QStringLiteral("Aanmaken PDF..."));
    SaveDocumentAndPdf(ARun, Doc, *Files);
    return Files;
}

// Returns false when the user keeps the existing statement; the buckets have been recalculated by
// then all the same. Failures in writing or placing the files come out as exceptions, not as
// false.
bool GenerateGlobaleKostenRekening(TDocumentRun& ARun,
                                   const std::function<bool(const QString&)>& AOverwrite) {
    ARun.Context.KostKlassen().CalculateGlobalKost();
    const QString Base = GlobaleKostenRekeningBase(ARun.Sources.YearFolder(), *ARun.Context.ActiveBoekjaar());
    // Only an existing PDF leads to the question; a .docx left without its PDF is replaced
    // unasked.
    if (QFile::exists(Base + QStringLiteral(".pdf")) &&
        !AOverwrite(QStringLiteral("Bestand ") + QFileInfo(Base).fileName() +
                    QStringLiteral(" Bestaat reeds.") + QLatin1Char('\r') +
                    QStringLiteral("Bestand overschrijven?")))
        return false;
    ARun.Hooks.ShowStatus(0, QStringLiteral("Aanmaken Globaal Kostoverzicht..."));
    WriteGlobalKostFile2(ARun, ARun.Sources.TemplateFile(cGlobaalKostoverzichtTemplate), Base);
    ARun.Hooks.ShowStatus(0, QString());
    return true;
}

// Gives one row per class, empty ones included, and a closing total row. ATotal starts again from
// zero and returns the exact sum, which can differ by a fraction of a cent from the rounded total
// in the last row.
std::vector<TGlobalClassRow> GlobalClassRows(const TModelContext& AContext, Currency& ATotal) {
    std::vector<TGlobalClassRow> Rows;
    ATotal = Currency();
    const TKostKlassen& Klassen = AContext.KostKlassen();
    const TPrintedGlobal Printed = PrintedGlobal(AContext);
    for (int K = 0; K < Klassen.Count(); ++K) {
        const TKostKlasse* Klasse = Klassen.KostKlasse(K);
        const bool Prive = SameText(Klasse->Naam(), QStringLiteral("Privé"));
        Rows.push_back({Klasse->Naam(),
                        Prive ? QStringLiteral("/") : QString::number(Klasse->CalculatedQuotiteit()),
                        BedragToCurrStr(Printed.Class[size_t(K)])});
        ATotal += GlobalClassTotal(AContext, K);
    }
    Rows.push_back({QString(), QStringLiteral("Totaal:"), BedragToCurrStr(Printed.Grand)});
    return Rows;
}

// Each row has seven columns: an account's total stands in the last, its invoices' amounts in the
// one before. A blank or unknown class name, or a class without accounts, gives no rows at all,
// not even a total.
std::vector<QStringList> GlobalOverviewRows(const TModelContext& AContext, const QString& AKostKlasse) {
    std::vector<QStringList> Rows;
    const QString Name = AKostKlasse.trimmed();
    const int K = Name.isEmpty() ? -1 : AContext.KostKlassen().FindIndex(Name);
    if (K < 0) return Rows;
    const TKostKlasse* Klasse = AContext.KostKlassen().KostKlasse(K);
    const TPrintedGlobal Printed = PrintedGlobal(AContext);
    for (int B = 0; B < Klasse->KostList().Count(); ++B) {
        const QString Account = Klasse->KostList().Strings(B);
        const TGlobalKost& Bucket = *Klasse->KostList().Objects(B);
        Rows.push_back({Account, AContext.MARList().FindOmschrijving(Account), QString(), QString(),
                        QString(), QString(), BedragToCurrStr(Printed.Account[size_t(K)][size_t(B)])});
        for (size_t I = 0; I < Bucket.InvoiceList().size(); ++I) {
            const TFactuur* F = Bucket.InvoiceList()[I];
            Rows.push_back({QString(), DatumToStr(F->InvoerDatum()), F->FactuurID(),
                            SupplierRef(AContext, *F), F->Omschrijving(),
                            BedragToCurrStr(Printed.Amount[size_t(K)][size_t(B)][I]), QString()});
        }
    }
    if (Rows.empty()) return Rows;
    // A blank row sets the class total apart. That total goes in the sixth column, under the
    // invoice amounts it adds up.
    Rows.push_back(QStringList(7, QString()));
    QStringList Total(7, QString());
    Total[4] = QStringLiteral("Totaal voor Rubriek ") + Klasse->Naam() + QStringLiteral("  ");
    Total[5] = BedragToCurrStr(Printed.Class[size_t(K)]);
    Rows.push_back(Total);
    return Rows;
}
