// Price sensitivity to yield of a periodic security: the first and second derivatives of its price
// with respect to the annual yield, at the yield and price the calculation has produced, with the
// same choice of one-period, several-period or odd-last-period form as the price itself. The
// duration and convexity measures rest on them. Pure; reads the record and the items table.
#pragma once

#include "engine/item_values.h"
#include "engine/security_record.h"

namespace tarvelin {

// Order 1 gives dP/dY and order 2 d2P/dY2, Y the annual yield as a fraction (item 57 / 100), to
// the redemption of item 32; 0 for any other order or redemption case. Requires the schedule items
// and items 32 and 57 of the calculation.
double rate_sensitivity(const SecurityRecord& record, const ResultItems& items, int order);

}  // namespace tarvelin
