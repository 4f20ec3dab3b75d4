/*
 * Takes the opening balances of a first fiscal year: one for each of the two bank accounts and one
 * per owner in the grid. The constructor shows the accounts' present balances, and each show fills
 * the grid from the owners. An event filter on the two balance fields switches them between a
 * plain number while typing and a currency text otherwise. Both buttons set FSaveData and then
 * close the form; SaveDataToMemory() looks at that flag and passes the texts to
 * SaveOpeningBoekjaar() only when it is set.
 */
#include "Form_OpeningNieuwBoekjaar.h"

#include "Unit_Helpers.h"
#include "Unit_OpeningBoekjaar.h"
#include "Unit_ProgramContext.h"
#include "Unit_RekeningList.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int cColID = 1;
constexpr int cColBeginsaldo = 3;
const QVector<int> cOpeningWidths = {80, 200, 700, 300};

// Zero becomes an empty text, so that an amount can be typed without first removing a 0.
QString PlainAmount(Currency AAmount) {
    return AAmount.IsZero() ? QString() : BedragToStr(AAmount);
}
} // namespace

TFormOpeningBoekjaar::TFormOpeningBoekjaar(QWidget* AOwner) : TFormBaseParent(AOwner) {
    const QString caption = QStringLiteral("Aanmaken Eerste Boekjaar");
    setWindowTitle(caption);
    setObjectName(QStringLiteral("FormOpeningBoekjaar"));
    SetCanSort(false);
    SetFormTitel(caption);
    generalLabelTitle->setText(caption);
    StringGrid->SetColCount(4);
    StringGrid->SetFixedCols(1);
    StringGrid->SetFixedRows(1);
    StringGrid->SetRowCount(2);
    const char* const headings[] = {"Nr", "ID", "Naam Eigenaar", "Beginsaldo"};
    for (int c = 0; c < 4; ++c) {
        StringGrid->SetCells(c, 0, QString::fromLatin1(headings[c]));
    }
    StringGrid->SetCells(0, 1, QStringLiteral("1"));
    SpecialCols().AddReadOnlyCol(cColID, false);
    SpecialCols().AddReadOnlyCol(2, false);
    SpecialCols().AddNumCol(cColBeginsaldo, c_Currency);
    spdbtn_Delete->hide();
    SpdBtn_Insert->hide();
    spdbtn_AddLine->hide();

    // The accounts and the buttons stand above the owners' grid.
    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->addWidget(new QLabel(QStringLiteral("Saldo per eigenaar bij opening boekjaar:"), top));
    auto* accounts = new QHBoxLayout();
    topLayout->addLayout(accounts);
    // Builds one account box and hands its labels and field back through the references, which are
    // the form's own pointers. ASum adds the sum button, so it may be true for one box only: a
    // second would overwrite spdBtn_Sum.
    const auto group = [&](const QString& ATitle, QLabel*& ANr, QLabel*& ANaam, QLineEdit*& AEdit,
                           bool ASum) {
        auto* box = new QGroupBox(ATitle, top);
        auto* grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QStringLiteral("Rek. Nr. :"), box), 0, 0);
        grid->addWidget(ANr = new QLabel(box), 0, 1, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Naam :"), box), 1, 0);
        grid->addWidget(ANaam = new QLabel(box), 1, 1, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("Saldo :"), box), 2, 0);
        grid->addWidget(AEdit = new QLineEdit(box), 2, 1);
        AEdit->setAlignment(Qt::AlignRight);
        // Routes the field's focus and key events through eventFilter(), which does the formatting
        // and checks the typing.
        AEdit->installEventFilter(this);
        if (ASum) {
            spdBtn_Sum = new QPushButton(QStringLiteral("\u03A3"), box);
            spdBtn_Sum->setObjectName(QStringLiteral("spdBtn_Sum"));
            spdBtn_Sum->setToolTip(QStringLiteral("Som van de beginsaldi"));
            // A click must not take the focus from the balance field: spdBtn_SumClick() looks at
            // the focus to choose the format.
            spdBtn_Sum->setFocusPolicy(Qt::NoFocus);
            grid->addWidget(spdBtn_Sum, 2, 2);
        }
        grid->setColumnStretch(1, 1);
        accounts->addWidget(box, 1);
    };
    group(QStringLiteral("Stand ZichtRekening"), lblRekNrZicht, lblNaamZicht, edSaldoZicht, true);
    group(QStringLiteral("Stand SpaarRekening"), lblRekNrSpaar, lblNaamSpaar, edSaldoSpaar, false);
    edSaldoZicht->setObjectName(QStringLiteral("edSaldoZicht"));
    edSaldoSpaar->setObjectName(QStringLiteral("edSaldoSpaar"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    BitBtnBekrachtigen = new QPushButton(QStringLiteral("Bekrachtigen"), top);
    BitBtnAnnuleren = new QPushButton(QStringLiteral("Annuleren"), top);
    buttons->addWidget(BitBtnBekrachtigen);
    buttons->addWidget(BitBtnAnnuleren);
    topLayout->addLayout(buttons);
    // Goes directly below the title panel, so the grid stays underneath.
    MainLayout->insertWidget(MainLayout->indexOf(GeneralPanelTop) + 1, top);
    connect(spdBtn_Sum, &QPushButton::clicked, this, &TFormOpeningBoekjaar::spdBtn_SumClick);
    connect(BitBtnBekrachtigen, &QPushButton::clicked, this, &TFormOpeningBoekjaar::BitBtnBekrachtigenClick);
    connect(BitBtnAnnuleren, &QPushButton::clicked, this, &TFormOpeningBoekjaar::BitBtnAnnulerenClick);

    const TProgramContext& context = ProgramContext();
    // Without an active association the account numbers stay blank; the names and balances come
    // from the accounts and are shown anyway.
    if (const TVME* vme = context.ActiveVME()) {
        lblRekNrZicht->setText(vme->IBANZicht());
        lblRekNrSpaar->setText(vme->IBANSpaar());
    }
    lblNaamZicht->setText(context.ZichtRekening().RekeningNaam());
    lblNaamSpaar->setText(context.SpaarRekening().RekeningNaam());
    edSaldoZicht->setText(BedragToCurrStr(context.ZichtRekening().OverdrachtVorigBoekjaar().Bedrag()));
    edSaldoSpaar->setText(BedragToCurrStr(context.SpaarRekening().OverdrachtVorigBoekjaar().Bedrag()));

    // Down on the last row adds no row: the grid has one row per owner.
    auto baseKeyDown = StringGrid->OnKeyDown;
    StringGrid->OnKeyDown = [this, baseKeyDown](int& AKey, Qt::KeyboardModifiers AShift) {
        // Returning before baseKeyDown is called keeps the base handling of the key from running
        // at all. On other rows, and for other keys, it runs as usual.
        if (AKey == Qt::Key_Down && StringGrid->Row() == StringGrid->RowCount() - 1) {
            AKey = 0;
            return;
        }
        baseKeyDown(AKey, AShift);
    };
}

void TFormOpeningBoekjaar::showEvent(QShowEvent* AEvent) {
    TFormBaseParent::showEvent(AEvent);
    FillStringGrid();
    SetColumnWidths();
}

void TFormOpeningBoekjaar::SetColumnWidths() {
    for (int c = 0; c < int(cOpeningWidths.size()); ++c) {
        StringGrid->SetColWidths(c, Scale192(cOpeningWidths[c], this));
    }
}

void TFormOpeningBoekjaar::FillStringGrid() {
    const std::vector<QStringList> rows = OpeningRows(ProgramContext().Eigenaars());
    TStringGrid::TSuspendSelect suspend(StringGrid);
    // One extra row for the headings, so owner r stands in row r + 1.
    StringGrid->SetRowCount(int(rows.size()) + 1);
    for (int r = 0; r < int(rows.size()); ++r) {
        StringGrid->SetRowTexts(r + 1, rows[size_t(r)]);
    }
}

// Returning true swallows an event before the field sees it. Whatever is not swallowed goes on to
// the base filter.
bool TFormOpeningBoekjaar::eventFilter(QObject* AWatched, QEvent* AEvent) {
    auto* edit = qobject_cast<QLineEdit*>(AWatched);
    // The test for null comes first because a watched object that is no line edit gives null,
    // which would equal a field pointer not yet set.
    if (edit && (edit == edSaldoZicht || edit == edSaldoSpaar)) {
        switch (AEvent->type()) {
        case QEvent::FocusIn:
            EditEnter(edit);
            break;
        case QEvent::FocusOut:
            EditExit(edit);
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            // Enter walks from the current account to the savings account and then to the grid.
            // The focus change itself triggers EditExit() on the field being left.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (edit == edSaldoZicht) {
                    edSaldoSpaar->setFocus();
                } else {
                    StringGrid->setFocus();
                }
                return true;
            }
            // Only printable characters are checked. Arrow keys carry no text and Backspace a
            // control character, so these pass and editing keeps working.
            if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
                QChar ch = key->text().at(0);
                // The character is passed by reference; when it comes back as null it is refused,
                // and the key press is swallowed.
                NumEditKeyPress(edit, ch);
                if (ch.isNull()) {
                    return true;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return TFormBaseParent::eventFilter(AWatched, AEvent);
}

// Rewrites the currency text as a plain amount and selects it, so the first key typed replaces the
// old balance.
void TFormOpeningBoekjaar::EditEnter(QLineEdit* AEdit) {
    AEdit->setText(PlainAmount(StrToBedrag(AEdit->text())));
    AEdit->selectAll();
}

// Turns what was typed back into a currency text. The amount is read through OpeningBedrag(), not
// with StrToBedrag() as on entry.
void TFormOpeningBoekjaar::EditExit(QLineEdit* AEdit) {
    AEdit->setText(BedragToCurrStr(OpeningBedrag(AEdit->text())));
}

// Adds up the owners' balances as they stand in the grid, stored or not, and puts the sum in the
// current account's field. Owners with 100 and 250 give 350 there; the savings balance is neither
// counted nor changed.
void TFormOpeningBoekjaar::spdBtn_SumClick() {
    QStringList cells;
    for (int r = 1; r < StringGrid->RowCount(); ++r) {
        cells << StringGrid->Cells(cColBeginsaldo, r);
    }
    const Currency sum = SomBeginsaldo(cells);
    // A field with the focus is in its plain form, and EditExit() formats it later. Without the
    // focus no such step follows, so the currency text is written at once.
    edSaldoZicht->setText(edSaldoZicht->hasFocus() ? PlainAmount(sum) : BedragToCurrStr(sum));
}

void TFormOpeningBoekjaar::BitBtnBekrachtigenClick() {
    // Set before close(), so that the choice is already known to anything the closing sets off.
    FSaveData = true;
    close();
}

void TFormOpeningBoekjaar::BitBtnAnnulerenClick() {
    FSaveData = false;
    close();
}

void TFormOpeningBoekjaar::SaveDataToMemory() {
    // After cancelling, a call from anywhere leaves the program's data untouched.
    if (!FSaveData) {
        return;
    }
    // The balances go along as texts and may be in either form, since a field that still has the
    // focus holds a plain number.
    TOpeningInvoer invoer{edSaldoZicht->text(), edSaldoSpaar->text(), {}};
    for (int r = 1; r < StringGrid->RowCount(); ++r) {
        // Each amount is paired with the owner's ID from its row, so an amount is tied to an owner
        // and not to a position in the grid.
        invoer.Eigenaars.emplace_back(StringGrid->Cells(cColID, r), StringGrid->Cells(cColBeginsaldo, r));
    }
    SaveOpeningBoekjaar(ProgramContext(), invoer);
}
