#pragma once
// The demo database the program is shown and tested on, built from the templates.
#include <QString>

// Builds a demo database folder from the workbook templates in ATemplateDir: the
// association list with one invented association, the shared suppliers workbook, the
// association's folder with its fiscal-years workbook and one fiscal year (2025) with its
// three workbooks filled: lots, owners, cost classes, ledger accounts, invoices, payment
// lines, suppliers and both bank accounts, and the association's reminders. A folder that already holds an
// association list is left as it is. AReport says what was done; false (or an exception) when it could not be
// done.
bool BuildDemoData(const QString& ADBFolder, const QString& ATemplateDir, const QString& APassword,
                   QString& AReport);

// The statement file of the demo's bank for the demo's year: the current account's
// transactions after the stored first quarter, each from an owner's or supplier's own
// account. Its usual name, and the file written at APath (false when it cannot be).
QString DemoStatementFileName();
bool WriteDemoStatement(const QString& APath);
