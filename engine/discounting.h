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
  // d2 a(n) / d y2.
  double annuity_d2(double n) const {
    if (y_ == 0) return n * (n + 1) * (n + 2) / 3;
    return (-n * (n + 1) * v(n + 2) - 2 * annuity_d1(n)) / y_;
  }

 private:
  double y_;
  bool positive_;
  double log_growth_;
};

}  // namespace tarvelin
