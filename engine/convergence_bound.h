// A proof, for the several-period price, that Newton's plain iteration of the yield solver cannot
// converge in the evaluations it has left, so that the solver may hand over to its safeguarded
// search at once instead of creeping on. It fires where the iteration has overshot far below the
// root: a monthly-pay bond from 0.05 a month lands near -0.4, where the price is 1e50 times the
// target and each Newton step climbs about 1 / 360 of the way. Pure; it evaluates the price
// function at a few probe points and keeps nothing.
#pragma once

#include "engine/solver.h"

namespace tarvelin {

// For the block of price_function (PT_COUNT terms) at an estimate x left of the root (the price
// above its target, at.f > 0): true when no Newton step of the plain iteration from x, in the
// evaluations_left evaluations it may still make, can reach a yield where the price function
// reports convergence; nearest then holds the evaluated probe point closest to the root (left of
// it). False, with nearest unspecified, whenever the proof does not hold or does not apply (the
// Treasury form, a negative cash flow or time, or a price already near its target).
bool several_period_never_converges(const double* terms, double x, const PriceValue& at,
                                    int evaluations_left, Evaluation& nearest);

}  // namespace tarvelin
