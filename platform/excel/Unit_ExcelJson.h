#pragma once
// A workbook as one JSON object, the form the mvxl tool prints and builds from.
#include "Unit_Excel.h"

#include <QByteArray>
#include <QJsonObject>

// The workbook as one JSON object, the form the mvxl tool prints and builds from:
// {"sheets": [{"name", "visible", "cells": [{"ref", "t", "v", "f"}], "merges",
//  "widths", "fills", "fonts", "links", "tables"}]}. Cells row by row, non-empty
// only; t is s, n, b, d (v the day serial) or e; f the stored formula without "=".
QJsonObject WorkbookToJson(const Workbook& AWorkbook);

// A new workbook in AExcel built from that form; formulas given in "f" are written
// as formulas. Raises EExcelError for a form it cannot build.
Workbook WorkbookFromJson(ExcelApplication& AExcel, const QJsonObject& AJson);

// Sets the open password the next save encrypts with ("" for none).
void SetWorkbookPassword(const Workbook& AWorkbook, const QString& APassword);
