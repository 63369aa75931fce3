#include "engine/sensitivity.h"

#include <gtest/gtest.h>

#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::Security;

TEST(RateSensitivity, SeveralPeriods) {
  // Act/Act, coupon 8, settled on the coupon date 1 January 2008, maturity 1 January 2016, yield 9.
  for (int method : {YLD_SIA, YLD_US_TREAS}) {  // the Treasury form shares the derivatives
    Security s = Security::periodic(BASIS_ACT_ACT, method, 2, 8).settle("080101").maturity("160101").yield(9);
    ResultItems it = s.run();
    EXPECT_NEAR(it[ITEM_DOLLAR_PRICE], 94.3829925, 5e-8);
    EXPECT_NEAR(rate_sensitivity(s.r, it, 1), -541.349681, 5e-7) << method;
    EXPECT_NEAR(rate_sensitivity(s.r, it, 2), 3960.08411, 5e-6) << method;
  }
}

TEST(RateSensitivity, LastRegularPeriod) {
  Security s = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 6).settle("080301").maturity("080615").yield(5.3);
  ResultItems it = s.run();
  // One cash flow of 103 after t = DSN / E + PSF periods, simple interest.
  const double t = it[ITEM_DSN] / it[ITEM_E] + it[ITEM_PDS_SETTLE_TO_FIRST];
  const double y = 5.3 / 200;
  EXPECT_NEAR(rate_sensitivity(s.r, it, 1), -t * 103 / ((1 + y * t) * (1 + y * t)) / 2, 1e-10);
  EXPECT_NEAR(rate_sensitivity(s.r, it, 2), 2 * t * t * 103 / ((1 + y * t) * (1 + y * t) * (1 + y * t)) / 4, 1e-10);
}

TEST(RateSensitivity, MatchesDifferencesOfThePrice) {
  // An odd first coupon on 30/360: the derivative agrees with central differences of the price.
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 7.85)
                   .issue("081015").first_coupon("090301").settle("081111").maturity("210301");
  auto price_at = [&](double y) {
    Security at = s;
    at.yield(y);
    ResultItems it = at.run();
    return it[ITEM_PRICE_TO_MATURITY];
  };
  Security at = s;
  at.yield(6.25);
  at.rounding(ROUND_HALF_UP, 14);
  ResultItems it = at.run();
  s.rounding(ROUND_HALF_UP, 14);
  const double h = 1e-3;  // percent
  const double first = (price_at(6.25 + h) - price_at(6.25 - h)) / (2 * h / 100);
  const double second = (price_at(6.25 + h) - 2 * price_at(6.25) + price_at(6.25 - h)) / ((h / 100) * (h / 100));
  EXPECT_NEAR(rate_sensitivity(at.r, it, 1), first, 1e-4);
  EXPECT_NEAR(rate_sensitivity(at.r, it, 2), second, 0.5);
}

TEST(RateSensitivity, YieldsAtAndNearZeroKeepTheirDigits) {
  // The 8 % bond of 1 January 2008 to 1 January 2016 at a yield of 0: sixteen coupons of 4 and
  // the redemption, k periods away. Then dP/dY = -(sum of k CF_k) / 2 = -(4 x 136 + 100 x 16) / 2
  // = -1072 and d2P/dY2 = (sum of k (k + 1) CF_k) / 4 = (4 x 1632 + 100 x 272) / 4 = 8432. Near 0
  // the derivatives move by at most their slope times the yield, far below the bounds below;
  // a price of 164 solves to a yield a few 1e-15 off 0, where the closed forms lose every digit.
  for (double yield : {0.0, 1e-13, -1e-13, 1e-9, -1e-9, 1e-6, -1e-6}) {
    Security s = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("160101").yield(yield);
    ResultItems it = s.run();
    EXPECT_NEAR(rate_sensitivity(s.r, it, 1), -1072, 1e-3) << "yield " << yield;
    EXPECT_NEAR(rate_sensitivity(s.r, it, 2), 8432, 1e-2) << "yield " << yield;
  }
  Security at_price = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("160101").price(164);
  ResultItems it = at_price.run();
  EXPECT_NEAR(it[ITEM_CONVEXITY], 8432.0 / 164, 1e-4) << "convexity at the price of the undiscounted flows";
  // On either side of where the series takes over (|y| (n + 2) = 1/100 with n = 15 periods after
  // the first: an annual yield of 2 / 17 %), both forms agree with differences of the price.
  for (double yield : {2.0 / 17 * 0.99, 2.0 / 17 * 1.01, -2.0 / 17 * 1.01}) {
    auto price_at = [](double y) {
      Security at = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("160101").yield(y);
      at.rounding(ROUND_HALF_UP, 14);
      return at.run()[ITEM_PRICE_TO_MATURITY];
    };
    Security s = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("160101").yield(yield);
    s.rounding(ROUND_HALF_UP, 14);
    ResultItems near = s.run();
    const double h = 1e-2;  // percent
    const double second = (price_at(yield + h) - 2 * price_at(yield) + price_at(yield - h)) / ((h / 100) * (h / 100));
    EXPECT_NEAR(rate_sensitivity(s.r, near, 2), second, 1e-2) << "yield " << yield;
  }
}

TEST(RateSensitivity, OtherOrdersAndCasesGiveZero) {
  Security s = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("160101").yield(9);
  ResultItems it = s.run();
  EXPECT_EQ(rate_sensitivity(s.r, it, 3), 0);
  it[ITEM_REDEMPTION_CASE] = 0;
  EXPECT_EQ(rate_sensitivity(s.r, it, 1), 0);
  EXPECT_EQ(rate_sensitivity(s.r, it, 2), 0);
}

}  // namespace
}  // namespace tarvelin
