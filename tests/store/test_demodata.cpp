#include "GeneratedYear.h"
#include "Processes.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_LeveranciersDB.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzichtDB.h"
#include "Unit_VerkoopDetails.h"
#include "workbook_fixture.h"

#include <QRegularExpression>
#include <QSet>

namespace {
// An IBAN whose check digits are right (letters as 10 to 35, the first four characters
// moved behind), and for a Belgian one the account's own check digits too.
bool ValidIBAN(const QString& AIBAN) {
    if (AIBAN.size() < 5) return false;
    int rest = 0;
    for (const QChar c : AIBAN.mid(4) + AIBAN.left(4)) {
        const int value = c.isDigit() ? c.digitValue() : c.isUpper() ? c.unicode() - 'A' + 10 : -1;
        if (value < 0) return false;
        rest = (rest * (value < 10 ? 10 : 100) + value) % 97;
    }
    if (rest != 1) return false;
    if (!AIBAN.startsWith(QLatin1String("BE"))) return true;
    const qint64 account = AIBAN.mid(4, 10).toLongLong();
    return AIBAN.size() == 16 && (account % 97 == 0 ? 97 : account % 97) == AIBAN.mid(14, 2).toInt();
}

bool WholeCents(Currency AAmount) {
    return AAmount.Units() % 100 == 0;
}

// The demo is an association as a syndicus keeps one: every amount in whole cents as a
// bank and the invoices give them, every account a valid IBAN, the expected key totals
// those of the lots, the owners reached in their first mail slot and several by mail,
// and the lots sold this year sold by a former owner as a sale leaves him.
void ExpectARealAssociation(const TModelContext& Context) {
    const TEigenaars& owners = Context.Eigenaars();
    int byMail = 0;
    for (int i = 0; i < owners.Count(); ++i) {
        const TEigenaar& e = *owners.Eigenaar(i);
        SCOPED_TRACE(e.ID().toStdString());
        EXPECT_TRUE(ValidIBAN(e.RekeningNummer(1))) << e.RekeningNummer(1).toStdString();
        EXPECT_TRUE(e.MailAddress(1).contains(QLatin1Char('@')));
        EXPECT_TRUE(e.MailAddress(2).isEmpty());
        EXPECT_FALSE(e.Titel().contains(QRegularExpression(QStringLiteral("\\d"))));
        byMail += !e.IsExEigenaar() && e.Communicatie() == QLatin1String("Per e-mail");
        EXPECT_TRUE(WholeCents(e.GarantieFonds()));
        EXPECT_TRUE(WholeCents(e.Opvraging().Opvraging()));
        EXPECT_TRUE(WholeCents(e.Afrekening().Bijdrage()) && WholeCents(e.Afrekening().Kost()));
        if (e.OverdrachtVorigBoekjaar()) {
            EXPECT_TRUE(WholeCents(e.OverdrachtVorigBoekjaar()->Bedrag()));
        }
        for (const auto& line : e.BetalingsOverzicht()) {
            EXPECT_TRUE(WholeCents(line->Bedrag())) << line->Bedrag().ToPlainString().toStdString();
            if (!line->RekeningNr().isEmpty()) {
                EXPECT_TRUE(ValidIBAN(line->RekeningNr()));
            }
            EXPECT_FALSE(line->Naam().startsWith(QLatin1String("naam")));
        }
    }
    EXPECT_GE(byMail, 3);
    for (int i = 0; i < Context.Leveranciers().Count(); ++i) {
        const TLeverancier& l = *Context.Leveranciers().Leverancier(i);
        if (!l.BetalingsOverzicht()) continue;
        for (const auto& line : *l.BetalingsOverzicht()) {
            EXPECT_TRUE(WholeCents(line->Bedrag())) << l.ID().toStdString();
            if (!line->RekeningNr().isEmpty()) {
                EXPECT_TRUE(ValidIBAN(line->RekeningNr()));
            }
        }
    }
    for (int i = 0; i < Context.GrootBoekList().Count(); ++i) {
        for (const auto& line : Context.GrootBoekList().BetalingsInfo(i)->BetalingsOverzicht()) {
            EXPECT_TRUE(WholeCents(line->Bedrag()));
        }
    }
    const TFacturen& facturen = Context.Facturen();
    for (int i = 0; i < facturen.Count(); ++i) {
        const TFactuur& f = *facturen.Factuur(i);
        SCOPED_TRACE(f.FactuurID().toStdString());
        EXPECT_TRUE(WholeCents(f.FactuurBedrag()) && WholeCents(f.BTWBedrag()));
        for (const Currency& part : f.KostVerdeling())
            EXPECT_TRUE(WholeCents(part));
        for (const Currency& part : f.PrivateKostverdeling())
            EXPECT_TRUE(WholeCents(part));
        EXPECT_TRUE(ValidIBAN(f.RekeningNummer())) << f.RekeningNummer().toStdString();
    }
    for (int i = 0; i < Context.VerkoopDetails().Count(); ++i) {
        EXPECT_TRUE(WholeCents(Context.VerkoopDetails().Objects(i)->TeVerdelen()));
    }
    // The expected totals are the lots' keys: "Kavels" shows no class in red.
    std::vector<uint32_t> keys(size_t(Context.KostKlassen().Count()));
    for (int k = 0; k < Context.Kavels().Count(); ++k) {
        const std::vector<uint32_t>& shares = Context.Kavels().KavelIndex(k)->KostSleutels();
        for (size_t c = 0; c < shares.size() && c < keys.size(); ++c)
            keys[c] += shares[c];
    }
    for (int c = 0; c < Context.KostKlassen().Count(); ++c) {
        const TKostKlasse& klasse = *Context.KostKlassen().KostKlasse(c);
        if (!klasse.IsPrive()) {
            EXPECT_EQ(klasse.Quotiteit(), keys[size_t(c)]) << klasse.Naam().toStdString();
        }
    }
    // Every sale: one buyer, and a seller who is a former owner with his own ID kept.
    QMap<int, QSet<QString>> buyers;
    for (int k = 0; k < Context.Kavels().Count(); ++k) {
        const TKavel& lot = *Context.Kavels().KavelIndex(k);
        for (const auto& sale : lot.VerkoopList()) {
            buyers[sale->LotNr()].insert(lot.EigenaarID());
            const TEigenaar* seller = owners.Owner(sale->VerkoperID());
            ASSERT_NE(seller, nullptr) << sale->VerkoperID().toStdString();
            EXPECT_TRUE(seller->IsExEigenaar());
            EXPECT_TRUE(sale->VerkoperID().startsWith(QLatin1String("{X")));
            EXPECT_FALSE(sale->ExID().startsWith(QLatin1Char('{')));
            EXPECT_EQ(owners.Owner(sale->ExID()), nullptr);
        }
    }
    EXPECT_EQ(buyers.size(), 3);
    for (const QSet<QString>& buyer : buyers)
        EXPECT_EQ(buyer.size(), 1);
}
} // namespace

// The demo folder that mvdemo makes loads with the program's own readers.
TEST_F(WorkbookFixture, TheDemoFolderLoadsAsAFiscalYear) {
    const QString tool = qEnvironmentVariable("MERVALO_TOOLS_DIR") + "/mvdemo";
    ASSERT_TRUE(QFileInfo::exists(tool)) << "the build made no " << tool.toStdString();
    Config->SetDBFolder(Root() + "/demo/Database");
    ASSERT_TRUE(PeerSucceeded(RunProgram(
        tool, {DBFolder(), "--templates", BuiltTemplates(), "--password", Config->DataWorkbookPassword()})));

    TVME& vme = ActiveAssociation("VME Residentie Zonneweg");
    vme.SetIBANZicht("BE68539007547034");
    ASSERT_TRUE(Slots.OpenLeveranciersWorkBook());
    LoadLeveranciersFromDB(Context.Leveranciers(), Context.ObsoleteLeveranciers(), Slots.FWB_Leveranciers.WB,
                           vme.ActiveBoekjaar());
    // Four firms, the association itself and the managing agent ("SYNDICUS").
    EXPECT_EQ(Context.Leveranciers().Count(), 6);
    ASSERT_TRUE(Slots.OpenBoekjaarWorkBooks(0));
    LoadYear(Context, Slots.YearWorkbooks(0));
    EXPECT_EQ(Context.Kavels().Count(), 11);
    LoadRekeningFromDB(Context.ZichtRekening(), tZichtRekening, Slots.FWB_RekeningOverzicht[0].WB, vme,
                       *vme.ActiveBoekjaar());
    EXPECT_EQ(Context.ZichtRekening().Count(), 4);
    EXPECT_TRUE(Messages.Requests().isEmpty());
    ExpectARealAssociation(Context);

    EXPECT_TRUE(PeerSucceeded(RunProgram(tool, {DBFolder()}))) << "a second run leaves the folder as it is";
}
