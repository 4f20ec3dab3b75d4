#pragma once
// The order of grid rows by their texts.
#include <QStringList>

// The order of grid rows as text ignoring case, cell by cell from the first: a cell that
// is the start of another comes first, so "6" before "60" before "600000" before "61".
bool RowTextLess(const QStringList& A, const QStringList& B);
