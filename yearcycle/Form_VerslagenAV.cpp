/*
 * Shows fiscal years in one grid and the documents of the current year in a second one beside it.
 * The links are loaded into FDocList when the form is first shown; each entry pairs a year ID with
 * a document, and the second grid is a filtered view holding raw pointers into that list. The
 * buttons change the list in memory, set FDocListChanged and refill the view. Writing to disk is
 * left to SaveDocLinks, which does nothing unless the list was loaded and has changed.
 */
#include "Form_VerslagenAV.h"

#include "Form_AV.h"
#include "Form_UpdateLocatie.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_GridHelpers.h"
#include "Unit_Helpers.h"
#include "Unit_StrCompare.h"
#include "Unit_VME.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TFormVerslagenAV::TFormVerslagenAV(QWidget* AOwner) : TFormBaseParent(AOwner) {
    setWindowTitle(QStringLiteral("Verslagen Algemene Vergadering"));
    setObjectName(QStringLiteral("FormVerslagenAV"));
    SetCanSort(false);
    SetFixedGridOptions(FixedGridOptions() & ~goEditing);
    SetGridIDCol(0);
    ExecDialog = [](QDialog& ADialog) { return ADialog.exec(); };
    // Two rows are the heading plus one blank row, the least both grids keep. Years are only
    // listed here, so editing is off and the base form's own line buttons are hidden.
    StringGrid->SetColCount(3);
    StringGrid->SetFixedCols(1);
    StringGrid->SetFixedRows(1);
    StringGrid->SetRowCount(2);
    const char* const headings[] = {"ID", "OVR", "Boekjaar"};
    const int widths[] = {80, 130, 400};
    for (int c = 0; c < 3; ++c) {
        StringGrid->SetCells(c, 0, QString::fromLatin1(headings[c]));
        StringGrid->SetColWidths(c, widths[c]);
    }
    for (QToolButton* own : {spdbtn_AddLine, spdbtn_Delete, SpdBtn_Insert}) {
        own->hide();
    }
    pnlStringGrid->setFixedWidth(720);
    BuildDocumentPanel();
}

// The active year's ID is given as the same text that FillStringGrid puts in column 0, the column
// set as the ID column.
void TFormVerslagenAV::SetVME(const TVME* AVME, const QString& ADocLinksPath) {
    FVME = AVME;
    FPath = ADocLinksPath;
    if (FVME && FVME->ActiveBoekjaar()) {
        SetGridID(QString::number(FVME->ActiveBoekjaar()->BoekjaarID()));
    }
}

TFormVerslagenAV::~TFormVerslagenAV() {
    // The main window may delete the form without closing it; changes still reach the file.
    SaveDocLinks();
}

// Puts the document grid and its buttons in one panel, inserted just before GeneralPanelRight. The
// constructor calls this last; the event handlers rely on StringGrid2 being there.
void TFormVerslagenAV::BuildDocumentPanel() {
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlDocumenten"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(20, 0, 0, 0);
    StringGrid2 = new TStringGrid(panel);
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    StringGrid2->SetColCount(3);
    StringGrid2->SetFixedCols(0);
    StringGrid2->SetFixedRows(1);
    StringGrid2->SetRowCount(2);
    StringGrid2->SetOptions(goRowSelect);
    const char* const headings[] = {"Document", "Datum", "Link"};
    for (int c = 0; c < 3; ++c) {
        StringGrid2->SetCells(c, 0, QString::fromLatin1(headings[c]));
    }
    layout->addWidget(StringGrid2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 12, 0, 12);
    // Each call creates, connects and appends a button, so the order of the calls below is the
    // order from left to right.
    auto button = [&](const char* AText, void (TFormVerslagenAV::*AHandler)()) {
        auto* b = new QPushButton(QString::fromUtf8(AText), panel);
        connect(b, &QPushButton::clicked, this, AHandler);
        buttons->addWidget(b);
        return b;
    };
    btnAdd = button("Toevoegen...", &TFormVerslagenAV::btnAddClick);
    btnDelete = button("Verwijderen", &TFormVerslagenAV::btnDeleteClick);
    btnOpen = button("Openen", &TFormVerslagenAV::btnOpenClick);
    btnEdit = button("Aanpassen...", &TFormVerslagenAV::btnEditClick);
    btnRelocate = button("Locatie wijzigen...", &TFormVerslagenAV::btnRelocateClick);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    MiddleLayout->insertWidget(MiddleLayout->indexOf(GeneralPanelRight), panel, 1);
}

void TFormVerslagenAV::showEvent(QShowEvent* AEvent) {
    // After a failed load or with an empty path FLoaded stays false, so the next showing tries
    // again. Once loaded, showing the form again keeps unsaved changes in the list.
    if (!FLoaded) {
        LoadDocLinks();
        FillStringGrid();
    }
    TFormBaseParent::showEvent(AEvent);
    generalLabelTitle->setText(QStringLiteral("Algemene Vergadering"));
    FillStringGrid2(CurrentYearID());
    // Waits for the event loop so that the layout can settle the grid sizes first. With this as
    // context, the call is dropped if the form is deleted before then.
    QTimer::singleShot(0, this, [this] { FitColumns(); });
}

void TFormVerslagenAV::resizeEvent(QResizeEvent* AEvent) {
    TFormBaseParent::resizeEvent(AEvent);
    FitColumns();
}

void TFormVerslagenAV::FitColumns() {
    SetColWidthsFrom192DPI(StringGrid2, {400, 200, 400});
    LastColumnWidth(StringGrid2, 0, true);
    LastColumnWidth(StringGrid, 0, true);
}

bool TFormVerslagenAV::GridCellEditable(int /*ACol*/, int /*ARow*/) const {
    return false;
}

void TFormVerslagenAV::LoadDocLinks() {
    // Cleared before anything can fail: SaveDocLinks refuses to write while it is false.
    FLoaded = false;
    if (FPath.isEmpty()) {
        return;
    }
    try {
        ::LoadDocLinks(FPath, FDocList);
        FLoaded = true;
    } catch (const EMervaloError& e) {
        // A file that cannot be read is never written over.
        ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbOK));
    }
    FDocListChanged = false;
}

// The flag is cleared only after a write or a reload. After Cancel or an error it stays set, so a
// later call, at the latest from the destructor, tries again.
void TFormVerslagenAV::SaveDocLinks() {
    if (!FDocListChanged || !FLoaded) {
        return;
    }
    try {
        // The :: is needed: without it the name finds this member, which takes no arguments.
        switch (::SaveDocLinks(FPath, FDocList)) {
        case TChangedOnDiskAnswer::Replace:
            FDocListChanged = false;
            break;
        case TChangedOnDiskAnswer::Reload:
            // The list is the file's again: the grids show it.
            FDocListChanged = false;
            // A reload replaces the list's objects, so the pointers kept in the document grid must
            // be renewed.
            FillStringGrid2(CurrentYearID());
            break;
        case TChangedOnDiskAnswer::Cancel:
            break;
        }
    } catch (const EMervaloError& e) {
        ShowDlg(QString(), QString(), e.Message(), mtError, Btn(mbOK));
    }
}

void TFormVerslagenAV::FillStringGrid() {
    TStringGrid::TSuspendSelect suspend(StringGrid);
    const int count = FVME ? FVME->AantalBoekjaren() : 0;
    // Five years give six rows, heading included; no years still give two. Row 1 is blanked first,
    // so without years CurrentYearID() is empty.
    StringGrid->SetRowCount(std::max(2, count + 1));
    StringGrid->SetRowTexts(1, {QString(), QString(), QString()});
    for (int i = 0; i < count; ++i) {
        const TBoekjaar* year = FVME->Boekjaar(i);
        StringGrid->SetRowTexts(i + 1, {QString::number(year->BoekjaarID()), QString::number(year->OVRJaar()),
                                        year->BoekJaarAsString(1)});
    }
}

QString TFormVerslagenAV::CurrentYearID() const {
    return StringGrid->Cells(0, StringGrid->Row()).trimmed();
}

// Uses the row it is given and not the grid's current row, which CurrentYearID() reads.
void TFormVerslagenAV::LoadExtraData(int ARow) {
    FillStringGrid2(StringGrid->Cells(0, ARow).trimmed());
}

// Filters the list on year ID and stores each document's pointer in column 0, where CurrentDoc()
// finds it. It must run after each removal or reload, or the grid would keep pointers to deleted
// objects.
void TFormVerslagenAV::FillStringGrid2(const QString& AID) {
    TStringGrid::TSuspendSelect suspend(StringGrid2);
    QList<TDocInfo*> docs;
    for (int i = 0; i < FDocList.Count(); ++i) {
        // An empty ID, from the blank year row, matches nothing.
        if (!AID.isEmpty() && SameText(FDocList.Strings(i), AID)) {
            docs << FDocList.Objects(i);
        }
    }
    const int row = StringGrid2->Row();
    StringGrid2->SetRowCount(std::max(2, int(docs.size()) + 1));
    StringGrid2->SetRowTexts(1, {QString(), QString(), QString()});
    // With no documents left, this drops the old pointer in row 1, so CurrentDoc() returns null
    // for the blank row.
    StringGrid2->SetObjects(0, 1, nullptr);
    for (int i = 0; i < docs.size(); ++i) {
        StringGrid2->SetRowTexts(
            i + 1, {docs[i]->Document(), docs[i]->DocDateText(), DocLinkFileName(docs[i]->DocLink())});
        StringGrid2->SetObjects(0, i + 1, docs[i]);
    }
    // Keeps the user's place where possible: with the cursor on row 3 and two documents left,
    // there are three rows and the cursor goes to row 2.
    StringGrid2->SetRow(std::clamp(row, 1, StringGrid2->RowCount() - 1));
    StringGrid2->Invalidate();
}

TDocInfo* TFormVerslagenAV::CurrentDoc() const {
    const int row = StringGrid2->Row();
    return row >= 1 && row < StringGrid2->RowCount() ? StringGrid2->ObjectAs<TDocInfo>(0, row) : nullptr;
}

void TFormVerslagenAV::btnAddClick() {
    TFormAV dialog(this);
    if (!FDocList.IsEmpty()) {
        // Starts from the link of the last entry in the whole list, whatever its year.
        dialog.edLink->setText(FDocList.Objects(FDocList.Count() - 1)->DocLink());
    }
    if (ExecDialog(dialog) != QDialog::Accepted) {
        return;
    }
    const QString link = dialog.edLink->text().trimmed();
    const QString year = CurrentYearID();
    // Checked again after the dialog: without an existing file or a year to file it under, nothing
    // is added.
    if (ExistingDocFile(link).isEmpty() || year.isEmpty()) {
        return;
    }
    // The list takes ownership of the new document.
    FDocList.AddObject(year, std::make_unique<TDocInfo>(dialog.ComboBox1->currentText().trimmed(),
                                                        dialog.edDatum->text().trimmed(), link));
    FDocListChanged = true;
    FillStringGrid2(year);
}

void TFormVerslagenAV::btnEditClick() {
    TDocInfo* doc = CurrentDoc();
    if (!doc || CurrentYearID().isEmpty()) {
        return;
    }
    TFormAV dialog(this);
    dialog.SetCaption(QStringLiteral("Aanpassen Document AV"));
    dialog.edLink->setText(doc->DocLink());
    dialog.ComboBox1->setCurrentText(doc->Document());
    dialog.edDatum->setText(doc->DocDateText());
    if (ExecDialog(dialog) != QDialog::Accepted) {
        return;
    }
    const QString link = dialog.edLink->text().trimmed();
    if (ExistingDocFile(link).isEmpty()) {
        return;
    }
    // The object is changed in place, so its position in the list and its year stay the same.
    doc->SetDocLink(link);
    doc->SetDocument(dialog.ComboBox1->currentText().trimmed());
    doc->SetDocDate(StrToDatum(dialog.edDatum->text().trimmed()));
    FDocListChanged = true;
    FillStringGrid2(CurrentYearID());
}

void TFormVerslagenAV::btnDeleteClick() {
    TDocInfo* doc = CurrentDoc();
    if (!doc) {
        return;
    }
    QString question = QStringLiteral("Document ") + doc->Document();
    // The date is named only when the document has one; both cNoDocDate and 0 count as none.
    if (doc->DocDate() != cNoDocDate && doc->DocDate() != 0) {
        question += QStringLiteral(" van ") + DatumToStr(doc->DocDate());
    }
    question += QStringLiteral(" verwijderen?");
    if (ShowDlg(QString(), QString(), question, mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) != mrYes) {
        return;
    }
    // The index is looked up by object because a grid row is not a list position: with three
    // documents of another year in front, grid row 1 is list index 3. The pointer is dead after
    // this, hence the refill below.
    FDocList.Delete(FDocList.IndexOfObject(doc));
    FDocListChanged = true;
    FillStringGrid2(CurrentYearID());
}

void TFormVerslagenAV::btnOpenClick() {
    if (const TDocInfo* doc = CurrentDoc()) {
        OpenLinkedDocument(doc->DocLink());
    }
}

void TFormVerslagenAV::btnRelocateClick() {
    if (FDocList.IsEmpty()) {
        return;
    }
    TFormUpdateLocatie dialog(this);
    dialog.SetVMEName(FVME ? FVME->Naam() : QString());
    // The dialog works on the form's own list, so a relocation can touch documents of other years
    // than the one shown.
    dialog.SetDocList(&FDocList);
    if (ExecDialog(dialog) == QDialog::Accepted && dialog.ChangedCount() > 0) {
        FDocListChanged = true;
    }
    // Refills whatever the answer was, so the grid shows the list as the dialog left it.
    FillStringGrid2(CurrentYearID());
}
