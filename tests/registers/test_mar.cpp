/*
 * Checks the chart of accounts, from the functions that sort, parse, compare and apply rows up to
 * the form that edits them, and ends with the journals form. A row travels as text: number,
 * description, type. ApplyMARRows() turns such rows into the chart in Context, and the form's
 * SaveDataToMemory() brings the grid there and marks soMAR when the chart was accepted.
 * ChartOfAccounts supplies five accounts; UsedAccounts builds on it with invoices, ledger lines
 * and standard bookings, which block changing or deleting the numbers they use.
 */
#include "FormSettled.h"
#include "Form_Dagboeken.h"
#include "Form_MAR.h"
#include "ModalWindow.h"
#include "Unit_GrootBoek.h"
#include "Unit_MAR.h"
#include "Unit_MARLogic.h"
#include "register_forms_fixture.h"
#include "registers_forms.h"

#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

class ChartOfAccounts : public RegisterFormsFixture {
protected:
    void SetUp() override {
        RegisterFormsFixture::SetUp();
        // Added out of order on purpose: 61 comes before 60 and 10 comes last, so a sorted result
        // cannot come from the order of adding.
        AddAccount("6", "Kosten", 1);
        AddAccount("61", "Diensten en diverse goederen", 0);
        AddAccount("60", "Aankopen", 0);
        AddAccount("600000", "Aankoop stookolie", 0);
        AddAccount("10", "Kapitaal", 1);
    }
    // The number is both the key in the list and a field of the account. The list takes over
    // ownership, so the account must not be used through mar after the move.
    void AddAccount(const QString& ANr, const QString& AOmschrijving, uint8_t AType) {
        auto mar = std::make_unique<TMAR>(ANr, AOmschrijving);
        mar->SetRekeningType(AType);
        Context.MARList().AddObject(ANr, std::move(mar));
    }
    // Gives the numbers in the order the chart itself holds them, without sorting, so tests can
    // check that order too.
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
    // Numbers are compared character by character: 10 comes first because 1 is below 6, 6 comes
    // before 60 because it is its beginning, 600000 falls between 60 and 61, and 9 ends up last.
    // The whole row moves along with its number.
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
    // Cut down to a byte, 256 would become 0 and -1 would become 255, both valid types, so they
    // have to be reported as out of range. Text that is no whole number, such as "1,5" or nothing
    // at all, is a separate result. Leading zeros and surrounding spaces do not count.
    const QList<Case> cases{
        {"0", TRekeningTypeParse::Ok, 0},
        {"1", TRekeningTypeParse::Ok, 1},
        {" 255 ", TRekeningTypeParse::Ok, 255},
        {"256", TRekeningTypeParse::OutOfRange, 0},
        {"-1", TRekeningTypeParse::OutOfRange, 0},
        {"abc", TRekeningTypeParse::NotANumber, 0},
        {"", TRekeningTypeParse::NotANumber, 0},
        {"1,5", TRekeningTypeParse::NotANumber, 0},
        // Digits past any integer's range are still a number out of range.
        {"9953107313920259609", TRekeningTypeParse::OutOfRange, 0},
        {"-99999999999999999999", TRekeningTypeParse::OutOfRange, 0},
        {"00000000000000000000007", TRekeningTypeParse::Ok, 7},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, which shows that the type is written on failure too,
        // as 0.
        uint8_t type = 99;
        EXPECT_EQ(ParseRekeningType(c.Text, type), c.Result) << c.Text.toStdString();
        EXPECT_EQ(type, c.Type) << c.Text.toStdString();
    }
}

TEST_F(ChartOfAccounts, ApplyingTheGridRebuildsTheChartByNumber) {
    // An empty result means the rows were accepted. The five accounts of the fixture are gone
    // afterwards: the rows replace the chart and are not added to it. Spaces are trimmed, a row
    // without a number is skipped, and a type that is not a number, such as "x", becomes 0.
    EXPECT_EQ(ApplyMARRows(Context.MARList(),
                           {{" 7 ", " Opbrengsten ", "1"}, {"", "leeg", "0"}, {"70", "Huur", "x"}}),
              "");
    EXPECT_EQ(Numbers(), (QStringList{"7", "70"}));
    EXPECT_EQ(Context.MARList().MAR("7")->Omschrijving(), "Opbrengsten");
    EXPECT_EQ(Context.MARList().MAR("7")->RekeningType(), 1);
    EXPECT_EQ(Context.MARList().MAR("70")->RekeningType(), 0);
    // A type out of range refuses the whole set of rows, and the message names the account.
    // Account 8 is not added and 7 and 70 stay, so a refusal never leaves a half-built chart.
    EXPECT_EQ(ApplyMARRows(Context.MARList(), {{"8", "Resultaat", "300"}}),
              "Rekening 8: Type 300 is geen geldig rekeningtype (0 tot 255).");
    EXPECT_EQ(Numbers(), (QStringList{"7", "70"})); // refused: left as it was
}

// The grid holds the chart as it is when ApplyMARRows would rebuild it the same, in any row
// order; a changed, added or removed account, description or type is a change.
TEST_F(ChartOfAccounts, GridRowsChangeTheChartOnlyWhenTheyHoldOtherAccounts) {
    // Has to hold the same accounts as SetUp() adds, or the cases that expect no change would
    // fail.
    const QList<QStringList> same = {{"6", "Kosten", "1"},
                                     {"61", "Diensten en diverse goederen", "0"},
                                     {"60", "Aankopen", "0"},
                                     {"600000", "Aankoop stookolie", "0"},
                                     {"10", "Kapitaal", "1"}};
    struct TCase {
        const char* What;
        std::function<void(QList<QStringList>&)> Change;
        bool Changes;
    };
    // Rows are compared by what they mean, not by their text: "00" is type 0, "01" is type 1, and
    // a row without a number counts as absent. That is why emptying the number of account 10 is a
    // change, just like removing its row. Type 300 counts as a change as well, although
    // ApplyMARRows() would refuse it.
    const std::vector<TCase> cases = {
        {"as it is", [](QList<QStringList>&) {}, false},
        {"sorted on another column", [](QList<QStringList>& R) { std::reverse(R.begin(), R.end()); }, false},
        {"with spaces around, a type as 01, a blank row",
         [](QList<QStringList>& R) {
             R[1] = {" 61 ", " Diensten en diverse goederen ", "00"};
             R[0][2] = QStringLiteral("01");
             R << QStringList{"", "", ""};
         },
         false},
        {"a description", [](QList<QStringList>& R) { R[2][1] = QStringLiteral("Inkopen"); }, true},
        {"a type", [](QList<QStringList>& R) { R[2][2] = QStringLiteral("1"); }, true},
        {"a type out of range", [](QList<QStringList>& R) { R[2][2] = QStringLiteral("300"); }, true},
        {"a number", [](QList<QStringList>& R) { R[3][0] = QStringLiteral("600001"); }, true},
        {"a row added",
         [](QList<QStringList>& R) {
             R << QStringList{"7", "Opbrengsten", "1"};
         },
         true},
        {"a row removed", [](QList<QStringList>& R) { R.removeAt(4); }, true},
        {"an account emptied", [](QList<QStringList>& R) { R[4][0].clear(); }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh copy for each case, so one change does not carry over into the next.
        QList<QStringList> rows = same;
        c.Change(rows);
        EXPECT_EQ(MARRowsChangeChart(Context.MARList(), rows), c.Changes);
    }
}

TEST_F(ChartOfAccounts, PickerStartsOnAccount6InTextOrder) {
    TFormMAR picker;
    picker.SetGridID("6");
    // Noted while the dialog is open; it stays -1 if the dialog never appeared, and the check on
    // its cell would then fail.
    int rowAtShow = -1;
    int result = mrNone;
    AnswerModal([&] { result = picker.ShowModal(tSelectForm); },
                [&](QWidget*) {
                    rowAtShow = picker.StringGrid->Row();
                    picker.accept();
                });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(picker.windowTitle(), "Selecteer Rekening");
    // The picker stops at column 2; the docked form has the type in column 3.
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
    // Row 1 is account 10, the first in text order, which has type 1.
    EXPECT_EQ(form->StringGrid->Cells(3, 1), "1");
    // The rows run 10, 6, 60, so row 3 is account 60.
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
    // The grid cell holds 300, but the account in the chart keeps its type.
    EXPECT_EQ(Context.MARList().MAR("60")->RekeningType(), 0);
    // The options were cleared before this save, so soMAR here would mean that the refused chart
    // was marked for saving.
    EXPECT_FALSE(Context.SaveOptions().Contains(soMAR));
    // QPointer does not own the form, so it is deleted by hand, while the host it is docked in
    // still exists.
    delete form;
}

namespace {
// The chart with its uses: 600000 on an invoice of the year, a carried-over invoice, three
// ledger lines and one supplier's standard bookings; 60 on one invoice; 61 on one ledger
// line; 10 among the standard bookings of two suppliers; 6 on nothing; 999 on an invoice
// while the chart does not hold it.
class UsedAccounts : public ChartOfAccounts {
protected:
    // A member and not a local of SetUp(), because Context is given its address and the tests run
    // after SetUp() has returned.
    TRecordingWrites Writes;
    void SetUp() override {
        ChartOfAccounts::SetUp();
        Context.SetWorkbookWrites(&Writes);
        Invoice("F20250001", "600000");
        Invoice("F20250002", "60");
        Invoice("F20250003", " 999 ");
        // Carried-over invoices are kept in a list of their own, so a count has to look in both:
        // F20250001 and this one make the 2 invoices of 600000.
        auto carried = std::make_unique<TFactuur>();
        carried->SetMAR(QStringLiteral("600000"));
        Context.Facturen().OverdrachtFacturen().AddObject(QStringLiteral("O20240001"), std::move(carried));
        for (const char* account : {"600000", "600000", "61", "600000"}) {
            Context.GrootBoekList().AddBoeking(QString::fromLatin1(account),
                                               std::make_unique<TBetalingsInfo>());
        }
        Context.Leveranciers().Supplier(QStringLiteral("1"))->AddStandaardBoeking(QStringLiteral("600000"));
        Context.Leveranciers().Supplier(QStringLiteral("1"))->AddStandaardBoeking(QStringLiteral("10"));
        Context.Leveranciers().Supplier(QStringLiteral("2"))->AddStandaardBoeking(QStringLiteral("10"));
    }
    // Every invoice is made out to supplier 2; only the account differs.
    void Invoice(const char* AID, const char* AAccount) {
        AddInvoice(QString::fromLatin1(AID), QStringLiteral("2"))->SetMAR(QString::fromLatin1(AAccount));
    }
    // Starts below the header row and gives -1 when the account is not there, so a result above 0
    // means it was found.
    static int RowOf(TStringGrid* AGrid, const QString& AAccount) {
        for (int r = 1; r < AGrid->RowCount(); ++r) {
            if (AGrid->Cells(1, r) == AAccount) {
                return r;
            }
        }
        return -1;
    }
};
} // namespace

// Each use is counted where the number stands, whatever the case or spaces; an account
// nothing uses, or one the chart does not hold, may change.
TEST_F(UsedAccounts, ARefusalNamesHowManyUseTheAccountAndWhere) {
    // For 600000 the message adds up two invoices, three ledger lines and one supplier. Kinds of
    // use with no hits are left out of the sentence, as for 60, which only has an invoice, and
    // each kind has its own singular and plural. An empty text means the account may change.
    const struct {
        const char* Account;
        const char* Refusal;
    } cases[] = {
        {"600000",
         "Rekening \"600000\" kan niet gewijzigd of verwijderd worden: ze wordt gebruikt in 2 facturen, 3 "
         "grootboeklijnen en de standaardboekingen van 1 leverancier."},
        {" 60 ", "Rekening \"60\" kan niet gewijzigd of verwijderd worden: ze wordt gebruikt in 1 factuur."},
        {"61",
         "Rekening \"61\" kan niet gewijzigd of verwijderd worden: ze wordt gebruikt in 1 grootboeklijn."},
        {"10", "Rekening \"10\" kan niet gewijzigd of verwijderd worden: ze wordt gebruikt in de "
               "standaardboekingen van 2 leveranciers."},
        {"6", ""},
        {"999", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MARInUseRefusal(Context, QString::fromLatin1(c.Account)), QString::fromLatin1(c.Refusal))
            << c.Account;
    }
    // Rows that still hold every used account, in any case, pass; one dropped is named.
    EXPECT_EQ(RemovedMARInUseRefusal(Context, {{"600000"}, {"60"}, {"61"}, {"10"}}), "");
    // Account 10 is missing here, with 11 in its place, while the extra 6 does no harm. The
    // expected text comes from MARInUseRefusal(), so both checks have to use the same words.
    EXPECT_EQ(RemovedMARInUseRefusal(Context, {{"600000"}, {"60"}, {"61"}, {"11"}, {"6"}}),
              MARInUseRefusal(Context, "10"));
}

// In the docked chart: a used number typed over and confirmed with Enter is refused with
// one message and stands again; a used row's delete is refused before the question; an
// unused number is renamed and an unused row deleted. The chart follows only the allowed.
TEST_F(UsedAccounts, TheChartRefusesChangingOrDeletingAUsedNumberAndAllowsAnUnusedOne) {
    // Added before the form is docked, to have a row that nothing uses and that may be deleted.
    AddAccount("62", "Bezoldigingen", 0);
    TDockedForm<TFormMAR> d;
    // Types ANew over the number of the row of AOld, confirmed with Enter.
    auto retype = [&d](const QString& AOld, const QString& ANew) {
        const int row = RowOf(d.Grid(), AOld);
        // A failed ASSERT inside a lambda leaves only the lambda; the test itself goes on.
        ASSERT_GT(row, 0) << AOld.toStdString();
        ASSERT_TRUE(d.Go(1, row));
        // The first Return opens the cell editor and the one after typing confirms. Selecting all
        // in between makes the new number replace the old one instead of being added to it.
        d.Key(Qt::Key_Return);
        ASSERT_TRUE(d.Grid()->EditorMode());
        d.Grid()->InplaceEditor()->selectAll();
        d.Type(ANew);
        d.Key(Qt::Key_Return);
        // Editing must have ended either way, whether the new number was accepted or refused.
        EXPECT_FALSE(d.Form->StringGridInEditMode());
    };
    auto remove = [&d, this](const QString& AAccount) {
        ASSERT_TRUE(d.Go(1, RowOf(d.Grid(), AAccount)));
        // A Yes is ready even for a used row. If the question came before the refusal, the delete
        // could go through, so a row that still stands shows the order is right.
        Script.Answer(mrYes);
        d.Form->spdbtn_Delete->click();
    };
    // Noted before retyping, so the check below looks at the very row that was edited.
    const int used = RowOf(d.Grid(), "600000");
    retype("600000", "600001");
    EXPECT_EQ(Asked(), QStringList{MARInUseRefusal(Context, "600000")});
    EXPECT_EQ(d.Grid()->Cells(1, used), "600000");
    Script.Clear();
    remove("61");
    EXPECT_EQ(Asked(), QStringList{MARInUseRefusal(Context, "61")}) << "refused before the question";
    EXPECT_GT(RowOf(d.Grid(), "61"), 0);
    Script.Clear();

    retype("6", "7");
    remove("62");
    // One request for both calls: renaming an unused number asks nothing, deleting an unused row
    // asks once.
    EXPECT_EQ(Asked(), QStringList{"Algemene Rekening \"62\" verwijderen?"});
    d.Form->SaveDataToMemory();
    // The chart follows the order of the rows: 7 stands where 6 stood, although in text order it
    // would come last.
    EXPECT_EQ(Numbers(), (QStringList{"10", "7", "60", "600000", "61"}));
    EXPECT_TRUE(Context.SaveOptions().Contains(soMAR));
}

TEST_F(ChartOfAccounts, JournalsPerKind) {
    // Dereferenced at once, so the journal ZICHT has to be there already. Its fields are filled
    // before the form is made, for the third tab to show.
    auto& d = *Context.Dagboeken().FindDagBoek("ZICHT");
    d.SetOmschrijving("Zichtrekening");
    d.SetMARRekening("550000");
    d.SetBankID("BE68");
    TFormDagboeken form;
    EXPECT_EQ(form.windowTitle(), "Overzicht Dagboeken");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // Sales: none, one blank row.
    EXPECT_EQ(form.StringGrid->ColCount(), 2);
    // The header and one blank row: a kind without journals still keeps a row under the header.
    EXPECT_EQ(form.StringGrid->RowCount(), 2);
    EXPECT_EQ(form.StringGrid->Cells(0, 1), "");
    // Changing the tab is enough to refill the grid, even though the test never shows the form.
    // The journal code is in column 0 here, not in column 1 like the account numbers.
    form.TabControl->setCurrentIndex(1);
    EXPECT_EQ(form.StringGrid->Cells(0, 0), "Dagboek");
    EXPECT_EQ(form.StringGrid->Cells(0, 1), "FA");
    EXPECT_EQ(form.StringGrid->Cells(0, 2), "KA");
    form.TabControl->setCurrentIndex(2);
    // This kind has two columns more than the first tab, for the account number and the bank ID.
    EXPECT_EQ(form.StringGrid->ColCount(), 4);
    EXPECT_EQ(form.StringGrid->Cells(3, 0), "Rekening ID");
    EXPECT_EQ((QStringList{form.StringGrid->Cells(0, 1), form.StringGrid->Cells(1, 1),
                           form.StringGrid->Cells(2, 1), form.StringGrid->Cells(3, 1)}),
              (QStringList{"ZICHT", "Zichtrekening", "550000", "BE68"}));
    // Asks for the rows directly, without the form. A journal of this kind gives two fields, and
    // its empty description stays as an empty text.
    EXPECT_EQ(DagboekRows(Context.Dagboeken(), 4), (QList<QStringList>{{"DV", ""}}));
}
