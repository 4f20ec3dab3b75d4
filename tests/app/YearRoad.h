#pragma once
// A year's road to its closing through the main window: its dialogs answered, the demo's import.
#include "Form_AfsluitingBoekjaar.h"
#include "Form_ImportRekening2.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "Unit_Afrekening.h"
#include "Unit_BankUI.h"
#include "Unit_StringGrid.h"
#include "Unit_UpdateBetalingsoverzicht.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <optional>

// Answers the dialogs on a year's road to its closing as a user who lets them run: the
// balance update skips every doubtful case and ends with OK, the new period of the
// provisional closing is confirmed. False for any other dialog, which is left alone.
inline bool AnswerYearRoadDialog(QDialog& ADialog) {
    if (auto* update = qobject_cast<TFormUpdateBetalingsoverzicht*>(&ADialog)) {
        TAssignmentRun& run = update->Run();
        for (;;) {
            QDeadlineTimer deadline(20000);
            while (!run.QuestionPending() && !run.Finished() && !deadline.hasExpired()) {
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            if (!run.QuestionPending()) break;
            update->btnSkip->click();
        }
        update->btnOk->click();
        return true;
    }
    if (auto* period = qobject_cast<TFormAfsluitingBoekjaar*>(&ADialog)) {
        period->btnOK->click();
        return true;
    }
    return false;
}

// A dialog runner for the year's road: its dialogs answered as above, any other a failure,
// cancelled.
inline int RunYearRoadDialog(QDialog& ADialog) {
    ADialog.show();
    if (!AnswerYearRoadDialog(ADialog)) {
        ADD_FAILURE() << "an unexpected dialog: " << ADialog.windowTitle().toStdString();
        ADialog.reject();
    }
    return ADialog.result();
}

// The row of owner AID in the settlements screen's grid; -1 when he has none.
inline int RowOfOwner(const TStringGrid& AGrid, const QString& AID) {
    for (int row = 1; row < AGrid.RowCount(); ++row) {
        if (AGrid.Cells(acID, row) == AID) return row;
    }
    return -1;
}

// The demo's own road into its year, as a new user takes it: the statement file beside the
// data folder imported ("Update ZichtRekening"), then "Update Balansen" assigning every
// transaction. Answers whether every transaction was assigned.
template <class TMainForm> bool ImportAndAssignDemoYear(TMainForm& AForm, const QString& AStatement) {
    AForm.BankUI.ChooseFiles = [AStatement](const TStatementFileChoice&) -> std::optional<QStringList> {
        return QStringList{AStatement};
    };
    const auto previous = AForm.RunDialog;
    AForm.RunDialog = [](QDialog& ADialog) {
        ADialog.show();
        if (auto* import = qobject_cast<TFormImportRekening2*>(&ADialog)) {
            import->ImportFiles();
            import->btnOk->click();
        } else if (!AnswerYearRoadDialog(ADialog)) {
            ADialog.reject();
        }
        return ADialog.result();
    };
    AForm.MenuAction(QStringLiteral("mnu_UpdateZichtRekeningClick"))->trigger();
    AForm.MenuAction(QStringLiteral("mnu_UpdatebetalingsoverzichtClick"))->trigger();
    AForm.RunDialog = previous;
    return AForm.AlleVerrichtingenToegewezen();
}
