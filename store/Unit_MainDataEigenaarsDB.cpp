/*
 * Moves owners, their settlements and their payment calls between the register in memory and three
 * Excel tables, and keeps the calls in step with the bank payments that settle them. Loading
 * builds a separate register: the owners come first, then the settlement and call rows find their
 * owner by ID, and the caller's entries are replaced last. Saving rewrites a whole table, while
 * the update functions change one owner's row in place. The settling part links a call to a
 * payment in two ways: the call holds the payment's document number, and the payment holds a
 * nonzero reconciliation number (Afpunting), which marks it as used.
 */
#include "Unit_MainDataEigenaarsDB.h"

#include "Unit_Eigenaars.h"
#include "Unit_Errors.h"
#include "Unit_ModelContext.h"
#include "Unit_StrCompare.h"

#include <algorithm>

namespace {

const QString cEigenaars = QStringLiteral("Eigenaars");
const QString cAfrekening = QStringLiteral("Afrekening");
const QString cOpvraging = QStringLiteral("Opvraging");
// Must equal the number of names in cOwnerHeaders. The occupant groups start right after it, so
// group 1 takes columns 46 to 50 and group 2 takes 51 to 55.
constexpr int cFixedColumns = 45;
constexpr int cGroupColumns = 5;
constexpr int cEigenaarsBandColor = 15649503;

// The owners' columns as the template has them; the occupant groups follow.
const QStringList cOwnerHeaders = {
    "Eigenaar ID", "Naam",         "NrBus",         "Lasthebber",   "Straat",    "Nr",
    "Bus",         "PostCode",     "Woonplaats",    "LandID",       "Land",      "Briefhoofd",
    "TelInfo1",    "TelNummer1",   "TelInfo2",      "TelNummer2",   "TelInfo3",  "TelNummer3",
    "TelInfo4",    "TelNummer4",   "TelInfo5",      "TelNummer5",   "MailInfo1", "MailAddress1",
    "MailInfo2",   "MailAddress2", "MailInfo3",     "MailAddress3", "MailInfo4", "MailAddress4",
    "MailInfo5",   "MailAddress5", "Rekening1",     "Rekening2",    "Rekening3", "Rekening4",
    "Rekening5",   "Mededeling",   "UitnodigingAV", "Communicatie", "ExtraInfo", "TarvoRef",
    "EigenaarVan", "EigenaarTot",  "Obsolete"};
// The order in which OwnerFromRow and FillOwnerRow handle a group's five cells. In the sheet the
// group number follows the name, as in "Naam1"; AddOccupantGroups holds the same names for new
// columns, so a change here is needed there too.
const QStringList cGroupHeaders = {"Naam", "Hoedanigheid", "Telefoon", "Mobiel", "Mail"};
// Naam, Saldo and Balans (columns 2, 7 and 9) are formulas set on saving; loading checks their
// headers but does not read their cells.
const QStringList cAfrekeningHeaders = {"Eigenaar ID", "Naam",   "VolgNr",    "Datum",  "Bijdrage",
                                        "Kost",        "Saldo",  "Opvraging", "Balans", "Info",
                                        "PDFFile",     "MailNr", "MailDate"};

QStringList OpvragingHeaders(bool AWithFund) {
    QStringList names = {"Eigenaar ID", "Naam",       "Opvraging", "Voldaan", "BetaalDatum",
                         "Referentie",  "Mededeling", "DocNr",     "Info"};
    if (AWithFund) {
        // Index 2 is the third column, so Opvraging up to Info move from columns 3 to 9 to columns
        // 4 to 10.
        names.insert(2, QStringLiteral("Garantiefonds"));
    }
    return names;
}

[[noreturn]] void RaiseUnknownRow(int ANumber, const QString& AID, const QString& APlace,
                                  TTableDBHooks* AHooks) {
    // The throw below ends the load, so the progress display is closed first. Callers without
    // hooks pass null.
    if (AHooks) {
        AHooks->CloseProgress();
    }
    throw EMervaloError(QStringLiteral("Error %1: Eigenaar ID ").arg(ANumber) + AID +
                        QStringLiteral(" kan niet gevonden worden\r") + APlace);
}

// The owner of a settlement or call row; nullptr for a former owner, whose row is skipped.
TEigenaar* OwnerOfRow(const TEigenaars& AEigenaars, const TSheetValues& AValues, int ARow, int AErrorNumber,
                      TTableDBHooks* AHooks) {
    const QString AID = AValues.Text(ARow, 1);
    if (TEigenaar* owner = AEigenaars.Owner(AID)) {
        return owner;
    }
    // Current owners are looked up first, so an ID found in both lists gives the current owner. An
    // ID in neither list stops the load.
    if (AEigenaars.ObsoleteEigenaars().FindIndex(AID) >= 0) {
        return nullptr;
    }
    RaiseUnknownRow(AErrorNumber, AID, AValues.Place(ARow, 1), AHooks);
}

// Reads by fixed column number, so the headers must have been checked before the result is used.
// The caller owns the new owner and decides which list it goes into.
std::unique_ptr<TEigenaar> OwnerFromRow(const TSheetValues& AValues, int ARow, int AGroups) {
    auto owner = std::make_unique<TEigenaar>(AValues.Text(ARow, 1));
    TEigenaar& e = *owner;
    e.SetTitel(AValues.Text(ARow, 2));
    e.SetNrBus(AValues.Text(ARow, 3));
    e.SetLasthebber(AValues.Text(ARow, 4));
    e.SetStraat(AValues.Text(ARow, 5));
    e.SetNr(AValues.Text(ARow, 6));
    e.SetBus(AValues.Text(ARow, 7));
    e.SetPostCode(AValues.Text(ARow, 8));
    e.SetWoonplaats(AValues.Text(ARow, 9));
    e.SetLandID(AValues.Text(ARow, 10));
    e.SetLand(AValues.Text(ARow, 11));
    e.SetBriefhoofd(AValues.Text(ARow, 12));
    // Labels and values alternate: for k = 1 the phone pair is in columns 13 and 14 and the mail
    // pair in 23 and 24, for k = 5 in 21 and 22 and in 31 and 32. The account numbers have no
    // label and fill columns 33 to 37.
    for (int k = 1; k <= 5; ++k) {
        e.SetTelInfo(k, AValues.Text(ARow, 11 + 2 * k));
        e.SetTelNummer(k, AValues.Text(ARow, 12 + 2 * k));
        e.SetMailInfo(k, AValues.Text(ARow, 21 + 2 * k));
        e.SetMailAddress(k, AValues.Text(ARow, 22 + 2 * k));
        e.SetRekeningNummer(k, AValues.Text(ARow, 32 + k));
    }
    e.SetMededeling(AValues.Text(ARow, 38));
    e.SetUitnodigingAV(AValues.Text(ARow, 39));
    e.SetCommunicatie(AValues.Text(ARow, 40));
    e.SetExtraInfo(AValues.Text(ARow, 41));
    e.SetTarvoRef(AValues.Text(ARow, 42));
    e.SetEigenaarVan(AValues.Date(ARow, 43));
    e.SetEigenaarTot(AValues.Date(ARow, 44));
    e.SetIsObsolete(AValues.Boolean(ARow, 45));
    for (int k = 0; k < AGroups; ++k) {
        // k counts from 0 here, so k = 0 gives column 46 and k = 1 gives column 51.
        const int first = cFixedColumns + 1 + cGroupColumns * k;
        QString joined;
        for (int c = first; c < first + cGroupColumns; ++c) {
            joined += AValues.Trimmed(ARow, c);
        }
        // A group with five empty cells makes no occupant. When it stands between two filled
        // groups, the later occupant moves up one group at the next save.
        if (joined.isEmpty()) {
            continue;
        }
        auto bewoner = std::make_unique<TBewoner>();
        bewoner->SetNaam(AValues.Text(ARow, first));
        bewoner->SetHoedanigheid(AValues.Text(ARow, first + 1));
        bewoner->SetTelefoon(AValues.Text(ARow, first + 2));
        bewoner->SetMobiel(AValues.Text(ARow, first + 3));
        bewoner->SetMail(AValues.Text(ARow, first + 4));
        e.Bewoners().push_back(std::move(bewoner));
    }
    return owner;
}

// The mirror of OwnerFromRow: a column changed in one must change in the other. ABlock must be
// wide enough for the owner's occupants, which is why SaveEigenaarsToWorkBook adds the missing
// groups before it sizes the block.
void FillOwnerRow(VariantArray& ABlock, int ARow, const TEigenaar& E) {
    const QString texts[] = {E.ID(),         E.Titel(),  E.NrBus(), E.Lasthebber(),
                             E.Straat(),     E.Nr(),     E.Bus(),   E.PostCode(),
                             E.Woonplaats(), E.LandID(), E.Land(),  E.Briefhoofd()};
    for (int c = 0; c < 12; ++c) {
        ABlock(ARow, c + 1) = Variant(texts[c]);
    }
    for (int k = 1; k <= 5; ++k) {
        ABlock(ARow, 11 + 2 * k) = Variant(E.TelInfo(k));
        ABlock(ARow, 12 + 2 * k) = Variant(E.TelNummer(k));
        ABlock(ARow, 21 + 2 * k) = Variant(E.MailInfo(k));
        ABlock(ARow, 22 + 2 * k) = Variant(E.MailAddress(k));
        ABlock(ARow, 32 + k) = Variant(E.RekeningNummer(k));
    }
    ABlock(ARow, 38) = Variant(E.Mededeling());
    ABlock(ARow, 39) = Variant(E.UitnodigingAV());
    ABlock(ARow, 40) = Variant(E.Communicatie());
    ABlock(ARow, 41) = Variant(E.ExtraInfo());
    ABlock(ARow, 42) = Variant(E.TarvoRef());
    ABlock(ARow, 43) = DateOrBlank(E.EigenaarVan());
    ABlock(ARow, 44) = DateOrBlank(E.EigenaarTot());
    ABlock(ARow, 45) = Variant(E.IsObsolete());
    int first = cFixedColumns + 1;
    // Occupants fill the groups from the left without gaps; the cells of groups this owner does
    // not need are left unassigned.
    for (const auto& b : E.Bewoners()) {
        ABlock(ARow, first) = Variant(b->Naam());
        ABlock(ARow, first + 1) = Variant(b->Hoedanigheid());
        ABlock(ARow, first + 2) = Variant(b->Telefoon());
        ABlock(ARow, first + 3) = Variant(b->Mobiel());
        ABlock(ARow, first + 4) = Variant(b->Mail());
        first += cGroupColumns;
    }
}

// Adds the occupant groups AFrom .. ATo at the table's right end with their band in row 2.
void AddOccupantGroups(const Worksheet& ASheet, const ListObject& ATable, int AFrom, int ATo) {
    static const char* const headers[cGroupColumns] = {"Naam", "Hoedanigheid", "Telefoon", "Mobiel", "Mail"};
    // New columns take the width of column 42. The numbers used below count sheet columns, so the
    // table has to start in the sheet's first column.
    const double width = ASheet.Columns(42).ColumnWidth();
    // Nothing happens when AFrom is greater than ATo, which is the case when the table has enough
    // groups. With two groups present and four needed, groups 3 and 4 are added in columns 56 to
    // 60 and 61 to 65.
    for (int k = AFrom; k <= ATo; ++k) {
        for (const char* header : headers) {
            // Excel wants unique column names within a table, so the group number is part of the
            // name.
            ATable.ListColumns().Add().SetName(QLatin1String(header) + QString::number(k));
        }
        const int first = cFixedColumns + 1 + cGroupColumns * (k - 1);
        const Range band = ASheet.Range(2, first, 2, first + cGroupColumns - 1);
        for (int c = first; c < first + cGroupColumns; ++c) {
            ASheet.Columns(c).SetColumnWidth(width);
        }
        band.Interior().SetColor(cEigenaarsBandColor);
        // Written to the leftmost cell before merging, because a merge keeps the upper left value.
        ASheet.Cells(2, first).SetValue(Variant(QStringLiteral("Andere[%1]").arg(k)));
        band.Merge();
    }
}

} // namespace

// Gives the row within the data body, counted from 1, or 0 when the table is empty or does not
// hold the ID. AIndex is the owner's position in the register, counted from 0, and serves only as
// a first guess.
int RowOfOwner(const ListObject& ATable, int AIndex, const QString& AID) {
    if (!ATable.HasDataBody()) {
        return 0;
    }
    const Range ids = ATable.ListColumns().Item(1).DataBodyRange();
    const VariantArray values = ids.Values();
    const int expected = AIndex + 1;
    // Tables saved from the register have owner i on row i + 1, so index 4 is tried on row 5
    // first. The ID is compared as well, so a table sorted by the user still gives the right row.
    if (expected <= values.RowCount() && SameText(values(expected, 1).ToString(), AID)) {
        return expected;
    }
    // The guess failed: search from the top, where the first match wins.
    for (int r = 1; r <= values.RowCount(); ++r) {
        if (SameText(values(r, 1).ToString(), AID)) {
            return r;
        }
    }
    return 0;
}

// Reads the three tables into a register of its own and hands the result over at the end. A
// missing owners sheet ends the load at once; a missing settlement or call sheet leaves the new
// owners without that data.
void LoadEigenaarsFromDB(TEigenaars& AEigenaars, const Workbook& AWorkBook, TTableDBHooks* AHooks) {
    const auto sheet = CheckedSheet(AWorkBook, cEigenaars);
    if (!sheet) {
        return;
    }
    const TSheetValues values(*sheet, QStringLiteral("tbl_Eigenaars"));
    // The columns beyond the fixed ones: a table of 55 columns has 10 extra, which makes two
    // occupant groups.
    const int extra = TableWidth(*sheet, QStringLiteral("tbl_Eigenaars"), values) - cFixedColumns;
    ReportUnkeyedRows(*sheet, QStringLiteral("tbl_Eigenaars"), QStringLiteral("Eigenaar ID"));
    // A table narrower than the fixed columns gives a negative number, which counts as no groups.
    const int groups = std::max(0, extra / cGroupColumns);
    QStringList expected = cOwnerHeaders;
    for (int k = 1; k <= groups; ++k) {
        for (const QString& name : cGroupHeaders) {
            expected.append(name + QString::number(k));
        }
    }
    // The remainder keeps its sign in C++, so a table that is three columns short (-3) ends up
    // here too.
    if (extra % cGroupColumns != 0) {
        // A column that belongs to no group: the header check names it.
        try {
            CheckTableHeaders(*sheet, QStringLiteral("tbl_Eigenaars"), expected);
        } catch (const EMervaloError& e) {
            throw EMervaloError(QStringLiteral("DEBUG - ERROR ZQK-002: ") + values.Place(3) +
                                QStringLiteral(": ") + e.Message());
        }
        // Reached when the header check raised nothing: the odd width by itself still stops the
        // load.
        throw EMervaloError(QStringLiteral("DEBUG - ERROR ZQK-002: ") + values.Place(3));
    }
    CheckTableHeaders(*sheet, QStringLiteral("tbl_Eigenaars"), expected);

    // Everything goes into this register first, so an error on a later row or in one of the other
    // tables leaves AEigenaars as it was.
    TEigenaars read;
    // Former owners are a list of their own: an ID is unique within each.
    TKeyRows seen, seenFormer;
    // Data starts in row 4, because the bands of the occupant groups take up row 2 above the
    // headers. The settlement and call tables have no bands and start in row 3.
    for (int row = 4; row <= values.RowCount(); ++row) {
        if (values.IsBlank(row, 1)) {
            continue;
        }
        std::unique_ptr<TEigenaar> owner = OwnerFromRow(values, row, groups);
        CheckUniqueKey(owner->IsObsolete() ? seenFormer : seen, values, row, 1,
                       QStringLiteral("Eigenaar ID"));
        // Copied before the move: the order in which arguments are evaluated is not fixed, so the
        // ID could otherwise be asked of a pointer that was already emptied.
        const QString id = owner->ID();
        if (owner->IsObsolete()) {
            read.ObsoleteEigenaars().AddObject(id, std::move(owner));
        } else {
            read.AddObject(id, std::move(owner));
        }
    }
    // LoadOpvragingFromDB leaves this flag alone when its sheet is missing, so the present value
    // is carried over to survive the copy back at the end.
    read.SetGarantieFondsDefinedInDB(AEigenaars.GarantieFondsDefinedInDB());
    // Both loads look up their rows by ID in the owners just read, including the former ones, so
    // they have to come after the loop.
    LoadAfrekeningFromDB(read, AWorkBook, AHooks);
    LoadOpvragingFromDB(read, AWorkBook, AHooks);

    // The first change to the caller's register; whatever could raise while reading has been done
    // by now.
    ReplaceEntries(AEigenaars, read);
    ReplaceEntries(AEigenaars.ObsoleteEigenaars(), read.ObsoleteEigenaars());
    AEigenaars.SetGarantieFondsDefinedInDB(read.GarantieFondsDefinedInDB());
}

// Collects the settlements first and assigns them after the last row, so an error halfway changes
// no owner. Owners without a row keep the settlement they had.
void LoadAfrekeningFromDB(TEigenaars& AEigenaars, const Workbook& AWorkBook, TTableDBHooks* AHooks) {
    const auto sheet = CheckedSheet(AWorkBook, cAfrekening);
    if (!sheet) {
        return;
    }
    const TSheetValues values(*sheet, QStringLiteral("tbl_Afrekening"));
    CheckTableHeaders(*sheet, QStringLiteral("tbl_Afrekening"), cAfrekeningHeaders);
    ReportUnkeyedRows(*sheet, QStringLiteral("tbl_Afrekening"), QStringLiteral("Eigenaar ID"));
    std::vector<std::pair<TEigenaar*, TAfrekening>> read;
    TKeyRows seen;
    for (int row = 3; row <= values.RowCount(); ++row) {
        if (values.IsBlank(row, 1)) {
            continue;
        }
        // Comes before the owner lookup, so the rows of former owners, which are skipped next,
        // take part in the check for duplicates too.
        CheckUniqueKey(seen, values, row, 1, QStringLiteral("Eigenaar ID"));
        TEigenaar* owner = OwnerOfRow(AEigenaars, values, row, 627, AHooks);
        if (!owner) {
            continue;
        }
        TAfrekening a;
        a.SetDatum(0);
        // Without a sequence number there is no settlement: the other cells are not read, and the
        // owner gets an empty settlement with date 0 in place of the one he had.
        if (!values.IsBlank(row, 3)) {
            a.SetVolgNr(values.Integer(row, 3));
            a.SetDatum(values.Date(row, 4));
            a.SetBijdrage(values.Amount(row, 5));
            a.SetKost(values.Amount(row, 6));
            a.SetOpvraging(values.Amount(row, 8));
            a.SetInfo(values.Text(row, 10));
            a.SetPDFFile(values.Text(row, 11));
            a.SetMailNr(values.Integer(row, 12));
            a.SetMailDate(values.Date(row, 13));
        }
        read.emplace_back(owner, a);
    }
    for (auto& [owner, a] : read) {
        owner->Afrekening() = a;
    }
}

// Works like LoadAfrekeningFromDB, with a layout that may have the guarantee fund as an extra
// third column.
void LoadOpvragingFromDB(TEigenaars& AEigenaars, const Workbook& AWorkBook, TTableDBHooks* AHooks) {
    const auto sheet = CheckedSheet(AWorkBook, cOpvraging);
    if (!sheet) {
        return;
    }
    const TSheetValues values(*sheet, QStringLiteral("tbl_Opvraging"));
    // Ten columns mean the fund column is there. Any other width is checked against the nine names
    // without it.
    const bool withFund = TableWidth(*sheet, QStringLiteral("tbl_Opvraging"), values) == 10;
    CheckTableHeaders(*sheet, QStringLiteral("tbl_Opvraging"), OpvragingHeaders(withFund));
    ReportUnkeyedRows(*sheet, QStringLiteral("tbl_Opvraging"), QStringLiteral("Eigenaar ID"));
    // The column of Opvraging; the other call fields are counted from it, up to Info in f + 6,
    // which is column 10 with the fund and 9 without.
    const int f = withFund ? 4 : 3;
    struct TRead {
        TEigenaar* Owner;
        Currency Fund;
        TOpvraging Call;
    };
    std::vector<TRead> read;
    TKeyRows seen;
    for (int row = 3; row <= values.RowCount(); ++row) {
        if (values.IsBlank(row, 1)) {
            continue;
        }
        CheckUniqueKey(seen, values, row, 1, QStringLiteral("Eigenaar ID"));
        TEigenaar* owner = OwnerOfRow(AEigenaars, values, row, 629, AHooks);
        if (!owner) {
            continue;
        }
        TRead r{owner, Currency(), TOpvraging()};
        r.Call.SetBetaalDatum(0);
        // A row that holds anything beside its ID is a call; a blank number cell in it is 0,
        // never a reason to drop the call.
        bool holdsCall = false;
        // Starts at 3, so a row with just a fund amount counts as well. Column 2 is left out: it
        // holds the owner's name as a formula and says nothing about a call.
        for (int c = 3; c <= f + 6 && !holdsCall; ++c) {
            holdsCall = !values.IsBlank(row, c);
        }
        if (holdsCall) {
            if (withFund) {
                r.Fund = values.Amount(row, 3);
            }
            r.Call.SetOpvraging(values.Amount(row, f));
            r.Call.SetVoldaan(values.Boolean(row, f + 1));
            r.Call.SetBetaalDatum(values.Date(row, f + 2));
            r.Call.SetReferentie(values.Text(row, f + 3));
            r.Call.SetMededeling(values.Text(row, f + 4));
            r.Call.SetDocNr(values.Integer(row, f + 5));
            r.Call.SetInfo(values.Text(row, f + 6));
        }
        read.push_back(r);
    }
    // Set when the rows have been read without error, together with the calls. Without the fund
    // column the owners' fund amounts become zero.
    AEigenaars.SetGarantieFondsDefinedInDB(withFund);
    for (TRead& r : read) {
        r.Owner->SetGarantieFonds(r.Fund);
        r.Owner->Opvraging() = r.Call;
    }
}

bool SaveEigenaarsToWorkBook(TEigenaars& AEigenaars, const Workbook& AWorkBook, TTableDBHooks& AHooks) {
    const auto sheet = CheckedSheet(AWorkBook, cEigenaars);
    if (!sheet) {
        return false;
    }
    // The rows are written in register order, and RowOfOwner uses that order for its first guess.
    AEigenaars.SortEigenaars();
    const auto table = CheckedTable(*sheet, QStringLiteral("tbl_Eigenaars"),
                                    MissingTableText(QStringLiteral("tbl_Eigenaars")));
    if (!table) {
        return false;
    }
    // Rows with content but no owner ID are copied before the data body is deleted, and go back
    // below the owners at the end; deleting first would lose them.
    const VariantArray unkeyed = RowsOf(*table, UnkeyedRows(*table, {1}));
    DeleteDataBody(*table);
    AHooks.ProgressStep();

    const auto& obsolete = AEigenaars.ObsoleteEigenaars();
    // The widest owner decides how many groups the table needs, and former owners count too
    // because they are written to the same table.
    size_t groupsNeeded = 0;
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        groupsNeeded = std::max(groupsNeeded, AEigenaars.Eigenaar(i)->Bewoners().size());
    }
    for (int i = 0; i < obsolete.Count(); ++i) {
        groupsNeeded = std::max(groupsNeeded, obsolete.Objects(i)->Bewoners().size());
    }
    const int extra = table->ListColumns().Count() - cFixedColumns;
    if (extra < 0 || extra % cGroupColumns != 0) {
        throw EMervaloError(QStringLiteral("Error ZQK-001 - reading database"));
    }
    // Starts after the groups already present: with 55 columns and an owner with three occupants,
    // just group 3 is added. Groups that are no longer needed stay in the table.
    AddOccupantGroups(*sheet, *table, extra / cGroupColumns + 1, int(groupsNeeded));

    // Counted again, because the step above may have added columns.
    const int columns = table->ListColumns().Count();
    VariantArray block(AEigenaars.Count() + obsolete.Count(), columns);
    int row = 1;
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        FillOwnerRow(block, row++, *AEigenaars.Eigenaar(i));
    }
    // Former owners go below the current ones, so current owner i stays on row i + 1. The Obsolete
    // column tells them apart on loading.
    for (int i = 0; i < obsolete.Count(); ++i) {
        FillOwnerRow(block, row++, *obsolete.Objects(i));
    }
    AHooks.ProgressStep();
    WriteTableBlock(*sheet, *table, 3, WithRowsBelow(block, unkeyed));
    AHooks.AddToWorkBookList(AWorkBook);
    return true;
}

// Writes one row for each current owner, in register order, also for one without a settlement.
// Former owners get no row, in line with the loader, which skips theirs.
bool SaveAfrekeningToWorkBook(const TEigenaars& AEigenaars, const Workbook& AWorkBook,
                              TTableDBHooks& AHooks) {
    // Column 1 is the key: rows without an ID come back in Unkeyed and are written below the new
    // rows.
    const auto write =
        BeginTableWrite(AWorkBook, cAfrekening, QStringLiteral("tbl_Afrekening"), AHooks, QString(), {1});
    if (!write) {
        return false;
    }
    VariantArray block(AEigenaars.Count(), 13);
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        const TEigenaar& e = *AEigenaars.Eigenaar(i);
        const TAfrekening& a = e.Afrekening();
        const int r = i + 1;
        block(r, 1) = Variant(e.ID());
        block(r, 3) = Variant(a.VolgNr());
        const bool made = a.VolgNr() > 0;
        // Columns 2, 7 and 9 are missing from this list because they get formulas below. The
        // others are blanked first, so an owner without a settlement shows empty cells instead of
        // zeros and a zero date.
        for (int c : {4, 5, 6, 8, 10, 11, 12, 13}) {
            block(r, c) = BlankText();
        }
        if (made) {
            block(r, 4) = DateValue(a.Datum());
            block(r, 5) = Variant(a.Bijdrage());
            block(r, 6) = Variant(a.Kost());
            block(r, 8) = Variant(a.Opvraging());
            block(r, 10) = Variant(a.Info());
            block(r, 11) = Variant(a.PDFFile());
            block(r, 12) = Variant(a.MailNr());
            block(r, 13) = DateValue(a.MailDate());
        }
    }
    WriteTableBlock(write->Sheet, write->Table, 2, WithRowsBelow(block, write->Unkeyed));
    // The formulas are set after the block, because the block spans their columns and would
    // overwrite them.
    SetColumnFormula(write->Table, 2, cAfrekeningOwnerNameFormula);
    // With a contribution of 500, a cost of 420 and a call of 100, Saldo is 80 and Balans is -20.
    SetColumnFormula(write->Table, 7, QStringLiteral("=[@Bijdrage] - [@Kost]"));
    // Each row's own balance: the call of that row, not the whole column.
    SetColumnFormula(write->Table, 9, QStringLiteral("=[@Bijdrage] - [@Kost] - [@Opvraging]"));
    AHooks.ProgressStep();
    AHooks.AddToWorkBookList(AWorkBook);
    return true;
}

// Writes one row for each current owner, also for one without a call; the number of columns
// follows the table, not the flag in the register.
bool SaveOpvragingToWorkBook(const TEigenaars& AEigenaars, const Workbook& AWorkBook, TTableDBHooks& AHooks) {
    const auto write =
        BeginTableWrite(AWorkBook, cOpvraging, QStringLiteral("tbl_Opvraging"), AHooks, QString(), {1});
    if (!write) {
        return false;
    }
    // The layout is the one of the table written into: a next year's workbook made from the
    // template has the fund column even when the year read had not.
    const int s = write->Table.ListColumns().Count() == 10 ? 1 : 0;
    // s moves the columns after Naam one to the right when the fund is there: the amount is in
    // column 3 or 4, Info in 9 or 10.
    VariantArray block(AEigenaars.Count(), 9 + s);
    for (int i = 0; i < AEigenaars.Count(); ++i) {
        const TEigenaar& e = *AEigenaars.Eigenaar(i);
        const TOpvraging& o = e.Opvraging();
        const int r = i + 1;
        block(r, 1) = Variant(e.ID());
        if (s) {
            block(r, 3) = Variant(e.GarantieFonds());
        }
        block(r, 3 + s) = Variant(o.Opvraging());
        if (o.Opvraging() != Currency()) {
            block(r, 4 + s) = Variant(o.Voldaan());
            // An open call has no payment date, so the cell stays blank.
            block(r, 5 + s) = o.Voldaan() ? DateValue(o.BetaalDatum()) : BlankText();
            block(r, 6 + s) = Variant(o.Referentie());
            block(r, 7 + s) = Variant(o.Mededeling());
            block(r, 8 + s) = Variant(o.DocNr());
            block(r, 9 + s) = Variant(o.Info());
        } else {
            // An owner without a call is written as paid, so that nothing looks outstanding. On
            // loading, this makes the row a paid call of zero, which the settling functions pass
            // over.
            block(r, 4 + s) = Variant(true);
            for (int c = 5; c <= 9; ++c) {
                block(r, c + s) = BlankText();
            }
        }
    }
    WriteTableBlock(write->Sheet, write->Table, 2, WithRowsBelow(block, write->Unkeyed));
    SetColumnFormula(write->Table, 2, cAfrekeningOwnerNameFormula);
    AHooks.ProgressStep();
    AHooks.AddToWorkBookList(AWorkBook);
    return true;
}

namespace {

// The data body of the owner's row update and the row in it; empty when the sheet is
// missing or no row carries the owner's ID. An owner not in the list raises
// "Error <n>: Eigenaar <ID> non existant!".
std::optional<std::pair<Range, int>> OwnerRowToUpdate(const TEigenaars& AEigenaars,
                                                      const TEigenaar& AEigenaar, const Workbook& AWorkBook,
                                                      const QString& ASheet, const QString& ATable,
                                                      int AErrorNumber) {
    // The sheet is checked before the owner, so a missing sheet gives an empty result even for an
    // owner who is not in the list.
    const auto sheet = CheckedSheet(AWorkBook, ASheet);
    if (!sheet) {
        return std::nullopt;
    }
    const ListObject table = sheet->ListObjects().Item(ATable);
    const int index = AEigenaars.FindIndex(AEigenaar.ID());
    if (index < 0) {
        throw EMervaloError(QStringLiteral("Error %1: Eigenaar ").arg(AErrorNumber) + AEigenaar.ID() +
                            QStringLiteral(" non existant!"));
    }
    // The register index is the first guess; a table in another order is searched by ID.
    const int r = RowOfOwner(table, index, AEigenaar.ID());
    if (r == 0) {
        return std::nullopt;
    }
    return std::make_pair(table.DataBodyRange(), r);
}

} // namespace

// Writes one owner's settlement into his existing row and adds no row: it returns 1 when written
// and -1 when the sheet or the row is missing.
int UpdateAfrekeningInWorkBook(const TEigenaars& AEigenaars, const TEigenaar& AEigenaar,
                               const Workbook& AWorkBook, TTableDBHooks& AHooks) {
    const auto row = OwnerRowToUpdate(AEigenaars, AEigenaar, AWorkBook, cAfrekening,
                                      QStringLiteral("tbl_Afrekening"), 267);
    if (!row) {
        return -1;
    }
    const auto& [body, r] = *row;
    const TAfrekening& a = AEigenaar.Afrekening();
    // The row is written in three pieces, columns 3 to 6, 8 and 10 to 13, so that the formulas in
    // columns 2, 7 and 9 stay in place.
    VariantArray first(1, 4);
    first(1, 1) = Variant(a.VolgNr());
    first(1, 2) = DateValue(a.Datum());
    first(1, 3) = Variant(a.Bijdrage());
    first(1, 4) = Variant(a.Kost());
    body.Cells(r, 3).Resize(1, 4).SetValues(first);
    body.Cells(r, 8).SetValue(Variant(a.Opvraging()));
    VariantArray last(1, 4);
    last(1, 1) = Variant(a.Info());
    last(1, 2) = Variant(a.PDFFile());
    last(1, 3) = Variant(a.MailNr());
    last(1, 4) = DateValue(a.MailDate());
    body.Cells(r, 10).Resize(1, 4).SetValues(last);
    AHooks.AddToWorkBookList(AWorkBook);
    return 1;
}

// Writes the payment side of a call, Voldaan up to Info. The amount and the fund are not touched,
// so a change to those needs SaveOpvragingToWorkBook.
int UpdateOpvragingInWorkBook(const TEigenaars& AEigenaars, const TEigenaar& AEigenaar,
                              const Workbook& AWorkBook, TTableDBHooks& AHooks) {
    const auto row =
        OwnerRowToUpdate(AEigenaars, AEigenaar, AWorkBook, cOpvraging, QStringLiteral("tbl_Opvraging"), 371);
    if (!row) {
        return -1;
    }
    const auto& [body, r] = *row;
    const int s = body.ColumnCount() == 10 ? 1 : 0;
    const TOpvraging& o = AEigenaar.Opvraging();
    VariantArray cells(1, 6);
    cells(1, 1) = Variant(o.Voldaan());
    cells(1, 2) = DateValue(o.BetaalDatum());
    cells(1, 3) = Variant(o.Referentie());
    cells(1, 4) = Variant(o.Mededeling());
    cells(1, 5) = Variant(o.DocNr());
    cells(1, 6) = Variant(o.Info());
    // Six cells from Voldaan on: columns 4 to 9, or 5 to 10 with the fund column.
    body.Cells(r, 4 + s).Resize(1, 6).SetValues(cells);
    AHooks.AddToWorkBookList(AWorkBook);
    return 1;
}

namespace {

// A call paid by a bank payment carries that payment's document number; a call marked paid
// by hand carries none. When the owner's overview no longer holds that payment on the current
// account (moved to another party, deleted), he has not paid: the call is open again and
// drops the payment's data, so that he is asked again and no next call is made over it.
bool ReopenWithoutPayment(TEigenaar& AEigenaar) {
    TOpvraging& call = AEigenaar.Opvraging();
    // The call stays as it is when it is open, has no amount, was marked paid by hand, or its
    // payment is still there.
    if (!call.Voldaan() || call.Opvraging().IsZero() || call.DocNr() == 0 ||
        AEigenaar.FindBetalingsInfo(QStringLiteral("ZICHT"), call.DocNr())) {
        return false;
    }
    ForgetPayment(call);
    return true;
}

// A line may have no journal, so the pointer is tested before its name is compared.
bool IsBankPayment(const TBetalingsInfo& ALine) {
    return ALine.Dagboek() && ALine.Dagboek()->Dagboek() == QLatin1String("ZICHT") &&
           ALine.TypeVerrichting() == tBankImport;
}

// Payments in the order they came in: by date, then by document number within a day.
bool CameInBefore(const TBetalingsInfo& A, const TBetalingsInfo& B) {
    // Document 7 of 10 March comes before document 9 of that day, and both come before document 2
    // of 11 March.
    return A.Datum() != B.Datum() ? A.Datum() < B.Datum() : A.DocNr() < B.DocNr();
}

// A payment that can settle a call of AAsked: a bank payment of exactly its opposite on the
// current account that settles no call yet (carries no reconciliation number).
bool FreeForCall(const TBetalingsInfo& ALine, Currency AAsked) {
    // Payments stand in the overview with the opposite sign: a call of 250.00 is settled by a line
    // of -250.00, not by -249.99 or by -500.00 for two calls at once. AAsked must be rounded to
    // cents already, or a call with four decimals could not match.
    return IsBankPayment(ALine) && ALine.Afpunting() == 0 && ALine.Bedrag() == -AAsked;
}

// The payment that settles the owner's open call of AAsked: the first to come in of his free
// payments of that amount, whatever its date or when its statement was imported. A payment
// settles one call only: the reconciliation number it gets when it does keeps it from every
// next one, also after "Clear All" or a new call made the old call forget it.
TBetalingsInfo* PaymentForCall(const TEigenaar& AEigenaar, Currency AAsked) {
    TBetalingsInfo* first = nullptr;
    for (const auto& line : AEigenaar.BetalingsOverzicht()) {
        // The comparison is strict, so of two lines with the same date and number the first in the
        // list is kept. The line stays owned by the owner's overview, and null means that no
        // payment fits.
        if (FreeForCall(*line, AAsked) && (!first || CameInBefore(*line, *first))) {
            first = line.get();
        }
    }
    return first;
}

// The amount a payment in cents settles of a call (an old call may hold four decimals).
Currency AskedInCents(const TOpvraging& ACall) {
    // A call of 33.3333 is looked for as 33.33; the call itself keeps its four decimals.
    return RoundCurrencyHalfAway(ACall.Opvraging(), 2);
}

void SettleWith(TModelContext& AContext, TEigenaar& AEigenaar, const TBetalingsInfo& APayment) {
    // The call must be marked paid and carry the document number before MarkOpvragingPayment runs,
    // because that function finds the payment through those two fields.
    TOpvraging& call = AEigenaar.Opvraging();
    call.SetVoldaan(true);
    call.SetBetaalDatum(APayment.Datum());
    call.SetReferentie(APayment.Referentie());
    call.SetDocNr(APayment.DocNr());
    call.SetFreedDocNr(0);
    MarkOpvragingPayment(AContext, AEigenaar);
}

} // namespace

// Clears what came from the payment. The amount, Mededeling and Info belong to the call and stay,
// and so does FreedDocNr, which the caller has to set if it wants the payment remembered.
void ForgetPayment(TOpvraging& ACall) {
    ACall.SetVoldaan(false);
    ACall.SetBetaalDatum(0);
    ACall.SetReferentie(QString());
    ACall.SetDocNr(0);
}

// Null for an open call, for a call paid by hand, which has document number 0, and for a payment
// that is no longer in the owner's overview.
TBetalingsInfo* OpvragingPayment(const TEigenaar& AEigenaar) {
    const TOpvraging& call = AEigenaar.Opvraging();
    if (!call.Voldaan() || call.DocNr() == 0) {
        return nullptr;
    }
    return AEigenaar.FindBetalingsInfo(QStringLiteral("ZICHT"), call.DocNr());
}

// Can be called again without effect: a payment that has a reconciliation number keeps it, and the
// result is true only when a number was given now.
bool MarkOpvragingPayment(TModelContext& AContext, const TEigenaar& AEigenaar) {
    TBetalingsInfo* payment = OpvragingPayment(AEigenaar);
    if (!payment || payment->Afpunting() != 0) {
        return false;
    }
    payment->SetAfpunting(AContext.CreateNewAfpunting());
    AContext.SetSaveOptions({soBetalingsOverzicht});
    return true;
}

void SetOpvragingVoldaan(TModelContext& AContext, TEigenaar& AEigenaar, bool AVoldaan) {
    TOpvraging& call = AEigenaar.Opvraging();
    // Without this test, marking a paid call as paid again would go through the branch below and
    // could drop its link to the payment.
    if (AVoldaan == call.Voldaan()) {
        return;
    }
    if (AVoldaan) {
        // Marked paid again after it was taken back: it takes back the payment it let go when
        // no other call took it since, so that the two steps together change nothing.
        const TBetalingsInfo* freed =
            call.FreedDocNr() != 0 ? AEigenaar.FindBetalingsInfo(QStringLiteral("ZICHT"), call.FreedDocNr())
                                   : nullptr;
        // The amount is compared again as well, because the call may have been changed since it
        // let the payment go.
        if (freed && FreeForCall(*freed, AskedInCents(call))) {
            SettleWith(AContext, AEigenaar, *freed);
        } else {
            // Paid by hand: the call keeps document number 0, so ReopenWithoutPayment will not
            // open it for lack of a payment.
            call.SetVoldaan(true);
            call.SetFreedDocNr(0);
        }
        return;
    }
    // Taken back to open: the payment that settled it is free again, for this call or
    // another, and the call no longer names it.
    TBetalingsInfo* payment = OpvragingPayment(AEigenaar);
    if (payment && payment->Afpunting() != 0) {
        payment->SetAfpunting(0);
        AContext.SetSaveOptions({soBetalingsOverzicht});
    }
    // The payment was looked up before ForgetPayment clears the document number it is found by. A
    // call paid by hand has no payment and leaves 0 here, so nothing is taken back later.
    const int freed = payment ? payment->DocNr() : 0;
    ForgetPayment(call);
    call.SetFreedDocNr(freed);
}

// Opens the calls of current owners whose payment is gone and returns how many. It does not look
// for another payment, as UpdateOpvragingen does.
int ReopenOpvragingenWithoutPayment(TModelContext& AContext) {
    const TEigenaars& eigenaars = AContext.Eigenaars();
    int count = 0;
    for (int i = 0; i < eigenaars.Count(); ++i) {
        count += ReopenWithoutPayment(*eigenaars.Eigenaar(i)) ? 1 : 0;
    }
    if (count > 0) {
        AContext.SetSaveOptions({soOpvraging});
    }
    return count;
}

// Marks the bank payments already in the books as used, so that none of them can settle a later
// call, and returns the IDs of owners whose call is still open.
QStringList TakeEarlierPaymentsAsUsed(TModelContext& AContext) {
    const TEigenaars& eigenaars = AContext.Eigenaars();
    QStringList open;
    bool marked = false;
    for (int i = 0; i < eigenaars.Count(); ++i) {
        TEigenaar& e = *eigenaars.Eigenaar(i);
        // The function call stands left of the || on purpose: on the right it would be skipped as
        // soon as one payment had been marked.
        marked = MarkOpvragingPayment(AContext, e) || marked;
        // Asked for after the call's own payment got its number, then counted up here: if it gives
        // 41, three free payments get 41, 42 and 43. This relies on the numbers following the
        // returned one being unused too.
        int next = AContext.CreateNewAfpunting();
        for (const auto& line : e.BetalingsOverzicht()) {
            // The amount plays no part: a payment that fits no call is marked as well.
            if (IsBankPayment(*line) && line->Afpunting() == 0) {
                line->SetAfpunting(next++);
                marked = true;
            }
        }
        if (!e.Opvraging().Voldaan() && !e.Opvraging().Opvraging().IsZero()) {
            open << e.ID();
        }
    }
    if (marked) {
        AContext.SetSaveOptions({soBetalingsOverzicht});
    }
    return open;
}

// An empty list gives an empty text, which tells the caller that there is nothing to report.
// Otherwise the owner IDs are listed in the message, separated by commas.
QString EarlierPaymentsUsedMessage(const QStringList& AOpenCalls) {
    if (AOpenCalls.isEmpty()) {
        return QString();
    }
    return QStringLiteral(
               "Deze boeken werden geschreven door een vorige versie, die niet bijhield welke betaling "
               "welke opvraging voldeed. Alle betalingen die er al in staan gelden daarom als gebruikt: "
               "ze voldoen geen nieuwe opvraging.\r\rDe opvraging staat nog open voor: ") +
           AOpenCalls.join(QStringLiteral(", ")) +
           QStringLiteral(".\rWerd een ervan al betaald, zet ze dan op voldaan met \"Toggle Voldaan\" in "
                          "Tools > Opvragingen.");
}

// Brings the calls of current owners up to date with their own payments: it opens a call that lost
// its payment, marks the payment of a settled call, then looks for a payment for a call that is
// open. Returns the number of calls that changed.
int UpdateOpvragingen(TModelContext& AContext) {
    const TEigenaars& eigenaars = AContext.Eigenaars();
    int count = 0;
    for (int i = 0; i < eigenaars.Count(); ++i) {
        TEigenaar& e = *eigenaars.Eigenaar(i);
        TOpvraging& call = e.Opvraging();
        // A call whose payment went elsewhere first opens again, and is then settled by
        // another payment of it when the owner made one; either way it was brought up to date.
        const bool reopened = ReopenWithoutPayment(e);
        count += reopened ? 1 : 0;
        // Settled before payments were marked: the payment is marked now.
        MarkOpvragingPayment(AContext, e);
        const Currency asked = AskedInCents(call);
        // Owners without a call and calls already paid, by bank or by hand, need no payment.
        if (asked.IsZero() || call.Voldaan()) {
            continue;
        }
        if (const TBetalingsInfo* line = PaymentForCall(e, asked)) {
            SettleWith(AContext, e, *line);
            // A call that was opened above has been counted already, so one that is opened and
            // settled again in the same run counts once.
            count += reopened ? 0 : 1;
        }
    }
    // Payments that were merely marked are not in the count; MarkOpvragingPayment has already
    // asked for those to be saved.
    if (count > 0) {
        AContext.SetSaveOptions({soOpvraging});
    }
    return count;
}
