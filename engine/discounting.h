// Powers of the discount factor v = 1 / (1 + y) at one yield per period, for the price formulas:
// v^x and (1 + y)^x, the annuity a(n) = (1 - v^n) / y and their derivatives with respect to y. Computed from
// log(1 + y) once, so that each power costs one exponential and yields near 0 keep their
// precision; a(n) at y = 0 is its limit n. The closed forms of the annuity's derivatives divide
// by y once and twice and lose every digit as y nears 0 (at a price equal to the undiscounted
// cash flows the solved yield is a few 1e-15 off 0), so near 0 the annuity and its derivatives
// are summed from their power series in y instead. At 1 + y <= 0 the guarded powers stand in.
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
    if (near_zero(y_, n)) return annuity_series(n).d1;
    return (n * v(n + 1) - annuity(n)) / y_;
  }
  // a(n) with its first and second derivatives, each power computed once (value and d1 are those
  // of annuity and annuity_d1), and the powers v^(n + 1) and v^(n + 2) they were taken from.
  struct AnnuitySlopes {
    double value, d1, d2, v_next, v_after_next;
  };
  AnnuitySlopes annuity_slopes(double n) const {
    if (near_zero(y_, n)) {
      const Series s = annuity_series(n);
      return AnnuitySlopes{s.value, s.d1, s.d2, v(n + 1), v(n + 2)};
    }
    const double a = annuity(n);
    const double v_next = v(n + 1);
    const double d1 = (n * v_next - a) / y_;
    const double v_after_next = v(n + 2);
    return AnnuitySlopes{a, d1, (-n * (n + 1) * v_after_next - 2 * d1) / y_, v_next, v_after_next};
  }

  // Whether the yield per period y is near enough to 0, for n periods, that a(n) and its
  // derivatives are taken from the series: there |y| (n + 2) <= 1/100, so each term of the series
  // is at most a hundredth of the one before, and beyond it the closed forms, which divide by y
  // twice, keep at least ten digits.
  static bool near_zero(double y, double n) { return std::fabs(y) * (std::fabs(n) + 2) <= 0.01; }

 private:
  struct Series {
    double value, d1, d2;
  };
  // a(n) = sum over j >= 0 of c_j y^j with c_0 = n and c_j = -c_(j-1) (n + j) / (j + 1), and its
  // first two derivatives term by term, until the terms no longer change the sums.
  Series annuity_series(double n) const {
    Series s{0, 0, 0};
    double c = n;            // c_j
    double power = 1;        // y^j
    double power_d1 = 0;     // j y^(j-1)
    double power_d2 = 0;     // j (j - 1) y^(j-2)
    for (int j = 0; j < 64; ++j) {
      const double term = c * power, term_d1 = c * power_d1, term_d2 = c * power_d2;
      s.value += term;
      s.d1 += term_d1;
      s.d2 += term_d2;
      if (j >= 2 && std::fabs(term) <= 1e-17 * std::fabs(s.value) &&
          std::fabs(term_d1) <= 1e-17 * std::fabs(s.d1) && std::fabs(term_d2) <= 1e-17 * std::fabs(s.d2))
        break;
      c = -c * (n + j + 1) / (j + 2);
      power_d2 = (j + 1) * power_d1;
      power_d1 = (j + 1) * power;
      power *= y_;
    }
    return s;
  }

  double y_;
  bool positive_;
  double log_growth_;
};

}  // namespace tarvelin
