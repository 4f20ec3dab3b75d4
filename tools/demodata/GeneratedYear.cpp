/*
 * Fills a model in memory with an invented fiscal year 2025, stores it in workbooks and turns a
 * model into lines of text. The generating functions take their values from running numbers
 * instead of chance, so equal sizes and equal starting contents give the same year again. They
 * share one TModelContext: ledger accounts, owners, lots and suppliers have to be in it before the
 * invoices and payment lines that look them up. WriteYear hands such a context to the save
 * routines, and DumpYear flattens one into text that can be compared with the dump of another.
 */
#include "GeneratedYear.h"

#include <cmath>

namespace {
// PersonName derives both name positions from the sizes of the two tables, so a name added or
// removed here gives later indexes other names and mail addresses. A first name must have no
// space, because MailOf puts its dot after as many characters as the first name has.
const char* const cFirstNames[] = {"Jan",   "Marie", "Pieter", "An",       "Luc",   "Els",
                                   "Koen",  "Sofie", "Tom",    "Lies",     "Wim",   "Katrien",
                                   "Bart",  "Inge",  "Geert",  "Veerle",   "Dirk",  "Hilde",
                                   "Johan", "Griet", "Filip",  "Nathalie", "Stijn", "Ilse"};
const char* const cLastNames[] = {"Peeters",   "Janssens",  "Maes",      "Jacobs",   "Mertens",
                                  "Willems",   "Claes",     "Goossens",  "Wouters",  "De Smet",
                                  "Dubois",    "Hermans",   "Aerts",     "Lambert",  "Martens",
                                  "Dupont",    "Claeys",    "Verhaegen", "Pauwels",  "Vermeulen",
                                  "De Clercq", "Van Damme", "Hendrickx", "Michiels", "Coppens"};
const char* const cStreets[] = {"Kerkstraat",   "Stationsstraat", "Molenstraat", "Dorpsstraat",
                                "Schoolstraat", "Nieuwstraat",    "Kapelstraat"};
// Streets and towns both have seven entries and are picked with the same index, so a street always
// comes with the same town: Stationsstraat with Gentbrugge.
const char* const cTowns[][2] = {{"9000", "Gent"},       {"9050", "Gentbrugge"}, {"9820", "Merelbeke"},
                                 {"9030", "Mariakerke"}, {"2000", "Antwerpen"},  {"1000", "Brussel"},
                                 {"9300", "Aalst"}};

// First and last name of person AIndex (from 0): a different pair for the first 600.
QString PersonName(int AIndex) {
    constexpr int firsts = int(std::size(cFirstNames)), lasts = int(std::size(cLastNames));
    const int first = AIndex % firsts;
    // Each full round of the 24 first names moves the last names on by one: index 0 is Jan
    // Peeters, 24 is Jan Janssens. Adding the first name's position gives neighbours different
    // last names as well: index 25 is Marie Maes.
    const int last = (AIndex / firsts + first) % lasts;
    QString name =
        QString::fromUtf8(cFirstNames[first]) + QLatin1Char(' ') + QString::fromUtf8(cLastNames[last]);
    // From 600 on the pairs come round again, and the number of the round keeps the names apart:
    // index 600 is "Jan Peeters (2)".
    if (AIndex >= firsts * lasts) {
        name += QStringLiteral(" (%1)").arg(AIndex / (firsts * lasts) + 1);
    }
    return name;
}

// A mail address made of the name: "jan.peeters@example.org".
QString MailOf(const QString& AName, int AIndex) {
    // AIndex has to be the index AName was made from: the name gives the letters, the index only
    // the place of the dot. Index 600 keeps its round number without the brackets, as
    // jan.peeters2.
    QString local = AName.toLower();
    local.remove(QLatin1Char(' ')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const int firsts = int(std::size(cFirstNames));
    local.insert(int(QString::fromUtf8(cFirstNames[AIndex % firsts]).size()), QLatin1Char('.'));
    return local + QStringLiteral("@example.org");
}

// The VAT in an amount that includes it, to the cent.
Currency VATIn(Currency ATotal, int ARate) {
    // Units are hundredths of a cent, so dividing by 100 gives cents. 121.00 at 21% is 12100 * 21
    // / 121 = 2100 cents. llround rounds halves away from zero, so a negative total gets exactly
    // the negative of the VAT in the positive one.
    return Currency::FromCents(std::llround(double(ATotal.Units()) / 100.0 * ARate / (100.0 + ARate)));
}
} // namespace

// Makes a Belgian account number that passes both checks: the national one in the last two digits
// and the IBAN one behind "BE". ATenDigits must not be negative or longer than ten digits, since
// the padding fills up short numbers but does not cut long ones.
QString BelgianIBAN(qint64 ATenDigits) {
    // The national check is the remainder by 97, written as 97 when it is 0. For 733101117, the
    // number of owner 1, it is 46.
    const int check = int(ATenDigits % 97 == 0 ? 97 : ATenDigits % 97);
    const QString bban =
        QStringLiteral("%1%2").arg(ATenDigits, 10, 10, QLatin1Char('0')).arg(check, 2, 10, QLatin1Char('0'));
    // "BE00" moved behind the number, the letters as numbers (B = 11, E = 14).
    const QString digits = bban + QStringLiteral("111400");
    // The 18 digits are taken one by one, so only a remainder below 97 is carried along instead of
    // the whole number. For owner 1 it ends at 65, which makes the check digits 98 - 65 = 33.
    int rest = 0;
    for (QChar c : digits) {
        rest = (rest * 10 + c.digitValue()) % 97;
    }
    return QStringLiteral("BE%1").arg(98 - rest, 2, 10, QLatin1Char('0')) + bban;
}

// Counts from 1 like the owner IDs, while PersonName counts from 0.
QString GeneratedOwnerName(int AIndex) {
    return PersonName(AIndex - 1);
}

// Owners and suppliers each have a starting number and a step of their own, so an account follows
// from the index alone and can be worked out again without the model, as the invoices do for their
// supplier.
QString GeneratedOwnerAccount(int AIndex) {
    return BelgianIBAN(733100000 + qint64(AIndex) * 1117);
}

QString GeneratedSupplierAccount(int AIndex) {
    return BelgianIBAN(1430000000 + qint64(AIndex) * 7919);
}

// The list takes over the association and the association takes over the year, so the pointer
// returned is a borrowed one that must not be deleted.
TBoekjaar* AddActiveAssociation(TModelContext& AContext, const QString& ANaam) {
    TVME* vme = AContext.VMEList().Add(std::make_unique<TVME>(1));
    vme->SetNaam(ANaam);
    auto year = std::make_unique<TBoekjaar>();
    year->SetBoekjaarID(1);
    year->SetPeriod(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    TBoekjaar* added = vme->AddBoekjaar(std::move(year));
    AContext.SetActiveVME(vme);
    vme->SetActiveBoekjaar(added);
    return added;
}

// AWidth is a minimum: GenID("F2025", 7, 4) gives "F20250007", and a number too long for the width
// is written in full.
QString GenID(const char* APrefix, int AIndex, int AWidth) {
    return QLatin1String(APrefix) + QStringLiteral("%1").arg(AIndex, AWidth, 10, QLatin1Char('0'));
}

// A supplier whose ID is already in the list keeps its own data, account included, so the call can
// be repeated or made on a list that has suppliers in it.
void AddGeneratedSuppliers(TModelContext& AContext, const TYearSize& ASize) {
    for (int i = 1; i <= ASize.Suppliers; ++i) {
        if (!AContext.Leveranciers().Supplier(GenID("L", i))) {
            auto supplier = std::make_unique<TLeverancier>(GenID("L", i), GenID("S", i));
            supplier->SetRekeningNummer(1, GeneratedSupplierAccount(i));
            AContext.Leveranciers().AddLeverancier(std::move(supplier));
        }
    }
}

// Fills AContext in the order in which the parts look each other up: journals, accounts and
// classes, then owners, lots and sales, then suppliers, invoices and payment lines. ASize must ask
// for at least one owner and one supplier when it asks for invoices or payment lines, because
// those counts are used as divisors.
void GenerateYear(TModelContext& AContext, const Workbook& AJournals, const TYearSize& ASize) {
    LoadDagboekenFromDB(AContext.Dagboeken(), AJournals);
    TDagboek* zicht = AContext.Dagboeken().FindDagBoek(QStringLiteral("ZICHT"));
    TDagboek* spaar = AContext.Dagboeken().FindDagBoek(QStringLiteral("SPAAR"));
    TDagboek* dv = AContext.Dagboeken().FindDagBoek(QStringLiteral("DV"));
    const TDate start = EncodeDate(2025, 1, 1);

    for (const char* name : {"Appartement", "Garage", "Kavel", "Kelder"}) {
        AContext.Rubrieken().Add(QString::fromLatin1(name));
    }
    for (int i = 0; i < 30; ++i) {
        // The accounts run from 600000 to 602900 in steps of 100; 600000, 601000 and 602000 are of
        // type 1.
        const QString account = QString::number(600000 + 100 * i);
        auto mar = std::make_unique<TMAR>(account, QStringLiteral("Rekening ") + account);
        mar->SetRekeningType(i % 10 == 0 ? 1 : 0);
        AContext.MARList().AddObject(account, std::move(mar));
    }
    // Invoices and payment lines pick their accounts by position in this list, so it has to be in
    // its final order before they are made.
    AContext.MARList().Sort();

    // The expected totals of the keys are set to the lots' keys below.
    const QStringList classes = {QStringLiteral("Lift"), QStringLiteral("Verwarming"),
                                 QStringLiteral("Tuin & Gevel")};
    TKostKlassen& k = AContext.KostKlassen();
    k.AddKostKlasse(std::make_unique<TKostKlasse>(cKostKlasseAlgemeen, 0, true));
    k.AddKostKlasse(std::make_unique<TKostKlasse>(cKostKlassePrive, 0, true));
    for (const QString& name : classes) {
        k.AddKostKlasse(std::make_unique<TKostKlasse>(name, 0, false));
    }
    AContext.Kavels().VarKostKlasse() = classes;

    // Person AIndex (from 1): name, address, phone, mail in the first slot (two of three
    // want their mail that way), and an account of his own.
    const auto person = [](TEigenaar& AOwner, int AIndex) {
        // AIndex counts from 1, PersonName and MailOf from 0. This way person i agrees with
        // GeneratedOwnerName(i) and GeneratedOwnerAccount(i).
        const QString name = PersonName(AIndex - 1);
        AOwner.SetTitel(name);
        AOwner.SetStraat(QString::fromUtf8(cStreets[AIndex % std::size(cStreets)]));
        // As 7 and 120 share no divisor, 120 persons in a row all have different house numbers.
        AOwner.SetNr(QString::number(1 + (AIndex * 7) % 120));
        const auto& town = cTowns[AIndex % std::size(cTowns)];
        // fromLatin1 takes each byte as a character, so the entries of cTowns must stay plain
        // ASCII, unlike the names and streets, which are read as UTF-8.
        AOwner.SetPostCode(QString::fromLatin1(town[0]));
        AOwner.SetWoonplaats(QString::fromLatin1(town[1]));
        AOwner.SetTelInfo(1, QStringLiteral("gsm"));
        AOwner.SetTelNummer(1, QStringLiteral("0470 %1").arg(AIndex, 6, 10, QLatin1Char('0')));
        AOwner.SetMailAddress(1, MailOf(name, AIndex - 1));
        const bool byMail = AIndex % 3 != 0;
        AOwner.SetCommunicatie(byMail ? QStringLiteral("Per e-mail") : QStringLiteral("Per gewone brief"));
        AOwner.SetUitnodigingAV(byMail ? QStringLiteral("Per e-mail") : QStringLiteral("Per gewone Brief"));
        AOwner.SetRekeningNummer(1, GeneratedOwnerAccount(AIndex));
    };
    TEigenaars& owners = AContext.Eigenaars();
    for (int i = 1; i <= ASize.Owners; ++i) {
        auto e = std::make_unique<TEigenaar>(GenID("E", i));
        person(*e, i);
        e->SetMededeling(QStringLiteral("kavel %1").arg(i));
        // Every third owner has a starting date, more than 400 days before the year; for the
        // others 0 stands for no date.
        e->SetEigenaarVan(i % 3 == 0 ? start - 400 - i : 0);
        // None, one or two occupants. Their person indexes lie past those of the owners and go up
        // by two per owner, so that b fits in between: with 10 owners, owner 1 has person 22 and
        // owner 2 has 24 and 25.
        for (int b = 0; b < i % 3; ++b) {
            auto bewoner = std::make_unique<TBewoner>();
            const int who = 2 * ASize.Owners + 2 * i + b;
            bewoner->SetNaam(PersonName(who));
            bewoner->SetHoedanigheid(QStringLiteral("huurder"));
            bewoner->SetMail(MailOf(PersonName(who), who));
            e->Bewoners().push_back(std::move(bewoner));
        }
        // Units here, not cents: 1002500 units make 100.25 for owner 1.
        e->SetGarantieFonds(Currency::FromUnits(1000000 + 2500 * i));
        e->OverdrachtVorigBoekjaar()->SetBedrag(Currency::FromCents(-1234 * i));
        TAfrekening& a = e->Afrekening();
        // Only even owners have a settlement, dated 31 December 2025 and mailed on 6 January 2026.
        // Owner 2 has a contribution of 1500.02 against a cost of 1399.98. As i is even, the mail
        // number is 0 or 2.
        if (i % 2 == 0) {
            a.SetVolgNr(i);
            a.SetDatum(start + 364);
            a.SetBijdrage(Currency::FromCents(150000 + i));
            a.SetKost(Currency::FromCents(140000 - i));
            a.SetOpvraging(Currency::FromCents(-25000));
            a.SetInfo(QStringLiteral("afrekening"));
            a.SetPDFFile(QStringLiteral("/data/afr/") + GenID("E", i) + QStringLiteral(".pdf"));
            a.SetMailNr(i % 4);
            a.SetMailDate(start + 370);
        } else {
            a.SetDatum(0);
        }
        TOpvraging& o = e->Opvraging();
        o.SetBetaalDatum(0);
        // The remainder by 4 decides: 0 has no request, 1 has one paid on 10 February, 2 and 3
        // have one still open, with payment date 0. The amounts are negative: -150.01 for owner 1.
        if (i % 4 != 0) {
            o.SetOpvraging(Currency::FromCents(-15000 - i));
            o.SetVoldaan(i % 4 == 1);
            o.SetBetaalDatum(o.Voldaan() ? start + 40 : 0);
            o.SetReferentie(QStringLiteral("OPV%1").arg(i));
            o.SetMededeling(QStringLiteral("+++%1+++").arg(i));
            o.SetDocNr(i);
            o.SetInfo(QStringLiteral("opvraging"));
        }
        owners.AddEigenaar(std::move(e));
    }
    // An owner of earlier years, kept for the history.
    auto former = std::make_unique<TEigenaar>(QStringLiteral("{E000}"));
    // PersonName counts from 0, so this is one person further than the seller below, who goes
    // through person() with the same number.
    former->SetTitel(PersonName(ASize.Owners + 2));
    former->SetIsObsolete(true);
    former->SetEigenaarTot(start - 100);
    owners.ObsoleteEigenaars().AddObject(QStringLiteral("{E000}"), std::move(former));
    AContext.Eigenaars().SetGarantieFondsDefinedInDB(true);

    // Each owner holds a lot of his own. The lots after those were one owner's until he
    // sold them this year, in three sales of two, two and one lot, each to one buyer
    // (owners 1, 2 and 3); any lots further are second lots of the owners in turn.
    struct TSale {
        int Buyer;
        std::vector<int> Lots;
    };
    std::vector<TSale> sales;
    // A lot index from 0, starting at the first lot after the owners' own. With 10 owners and 15
    // lots the sales hold the indexes 10 and 11, 12 and 13, and 14. With 12 lots only the first
    // sale is left, with 10 none at all.
    int sold = ASize.Owners;
    for (int s = 1; s <= std::min(3, ASize.Owners) && sold < ASize.Lots; ++s) {
        TSale sale{s, {}};
        // The test on sold is needed in both loops: the outer one prevents a sale without lots,
        // this one a lot past the last.
        for (int n = 0; n < (s == 3 ? 1 : 2) && sold < ASize.Lots; ++n) {
            sale.Lots.push_back(sold++);
        }
        sales.push_back(sale);
    }
    // Takes a lot index from 0 and gives an owner number from 1. With 10 owners and 16 lots, index
    // 4 goes to owner 5, index 12 to buyer 2 and index 15, which was not sold, to owner 1 + 5 % 10
    // = 6.
    const auto ownerOfLot = [&](int AIndex) {
        if (AIndex < ASize.Owners) {
            return AIndex + 1;
        }
        for (const TSale& sale : sales) {
            if (std::find(sale.Lots.begin(), sale.Lots.end(), AIndex) != sale.Lots.end()) {
                return sale.Buyer;
            }
        }
        // The max keeps the division defined when there are no owners.
        return 1 + (AIndex - ASize.Owners) % std::max(1, ASize.Owners);
    };
    uint32_t totals[4] = {0, 0, 0, 0};
    for (int i = 1; i <= ASize.Lots; ++i) {
        auto lot = std::make_unique<TKavel>(GenID("A", i));
        lot->SetRubriek(AContext.Rubrieken().Strings(i % AContext.Rubrieken().Count()));
        lot->SetEigenaarID(GenID("E", ownerOfLot(i - 1)));
        // Lot 5 gets the keys 105, 15, 5 and 0, lot 6 gets 106, 0, 0 and 1: the first is never 0,
        // each of the others is for some lots.
        const uint32_t keys[4] = {uint32_t(100 + i), uint32_t(i % 3 == 0 ? 0 : 10 + i),
                                  uint32_t(i % 2 ? 5 : 0), uint32_t(i % 5)};
        for (int c = 0; c < 4; ++c) {
            lot->KostSleutels().push_back(keys[c]);
            totals[c] += keys[c];
        }
        // Read in a statement of its own: the order in which arguments are evaluated is not fixed,
        // so next to std::move(lot) the pointer could already be empty.
        const QString id = lot->KavelID();
        AContext.Kavels().AddObject(id, std::move(lot));
    }
    AContext.Kavels().Sort();
    for (int c = 0; c < 4; ++c) {
        k.KostKlasse(c)->SetQuotiteit(totals[c]);
        k.KostKlasse(c)->SetCalculatedQuotiteit(totals[c]);
    }
    // The seller is a former owner as a sale leaves him: "{X1}", his own ID kept in the
    // sale records.
    const int sellerIndex = ASize.Owners + 2;
    const QString sellerID = QStringLiteral("{X1}");
    // LotNr is the number of the sale, from 1, and not of a single lot: it ties the records of the
    // lots sold together to the details of that sale. The sales fall on 31 January, 2 March and 1
    // April.
    for (size_t s = 0; s < sales.size(); ++s) {
        const int lotNr = int(s) + 1;
        for (int lotIndex : sales[s].Lots) {
            auto sale = std::make_unique<TVerkoopData>();
            sale->SetLotNr(lotNr);
            sale->SetVerkoperID(sellerID);
            // This number lies past those of the generated owners, so none of them has the ID.
            sale->SetExID(GenID("E", sellerIndex));
            sale->SetVerkoopDatum(start + 30 * lotNr);
            sale->SetEindafrekening(false);
            sale->SetDatumEindafrekening(0);
            sale->SetExtraInfo(QStringLiteral("verkoop %1").arg(lotNr));
            // The fund of the whole sale is repeated on each of its lots: at 25.00 a lot, both
            // lots of a sale of two show 50.00.
            sale->SetGarantieFonds(Currency::FromCents(2500 * int(sales[s].Lots.size())));
            // lotIndex counts from 0, the lot IDs from 1.
            AContext.Kavels().Kavel(GenID("A", lotIndex + 1))->VerkoopList().push_back(std::move(sale));
        }
        // Two details per sale: d = 0 refers to the invoice with the sale's own number, such as
        // F20250001, d = 1 is a provision in the general class. The seller's days run up to the
        // sale, 30 of 365 for the first. The amounts are made up and not worked out from those
        // days.
        for (int d = 0; d < 2; ++d) {
            auto detail = std::make_unique<TVerkoopDetail>();
            detail->SetLotNr(lotNr);
            detail->SetProvType(d ? QStringLiteral("P") : QStringLiteral("F"));
            detail->SetReferentie(d ? QStringLiteral("1") : GenID("F2025", lotNr, 4));
            detail->SetID(d ? QString() : GenID("L", 1));
            detail->SetOmschrijving(d ? QStringLiteral("Provisie verwarming") : QStringLiteral("verdeling"));
            detail->SetBedrag(Currency::FromCents(123456 * (d + 1)));
            detail->SetAandeelLot(Currency::FromCents(4321));
            detail->SetRubriek(d ? QString(cKostKlasseAlgemeen) : QString());
            detail->SetDateVan(start);
            detail->SetDateTEM(start + 364);
            detail->SetDagenTotaal(365);
            detail->SetDagenVerkoper(30 * lotNr);
            detail->SetTeVerdelen(Currency::FromCents(999 * lotNr));
            detail->SetExtraInfo(QStringLiteral("detail"));
            AContext.VerkoopDetails().AddDetail(std::move(detail));
        }
    }

    AddGeneratedSuppliers(AContext, ASize);
    TFacturen& facturen = AContext.Facturen();
    for (int i = 1; i <= ASize.Invoices; ++i) {
        // Ten is tested before seven, so invoice 70 is a credit note. The journal below is chosen
        // by the same tests in the same order and has to stay in step: the counters further down
        // go by the journal's code but take the number from the ID.
        const char* prefix = i % 10 == 0 ? "C2025" : i % 7 == 0 ? "D2025" : "F2025";
        auto f = std::make_unique<TFactuur>();
        f->SetFactuurID(GenID(prefix, i, 4));
        f->SetDagboek(AContext.Dagboeken().FindDagBoek(i % 10 == 0  ? QStringLiteral("KA")
                                                       : i % 7 == 0 ? QStringLiteral("DV")
                                                                    : QStringLiteral("FA")));
        f->SetInvoerDatum(start + i % 360);
        const int supplier = 1 + i % ASize.Suppliers;
        f->SetLeverancierID(GenID("L", supplier));
        f->SetOmschrijving(QStringLiteral("Factuur %1").arg(i));
        // Positions 1 to 29, which relies on the 30 accounts added above; the first account gets
        // no invoices.
        f->SetMAR(AContext.MARList().Strings(1 + i % 29));
        f->SetBTW(i % 3 ? 21 : 6);
        f->SetHyperlink(i % 4 ? QStringLiteral("/data/facturen/") + f->FactuurID() + QStringLiteral(".pdf")
                              : QString());
        const int sign = i % 10 == 0 ? -1 : 1;
        Currency total;
        // The first class carries 100.00 plus 12.34 times the number. Of the other three exactly
        // one gets 55.55, as one of three numbers in a row is divisible by 3. Invoice 1 has 112.34
        // and 55.55, in all 167.89, of which 29.14 is VAT at 21%.
        for (int c = 0; c < 4; ++c) {
            const Currency amount = Currency::FromCents(sign * (c == 0        ? 10000 + 1234 * i
                                                                : (i + c) % 3 ? 0
                                                                              : 5555));
            f->KostVerdeling().push_back(amount);
            total += amount;
        }
        // The private shares of 75.00 and 25.00 are added to the total as one amount of 100.00, so
        // a change to a share has to be made there too.
        if (i % 5 == 0) {
            f->PrivateKostverdeling().insert(GenID("E", 1 + i % ASize.Owners),
                                             Currency::FromCents(sign * 7500));
            f->PrivateKostverdeling().insert(GenID("E", 1 + (i + 3) % ASize.Owners),
                                             Currency::FromCents(sign * 2500));
            total += Currency::FromCents(sign * 10000);
        }
        f->SetFactuurBedrag(total);
        f->SetBTWBedrag(VATIn(total, int(f->BTW())));
        // Every sixth invoice covers a period that runs past the fiscal year, from 11 January 2025
        // to 5 February 2026.
        if (i % 6 == 0) {
            f->SetPeriode(true);
            f->SetBeginDatum(start + 10);
            f->SetEindDatum(start + 400);
        }
        f->SetInfo(QStringLiteral("info %1").arg(i));
        f->SetAfpunting(i % 9);
        f->SetDocNr(i % 11);
        f->SetVervalDatum(i % 8 ? start + 30 + i % 300 : 0);
        f->SetMededeling(QStringLiteral("+++%1+++").arg(i));
        f->SetRekeningNummer(GeneratedSupplierAccount(supplier));
        f->SetFuture1(i % 2 ? QStringLiteral("x") : QString());
        // The first two invoices go into the list of carried-over ones instead of the year's own.
        // The counters below go through the year's list and so pass them over.
        const bool carried = i <= 2;
        f->SetOverdrachtFactuur(carried);
        TBaseStringList<TFactuur>& target = carried ? facturen.OverdrachtFacturen() : facturen;
        // As with the lots, the ID is read before f is given away.
        const QString id = f->FactuurID();
        target.AddObject(id, std::move(f));
    }
    // The general class and the three named ones come first, as many as the amounts each invoice
    // has in KostVerdeling; the private class closes the row.
    facturen.KostKlasse() = QStringList{cKostKlasseAlgemeen} + classes + QStringList{cKostKlassePrive};
    // Each journal's counter is its highest number held, as the year's load counts it.
    int counters[3] = {0, 0, 0};
    for (int i = 0; i < facturen.Count(); ++i) {
        const QString code = facturen.Factuur(i)->DagboekCode();
        // Any code other than FA or KA counts as DV. The journals share one running number, so
        // each has gaps: with 20 invoices the counters end at 19, 20 and 14.
        int& counter = counters[code == QLatin1String("FA") ? 0 : code == QLatin1String("KA") ? 1 : 2];
        counter = CounterWith(counter, facturen.Factuur(i)->FactuurID());
    }
    facturen.SetNumInvoices(counters[0]);
    facturen.SetNumCreditNotes(counters[1]);
    facturen.SetNumDVs(counters[2]);

    // Payment lines as a bank gives them, in cents from the party's own account: owners'
    // advances on the current account, payments to suppliers, the ledger's bookings.
    for (int i = 0; i < ASize.PaymentLines; ++i) {
        auto line = std::make_unique<TBetalingsInfo>();
        // Every fifth line is put in SPAAR and the rest in ZICHT; the ledger's lines are moved to
        // DV further down.
        line->SetDagboek(i % 5 == 4 ? spaar : zicht);
        line->SetDatum(start + (i * 7) % 360);
        line->SetOmschrijving(QStringLiteral("betaling %1").arg(i));
        line->SetReferentie(QStringLiteral("B%1").arg(i));
        line->SetInfo(i % 3 ? QString() : QStringLiteral("info"));
        line->SetAfpunting(i % 4);
        line->SetDocNr(i);
        // Only owners' lines can be manual: a number divisible by 6 is divisible by 3 too and so
        // lands in case 0.
        line->SetTypeVerrichting(i % 6 ? tBankImport : tManueel);
        switch (i % 3) {
        case 0: {
            // Goes by position in the list. As i is a multiple of 3 here, an owner count divisible
            // by 3 leaves owners without lines: with 12 owners only positions 0, 3, 6 and 9 get
            // them.
            TEigenaar& owner = *owners.Eigenaar(i % ASize.Owners);
            line->SetBedrag(Currency::FromCents(15000 + 2500 * (i % 5)));
            line->SetNaam(owner.Titel());
            line->SetRekeningNr(owner.RekeningNummer(1));
            line->SetMededeling(QStringLiteral("Voorschot werkkapitaal"));
            owner.BetalingsOverzicht().Add(std::move(line));
            break;
        }
        case 1: {
            TLeverancier& supplier = *AContext.Leveranciers().Leverancier(i % ASize.Suppliers);
            // The remainder by 9 is 1, 4 or 7 here, so the payments are -61.71, -101.64 or
            // -141.57.
            line->SetBedrag(-Currency::FromCents(4840 + 1331 * (i % 9)));
            line->SetNaam(supplier.ShortRef());
            line->SetRekeningNr(supplier.RekeningNummer(1));
            line->SetMededeling(QStringLiteral("Factuur %1").arg(i));
            supplier.BetalingsOverzicht()->Add(std::move(line));
            break;
        }
        default: {
            // Replaces the bank journal set above, just as the reference is emptied below: a
            // ledger booking has an account but no party.
            line->SetDagboek(dv);
            line->SetBedrag(Currency::FromCents(1250 + 125 * (i % 13)));
            line->SetMededeling(QStringLiteral("Boeking %1").arg(i));
            const QString account = AContext.MARList().Strings(i % 30);
            line->SetMAR(account);
            line->SetReferentie(QString());
            AContext.GrootBoekList().AddBoeking(account, std::move(line));
        }
        }
    }
    // The seller is added only now because the loop above picks owners by position among the first
    // ASize.Owners; sorted in earlier, he could take the place of one of them.
    if (!sales.empty()) {
        // The seller: last year's balance, his advance before the sales, and no fund any
        // more (it went to the buyers).
        auto seller = std::make_unique<TEigenaar>(sellerID);
        person(*seller, sellerIndex);
        seller->SetEigenaarVan(start - 2000);
        // The day of the last sale, counted with the same 30 days per sale as the sale records.
        seller->SetEigenaarTot(start + 30 * int(sales.size()));
        seller->OverdrachtVorigBoekjaar()->SetBedrag(Currency::FromCents(-1234 * sellerIndex));
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(zicht);
        line->SetDatum(start + 5);
        line->SetBedrag(Currency::FromCents(20000));
        line->SetOmschrijving(QStringLiteral("betaling verkoper"));
        // One past the last number used in the loop, so that the reference and the document number
        // differ from those of the other lines.
        line->SetReferentie(QStringLiteral("B%1").arg(ASize.PaymentLines));
        line->SetNaam(seller->Titel());
        line->SetRekeningNr(seller->RekeningNummer(1));
        line->SetMededeling(QStringLiteral("Voorschot werkkapitaal"));
        line->SetDocNr(ASize.PaymentLines);
        line->SetTypeVerrichting(tBankImport);
        seller->BetalingsOverzicht().Add(std::move(line));
        owners.AddEigenaar(std::move(seller));
        owners.SortEigenaars();
    }
    // Done last, when the invoices and all owners and suppliers, the seller included, are in the
    // context.
    AContext.AddFacturenToBetalingsOverzicht(facturen);
}

// Payment lines go to APayments, all the rest to AMainData, and every save gets the same AHooks.
// The file name passed along holds the year 2025 and has to change with the generated year. No
// call takes the suppliers or the journals on their own.
void WriteYear(TModelContext& AContext, const Workbook& AMainData, const Workbook& APayments,
               TTableDBHooks& AHooks) {
    SaveRubriekenToWorkBook(AContext.Rubrieken(), AMainData, AHooks);
    SaveKavelsToWorkBook(AContext, AMainData, AHooks);
    SaveEigenaarsToWorkBook(AContext.Eigenaars(), AMainData, AHooks);
    SaveOpvragingToWorkBook(AContext.Eigenaars(), AMainData, AHooks);
    SaveAfrekeningToWorkBook(AContext.Eigenaars(), AMainData, AHooks);
    SaveMARToWorkBook(AContext.MARList(), AMainData, AHooks);
    SaveFacturenToWorkBook(AContext, AMainData, AHooks);
    SaveBetalingsOverzichtToWorkBook(AContext, APayments, QStringLiteral("DB_BetalingsOverzicht_2025.xlsx"),
                                     AHooks);
    SaveVerkoopDetailsToWorkBook(AContext.VerkoopDetails(), AMainData, AHooks);
}

// Gives one payment line as 13 fields in a fixed order. The amount is written in units, so no
// rounding can hide a difference, and a line without a journal gets "-".
QString DumpLine(const TBetalingsInfo& L) {
    return QStringList{L.Dagboek() ? L.Dagboek()->Dagboek() : QStringLiteral("-"),
                       QString::number(L.Datum()),
                       QString::number(L.Bedrag().Units()),
                       L.Omschrijving(),
                       L.Referentie(),
                       L.Naam(),
                       L.RekeningNr(),
                       L.Mededeling(),
                       L.Info(),
                       QString::number(L.Afpunting()),
                       QString::number(L.DocNr()),
                       QString::number(int(L.TypeVerrichting())),
                       L.MAR()}
        .join(QLatin1Char('|'));
}

// Each entry is its kind, a colon and its fields, except for the ledger's lines, which start with
// their account. Lists are written in the order held unless sorted below, so a changed order of
// lots or owners shows up as a difference.
QStringList DumpYear(const TModelContext& AContext) {
    QStringList out;
    const auto add = [&](const QString& AKind, const QStringList& AFields) {
        out.append(AKind + QLatin1Char(':') + AFields.join(QLatin1Char('|')));
    };
    // 17 significant digits are enough to tell any two doubles apart, so dates and rates that
    // differ at all give different text.
    const auto num = [](double AValue) { return QString::number(AValue, 'g', 17); };
    for (int i = 0; i < AContext.Rubrieken().Count(); ++i) {
        add(QStringLiteral("rubriek"), {AContext.Rubrieken().Strings(i)});
    }
    const TKostKlassen& k = AContext.KostKlassen();
    for (int i = 0; i < k.Count(); ++i) {
        const TKostKlasse& c = *k.KostKlasse(i);
        add(QStringLiteral("klasse"), {c.Naam(), QString::number(c.Quotiteit()),
                                       QString::number(c.CalculatedQuotiteit()), QString::number(c.Fixed())});
    }
    for (int i = 0; i < AContext.Kavels().Count(); ++i) {
        const TKavel& l = *AContext.Kavels().KavelIndex(i);
        QStringList f{l.KavelID(), l.Rubriek(), l.EigenaarID()};
        for (uint32_t key : l.KostSleutels()) {
            f.append(QString::number(key));
        }
        add(QStringLiteral("kavel"), f);
        for (const auto& s : l.VerkoopList()) {
            // A fund that is not set is written as "-", which keeps it apart from a fund of 0.
            add(QStringLiteral("verkoop"),
                {QString::number(s->LotNr()), s->VerkoperID(), s->ExID(), num(s->VerkoopDatum()),
                 QString::number(s->Eindafrekening()), num(s->DatumEindafrekening()), s->ExtraInfo(),
                 s->GarantieFonds() ? QString::number(s->GarantieFonds()->Units()) : QStringLiteral("-")});
        }
    }
    const auto dumpOwner = [&](const TEigenaar& E) {
        QStringList f{E.ID(),
                      E.Titel(),
                      E.NrBus(),
                      E.Lasthebber(),
                      E.Straat(),
                      E.Nr(),
                      E.Bus(),
                      E.PostCode(),
                      E.Woonplaats(),
                      E.LandID(),
                      E.Land(),
                      E.Briefhoofd(),
                      E.Mededeling(),
                      E.UitnodigingAV(),
                      E.Communicatie(),
                      E.ExtraInfo(),
                      E.TarvoRef(),
                      num(E.EigenaarVan()),
                      num(E.EigenaarTot()),
                      QString::number(E.IsObsolete()),
                      QString::number(E.GarantieFonds().Units())};
        // All five slots are written, empty ones too, so the occupants after them start at the
        // same field for every owner.
        for (int s = 1; s <= 5; ++s) {
            f << E.TelInfo(s) << E.TelNummer(s) << E.MailInfo(s) << E.MailAddress(s) << E.RekeningNummer(s);
        }
        for (const auto& b : E.Bewoners()) {
            f << b->Naam() << b->Hoedanigheid() << b->Telefoon() << b->Mobiel() << b->Mail();
        }
        add(QStringLiteral("eigenaar"), f);
        const TAfrekening& a = E.Afrekening();
        add(QStringLiteral("afrekening"),
            {QString::number(a.VolgNr()), num(a.Datum()), QString::number(a.Bijdrage().Units()),
             QString::number(a.Kost().Units()), QString::number(a.Opvraging().Units()), a.Info(), a.PDFFile(),
             QString::number(a.MailNr()), num(a.MailDate())});
        const TOpvraging& o = E.Opvraging();
        add(QStringLiteral("opvraging"),
            {QString::number(o.Opvraging().Units()), QString::number(o.Voldaan()), num(o.BetaalDatum()),
             o.Referentie(), o.Mededeling(), QString::number(o.DocNr()), o.Info()});
        if (E.OverdrachtVorigBoekjaar()) {
            add(QStringLiteral("opening"), {DumpLine(*E.OverdrachtVorigBoekjaar())});
        }
        // An owner's lines are not sorted, unlike those of suppliers and the ledger, so their
        // order counts in a comparison.
        for (const auto& line : E.BetalingsOverzicht()) {
            add(QStringLiteral("lijn"), {DumpLine(*line)});
        }
    };
    const TEigenaars& owners = AContext.Eigenaars();
    for (int i = 0; i < owners.Count(); ++i) {
        dumpOwner(*owners.Eigenaar(i));
    }
    // Former owners are written with their ID only; a difference in their other data does not
    // show.
    for (int i = 0; i < owners.ObsoleteEigenaars().Count(); ++i) {
        add(QStringLiteral("ex"), {owners.ObsoleteEigenaars().Objects(i)->ID()});
    }
    add(QStringLiteral("fonds"), {QString::number(owners.GarantieFondsDefinedInDB())});
    for (int i = 0; i < AContext.MARList().Count(); ++i) {
        const TMAR& m = *AContext.MARList().MARIndex(i);
        add(QStringLiteral("mar"), {m.Rekening(), m.Omschrijving(), QString::number(m.RekeningType())});
    }
    // Supplier and ledger lines are stored in the one order of payment lines.
    for (int i = 0; i < AContext.Leveranciers().Count(); ++i) {
        const TLeverancier& s = *AContext.Leveranciers().Leverancier(i);
        QStringList lines;
        for (const auto& line : *s.BetalingsOverzicht()) {
            lines.append(DumpLine(*line));
        }
        // Equal lines in another order now give equal text, while a line held twice still shows
        // twice.
        lines.sort();
        add(QStringLiteral("leverancier ") + s.ID(), lines);
    }
    QStringList ledger;
    for (int i = 0; i < AContext.GrootBoekList().Count(); ++i) {
        for (const auto& line : AContext.GrootBoekList().BetalingsInfo(i)->BetalingsOverzicht()) {
            // The account goes in front of the line because the lines of all accounts are sorted
            // together; without it a booking moved to another account could go unseen.
            ledger.append(AContext.GrootBoekList().Strings(i) + QLatin1Char('>') + DumpLine(*line));
        }
    }
    ledger.sort();
    out += ledger;
    const TFacturen& facturen = AContext.Facturen();
    const auto dumpInvoice = [&](const TFactuur& F) {
        QStringList f{F.FactuurID(),
                      F.Hyperlink(),
                      F.DagboekCode(),
                      QString::number(F.DocNr()),
                      num(F.InvoerDatum()),
                      F.LeverancierID(),
                      F.Omschrijving(),
                      F.MAR(),
                      QString::number(F.FactuurBedrag().Units()),
                      num(F.BTW()),
                      QString::number(F.BTWBedrag().Units()),
                      QString::number(F.Periode()),
                      num(F.BeginDatum()),
                      num(F.EindDatum()),
                      QString::number(F.OverdrachtFactuur()),
                      F.Info(),
                      QString::number(F.Afpunting()),
                      num(F.VervalDatum()),
                      F.Mededeling(),
                      F.RekeningNummer(),
                      F.Future1(),
                      F.Future2(),
                      F.Future3()};
        for (const Currency& c : F.KostVerdeling()) {
            f.append(QString::number(c.Units()));
        }
        // Private shares follow the class amounts as owner ID and units, such as an ID, "=" and
        // 750000 for 75.00.
        for (auto it = F.PrivateKostverdeling().begin(); it != F.PrivateKostverdeling().end(); ++it) {
            f.append(it.key() + QLatin1Char('=') + QString::number(it.value().Units()));
        }
        add(QStringLiteral("factuur"), f);
    };
    // Carried-over invoices come before the year's own, so one that changes lists changes its
    // place in the dump as well.
    for (int i = 0; i < facturen.OverdrachtFacturen().Count(); ++i) {
        dumpInvoice(*facturen.OverdrachtFacturen().Objects(i));
    }
    for (int i = 0; i < facturen.Count(); ++i) {
        dumpInvoice(*facturen.Factuur(i));
    }
    // These are the stored counters, not the lengths of the lists, so a counter that was not
    // restored shows even when all invoices agree.
    add(QStringLiteral("tellers"),
        {QString::number(facturen.NumInvoices()), QString::number(facturen.NumCreditNotes()),
         QString::number(facturen.NumDVs())});
    for (int i = 0; i < AContext.VerkoopDetails().Count(); ++i) {
        const TVerkoopDetail& d = *AContext.VerkoopDetails().Objects(i);
        add(QStringLiteral("detail"),
            {QString::number(d.LotNr()), d.ProvType(), d.Referentie(), d.ID(), d.Omschrijving(),
             QString::number(d.Bedrag().Units()), QString::number(d.AandeelLot().Units()), d.Rubriek(),
             num(d.DateVan()), num(d.DateTEM()), QString::number(d.DagenTotaal()),
             QString::number(d.DagenVerkoper()), QString::number(d.TeVerdelen().Units()), d.ExtraInfo()});
    }
    return out;
}
