// A seeded random walk of keys and clicks through the real main window, over every
// register form and the booking and entry dialogs, on the demo and on an association
// made from nothing. After every step it checks what a user relies on:
//  - a run of clicks and typing in one cell that ends in Escape leaves every register,
//    every cell of the grid and the change marks as they were;
//  - a record's key or name changes only into text the walk typed;
//  - the change mark is up whenever a register differs from what was saved, and
//    Close VME asks to save only then;
//  - Close VME and Exit stay reachable, and Close VME closes;
//  - a date or an amount typed into a cell and left with Return, Tab or a click shows as
//    typed, or is refused with a message and shows what it held: never a third value;
//  - after every save the association opened again holds what was saved, and at the end
//    the workbooks (read by openpyxl after msoffcrypto) hold the registers' keys.
// Dialogs are walked with typed texts, dates and amounts and left with Escape or confirmed
// with Enter; a form that refuses its row is left as a user leaves it (Escape, or deleting
// the row), so that the end is judged on every walk.
// A failure prints the seed and every step (with each move of the change mark, so that a
// mark nobody's change raised is traced to its step); MERVALO_WALK_SEED=<seed> replays one walk,
// MERVALO_WALK_STEPS sets its length (a seed divisible by 3 walks a new association;
// MERVALO_WALK_EMPTY=0/1 overrides), scripts/walk runs many seeds. Every fault fails the walk; its
// kind (a cell's text, the change mark, a new row) names it in the report.
#include "DockingCommands.h"
#include "FormSettled.h"
#include "Form_BankVerrichting.h"
#include "Form_BaseParent.h"
#include "Form_BetalingsTransfert.h"
#include "Form_FactuurIngave.h"
#include "Form_IngaveFinancieel.h"
#include "Form_InterneOverboeking.h"
#include "Form_InvoerDV.h"
#include "Form_UpdateOpvraging.h"
#include "Form_VME.h"
#include "Form_Verdeling.h"
#include "PeerTables.h"
#include "ProgramOnDemoFixture.h"
#include "UnitMain.h"
#include "Unit_Config.h"
#include "Unit_Dagboeken.h"
#include "Unit_DateField.h"
#include "Unit_DateTime.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_Helpers.h"
#include "Unit_Kavels.h"
#include "Unit_KostKlassen.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_MainTexts.h"
#include "Unit_RekeningList.h"
#include "Unit_SpecialCols.h"
#include "Unit_StringGrid.h"
#include "Unit_VME.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <random>

namespace {
// Each register as lines "key|field|...": what the walk compares between steps.
using TRegisters = std::map<QString, QStringList>;

QString Amount(Currency AValue) {
    return QString::number(AValue.ToDouble(), 'f', 4);
}

TRegisters Snapshot(const TFormMain& AMain) {
    TRegisters r;
    if (!AMain.ActiveBoekjaar()) {
        return r;
    }
    for (int i = 0; i < AMain.Eigenaars().Count(); ++i) {
        const TEigenaar& e = *AMain.Eigenaars().Eigenaar(i);
        QStringList bewoners;
        for (const auto& b : e.Bewoners()) {
            bewoners << b->Naam();
        }
        r["Eigenaars"] << QStringList{AMain.Eigenaars().Strings(i), e.ID(), e.Titel(), e.NrBus(), e.Straat(),
                                      e.Nr(), e.PostCode(), e.Woonplaats(), bewoners.join(QLatin1Char(',')),
                                      Amount(e.GarantieFonds()), QString::number(e.EigenaarVan()),
                                      // (The call, as "Clear All" and a new call change it.)
                                      Amount(e.Opvraging().Opvraging()),
                                      e.Opvraging().Voldaan() ? QStringLiteral("voldaan") : QString()}
                              .join(QLatin1Char('|'));
    }
    for (int i = 0; i < AMain.Kavels().Count(); ++i) {
        const TKavel& k = *AMain.Kavels().KavelIndex(i);
        QStringList keys;
        for (uint32_t s : k.KostSleutels()) {
            keys << QString::number(s);
        }
        r["Kavels"] << QStringList{AMain.Kavels().Strings(i), k.KavelID(), k.Rubriek(), k.EigenaarID(),
                                   keys.join(QLatin1Char(','))}
                           .join(QLatin1Char('|'));
    }
    for (int i = 0; i < AMain.Leveranciers().Count(); ++i) {
        const TLeverancier& l = *AMain.Leveranciers().Leverancier(i);
        r["Leveranciers"] << QStringList{AMain.Leveranciers().Strings(i),
                                         l.ID(),
                                         l.ShortRef(),
                                         l.Naam(),
                                         l.Straat(),
                                         l.Nr(),
                                         l.PostCode(),
                                         l.Woonplaats()}
                                 .join(QLatin1Char('|'));
    }
    for (int i = 0; i < AMain.MARList().Count(); ++i) {
        const TMAR& m = *AMain.MARList().MARIndex(i);
        r["MAR"] << QStringList{AMain.MARList().Strings(i), m.Rekening(), m.Omschrijving(),
                                QString::number(m.RekeningType())}
                        .join(QLatin1Char('|'));
    }
    for (int i = 0; i < AMain.KostKlassen().Count(); ++i) {
        const TKostKlasse& k = *AMain.KostKlassen().KostKlasse(i);
        r["KostKlassen"]
            << QStringList{AMain.KostKlassen().Strings(i), k.Naam(), QString::number(k.Quotiteit())}.join(
                   QLatin1Char('|'));
    }
    for (int i = 0; i < AMain.Rubrieken().Count(); ++i) {
        r["Rubrieken"] << AMain.Rubrieken().Strings(i);
    }
    for (int i = 0; i < AMain.Dagboeken().Count(); ++i) {
        const TDagboek& d = *AMain.Dagboeken().Dagboek(i);
        r["Dagboeken"] << QStringList{AMain.Dagboeken().Strings(i),
                                      QString::number(d.ID()),
                                      d.Rubriek(),
                                      d.Dagboek(),
                                      d.Omschrijving(),
                                      d.MARRekening()}
                              .join(QLatin1Char('|'));
    }
    for (int i = 0; i < AMain.Facturen().Count(); ++i) {
        const TFactuur& f = *AMain.Facturen().Factuur(i);
        QStringList parts;
        for (const Currency c : f.KostVerdeling()) {
            parts << Amount(c);
        }
        r["Facturen"] << QStringList{AMain.Facturen().Strings(i),
                                     f.FactuurID(),
                                     QString::number(f.DocNr()),
                                     f.LeverancierID(),
                                     f.Omschrijving(),
                                     f.MAR(),
                                     Amount(f.FactuurBedrag()),
                                     QString::number(f.BTW()),
                                     Amount(f.BTWBedrag()),
                                     QString::number(f.InvoerDatum()),
                                     parts.join(QLatin1Char(','))}
                             .join(QLatin1Char('|'));
    }
    // The invoices carried over from the year before stand in the invoice table too.
    const TBaseStringList<TFactuur>& carried = AMain.Facturen().OverdrachtFacturen();
    for (int i = 0; i < carried.Count(); ++i) {
        const TFactuur& f = *carried.Objects(i);
        r["Facturen"] << QStringList{f.FactuurID(), QStringLiteral("carried"), Amount(f.FactuurBedrag())}
                             .join(QLatin1Char('|'));
    }
    for (const auto& [name, list] :
         {std::pair<const char*, TRekeningList*>{"ZichtRekening", &AMain.ZichtRekening()},
          {"SpaarRekening", &AMain.SpaarRekening()}}) {
        for (int i = 0; i < list->Count(); ++i) {
            const TVerrichting& v = *list->Verrichting(i);
            r[name] << QStringList{list->Strings(i), v.Referentie(), Amount(v.Bedrag()),
                                   QString::number(v.BoekDatum()), v.Naam()}
                           .join(QLatin1Char('|'));
        }
    }
    // Only the order of the classes (their columns in lots and invoices) and of the lot types
    // (the user's own) means something; a list the program keeps in another order is the
    // same register.
    for (auto& [name, lines] : r) {
        if (name != QLatin1String("KostKlassen") && name != QLatin1String("Rubrieken")) lines.sort();
    }
    return r;
}

// The field of a register's line that is the record's name (-1: none), beside its key.
int NameField(const QString& ARegister) {
    static const std::map<QString, int> fields = {
        {"Eigenaars", 2}, {"Leveranciers", 3}, {"MAR", 2}, {"KostKlassen", 1}, {"Dagboeken", 4}};
    const auto it = fields.find(ARegister);
    return it == fields.end() ? -1 : it->second;
}

QString Describe(const TRegisters& ABefore, const TRegisters& AAfter) {
    QStringList out;
    for (const auto& [name, lines] : AAfter) {
        const QStringList before = ABefore.count(name) ? ABefore.at(name) : QStringList();
        for (const QString& l : lines) {
            if (!before.contains(l)) out << name + QStringLiteral(" + ") + l;
        }
        for (const QString& l : before) {
            if (!lines.contains(l)) out << name + QStringLiteral(" - ") + l;
        }
        if (before != lines && out.isEmpty()) out << name + QStringLiteral(": the order changed");
    }
    for (const auto& [name, lines] : ABefore) {
        if (!AAfter.count(name))
            out << name + QStringLiteral(" gone (") + QString::number(lines.size()) + ')';
    }
    return out.mid(0, 12).join(QStringLiteral("; "));
}

// A cell as the workbook's reader shows it and as the record gives it, in one form: a blank
// cell and 0 read alike, numbers in cents, dates as yyyy-mm-dd (the serial 0 is no date).
QString CellForm(const QVariant& AValue) {
    if (!AValue.isValid() || AValue.isNull()) return QString();
    switch (AValue.typeId()) {
    case QMetaType::Bool:
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDate: {
        const QDate d = AValue.toDate();
        return d.isValid() && d > QDate(1900, 1, 1) ? d.toString(Qt::ISODate) : QString();
    }
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const long long cents = std::llround(AValue.toDouble() * 100);
        return cents == 0 ? QString() : QString::number(cents);
    }
    default:
        break;
    }
    const QString text = AValue.toString();
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (isoDate.match(text).hasMatch()) return CellForm(QDate::fromString(text, Qt::ISODate));
    if (text == QLatin1String("00:00:00")) return QString();
    return text;
}
QVariant DateCell(TDate ADate) {
    return ADate == 0 ? QVariant() : QVariant(ToQDate(ADate));
}
QVariant Money(Currency AValue) {
    return AValue.ToDouble();
}

// A record as the columns of its table, by title.
using TColumns = std::map<QString, QVariant>;
// Each register table as rows "title=value|...", in the order of its titles on disk: what
// a save must have written, column by column.
using TTableRows = std::map<QString, QStringList>;

TColumns OwnerColumns(const TEigenaar& E) {
    TColumns c{{"Eigenaar ID", E.ID()},
               {"Naam", E.Titel()},
               {"NrBus", E.NrBus()},
               {"Lasthebber", E.Lasthebber()},
               {"Straat", E.Straat()},
               {"Nr", E.Nr()},
               {"Bus", E.Bus()},
               {"PostCode", E.PostCode()},
               {"Woonplaats", E.Woonplaats()},
               {"LandID", E.LandID()},
               {"Land", E.Land()},
               {"Briefhoofd", E.Briefhoofd()},
               {"Mededeling", E.Mededeling()},
               {"UitnodigingAV", E.UitnodigingAV()},
               {"Communicatie", E.Communicatie()},
               {"ExtraInfo", E.ExtraInfo()},
               {"TarvoRef", E.TarvoRef()},
               {"EigenaarVan", DateCell(E.EigenaarVan())},
               {"EigenaarTot", DateCell(E.EigenaarTot())},
               {"Obsolete", E.IsObsolete()}};
    for (int k = 1; k <= 5; ++k) {
        const QString n = QString::number(k);
        c["TelInfo" + n] = E.TelInfo(k);
        c["TelNummer" + n] = E.TelNummer(k);
        c["MailInfo" + n] = E.MailInfo(k);
        c["MailAddress" + n] = E.MailAddress(k);
        c["Rekening" + n] = E.RekeningNummer(k);
    }
    int k = 0;
    for (const auto& b : E.Bewoners()) {
        const QString n = QString::number(++k);
        c["Naam" + n] = b->Naam();
        c["Hoedanigheid" + n] = b->Hoedanigheid();
        c["Telefoon" + n] = b->Telefoon();
        c["Mobiel" + n] = b->Mobiel();
        c["Mail" + n] = b->Mail();
    }
    return c;
}

TColumns SupplierColumns(const TLeverancier& S) {
    TColumns c{{"ID", S.ID()},
               {"Naam", S.Naam()},
               {"ShortRef", S.ShortRef()},
               {"Boekingen", S.Boekingen()},
               {"Zaakvoerder", S.Zaakvoerder()},
               {"Straat", S.Straat()},
               {"Nr", S.Nr()},
               {"Bus", S.Bus()},
               {"PostCode", S.PostCode()},
               {"Woonplaats", S.Woonplaats()},
               {"LandID", S.LandID()},
               {"Land", S.Land()},
               {"URL", S.URL()},
               {"ExtraInfo", S.ExtraInfo()},
               {"SupplierUsed", S.SupplierUsed()},
               {"VMEID", S.VMEID()},
               {"FirstUsed", S.FirstUsed()},
               {"TarvoRef", S.TarvoRef()},
               {"Removed", S.Removed()},
               {"DateRemoved", DateCell(S.DateRemoved())}};
    for (int k = 1; k <= 5; ++k) {
        const QString n = QString::number(k);
        c["Rekening" + n] = S.RekeningNummer(k);
        c["TelInfo" + n] = S.TelInfo(k);
        c["TelNummer" + n] = S.TelNummer(k);
        c["MailInfo" + n] = S.MailInfo(k);
        c["MailAddress" + n] = S.MailAddress(k);
    }
    return c;
}

TColumns InvoiceColumns(const TFactuur& F, const QStringList& AClasses) {
    TColumns c{{"Factuur ID", F.FactuurID()},
               {"InvoerDatum", ToQDate(F.InvoerDatum())},
               {"Leverancier ID", F.LeverancierID()},
               {"Omschrijving", F.Omschrijving()},
               {"MAR", F.MAR()},
               {"BTW", F.BTW() / 100.0},
               {"BTW Bedrag", Money(F.BTWBedrag())},
               {"Factuurbedrag", Money(F.FactuurBedrag())},
               {"BeginDatum", F.Periode() ? DateCell(F.BeginDatum()) : QVariant()},
               {"EindDatum", F.Periode() ? DateCell(F.EindDatum()) : QVariant()},
               {"Overdracht", F.OverdrachtFactuur()},
               {"Info", F.Info()},
               {"Afpunting", F.Afpunting()},
               {"DocNr", F.DocNr()},
               {"VervalDatum", ToQDate(F.VervalDatum())},
               {"Mededeling", F.Mededeling()},
               {"RekeningNummer", QString(F.RekeningNummer()).remove(QLatin1Char(' '))},
               {"Future1", F.Future1()},
               {"Future2", F.Future2()},
               {"Future3", F.Future3()}};
    // The total is what the classes and the private parts hold together, counted here.
    Currency total;
    for (int i = 0; i < AClasses.size(); ++i) {
        const Currency part = i < int(F.KostVerdeling().size()) ? F.KostVerdeling()[size_t(i)] : Currency();
        c[AClasses[i]] = Money(part);
        total += part;
    }
    if (!F.PrivateKostverdeling().isEmpty()) {
        Currency privateTotal;
        c["Privé Verdeling"] = F.BuildPrivateKostStr(privateTotal);
        c["Privé"] = QStringLiteral("[%1]").arg(F.PrivateKostverdeling().size());
        total += privateTotal;
    }
    c["Total"] = Money(total);
    return c;
}

TColumns BankColumns(const TVerrichting& V) {
    return {{"ValutaDatum", DateCell(V.ValutaDatum())},
            {"Referentie", V.Referentie()},
            {"Beschrijving", V.Beschrijving()},
            {"Bedrag", Money(V.Bedrag())},
            {"Munt", V.Munt()},
            {"BoekDatum", DateCell(V.BoekDatum())},
            // (The account number stands grouped by four on disk.)
            {"RekeningNr", QString(V.RekeningNr()).remove(QLatin1Char(' '))},
            {"Naam", V.Naam()},
            {"Mededeling", V.Mededeling()},
            {"DocNr", V.DocNr()},
            {"TarvoDocNr", V.TarvoDocNumber()},
            {"Type", int(V.TypeVerrichting())}};
}

// One row in the order of the titles; a column whose cells are formulas is the workbook's
// own and left out.
QString RowForm(const QStringList& ATitles, const TColumns& ACells, const QSet<QString>& AComputed) {
    QStringList out;
    for (const QString& t : ATitles) {
        if (AComputed.contains(t)) continue;
        const auto it = ACells.find(t);
        QString value = it == ACells.end() ? QString() : CellForm(it->second);
        if (t == QLatin1String("RekeningNr")) value.remove(QLatin1Char(' '));
        out << t + u'=' + value;
    }
    return out.join(QLatin1Char('|'));
}

struct TDiskTable {
    QStringList Titles;
    QSet<QString> Computed;
    QStringList Rows;
};

TDiskTable DiskTable(const QJsonObject& ATables, const char* AName) {
    TDiskTable t;
    const QJsonObject table = ATables[QLatin1String(AName)].toObject();
    for (const QJsonValue h : table["header"].toArray())
        t.Titles << h.toString();
    const QJsonArray rows = table["rows"].toArray();
    for (const QJsonValue row : rows) {
        const QJsonArray cells = row.toArray();
        for (int i = 0; i < cells.size() && i < t.Titles.size(); ++i) {
            if (cells[i].isString() && cells[i].toString().startsWith(u'=')) t.Computed << t.Titles[i];
        }
    }
    for (const QJsonValue row : rows) {
        const QJsonArray cells = row.toArray();
        if (cells.isEmpty() || cells[0].isNull()) continue;
        TColumns c;
        for (int i = 0; i < cells.size() && i < t.Titles.size(); ++i)
            c[t.Titles[i]] = cells[i].toVariant();
        t.Rows << RowForm(t.Titles, c, t.Computed);
    }
    return t;
}

// What the records in memory, as the screens show them, must look like on disk.
TTableRows MemoryTables(const TFormMain& AMain, const std::map<QString, TDiskTable>& ADisk) {
    TTableRows out;
    if (!AMain.ActiveBoekjaar()) return out;
    const auto titles = [&](const char* AName) {
        const auto it = ADisk.find(QLatin1String(AName));
        return it == ADisk.end() ? TDiskTable() : it->second;
    };
    QStringList classes;
    for (int i = 0; i < AMain.KostKlassen().Count(); ++i) {
        const TKostKlasse& k = *AMain.KostKlassen().KostKlasse(i);
        if (!k.IsPrive()) classes << k.Naam();
    }
    {
        const TDiskTable t = titles("tbl_Eigenaars");
        QStringList& rows = out["tbl_Eigenaars"];
        for (int i = 0; i < AMain.Eigenaars().Count(); ++i)
            rows << RowForm(t.Titles, OwnerColumns(*AMain.Eigenaars().Eigenaar(i)), t.Computed);
        for (int i = 0; i < AMain.Eigenaars().ObsoleteEigenaars().Count(); ++i)
            rows << RowForm(t.Titles, OwnerColumns(*AMain.Eigenaars().ObsoleteEigenaars().Objects(i)),
                            t.Computed);
    }
    {
        const TDiskTable t = titles("tbl_Kavels");
        for (int i = 0; i < AMain.Kavels().Count(); ++i) {
            const TKavel& k = *AMain.Kavels().KavelIndex(i);
            TColumns c{{"Kavel ID", k.KavelID()},
                       {"Rubriek", k.Rubriek()},
                       {"Eigenaar ID", k.EigenaarID()},
                       {"AankoopDatum", DateCell(k.AankoopDatum())}};
            for (int j = 0; j < classes.size(); ++j)
                c[classes[j]] = k.KostSleutel(j);
            out["tbl_Kavels"] << RowForm(t.Titles, c, t.Computed);
        }
    }
    {
        const TDiskTable t = titles("tbl_MAR");
        for (int i = 0; i < AMain.MARList().Count(); ++i) {
            const TMAR& m = *AMain.MARList().MARIndex(i);
            out["tbl_MAR"] << RowForm(t.Titles,
                                      {{"Referentie", m.Rekening()},
                                       {"Omschrijving Nederlands", m.Omschrijving()},
                                       {"Type", int(m.RekeningType())}},
                                      t.Computed);
        }
    }
    {
        const TDiskTable t = titles("tbl_Rubrieken");
        for (int i = 0; i < AMain.Rubrieken().Count(); ++i)
            out["tbl_Rubrieken"] << RowForm(
                t.Titles, {{"Nr", i + 1}, {"Rubriek", AMain.Rubrieken().Strings(i)}}, t.Computed);
    }
    {
        const TDiskTable t = titles("tbl_Facturen");
        for (int i = 0; i < AMain.Facturen().Count(); ++i)
            out["tbl_Facturen"] << RowForm(t.Titles, InvoiceColumns(*AMain.Facturen().Factuur(i), classes),
                                           t.Computed);
        const TBaseStringList<TFactuur>& carried = AMain.Facturen().OverdrachtFacturen();
        for (int i = 0; i < carried.Count(); ++i)
            out["tbl_Facturen"] << RowForm(t.Titles, InvoiceColumns(*carried.Objects(i), classes),
                                           t.Computed);
    }
    {
        const TDiskTable t = titles("tbl_Leveranciers");
        for (int i = 0; i < AMain.Leveranciers().Count(); ++i) {
            const TLeverancier& l = *AMain.Leveranciers().Leverancier(i);
            if (!l.ID().startsWith(u'-'))
                out["tbl_Leveranciers"] << RowForm(t.Titles, SupplierColumns(l), t.Computed);
        }
        // (A supplier deleted stays in the table, marked as removed.)
        const TLeveranciers& removed = AMain.ObsoleteLeveranciers();
        for (int i = 0; i < removed.Count(); ++i)
            out["tbl_Leveranciers"] << RowForm(t.Titles, SupplierColumns(*removed.Leverancier(i)),
                                               t.Computed);
    }
    for (const auto& [name, list] :
         {std::pair<const char*, const TRekeningList*>{"tbl_ZichtRekening", &AMain.ZichtRekening()},
          {"tbl_SpaarRekening", &AMain.SpaarRekening()}}) {
        const TDiskTable t = titles(name);
        // (A new account's opening of nothing may stand as no row: it is read as 0.)
        const bool openingOnDisk = std::any_of(t.Rows.begin(), t.Rows.end(), [](const QString& ARow) {
            return ARow.endsWith(QStringLiteral("|Type=400"));
        });
        if (openingOnDisk || list->OverdrachtVorigBoekjaar().Bedrag() != Currency())
            out[name] << RowForm(t.Titles, BankColumns(list->OverdrachtVorigBoekjaar()), t.Computed);
        for (int i = 0; i < list->Count(); ++i)
            out[name] << RowForm(t.Titles, BankColumns(*list->Verrichting(i)), t.Computed);
    }
    // The classes in their order, each with its expected total (row 2 above the lots).
    for (int i = 0; i < AMain.KostKlassen().Count(); ++i) {
        const TKostKlasse& k = *AMain.KostKlassen().KostKlasse(i);
        if (!k.IsPrive())
            out["KostKlassen"] << k.Naam() + u'=' + CellForm(QVariant(qlonglong(k.Quotiteit())));
    }
    for (auto& [name, rows] : out) {
        if (name != QLatin1String("KostKlassen") && name != QLatin1String("tbl_Rubrieken")) rows.sort();
    }
    return out;
}

// The register tables on disk, read as openpyxl reads them after msoffcrypto; a workbook
// is read again only when its file changed.
class TDiskTables {
public:
    explicit TDiskTables(QString ADatabase) : FDatabase(std::move(ADatabase)) {}

    // The tables of the association's open year, by name, and the classes as "name=total".
    std::map<QString, TDiskTable> Read(const QString& AVMEName) {
        std::map<QString, TDiskTable> out;
        const QString year = YearFolder(AVMEName);
        if (year.isEmpty()) return out;
        const QString main = FindWorkbook(year, QStringLiteral("DB_MainData_*.xlsx"));
        // (One read of the main workbook gives its tables and its cells.)
        const QJsonObject mainBook = QJsonDocument::fromJson(Read(main, {QStringLiteral("--both")})).object();
        const QJsonObject mainTables = mainBook.value("tables").toObject();
        for (const char* name : {"tbl_Eigenaars", "tbl_Kavels", "tbl_MAR", "tbl_Rubrieken", "tbl_Facturen"})
            out[QLatin1String(name)] = DiskTable(mainTables, name);
        const QJsonObject bank = Tables(FindWorkbook(year, QStringLiteral("DB_RekeningOverzicht_*.xlsx")));
        for (const char* name : {"tbl_ZichtRekening", "tbl_SpaarRekening"})
            out[QLatin1String(name)] = DiskTable(bank, name);
        // (An association stands among the suppliers as "-" and its number, a record the
        // program makes again from the association's own at every open.)
        TDiskTable suppliers =
            DiskTable(Tables(FDatabase + QStringLiteral("/DB_Leveranciers.xlsx")), "tbl_Leveranciers");
        suppliers.Rows.removeIf([](const QString& ARow) { return ARow.startsWith(QStringLiteral("ID=-")); });
        out["tbl_Leveranciers"] = suppliers;
        // The classes are the lots' columns after the purchase date, their totals in row 2.
        const QJsonObject cells = mainBook.value("cells").toObject();
        const QStringList& titles = out["tbl_Kavels"].Titles;
        TDiskTable classes;
        for (int i = titles.indexOf(QStringLiteral("AankoopDatum")) + 1; i > 0 && i < titles.size(); ++i) {
            const QJsonArray total =
                cells[QStringLiteral("Kavels!%1%2").arg(ColumnName(i + 1)).arg(2)].toArray();
            classes.Rows << titles[i] + u'=' +
                                CellForm(total.isEmpty() ? QVariant()
                                                         : QVariant(total[1].toString().toDouble()));
        }
        out["KostKlassen"] = classes;
        return out;
    }

private:
    QString YearFolder(const QString& AVMEName) const {
        QDirIterator it(FDatabase + u'/' + AVMEName, QDir::Dirs | QDir::NoDotAndDotDot);
        return it.hasNext() ? it.next() : QString();
    }
    QJsonObject Tables(const QString& APath) {
        return QJsonDocument::fromJson(Read(APath, {})).object().value("tables").toObject();
    }
    QByteArray Read(const QString& APath, const QStringList& AOptions) {
        const QFileInfo info(APath);
        const QString key = AOptions.join(u' ') + u' ' + APath;
        const QString stamp =
            QString::number(info.lastModified().toMSecsSinceEpoch()) + u'/' + QString::number(info.size());
        auto& [seen, json] = FCache[key];
        if (seen != stamp) {
            json = PeerTablesJson(APath, DefaultDataWorkbookPassword(), AOptions);
            seen = stamp;
        }
        return json;
    }
    QString FDatabase;
    std::map<QString, std::pair<QString, QByteArray>> FCache;
};

// The rows of each table that differ between ADisk and AMemory, at most a few per table.
QStringList TableDifferences(const TTableRows& AMemory, const std::map<QString, TDiskTable>& ADisk) {
    QStringList out;
    for (const auto& [name, table] : ADisk) {
        QStringList disk = table.Rows;
        if (name != QLatin1String("KostKlassen") && name != QLatin1String("tbl_Rubrieken")) disk.sort();
        const QStringList memory = AMemory.count(name) ? AMemory.at(name) : QStringList();
        if (disk == memory) continue;
        int shown = 0;
        for (const QString& r : memory) {
            if (!disk.contains(r) && shown++ < 3) out << name + QStringLiteral(" shown, not on disk: ") + r;
        }
        for (const QString& r : disk) {
            if (!memory.contains(r) && shown++ < 6) out << name + QStringLiteral(" on disk, not shown: ") + r;
        }
        if (shown == 0) out << name + QStringLiteral(": the rows stand in another order");
    }
    return out;
}

// The commands that dock a register form, and those that open a booking or entry dialog.
const std::vector<const char*> cRegisterForms = {
    "Eigenaars1Click",  "Leveranciers2Click",    "Kavels1Click",     "Rubrieken1Click",
    "KostKlasse1Click", "Rekeningstelsel1Click", "mnu_FacturenClick"};
const std::vector<const char*> cDialogs = {
    "Dagboeken1Click",       "mnu_AankopenClick",     "mnu_BankVerrichtingClick",
    "mnu_DVClick",           "mnu_FinancieelClick",   "InterneOverboeking1Click",
    "mnu_VerkoopKavelClick", "mnuGarantiefondsClick", "Opvraging1Click"};

// The kinds of fault the walk tells apart in its report.
enum class TKind {
    New,
    EscapeWritesOtherCell,
    CellTextNotGivenBack,
    EscapeRaisesMark,
    BlankRowTrap,
    TypingGoesNowhere,
    TypedValueNotKept,
    BooksWithNoDate,
    BooksWithNoAmount,
    TabOntoReadOnlyCell,
    TypedShareLost
};
const char* KindName(TKind AKind) {
    switch (AKind) {
    case TKind::EscapeWritesOtherCell:
        return "Escape writes another cell's text";
    case TKind::CellTextNotGivenBack:
        return "a cell opened and left untyped does not get its text back";
    case TKind::EscapeRaisesMark:
        return "Escape raises the change mark";
    case TKind::BlankRowTrap:
        return "a blank new row holds the user";
    case TKind::TypingGoesNowhere:
        return "typing into a new row goes nowhere";
    case TKind::TypedValueNotKept:
        return "a typed date or amount is not kept as typed";
    case TKind::BooksWithNoDate:
        return "a dialog books while a date field holds no date";
    case TKind::BooksWithNoAmount:
        return "a dialog books while an amount field holds no amount";
    case TKind::TabOntoReadOnlyCell:
        return "Tab lands on a cell that takes no typing";
    case TKind::TypedShareLost:
        return "an amount typed into a dialog's grid is lost before the dialog is confirmed";
    case TKind::New:
        break;
    }
    return "fault";
}

// The same text, or the same date or amount written otherwise ("3/4/2025" as "03/04/2025",
// "1500" as "1.500,00"), or what a numeric cell takes of the typing: the keys it lets in, or
// the first of them where the cell is full. A sign lost, a factor of 100 or a day moved is
// another value; only a column of whole numbers, which takes neither a sign nor a comma as
// they are typed, shows the digits alone.
bool SameValue(const QString& AShown, const QString& ATyped, bool AWholeNumbers = false) {
    const QString shown = AShown.trimmed();
    const QString typed = ATyped.trimmed();
    // (Typed into a cell already open, the typing goes where the caret stood.)
    if (shown.contains(typed, Qt::CaseInsensitive)) return true;
    const QDate d1 = QDate::fromString(shown, QStringLiteral("d/M/yyyy"));
    const QDate d2 = QDate::fromString(typed, QStringLiteral("d/M/yyyy"));
    if (d1.isValid() && d1 == d2) return true;
    const auto cents = [](QString AText) -> std::optional<int64_t> {
        AText.remove(QChar(u'€')).remove(QLatin1Char('.')).remove(QLatin1Char(' '));
        AText.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = AText.toDouble(&ok);
        return ok ? std::optional<int64_t>(std::llround(v * 100)) : std::nullopt;
    };
    const auto c1 = cents(shown);
    const auto c2 = cents(typed);
    if (c1 && c2 && *c1 == *c2) return true;
    // A numeric column lets only its own keys in as they are typed ("12/12" lands as
    // "1212" in a column of whole numbers, "1.212,00" in one of amounts): what the cell
    // took is the typing less them.
    QString keys;
    for (const QChar c : typed) {
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char(',')) keys += c;
    }
    const auto c3 = cents(keys);
    if (c1 && c3 && *c1 == *c3 && keys != typed) return true;
    // A cell of limited length takes the first keys until it is full; a column of whole
    // numbers takes no comma either.
    QString digits = keys;
    digits.remove(QLatin1Char(','));
    if (AWholeNumbers) {
        // (A whole number is written without the zeros it was typed with in front.)
        static const QRegularExpression leadingZeros(QStringLiteral("^0+(?=\\d)"));
        digits.remove(QLatin1Char('-')).remove(leadingZeros);
        if (!digits.isEmpty() && QString(shown).remove(leadingZeros) == digits) return true;
    }
    return !shown.isEmpty() && (keys.startsWith(shown) || digits.startsWith(shown));
}

class TRegisterWalk {
public:
    TRegisterWalk(TFormMain& AMain, TScriptedMessageService& AMessages, uint32_t ASeed,
                  const QString& ADatabase)
        : FMain(AMain), FMessages(AMessages), FRng(ASeed), FSeed(ASeed), FDisk(ADatabase) {
        FSaved = Snapshot(FMain);
        FVMEID = FMain.ActiveVME() ? FMain.ActiveVME()->ID() : 0;
    }

    void Run(int ASteps) {
        if (FStep == 0) CheckDisk(QStringLiteral("as opened"), true);
        for (FStep = 0; FStep < ASteps && !FStopped; ++FStep) {
            Step();
        }
    }
    // The last step: the program's own save, then Exit, which must close without asking.
    void SaveAndExit() {
        if (FStopped) return;
        CloseDockedForm();
        // A row the form keeps refusing holds the save too, which then rightly leaves its flags.
        if (FStopped) return;
        FMessages.Clear();
        FMain.MenuAction(QStringLiteral("SaveAll1Click"))->trigger();
        Settle();
        FSaved = Snapshot(FMain);
        LogMessages();
        if (FMain.SaveOptions().IsEmpty()) CheckDisk(QStringLiteral("after Save All"), true);
        if (!FMain.SaveOptions().IsEmpty()) {
            Fault(TKind::New, QStringLiteral("Save All left flags: ") + SaveOptionsText(FMain.SaveOptions()));
        }
    }
    const TRegisters& Saved() const { return FSaved; }
    // The walk ended on a row the form refuses, with nothing saved at the end.
    bool Held() const { return FHeld; }
    // The workbooks were not read at the walk's last save (MERVALO_WALK_DISK=end).
    bool DiskSkipped() const { return FDiskSkipped; }
    // How the workbooks now differ from what the walk's last save wrote.
    QStringList DiskSinceLastSave() {
        if (FDiskSkipped) return {};
        return FMain.ActiveVME() ? TableDifferences(FSavedTables, FDisk.Read(FMain.ActiveVME()->Naam()))
                                 : QStringList{QStringLiteral("no association open")};
    }
    bool Failed() const { return !FFaults.isEmpty(); }
    int Steps() const { return FStep; }
    // The seed, the steps and the faults, to replay the walk as one test.
    QString Report() const {
        return QStringLiteral("seed %1 (replay: MERVALO_WALK_SEED=%1)\nfaults:\n  %2\nsteps:\n  %3")
            .arg(FSeed)
            .arg(FFaults.join(QStringLiteral("\n  ")), FLog.join(QStringLiteral("\n  ")));
    }

private:
    // What a save wrote, or what a reopen read, against every column of every register
    // table on disk as an independent reader sees it.
    void CheckDisk(const QString& AWhen, bool AAlways = false) {
        if (!FMain.ActiveVME()) return;
        // (A long run by hand may read the workbooks only as opened and after the last save,
        // MERVALO_WALK_DISK=end: reading them after every save takes a second or two.)
        static const bool everySave = qEnvironmentVariable("MERVALO_WALK_DISK") != QLatin1String("end");
        if (!everySave && !AAlways) {
            FDiskSkipped = true;
            return;
        }
        FDiskSkipped = false;
        const auto disk = FDisk.Read(FMain.ActiveVME()->Naam());
        FSavedTables = MemoryTables(FMain, disk);
        const QStringList differences = TableDifferences(FSavedTables, disk);
        if (!differences.isEmpty())
            Fault(TKind::New, AWhen + QStringLiteral(", the workbooks differ from the screens:\n    ") +
                                  differences.join(QStringLiteral("\n    ")));
    }
    // One random step on the docked form, or a command of the window.
    void Step() {
        FMessages.Clear();
        FBefore = Snapshot(FMain);
        TFormBaseParent* form = Docked();
        const int roll = Pick(100);
        if (!form || roll < 6) {
            DockRandomForm();
        } else if (roll < 30) {
            AbandonEpisode(*form);
        } else if (roll < 36) {
            OpenDialog();
        } else if (roll < 38) {
            CloseVMEAndReopen();
        } else if (roll < 41) {
            Do(QStringLiteral("Ctrl+S"), [this] {
                // The key goes to the window the user works in. The offscreen platform
                // activates no window again when a dialog (the progress of a docking, a
                // modal one) goes, and a shortcut reaches only the active window.
                FMain.activateWindow();
                (void)QTest::qWaitForWindowActive(&FMain, 1000);
                QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &FMain;
                QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
            });
            // What the save wrote is what a reopen must find; a form that refused its row
            // saved nothing of it and keeps its mark.
            Settle();
            if (FMain.SaveOptions().IsEmpty() && !(Docked() && Docked()->DataChanged())) {
                FSaved = Snapshot(FMain);
                CheckDisk(QStringLiteral("after Ctrl+S"));
                // What the save wrote, read back from the workbooks by the program's own
                // load: the association closed, which then asks nothing, and opened again.
                if (Pick(2) == 0) CloseVMEAndReopen();
            }
        } else {
            GridStep(*form);
        }
        Settle();
        CheckAfterStep();
        LogMarkMoves();
        // A delete the form confirmed is applied when it closes.
        if (Docked() != form || !Docked()) FStepDeletes = false;
    }

    // Clicks anywhere and typing into one cell, then Escape: nothing may have changed.
    void AbandonEpisode(TFormBaseParent& AForm) {
        TStringGrid* grid = AForm.StringGrid;
        if (!grid->isVisible()) return;
        QPointer<TFormBaseParent> form(&AForm);
        // Start from a quiet grid: what an earlier step left open is first confirmed (edit
        // mode on a cell the user may not type in holds the row's typing as well).
        if (grid->EditorMode() || AForm.StringGridInEditMode()) {
            Do(QStringLiteral("Enter (before the episode)"),
               [grid] { QTest::keyClick(GridKeyTarget(grid), Qt::Key_Return); });
            Settle();
            // A cell the form refuses stays open with its typing unconfirmed: Escape then
            // rightly takes back all of it, so the grid is no quiet start.
            if (!form || QApplication::activeModalWidget() || AForm.StringGridInEditMode()) return;
        }
        TRegisters before = Snapshot(FMain);
        QList<QStringList> cells = GridTexts(*grid);
        const bool changed = AForm.DataChanged();
        TSaveOptions flags = FMain.SaveOptions();
        const QString record = grid->Cells(grid->FixedCols(), grid->Row());
        FLog << QStringLiteral("episode: step %1 on %2").arg(FStep).arg(FormName());
        const int clicks = Pick(4);
        for (int i = 0; i < clicks && form; ++i) {
            ClickRandomCell(*grid, Pick(3) == 0);
        }
        if (!form) return;
        // What the form held unconfirmed for the record it showed (a pane filled by a button
        // of the form's own) a click that leaves the row or ends the edit rightly stores: then
        // only the typing and Escape must change nothing; from a quiet form the clicks too.
        if (changed) {
            const TRegisters clicked = Snapshot(FMain);
            if (OnlyRecordChanged(before, clicked, record)) {
                before = clicked;
                flags = FMain.SaveOptions();
            }
        }
        if (!grid->EditorMode() && Pick(2) == 0) {
            Do(QStringLiteral("double-click current cell"),
               [this, grid] { ClickCell(*grid, grid->Col(), grid->Row(), true); });
        }
        const int typed = Pick(3);
        for (int i = 0; i < typed && form; ++i) {
            TypeToken(*grid);
        }
        if (!form) return;
        Do(QStringLiteral("Escape"), [grid] { QTest::keyClick(GridKeyTarget(grid), Qt::Key_Escape); });
        Settle();
        if (!form) return;
        if (grid->EditorMode()) {
            // A second Escape leaves edit mode; it confirms nothing either.
            Do(QStringLiteral("Escape"), [grid] { QTest::keyClick(GridKeyTarget(grid), Qt::Key_Escape); });
            Settle();
        }
        if (!form) return;
        // A blank new row that Escape removes was never a record.
        const QList<QStringList> after = WithoutBlankRows(GridTexts(*grid), grid->FixedCols());
        cells = WithoutBlankRows(cells, grid->FixedCols());
        if (after != cells) {
            const QString diff = GridDiff(cells, after);
            Fault(OtherCellText(cells, after) ? TKind::EscapeWritesOtherCell : TKind::CellTextNotGivenBack,
                  QStringLiteral("after Escape the grid differs: ") + diff);
        }
        const TRegisters now = Snapshot(FMain);
        if (now != before) {
            Fault(NewValuesShown(before, now, cells) ? TKind::EscapeWritesOtherCell : TKind::New,
                  QStringLiteral("after Escape a register changed: ") + Describe(before, now));
        }
        if (AForm.DataChanged() != changed || !(FMain.SaveOptions() == flags)) {
            Fault(TKind::EscapeRaisesMark,
                  QStringLiteral("after Escape the change mark moved (form %1->%2, flags '%3'->'%4')")
                      .arg(changed)
                      .arg(AForm.DataChanged())
                      .arg(SaveOptionsText(flags), SaveOptionsText(FMain.SaveOptions())));
            FMarkMovedByEscape = true;
        }
    }

    // One key, click or button on the docked form's grid.
    void GridStep(TFormBaseParent& AForm) {
        TStringGrid* grid = AForm.StringGrid;
        const int roll = Pick(100);
        FAnswer = Pick(3) == 0 ? mrNo : mrYes;
        FMessages.Answer(FAnswer);
        FMessages.Answer(FAnswer);
        if (roll < 18) {
            ClickRandomCell(*grid, false);
        } else if (roll < 28) {
            ClickRandomCell(*grid, true);
        } else if (roll < 40) {
            TypeToken(*grid);
        } else if (roll < 48) {
            TypeValueAndLeave(AForm);
        } else if (roll < 78) {
            static const std::vector<std::pair<const char*, std::pair<int, Qt::KeyboardModifiers>>> keys = {
                {"Enter", {Qt::Key_Return, Qt::NoModifier}},
                {"Tab", {Qt::Key_Tab, Qt::NoModifier}},
                {"Shift+Tab", {Qt::Key_Backtab, Qt::ShiftModifier}},
                {"Escape", {Qt::Key_Escape, Qt::NoModifier}},
                {"Down", {Qt::Key_Down, Qt::NoModifier}},
                {"Up", {Qt::Key_Up, Qt::NoModifier}},
                {"Delete", {Qt::Key_Delete, Qt::NoModifier}},
                {"Insert", {Qt::Key_Insert, Qt::NoModifier}}};
            const auto& [name, key] = keys[size_t(Pick(int(keys.size())))];
            if (key.first == Qt::Key_Delete) FStepDeletes = true;
            const bool tab = key.first == Qt::Key_Tab || key.first == Qt::Key_Backtab;
            const TCellPlace from = CellPlace(AForm);
            Do(QString::fromLatin1(name),
               [grid, key] { QTest::keyClick(GridKeyTarget(grid), Qt::Key(key.first), key.second); });
            if (tab) CheckTabTarget(AForm, from);
        } else if (roll < 90) {
            ClickButton(AForm);
        } else {
            ClickTitle(*grid);
        }
    }

    // Where the docked grid stands, and whether the form takes typing there.
    struct TCellPlace {
        int Col = -1;
        int Row = -1;
        int Rows = 0;
        bool Editing = false;
    };
    static TCellPlace CellPlace(TFormBaseParent& AForm) {
        const TStringGrid* grid = AForm.StringGrid;
        return {grid->Col(), grid->Row(), grid->RowCount(), AForm.StringGridInEditMode()};
    }
    // Tab in a form the user types in goes on to a cell he may type in, or stays where it
    // was: never onto a key, a total or a name the form fills itself.
    void CheckTabTarget(TFormBaseParent& AForm, const TCellPlace& AFrom) {
        QPointer<TFormBaseParent> form(&AForm);
        Settle();
        if (!form || Docked() != form || QApplication::activeModalWidget()) return;
        const TCellPlace to = CellPlace(AForm);
        // (A row taken into its register may be sorted elsewhere or removed.)
        if (!AFrom.Editing || !to.Editing || to.Rows != AFrom.Rows) return;
        if (to.Col == AFrom.Col && to.Row == AFrom.Row) return;
        if (!AForm.GridCellEditable(to.Col, to.Row)) {
            Fault(TKind::TabOntoReadOnlyCell,
                  QStringLiteral("Tab from (%1,%2) of %3 went to (%4,%5), which takes no typing")
                      .arg(AFrom.Col)
                      .arg(AFrom.Row)
                      .arg(FormName())
                      .arg(to.Col)
                      .arg(to.Row));
        }
    }

    // A date or an amount typed into the current cell, the cell then left with Return, Tab
    // or a click on another row, as a user ends an entry: an editable cell of a grid in edit
    // mode shows what was typed (as its column writes it), or the program said why it
    // refused it and the cell shows what it held; never a third value, and never the typing
    // dropped without a word.
    void TypeValueAndLeave(TFormBaseParent& AForm) {
        QPointer<TFormBaseParent> form(&AForm);
        TStringGrid* grid = AForm.StringGrid;
        const int col = grid->Col();
        const int row = grid->Row();
        if (!grid->isVisible() || row < grid->FixedRows() || col < grid->FixedCols()) return;
        const bool editable = AForm.StringGridInEditMode() && AForm.GridCellEditable(col, row);
        const QStringList before = grid->RowTexts(row);
        const QString opened = AForm.MemValue();
        const int rows = grid->RowCount();
        const QString value = NewValue();
        const int way = Pick(3);
        int other = row + 1 < grid->RowCount() ? row + 1 : row - 1;
        if (way == 2 && (other < grid->FixedRows() || grid->CellRect(col, other).isEmpty())) return;
        const qsizetype asked = FMessages.Requests().size();
        const TCellPlace from = CellPlace(AForm);
        static const char* const ways[] = {"Return", "Tab", "a click on another row"};
        Do(QStringLiteral("type \"%1\" then %2").arg(value, QLatin1String(ways[way])), [&] {
            TypeKeys(*grid, value);
            if (way == 0) {
                QTest::keyClick(GridKeyTarget(grid), Qt::Key_Return);
            } else if (way == 1) {
                QTest::keyClick(GridKeyTarget(grid), Qt::Key_Tab);
            } else {
                ClickCell(*grid, col, other, false);
            }
        });
        if (way == 1) CheckTabTarget(AForm, from);
        Settle();
        // The row taken into its register may be sorted elsewhere, or the form gone: no
        // cell left to judge.
        if (!form || QApplication::activeModalWidget() || grid->RowCount() != rows) return;
        const QStringList after = grid->RowTexts(row);
        for (int c = grid->FixedCols(); c < std::max(before.size(), after.size()); ++c) {
            if (c != col && before.value(c) != after.value(c)) return;
        }
        const bool stillTyping =
            grid->EditorMode() && grid->Col() == col && grid->Row() == row && grid->InplaceEditor();
        const QString shown = stillTyping ? grid->InplaceEditor()->text() : after.value(col);
        const bool refused = FMessages.Requests().size() > asked;
        // (Typed into a cell already open with the caret at its end, the typing follows
        // what the cell held; a sign cannot stand in the middle of a number.)
        const QString held = before.value(col);
        QString appended = value;
        if (appended.startsWith(QLatin1Char('-'))) appended.remove(0, 1);
        TNumType numType = c_Integer;
        const bool wholeNumbers = AForm.SpecialCols().IsNumCol(col, numType) && numType == c_Integer;
        if (SameValue(shown, value, wholeNumbers) ||
            (!held.isEmpty() && shown.startsWith(held) && shown.size() > held.size() &&
             SameValue(shown.mid(held.size()), appended, wholeNumbers)) ||
            // (An amount cell shows what it took written as an amount: "9981" and then
            // "12,5" typed after it is € 998.112,50.)
            (!held.isEmpty() && SameValue(shown, held + appended, wholeNumbers)))
            return;
        // (A cell of a limited length takes the typing up to it.)
        if (shown.size() > held.size() && (held + value).startsWith(shown)) return;
        if (shown == held && (refused || !editable || stillTyping)) return;
        // (Refused, the cell gives back what it held when its editor opened, the record's
        // own value, however the typing before had changed it: an account in use keeps its
        // number.)
        if (refused && shown == opened) return;
        // (A cell filled to the length its column allows takes no more at its end.)
        int maxLength = 0;
        if (shown == held && AForm.SpecialCols().IsMaxLengthCol(col, maxLength) && held.size() >= maxLength)
            return;
        Fault(
            TKind::TypedValueNotKept,
            QStringLiteral("typed \"%1\" into (%2,%3) of %4, which showed \"%5\"; it shows \"%6\"%7")
                .arg(value)
                .arg(col)
                .arg(row)
                .arg(FormName(), before.value(col), shown, refused ? QString() : QStringLiteral(", unsaid")));
    }

    // What the walk types as a date or an amount: valid dates, dates that do not exist, and
    // amounts of either sign, in cents or with thousands.
    QString NewValue() {
        static const char* const impossible[] = {"31/4/2025", "29/2/2025", "32/1", "0/3/2025", "1/13/2025"};
        QString value;
        switch (Pick(4)) {
        case 0:
            value = QStringLiteral("%1/%2/2025").arg(1 + Pick(28)).arg(1 + Pick(12));
            break;
        case 1:
            value = QLatin1String(impossible[Pick(5)]);
            break;
        case 2:
            value = QStringLiteral("%1%2,%3")
                        .arg(Pick(2) ? "-" : "")
                        .arg(Pick(100))
                        .arg(1 + Pick(99), 2, 10, QLatin1Char('0'));
            break;
        default:
            value = QStringLiteral("%1.%2,00").arg(1 + Pick(9)).arg(Pick(1000), 3, 10, QLatin1Char('0'));
            break;
        }
        FTokens << value;
        return value;
    }
    void ClickButton(TFormBaseParent& AForm) {
        struct TButton {
            const char* Name;
            QToolButton* Button;
        };
        const std::vector<TButton> buttons = {{"Invoegen", AForm.SpdBtn_Insert},
                                              {"Nieuw", AForm.spdbtn_AddLine},
                                              {"Verwijder", AForm.spdbtn_Delete},
                                              {"Bewerken", AForm.spdBtnCanEdit},
                                              {"Opslaan", AForm.spdbtn_Save}};
        const TButton& b = buttons[size_t(Pick(int(buttons.size())))];
        if (!b.Button || !b.Button->isVisible() || !b.Button->isEnabled()) return;
        if (b.Button == AForm.spdbtn_Delete) FStepDeletes = true;
        const bool opensRow = b.Button == AForm.SpdBtn_Insert || b.Button == AForm.spdbtn_AddLine;
        const int modals = FModals;
        const int rows = AForm.StringGrid->RowCount();
        const qsizetype asked = FMessages.Requests().size();
        Do(QString::fromLatin1(b.Name) + (FAnswer == mrNo ? " (answers no)" : ""),
           [&b] { QTest::mouseClick(b.Button, Qt::LeftButton); });
        // A form that asks a new record in a dialog of its own opens no row: the dialog
        // left with Escape made none.
        if (opensRow && FModals == modals) {
            Settle();
            // A row the form refuses to leave opens no new row: it said why, and the cell it
            // named takes the typing that mends it.
            const bool refused = AForm.StringGrid->RowCount() == rows && FMessages.Requests().size() > asked;
            CheckTypingReachesNewRow(AForm, refused);
        }
    }

    // Right after "Invoegen" or "Nieuw" the new row takes what is typed; refused, the cell
    // the form named does, where the user may type.
    void CheckTypingReachesNewRow(TFormBaseParent& AForm, bool ARefused) {
        QPointer<TFormBaseParent> form(&AForm);
        if (QApplication::activeModalWidget() || !form) return;
        TStringGrid* grid = AForm.StringGrid;
        const QString token = NewToken();
        const int col = grid->Col();
        const int row = grid->Row();
        if (ARefused && !(AForm.StringGridInEditMode() && AForm.GridCellEditable(col, row))) return;
        const QString where =
            ARefused ? QStringLiteral("the cell the refusal named") : QStringLiteral("the new row");
        Do(QStringLiteral("type \"%1\" into %2").arg(token, where),
           [grid, token] { TypeKeys(*grid, token); });
        Settle();
        if (!form) return;
        const QString shown = grid->EditorMode() && grid->InplaceEditor() ? grid->InplaceEditor()->text()
                                                                          : grid->Cells(col, row);
        if (!ContainsToken(shown, token)) {
            Fault(TKind::TypingGoesNowhere,
                  QStringLiteral("typed \"%1\" into %2, the cell (%3,%4) shows \"%5\"")
                      .arg(token, where)
                      .arg(col)
                      .arg(row)
                      .arg(shown));
        }
    }

    void ClickTitle(TStringGrid& AGrid) {
        const int col = RandomColumn(AGrid);
        if (col < 0 || AGrid.FixedRows() == 0) return;
        Do(QStringLiteral("title click col %1").arg(col),
           [this, &AGrid, col] { ClickCell(AGrid, col, 0, false); });
    }

    void ClickRandomCell(TStringGrid& AGrid, bool ADouble) {
        const int col = RandomColumn(AGrid);
        if (col < 0 || AGrid.RowCount() <= AGrid.FixedRows()) return;
        const int top = std::max(AGrid.TopRow(), AGrid.FixedRows());
        const int visible = std::max(1, std::min(AGrid.VisibleRowCount(), AGrid.RowCount() - top));
        const int row = top + Pick(visible);
        Do(QStringLiteral("%1 (%2,%3) \"%4\"")
               .arg(ADouble ? "double-click" : "click")
               .arg(col)
               .arg(row)
               .arg(AGrid.Cells(col, row)),
           [this, &AGrid, col, row, ADouble] { ClickCell(AGrid, col, row, ADouble); });
    }

    void ClickCell(TStringGrid& AGrid, int ACol, int ARow, bool ADouble) {
        QPoint at;
        if (!GridCellPoint(&AGrid, ACol, ARow, at)) return;
        if (ADouble) {
            QTest::mouseDClick(AGrid.viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(AGrid.viewport(), Qt::LeftButton, {}, at);
        }
    }

    int RandomColumn(const TStringGrid& AGrid) {
        QList<int> cols;
        for (int c = 0; c < AGrid.ColCount(); ++c) {
            const QRect r = AGrid.CellRect(c, AGrid.FixedRows() < AGrid.RowCount() ? AGrid.FixedRows() : 0);
            if (AGrid.ColWidths(c) > 0 && !r.isEmpty() && r.left() < AGrid.viewport()->width()) cols << c;
        }
        return cols.isEmpty() ? -1 : cols[Pick(int(cols.size()))];
    }

    void TypeToken(TStringGrid& AGrid) {
        const QString token = NewToken();
        Do(QStringLiteral("type \"%1\"").arg(token), [&AGrid, token] { TypeKeys(AGrid, token); });
    }

    // Each key to the widget it reaches as the user types it: the grid's editor once a key
    // opened one, the grid while none is open.
    static void TypeKeys(TStringGrid& AGrid, const QString& AText) {
        for (const QChar c : AText) {
            QTest::keyClick(GridKeyTarget(&AGrid), c.toLatin1());
        }
    }

    // Text the walk types: a letter and four digits starting with 9, so that a numeric
    // column keeps the digits and a changed key or name can be told to come from typing.
    QString NewToken() {
        const QString token =
            QStringLiteral("%1%2").arg(QChar(char16_t(u'k' + Pick(6)))).arg(9000 + Pick(1000));
        FTokens << token << token.mid(1);
        return token;
    }
    bool ContainsToken(const QString& AText, const QString& AToken) const {
        return AText.contains(AToken, Qt::CaseInsensitive) || AText.contains(AToken.mid(1));
    }
    bool Typed(const QString& AText) const {
        for (const QString& t : FTokens) {
            if (AText.contains(t, Qt::CaseInsensitive)) return true;
        }
        return false;
    }

    void DockRandomForm() {
        const char* command = cRegisterForms[size_t(Pick(int(cRegisterForms.size())))];
        FAnswer = Pick(2) ? mrYes : mrNo;
        FMessages.Answer(FAnswer);
        Do(QStringLiteral("dock %1 (answers %2)").arg(command, FAnswer == mrYes ? "yes" : "no"),
           [this, command] {
               if (QAction* a = FMain.MenuAction(QLatin1String(command)); a && a->isEnabled()) a->trigger();
           });
    }

    // A booking or entry dialog, or a button of the docked form's own (the lots form's
    // category list, the invoice entry), walked with keys and left with Escape: no
    // register changes.
    void OpenDialog() {
        std::vector<std::pair<QString, QPointer<QAbstractButton>>> choices;
        for (const char* c : cDialogs) {
            if (QAction* a = FMain.MenuAction(QLatin1String(c)); a && a->isEnabled() && a->isVisible()) {
                choices.emplace_back(QLatin1String(c), nullptr);
            }
        }
        if (TFormBaseParent* form = Docked()) {
            const QSet<QAbstractButton*> base = {
                form->spdbtn_Cancel, form->spdbtn_Apply,  form->spdBtnCanEdit, form->spdbtn_AddLine,
                form->spdbtn_Save,   form->spdbtn_Delete, form->SpdBtn_Insert, form->spdUp,
                form->spdRestart,    form->spdDown,       form->VirtualImage1, form->cbPanel,
                form->SelectPanel};
            // (The buttons that open a form's own dialogs; a box it ticks is a change of its own.)
            for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
                if ((qobject_cast<QToolButton*>(b) || qobject_cast<QPushButton*>(b)) && !base.contains(b) &&
                    b->isVisible() && b->isEnabled() && !form->PanelSearch->isAncestorOf(b)) {
                    choices.emplace_back(
                        QStringLiteral("button %1 %2")
                            .arg(b->objectName(), b->toolTip().isEmpty() ? b->text() : b->toolTip()),
                        b);
                }
            }
        }
        if (choices.empty()) return;
        const auto& [choice, button] = choices[size_t(Pick(int(choices.size())))];
        // What the docked form holds unconfirmed it may apply as the dialog opens; only
        // from a quiet form must the registers stay exactly as they were.
        TFormBaseParent* form = Docked();
        const bool quiet = !form || (!form->DataChanged() && !form->StringGrid->EditorMode());
        const TRegisters before = Snapshot(FMain);
        FConfirmed = false;
        const qsizetype asked = FMessages.Requests().size();
        Do(QStringLiteral("open ") + choice, [this, choice, button] {
            if (button) {
                QTest::mouseClick(button, Qt::LeftButton);
            } else {
                FMain.MenuAction(choice)->trigger();
            }
        });
        Settle();
        const TRegisters after = Snapshot(FMain);
        // (A button that acts at once, "Clear All", asks first: the answer is the user's.)
        for (qsizetype i = asked; i < FMessages.Requests().size(); ++i) {
            FConfirmed = FConfirmed || FMessages.Requests()[i].Kind == mtConfirmation;
        }
        if (quiet && !FConfirmed && after != before) {
            Fault(TKind::New, choice + QStringLiteral(" left with Escape changed a register: ") +
                                  Describe(before, after));
        }
    }

    // Close VME as the user does it: the docked form closed first, the question to save
    // answered, then the association opened again; it holds what was saved.
    void CloseVMEAndReopen() {
        CloseDockedForm();
        if (FStopped) return;
        const TRegisters atClose = Snapshot(FMain);
        const QString flags = SaveOptionsText(FMain.SaveOptions());
        const bool save = Pick(2) == 0;
        FMessages.Clear();
        FMessages.Answer(save ? mrYes : mrNo);
        Do(QStringLiteral("Close VME (answers %1)").arg(save ? "yes" : "no"),
           [this] { FMain.MenuAction(QStringLiteral("CloseVME1Click"))->trigger(); });
        Settle();
        bool asked = false;
        for (const TMessageRequest& m : FMessages.Requests()) {
            asked = asked || m.Text.contains(QStringLiteral("opslaan?"));
        }
        if (asked && atClose == FSaved) {
            Fault(FMarkMovedByEscape ? TKind::EscapeRaisesMark : TKind::New,
                  QStringLiteral("Close VME asks to save registers that did not change (flags '%1')")
                      .arg(flags));
        }
        if (!asked && atClose != FSaved) {
            Fault(TKind::New, QStringLiteral("Close VME did not ask to save changed registers: ") +
                                  Describe(FSaved, atClose));
        }
        if (FMain.ActiveVME()) {
            Fault(TKind::New, QStringLiteral("Close VME left the association open"));
            FStopped = true;
            return;
        }
        const TRegisters expected = save || !asked ? atClose : FSaved;
        FMain.OpenVME(FVMEID);
        Settle();
        FMessages.Clear();
        if (!FMain.ActiveBoekjaar()) {
            Fault(TKind::New, QStringLiteral("the association did not open again"));
            FStopped = true;
            return;
        }
        const TRegisters reopened = Snapshot(FMain);
        if (reopened != expected) {
            Fault(TKind::New, QStringLiteral("reopened, the registers differ from what was %1: %2")
                                  .arg(save ? "saved" : "kept", Describe(expected, reopened)));
        }
        FSaved = reopened;
        CheckDisk(save ? QStringLiteral("reopened after a save") : QStringLiteral("reopened"));
        FMarkMovedByEscape = false;
        FBefore = reopened;
    }

    // The docked form closed through the menu, its question answered yes. A form may
    // refuse a row it cannot keep; Escape then takes the typing back. A blank new row
    // never holds the user.
    void CloseDockedForm() {
        for (int attempt = 0; attempt < 4 && Docked(); ++attempt) {
            FMessages.Clear();
            FMessages.Answer(mrYes);
            Do(QStringLiteral("Close form"),
               [this] { FMain.MenuAction(QStringLiteral("mnu_CloseFormClick"))->trigger(); });
            Settle();
            if (!Docked()) break;
            QString said;
            for (const TMessageRequest& m : FMessages.Requests())
                said += m.Text + ' ';
            TStringGrid* grid = Docked()->StringGrid;
            if (RowBlank(*grid, grid->Row())) {
                Fault(TKind::BlankRowTrap, QStringLiteral("a blank row holds the form: ") + said);
                // The only way out a user has: fill the cell that holds him.
                Do(QStringLiteral("type a token and Enter to get out"), [this, grid] {
                    TypeKeys(*grid, NewToken());
                    QTest::keyClick(GridKeyTarget(grid), Qt::Key_Return);
                });
            } else if (attempt == 0) {
                FLog << QStringLiteral("   refused: ") + said;
                Do(QStringLiteral("Escape, Escape"), [grid] {
                    QTest::keyClick(GridKeyTarget(grid), Qt::Key_Escape);
                    QTest::keyClick(GridKeyTarget(grid), Qt::Key_Escape);
                });
            } else if (QToolButton* del = Docked()->spdbtn_Delete;
                       del && del->isVisible() && del->isEnabled()) {
                // Escape did not take it back: the user deletes the row he cannot mend.
                FLog << QStringLiteral("   refused again: ") + said;
                FStepDeletes = true;
                FMessages.Clear();
                FMessages.Answer(mrYes);
                Do(QStringLiteral("Verwijder the refused row"),
                   [del] { QTest::mouseClick(del, Qt::LeftButton); });
            }
            Settle();
        }
        if (Docked()) {
            // A row the user typed into and the form refuses: he must mend it, which a walk
            // of random text cannot. The walk ends here without judging.
            FLog << QStringLiteral("   the walk ends: the form keeps refusing its row");
            FHeld = true;
            FStopped = true;
        }
    }

    // Keys and names changed only into typed text; the change mark up when a register
    // differs from the saved one; Close VME and Exit reachable; no window left open.
    void CheckAfterStep() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            Fault(TKind::New,
                  QStringLiteral("a modal window stayed open: ") + modal->metaObject()->className());
            modal->close();
        }
        for (const char* command : {"CloseVME1Click", "Exit1Click"}) {
            QAction* a = FMain.MenuAction(QLatin1String(command));
            if (FMain.ActiveVME() && (!a || !a->isEnabled())) {
                Fault(TKind::New, QString::fromLatin1(command) + QStringLiteral(" is not reachable"));
            }
        }
        const TRegisters now = Snapshot(FMain);
        CheckKeysAndNames(FBefore, now);
        TFormBaseParent* form = Docked();
        if (now != FSaved && FMain.SaveOptions().IsEmpty() && !(form && form->DataChanged())) {
            Fault(TKind::New,
                  QStringLiteral("a register changed without a change mark: ") + Describe(FSaved, now));
        }
        LogMessages();
    }

    void CheckKeysAndNames(const TRegisters& ABefore, const TRegisters& AAfter) {
        for (const auto& [name, lines] : AAfter) {
            std::map<QString, QStringList> old;
            for (const QString& l : ABefore.count(name) ? ABefore.at(name) : QStringList()) {
                old[l.section(QLatin1Char('|'), 0, 0)] = l.split(QLatin1Char('|'));
            }
            const int nameField = NameField(name);
            for (const QString& l : lines) {
                const QStringList fields = l.split(QLatin1Char('|'));
                const auto it = old.find(fields[0]);
                if (it == old.end()) {
                    // An invoice, a transaction and a supplier get the key the program hands out.
                    if (!Typed(fields[0]) && name != QLatin1String("Facturen") &&
                        name != QLatin1String("Leveranciers") && !name.endsWith(QLatin1String("Rekening"))) {
                        Fault(FKnownTexts.contains(fields[0]) ? TKind::EscapeWritesOtherCell : TKind::New,
                              QStringLiteral("%1: a key nobody typed: %2").arg(name, l));
                    }
                } else if (nameField >= 0 && nameField < fields.size() &&
                           fields[nameField] != it->second.value(nameField) && !fields[nameField].isEmpty() &&
                           !Typed(fields[nameField])) {
                    Fault(FKnownTexts.contains(fields[nameField]) ? TKind::EscapeWritesOtherCell : TKind::New,
                          QStringLiteral("%1: the name of %2 became \"%3\" (was \"%4\")")
                              .arg(name, fields[0], fields[nameField], it->second.value(nameField)));
                }
            }
            if (!FStepDeletes) {
                QSet<QString> now;
                for (const QString& l : lines)
                    now << l.section(QLatin1Char('|'), 0, 0);
                for (const auto& [key, fields] : old) {
                    if (!now.contains(key) && now.size() < int(old.size())) {
                        Fault(TKind::New, QStringLiteral("%1: %2 vanished without a delete").arg(name, key));
                    }
                }
            }
        }
        // Every text the grid showed may be what a faulty Escape writes elsewhere.
        if (TFormBaseParent* form = Docked()) {
            for (const QStringList& row : GridTexts(*form->StringGrid)) {
                for (const QString& c : row)
                    FKnownTexts << c;
            }
        }
    }

    void Do(const QString& AWhat, const std::function<void()>& AAction) {
        FLog << QStringLiteral("%1: %2").arg(FStep).arg(AWhat);
        // A modal window the action opens gets a short walk of keys, then Escape.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [this] { WalkModal(); });
        watch.start();
        AAction();
        watch.stop();
        LogMarkMoves();
    }

    void WalkModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || FWalking.contains(modal)) return;
        FWalking.insert(modal);
        ++FModals;
        QPointer<QWidget> guard(modal);
        // A window opened from this one needs a timer of its own: this one waits in its slot.
        QTimer nested;
        nested.setInterval(20);
        QObject::connect(&nested, &QTimer::timeout, [this] { WalkModal(); });
        nested.start();
        FLog << QStringLiteral("   modal %1 \"%2\"")
                    .arg(modal->metaObject()->className(), modal->windowTitle());
        const int keys = Pick(10);
        FShare = {};
        bool confirmNow = false;
        for (int i = 0; i < keys && guard && guard->isVisible() && !confirmNow; ++i) {
            QWidget* target = QApplication::focusWidget();
            if (!target || !guard->isAncestorOf(target)) target = guard;
            const int roll = Pick(7);
            // (What is typed next, into the cell again or into a total, is the user's own
            // change of it.)
            if (roll == 0 || roll == 4 || roll == 6) FShare = {};
            auto* dateField = qobject_cast<TDateField*>(target);
            if (!dateField && target->parentWidget())
                dateField = qobject_cast<TDateField*>(target->parentWidget());
            if (roll == 4 && dateField && !dateField->Typing()) {
                // A date field left with Tab shows the date typed, or the date it held when
                // the typing was no date: never a third date.
                const QString held = dateField->date().toString(QStringLiteral("d/M/yyyy"));
                // (An amount's digits typed there are a date typed without its slashes.)
                QString value = NewValue();
                while (!value.contains(QLatin1Char('/')))
                    value = NewValue();
                FLog << QStringLiteral("   type \"%1\" into %2, Tab").arg(value, dateField->objectName());
                QTest::keyClicks(target, value);
                QTest::keyClick(target, Qt::Key_Tab);
                const QString shown = dateField->text();
                if (!SameValue(shown, value) && !SameValue(shown, held)) {
                    Fault(TKind::TypedValueNotKept,
                          QStringLiteral("typed \"%1\" into %2 of %3, which showed \"%4\"; "
                                         "it shows \"%5\"")
                              .arg(value, dateField->objectName(), modal->metaObject()->className(), held,
                                   shown));
                }
            } else if (roll == 3 && TypeIntoModalGrid(*modal)) {
                // (An amount typed into a cell of the dialog's grid, judged there.)
            } else if (roll == 5 && ClickIntoField(*modal)) {
                // (The field a user clicks into, as he does to mend what it holds.)
            } else if (roll == 6 && RetypeAmount(*modal)) {
                // (An amount typed anew is often what a user confirms next.)
                confirmNow = Pick(2) == 0;
            } else if (roll == 0 || (roll == 4 && !dateField)) {
                // (An amount with a comma too many is a slip a user makes, as an impossible
                // date is.)
                const QString token = roll == 0 ? NewToken() : Pick(4) == 0 ? AmountSlip() : NewValue();
                FLog << QStringLiteral("   type \"%1\" into %2").arg(token, FieldName(*modal, target));
                QTest::keyClicks(target, token);
            } else if (roll == 1) {
                FLog << QStringLiteral("   Shift+Tab");
                QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
            } else {
                FLog << QStringLiteral("   Tab");
                QTest::keyClick(target, Qt::Key_Tab);
            }
            QCoreApplication::processEvents();
            if (guard) CheckShareKept(*modal, false);
        }
        // Confirmed now and then, with Enter or a press on the dialog's confirming button, as
        // a user ends an entry; a dialog that takes it books what its fields hold, which must
        // then be dates where it asks dates and amounts where it asks amounts.
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (dialog && guard && guard->isVisible() && (confirmNow || Pick(3) == 0)) {
            QStringList noDates;
            for (TDateField* field : dialog->findChildren<TDateField*>()) {
                const QString text = field->text().trimmed();
                if (field->isVisible() && !text.isEmpty() &&
                    !QDate::fromString(text, QStringLiteral("d/M/yyyy")).isValid())
                    noDates << field->objectName() + QStringLiteral(" \"") + text + '"';
            }
            QStringList noAmounts;
            for (const auto& [field, name] : AmountFields(*dialog)) {
                if (field->isVisible() && field->isEnabled() && !field->isReadOnly() &&
                    !ReadsAsAmount(field->text()))
                    noAmounts << QLatin1String(name) + QStringLiteral(" \"") + field->text() + '"';
            }
            QPushButton* confirm = nullptr;
            for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
                if (b->isDefault() && b->isVisible() && b->isEnabled()) confirm = b;
            }
            const bool press = confirm && Pick(2) == 0;
            QWidget* target = QApplication::focusWidget();
            if (!target || !guard->isAncestorOf(target)) target = guard;
            if (press) {
                FLog << QStringLiteral("   click \"%1\"").arg(confirm->text());
                QTest::mouseClick(confirm, Qt::LeftButton);
            } else {
                FLog << QStringLiteral("   Enter");
                QTest::keyClick(target, Qt::Key_Return);
            }
            QCoreApplication::processEvents();
            if (guard && !guard->isVisible() && dialog->result() == QDialog::Accepted) {
                FConfirmed = true;
                const QString how = press ? QStringLiteral("a press on \"%1\"").arg(confirm->text())
                                          : QStringLiteral("Enter");
                if (!noDates.isEmpty()) {
                    Fault(TKind::BooksWithNoDate, QStringLiteral("%1 took %2 while %3 held no date")
                                                      .arg(modal->metaObject()->className(), how,
                                                           noDates.join(QStringLiteral(", "))));
                }
                if (!noAmounts.isEmpty()) {
                    Fault(TKind::BooksWithNoAmount, QStringLiteral("%1 took %2 while %3 held no amount")
                                                        .arg(modal->metaObject()->className(), how,
                                                             noAmounts.join(QStringLiteral(", "))));
                }
                CheckShareKept(*modal, true);
            }
        }
        FShare = {};
        for (int i = 0; i < 3 && guard && guard->isVisible(); ++i) {
            QWidget* target = QApplication::focusWidget();
            if (!target || !guard->isAncestorOf(target)) target = guard;
            FLog << QStringLiteral("   Escape");
            QTest::keyClick(target, Qt::Key_Escape);
            QCoreApplication::processEvents();
        }
        if (guard && guard->isVisible()) {
            Fault(TKind::New,
                  QStringLiteral("Escape does not leave %1").arg(guard->metaObject()->className()));
            guard->close();
        }
        nested.stop();
        FWalking.remove(modal);
    }

    // An amount typed into a cell of a grid of the dialog AModal (an owner split, an invoice
    // split) and left with Return, Tab or a click on another row is what the cell shows, or
    // what it held where the dialog said why it refused it. False where the dialog has no
    // cell to type in.
    bool TypeIntoModalGrid(QWidget& AModal) {
        std::vector<TStringGrid*> grids;
        for (TStringGrid* g : AModal.findChildren<TStringGrid*>()) {
            if (g->isVisible() && g->RowCount() > g->FixedRows()) grids.push_back(g);
        }
        if (grids.empty()) return false;
        TStringGrid& grid = *grids[size_t(Pick(int(grids.size())))];
        std::vector<std::pair<int, int>> cells;
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
            for (int c = grid.FixedCols(); c < grid.ColCount(); ++c) {
                // (A grid that tells no cells apart opens its editor where it takes typing.)
                if (grid.ColWidths(c) > 0 && (!grid.OnCanEditCell || grid.OnCanEditCell(c, r)))
                    cells.emplace_back(c, r);
            }
        }
        if (cells.empty()) return false;
        // (A grid that opens its editor on some columns only is tried on a few cells.)
        FLog << QStringLiteral("   clicks on cells of %1").arg(grid.objectName());
        int col = -1;
        int row = -1;
        QPoint at;
        for (int attempt = 0; attempt < 4 && col < 0; ++attempt) {
            const auto [c, r] = cells[size_t(Pick(int(cells.size())))];
            if (!GridCellPoint(&grid, c, r, at)) continue;
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
            // (A cell of a grid that edits in place takes the keys typed on it; another
            // grid opens its editor on a double-click.)
            if (!grid.EditorMode() && !grid.HasOption(goEditing)) {
                QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
                QCoreApplication::processEvents();
            }
            const bool open = grid.EditorMode() && grid.InplaceEditor();
            if (grid.Col() == c && grid.Row() == r && (open || grid.HasOption(goEditing))) {
                col = c;
                row = r;
            }
        }
        if (col < 0) return false;
        QString value = NewValue();
        while (value.contains(QLatin1Char('/')))
            value = NewValue();
        const int other = row + 1 < grid.RowCount() ? row + 1 : row - 1;
        const int way = other < grid.FixedRows() ? Pick(2) : Pick(3);
        static const char* const ways[] = {"Return", "Tab", "a click on another row"};
        FLog << QStringLiteral("   type \"%1\" into (%2,%3) of %4, then %5")
                    .arg(value)
                    .arg(col)
                    .arg(row)
                    .arg(grid.objectName(), QLatin1String(ways[way]));
        const QString held = grid.Cells(col, row);
        const qsizetype asked = FMessages.Requests().size();
        if (grid.EditorMode() && grid.InplaceEditor()) grid.InplaceEditor()->selectAll();
        TypeKeys(grid, value);
        if (way == 0) {
            QTest::keyClick(GridKeyTarget(&grid), Qt::Key_Return);
        } else if (way == 1) {
            QTest::keyClick(GridKeyTarget(&grid), Qt::Key_Tab);
        } else if (GridCellPoint(&grid, col, other, at)) {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        }
        QCoreApplication::processEvents();
        const bool refused = FMessages.Requests().size() > asked;
        const bool stillTyping =
            grid.EditorMode() && grid.Col() == col && grid.Row() == row && grid.InplaceEditor();
        const QString shown = stillTyping ? grid.InplaceEditor()->text() : grid.Cells(col, row);
        if (way == 1 && !refused && (grid.Col() != col || grid.Row() != row) && grid.OnCanEditCell &&
            !grid.OnCanEditCell(grid.Col(), grid.Row())) {
            Fault(TKind::TabOntoReadOnlyCell,
                  QStringLiteral("Tab from (%1,%2) of %3 in %4 went to (%5,%6), which takes no typing")
                      .arg(col)
                      .arg(row)
                      .arg(grid.objectName(), AModal.metaObject()->className())
                      .arg(grid.Col())
                      .arg(grid.Row()));
            return true;
        }
        // What the cell took it keeps until the user types again: the dialog books it.
        if (SameValue(shown, value) && !stillTyping) {
            FShare = {&grid, col, row, shown, value};
            return true;
        }
        FShare = {};
        if (SameValue(shown, value) || (refused && shown == held)) return true;
        Fault(TKind::TypedValueNotKept,
              QStringLiteral("typed \"%1\" into (%2,%3) of %4 in %5, which showed \"%6\"; "
                             "it shows \"%7\"%8")
                  .arg(value)
                  .arg(col)
                  .arg(row)
                  .arg(grid.objectName(), AModal.metaObject()->className(), held, shown,
                       refused ? QString() : QStringLiteral(", unsaid")));
        return true;
    }

    // A click into one of the dialog's fields a user types in. False where it has none.
    bool ClickIntoField(QWidget& AModal) {
        std::vector<QWidget*> fields;
        for (QLineEdit* e : AModal.findChildren<QLineEdit*>()) {
            // (A date field's line and a grid's cell editor are reached through their owners.)
            if (e->isVisible() && e->isEnabled() && !e->isReadOnly() &&
                !qobject_cast<QDateEdit*>(e->parentWidget()) &&
                !qobject_cast<TStringGrid*>(e->parentWidget() ? e->parentWidget()->parentWidget() : nullptr))
                fields.push_back(e);
        }
        for (TDateField* d : AModal.findChildren<TDateField*>()) {
            if (d->isVisible() && d->isEnabled()) fields.push_back(d);
        }
        if (fields.empty()) return false;
        QWidget* field = fields[size_t(Pick(int(fields.size())))];
        FLog << QStringLiteral("   click into ") + FieldName(AModal, field);
        QTest::mouseClick(field, Qt::LeftButton);
        return true;
    }
    // An amount field of the dialog clicked into, its text selected and typed over: an
    // amount, or now and then one with a comma too many. False where the dialog has none.
    bool RetypeAmount(QWidget& AModal) {
        std::vector<std::pair<QLineEdit*, const char*>> fields;
        for (const auto& f : AmountFields(AModal)) {
            if (f.first->isVisible() && f.first->isEnabled() && !f.first->isReadOnly()) fields.push_back(f);
        }
        if (fields.empty()) return false;
        const auto& [field, name] = fields[size_t(Pick(int(fields.size())))];
        const QString value = Pick(3) == 0 ? AmountSlip() : NewValue();
        FLog << QStringLiteral("   click into %1, type \"%2\" over it").arg(QLatin1String(name), value);
        QTest::mouseClick(field, Qt::LeftButton);
        QCoreApplication::processEvents();
        if (field->hasFocus()) {
            field->selectAll();
            QTest::keyClicks(field, value);
        }
        return true;
    }
    QString AmountSlip() { return QStringLiteral("%1,%2,%3").arg(Pick(100)).arg(Pick(10)).arg(Pick(10)); }
    // The last amount typed into a cell of a dialog's grid still stands there after a step
    // that typed nothing, and, the dialog confirmed, is what an owner split hands on.
    void CheckShareKept(QWidget& AModal, bool AConfirmed) {
        TStringGrid* grid = FShare.Grid;
        if (!grid || !AModal.isAncestorOf(grid) || FShare.Row >= grid->RowCount()) return;
        const bool open = grid->EditorMode() && grid->Col() == FShare.Col && grid->Row() == FShare.Row &&
                          grid->InplaceEditor();
        const QString now = open ? grid->InplaceEditor()->text() : grid->Cells(FShare.Col, FShare.Row);
        if (!SameValue(now, FShare.Shown)) {
            Fault(TKind::TypedShareLost,
                  QStringLiteral("typed \"%1\" into (%2,%3) of %4 in %5, which showed \"%6\"; "
                                 "%7 it shows \"%8\"")
                      .arg(FShare.Typed)
                      .arg(FShare.Col)
                      .arg(FShare.Row)
                      .arg(grid->objectName(), AModal.metaObject()->className(), FShare.Shown,
                           AConfirmed ? QStringLiteral("confirmed,") : QStringLiteral("now"), now));
            FShare = {};
            return;
        }
        auto* split = qobject_cast<TFormVerdeling*>(&AModal);
        if (AConfirmed && split && FShare.Col == TFormVerdeling::cColBedrag &&
            FShare.Row <= split->DataRowCount() &&
            !SameValue(BedragToCurrStr(split->getVerdeling(FShare.Row)), FShare.Shown)) {
            Fault(TKind::TypedShareLost,
                  QStringLiteral("the owner split confirmed hands on %1 for %2, whose cell shows \"%3\"")
                      .arg(BedragToCurrStr(split->getVerdeling(FShare.Row)), split->getEigenaarID(FShare.Row),
                           FShare.Shown));
        }
    }
    // The fields of a booking dialog that take an amount, by the name they have in it.
    static std::vector<std::pair<QLineEdit*, const char*>> AmountFields(QWidget& ADialog) {
        if (auto* d = qobject_cast<TForm_FactuurIngave*>(&ADialog))
            return {{d->ed_Factuurbedrag, "ed_Factuurbedrag"},
                    {d->ed_BTWPercent, "ed_BTWPercent"},
                    {d->ed_BTWBedrag, "ed_BTWBedrag"}};
        QLineEdit* amount = nullptr;
        if (auto* d = qobject_cast<TFormBankVerrichting*>(&ADialog)) amount = d->edBedrag;
        if (auto* d = qobject_cast<TFormInterneOverboeking*>(&ADialog)) amount = d->edBedrag;
        if (auto* d = qobject_cast<TFormIngaveFinancieel*>(&ADialog)) amount = d->edBedrag;
        if (auto* d = qobject_cast<TFormInvoerDV*>(&ADialog)) amount = d->edBedrag;
        if (auto* d = qobject_cast<TFormBetalingsTransfer*>(&ADialog)) amount = d->edBedrag;
        if (auto* d = qobject_cast<TFormUpdateOpvraging*>(&ADialog)) amount = d->edBedrag;
        if (auto* d = qobject_cast<TFormVerdeling*>(&ADialog)) amount = d->edBedrag;
        if (amount) return {{amount, "edBedrag"}};
        return {};
    }
    static QString FieldName(QWidget& ADialog, QWidget* AField) {
        for (const auto& [field, name] : AmountFields(ADialog)) {
            if (field == AField) return QLatin1String(name);
        }
        return AField->objectName().isEmpty() ? QString::fromLatin1(AField->metaObject()->className())
                                              : AField->objectName();
    }
    // Empty, or a number with at most one decimal comma, thousands points and a currency
    // or percent sign as the field writes it.
    static bool ReadsAsAmount(QString AText) {
        AText.remove(QChar(u'€')).remove(QLatin1Char('%')).remove(QLatin1Char('.'));
        AText.remove(QLatin1Char(' ')).remove(QChar(0xA0));
        static const QRegularExpression amount(QStringLiteral("^-?(\\d+(,\\d*)?|,\\d+)?$"));
        return amount.match(AText).hasMatch();
    }

    // Where the change mark moved, so that a mark nobody's change raised can be traced to
    // its step.
    void LogMarkMoves() {
        const TFormBaseParent* form = Docked();
        const QString mark = QStringLiteral("form %1, flags '%2'")
                                 .arg(form && form->DataChanged() ? "up" : "down",
                                      SaveOptionsText(FMain.SaveOptions()).trimmed());
        if (mark != FMark) FLog << QStringLiteral("   mark: ") + mark;
        FMark = mark;
    }

    void LogMessages() {
        for (const TMessageRequest& m : FMessages.Requests()) {
            FLog << QStringLiteral("   said: %1 %2").arg(m.Title, m.Text.left(120));
        }
        FMessages.Clear();
    }

    void Fault(TKind AKind, const QString& AText) {
        const QString line = QStringLiteral("step %1 (%2): %3").arg(FStep).arg(KindName(AKind), AText);
        FLog << QStringLiteral("   !! ") + line;
        FFaults << line;
        FStopped = true;
    }

    TFormBaseParent* Docked() const { return qobject_cast<TFormBaseParent*>(FMain.CurrentForm()); }
    QString FormName() const {
        return FMain.CurrentForm() ? FMain.CurrentForm()->metaObject()->className() : QString();
    }
    int Pick(int AN) { return AN <= 0 ? 0 : int(FRng() % uint32_t(AN)); }
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (auto* form = qobject_cast<TFormBaseParent*>(FormMain ? FormMain->CurrentForm() : nullptr)) {
            (void)Settled(form);
        }
    }
    static QList<QStringList> GridTexts(const TStringGrid& AGrid) {
        QList<QStringList> rows;
        for (int r = 0; r < AGrid.RowCount(); ++r)
            rows << AGrid.RowTexts(r);
        return rows;
    }
    // Every line that differs between the two is one of the record AKey.
    static bool OnlyRecordChanged(const TRegisters& ABefore, const TRegisters& AAfter, const QString& AKey) {
        const auto within = [&AKey](const TRegisters& AOne, const TRegisters& AOther) {
            for (const auto& [name, lines] : AOne) {
                const QStringList other = AOther.count(name) ? AOther.at(name) : QStringList();
                for (const QString& l : lines) {
                    if (!other.contains(l) && l.section(QLatin1Char('|'), 0, 0) != AKey) return false;
                }
            }
            return true;
        };
        return !AKey.isEmpty() && within(ABefore, AAfter) && within(AAfter, ABefore);
    }
    // A changed record whose new fields were all on screen already, as another cell's text.
    static bool NewValuesShown(const TRegisters& ABefore, const TRegisters& AAfter,
                               const QList<QStringList>& ACells) {
        QSet<QString> shown;
        for (const QStringList& row : ACells) {
            for (const QString& c : row)
                shown << c;
        }
        for (const auto& [name, lines] : AAfter) {
            const QStringList before = ABefore.count(name) ? ABefore.at(name) : QStringList();
            for (const QString& l : lines) {
                if (before.contains(l)) continue;
                if (!shown.contains(l.section(QLatin1Char('|'), 0, 0))) return false;
            }
        }
        return true;
    }
    static QList<QStringList> WithoutBlankRows(QList<QStringList> ARows, int AFixedCols) {
        ARows.removeIf([AFixedCols](const QStringList& ARow) {
            for (int c = AFixedCols; c < ARow.size(); ++c) {
                if (!ARow[c].trimmed().isEmpty()) return false;
            }
            return true;
        });
        return ARows;
    }
    static bool RowBlank(const TStringGrid& AGrid, int ARow) {
        return WithoutBlankRows({AGrid.RowTexts(ARow)}, AGrid.FixedCols()).isEmpty();
    }
    static QString GridDiff(const QList<QStringList>& ABefore, const QList<QStringList>& AAfter) {
        if (ABefore.size() != AAfter.size()) {
            return QStringLiteral("%1 rows became %2").arg(ABefore.size()).arg(AAfter.size());
        }
        QStringList out;
        for (int r = 0; r < ABefore.size(); ++r) {
            for (int c = 0; c < std::max(ABefore[r].size(), AAfter[r].size()); ++c) {
                if (ABefore[r].value(c) != AAfter[r].value(c)) {
                    out << QStringLiteral("(%1,%2) \"%3\" -> \"%4\"")
                               .arg(c)
                               .arg(r)
                               .arg(ABefore[r].value(c), AAfter[r].value(c));
                }
            }
        }
        return out.join(QStringLiteral(", "));
    }
    // A cell that took the text of another cell of its row.
    static bool OtherCellText(const QList<QStringList>& ABefore, const QList<QStringList>& AAfter) {
        if (ABefore.size() != AAfter.size()) return false;
        for (int r = 0; r < ABefore.size(); ++r) {
            for (int c = 0; c < ABefore[r].size(); ++c) {
                if (ABefore[r].value(c) != AAfter[r].value(c) && ABefore[r].contains(AAfter[r].value(c)))
                    return true;
            }
        }
        return false;
    }

    TFormMain& FMain;
    TScriptedMessageService& FMessages;
    std::mt19937 FRng;
    uint32_t FSeed;
    int FStep = 0;
    int FVMEID = 0;
    // The modal windows walked so far.
    int FModals = 0;
    int FAnswer = mrYes;
    bool FStopped = false;
    bool FHeld = false;
    bool FStepDeletes = false;
    bool FMarkMovedByEscape = false;
    // A dialog of the last step was confirmed and may have booked.
    bool FConfirmed = false;
    TRegisters FSaved;
    TDiskTables FDisk;
    TTableRows FSavedTables;
    bool FDiskSkipped = false;
    TRegisters FBefore;
    QSet<QString> FTokens;
    QSet<QString> FKnownTexts;
    QSet<QWidget*> FWalking;
    // The last amount a dialog's grid took as typed, while nothing else was typed after it.
    struct TShare {
        QPointer<TStringGrid> Grid;
        int Col = -1;
        int Row = -1;
        QString Shown;
        QString Typed;
    } FShare;
    QStringList FLog;
    QStringList FFaults;
    // The change mark as last logged.
    QString FMark;
};

// One walk: on the demo (AEmpty false) or on a new association with empty registers.
struct TWalkCase {
    uint32_t Seed;
    bool Empty;
    // Its length where it differs from the others' (its fault came late in the walk).
    int Steps = 0;
};

class RegisterWalk : public ProgramOnDemo, public ::testing::WithParamInterface<TWalkCase> {
protected:
    void Walk(uint32_t ASeed, bool AEmpty, int ASteps) {
        MakeDemo();
        std::unique_ptr<TFormMain> form = Start();
        form->activateWindow();
        (void)QTest::qWaitForWindowActive(form.get(), 1000);
        if (AEmpty) {
            OpenNewVME(*form);
            ASSERT_NE(form->ActiveVME(), nullptr);
            ASSERT_EQ(form->ActiveVME()->Naam(), QStringLiteral("De Linde"));
            ASSERT_EQ(form->Eigenaars().Count(), 0);
            ASSERT_EQ(form->Kavels().Count(), 0);
        }
        Messages.Clear();
        TRegisterWalk walk(*form, Messages, ASeed, Database);
        walk.Run(ASteps);
        walk.SaveAndExit();
        const QString report = walk.Report();
        EXPECT_FALSE(walk.Failed()) << report.toStdString();
        std::cout << "[walk] seed " << ASeed << (AEmpty ? " (empty)" : " (demo)") << ": " << walk.Steps()
                  << " steps" << (walk.Held() ? ", ended on a refused row" : "")
                  << (walk.Held() && walk.DiskSkipped() ? ", workbooks not compared" : "") << "\n";
        // (MERVALO_WALK_LOG prints the steps of every walk, to see what a run reached.)
        if (qEnvironmentVariableIsSet("MERVALO_WALK_LOG")) std::cout << report.toStdString() << "\n";
        if (walk.Failed()) return;
        // (A walk held by a row the form keeps refusing saved nothing of it: the workbooks
        // still hold its last save, which they are compared with. The user must mend that row
        // before he can leave the form, which random text cannot.)
        if (walk.Held()) {
            const QStringList differences = walk.DiskSinceLastSave();
            EXPECT_TRUE(differences.isEmpty()) << differences.join(QLatin1Char('\n')).toStdString() << '\n'
                                               << report.toStdString();
            return;
        }
        Messages.Clear();
        EXPECT_TRUE(form->close()) << report.toStdString();
        for (const TMessageRequest& r : Messages.Requests()) {
            ADD_FAILURE() << "Exit asked: " << r.Text.toStdString() << '\n' << report.toStdString();
        }
    }
    static int Steps(int AOwn) {
        const int steps = qEnvironmentVariableIntValue("MERVALO_WALK_STEPS");
        return steps > 0 ? steps : AOwn > 0 ? AOwn : 100;
    }
};

TEST_P(RegisterWalk, Seed) {
    Walk(GetParam().Seed, GetParam().Empty, Steps(GetParam().Steps));
}

std::vector<TWalkCase> FixedSeeds() {
    std::vector<TWalkCase> cases;
    if (qEnvironmentVariableIsSet("MERVALO_WALK_SEED")) {
        const uint32_t seed = qEnvironmentVariable("MERVALO_WALK_SEED").toUInt();
        const bool empty = qEnvironmentVariableIsSet("MERVALO_WALK_EMPTY")
                               ? qEnvironmentVariableIntValue("MERVALO_WALK_EMPTY") != 0
                               : seed % 3 == 0;
        cases.push_back({seed, empty});
        return cases;
    }
    const int extra = qEnvironmentVariableIntValue("MERVALO_WALK_SEEDS");
    const uint32_t first = qEnvironmentVariable("MERVALO_WALK_FIRST").toUInt();
    if (extra > 0) {
        for (int i = 0; i < extra; ++i)
            cases.push_back({first + uint32_t(i), (first + uint32_t(i)) % 3 == 0});
        return cases;
    }
    // Numbered as in the long run: a seed divisible by 3 on a new association.
    for (uint32_t s : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u}) {
        cases.push_back({s, s % 3 == 0});
    }
    // Walks that once found a change mark outliving what raised it: a pick into a row then
    // deleted, a save while a cell was open, a record added and deleted, a 0 typed over an
    // empty whole number.
    for (uint32_t s : {48u, 80u, 276u, 41u}) {
        cases.push_back({s, s % 3 == 0, 150});
    }
    // Walks that once found a cell showing or keeping other than what was typed: a zero
    // opened as an empty cell, a full cell that took no typing over its selected text, the
    // lots' key sums still counting a lot abandoned with Escape.
    for (uint32_t s : {294u, 77u, 20u}) {
        cases.push_back({s, s % 3 == 0, 150});
    }
    // Walks that found a chart of accounts typed back to what it held still marked for
    // saving, a type of more digits than any integer taken as 0, and a used account's
    // number the refusal put back judged as a lost value.
    for (const auto& [s, steps] :
         std::vector<std::pair<uint32_t, int>>{{565u, 60}, {776u, 70}, {803u, 40}, {899u, 70}}) {
        cases.push_back({s, s % 3 == 0, steps});
    }
    // Walks of a new association that found a new row typed into going nowhere: a row
    // refused for a new one (471, 507), a blank row left behind a refused cell (573); and
    // one whose form's own button filled a pane stored by a click before Escape (546).
    for (const auto& [s, steps] :
         std::vector<std::pair<uint32_t, int>>{{471u, 70}, {507u, 100}, {573u, 110}, {546u, 150}}) {
        cases.push_back({s, true, steps});
    }
    // A walk whose digits, typed into a lot's key, ran past what a key holds: once stored as
    // no key at all, now refused with a message.
    cases.push_back({86u, false, 130});
    // Walks that find Tab landing on a cell that takes no typing, in the lots (29; seed 5
    // above in the lot types), and an invoice entry confirmed by a press on "Bekrachtigen"
    // while its amount held "83,0,7" (65).
    for (const auto& [s, steps] : std::vector<std::pair<uint32_t, int>>{{29u, 60}, {65u, 90}}) {
        cases.push_back({s, false, steps});
    }
    // A walk that found the reserve funds, typed into and taken back, marked for saving at
    // their close with no fund changed.
    cases.push_back({2489u, false, 35});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Walks, RegisterWalk, ::testing::ValuesIn(FixedSeeds()),
                         [](const ::testing::TestParamInfo<TWalkCase>& AInfo) {
                             return std::to_string(AInfo.param.Seed) +
                                    (AInfo.param.Empty ? "_empty" : "_demo");
                         });
} // namespace

// The walk's own judgement of what a cell shows against what was typed: the ways a value is
// written otherwise pass, every changed value is a fault.
TEST(RegisterWalkJudgement, TellsTheSameValueFromAnother) {
    const struct {
        const char* Shown;
        const char* Typed;
        bool Same;
        bool WholeNumbers = false;
    } cases[] = {
        {"12,34", "12,34", true},
        {"1.500,00", "1500", true},
        {"03/04/2025", "3/4/2025", true},
        {"1212", "12/12", true},
        {"1.212,00", "12/12", true},
        {"1234", "123456", true},
        {"954100", "9.541,00", true},
        {"Haag snoeien", "haag", true},
        {"12,34", "-12,34", false},
        {"15,00", "1.500,00", false},
        {"1.234,00", "12,34", false},
        {"0,12", "12,34", false},
        {"4/4/2025", "3/4/2025", false},
        {"03/05/2025", "3/4/2025", false},
        {"", "12", false},
        {"1234", "-12,34", false},
        {"9175", "-91,75", true, true},
        {"292202597372061", "0292202597372061", true, true},
        {"292202597372062", "0292202597372061", false, true},
        {"9175", "-91,75", false},
        {"99.811.132.025,00", "99811/13/2025", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameValue(QString::fromUtf8(c.Shown), QString::fromUtf8(c.Typed), c.WholeNumbers), c.Same)
            << '"' << c.Shown << "\" for \"" << c.Typed << '"';
    }
}
