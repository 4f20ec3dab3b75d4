#include "DemoData.h"

#include "GeneratedYear.h"
#include "Unit_Config.h"
#include "Unit_DataFolders.h"
#include "Unit_Errors.h"
#include "Unit_Excel.h"
#include "Unit_ExcelConnection.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Leveranciers.h"
#include "Unit_LeveranciersDB.h"
#include "Unit_ProgramContext.h"
#include "Unit_RekeningList.h"
#include "Unit_RekeningOverzichtDB.h"
#include "Unit_Reminders.h"
#include "Unit_VME.h"
#include "Unit_VerkoopHistoriekLogic.h"
#include "Unit_VerkoopSplit.h"
#include "Unit_WorkBooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <set>

namespace {

// The invented association. Its account numbers are the well-known example numbers of
// the IBAN documentation, valid in form and owned by nobody. Its bank is one whose
// statement files the import library reads, so the demo's statement can be imported.
struct TDemoVME {
    int ID = 1;
    QString Naam = QStringLiteral("VME Residentie Zonneweg");
    QString Straat = QStringLiteral("Zonneweg");
    QString Nr = QStringLiteral("12");
    QString PostCode = QStringLiteral("9000");
    QString Woonplaats = QStringLiteral("Gent");
    QString KBO = QStringLiteral("0999.999.999");
    QString Bank = QStringLiteral("Fortis");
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

// The account from which owner AIndex (from 1) pays, in the registers and on the statement.
QString OwnerAccount(int AIndex) {
    return GeneratedOwnerAccount(AIndex);
}

// The suppliers' accounts by supplier ID, the same in the register and on the statement.
const char* const cSupplierAccounts[] = {"BE62510007547061", "BE43068999999501", "BE21001234567803",
                                         "BE16001100550074"};

// One transaction of the demo's current account: on the stored account or on the
// statement file of its bank.
struct TDemoTransaction {
    const char* Ref;
    int Month;
    int Day;
    int64_t Cents;
    int Owner;        // from 1; 0 for a supplier
    int Supplier;     // from 1; 0 for an owner
    const char* Name; // a supplier's; an owner's is his own
    const char* Message;
};

// The advance every owner pays each quarter.
constexpr int64_t cQuarterAdvanceCents = 150000;

// Stored in the account: the first quarter.
const TDemoTransaction cStoredTransactions[] = {
    {"2025-0001", 1, 6, cQuarterAdvanceCents, 1, 0, "", "Voorschot eerste trimester"},
    {"2025-0002", 1, 8, cQuarterAdvanceCents, 2, 0, "", "Voorschot eerste trimester"},
    {"2025-0003", 2, 3, -48400, 0, 1, "Poetsdienst Blinkend", "Factuur 2025/014"},
    {"2025-0004", 3, 14, -121000, 0, 2, "Liftonderhoud Op en Neer", "Onderhoudscontract 2025"},
};

// On the statement file beside the data folder: the rest of the year, every line from
// an owner's or a supplier's own account, so that "Update Balansen" assigns them all.
const TDemoTransaction cStatementTransactions[] = {
    {"2025-0005", 4, 2, cQuarterAdvanceCents, 1, 0, "", "Voorschot tweede trimester"},
    {"2025-0006", 4, 3, cQuarterAdvanceCents, 2, 0, "", "Voorschot tweede trimester"},
    {"2025-0007", 4, 4, cQuarterAdvanceCents, 3, 0, "", "Voorschot tweede trimester"},
    {"2025-0008", 4, 7, cQuarterAdvanceCents, 4, 0, "", "Voorschot tweede trimester"},
    {"2025-0009", 4, 8, cQuarterAdvanceCents, 5, 0, "", "Voorschot tweede trimester"},
    {"2025-0010", 4, 9, cQuarterAdvanceCents, 6, 0, "", "Voorschot tweede trimester"},
    {"2025-0011", 5, 12, -48400, 0, 1, "Poetsdienst Blinkend", "Factuur 2025/051"},
    {"2025-0012", 6, 16, -72600, 0, 3, "Tuinwerken Groen", "Snoeiwerken voorjaar"},
    {"2025-0013", 7, 1, cQuarterAdvanceCents, 1, 0, "", "Voorschot derde trimester"},
    {"2025-0014", 7, 2, cQuarterAdvanceCents, 3, 0, "", "Voorschot derde trimester"},
    {"2025-0015", 7, 4, cQuarterAdvanceCents, 5, 0, "", "Voorschot derde trimester"},
    {"2025-0016", 9, 15, -121000, 0, 2, "Liftonderhoud Op en Neer", "Keuring lift"},
    {"2025-0017", 10, 20, -242000, 0, 4, "Verwarming Warmte", "Onderhoud ketel"},
};

QString NameOf(const TDemoTransaction& AT) {
    return AT.Owner > 0 ? GeneratedOwnerName(AT.Owner) : QString::fromUtf8(AT.Name);
}

QString AccountOf(const TDemoTransaction& AT) {
    return AT.Owner > 0 ? OwnerAccount(AT.Owner) : QString::fromLatin1(cSupplierAccounts[AT.Supplier - 1]);
}

// "BE68539007547034" as a bank prints it: "BE68 5390 0754 7034".
QString Grouped(const QString& AAccount) {
    QString out;
    for (int i = 0; i < AAccount.size(); i += 4) {
        out += (i ? QStringLiteral(" ") : QString()) + AAccount.mid(i, 4);
    }
    return out;
}

QString Amount(int64_t ACents) {
    const int64_t a = ACents < 0 ? -ACents : ACents;
    return (ACents < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + u',' +
           QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

// The generated year made into one association a user can follow: suppliers with whole
// numbers as IDs, invoices numbered per journal as the program numbers them (the carried
// ones with last year's numbers) and sale details that follow their own periods and day
// counts.
void MakeConsistent(TProgramContext& AContext) {
    TLeveranciers& suppliers = AContext.Leveranciers();
    std::vector<std::unique_ptr<TLeverancier>> records;
    suppliers.ExtractAll(records);
    QHash<QString, QString> supplierIDs;
    for (std::unique_ptr<TLeverancier>& record : records) {
        const QString id = QString::number(record->ID().mid(1).toInt());
        supplierIDs.insert(record->ID(), id);
        record->SetID(id);
        // The invoices are booked anew below, under their new numbers.
        TBetalingsOverzicht& lines = *record->BetalingsOverzicht();
        for (int i = lines.Count() - 1; i >= 0; --i) {
            if (lines.BetalingsInfo(i)->TypeVerrichting() == tInvoice) {
                lines.Delete(i);
            }
        }
        suppliers.AddLeverancier(std::move(record));
    }

    const auto renumber = [&](TBaseStringList<TFactuur>& AList, int AYear, int AFirst) {
        std::vector<std::unique_ptr<TFactuur>> invoices;
        AList.ExtractAll(invoices);
        QHash<QString, int> sequence;
        for (std::unique_ptr<TFactuur>& f : invoices) {
            const QString code = f->DagboekCode();
            const int next = sequence.value(code, AFirst);
            sequence.insert(code, next + 1);
            const QString id = FactuurNummer(code, AYear, next);
            f->SetFactuurID(id);
            f->SetLeverancierID(supplierIDs.value(f->LeverancierID(), f->LeverancierID()));
            AList.AddObject(id, std::move(f));
        }
    };
    TFacturen& facturen = AContext.Facturen();
    renumber(facturen.OverdrachtFacturen(), 2024, 117);
    renumber(facturen, 2025, 1);

    // A sale's invoice lines are the program's own for its lots and transfer date; its
    // provision covers the year, of which the seller bears the days before the transfer.
    TVerkoopDetails& details = AContext.VerkoopDetails();
    std::map<int, std::pair<TVerkoopData*, QStringList>> sales;
    for (int k = 0; k < AContext.Kavels().Count(); ++k) {
        TKavel& lot = *AContext.Kavels().KavelIndex(k);
        for (const auto& sale : lot.VerkoopList()) {
            auto& entry = sales[sale->LotNr()];
            entry.first = sale.get();
            entry.second << lot.KavelID();
        }
    }
    for (int i = details.Count() - 1; i >= 0; --i) {
        TVerkoopDetail& d = *details.Objects(i);
        if (d.ProvType() == QLatin1String("F")) {
            details.Delete(i);
            continue;
        }
        const TDate transfer = sales.count(d.LotNr()) ? sales[d.LotNr()].first->VerkoopDatum() : 0;
        d.SetDateVan(EncodeDate(2025, 1, 1));
        d.SetDateTEM(EncodeDate(2025, 12, 31));
        d.SetAandeelLot(Currency::FromCents(d.Bedrag().Units() / 100 / 20));
        const int total = int(d.DateTEM() - d.DateVan()) + 1;
        const int seller = transfer ? int(transfer - d.DateVan()) : 0;
        d.SetDagenTotaal(total);
        d.SetDagenVerkoper(seller);
        d.SetTeVerdelen(SplitShare(d.AandeelLot(), total, seller));
    }
    for (const auto& [lotNr, sale] : sales) {
        for (auto& line : CreateFactuurDetailsList(AContext, lotNr, sale.first->VerkoopDatum(),
                                                   sale.first->VerkoperID(), sale.second)) {
            details.AddDetail(std::move(line));
        }
    }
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
void NameSuppliers(TLeveranciers& AList, const TDemoVME& AVME) {
    struct TNamed {
        const char *Ref, *Name, *Street, *PostCode, *Town, *Account;
    };
    const TNamed named[] = {
        {"POETS", "Poetsdienst Blinkend", "Stationsstraat 4", "9000", "Gent", "BE62510007547061"},
        {"LIFT", "Liftonderhoud Op en Neer", "Industrieweg 21", "9050", "Gentbrugge", "BE43068999999501"},
        {"TUIN", "Tuinwerken Groen", "Veldstraat 88", "9820", "Merelbeke", "BE21001234567803"},
        {"VERWARMING", "Verwarming Warmte", "Brugsesteenweg 5", "9030", "Mariakerke", "BE16001100550074"},
    };
    for (int i = 0; i < AList.Count() && i < int(std::size(named)); ++i) {
        const TNamed& n = named[i];
        NameSupplier(*AList.Leverancier(i), QString::fromUtf8(n.Ref), QString::fromUtf8(n.Name),
                     QString::fromUtf8(n.Street), QString::fromUtf8(n.PostCode), QString::fromUtf8(n.Town),
                     QString::fromUtf8(n.Account));
    }
    // The managing agent's own record: his address is where every mail to the owners goes
    // in blind copy, so a mailing cannot start without it.
    auto agent = std::make_unique<TLeverancier>(cSyndicusSupplierID, cSyndicusShortRef);
    NameSupplier(*agent, cSyndicusShortRef, QStringLiteral("Syndicus Kantoor Zonneweg"),
                 QStringLiteral("Kortrijksesteenweg 100"), QStringLiteral("9000"), QStringLiteral("Gent"),
                 QString());
    agent->SetZaakvoerder(QStringLiteral("Sara Syndicus"));
    agent->SetTelInfo(1, QStringLiteral("kantoor"));
    agent->SetTelNummer(1, QStringLiteral("09 000 00 00"));
    agent->SetMailAddress(1, QStringLiteral("syndicus@example.org"));
    AList.AddLeverancier(std::move(agent));
    auto self =
        std::make_unique<TLeverancier>("-" + QString::number(AVME.ID), QStringLiteral("VME ZONNEWEG"));
    NameSupplier(*self, self->ShortRef(), AVME.Naam, AVME.Straat + u' ' + AVME.Nr, AVME.PostCode,
                 AVME.Woonplaats, AVME.IBANZicht);
    AList.AddLeverancier(std::move(self));
    AList.SortOnReference();
}

// The suppliers' payments and invoices name the account and name a supplier now has.
void PayFromNamedAccounts(TProgramContext& AContext) {
    const TLeveranciers& suppliers = AContext.Leveranciers();
    for (int i = 0; i < suppliers.Count(); ++i) {
        const TLeverancier& supplier = *suppliers.Leverancier(i);
        for (const auto& line : *supplier.BetalingsOverzicht()) {
            if (line->TypeVerrichting() != tInvoice) {
                line->SetNaam(supplier.Naam());
                line->SetRekeningNr(supplier.RekeningNummer(1));
            }
        }
    }
    TFacturen& facturen = AContext.Facturen();
    for (TBaseStringList<TFactuur>* list :
         {static_cast<TBaseStringList<TFactuur>*>(&facturen), &facturen.OverdrachtFacturen()}) {
        for (int i = 0; i < list->Count(); ++i) {
            if (const TLeverancier* supplier = suppliers.Supplier(list->Objects(i)->LeverancierID())) {
                list->Objects(i)->SetRekeningNummer(supplier->RekeningNummer(1));
            }
        }
    }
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
    for (const TDemoTransaction& t : cStoredTransactions) {
        AddTransaction(AZicht, QString::fromLatin1(t.Ref), EncodeDate(2025, t.Month, t.Day), t.Cents,
                       AccountOf(t), NameOf(t), QString::fromUtf8(t.Message));
    }
    AZicht.LoadLaatstBijgewerkt(EncodeDate(2025, 3, 14));
    ASpaar.SetRekeningNummer(AVME.IBANSpaar());
    ASpaar.SetRekeningNaam(AVME.NaamSpaarRekening());
    ASpaar.OverdrachtVorigBoekjaar().SetBedrag(Currency::FromCents(3000000));
    ASpaar.OverdrachtVorigBoekjaar().SetValutaDatum(EncodeDate(2025, 1, 1));
    ASpaar.OverdrachtVorigBoekjaar().SetBoekDatum(EncodeDate(2025, 1, 1));
}

bool OnBankAccount(const TBetalingsInfo& ALine) {
    const QString journal = ALine.Dagboek() ? ALine.Dagboek()->Dagboek() : QString();
    return journal == QLatin1String("ZICHT") || journal == QLatin1String("SPAAR");
}

void RemoveBankLines(TBetalingsOverzicht& AOverzicht) {
    for (int i = AOverzicht.Count() - 1; i >= 0; --i) {
        if (OnBankAccount(*AOverzicht.BetalingsInfo(i))) AOverzicht.Delete(i);
    }
}

// A payment line on the current or the savings account is a transaction of that account,
// booked there by "Update Balansen" once the user assigns it: the generated ones, which no
// account holds, go. The stored transactions and the statement's wait for that assignment.
void KeepBooksWithTheBank(TProgramContext& AContext) {
    TEigenaars& owners = AContext.Eigenaars();
    for (int i = 0; i < owners.Count(); ++i) {
        RemoveBankLines(owners.Eigenaar(i)->BetalingsOverzicht());
    }
    TLeveranciers& suppliers = AContext.Leveranciers();
    for (int i = 0; i < suppliers.Count(); ++i) {
        if (TBetalingsOverzicht* lines = suppliers.Leverancier(i)->BetalingsOverzicht())
            RemoveBankLines(*lines);
    }
    TGrootBoekList& ledger = AContext.GrootBoekList();
    for (int i = 0; i < ledger.Count(); ++i) {
        RemoveBankLines(ledger.BetalingsInfo(i)->BetalingsOverzicht());
    }
}

// Every owner was asked the first quarter's advance and nobody's payment is booked yet, so
// every call is open and names no payment; "Update Balansen" settles each with the payment
// that pays it.
void CallTheFirstQuarter(TEigenaars& AOwners) {
    for (int i = 0; i < AOwners.Count(); ++i) {
        TOpvraging& call = AOwners.Eigenaar(i)->Opvraging();
        call.Initialize();
        if (AOwners.Eigenaar(i)->IsExEigenaar()) continue;
        call.SetOpvraging(-Currency::FromCents(cQuarterAdvanceCents));
        call.SetVoldaan(false);
        call.SetInfo(QStringLiteral("Voorschot eerste trimester"));
    }
}

// Each sale's split between seller and buyer booked as entering its details in the sales
// history books it, so that no screen books it later as a change of its own.
void BookSales(TProgramContext& AContext) {
    std::set<int> sales;
    for (int k = 0; k < AContext.Kavels().Count(); ++k) {
        for (const auto& sale : AContext.Kavels().KavelIndex(k)->VerkoopList())
            sales.insert(sale->LotNr());
    }
    for (int lotNr : sales) {
        if (!BookVerdelingVerkoop(AContext, lotNr))
            throw EMervaloError(QStringLiteral("Sale %1 cannot be booked.").arg(lotNr));
    }
}

// The demo's year is not settled yet: no owner has a settlement made, a PDF or a mail, so
// the settlements screen shows what "Alle" will make and nothing that was never made.
void NoSettlementMadeYet(TEigenaars& AOwners) {
    for (int i = 0; i < AOwners.Count(); ++i) {
        TAfrekening& settlement = AOwners.Eigenaar(i)->Afrekening();
        settlement.Initialize();
        settlement.SetDatum(0);
    }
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
    size.Lots = 11;
    size.Owners = 6;
    size.Suppliers = 4;
    size.Invoices = 12;
    size.PaymentLines = 30;
    GenerateYear(context, workbooks.FWB_MainData[0].WB, size);
    MakeConsistent(context);
    NameSuppliers(context.Leveranciers(), demo);
    PayFromNamedAccounts(context);
    context.AddFacturenToBetalingsOverzicht(context.Facturen());
    AddTransactions(context.ZichtRekening(), context.SpaarRekening(), *vme);
    KeepBooksWithTheBank(context);
    CallTheFirstQuarter(context.Eigenaars());
    BookSales(context);
    NoSettlementMadeYet(context.Eigenaars());
    TWorkBookSlotsHooks marks(workbooks);
    WriteYear(context, workbooks.FWB_MainData[0].WB, workbooks.FWB_BetalingsOverzicht[0].WB, marks);
    if (!workbooks.OpenLeveranciersWorkBook() ||
        !SaveLeveranciersToDB(workbooks, workbooks.FWB_Leveranciers.WB, false, marks))
        throw EMervaloError(QStringLiteral("The suppliers could not be written."));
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

QString DemoStatementFileName() {
    return QStringLiteral("Fortis Zichtrekening 2025.csv");
}

bool WriteDemoStatement(const QString& APath) {
    const TDemoVME demo;
    QStringList lines = {QStringLiteral("Rekeningnummer;Naam rekening;Rekening tegenpartij;Omzetnummer;"
                                        "Boekingsdatum;Valutadatum;Bedrag;Munteenheid;Omschrijving;"
                                        "Detail van de omzet")};
    for (const TDemoTransaction& t : cStatementTransactions) {
        const QString date = QStringLiteral("%1/%2/2025").arg(t.Day).arg(t.Month, 2, 10, QLatin1Char('0'));
        lines << QStringList{Grouped(demo.IBANZicht),
                             QStringLiteral("Zichtrekening ") + demo.Naam,
                             Grouped(AccountOf(t)),
                             QString::fromLatin1(t.Ref),
                             date,
                             date,
                             Amount(t.Cents),
                             QStringLiteral("EUR"),
                             t.Cents > 0 ? QStringLiteral("Overschrijving van ") + NameOf(t)
                                         : QStringLiteral("Overschrijving naar ") + NameOf(t),
                             QString::fromUtf8(t.Message)}
                     .join(QLatin1Char(';'));
    }
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // The bank writes its files in Windows-1252; the demo's texts are plain ASCII.
    file.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    return file.flush();
}
