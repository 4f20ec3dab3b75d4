/*
 * Tests the list of cost categories and the dialog that edits it. The list has two fixed rows
 * followed by the variable ones, and a row carries a number, its present title and the title it
 * had at the start, so that a renamed or moved category can still be traced to its class. New,
 * Rename and Delete answer with an error text, empty when there is nothing to report. The last
 * test works the dialog itself by mouse and keyboard.
 */
#include "Form_Kostcategorie.h"
#include "ModalWindow.h"
#include "Unit_KostCategorieList.h"
#include "Unit_MessageService.h"
#include "registers_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
class KostCategorie : public RegistersFixture {
protected:
    TKostCategorieList List;
    // The fixture's own SetUp has to be called here, since an override replaces it. The titles are
    // those of the fixture's variable classes in the same order, so list row 2 is class 1, Lift,
    // and Delete can be tried against the invoices.
    void SetUp() override {
        RegistersFixture::SetUp();
        for (const char* t : {"Lift", "Verwarming", "Tuin"}) {
            List.AddTitel(t);
        }
    }
    // Gives the rows as "number - title|former title", with "/" as the former title of a fixed row
    // and "-" for a category that is new.
    QStringList Shown() const {
        QStringList s;
        for (const auto& item : List.Items()) {
            s << TKostCategorieList::ItemText(item);
        }
        return s;
    }
};
} // namespace

TEST_F(KostCategorie, RowsNumberedWithTheirFormerTitles) {
    EXPECT_EQ(Shown(), (QStringList{"0 - Algemeen|/", "0 - Privé|/", "1 - Lift|Lift",
                                    "2 - Verwarming|Verwarming", "3 - Tuin|Tuin"}));
    // The first " - " ends the number, so a title may contain another one; the text from "|" on is
    // left out.
    EXPECT_EQ(TKostCategorieList::TitleOfItemText("12 - Tuin - gevel|x"), "Tuin - gevel");
    int at = -1;
    // The title is trimmed, and the row it landed on comes back in the second argument: with five
    // rows present that is 5.
    EXPECT_EQ(List.New(" Dak ", at), "");
    EXPECT_EQ(at, 5);
    EXPECT_EQ(List.Rename(2, "Ascenseur"), "");
    EXPECT_TRUE(List.MoveDown(2));
    EXPECT_FALSE(List.MoveUp(2));   // the first variable row goes no higher
    EXPECT_FALSE(List.MoveDown(5)); // the last row no lower
    EXPECT_FALSE(List.MoveUp(1));   // fixed rows never move
    ASSERT_EQ(List.Count(), 4);
    const QStringList expected = {"Verwarming|Verwarming", "Ascenseur|Lift", "Tuin|Tuin", "Dak|-"};
    // GetTitel counts from the first variable row, so 0 here is row 2 of the list. It returns the
    // present title and puts the former one in org.
    for (int i = 0; i < List.Count(); ++i) {
        QString org;
        const QString title = List.GetTitel(i, org);
        EXPECT_EQ(title + '|' + org, expected[i]);
    }
    EXPECT_EQ(Shown()[2], "1 - Verwarming|Verwarming");
}

TEST_F(KostCategorie, DuplicatesIgnoreCaseAndIncludeTheRowItself) {
    int at = -1;
    EXPECT_EQ(List.New("lift", at), "\"lift\" bestaat reeds.");
    // The fixed titles take part in the search for duplicates, and accented capitals are matched
    // as well.
    EXPECT_EQ(List.New("PRIVÉ", at), "\"PRIVÉ\" bestaat reeds.");
    EXPECT_EQ(List.Rename(3, "Verwarming"), "\"Verwarming\" bestaat reeds.");
    EXPECT_EQ(List.Rename(3, "  "), "");
    // An empty answer does not prove that a title changed: this one comes back empty while row 0
    // keeps "Algemeen".
    EXPECT_EQ(List.Rename(0, "Hoofd"), ""); // a fixed row does not change
    EXPECT_EQ(Shown()[0], "0 - Algemeen|/");
    EXPECT_EQ(List.Count(), 3);
}

TEST_F(KostCategorie, DeleteKeepsNumbersAndRefusesBookedClasses) {
    // Verwarming carries 30 on F1 and 7 on F2; clear them so only Lift and Tuin are booked.
    Context.Facturen().Invoice("F1")->KostVerdeling()[2] = {};
    Context.Facturen().Invoice("F2")->KostVerdeling()[2] = {};
    Context.Facturen().Invoice("O1")->KostVerdeling()[2] = {};
    EXPECT_EQ(List.Rename(2, "Ascenseur"), "");
    // The new title does not free the class: the row still stands for Lift, which has 20 on F1.
    // The message does name the present title.
    EXPECT_EQ(List.Delete(2, Context), "Kost-Categorie <Ascenseur> kan niet worden verwijderd.\rHierop zijn "
                                       "reeds facturen/credotnota's geboekt.");
    EXPECT_EQ(List.Delete(3, Context), "");
    EXPECT_EQ(Shown(), (QStringList{"0 - Algemeen|/", "0 - Privé|/", "1 - Ascenseur|Lift", "3 - Tuin|Tuin"}));
    int at = -1;
    EXPECT_EQ(List.New("Dak", at), "");
    // Deleting leaves a gap in the numbers, 1 and 3 here, and the new row gets 4.
    EXPECT_EQ(Shown().last(), "4 - Dak|-");
}

TEST_F(KostCategorie, DialogByKeyboard) {
    TScriptedMessageService script;
    TFormKostCategorie dialog;
    for (const char* t : {"Lift", "Verwarming"}) {
        dialog.AddTitel(t);
    }
    int result = QDialog::Rejected;
    // exec() does not return before the dialog closes, so the second function does its work while
    // the dialog is open, and its accept() lets the test go on.
    AnswerModal([&] { result = dialog.exec(); },
                [&](QWidget*) {
                    EXPECT_EQ(dialog.ListBox->currentRow(), 0);
                    // A click on a row puts its title in the box; Enter renames it.
                    QListWidgetItem* lift = dialog.ListBox->item(2);
                    QTest::mouseClick(dialog.ListBox->viewport(), Qt::LeftButton, {},
                                      dialog.ListBox->visualItemRect(lift).center());
                    EXPECT_EQ(dialog.edTitel->text(), "Lift");
                    dialog.edTitel->setText("Ascenseur");
                    QTest::keyClick(dialog.edTitel, Qt::Key_Return);
                    // Ctrl+N adds the box's text; a second time it exists already.
                    dialog.edTitel->setText("Dak");
                    QTest::keyClick(dialog.edTitel, Qt::Key_N, Qt::ControlModifier);
                    QTest::keyClick(dialog.edTitel, Qt::Key_N, Qt::ControlModifier);
                    // Dak was added at row 4, below Verwarming. The button moves it up one row,
                    // which explains the order read back at the end.
                    dialog.ListBox->setCurrentRow(4);
                    dialog.SpeedButton2->click();
                    dialog.accept();
                });
    ASSERT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(script.Requests().size(), 1);
    EXPECT_EQ(script.Requests()[0].Text, "\"Dak\" bestaat reeds.");
    ASSERT_EQ(dialog.Count(), 3);
    QString org;
    EXPECT_EQ(dialog.GetTitel(0, org), "Ascenseur");
    EXPECT_EQ(org, "Lift");
    EXPECT_EQ(dialog.GetTitel(1, org), "Dak");
    EXPECT_EQ(org, "-");
    EXPECT_EQ(dialog.GetTitel(2, org), "Verwarming");
}
