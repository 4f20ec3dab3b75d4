// The settlements, their documents and their mails as a user works them in the real main
// window on the demo: what the sheets, the overview and the mails say against the books,
// and what a refusal or an edit leaves behind.
#include "Form_Afrekening.h"
#include "Form_KostScreens.h"
#include "Form_SendMail.h"
#include "LocalSmtpServer.h"
#include "ModalWindow.h"
#include "Processes.h"
#include "ProgramOnDemoFixture.h"
#include "ServicesTrustingTestCA.h"
#include "Unit_Afrekening.h"
#include "Unit_AfrekeningCijfers.h"
#include "Unit_Eigenaars.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_StringGrid.h"
#include "Unit_VerkoopDetails.h"
#include "Unit_VerkoopHistoriekLogic.h"
#include "Unit_VerkoopKavelLogic.h"
#include "Unit_WordApplication.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QString kDocsSender = QStringLiteral("info@lambrechts.example");
const QString kDocsPassword = QStringLiteral("Geheim-2026");

// The tables of a .docx as python-docx reads them: per table its rows, per row the text
// of each distinct cell (a merged cell once).
QJsonArray DocxTablesWithPeer(const QString& ADocx) {
    const QByteArray script = R"(
import docx, json, sys
d = docx.Document(sys.argv[1])
out = []
for t in d.tables:
    rows = []
    for r in t.rows:
        rows.append(["\n".join(p.text for p in docx.table._Cell(tc, t).paragraphs) for tc in r._tr.tc_lst])
    out.append(rows)
print(json.dumps(out))
)";
    const TProcessResult run = RunPythonScript(QString::fromUtf8(script), {ADocx});
    EXPECT_TRUE(PeerSucceeded(run));
    return QJsonDocument::fromJson(run.Out).array();
}

// An amount as a document prints it ("€ 1.234,56", "-€ 0,05"), in cents; a text that is
// no amount fails the test.
int64_t PrintedCents(const QString& AText) {
    QString text = AText;
    text.remove(QStringLiteral("€")).remove(QLatin1Char(' ')).remove(QChar(0xA0)).remove(QLatin1Char('.'));
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) text.remove(0, 1);
    const QStringList parts = text.split(QLatin1Char(','));
    bool okWhole = false, okCents = false;
    const int64_t whole = parts.value(0).toLongLong(&okWhole);
    const int64_t cents = parts.value(1).toLongLong(&okCents);
    EXPECT_TRUE(parts.size() == 2 && okWhole && okCents && parts[1].size() == 2) << AText.toStdString();
    return (negative ? -1 : 1) * (whole * 100 + cents);
}

// With MERVALO_SCREENSHOT_DIR set, a PDF's pages as pictures there, to be looked at by eye.
void DocsPictures(const QString& APdf, const QString& AName) {
    if (const QString shots = qEnvironmentVariable("MERVALO_SCREENSHOT_DIR"); !shots.isEmpty())
        RunProgram(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"), APdf,
                    shots + QLatin1Char('/') + AName});
}

int DocsRowOf(const TStringGrid& AGrid, const QString& AID) {
    for (int row = 1; row < AGrid.RowCount(); ++row)
        if (AGrid.Cells(acID, row) == AID) return row;
    return -1;
}

// The demo in the real main window, a local mail server and the agent's mail settings
// pointing at it, and the settlements overview docked.
class OrdinaryDocuments : public ProgramOnDemo {
protected:
    TLocalSmtpServer Smtp;
    std::unique_ptr<TFormMain> Form;
    TFormAfrekening* Screen = nullptr;

    void StartWithMail() {
        const QString problem = Smtp.Start(kDocsSender, kDocsPassword);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        MakeDemo();
        Form = Start(std::make_unique<TServicesTrustingTestCA>(Bin, Smtp.CAFile()));
        ASSERT_NE(Form->ActiveVME(), nullptr);
        TConfig& config = *Form->Config();
        config.SetMail_SMTPServer(QStringLiteral("localhost"));
        config.SetMail_SMTPPort(Smtp.ImplicitPort);
        config.SetMail_UseTLS(true);
        config.SetMail_SenderName(QStringLiteral("Syndicus Lambrechts"));
        config.SetMail_SenderMailAddress(kDocsSender);
        config.SetMail_SenderMailPWD(kDocsPassword);
        config.SetSyndicus_Naam(QStringLiteral("Els Lambrechts"));
        config.SetSyndicus_email(QStringLiteral("els@lambrechts.example"));
        config.WriteConfigToIniFile();
        Form->Afrekening1Click();
        Screen = Form->findChild<TFormAfrekening*>();
        ASSERT_NE(Screen, nullptr);
    }
    // The global cost list and every owner's settlement, from the overview's buttons.
    void MakeSettlements() {
        Messages.Clear();
        Messages.Answer(mrYes);
        Screen->spdbtnGlobalReport->click();
        Messages.Answer(mrYes);
        Screen->spdBtnAlleAfrekeningen->click();
        ASSERT_TRUE(
            Texts().join('\n').contains(QStringLiteral("De afrekeningen werden succesvol aangemaakt")))
            << Texts().join('\n').toStdString();
        Messages.Clear();
    }
};

} // namespace

// The agent reviews the first settlement mail, puts right the address the owner gave him by
// phone and adds a line for him, then sends that mail and the rest with "Alles verzenden":
// the owner gets the mail as the agent left it on screen, not the one first prepared.
TEST_F(OrdinaryDocuments, AllesVerzendenSendsTheReviewedMailAsItWasEdited) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_NO_FATAL_FAILURE(StartWithMail());
    ASSERT_NO_FATAL_FAILURE(MakeSettlements());
    const QString corrected = QStringLiteral("nieuw.adres@example.be");
    const QString added = QStringLiteral("PS: uw nieuwe adres werd genoteerd.");
    QString firstTo;
    bool refusedOpen = false;
    Messages.Answer(mrYes);
    AnswerModal<TFormSendMail>([&] { Screen->spdbtnMail->click(); },
                               [&](TFormSendMail* ADialog) {
                                   firstTo = ADialog->MailTo();
                                   ADialog->EditTo->setFocus();
                                   ADialog->EditTo->selectAll();
                                   QTest::keyClick(ADialog->EditTo, Qt::Key_Delete);
                                   // A mail without an addressee cannot go, not even with the rest.
                                   ADialog->spdbtnSendAll->click();
                                   refusedOpen = ADialog->isVisible() && ADialog->EditTo->hasFocus();
                                   QTest::keyClicks(ADialog->EditTo, corrected);
                                   ADialog->RichEditBody->setFocus();
                                   ADialog->RichEditBody->moveCursor(QTextCursor::End);
                                   QTest::keyClick(ADialog->RichEditBody, Qt::Key_Return);
                                   QTest::keyClicks(ADialog->RichEditBody, added);
                                   ADialog->spdbtnSendAll->click();
                               });
    ASSERT_FALSE(firstTo.isEmpty()) << Texts().join('\n').toStdString();
    EXPECT_TRUE(refusedOpen);
    EXPECT_TRUE(Texts().contains(QStringLiteral("Ontvanger is niet ingevuld!|")))
        << Texts().join('\n').toStdString();
    const QStringList received = Smtp.Received();
    ASSERT_EQ(received.size(), 4) << Texts().join('\n').toStdString();
    const QJsonObject first = Smtp.Read(received[0]);
    EXPECT_EQ(first["to"].toString(), corrected);
    EXPECT_FALSE(first["envelope"].toArray().contains(firstTo)) << "the address put right is not mailed";
    EXPECT_TRUE(first["text"].toString().contains(added)) << first["text"].toString().toStdString();
    EXPECT_EQ(first["attachments"].toArray().size(), 2);
    // The others go out as prepared.
    for (int m = 1; m < received.size(); ++m) {
        const QJsonObject mail = Smtp.Read(received[m]);
        EXPECT_FALSE(mail["text"].toString().contains(added)) << m;
        EXPECT_EQ(mail["attachments"].toArray().size(), 2) << m;
    }
    const TStringGrid& grid = *Screen->StringGrid;
    for (const char* id : {"E001", "E002", "E004", "E005"})
        EXPECT_EQ(grid.Cells(acMail, DocsRowOf(grid, QLatin1String(id))), QStringLiteral("Sent")) << id;
    Messages.Answer(mrNo);
    EXPECT_TRUE(Form->close());
}

// The seller's final settlement from his row of the overview: the sale's split table adds
// up, row by row as printed, to the total under it, and that total is the sale's booking
// as his payments list it.
TEST_F(OrdinaryDocuments, TheFinalSettlementsSaleSplitAddsUpToItsBooking) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_NO_FATAL_FAILURE(StartWithMail());
    TEigenaars& owners = Form->Eigenaars();
    const TEigenaar* seller = nullptr;
    for (int i = 0; i < owners.Count(); ++i)
        if (owners.Eigenaar(i)->IsExEigenaar()) seller = owners.Eigenaar(i);
    ASSERT_NE(seller, nullptr);
    // Three provisions of a euro each for the three days around the transfer, of which the
    // seller bears the first, worked out as the sales history works them out: a third of a
    // euro each, which no printed row holds exactly.
    TDate transfer = 0;
    for (int k = 0; k < Form->Kavels().Count(); ++k)
        for (const auto& sale : Form->Kavels().KavelIndex(k)->VerkoopList())
            if (sale->LotNr() == 1) transfer = sale->VerkoopDatum();
    ASSERT_NE(transfer, 0);
    for (const char* what : {"Schatting water", "Schatting lift", "Schatting verwarming"}) {
        auto provision = std::make_unique<TVerkoopDetail>();
        provision->SetLotNr(1);
        provision->SetProvType(QStringLiteral("P"));
        provision->SetOmschrijving(QLatin1String(what));
        provision->SetBedrag(Currency::FromInt(20));
        provision->SetAandeelLot(Currency::FromInt(1));
        provision->SetDateVan(transfer - 1);
        provision->SetDateTEM(transfer + 1);
        const TProvisieResult worked =
            CalculateProvisie(provision->AandeelLot(), provision->DateVan(), provision->DateTEM(), transfer);
        ASSERT_EQ(worked.TeVerdelen, Currency::FromUnits(3333));
        provision->SetDagenTotaal(worked.DagenTotaal);
        provision->SetDagenVerkoper(worked.DagenVerkoper);
        provision->SetTeVerdelen(worked.TeVerdelen);
        Form->VerkoopDetails().AddDetail(std::move(provision));
    }
    TStringGrid& grid = *Screen->StringGrid;
    grid.SetRow(DocsRowOf(grid, seller->ID()));
    Messages.Clear();
    Messages.Answer(mrYes);
    Screen->spdbtnIndividueleAfrekening->click();
    ASSERT_EQ(grid.Cells(acInfo, DocsRowOf(grid, seller->ID())), QStringLiteral("Eindafrekening [LotNr: 1]"))
        << Texts().join('\n').toStdString();
    const QJsonArray tables = DocxTablesWithPeer(Screen->DocumentPath(0) + QStringLiteral(".docx"));
    ASSERT_GE(tables.size(), 7);
    const QJsonArray split = tables[6].toArray();
    // The lines from row 5, a spacer row, the total row.
    ASSERT_GE(split.size(), 7);
    int64_t rows = 0;
    QStringList printed;
    for (int r = 4; r < split.size() - 2; ++r) {
        const QJsonArray cells = split[r].toArray();
        printed << cells.last().toString();
        rows += PrintedCents(cells.last().toString());
    }
    const int64_t total = PrintedCents(split.last().toArray()[1].toString());
    EXPECT_EQ(rows, total) << printed.join(QStringLiteral(" + ")).toStdString();
    // His booking of this sale; the demo books his other sales too, each under its number.
    Currency booked;
    for (const auto& line : seller->BetalingsOverzicht())
        if (line->TypeVerrichting() == tVerdelingVerkoop && line->Referentie() == QStringLiteral("Lot Nr: 1"))
            booked += line->Bedrag();
    EXPECT_EQ(total, RoundCurrencyHalfAway(booked, 2).Units() / 100);
    // The payments table prints that booking as the same amount.
    bool listed = false;
    for (const QJsonValue row : tables[4].toArray())
        listed = listed || row.toArray().contains(BedragToCurrStr(booked));
    EXPECT_TRUE(listed);
    DocsPictures(Screen->DocumentPath(0) + QStringLiteral(".pdf"), QStringLiteral("eindafrekening"));
    Messages.Answer(mrNo);
    EXPECT_TRUE(Form->close());
}

// A final settlement that cannot be made (its template gone from the installation) is told,
// and leaves the sale's folder, the seller's record, his bookings and the sale's marks as
// they were: no cost list of the sale without its settlement beside it.
TEST_F(OrdinaryDocuments, AFinalSettlementThatFailsLeavesNoHalfOfItsDocuments) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_NO_FATAL_FAILURE(StartWithMail());
    TEigenaars& owners = Form->Eigenaars();
    TEigenaar* seller = nullptr;
    for (int i = 0; i < owners.Count(); ++i)
        if (owners.Eigenaar(i)->IsExEigenaar()) seller = owners.Eigenaar(i);
    ASSERT_NE(seller, nullptr);
    // The installation's templates without the final settlement's.
    const QString used = Form->Config()->GetFileLocation(QStringLiteral("Eindafrekening_Template.docx"));
    ASSERT_TRUE(QFileInfo::exists(used)) << used.toStdString();
    const QString templates = QFileInfo(used).absolutePath();
    const QString built = QFileInfo(templates).symLinkTarget();
    ASSERT_FALSE(built.isEmpty()) << "the demo links the built templates";
    ASSERT_TRUE(QFile::remove(templates));
    ASSERT_TRUE(QDir().mkpath(templates));
    for (const QString& name : QDir(built).entryList(QDir::Files)) {
        if (name != QLatin1String("Eindafrekening_Template.docx")) {
            ASSERT_TRUE(QFile::link(built + QLatin1Char('/') + name, templates + QLatin1Char('/') + name));
        }
    }

    const TAfrekening before = seller->Afrekening();
    int saleCosts = 0;
    for (const auto& line : seller->BetalingsOverzicht())
        saleCosts += line->TypeVerrichting() == tKostVerkoop ? 1 : 0;
    const QString settlements = QFileInfo(MainData).absolutePath() + QStringLiteral("/Afrekeningen");
    const QStringList filesBefore = QDir(settlements).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    TStringGrid& grid = *Screen->StringGrid;
    grid.SetRow(DocsRowOf(grid, seller->ID()));
    Messages.Clear();
    Messages.Answer(mrYes);
    Screen->spdbtnIndividueleAfrekening->click();
    const QStringList texts = Texts();
    ASSERT_EQ(texts.size(), 2) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("Eindafrekening_Template.docx"))) << texts[1].toStdString();
    EXPECT_FALSE(texts.join('\n').contains(QStringLiteral("succesvol"))) << texts.join('\n').toStdString();
    EXPECT_EQ(QDir(settlements).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), filesBefore)
        << "no sale folder, no cost list of the sale";
    const TAfrekening& after = seller->Afrekening();
    EXPECT_EQ(after.VolgNr(), before.VolgNr());
    EXPECT_EQ(after.Info(), before.Info());
    EXPECT_EQ(after.PDFFile(), before.PDFFile());
    EXPECT_EQ(grid.Cells(acInfo, DocsRowOf(grid, seller->ID())), before.Info());
    int saleCostsAfter = 0;
    for (const auto& line : seller->BetalingsOverzicht())
        saleCostsAfter += line->TypeVerrichting() == tKostVerkoop ? 1 : 0;
    EXPECT_EQ(saleCostsAfter, saleCosts);
    for (int k = 0; k < Form->Kavels().Count(); ++k)
        for (const auto& sale : Form->Kavels().KavelIndex(k)->VerkoopList())
            EXPECT_FALSE(sale->LotNr() == 1 && sale->Eindafrekening()) << "the sale is not marked settled";

    // With the template back the same click makes both, side by side in the sale's folder.
    ASSERT_TRUE(QFile::link(built + QStringLiteral("/Eindafrekening_Template.docx"), used));
    Messages.Clear();
    Messages.Answer(mrYes);
    Screen->spdbtnIndividueleAfrekening->click();
    EXPECT_EQ(grid.Cells(acInfo, DocsRowOf(grid, seller->ID())), QStringLiteral("Eindafrekening [LotNr: 1]"))
        << Texts().join('\n').toStdString();
    const QString sale = QFileInfo(Screen->DocumentPath(0)).absolutePath();
    QStringList made = QDir(sale).entryList(QDir::Files);
    made.sort();
    EXPECT_EQ(made, QStringList({QStringLiteral("Eindafrekening_2025-2025_") + seller->Titel() + ".docx",
                                 QStringLiteral("Eindafrekening_2025-2025_") + seller->Titel() + ".pdf",
                                 QStringLiteral("FacturenLijst_2025-2025.docx"),
                                 QStringLiteral("FacturenLijst_2025-2025.pdf")}));
    Messages.Answer(mrNo);
    EXPECT_TRUE(Form->close());
}

// After a garage is sold apart, the seller keeps a reserve share of four decimals (the fund
// follows the keys). His settlement is made from the overview: the overview's row then
// says what his sheet says (its reserve and the amount it asks), and what his mail names.
TEST_F(OrdinaryDocuments, AfterAPartialSaleTheOverviewSaysWhatTheSheetAsks) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_NO_FATAL_FAILURE(StartWithMail());
    TEigenaars& owners = Form->Eigenaars();
    // A current owner of several lots with a fund sells one, and a buyer.
    TVerkoopKavelInput sale;
    for (int i = 0; i < owners.Count() && sale.KavelIDs.isEmpty(); ++i) {
        const TEigenaar& owner = *owners.Eigenaar(i);
        if (owner.IsExEigenaar() || owner.GarantieFonds().IsZero()) continue;
        const std::vector<TKavel*> his = owner.GetSortedKavels();
        if (his.size() < 2) continue;
        sale.VerkoperID = owner.ID();
        sale.KavelIDs = {his.back()->KavelID()};
    }
    ASSERT_FALSE(sale.KavelIDs.isEmpty()) << "the demo has an owner of several lots with a fund";
    for (int i = 0; i < owners.Count() && sale.KoperID.isEmpty(); ++i)
        if (!owners.Eigenaar(i)->IsExEigenaar() && owners.Eigenaar(i)->ID() != sale.VerkoperID)
            sale.KoperID = owners.Eigenaar(i)->ID();
    sale.Datum = Form->ActiveBoekjaar()->OVRDate() + 200;
    sale.HasLots = true;
    ASSERT_TRUE(CheckVerkoop(*Form, sale).Ok()) << CheckVerkoop(*Form, sale).Title.toStdString();
    ExecuteVerkoop(*Form, sale, nullptr, nullptr);
    TEigenaar& seller = *owners.Owner(sale.VerkoperID);
    ASSERT_FALSE(seller.IsExEigenaar());
    // The fund with fractions of a cent below the half an earlier version of the program
    // left after such a sale (it moved the share to 1/10000).
    seller.SetGarantieFonds(seller.GarantieFonds() + Currency::FromUnits(46));
    ASSERT_NE(seller.GarantieFonds().Units() % 100, 0);

    Form->Afrekening1Click();
    Screen = Form->findChild<TFormAfrekening*>();
    ASSERT_NE(Screen, nullptr);
    TStringGrid& grid = *Screen->StringGrid;
    const int row = DocsRowOf(grid, seller.ID());
    grid.SetRow(row);
    Messages.Clear();
    Messages.Answer(mrYes);
    Screen->spdbtnIndividueleAfrekening->click();
    ASSERT_EQ(grid.Cells(acVolgNr, row), QString::number(1)) << Texts().join('\n').toStdString();
    const QJsonArray tables = DocxTablesWithPeer(Screen->DocumentPath(0) + QStringLiteral(".docx"));
    ASSERT_GE(tables.size(), 2);
    // Cost, payments, their balance, the reserve call, the amount to pay or to get back.
    const QJsonArray heads = tables[1].toArray()[0].toArray(), sheet = tables[1].toArray()[1].toArray();
    ASSERT_GE(sheet.size(), 5);
    const int64_t due =
        PrintedCents(sheet[4].toString()) * (heads[4].toString().contains(QStringLiteral("Tegoed")) ? -1 : 1);
    SCOPED_TRACE(grid.RowTexts(row).join(QStringLiteral(" | ")).toStdString());
    EXPECT_EQ(PrintedCents(grid.Cells(acKost, row)), PrintedCents(sheet[0].toString()));
    EXPECT_EQ(PrintedCents(grid.Cells(acBijdrage, row)), PrintedCents(sheet[1].toString()));
    EXPECT_EQ(PrintedCents(grid.Cells(acSaldo, row)), PrintedCents(sheet[2].toString()));
    EXPECT_EQ(PrintedCents(grid.Cells(acOpvraging, row)), PrintedCents(sheet[3].toString()));
    EXPECT_EQ(PrintedCents(grid.Cells(acBalans, row)), -due);
    DocsPictures(Screen->DocumentPath(0) + QStringLiteral(".pdf"),
                 QStringLiteral("afrekening-na-deelverkoop"));
    // The mail names that amount too.
    const TAfrekening& record = seller.Afrekening();
    EXPECT_EQ(AfrekeningDue(record.Opvraging(), record.Kost(), record.Bijdrage()).Units() / 100, due);
    Messages.Answer(mrNo);
    EXPECT_TRUE(Form->close());
}

// The seller's final settlement made from the settlements overview marks his sale settled,
// with the day: a save, a close and a new start keep the mark, as when it is made from the
// sales history.
TEST_F(OrdinaryDocuments, AFinalSettlementFromTheOverviewMarksItsSaleForGood) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_NO_FATAL_FAILURE(StartWithMail());
    TEigenaars& owners = Form->Eigenaars();
    QString sellerID;
    for (int i = 0; i < owners.Count(); ++i)
        if (owners.Eigenaar(i)->IsExEigenaar()) sellerID = owners.Eigenaar(i)->ID();
    ASSERT_FALSE(sellerID.isEmpty());
    const auto marks = [](const TKavels& ALots) {
        QStringList out;
        for (int k = 0; k < ALots.Count(); ++k)
            for (const auto& sale : ALots.KavelIndex(k)->VerkoopList())
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(ALots.KavelIndex(k)->KavelID())
                           .arg(sale->LotNr())
                           .arg(sale->Eindafrekening())
                           .arg(DatumToStr(sale->DatumEindafrekening()));
        return out;
    };
    ASSERT_FALSE(marks(Form->Kavels()).join('\n').contains(QStringLiteral(" 1 1"))) << "not settled yet";
    TStringGrid& grid = *Screen->StringGrid;
    grid.SetRow(DocsRowOf(grid, sellerID));
    Messages.Clear();
    Messages.Answer(mrYes);
    Screen->spdbtnIndividueleAfrekening->click();
    ASSERT_EQ(grid.Cells(acInfo, DocsRowOf(grid, sellerID)), QStringLiteral("Eindafrekening [LotNr: 1]"))
        << Texts().join('\n').toStdString();
    const QStringList made = marks(Form->Kavels());
    EXPECT_TRUE(made.join('\n').contains(QStringLiteral(" 1 1 ") + DatumToStr(Today())))
        << made.join('\n').toStdString();
    Messages.Clear();
    SaveAndClose(std::move(Form));
    Form = Start();
    EXPECT_EQ(marks(Form->Kavels()), made);
    EXPECT_EQ(Form->Eigenaars().Owner(sellerID)->Afrekening().Info(),
              QStringLiteral("Eindafrekening [LotNr: 1]"));
    Messages.Answer(mrNo);
    EXPECT_TRUE(Form->close());
}

// "Individuele KostenRekening": the settlement of the owner on the selected row, made with the
// screen's own button, is there at once: its PDF can be opened and the screen says when it
// was made, as it says for the others, without going to another row and back; likewise
// after every owner's.
TEST_F(OrdinaryDocuments, TheCostScreenShowsTheSettlementItJustMade) {
    if (!WordApplication::OfficeAvailable()) GTEST_SKIP() << "LibreOffice is not installed";
    ASSERT_NO_FATAL_FAILURE(StartWithMail());
    auto* costs = Open<TFormIndividueleKostenRekening>(*Form, "IndividueleKostenrekening1Click");
    ASSERT_NE(costs, nullptr);
    TStringGrid& grid = *costs->StringGrid;
    int row = 1;
    while (row < grid.RowCount() && grid.Cells(0, row) != QLatin1String("E003"))
        ++row;
    ASSERT_LT(row, grid.RowCount());
    grid.setFocus();
    grid.SetRow(row);
    QCoreApplication::processEvents();
    ASSERT_FALSE(costs->spdbtnShowAfrekeningPDF->isEnabled()) << "nothing made yet";
    EXPECT_EQ(costs->lblStatusInfo->text(), QStringLiteral("Individuele afrekening (.pdf) nog niet gemaakt"));
    Messages.Clear();
    Messages.Answer(mrYes);
    costs->spdbtnIndividueleAfrekening->click();
    ASSERT_TRUE(Texts().join('\n').contains(QStringLiteral("werd succesvol aangemaakt")))
        << Texts().join('\n').toStdString();
    EXPECT_EQ(grid.Row(), row);
    EXPECT_TRUE(QFileInfo::exists(costs->PDFFileName())) << costs->PDFFileName().toStdString();
    EXPECT_TRUE(costs->spdbtnShowAfrekeningPDF->isEnabled());
    EXPECT_TRUE(costs->lblStatusInfo->text().startsWith(
        QStringLiteral("Individuele afrekening (.pdf) aangemaakt op ")))
        << costs->lblStatusInfo->text().toStdString();

    // Every owner's, from the row of one who had none.
    grid.SetRow(row + 1);
    QCoreApplication::processEvents();
    ASSERT_FALSE(costs->spdbtnShowAfrekeningPDF->isEnabled());
    Messages.Clear();
    Messages.Answer(mrYes);
    costs->spdBtnAlleAfrekeningen->click();
    ASSERT_TRUE(Texts().join('\n').contains(QStringLiteral("De afrekeningen werden succesvol aangemaakt")))
        << Texts().join('\n').toStdString();
    EXPECT_TRUE(costs->spdbtnShowAfrekeningPDF->isEnabled());
    EXPECT_TRUE(costs->lblStatusInfo->text().startsWith(
        QStringLiteral("Individuele afrekening (.pdf) aangemaakt op ")))
        << costs->lblStatusInfo->text().toStdString();
    Messages.Answer(mrNo);
    EXPECT_TRUE(Form->close());
}
