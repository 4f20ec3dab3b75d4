#include "Form_Facturen.h"

#include "Form_FactuurIngave.h"
#include "Form_FactuurVerdeling.h"
#include "Unit_Dlg.h"
#include "Unit_Facturen.h"
#include "Unit_FacturenRows.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_ModelContext.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QStringList ClassNames() {
    const TKostKlassen& k = ModelContext().KostKlassen();
    QStringList names;
    for (int i = 0; i + 1 < k.Count(); ++i) {
        names << k.Strings(i);
    }
    return names;
}
} // namespace

TFormFacturen::TFormFacturen(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setObjectName(QStringLiteral("FormFacturen"));
    setWindowTitle(QStringLiteral("Transacties"));
    SetFormTitel(QStringLiteral("Transacties"));
    SetFixedGridOptions(FixedGridOptions() & ~goEditing);
    for (QToolButton* b : {spdbtn_AddLine, SpdBtn_Insert}) {
        b->hide();
    }
    StringGrid->SetFixedCols(1);
    StringGrid->SetFixedRows(1);
    StringGrid->SetOptions(goRowSelect | goColSizing);

    auto* side = new QFrame(this);
    side->setObjectName(QStringLiteral("PanelDetail"));
    auto* sl = new QVBoxLayout(side);
    btnNieuw = new QPushButton(QStringLiteral("Nieuw"), side);
    btnAanpassen = new QPushButton(QStringLiteral("Aanpassen"), side);
    btnVerdeling = new QPushButton(QStringLiteral("Verdeling"), side);
    btnDocument = new QPushButton(QStringLiteral("Document"), side);
    for (QPushButton* b : {btnNieuw, btnAanpassen, btnVerdeling, btnDocument}) {
        sl->addWidget(b);
    }
    lblDagboek = new QLabel(side);
    QFont bold = lblDagboek->font();
    bold.setBold(true);
    lblDagboek->setFont(bold);
    sl->addSpacing(12);
    sl->addWidget(lblDagboek);
    auto* form = new QFormLayout;
    edDetailRekening = new QLineEdit(side);
    edDetailBTW = new QLineEdit(side);
    edDetailPeriode = new QLineEdit(side);
    for (QLineEdit* e : {edDetailRekening, edDetailBTW, edDetailPeriode}) {
        e->setReadOnly(true);
        e->setProperty("tag", 99);
    }
    form->addRow(QStringLiteral("Rekening"), edDetailRekening);
    form->addRow(QStringLiteral("BTW"), edDetailBTW);
    form->addRow(QStringLiteral("Periode"), edDetailPeriode);
    sl->addLayout(form);
    cbOverdracht = new QCheckBox(QStringLiteral("Overdracht Facturen"), side);
    sl->addWidget(cbOverdracht);
    sl->addStretch();
    side->setFixedWidth(MulDiv(560, LogicalPPI(this), 192));
    MiddleLayout->addWidget(side);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    MainLayout->addWidget(lblSummary);

    connect(btnNieuw, &QPushButton::clicked, this, &TFormFacturen::NieuwClick);
    connect(btnAanpassen, &QPushButton::clicked, this, &TFormFacturen::AanpassenClick);
    connect(btnVerdeling, &QPushButton::clicked, this, &TFormFacturen::VerdelingClick);
    connect(btnDocument, &QPushButton::clicked, this, &TFormFacturen::OpenDocumentClick);
    connect(cbOverdracht, &QCheckBox::toggled, this, [this] { FillStringGrid(); });
    RunIngaveDialog = [](TForm_FactuurIngave& ADialog) { return ADialog.exec() == QDialog::Accepted ? mrOk : mrCancel; };
    RunVerdelingDialog = [](TFormFactuurVerdeling& ADialog) {
        return ADialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
    };
    // A booking whose distribution does not add up shows its Som cell red.
    auto baseDraw = StringGrid->OnDrawCell;
    StringGrid->OnDrawCell = [this, baseDraw](QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                              TGridDrawState AState) {
        const TFactuur* f = InvoiceOfRow(ARow);
        if (!f || ACol != FPrivateColNr + 2 || f->SomVerdelingOk()) {
            baseDraw(APainter, ACol, ARow, ARect, AState);
            return;
        }
        APainter.fillRect(ARect, Qt::red);
        QFont font = StringGrid->font();
        font.setBold(true);
        APainter.setFont(font);
        APainter.setPen(Qt::white);
        APainter.drawText(ARect.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, StringGrid->Cells(ACol, ARow));
    };
    FillStringGrid();
}

void TFormFacturen::FillStringGrid() {
    const TModelContext& context = ModelContext();
    const TFacturen& facturen = context.Facturen();
    const QStringList klassen = ClassNames();
    const QStringList titles = FacturenTitles(klassen);
    FPrivateColNr = FacturenGrid::cColKlasse1 + static_cast<int>(klassen.size());
    FRows.clear();
    if (cbOverdracht->isChecked()) {
        for (int i = 0; i < facturen.OverdrachtCount(); ++i) {
            FRows.push_back(facturen.OverdrachtFacturen().Objects(i));
        }
    }
    for (int i = 0; i < facturen.Count(); ++i) {
        FRows.push_back(facturen.Factuur(i));
    }
    StringGrid->SetColCount(static_cast<int>(titles.size()));
    StringGrid->SetRowCount(std::max<int>(2, static_cast<int>(FRows.size()) + 1));
    StringGrid->SetRowTexts(0, titles);
    if (FRows.empty()) {
        StringGrid->SetRowTexts(1, QStringList(titles.size(), QString()));
    }
    for (int r = 0; r < static_cast<int>(FRows.size()); ++r) {
        StringGrid->SetRowTexts(r + 1, FactuurRowTexts(context, *FRows[static_cast<size_t>(r)], r + 1,
                                                       static_cast<int>(klassen.size())));
    }
    SpecialCols().Clear();
    for (int c = FacturenGrid::cColTotaal; c < FPrivateColNr; ++c) {
        SpecialCols().AddNumCol(c, c_Currency);
    }
    SpecialCols().AddNumCol(FPrivateColNr + 2, c_Currency);
    lblSummary->setText(FacturenSummary(facturen.Count(), facturen.TotaalBedrag()));
    SetColumnWidths();
}

TFactuur* TFormFacturen::InvoiceOfRow(int ARow) const {
    const int i = ARow - 1;
    return i >= 0 && i < static_cast<int>(FRows.size()) ? FRows[static_cast<size_t>(i)] : nullptr;
}

void TFormFacturen::SetColumnWidths() {
    QVector<int> widths = {70, 210, 190, 260, 420, 190};
    for (int c = FacturenGrid::cColKlasse1; c < FPrivateColNr; ++c) {
        widths << 190;
    }
    widths << 120 << 300 << 190 << 110;
    // Design widths; the grid scrolls sideways rather than cutting the amounts.
    const int ppi = LogicalPPI(this);
    for (int c = 0; c < widths.size() && c < StringGrid->ColCount(); ++c) {
        StringGrid->SetColWidths(c, MulDiv(widths[c], ppi, 192));
    }
}

void TFormFacturen::LoadExtraData(int ARow) {
    const TFactuur* f = InvoiceOfRow(ARow);
    const QString code = f ? f->DagboekCode() : QString();
    lblDagboek->setText(code == QLatin1String("KA")   ? QStringLiteral("Kredietnota")
                        : code == QLatin1String("DV") ? QStringLiteral("Diverse Verrichting")
                        : f                           ? QStringLiteral("Factuur")
                                                      : QString());
    edDetailRekening->setText(f ? f->MAR() + QStringLiteral(" - ") + ModelContext().MARList().FindOmschrijving(f->MAR())
                                : QString());
    edDetailBTW->setText(f ? QString::number(f->BTW(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
                                 QStringLiteral(" %  ") + BedragToStr(f->BTWBedrag())
                           : QString());
    edDetailPeriode->setText(f && f->Periode() ? DatumToStr(f->BeginDatum()) + QStringLiteral(" - ") +
                                                     DatumToStr(f->EindDatum())
                                               : QString());
    const bool editable = f && !f->OverdrachtFactuur();
    btnAanpassen->setEnabled(editable);
    btnVerdeling->setEnabled(editable);
    btnDocument->setEnabled(f && !f->Hyperlink().isEmpty());
    spdbtn_Delete->setEnabled(editable && ModelContext().Facturen().IsLastInList(f));
}

void TFormFacturen::SelectInvoice(const QString& AID) {
    for (int r = 1; r < StringGrid->RowCount(); ++r) {
        if (StringGrid->Cells(FacturenGrid::cColID, r) == AID) {
            StringGrid->SetRow(r);
            LoadExtraData(r);
            return;
        }
    }
}

void TFormFacturen::NieuwClick() {
    TForm_FactuurIngave dialog(this);
    if (RunIngaveDialog(dialog) != mrOk || dialog.InvoiceList().empty()) {
        return;
    }
    const QString last = dialog.InvoiceList().back()->FactuurID();
    FillStringGrid();
    SelectInvoice(last);
}

void TFormFacturen::AanpassenClick() {
    TFactuur* f = InvoiceOfRow(StringGrid->Row());
    if (!f || f->OverdrachtFactuur()) {
        return;
    }
    TForm_FactuurIngave dialog(this);
    dialog.SetFactuur(f);
    if (RunIngaveDialog(dialog) == mrOk) {
        const QString id = f->FactuurID();
        FillStringGrid();
        SelectInvoice(id);
    }
}

void TFormFacturen::VerdelingClick() {
    TFactuur* f = InvoiceOfRow(StringGrid->Row());
    if (!f || f->OverdrachtFactuur()) {
        return;
    }
    TFormFactuurVerdeling dialog(*f, this);
    if (RunVerdelingDialog(dialog) == mrOk) {
        ModelContext().SetSaveOptions(TSaveOptions{soFacturen});
        const QString id = f->FactuurID();
        FillStringGrid();
        SelectInvoice(id);
    }
}

void TFormFacturen::OpenDocumentClick() {
    const TFactuur* f = InvoiceOfRow(StringGrid->Row());
    if (f && !OpenInvoiceDocument(f->Hyperlink())) {
        ShowDlg(QString(), QString(), QStringLiteral("File \"%1\" niet gevonden.").arg(f->Hyperlink()), mtError,
                Buttons(mbClose));
    }
}

void TFormFacturen::DeleteObject() {
    TFactuur* f = InvoiceOfRow(StringGrid->Row());
    TModelContext& context = ModelContext();
    if (!f || f->OverdrachtFactuur() || !context.Facturen().IsLastInList(f)) {
        return;
    }
    if (f->Afpunting() != 0) {
        ShowDlg(QString(), QString(), QStringLiteral("Deze transactie is al afgepunt en kan niet verwijderd worden."),
                mtWarning, Buttons(mbOK));
        return;
    }
    const QString id = f->FactuurID();
    // A booking whose supplier is gone has no overview line to take away.
    if (context.Leveranciers().Supplier(f->LeverancierID())) {
        context.Leveranciers().RemoveFactuurFromBetalingsOverzicht(f->LeverancierID(), id);
    }
    context.Facturen().DeleteFactuur(id);
    context.SetSaveOptions(TSaveOptions{soFacturen});
    FillStringGrid();
}
