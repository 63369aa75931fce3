#include "engine/solver.h"

#include <cmath>
#include <limits>

#include "engine/discounting.h"
#include "engine/guarded_math.h"

namespace tarvelin {

namespace {

constexpr int kMaxNewtonEvaluations = 31;
constexpr double kSmallStep = 5e-6;
// Bounds of the safeguarded search: doublings outward from the estimate, and evaluations inside
// the bracket.
constexpr int kMaxBracketSteps = 60;
constexpr double kMaxYieldPerPeriod = 1e7;
constexpr int kMaxBracketedEvaluations = 200;
// |f| at a bracket closed to a double's precision: below it the bracket held a root, above it a pole.
constexpr double kClosedBracketTolerance = 1e-6;

bool opposite_signs(double a, double b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }

// The price function over its terms, noting each evaluation in the trace when one is kept.
struct Evaluator {
  PriceFunction fn;
  const double* terms;
  SolverTrace* trace;
  bool safeguarded = false;  // the evaluations are the safeguarded search's

  PriceValue operator()(double x) const {
    const PriceValue v = fn(x, terms);
    if (trace != nullptr) [[unlikely]] note(x, v);
    return v;
  }
  // Kept out of line, so that a solve without a trace runs the evaluations as before.
  [[gnu::noinline, gnu::cold]] void note(double x, const PriceValue& v) const {
    trace->evaluations.push_back({x, v.f, safeguarded});
  }
};

// Two points where the price function has opposite signs, with its values there.
struct Bracket {
  double lo;
  PriceValue at_lo;
  double hi;
  PriceValue at_hi;
};

// A yield per period inside the domain the search covers: above -1, at most kMaxYieldPerPeriod.
bool in_domain(double x) { return x > -1 && x <= kMaxYieldPerPeriod; }

// Walks outward from x0 in one direction, doubling the distance toward large yields (the last
// probe at the top of the domain) or halving the distance to -1, until the price function changes
// sign. False when it never does inside the domain, or where the function has no value.
bool find_bracket(const Evaluator& fn, double x0, PriceValue v0, bool upward,
                  Bracket& out) {
  double previous = x0;
  PriceValue at_previous = v0;
  for (int k = 1; k <= kMaxBracketSteps; ++k) {
    double x = upward ? std::fmin(x0 + (1 + std::fabs(x0)) * (std::ldexp(1.0, k) - 1), kMaxYieldPerPeriod)
                      : -1 + (x0 + 1) * std::ldexp(1.0, -k);
    if (!(x > -1) || x == previous) return false;
    PriceValue v = fn(x);
    if (std::isnan(v.f)) return false;
    if (v.converged || opposite_signs(v.f, at_previous.f)) {
      out = upward ? Bracket{previous, at_previous, x, v} : Bracket{x, v, previous, at_previous};
      return true;
    }
    previous = x;
    at_previous = v;
  }
  return false;
}

// Newton's method kept inside the bracket: a step that would leave it, or that shrinks too slowly,
// is replaced by bisection. Ends when the price function reports convergence or the bracket has
// closed to the precision of a double; a bracket that closes on a pole instead of a root (the
// price function jumps there) is no root, and gives NaN. The search starts at the end with the
// smaller |f|, whose value the bracket already holds: the price function is a pure function of
// the yield, so that value is the one a new evaluation there would give.
double solve_in_bracket(const Evaluator& fn, Bracket b) {
  const bool start_low = std::fabs(b.at_lo.f) < std::fabs(b.at_hi.f);
  double x = start_low ? b.lo : b.hi;
  PriceValue v = start_low ? b.at_lo : b.at_hi;
  double last_step = b.hi - b.lo;
  double step = last_step;
  for (int i = 0; i < kMaxBracketedEvaluations; ++i) {
    if (i > 0) v = fn(x);
    if (v.converged) return x;
    if (opposite_signs(v.f, b.at_lo.f)) {
      b.hi = x;
      b.at_hi = v;
    } else {
      b.lo = x;
      b.at_lo = v;
    }
    double before = last_step;
    last_step = step;
    double newton = v.df != 0 ? x - v.f / v.df : NAN;
    if (std::isfinite(newton) && newton > b.lo && newton < b.hi &&
        std::fabs(newton - x) < 0.5 * std::fabs(before)) {
      step = newton - x;
      x = newton;
    } else {
      step = 0.5 * (b.hi - b.lo);
      x = b.lo + step;
    }
    if (!(b.hi - b.lo > 4 * std::numeric_limits<double>::epsilon() * (1 + std::fabs(x))))
      return std::fabs(fn(x).f) < kClosedBracketTolerance ? x : NAN;
  }
  return x;
}

// Newton steps from x0, each halved until it lowers |f|, until the price function changes sign.
// Finds the root's side where a full Newton step overshoots into a region of no use (across a
// pole, or where powers overflow).
bool damped_newton_bracket(const Evaluator& fn, double x0, PriceValue v0,
                           Bracket& out) {
  double x = x0;
  PriceValue v = v0;
  for (int k = 0; k < kMaxBracketSteps; ++k) {
    if (v.df == 0 || !std::isfinite(v.df)) return false;
    double step = -v.f / v.df;
    bool moved = false;
    for (int halving = 0; halving < kMaxBracketSteps && !moved; ++halving, step *= 0.5) {
      const double t = x + step;
      if (!(t > -1) || t > kMaxYieldPerPeriod) continue;
      PriceValue w = fn(t);
      if (w.converged || opposite_signs(w.f, v.f)) {
        out = t < x ? Bracket{t, w, x, v} : Bracket{x, v, t, w};
        return true;
      }
      if (std::isfinite(w.f) && std::fabs(w.f) < std::fabs(v.f)) {
        x = t;
        v = w;
        moved = true;
      }
    }
    if (!moved) return false;
  }
  return false;
}

// The points of opposite sign that the plain iteration met, inside the domain above -1.
struct SignsSeen {
  bool above = false, below = false;
  double x_above = 0, x_below = 0;
  PriceValue at_above, at_below;

  void note(double x, const PriceValue& v) {
    if (!(x > -1) || !std::isfinite(v.f)) return;
    if (v.f > 0) {
      above = true;
      x_above = x;
      at_above = v;
    } else if (v.f < 0) {
      below = true;
      x_below = x;
      at_below = v;
    }
  }
  bool bracket(Bracket& b) const {
    if (!above || !below) return false;
    b = x_above < x_below ? Bracket{x_above, at_above, x_below, at_below}
                          : Bracket{x_below, at_below, x_above, at_above};
    return true;
  }
};

// The root near an estimate where the plain iteration stopped without converging, starting from
// the sign change it met when there was one; 0 when the price function has no sign change above -1.
// Any start and any slope will do: an estimate outside the domain (a step below -1, or one thrown
// far out by a flat slope) or without a value there is replaced by the start value, and when
// damped Newton steps find no sign change the domain is walked both ways from the start.
double safeguarded_root(const Evaluator& fn, double estimate, const SignsSeen& seen) {
  Bracket b{};
  if (seen.bracket(b)) {
    const double root = solve_in_bracket(fn, b);
    if (!std::isnan(root)) return root;
  }
  double x0 = in_domain(estimate) ? estimate : kSolverStart;
  PriceValue v0 = fn(x0);
  if (!std::isfinite(v0.f) && x0 != kSolverStart) {
    x0 = kSolverStart;
    v0 = fn(x0);
  }
  if (v0.converged) return x0;
  if (!std::isfinite(v0.f)) return 0;
  // Follow Newton with damping; failing that, widen the search either way, Newton's side first
  // (without a slope, the side of a price that falls as its yield rises).
  bool upward = v0.df != 0 && std::isfinite(v0.df) ? -v0.f / v0.df > 0 : v0.f > 0;
  if (damped_newton_bracket(fn, x0, v0, b) || find_bracket(fn, x0, v0, upward, b) ||
      find_bracket(fn, x0, v0, !upward, b)) {
    const double root = solve_in_bracket(fn, b);
    return std::isnan(root) ? 0 : root;
  }
  return 0;
}

// 100 / ((1 + y/2)^n (1 + y days / basis)) - P; terms n, days, basis, P.
PriceValue single_payment_price(double y, const double* t) {
  const double n = t[0], days = t[1], basis = t[2], P = t[3];
  const double half = 1 + y / 2;
  const double simple = 1 + y * safe_div(days, basis);
  const double compound = safe_pow(half, n);
  const double f = safe_div(100, compound * simple) - P;
  const double df = -100 * (safe_div(safe_div(days, basis), compound * simple * simple) +
                            safe_div((n / 2) * safe_pow(half, n - 1), safe_pow(half, 2 * n) * simple));
  return price_value(f, df);
}

// The price of the total return with taxes and no reinvestment, less P; terms TF, LF, N, tg, tc,
// RV, AI, c, P, FC, LC. Its divisor (1 + y)^(LF + N - 1 + TF) - tg is 0 at the yield
// tg^(1 / (LF + N - 1 + TF)) - 1 (about -3 % a period for a 30-year bond with its gain taxed at
// 15 %): the expression has a pole there and is negative below it, where it is no price. It is
// given no value at or below the pole, so that a search that steps there turns back to the
// yields above it, where the root lies, instead of following the expression down toward -1.
PriceValue total_return_price(double y, const double* t) {
  const double TF = t[0], LF = t[1], N = t[2], tg = t[3], tc = t[4], RV = t[5], AI = t[6], c = t[7],
               P = t[8], FC = t[9], LC = t[10];
  const Discounting d(y);
  const double g = 1 + y;
  const double end = LF + N - 1;  // periods from the first coupon's period to the end
  const double w_end = d.growth(end);
  const double w_lf = LF == 0 ? 1 : d.growth(LF);
  const double w_tf = d.growth(TF);
  // Derivatives of (1 + y)^x are x (1 + y)^(x - 1).
  auto slope = [g](double x, double w) { return safe_div(x * w, g); };
  // Coupons after the first, grown to the end: (1+y)^LF ((1+y)^(N-1) - 1) / y.
  const double grown = w_end - w_lf;
  const double later = safe_div(grown, y);
  const double later_d = safe_div((slope(end, w_end) - slope(LF, w_lf)) * y - grown, y * y);
  const double num = (1 - tc) * (100 * c * (later + FC * w_end) + LC) - (w_tf - tc) * AI * w_end +
                     (1 - tg) * RV;
  const double num_d = (1 - tc) * 100 * c * (later_d + FC * slope(end, w_end)) -
                       (slope(TF, w_tf) * AI * w_end + (w_tf - tc) * AI * slope(end, w_end));
  const double den = w_end * w_tf - tg;
  if (!(den > 0)) return price_value(NAN, NAN);
  const double den_d = slope(end + TF, w_end * w_tf);
  return price_value(safe_div(num, den) - P, safe_div(num_d * den - num * den_d, den * den));
}

// Notes in the trace, when one is kept, how the search ended: the root, the price function's
// value there (taken again, outside the evaluations), and how the plain iteration ended.
double noted_end(const Evaluator& eval, double root, SolverEnd how) {
  if (eval.trace != nullptr) {
    const PriceValue at_root = eval.fn(root, eval.terms);
    eval.trace->plain_end = how;
    eval.trace->root = root;
    eval.trace->residual = at_root.f;
    eval.trace->found = at_root.converged;
  }
  return root;
}

// The search after the plain iteration, with the reason it was needed.
double safeguarded_search(Evaluator& eval, double estimate, const SignsSeen& seen, SolverEnd why) {
  eval.safeguarded = true;
  return noted_end(eval, safeguarded_root(eval, estimate, seen), why);
}

}  // namespace

double solve_yield(PriceFunction fn, const double* terms, NeverConverges never_converges,
                   SolverTrace* trace) {
  return solve_yield_from(kSolverStart, fn, terms, never_converges, trace);
}

double solve_yield_from(double start, PriceFunction fn, const double* terms, NeverConverges never_converges,
                        SolverTrace* trace) {
  Evaluator eval{fn, terms, trace};
  double x = in_domain(start) ? start : kSolverStart;
  double next = x;
  SignsSeen seen;
  bool asked = never_converges == nullptr;
  SolverEnd why = SolverEnd::EVALUATION_CAP;
  for (int i = 0; i < kMaxNewtonEvaluations; ++i) {
    PriceValue v = eval(x);
    if (v.converged) return noted_end(eval, x, SolverEnd::CONVERGED);
    seen.note(x, v);
    if (!asked && v.f > 0) {
      asked = true;
      Evaluation nearest;
      if (never_converges(terms, x, v, kMaxNewtonEvaluations - (i + 1), nearest)) {
        seen.note(nearest.x, nearest.v);
        return safeguarded_search(eval, nearest.x, seen, SolverEnd::NEVER_CONVERGES);
      }
    }
    next = x - safe_div(v.f, v.df);
    // From a NaN estimate every later one is NaN too, and below -1 no yield has a price (where the
    // discount exponents are whole numbers the powers there have values, but they are no prices):
    // the iteration cannot converge to a yield.
    if (!(next > -1)) {
      why = SolverEnd::LEFT_DOMAIN;
      break;
    }
    if (std::fabs(next - x) <= kSmallStep) {
      why = SolverEnd::SMALL_STEP;
      break;
    }
    x = next;
  }
  // A small step or the evaluation cap is no proof of a root: a monthly-pay bond from 0.05 per
  // month overshoots far below its root, and a small step can stop short in the third decimal.
  return safeguarded_search(eval, next, seen, why);
}

double single_payment_yield(double n, double days, double basis, double P) {
  const double terms[] = {n, days, basis, P};
  return solve_yield(single_payment_price, terms);
}

double after_tax_simple_yield(double P, double AI, double RV, double CP, double tg, double tc,
                              double D, double B) {
  return safe_div(((1 - tc) * (CP - AI) + (1 - tg) * (RV - P)) * B * 100, (AI + P) * D);
}

double total_return_yield(const TotalReturnTerms& t) {
  const double P = t.P, AI = t.AI, RV = t.RV, c = t.c, r = t.r, tc = t.tc, tg = t.tg;
  const double N = t.N, TF = t.TF, FC = t.FC, LF = t.LF, LC = t.LC;
  if (N < 1 || (N == 1 && LC == 0)) {
    const double CP = LC != 0 ? LC : 100 * c * FC;
    return after_tax_simple_yield(P, AI, RV, CP, tg, tc, t.D, t.B);
  }
  if (r > 0) {
    // Future value at the end of everything received, coupons reinvested at r.
    const double R = 1 + r;
    const double fv = (1 - tc) * (100 * c * safe_pow(R, LF) * (safe_pow(R, N - 1) - 1) / r + LC) +
                      safe_pow(R, LF + N - 1) * ((1 - tc) * 100 * c * FC + tc * AI) -
                      tg * (RV - P) + RV;
    const double y = safe_pow(safe_div(fv, P + AI), safe_div(1, LF + TF + N - 1)) - 1;
    return y * t.f * 100;
  }
  const double terms[] = {TF, LF, N, tg, tc, RV, AI, c, P, FC, LC};
  return solve_yield_from(t.start, total_return_price, terms) * t.f * 100;
}

}  // namespace tarvelin
