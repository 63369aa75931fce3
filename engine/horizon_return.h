// The return to a horizon date: the annualized return of buying the security now at its trade
// value and selling it at the horizon date at the horizon price, yield or discount rate, after
// taxes on coupon and gain and with coupons reinvested at the reinvestment rate. It prices the
// security twice, at the horizon and again at purchase, through the caller's result items, so
// that afterwards every item the purchase computes holds its purchase value. The record is never
// changed; nothing is painted or shown here.
#pragma once

#include <string>

#include "engine/item_values.h"
#include "engine/security_record.h"

namespace tarvelin {

struct HorizonReturn {
  bool computed = false;
  std::string message;  // the failed horizon check's message when not computed
  double percent = 0;   // annual return, percent
  const char* redemption = "";  // "(Call)" or "(Maturity)", by the horizon's redemption case
};

// Checks the horizon inputs (date given, a positive price on a price basis, after settlement and
// before maturity); on failure returns its message and leaves the items untouched. Otherwise
// computes the return from the purchase values already in items and the horizon values of a
// quiet calculation at the horizon date, then recalculates at purchase.
// Requires: items hold a calculation of record as it stands (the security passed its check and
// its conventions were copied from its type).
HorizonReturn horizon_return(const SecurityRecord& record, ResultItems& items);

// The width of the Horizon Return field.
inline constexpr int kHorizonReturnWidth = 21;

// The field text of a return: "%9.3lf%% %s"; a text longer than the field's 21 characters is
// 21 "*" instead, the overflow mark of a number that does not fit.
std::string horizon_return_text(const HorizonReturn& result);

}  // namespace tarvelin
