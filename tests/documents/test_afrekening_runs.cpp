/*
 * Checks how settlement runs drive their host: which documents they ask for, in what order, what
 * they tell the user and what they leave in the books. Most tests hand TAfrekeningRuns a recording
 * host that logs callbacks and can fail, abort, refuse a save or stage small files on demand; the
 * assertions then compare that log, the scripted message boxes and the data in Context. The two
 * tests on AllOwnersRun use the real document routines instead and skip when LibreOffice is
 * absent. Switches and message answers have to be set before the run that consults them, and tests
 * with several runs reset the logs in between.
 */
#include "DocumentsFixture.h"
#include "HeldFile.h"
#include "OfficeProcesses.h"
#include "Unit_AfrekeningRuns.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_Facturen.h"
#include "Unit_IndividueleAfrekening.h"
#include "Unit_Kavels.h"
#include "Unit_MessageService.h"

#include <QDir>
#include <functional>

namespace {
// Records what a run asks of the window and the document writers.
struct TRecordedRunHost : TAfrekeningRunHost {
    // One log for opening, documents, single carries and closing, so a test can check the order
    // across different callbacks. Progress positions, saves and bulk transfers are kept elsewhere.
    QStringList Calls;
    QStringList Positions;
    // Starts without a value, which a run can tell apart from an empty list.
    std::optional<QStringList> Sold;
    // Replaced by each bulk transfer, so it shows the latest one and stays filled until the next.
    // Single transfers go to Calls instead.
    QStringList Carried;
    QString FailFor;     // the owner whose document raises
    int AbortAfter = -1; // Abort pressed once that many documents are made
    // Counts individual settlements that did not raise. A final settlement does not add to it.
    int Made = 0;
    // True between OpenProgress and CloseProgress; the document callbacks check it, and a test
    // reads it after an exception to see that the progress was closed.
    bool Open = false;

    void OpenProgress(const TRunProgress& ASetup) override {
        Open = true;
        Calls << QStringLiteral("open ") + ASetup.Header;
    }
    void DialogInfo(const QString&) override {}
    void ProgressPosition(int, const QString& AInfo3) override { Positions << AInfo3; }
    void TimeInfo(TDateTime, int, int) override {}
    void CloseProgress() override {
        Open = false;
        Calls << QStringLiteral("close");
    }
    // With AbortAfter 3 this is false while Made is 0, 1 or 2 and true from 3 on. The default -1
    // fails the first condition, so nothing is aborted.
    bool Aborted() const override { return AbortAfter >= 0 && Made >= AbortAfter; }
    void GenerateIndividueleAfrekening(const QString& AID) override {
        EXPECT_TRUE(Open);
        // Raised before the count and the log entry, so a failing owner leaves no "doc" line, does
        // not raise Made and has nothing staged.
        if (AID == FailFor) throw EMervaloError(QStringLiteral("Error 516: Total Cost Discrepancy"));
        ++Made;
        Calls << QStringLiteral("doc ") + AID;
        Stage(AID);
    }
    // Owner by owner, as the document run tells it.
    void GenerateIndividueleAfrekeningen(const QStringList& AIDs, TAfrekeningRunEvents& AEvents) override {
        for (const QString& ID : AIDs) {
            // A false answer ends the loop: the owners still to come get neither Made nor Failed.
            if (!AEvents.Starting(ID)) break;
            try {
                GenerateIndividueleAfrekening(ID);
                AEvents.Made(ID);
            } catch (const EMervaloError& AError) {
                // A failure is turned into an event and the loop moves on to the next owner.
                // Exceptions of other types are not caught here and would end the run.
                AEvents.Failed(ID, AError.Message());
            }
        }
    }
    void GenerateEindAfrekening(const QString& AID, int ALot) override {
        EXPECT_TRUE(Open);
        if (AID == FailFor) throw EMervaloError(QStringLiteral("Error 517: Total Cost Discrepancy"));
        Calls << QStringLiteral("final %1 %2").arg(AID).arg(ALot);
        // Comes after the failure check, so the hook sees only settlements that did not raise. A
        // test uses it to change the owner's record as a document run would.
        if (OnFinal) OnFinal(AID);
        Stage(AID);
    }
    std::function<void(const QString&)> OnFinal; // what the document run records
    std::optional<QStringList> EigenaarsNextBoekjaar() override { return Sold; }
    void TransferAfrekeningToLastBoekjaar(TEigenaar& AEigenaar) override {
        Calls << QStringLiteral("carry ") + AEigenaar.ID();
    }
    void TransferAfrekeningenToLastBoekjaar(const QStringList& AIDs) override { Carried = AIDs; }

    // The run's unit of work: what the window answers to the save first, and the run's own save.
    bool SaveFirst = true;
    QString SaveFails; // the reason the run's save raises with, none when empty
    int Saves = 0;
    int AskedFirst = 0;
    bool SavedFirst() override {
        ++AskedFirst;
        return SaveFirst;
    }
    void SaveRun() override {
        // Counted before the exception, so a save that fails is counted as well.
        ++Saves;
        if (!SaveFails.isEmpty()) throw EMervaloError(SaveFails);
    }

    // With a folder, every document is staged there under the owner's title, as the real
    // run stages it, his record numbered anew; none: no documents of its own.
    QString StageIn;
    TStagedDocuments Staging;
    // Not owned. It must be set before StageIn gets a folder, because Stage dereferences it for
    // each document.
    TEigenaars* Owners = nullptr;
    // A null pointer tells the run that the host has staged no documents.
    TStagedDocuments* Staged() override { return StageIn.isEmpty() ? nullptr : &Staging; }
    void Stage(const QString& AID) {
        if (StageIn.isEmpty()) return;
        TEigenaar& Owner = *Owners->Owner(AID);
        // The base name is the folder plus the owner's title, without extension. Tests build the
        // same path to find the PDF afterwards, so the two must stay alike.
        auto Files = std::make_unique<TDocumentFiles>(StageIn + u'/' + Owner.Titel());
        for (const QString& Name : {Files->TempDocx(), Files->TempPdf()}) {
            QFile File(Name);
            // A failed ASSERT returns from Stage alone; the callback that called it carries on,
            // with the test already marked as failed.
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            // The content marks a document of this run: the tests tell "nieuw" apart from the
            // "vorige" they wrote at the same name.
            File.write("nieuw");
        }
        TAfrekening& Record = Owner.Afrekening();
        // Raised before the documents are added, so the staged entry carries the new number: a
        // record at 4 becomes 5, and 5 is passed along. The run must undo this when the document
        // cannot be placed.
        Record.SetVolgNr(Record.VolgNr() + 1);
        Record.SetPDFFile(QFileInfo(Files->PdfName()).fileName());
        // Ownership of the files moves to Staging here, so whatever is needed from Files, such as
        // the PDF name above, has to be read first.
        Staging.Add(AID, std::move(Files), false, Record.VolgNr());
    }
};

} // namespace

class AfrekeningRuns : public DocumentsFixture {
protected:
    TScriptedMessageService Messages;
    TRecordedRunHost Host;
    // Declared after Host because members are constructed in order of declaration and Runs is
    // given Host.
    TAfrekeningRuns Runs{Context, Host};

    // The base fixture has to be set up before Generate fills the year, which gives the tests
    // their owners, lots and invoices.
    void SetUp() override {
        DocumentsFixture::SetUp();
        Generate(TYearSize{});
    }
    TEigenaar& Owner(int AIndex) { return *Context.Eigenaars().Eigenaar(AIndex); }
    void ProvisionallyClosed() { Context.ActiveBoekjaar()->SetVoorlopigeAfsluiting(true); }
    // A seller of sale AVerkoopLot with one lot sold and a sale cost booked on him.
    TEigenaar& Seller(int AVerkoopLot, Currency ASaldo = Currency::FromInt(-10)) {
        // For lot 7 this makes the owner {E7} titled "Verkoper 7". Lot numbers should differ
        // between calls in one test, since both ID and title are derived from them.
        auto Former = std::make_unique<TEigenaar>(QStringLiteral("{E%1}").arg(AVerkoopLot));
        Former->SetTitel(QStringLiteral("Verkoper %1").arg(AVerkoopLot));
        // The unique_ptr is moved into the list, so the seller is fetched back through the index
        // that AddEigenaar returns; Former is empty from here on.
        TEigenaar& S = *Context.Eigenaars().Eigenaar(Context.Eigenaars().AddEigenaar(std::move(Former)));
        auto Sale = std::make_unique<TVerkoopData>();
        Sale->SetLotNr(AVerkoopLot);
        // The sale refers to its seller by ID only. An ex-owner without such a record gets no
        // final settlement, as a later test shows with {E99}.
        Sale->SetVerkoperID(S.ID());
        // The remainder keeps the index within the list whatever the lot number: with 5 lots, sale
        // 7 hangs on index 2 but still reports lot number 7. The list may not be empty, as the
        // remainder would then divide by zero.
        Context.Kavels()
            .KavelIndex(AVerkoopLot % Context.Kavels().Count())
            ->VerkoopList()
            .push_back(std::move(Sale));
        auto Cost = std::make_unique<TBetalingsInfo>();
        Cost->SetTypeVerrichting(tKostVerkoop);
        // This booking is the seller's only one, so ASaldo decides his balance: the default is
        // -10, and a test passes zero to get the question about a balance of nil.
        Cost->SetBedrag(ASaldo);
        S.BetalingsOverzicht().Add(std::move(Cost));
        return S;
    }
    // Adds 1 for each booking of type tKostVerkoop, so 0 means that the sale costs were dropped
    // and 1 that the cost booked by Seller is still there.
    int SaleCosts(const TEigenaar& AOwner) {
        int N = 0;
        for (int I = 0; I < AOwner.BetalingsOverzicht().Count(); ++I)
            N += AOwner.BetalingsInfo(I)->TypeVerrichting() == tKostVerkoop;
        return N;
    }
};

TEST_F(AfrekeningRuns, OneOwnerAsksMakesCarriesOverOnAProvisionallyClosedYear) {
    TEigenaar& O = Owner(0);
    // One answer is enough although two boxes are recorded below: the question, and the success
    // box that follows the document.
    Messages.Answer(mrYes);
    EXPECT_TRUE(Runs.AfrekeningVanEenEigenaarAanmaken(&O));
    EXPECT_EQ(Host.Calls, QStringList({QStringLiteral("open Afrekeningen aanmaken..."),
                                       QStringLiteral("doc ") + O.ID(), QStringLiteral("close")}));
    // An ASSERT, because the lines below index into the list and would read past its end if a box
    // were missing.
    ASSERT_EQ(Messages.Requests().size(), 2);
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Afrekening aanmaken?"));
    EXPECT_EQ(Messages.Requests()[1].Text, QStringLiteral("Afrekening voor ") + O.ID() +
                                               QStringLiteral(" - ") + O.Titel() +
                                               QStringLiteral(" werd succesvol aangemaakt."));

    // Refused: nothing happens.
    Host.Calls.clear();
    Messages.Clear();
    Messages.Answer(mrNo);
    EXPECT_FALSE(Runs.AfrekeningVanEenEigenaarAanmaken(&O));
    EXPECT_TRUE(Host.Calls.isEmpty());

    // Provisionally closed: carried over at once; one who sold since gets only his overview.
    ProvisionallyClosed();
    // Names owner 1 as having sold, while owner 0 is not in the list. The same call therefore
    // takes two paths below: owner 0 is carried over, owner 1 gets his document without a carry.
    Host.Sold = QStringList{Owner(1).ID()};
    Host.Calls.clear();
    Messages.Clear();
    Messages.Answer(mrYes);
    EXPECT_TRUE(Runs.AfrekeningVanEenEigenaarAanmaken(&O));
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("carry ") + O.ID()));
    Host.Calls.clear();
    Messages.Clear();
    Messages.Answer(mrYes);
    EXPECT_TRUE(Runs.AfrekeningVanEenEigenaarAanmaken(&Owner(1)));
    EXPECT_EQ(Messages.Requests()[0].Caption, QStringLiteral("Individuele Afrekening"));
    EXPECT_TRUE(Messages.Requests()[0].Text.contains(QStringLiteral("heeft inmiddels zijn kavel")));
    // The filter matches part of the text, so this rules out a carry for any owner, not just for
    // owner 1.
    EXPECT_EQ(Host.Calls.filter(QStringLiteral("carry")).size(), 0);
    EXPECT_EQ(Host.Calls.filter(QStringLiteral("doc")).size(), 1);
}

TEST_F(AfrekeningRuns, AnInconsistentInvoiceSplitStopsBeforeAnything) {
    ASSERT_GT(Context.Facturen().Count(), 0);
    TFactuur& F = *Context.Facturen().Factuur(0);
    // Raises the invoice total by 1 and leaves its split alone, so the two no longer add up.
    F.SetFactuurBedrag(F.FactuurBedrag() + Currency::FromInt(1));
    EXPECT_FALSE(Runs.AfrekeningVanEenEigenaarAanmaken(&Owner(0)));
    EXPECT_FALSE(Runs.AfrekeningenVanAlleEigenaarsAanmaken());
    // One error box for each of the two attempts. No answer was queued, since the check has to
    // come before the question.
    ASSERT_EQ(Messages.Requests().size(), 2);
    EXPECT_EQ(Messages.Requests()[0].Kind, mtError);
    EXPECT_EQ(Messages.Requests()[1].Title,
              QStringLiteral("De kostverdeling van de facturen is niet correct!\r"));
    EXPECT_TRUE(Host.Calls.isEmpty());
}

TEST_F(AfrekeningRuns, FinalSettlementMarksOnlyItsSaleAndDropsTheSaleCostsAfterTheDocument) {
    // The zero cost gives a balance of nil, which brings up the special question checked below
    // instead of the usual one.
    TEigenaar& S = Seller(7, Currency());
    // A second sale that has to stay unmarked. Without it the check on the marks could not show
    // that sale 7 alone was touched.
    TEigenaar& Other = Seller(8);
    Messages.Answer(mrYes);
    EXPECT_TRUE(Runs.AfrekeningVanEenEigenaarAanmaken(&S));
    EXPECT_EQ(Messages.Requests()[0].Title,
              QStringLiteral("Balans van ") + S.ID() + QStringLiteral(" Verkoper 7 staat staat op nul. \r"));
    EXPECT_EQ(Messages.Requests()[0].Text, QStringLiteral("Eindafrekening toch aanmaken?"));
    EXPECT_TRUE(Host.Calls.contains(QStringLiteral("final ") + S.ID() + QStringLiteral(" 7")));
    EXPECT_EQ(SaleCosts(S), 0);
    // The dropped costs have to be flagged for saving too, or the change would exist in memory
    // only.
    EXPECT_TRUE(Context.SaveOptions().Contains(soBetalingsOverzicht));
    for (int I = 0; I < Context.Kavels().Count(); ++I)
        for (const auto& Sale : Context.Kavels().KavelIndex(I)->VerkoopList())
            EXPECT_EQ(Sale->Eindafrekening(), Sale->LotNr() == 7) << Sale->LotNr();

    // A failed document keeps the sale costs booked and the sale unmarked.
    Host.FailFor = Other.ID();
    Messages.Clear();
    Messages.Answer(mrYes);
    EXPECT_THROW(Runs.IndividueleEindafrekeningDialog(Other, 8), EMervaloError);
    // The exception reaches the caller, yet the progress must have been closed on the way out.
    EXPECT_FALSE(Host.Open);
    EXPECT_EQ(SaleCosts(Other), 1);
    // The one box is the question asked before the document.
    EXPECT_EQ(Messages.Requests().size(), 1) << "no success box";

    // A current owner has no final settlement; an ex-owner without sale record none either.
    Messages.Clear();
    // The result is -1 when a final settlement does not apply; later tests compare with 1 for one
    // that was made.
    EXPECT_EQ(Runs.IndividueleEindafrekeningDialog(Owner(0), 7), -1);
    EXPECT_EQ(Messages.Requests()[0].Title, QStringLiteral("Eindafrekening is niet van toepassing."));
    // This ex-owner is added without Seller, so there is no sale that names him.
    auto Gone = std::make_unique<TEigenaar>(QStringLiteral("{E99}"));
    TEigenaar& G = *Context.Eigenaars().Eigenaar(Context.Eigenaars().AddEigenaar(std::move(Gone)));
    Messages.Clear();
    EXPECT_FALSE(Runs.AfrekeningVanEenEigenaarAanmaken(&G));
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("Afrekening uit een vorig boekjaar kan niet meer worden aangemaakt."));
}

TEST_F(AfrekeningRuns, AllOwnersPassesExOwnersReportsAFailureAndCarriesTheOthersOver) {
    // Adds an ex-owner, so the total and the number of current owners differ and the progress text
    // can be checked on both.
    Seller(7);
    ProvisionallyClosed();
    const int Count = Context.Eigenaars().Count();
    int Current = 0;
    for (int I = 0; I < Count; ++I)
        Current += Context.Eigenaars().Eigenaar(I)->IsExEigenaar() ? 0 : 1;
    // The owner who fails must be a current one, because ex-owners get no document in this run.
    // Owner 2 stands in when owner 1 is an ex-owner.
    const QString Failing = Owner(1).IsExEigenaar() ? Owner(2).ID() : Owner(1).ID();
    Host.FailFor = Failing;
    Messages.Answer(mrYes);
    EXPECT_TRUE(Runs.AfrekeningenVanAlleEigenaarsAanmaken());
    EXPECT_EQ(Messages.Requests()[0].Text,
              QStringLiteral("Individual Kostoverzicht voor ALLE eigenaars Genereren?"));
    // Ex-owners are passed over but still move the progress, so there is one position per owner.
    // With 10 owners of whom 9 are current, the last text would be "10/9".
    ASSERT_EQ(Host.Positions.size(), Count);
    EXPECT_EQ(Host.Positions.last(), QStringLiteral("%1/%2").arg(Count).arg(Current));
    EXPECT_EQ(Host.Made, Current - 1);
    // The owner whose document failed must be missing from the transfer, or the next year would
    // open with a settlement that was not made.
    EXPECT_EQ(Host.Carried.size(), Current - 1);
    EXPECT_FALSE(Host.Carried.contains(Failing));
    EXPECT_EQ(Runs.Failures().size(), 1);
    EXPECT_TRUE(Messages.Requests().last().Text.contains(Failing));
    EXPECT_EQ(Messages.Requests().last().Kind, mtWarning);
}

TEST_F(AfrekeningRuns, AbortStopsTheDocumentsButTheRunStillCarriesOver) {
    ProvisionallyClosed();
    // An owner who has sold brings a warning before the run, with a numbered list of names; its
    // first entry is checked below.
    Host.Sold = QStringList{Owner(0).ID()};
    Host.AbortAfter = 3;
    Messages.Answer(mrYes);
    EXPECT_TRUE(Runs.AfrekeningenVanAlleEigenaarsAanmaken());
    EXPECT_EQ(Messages.Requests()[0].Caption, QStringLiteral("Afrekeningen aanmaken"));
    EXPECT_TRUE(Messages.Requests()[0].Text.contains(QStringLiteral("   1. [") + Owner(0).ID() +
                                                     QStringLiteral("] - ")));
    EXPECT_EQ(Host.Made, 3);
    // What was made before the abort still counts: three documents, three owners carried over.
    EXPECT_EQ(Host.Carried.size(), 3);
    // The progress runs through all owners even though documents stop after the third.
    EXPECT_EQ(Host.Positions.size(), Context.Eigenaars().Count());
    EXPECT_EQ(Messages.Requests().last().Text,
              QStringLiteral("Aanmaak afrekeningen onderbroken. Niet alle afrekeningen werden aangemaakt."));
    EXPECT_EQ(Host.Calls.last(), QStringLiteral("close"));
}

namespace {
// The run with the real document routines and the test program's one LibreOffice;
// AtMade runs when an owner's settlement is told made.
struct TDocumentRunHost : TAfrekeningRunHost {
    // Held by reference, so the document run has to outlive this host.
    TDocumentRun& Run;
    std::function<void(const QString&)> AtMade;
    QStringList Carried;
    explicit TDocumentRunHost(TDocumentRun& ARun) : Run(ARun) {}

    void OpenProgress(const TRunProgress&) override {}
    void DialogInfo(const QString&) override {}
    void ProgressPosition(int, const QString&) override {}
    void TimeInfo(TDateTime, int, int) override {}
    void CloseProgress() override {}
    bool Aborted() const override { return false; }
    // The leading :: in the body is needed: without it the name would find this member itself and
    // not the free routine that makes the document.
    void GenerateIndividueleAfrekening(const QString& AID) override {
        ::GenerateIndividueleAfrekening(Run, AID);
    }
    void GenerateIndividueleAfrekeningen(const QStringList& AIDs, TAfrekeningRunEvents& AEvents) override {
        // Wraps the run's own events to add a hook after Made. Starting and Failed pass through
        // unchanged, so the run sees the same sequence as without the wrapper.
        struct TForward : TAfrekeningRunEvents {
            TAfrekeningRunEvents& To;
            TDocumentRunHost& Host;
            TForward(TAfrekeningRunEvents& ATo, TDocumentRunHost& AHost) : To(ATo), Host(AHost) {}
            bool Starting(const QString& AID) override { return To.Starting(AID); }
            void Made(const QString& AID) override {
                // The run hears of the owner first, so he is already recorded when the hook does
                // something drastic such as killing the office.
                To.Made(AID);
                if (Host.AtMade) Host.AtMade(AID);
            }
            void Failed(const QString& AID, const QString& AMessage) override { To.Failed(AID, AMessage); }
        } Forward(AEvents, *this);
        ::GenerateIndividueleAfrekeningen(Run, AIDs, Forward);
    }
    void GenerateEindAfrekening(const QString&, int) override {}
    // An empty list, not a missing value: the next year is known and no owner has sold.
    std::optional<QStringList> EigenaarsNextBoekjaar() override { return QStringList(); }
    void TransferAfrekeningToLastBoekjaar(TEigenaar&) override {}
    void TransferAfrekeningenToLastBoekjaar(const QStringList& AIDs) override { Carried = AIDs; }
};

// Gives an empty array when the file cannot be opened. Two missing files would therefore compare
// as equal, which is why the test first checks that the old PDF begins with "%PDF-".
QByteArray FileBytes(const QString& AName) {
    QFile File(AName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}
} // namespace

class AllOwnersRun : public DocumentsFixture {
protected:
    TScriptedMessageService Messages;
    // The path without extension; callers append .docx or .pdf.
    QString Base(const TEigenaar& AOwner) {
        return FileNameIndividueleAfrekening(Sources.Folder, *Context.ActiveBoekjaar(), Context.Eigenaars(),
                                             AOwner);
    }
    // Keeps the order of the owners' list. The test with the killed office relies on it, because
    // it acts at IDs[1] to hit IDs[2].
    QStringList CurrentOwners() {
        QStringList IDs;
        for (int I = 0; I < Context.Eigenaars().Count(); ++I)
            if (!Context.Eigenaars().Eigenaar(I)->IsExEigenaar())
                IDs << Context.Eigenaars().Eigenaar(I)->ID();
        return IDs;
    }
};

// LibreOffice killed while it writes one owner's PDF, that owner's older version standing
// at the names: he is named in the closing box, in Dutch, by the file he knows; his older
// version stays as it was, nothing of him is recorded or carried over, the owners' folder
// holds only finished documents (nothing of the office), and every other owner's
// settlement still comes, from a new office.
TEST_F(AllOwnersRun, AKilledOfficeFailsTheOwnerItWasOnAndTheOthersStillCome) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{});
    Context.ActiveBoekjaar()->SetVoorlopigeAfsluiting(true);
    const QStringList IDs = CurrentOwners();
    // With at least five, two owners come before the victim at index 2 and two or more after him,
    // so the run has to recover and go on.
    ASSERT_GE(IDs.size(), 5);
    TEigenaar& Victim = *Context.Eigenaars().Owner(IDs[2]);
    // Makes the older version that has to survive. Its bytes and its number are kept for
    // comparison, and the list of updates is emptied below so that it shows the run alone.
    GenerateIndividueleAfrekening(Run, Victim.ID());
    const QByteArray OldPdf = FileBytes(Base(Victim) + QStringLiteral(".pdf"));
    const QByteArray OldDocx = FileBytes(Base(Victim) + QStringLiteral(".docx"));
    ASSERT_TRUE(OldPdf.startsWith("%PDF-"));
    const int VictimVolgNr = Victim.Afrekening().VolgNr();
    Sources.Updated.clear();

    TDocumentRunHost Host(Run);
    // Told made, the owner before the victim has left the office on the victim's
    // document, the next one queued behind it: it is killed once it writes that PDF.
    bool Killed = false;
    Host.AtMade = [&](const QString& AID) {
        // The hook is called for each owner made; the kill must happen once, at the owner just
        // before the victim.
        if (AID != IDs[1]) return;
        // On a timeout the ASSERT leaves only this lambda, with Killed still false; the check
        // after the run then stops the test.
        ASSERT_TRUE(OfficeProcesses::WaitUntilOfficeWrites(120000)) << "the office never wrote the PDF";
        Killed = OfficeProcesses::KillOffice() > 0;
    };
    TAfrekeningRuns Runs(Context, Host);
    Messages.Answer(mrYes);
    ASSERT_TRUE(Runs.AfrekeningenVanAlleEigenaarsAanmaken());
    ASSERT_TRUE(Killed);

    const QString File = QFileInfo(Base(Victim)).fileName() + QStringLiteral(".pdf");
    ASSERT_EQ(Runs.Failures().size(), 1);
    // Compared as a beginning only, since the technical reason after it depends on how the office
    // died.
    const QString Told = Victim.ID() + QStringLiteral(" - ") + Victim.Titel() + QStringLiteral(": \"") +
                         File + QStringLiteral("\" van eigenaar [") + Victim.ID() + QStringLiteral("] - ") +
                         Victim.Titel() + QStringLiteral(" kon niet worden aangemaakt.\nTechnische reden: ");
    EXPECT_TRUE(Runs.Failures()[0].startsWith(Told)) << Runs.Failures()[0].toStdString();
    EXPECT_FALSE(Runs.Failures()[0].contains(QStringLiteral(".~"))) << "no hidden work name";
    EXPECT_EQ(Messages.Requests().last().Kind, mtWarning);
    EXPECT_EQ(Messages.Requests().last().Text,
              QStringLiteral("Niet alle afrekeningen werden aangemaakt:\r") + Runs.Failures()[0]);
    EXPECT_EQ(FileBytes(Base(Victim) + QStringLiteral(".pdf")), OldPdf);
    EXPECT_EQ(FileBytes(Base(Victim) + QStringLiteral(".docx")), OldDocx);
    EXPECT_EQ(Victim.Afrekening().VolgNr(), VictimVolgNr);
    EXPECT_FALSE(Sources.Updated.contains(Victim.ID()));
    EXPECT_FALSE(Host.Carried.contains(Victim.ID()));
    QStringList Committed;
    for (const QString& ID : IDs) {
        const QString B = Base(*Context.Eigenaars().Owner(ID));
        // The victim's names belong in the list too, because his older documents are still in the
        // folder. The checks on new content and on the transfer skip him.
        Committed << QFileInfo(B).fileName() + QStringLiteral(".docx")
                  << QFileInfo(B).fileName() + QStringLiteral(".pdf");
        if (ID == Victim.ID()) continue;
        EXPECT_TRUE(FileBytes(B + QStringLiteral(".pdf")).startsWith("%PDF-")) << ID.toStdString();
        EXPECT_TRUE(Host.Carried.contains(ID)) << ID.toStdString();
    }
    EXPECT_EQ(Sources.Updated.size(), IDs.size() - 1);
    // The folder the "Folder" button opens and the mailing reads: the finished documents
    // and nothing else, no version moved.
    Committed.sort();
    // Hidden and system entries are listed as well, so a work file left behind would show up as a
    // difference. Both lists are sorted before they are compared, as the directory is read
    // unsorted.
    const QDir Folder(Dir.filePath(QStringLiteral("Afrekeningen")));
    QStringList Listed =
        Folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    Listed.sort();
    EXPECT_EQ(Listed, Committed);
}

// The run goes on past an owner it cannot make, and tells every owner once, in order.
TEST_F(AllOwnersRun, AnOwnerThatFailsBeforeTheOfficeLeavesTheOthers) {
    if (!Office()) GTEST_SKIP() << "LibreOffice is not installed";
    Generate(TYearSize{});
    const QStringList Owners = CurrentOwners().mid(0, 3);
    // The unknown owner stands second, so one owner before him and two after him show that his
    // failure stops nobody.
    const QStringList IDs = {Owners[0], QStringLiteral("E999"), Owners[1], Owners[2]};
    struct TRecorded : TAfrekeningRunEvents {
        QStringList Told;
        bool Starting(const QString& AID) override {
            Told << QStringLiteral("start ") + AID;
            return true;
        }
        void Made(const QString& AID) override { Told << QStringLiteral("made ") + AID; }
        void Failed(const QString& AID, const QString& AMessage) override {
            Told << QStringLiteral("failed ") + AID + QStringLiteral(": ") + AMessage;
        }
    } Events;
    GenerateIndividueleAfrekeningen(Run, IDs, Events);
    // Four starts for three documents: the owner who cannot be found is started as well before he
    // is reported as failed.
    EXPECT_EQ(Events.Told.filter(QStringLiteral("start ")).size(), 4);
    EXPECT_EQ(Events.Told.filter(QStringLiteral("made ")),
              QStringList({QStringLiteral("made ") + Owners[0], QStringLiteral("made ") + Owners[1],
                           QStringLiteral("made ") + Owners[2]}));
    EXPECT_TRUE(Events.Told.contains(QStringLiteral("failed E999: Eigenaar E999 niet gevonden")))
        << Events.Told.join(QLatin1Char('\n')).toStdString();
    for (const QString& ID : Owners)
        EXPECT_TRUE(QFile::exists(Base(*Context.Eigenaars().Owner(ID)) + QStringLiteral(".pdf")));
}

// A settlement writes at once: the run asks for the save of what is pending before it
// changes anything, and saves its own changes once its document is made. A refused save
// first leaves everything untouched; a save that fails puts back the record, the sale's
// mark and the costs booked at the sale, and says so.
TEST_F(AfrekeningRuns, ASettlementIsSavedAtOnceOrLeavesTheBooksAsTheyWere) {
    TEigenaar& S = Seller(7);
    // A copy, not a reference, so it keeps the values from before the runs below and can be put
    // back later.
    const TAfrekening Record = S.Afrekening();
    struct TRoadCase {
        const char* Name;
        std::function<bool()> Run;
    };
    // The three ways to start a settlement, each reduced to true for made. The final settlement's
    // own result is a number, hence the comparison with 1.
    const std::vector<TRoadCase> roads = {
        {"one owner", [&] { return Runs.AfrekeningVanEenEigenaarAanmaken(&Owner(0)); }},
        {"all owners", [&] { return Runs.AfrekeningenVanAlleEigenaarsAanmaken(); }},
        {"final settlement", [&] { return Runs.IndividueleEindafrekeningDialog(S, 7) == 1; }},
    };
    for (const TRoadCase& road : roads) {
        SCOPED_TRACE(road.Name);
        // Refused: no document, no save.
        Host.Calls.clear();
        // The refusal comes first on each road, so the same run can then be repeated on untouched
        // books. Saves is not reset between the two halves: the 1 expected later also confirms
        // that the refusal saved nothing.
        Host.SaveFirst = false;
        Host.Saves = 0;
        Host.AskedFirst = 0;
        Messages.Clear();
        Messages.Answer(mrYes);
        EXPECT_FALSE(road.Run());
        EXPECT_EQ(Host.AskedFirst, 1);
        EXPECT_TRUE(Host.Calls.isEmpty()) << Host.Calls.join(' ').toStdString();
        EXPECT_EQ(Host.Saves, 0);

        // Made: saved once, after the document.
        Host.SaveFirst = true;
        Messages.Clear();
        Messages.Answer(mrYes);
        EXPECT_TRUE(road.Run());
        EXPECT_EQ(Host.Saves, 1);
        ASSERT_FALSE(Messages.Requests().isEmpty());
        EXPECT_EQ(Messages.Requests().back().Kind, mtInformation) << "a success box informs";
    }

    // The final settlement's save fails: its changes go back, marked for the next save.
    for (int I = 0; I < Context.Kavels().Count(); ++I)
        for (const auto& Sale : Context.Kavels().KavelIndex(I)->VerkoopList())
            Sale->SetEindafrekening(false);
    // The loop above dropped the cost and marked the sale. Both are set back first, as otherwise
    // the checks could not tell a restored state from one left by the earlier run.
    auto Cost = std::make_unique<TBetalingsInfo>();
    Cost->SetTypeVerrichting(tKostVerkoop);
    Cost->SetBedrag(Currency::FromInt(-10));
    S.BetalingsOverzicht().Add(std::move(Cost));
    S.Afrekening() = Record;
    // Emptied so that the flags found at the end come from the failed run and not from the loop
    // above.
    Context.ClearSaveOptions();
    Host.SaveFails = QStringLiteral("schijf vol");
    // Changes the record during the run. If nothing changed it, the later check on the number
    // would pass without any restoring.
    Host.OnFinal = [&](const QString&) { S.Afrekening().SetVolgNr(Record.VolgNr() + 1); };
    Messages.Clear();
    Messages.Answer(mrYes);
    try {
        Runs.IndividueleEindafrekeningDialog(S, 7);
        // Reached only when nothing was raised, so a swallowed save failure makes the test fail
        // here.
        ADD_FAILURE() << "the failed save is told";
    } catch (const EMervaloError& AError) {
        EXPECT_TRUE(AError.Message().startsWith(QStringLiteral("De afrekening kon niet worden bewaard")))
            << AError.Message().toStdString();
        EXPECT_TRUE(AError.Message().contains(QStringLiteral("schijf vol")));
    }
    EXPECT_EQ(SaleCosts(S), 1);
    EXPECT_EQ(S.Afrekening().VolgNr(), Record.VolgNr());
    for (int I = 0; I < Context.Kavels().Count(); ++I)
        for (const auto& Sale : Context.Kavels().KavelIndex(I)->VerkoopList())
            EXPECT_FALSE(Sale->Eindafrekening()) << Sale->LotNr();
    // The flags stay set although the values went back, so the next save writes the restored
    // state.
    for (TSaveOption Option : {soAfrekening, soBetalingsOverzicht, soVerkoop})
        EXPECT_TRUE(Context.SaveOptions().Contains(Option)) << int(Option);
    EXPECT_EQ(Messages.Requests().size(), 1) << "no success box";
}

// One owner's document cannot be put in place: the others of the run stand, new, at their
// names; he keeps his previous settlement in the books, in what the next year opens with
// and at his name; the box names him and the file in the way, in Dutch. On every road.
TEST_F(AfrekeningRuns, AnOwnerWhoseDocumentCannotBePlacedKeepsHisPreviousSettlement) {
    TEigenaar& S = Seller(7);
    ProvisionallyClosed();
    // Has to be in place before documents are staged, as Stage looks up each owner through it.
    Host.Owners = &Context.Eigenaars();
    const QString Folder = Sources.Folder + QStringLiteral("/Afrekeningen");
    Host.StageIn = Folder;
    ASSERT_TRUE(QDir().mkpath(Folder));
    // A current owner, since the first two roads make individual settlements. The third road holds
    // the seller's file instead.
    const QString HeldID = Owner(1).IsExEigenaar() ? Owner(2).ID() : Owner(1).ID();
    struct TRoadCase {
        const char* Name;
        QString Held;
        std::function<bool()> Run;
    };
    const std::vector<TRoadCase> roads = {
        {"one owner", HeldID,
         [&] { return Runs.AfrekeningVanEenEigenaarAanmaken(Context.Eigenaars().Owner(HeldID)); }},
        {"all owners", HeldID, [&] { return Runs.AfrekeningenVanAlleEigenaarsAanmaken(); }},
        {"final settlement", S.ID(), [&] { return Runs.IndividueleEindafrekeningDialog(S, 7) == 1; }},
    };
    for (const TRoadCase& road : roads) {
        SCOPED_TRACE(road.Name);
        TEigenaar& Held = *Context.Eigenaars().Owner(road.Held);
        const QString HeldPdf = Folder + u'/' + Held.Titel() + QStringLiteral(".pdf");
        {
            // The block closes the file before THeldFile takes hold of it, so the previous content
            // is on disk and this handle is not in the way.
            QFile Old(HeldPdf);
            ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
            Old.write("vorige");
        }
        // Taken anew for each road, because a road raises the numbers of the owners whose
        // documents were placed.
        QMap<QString, int> Before;
        for (int I = 0; I < Context.Eigenaars().Count(); ++I)
            Before[Context.Eigenaars().Eigenaar(I)->ID()] =
                Context.Eigenaars().Eigenaar(I)->Afrekening().VolgNr();
        // Read per road as well, and compared only when the seller is the one held.
        const int CostsBefore = SaleCosts(S);
        THeldFile Hold(HeldPdf);
        if (!Hold.Held()) GTEST_SKIP() << "this file system cannot hold a file";
        Host.Calls.clear();
        Host.Saves = 0;
        Context.ClearSaveOptions();
        Messages.Clear();
        Messages.Answer(mrYes);
        // Stays empty when the run raises nothing, and the first check on its text then fails. The
        // run's return value is not needed, as the exception carries the outcome.
        QString Box;
        try {
            road.Run();
        } catch (const EMervaloError& AError) {
            Box = AError.Message();
        }
        EXPECT_TRUE(Box.startsWith(
            QStringLiteral("De documenten van deze afrekeningen konden niet worden geplaatst")))
            << Box.toStdString();
        EXPECT_TRUE(Box.contains(Held.ID() + QStringLiteral(" - ") + Held.Titel() + QStringLiteral(": ")))
            << Box.toStdString();
        // The path is shown with the separators of the platform, so the expected text is converted
        // the same way.
        EXPECT_TRUE(Box.contains(QDir::toNativeSeparators(HeldPdf))) << Box.toStdString();
        EXPECT_FALSE(Box.contains(QStringLiteral("_v1"))) << Box.toStdString();
        // Saved twice: the run, then his record put back.
        EXPECT_EQ(Host.Saves, 2);
        EXPECT_EQ(Held.Afrekening().VolgNr(), Before[Held.ID()]);
        EXPECT_EQ(FileBytes(HeldPdf), QByteArray("vorige"));
        // Carried into the next year with the run, and carried again once put back.
        EXPECT_EQ(Host.Calls.filter(QStringLiteral("carry ") + Held.ID()).size(),
                  road.Held == S.ID() || std::string(road.Name) == "one owner" ? 2 : 1)
            << Host.Calls.join(' ').toStdString();
        // The last entry is the carry after his record was put back, so the next year opens with
        // the previous settlement. The all-owners road logs just this one for him, because its
        // bulk transfer goes to Carried; the other roads log two.
        EXPECT_EQ(Host.Calls.last(), QStringLiteral("carry ") + Held.ID());
        if (road.Held == S.ID()) {
            EXPECT_EQ(SaleCosts(S), CostsBefore) << "the sale's costs stay booked";
            for (int I = 0; I < Context.Kavels().Count(); ++I)
                for (const auto& Sale : Context.Kavels().KavelIndex(I)->VerkoopList())
                    EXPECT_FALSE(Sale->Eindafrekening() && Sale->LotNr() == 7);
        }
        // Every other owner of the run is new at his name.
        for (const QString& ID : Host.Carried) {
            // Carried is filled by the all-owners road alone and keeps its content afterwards, so
            // on the final settlement road it still holds the list of the road before and must be
            // ignored.
            if (ID == Held.ID() || std::string(road.Name) != "all owners") continue;
            const TEigenaar& Other = *Context.Eigenaars().Owner(ID);
            // One higher than before this road, as Stage raises the number once per document.
            EXPECT_EQ(Other.Afrekening().VolgNr(), Before[ID] + 1) << ID.toStdString();
            EXPECT_EQ(FileBytes(Folder + u'/' + Other.Titel() + QStringLiteral(".pdf")), QByteArray("nieuw"))
                << ID.toStdString();
        }
        // Nothing staged is left beside the documents.
        EXPECT_TRUE(QDir(Folder).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
}
