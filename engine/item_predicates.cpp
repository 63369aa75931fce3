/*
 * Decides from a record's codes, dates and rates whether a result item applies to it. The public
 * tests share one signature, though few use the items; reinvestment_applies reads computed ones,
 * so a calculation must have filled them first.
 */
#include "engine/item_predicates.h"

#include "engine/conventions.h"

namespace tarvelin {

namespace {

bool coupon_type_2_to_4(const SecurityRecord& r) {
  return r.cpntype == CPN_AT_MATURITY || r.cpntype == CPN_SEMIANNUAL || r.cpntype == CPN_ANNUAL;
}

// The exclusions shared by the tick values: a Forced Par trade at a price of 100, and discount
// securities.
bool tick_value_possible(const SecurityRecord& r) {
  const bool price = r.tradebasis == BASIS_PRICE_DECIMAL || r.tradebasis == BASIS_PRICE_32NDS;
  if (r.yldmethod == YLD_FORCED_PAR && price && r.tradevalue == 100) return false;
  return r.cpntype != CPN_DISCOUNT;
}

}  // namespace

bool call_applies(const SecurityRecord& r, const ResultItems&) { return has_call(r); }

// Excludes two coupon types instead of naming 3 and 4 as is_periodic does, so another type code
// with coupons per year passes here.
bool periodic_applies(const SecurityRecord& r, const ResultItems&) {
  return r.cpntype != CPN_DISCOUNT && r.cpntype != CPN_AT_MATURITY && r.cuponperyr > 0;
}

bool periodic_call_applies(const SecurityRecord& r, const ResultItems& it) {
  return call_applies(r, it) && periodic_applies(r, it);
}

bool at_maturity_or_discount(const SecurityRecord& r, const ResultItems&) {
  return r.cpntype == CPN_DISCOUNT || r.cpntype == CPN_AT_MATURITY;
}

// Both dates must be given, and the comparison is strict: an issue date equal to settlement does
// not count.
bool when_issued(const SecurityRecord& r, const ResultItems&) {
  return date_given(r.issue) && date_given(r.settle) && date_after(issue_date(r), settle_date(r));
}

bool bp_value_applies(const SecurityRecord& r, const ResultItems&) { return !forced_par_at_coupon(r); }

// For coupon types 2 to 4 on a listed day-count basis, this and val_quarter_applies never both
// hold: 30/360 takes the quarter under G33 and the 32nd otherwise, Act/Act takes the 32nd, Act/360
// and Act/365 take neither. A basis outside the list, or another non-discount coupon type, passes
// both. Change the two switches together.
bool val_32nd_applies(const SecurityRecord& r, const ResultItems&) {
  if (!tick_value_possible(r)) return false;
  if (!coupon_type_2_to_4(r)) return true;
  switch (r.acctbasis) {
    case BASIS_ACT_ACT: return true;
    case BASIS_30_360: return r.yldmethod != YLD_G33;
    case BASIS_ACT_360:
    case BASIS_ACT_365: return false;
    default: return true;
  }
}

bool val_quarter_applies(const SecurityRecord& r, const ResultItems&) {
  if (!tick_value_possible(r)) return false;
  if (!coupon_type_2_to_4(r)) return true;
  switch (r.acctbasis) {
    case BASIS_30_360: return r.yldmethod == YLD_G33;
    case BASIS_ACT_ACT:
    case BASIS_ACT_360:
    case BASIS_ACT_365: return false;
    default: return true;
  }
}

// Fails only when all three conditions meet: interest at maturity, 30/360 and G33.
bool be_yield_applies(const SecurityRecord& r, const ResultItems&) {
  return r.cpntype != CPN_AT_MATURITY || r.acctbasis != BASIS_30_360 || r.yldmethod != YLD_G33;
}

bool cde_yield_shown(const SecurityRecord& r, const ResultItems&) {
  if (r.cpntype == CPN_DISCOUNT) return true;
  if (r.cpntype == CPN_AT_MATURITY) return r.acctbasis != BASIS_ACT_360 && r.acctbasis != BASIS_ACT_365;
  return r.cpntype != CPN_SEMIANNUAL && r.cpntype != CPN_ANNUAL;
}

// The day-count basis matters only for coupon types 3 and 4; discount and interest-at-maturity
// securities fail whatever their basis.
bool duration_applies(const SecurityRecord& r, const ResultItems&) {
  if (r.cpntype == CPN_SEMIANNUAL || r.cpntype == CPN_ANNUAL)
    return r.acctbasis != BASIS_ACT_360 && r.acctbasis != BASIS_ACT_365;
  return r.cpntype != CPN_DISCOUNT && r.cpntype != CPN_AT_MATURITY;
}

// With two coupons a year the yield is already semiannual, so there is nothing to convert.
bool semiannual_equiv_applies(const SecurityRecord& r, const ResultItems& it) {
  return periodic_applies(r, it) && r.cuponperyr != 2;
}

bool after_tax_applies(const SecurityRecord& r, const ResultItems&) {
  return r.cpntaxrate != 0 || r.gaintaxrat != 0;
}

bool taxable_equiv_applies(const SecurityRecord& r, const ResultItems& it) {
  return r.yldmethod != YLD_G33 && after_tax_applies(r, it);
}

// The rate must be above 0, so a zero or negative one turns the item off before any computed item
// is read.
bool reinvestment_applies(const SecurityRecord& r, const ResultItems& it) {
  if ((r.cpntype != CPN_SEMIANNUAL && r.cpntype != CPN_ANNUAL) || !(r.revestment > 0)) return false;
  // Held to an odd last period: coupons remain while the last full coupon is still ahead.
  if (it[ITEM_REDEMPTION_CASE] == REDEEM_TO_MATURITY &&
      it[ITEM_LAST_CPN_DATE] != it[ITEM_MATURITY_DATE])
    return it[ITEM_LAST_CPN_DATE] > it[ITEM_SETTLE_DATE];
  // A single remaining coupon arrives with the redemption and has no time to earn interest, so 1
  // fails and 2 passes.
  return it[ITEM_N_TO_REDEMPTION] > 1;
}

}  // namespace tarvelin
