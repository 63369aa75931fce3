// Powers of the discount factor v = 1 / (1 + y) at one yield per period, for the price formulas:
// v^x and (1 + y)^x, the annuity a(n) = (1 - v^n) / y and their derivatives with respect to y. Computed from
// log(1 + y) once, so that each power costs one exponential and yields near 0 keep their
// precision; a(n) at y = 0 is its limit n. At 1 + y <= 0 the guarded powers stand in.
#pragma once

#include <cmath>

#include "engine/guarded_math.h"

namespace tarvelin {

class Discounting {
 public:
  explicit Discounting(double y) : y_(y), positive_(1 + y > 0), log_growth_(positive_ ? std::log1p(y) : 0) {}

  double y() const { return y_; }
  // v^x.
  double v(double x) const {
    return positive_ ? std::exp(-x * log_growth_) : safe_pow(safe_div(1, 1 + y_), x);
  }
  // (1 + y)^x.
  double growth(double x) const {
    return positive_ ? std::exp(x * log_growth_) : safe_pow(1 + y_, x);
  }
  // a(n) = (1 - v^n) / y, the value of n coupons of 1.
  double annuity(double n) const {
    if (y_ == 0) return n;
    return positive_ ? -std::expm1(-n * log_growth_) / y_ : safe_div(1 - v(n), y_);
  }
  // d a(n) / d y.
  double annuity_d1(double n) const {
    if (y_ == 0) return -n * (n + 1) / 2;
    return (n * v(n + 1) - annuity(n)) / y_;
  }
  // a(n) with its first and second derivatives, each power computed once (value and d1 are those
  // of annuity and annuity_d1), and the powers v^(n + 1) and v^(n + 2) they were taken from.
  struct AnnuitySlopes {
    double value, d1, d2, v_next, v_after_next;
  };
  AnnuitySlopes annuity_slopes(double n) const {
    if (y_ == 0) return AnnuitySlopes{n, -n * (n + 1) / 2, n * (n + 1) * (n + 2) / 3, 1, 1};
    const double a = annuity(n);
    const double v_next = v(n + 1);
    const double d1 = (n * v_next - a) / y_;
    const double v_after_next = v(n + 2);
    return AnnuitySlopes{a, d1, (-n * (n + 1) * v_after_next - 2 * d1) / y_, v_next, v_after_next};
  }

 private:
  double y_;
  bool positive_;
  double log_growth_;
};

}  // namespace tarvelin
