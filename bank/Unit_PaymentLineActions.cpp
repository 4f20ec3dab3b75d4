/*
 * Deletes, moves and splits one payment line across the lists of owners, suppliers and ledger
 * accounts, and words the questions and refusals that go with it. Lines that belong together sit
 * in separate lists without pointers to one another, and are found again by comparing type,
 * journal, document number, reference, amount and reconciliation number. SplitPaymentLine writes
 * those values and SplitCounterLine reads them back; delete, move, refusal and renumbering all
 * build on that lookup, so a change in what a split writes changes what a later delete finds. The
 * actions that change lines flag the context for saving and leave the saving itself to others.
 */
#include "Unit_PaymentLineActions.h"

#include "Unit_CentShares.h"
#include "Unit_Dagboeken.h"
#include "Unit_Eigenaars.h"
#include "Unit_Facturen.h"
#include "Unit_GrootBoek.h"
#include "Unit_Helpers.h"
#include "Unit_Leveranciers.h"
#include "Unit_MAR.h"
#include "Unit_MainDataEigenaarsDB.h"
#include "Unit_ModelContext.h"

#include <functional>

namespace {
// The party as messages name it: an owner's title or a supplier's name, looked up by ID. A party
// that is not found, or of another kind such as a ledger account, is named by its ID.
QString PartyName(const TModelContext& AContext, const TLineParty& AParty) {
    if (AParty.Kind == tpEigenaar) {
        const TEigenaar* owner = AContext.Eigenaars().Owner(AParty.ID);
        return owner ? owner->Titel() : AParty.ID;
    }
    if (AParty.Kind == tpLeverancier) {
        const TLeverancier* supplier = AContext.Leveranciers().Supplier(AParty.ID);
        return supplier ? supplier->Naam() : AParty.ID;
    }
    return AParty.ID;
}

// The journal's ID as a comparable number. A line without a journal gives -1, so two such lines
// count as being of the same journal.
int KindOf(const TBetalingsInfo& ALine) {
    return ALine.Dagboek() ? ALine.Dagboek()->ID() : -1;
}

using TMatch = std::function<bool(const TBetalingsInfo&)>;

// The first line of the list that matches; nullptr when none.
const TBetalingsInfo* FirstIn(const TBetalingsOverzicht& AList, const TMatch& AMatch) {
    // The pointer returned still belongs to the list and is good until that line is extracted.
    for (const auto& line : AList)
        if (AMatch(*line)) return line.get();
    return nullptr;
}

// Removes the first matching line of every owner (AEveryOwner) or of the first owner
// that has one; answers whether one went.
bool RemoveFromOwners(TModelContext& AContext, const TMatch& AMatch, bool AEveryOwner) {
    bool removed = false;
    for (int i = 0; i < AContext.Eigenaars().Count(); ++i) {
        TBetalingsOverzicht& list = AContext.Eigenaars().Eigenaar(i)->BetalingsOverzicht();
        // At most one line goes per owner in a pass; a second match in the same list stays for a
        // following pass.
        if (const TBetalingsInfo* line = FirstIn(list, AMatch)) {
            // Extract hands the line over and the result is dropped here, which destroys the line;
            // nothing may read it afterwards.
            list.Extract(line);
            removed = true;
            if (!AEveryOwner) return true;
        }
    }
    return removed;
}

bool RemoveFromSuppliers(TModelContext& AContext, const TMatch& AMatch) {
    for (int i = 0; i < AContext.Leveranciers().Count(); ++i) {
        TBetalingsOverzicht* list = AContext.Leveranciers().Leverancier(i)->BetalingsOverzicht();
        // A supplier may have no payment list, unlike an owner, whose list comes as a reference.
        if (const TBetalingsInfo* line = list ? FirstIn(*list, AMatch) : nullptr) {
            list->Extract(line);
            return true;
        }
    }
    return false;
}

bool RemoveFromLedger(TModelContext& AContext, const TMatch& AMatch) {
    TGrootBoekList& ledger = AContext.GrootBoekList();
    for (int i = 0; i < ledger.Count(); ++i) {
        if (const TBetalingsInfo* line = FirstIn(ledger.BetalingsInfo(i)->BetalingsOverzicht(), AMatch)) {
            // Deleting through the ledger may drop the whole account when this was its last line,
            // which shifts the indexes; the loop is therefore left at once.
            ledger.DeleteBoeking(i, line);
            return true;
        }
    }
    return false;
}
// With its split gone, the split line's number ties nothing: it is free to be split anew.
void FreeSplitLine(TModelContext& AContext, int AAfpunting) {
    // Zero means a line without a number, so there is no tie to undo.
    if (AAfpunting == 0) return;
    for (int i = 0; i < AContext.Leveranciers().Count(); ++i) {
        TBetalingsOverzicht* list = AContext.Leveranciers().Leverancier(i)->BetalingsOverzicht();
        // A supplier that still holds a split line of this number has a split standing on it, so
        // its lines keep the number. The caller must have removed the deleted split's counter line
        // first, or this test would find it and free nothing.
        if (!list || FirstIn(*list, [&](const TBetalingsInfo& L) {
                return L.TypeVerrichting() == tVerdeling && L.Afpunting() == AAfpunting;
            })) {
            continue;
        }
        for (const auto& line : *list) {
            // Invoice lines keep their number even when it is the one being freed.
            if (line->Afpunting() == AAfpunting && line->TypeVerrichting() != tInvoice) {
                line->SetAfpunting(0);
            }
        }
    }
}
} // namespace

// The list is handed out for changing although the context is const. Besides an unknown party, a
// supplier without a list and a kind not handled here also give nullptr, so callers must test the
// result.
TBetalingsOverzicht* PartyOverzicht(const TModelContext& AContext, const TLineParty& AParty) {
    switch (AParty.Kind) {
    case tpEigenaar: {
        TEigenaar* owner = AContext.Eigenaars().Owner(AParty.ID);
        return owner ? &owner->BetalingsOverzicht() : nullptr;
    }
    case tpLeverancier: {
        TLeverancier* supplier = AContext.Leveranciers().Supplier(AParty.ID);
        return supplier ? supplier->BetalingsOverzicht() : nullptr;
    }
    case tpGrootBoekRekening: {
        const int index = AContext.GrootBoekList().FindIndex(AParty.ID);
        return index >= 0 ? &AContext.GrootBoekList().BetalingsInfo(index)->BetalingsOverzicht() : nullptr;
    }
    default:
        return nullptr;
    }
}

QString DeleteMismatchText(const TModelContext& AContext, const TLineParty& AParty,
                           const TBetalingsInfo& ALine) {
    // The first name is the one written on the line itself, the second is looked up from the
    // selected party; the two can differ for the same party once it is renamed.
    return QStringLiteral("Mismatch: Transactie werd toegewezen aan ") + ALine.Naam() + QLatin1Char('\r') +
           QStringLiteral(" maar ") + PartyName(AContext, AParty) + QStringLiteral(" is geselecteerd!");
}

QString DeleteQuestion(const TModelContext& AContext, const TLineParty& AParty, const TBetalingsInfo& ALine) {
    const QString name = PartyName(AContext, AParty);
    switch (ALine.TypeVerrichting()) {
    case tVerdeling:
        return name + QStringLiteral(" - Verdeling ongedaan maken?");
    case tVerdelingVerkoop:
        return name + QStringLiteral(" - Verdeling n.a.v. verkoop verwijderen?");
    case TInterneOverboeking:
        return name + QStringLiteral(" - Interne overboeking van ") + BedragToStr(ALine.Bedrag()) +
               QStringLiteral(" ongedaan maken?");
    default: {
        const QString question = name + QStringLiteral(" - Dagboek ") +
                                 (ALine.Dagboek() ? ALine.Dagboek()->Dagboek() : QString()) +
                                 QStringLiteral(", Bedrag ") + BedragToStr(ALine.Bedrag()) +
                                 QStringLiteral(" verwijderen?");
        // Asked only for ordinary lines: a split line has no counter line of its own to announce,
        // as SplitCounterLine answers nullptr for it.
        const QString along = DeletedWithLineText(AContext, AParty, ALine);
        return along.isEmpty() ? question : question + QLatin1Char('\n') + along;
    }
    }
}

QString DeletedWithLineText(const TModelContext& AContext, const TLineParty& AParty,
                            const TBetalingsInfo& ALine) {
    // Only a supplier's line can have been split over the owners, so for other parties the
    // sentence stays empty without a search.
    const TBetalingsInfo* counter =
        AParty.Kind == tpLeverancier ? SplitCounterLine(AContext, AParty.ID, ALine) : nullptr;
    return counter ? QStringLiteral("De verdeling over de eigenaars (") + SplitNaming(*counter) +
                         QStringLiteral(") wordt mee verwijderd.")
                   : QString();
}

bool DeletePaymentLine(TModelContext& AContext, const TLineParty& AParty, const TBetalingsInfo* ALine) {
    TBetalingsOverzicht* list = ALine ? PartyOverzicht(AContext, AParty) : nullptr;
    // Tested before anything is touched, so a null line, an unknown party or a line from another
    // list leaves the books as they were.
    if (!list || list->IndexOf(ALine) < 0) {
        return false;
    }
    // A split deposit goes with its split: left standing, the split would credit the owners
    // with money the books no longer hold.
    if (AParty.Kind == tpLeverancier) {
        // The nested call goes one level deep: the counter line is itself of type tVerdeling, for
        // which SplitCounterLine finds nothing. ALine survives it, because that call removes only
        // tVerdeling lines, but its reconciliation number may be reset to 0.
        if (const TBetalingsInfo* counter = SplitCounterLine(AContext, AParty.ID, *ALine)) {
            DeletePaymentLine(AContext, AParty, counter);
        }
    }
    // Everything the searches below compare is copied first, since ALine is destroyed by the
    // removal that follows. The lambdas capture these copies by value for the same reason.
    const TTypeVerrichting type = ALine->TypeVerrichting();
    const int kind = KindOf(*ALine);
    const int docNr = ALine->DocNr();
    const Currency bedrag = ALine->Bedrag();
    const QString referentie = ALine->Referentie();
    const int afpunting = ALine->Afpunting();
    // A ledger line goes through the ledger list's own delete, so that an account left empty
    // disappears with it; a bare Extract would leave the empty account standing.
    if (AParty.Kind == tpGrootBoekRekening) {
        AContext.GrootBoekList().DeleteBoeking(AParty.ID, ALine);
    } else {
        list->Extract(ALine);
    }
    // Lines booked together share type, journal and document number; this is the base test for all
    // three kinds of linked lines.
    auto same = [=](const TBetalingsInfo& L) {
        return L.TypeVerrichting() == type && KindOf(L) == kind && L.DocNr() == docNr;
    };
    // The deleted line may have been an owner's share or the supplier's counter line. Either way
    // the rest of the split goes: a line from every owner that has one, and the one counter line
    // from the supplier.
    if (type == tVerdeling) {
        RemoveFromOwners(AContext, same, true);
        RemoveFromSuppliers(AContext, same);
        // Must follow the removal from the suppliers, because a counter line still present makes
        // FreeSplitLine keep the number.
        FreeSplitLine(AContext, afpunting);
        // Only lines of this split: another split of the same amount shares the
        // reference, and taking its owner lines would leave its supplier line alone.
        RemoveFromOwners(
            AContext,
            [=](const TBetalingsInfo& L) {
                // This pass compares the reference in place of the journal, and so also takes a
                // line of the same document and reference that the first pass left.
                return L.TypeVerrichting() == type && L.DocNr() == docNr && L.Referentie() == referentie;
            },
            true);
    } else if (type == tVerdelingVerkoop) {
        RemoveFromOwners(
            AContext,
            [=](const TBetalingsInfo& L) {
                // The partner carries the opposite amount: deleting a line of 250.00 looks for one
                // of -250.00 with the same document number and reference. One owner holds it, so
                // the search ends at the first match.
                return same(L) && L.Referentie() == referentie && L.Bedrag() == -bedrag;
            },
            false);
    } else if (type == TInterneOverboeking) {
        const TMatch counter = [=](const TBetalingsInfo& L) { return same(L) && L.Bedrag() == -bedrag; };
        // The other side of a transfer can lie with an owner, a supplier or a ledger account. The
        // || chain stops at the first list that gives up a line, so a single counter line goes.
        RemoveFromOwners(AContext, counter, false) || RemoveFromSuppliers(AContext, counter) ||
            RemoveFromLedger(AContext, counter);
    }
    AContext.SetSaveOptions({soBetalingsOverzicht});
    // The line may have been the payment of the owner's call for funds.
    ReopenOpvragingenWithoutPayment(AContext);
    return true;
}

TMoveResult MovePaymentLine(TModelContext& AContext, const TLineParty& AFrom, TBetalingsInfo* ALine,
                            const TLineParty& ATo) {
    using R = TMoveResult;
    if (!ALine) {
        return {};
    }
    // The refusals come before the same-party test, so an opening line, or any line aimed at a
    // ledger account, is refused with a message even when source and target are equal.
    if (ALine->TypeVerrichting() == tOverdracht) {
        return {R::Refused, QStringLiteral("Overdracht van vorig boekjaar kan niet worden getransfereerd")};
    }
    // A ledger account holds only transfers and opening lines; a line moved there would
    // stand without its counter booking.
    if (ATo.Kind == tpGrootBoekRekening) {
        return {R::Refused,
                QStringLiteral("Een lijn kan niet naar een grootboekrekening worden getransfereerd.")};
    }
    // The default result is Nothing with an empty message: no change was made and there is nothing
    // to tell the user.
    if (AFrom.Kind == ATo.Kind && AFrom.ID == ATo.ID) {
        return {};
    }
    const bool invoice = ALine->TypeVerrichting() == tInvoice;
    if (invoice && (AFrom.Kind != tpLeverancier || ATo.Kind != tpLeverancier)) {
        return {R::Refused,
                QStringLiteral("Error 781: facturen kunnen enkel tussen leveranciers worden getransfereerd")};
    }
    const QString journal = ALine->Dagboek() ? ALine->Dagboek()->Dagboek() : QString();
    // A line without a journal gives an empty name here and so counts as not being "ZICHT": it can
    // go to a supplier and to no other party.
    if (journal != QLatin1String("ZICHT") && ATo.Kind != tpLeverancier) {
        return {R::Refused, QStringLiteral("Facturen kunnen enkel door leveranciers worden gemaakt")};
    }
    TBetalingsOverzicht* source = PartyOverzicht(AContext, AFrom);
    TBetalingsOverzicht* target = PartyOverzicht(AContext, ATo);
    // Last test before the first change. An unknown party or a line that is not in the source list
    // ends as Nothing.
    if (!source || !target || source->IndexOf(ALine) < 0) {
        return {};
    }
    if (AFrom.Kind == tpLeverancier) {
        // The line's own amount is passed as the new one, so the refusal can rest only on the line
        // leaving its supplier.
        if (const QString refusal = SplitLineChangeRefusal(AContext, AFrom.ID, *ALine, ALine->Bedrag(), true);
            !refusal.isEmpty()) {
            return {R::Refused, refusal};
        }
    }
    // A bank payment's reconciliation on an owner is the call of his it settled; it does not
    // go with the payment, which is free for the calls of whom it goes to.
    if (AFrom.Kind == tpEigenaar && ALine->TypeVerrichting() == tBankImport) {
        ALine->SetAfpunting(0);
    }
    if (invoice) {
        // The supplier exists here: an invoice has passed the supplier-to-supplier test, and
        // target would be null for an unknown one. The invoice is found by the line's reference,
        // so line and invoice change supplier together.
        ALine->SetNaam(AContext.Leveranciers().Supplier(ATo.ID)->Naam());
        AContext.Facturen().ChangeLeverancier(ALine->Referentie(), ATo.ID);
    }
    // Ownership passes straight from one list to the other; the line is not copied, so its number,
    // reference and texts go along as they are.
    target->Add(source->Extract(ALine));
    target->Sort();
    // The line may have been the payment of the source owner's call for funds.
    ReopenOpvragingenWithoutPayment(AContext);
    // Every moved line changes two payment lists, whatever its type; without the flag
    // a moved manual line would be back at its old party after the save.
    TSaveOptions options{soBetalingsOverzicht};
    // The invoices are flagged only when ChangeLeverancier has touched one.
    if (invoice) {
        options |= TSaveOptions{soFacturen};
    }
    AContext.SetSaveOptions(options);
    return {R::Moved, QString()};
}

namespace {
// The reference the lines of a split of ALine take.
QString SplitReferentie(const QString& AShortRef, const TBetalingsInfo& ALine) {
    // SplitCounterLine rebuilds this text to recognise splits whose lines have no number. Another
    // wording or amount format here would leave those older splits unrecognised, and their lines
    // could then be split a second time.
    return KindOf(ALine) == 3 ? ALine.Referentie()
                              : QStringLiteral("Verdeling ") + AShortRef.trimmed() + QStringLiteral(": ") +
                                    BedragToStr(ALine.Bedrag());
}
} // namespace

TSplitStart SplitStart(const TModelContext& AContext, const QString& AShortRef, const TBetalingsInfo& ALine) {
    TSplitStart start;
    // Journal and document number must be taken for the same journal kind, 1 with "FV" or 4 with
    // "DV", or the number would belong to another journal's series.
    if (KindOf(ALine) == 3) {
        start.Dagboek = AContext.Dagboeken().FindDagBoek(1, QStringLiteral("FV"));
        start.DocNr = AContext.CreateNewDocNr(1, QString());
    } else {
        start.Dagboek = AContext.Dagboeken().FindDagBoek(4, QStringLiteral("DV"));
        start.DocNr = AContext.CreateNewDocNr(4, QString());
    }
    start.Referentie = SplitReferentie(AShortRef, ALine);
    return start;
}

const TBetalingsInfo* SplitCounterLine(const TModelContext& AContext, const QString& ASupplierID,
                                       const TBetalingsInfo& ALine) {
    const TLeverancier* supplier = AContext.Leveranciers().Supplier(ASupplierID);
    // A split line is not itself split. Without this test a numbered counter line would find
    // itself, and the nested delete in DeletePaymentLine would not end.
    if (!supplier || !supplier->BetalingsOverzicht() || ALine.TypeVerrichting() == tVerdeling) {
        return nullptr;
    }
    // The split's lines carry the reconciliation number the line got when it was split, which
    // no edit of the line changes.
    if (ALine.Afpunting() != 0) {
        // For a numbered line the number decides alone: when no split line carries it, the answer
        // is nullptr and the comparison by data below is not tried.
        return FirstIn(*supplier->BetalingsOverzicht(), [&](const TBetalingsInfo& L) {
            return L.TypeVerrichting() == tVerdeling && L.Afpunting() == ALine.Afpunting();
        });
    }
    // A split booked before lines were numbered when split is known by its counter line,
    // which carries the split line's data with the amount turned round.
    const QString referentie = SplitReferentie(supplier->ShortRef(), ALine);
    // Every field must still read as it did at the split: a line of 500.00 needs a counter line of
    // -500.00 with the same date, texts and account number. One edited field breaks the match,
    // which is why NumberOldSplit has to run before an edit.
    return FirstIn(*supplier->BetalingsOverzicht(), [&](const TBetalingsInfo& L) {
        return L.TypeVerrichting() == tVerdeling && L.Afpunting() == 0 && L.Referentie() == referentie &&
               L.Bedrag() == -ALine.Bedrag() && CompareDatum(L.Datum(), ALine.Datum()) == 0 &&
               L.Omschrijving() == ALine.Omschrijving() && L.Mededeling() == ALine.Mededeling() &&
               L.RekeningNr() == ALine.RekeningNr();
    });
}

QString SplitNaming(const TBetalingsInfo& ACounterLine) {
    return QStringLiteral("verdeling ") + ACounterLine.Referentie() + QStringLiteral(", Doc Nr ") +
           QString::number(ACounterLine.DocNr());
}

void NumberOldSplit(TModelContext& AContext, const QString& ASupplierID, TBetalingsInfo& ALine) {
    if (ALine.Afpunting() != 0) {
        return;
    }
    // Looked up while ALine still holds its old values; after the edit the comparison by data
    // would no longer find the counter line.
    const TBetalingsInfo* counter = SplitCounterLine(AContext, ASupplierID, ALine);
    if (!counter) {
        return;
    }
    // The split's own lines: its number, journal and reference, on the owners and the supplier.
    const int kind = KindOf(*counter);
    const int docNr = counter->DocNr();
    const QString referentie = counter->Referentie();
    // A number is drawn only once a split has been found, so an unsplit line uses none up.
    const int number = AContext.CreateNewAfpunting();
    auto numberIn = [&](TBetalingsOverzicht& AList) {
        for (const auto& line : AList) {
            // The test for 0 leaves lines alone that already belong to a numbered split, even when
            // document number and reference agree.
            if (line->TypeVerrichting() == tVerdeling && line->Afpunting() == 0 && KindOf(*line) == kind &&
                line->DocNr() == docNr && line->Referentie() == referentie) {
                line->SetAfpunting(number);
            }
        }
    };
    for (int i = 0; i < AContext.Eigenaars().Count(); ++i) {
        numberIn(AContext.Eigenaars().Eigenaar(i)->BetalingsOverzicht());
    }
    // Gives the counter line its number. Supplier and list are there, since the counter line was
    // found in them.
    numberIn(*AContext.Leveranciers().Supplier(ASupplierID)->BetalingsOverzicht());
    // The line itself is no tVerdeling line, so numberIn passes it by. Left at 0 it would lose its
    // split, because the search by data accepts only counter lines that are at 0 too.
    ALine.SetAfpunting(number);
    AContext.SetSaveOptions({soBetalingsOverzicht});
}

bool PaymentLineSplit(const TModelContext& AContext, const QString& ASupplierID,
                      const TBetalingsInfo& ALine) {
    return SplitCounterLine(AContext, ASupplierID, ALine) != nullptr;
}

QString SplitLineChangeRefusal(const TModelContext& AContext, const QString& ASupplierID,
                               const TBetalingsInfo& ALine, Currency ANewBedrag, bool ALeavesSupplier) {
    const TBetalingsInfo* counter = SplitCounterLine(AContext, ASupplierID, ALine);
    // With a line of 100.00, a new amount of 100.00 and no change of supplier the edit may go on;
    // 120.00, or a move away, is refused as long as the counter line exists.
    if (!counter || (ANewBedrag == ALine.Bedrag() && !ALeavesSupplier)) {
        return QString();
    }
    const QString split = QStringLiteral("Deze lijn is verdeeld over de eigenaars (") +
                          SplitNaming(*counter) + QStringLiteral(").");
    // When both the amount and the party change, the message speaks of the amount.
    const QString what = ANewBedrag != ALine.Bedrag()
                             ? QStringLiteral(" Het bedrag kan niet worden gewijzigd")
                             : QStringLiteral(" De lijn kan niet naar een andere partij gaan");
    return split + what + QStringLiteral(" zolang die verdeling bestaat: maak eerst de verdeling ongedaan.");
}

bool SplitPaymentLine(TModelContext& AContext, const QString& ASupplierID, TBetalingsInfo& ALine,
                      const std::vector<TOwnerShare>& AShares, const QString& AMededeling) {
    TLeverancier* supplier = AContext.Leveranciers().Supplier(ASupplierID);
    // All refusals come before the first write, so a false answer leaves the line without a new
    // number and the lists as they were.
    if (!supplier || !supplier->BetalingsOverzicht() || PaymentLineSplit(AContext, ASupplierID, ALine)) {
        return false;
    }
    Currency total;
    for (const TOwnerShare& share : AShares) {
        // An unknown owner matters only with an amount, since a zero share books no line.
        if (share.Bedrag != Currency() && !AContext.Eigenaars().Owner(share.EigenaarID)) {
            return false;
        }
        total += share.Bedrag;
    }
    // The split dialog confirms rows that add up to the line at two decimals; a split
    // further off than half a cent would leave the books unbalanced.
    const Currency rest = ALine.Bedrag() - total;
    // The limit is tested on both sides, as the rest may have either sign. For a line of 100.00,
    // three shares of 33.333 leave 0.001 and pass; three of 33.33 leave 0.01 and are refused.
    // Exactly half a cent still passes.
    if (rest.Units() > Currency::Scale / 200 || -rest.Units() > Currency::Scale / 200) {
        return false;
    }
    // Booked in cents, the rounding's rest on the largest share: the owners carry exactly
    // what the supplier gives off, and each owner's lines add up to his balance as shown.
    std::vector<Currency> amounts;
    for (const TOwnerShare& share : AShares) {
        amounts.push_back(share.Bedrag);
    }
    // For 100.00 the shares 50.004, 30.003 and 19.993 come to 50.00, 30.00 and 19.99 in cents; the
    // missing 0.01 goes to the largest, which becomes 50.01.
    amounts = SharesInCents(ALine.Bedrag(), amounts);
    std::vector<TOwnerShare> shares = AShares;
    for (size_t i = 0; i < shares.size(); ++i) {
        // Relies on SharesInCents giving back as many amounts as it got, in the same order; the
        // index is what ties an amount to its owner.
        shares[i].Bedrag = amounts[i];
    }
    // The number ties the split to its line for good; a line reconciled already lends its
    // own.
    if (ALine.Afpunting() == 0) {
        // Set before any split line is made, because splitLine copies the number from ALine;
        // later, the lines would carry 0 while ALine did not.
        ALine.SetAfpunting(AContext.CreateNewAfpunting());
    }
    // Called once for the whole split: all its lines must share journal, document number and
    // reference, since DeletePaymentLine gathers them by these.
    const TSplitStart start = SplitStart(AContext, supplier->ShortRef(), ALine);
    // Builds one line of the split. What ties it to the rest comes from start and ALine; only
    // amount, message and info differ per line.
    auto splitLine = [&](Currency ABedrag, const QString& AMed, const QString& AInfo) {
        auto line = std::make_unique<TBetalingsInfo>();
        line->SetDagboek(start.Dagboek);
        line->SetDatum(ALine.Datum());
        line->SetBedrag(ABedrag);
        line->SetOmschrijving(ALine.Omschrijving());
        line->SetNaam(ALine.Naam());
        line->SetRekeningNr(ALine.RekeningNr());
        line->SetReferentie(start.Referentie);
        line->SetMededeling(AMed);
        line->SetInfo(AInfo);
        line->SetAfpunting(ALine.Afpunting());
        line->SetDocNr(start.DocNr);
        line->SetTypeVerrichting(tVerdeling);
        return line;
    };
    // A text of blanks counts as none, and the owners then get the line's own message.
    const QString mededeling = AMededeling.trimmed().isEmpty() ? ALine.Mededeling() : AMededeling.trimmed();
    for (const TOwnerShare& share : shares) {
        // Tested on the amount in cents, so a small share that rounded to zero, say 0.004 beside
        // larger ones, books no line either.
        if (share.Bedrag == Currency()) continue;
        AContext.Eigenaars()
            .Owner(share.EigenaarID)
            ->BetalingsOverzicht()
            .Add(splitLine(share.Bedrag, mededeling,
                           QStringLiteral("Manuele verdeling ") + BedragToStr(share.Bedrag) +
                               QStringLiteral(" naar eigenaars")));
    }
    // The counter line takes the whole amount off the supplier: 100.00 and -100.00 cancel there
    // while the owners carry 100.00 between them. It keeps ALine's own message, not the one typed
    // for the owners, because the search by data compares the two.
    auto counter = splitLine(-ALine.Bedrag(), ALine.Mededeling(),
                             QStringLiteral("Manuele verdeling ") + BedragToStr(ALine.Bedrag()) +
                                 QStringLiteral(" naar eigenaars"));
    // Only the counter line takes over the account of the chart, so that it offsets the line on
    // the same account; the owners' lines are booked without one.
    counter->SetMAR(ALine.MAR());
    supplier->BetalingsOverzicht()->Add(std::move(counter));
    AContext.SetSaveOptions({soBetalingsOverzicht});
    return true;
}

QString TransferIDLabel(TTransferKind AKind) {
    switch (AKind) {
    case tkEigenaar:
        return QStringLiteral("ID");
    case tkLeverancier:
        return QStringLiteral("Referentie");
    default:
        return QStringLiteral("Rekening");
    }
}

QString TransferNaamLabel(TTransferKind AKind) {
    switch (AKind) {
    case tkEigenaar:
        return QStringLiteral("Eigenaar");
    case tkLeverancier:
        return QStringLiteral("Leverancier");
    default:
        return QStringLiteral("Benaming");
    }
}

// A supplier is tested by short reference, while TLineParty and MovePaymentLine identify one by
// ID; the caller has to translate before moving a line.
QString CheckTransferTarget(const TModelContext& AContext, TTransferKind AKind, const QString& AText) {
    const QString text = AText.trimmed();
    int index = -1;
    // Empty or blank text is refused without a lookup. FindShortName needs index for its answer,
    // but only whether it found something counts here. A wrong supplier gives
    // "Referentie/Leverancier is ongeldig."
    const bool valid =
        !text.isEmpty() && (AKind == tkEigenaar      ? AContext.Eigenaars().Owner(text) != nullptr
                            : AKind == tkLeverancier ? AContext.Leveranciers().FindShortName(text, index)
                                                     : AContext.MARList().MAR(text) != nullptr);
    return valid ? QString()
                 : TransferIDLabel(AKind) + QLatin1Char('/') + TransferNaamLabel(AKind) +
                       QStringLiteral(" is ongeldig.");
}
