#include "Form_BetalingsOverzicht.h"

#include "Unit_BetalingsLijnPopup.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_StringGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
QStringList LineHeaders(TOverzichtKind AKind) {
    if (AKind == TOverzichtKind::GrootBoekRekening) {
        return {"Datum", "Dagboek", "Bedrag", "Boeking Info", "Mededeling", "Extra Info", "Doc Nr"};
    }
    return {"Datum", "Dagboek", "Bedrag", "Afpunten", "Mededeling", "Referentie", "Omschrijving",
            "Naam", "RekeningNr", "Extra Info", "Doc Nr"};
}

QVector<int> LineWidths(TOverzichtKind AKind) {
    if (AKind == TOverzichtKind::GrootBoekRekening) {
        return {180, 180, 200, 540, 800, 1200, 200};
    }
    return {180, 180, 200, 200, 340, 310, 500, 310, 290, 600, 200};
}

QStringList PartyHeaders(TOverzichtKind AKind) {
    switch (AKind) {
    case TOverzichtKind::Eigenaars:
        return {"ID", "Eigenaar", "Saldo"};
    case TOverzichtKind::Leveranciers:
        return {"Referentie", "Leverancier", "Balans"};
    default:
        return {"Rekening", "Omschrijving", "Balans"};
    }
}

QStringList LineTexts(const TBetalingsInfo& ALine, TOverzichtKind AKind) {
    const QString dagboek = ALine.Dagboek() ? ALine.Dagboek()->Dagboek() : QString();
    const QString docNr = ALine.DocNr() ? QString::number(ALine.DocNr()) : QString();
    if (AKind == TOverzichtKind::GrootBoekRekening) {
        return {DatumToStr(ALine.Datum()), dagboek, BedragToStr(ALine.Bedrag()), ALine.Omschrijving(),
                ALine.Mededeling(), ALine.Info(), docNr};
    }
    return {DatumToStr(ALine.Datum()),
            dagboek,
            BedragToStr(ALine.Bedrag()),
            ALine.Afpunting() ? QString::number(ALine.Afpunting()) : QString(),
            ALine.Mededeling(),
            ALine.Referentie(),
            ALine.Omschrijving(),
            ALine.Naam(),
            FormatIBAN(ALine.RekeningNr()),
            ALine.Info(),
            docNr};
}
} // namespace

TFormBetalingsOverzicht::TFormBetalingsOverzicht(TModelContext& AContext, TOverzichtKind AKind, QWidget* AOwner)
    : QWidget(AOwner), FContext(AContext), FKind(AKind) {
    setObjectName(QStringLiteral("FormBetalingsOverzicht"));
    setWindowTitle(QStringLiteral("Betalingen"));
    auto* layout = new QVBoxLayout(this);
    lblHeader = new QLabel(QStringLiteral("Overzicht Betalingen"), this);
    QFont big = lblHeader->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lblHeader->setFont(big);
    layout->addWidget(lblHeader);

    auto* kinds = new QHBoxLayout;
    rbEigenaars = new QRadioButton(QStringLiteral("Eigenaars"), this);
    rbLeveranciers = new QRadioButton(QStringLiteral("Leveranciers"), this);
    rbGrootBoek = new QRadioButton(QStringLiteral("Grootboek"), this);
    cbAlleLeveranciers = new QCheckBox(QStringLiteral("Alle Leveranciers Tonen"), this);
    SpeedButton1 = new QPushButton(QStringLiteral("Update Balansen"), this);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* rb : {rbEigenaars, rbLeveranciers, rbGrootBoek}) {
        group->addButton(rb);
        kinds->addWidget(rb);
    }
    kinds->addWidget(cbAlleLeveranciers);
    kinds->addStretch();
    kinds->addWidget(SpeedButton1);
    layout->addLayout(kinds);

    auto* splitter = new QSplitter(this);
    gridPartijen = new TStringGrid(splitter);
    gridLijnen = new TStringGrid(splitter);
    for (TStringGrid* g : {gridPartijen, gridLijnen}) {
        g->SetFixedCols(0);
        g->SetFixedRows(1);
        g->SetRowCount(2);
    }
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);

    auto* totals = new QHBoxLayout;
    lblAantal = new QLabel(this);
    lblSom = new QLabel(this);
    lblGemiddelde = new QLabel(this);
    totals->addStretch();
    for (QLabel* l : {lblAantal, lblSom, lblGemiddelde}) {
        l->setMinimumWidth(160);
        totals->addWidget(l);
    }
    layout->addLayout(totals);

    connect(rbEigenaars, &QRadioButton::clicked, this, [this] { SetKind(TOverzichtKind::Eigenaars); });
    connect(rbLeveranciers, &QRadioButton::clicked, this, [this] { SetKind(TOverzichtKind::Leveranciers); });
    connect(rbGrootBoek, &QRadioButton::clicked, this, [this] { SetKind(TOverzichtKind::GrootBoekRekening); });
    connect(cbAlleLeveranciers, &QCheckBox::clicked, this, [this] { UpdateBalans(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        if (OnUpdateBalansen) OnUpdateBalansen();
    });
    gridPartijen->OnSelectCell = [this](int, int ARow, bool&) {
        FRowMemory[int(FKind)] = ARow;
        UpdateBetalingsOverzicht(gridPartijen->Cells(0, ARow));
    };
    gridLijnen->OnMouseDown = [this](Qt::MouseButton, Qt::KeyboardModifiers AShift, const QPoint& APos) {
        if (AShift & Qt::ControlModifier) {
            ToggleMark(gridLijnen->rowAt(APos.y()));
        }
    };
    gridLijnen->OnKeyDown = [this](int&, Qt::KeyboardModifiers AShift) {
        if (!(AShift & Qt::ControlModifier)) {
            FMarking.Clear();
            ShowMarking();
        }
    };
    LinePopup = new TBetalingsLijnPopup(*this, FContext);
    SetKind(AKind);
}

void TFormBetalingsOverzicht::SetKind(TOverzichtKind AKind) {
    FKind = AKind;
    (AKind == TOverzichtKind::Eigenaars        ? rbEigenaars
     : AKind == TOverzichtKind::Leveranciers ? rbLeveranciers
                                               : rbGrootBoek)
        ->setChecked(true);
    cbAlleLeveranciers->setVisible(AKind == TOverzichtKind::Leveranciers);
    const QStringList headers = LineHeaders(AKind);
    gridLijnen->SetColCount(headers.size());
    gridLijnen->SetRowTexts(0, headers);
    gridPartijen->SetColCount(3);
    gridPartijen->SetRowTexts(0, PartyHeaders(AKind));
    FitColumns();
    UpdateBalans();
}

void TFormBetalingsOverzicht::FitColumns() {
    // The line grid scrolls sideways rather than cutting its columns short.
    const int ppi = std::max(96, logicalDpiX());
    const QVector<int> widths = LineWidths(FKind);
    for (int c = 0; c < widths.size(); ++c) {
        gridLijnen->SetColWidths(c, widths[c] * ppi / 192);
    }
    gridPartijen->SetColWidths(0, (FKind == TOverzichtKind::Eigenaars ? 120 : FKind == TOverzichtKind::Leveranciers ? 220 : 140) * ppi / 192);
    gridPartijen->SetColWidths(2, 160 * ppi / 192);
    gridPartijen->SetColWidths(1, std::max(60, gridPartijen->viewport()->width() - gridPartijen->ColWidths(0) -
                                                   gridPartijen->ColWidths(2) - 12));
}

void TFormBetalingsOverzicht::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    FitColumns();
}

void TFormBetalingsOverzicht::UpdateBalans() {
    const std::vector<TPartyRow> rows = PartyRows(FContext, FKind, cbAlleLeveranciers->isChecked());
    gridPartijen->SetRowCount(std::max<int>(2, rows.size() + 1));
    gridPartijen->SetRowTexts(1, {QString(), QString(), QString()});
    for (size_t i = 0; i < rows.size(); ++i) {
        gridPartijen->SetRowTexts(int(i) + 1, {rows[i].ID, rows[i].Naam, BedragToStr(rows[i].Saldo)});
    }
    const int row = std::min(FRowMemory[int(FKind)], gridPartijen->RowCount() - 1);
    const auto gate = gridPartijen->OnSelectCell;
    gridPartijen->OnSelectCell = nullptr;
    gridPartijen->SetRow(row);
    gridPartijen->OnSelectCell = gate;
    UpdateBetalingsOverzicht(gridPartijen->Cells(0, row));
}

void TFormBetalingsOverzicht::UpdateBetalingsOverzicht(const QString& AID) {
    FMarking.Clear();
    FLines.clear();
    const int cols = gridLijnen->ColCount();
    gridLijnen->SetRowCount(2);
    gridLijnen->SetRowTexts(1, QStringList(cols, QString()));
    if (AID.isEmpty()) {
        ShowMarking();
        return;
    }
    TBetalingsInfo* opening = nullptr;
    try {
        FLines = OverzichtLines(FContext, FKind, AID, opening);
    } catch (const EMervaloError& e) {
        ShowDlg(QString(), QString(), e.Message(), mtError, Buttons(mbOK));
        return;
    }
    if (opening) {
        FLines.insert(FLines.begin(), opening);
    }
    gridLijnen->SetRowCount(std::max<int>(2, FLines.size() + 1));
    for (size_t i = 0; i < FLines.size(); ++i) {
        gridLijnen->SetRowTexts(int(i) + 1, LineTexts(*FLines[i], FKind));
    }
    ShowMarking();
}

QString TFormBetalingsOverzicht::SelectedID() const { return gridPartijen->Cells(0, gridPartijen->Row()); }

Currency TFormBetalingsOverzicht::SelectedBedrag() const {
    const int i = gridLijnen->Row() - 1;
    return i >= 0 && i < int(FLines.size()) ? FLines[i]->Bedrag() : Currency();
}

TBetalingsInfo* TFormBetalingsOverzicht::LineAt(int ARow) const {
    const int i = ARow - 1;
    return i >= 0 && i < int(FLines.size()) ? FLines[i] : nullptr;
}

void TFormBetalingsOverzicht::ToggleMark(int ARow) {
    const int i = ARow - 1;
    if (i < 0 || i >= int(FLines.size())) {
        return;
    }
    FMarking.Toggle(ARow, FLines[i]->Bedrag());
    ShowMarking();
}

void TFormBetalingsOverzicht::ShowMarking() {
    lblAantal->setText(QStringLiteral("Aantal: %1").arg(FMarking.Count()));
    lblSom->setText(QStringLiteral("Som: ") + BedragToStr(FMarking.Sum()));
    lblGemiddelde->setText(QStringLiteral("Gemiddelde: ") + BedragToStr(FMarking.Mean()));
}
