// Price and yield formulas: dollar prices from yields and discount rates and yields from prices,
// for discount, interest-at-maturity and periodic-coupon securities, to maturity or to the call
// date, with odd first and last periods and the yield methods' variants; the rounding of dollar
// prices, the 32nds conversions and the dollar value of a basis point. Prices are per 100 par;
// inside the formulas rates are fractions per coupon period. Record-level calls read the schedule
// items of the same calculation from the items table. Pure functions; quotients are guarded.
#pragma once

#include "engine/item_values.h"
#include "engine/security_record.h"
#include "engine/solver.h"

namespace tarvelin {

// (RV + 100 c p1) / (1 + p2 y) - 100 c p0: a price over one period to redemption.
double one_period_price(double p0, double p1, double p2, double c, double RV, double y);
// The y at which one_period_price gives P.
double one_period_yield(double p0, double p1, double p2, double c, double RV, double P);
// (RV + 100 c DIR / B) / (1 + y DSR / B) - 100 c A / B; c and y annual fractions.
double interest_at_maturity_price(double A, double B, double DIR, double DSR, double c, double RV,
                                  double y);
// The annual y at which interest_at_maturity_price gives P.
double interest_at_maturity_yield(double A, double B, double DIR, double DSR, double c, double RV,
                                  double P);
// RV (1 - days d / B); d the discount rate as a fraction.
double discount_price(double B, double days, double RV, double d);
// (1 - P / RV) B / days, plain divisions.
double discount_rate_from_price(double B, double days, double RV, double P);
// (RV - P) B / (P days); 0 when P or days is 0.
double simple_yield_from_price(double days, double B, double P, double RV);
// a b / c, 0 when c is 0.
double mul_div(double a, double b, double c);
// floor(10^digits x + h) / 10^digits, h = 0.5 for ROUND_HALF_UP and 0 for any other method; the
// floor goes toward minus infinity for negative prices too.
double round_price(double x, int method, int digits);
inline double points_from_32nds(double x) { return x * 0.03125; }
inline double in_32nds(double x) { return x * 32; }

// The terms of a price over several coupon periods. The fractions: AF accrued, FC of the first
// coupon, TF periods to the first coupon, LF of the last period.
struct PeriodTerms {
  double N = 0;    // coupons to redemption
  double PBS = 0, PBF = 0, PSF = 0, PLM = 0;  // period counts of the odd periods
  double DBN = 0, DBP = 0, DPS = 0, DSN = 0, E = 0, DPM = 0, DMP = 0, A = 0;  // day counts
  double c = 0;    // coupon per period, fraction of par
  double RV = 0;   // redemption value
  int method = YLD_SIA;

  double AF() const;  // A / E when PBS is -1, otherwise DBN / DBP + DPS / E + PBS
  double FC() const;  // DBN / DBP + PBF
  double TF() const;  // DSN / E + PSF
  double LF() const;  // DPM / DMP + PLM
};
// The price at the yield y per period; US Treas discounts the first period with simple interest.
double multi_period_price(const PeriodTerms& t, double y);
// The yield per period at which price_function prices at P (solve_yield, noting its work in
// trace when one is given).
double multi_period_yield(const PeriodTerms& t, double P, SolverTrace* trace = nullptr);

// Block layout of price_function's terms.
enum PriceTermIndex { PT_AF, PT_FC, PT_TF, PT_LF, PT_N, PT_C, PT_RV, PT_P, PT_METHOD, PT_COUNT };
// price(y) - P and its derivative for the solver, price being the several-period price of the
// yield method held in the block.
PriceValue price_function(double y, const double* terms);

// Price of the several-period expression (the form of every yield method but US Treas) with its
// first and second derivatives with respect to the yield per period.
struct PriceDerivatives {
  double price, first, second;
};
PriceDerivatives multi_period_derivatives(double AF, double FC, double TF, double LF, double N,
                                          double c, double RV, double y);

// The schedule and odd-period terms every form reads from a calculation: the period counts of
// the odd periods, the day counts, the coupon per period and the yield method, with the
// redemption value RV; N is left 0. Requires the schedule items (1 to 31) of the calculation.
PeriodTerms period_terms(const SecurityRecord& record, const ResultItems& items, double RV);

enum class Redemption { CALL, MATURITY };

// How a periodic security is priced to a redemption: over one period (p0, p1, p2 of
// one_period_price) or over several (terms). odd_last marks the one period of an odd last period.
struct PeriodicForm {
  bool several = false;
  bool odd_last = false;
  double p0 = 0, p1 = 0, p2 = 0;
  PeriodTerms terms;  // c, RV and method are set for both forms
};
// Requires the schedule items (1 to 31) of the calculation.
PeriodicForm periodic_form(const SecurityRecord& record, const ResultItems& items, Redemption to);
// The same form, taken from the memo of the results run in progress when the items table lends
// one (computed there on first use), computed afresh into fresh otherwise; the result refers to
// the memo's entry or to fresh.
const PeriodicForm& run_periodic_form(const SecurityRecord& record, const ResultItems& items,
                                      Redemption to, PeriodicForm& fresh);
// Price of a periodic security at the yield y per period, before concession and rounding.
double periodic_price(const PeriodicForm& form, double y);
// Yield per period of a periodic security at the price P; a solve over several periods notes its
// work in trace when one is given.
double periodic_yield(const PeriodicForm& form, double P, SolverTrace* trace = nullptr);

// Dollar price before concession and rounding from the trade yield: interest at maturity with its
// simple-interest formula, periodic securities by their form, a discount security by the
// money-market yield RV / (1 + y DSM / B).
double price_to_maturity(const SecurityRecord& record, const ResultItems& items);
double price_to_call(const SecurityRecord& record, const ResultItems& items);
// Annual yield in percent of a periodic security from its dollar price item (61 to maturity, 58
// to the call date).
double yield_to_maturity(const SecurityRecord& record, const ResultItems& items);
double yield_to_call(const SecurityRecord& record, const ResultItems& items);
// Yield per period of a periodic security at the dollar price (item 48) + dP, to the redemption
// of item 32. The solve starts from 0.05 as the yield at the dollar price does: Val 1/32 and
// Val 1/4 are the difference of the two yields, and two solves along the same path err alike, so
// their difference keeps its digits (started from the yield at the price, the yield at the moved
// price is as close to its root but its error no longer cancels the other's, and a value within
// the solver's tolerance of a rounding boundary can show the wrong last digit).
double yield_at_price(const SecurityRecord& record, const ResultItems& items, double dP);

// The dollar value of one basis point, currency per million par: the change of the dollar price
// for one basis point of yield at the same concession (requires items 8, 23, 32, 48, 50, 57 and
// the schedule items).
double basis_point_value(const SecurityRecord& record, const ResultItems& items);

}  // namespace tarvelin
