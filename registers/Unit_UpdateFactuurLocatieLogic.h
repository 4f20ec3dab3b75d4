#pragma once
// What the dialog "Folder Facturen" offers at first, without widgets.
#include <QString>

class TFacturen;

// The folder the dialog offers before the user picks one: that of the first invoice with
// a link (a link written on Windows read with "/"), when that folder is there on this
// machine; empty otherwise.
QString OfferedInvoiceFolder(const TFacturen& AFacturen);
