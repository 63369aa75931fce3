// The predicates of the result items and layouts: whether an item applies to the security (it is
// computed only then) and whether a computed row is shown. Each reads the record and, where the
// rule needs earlier results, the items table; none changes anything.
#pragma once

#include "engine/item_values.h"
#include "engine/security_record.h"

namespace tarvelin {

using ItemPredicate = bool (*)(const SecurityRecord& record, const ResultItems& items);

bool call_applies(const SecurityRecord& record, const ResultItems& items);
bool periodic_applies(const SecurityRecord& record, const ResultItems& items);
bool periodic_call_applies(const SecurityRecord& record, const ResultItems& items);
bool at_maturity_or_discount(const SecurityRecord& record, const ResultItems& items);
// Settlement before the issue date.
bool when_issued(const SecurityRecord& record, const ResultItems& items);
// Not a Forced Par trade at a yield or discount rate equal to the coupon.
bool bp_value_applies(const SecurityRecord& record, const ResultItems& items);
// The value of 1/32 for Act/Act and for 30/360 outside G33; never for discount securities nor a
// Forced Par trade at a price of 100.
bool val_32nd_applies(const SecurityRecord& record, const ResultItems& items);
// The value of 1/4 for 30/360 under G33, with the same exclusions.
bool val_quarter_applies(const SecurityRecord& record, const ResultItems& items);
bool be_yield_applies(const SecurityRecord& record, const ResultItems& items);
bool cde_yield_shown(const SecurityRecord& record, const ResultItems& items);
// Periodic securities on Act/Act or 30/360.
bool duration_applies(const SecurityRecord& record, const ResultItems& items);
bool semiannual_equiv_applies(const SecurityRecord& record, const ResultItems& items);
bool after_tax_applies(const SecurityRecord& record, const ResultItems& items);
bool taxable_equiv_applies(const SecurityRecord& record, const ResultItems& items);
// A reinvestment rate, and coupons still to reinvest: reads items 4, 5, 6, 24 and 32, so before a
// calculation it sees the items of the previous one.
bool reinvestment_applies(const SecurityRecord& record, const ResultItems& items);

}  // namespace tarvelin
