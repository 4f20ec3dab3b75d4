/*
 * Tests the editing of an association's properties on three levels. CheckVMEForm first gets plain
 * value records and a supplier lookup, with no widget involved. Then a TFormVME on its own is
 * typed into and clicked. Last, the main window's properties click runs with its RunDialog hook
 * replaced by a lambda that fills in the dialog, accepts it and returns its result, so that no
 * modal loop waits for a user and the effects on list, folders, grid and accounts can be compared
 * afterwards.
 */
#include "Form_VME.h"
#include "Form_VMEs.h"
#include "MainWindowFixture.h"
#include "Unit_DateTime.h"
#include "Unit_Leveranciers.h"
#include "Unit_RekeningList.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"
#include "Unit_VMEForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Sends one key press per character, with key code 0 and the character only as the event's text,
// so the widget's key handling sees it, which setText() would bypass. sendEvent() delivers before
// it returns, so the text can be compared at once.
void Type(QWidget* AWidget, const QString& AText) {
    for (QChar c : AText) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(AWidget, &press);
    }
}

// Change edits a copy of a valid record, and an empty Message means that the check must pass.
struct TCheckCase {
    const char* Name;
    std::function<void(TVMEFormValues&)> Change;
    QString Message;
};

// Two associations and the suppliers "ANKER" (association 2's own record) and "DAKWERK".
class VMEDialogChecks : public ::testing::Test {
protected:
    void SetUp() override {
        List.Add(std::make_unique<TVME>(1))->SetNaam(QStringLiteral("Residentie Zonneveld"));
        List.Add(std::make_unique<TVME>(2))->SetNaam(QStringLiteral("Het Anker"));
    }
    // Maps a short reference to a supplier ID, empty when unknown. An association's own record has
    // its negated ID: "ANKER" gives "-2", which is fine for association 2 but counts as in use for
    // a new association 3.
    static QString Supplier(const QString& AShortRef) {
        if (AShortRef == QLatin1String("ANKER")) return QStringLiteral("-2");
        if (AShortRef == QLatin1String("DAKWERK")) return QStringLiteral("17");
        return QString();
    }
    TVMEList List;
};

// The starting record passes, so a message can only come from what a case changes. Its accounts
// are just "BE68" and "BE69": the check wants them filled in, not complete.
TEST_F(VMEDialogChecks, TheFirstFailingCheckIsReported) {
    // The association 2 as the dialog shows it, unchanged.
    const TVMEFormValues existing{false,
                                  2,
                                  QStringLiteral("Het Anker"),
                                  QStringLiteral("Het Anker"),
                                  QStringLiteral("ANKER"),
                                  QStringLiteral("BE68"),
                                  QStringLiteral("BE69")};
    const QList<TCheckCase> cases = {
        {"unchanged", [](TVMEFormValues&) {}, QString()},
        {"no name", [](TVMEFormValues& v) { v.Naam = QStringLiteral("  "); }, "Naam VME is niet ingevuld!"},
        {"a dot", [](TVMEFormValues& v) { v.Naam = QStringLiteral(".."); },
         "Naam VME [..] kan geen mapnaam zijn!"},
        {"a separator", [](TVMEFormValues& v) { v.Naam = QStringLiteral("A/B"); },
         "Naam VME [A/B] kan geen mapnaam zijn!"},
        {"a trailing dot", [](TVMEFormValues& v) { v.Naam = QStringLiteral("Het Anker."); },
         "Naam VME [Het Anker.] kan geen mapnaam zijn!"},
        {"a control character", [](TVMEFormValues& v) { v.Naam = QStringLiteral("A\tB"); },
         "Naam VME [A\tB] kan geen mapnaam zijn!"},
        {"another's name in other case",
         [](TVMEFormValues& v) { v.Naam = QStringLiteral("residentie ZONNEVELD"); },
         "Naam voor VME [residentie ZONNEVELD] bestaat reeds!"},
        {"own name in other case", [](TVMEFormValues& v) { v.Naam = QStringLiteral("HET ANKER"); },
         QString()},
        {"no reference", [](TVMEFormValues& v) { v.ShortRef.clear(); },
         "Ref. leverancier van VME is niet ingevuld!"},
        {"another supplier's reference", [](TVMEFormValues& v) { v.ShortRef = QStringLiteral("DAKWERK"); },
         "Ref. leverancier \"DAKWERK\" is reeds in gebruik!"},
        {"no current account", [](TVMEFormValues& v) { v.IBANZicht = QStringLiteral(" "); },
         "Zichtrekening is niet ingevuld!"},
        {"no savings account", [](TVMEFormValues& v) { v.IBANSpaar.clear(); },
         "Spaarrekening is niet ingevuld!"},
        {"new under an existing name",
         [](TVMEFormValues& v) {
             v.NewVME = true;
             v.ID = 3;
             v.OldNaam.clear();
             // Supplier() does not know this reference, which leaves the name as the only fault.
             v.ShortRef = QStringLiteral("NIEUW");
         },
         "Naam voor VME [Het Anker] bestaat reeds!"},
        {"new with a reference in use",
         [](TVMEFormValues& v) {
             v.NewVME = true;
             v.ID = 3;
             // This name is free, so the check gets as far as "ANKER", whose "-2" does not belong
             // to ID 3.
             v.Naam = QStringLiteral("De Linde");
         },
         "Ref. leverancier \"ANKER\" is reeds in gebruik!"},
    };
    for (const TCheckCase& c : cases) {
        TVMEFormValues values = existing;
        c.Change(values);
        EXPECT_EQ(CheckVMEForm(values, List, &Supplier).Message, c.Message) << c.Name;
    }
}

// Typed characters are filtered one by one, while an insert with a forbidden character is refused
// whole: "x|y" adds nothing, not "xy".
TEST(VMEDialog, KeysAndPastesThatCannotBeInAFieldAreRefused) {
    App();
    TFormVME dialog(nullptr, nullptr, {});
    dialog.show();
    Type(dialog.ed_Naam, QStringLiteral("A:b?c/"));
    EXPECT_EQ(dialog.ed_Naam->text(), QStringLiteral("Abc"));
    dialog.ed_Naam->insert(QStringLiteral("x|y"));
    EXPECT_EQ(dialog.ed_Naam->text(), QStringLiteral("Abc"));
    Type(dialog.ed_ShortRef, QStringLiteral("r-a_1"));
    EXPECT_EQ(dialog.ed_ShortRef->text(), QStringLiteral("RA_1"));
    // "RA_1" already takes 4 of the 12 places, so only 8 of these 16 letters fit.
    dialog.ed_ShortRef->insert(QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(dialog.ed_ShortRef->text().size(), 12);
    Type(dialog.ed_KBO, QStringLiteral("0123.x45-"));
    EXPECT_EQ(dialog.ed_KBO->text(), QStringLiteral("0123.45"));
}

TEST(VMEDialog, OneYearBankNoneAndAnUnknownBank) {
    App();
    TFormVME dialog(nullptr, nullptr, {QStringLiteral("Fortis"), QStringLiteral("Argenta")});
    EXPECT_EQ(dialog.cb_Bank->itemText(0), QStringLiteral("Geen"));
    EXPECT_EQ(dialog.cb_Bank->itemText(1), QStringLiteral("Argenta"));
    // The period ends a year later less one day. From 29 February 2028 a year on is 28 February
    // 2029, as that year has no 29th, and the day before is the 27th.
    for (const auto& [ovr, afs] : {std::pair{QDate(2026, 1, 1), QDate(2026, 12, 31)},
                                   std::pair{QDate(2028, 2, 29), QDate(2029, 2, 27)}}) {
        dialog.dtp_OVR->setDate(ovr);
        dialog.spdBtn_AddYearClick();
        EXPECT_EQ(dialog.AFS(), afs);
    }
    dialog.ed_IBANZicht->setText(QStringLiteral("BE68 5390 0754 7034"));
    // Index 0 is "Geen". Choosing it puts "nvt" in the untouched savings account but must not
    // overwrite the current account that was filled in.
    dialog.cb_BankSelect(0);
    EXPECT_EQ(dialog.ed_IBANZicht->text(), QStringLiteral("BE68 5390 0754 7034"));
    EXPECT_EQ(dialog.ed_IBANSpaar->text(), QStringLiteral("nvt"));

    TVME vme(4);
    vme.SetNaam(QStringLiteral("De Linde"));
    vme.SetBank(QStringLiteral("Bank van Vroeger"));
    // A bank that is not among the choices falls back to "Geen".
    dialog.SetVME(&vme);
    EXPECT_EQ(dialog.Bank(), QStringLiteral("Geen"));
}

TEST(VMEDialog, OkStaysOpenOnAFailedCheckWithTheFocusOnItsField) {
    App();
    // Nothing hands this service to the dialog, yet the warning ends up in it, so it has to exist
    // before the click.
    TScriptedMessageService messages;
    TVMEList list;
    TFormVME dialog(nullptr, nullptr, {});
    dialog.VMEList = &list;
    dialog.show();
    dialog.ed_Naam->setText(QStringLiteral("  De Linde "));
    dialog.ed_ShortRef->setText(QStringLiteral("LINDE"));
    dialog.ed_IBANZicht->setText(QStringLiteral("BE68539007547034"));
    dialog.BitBtnOk->click();
    ASSERT_EQ(messages.Requests().size(), 1);
    EXPECT_EQ(messages.Requests()[0].Text, QStringLiteral("Spaarrekening is niet ingevuld!"));
    EXPECT_EQ(messages.Requests()[0].Kind, mtWarning);
    EXPECT_TRUE(dialog.isVisible());
    // focusWidget() also works when the window is not the active one, unlike hasFocus(), so the
    // test does not depend on the desktop.
    EXPECT_EQ(dialog.focusWidget(), dialog.ed_IBANSpaar);
    EXPECT_EQ(dialog.ed_Naam->text(), QStringLiteral("De Linde"));
    dialog.ed_IBANSpaar->setText(QStringLiteral("BE69"));
    dialog.BitBtnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

// "&Eigenschappen" on association 2 ("Het Anker", with its own supplier record) while
// AOpen is open.
class VMEProperties : public MainWindowTest {
protected:
    // Opens one association and selects number 2 in the picker, which is the one the click acts
    // on. The supplier "-2" is required: without it the click throws, as a test below shows.
    TFormMain& Prepare(int AOpen) {
        TFormMain& form = Create();
        form.OpenVME(AOpen);
        form.Leveranciers().AddLeverancier(
            std::make_unique<TLeverancier>(QStringLiteral("-2"), QStringLiteral("ANKER")));
        Picker = std::make_unique<TFormVMEList>(&form);
        Picker->FillStringGrid(form.VMEList());
        Picker->SetID(2);
        return form;
    }
    std::unique_ptr<TFormVMEList> Picker;
};

TEST_F(VMEProperties, OfAnotherAssociationAreSavedAndItsFolderRenamed) {
    TFormMain& form = Prepare(1);
    TFormVMEList& picker = *Picker;
    bool periodLocked = false;
    form.RunDialog = [&](QDialog& ADialog) {
        auto& dialog = static_cast<TFormVME&>(ADialog);
        // The dialog has not been shown here, so isVisible() would be false for any button;
        // isHidden() tells that this one was hidden on purpose.
        periodLocked = !dialog.dtp_OVR->isEnabled() && dialog.spdBtn_AddYear->isHidden();
        dialog.ed_Naam->setText(QStringLiteral("Het Nieuwe Anker"));
        dialog.ed_KBO->setText(QStringLiteral("0456.789.123"));
        dialog.ed_IBANZicht->setText(QStringLiteral("BE68539007547034"));
        dialog.ed_IBANSpaar->setText(QStringLiteral("BE69"));
        dialog.accept();
        return dialog.result();
    };
    // Remembers the end of the log, so that a save made during the preparation cannot pass for the
    // one expected from the click.
    const qsizetype from = Fake->Log.size();
    form.BitBtn_EigenschappenClick(picker);
    EXPECT_TRUE(Messages.Requests().isEmpty());
    EXPECT_TRUE(periodLocked);
    const TVME* anker = form.VMEList().FindVME(2);
    EXPECT_EQ(anker->Naam(), QStringLiteral("Het Nieuwe Anker"));
    EXPECT_EQ(anker->KBO(), QStringLiteral("0456.789.123"));
    EXPECT_TRUE(QFileInfo::exists(Fake->DBFolder() + QStringLiteral("/Het Nieuwe Anker")));
    EXPECT_FALSE(QFileInfo::exists(Fake->DBFolder() + QStringLiteral("/Het Anker")));
    EXPECT_TRUE(Fake->Log.mid(from).contains(QStringLiteral("SaveVMEList 2")));
    EXPECT_EQ(picker.Grid()->Cells(1, 2), QStringLiteral("Het Nieuwe Anker"));
    // The open association keeps its year.
    EXPECT_EQ(form.ActiveVME()->ID(), 1);
    EXPECT_EQ(form.ActiveBoekjaar(), form.ActiveVME()->LastBoekjaar());
}

TEST_F(MainWindowTest, PropertiesWithoutTheOwnSupplierRecordAreRefused) {
    TFormMain& form = Create();
    TFormVMEList picker(&form);
    picker.FillStringGrid(form.VMEList());
    picker.SetID(2);
    // Fails the test if the dialog is run at all: the refusal has to come before it.
    form.RunDialog = [](QDialog&) -> int {
        ADD_FAILURE() << "dialog shown";
        return QDialog::Rejected;
    };
    EXPECT_THROW(form.BitBtn_EigenschappenClick(picker), EMervaloError);
}
} // namespace

namespace {
// With the association itself open, its name is read-only, whereas the closed one above could be
// renamed. The new numbers must also reach the loaded accounts and mark both of them for saving.
TEST_F(VMEProperties, OfTheOpenAssociationReachItsAccountsAndSupplier) {
    TFormMain& form = Prepare(2);
    TFormVMEList& picker = *Picker;
    bool nameLocked = false;
    form.RunDialog = [&](QDialog& ADialog) {
        auto& dialog = static_cast<TFormVME&>(ADialog);
        dialog.show();
        nameLocked = dialog.ed_Naam->isReadOnly();
        dialog.ed_IBANZicht->setText(QStringLiteral("BE71 0961 2345 6769"));
        dialog.ed_IBANSpaar->setText(QStringLiteral("BE62 5100 0754 7061"));
        dialog.ed_Straat->setText(QStringLiteral("Kaai"));
        dialog.accept();
        return dialog.result();
    };
    form.BitBtn_EigenschappenClick(picker);
    EXPECT_TRUE(nameLocked);
    EXPECT_EQ(form.ZichtRekening().RekeningNummer(), QStringLiteral("BE71 0961 2345 6769"));
    EXPECT_TRUE(form.SaveOptions().Contains(soZichtRekening));
    EXPECT_TRUE(form.SaveOptions().Contains(soSpaarrekening));
    EXPECT_EQ(form.SummaryLabel(QStringLiteral("stNummerZichtRek"))->text(),
              QStringLiteral("BE71 0961 2345 6769"));
}
} // namespace
