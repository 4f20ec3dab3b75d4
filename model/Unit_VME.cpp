/*
 * Holds the associations and their fiscal years in memory and keeps the workbook and the year box
 * in step with them. TVMEList owns the associations and a TVME owns its years, oldest first, so a
 * year's distance from the end of the list gives its workbook slot. Adding a year shifts those
 * slots before the list grows, and a closing is written to the workbook as soon as it is set.
 * Workbook writes and the year choice go through ModelContext(), which must exist for them, while
 * Shortref and SetActiveBoekjaar also work without one.
 */
#include "Unit_VME.h"

#include "Unit_AppLocale.h"
#include "Unit_BaseStringList.h"
#include "Unit_Errors.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_ModelContext.h"

#include <algorithm>

namespace {
// Pads with leading zeros to AWidth, so month 3 becomes "03"; a longer number is not cut.
QString Digits(int AValue, int AWidth) {
    return QStringLiteral("%1").arg(AValue, AWidth, 10, QLatin1Char('0'));
}

QString YearMonthDay(TDate ADate) {
    const TYearMonthDay d = DecodeDate(ADate);
    return Digits(d.Year, 4) + Digits(d.Month, 2) + Digits(d.Day, 2);
}

QString DayMonthYear(TDate ADate) {
    const TYearMonthDay d = DecodeDate(ADate);
    const QString sep(AppLocale().DateSeparator);
    return Digits(d.Day, 2) + sep + Digits(d.Month, 2) + sep + Digits(d.Year, 4);
}
} // namespace

// The year 1 January to 31 December 2025 gives "20250101-20251231". Year, month and day in that
// order make the names sort by date.
QString BoekjaarFolderName(TDate ABeginDate, TDate AEndDate) {
    return YearMonthDay(ABeginDate) + QLatin1Char('-') + YearMonthDay(AEndDate);
}

int TBoekjaar::OVRJaar() const {
    return DecodeDate(FOVRDate).Year;
}
int TBoekjaar::AFSJaar() const {
    return DecodeDate(FAFSDate).Year;
}

void TBoekjaar::SetPeriod(TDate AOVR, TDate AAFS) {
    FOVRDate = AOVR;
    FAFSDate = AAFS;
}

QString TBoekjaar::BoekJaarAsString(uint8_t AFormat) const {
    switch (AFormat) {
    case 0:
        return QString::number(OVRJaar()) + QLatin1Char('-') + QString::number(AFSJaar());
    case 1:
        return DayMonthYear(FOVRDate) + QLatin1Char('-') + DayMonthYear(FAFSDate);
    default:
        return QString();
    }
}

bool TBoekjaar::DateInBoekjaar(TDate ADate) const {
    return CompareDatum(FOVRDate, ADate) <= 0 && CompareDatum(ADate, FAFSDate) <= 0;
}

namespace {
// Sets a closing flag and date and writes the year's row at once; when the write fails
// the year keeps its previous state, so memory and workbook never disagree.
void SetClosing(TBoekjaar& AYear, bool& AFlag, TDate& ADate, bool AValue, TDate ANewDate, int AKind) {
    // AFlag and ADate refer to fields of AYear itself, so the write below already sees the new
    // values through AYear. That is why the old ones are saved first and put back when it throws.
    const bool oldFlag = AFlag;
    const TDate oldDate = ADate;
    AFlag = AValue;
    ADate = ANewDate;
    try {
        TModelContext& context = ModelContext();
        context.WorkbookWrites().UpdateDBBoekjaar(context.ActiveVME(), AYear, AKind);
    } catch (...) {
        AFlag = oldFlag;
        ADate = oldDate;
        throw;
    }
}
} // namespace

void TBoekjaar::SetVoorlopigeAfsluiting(bool AValue, TDate ADate) {
    SetClosing(*this, FVoorlopigeAfsluiting, FDateVoorlopigeAfsluiting, AValue, ADate, 2);
}

void TBoekjaar::SetDefinitieveAfsluiting(bool AValue, TDate ADate) {
    SetClosing(*this, FDefinitieveAfsluiting, FDateDefinitieveAfsluiting, AValue, ADate, 3);
}

// Tells equal from different only: -1 does not mean that A is earlier, so this cannot serve as a
// sort order. Both dates must be equal as stored.
int CompareBoekjaar(const TBoekjaar& A, const TBoekjaar& B) {
    return A.OVRDate() == B.OVRDate() && A.AFSDate() == B.AFSDate() ? 0 : -1;
}

TVME::TVME(int AID)
    : FID(AID), FStatuut(QStringLiteral("VME")), FStartKapitaal(true),
      FPeriodiekeBetaling(pbBestendigeOpdracht), FNewBoekjaarOk(true) {}

// The association can also stand among the suppliers, under its ID with a minus sign in front:
// association 12 is looked up as "-12". When found, that supplier's short reference goes before
// the one stored here.
QString TVME::Shortref() const {
    if (HasModelContext()) {
        if (const TLeverancier* own =
                ModelContext().Leveranciers().Supplier(QLatin1Char('-') + QString::number(FID))) {
            return own->ShortRef();
        }
    }
    return FShortRef;
}

TBoekjaar* TVME::Boekjaar(int AIndex) const {
    if (AIndex < 0 || AIndex >= static_cast<int>(FBoekjaarList.size())) {
        throw EListError(ListIndexErrorText(AIndex));
    }
    return FBoekjaarList[AIndex].get();
}

// Compares addresses, not periods: a copy of a year with the same dates is not found.
// BoekjaarInList compares by period.
int TVME::IndexOfBoekjaar(const TBoekjaar* ABoekjaar) const {
    for (size_t i = 0; i < FBoekjaarList.size(); ++i) {
        if (FBoekjaarList[i].get() == ABoekjaar) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The returned pointer stays valid while the list grows, because the vector moves the owning
// pointers and not the years themselves.
TBoekjaar* TVME::AddBoekjaar(std::unique_ptr<TBoekjaar> ABoekjaar) {
    FBoekjaarList.push_back(std::move(ABoekjaar));
    return FBoekjaarList.back().get();
}

void TVME::SetActiveBoekjaar(TBoekjaar* ABoekjaar) {
    FActiveBoekJaar = ABoekjaar;
    // The year box is the open association's: another's years, read for its properties,
    // leave the open one's year chosen.
    if (HasModelContext() && (!ModelContext().ActiveVME() || ModelContext().ActiveVME() == this)) {
        // The box position equals the index in the year list; -1 leaves no year chosen, for
        // nullptr as well as for a year that is not in this list.
        ModelContext().SelectBoekjaarItem(ABoekjaar ? IndexOfBoekjaar(ABoekjaar) : -1);
    }
}

TBoekjaar* TVME::LastBoekjaar() const {
    return FBoekjaarList.empty() ? nullptr : FBoekjaarList.back().get();
}

// True only when three things agree: the year box stands on its last item, that item is the last
// year of the open association, and this association's active year has the period of its own last
// year. The box count is checked against the list too, so a box filled with more or fewer years
// gives false.
bool TVME::ActiveBoekjaarIsLastBoekJaar() const {
    const TModelContext& context = ModelContext();
    const int item = context.BoekjaarItemIndex();
    if (item < 0 || item != context.BoekjaarItemCount() - 1) {
        return false;
    }
    const TVME* active = context.ActiveVME();
    if (!active || item != active->AantalBoekjaren() - 1) {
        return false;
    }
    const TBoekjaar* last = LastBoekjaar();
    return FActiveBoekJaar && last && CompareBoekjaar(*FActiveBoekJaar, *last) == 0;
}

int TVME::GetBoekjaarDBIndex(const TBoekjaar* ABoekjaar) const {
    const int i = ABoekjaar ? IndexOfBoekjaar(ABoekjaar) : -1;
    if (i < 0) {
        return -1;
    }
    // With five years, index 4 gives 0, index 3 gives 1, and indexes 2, 1 and 0 all give 2.
    return std::min(static_cast<int>(FBoekjaarList.size()) - i - 1, 2);
}

// With APos at 0 or higher the answer is APos itself or -1, also when APos lies past the end; a
// negative APos searches from the oldest year on.
int TVME::BoekjaarInList(const TBoekjaar& ABoekjaar, int APos) const {
    if (APos >= 0) {
        return APos < static_cast<int>(FBoekjaarList.size()) &&
                       CompareBoekjaar(*FBoekjaarList[APos], ABoekjaar) == 0
                   ? APos
                   : -1;
    }
    for (size_t i = 0; i < FBoekjaarList.size(); ++i) {
        if (CompareBoekjaar(*FBoekjaarList[i], ABoekjaar) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TBoekjaar* TVME::AppendNieuwBoekjaar(TDate AOVRDate, TDate AAFSDate) {
    TWorkbookWrites& writes = ModelContext().WorkbookWrites();
    if (!FBoekjaarList.empty()) {
        // Taken before the new year is appended, since a longer list would change the active
        // year's slot. Slot 1 is dealt with first, because slot 0 moves into it next. With the
        // newest year active, or none, only that last move is made.
        const int slot = DBIndex();
        if (slot == 1) {
            writes.MoveBoekjaarSlot(1, 2);
        } else if (slot == 2) {
            writes.CloseBoekjaarSlot(1);
        }
        writes.MoveBoekjaarSlot(0, 1);
    }
    auto year = std::make_unique<TBoekjaar>();
    // Years are numbered from 1 by their place in the list: after three years the new one gets 4.
    year->SetBoekjaarID(static_cast<int32_t>(FBoekjaarList.size()) + 1);
    year->SetPeriod(AOVRDate, AAFSDate);
    return AddBoekjaar(std::move(year));
}

TBoekjaar* TVME::AddNieuwBoekjaar(TDate AOVRDate, TDate AAFSDate) {
    TBoekjaar* added = AppendNieuwBoekjaar(AOVRDate, AAFSDate);
    // Comes after the append because the row is written from the finished year, with its ID and
    // period set. If this throws, the year stays in the list.
    ModelContext().WorkbookWrites().DBBoekjaarAdd(*this, *added);
    return added;
}

void TVME::RemoveLastBoekjaar() {
    if (FBoekjaarList.empty()) {
        return;
    }
    // The active pointer does not own the year, so it is cleared before the year is destroyed and
    // would otherwise dangle. The year box is not told of this.
    if (FActiveBoekJaar == FBoekjaarList.back().get()) {
        FActiveBoekJaar = nullptr;
    }
    FBoekjaarList.pop_back();
}

TVME* TVMEList::VME(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) {
        throw EListError(ListIndexErrorText(AIndex));
    }
    return FItems[AIndex].get();
}

TVME* TVMEList::Add(std::unique_ptr<TVME> AVME) {
    FItems.push_back(std::move(AVME));
    return FItems.back().get();
}

// Ownership passes to the caller, so the association lives on as long as the result is kept. Later
// associations move up one index. Unlike VME, an index outside the list raises no error.
std::unique_ptr<TVME> TVMEList::Remove(int AIndex) {
    if (AIndex < 0 || AIndex >= Count()) {
        return nullptr;
    }
    std::unique_ptr<TVME> removed = std::move(FItems[static_cast<size_t>(AIndex)]);
    FItems.erase(FItems.begin() + AIndex);
    return removed;
}

TVME* TVMEList::FindVME(int AID) const {
    for (const auto& vme : FItems) {
        if (vme->ID() == AID) {
            return vme.get();
        }
    }
    return nullptr;
}
