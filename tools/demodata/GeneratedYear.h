#pragma once
// A generated fiscal year of an invented association, of any size, with every register
// the year's workbooks hold; the year written with every table writer (the store's
// LoadYear reads it back); and a field-by-field dump of the registers to compare.
#include "Unit_BetalingsOverzichtDB.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_MainDataDB.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_MainDataFacturenDB.h"
#include "Unit_MainDataMARDB.h"
#include "Unit_MainDataVerkoopDetailsDB.h"
#include "Unit_ModelContext.h"
#include "Unit_VME.h"
#include "Unit_VerkoopDetails.h"
#include "Unit_YearLoad.h"

#include <QStringList>
#include <algorithm>

struct TYearSize {
    int Lots = 20;
    int Owners = 15;
    int Suppliers = 8;
    int Invoices = 40;
    int PaymentLines = 120;
};

// One association with its fiscal year 2025, both active.
TBoekjaar* AddActiveAssociation(TModelContext& AContext, const QString& ANaam);

QString GenID(const char* APrefix, int AIndex, int AWidth = 3);

// A Belgian account number with its check digits right: bank code and account (ten
// digits) with their own, then the IBAN's.
QString BelgianIBAN(qint64 ATenDigits);
// The name and account of generated owner AIndex (from 1), and a generated supplier's
// account.
QString GeneratedOwnerName(int AIndex);
QString GeneratedOwnerAccount(int AIndex);
QString GeneratedSupplierAccount(int AIndex);

void AddGeneratedSuppliers(TModelContext& AContext, const TYearSize& ASize);

// Fills every register of the context's active year in whole cents, as a bank and the
// invoices give them. AJournals is the template's main-data workbook, whose journals the
// year uses. Owners 1 to 3 bought this year, in three sales, the lots after the owners'
// own from a former owner "{X1}" (his own ID that of owner Owners + 2).
void GenerateYear(TModelContext& AContext, const Workbook& AJournals, const TYearSize& ASize);

// Every table writer on the year's two workbooks, as a full save runs them.
void WriteYear(TModelContext& AContext, const Workbook& AMainData, const Workbook& APayments,
               TTableDBHooks& AHooks);

QString DumpLine(const TBetalingsInfo& L);

// Every register of the year, one line per record, every stored field.
QStringList DumpYear(const TModelContext& AContext);
