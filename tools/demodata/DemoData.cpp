#include "DemoData.h"

#include "Unit_DataFolders.h"
#include "Unit_Errors.h"
#include "Unit_Excel.h"
#include "Unit_ExcelConnection.h"
#include "Unit_Leveranciers.h"
#include "Unit_LeveranciersDB.h"
#include "Unit_ProgramContext.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzichtDB.h"
#include "Unit_Reminders.h"
#include "Unit_VME.h"
#include "Unit_WorkBooks.h"
#include "GeneratedYear.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    const ListObject table =
        book.Worksheets(QStringLiteral("VME")).ListObjects().Item(QStringLiteral("tbl_VME"));
    const QList<Variant> values = {Variant(AVME.ID),        Variant(AVME.Naam),
                                   Variant(QString()),      Variant(AVME.Straat),
                                   Variant(AVME.Nr),        Variant(QString()),
                                   Variant(AVME.PostCode),  Variant(AVME.Woonplaats),
                                   Variant("BE"),           Variant("België"),
                                   Variant(AVME.KBO),       Variant(AVME.Bank),
                                   Variant(AVME.IBANZicht), Variant("Zichtrekening " + AVME.Naam),
                                   Variant(AVME.IBANSpaar), Variant("Spaarrekening " + AVME.Naam),
                                   Variant(true),           Variant(QString()),
                                   Variant(false),          Variant(QString()),
                                   Variant(false),          Variant(QString()),
                                   Variant(QString())};
    VariantArray row(1, int(values.size()));
    for (int c = 0; c < values.size(); ++c)
        row(1, c + 1) = values[c];
    AppendTableRow(table).Resize(1, row.ColumnCount()).SetValues(row);
    AWorkBooks.SaveWBToCloudFolder(book, APath);
}

void NameSupplier(TLeverancier& ASupplier, const QString& ARef, const QString& AName, const QString& AStreet,
                  const QString& APostCode, const QString& ATown, const QString& AAccount) {
    ASupplier.SetShortRef(ARef);
    ASupplier.SetNaam(AName);
    ASupplier.SetStraat(AStreet);
    ASupplier.SetPostCode(APostCode);
    ASupplier.SetWoonplaats(ATown);
    ASupplier.SetLandID(QStringLiteral("BE"));
    ASupplier.SetLand(QStringLiteral("België"));
    ASupplier.SetRekeningNummer(1, AAccount);
}

// Names for the generated suppliers, and the association itself ("-" + its ID).
// The demo's lots were sold this year by their former owner: as the program records a
// sale, he is an ex-owner of the year ("{" ID "}") who bears the lots' costs up to the
// sale, so that every settlement of the year can be made.
void SellerIsAnExOwner(TProgramContext& AContext) {
    TEigenaars& owners = AContext.Eigenaars();
    const QString exID = QStringLiteral("{E000}");
    const int obsolete = owners.ObsoleteEigenaars().FindIndex(exID);
    if (obsolete < 0) return;
    std::unique_ptr<TEigenaar> seller = owners.ObsoleteEigenaars().Extract(obsolete);
    seller->SetIsObsolete(false);
    owners.AddEigenaar(std::move(seller));
    for (int k = 0; k < AContext.Kavels().Count(); ++k) {
        for (const auto& sale : AContext.Kavels().KavelIndex(k)->VerkoopList()) {
            if (sale->ExID() != exID) continue;
            sale->SetVerkoperID(exID);
            sale->SetExID(QStringLiteral("E000"));
        }
    }
}

void NameSuppliers(TLeveranciers& AList, const TDemoVME& AVME) {
    struct TNamed {
        const char *Ref, *Name, *Street, *PostCode, *Town, *Account;
    };
    const TNamed named[] = {
        {"POETS", "Poetsdienst Blinkend", "Stationsstraat 4", "9000", "Gent", "BE62510007547061"},
        {"LIFT", "Liftonderhoud Op en Neer", "Industrieweg 21", "9050", "Gentbrugge", "BE43068999999501"},
        {"TUIN", "Tuinwerken Groen", "Veldstraat 88", "9820", "Merelbeke", "BE31001234567855"},
        {"VERWARMING", "Verwarming Warmte", "Brugsesteenweg 5", "9030", "Mariakerke", "BE68539007547034"},
    };
    for (int i = 0; i < AList.Count() && i < int(std::size(named)); ++i) {
        const TNamed& n = named[i];
        NameSupplier(*AList.Leverancier(i), QString::fromUtf8(n.Ref), QString::fromUtf8(n.Name),
                     QString::fromUtf8(n.Street), QString::fromUtf8(n.PostCode), QString::fromUtf8(n.Town),
                     QString::fromUtf8(n.Account));
    }
    auto self =
        std::make_unique<TLeverancier>("-" + QString::number(AVME.ID), QStringLiteral("VME ZONNEWEG"));
    NameSupplier(*self, self->ShortRef(), AVME.Naam, AVME.Straat + u' ' + AVME.Nr, AVME.PostCode,
                 AVME.Woonplaats, AVME.IBANZicht);
    AList.AddLeverancier(std::move(self));
    AList.SortOnReference();
}

void AddTransaction(TRekeningList& AList, const QString& ARef, TDate ADate, int64_t ACents,
                    const QString& AAccount, const QString& AName, const QString& AMessage) {
    auto v = std::make_unique<TVerrichting>(AList.Count() + 1);
    v->SetReferentie(ARef);
    v->SetValutaDatum(ADate);
    v->SetBoekDatum(ADate);
    v->SetBedrag(Currency::FromCents(ACents));
    v->SetMunt(QStringLiteral("EUR"));
    v->SetRekeningNr(AAccount);
    v->SetNaam(AName);
    v->SetMededeling(AMessage);
    AList.AddVerrichting(std::move(v));
}

// A few months of the current account and a savings account with its opening balance.
void AddTransactions(TRekeningList& AZicht, TRekeningList& ASpaar, const TVME& AVME) {
    AZicht.SetRekeningNummer(AVME.IBANZicht());
    AZicht.SetRekeningNaam(AVME.NaamZichtRekening());
    AZicht.SetDefaultFileExt(QStringLiteral("CSV"));
    AZicht.OverdrachtVorigBoekjaar().SetBedrag(Currency::FromCents(1250000));
    AZicht.OverdrachtVorigBoekjaar().SetValutaDatum(EncodeDate(2025, 1, 1));
    AZicht.OverdrachtVorigBoekjaar().SetBoekDatum(EncodeDate(2025, 1, 1));
    AddTransaction(AZicht, QStringLiteral("2025-0001"), EncodeDate(2025, 1, 6), 150000,
                   QStringLiteral("BE71096123456769"), QStringLiteral("Peeters An"),
                   QStringLiteral("Voorschot eerste trimester"));
    AddTransaction(AZicht, QStringLiteral("2025-0002"), EncodeDate(2025, 1, 8), 150000,
                   QStringLiteral("BE32123456789002"), QStringLiteral("Janssens Bart"),
                   QStringLiteral("Voorschot eerste trimester"));
    AddTransaction(AZicht, QStringLiteral("2025-0003"), EncodeDate(2025, 2, 3), -48400,
                   QStringLiteral("BE62510007547061"), QStringLiteral("Poetsdienst Blinkend"),
                   QStringLiteral("Factuur 2025/014"));
    AddTransaction(AZicht, QStringLiteral("2025-0004"), EncodeDate(2025, 3, 14), -121000,
                   QStringLiteral("BE43068999999501"), QStringLiteral("Liftonderhoud Op en Neer"),
                   QStringLiteral("Onderhoudscontract 2025"));
    AZicht.LoadLaatstBijgewerkt(EncodeDate(2025, 3, 14));
    ASpaar.SetRekeningNummer(AVME.IBANSpaar());
    ASpaar.SetRekeningNaam(AVME.NaamSpaarRekening());
    ASpaar.OverdrachtVorigBoekjaar().SetBedrag(Currency::FromCents(3000000));
    ASpaar.OverdrachtVorigBoekjaar().SetValutaDatum(EncodeDate(2025, 1, 1));
    ASpaar.OverdrachtVorigBoekjaar().SetBoekDatum(EncodeDate(2025, 1, 1));
}

// The association's reminders around the day the demo is made: one overdue, one whose
// notice is due, one for later and one done.
void WriteReminders(const QString& APath) {
    TReminders list;
    list.LoadDataFromFile(APath);
    const TDate today = Today();
    const struct {
        const char* Naam;
        int Days;
        THerhaling Herhaling;
        int Value;
        TAlertUnit Unit;
        int Duration;
        const char* Notitie;
    } rows[] = {
        {"Keuring lift", -10, tJaar, 1, taWeek, 2, "Liftonderhoud Op en Neer contacteren"},
        {"Algemene vergadering voorbereiden", 5, tJaar, 1, taWeek, 1, "Agenda en volmachten versturen"},
        {"Brandverzekering vernieuwen", 120, tJaar, 1, taMaand, 1, "Polis nakijken"},
        {"Dakgoten reinigen", -40, tGeen, 0, taGeen, 0, ""},
    };
    for (const auto& row : rows) {
        auto r = std::make_unique<TReminder>(list.FNewID, today - 60);
        r->SetNaam(QString::fromUtf8(row.Naam));
        r->SetDeadline(today + row.Days);
        r->SetHerhaling(row.Herhaling);
        r->SetHerhalingValue(row.Value);
        r->SetAlertUnit(row.Unit);
        r->SetAlertDuration(row.Duration);
        r->SetNotitie(QString::fromUtf8(row.Notitie));
        list.AddReminder(std::move(r));
    }
    TReminder* done = list.Reminder(list.Count() - 1);
    done->SetVoltooid(true);
    done->SetDatumVoltooid(today - 38);
    done->SetAantekening(QStringLiteral("Uitgevoerd door Tuinwerken Groen"));
    list.SortOnState();
    list.SaveDataToFile();
}

} // namespace

bool BuildDemoData(const QString& ADBFolder, const QString& ATemplateDir, const QString& APassword,
                   QString& AReport) {
    const TDataFolders folders(ADBFolder, ATemplateDir);
    if (QFileInfo::exists(folders.GetFullDBPath(dbVMEs))) {
        AReport = QStringLiteral("Demo data folder exists: ") + folders.DBFolder();
        return true;
    }
    // The start-up check makes one folder level; the demo may start from nothing.
    QDir().mkpath(folders.DBFolder());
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
    vme->SetBank(demo.Bank);
    vme->SetIBANZicht(demo.IBANZicht);
    vme->SetNaamZichtRekening("Zichtrekening " + demo.Naam);
    vme->SetIBANSpaar(demo.IBANSpaar);
    vme->SetNaamSpaarRekening("Spaarrekening " + demo.Naam);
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

    // The year's registers: lots, owners with their shares in the cost classes, ledger
    // accounts, invoices and payment lines, written by the program's own table writers.
    if (!workbooks.OpenBoekjaarWorkBooks(0))
        throw EMervaloError(QStringLiteral("The year's workbooks do not open."));
    TYearSize size;
    size.Lots = 8;
    size.Owners = 6;
    size.Suppliers = 4;
    size.Invoices = 12;
    size.PaymentLines = 30;
    GenerateYear(context, workbooks.FWB_MainData[0].WB, size);
    SellerIsAnExOwner(context);
    NameSuppliers(context.Leveranciers(), demo);
    TWorkBookSlotsHooks marks(workbooks);
    WriteYear(context, workbooks.FWB_MainData[0].WB, workbooks.FWB_BetalingsOverzicht[0].WB, marks);
    if (!workbooks.OpenLeveranciersWorkBook() ||
        !SaveLeveranciersToDB(workbooks, workbooks.FWB_Leveranciers.WB, false, marks))
        throw EMervaloError(QStringLiteral("The suppliers could not be written."));
    AddTransactions(context.ZichtRekening(), context.SpaarRekening(), *vme);
    for (TTypeRekening account : {tZichtRekening, tSpaarRekening})
        if (!SaveRekeningToDB(workbooks, *added, account, false, marks))
            throw EMervaloError(QStringLiteral("The bank accounts could not be written."));
    TWorkBookSlotsSaving saving(workbooks);
    while (saving.ModifiedCount() > 0) {
        const Workbook next = saving.FirstModified();
        saving.SaveWBToCloudFolder(next, next.FullName());
    }
    excel->Workbooks().CloseAll();
    WriteReminders(assocDir + QStringLiteral("/Reminders.txt"));
    AReport = QStringLiteral("Demo data folder made: ") + folders.DBFolder();
    return true;
}
