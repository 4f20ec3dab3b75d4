#include "Form_Facturen.h"
#include "Form_FactuurIngave.h"
#include "Form_FactuurVerdeling.h"
#include "Form_Leveranciers.h"
#include "ModalWindow.h"
#include "Money.h"
#include "Unit_Dlg.h"
#include "Unit_FacturenRows.h"
#include "Unit_FactuurVerdelingModel.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "register_forms_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {
// The entry dialog shown and active, as the agent has it in front of him: the chart has
// 601000 "Leveringen", 610000 "Onderhoud" and 612000 "Elektriciteit"; the painter
// SCHILDER last booked on 612000.
class EntryKeys : public RegisterFormsFixture {
protected:
    TRecordingWrites Writes;
    void SetUp() override {
        RegisterFormsFixture::SetUp();
        Context.SetWorkbookWrites(&Writes);
        AddLiftTuinAndTwoOwners();
        AddAccounts({{"601000", "Leveringen"}, {"610000", "Onderhoud"}, {"612000", "Elektriciteit"}});
        Context.Leveranciers().Supplier(QStringLiteral("2"))->AddStandaardBoeking(QStringLiteral("612000"));
    }
    // The dialog in front.
    static void Open(TForm_FactuurIngave& D) {
        D.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&D));
    }
    static void FocusOn(QWidget* AWidget) {
        AWidget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([AWidget] { return AWidget->hasFocus(); }))
            << AWidget->metaObject()->className();
    }
    static void Tab() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    static bool Warned(const QWidget* AWidget) {
        return AWidget->palette().color(QPalette::Base) == QColor(0xFF, 0xEB, 0xE1);
    }
};
} // namespace

// Enter in the supplier combo goes on to the description; an account typed in its combo
// and left with Tab shows its name and loses the warning colour. Keys and focus reach the
// combo boxes themselves, as they do when the agent types.
TEST_F(EntryKeys, EnterAndLeavingTheTwoCombosActAsTheirPickers) {
    TForm_FactuurIngave d;
    Open(d);
    FocusOn(d.cb_Leverancier);
    QTest::keyClicks(d.cb_Leverancier, QStringLiteral("SCHILDER"));
    QTest::keyClick(d.cb_Leverancier, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.ed_Omschrijving);
    EXPECT_EQ(d.LeverancierID(), "2");
    EXPECT_EQ(d.ed_Firma->text(), "Schilderwerken Jansens");

    FocusOn(d.cb_Boekingen);
    d.cb_Boekingen->lineEdit()->selectAll();
    QTest::keyClicks(d.cb_Boekingen, QStringLiteral("601000"));
    Tab();
    EXPECT_NE(QApplication::focusWidget(), d.cb_Boekingen);
    EXPECT_EQ(d.edRekening->text(), "Leveringen");
    EXPECT_FALSE(Warned(d.cb_Boekingen));
    FocusOn(d.cb_Boekingen);
    d.cb_Boekingen->lineEdit()->selectAll();
    QTest::keyClicks(d.cb_Boekingen, QStringLiteral("999"));
    Tab();
    EXPECT_EQ(d.edRekening->text(), QString());
    EXPECT_TRUE(Warned(d.cb_Boekingen));
}

// The account already entered stays when the supplier is typed (type-ahead); choosing the
// supplier from the list, or leaving the supplier with a blank account, brings the
// supplier's recent accounts.
TEST_F(EntryKeys, TypingASupplierKeepsTheAccountChoosingOrABlankAccountFillsIt) {
    const struct {
        const char* Name;
        const char* Account;
        bool FromList;
        const char* After;
    } cases[] = {
        {"typed over an account", "610000", false, "610000"},
        {"typed over a blank account", "", false, "612000"},
        {"chosen from the list", "610000", true, "612000"},
    };
    for (const auto& c : cases) {
        TForm_FactuurIngave d;
        Open(d);
        FocusOn(d.cb_Boekingen);
        QTest::keyClicks(d.cb_Boekingen, QString::fromLatin1(c.Account));
        FocusOn(d.cb_Leverancier);
        if (c.FromList) {
            const int i = d.cb_Leverancier->findText(QStringLiteral("SCHILDER"));
            d.cb_Leverancier->setCurrentIndex(i);
            emit d.cb_Leverancier->activated(i);
        } else {
            QTest::keyClicks(d.cb_Leverancier, QStringLiteral("SCH"));
            EXPECT_EQ(d.cb_Leverancier->currentText(), "SCHILDER") << c.Name;
            EXPECT_EQ(d.cb_Boekingen->currentText(), QString::fromLatin1(c.Account))
                << c.Name << ": while typing";
            Tab();
        }
        EXPECT_EQ(d.LeverancierID(), "2") << c.Name;
        EXPECT_EQ(d.cb_Boekingen->currentText(), QString::fromLatin1(c.After)) << c.Name;
    }
}

// Entering an amount field offers its value to be typed over: empty for 0, otherwise
// the amount without trailing zeros, all selected. An amount is taken to the cent when it
// is typed, half away from zero.
TEST_F(EntryKeys, AnAmountFieldOffersItsValueForTypingEmptyForZero) {
    const struct {
        const char* Typed;
        const char* Offered;
    } cases[] = {{"0", ""},     {"", ""}, {"12,5", "12,5"}, {"1234,5678", "1234,57"}, {"1000,005", "1000,01"},
                 {"100", "100"}};
    for (const auto& c : cases) {
        TForm_FactuurIngave d;
        Open(d);
        for (QLineEdit* field : {d.ed_Factuurbedrag, d.ed_BTWBedrag}) {
            FocusOn(field);
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(c.Typed));
            FocusOn(d.ed_Omschrijving);
            FocusOn(field);
            QApplication::processEvents();
            EXPECT_EQ(field->text(), QString::fromLatin1(c.Offered)) << c.Typed;
            EXPECT_EQ(field->selectedText(), field->text()) << c.Typed;
        }
    }
}

// A supplier made with "Nieuwe leverancier" puts the agent in an empty description; Tab
// passes over the fields that only show a name.
TEST_F(EntryKeys, NewSupplierFocusesTheDescriptionAndTabSkipsShownNames) {
    TForm_FactuurIngave d;
    Open(d);
    FocusOn(d.ed_Omschrijving);
    QTest::keyClicks(d.ed_Omschrijving, QStringLiteral("vorige"));
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TFormLeveranciers*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->edShortRef->setText(QStringLiteral("NIEUW"));
        form->edBedrijf->setText(QStringLiteral("Nieuwe firma"));
        form->BitBtnInputOk->click();
    });
    QTest::mouseClick(d.spdbtn_Addleverancier, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));
    // The window manager gives the dialog back its activation once the form is gone.
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    EXPECT_TRUE(QTest::qWaitFor([&d] { return QApplication::focusWidget() == d.ed_Omschrijving; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "no focus");
    EXPECT_EQ(d.ed_Omschrijving->text(), QString());
    EXPECT_EQ(d.ed_Firma->text(), "Nieuwe firma");

    FocusOn(d.cp_InvoerDatum);
    QList<QWidget*> passed;
    for (int i = 0; i < 30 && QApplication::focusWidget() != d.Memo_Commentaar; ++i) {
        Tab();
        passed << QApplication::focusWidget();
    }
    EXPECT_TRUE(passed.contains(d.ed_Omschrijving));
    for (QWidget* shown : {static_cast<QWidget*>(d.ed_Firma), static_cast<QWidget*>(d.edRekening),
                           static_cast<QWidget*>(d.edEigenaar)}) {
        EXPECT_FALSE(passed.contains(shown)) << shown->objectName().toStdString();
    }
}

namespace {
// Amounts typed with a thousands separator, in a cell of the invoice list, in the entry
// dialog's amount field and in a cell of the distribution dialog.
class AmountKeys : public EntryKeys {
protected:
    void SetUp() override {
        EntryKeys::SetUp();
        Invoice = AddInvoice(QStringLiteral("F20250001"), QStringLiteral("2"));
        Invoice->SetFactuurBedrag(Currency::FromInt(5000));
        Invoice->KostVerdeling() = {Currency::FromInt(5000), Currency(), Currency()};
        Context.Facturen().SetNumInvoices(1);
    }
    TFactuur* Invoice = nullptr;
};
} // namespace

TEST_F(AmountKeys, AThousandsSeparatorIsDroppedInEveryAmountCellAndField) {
    const Currency expected = Currency::FromCents(123456);
    const QString typed = QStringLiteral("1.234,56");
    {
        TDockHost host;
        QPointer<TFormFacturen> list = new TFormFacturen();
        list->ShowDocked(&host.Container);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.Container));
        list->SetStringGridInEditMode(true);
        TStringGrid* g = list->StringGrid;
        ASSERT_TRUE(g->SetCurrentCell(FacturenGrid::cColKlasse1 + 1, 1));
        g->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([g] { return g->EditorMode(); }));
        g->InplaceEditor()->selectAll();
        QTest::keyClicks(g->InplaceEditor(), typed);
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        EXPECT_EQ(g->Cells(FacturenGrid::cColKlasse1 + 1, 1), "1.234,56") << "invoice list";
        list->SetStringGridInEditMode(false);
        EXPECT_EQ(Invoice->KostVerdeling()[1], expected) << "invoice list";
        delete list;
    }
    {
        TForm_FactuurIngave d;
        Open(d);
        FocusOn(d.ed_Factuurbedrag);
        QTest::keyClicks(d.ed_Factuurbedrag, typed);
        FocusOn(d.ed_Omschrijving);
        EXPECT_EQ(d.Invoer().FactuurBedrag, expected) << "entry dialog";
    }
    {
        TFormFactuurVerdeling d(*Invoice);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        TStringGrid* g = d.StringGridKlassen;
        g->setFocus();
        ASSERT_TRUE(g->SetCurrentCell(0, 1));
        QTest::keyClick(g, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([g] { return g->EditorMode(); }));
        ASSERT_TRUE(QTest::qWaitFor([g] { return g->InplaceEditor()->hasSelectedText(); }));
        QTest::keyClicks(g->InplaceEditor(), typed);
        QTest::keyClick(g->InplaceEditor(), Qt::Key_Return);
        EXPECT_EQ(d.Model().Klassen()[0].Bedrag, expected) << "distribution dialog";
    }
}

namespace {
// The boxes on screen, each asked of the program's own message box and counted.
struct TBoxesOnScreen : IMessageService {
    TScreenMessageService Screen;
    IMessageService* Previous = SetMessageService(this);
    QList<TMessageRequest> Asked;
    ~TBoxesOnScreen() override { SetMessageService(Previous); }
    int Ask(const TMessageRequest& ARequest) override {
        Asked << ARequest;
        return Screen.Ask(ARequest);
    }
};
} // namespace

// Three bookings added, the fields left as the last "Toevoegen" leaves them: "Bekrachtigen"
// asks once, for the three listed, with No focused; Enter books nothing and the dialog
// stays; Yes books exactly the three listed, none twice.
TEST_F(EntryKeys, BekrachtigenAsksOnceWithNoFocusedAndBooksTheListedBatch) {
    Context.Facturen().SetNumInvoices(11);
    TForm_FactuurIngave d;
    Open(d);
    FocusOn(d.cb_Leverancier);
    QTest::keyClicks(d.cb_Leverancier, QStringLiteral("SCHILDER"));
    QTest::keyClick(d.cb_Leverancier, Qt::Key_Return);
    QTest::keyClicks(d.ed_Omschrijving, QStringLiteral("Tuinonderhoud"));
    FocusOn(d.cb_Boekingen);
    d.cb_Boekingen->lineEdit()->selectAll();
    QTest::keyClicks(d.cb_Boekingen, QStringLiteral("601000"));
    FocusOn(d.ed_BTWPercent);
    QTest::keyClicks(d.ed_BTWPercent, QStringLiteral("21"));
    d.cb_KostKlasse->setCurrentIndex(d.cb_KostKlasse->findText(QStringLiteral("Lift")));
    for (const char* amount : {"1.234.567,89", "0,01", "100"}) {
        FocusOn(d.ed_Factuurbedrag);
        QApplication::processEvents(); // the field selects its text for typing over
        QTest::keyClicks(d.ed_Factuurbedrag, QString::fromLatin1(amount));
        QTest::mouseClick(d.BitBtnNieuwFactuur, Qt::LeftButton);
    }
    ASSERT_EQ(d.Batch().Count(), 3);
    EXPECT_FALSE(d.ed_Omschrijving->text().isEmpty()) << "the fields keep the last booking";

    TBoxesOnScreen boxes;
    QString text, focused;
    AnswerModal<QMessageBox>([&] { QTest::mouseClick(d.BitBtnBekrachtigen, Qt::LeftButton); },
                             [&](QMessageBox* box) {
                                 text = box->text();
                                 auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
                                 focused = button ? button->text() : QStringLiteral("no button");
                                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                             });
    EXPECT_EQ(boxes.Asked.size(), 1);
    EXPECT_EQ(text, "De 3 aangemaakte transacties bekrachtigen?");
    EXPECT_EQ(focused, "Nee");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Context.Facturen().Count(), 0);
    EXPECT_EQ(Context.Facturen().NumInvoices(), 11);

    AnswerModal<QMessageBox>(
        [&] { QTest::mouseClick(d.BitBtnBekrachtigen, Qt::LeftButton); },
        [&](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); });
    EXPECT_EQ(boxes.Asked.size(), 2);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(Context.Facturen().Count(), 3);
    QStringList booked;
    for (int i = 0; i < Context.Facturen().Count(); ++i) {
        const TFactuur* f = Context.Facturen().Factuur(i);
        booked << f->FactuurID() + QLatin1Char(' ') + f->FactuurBedrag().ToPlainString(2);
    }
    EXPECT_EQ(booked, (QStringList{"F20250012 1234567.89", "F20250013 0.01", "F20250014 100.00"}));
    EXPECT_EQ(Context.Facturen().NumInvoices(), 14);
}

// The booking date is one field for the keyboard: letters never land in it, a date is
// typed with "/" between its parts, and Tab goes on to "Ref. Leverancier", where the
// text meant for it lands; Shift+Tab comes back to the date.
TEST_F(EntryKeys, TabLeavesTheBookingDateForTheSupplierAndLettersNeverLandInIt) {
    TForm_FactuurIngave d;
    Open(d);
    FocusOn(d.cb_Dagboek);
    Tab();
    ASSERT_TRUE(d.cp_InvoerDatum->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15/3/2025"));
    const QDate typed = d.cp_InvoerDatum->date();
    EXPECT_EQ(typed, QDate(2025, 3, 15));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("TUIN x.-"));
    EXPECT_EQ(d.cp_InvoerDatum->date(), typed) << "letters typed into the date";
    Tab();
    EXPECT_TRUE(d.cb_Leverancier->hasFocus())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "no focus");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("SCHILDER"));
    EXPECT_EQ(d.cb_Leverancier->currentText(), "SCHILDER");
    EXPECT_EQ(d.cp_InvoerDatum->date(), typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(d.cp_InvoerDatum->hasFocus());
}
