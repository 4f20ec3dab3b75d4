/*
 * Builds a dialog frame of header, content, button and status bands at 192 ppi design sizes, then
 * scales it to the actual resolution on the first show. The constructor leaves the content area
 * empty for derived dialogs. The first show also sets the fonts and hooks the editable combo boxes
 * present by then, so that Enter in them reaches the confirm button. The two buttons sit in no
 * layout, so they are placed again on show and on resize.
 */
#include "Form_BaseParentDialogForm.h"

#include "Form_BaseParent.h"
#include "Unit_ScreenHelpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

TFormBaseParentDialog::TFormBaseParentDialog(QWidget* AOwner) : QDialog(AOwner) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    GeneralPanelHeader = new QFrame(this);
    GeneralPanelHeader->setFixedHeight(70);
    QPalette pal = GeneralPanelHeader->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    pal.setColor(QPalette::WindowText, Qt::white);
    GeneralPanelHeader->setPalette(pal);
    GeneralPanelHeader->setAutoFillBackground(true);
    generalLabelTitle = new QLabel(GeneralPanelHeader);
    generalLabelTitle->setTextFormat(Qt::PlainText);
    generalLabelTitle->setPalette(pal);
    auto* headerLayout = new QHBoxLayout(GeneralPanelHeader);
    headerLayout->setContentsMargins(20, 0, 0, 0);
    headerLayout->addWidget(generalLabelTitle);
    layout->addWidget(GeneralPanelHeader);

    ContentArea = new QWidget(this);
    layout->addWidget(ContentArea, 1);

    PanelButtons = new QFrame(this);
    PanelButtons->setFixedHeight(92);
    BitBtnBekrachtigen = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                                         QStringLiteral("Bekrachtigen"), PanelButtons);
    BitBtnAnnuleren = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                      QStringLiteral("Annuleren"), PanelButtons);
    for (QPushButton* b : {BitBtnBekrachtigen, BitBtnAnnuleren}) {
        b->setFixedSize(240, 68);
    }
    // Enter confirms, through the dialog's own checks, from whatever field it is pressed in;
    // Escape cancels (QDialog's own). Without a default of its own the dialog would take the
    // first button after the focus, which may be the one that cancels.
    BitBtnBekrachtigen->setDefault(true);
    // accept is a virtual slot, so an override in a derived dialog runs on this click too.
    connect(BitBtnBekrachtigen, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(PanelButtons);

    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    for (int w : {60, 400, 100}) {
        auto* panel = new QLabel(StatusBar);
        panel->setFixedWidth(w);
        StatusBar->addWidget(panel);
    }
    layout->addWidget(StatusBar);
    resize(1532, 889 + 0);
    FormCreate();
}

// Runs at the end of this constructor, before a derived constructor's body; a caption set there is
// picked up by the first showEvent, provided the label is still empty.
void TFormBaseParentDialog::FormCreate() {
    FInitialized = false;
    generalLabelTitle->setText(windowTitle());
}

void TFormBaseParentDialog::showEvent(QShowEvent* AEvent) {
    if (!FInitialized) {
        const int ppi = LogicalPPI(this);
        if (ppi != 192) {
            // Design value times ppi over 192: at 96 ppi the header goes from 70 to 35 and a
            // button from 240 by 68 to 120 by 34. The status panels and the dialog are scaled from
            // the size they have now, so a second pass would shrink them again; FInitialized
            // prevents that.
            auto scale = [ppi](int v) { return MulDiv(v, ppi, 192); };
            GeneralPanelHeader->setFixedHeight(scale(70));
            PanelButtons->setFixedHeight(scale(92));
            for (QPushButton* b : {BitBtnBekrachtigen, BitBtnAnnuleren}) {
                b->setFixedSize(scale(240), scale(68));
            }
            for (QLabel* l : StatusBar->findChildren<QLabel*>()) {
                l->setFixedWidth(scale(l->width()));
            }
            GeneralPanelHeader->layout()->setContentsMargins(scale(20), 0, 0, 0);
            resize(scale(width()), scale(height()));
        }
        QFont font = ProgramFont();
        setFont(font);
        QFont header = font;
        header.setBold(true);
        header.setPixelSize(std::max(1, MulDiv(45, ppi, 192)));
        generalLabelTitle->setFont(header);
        if (generalLabelTitle->text().isEmpty()) {
            generalLabelTitle->setText(windowTitle());
        }
        for (QComboBox* box : findChildren<QComboBox*>()) {
            if (box->isEditable()) {
                box->installEventFilter(this);
                box->lineEdit()->installEventFilter(this);
            }
        }
        FInitialized = true;
    }
    // Qt centres the dialog first; design sizes may be larger than a small screen, and only
    // then is it cut down and moved inside.
    QDialog::showEvent(AEvent);
    FitInWorkArea(this);
    PlaceButtons();
}

bool TFormBaseParentDialog::eventFilter(QObject* AWatched, QEvent* AEvent) {
    auto* box = qobject_cast<QComboBox*>(AWatched);
    // The event may come from the box or from its line edit; a child counts only when it is the
    // line edit its parent box uses.
    if (!box && AWatched->parent()) {
        box = qobject_cast<QComboBox*>(AWatched->parent());
        box = box && box->lineEdit() == AWatched ? box : nullptr;
    }
    if (box && AEvent->type() == QEvent::KeyPress && !box->view()->isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        // Enter on the keypad carries KeypadModifier, so that one is ignored; with Shift, Ctrl or
        // Alt held the key is not treated as a confirmation.
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (BitBtnBekrachtigen->isVisible() && BitBtnBekrachtigen->isEnabled()) {
                BitBtnBekrachtigen->click();
            }
            // Swallowed even when the button is hidden or disabled, so the box does not act on
            // this Enter.
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TFormBaseParentDialog::resizeEvent(QResizeEvent* AEvent) {
    QDialog::resizeEvent(AEvent);
    PlaceButtons();
}

void TFormBaseParentDialog::PlaceButtons() {
    // Settles pending layout changes first, otherwise the panel's width could be stale. With a
    // panel 1532 wide and buttons at design size, centre is 766, the left button starts at 506 and
    // the right one at 786, both at y 12.
    layout()->activate();
    const int centre = PanelButtons->width() / 2;
    BitBtnBekrachtigen->move(centre - BitBtnBekrachtigen->width() - 20,
                             (PanelButtons->height() - BitBtnBekrachtigen->height()) / 2);
    BitBtnAnnuleren->move(centre + 20, BitBtnBekrachtigen->y());
}
