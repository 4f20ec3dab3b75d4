// The main window's menu, the docking of child forms and the commands of the shell.
#include "UnitMain.h"

#include "Form_About.h"
#include "Form_BaseParent.h"
#include "Form_ShowConfig.h"
#include "Form_Test.h"
#include "Unit_Application.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {
// Builds the main menu from a table of rows, runs its commands and docks one child form at a time
// below the top panel. A triggered command passes through RunCommand, which turns an exception
// into an error box and lets the docked form show the books again when they changed. FCurrentForm
// ties this together: ShowChildForm sets it, ChildFormDestroy clears it, and the state of the menu
// items depends on it. CloseCurrentForm has to succeed before the next form is docked, because
// ShowChildForm throws when an earlier one is still remembered.
void ShowCommandError(const std::exception& AError) {
    // Its box was shown where it stopped.
    if (dynamic_cast<const EReportedError*>(&AError)) {
        return;
    }
    ShowDlg(QStringLiteral("Mervalo"), QString(), ErrorBoxText(AError), mtError, Buttons(mbOK));
}
} // namespace

// ---------------------------------------------------------------------------------
// The menu

void TFormMain::BuildMainMenu() {
    const std::vector<TMenuRow>& rows = MainMenuRows();
    // One slot per row, so that an index means the same row here and in MenuItemState. A separator
    // leaves its slot null, which is why the loops over FMenuActions test the pointer.
    FMenuActions.assign(rows.size(), nullptr);
    // The open menu of each level; level 0 is the menu bar itself.
    std::array<QMenu*, 3> menus{};
    for (size_t i = 0; i < rows.size(); ++i) {
        const TMenuRow& row = rows[i];
        // A row belongs to the menu last opened one level higher: a row of level 2 goes into
        // menus[1]. The table must therefore list a menu before its rows, and a separator needs a
        // level of at least 1.
        QMenu* parent = row.Level > 0 ? menus[row.Level - 1] : nullptr;
        if (MenuRowIsSeparator(row)) {
            parent->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf8(row.Caption);
        QAction* action = nullptr;
        if (MenuRowIsMenu(static_cast<int>(i))) {
            QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
            menu->setObjectName(QString::fromLatin1(row.Name) + QStringLiteral("Menu"));
            menus[row.Level] = menu;
            action = menu->menuAction();
            if (row.Level == 0 && RefreshesOnOpen(row)) {
                connect(menu, &QMenu::aboutToShow, this, &TFormMain::MainMenuClick);
            }
        } else {
            action = parent ? parent->addAction(caption) : menuBar()->addAction(caption);
            if (row.Handler) {
                // The member pointer is copied into the slot, which runs long after this loop has
                // ended.
                const TMenuHandler handler = row.Handler;
                connect(action, &QAction::triggered, this,
                        [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
            }
        }
        action->setObjectName(QString::fromLatin1(row.Name));
        action->setProperty("tag", row.Tag);
        if (row.ShortCut[0] != '\0') {
            action->setShortcut(QKeySequence(QString::fromLatin1(row.ShortCut), QKeySequence::PortableText));
        }
        FMenuActions[i] = action;
    }
    // The summary's button is the menu's "Update Balansen...", enabled with it.
    QAction* updateBalansen = MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"));
    // The lookup goes by the object name given in the loop, so it has to come after the loop, and
    // the table must contain this row.
    connect(btnUpdateBalansen, &QPushButton::clicked, updateBalansen, &QAction::trigger);
    connect(updateBalansen, &QAction::enabledChanged, btnUpdateBalansen, &QPushButton::setEnabled);
    EnableDisableMenuItems();
    // enabledChanged is emitted on a change only. If the call above left the action's state as it
    // was, the button would otherwise keep its own initial state.
    btnUpdateBalansen->setEnabled(updateBalansen->isEnabled());
}

void TFormMain::RunCommand(const std::function<void()>& ACommand) {
    // Used for comparison only and not dereferenced afterwards, since the command may have closed
    // and deleted this form.
    const QWidget* docked = FCurrentForm;
    // The count before the command; a different count afterwards means that the books changed.
    const unsigned changes = BooksChanges();
    try {
        ACommand();
    } catch (const std::exception& error) {
        ShowCommandError(error);
    }
    // The screen the command was given from shows the books as the command left them.
    if (FCurrentForm && FCurrentForm == docked && BooksChanges() != changes) {
        // With false, a grid that is being edited is left alone, even if nothing was typed yet.
        ShowBooksInDockedForm(false);
    }
}

void TFormMain::ShowBooksInDockedForm(bool AEvenWhileEditing) {
    auto* form = qobject_cast<TFormBaseParent*>(FCurrentForm);
    // What the user typed and did not apply yet is his, not to be overwritten.
    if (!form || form->DataChanged()) {
        return;
    }
    // Changed data has already ended the method, so this is edit mode without pending input. Such
    // a form is refreshed only when the caller insists, and then leaves edit mode after the
    // refresh.
    const bool editing = form->StringGridInEditMode();
    if (editing && !AEvenWhileEditing) {
        return;
    }
    form->ShowBooksAgain();
    if (editing) {
        form->SetStringGridInEditMode(false);
    }
}

TMenuContext TFormMain::MenuContext() const {
    TMenuContext context;
    const TVME* vme = ActiveVME();
    const TBoekjaar* boekjaar = ActiveBoekjaar();
    // An association without an active year counts as not open, and the year's fields below keep
    // their defaults.
    context.VMEOpen = vme && boekjaar;
    if (context.VMEOpen) {
        context.Provisional = boekjaar->VoorlopigeAfsluiting();
        context.Definitive = boekjaar->DefinitieveAfsluiting();
        context.ActiveIsLast = vme->ActiveBoekjaarIsLastBoekJaar();
        context.YearCount = vme->AantalBoekjaren();
    }
    context.FormDocked = FCurrentForm != nullptr;
    context.GridFocused = FocusedGridOfCurrentForm() != nullptr;
    return context;
}

void TFormMain::EnableDisableMenuItems() {
    const TMenuContext context = MenuContext();
    for (size_t i = 0; i < FMenuActions.size(); ++i) {
        if (QAction* action = FMenuActions[i]) {
            const TMenuItemState state = MenuItemState(static_cast<int>(i), context);
            action->setEnabled(state.Enabled);
            action->setVisible(state.Visible);
        }
    }
    cbBoekjaar->setEnabled(YearComboEnabled(context));
}

void TFormMain::MainMenuClick() {
    // With nothing open, the states stay as they were last computed.
    if (ActiveVME()) {
        EnableDisableMenuItems();
    }
}

QAction* TFormMain::MenuAction(const QString& AName) const {
    for (QAction* action : FMenuActions) {
        if (action && action->objectName() == AName) {
            return action;
        }
    }
    return nullptr;
}

TStringGrid* TFormMain::FocusedGridOfCurrentForm() const {
    if (!FCurrentForm) {
        return nullptr;
    }
    // The window's focus child, which an open menu leaves in place.
    const QWidget* focus = FCurrentForm->window()->focusWidget();
    if (!focus) {
        return nullptr;
    }
    for (TStringGrid* grid : FCurrentForm->findChildren<TStringGrid*>()) {
        // The focus may sit on a widget inside the grid, which counts as the grid itself.
        if (focus == grid || grid->isAncestorOf(focus)) {
            return grid;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------
// Docking

void TFormMain::PlaceDockHost() {
    // QRect::bottom() is the last row inside the rectangle: a panel at 0 with height 40 has bottom
    // 39, so the host starts at 40. The max below keeps the height from going negative when the
    // client area is lower than the panel.
    const int top = FTopPanel->geometry().bottom() + 1;
    FDockHost->setGeometry(0, top, FClient->width(), std::max(0, FClient->height() - top));
}

void TFormMain::ShowChildForm(QWidget* AForm) {
    // Connected before the form is shown, so that its destruction reaches ChildFormDestroy however
    // it comes about.
    connect(AForm, &QObject::destroyed, this, &TFormMain::ChildFormDestroy);
    if (auto* base = qobject_cast<TFormBaseParent*>(AForm)) {
        base->ShowDocked(FDockHost);
    } else {
        AForm->setWindowFlags(Qt::Widget);
        AForm->setParent(FDockHost);
        FDockHost->layout()->addWidget(AForm);
        AForm->setAttribute(Qt::WA_DeleteOnClose);
        AForm->show();
    }
    SetStatusText(0, QString());
    PlaceDockHost();
    FDockHost->show();
    FDockHost->raise();
    btnUpdateBalansen->hide();
    lblVME->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Read before FCurrentForm is overwritten. The new form is remembered and the menu updated
    // even if the exception follows, so both agree with what is on the screen.
    const bool notReleased = FCurrentForm != nullptr;
    FCurrentForm = AForm;
    EnableDisableMenuItems();
    if (notReleased) {
        throw EMervaloError(QStringLiteral("Current form was not properly released from memory"));
    }
}

bool TFormMain::CloseCurrentForm(const QString& AStatusText) {
    SetStatusText(0, AStatusText);
    lblVME->hide();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (FCurrentForm) {
        QWidget* form = FCurrentForm.data();
        // The form may refuse to close. It then stays docked, the label hidden above returns, and
        // false tells the caller not to go on.
        if (!form->close()) {
            lblVME->show();
            return false;
        }
        // Released at once rather than from the event loop: the registers it shows may
        // be replaced right after.
        delete form;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

void TFormMain::ChildFormDestroy(QObject* AForm) {
    // Another form docked after this one was not released stays remembered.
    if (FCurrentForm && FCurrentForm.data() != AForm) {
        return;
    }
    FCurrentForm = nullptr;
    FDockHost->hide();
    // Skipped while the application is closing; hiding the host and updating the menu happen in
    // both cases.
    if (!FApplicationClosing) {
        DockedFormClosed();
    }
    EnableDisableMenuItems();
}

bool TFormMain::FormEditableRule() const {
    // A provisional closing is enough to lock a form under this rule; without an active year forms
    // are editable.
    const TBoekjaar* boekjaar = ActiveBoekjaar();
    return !boekjaar || !boekjaar->VoorlopigeAfsluiting();
}

// ---------------------------------------------------------------------------------
// The shell's own commands

void TFormMain::SaveAll1Click() {
    FServices->SaveAll(false, QString(), true);
}

void TFormMain::mnu_SaveClick() {
    FServices->SaveAll(true, QString(), true);
}

void TFormMain::VMEClick() {
    // Comes first, so that what the docked suppliers form holds for the association's own supplier
    // is stored before the list opens.
    StoreDockedOwnSupplier();
    OpenFormVMEList();
}

void TFormMain::mnu_CloseFormClick() {
    CloseCurrentForm(QStringLiteral("Closing Form..."));
}

void TFormMain::Exit1Click() {
    close();
}

void TFormMain::est2Click() {
    DockForm<TFormTest>(QStringLiteral("Test..."));
}

void TFormMain::MnuExport2ExcelClick() {
    const TStringGrid* grid = FocusedGridOfCurrentForm();
    if (!grid) {
        return;
    }
    std::vector<QStringList> cells;
    cells.reserve(static_cast<size_t>(grid->RowCount()));
    // Copying starts at row 0 and column 0, so heading cells held there are exported too.
    for (int row = 0; row < grid->RowCount(); ++row) {
        QStringList line;
        for (int col = 0; col < grid->ColCount(); ++col) {
            line << grid->Cells(col, row);
        }
        cells.push_back(line);
    }
    const QString fileName = FServices->ExportGridToExcel(cells);
    // An empty name or a file that is not on disk is passed over silently.
    if (!fileName.isEmpty() && QFileInfo::exists(fileName)) {
        FServices->OpenWithDefaultApplication(fileName);
    }
}

void TFormMain::AboutMervalo1Click() {
    TFormAbout about(this, FServices->DLLVersion(), FServices->ExcelVersion());
    RunDialog(about);
}

void TFormMain::DirLocations1Click() {
    // Each use opens another window, which goes when closed.
    auto* overview = new TFormShowConfig(this);
    overview->setAttribute(Qt::WA_DeleteOnClose);
    overview->SetConfig(FConfig.get());
    overview->show();
}
