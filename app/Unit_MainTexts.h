#pragma once
// The main window's texts and colour choices, worked out without the window.
#include "UnitConstants.h"
#include "Unit_DateTime.h"
#include "Unit_Helpers.h"

#include <QString>

class TBoekjaar;
class TVME;

// The texts and colour choices of the main window, kept apart from the widgets so
// that they can be checked without a window.

// Windows colour values (0x00BBGGRR) of the fiscal-year states.
constexpr int cColorAfgesloten = 4678655;
constexpr int cColorVoorlopigAfgesloten = 36095;
constexpr int cColorActief = 3329434;

// The program's version and release date as status panel 8 shows them.
inline const QString cProgramVersion = QStringLiteral("1.0.1");
inline const QString cProgramReleaseDate = QStringLiteral("21/5/2026");
QString VersionText();

// "Mervalo", or "Mervalo    -    VME " + the name in upper case.
QString MainCaption(const TVME* AVME);

// "KBO. " + the number, or "Geen KBO nr" for a number of two characters or fewer.
QString KBOText(const QString& AKBO);

// The state of a fiscal year and its colour.
struct TBoekjaarState {
    QString Text;
    int Color = 0;
};
TBoekjaarState BoekjaarStateText(const TBoekjaar& ABoekjaar);
// "(Boekjaar definitief afgesloten)", "(Boekjaar voorlopig afgesloten)", or "" for an
// open year.
QString BoekjaarInfoText(const TBoekjaar& ABoekjaar);

// The two reminder texts of the summary.
struct TReminderTexts {
    QString Overdue;
    QString Active;
};
TReminderTexts ReminderTexts(int AOverdue, int AActive);

// The tables waiting to be saved, each label followed by three spaces.
QString SaveOptionsText(TSaveOptions AOptions);

// Colour of the current account's last-updated date.
enum class TDateColor { Normal, Green, Red };
TDateColor ZichtDatumColor(TDate ADate, TDate AToday, TDate AYearEnd);

// The nine fields an association shares with its own supplier record "-" + ID:
// street, number, box, postcode, place, country code, country name, and the current
// and savings accounts as the supplier's accounts 1 and 2 (held there without spaces).
// Each differing value is copied; true when anything was copied.
template <class TSupplier> bool UpdateLeverancierInfo(TSupplier& ALeverancier, const TVME& AVME);
template <class TSupplier> bool UpdateVMEInfo(TVME& AVME, const TSupplier& ALeverancier);

// The supplier ID of an association's own supplier record.
inline QString VMESupplierID(int AVMEID) {
    return QStringLiteral("-") + QString::number(AVMEID);
}

#include "Unit_VME.h"

namespace mainwindow_detail {
template <class TGet, class TSet> bool CopyIfDifferent(const QString& AFrom, TGet AGet, TSet ASet) {
    if (AGet() == AFrom) {
        return false;
    }
    ASet(AFrom);
    return true;
}
} // namespace mainwindow_detail

template <class TSupplier> bool UpdateLeverancierInfo(TSupplier& L, const TVME& V) {
    using mainwindow_detail::CopyIfDifferent;
    bool changed = false;
    changed |= CopyIfDifferent(
        V.Straat(), [&] { return L.Straat(); }, [&](const QString& s) { L.SetStraat(s); });
    changed |= CopyIfDifferent(
        V.Nr(), [&] { return L.Nr(); }, [&](const QString& s) { L.SetNr(s); });
    changed |= CopyIfDifferent(
        V.Bus(), [&] { return L.Bus(); }, [&](const QString& s) { L.SetBus(s); });
    changed |= CopyIfDifferent(
        V.PostCode(), [&] { return L.PostCode(); }, [&](const QString& s) { L.SetPostCode(s); });
    changed |= CopyIfDifferent(
        V.Woonplaats(), [&] { return L.Woonplaats(); }, [&](const QString& s) { L.SetWoonplaats(s); });
    changed |= CopyIfDifferent(
        V.LandID(), [&] { return L.LandID(); }, [&](const QString& s) { L.SetLandID(s); });
    changed |= CopyIfDifferent(
        V.Land(), [&] { return L.Land(); }, [&](const QString& s) { L.SetLand(s); });
    // The supplier holds its accounts without spaces: compare in that form, so that an
    // association number written in groups of four is not copied again on every open.
    changed |= CopyIfDifferent(
        RemoveSpaces(V.IBANZicht()), [&] { return L.RekeningNummer(1); },
        [&](const QString& s) { L.SetRekeningNummer(1, s); });
    changed |= CopyIfDifferent(
        RemoveSpaces(V.IBANSpaar()), [&] { return L.RekeningNummer(2); },
        [&](const QString& s) { L.SetRekeningNummer(2, s); });
    return changed;
}

template <class TSupplier> bool UpdateVMEInfo(TVME& V, const TSupplier& L) {
    using mainwindow_detail::CopyIfDifferent;
    bool changed = false;
    changed |= CopyIfDifferent(
        L.Straat(), [&] { return V.Straat(); }, [&](const QString& s) { V.SetStraat(s); });
    changed |= CopyIfDifferent(
        L.Nr(), [&] { return V.Nr(); }, [&](const QString& s) { V.SetNr(s); });
    changed |= CopyIfDifferent(
        L.Bus(), [&] { return V.Bus(); }, [&](const QString& s) { V.SetBus(s); });
    changed |= CopyIfDifferent(
        L.PostCode(), [&] { return V.PostCode(); }, [&](const QString& s) { V.SetPostCode(s); });
    changed |= CopyIfDifferent(
        L.Woonplaats(), [&] { return V.Woonplaats(); }, [&](const QString& s) { V.SetWoonplaats(s); });
    changed |= CopyIfDifferent(
        L.LandID(), [&] { return V.LandID(); }, [&](const QString& s) { V.SetLandID(s); });
    changed |= CopyIfDifferent(
        L.Land(), [&] { return V.Land(); }, [&](const QString& s) { V.SetLand(s); });
    changed |= CopyIfDifferent(
        L.RekeningNummer(1), [&] { return RemoveSpaces(V.IBANZicht()); },
        [&](const QString& s) { V.SetIBANZicht(s); });
    changed |= CopyIfDifferent(
        L.RekeningNummer(2), [&] { return RemoveSpaces(V.IBANSpaar()); },
        [&](const QString& s) { V.SetIBANSpaar(s); });
    return changed;
}
