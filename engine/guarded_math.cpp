/*
 * Unsuitable bases return early: std::pow is reached with -2 and 3, not with -2 and 0.5.
 */
#include "engine/guarded_math.h"

#include <cmath>

namespace tarvelin {

double safe_pow(double a, double b) {
  if (a == 0.0 && b <= 0.0) return 0.0;
  if (a < 0.0 && b != std::floor(b)) return 0.0;
  return std::pow(a, b);
}

double round_half_up(double x) { return std::floor(x + 0.5); }

}  // namespace tarvelin
