#include "engine/convergence_bound.h"

#include <cmath>
#include <numbers>

#include "engine/pricing.h"
#include "engine/security_record.h"

namespace tarvelin {

// The several-period price plus the accrued coupon is a sum of cash flows discounted at y:
// S(y) = sum w_i (1 + y)^(-t_i), with the first coupon 100 c FC at TF, the later coupons 100 c at
// TF + 1 to TF + N - 1 and K = RV + 100 c LF at T = TF + N - 1 + LF, the latest of the times. The
// solver's function is f(y) = S(y) - Q with Q = P + 100 c AF. With every w_i >= 0 and every
// t_i >= 0:
//  1. f falls and is convex above -1, so from a point left of the root (f > 0) a Newton step
//     moves right and stays left of the root: the iterates climb and f stays positive.
//  2. (1 + y)^T S(y) does not fall as y rises (each term carries (1 + y)^(T - t_i)). So where
//     S(z) >= Q + tolerance, any y > z with S(y) < Q + tolerance, a point where the iteration
//     converges, has log(1 + y) > log(1 + z) + log(S(z) / (Q + tolerance)) / T.
//  3. The duration D(y) = (1 + y) |S'(y)| / S(y) does not rise with y (the weights move toward
//     the earlier flows), and a Newton step from x has length f / |f'| < S / |S'| = (1 + x) / D(x).
//     So every step that starts at or below z raises log(1 + y) by less than log(1 + 1 / D(z)).
// The highest probe is put by fact 2 (left of every converging point, so left of the root), the
// others between it and the estimate; fact 3 bounds the climb below each probe. When the fastest
// climb those bounds allow stays below the highest probe for every evaluation left, every iterate
// stays where f exceeds its value there, well above the tolerance: the iteration cannot converge.

namespace {

constexpr int kMaxProbes = 4;
// The bounds are taken with margins far above the rounding of the price function and of a Newton
// step (relative errors near 1e-15): each climb per step is widened, each probe's advance narrowed,
// and the price above its target must stay a hundred times the tolerance below the last probe.
constexpr double kClimbMargin = 1 + 1e-6;
constexpr double kAdvanceMargin = 1 - 1e-6;
constexpr double kLeftMargin = 100 * kPriceTolerance;

struct Probe {
  double log_growth;  // log(1 + y)
  double climb;       // the most a step starting at or below it raises log(1 + y)
};

// Whether the fastest climb from start, each step by the bound of the first probe at or above
// where it starts, stays at or below the last probe for all the steps.
bool climb_stays_below(double start, const Probe* probes, int count, int steps) {
  double u = start;
  int above = 0;
  for (int step = 0; step < steps; ++step) {
    while (above < count && u > probes[above].log_growth) ++above;
    if (above == count) return false;
    u += probes[above].climb;
  }
  return u <= probes[count - 1].log_growth;
}

// The middle of the widest stretch between start and the probes.
double widest_stretch_middle(double start, const Probe* probes, int count) {
  double low = start, best_low = start, best_high = probes[0].log_growth;
  for (int i = 0; i < count; ++i) {
    if (probes[i].log_growth - low > best_high - best_low) {
      best_low = low;
      best_high = probes[i].log_growth;
    }
    low = probes[i].log_growth;
  }
  return 0.5 * (best_low + best_high);
}

}  // namespace

bool several_period_never_converges(const double* t, double x, const PriceValue& at,
                                    int evaluations_left, Evaluation& nearest) {
  const double coupon = 100 * t[PT_C];
  const double Q = t[PT_P] + coupon * t[PT_AF];
  const double target = Q + kPriceTolerance;
  // Each Newton step far below the root closes about one unit of log(S / Q): with fewer units
  // than evaluations left the iteration may well converge, and no probe is spent. The binary
  // exponent of S / Q settles most cases without a logarithm. A price that overflowed (or has no
  // value) proves nothing.
  const double ratio = (at.f + Q) / target;
  if (!(ratio > 1) || !std::isfinite(ratio) ||
      (std::ilogb(ratio) + 1) * std::numbers::ln2 < evaluations_left ||
      std::log(ratio) < evaluations_left)
    return false;
  if (static_cast<int>(t[PT_METHOD]) == YLD_US_TREAS) return false;
  const double FC = t[PT_FC], TF = t[PT_TF], LF = t[PT_LF], N = t[PT_N];
  const double K = t[PT_RV] + coupon * LF;
  const double T = TF + N - 1 + LF;
  const bool sum_of_flows = coupon >= 0 && FC >= 0 && K > 0 && TF >= 0 && LF >= 0 && N >= 1 &&
                            N == std::floor(N) && Q > 0 && T > 0;
  if (!sum_of_flows || !(x > -1) || !(at.f > kLeftMargin) || !(at.df < 0) || !std::isfinite(at.f))
    return false;

  // The probes, in rising order: the first where fact 2 puts the nearest converging point, the
  // others halving the widest stretch below it, where the bound of fact 3 is loosest.
  const double start = std::log1p(x);
  Probe probes[kMaxProbes];
  int count = 0;
  const double top = start + kAdvanceMargin * std::log(ratio) / T;
  for (double u = top; count < kMaxProbes;) {
    const double z = std::expm1(u);
    const PriceValue v = price_function(z, t);
    if (!(v.f > kLeftMargin) || !(v.df < 0) || !std::isfinite(v.f) || !std::isfinite(v.df))
      return false;
    const double duration = (1 + z) * -v.df / (v.f + Q);
    int slot = count++;
    for (; slot > 0 && probes[slot - 1].log_growth > u; --slot) probes[slot] = probes[slot - 1];
    probes[slot] = Probe{u, kClimbMargin * std::log1p(1 / duration)};
    if (slot == count - 1) nearest = Evaluation{z, v};
    if (climb_stays_below(start, probes, count, evaluations_left)) return true;
    u = widest_stretch_middle(start, probes, count);
  }
  return false;
}

}  // namespace tarvelin
