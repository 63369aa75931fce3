#include "engine/validation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/calendar.h"
#include "engine/conventions.h"
#include "engine/item_values.h"
#include "engine/schedule.h"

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

// The heading of the values no security can have.
constexpr const char* kImpossibleValues = "The values are impossible in the following way(s):";

// The days to maturity and the days of the year over which a money-market security settled at
// the record's settlement date is priced (items 21 and 8 of that calculation).
struct MoneyMarketDays {
  double to_maturity, year;
};
MoneyMarketDays money_market_days(const SecurityRecord& r) {
  ResultItems it;
  it[ITEM_A] = item_accrued_days(r, it);
  it[ITEM_DIM] = item_days_issue_to_mat(r, it);
  return MoneyMarketDays{item_days_settle_to_mat(r, it), item_days_of_year(r, it)};
}

// A discount or interest-at-maturity security: priced over its days to maturity by simple interest.
bool money_market(const SecurityRecord& r) {
  return r.cpntype == CPN_DISCOUNT || r.cpntype == CPN_AT_MATURITY;
}

// The lowest yield, in percent a year, that still has a price: -100 times the coupons a year, so
// that 1 + y / f stays positive; for a money-market security the one where 1 + y DSM / B reaches 0
// (no bound without days).
double lowest_yield(const SecurityRecord& r) {
  if (!money_market(r)) return -100.0 * std::max<int>(r.cuponperyr, 1);
  const MoneyMarketDays d = money_market_days(r);
  return d.to_maturity > 0 ? -100.0 * d.year / d.to_maturity : -HUGE_VAL;
}

// A discount rate, in percent a year, at which RV (1 - DSM d / B) is no longer positive.
bool discount_price_not_positive(const SecurityRecord& r, double rate) {
  const MoneyMarketDays d = money_market_days(r);
  return rate / 100 * d.to_maturity >= d.year;
}

// The bound of a yield as the message shows it: up to three decimals, without trailing zeros.
std::string percent_text(double bound) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", bound);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out + "%";
}

// A trade value (the trade's or the horizon's) that no price can come from: a yield at or below
// the lowest one, or a discount rate whose price is at or below 0. The lines name the field.
struct TradeValueTests {
  bool yield_too_low = false, discount_too_high = false;
  std::string yield_line;
};
TradeValueTests trade_value_tests(const SecurityRecord& priced, int16_t basis, double value,
                                  const char* field) {
  TradeValueTests t;
  if (basis == BASIS_YIELD) {
    const double bound = lowest_yield(priced);
    t.yield_too_low = !(value > bound);
    t.yield_line = std::string("\n  ") + field + " yield is at or below " + percent_text(bound) + ".";
  }
  // A discount rate is a money-market security's quote.
  t.discount_too_high =
      basis == BASIS_DISCOUNT && money_market(priced) && discount_price_not_positive(priced, value);
  return t;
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

CheckResult check_values(const SecurityRecord& r) {
  const TradeValueTests trade = trade_value_tests(r, r.tradebasis, r.tradevalue, "Trade Basis");
  const Test tests[] = {
      {4096, r.coupon < 0, "\n  Coupon is negative."},
      {8192, trade.yield_too_low, trade.yield_line.c_str()},
      {16384, trade.discount_too_high, "\n  Trade Basis discount rate gives a price at or below 0."},
      {32768, date_given(r.calldate) && r.callprice < 0, "\n  Call Price is negative."},
  };
  return report(kImpossibleValues, tests);
}

CheckResult check_security(const SecurityRecord& record) {
  CheckResult fields = check_required_fields(record);
  if (!fields.passed) return fields;
  CheckResult dates = check_dates(record);
  return dates.passed ? check_values(record) : dates;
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

CheckResult check_horizon_values(const SecurityRecord& r) {
  // The security as it is priced at the horizon: settled on the horizon date.
  SecurityRecord at_horizon = r;
  set_record_date_numbers(at_horizon, RecordDate::SETTLE, horizon_date(r));
  const TradeValueTests horizon =
      trade_value_tests(at_horizon, r.hrznbasis, r.hrznvalue, "Horizon Trade Basis");
  const Test tests[] = {
      {65536, horizon.yield_too_low, horizon.yield_line.c_str()},
      {131072, horizon.discount_too_high,
       "\n  Horizon Trade Basis discount rate gives a price at or below 0."},
  };
  return report(kImpossibleValues, tests);
}

CheckResult check_horizon(const SecurityRecord& record) {
  CheckResult fields = check_horizon_fields(record);
  if (!fields.passed) return fields;
  CheckResult dates = check_horizon_dates(record);
  return dates.passed ? check_horizon_values(record) : dates;
}

}  // namespace tarvelin
