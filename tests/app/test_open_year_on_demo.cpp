// What the main window shows of the open association and its year, on the demo through the
// real main window: the share in the status bar belongs to the owner selected, and looking at
// another association's properties leaves the open year as it was.
#include "FormSettled.h"
#include "Form_Eigenaars.h"
#include "Form_VME.h"
#include "Form_VMEs.h"
#include "ProgramOnDemoFixture.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {
void SettleYear() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// The row of the association named AName in the picker's grid, clicked as a user clicks it.
void ClickAssociation(TFormVMEList& APicker, const QString& AName) {
    TStringGrid* grid = APicker.Grid();
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row) {
        if (grid->Cells(1, row) == AName) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, GridCellAt(grid, 1, row));
            SettleYear();
            return;
        }
    }
    ADD_FAILURE() << "no association " << AName.toStdString();
}

// What the window shows of the open year: the year box and the two year commands.
QString YearShown(TFormMain& AForm) {
    const auto enabled = [&](const char* ACommand) {
        QAction* action = AForm.MenuAction(QLatin1String(ACommand));
        return action && action->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
    };
    return QStringLiteral("%1 | afsluiting %2 | periode %3")
        .arg(AForm.BoekjaarCombo()->currentText(), enabled("mnu_NieuwBoekjaarClick"),
             enabled("mnu_BoekjaarAanpassenClick"));
}
} // namespace

class OpenYearOnDemo : public ProgramOnDemo {};

// From an owner with his share to a new row: the status bar shows no share, neither the one
// before nor, once an ID that is taken is typed into it, the stored owner's.
TEST_F(OpenYearOnDemo, ANewOwnerRowShowsNoShareOfAnother) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    auto* owners = Open<TFormEigenaars>(*form, "Eigenaars1Click");
    ASSERT_NE(owners, nullptr);
    TStringGrid* grid = owners->StringGrid;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, GridCellAt(grid, 2, grid->FixedRows() + 1));
    ASSERT_TRUE(Settled(owners));
    ASSERT_TRUE(form->StatusText(1).startsWith(QStringLiteral("Quotiteit: ")))
        << form->StatusText(1).toStdString();
    const QString taken = grid->Cells(1, grid->FixedRows());
    QTest::mouseClick(owners->spdbtn_AddLine, Qt::LeftButton);
    ASSERT_TRUE(Settled(owners));
    EXPECT_EQ(form->StatusText(1), QString());
    EXPECT_EQ(form->StatusText(0), QString());
    QTest::keyClicks(QApplication::focusWidget(), taken);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(Settled(owners));
    EXPECT_EQ(form->StatusText(1), QString());
    Messages.Clear();
    Messages.Answer(mrNo);
    form->close();
}

// "Eigenschappen" of another association, then "Annuleren" and "Annuleer": the year box
// still shows the open year, its commands stay as they were, and after Save All, a close and
// a reopen the open association and year are the ones that were open.
TEST_F(OpenYearOnDemo, AnotherAssociationsPropertiesLeaveTheOpenYearAsItWas) {
    MakeDemo();
    std::unique_ptr<TFormMain> form = Start();
    Messages.Clear();
    const QString open = form->ActiveVME()->Naam();
    OpenNewVME(*form);
    const QString other = form->ActiveVME()->Naam();
    ASSERT_NE(other, open);
    // Back to the demo association, chosen in the list as the user chooses it.
    form->RunDialog = [&](QDialog& ADialog) {
        auto* picker = dynamic_cast<TFormVMEList*>(&ADialog);
        if (!picker) {
            ADD_FAILURE() << "no association list";
            return int(QDialog::Rejected);
        }
        ClickAssociation(*picker, open);
        QTest::mouseClick(picker->Button(QStringLiteral("&Selecteer")), Qt::LeftButton);
        return picker->result();
    };
    form->VMEClick();
    SettleYear();
    ASSERT_EQ(form->ActiveVME()->Naam(), open);
    const QString before = YearShown(*form);
    ASSERT_TRUE(before.contains(QStringLiteral("afsluiting on"))) << before.toStdString();
    bool asked = false;
    form->RunDialog = [&](QDialog& ADialog) {
        if (auto* properties = dynamic_cast<TFormVME*>(&ADialog)) {
            asked = true;
            QPushButton* cancel =
                properties->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
            properties->show();
            SettleYear();
            QTest::mouseClick(cancel, Qt::LeftButton);
            return properties->result();
        }
        auto* picker = dynamic_cast<TFormVMEList*>(&ADialog);
        if (!picker) {
            ADD_FAILURE() << "no association list";
            return int(QDialog::Rejected);
        }
        picker->show();
        ClickAssociation(*picker, other);
        QTest::mouseClick(picker->Button(QStringLiteral("&Eigenschappen")), Qt::LeftButton);
        SettleYear();
        EXPECT_EQ(YearShown(*form), before) << "with the list still open";
        QTest::mouseClick(picker->Button(QStringLiteral("&Annuleer")), Qt::LeftButton);
        return picker->result();
    };
    form->VMEClick();
    SettleYear();
    EXPECT_TRUE(asked);
    EXPECT_EQ(YearShown(*form), before);
    EXPECT_EQ(form->ActiveVME()->Naam(), open);
    EXPECT_TRUE(Texts().isEmpty()) << Texts().join('\n').toStdString();
    Messages.Clear();
    SaveAndClose(std::move(form));
    form = Start();
    EXPECT_EQ(form->ActiveVME()->Naam(), open);
    EXPECT_EQ(YearShown(*form), before);
    Messages.Answer(mrNo);
    form->close();
}
