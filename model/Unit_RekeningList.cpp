#include "Unit_RekeningList.h"

#include "Unit_Helpers.h"
#include "Unit_ModelContext.h"

TRekeningList::TRekeningList(TTypeRekening ATypeRekening)
    : FTypeRekening(ATypeRekening), FOverdrachtVorigBoekjaar(std::make_unique<TVerrichting>(0)) {
    FOverdrachtVorigBoekjaar->SetReferentie(QStringLiteral("NA"));
    FOverdrachtVorigBoekjaar->SetBeschrijving(QStringLiteral("Overdracht vorig boekjaar"));
    FOverdrachtVorigBoekjaar->SetMunt(QStringLiteral("EUR"));
    FOverdrachtVorigBoekjaar->SetTypeVerrichting(tOverdracht);
}

TVerrichting* TRekeningList::AddVerrichting(std::unique_ptr<TVerrichting> AVerrichting) {
    TVerrichting* added = AVerrichting.get();
    const QString key = added->Referentie();
    AddObject(key, std::move(AVerrichting));
    return added;
}

TVerrichting* TRekeningList::FindVerrichting(const QString& AReferentie, int ADocNr) const {
    for (int i = Count() - 1; i >= 0; --i) {
        TVerrichting* v = Objects(i);
        if (v->Referentie() == AReferentie && v->DocNr() == ADocNr) {
            return v;
        }
    }
    return nullptr;
}

bool TRekeningList::VerrichtingExists(const TVerrichting& AVerrichting, int& AIndex) const {
    const int first = FindIndex(AVerrichting.Referentie());
    if (first < 0) {
        return false;
    }
    for (int i = first; i < Count(); ++i) {
        const TVerrichting& v = *Objects(i);
        if (i > first && !SameText(v.Referentie(), AVerrichting.Referentie())) {
            continue;
        }
        if (SameText(v.Mededeling(), AVerrichting.Mededeling()) &&
            SameText(v.Beschrijving(), AVerrichting.Beschrijving()) && v.Bedrag() == AVerrichting.Bedrag() &&
            CompareDatum(v.BoekDatum(), AVerrichting.BoekDatum()) == 0) {
            AIndex = i;
            return true;
        }
    }
    return false;
}

void TRekeningList::SortOnDate() {
    SortByObjects(CompareVerrichtingenInList);
}

int TRekeningList::NewDocNr(const QString& ADagBoek) const {
    QString code = ADagBoek.trimmed();
    if (code.isEmpty()) {
        code = FTypeRekening == tZichtRekening   ? QStringLiteral("ZICHT")
               : FTypeRekening == tSpaarRekening ? QStringLiteral("SPAAR")
                                                 : QString();
    }
    return ModelContext().CreateNewDocNr(3, code);
}

Currency TRekeningList::Balans() const {
    Currency sum = FOverdrachtVorigBoekjaar->Bedrag();
    for (int i = 0; i < Count(); ++i) {
        sum += Objects(i)->Bedrag();
    }
    return sum;
}

void TRekeningList::SetLaatstBijgewerkt(TDate ADate) {
    if (CompareDatum(ADate, FLaatstBijgewerkt) <= 0) {
        return;
    }
    FLaatstBijgewerkt = ADate;
    ModelContext().WorkbookWrites().WriteLaatstBijgewerkt(FTypeRekening, ADate);
}
