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
