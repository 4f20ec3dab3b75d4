/*
 * Helpers the register forms share; numbering starts below the fixed rows, so with two of them row
 * 2 reads 1.
 */
#include "Unit_RegisterForms.h"

#include "Form_BaseParent.h"

void NumberGridRows(TFormBaseParent* AForm) {
    TStringGrid* grid = AForm->StringGrid;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
        grid->SetCells(0, r, QString::number(r - grid->FixedRows() + 1));
    }
}

TCharset RefusedIDCharacters() {
    TCharset refused;
    for (char c : QByteArrayLiteral(" @#&<>[]^{}")) {
        // The cast keeps the index from being negative.
        refused.set(static_cast<unsigned char>(c));
    }
    return refused;
}
