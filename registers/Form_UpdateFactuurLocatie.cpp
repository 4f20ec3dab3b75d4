/*
 * Lets the user choose a folder and points the invoices' document links at it. The constructor
 * builds the dialog, offers a folder derived from the present invoices and connects the buttons.
 * GoClick then hands all invoices and the folder text to RelocateInvoiceLinks, lists what changed
 * and what did not in the two memos, and marks the invoices for saving. Nothing is written to disk
 * here, and the dialog stays open, so another folder can be tried.
 */
#include "Form_UpdateFactuurLocatie.h"

#include "Unit_Facturen.h"
#include "Unit_FacturenRows.h"
#include "Unit_FolderField.h"
#include "Unit_ModelContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_UpdateFactuurLocatieLogic.h"
#include "Unit_VME.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

TFormUpdateFactuurLocatie::TFormUpdateFactuurLocatie(QWidget* AOwner) : QDialog(AOwner) {
    setWindowTitle(QStringLiteral("Folder Facturen"));
    setObjectName(QStringLiteral("FormUpdateFactuurLocatie"));
    resize(900, 560);
    auto* grid = new QGridLayout(this);
    const TModelContext& context = ModelContext();
    // Without an active VME the label stays empty; the same goes for the year below.
    lblVME = new QLabel(context.ActiveVME() ? context.ActiveVME()->Naam() : QString(), this);
    lblBoekjaar = new QLabel(
        context.ActiveBoekjaar() ? context.ActiveBoekjaar()->BoekJaarAsString(0) : QString(), this);
    edFolder = new QLineEdit(this);
    spdbtnFolder = ToolButton(this, "", {.Text = QStringLiteral("…")});
    btnGo = new QPushButton(QStringLiteral("   Go"), this);
    BitBtnAnnuleren = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {btnGo, BitBtnAnnuleren}) {
        // Push buttons in a QDialog are auto-default, so Enter in the folder field would otherwise
        // press one of them.
        b->setAutoDefault(false);
    }
    Memo1 = new QPlainTextEdit(this);
    Memo2 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo2->setReadOnly(true);
    lblStatus = new QLabel(this);
    auto* title = new QLabel(QStringLiteral("Aanpassen bestandslocatie facturen"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 3);
    AddFieldRow(*grid, 1, QStringLiteral("VME:"), lblVME);
    AddFieldRow(*grid, 2, QStringLiteral("Boekjaar:"), lblBoekjaar);
    AddFieldRow(*grid, 3, QStringLiteral("Bestandslocatie Facturen"), edFolder, spdbtnFolder);
    grid->addWidget(btnGo, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Locatie aangepast:"), this), 5, 0, 1, 3);
    grid->addWidget(Memo1, 6, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Niet aangepaste facturen:"), this), 7, 0, 1, 3);
    grid->addWidget(Memo2, 8, 0, 1, 3);
    grid->addWidget(BitBtnAnnuleren, 9, 2);
    grid->addWidget(lblStatus, 10, 0, 1, 3);

    const TFacturen& facturen = context.Facturen();
    if (const QString folder = OfferedInvoiceFolder(facturen); !folder.isEmpty()) {
        edFolder->setText(folder);
    }
    lblStatus->setText(QStringLiteral("#Facturen: %1").arg(facturen.Count()));
    // A member rather than a local: the click handler reads it at the moment of the click, so a
    // function assigned later is the one used.
    ChooseFolder = FolderDialog(this, QStringLiteral("Nieuwe locatie Facturen"));
    connect(spdbtnFolder, &QToolButton::clicked, this, [this] { PickFolderInto(*edFolder, ChooseFolder); });
    connect(btnGo, &QPushButton::clicked, this, &TFormUpdateFactuurLocatie::GoClick);
    connect(BitBtnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormUpdateFactuurLocatie::GoClick() {
    TModelContext& context = ModelContext();
    // Pointers to the context's own invoices, not copies, so changed links are in the model at
    // once and closing the dialog does not undo them.
    std::vector<TFactuur*> invoices;
    for (int i = 0; i < context.Facturen().Count(); ++i) {
        invoices.push_back(context.Facturen().Factuur(i));
    }
    const TRelocationResult result = RelocateInvoiceLinks(invoices, edFolder->text());
    // Both memos are replaced at each run and show the last attempt only.
    Memo1->setPlainText(result.Changed.join(QLatin1Char('\n')));
    Memo2->setPlainText(result.Problems.join(QLatin1Char('\n')));
    // With a count of 0 no save is requested, yet the status line still reports the 0.
    if (result.Count > 0) {
        context.SetSaveOptions(TSaveOptions{soFacturen});
    }
    lblStatus->setText(QStringLiteral("Locatie aangepast voor %1 facturen.").arg(result.Count));
}
