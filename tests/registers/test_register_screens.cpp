#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Form_FactuurVerdeling.h"
#include "Form_KavelKost.h"
#include "Form_UpdateFactuurLocatie.h"
#include "Money.h"
#include "Unit_FacturenRows.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_MAR.h"
#include "register_forms_fixture.h"
#include "registers_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>

namespace {
// The two screens an agent works at.
const QSize cScreens[] = {{1600, 900}, {1024, 768}};

QString SizeName(QSize ASize) {
    return QStringLiteral("%1x%2").arg(ASize.width()).arg(ASize.height());
}

// A text drawn in a cell of AGrid fits its column: the cell keeps 6 pixels on the left
// and 12 on the right of an amount, and the selected row is drawn bold.
bool FitsColumn(const TStringGrid* AGrid, int ACol, const QString& AText) {
    QFont bold = AGrid->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(AText) + 18 <= AGrid->ColWidths(ACol);
}

// A field shows its whole text, from the start: the text and the frame and margins the
// field keeps around it (as its own size hint counts them) fit in the field.
bool ShowsWhole(const QLineEdit* AEdit) {
    const QFontMetrics metrics(AEdit->font());
    const QSize frame =
        AEdit->sizeHint() - QSize(metrics.horizontalAdvance(QLatin1Char('x')) * 17, metrics.height());
    const bool fits = metrics.horizontalAdvance(AEdit->text()) + frame.width() <= AEdit->width() &&
                      metrics.height() + frame.height() <= AEdit->height();
    if (!fits) {
        ADD_FAILURE() << AEdit->text().toStdString() << ": " << metrics.horizontalAdvance(AEdit->text())
                      << " + " << frame.width() << " in " << AEdit->width() << ", " << metrics.height()
                      << " + " << frame.height() << " in " << AEdit->height();
    }
    return fits && AEdit->cursorPosition() == 0;
}

// A booking of 1.234.567,89 on "Lift", supplier SCHILDER, on account 610000, with a
// period, a comment and a document; two owners; a lot on every class.
class RegisterScreens : public RegisterFormsFixture {
protected:
    TFactuur* Big = nullptr;
    void SetUp() override {
        RegisterFormsFixture::SetUp();
        AddLiftTuinAndTwoOwners();
        Context.MARList().AddObject(
            QStringLiteral("610000"),
            std::make_unique<TMAR>(QStringLiteral("610000"), QStringLiteral("Onderhoud en herstellingen")));
        Big = AddInvoice(QStringLiteral("F20250001"), QStringLiteral("2"));
        Big->SetInvoerDatum(EncodeDate(2025, 12, 28));
        Big->SetOmschrijving(QStringLiteral("Renovatie gevels en daken"));
        Big->SetMAR(QStringLiteral("610000"));
        Big->SetFactuurBedrag(Eur("1234567.89"));
        Big->SetBTW(21);
        Big->SetBTWBedrag(Eur("214262.47"));
        Big->SetPeriode(true);
        Big->SetBeginDatum(EncodeDate(2025, 1, 1));
        Big->SetEindDatum(EncodeDate(2025, 12, 31));
        Big->SetInfo(QStringLiteral("Tweede schijf volgens offerte"));
        Big->SetHyperlink(QStringLiteral("/data/VME Zonneweide/Facturen/2025/F20250001 gevels.pdf"));
        Big->KostVerdeling() = {Currency(), Eur("1234567.89"), Currency()};
        Context.Facturen().SetNumInvoices(1);
        for (auto [id, owner] : {std::pair{"A1", "E1"}, {"B2", "E2"}}) {
            auto lot = std::make_unique<TKavel>(QString::fromLatin1(id));
            lot->SetEigenaarID(QString::fromLatin1(owner));
            lot->SetRubriek(QStringLiteral("Kavel"));
            lot->KostSleutels() = {500, 50, 25};
            Context.Kavels().AddObject(QString::fromLatin1(id), std::move(lot));
        }
        Context.KostKlassen().CalculateQuotiteiten();
    }
};
} // namespace

// Seven-digit amounts show whole in the money columns of the invoice list and in the
// totals of "Kost per Kavel"; the detail fields show their texts from the start.
TEST_F(RegisterScreens, SevenDigitAmountsAndDetailFieldsShowWholeOnBothScreens) {
    for (const QSize screen : cScreens) {
        SCOPED_TRACE(SizeName(screen).toStdString());
        TDockHost host;
        host.Container.resize(screen);
        QPointer<TFormFacturen> list = new TFormFacturen();
        list->ShowDocked(&host.Container);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.Container));
        list->StringGrid->SetRow(1);
        list->LoadExtraData(1);
        QApplication::processEvents();
        TStringGrid* g = list->StringGrid;
        for (int col : {FacturenGrid::cColTotaal, FacturenGrid::cColKlasse1 + 1, list->FPrivateColNr + 2}) {
            EXPECT_EQ(g->Cells(col, 1), "1.234.567,89") << g->Cells(col, 0).toStdString();
            EXPECT_TRUE(FitsColumn(g, col, g->Cells(col, 1))) << g->Cells(col, 0).toStdString();
        }
        EXPECT_TRUE(FitsColumn(g, FacturenGrid::cColID, QStringLiteral("DV20250001")));
        for (QLineEdit* field : {list->edDetailNr, list->edDetailLeverancier, list->edDetailDatum,
                                 list->edDetailRekening, list->edDetailBedrag, list->edDetailBTW,
                                 list->edDetailBTWBedrag, list->edDetailPeriode, list->edDetailTot}) {
            EXPECT_TRUE(ShowsWhole(field)) << field->text().toStdString();
        }
        EXPECT_EQ(list->edDetailBenaming->cursorPosition(), 0);
        EXPECT_LE(list->cbOverdracht->sizeHint().width(), list->cbOverdracht->width());
        SaveShot(host.Container, QStringLiteral("facturen-%1").arg(SizeName(screen)));
        delete list;

        Context.Kavels().CalculateKavelKosten();
        TDockedForm<TFormKavelKost> kost(screen.width(), screen.height());
        ASSERT_TRUE(kost.Go(0, 1));
        QApplication::processEvents();
        TStringGrid* lots = kost.Form->StringGrid;
        EXPECT_TRUE(FitsColumn(lots, lots->ColCount() - 1, lots->Cells(lots->ColCount() - 1, 1)))
            << lots->Cells(lots->ColCount() - 1, 1).toStdString();
        for (QLineEdit* total : {kost.Form->edTotalKavels, kost.Form->edTotalFacturen}) {
            EXPECT_TRUE(total->text().contains(QStringLiteral(".2"))) << total->text().toStdString();
            total->setCursorPosition(0);
            EXPECT_TRUE(ShowsWhole(total)) << total->text().toStdString();
        }
        SaveShot(kost.Container, QStringLiteral("kostperkavel-%1").arg(SizeName(screen)));
    }
}

// The detail panel names the whole booking; the document's full path shows above the grid.
TEST_F(RegisterScreens, DetailPanelShowsTheWholeBooking) {
    TDockHost host;
    QPointer<TFormFacturen> list = new TFormFacturen();
    list->ShowDocked(&host.Container);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.Container));
    list->StringGrid->SetRow(1);
    list->LoadExtraData(1);
    const std::pair<QLineEdit*, const char*> fields[] = {
        {list->edDetailNr, "F20250001"},
        {list->edDetailLeverancier, "Schilderwerken Jansens"},
        {list->edDetailDatum, "28/12/2025"},
        {list->edDetailRekening, "610000"},
        {list->edDetailBenaming, "Onderhoud en herstellingen"},
        {list->edDetailBedrag, "1.234.567,89"},
        {list->edDetailBTW, "21,00 %"},
        {list->edDetailBTWBedrag, "214.262,47"},
        {list->edDetailPeriode, "1/1/2025"},
        {list->edDetailTot, "31/12/2025"},
    };
    for (const auto& [field, text] : fields) {
        EXPECT_EQ(field->text(), QString::fromUtf8(text));
    }
    EXPECT_EQ(list->lblDagboek->text(), "Factuur");
    EXPECT_EQ(list->memoDetailInfo->toPlainText(), "Tweede schijf volgens offerte");
    EXPECT_EQ(list->lblDocument->text(), Big->Hyperlink());
    delete list;
}

// The batch list of the entry dialog shows its ID, date, supplier, amount and class whole
// and in view, the description and the last column taking what is left of the list's width.
TEST_F(RegisterScreens, BatchListColumnsShowTheirContent) {
    TForm_FactuurIngave d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.SetLeverancierID(QStringLiteral("2"));
    d.ed_Omschrijving->setText(QStringLiteral("Renovatie gevels en daken"));
    d.cb_Boekingen->setEditText(QStringLiteral("610000"));
    d.ed_Factuurbedrag->setFocus();
    QApplication::processEvents();
    d.ed_Factuurbedrag->setText(QStringLiteral("1234567,89"));
    d.cb_KostKlasse->setCurrentIndex(1);
    d.cb_KostKlasse->setFocus();
    QApplication::processEvents();
    d.BitBtnNieuwFactuur->click();
    QApplication::processEvents();
    EXPECT_EQ(d.ed_Firma->cursorPosition(), 0) << "the firm's name from its start";
    TStringGrid* g = d.StringGrid;
    ASSERT_EQ(g->Cells(0, 0), "F20250002");
    int used = 0;
    for (int c = 0; c + 1 < g->ColCount(); ++c) {
        if (c != 3) {
            EXPECT_TRUE(FitsColumn(g, c, g->Cells(c, 0))) << g->Cells(c, 0).toStdString();
        }
        used += g->ColWidths(c);
    }
    EXPECT_GE(used + g->ColWidths(6), g->viewport()->width() - 2) << "the last column takes the rest";
    // The amount is in view as the list opens, without scrolling.
    const QRect amount = g->CellRect(4, 0);
    EXPECT_FALSE(amount.isEmpty());
    EXPECT_LE(amount.right(), g->viewport()->geometry().right() + 1);
    SaveShot(d, QStringLiteral("ingave-batch"));
}

// "Factuur Verdeling" as the agent reads it, and small enough for a 1024 x 768 screen
// with its buttons on it.
TEST_F(RegisterScreens, DistributionDialogTextsColoursAndSize) {
    Big->KostVerdeling() = {Currency(), Eur("1000000"), Currency()};
    Big->PrivateKostverdeling() = {{QStringLiteral("E1"), Eur("234567.89")}};
    QWidget owner;
    owner.resize(1024, 768);
    owner.show();
    TFormFactuurVerdeling d(*Big, &owner);
    EXPECT_LE(d.minimumSizeHint().width(), 1024);
    EXPECT_LE(d.minimumSizeHint().height(), 768);
    const QRect area = d.screen()->availableGeometry();
    EXPECT_LE(d.width(), std::min(1024, area.width()));
    EXPECT_LE(d.height(), std::min(768, area.height()));
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    for (QPushButton* b : {d.BitBtnBekrachtigen, d.BitBtnAnnuleren}) {
        EXPECT_TRUE(d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size())))
            << b->text().toStdString();
    }
    EXPECT_EQ(d.StringGridKlassen->RowTexts(0), (QStringList{"VerdeelSleutel", "Kostbijdrage"}));
    EXPECT_EQ(d.StringGridPrivaat->RowTexts(0), (QStringList{"ID", "Private Eigenaar", "Kostbijdrage"}));
    EXPECT_EQ(d.lblTotaalKlassen->text(), "Totaal VerdeelSleutels: 1.000.000,00");
    EXPECT_EQ(d.lblTotaalPrivaat->text(), "Totaal Privé: 234.567,89");
    EXPECT_EQ(d.StatusPanels[0]->text(), "Totaal:");
    EXPECT_EQ(d.StatusPanels[1]->text(), "1.234.567,89");
    EXPECT_EQ(d.StatusPanels[2]->text(), "Nog te verdelen: ");
    EXPECT_EQ(d.StatusPanels[3]->text(), "0,00");
    EXPECT_EQ(d.rbKlassen->text(), "VerdeelSleutels");
    EXPECT_TRUE(d.rbEigenaars->isChecked());
    ASSERT_EQ(d.ListPick->count(), 1);
    EXPECT_EQ(d.ListPick->item(0)->text(), "E2   Bert Claes");

    // "Resterend" on green once nothing is left, on the window colour while something is.
    const auto resterend = [&d] {
        const QRect cell = d.StringGridTotalen->CellRect(2, 1);
        return d.StringGridTotalen->grab().toImage().pixelColor(cell.topLeft() + QPoint(3, 3));
    };
    EXPECT_EQ(resterend(), QColor(0x90, 0xEE, 0x90));
    // The size it takes on a 1024 x 768 screen, whatever screen the test runs on.
    d.resize(std::min(1100, 1024 - 40), std::min(640, 768 - 60));
    QApplication::processEvents();
    for (QPushButton* b : {d.BitBtnBekrachtigen, d.BitBtnAnnuleren}) {
        EXPECT_TRUE(d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size())))
            << b->text().toStdString();
    }
    SaveShot(d, QStringLiteral("factuurverdeling-1024x768"));
    d.Model().Privaat()[0].Bedrag = Eur("200000");
    d.UpdateGrids();
    QApplication::processEvents();
    EXPECT_NE(resterend(), QColor(0x90, 0xEE, 0x90));
    EXPECT_EQ(d.StatusPanels[3]->text(), "34.567,89");
    d.resize(1600 - 40, 900 - 60);
    QApplication::processEvents();
    SaveShot(d, QStringLiteral("factuurverdeling-1600x900"));
}

// The relocation dialog lists bookings by their number, a missing file by its name in
// angle brackets, and "Close" keeps the links "Go" changed.
TEST_F(RegisterScreens, RelocationListsBookingsByNumberAndCloses) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("F20250001 gevels.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TFactuur* missing = AddInvoice(QStringLiteral("C20250001"), QStringLiteral("2"));
    missing->SetHyperlink(QStringLiteral("/old/c.pdf"));
    TFormUpdateFactuurLocatie d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QStringList labels;
    for (const QLabel* l : d.findChildren<QLabel*>()) {
        labels << l->text();
    }
    for (const char* text : {"Aanpassen bestandslocatie facturen", "VME:", "Boekjaar:",
                             "Bestandslocatie Facturen", "Locatie aangepast:", "Niet aangepaste facturen:"}) {
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    }
    d.edFolder->setText(dir.path());
    QTest::mouseClick(d.btnGo, Qt::LeftButton);
    EXPECT_EQ(d.Memo1->toPlainText(), "F20250001");
    EXPECT_EQ(d.Memo2->toPlainText(), "C20250001 - file <c.pdf> staat niet op nieuwe locatie");
    EXPECT_EQ(d.lblStatus->text(), "Locatie aangepast voor 1 facturen.");
    ASSERT_EQ(d.BitBtnAnnuleren->text(), "Close");
    QTest::mouseClick(d.BitBtnAnnuleren, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(Big->Hyperlink(), dir.filePath(QStringLiteral("F20250001 gevels.pdf")));
    EXPECT_TRUE(Context.SaveOptions().Contains(soFacturen));
}
