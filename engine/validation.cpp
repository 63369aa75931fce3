#include "engine/validation.h"

#include "engine/calendar.h"
#include "engine/conventions.h"

namespace tarvelin {

namespace {

// One test of a check: its bit, whether it failed, and its line of the message.
struct Test {
  uint32_t bit;
  bool failed;
  const char* line;
};

// The message is the heading followed by the line of each failed test, in table order.
template <std::size_t N>
CheckResult report(const char* heading, const Test (&tests)[N]) {
  CheckResult result;
  for (const Test& t : tests)
    if (t.failed) result.bits |= t.bit;
  if (result.bits == 0) return result;
  result.passed = false;
  result.message = heading;
  for (const Test& t : tests)
    if (t.failed) result.message += t.line;
  return result;
}

bool price_basis(int16_t basis) { return basis == BASIS_PRICE_DECIMAL || basis == BASIS_PRICE_32NDS; }

// A date is on the coupon schedule anchored on the last full coupon, or else on maturity.
bool on_schedule(const SecurityRecord& r, const CalDate& d) {
  const CalDate anchor = date_given(r.lastfulcpn) ? last_full_coupon_date(r) : maturity_date(r);
  CalDate found = d;
  return coupon_date_near(anchor, d, r.cuponperyr, true, found) && found == d;
}

}  // namespace

CheckResult check_required_fields(const SecurityRecord& r) {
  const Test tests[] = {
      {1, r.sectype < 0, "\n  Security Type"},
      {2, !date_given(r.settle), "\n  Settlement Date"},
      {4, !date_given(r.maturity), "\n  Maturity Date"},
      {8, r.cpntype == CPN_AT_MATURITY && !date_given(r.issue), "\n  Issue Date"},
      {16, price_basis(r.tradebasis) && !(r.tradevalue > 0), "\n  Trade Basis"},
      {32, date_given(r.calldate) && r.callprice == 0, "\n  Call Price"},
  };
  return report("You must enter values for the following field(s):", tests);
}

CheckResult check_dates(const SecurityRecord& r) {
  const bool periodic = is_periodic(r);
  const bool issue = date_given(r.issue);
  const bool first = periodic && date_given(r.firstcupon);
  const bool call = periodic && date_given(r.calldate);
  const bool last = periodic && date_given(r.lastfulcpn);
  const CalDate M = maturity_date(r);
  const Test tests[] = {
      {1, !date_before(settle_date(r), M), "\n  Settlement Date is on or after Maturity Date."},
      {2, issue && !date_before(issue_date(r), M), "\n  Issue Date is on or after Maturity Date."},
      {4, first && !date_before(first_coupon_date(r), M),
       "\n  First Coupon Date is on or after Maturity Date."},
      {8, first && issue && !date_after(first_coupon_date(r), issue_date(r)),
       "\n  Issue Date is on or after First Coupon Date."},
      {16, call && date_after(call_date(r), M), "\n  Call Date is after Maturity Date."},
      {32, last && !date_before(last_full_coupon_date(r), M),
       "\n  Last Full Coupon Date is on or after Maturity Date."},
      {64, last && date_given(r.firstcupon) && date_after(first_coupon_date(r), last_full_coupon_date(r)),
       "\n  First Coupon Date is after Last Full Coupon Date."},
      {128, last && issue && !date_before(issue_date(r), last_full_coupon_date(r)),
       "\n  Issue Date is on or after Last Full Coupon Date."},
      {256, first && !on_schedule(r, first_coupon_date(r)),
       "\n  First Coupon Date must be a coupon date, but isn't."},
      {512, call && !on_schedule(r, call_date(r)), "\n  Call Date must be a coupon date, but isn't."},
  };
  return report("The dates are inconsistent in the following way(s):", tests);
}

CheckResult check_security(const SecurityRecord& record) {
  CheckResult fields = check_required_fields(record);
  return fields.passed ? check_dates(record) : fields;
}

CheckResult check_horizon_fields(const SecurityRecord& r) {
  const Test tests[] = {
      {64, !date_given(r.horizon), "\n  Horizon Date"},
      {128, price_basis(r.hrznbasis) && !(r.hrznvalue > 0), "\n  Horizon Trade Basis"},
  };
  return report("You must enter values for the following field(s):", tests);
}

CheckResult check_horizon_dates(const SecurityRecord& r) {
  const Test tests[] = {
      {1024, !date_before(horizon_date(r), maturity_date(r)),
       "\n  Horizon Date is on or after Maturity Date."},
      {2048, !date_before(settle_date(r), horizon_date(r)),
       "\n  Settlement Date is on or after Horizon Date."},
  };
  return report("The dates are inconsistent in the following way:", tests);
}

CheckResult check_horizon(const SecurityRecord& record) {
  CheckResult fields = check_horizon_fields(record);
  return fields.passed ? check_horizon_dates(record) : fields;
}

}  // namespace tarvelin
