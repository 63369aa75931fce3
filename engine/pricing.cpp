#include "engine/pricing.h"

#include <cmath>

#include "engine/calc_trace.h"
#include "engine/conventions.h"
#include "engine/convergence_bound.h"
#include "engine/discounting.h"
#include "engine/guarded_math.h"
#include "engine/run_memo.h"
#include "engine/schedule.h"

namespace tarvelin {

double one_period_price(double p0, double p1, double p2, double c, double RV, double y) {
  return safe_div(RV + 100 * c * p1, 1 + p2 * y) - 100 * c * p0;
}

double one_period_yield(double p0, double p1, double p2, double c, double RV, double P) {
  const double paid = P + 100 * c * p0;
  return safe_div((RV + 100 * c * p1) - paid, paid * p2);
}

double interest_at_maturity_price(double A, double B, double DIR, double DSR, double c, double RV,
                                  double y) {
  return safe_div(RV + 100 * c * safe_div(DIR, B), 1 + y * safe_div(DSR, B)) -
         100 * c * safe_div(A, B);
}

double interest_at_maturity_yield(double A, double B, double DIR, double DSR, double c, double RV,
                                  double P) {
  return (B / DSR) * (safe_div(B * RV + 100 * c * DIR, B * P + 100 * c * A) - 1);
}

double discount_price(double B, double days, double RV, double d) {
  return RV * (1 - safe_div(days * d, B));
}

double discount_rate_from_price(double B, double days, double RV, double P) {
  return (1 - P / RV) * B / days;
}

double simple_yield_from_price(double days, double B, double P, double RV) {
  if (P == 0 || days == 0) return 0;
  return (RV - P) * B / (P * days);
}

double mul_div(double a, double b, double c) { return safe_div(a * b, c); }

double round_price(double x, int method, int digits) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double scale = digits >= 0 && digits < 16 ? kPowersOfTen[digits] : std::pow(10.0, digits);
  const double half = method == ROUND_HALF_UP ? 0.5 : 0.0;
  return std::floor(scale * x + half) / scale;
}

double PeriodTerms::AF() const {
  return PBS == -1 ? safe_div(A, E) : safe_div(DBN, DBP) + safe_div(DPS, E) + PBS;
}
double PeriodTerms::FC() const { return safe_div(DBN, DBP) + PBF; }
double PeriodTerms::TF() const { return safe_div(DSN, E) + PSF; }
double PeriodTerms::LF() const { return safe_div(DPM, DMP) + PLM; }

namespace {

// The several-period price and its slope only, for the solver: the powers come from one
// logarithm and three exponentials.
PriceValue multi_period_slope(double AF, double FC, double TF, double LF, double N, double c,
                              double RV, double y, double P) {
  const double coupon = 100 * c;
  const double K = RV + coupon * LF;
  const double n = N - 1;
  const double last = n + LF;
  if (!(1 + y > 0) || Discounting::near_zero(y, n)) {
    const PriceDerivatives d = multi_period_derivatives(AF, FC, TF, LF, N, c, RV, y);
    return price_value(d.price - P, d.first);
  }
  const double log_growth = std::log1p(y);
  const double v = 1 / (1 + y);
  const double shrink = std::expm1(-n * log_growth);  // v^n - 1
  const double vn = 1 + shrink;
  const double annuity = -shrink / y;
  const double annuity_d1 = (n * vn * v - annuity) / y;
  const double v_last = LF == 0 ? vn : vn * std::exp(-LF * log_growth);
  const double vt = std::exp(-TF * log_growth);
  const double G = coupon * FC + coupon * annuity + K * v_last;
  const double G1 = coupon * annuity_d1 - K * last * v_last * v;
  return price_value(vt * G - coupon * AF - P, -TF * vt * v * G + vt * G1);
}

}  // namespace

namespace {

// The several-period expression: price = v^TF G - 100 c AF, with
// G = 100 c FC + 100 c a(N - 1) + K v^(N - 1 + LF) and K = RV + 100 c LF.
struct SeveralPeriodSum {
  double coupon, K, last, G;
};
SeveralPeriodSum several_period_sum(const Discounting& d, double annuity, double FC, double LF,
                                    double N, double c, double RV) {
  SeveralPeriodSum s{};
  s.coupon = 100 * c;
  s.K = RV + s.coupon * LF;
  s.last = N - 1 + LF;
  s.G = s.coupon * FC + s.coupon * annuity + s.K * d.v(s.last);
  return s;
}

// The price alone, by the same operations as multi_period_derivatives gives it.
double several_period_price(double AF, double FC, double TF, double LF, double N, double c,
                            double RV, double y) {
  const Discounting d(y);
  const SeveralPeriodSum s = several_period_sum(d, d.annuity(N - 1), FC, LF, N, c, RV);
  return d.v(TF) * s.G - s.coupon * AF;
}

}  // namespace

PriceDerivatives multi_period_derivatives(double AF, double FC, double TF, double LF, double N,
                                          double c, double RV, double y) {
  const Discounting d(y);
  const Discounting::AnnuitySlopes a = d.annuity_slopes(N - 1);
  const SeveralPeriodSum s = several_period_sum(d, a.value, FC, LF, N, c, RV);
  const double K = s.K;
  const double last = s.last;
  const double G = s.G;
  // Without an odd last period the redemption falls N - 1 periods on, where the annuity's powers
  // were taken.
  const bool regular_end = last == N - 1;
  const double v_last1 = regular_end ? a.v_next : d.v(last + 1);
  const double v_last2 = regular_end ? a.v_after_next : d.v(last + 2);
  const double G1 = s.coupon * a.d1 - K * last * v_last1;
  const double G2 = s.coupon * a.d2 + K * last * (last + 1) * v_last2;
  const double vt = d.v(TF);
  const double vt1 = d.v(TF + 1);
  const double vt2 = d.v(TF + 2);
  return PriceDerivatives{vt * G - s.coupon * AF, -TF * vt1 * G + vt * G1,
                          TF * (TF + 1) * vt2 * G - 2 * TF * vt1 * G1 + vt * G2};
}

double multi_period_price(const PeriodTerms& t, double y) {
  const double coupon = 100 * t.c;
  const double LF = t.LF();
  const double FC = t.FC();
  if (t.method != YLD_US_TREAS) return several_period_price(t.AF(), FC, t.TF(), LF, t.N, t.c, t.RV, y);
  // The Treasury form discounts the first period with simple interest.
  const Discounting d(y);
  const double K = t.RV + coupon * LF;
  const double F1 = safe_div(t.DBN, t.DBP);
  double X;
  if (t.PSF > 0)
    X = coupon * F1 * d.v(1) + coupon * d.annuity(t.N) + K * d.v(t.N + LF);
  else if (FC >= 1)
    X = coupon * F1 + coupon * (1 + y) * d.annuity(t.N) + K * d.v(t.N - 1 + LF);
  else
    X = coupon * F1 + coupon * d.annuity(t.N - 1) + K * d.v(t.N - 1 + LF);
  return safe_div(X, 1 + y * safe_div(t.DSN, t.E)) - coupon * t.AF();
}

PriceValue price_function(double y, const double* t) {
  const double AF = t[PT_AF], FC = t[PT_FC], TF = t[PT_TF], LF = t[PT_LF], N = t[PT_N], c = t[PT_C],
               RV = t[PT_RV], P = t[PT_P];
  const double coupon = 100 * c;
  if (static_cast<int>(t[PT_METHOD]) != YLD_US_TREAS)
    return multi_period_slope(AF, FC, TF, LF, N, c, RV, y, P);
  const Discounting d(y);
  const double K = RV + coupon * LF;
  double H, H1, simple_periods;
  if (FC <= 1) {
    // Whole coupon periods discounted from the first coupon, simple interest before it.
    const double last = N - 1 + LF;
    H = coupon * FC + coupon * d.annuity(N - 1) + K * d.v(last);
    H1 = coupon * d.annuity_d1(N - 1) - K * last * d.v(last + 1);
    simple_periods = TF;
  } else {
    // A long first coupon: only the fraction of the first period is simple interest. Settled a
    // whole period or more before the first coupon (TF exactly 1 included, on the last day of the
    // fraction) the whole periods are discounted one period further, as the price does.
    const double r = TF >= 1 ? 1 : 0;
    const double frac_fc = FC - std::trunc(FC);
    simple_periods = TF - std::trunc(TF);
    const double last = N + LF + r - 1;
    H = coupon * (d.v(r - 1) * d.annuity(N) + frac_fc * d.v(r)) + K * d.v(last);
    H1 = coupon * (-(r - 1) * d.v(r) * d.annuity(N) + d.v(r - 1) * d.annuity_d1(N) -
                   frac_fc * r * d.v(r + 1)) -
         K * last * d.v(last + 1);
  }
  const double simple = 1 + y * simple_periods;
  return price_value(safe_div(H, simple) - coupon * AF - P,
                     safe_div(H1, simple) - safe_div(H * simple_periods, simple * simple));
}

double multi_period_yield(const PeriodTerms& t, double P, SolverTrace* trace) {
  const double block[PT_COUNT] = {t.AF(), t.FC(), t.TF(), t.LF(), t.N, t.c, t.RV, P,
                                  static_cast<double>(t.method)};
  return solve_yield(price_function, block, several_period_never_converges, trace);
}

PeriodTerms period_terms(const SecurityRecord& r, const ResultItems& it, double RV) {
  const OddPeriodTerms odd = odd_period_terms(r, it);
  PeriodTerms t;
  t.PBS = odd.PBS;
  t.PBF = odd.PBF;
  t.PSF = odd.PSF;
  t.PLM = odd.PLM;
  t.DBN = odd.DBN;
  t.DPM = odd.DPM;
  t.DBP = it[ITEM_DBP];
  t.DPS = it[ITEM_DPS];
  t.DSN = it[ITEM_DSN];
  t.E = it[ITEM_E];
  t.DMP = it[ITEM_DMP];
  t.A = it[ITEM_A];
  t.c = safe_div(r.coupon, 100.0 * r.cuponperyr);
  t.RV = RV;
  t.method = r.yldmethod;
  return t;
}

namespace {

// The last regular period before redemption: one period, from settlement to redemption.
void set_one_regular_period(PeriodicForm& form) {
  const PeriodTerms& t = form.terms;
  form.p0 = safe_div(t.DPS, t.E);
  form.p1 = 1;
  form.p2 = safe_div(t.DSN, t.E) + t.PSF;
}

}  // namespace

PeriodicForm periodic_form(const SecurityRecord& r, const ResultItems& it, Redemption to) {
  const int f = r.cuponperyr;
  const CalDate S = it.date(ITEM_SETTLE_DATE);
  PeriodicForm form;
  if (to == Redemption::CALL) {
    form.terms = period_terms(r, it, r.callprice);
    // Several periods when the coupon date before the call, in the security's own schedule, is
    // after settlement. (A call date at a month end in a schedule not kept on month ends has the
    // schedule's own date before it, not the previous month end.)
    const CalDate K = call_date(r);
    if (date_after(sched(it.date(ITEM_LAST_CPN_DATE), K, -f, false), S)) {
      form.several = true;
      form.terms.N = it[ITEM_N_TO_CALL];
      form.terms.PLM = 0;
      form.terms.DPM = 0;
    } else {
      set_one_regular_period(form);
    }
    return form;
  }
  form.terms = period_terms(r, it, 100);
  const CalDate L = it.date(ITEM_LAST_CPN_DATE);
  const CalDate M = it.date(ITEM_MATURITY_DATE);
  if (!date_before(L, M) || date_after(L, S)) {
    if (L == M && !date_after(sched(L, M, -f, false), S)) {
      set_one_regular_period(form);
    } else {
      form.several = true;
      form.terms.N = it[ITEM_N_TO_MATURITY];
    }
    return form;
  }
  // Settlement in an odd last period, after the last full coupon.
  const PeriodTerms& t = form.terms;
  form.odd_last = true;
  form.p0 = t.PBS == -1 ? safe_div(t.A, t.E) : safe_div(t.DPS, t.E) + t.PBS;
  form.p1 = t.LF();
  form.p2 = date_after(M, it.date(ITEM_FIRST_CPN_DATE))
                ? safe_div(t.DSN, t.E) + t.LF() - t.PBF + t.PSF
                : safe_div(it[ITEM_DSM], t.E);
  return form;
}

const PeriodicForm& run_periodic_form(const SecurityRecord& r, const ResultItems& it, Redemption to,
                                      PeriodicForm& fresh) {
  if (it.memo == nullptr) return fresh = periodic_form(r, it, to);
  std::optional<PeriodicForm>& kept =
      to == Redemption::CALL ? it.memo->form_to_call : it.memo->form_to_maturity;
  if (!kept) kept = periodic_form(r, it, to);
  return *kept;
}

double periodic_price(const PeriodicForm& form, double y) {
  if (form.several) return multi_period_price(form.terms, y);
  return one_period_price(form.p0, form.p1, form.p2, form.terms.c, form.terms.RV, y);
}

double periodic_yield(const PeriodicForm& form, double P, SolverTrace* trace) {
  if (form.several) return multi_period_yield(form.terms, P, trace);
  return one_period_yield(form.p0, form.p1, form.p2, form.terms.c, form.terms.RV, P);
}

namespace {

// Price from an annual yield in percent, before concession and rounding.
double price_at_annual_yield(const SecurityRecord& r, const ResultItems& it, Redemption to,
                             double annual_percent) {
  const bool call = to == Redemption::CALL;
  PeriodicForm fresh;
  if (is_periodic(r))
    return periodic_price(run_periodic_form(r, it, to, fresh), annual_percent / (100.0 * r.cuponperyr));
  const double RV = call ? r.callprice : 100;
  const double DSR = call ? it[ITEM_DSC] : it[ITEM_DSM];
  if (r.cpntype == CPN_AT_MATURITY)
    return interest_at_maturity_price(it[ITEM_A], it[ITEM_B], call ? it[ITEM_DIC] : it[ITEM_DIM],
                                      DSR, r.coupon / 100, RV, annual_percent / 100);
  // A discount security quoted at a yield: the money-market yield on the days to redemption.
  return interest_at_maturity_price(0, it[ITEM_B], 0, DSR, 0, RV, annual_percent / 100);
}

double annual_yield(const SecurityRecord& r, const ResultItems& it, Redemption to, double P) {
  PeriodicForm fresh;
  const PeriodicForm& form = run_periodic_form(r, it, to, fresh);
  // A calculation that keeps its trace notes the solve of the yield it shows.
  SolverTrace* solved = nullptr;
  if (it.trace != nullptr && form.several) {
    std::optional<SolverTrace>& slot = to == Redemption::CALL ? it.trace->to_call : it.trace->to_maturity;
    solved = &slot.emplace();
  }
  return periodic_yield(form, P, solved) * r.cuponperyr * 100;
}

}  // namespace

double price_to_maturity(const SecurityRecord& r, const ResultItems& it) {
  return price_at_annual_yield(r, it, Redemption::MATURITY, r.tradevalue);
}

double price_to_call(const SecurityRecord& r, const ResultItems& it) {
  return price_at_annual_yield(r, it, Redemption::CALL, r.tradevalue);
}

double yield_to_maturity(const SecurityRecord& r, const ResultItems& it) {
  return annual_yield(r, it, Redemption::MATURITY, it[ITEM_PRICE_TO_MATURITY]);
}

double yield_to_call(const SecurityRecord& r, const ResultItems& it) {
  return annual_yield(r, it, Redemption::CALL, it[ITEM_PRICE_TO_CALL]);
}

double yield_at_price(const SecurityRecord& r, const ResultItems& it, double dP) {
  const Redemption to =
      it[ITEM_REDEMPTION_CASE] == REDEEM_TO_CALL ? Redemption::CALL : Redemption::MATURITY;
  PeriodicForm fresh;
  return periodic_yield(run_periodic_form(r, it, to, fresh), it[ITEM_DOLLAR_PRICE] + dP);
}

double basis_point_value(const SecurityRecord& r, const ResultItems& it) {
  if (r.cpntype == CPN_DISCOUNT) return safe_div(it[ITEM_DSR], it[ITEM_B]) * 100;
  const bool at_yield = r.tradebasis == BASIS_YIELD;
  const double shifted = (at_yield ? r.tradevalue : it[ITEM_YIELD]) + 0.01;
  const double P = it[ITEM_DOLLAR_PRICE];
  // The price one basis point away at the same concession: a trade at a yield has the concession
  // taken off the price of its yield, so the moved price has it taken off too; a trade at a price
  // has its yield from the dollar price, already net of the concession, so the price at the moved
  // yield is already net as well.
  const double concession = at_yield ? r.concession : 0;
  if (r.cpntype == CPN_AT_MATURITY) {
    const double moved = interest_at_maturity_price(it[ITEM_A], it[ITEM_B], it[ITEM_DIR], it[ITEM_DSR],
                                                    r.coupon / 100, it[ITEM_REDEMPTION_VALUE],
                                                    shifted / 100);
    return std::fabs(moved - concession - P) * 10000;
  }
  const Redemption to =
      it[ITEM_REDEMPTION_CASE] == REDEEM_TO_CALL ? Redemption::CALL : Redemption::MATURITY;
  const double moved = round_price(price_at_annual_yield(r, it, to, shifted) - concession,
                                   r.roundmeth, r.pricedigit);
  return std::fabs(moved - P) * 10000;
}

}  // namespace tarvelin
