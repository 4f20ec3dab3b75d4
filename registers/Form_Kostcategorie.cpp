/*
 * Edits a list of class titles in a dialog, with FList as the data and ListBox as its picture.
 * Each edit is made in FList first, and when it succeeds Refill rebuilds all rows from it, so a
 * row number in ListBox is also the index in FList. An edit that is refused with a message leaves
 * both as they were. The caller fills the list through AddTitel before it shows the dialog and
 * reads FList back after OK.
 */
#include "Form_Kostcategorie.h"

#include "Unit_Dlg.h"
#include "Unit_ModelContext.h"
#include "Unit_RegisterForms.h"
#include "Unit_ScreenHelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Refill stores here whether the item is fixed, and the delegate reads it back when it picks the
// colours.
constexpr int cFixedRole = Qt::UserRole + 1;

// Fixed rows grey (cream when selected), the variable ones blue (white on the highlight
// when selected); the former title kept in the item is not drawn.
class TCategorieDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override {
        const bool fixed = AIndex.data(cFixedRole).toBool();
        const bool selected = AOption.state & QStyle::State_Selected;
        QColor back = AOption.palette.color(QPalette::Base);
        QColor text(0, 0, 192);
        if (fixed) {
            back = selected ? QColor(255, 248, 220) : QColor(224, 224, 224);
            text = QColor(64, 64, 64);
        } else if (selected) {
            back = AOption.palette.color(QPalette::Highlight);
            text = Qt::white;
        }
        APainter->fillRect(AOption.rect, back);
        APainter->setPen(text);
        // Only the part before the first bar is drawn: an item text "Lift|Ascenseur" shows as
        // "Lift". A text without a bar is drawn whole.
        const QString shown = AIndex.data(Qt::DisplayRole).toString().section(QLatin1Char('|'), 0, 0);
        APainter->drawText(AOption.rect.adjusted(8, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override {
        QSize s = QStyledItemDelegate::sizeHint(AOption, AIndex);
        // Keeps the standard width but gives every row the height of the text plus 10 pixels, so a
        // font 16 pixels high gives rows of 26.
        s.setHeight(AOption.fontMetrics.height() + 10);
        return s;
    }
};

} // namespace

TFormKostCategorie::TFormKostCategorie(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("FormKostCategorie"));
    setWindowTitle(QStringLiteral("VerdeelSleutels"));
    setFont(ProgramFont());
    edTitel = new QLineEdit(this);
    edTitel->setObjectName(QStringLiteral("edTitel"));
    // The title box sends its keys through eventFilter first, which handles Enter and Ctrl+N
    // before the box or the dialog can.
    edTitel->installEventFilter(this);
    spdBtnNew =
        ToolButton(this, "spdBtnNew",
                   {.Hint = QStringLiteral("Nieuw (Ctrl+N)"), .Icon = QStyle::SP_FileIcon, .Flat = true});
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    // A view does not own its delegate; ListBox as parent is what deletes it.
    ListBox->setItemDelegate(new TCategorieDelegate(ListBox));
    ListBox->setMinimumSize(320, 260);
    SpeedButton2 = ToolButton(this, "SpeedButton2",
                              {.Hint = QStringLiteral("Omhoog"), .Icon = QStyle::SP_ArrowUp, .Flat = true});
    SpdBtnDown = ToolButton(this, "SpdBtnDown",
                            {.Hint = QStringLiteral("Omlaag"), .Icon = QStyle::SP_ArrowDown, .Flat = true});
    spdBtnDelete =
        ToolButton(this, "spdBtnDelete",
                   {.Hint = QStringLiteral("Verwijder"), .Icon = QStyle::SP_TrashIcon, .Flat = true});
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Without this Qt would make one of these buttons the default, and an Enter that reaches the
    // dialog would close it.
    BtnOK->setAutoDefault(false);
    BtnCancel->setAutoDefault(false);

    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    top->addWidget(edTitel, 1);
    top->addWidget(spdBtnNew);
    main->addLayout(top);
    auto* middle = new QHBoxLayout();
    middle->addWidget(ListBox, 1);
    auto* side = new QVBoxLayout();
    side->addWidget(SpeedButton2);
    side->addWidget(SpdBtnDown);
    side->addWidget(spdBtnDelete);
    side->addStretch(1);
    middle->addLayout(side);
    main->addLayout(middle, 1);
    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    bottom->addWidget(BtnOK);
    bottom->addWidget(BtnCancel);
    main->addLayout(bottom);

    connect(spdBtnNew, &QToolButton::clicked, this, &TFormKostCategorie::spdBtnNewClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFormKostCategorie::SpeedButton2Click);
    connect(SpdBtnDown, &QToolButton::clicked, this, &TFormKostCategorie::SpdBtnDownClick);
    connect(spdBtnDelete, &QToolButton::clicked, this, &TFormKostCategorie::spdBtnDeleteClick);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only a click copies a title into the box. Rows selected by Refill or showEvent leave the
    // typed text alone.
    connect(ListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem* AItem) {
        edTitel->setText(TKostCategorieList::TitleOfItemText(AItem->text()));
    });
    Refill(-1);
}

void TFormKostCategorie::AddTitel(const QString& ATitel) {
    FList.AddTitel(ATitel);
    // Selected() is evaluated before Refill clears the list, so the selection survives the
    // addition.
    Refill(Selected());
}

void TFormKostCategorie::Refill(int ASelect) {
    ListBox->clear();
    for (const TKostCategorieList::TItem& item : FList.Items()) {
        // The list as parent both appends the item and owns it, so the next clear() deletes it.
        auto* entry = new QListWidgetItem(TKostCategorieList::ItemText(item), ListBox);
        entry->setData(cFixedRole, item.Fixed());
    }
    // An index of -1 or one past the end leaves the rebuilt list without a selection.
    if (ASelect >= 0 && ASelect < ListBox->count()) {
        ListBox->setCurrentRow(ASelect);
    }
}

int TFormKostCategorie::Selected() const {
    // Qt can keep a current row that is not selected, for instance after the list gets the focus,
    // so currentRow() alone would name a row the user did not choose.
    return ListBox->selectedItems().isEmpty() ? -1 : ListBox->currentRow();
}

void TFormKostCategorie::Refused(const QString& AMessage) {
    ShowDlg(QString(), QString(), AMessage, mtInformation, Btn(mbOK));
}

void TFormKostCategorie::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    ListBox->setCurrentRow(0);
    ListBox->setFocus();
}

void TFormKostCategorie::spdBtnNewClick() {
    // New reports in two ways: a text when it refuses the title, and the index of the row in item.
    // When it returns no text and item is still -1, nothing is redrawn.
    int item = -1;
    const QString refused = FList.New(edTitel->text(), item);
    if (!refused.isEmpty()) {
        Refused(refused);
        return;
    }
    if (item >= 0) {
        Refill(item);
        edTitel->setFocus();
        edTitel->selectAll();
    }
}

void TFormKostCategorie::edTitelReturn() {
    const int item = Selected();
    if (item < 0) {
        spdBtnNewClick();
        return;
    }
    // Enter on a fixed class does nothing and gives no message.
    if (FList.Items()[size_t(item)].Fixed()) {
        return;
    }
    const QString refused = FList.Rename(item, edTitel->text());
    if (!refused.isEmpty()) {
        Refused(refused);
        return;
    }
    Refill(item);
    ListBox->setFocus();
}

void TFormKostCategorie::SpeedButton2Click() {
    const int item = Selected();
    if (FList.MoveUp(item)) {
        // The selection follows the moved title, so repeated clicks carry the same one further up.
        Refill(item - 1);
    }
}

void TFormKostCategorie::SpdBtnDownClick() {
    const int item = Selected();
    if (FList.MoveDown(item)) {
        Refill(item + 1);
    }
}

void TFormKostCategorie::spdBtnDeleteClick() {
    const int item = Selected();
    // Rows 0 and 1 are the fixed classes. The test also catches -1, the answer when no row is
    // selected.
    if (item < FFixedCategoryCount) {
        return;
    }
    const QString refused = FList.Delete(item, ModelContext());
    if (!refused.isEmpty()) {
        ShowDlg(QString(), QString(), refused, mtWarning, Btn(mbClose));
        return;
    }
    // ListBox still holds the deleted row here, so count() - 2 is the last index after the refill.
    // With 6 rows, deleting row 5 selects min(5, 4) = 4, and deleting row 3 selects 3 again, the
    // title that moved up.
    Refill(std::min(item, ListBox->count() - 2));
}

bool TFormKostCategorie::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == edTitel && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool keypad = key->modifiers() & Qt::KeypadModifier;
        // Besides Ctrl+N, Ctrl with the decimal key of the keypad adds a title; that key gives a
        // period or a comma depending on the keyboard layout.
        if (ctrl && (key->key() == Qt::Key_N ||
                     (keypad && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Comma)))) {
            spdBtnNewClick();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            edTitelReturn();
            return true; // the Enter character is swallowed
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}
