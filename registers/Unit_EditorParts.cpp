#include "Unit_EditorParts.h"

#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_StrCompare.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

QLineEdit* AddEditRow(QGridLayout* AGrid, int ARow, const QString& ACaption, const char* AName, int ASpan) {
    auto* label = new QLabel(ACaption);
    auto* edit = new QLineEdit();
    edit->setObjectName(QString::fromLatin1(AName));
    label->setBuddy(edit);
    AGrid->addWidget(label, ARow, 0);
    AGrid->addWidget(edit, ARow, 1, 1, ASpan);
    return edit;
}

void SetComboText(QComboBox* ACombo, const QString& AText) {
    const QSignalBlocker block(ACombo);
    int found = -1;
    for (int i = 0; i < ACombo->count() && found < 0; ++i) {
        if (SameText(ACombo->itemText(i), AText)) {
            found = i;
        }
    }
    ACombo->setCurrentIndex(found);
    if (ACombo->isEditable()) {
        ACombo->setEditText(found >= 0 ? ACombo->itemText(found) : AText);
    }
}

void SetEditText(QLineEdit* AEdit, const QString& AText) {
    const QSignalBlocker block(AEdit);
    AEdit->setText(AText);
    AEdit->setModified(false);
}

void Guarded(const std::function<void()>& AStep) {
    try {
        AStep();
    } catch (const EMervaloError& e) {
        ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbOK));
    }
}
