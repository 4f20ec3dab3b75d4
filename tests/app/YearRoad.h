#pragma once
#include "Form_AfsluitingBoekjaar.h"
#include "Form_UpdateBetalingsoverzicht.h"
#include "Unit_Afrekening.h"
#include "Unit_StringGrid.h"
#include "Unit_UpdateBetalingsoverzicht.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <gtest/gtest.h>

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
