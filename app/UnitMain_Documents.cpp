// The main window's document commands: short delegates to documents/.
#include "UnitMain.h"
#include "UnitMain_DocumentHooks.h"

#include "Form_GlobaleKostenRekening.h"
#include "Unit_Dlg.h"
#include "Unit_Errors.h"
#include "Unit_GlobaleKostenRekening.h"
#include "Unit_KostKlassen.h"
#include "Unit_MainServices.h"

#include <QApplication>

// Calculates the global costs, docks their form and generates the document from them. The form
// reaches the main window only through the actions set here, and its Generate action leads to
// GenerateGlobaleKostenRekening, which runs the generator with Word, the document sources and the
// window's hooks.
void TFormMain::GlobaleKostenrekening1Click() {
    // Computed only once the docked form, which may hold an edit not yet applied, is closed.
    const QString status = QStringLiteral("Aanmaken Globale Kosten......");
    if (!CloseCurrentForm(status)) {
        return;
    }
    KostKlassen().CalculateGlobalKost();
    DockForm<TFormGlobaleKostenrekening>(status, false, [this](TFormGlobaleKostenrekening& AForm) {
        TFormGlobaleKostenrekening::TActions Actions;
        Actions.YearFolder = [this] {
            // Sources are created anew for each request; without them the folder is an empty
            // string.
            auto Sources = Services().CreateDocumentSources();
            return Sources ? Sources->YearFolder() : QString();
        };
        Actions.Generate = [this] { GenerateGlobaleKostenRekening(); };
        Actions.OpenFile = [this](const QString& AFile) { Services().OpenWithDefaultApplication(AFile); };
        Actions.ShowStatus = [this](const QString& AText) { SetStatusText(0, AText); };
        AForm.SetActions(std::move(Actions));
    });
}

void TFormMain::GenerateGlobaleKostenRekening() {
    // Must live until the run ends, because the run refers to it.
    const std::unique_ptr<TDocumentSources> Sources = Services().CreateDocumentSources();
    if (!Sources) return;
    TMainDocumentHooks Hooks(*this);
    try {
        WordApplication Word;
        TDocumentRun Run{*this, *Sources, Hooks, Word};
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The leading :: selects the free function, since the member of the same name would hide
        // it. Qt stacks override cursors, so the callback takes the wait cursor off for the
        // question and puts it back. No and Cancel both count as false.
        const bool Done = ::GenerateGlobaleKostenRekening(Run, [](const QString& AQuestion) {
            QApplication::restoreOverrideCursor();
            const bool Yes = MessageDlg(AQuestion, mtConfirmation, Buttons(mbYes, mbNo, mbCancel)) == mrYes;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return Yes;
        });
        QApplication::restoreOverrideCursor();
        SetStatusText(0, QString());
        // A run that returns false ends without a message.
        if (Done)
            MessageDlg(QStringLiteral("Globaal Kostoverzicht succesvol gegenereerd."), mtInformation,
                       Buttons(mbOK));
    } catch (const EMervaloError& AError) {
        QApplication::restoreOverrideCursor();
        SetStatusText(0, QString());
        MessageDlg(AError.Message(), mtError, Buttons(mbOK));
    }
}
