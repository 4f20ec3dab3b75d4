#pragma once
// The split of a sold lot's invoice lines between seller and buyer.
#include "Unit_DateTime.h"
#include "Unit_VerkoopDetails.h"

#include <QStringList>
#include <memory>
#include <vector>

class TModelContext;

// The invoice lines ("F") of a sale: every invoice whose period holds the transfer date
// (start < transfer <= end), carried-over invoices first, with the buyer's part of the
// seller's share (his private amount plus the sold lots' shares) for the days from the
// transfer date on. An invoice without period or with no share gives no line.
std::vector<std::unique_ptr<TVerkoopDetail>> CreateFactuurDetailsList(const TModelContext& AContext,
                                                                      int ALotNr, TDate AVerkoopDatum,
                                                                      const QString& AVerkoperID,
                                                                      const QStringList& AKavelList);

// AShare / ADagenTotaal x ABuyerDays: first to 1/10000, then to whole cents, ties to even.
Currency SplitShare(Currency AShare, int ADagenTotaal, int ABuyerDays);
