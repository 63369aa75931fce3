#include "engine/measure_items.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/conventions.h"
#include "engine/fixed_text.h"
#include "engine/guarded_math.h"
#include "engine/pricing.h"
#include "engine/run_memo.h"
#include "engine/schedule.h"
#include "engine/sensitivity.h"
#include "engine/solver.h"

namespace tarvelin {

namespace {

// The value a measure holds where it does not apply to the coupon type or trade basis.
constexpr double kYieldNotApplicable = -999;
constexpr double kRateNotApplicable = -9999.999;
constexpr double kAfterTaxNotApplicable = -999.999;
constexpr double kCdeNotApplicable = -99.99999;
// Decimals of the reinvestment yield's picture "-zzz9.999%".
constexpr int kReinvestmentDecimals = 3;

bool to_call(const ResultItems& it) { return it[ITEM_REDEMPTION_CASE] == REDEEM_TO_CALL; }

// The trade value as a price: decimal points, or points and 32nds (99.16 is 99 16/32).
double quoted_price(const SecurityRecord& r) {
  if (r.tradebasis == BASIS_PRICE_32NDS) {
    const double whole = std::trunc(r.tradevalue);
    return whole + points_from_32nds(100 * (r.tradevalue - whole));
  }
  return r.tradevalue;
}

// Dollar price to one redemption from the trade value, after concession and rounding.
double trade_price(const SecurityRecord& r, const ResultItems& it, bool call) {
  double raw;
  if (r.tradebasis == BASIS_PRICE_DECIMAL || r.tradebasis == BASIS_PRICE_32NDS)
    raw = quoted_price(r);
  else if (forced_par_at_coupon(r))
    raw = 100;
  else if (r.tradebasis == BASIS_YIELD)
    raw = call ? price_to_call(r, it) : price_to_maturity(r, it);
  else
    raw = call ? discount_price(it[ITEM_B], it[ITEM_DSC], r.callprice, r.tradevalue * 0.01)
               : discount_price(it[ITEM_B], it[ITEM_DSM], 100, r.tradevalue * 0.01);
  return round_price(raw - r.concession, r.roundmeth, r.pricedigit);
}

// Forced Par: a price of exactly 100, or a yield or discount rate at the coupon without
// concession, yields the coupon.
bool forced_par_yield(const SecurityRecord& r) {
  if (r.yldmethod != YLD_FORCED_PAR) return false;
  const bool price = r.tradebasis == BASIS_PRICE_DECIMAL || r.tradebasis == BASIS_PRICE_32NDS;
  return price ? r.tradevalue == 100 : forced_par_at_coupon(r) && r.concession == 0;
}

double trade_yield(const SecurityRecord& r, const ResultItems& it, bool call) {
  if (forced_par_yield(r)) return r.coupon;
  if (r.tradebasis == BASIS_DISCOUNT) return kYieldNotApplicable;
  if (r.cpntype == CPN_AT_MATURITY)
    return 100 * interest_at_maturity_yield(it[ITEM_A], it[ITEM_B], call ? it[ITEM_DIC] : it[ITEM_DIM],
                                            call ? it[ITEM_DSC] : it[ITEM_DSM], r.coupon / 100,
                                            call ? r.callprice : 100,
                                            call ? it[ITEM_PRICE_TO_CALL] : it[ITEM_PRICE_TO_MATURITY]);
  if (r.cpntype == CPN_SEMIANNUAL || r.cpntype == CPN_ANNUAL)
    return call ? yield_to_call(r, it) : yield_to_maturity(r, it);
  return kYieldNotApplicable;
}

}  // namespace

HoldingTerms holding_terms(const SecurityRecord& r, const ResultItems& it) {
  const OddPeriodTerms odd = odd_period_terms(r, it);
  HoldingTerms h{};
  h.P = it[ITEM_DOLLAR_PRICE];
  h.AI = it[ITEM_ACCRUED_INTEREST];
  h.RV = it[ITEM_REDEMPTION_VALUE];
  h.f = r.cuponperyr;
  h.cp = safe_div(r.coupon, h.f * 100);
  h.tc = r.cpntaxrate * 0.01;
  h.tg = r.gaintaxrat * 0.01;
  h.N = it[ITEM_N_TO_REDEMPTION];
  h.TF = safe_div(it[ITEM_DSN], it[ITEM_E]) + odd.PSF;
  h.FC = safe_div(odd.DBN, it[ITEM_DBP]) + odd.PBF;
  // The last period's fraction and coupon count only when held to maturity.
  h.m = to_call(it) ? 0 : safe_div(odd.DPM, it[ITEM_DMP]) + odd.PLM;
  h.L = 100 * h.m * h.cp;
  h.DSN = it[ITEM_DSN];
  h.YD = period_days(it.date(ITEM_SETTLE_DATE), it.date(ITEM_LAST_CPN_DATE), effective_basis(r), 1);
  return h;
}

namespace {

// The holding terms, read once per results run: the after-tax yield, the yield with reinvestment
// and the future value come after every item they rest on.
const HoldingTerms& run_holding_terms(const SecurityRecord& r, const ResultItems& it,
                                      HoldingTerms& fresh) {
  if (it.memo == nullptr) return fresh = holding_terms(r, it);
  if (!it.memo->holding) it.memo->holding = holding_terms(r, it);
  return *it.memo->holding;
}

// The total-return yield of holding to redemption; a solve starts from the yield (item 57) with
// its coupons' share taxed, which is near the answer for every price.
double holding_yield(const HoldingTerms& h, double reinvest, double tg, double yield) {
  return total_return_yield({.P = h.P, .AI = h.AI, .RV = h.RV, .c = h.cp, .r = reinvest, .tc = h.tc, .tg = tg,
                             .N = h.N, .TF = h.TF, .FC = h.FC, .LF = h.m, .LC = h.L,
                             .D = h.DSN, .B = h.YD, .f = h.f,
                             .start = safe_div(yield * (1 - h.tc), 100 * h.f)});
}

// Days from the effective settlement to the redemption date.
double days_to_redemption(const SecurityRecord& r, const ResultItems& it) {
  return actual_days(effective_settlement(r), redemption_date(r, it));
}

// |Y - 100 y'| with y' the annual yield at the price P + dP.
double tick_value(const SecurityRecord& r, const ResultItems& it, double dP) {
  const double Y = it[ITEM_YIELD];
  double moved;
  if (r.cpntype == CPN_AT_MATURITY)
    moved = interest_at_maturity_yield(it[ITEM_A], it[ITEM_B], it[ITEM_DIR], it[ITEM_DSR], r.coupon / 100,
                                       it[ITEM_REDEMPTION_VALUE], it[ITEM_DOLLAR_PRICE] + dP);
  else if (r.cpntype == CPN_DISCOUNT)
    moved = Y / 100;
  else
    moved = r.cuponperyr * yield_at_price(r, it, dP);
  return std::fabs(Y - 100 * moved);
}

}  // namespace

void format_32nds(double price, char (&out)[24]) {
  // "(%03.2lf 32nds)": the number always has at least four characters, so the width adds nothing.
  char* const number = out + 1;
  char* const limit = out + sizeof out - 8;
  out[0] = '(';
  const double n = in_32nds(price - std::trunc(price));
  char* p = write_fixed(number, limit, n, 2);
  // A fraction within half a hundredth of a 32nd below the next point rounds to a whole point.
  if (std::fabs(n) > 31.99) {
    const std::string_view written(number, static_cast<std::size_t>(p - number));
    if (written == "32.00" || written == "-32.00") p = write_fixed(number, limit, 0.0, 2);
  }
  std::memcpy(p, " 32nds)", 8);
}

double item_text_marker(const SecurityRecord&, ResultItems&) { return 0; }

double item_price_to_call(const SecurityRecord& r, ResultItems& it) { return trade_price(r, it, true); }
double item_price_to_maturity(const SecurityRecord& r, ResultItems& it) { return trade_price(r, it, false); }
double item_yield_to_call(const SecurityRecord& r, ResultItems& it) { return trade_yield(r, it, true); }
double item_yield_to_maturity(const SecurityRecord& r, ResultItems& it) { return trade_yield(r, it, false); }

namespace {

// The 32nds of a price item, written into its text.
double price_in_32nds(double price, char (&text)[24]) {
  format_32nds(price, text);
  return in_32nds(price - std::trunc(price));
}

}  // namespace

double item_price_to_call_32nds(const SecurityRecord&, ResultItems& it) {
  return price_in_32nds(it[ITEM_PRICE_TO_CALL], it.call_32nds);
}
double item_price_to_mat_32nds(const SecurityRecord&, ResultItems& it) {
  return price_in_32nds(it[ITEM_PRICE_TO_MATURITY], it.maturity_32nds);
}

double item_dollar_price(const SecurityRecord&, ResultItems& it) {
  return to_call(it) ? it[ITEM_PRICE_TO_CALL] : it[ITEM_PRICE_TO_MATURITY];
}

double item_price_32nds(const SecurityRecord&, ResultItems& it) {
  return price_in_32nds(it[ITEM_DOLLAR_PRICE], it.price_32nds);
}

double item_yield(const SecurityRecord&, ResultItems& it) {
  return to_call(it) ? it[ITEM_YIELD_TO_CALL] : it[ITEM_YIELD_TO_MATURITY];
}

double item_redemption_value(const SecurityRecord& r, ResultItems& it) {
  return to_call(it) ? r.callprice : 100.0;
}

double item_accrued_interest(const SecurityRecord& r, ResultItems& it) {
  const double k = safe_div(r.coupon, 100);
  if (r.cpntype == CPN_AT_MATURITY) return 100 * mul_div(k, it[ITEM_A], it[ITEM_B]);
  if (r.cpntype != CPN_SEMIANNUAL && r.cpntype != CPN_ANNUAL) return 0;
  const double per_period = safe_div(k, r.cuponperyr);
  // Settlement inside an off-schedule first period accrues from issue over the settlement period.
  if (it[ITEM_PDS_BEGIN_TO_SETTLE] == -1) return 100 * mul_div(per_period, it[ITEM_A], it[ITEM_E]);
  return 100 * per_period * it[ITEM_PERIODS_ACCRUED];
}

double item_mod_dur(const SecurityRecord& r, ResultItems& it) {
  return safe_div(-rate_sensitivity(r, it, 1), it[ITEM_DOLLAR_PRICE] + it[ITEM_ACCRUED_INTEREST]);
}

double item_adj_mod(const SecurityRecord&, ResultItems& it) {
  const double full = it[ITEM_DOLLAR_PRICE] + it[ITEM_ACCRUED_INTEREST];
  return safe_div(full * it[ITEM_MOD_DUR], it[ITEM_DOLLAR_PRICE]);
}

double item_convexity(const SecurityRecord& r, ResultItems& it) {
  return safe_div(rate_sensitivity(r, it, 2), it[ITEM_DOLLAR_PRICE]);
}

double item_duration(const SecurityRecord& r, ResultItems& it) {
  return (1 + safe_div(it[ITEM_YIELD], r.cuponperyr * 100.0)) * it[ITEM_MOD_DUR];
}

double item_bp_value(const SecurityRecord& r, ResultItems& it) { return basis_point_value(r, it); }
double item_val_32nd(const SecurityRecord& r, ResultItems& it) { return tick_value(r, it, 0.03125); }
double item_val_quarter(const SecurityRecord& r, ResultItems& it) { return tick_value(r, it, 0.25); }

double item_discount_rate(const SecurityRecord& r, ResultItems& it) {
  switch (r.tradebasis) {
    case BASIS_PRICE_DECIMAL:
    case BASIS_PRICE_32NDS:
      if (r.yldmethod == YLD_FORCED_PAR && r.tradevalue == 100) return r.coupon;
      return 100 * discount_rate_from_price(it[ITEM_B], it[ITEM_DSR], it[ITEM_REDEMPTION_VALUE],
                                            it[ITEM_DOLLAR_PRICE]);
    case BASIS_YIELD:
      return kRateNotApplicable;
    default:
      return r.tradevalue;
  }
}

double item_be_yield(const SecurityRecord& r, ResultItems& it) {
  if (r.cpntype != CPN_DISCOUNT && r.cpntype != CPN_AT_MATURITY) return kRateNotApplicable;
  const double RV = it[ITEM_REDEMPTION_VALUE];
  const double DSR = it[ITEM_DSR];
  const double price = r.cpntype == CPN_AT_MATURITY
                           ? discount_price(it[ITEM_B], DSR, RV, 0.01 * it[ITEM_DISCOUNT_BASIS_EQUIV])
                           : it[ITEM_DOLLAR_PRICE];
  const CalDate R = redemption_date(r, it);
  const double half_year = actual_days(sched(R, R, -2, false), R);
  const double year = actual_days(sched(R, R, -1, false), R);
  // Within the last half-year a simple yield on the actual year; beyond it, half-yearly
  // compounding over the whole half-years.
  if (half_year >= DSR) return 100 * simple_yield_from_price(DSR, year, price, RV);
  const CalDate S = effective_settlement(r);
  const CalDate Q = sched(S, R, -2, true);
  return 100 * single_payment_yield(count_periods(S, Q, 2, S), actual_days(Q, R), year, price);
}

double item_cde_yield(const SecurityRecord& r, ResultItems& it) {
  const double D = days_to_redemption(r, it);
  const double P = it[ITEM_DOLLAR_PRICE];
  const double RV = it[ITEM_REDEMPTION_VALUE];
  if (r.cpntype == CPN_DISCOUNT) return 100 * simple_yield_from_price(D, 360, P, RV);
  if (r.cpntype == CPN_AT_MATURITY) {
    const double interest = safe_div(r.coupon * 100 * it[ITEM_DIR], 100 * it[ITEM_B]);
    return 100 * simple_yield_from_price(D, 360, P + it[ITEM_ACCRUED_INTEREST], RV + interest);
  }
  return kCdeNotApplicable;
}

double item_discount_basis_equiv(const SecurityRecord& r, ResultItems& it) {
  const double cde = it[ITEM_CDE_YIELD];
  return safe_div(360 * cde, days_to_redemption(r, it) * cde * 0.01 + 360);
}

double item_semiannual_equiv(const SecurityRecord& r, ResultItems& it) {
  const double f = r.cuponperyr;
  return 200 * (safe_pow(safe_pow(1 + safe_div(it[ITEM_YIELD], f * 100), f), 0.5) - 1);
}

double item_after_tax_yield(const SecurityRecord& r, ResultItems& it) {
  const double P = it[ITEM_DOLLAR_PRICE];
  // Under G33 a premium bond's loss at redemption brings no tax relief.
  const double tg = r.yldmethod == YLD_G33 && P > 100 ? 0 : r.gaintaxrat * 0.01;
  const double tc = r.cpntaxrate * 0.01;
  if (r.cpntype == CPN_DISCOUNT) return kAfterTaxNotApplicable;
  if (r.cpntype == CPN_AT_MATURITY) {
    const double interest = 100 * mul_div(safe_div(r.coupon, 100), it[ITEM_DIR], it[ITEM_B]);
    return after_tax_simple_yield(P, it[ITEM_ACCRUED_INTEREST], it[ITEM_REDEMPTION_VALUE], interest,
                                  tg, tc, it[ITEM_DSR], it[ITEM_B]);
  }
  HoldingTerms fresh;
  return holding_yield(run_holding_terms(r, it, fresh), 0, tg, it[ITEM_YIELD]);
}

double item_taxable_equiv(const SecurityRecord& r, ResultItems& it) {
  const double Y = it[ITEM_YIELD];
  const bool a_year_or_more = it[ITEM_MATURITY_DATE] - it[ITEM_SETTLE_DATE] >= 10000;
  if (!a_year_or_more || !(it[ITEM_DOLLAR_PRICE] < 100)) return Y;
  // Only the discount's part of the yield, above the coupon, is taxed.
  const double tg = safe_div(r.gaintaxrat, 100);
  const double tc = safe_div(r.cpntaxrate, 100);
  return r.coupon + safe_div(1 - tg, 1 - tc) * (Y - r.coupon);
}

double item_breakeven_rate(const SecurityRecord& r, ResultItems& it) {
  // Days of coupon accrual that one night's financing buys: under 30/360 none from the 30th of a
  // 31-day month, and the rest of the 30-day month from the last day of February.
  double nights = 1;
  if (effective_basis(r) == BASIS_30_360) {
    const CalDate X = effective_settlement(r);
    const int last = days_in_month(X.year, X.month);
    if (X.day == 30 && last != 30) nights = 0;
    if (X.month == 2 && X.day == last) nights = 31 - X.day;
  }
  const bool at_maturity = r.cpntype == CPN_AT_MATURITY;
  const double K = at_maturity ? it[ITEM_B] : it[ITEM_E];
  const double g = at_maturity ? 1 : r.cuponperyr;
  const double accrual = 100 * mul_div(safe_div(r.coupon, g * 100), nights, K);
  return 36000 * safe_div(accrual, it[ITEM_DOLLAR_PRICE] + it[ITEM_ACCRUED_INTEREST]);
}

double item_reinvestment_yield(const SecurityRecord& r, ResultItems& it) {
  HoldingTerms fresh;
  const HoldingTerms& h = run_holding_terms(r, it, fresh);
  const double y = holding_yield(h, safe_div(r.revestment, h.f * 100), h.tg, it[ITEM_YIELD]);
  char* end = write_fixed(it.reinvestment_text, it.reinvestment_text + sizeof it.reinvestment_text - 1, y,
                          kReinvestmentDecimals);
  *end = 0;
  return y;
}

double item_fv_per_mm(const SecurityRecord& r, ResultItems& it) {
  HoldingTerms fresh;
  const HoldingTerms& h = run_holding_terms(r, it, fresh);
  const double rr = safe_div(r.revestment, h.f * 100);
  const double first = h.tc * h.AI + (1 - h.tc) * h.FC * h.cp * 100;
  const double first_grown = safe_pow(1 + rr, (h.m - 1) + h.N) * first;
  const double later = safe_div(safe_pow(1 + rr, h.N - 1) - 1, rr);
  const double fv = h.RV + ((safe_pow(1 + rr, h.m) * later * h.cp * 100 + h.L) * (1 - h.tc) + first_grown) -
                    (h.RV - h.P) * h.tg;
  // "FV per MM @%s:" with the reinvestment yield text, which always fits the label area.
  static constexpr char kHead[] = "FV per MM @";
  const std::size_t yield_length = std::strlen(it.reinvestment_text);
  static_assert(sizeof kHead - 1 + sizeof it.reinvestment_text - 1 + 2 <= sizeof it.fv_label);
  std::memcpy(it.fv_label, kHead, sizeof kHead - 1);
  std::memcpy(it.fv_label + sizeof kHead - 1, it.reinvestment_text, yield_length);
  std::memcpy(it.fv_label + sizeof kHead - 1 + yield_length, ":", 2);
  return fv * 10000;
}

}  // namespace tarvelin
