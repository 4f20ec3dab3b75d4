/*
 * Edits the register of lots in a grid: row 0 shows the sums of the key columns, row 1 the titles,
 * and from row 2 on a row stands for a lot, with the class keys between the owner and the purchase
 * date. LoadExtraData points FKavel at the lot of a row; SaveExtraData writes the row back to that
 * lot, or makes a new lot while FKavel is null. The constructor wraps the base form's grid
 * handlers so that sums, owner names and the date picker follow the cursor and the keys. The sums
 * also go into the cost classes of the model, so they have to be refreshed after a key cell
 * changes. Restructuring the classes changes the model first and rebuilds the columns from it
 * afterwards.
 */
#include "Form_Kavels.h"

#include "Form_Kostcategorie.h"
#include "Form_Rubrieken.h"
#include "Unit_Dagboeken.h"
#include "Unit_Dlg.h"
#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_GridTab.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KavelsRows.h"
#include "Unit_KostKlassen.h"
#include "Unit_ModelContext.h"
#include "Unit_ProgramContext.h"
#include "Unit_RegisterForms.h"
#include "Unit_ScreenHelpers.h"
#include "Unit_StrCompare.h"

#include "Unit_DateField.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

using namespace KavelsGrid;

namespace {
// The owners to pick from when the main window gives the lots form no owners form of
// its own: ID and name of every current owner.
class TFormEigenaarKeuze : public TFormBaseParent {
public:
    explicit TFormEigenaarKeuze(QWidget* AOwner) : TFormBaseParent(AOwner) {
        setWindowTitle(QStringLiteral("Selecteer Eigenaar"));
        StringGrid->SetColCount(3);
        StringGrid->SetCells(1, 0, QStringLiteral("Eigenaar_ID"));
        StringGrid->SetCells(2, 0, QStringLiteral("Eigenaar"));
        const TEigenaars& eigenaars = ModelContext().Eigenaars();
        // One title row plus a row per owner; without owners one blank data row remains.
        StringGrid->SetRowCount(std::max(2, eigenaars.Count() + 1));
        for (int i = 0; i < eigenaars.Count(); ++i) {
            StringGrid->SetCells(0, i + 1, QString::number(i + 1));
            StringGrid->SetCells(1, i + 1, eigenaars.Strings(i));
            StringGrid->SetCells(2, i + 1, eigenaars.Eigenaar(i)->Titel());
        }
    }
    // The name from column 2, not the ID from column 1, is what this form gives as the display
    // name of the choice.
    QString SelectedDisplayName() const override { return StringGrid->Cells(2, StringGrid->Row()); }
    void SetColumnWidths() override { SetColWidthsByWeight(StringGrid, {80, 300, 700}); }
};

// No leading zeros: the third of May 2021 shows as 3/5/2021.
const QString cDateFormat = QStringLiteral("d/M/yyyy");

} // namespace

// The order counts here: BuildColumns sets the columns and their rules before any row is filled,
// and the grid's handlers are wrapped once the rows stand. Each wrapper keeps a copy of the
// handler it replaces and decides when, or whether, that one runs.
TFormKavels::TFormKavels(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setObjectName(QStringLiteral("FormKavels"));
    setWindowTitle(QStringLiteral("Kavels"));
    SetFormTitel(QStringLiteral("Kavels"));
    // SpeedButton1Click goes through this callable instead of calling exec itself, so assigning
    // another one changes how the dialog gets its answer.
    RunCategorieDialog = [](TFormKostCategorie& ADialog) { return ADialog.exec() == QDialog::Accepted; };

    SpeedButton1 =
        AddLeftPanelButton("SpeedButton1", QStringLiteral("Verdeelsleutels"), QStyle::SP_FileDialogListView);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFormKavels::SpeedButton1Click);
    SpdBtnRubriek = ToolButton(
        pnlStringGrid, "SpdBtnRubriek",
        {.Hint = QStringLiteral("Type Kavel"), .Icon = QStyle::SP_FileDialogDetailedView, .Flat = true});
    SpdBtnEigenaar = ToolButton(
        pnlStringGrid, "SpdBtnEigenaar",
        {.Hint = QStringLiteral("Eigenaar"), .Icon = QStyle::SP_FileDialogDetailedView, .Flat = true});
    connect(SpdBtnRubriek, &QToolButton::clicked, this, &TFormKavels::SpdBtnRubriekClick);
    connect(SpdBtnEigenaar, &QToolButton::clicked, this, &TFormKavels::SpdBtnEigenaarClick);
    SpdBtnRubriek->hide();
    SpdBtnEigenaar->hide();
    DateTimePicker = new TDateField(pnlStringGrid);
    DateTimePicker->setObjectName(QStringLiteral("DateTimePicker"));
    DateTimePicker->setCalendarPopup(true);
    DateTimePicker->setDisplayFormat(cDateFormat);
    // An empty cell is a blank picker; the grid's own keys (Escape, Delete) stay the grid's.
    DateTimePicker->AllowBlank();
    FCalendar = DateTimePicker->calendarWidget();
    FCalendar->installEventFilter(this);
    DateTimePicker->installEventFilter(this);
    DateTimePicker->hide();
    // A day picked in the calendar goes into the cell, also when it is the day the
    // empty picker stood on.
    connect(FCalendar, &QCalendarWidget::clicked, this, [this](const QDate& ADate) {
        // FPickerRow is the row the picker was last opened on, so it is checked against the rows
        // the grid has now. The cell is written at once, while the picker is still open, which is
        // why Escape has to put the old text back itself.
        if (FPickerRow >= StringGrid->FixedRows() && FPickerRow < StringGrid->RowCount()) {
            StringGrid->SetCells(DateCol(), FPickerRow, DatumToStr(FromQDate(ADate)));
        }
    });

    const TKavels& kavels = ModelContext().Kavels();
    StringGrid->SetFixedRows(2);
    StringGrid->SetFixedCols(1);
    BuildColumns();
    // Two title rows and a row per lot, but at least one data row to type in: 0 lots give 3 rows,
    // 5 lots give 7.
    StringGrid->SetRowCount(std::max(3, kavels.Count() + 2));
    // Numbers the blank row of an empty register; with lots present FillKavelRow overwrites it
    // with the same number.
    StringGrid->SetCells(0, 2, QStringLiteral("1"));
    for (int i = 0; i < kavels.Count(); ++i) {
        FillKavelRow(i + 2, *kavels.KavelIndex(i));
    }
    const TRubrieken& rubrieken = ModelContext().Rubrieken();
    for (int i = 0; i < rubrieken.Count(); ++i) {
        GridListBox()->AddToListBox(rubrieken.Strings(i));
    }
    // A type typed into the grid that the register of types does not hold yet is added there,
    // trimmed, and marked for saving together with the lots.
    SetOnAddToListBox([this](int ACol, const QString& AStr) {
        TRubrieken& list = ModelContext().Rubrieken();
        if (ACol == cColType && list.FindIndex(AStr.trimmed()) < 0) {
            list.Add(AStr.trimmed());
            ModelContext().SetSaveOptions({soRubrieken});
            AddSaveFlags();
        }
    });
    SetOnColResize([this](int) { PlaceTableButtons(); });

    auto baseSelect = StringGrid->OnSelectCell;
    StringGrid->OnSelectCell = [this, baseSelect](int ACol, int ARow, bool& ACanSelect) {
        // The old cell and the edit state are read before the base handler runs, because
        // CellSelected needs them as they were before the move. A refused move leaves sums, owner
        // name and picker alone.
        const int oldCol = StringGrid->Col();
        const int oldRow = StringGrid->Row();
        const bool editing = StringGridInEditMode();
        baseSelect(ACol, ARow, ACanSelect);
        if (ACanSelect) {
            CellSelected(oldCol, oldRow, ACol, ARow, editing);
        }
    };
    auto baseKey = StringGrid->OnKeyDown;
    StringGrid->OnKeyDown = [this, baseKey](int& AKey, Qt::KeyboardModifiers AShift) {
        const int col = StringGrid->Col();
        // The type and the owner name cannot be emptied with Delete: the key is cleared and the
        // base handler does not see it.
        if (AKey == Qt::Key_Delete && (col == cColType || col == cColEigenaar)) {
            AKey = 0;
            return;
        }
        if ((AKey == Qt::Key_Return || AKey == Qt::Key_Enter) && StringGridInEditMode()) {
            // Enter finishes the cell without moving the cursor through CellSelected first, so
            // what depends on the cell is refreshed here, before the base handler gets the key.
            if (IsKeyCol(col)) {
                UpdateSleutelTotalen(col);
            } else if (col == cColEigenaarID) {
                RefreshOwnerName(StringGrid->Row());
            }
        }
        const bool escape = AKey == Qt::Key_Escape && StringGridInEditMode();
        // The row is kept from before the base handler, which may move the cursor or drop the row;
        // RefreshOwnerName checks that it still exists.
        const int row = StringGrid->Row();
        baseKey(AKey, AShift);
        // The name beside an owner ID put back goes with it (Enter cleared it for an ID
        // it refused).
        if (escape && col == cColEigenaarID) {
            RefreshOwnerName(row);
        }
        // Escape puts the cell back and, here, leaves edit mode as well.
        if (escape && StringGridInEditMode()) {
            SetStringGridInEditMode(false);
        }
        // What Escape gave back or took away (a new row abandoned with its keys) counts no
        // longer in the sums, nor in the classes' quotities the owners' shares are read from.
        if (escape) {
            UpdateSleutelTotalen(0);
        }
    };
    auto baseEditorKey = StringGrid->OnEditorKeyPress;
    StringGrid->OnEditorKeyPress = [this, baseEditorKey](QChar& AKey) {
        const int col = StringGrid->Col();
        // Works in the class key columns only. The text goes into both the cell and the open
        // editor, so that the two agree, and the key is cleared so that the letter itself is not
        // typed.
        if (StringGridInEditMode() && col >= FColKK1 && col <= FColKK2 &&
            (AKey == QLatin1Char('a') || AKey == QLatin1Char('A'))) {
            // "a" stands for "as the general key".
            const QString general = StringGrid->Cells(cColSleutel, StringGrid->Row());
            SetCellTextTyped(col, StringGrid->Row(), general);
            StringGrid->InplaceEditor()->setText(general);
            AKey = QChar();
            return;
        }
        baseEditorKey(AKey);
    };
    auto baseMouse = StringGrid->OnMouseDown;
    StringGrid->OnMouseDown = [this, baseMouse](Qt::MouseButton AButton, Qt::KeyboardModifiers AShift,
                                                const QPoint& APos) {
        baseMouse(AButton, AShift, APos);
        // A click can end the typing in a key cell, so all sums are taken anew once the base
        // handler is done.
        if (StringGridInEditMode()) {
            UpdateSleutelTotalen(0);
        }
    };
    auto baseExit = StringGrid->OnExit;
    StringGrid->OnExit = [this, baseExit] {
        // The date picker lies over the grid: focusing it is no leaving of the grid.
        if (DateTimePicker->isVisible()) {
            return;
        }
        baseExit();
        UpdateSleutelTotalen(0);
    };
    auto baseDraw = StringGrid->OnDrawCell;
    StringGrid->OnDrawCell = [this, baseDraw](QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                              TGridDrawState AState) {
        // Only a sum in row 0 that is flagged as invalid is drawn here, bold and red on the
        // highlight gradient; every other cell goes to the base handler.
        if (ARow != 0 || ACol < StringGrid->FixedCols() || !InvalidSum(ACol)) {
            baseDraw(APainter, ACol, ARow, ARect, AState);
            return;
        }
        const QColor highlight = StringGrid->palette().color(QPalette::Highlight);
        QLinearGradient g(ARect.topLeft(), ARect.bottomLeft());
        g.setColorAt(0, highlight.lighter(145));
        g.setColorAt(1, highlight.lighter(110));
        APainter.fillRect(ARect, g);
        QFont font = StringGrid->font();
        font.setBold(true);
        APainter.setFont(font);
        APainter.setPen(Qt::red);
        APainter.drawText(ARect.adjusted(6, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          StringGrid->Cells(ACol, ARow));
    };
    // Sized after BuildColumns, since it holds one flag per grid column.
    FInvalidSumQ = QVector<bool>(StringGrid->ColCount(), false);
    UpdateSleutelTotalen(0);
}

// The form class is used inside the column rules, so the columns are built again to let the owner
// ID column open the new form.
void TFormKavels::SetEigenaarsFormClass(TBaseFormClass AForm) {
    FEigenaarsForm = std::move(AForm);
    BuildColumns();
}

// Sets the column count, the titles and the rules from the cost classes in the model. It leaves
// the texts of the data rows to its caller: RestructureColumns saves them first and puts them back
// in their new columns.
void TFormKavels::BuildColumns() {
    const TKostKlassen& klassen = ModelContext().KostKlassen();
    // The first class is the general key, which has its own fixed column, and the last class gets
    // no column. With 5 classes v is 3: six leading columns, three class keys and the date make
    // 10. With 2 classes or fewer v is 0 and FColKK2 lies one before FColKK1, so that loops over
    // the class columns do nothing.
    const int v = std::max(0, klassen.Count() - 2);
    FColKK2 = FColKK1 + v - 1;
    StringGrid->SetColCount(v + 7);
    const QStringList titles = {QString(),
                                QStringLiteral("Kavel_ID"),
                                QStringLiteral("Type"),
                                QStringLiteral("Verdeelsleutel"),
                                QStringLiteral("Eigenaar_ID"),
                                QStringLiteral("Eigenaar")};
    for (int c = 0; c < titles.size(); ++c) {
        StringGrid->SetCells(c, 1, titles[c]);
    }
    for (int i = 0; i < v; ++i) {
        // Class 0 is skipped, so the column FColKK1 + i belongs to class i + 1;
        // UpdateSleutelTotalen relies on the same offset.
        StringGrid->SetCells(FColKK1 + i, 1, klassen.Strings(i + 1));
    }
    StringGrid->SetCells(DateCol(), 1, QStringLiteral("Datum Aankoop"));

    TSpecialCols& rules = SpecialCols();
    // The rules go by column number, and the class and date columns shift when the number of
    // classes changes, so the old rules are dropped before the new ones are added.
    rules.Clear();
    rules.AddMandatoryCol(cColID);
    rules.AddUniqueCol(cColID);
    rules.AddRestrictedCol(cColID, RefusedIDCharacters());
    rules.AddMandatoryCol(cColType);
    rules.AddComboCol(cColType, false);
    rules.AddNumCol(cColSleutel, c_Integer);
    rules.AddMandatoryCol(cColSleutel);
    rules.AddMandatoryCol(cColEigenaarID);
    // Without a form class given by SetEigenaarsFormClass the plain list of owners from this file
    // is opened.
    rules.AddSelectCol(
        cColEigenaarID, FEigenaarsForm ? FEigenaarsForm : [](QWidget* AOwner) -> TFormBaseParent* {
            return new TFormEigenaarKeuze(AOwner);
        });
    rules.AddReadOnlyCol(cColEigenaar, true);
    for (int c = FColKK1; c <= FColKK2; ++c) {
        rules.AddNumCol(c, c_Integer);
    }
    rules.AddReadOnlyCol(DateCol(), true);
    rules.AddDateCol(DateCol());
}

void TFormKavels::FillKavelRow(int ARow, const TKavel& AKavel) {
    QStringList texts = KavelRowTexts(AKavel, ModelContext().Eigenaars(), StringGrid->ColCount());
    // The first column counts the data rows from 1: grid row 2 under two title rows gets number 1.
    texts[0] = QString::number(ARow - StringGrid->FixedRows() + 1);
    StringGrid->SetRowTexts(ARow, texts);
}

QStringList TFormKavels::RowCells(int ARow) const {
    return StringGrid->RowTexts(ARow);
}

// The measured width is in pixels of the current screen and is brought back to 192 PPI, with 80
// units of room added. A title of 60 pixels at 96 PPI gives 120 + 80 = 200.
int TFormKavels::TitleWidth192(const QString& ATitle) const {
    return MulDiv(StringGrid->fontMetrics().horizontalAdvance(ATitle), 192, LogicalPPI(this)) + 80;
}

void TFormKavels::SetColumnWidths() {
    // The widths must stand in column order: the six leading columns, one per class key, then the
    // date.
    QVector<int> widths = {80, 160, 260, 200, 260, 600};
    for (int c = FColKK1; c <= FColKK2; ++c) {
        widths << TitleWidth192(StringGrid->Cells(c, 1));
    }
    widths << 280;
    SetColWidthsFrom192DPI(StringGrid, widths);
    PlaceTableButtons();
}

void TFormKavels::AddSaveFlags() {
    TSaveOptions options{soKavels};
    // Once the classes have been restructured the invoices are marked for saving as well, not only
    // the lots.
    if (FRubriekenChanged) {
        options.Include(soFacturen);
    }
    ModelContext().SetSaveOptions(options);
}

// Rows -----------------------------------------------------------------------------

void TFormKavels::StoreRow(int ARow, TKavel& AKavel) {
    // FKavel belongs to the current row, so storing another row would put its texts into the wrong
    // lot. SaveExtraData catches the error and shows it.
    if (ARow != StringGrid->Row()) {
        throw EMervaloError(QStringLiteral("Error 018: Row divergency in Kavels"));
    }
    StoreKavelRow(AKavel, RowCells(ARow), FColKK2);
}

// Writes a row into the model. An error on the way is shown and ends the storing, but is not
// passed on to the caller.
void TFormKavels::SaveExtraData(int ARow) {
    if (isModal() || ARow < StringGrid->FixedRows() || ARow >= StringGrid->RowCount()) {
        return;
    }
    try {
        TKavels& kavels = ModelContext().Kavels();
        const QString id = StringGrid->Cells(cColID, ARow).trimmed();
        // A blank ID is an error only when the register holds lots; in an empty register the blank
        // first row is simply left alone.
        if (id.isEmpty()) {
            if (kavels.Count() > 0) {
                throw EMervaloError(QStringLiteral("Error 916: Kavel ID niet ingevuld"));
            }
            return;
        }
        if (FKavel) {
            // The cells are stored before the lot is renamed, so a row that StoreRow refuses
            // leaves the ID in the register as it was.
            StoreRow(ARow, *FKavel);
            if (!SameText(id, FKavel->KavelID())) {
                RenameKavel(kavels, *FKavel, id);
            }
        } else if (!kavels.Kavel(id)) {
            // The new lot is filled before it enters the register: when StoreRow throws, the
            // unique_ptr drops it and the register stays unchanged. The plain pointer is taken
            // first because AddObject receives the ownership.
            auto kavel = std::make_unique<TKavel>(id);
            TKavel* added = kavel.get();
            StoreRow(ARow, *added);
            kavels.AddObject(id, std::move(kavel));
            FKavel = added;
        }
    } catch (const EMervaloError& e) {
        ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbClose));
    }
}

void TFormKavels::LoadExtraData(int ARow) {
    if (ARow < StringGrid->FixedRows() || ARow >= StringGrid->RowCount()) {
        return;
    }
    // An ID that the register does not know gives null, which SaveExtraData takes as a new lot.
    // For a known lot the row is filled again from the model.
    FKavel = ModelContext().Kavels().Kavel(StringGrid->Cells(cColID, ARow).trimmed());
    if (FKavel) {
        FillKavelRow(ARow, *FKavel);
    }
}

bool TFormKavels::DeleteRefused() {
    // A row without a lot behind it has nothing that could refuse, so it may go.
    const QString refusal = FKavel ? KavelDeleteRefusal(*FKavel) : QString();
    if (!refusal.isEmpty()) {
        ShowDlg(QString(), QString(), refusal, mtWarning, Btn(mbClose));
    }
    return !refusal.isEmpty();
}

bool TFormKavels::DeleteObject() {
    if (DeleteRefused()) {
        return false;
    }
    if (FKavel) {
        try {
            ModelContext().Kavels().DeleteKavel(FKavel->KavelID());
        } catch (const EMervaloError& e) {
            // A lot the register no longer holds: its row goes all the same.
            ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbClose));
        }
        // Cleared also when the register reported an error, so that a later save does not write
        // into a lot that is gone.
        FKavel = nullptr;
    }
    // The row itself goes after this; the sums follow once it has.
    QTimer::singleShot(0, this, [this] { UpdateSleutelTotalen(0); });
    return true;
}

void TFormKavels::SaveDataToMemory() {
    // The current row is stored before the save flags are set, so that the model holds the last
    // edits when it is saved.
    SaveExtraData(StringGrid->Row());
    if (HasProgramContext()) {
        ProgramContext().Hooks().ShowStatus(0, QString());
    }
    if (DataChanged()) {
        AddSaveFlags();
    }
}

void TFormKavels::closeEvent(QCloseEvent* AEvent) {
    // The date still in the picker goes into its cell before the base form handles the closing.
    HideDatePicker(true);
    TFormBaseParent::closeEvent(AEvent);
    if (!AEvent->isAccepted()) {
        return;
    }
    try {
        // Runs only once the closing is accepted; a problem with the IDs is reported but no longer
        // keeps the form open.
        CheckKavelIDs(ModelContext().Kavels());
    } catch (const EMervaloError& e) {
        ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbClose));
    }
}

// Cells ------------------------------------------------------------------------------

bool TFormKavels::GridCellValid(int ACol, int ARow) const {
    // Cells are checked only while editing and only in data rows; elsewhere every cell counts as
    // valid. A refused cell shows its error right here, so the caller needs only the answer.
    if (!StringGridInEditMode() || ARow < StringGrid->FixedRows()) {
        return true;
    }
    const QString text = StringGrid->Cells(ACol, ARow).trimmed();
    const QString error = KavelCellError(ACol, text, ModelContext().Eigenaars());
    if (error.isEmpty()) {
        return true;
    }
    ShowDlg(QString(), QString(), error, mtError, Btn(mbClose));
    return false;
}

// Follows a cursor move that was accepted: first it finishes the cell left behind, then it opens
// or closes the date picker for the cell reached.
void TFormKavels::CellSelected(int AOldCol, int AOldRow, int ACol, int ARow, bool AEditing) {
    if (AEditing) {
        // Stepping from the ID to a still blank type in the same row fills in the default type; a
        // type already there is kept.
        if (AOldCol == cColID && ACol == cColType && ARow == AOldRow &&
            StringGrid->Cells(cColType, AOldRow).trimmed().isEmpty()) {
            StringGrid->SetCells(cColType, AOldRow, QStringLiteral("Kavel"));
        }
        if (IsKeyCol(AOldCol)) {
            UpdateSleutelTotalen(AOldCol);
        }
        if (AOldCol == cColEigenaarID) {
            RefreshOwnerName(AOldRow);
        }
    }
    if (AEditing && ACol == DateCol() && ARow >= StringGrid->FixedRows()) {
        ShowDatePicker(ACol, ARow);
    } else {
        HideDatePicker(true);
    }
    // Set last, because HideDatePicker enables this field whatever column the cursor is in.
    edSelection->setEnabled(ACol != cColType && ACol != cColEigenaar && ACol != DateCol());
}

void TFormKavels::RefreshOwnerName(int ARow) {
    if (ARow >= StringGrid->FixedRows() && ARow < StringGrid->RowCount()) {
        StringGrid->SetCells(
            cColEigenaar, ARow,
            ModelContext().Eigenaars().FindEigenaar(StringGrid->Cells(cColEigenaarID, ARow).trimmed()));
    }
}

// Sums the key columns into row 0 and hands each sum to its cost class. ACol 0 means every key
// column; any other number limits the work to that column.
void TFormKavels::UpdateSleutelTotalen(int ACol) {
    TKostKlassen& klassen = ModelContext().KostKlassen();
    if (FInvalidSumQ.size() != StringGrid->ColCount()) {
        FInvalidSumQ = QVector<bool>(StringGrid->ColCount(), false);
    }
    // Without class columns FColKK2 lies before FColKK1; the maximum keeps the general key in the
    // loop in any case.
    for (int c = cColSleutel; c <= std::max(cColSleutel, FColKK2); ++c) {
        if (!IsKeyCol(c) || (ACol != 0 && c != ACol)) {
            continue;
        }
        int64_t sum = 0;
        for (int r = StringGrid->FixedRows(); r < StringGrid->RowCount(); ++r) {
            sum += SleutelOfCell(StringGrid->Cells(c, r));
        }
        StringGrid->SetCells(c, 0, QString::number(sum));
        // The general key is class 0 and the first class column is class 1, so column FColKK1 + 2
        // belongs to class 3.
        const int index = c == cColSleutel ? 0 : c - FColKK1 + 1;
        if (index < klassen.Count()) {
            TKostKlasse* k = klassen.KostKlasse(index);
            k->SetCalculatedQuotiteit(uint32_t(std::max<int64_t>(0, sum)));
            // The sum is held against the quotity of the class; the earlier flag is passed along
            // because SumFlag takes it into account. OnDrawCell reads the result.
            FInvalidSumQ[c] = SumFlag(sum, k->Quotiteit(), FInvalidSumQ[c]);
        }
    }
    StringGrid->Invalidate();
}

void TFormKavels::OnSetGridEditable() {
    PlaceTableButtons();
    if (!StringGridInEditMode()) {
        HideDatePicker(true);
    }
}

// Table buttons ---------------------------------------------------------------------

void TFormKavels::PlaceTableButtons() {
    const bool show = StringGridInEditMode() && FormEditable();
    for (auto [button, col] :
         {std::pair{SpdBtnRubriek, cColType}, std::pair{SpdBtnEigenaar, cColEigenaarID}}) {
        // The buttons sit in row 0, above the titles of their columns. A column that is scrolled
        // out of sight gives an empty rectangle, and its button is hidden.
        const QRect cell = StringGrid->CellRect(col, 0);
        if (!show || cell.isEmpty()) {
            button->hide();
            continue;
        }
        // A square button, 2 pixels from the top and right edges: a cell 120 wide and 30 high
        // gives a button of 26 that starts 92 pixels from the left of the cell. The corner is
        // mapped because the buttons are children of the panel, not of the grid.
        const int h = cell.height() - 4;
        button->resize(h, h);
        const QPoint topLeft = StringGrid->mapTo(pnlStringGrid, cell.topLeft());
        button->move(topLeft.x() + cell.width() - h - 2, topLeft.y() + 2);
        button->show();
        button->raise();
    }
}

void TFormKavels::SpdBtnRubriekClick() {
    if (!StringGridInEditMode()) {
        return;
    }
    StringGrid->SetCol(cColType);
    const int row = StringGrid->Row();
    SetDrawFocusRectangle(true);
    EnableSpeedButtons(false);
    {
        // The inner block destroys the picker before the speed buttons are enabled again. A
        // cancelled dialog or a blank choice leaves the type as it is.
        TFormRubrieken picker(this);
        picker.SetModalFormControl(StringGrid);
        picker.SetGridID(StringGrid->Cells(cColType, row));
        if (picker.ShowModal(tSelectForm) == mrOk) {
            const QString type = picker.GetGridID().trimmed();
            if (!type.isEmpty()) {
                SetCellTextTyped(cColType, row, type);
            }
        }
    }
    EnableSpeedButtons(true);
    SetDrawFocusRectangle(false);
}

void TFormKavels::SpdBtnEigenaarClick() {
    if (!StringGridInEditMode()) {
        return;
    }
    StringGrid->SetCol(cColEigenaarID);
    EnableSpeedButtons(false);
    OpenSelectForm(cColEigenaarID, StringGrid->Row());
    EnableSpeedButtons(true);
}

// Date picker -----------------------------------------------------------------------

void TFormKavels::ShowDatePicker(int ACol, int ARow) {
    const QRect cell = StringGrid->CellRect(ACol, ARow);
    if (cell.isEmpty()) {
        return;
    }
    FPickerRow = ARow;
    // The text from before the picker opened, which Escape puts back.
    FPickerBefore = StringGrid->Cells(ACol, ARow);
    FESCPressed = false;
    {
        // Loading the cell's date must not raise the picker's change signals, as nothing has been
        // chosen yet. A text that is no date is treated like an empty cell.
        const QSignalBlocker block(DateTimePicker);
        TDate date = 0;
        try {
            date = StrToDatum(FPickerBefore);
        } catch (const EMervaloError&) {
            date = 0;
        }
        // An empty cell shows an empty picker that opens on today.
        DateTimePicker->SetDatum(date);
    }
    DateTimePicker->setGeometry(QRect(StringGrid->mapTo(pnlStringGrid, cell.topLeft()), cell.size()));
    DateTimePicker->show();
    DateTimePicker->raise();
    DateTimePicker->setFocus();
    edSelection->setEnabled(false);
}

// Closes the picker, with AWrite taking its date into the cell first. On a hidden picker it does
// nothing, so callers need not check, and a second call cannot write again.
void TFormKavels::HideDatePicker(bool AWrite) {
    if (!DateTimePicker->isVisible()) {
        return;
    }
    if (AWrite && FPickerRow >= StringGrid->FixedRows() && FPickerRow < StringGrid->RowCount()) {
        // Enter, Tab or an arrow reach the grid before the picker: what was typed is taken first.
        DateTimePicker->TakeTyped();
        StringGrid->SetCells(DateCol(), FPickerRow,
                             PickerEmpty() ? QString() : DatumToStr(DateTimePicker->Datum()));
    }
    DateTimePicker->hide();
    edSelection->setEnabled(true);
}

bool TFormKavels::PickerEmpty() const {
    return DateTimePicker->IsBlank();
}

// Handles the keys of the date picker in place of the grid, which lacks the focus while the picker
// is open. Returning true keeps a key from the picker; other keys, and those with Ctrl or Alt, go
// on to the base form.
bool TFormKavels::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (!DateTimePicker) {
        return TFormBaseParent::eventFilter(AWatched, AEvent); // still being built
    }
    if (AWatched == FCalendar && AEvent->type() == QEvent::Show && PickerEmpty()) {
        // An empty picker opens its calendar on today.
        const QDate today = QDate::currentDate();
        DateTimePicker->calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    if (AWatched == DateTimePicker && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            return TFormBaseParent::eventFilter(AWatched, AEvent);
        }
        const int row = FPickerRow;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            // Tab steps through the cells the user may type in, row by row, as in the grid,
            // wrapping round from the last row to the first.
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            int c = DateCol();
            int r = row;
            if (!GridTabTarget(*StringGrid, back, c, r) && !back) {
                // The second search starts one column before the first data cell, so that this
                // cell can be found as well.
                c = StringGrid->FixedCols() - 1;
                r = StringGrid->FixedRows();
                GridTabTarget(*StringGrid, false, c, r);
            }
            // The target is worked out first, then the date is written, and only then does the
            // cursor move, since that move may open the picker again on another row.
            HideDatePicker(true);
            StringGrid->setFocus();
            StringGrid->SetCurrentCell(c, r);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: {
            const bool escape = key->key() == Qt::Key_Escape;
            HideDatePicker(!escape);
            if (escape) {
                // Hiding without writing is not enough, as a click in the calendar has already put
                // its day in the cell.
                StringGrid->SetCells(DateCol(), row, FPickerBefore);
            }
            StringGrid->setFocus();
            SetStringGridInEditMode(false);
            return true;
        }
        case Qt::Key_Delete:
            // Picker and cell are both emptied and the picker stays open; when it closes later,
            // the blank picker writes an empty text again.
            DateTimePicker->SetBlank();
            StringGrid->SetCells(DateCol(), row, QString());
            return true;
        case Qt::Key_Left:
            HideDatePicker(true);
            StringGrid->setFocus();
            StringGrid->SetCol(DateCol() - 1);
            return true;
        case Qt::Key_Right:
            return true; // the date column is the last one
        case Qt::Key_Up:
        case Qt::Key_Down: {
            HideDatePicker(true);
            StringGrid->setFocus();
            // With data in rows 2 to 4, Down from row 4 gives 5 and adds a line, while Up from row
            // 2 gives 1, a title row, so the picker opens again where it was. Escape then goes
            // back to the date just written.
            const int target = row + (key->key() == Qt::Key_Up ? -1 : 1);
            if (target >= StringGrid->RowCount()) {
                spdbtn_AddLineClick();
            } else if (target >= StringGrid->FixedRows()) {
                StringGrid->SetRow(target);
            } else {
                ShowDatePicker(DateCol(), row);
            }
            return true;
        }
        default:
            break;
        }
    } else if (AWatched == DateTimePicker && AEvent->type() == QEvent::FocusOut) {
        // Leaving the picker for anything but its own calendar puts its date in the cell.
        QWidget* next = QApplication::focusWidget();
        // No focus widget means that the focus left the application altogether; the picker then
        // stays open.
        if (next && !DateTimePicker->isAncestorOf(next) && next != DateTimePicker &&
            DateTimePicker->isVisible()) {
            HideDatePicker(true);
        }
    }
    return TFormBaseParent::eventFilter(AWatched, AEvent);
}

// Restructuring the classes ---------------------------------------------------------

void TFormKavels::SpeedButton1Click() {
    TFormKostCategorie dialog(this);
    QStringList oldTitles;
    for (int c = FColKK1; c <= FColKK2; ++c) {
        oldTitles << StringGrid->Cells(c, 1);
        dialog.AddTitel(StringGrid->Cells(c, 1));
    }
    if (RunCategorieDialog(dialog)) {
        std::vector<std::pair<QString, QString>> rows;
        for (int i = 0; i < dialog.Count(); ++i) {
            QString org;
            const QString titel = dialog.GetTitel(i, org);
            rows.emplace_back(titel, org);
        }
        const bool changed = CategoriesChanged(oldTitles, rows);
        // Stays true after an earlier change, so that AddSaveFlags keeps including the invoices.
        FRubriekenChanged = FRubriekenChanged || changed;
        if (FRubriekenChanged) {
            SetDataChanged(true);
        }
        if (changed) {
            // Every lot's keys as its own grid row shows them; the current row stands for
            // the lot it was entered with, even while its ID is being edited.
            TKavelSleutels shown;
            const TKavels& kavels = ModelContext().Kavels();
            for (int r = StringGrid->FixedRows(); r < StringGrid->RowCount(); ++r) {
                const TKavel* kavel = r == StringGrid->Row() && FKavel
                                          ? FKavel
                                          : kavels.Kavel(StringGrid->Cells(cColID, r).trimmed());
                // Rows without a lot are passed over, and of several rows with the same lot the
                // first one counts.
                if (!kavel || shown.contains(kavel)) {
                    continue;
                }
                // The general key comes first and then the class keys in column order, so three
                // class columns give four entries.
                std::vector<uint32_t> keys{SleutelOfCell(StringGrid->Cells(cColSleutel, r))};
                for (int c = FColKK1; c <= FColKK2; ++c) {
                    keys.push_back(SleutelOfCell(StringGrid->Cells(c, r)));
                }
                shown.insert(kavel, keys);
            }
            const TKostKlassenPlan plan =
                KavelsPlanFromCategories(oldTitles, rows, ModelContext().KostKlassen());
            try {
                // Apply has to come before RestructureColumns, because BuildColumns reads the new
                // classes from the model.
                TKostKlassenRemap(ModelContext()).Apply(plan, KavelsFormRemapErrors(), shown);
                QVector<int> sources;
                QStringList titles;
                for (const TKlasseRemap& k : plan.Klassen) {
                    sources << k.Bron;
                    titles << k.Naam;
                }
                RestructureColumns(oldTitles, sources, titles);
                AddSaveFlags();
            } catch (const EMervaloError& e) {
                ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbClose));
            }
        }
    }
    UpdateSleutelTotalen(0);
    PlaceTableButtons();
}

// Moves the class texts to their new columns. ASources gives for each new title the old class
// column counted from 0, or a negative number for a new class: old A, B, C with new C, D and
// sources 2, -1 puts the texts of C in the first column and leaves the second blank.
void TFormKavels::RestructureColumns(const QStringList& AOldTitles, const QVector<int>& ASources,
                                     const QStringList& ANewTitles) {
    const int rows = StringGrid->RowCount();
    auto column = [&](int ACol) {
        QStringList cells;
        // The title rows are copied too, so that an index into the copy is the same as the grid
        // row.
        for (int r = 0; r < rows; ++r) {
            cells << StringGrid->Cells(ACol, r);
        }
        return cells;
    };
    QVector<QStringList> oldCells;
    QVector<int> oldWidths;
    for (int c = FColKK1; c <= FColKK2; ++c) {
        oldCells << column(c);
        oldWidths << StringGrid->ColWidths(c);
    }
    // Saved apart from the class keys, since the date column shifts when the number of classes
    // changes.
    const QStringList dates = column(DateCol());
    const int curCol = StringGrid->Col();

    BuildColumns();
    const int ppi = LogicalPPI(this);
    for (int p = 0; p < ANewTitles.size(); ++p) {
        const int c = FColKK1 + p;
        const int source = ASources[p];
        for (int r = StringGrid->FixedRows(); r < rows; ++r) {
            StringGrid->SetCells(c, r, source >= 0 ? oldCells[source][r] : QString());
        }
        // A class that keeps its title keeps the width it had; a new or renamed one gets a width
        // that fits its title.
        const bool sameTitle = source >= 0 && AOldTitles[source] == ANewTitles[p];
        StringGrid->SetColWidths(c, sameTitle ? oldWidths[source]
                                              : MulDiv(TitleWidth192(ANewTitles[p]), ppi, 192));
    }
    for (int r = StringGrid->FixedRows(); r < rows; ++r) {
        StringGrid->SetCells(DateCol(), r, dates[r]);
    }
    FInvalidSumQ = QVector<bool>(StringGrid->ColCount(), false);
    StoreColsizes();
    {
        TStringGrid::TSuspendSelect suspend(StringGrid);
        // With fewer classes the old cursor column may lie past the end: column 9 becomes 8 when
        // the date is now in column 8.
        StringGrid->SetCol(std::min(curCol, DateCol()));
    }
    const int titleWidth = MulDiv(TitleWidth192(StringGrid->Cells(DateCol(), 1)), ppi, 192);
    // The date column takes the width left for the last column, but no less than its title needs.
    StringGrid->SetColWidths(DateCol(), std::max(LastColumnWidth(StringGrid, 0, false), titleWidth));
}
