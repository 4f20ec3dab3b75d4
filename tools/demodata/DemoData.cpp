#include "DemoData.h"

#include "Unit_DataFolders.h"
#include "Unit_Errors.h"
#include "Unit_Excel.h"
#include "Unit_ExcelConnection.h"
#include "Unit_ProgramContext.h"
#include "Unit_VME.h"
#include "Unit_WorkBooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if MERVALO_EXCEL_HAS_TABLES

namespace {

// The invented association. Its account numbers are the well-known example numbers of
// the IBAN documentation, valid in form and owned by nobody.
struct TDemoVME {
    int ID = 1;
    QString Naam = QStringLiteral("VME Residentie Zonneweg");
    QString Straat = QStringLiteral("Zonneweg");
    QString Nr = QStringLiteral("12");
    QString PostCode = QStringLiteral("9000");
    QString Woonplaats = QStringLiteral("Gent");
    QString KBO = QStringLiteral("0999.999.999");
    QString Bank = QStringLiteral("Demobank");
    QString IBANZicht = QStringLiteral("BE68539007547034");
    QString IBANSpaar = QStringLiteral("BE71096123456769");
};

// The association's row of tbl_VME in the association list, in the template's column order.
void WriteAssociationRow(TWorkBookSlots& AWorkBooks, const QString& APath, const TDemoVME& AVME) {
    Workbook book = AWorkBooks.Excel().Workbooks().Open(APath, AWorkBooks.Password());
    const ListObject table = book.Worksheets(QStringLiteral("VME")).ListObjects().Item(QStringLiteral("tbl_VME"));
    const QList<Variant> values = {
        Variant(AVME.ID), Variant(AVME.Naam), Variant(QString()), Variant(AVME.Straat), Variant(AVME.Nr),
        Variant(QString()), Variant(AVME.PostCode), Variant(AVME.Woonplaats), Variant("BE"), Variant("België"),
        Variant(AVME.KBO), Variant(AVME.Bank), Variant(AVME.IBANZicht), Variant("Zichtrekening " + AVME.Naam),
        Variant(AVME.IBANSpaar), Variant("Spaarrekening " + AVME.Naam), Variant(true), Variant(QString()),
        Variant(false), Variant(QString()), Variant(false), Variant(QString()), Variant(QString())};
    VariantArray row(1, int(values.size()));
    for (int c = 0; c < values.size(); ++c)
        row(1, c + 1) = values[c];
    AppendTableRow(table).Resize(1, row.ColumnCount()).SetValues(row);
    AWorkBooks.SaveWBToCloudFolder(book, APath);
}

} // namespace

bool BuildDemoData(const QString& ADBFolder, const QString& ATemplateDir, const QString& APassword,
                   QString& AReport) {
    const TDataFolders folders(ADBFolder, ATemplateDir);
    if (QFileInfo::exists(folders.GetFullDBPath(dbVMEs))) {
        AReport = QStringLiteral("Demo data folder exists: ") + folders.DBFolder();
        return true;
    }
    if (!folders.CheckDataBase()) {
        AReport = QStringLiteral("The database folder could not be made from the templates.");
        return false;
    }
    const TDemoVME demo;
    auto excel = CreateExcelApplication();
    TProgramContext context;
    TWorkBookSlots workbooks(*excel, folders, APassword, context);
    context.SetWorkbookWrites(&workbooks);
    WriteAssociationRow(workbooks, folders.GetFullDBPath(dbVMEs), demo);

    TVME* vme = context.VMEList().Add(std::make_unique<TVME>(demo.ID));
    vme->SetNaam(demo.Naam);
    const QString assocDir = folders.VMEFolder(demo.Naam);
    if (!QDir().mkpath(assocDir)) throw EMervaloError(QStringLiteral("Folder cannot be made: ") + assocDir);
    const QString boekjaren = folders.GetFullDBPath(dbBoekjaren, vme);
    if (!QFile::copy(folders.TemplateFile(QStringLiteral("DB_Boekjaren_TEMPLATE.xlsx")), boekjaren))
        throw EMervaloError(QStringLiteral("Template cannot be copied to ") + boekjaren);

    auto year = std::make_unique<TBoekjaar>();
    year->SetBoekjaarID(1);
    year->SetPeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    TBoekjaar* added = vme->AddBoekjaar(std::move(year));
    vme->SetActiveBoekjaar(added);
    context.SetActiveVME(vme);
    if (!folders.CreateNewBoekjaarFolder(demo.Naam, added->OVRDate(), added->AFSDate())) {
        AReport = QStringLiteral("The fiscal-year folder could not be made.");
        return false;
    }
    workbooks.DBBoekjaarAdd(*vme, *added);
    excel->Workbooks().CloseAll();
    AReport = QStringLiteral("Demo data folder made: ") + folders.DBFolder();
    return true;
}

#else

bool BuildDemoData(const QString&, const QString&, const QString&, QString& AReport) {
    AReport = QStringLiteral("The spreadsheet engine does not write tables yet.");
    return false;
}

#endif
