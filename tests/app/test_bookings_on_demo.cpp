#include "DemoInstallation.h"
#include "Form_IngaveFinancieel.h"
#include "Form_InterneOverboeking.h"
#include "Form_InvoerDV.h"
#include "UnitMain.h"
#include "Unit_Config.h"
#include "Unit_Eigenaars.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_MessageService.h"
#include "Unit_ProgramServices.h"
#include "Unit_RekeningList.h"
#include "Unit_VME.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The miscellaneous booking and the internal transfer from the real main window's menu
// on a demo installation: booked, saved with the program's own save, found again after
// the association is closed and opened, and in the payment-overview workbook.
class BookingsOnDemo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Demo.Make(Temp.path())); }
    void TearDown() override { TDemoInstallation::Undo(); }

    // The workbook's tables as openpyxl reads them after msoffcrypto, as one text.
    QString BetalingsOverzichtTables(const QString& APassword) {
        QDirIterator it(Demo.Database, {QStringLiteral("DB_BetalingsOverzicht*.xlsx")}, QDir::Files,
                        QDirIterator::Subdirectories);
        EXPECT_TRUE(it.hasNext());
        QProcess peer;
        peer.start("/usr/bin/python3",
                   {qEnvironmentVariable("MERVALO_SOURCE_DIR") + "/tests/store/data/read_tables.py", it.next(),
                    APassword});
        peer.waitForFinished(60000);
        EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
        return QString::fromUtf8(peer.readAllStandardOutput());
    }
    // Every payment line of owners, suppliers and ledger accounts together.
    static Currency AllLines(const TFormMain& AForm) {
        Currency sum;
        for (int i = 0; i < AForm.Eigenaars().Count(); ++i)
            sum += AForm.Eigenaars().Eigenaar(i)->BetalingsOverzicht().Balans();
        for (int i = 0; i < AForm.Leveranciers().Count(); ++i)
            sum += AForm.Leveranciers().Leverancier(i)->Balans();
        for (int i = 0; i < AForm.GrootBoekList().Count(); ++i)
            sum += AForm.GrootBoekList().BetalingsInfo(i)->BetalingsOverzicht().Balans();
        return sum;
    }
    static const TBetalingsInfo* LineWith(const TBetalingsOverzicht& AOverzicht, const QString& AMededeling) {
        for (const auto& line : AOverzicht)
            if (line->Mededeling() == AMededeling) return line.get();
        return nullptr;
    }

    QTemporaryDir Temp;
    TDemoInstallation Demo;
    TScriptedMessageService Messages;
};
} // namespace

TEST_F(BookingsOnDemo, DVAndTransferFromTheMenuSurviveSaveAndReopen) {
    TFormMain form(std::make_unique<TProgramServices>(Demo.Bin));
    form.FormCreate();
    form.show();
    form.FormShow();
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);
    ASSERT_GE(form.Eigenaars().Count(), 1);
    ASSERT_GE(form.Leveranciers().Count(), 1);
    Messages.Clear();
    const QString ownerID = form.Eigenaars().Eigenaar(0)->ID();
    const TLeverancier* supplier = form.Leveranciers().Leverancier(0);
    const QString supplierID = supplier->ID();
    const QString supplierRef = supplier->ShortRef();
    const TDate day = form.ActiveBoekjaar()->OVRDate() + 10;
    const Currency before = AllLines(form);
    form.BankUI.PickParty = [&](TCharacter AKind, const QString&) {
        return AKind == tpEigenaar ? ownerID : supplierRef;
    };
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    form.RunDialog = [&](QDialog& ADialog) {
        ADialog.show();
        if (auto* dv = qobject_cast<TFormInvoerDV*>(&ADialog)) {
            dv->cbTegenpartij->setCurrentIndex(0);
            dv->btnEigenaar->click();
            dv->SetInvoerdatum(day);
            dv->SetBedrag(Currency::FromCents(123456));
            dv->edMededeling->setText(QStringLiteral("E2E-DV"));
            dv->grab().save(QStringLiteral("/tmp/shots/book24-invoerdv-demo.png"));
            dv->btnOK->click();
        } else if (auto* move = qobject_cast<TFormInterneOverboeking*>(&ADialog)) {
            move->cbVan->setCurrentIndex(0);
            move->btnVan->click();
            move->cbNaar->setCurrentIndex(1);
            move->btnNaar->click();
            move->SetBoekDatum(day);
            move->SetBedrag(Currency::FromCents(5000));
            move->edMededeling->setText(QStringLiteral("E2E-IO"));
            move->grab().save(QStringLiteral("/tmp/shots/book24-interneoverboeking-demo.png"));
            move->btnBekrachtigen->click();
        } else if (auto* fin = qobject_cast<TFormIngaveFinancieel*>(&ADialog)) {
            fin->SetRekening(tZichtRekening);
            fin->SetKind(fkEigenaar);
            fin->btnPick->click();
            fin->SetBoekDatum(day);
            fin->SetBedrag(Currency::FromCents(7500));
            fin->edMededeling->setText(QStringLiteral("E2E-FIN"));
            fin->grab().save(QStringLiteral("/tmp/shots/book24-financieel-demo.png"));
            fin->btnBekrachtigen->click();
        }
        return ADialog.result();
    };

    QAction* dvItem = form.MenuAction(QStringLiteral("mnu_DVClick"));
    ASSERT_NE(dvItem, nullptr);
    EXPECT_TRUE(dvItem->isEnabled());
    dvItem->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    form.MenuAction(QStringLiteral("InterneOverboeking1Click"))->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    const Currency zichtBefore = form.ZichtRekening().Balans();
    form.MenuAction(QStringLiteral("mnu_FinancieelClick"))->trigger();
    EXPECT_TRUE(Messages.Requests().isEmpty()) << Messages.Requests().value(0).Text.toStdString();
    EXPECT_EQ(form.ZichtRekening().Balans(), zichtBefore + Currency::FromCents(7500));
    EXPECT_TRUE(form.SaveOptions().Contains(soBetalingsOverzicht));
    EXPECT_TRUE(form.SaveOptions().Contains(soZichtRekening));
    // The transfer moves money between parties; the booking and the bank entry add to them.
    EXPECT_EQ(AllLines(form), before + Currency::FromCents(123456 + 7500));

    form.MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
    EXPECT_TRUE(form.SaveOptions().IsEmpty());
    const int vmeID = form.ActiveVME()->ID();
    form.CloseVME1Click();
    form.OpenVME(vmeID);
    ASSERT_NE(form.ActiveBoekjaar(), nullptr);

    const TEigenaar* owner = form.Eigenaars().Owner(ownerID);
    ASSERT_NE(owner, nullptr);
    const TBetalingsInfo* dv = LineWith(owner->BetalingsOverzicht(), QStringLiteral("E2E-DV"));
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(dv->Bedrag(), Currency::FromCents(123456));
    EXPECT_EQ(dv->Datum(), day);
    EXPECT_EQ(dv->Omschrijving(), QStringLiteral("Manuele invoer Diverse Verrichting"));
    ASSERT_NE(dv->Dagboek(), nullptr);
    EXPECT_EQ(dv->Dagboek()->Dagboek(), QStringLiteral("DV"));
    const TBetalingsInfo* from = LineWith(owner->BetalingsOverzicht(), QStringLiteral("E2E-IO"));
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(from->Bedrag(), Currency::FromCents(-5000));
    EXPECT_EQ(from->Omschrijving(), QStringLiteral("Interne Overboeking naar Leverancier ") + supplierRef);
    EXPECT_EQ(from->TypeVerrichting(), TInterneOverboeking);
    const TBetalingsInfo* to =
        LineWith(*form.Leveranciers().Supplier(supplierID)->BetalingsOverzicht(), QStringLiteral("E2E-IO"));
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(to->Bedrag(), Currency::FromCents(5000));
    EXPECT_EQ(to->DocNr(), from->DocNr());
    EXPECT_NE(to->DocNr(), dv->DocNr());
    EXPECT_EQ(AllLines(form), before + Currency::FromCents(123456 + 7500));
    EXPECT_EQ(form.ZichtRekening().Balans(), zichtBefore + Currency::FromCents(7500));
    EXPECT_NE(LineWith(owner->BetalingsOverzicht(), QStringLiteral("E2E-FIN")), nullptr);

    const QString tables = BetalingsOverzichtTables(form.Config()->DataWorkbookPassword());
    EXPECT_TRUE(tables.contains(QStringLiteral("E2E-DV")));
    EXPECT_EQ(tables.count(QStringLiteral("E2E-IO")), 2);
    EXPECT_TRUE(tables.contains(QStringLiteral("Interne Overboeking van Eigenaar ") + ownerID));
    EXPECT_TRUE(tables.contains(QStringLiteral("E2E-FIN")));
    EXPECT_TRUE(form.close());
}
