#include "FormSettled.h"
#include "Form_Dagboeken.h"
#include "Form_MAR.h"
#include "ModalWindow.h"
#include "Unit_MAR.h"
#include "Unit_MARLogic.h"
#include "register_forms_fixture.h"

#include <QLabel>
#include <QTabBar>
#include <QTimer>

class ChartOfAccounts : public RegisterFormsFixture {
protected:
    void SetUp() override {
        RegisterFormsFixture::SetUp();
        AddAccount("6", "Kosten", 1);
        AddAccount("61", "Diensten en diverse goederen", 0);
        AddAccount("60", "Aankopen", 0);
        AddAccount("600000", "Aankoop stookolie", 0);
        AddAccount("10", "Kapitaal", 1);
    }
    void AddAccount(const QString& ANr, const QString& AOmschrijving, uint8_t AType) {
        auto mar = std::make_unique<TMAR>(ANr, AOmschrijving);
        mar->SetRekeningType(AType);
        Context.MARList().AddObject(ANr, std::move(mar));
    }
    QStringList Numbers() const {
        QStringList n;
        for (int i = 0; i < Context.MARList().Count(); ++i) {
            n << Context.MARList().MARIndex(i)->Rekening();
        }
        return n;
    }
};

TEST(MARLogic, SortsAsTextSo6ComesBefore60And10Before9) {
    QList<QStringList> rows{{"61", "b"}, {"600000", "c"}, {"9", "x"}, {"6", "a"}, {"60", "d"}, {"10", "e"}};
    SortMARRows(rows);
    QStringList order;
    for (const QStringList& r : rows) {
        order << r[0];
    }
    EXPECT_EQ(order, (QStringList{"10", "6", "60", "600000", "61", "9"}));
}

TEST(MARLogic, TypeIsAByteAndNeverWraps) {
    struct Case {
        QString Text;
        TRekeningTypeParse Result;
        uint8_t Type;
    };
    const QList<Case> cases{
        {"0", TRekeningTypeParse::Ok, 0},          {"1", TRekeningTypeParse::Ok, 1},
        {" 255 ", TRekeningTypeParse::Ok, 255},    {"256", TRekeningTypeParse::OutOfRange, 0},
        {"-1", TRekeningTypeParse::OutOfRange, 0}, {"abc", TRekeningTypeParse::NotANumber, 0},
        {"", TRekeningTypeParse::NotANumber, 0},   {"1,5", TRekeningTypeParse::NotANumber, 0},
    };
    for (const Case& c : cases) {
        uint8_t type = 99;
        EXPECT_EQ(ParseRekeningType(c.Text, type), c.Result) << c.Text.toStdString();
        EXPECT_EQ(type, c.Type) << c.Text.toStdString();
    }
}

TEST_F(ChartOfAccounts, ApplyingTheGridRebuildsTheChartByNumber) {
    EXPECT_EQ(ApplyMARRows(Context.MARList(),
                           {{" 7 ", " Opbrengsten ", "1"}, {"", "leeg", "0"}, {"70", "Huur", "x"}}),
              "");
    EXPECT_EQ(Numbers(), (QStringList{"7", "70"}));
    EXPECT_EQ(Context.MARList().MAR("7")->Omschrijving(), "Opbrengsten");
    EXPECT_EQ(Context.MARList().MAR("7")->RekeningType(), 1);
    EXPECT_EQ(Context.MARList().MAR("70")->RekeningType(), 0);
    EXPECT_EQ(ApplyMARRows(Context.MARList(), {{"8", "Resultaat", "300"}}),
              "Rekening 8: Type 300 is geen geldig rekeningtype (0 tot 255).");
    EXPECT_EQ(Numbers(), (QStringList{"7", "70"})); // refused: left as it was
}

TEST_F(ChartOfAccounts, PickerStartsOnAccount6InTextOrder) {
    TFormMAR picker;
    picker.SetGridID("6");
    int rowAtShow = -1;
    int result = mrNone;
    AnswerModal([&] { result = picker.ShowModal(tSelectForm); },
                [&](QWidget*) {
                    rowAtShow = picker.StringGrid->Row();
                    picker.accept();
                });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(picker.windowTitle(), "Selecteer Rekening");
    EXPECT_EQ(picker.StringGrid->ColCount(), 3);
    EXPECT_EQ(picker.GetGridID(), "6");
    EXPECT_EQ(picker.StringGrid->Cells(1, rowAtShow), "6");
    QStringList order;
    for (int r = 1; r < picker.StringGrid->RowCount(); ++r) {
        order << picker.StringGrid->Cells(1, r);
    }
    EXPECT_EQ(order, (QStringList{"10", "6", "60", "600000", "61"}));
}

TEST_F(ChartOfAccounts, DockedEditsReachTheChartAndTheSaveOptions) {
    TDockHost host;
    QPointer<TFormMAR> form = new TFormMAR();
    form->ShowDocked(&host.Container);
    EXPECT_TRUE(Settled(form));
    EXPECT_EQ(form->generalLabelTitle->text(), "Overzicht Algemene Rekeningen");
    EXPECT_EQ(form->StringGrid->Cells(3, 1), "1");
    form->StringGrid->SetCells(2, 3, "Aankopen handelsgoederen");
    form->SetDataChanged(true);
    form->SaveDataToMemory();
    EXPECT_EQ(Context.MARList().MAR("60")->Omschrijving(), "Aankopen handelsgoederen");
    EXPECT_TRUE(Context.SaveOptions().Contains(soMAR));

    // A type that does not fit a byte is refused, never wrapped; the chart stays.
    Context.ClearSaveOptions();
    form->StringGrid->SetCells(3, 3, "300");
    form->SetDataChanged(true);
    form->SaveDataToMemory();
    EXPECT_EQ(Script.Requests().last().Text,
              "Rekening 60: Type 300 is geen geldig rekeningtype (0 tot 255).");
    EXPECT_EQ(Context.MARList().MAR("60")->RekeningType(), 0);
    EXPECT_FALSE(Context.SaveOptions().Contains(soMAR));
    delete form;
}

TEST_F(ChartOfAccounts, JournalsPerKind) {
    auto& d = *Context.Dagboeken().FindDagBoek("ZICHT");
    d.SetOmschrijving("Zichtrekening");
    d.SetMARRekening("550000");
    d.SetBankID("BE68");
    TFormDagboeken form;
    EXPECT_EQ(form.windowTitle(), "Overzicht Dagboeken");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // Sales: none, one blank row.
    EXPECT_EQ(form.StringGrid->ColCount(), 2);
    EXPECT_EQ(form.StringGrid->RowCount(), 2);
    EXPECT_EQ(form.StringGrid->Cells(0, 1), "");
    form.TabControl->setCurrentIndex(1);
    EXPECT_EQ(form.StringGrid->Cells(0, 0), "Dagboek");
    EXPECT_EQ(form.StringGrid->Cells(0, 1), "FA");
    EXPECT_EQ(form.StringGrid->Cells(0, 2), "KA");
    form.TabControl->setCurrentIndex(2);
    EXPECT_EQ(form.StringGrid->ColCount(), 4);
    EXPECT_EQ(form.StringGrid->Cells(3, 0), "Rekening ID");
    EXPECT_EQ((QStringList{form.StringGrid->Cells(0, 1), form.StringGrid->Cells(1, 1),
                           form.StringGrid->Cells(2, 1), form.StringGrid->Cells(3, 1)}),
              (QStringList{"ZICHT", "Zichtrekening", "550000", "BE68"}));
    EXPECT_EQ(DagboekRows(Context.Dagboeken(), 4), (QList<QStringList>{{"DV", ""}}));
}
