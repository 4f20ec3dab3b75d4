/*
 * Shows a list of countries in a grid and hands back the code and name of the chosen row.
 * SetCountries copies the texts into the grid, and SetCountryID then looks a code up among those
 * rows, so the list must be set first. Quick picks, the search box and sorting all go through
 * SetCountryID, while a click in the grid stores the code directly. Rows are found by their text
 * and not by their place in the list, which lets sorting reorder them freely. Choose reads the
 * current row and closes the dialog, and ChooseCountry wraps the whole exchange for callers.
 */
#include "Form_Countries.h"

#include "Unit_GridHelpers.h"
#include "Unit_StrCompare.h"
#include "Unit_StringGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The order must match the texts SetCountries puts in a row. Columns 0 (code) and 1 (name) are
// also read by number in the lookups below.
const char* const cHeaders[] = {"Ref.", "Land", "Hoofdstad", "Regio", "Valuta", "Munt", "Domein"};
const QVector<int> cWidths = {96, 498, 260, 154, 106, 254, 138};
const QColor cCream(0xFF, 0xFB, 0xF0);
} // namespace

int FindRowNumber(const TStringGrid* AStringGrid, const QString& AText, int ACol, int AStartRow) {
    // An empty text names no row (it would match the first).
    if (AText.isEmpty()) {
        return -1;
    }
    // Row 0 holds the headers, so a start of 0 becomes 1. A start past the last row runs no pass
    // and gives -1, which Search relies on when the last row is selected.
    for (int row = std::max(1, AStartRow); row < AStringGrid->RowCount(); ++row) {
        const QString cell = AStringGrid->Cells(ACol, row);
        // A prefix match: "bel" finds "Belgium", while the cell "BE" is too short for it.
        if (cell.length() >= AText.length() && SameText(cell.left(AText.length()), AText)) {
            return row;
        }
    }
    return -1;
}

TFormCountries::TFormCountries(QWidget* AParent) : QDialog(AParent), FUserCountry(UserCountryCode()) {
    setWindowTitle(QStringLiteral("Lijst van Landen"));
    setObjectName(QStringLiteral("FormCountries"));
    StringGrid = new TStringGrid(this);
    StringGrid->SetColCount(7);
    StringGrid->SetRowCount(2);
    StringGrid->SetFixedRows(1);
    StringGrid->SetFixedCols(0);
    StringGrid->SetOptions(goRowSelect);
    for (int col = 0; col < 7; ++col) {
        StringGrid->SetCells(col, 0, QString::fromLatin1(cHeaders[col]));
    }
    StringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the code is kept here; the name follows in Choose.
    StringGrid->OnSelectCell = [this](int, int ARow, bool&) {
        FCountryID = StringGrid->Cells(0, ARow);
        UpdateQuickPick();
    };
    StringGrid->OnDblClick = [this] {
        // The event brings no cell, so the cell is worked out from the mouse position; a double
        // click outside the cells does nothing.
        const QPoint pos = StringGrid->viewport()->mapFromGlobal(QCursor::pos());
        int col = 0;
        int row = 0;
        if (StringGrid->MouseToCell(pos, col, row)) {
            DoubleClickCell(col, row);
        }
    };
    StringGrid->OnKeyDown = [this](int& AKey, Qt::KeyboardModifiers) {
        if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter) {
            AKey = 0;
            Choose();
        }
    };
    StringGrid->OnDrawCell = [this](QPainter& APainter, int ACol, int ARow, const QRect& ARect,
                                    TGridDrawState AState) {
        // Selected cells get no painting of their own here, so the stripes below do not cover the
        // selection.
        if (AState & gdSelected) {
            return;
        }
        APainter.save();
        QFont font = StringGrid->font();
        font.setBold(ARow == 0);
        APainter.setFont(font);
        // The header takes the button colour, rows 2, 4, 6 are cream and rows 1, 3, 5 have the
        // base colour.
        const QColor background = ARow == 0       ? palette().color(QPalette::Button)
                                  : ARow % 2 == 0 ? cCream
                                                  : palette().color(QPalette::Base);
        APainter.fillRect(ARect, background);
        APainter.setPen(palette().color(QPalette::Text));
        APainter.drawText(ARect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          StringGrid->Cells(ACol, ARow));
        APainter.restore();
    };
    StringGrid->OnMouseUp = [this](Qt::MouseButton AButton, Qt::KeyboardModifiers, const QPoint& APos) {
        int col = 0;
        int row = 0;
        if (AButton == Qt::RightButton && StringGrid->MouseToCell(APos, col, row) && row == 0) {
            // popup() returns at once and the sort runs later from the menu action, so the column
            // has to be remembered.
            FSortCol = col;
            PopupMenu->actions().value(0)->setText(QStringLiteral("Sort by ") + StringGrid->Cells(col, 0));
            PopupMenu->popup(StringGrid->mapToGlobal(APos));
        }
    };
    PopupMenu = new QMenu(this);
    PopupMenu->addAction(QStringLiteral("&Sort"), this, [this] { SortOnColumn(FSortCol); });

    auto* top = new QHBoxLayout;
    for (const char* code : {"BE", "NL", "FR", "DE"}) {
        auto* button = new QPushButton(QString::fromLatin1(code), this);
        button->setFlat(true);
        button->setCheckable(true);
        button->setProperty("Tag", 1);
        button->setMaximumWidth(48);
        // Enter belongs to the search box and the grid, never to a quick pick.
        button->setAutoDefault(false);
        // A click on a checkable button flips its state, even on the country already chosen.
        // SetCountryID ends in UpdateQuickPick, which puts the checks right again.
        connect(button, &QPushButton::clicked, this, [this, button] { SetCountryID(button->text()); });
        FQuickPick << button;
        top->addWidget(button);
    }
    edSearch = new QLineEdit(this);
    edSearch->setPlaceholderText(QStringLiteral("Zoeken"));
    // Enter searches here and is not passed on to the dialog's buttons.
    edSearch->installEventFilter(this);
    top->addWidget(edSearch, 1);

    auto* selecteer = new QPushButton(QStringLiteral("Selecteer"), this);
    auto* annuleer = new QPushButton(QStringLiteral("Annuleer"), this);
    selecteer->setAutoDefault(false);
    annuleer->setAutoDefault(false);
    connect(selecteer, &QPushButton::clicked, this, &TFormCountries::Choose);
    connect(annuleer, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(selecteer);
    buttons->addWidget(annuleer);
    buttons->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(StringGrid, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body);
    resize(900, 560);
}

bool TFormCountries::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == edSearch && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Search(edSearch->text());
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TFormCountries::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    // The design widths are shares of the grid's own width, known only once it is laid out.
    SetColWidthsFrom192DPI(StringGrid, cWidths);
    // So is the number of rows it shows: the chosen country goes to the middle row now.
    ShowRowInTheMiddle(StringGrid->Row());
}

void TFormCountries::ShowRowInTheMiddle(int ARow) {
    // With 21 rows visible, row 50 gives top row 50 - 10 = 40. Row 5 gives -5, and the scroll
    // position is left as it is.
    const int top = ARow - StringGrid->VisibleRowCount() / 2;
    if (top > 0) {
        StringGrid->SetTopRow(top);
    }
}

void TFormCountries::resizeEvent(QResizeEvent* AEvent) {
    QDialog::resizeEvent(AEvent);
    // A resize before the dialog is visible is skipped, as showEvent sets the widths itself.
    if (isVisible()) {
        SetColWidthsFrom192DPI(StringGrid, cWidths);
    }
}

void TFormCountries::SetCountries(const TCountryList* ACountries) {
    // The pointer is kept for FindCountry, so the list must outlive its use by this dialog.
    FCountries = ACountries;
    const int count = ACountries ? static_cast<int>(ACountries->size()) : 0;
    // Five countries make 6 rows with the header. A null or empty list still leaves 2, so there is
    // a row below the header.
    StringGrid->SetRowCount(std::max(2, count + 1));
    for (int i = 0; i < count; ++i) {
        const TCountry& c = *(*ACountries)[i];
        StringGrid->SetRowTexts(
            i + 1, {c.ISO2(), c.Land(), c.Hoofdstad(), c.Regio(), c.MuntID(), c.MuntNaam(), c.Domein()});
    }
}

TCountry* TFormCountries::FindCountry(const QString& AID) const {
    // The :: is needed: inside the class the plain name would mean this method itself.
    return FCountries ? ::FindCountry(*FCountries, AID) : nullptr;
}

void TFormCountries::SetCountryID(const QString& AValue) {
    QString code = AValue.isEmpty() ? FUserCountry : AValue;
    int row = FindRowNumber(StringGrid, code, 0, 1);
    // A country the list lacks, or none at all (a locale naming no territory): Belgium.
    if (row < 0) {
        code = QStringLiteral("BE");
        row = FindRowNumber(StringGrid, code, 0, 1);
    }
    // If the grid lacks "BE" too, the code is still stored, but the name and the selected row stay
    // as they were.
    FCountryID = code;
    if (row > 0) {
        FCountryName = StringGrid->Cells(1, row);
        {
            // The guard covers just this block. The code and name are already set, so moving the
            // row has nothing left to report.
            const TStringGrid::TSuspendSelect suspend(StringGrid);
            StringGrid->SetRow(row);
        }
        ShowRowInTheMiddle(row);
    }
    UpdateQuickPick();
}

void TFormCountries::UpdateQuickPick() {
    for (QPushButton* button : FQuickPick) {
        // For a country outside the quick picks no button matches, and they all end up unchecked
        // and flat.
        const bool pressed = SameText(button->text(), FCountryID);
        button->setChecked(pressed);
        button->setFlat(!pressed);
    }
}

void TFormCountries::Search(const QString& AText) {
    if (AText.isEmpty()) {
        return;
    }
    // The first scan starts below the selected row, so repeating a search steps through the
    // matches. With matches in rows 3 and 8 and row 8 selected, it finds nothing from row 9 on and
    // the second scan returns to row 3.
    int row = FindRowNumber(StringGrid, AText, 1, StringGrid->Row() + 1);
    if (row < 0) {
        row = FindRowNumber(StringGrid, AText, 1, 1);
    }
    if (row > 0) {
        SetCountryID(StringGrid->Cells(0, row));
        // With the focus in the grid, a next Enter chooses the country found.
        StringGrid->setFocus();
    }
}

void TFormCountries::DoubleClickCell(int ACol, int ARow) {
    if (ACol == 0 || ARow < 1) {
        return;
    }
    Choose();
}

void TFormCountries::Choose() {
    // Both values are read from the row again, because selecting a row in the grid updates the
    // code but not the name.
    FCountryID = StringGrid->Cells(0, StringGrid->Row());
    FCountryName = StringGrid->Cells(1, StringGrid->Row());
    accept();
}

void TFormCountries::SortOnColumn(int ACol) {
    // Sorting moves the texts between rows, so the chosen country is found again by its code
    // afterwards.
    const QString selected = FCountryID;
    SortGridRows(StringGrid, {ACol}, soAscending);
    if (!selected.isEmpty()) {
        SetCountryID(selected);
    }
}

bool ChooseCountry(QWidget* AOwner, const TCountryList* ACountries, QString& ACode, QString& AName) {
    if (!ACountries) {
        return false;
    }
    TFormCountries picker(AOwner);
    picker.SetCountries(ACountries);
    picker.SetCountryID(ACode);
    if (picker.exec() != QDialog::Accepted) {
        return false;
    }
    // ACode and AName are written only after OK; on cancel the caller's values stay untouched.
    ACode = picker.CountryID();
    AName = picker.CountryName();
    return true;
}
