/*
 * Rebuilds the price of an already calculated record as dated, discounted flows and names the
 * formula behind it. working_of first settles whether the run was to call and at which rate, then
 * passes the Working to periodic_working or money_market_working, which fill in the formula, the
 * flows and the accrued interest. The totals are summed from those flows last, so they agree with
 * what is listed. The periodic branch reads w.form and w.rate, so both must be set before it is
 * called.
 */
#include "engine/working.h"

#include "engine/conventions.h"
#include "engine/discounting.h"
#include "engine/guarded_math.h"
#include "engine/pricing.h"
#include "engine/schedule.h"

namespace tarvelin {

namespace {

struct FormulaText {
  const char* name;
  const char* expression;
};
// Indexed by the numeric value of FormulaTaken, so the entries must stay in the order of the
// enumerators, and a new enumerator needs its entry at the same place.
constexpr FormulaText kFormulas[] = {
    {"discount security at a discount rate", "P = RV (1 - d DSR / B)"},
    {"discount security at a money-market yield", "P = RV / (1 + y DSR / B)"},
    {"discount security at its price", "the price is quoted; d = (1 - P / RV) B / DSR"},
    {"interest at maturity", "P = (RV + 100 c DIR / B) / (1 + y DSR / B) - 100 c A / B"},
    {"one period or less at simple interest", "P = (RV + 100 c p1) / (1 + p2 y) - 100 c p0"},
    {"odd last period at simple interest", "P = (RV + 100 c p1) / (1 + p2 y) - 100 c p0"},
    {"several periods compounded",
     "P = v^TF (100 c FC + 100 c a(N-1) + (RV + 100 c LF) v^(N-1+LF)) - 100 c AF"},
    {"several periods, the first at simple interest", "P = X / (1 + y DSN / E) - 100 c AF"},
};

bool to_call(const ResultItems& it) { return it[ITEM_REDEMPTION_CASE] == REDEEM_TO_CALL; }

// The coupon dates of the schedule anchored on L from the first payment after settlement on.
class CouponDates {
 public:
  CouponDates(const SecurityRecord& r, const ResultItems& it, const CalDate& S)
      : anchor_(it.date(ITEM_LAST_CPN_DATE)), step_(r.cuponperyr) {
    // The first coupon date comes from its own item while it is still ahead of settlement; after
    // that the schedule alone gives the next payment.
    const CalDate F = it.date(ITEM_FIRST_CPN_DATE);
    next_ = date_after(F, S) ? F : sched(anchor_, S, step_, false);
  }
  CalDate take() {
    const CalDate d = next_;
    next_ = sched(anchor_, d, step_, false);
    return d;
  }

 private:
  CalDate anchor_;
  int step_;
  CalDate next_;
};

// The flows of the several-period expression: the first coupon at k0, whole coupons at k0 + 1 to
// kc, and the redemption with the last fraction at kc + LF, where time k is `offset` + k periods
// from settlement. The Treasury form divides every factor by 1 + y s for its simple first period.
struct SeveralFlows {
  double first = 0;
  int k0 = 0, kc = 0;
  double offset = 0;
  double simple = 0;  // s; 0 when every period compounds
};

// Each branch spans N coupon times: 0 to N - 1, or 1 to N when PSF is positive. With N = 4 and PSF
// positive the coupons fall at s + 1 to s + 4.
SeveralFlows several_flows(const PeriodTerms& t) {
  const double coupon = 100 * t.c;
  const int N = static_cast<int>(t.N);
  if (t.method != YLD_US_TREAS) return SeveralFlows{coupon * t.FC(), 0, N - 1, t.TF(), 0};
  const double s = safe_div(t.DSN, t.E);
  const double F1 = safe_div(t.DBN, t.DBP);
  if (t.PSF > 0) return SeveralFlows{coupon * (F1 + 1), 1, N, s, s};
  // From a first coupon fraction of 1 on, a whole coupon is added to F1: with c = 0.03 and F1 =
  // 0.25 the first flow is 3 * 1.25 = 3.75, while below 1 it is 0.75.
  if (t.FC() >= 1) return SeveralFlows{coupon * (F1 + 1), 0, N - 1, s, s};
  return SeveralFlows{coupon * F1, 0, N - 1, s, s};
}

void add_flow(Working& w, const CalDate& date, double amount, double time, double discount) {
  w.flows.push_back(CashFlow{date, amount, time, discount, amount * discount});
}

void periodic_working(const SecurityRecord& r, const ResultItems& it, Working& w) {
  const PeriodicForm& form = *w.form;
  const PeriodTerms& t = form.terms;
  const double coupon = 100 * t.c;
  const CalDate S = it.date(ITEM_SETTLE_DATE);
  const CalDate redemption = redemption_date(r, it);
  const Discounting d(w.rate);
  // The last interest and the redemption are a single payment here, discounted by simple interest:
  // p2 = 0.5 at a rate of 0.03 gives the factor 1 / 1.015.
  if (!form.several) {
    w.formula = form.odd_last ? FormulaTaken::ODD_LAST_PERIOD : FormulaTaken::ONE_PERIOD;
    add_flow(w, redemption, t.RV + coupon * form.p1, form.p2, safe_div(1, 1 + form.p2 * w.rate));
    w.accrued = coupon * form.p0;
    return;
  }
  w.formula = t.method == YLD_US_TREAS ? FormulaTaken::SEVERAL_TREASURY : FormulaTaken::SEVERAL_PERIODS;
  const SeveralFlows f = several_flows(t);
  const double simple = f.simple > 0 ? 1 + w.rate * f.simple : 1;
  const double LF = t.LF();
  // With a simple first period the offset is left out of the power, because the division already
  // covers it: for s = 0.4, a rate of 0.03 and k = 2 the factor is v(2) / 1.012, while the time
  // listed is 2.4.
  auto factor = [&](double k) {
    return f.simple > 0 ? safe_div(d.v(k), simple) : d.v(f.offset + k);
  };
  CouponDates dates(r, it, S);
  // With a single coupon k0 equals kc, so the same flow is both first and last and carries
  // f.first, not a regular coupon.
  for (int k = f.k0; k <= f.kc; ++k) {
    const CalDate date = dates.take();
    const bool last = k == f.kc;
    const double amount = k == f.k0 ? f.first : coupon;
    // Without a fraction after the last coupon, the redemption is paid with it.
    if (last && LF == 0) {
      add_flow(w, redemption, amount + t.RV, f.offset + k, factor(k));
    } else {
      add_flow(w, date, amount, f.offset + k, factor(k));
    }
  }
  // The redemption then gets a flow of its own, LF of a period after the last whole coupon,
  // together with that fraction of a coupon.
  if (LF != 0) add_flow(w, redemption, t.RV + coupon * LF, f.offset + f.kc + LF, factor(f.kc + LF));
  w.accrued = coupon * t.AF();
}

void money_market_working(const SecurityRecord& r, const ResultItems& it, Working& w) {
  const CalDate redemption = redemption_date(r, it);
  const double RV = it[ITEM_REDEMPTION_VALUE];
  const double B = it[ITEM_B];
  const double DSR = it[ITEM_DSR];
  const double years = safe_div(DSR, B);
  if (r.cpntype == CPN_AT_MATURITY) {
    w.formula = FormulaTaken::AT_MATURITY;
    w.rate = (r.tradebasis == BASIS_YIELD ? r.tradevalue : it[ITEM_YIELD]) / 100;
    // r.coupon is in percent and so already the yearly interest per 100 par: a coupon of 5 over
    // DIR / B = 0.5 adds 2.5 to the redemption value.
    add_flow(w, redemption, RV + r.coupon * safe_div(it[ITEM_DIR], B), years,
             safe_div(1, 1 + w.rate * years));
    w.accrued = r.coupon * safe_div(it[ITEM_A], B);
    return;
  }
  // A security forced to par at its coupon skips this branch and the next even when quoted on a
  // rate or yield, and is shown from its price.
  if (r.tradebasis == BASIS_DISCOUNT && !forced_par_at_coupon(r)) {
    w.formula = FormulaTaken::DISCOUNT_AT_RATE;
    w.rate = r.tradevalue / 100;
    add_flow(w, redemption, RV, years, 1 - w.rate * years);
  } else if (r.tradebasis == BASIS_YIELD && !forced_par_at_coupon(r)) {
    w.formula = FormulaTaken::DISCOUNT_AT_YIELD;
    w.rate = r.tradevalue / 100;
    add_flow(w, redemption, RV, years, safe_div(1, 1 + w.rate * years));
  } else {
    w.formula = FormulaTaken::DISCOUNT_AT_PRICE;
    w.rate = it[ITEM_DISCOUNT_RATE] / 100;
    // The factor is worked back from the price, so that the present value comes out as the dollar
    // price plus the concession.
    add_flow(w, redemption, RV, years, safe_div(it[ITEM_DOLLAR_PRICE] + r.concession, RV));
  }
}

}  // namespace

const char* formula_name(FormulaTaken formula) { return kFormulas[static_cast<int>(formula)].name; }
const char* formula_expression(FormulaTaken formula) {
  return kFormulas[static_cast<int>(formula)].expression;
}

Working working_of(const SecurityRecord& r, const ResultItems& it, const CalcTrace& trace) {
  Working w;
  w.to_call = to_call(it);
  w.effective_settlement = effective_settlement(r);
  if (is_periodic(r)) {
    const CalDate L = it.date(ITEM_LAST_CPN_DATE);
    const CalDate S = it.date(ITEM_SETTLE_DATE);
    w.previous_coupon = sched(L, S, -r.cuponperyr, true);
    w.next_coupon = sched(L, S, r.cuponperyr, false);
    w.month_end = is_month_end(L);
    w.form = w.to_call ? trace.form_to_call : trace.form_to_maturity;
    // At a yield the flows are discounted at the quoted yield the price came from; otherwise at
    // the yield solved from the price.
    const bool at_quoted_yield = r.tradebasis == BASIS_YIELD && !forced_par_at_coupon(r);
    const std::optional<SolverTrace>& solved = w.to_call ? trace.to_call : trace.to_maturity;
    // The rate must be a fraction per coupon period: a quoted yield of 6 with two coupons a year
    // becomes 6 / 200 = 0.03. The solver's root is used as it stands, and the yield item, scaled
    // like a quote, serves when no root was found.
    if (at_quoted_yield)
      w.rate = r.tradevalue / (100.0 * r.cuponperyr);
    else if (solved && solved->found)
      w.rate = solved->root;
    else
      w.rate = it[ITEM_YIELD] / (100.0 * r.cuponperyr);
    // Without a form no flows are added, the sums stay 0 and the formula keeps its default value.
    if (w.form) periodic_working(r, it, w);
  } else {
    money_market_working(r, it, w);
  }
  for (const CashFlow& f : w.flows) w.sum_present_value += f.present_value;
  w.clean = w.sum_present_value - w.accrued;
  return w;
}

}  // namespace tarvelin
