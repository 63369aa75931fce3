// The yield solver and the yields built on it: Newton's iteration on a price function from 0.05
// per period, continued by a safeguarded Newton search wherever the plain iteration stops without
// converging, so that a yield is found whenever one exists (negative yields included). Also the
// bond-equivalent yield of a single payment, the total-return yield with taxes and reinvestment,
// and the after-tax simple yield. Pure functions: no state, no messages, no exceptions.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvelin {

// A price function's value at a trial yield: f = price(y) - target price, df = d f / d y, and
// converged when |f| < kPriceTolerance.
struct PriceValue {
  double f = 0;
  double df = 0;
  bool converged = false;
};
using PriceFunction = PriceValue (*)(double y, const double* terms);

inline constexpr double kPriceTolerance = 1e-8;
// The first estimate of every yield solved from nothing known: 5 % a period.
inline constexpr double kSolverStart = 0.05;
inline PriceValue price_value(double f, double df) { return PriceValue{f, df, f < kPriceTolerance && f > -kPriceTolerance}; }

// A point where a price function was evaluated, and its value there.
struct Evaluation {
  double x = 0;
  PriceValue v;
};

// A proof for one kind of price function that the plain iteration cannot converge: given the
// terms, an estimate x left of the root with its value (at.f > 0) and the evaluations the
// iteration has left, true only when none of them can report convergence, with nearest set to an
// evaluated point left of the root and nearer to it than x.
using NeverConverges = bool (*)(const double* terms, double x, const PriceValue& at,
                                int evaluations_left, Evaluation& nearest);

// How the plain iteration ended: converged, or stopped by a small step, the evaluation cap, a
// step out of the domain (to -1 or below, or NaN), or the proof that it cannot converge; every
// end but CONVERGED goes on to the safeguarded search.
enum class SolverEnd : uint8_t { CONVERGED, SMALL_STEP, EVALUATION_CAP, LEFT_DOMAIN, NEVER_CONVERGES };

// One evaluation of the price function: the trial yield per period, the price error f there, and
// whether the safeguarded search made it.
struct SolverEvaluation {
  double x = 0;
  double f = 0;
  bool safeguarded = false;
};

// What one solve did: each evaluation in order, how the plain iteration ended, whether a root
// was found (the price function reports convergence at it), the root and f at the root.
struct SolverTrace {
  std::vector<SolverEvaluation> evaluations;
  SolverEnd plain_end = SolverEnd::CONVERGED;
  bool found = false;
  double root = 0;
  double residual = 0;
};

// The yield per period at which fn reports convergence. Newton from 0.05, at most 31 evaluations,
// stopping early on a step of at most 5e-6 or on a step to -1 or below, where no yield has a
// price; when that iteration ends without convergence the root is searched inside a bracket of
// per-period yields above -1 (Newton kept inside the bracket, bisection when a step would leave
// it). The bracket is the sign change the iteration met, else one found from its last estimate
// (or from 0.05 when that estimate lies outside the domain or has no value) by damped Newton
// steps, else by walking the domain both ways in bounded steps (doubling toward 1e7 a period,
// halving the distance to -1), so whatever the start and the slope the search ends with a root
// whenever the price function changes sign across the domain. Returns 0 only when no root is found.
// terms is passed to fn untouched. With never_converges given, it is asked once, at the first
// estimate left of the root, and when it proves that the iteration cannot converge the search
// starts at once from the points seen and its nearest point: wherever the iteration would have
// converged, the result is the same as without it.
// With trace given, every evaluation and the way the search ended are noted in it (it should
// start empty); without one nothing is noted and nothing is allocated.
double solve_yield(PriceFunction fn, const double* terms, NeverConverges never_converges = nullptr,
                   SolverTrace* trace = nullptr);

// solve_yield from another first estimate (the standard one where start is not a yield per period
// above -1): for a yield near one already known, such as an after-tax yield near the yield before
// tax, where the iteration then takes a step or two instead of the five or six from 0.05. Where
// the price function has one root, as a price does, the result is the root solve_yield finds, to
// the price function's tolerance.
double solve_yield_from(double start, PriceFunction fn, const double* terms,
                        NeverConverges never_converges = nullptr, SolverTrace* trace = nullptr);

// The annual bond-equivalent yield, as a fraction, of 100 paid after n whole half-years and then
// days more, bought at P, the year counting basis days: compounded half-yearly over the whole
// half-years and simple for the rest. 0 when no yield prices the payment at P.
double single_payment_yield(double n, double days, double basis, double P);

// The terms of a total return: bought at P plus accrued interest AI, RV received at the end, with
// coupons of c per period (a fraction of par) reinvested at r per period, coupon income taxed at
// tc and the gain at tg (fractions). N the coupons still to come, TF the periods to the first, FC
// the part of a full coupon the first pays, LF the fraction of a period after the last, LC an
// amount taxed like a coupon but not reinvested (an odd last coupon, or accrued interest received
// at a horizon); D the days over which a simple yield is taken, B the days of the year, f the
// coupons a year; start the yield per period a solve begins from (a yield known to be near, or
// the standard first estimate). Built with designated initialisers, in this order.
struct TotalReturnTerms {
  double P, AI, RV;
  double c, r;
  double tc, tg;
  double N, TF, FC, LF, LC;
  double D, B, f;
  double start = kSolverStart;
};

// The annual total-return yield in percent of the terms. At most one coupon and no LC gives the
// simple after-tax yield; a positive r has a closed form; otherwise the yield is solved.
double total_return_yield(const TotalReturnTerms& terms);

// ((1 - tc)(CP - AI) + (1 - tg)(RV - P)) * B * 100 / ((AI + P) * D): an annual percent, 0 when the
// divisor is 0.
double after_tax_simple_yield(double P, double AI, double RV, double CP, double tg, double tc,
                              double D, double B);

}  // namespace tarvelin
