/*
 * Pins what the guarded division, power and rounding helpers return for zero divisors, awkward
 * bases and ties.
 */
#include "engine/guarded_math.h"

#include <gtest/gtest.h>

namespace tarvelin {
namespace {

TEST(SafeDiv, ZeroDivisorGivesZero) {
  // Plain IEEE division gives infinity here and NaN for 0 / 0.
  EXPECT_EQ(safe_div(5, 0), 0.0);
  EXPECT_EQ(safe_div(0, 0), 0.0);
  EXPECT_EQ(safe_div(-7, 2), -3.5);
}

TEST(SafePow, GuardedBases) {
  struct Case { double a, b, expected; };
  const Case cases[] = {
      {0, 0, 0},          // 0^0 is 0 here, not 1
      {0, -1, 0},         // would be infinite
      {0, 2, 0},
      {-8, 1.0 / 3, 0},   // negative base, fractional exponent
      {-2, 3, -8},        // negative base, whole exponent
      {1.05, 2, 1.1025},
  };
  // 1.05 is inexact in binary, so results are compared within 4 ULPs.
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(safe_pow(c.a, c.b), c.expected) << "a=" << c.a << " b=" << c.b;
}

TEST(RoundHalfUp, HalvesGoTowardPlusInfinity) {
  EXPECT_EQ(round_half_up(2.5), 3.0);
  // std::round would give -3 here, as it takes ties away from zero.
  EXPECT_EQ(round_half_up(-2.5), -2.0);
  EXPECT_EQ(round_half_up(-2.6), -3.0);
  EXPECT_EQ(round_half_up(2.49), 2.0);
}

}  // namespace
}  // namespace tarvelin
