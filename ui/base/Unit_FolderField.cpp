/*
 * Builds a form's folder row and fills its field: PickFolderInto runs the chooser it is handed,
 * such as the one FolderDialog makes, and writes the answer into the line edit. The chooser is a
 * plain function, so another can take the dialog's place.
 */
#include "Unit_FolderField.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TFolderPick FolderDialog(QWidget* AParent, const QString& ACaption) {
    // AParent is held as a bare pointer until the function runs, so it must still exist then.
    return [AParent, ACaption](const QString& AStart) {
        QFileDialog dialog(AParent, ACaption, AStart);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Selecteren"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
}

void PickFolderInto(QLineEdit& AEdit, const TFolderPick& APick) {
    const QString typed = AEdit.text().trimmed();
    const QString start = QFileInfo(typed).isDir() ? typed : QCoreApplication::applicationDirPath();
    const QString folder = APick ? APick(start) : QString();
    // Empty means cancelled or no chooser; what was typed then stays.
    if (!folder.isEmpty()) {
        AEdit.setText(folder);
    }
}

void AddFieldRow(QGridLayout& AGrid, int ARow, const QString& ACaption, QWidget* AField,
                 QToolButton* AButton) {
    AGrid.addWidget(new QLabel(ACaption, AGrid.parentWidget()), ARow, 0);
    AGrid.addWidget(AField, ARow, 1, 1, AButton ? 1 : 2);
    if (AButton) {
        AGrid.addWidget(AButton, ARow, 2);
    }
}
