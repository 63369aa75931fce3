#include "engine/measure_items.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/pricing.h"
#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::Security;

// Coupon 8, Act/Act, settled on the coupon date 1 January 2008, maturing 1 January 2016, yield 9.
Security coupon_date_bond() {
  return Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("160101").yield(9);
}

TEST(RiskMeasures, DurationsAndConvexity) {
  ResultItems it = coupon_date_bond().run();
  EXPECT_EQ(it[ITEM_ACCRUED_INTEREST], 0);
  EXPECT_NEAR(it[ITEM_MOD_DUR], 5.7356698, 5e-8);
  EXPECT_NEAR(it[ITEM_ADJ_MOD], 5.7356698, 5e-8);  // no accrued interest
  EXPECT_NEAR(it[ITEM_CONVEXITY], 41.9576028, 5e-7);
  EXPECT_NEAR(it[ITEM_DURATION], 5.7356698 * 1.045, 5e-7);  // (1 + 9 / 200) Mod Dur
}

TEST(RiskMeasures, TickValuesAgreeWithYieldsAtTheMovedPrice) {
  // Val 1/32 is the change of yield when the price rises by 1/32: the yield of the same bond
  // quoted 1/32 higher.
  Security s = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 7.85)
                   .issue("081015").first_coupon("090301").settle("081111").maturity("210301").price(101);
  ResultItems it = s.run();
  Security moved = s;
  moved.price(101 + 0.03125);
  EXPECT_NEAR(it[ITEM_VAL_32ND], it[ITEM_YIELD] - moved.run()[ITEM_YIELD], 1e-9);
  // On 30/360 under G33 the value of 1/4 applies instead.
  Security g33 = Security::periodic(BASIS_30_360, YLD_G33, 2, 5).settle("080215").maturity("171115").price(98);
  ResultItems g = g33.run();
  Security g33_moved = g33;
  g33_moved.price(98.25);
  EXPECT_NEAR(g[ITEM_VAL_QUARTER], g[ITEM_YIELD] - g33_moved.run()[ITEM_YIELD], 1e-9);
}

TEST(RiskMeasures, TickValueOnARoundingBoundaryKeepsItsLastDigit) {
  // 4.25 % 30/360 bond settled 17 March 2008, maturing 15 February 2011, at 111.9557: by a
  // 50-digit root of the same price the value of 1/32 is 0.0100500000137, 1.4e-11 above the
  // boundary where the field's four decimals turn from 0.0100 to 0.0101. Both yields carry an
  // error within the solver's tolerance; solved along the same path from 0.05 the errors cancel
  // in the difference (solving the moved price from the first yield instead showed 0.0100).
  const Security s =
      Security::periodic(BASIS_30_360, YLD_SIA, 2, 4.25).settle("080317").maturity("110215").price(111.9557);
  const ResultItems it = s.run();
  EXPECT_GT(it[ITEM_VAL_32ND], 0.01005);
  EXPECT_NEAR(it[ITEM_VAL_32ND], 0.0100500000137, 1e-10);
}

TEST(EquivalentYields, SemiAnnualAndDiscountBasis) {
  ResultItems annual = Security::periodic(BASIS_30_360, YLD_SIA, 1, 8).settle("080215").maturity("171115").yield(8).run();
  EXPECT_NEAR(annual[ITEM_SEMIANNUAL_EQUIV], 200 * (std::sqrt(1 + annual[ITEM_YIELD] / 100) - 1), 1e-12);
  EXPECT_NEAR(annual[ITEM_SEMIANNUAL_EQUIV], 7.846, 5e-4);
  // A CD equivalent of 5 over 90 days: 360 * 5 / (90 * 0.05 + 360).
  Security cd = Security::money_market(CPN_AT_MATURITY, BASIS_ACT_360, 5)
                    .issue("080101").settle("080101").maturity("080331").yield(5);
  ResultItems it = cd.run();
  it[ITEM_CDE_YIELD] = 5;
  EXPECT_NEAR(item_discount_basis_equiv(cd.r, it), 4.938, 5e-4);
}

TEST(EquivalentYields, DiscountRateByTradeBasis) {
  Security bill = Security::money_market(CPN_DISCOUNT, BASIS_ACT_360, 0)
                      .settle("920102").maturity("920402").rounding(ROUND_HALF_UP, 7);
  bill.trade(BASIS_DISCOUNT, 4.25);
  EXPECT_EQ(bill.run()[ITEM_DISCOUNT_RATE], 4.25);
  bill.price(98.9888889);
  EXPECT_NEAR(bill.run()[ITEM_DISCOUNT_RATE], 4, 5e-7);
  bill.yield(4);
  EXPECT_EQ(bill.run()[ITEM_DISCOUNT_RATE], -9999.999);
}

TEST(EquivalentYields, LongBillCompoundsOverTheWholeHalfYear) {
  // Settled 2 January 1992, maturing 31 December 1992: the half-year before maturity (183 days)
  // is shorter than the 364 days to run. One half-year from 2 January to 2 July, then 182 days,
  // on the 366 days from 31 December 1991.
  ResultItems it = Security::money_market(CPN_DISCOUNT, BASIS_ACT_360, 0)
                       .settle("920102").maturity("921231").trade(BASIS_DISCOUNT, 4).rounding(ROUND_HALF_UP, 7).run();
  const double y = it[ITEM_BE_YIELD] / 100;
  EXPECT_NEAR(100 / ((1 + y / 2) * (1 + y * 182 / 366)), it[ITEM_DOLLAR_PRICE], 1e-7);
}

TEST(TaxMeasures, AfterTaxYieldAndTaxableEquivalent) {
  // At par on a coupon date with coupons taxed at 30 %: the after-tax yield is 70 % of the coupon.
  Security par = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("160101").price(100);
  par.r.cpntaxrate = 30;
  EXPECT_NEAR(par.run()[ITEM_AFTER_TAX_YIELD], 5.6, 1e-6);
  // A tax-exempt 5 % bond below par with years to run: only the yield above the coupon is grossed up.
  Security exempt = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 5).settle("080101").maturity("160101").price(95);
  exempt.r.cpntaxrate = 35;
  exempt.r.gaintaxrat = 20;
  ResultItems it = exempt.run();
  EXPECT_NEAR(it[ITEM_TAXABLE_EQUIV], 5 + (0.8 / 0.65) * (it[ITEM_YIELD] - 5), 1e-12);
  exempt.price(101);
  ResultItems above = exempt.run();
  EXPECT_EQ(above[ITEM_TAXABLE_EQUIV], above[ITEM_YIELD]);
  // An interest-at-maturity security: the simple after-tax yield.
  Security cd = Security::money_market(CPN_AT_MATURITY, BASIS_30_360, 6)
                    .issue("080101").settle("080101").maturity("080701").price(100);
  cd.r.cpntaxrate = 25;
  EXPECT_NEAR(cd.run()[ITEM_AFTER_TAX_YIELD], 4.5, 1e-9);  // 3 of interest less 25 % over half a year
}

TEST(ReinvestmentMeasures, ReinvestedAtTheCoupon) {
  // At par on a coupon date, reinvested at the coupon: the yield is the coupon and the future
  // value 100 (1.04)^16 per 100 face.
  Security s = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("160101").price(100);
  s.r.revestment = 8;
  ResultItems it = s.run();
  EXPECT_NEAR(it[ITEM_REINVESTMENT_YIELD], 8, 1e-9);
  EXPECT_NEAR(it[ITEM_FV_PER_MM], 1e6 * std::pow(1.04, 16), 1e-4);
  EXPECT_STREQ(it.reinvestment_text, "8.000");
}

TEST(BreakevenFinancing, NightsOfAccrual) {
  // 30/360, coupon 8, two coupons: one night on the 15th, none from the 30th of a 31-day month,
  // the rest of February's 30 days from its last day.
  struct Case { const char* settle; double nights; };
  const Case cases[] = {
      {"080515", 1}, {"080530", 0}, {"080430", 1}, {"080531", 1}, {"070228", 3}, {"080229", 2},
  };
  for (const Case& c : cases) {
    ResultItems it = Security::periodic(BASIS_30_360, YLD_SIA, 2, 8).settle(c.settle).maturity("171115").yield(8).run();
    const double full = it[ITEM_DOLLAR_PRICE] + it[ITEM_ACCRUED_INTEREST];
    EXPECT_NEAR(it[ITEM_BREAKEVEN_RATE], 36000 * (4 * c.nights / 180) / full, 1e-9) << c.settle;
  }
  // Act/Act, 182 days in the settlement period: 36000 (100 * 0.04 / 182) / 94.3829925.
  EXPECT_NEAR(coupon_date_bond().run()[ITEM_BREAKEVEN_RATE], 8.383, 5e-4);
}

}  // namespace
}  // namespace tarvelin
