#include "engine/horizon_return.h"

#include <cstdio>

#include "engine/calendar.h"
#include "engine/conventions.h"
#include "engine/guarded_math.h"
#include "engine/pricing.h"
#include "engine/result_items.h"
#include "engine/schedule.h"
#include "engine/solver.h"
#include "engine/validation.h"

namespace tarvelin {

namespace {

// What the return reads of one calculation, at purchase or at the horizon: the schedule's period
// terms as the price forms read them, and the price, accrued interest and dates.
struct Pricing {
  PeriodTerms terms;   // the odd periods and day counts (its RV is not read)
  CalDate settlement;  // effective settlement: the issue date of a when-issued trade
  double P, AI;
  double begin, N;
  double last_coupon;  // Last Cpn Date, a date number
};

Pricing read_pricing(const SecurityRecord& record, const ResultItems& items) {
  return Pricing{.terms = period_terms(record, items, 0), .settlement = effective_settlement(record),
                 .P = items[ITEM_DOLLAR_PRICE], .AI = items[ITEM_ACCRUED_INTEREST],
                 .begin = items[ITEM_BEGIN_DATE], .N = items[ITEM_N_TO_MATURITY],
                 .last_coupon = items[ITEM_LAST_CPN_DATE]};
}

// The security as it is priced at the horizon: settled on the horizon date at the horizon value,
// without the purchase's concession. The settlement date text stays as typed.
SecurityRecord at_horizon(const SecurityRecord& record) {
  SecurityRecord h = record;
  set_record_date_numbers(h, RecordDate::SETTLE, horizon_date(record));
  h.tradevalue = record.hrznvalue;
  h.tradebasis = record.hrznbasis;
  h.concession = 0;
  return h;
}

double money_market_return(const SecurityRecord& record, const Pricing& buy, const Pricing& sell,
                           int basis, double tg, double tc, double days) {
  const double YD = period_days(buy.settlement, maturity_date(record), basis, 1);
  // A discount security earns no coupon interest.
  const bool discount = record.cpntype == CPN_DISCOUNT;
  const double AI0 = discount ? 0 : buy.AI;
  const double AI1 = discount ? 0 : sell.AI;
  return after_tax_simple_yield(buy.P, AI0, sell.P, AI1, tg, tc, days, YD);
}

double periodic_return(const SecurityRecord& record, const Pricing& buy, const Pricing& sell,
                       int basis, double tg, double tc, double days) {
  const double f = record.cuponperyr;
  const double YD = period_days(buy.settlement, number_to_date(sell.last_coupon), basis, 1);
  const double cp = safe_div(record.coupon, f * 100);
  const double rr = safe_div(record.revestment, f * 100);
  // The horizon's odd first period counts only when the horizon settles in the last coupon
  // period while the purchase did not.
  const bool horizon_in_last_period = sell.last_coupon == sell.begin && buy.begin != sell.begin;
  const double PBS1 = horizon_in_last_period ? sell.terms.PBS : 0;
  // The accrued interest received at the horizon is taxed like a coupon and not reinvested.
  return total_return_yield({.P = buy.P, .AI = buy.AI, .RV = sell.P, .c = cp, .r = rr, .tc = tc, .tg = tg,
                             .N = buy.N - sell.N, .TF = buy.terms.TF(), .FC = buy.terms.FC(),
                             .LF = safe_div(sell.terms.DPS, sell.terms.E) + PBS1, .LC = sell.AI,
                             .D = days, .B = YD, .f = f});
}

}  // namespace

HorizonReturn horizon_return(const SecurityRecord& record, ResultItems& items) {
  HorizonReturn result;
  const CheckResult check = check_horizon(record);
  if (!check.passed) {
    result.message = check.message;
    return result;
  }
  const int basis = effective_basis(record);
  const Pricing buy = read_pricing(record, items);

  const SecurityRecord horizon = at_horizon(record);
  run_results(horizon, items, false);
  const Pricing sell = read_pricing(horizon, items);
  result.redemption = items[ITEM_REDEMPTION_CASE] == REDEEM_TO_CALL ? "(Call)" : "(Maturity)";

  const double tg = record.gaintaxrat * 0.01;
  const double tc = record.cpntaxrate * 0.01;
  const double days = days_between(buy.settlement, sell.settlement, basis);
  const bool money_market =
      record.cpntype == CPN_DISCOUNT || record.cpntype == CPN_AT_MATURITY;
  result.percent = money_market ? money_market_return(record, buy, sell, basis, tg, tc, days)
                                : periodic_return(record, buy, sell, basis, tg, tc, days);

  // Every item the purchase computes holds its purchase value again.
  run_results(record, items, false);
  result.computed = true;
  return result;
}

std::string horizon_return_text(const HorizonReturn& result) {
  char text[400];
  std::snprintf(text, sizeof text, "%9.3lf%% %s", result.percent, result.redemption);
  const std::string shown(text);
  // A return too wide for the field is never shown cut: the field fills with the overflow mark.
  if (shown.size() > static_cast<std::size_t>(kHorizonReturnWidth))
    return std::string(static_cast<std::size_t>(kHorizonReturnWidth), '*');
  return shown;
}

}  // namespace tarvelin
