#include "engine/pricing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/measure_items.h"
#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::calendar_date;
using testing::Security;
using testing::shown;

// Prices before concession and rounding (price_to_maturity from the trade yield), and yields from
// a given price; each expected value is a worked example at the digits it was given to.
struct PriceCase {
  std::string scenario;
  Security security;
  double expected;
  double tolerance;
};

TEST(PriceFromYield, WorkedExamples) {
  const PriceCase cases[] = {
      {"30/360 bond, regular periods",
       Security::periodic(BASIS_30_360, YLD_SIA, 2, 5.75).settle("080215").maturity("171115").yield(6.5),
       94.6343616, 5e-8},
      {"same bond on Act/Act",
       Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 5.75).settle("080215").maturity("171115").yield(6.5),
       94.6354492, 5e-8},
      {"odd short first coupon",
       Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 7.85)
           .issue("081015").first_coupon("090301").settle("081111").maturity("210301").yield(6.25),
       113.597717, 5e-7},
      {"settlement in an odd last period",
       Security::periodic(BASIS_30_360, YLD_SIA, 2, 3.75).last_full("071015").settle("080207").maturity("080615").yield(4.05),
       99.878286, 5e-7},
      {"interest at maturity",
       Security::money_market(CPN_AT_MATURITY, BASIS_30_360, 6.1).issue("071111").settle("080215").maturity("080413").yield(6.1),
       99.9844989, 5e-8},
      {"coupon-date settlement at the coupon rate prices at par (SIA)",
       Security::periodic(BASIS_30_360, YLD_SIA, 2, 8).settle("080101").maturity("160101").yield(8), 100, 1e-9},
      {"coupon-date settlement at the coupon rate prices at par (US Treas)",
       Security::periodic(BASIS_30_360, YLD_US_TREAS, 2, 8).settle("080101").maturity("160101").yield(8), 100, 1e-9},
  };
  for (const PriceCase& c : cases) {
    ResultItems it = c.security.run();
    EXPECT_NEAR(price_to_maturity(c.security.r, it), c.expected, c.tolerance) << c.scenario;
  }
}

TEST(YieldFromPrice, WorkedExamples) {
  const PriceCase cases[] = {
      {"30/360 bond back from its price",
       Security::periodic(BASIS_30_360, YLD_SIA, 2, 5.75).settle("080215").maturity("171115").price(94.6343616),
       6.5, 5e-7},
      {"odd short first coupon, solved",
       Security::periodic(BASIS_30_360, YLD_SIA, 2, 5.75)
           .issue("081015").first_coupon("090301").settle("081111").maturity("210301").price(84.5),
       7.72455, 5e-6},
      {"odd last period, first coupon date is maturity",
       Security::periodic(BASIS_30_360, YLD_SIA, 2, 3.75).last_full("071224").settle("080420").maturity("080615").price(99.875),
       4.51922, 5e-6},
      {"monthly-pay bond, 3 years",
       Security::periodic(BASIS_30_360, YLD_SIA, 12, 6.5).settle("000513").maturity("030815").price(97),
       7.54210, 5e-6},
  };
  for (const PriceCase& c : cases)
    EXPECT_NEAR(c.security.run()[ITEM_YIELD_TO_MATURITY], c.expected, c.tolerance) << c.scenario;
}

TEST(YieldFromPrice, ExactInverseInTheLastPeriods) {
  // A bond in its last regular period and one in an odd last period take the one-period form:
  // price and yield invert exactly, without the solver.
  const Security bonds[] = {
      Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 6).settle("080301").maturity("080615").yield(5.3),
      Security::periodic(BASIS_30_360, YLD_SIA, 2, 3.75).last_full("071015").settle("080207").maturity("080615").yield(4.05),
  };
  for (const Security& b : bonds) {
    ResultItems it = b.run();
    PeriodicForm form = periodic_form(b.r, it, Redemption::MATURITY);
    EXPECT_FALSE(form.several);
    Security back = b;
    back.price(it[ITEM_PRICE_TO_MATURITY]);
    EXPECT_NEAR(back.run()[ITEM_YIELD], 5.3 * (b.r.coupon == 6) + 4.05 * (b.r.coupon != 6), 1e-9);
  }
}

// Sweeps of price -> yield -> price over grids of securities, yields from -2 % to 40 %.

// The price of a periodic security at an annual yield in percent, to maturity, by the form the
// calculation chose.
double price_at(const PeriodicForm& form, int freq, double annual_percent) {
  return periodic_price(form, annual_percent / (100.0 * freq));
}

// Price -> yield -> price by the security's own form, for every yield of the grid.
void expect_round_trips(const Security& s, const std::vector<double>& yields,
                        const std::string& what) {
  const ResultItems it = s.run();
  const PeriodicForm form = periodic_form(s.r, it, Redemption::MATURITY);
  const int f = s.r.cuponperyr;
  for (double y : yields) {
    const double P = price_at(form, f, y);
    const double solved = periodic_yield(form, P) * f * 100;
    ASSERT_NEAR(price_at(form, f, solved), P, 1.5e-8)
        << what << " yield " << y << " price " << P << " solved " << solved;
  }
}

TEST(YieldFromPrice, RoundTripSweep) {
  const std::vector<double> yields = {-2, -0.5, 0.5, 4, 9, 15, 25, 40};
  const char* settles[] = {"080215", "080229", "080331"};  // between coupons and at month ends
  const char* maturities[] = {"090315", "110331", "180930", "300228", "480815"};
  for (double coupon : {0.0, 5.75, 15.0})
    for (int f : {1, 2, 4, 12})
      for (int basis : {BASIS_ACT_ACT, BASIS_30_360})
        for (const char* settle : settles)
          for (const char* maturity : maturities) {
            Security s = Security::periodic(basis, YLD_SIA, f, coupon).settle(settle).maturity(maturity);
            expect_round_trips(s.yield(5), yields,
                               "coupon " + std::to_string(coupon) + " freq " + std::to_string(f) +
                                   " basis " + std::to_string(basis) + " " + settle + " to " + maturity);
          }
}

TEST(YieldFromPrice, ZeroCouponsAtEveryFrequency) {
  for (int f : {1, 2, 3, 4, 6, 12})
    for (int basis : {BASIS_ACT_ACT, BASIS_30_360})
      for (const char* maturity : {"150515", "500515"})
        for (double price : {20.0, 64.25, 99.0, 103.0}) {
          const int years = maturity[0] == '1' ? 5 : 40;
          const std::string what = "freq " + std::to_string(f) + " basis " + std::to_string(basis) +
                                   " maturity " + maturity + " price " + std::to_string(price);
          // On a coupon date the discount exponents are whole: the yield has a closed form.
          Security on = Security::periodic(basis, YLD_SIA, f, 0).settle("100515").maturity(maturity);
          const double N = years * f;
          EXPECT_NEAR(on.price(price).run()[ITEM_YIELD], 100 * f * (std::pow(100 / price, 1 / N) - 1), 1e-7)
              << what;
          // Between coupon dates: the yield prices back to the price.
          Security off = Security::periodic(basis, YLD_SIA, f, 0).settle("100601").maturity(maturity);
          off.price(price);
          const ResultItems it = off.run();
          const PeriodicForm form = periodic_form(off.r, it, Redemption::MATURITY);
          EXPECT_NEAR(price_at(form, f, it[ITEM_YIELD]), price, 1e-8) << what;
          EXPECT_NE(it[ITEM_YIELD], 0) << what;
        }
}

TEST(YieldFromPrice, TreasuryLongFirstCouponAroundTheEndOfItsFraction) {
  // A note issued 3 December 1990 with its first coupon on 15 August 1991: the long first period's
  // fraction ends on 15 February 1991. The day before, the day and the day after: the yield from
  // the price of a yield of 8 % is 8 % again.
  for (const char* settle : {"910214", "910215", "910216"}) {
    Security s = Security::periodic(BASIS_ACT_ACT, YLD_US_TREAS, 2, 7.875)
                     .issue("901203").first_coupon("910815").settle(settle).maturity("960215").yield(8);
    Security at_price = s;
    at_price.price(s.run()[ITEM_PRICE_TO_MATURITY]);
    EXPECT_NEAR(at_price.run()[ITEM_YIELD], 8, 1e-8) << settle;
  }
  // Long first coupons from several issue dates, settled through the first period (a settlement
  // before issue is a when-issued trade).
  const std::vector<double> yields = {-1, 2, 8, 15, 30};
  std::vector<CalDate> settles = {calendar_date(1991, 2, 14), calendar_date(1991, 2, 15)};
  for (int day = 0; day < 240; day += 7) {
    CalDate settle = add_months(calendar_date(1990, 9, 16), day / 30);
    settle.day = static_cast<int16_t>(1 + day % 28);
    settles.push_back(settle);
  }
  for (const char* issue : {"900916", "901001", "901115", "901203", "910110"})
    for (const CalDate& S : settles) {
      Security s = Security::periodic(BASIS_ACT_ACT, YLD_US_TREAS, 2, 7.875)
                       .issue(issue).first_coupon("910815").settle(S).maturity("960215").yield(8);
      expect_round_trips(s, yields, std::string("issue ") + issue + " settle " + shown(S));
    }
}

TEST(RoundPrice, RoundAndTruncate) {
  struct Case { double x; int method; int digits; double expected; };
  const Case cases[] = {
      {99.87654, ROUND_TRUNCATE, 3, 99.876},
      {99.87654, ROUND_HALF_UP, 3, 99.877},
      {-1.2345, ROUND_TRUNCATE, 2, -1.24},  // toward minus infinity
      {-1.2349, ROUND_HALF_UP, 2, -1.23},
      {-1.2351, ROUND_HALF_UP, 2, -1.24},
      {99.5, ROUND_HALF_UP, 0, 100},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(round_price(c.x, c.method, c.digits), c.expected)
        << c.x << " method " << c.method << " digits " << c.digits;
}

TEST(ThirtySeconds, QuotedPriceJustBelowItsValue) {
  // 99.16 in 32nds is 99 16/32, but the double arithmetic lands just below 99.5.
  struct Case { int method; int digits; double expected; };
  const Case cases[] = {
      {ROUND_HALF_UP, 7, 99.5},
      {ROUND_TRUNCATE, 3, 99.499},
      {ROUND_TRUNCATE, 7, 99.4999999},
  };
  for (const Case& c : cases) {
    ResultItems it = Security::periodic(BASIS_30_360, YLD_SIA, 2, 6)
                         .settle("080215").maturity("171115").trade(BASIS_PRICE_32NDS, 99.16)
                         .rounding(c.method, c.digits).run();
    EXPECT_DOUBLE_EQ(it[ITEM_DOLLAR_PRICE], c.expected) << c.method << "/" << c.digits;
  }
  EXPECT_DOUBLE_EQ(points_from_32nds(16), 0.5);
  EXPECT_DOUBLE_EQ(in_32nds(0.5), 16);
}

TEST(ThirtySeconds, TextsCarryIntoTheNextPoint) {
  // 32nds shown to two decimals never read 32.00: a fraction that rounds to a whole point carries,
  // and the text shows the 32nds of the carried price.
  struct Case { double price; const char* text; };
  const Case cases[] = {
      {99.5, "(16.00 32nds)"},
      {99.999893, "(0.00 32nds)"},   // 31.99658 32nds round to 32.00: 100 and 0.00
      {99.99985, "(0.00 32nds)"},    // 31.9952
      {99.99984, "(31.99 32nds)"},   // 31.99488 stays below
      {100, "(0.00 32nds)"},
      {99.0, "(0.00 32nds)"},
      {-0.9999999, "(0.00 32nds)"},  // -31.9999968 rounds to -32.00: the carried price is -1
  };
  for (const Case& c : cases) {
    char text[24];
    format_32nds(c.price, text);
    EXPECT_STREQ(text, c.text) << c.price;
  }
  // The dollar price's text in a calculation.
  ResultItems it = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 6).settle("080610").maturity("171115")
                       .price(99.999893).rounding(ROUND_HALF_UP, 7).run();
  EXPECT_STREQ(it.price_32nds, "(0.00 32nds)");
}

TEST(ForcedPar, TradeAtTheCoupon) {
  // A yield equal to the coupon prices at 100 less the concession, whatever the dates.
  Security s = Security::periodic(BASIS_30_360, YLD_FORCED_PAR, 2, 7)
                   .issue("081015").first_coupon("090301").settle("081111").maturity("210301").yield(7);
  s.r.concession = 0.125;
  ResultItems it = s.run();
  EXPECT_DOUBLE_EQ(it[ITEM_DOLLAR_PRICE], 99.875);
  // With a concession the par rule for the yield does not hold: the yield comes from 99.875.
  EXPECT_GT(it[ITEM_YIELD], 7);
  s.r.concession = 0;
  EXPECT_DOUBLE_EQ(s.run()[ITEM_YIELD], 7);
  // At a price of exactly 100 the yield is the coupon.
  s.price(100);
  EXPECT_DOUBLE_EQ(s.run()[ITEM_YIELD], 7);
  // SIA prices the same trade off par: the odd first coupon matters.
  s.r.yldmethod = YLD_SIA;
  EXPECT_NE(s.run()[ITEM_YIELD], 7);
}

// Coupon 8, Act/Act, settled on the coupon date 1 January 2008, maturing 1 January 2016.
Security coupon_date_bond_at_price(double price) {
  return Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("160101").price(price);
}

TEST(BasisPointValue, WorkedExamples) {
  // 30/360 bond at 6.5, rounding to 10 digits.
  ResultItems bond = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5.75)
                         .settle("080215").maturity("171115").yield(6.5).run();
  EXPECT_NEAR(bond[ITEM_BP_VALUE], 689.776004, 5e-7);
  // Discount security: DSR / B * 100.
  ResultItems bill = Security::money_market(CPN_DISCOUNT, BASIS_ACT_360, 0)
                         .settle("080216").maturity("080301").trade(BASIS_DISCOUNT, 5.25).run();
  EXPECT_NEAR(bill[ITEM_DOLLAR_PRICE], 99.7958333, 5e-8);
  EXPECT_NEAR(bill[ITEM_BP_VALUE], 3.888889, 5e-7);
  // Rounded like the price: with no price digits a basis point moves nothing.
  ResultItems coarse = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5.75)
                           .settle("080215").maturity("080515").yield(6.5).rounding(ROUND_HALF_UP, 0).run();
  EXPECT_EQ(coarse[ITEM_BP_VALUE], 0);
}

TEST(BasisPointValue, TheConcessionIsNotAPriceChange) {
  // Quoted at 99.875 with a concession of 0.125 the dollar price is 99.75 and the yield that of
  // 99.75. The value of one basis point is the price change for one basis point of yield at the
  // same concession: that of the bond quoted at 99.75 without one, about $580 a million; counting
  // the concession added its $1,250.
  Security quoted = coupon_date_bond_at_price(99.875);
  quoted.r.concession = 0.125;
  const ResultItems with = quoted.run();
  const ResultItems net = coupon_date_bond_at_price(99.75).run();
  EXPECT_DOUBLE_EQ(with[ITEM_DOLLAR_PRICE], 99.75);
  EXPECT_DOUBLE_EQ(with[ITEM_YIELD], net[ITEM_YIELD]);
  EXPECT_DOUBLE_EQ(with[ITEM_BP_VALUE], net[ITEM_BP_VALUE]);
  EXPECT_NEAR(with[ITEM_BP_VALUE], 580.56, 0.005);
  // At a yield the concession comes off both prices, so it cancels: the value is that of the
  // price change at the quoted yield.
  Security at_yield = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("160101").yield(9);
  const double plain = at_yield.run()[ITEM_BP_VALUE];
  at_yield.r.concession = 0.125;
  EXPECT_NEAR(at_yield.run()[ITEM_BP_VALUE], plain, 1e-6);
  // Interest at maturity quoted at a price with a concession: the same rule.
  Security cd = Security::money_market(CPN_AT_MATURITY, BASIS_ACT_360, 6).issue("080101").settle("080301")
                    .maturity("090101").price(100.5);
  cd.r.concession = 0.25;
  const ResultItems cd_with = cd.run();
  cd.r.concession = 0;
  cd.price(100.25);
  const ResultItems cd_net = cd.run();
  EXPECT_NEAR(cd_with[ITEM_BP_VALUE], cd_net[ITEM_BP_VALUE], 1e-6);
  EXPECT_LT(cd_with[ITEM_BP_VALUE], 100);  // 0.84 years: about $85, not $2,585
}

TEST(MoneyMarketFormulas, Inverses) {
  // Simple-interest forms invert each other.
  const double P = interest_at_maturity_price(94, 360, 152, 58, 0.061, 100, 0.061);
  EXPECT_NEAR(interest_at_maturity_yield(94, 360, 152, 58, 0.061, 100, P), 0.061, 1e-15);
  const double d = discount_price(360, 91, 100, 0.04);
  EXPECT_NEAR(d, 98.9888889, 5e-8);
  EXPECT_NEAR(discount_rate_from_price(360, 91, 100, d), 0.04, 1e-15);
  EXPECT_EQ(simple_yield_from_price(0, 360, 99, 100), 0);
  EXPECT_EQ(simple_yield_from_price(91, 360, 0, 100), 0);
  EXPECT_EQ(mul_div(1, 2, 0), 0);
}

}  // namespace
}  // namespace tarvelin
