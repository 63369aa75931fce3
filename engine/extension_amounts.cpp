/*
 * Scales per-100 results to money for a par amount held in thousands of face. The total is the sum
 * of the principal and interest functions, so it follows their special cases.
 */
#include "engine/extension_amounts.h"

#include "engine/guarded_math.h"

namespace tarvelin {

double extension_principal(const SecurityRecord& record, const ResultItems& items) {
  const double Q = record.paramt;
  if (record.cpntype == CPN_DISCOUNT && record.partype == PAR_INTEREST_BEARING) return Q * 1000;
  // A thousand of face is ten units of 100, hence the 10: 500 thousand at 98 gives 490,000.
  return Q * items[ITEM_DOLLAR_PRICE] * 10;
}

double extension_interest(const SecurityRecord& record, const ResultItems& items) {
  return record.paramt * items[ITEM_ACCRUED_INTEREST] * 10;
}

double extension_total(const SecurityRecord& record, const ResultItems& items) {
  return extension_principal(record, items) + extension_interest(record, items);
}

double extension_at_maturity(const SecurityRecord& record, const ResultItems& items) {
  double per_unit = 0;  // per unit of face
  if (record.cpntype == CPN_DISCOUNT && record.partype == PAR_INTEREST_BEARING) {
    // The face is the principal lent: it grows by its discount interest to maturity.
    const double discount = safe_div(items[ITEM_DISCOUNT_RATE] * items[ITEM_DSM], 100 * items[ITEM_B]);
    // The discount is a fraction of the amount at maturity, so the principal is divided by what
    // remains: 5 percent over 90 of 360 days is 0.0125, and 1,000 grows to 1,012.66.
    per_unit = safe_div(1, 1 - discount);
  } else if (record.cpntype == CPN_DISCOUNT) {
    per_unit = 1 - 0.01 * items[ITEM_DOLLAR_PRICE];  // the discount earned
  } else if (record.cpntype == CPN_AT_MATURITY) {
    per_unit = safe_div(record.coupon * items[ITEM_DIR], 100 * items[ITEM_B]);
  }
  // Periodic coupon types match no branch above and give 0.
  return record.paramt * 1000 * per_unit;
}

}  // namespace tarvelin
