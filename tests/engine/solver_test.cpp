#include "engine/solver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/pricing.h"
#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::Security;

// (y - root)^3 scaled: flat near its root, so Newton creeps and needs the bracketed search.
PriceValue cubic(double y, const double* t) {
  const double d = y - t[0];
  return price_value(1e4 * d * d * d, 3e4 * d * d);
}

// A price function with no root: always above the target.
PriceValue no_root(double y, const double*) { return price_value(1 + y * y, 2 * y); }

// 100 (1 + y)^-N - P with a whole N, the powers taken as they come also below -1 (where they
// have values but are no prices): a zero-coupon bond settled on a coupon date. Terms N, P.
PriceValue whole_power_zero(double y, const double* t) {
  const double N = t[0], P = t[1];
  const double v = std::pow(1 + y, -N);
  return price_value(100 * v - P, -N * 100 * v / (1 + y));
}
// The same price reporting no slope.
PriceValue slopeless_zero(double y, const double* t) {
  PriceValue v = whole_power_zero(y, t);
  v.df = 0;
  return v;
}

TEST(SolveYield, AnyStartAndAnySlopeEndWithTheRoot) {
  // From 0.05 plain Newton steps of these prices land below -1, and from there the powers throw
  // the estimates far out (or, without a slope, nowhere); the root lies above -1 all the same.
  for (double N : {12.0, 120.0, 130.0, 160.0, 480.0})
    for (double P : {5.0, 20.0, 64.25, 99.0, 150.0})
      for (PriceFunction fn : {whole_power_zero, slopeless_zero}) {
        const double terms[] = {N, P};
        const double y = solve_yield(fn, terms);
        EXPECT_NEAR(y, std::pow(100 / P, 1 / N) - 1, 1e-9) << "N " << N << " P " << P;
        EXPECT_TRUE(whole_power_zero(y, terms).converged) << "N " << N << " P " << P;
      }
}

TEST(SolveYield, ConvergedAtTheStartValue) {
  const double root[] = {0.05};
  EXPECT_EQ(solve_yield(cubic, root), 0.05);
}

TEST(SolveYield, FlatFunctionsAndMissingRoots) {
  for (double r : {0.031, -0.02, 0.9}) {
    const double root[] = {r};
    EXPECT_NEAR(solve_yield(cubic, root), r, 1e-3) << r;  // |f| < 1e-8 means |y - r| < 1e-4
  }
  EXPECT_EQ(solve_yield(no_root, nullptr), 0);
}

// Yield to maturity of a record priced at P, and the price back at that yield.
struct RoundTrip {
  double yield, price_back;
};
RoundTrip round_trip(Security s, double price) {
  s.price(price);
  ResultItems it = s.run();
  Security at = s;
  at.yield(it[ITEM_YIELD]);
  return RoundTrip{it[ITEM_YIELD], price_to_maturity(at.r, at.run())};
}

TEST(SolveYield, MonthlyPayBondsFindTheirYield) {
  // From 0.05 a month the first Newton step lands far below the root; the yield is still found.
  Security seven = Security::periodic(BASIS_30_360, YLD_SIA, 12, 6).settle("000815").maturity("070815");
  EXPECT_NEAR(round_trip(seven, 100).yield, 6, 1e-7);
  Security nine = Security::periodic(BASIS_30_360, YLD_SIA, 12, 6).settle("000815").maturity("090815");
  for (double price : {90.0, 95.0, 100.0, 105.0, 110.0}) {
    RoundTrip t = round_trip(nine, price);
    EXPECT_NEAR(t.price_back, price, 1e-7) << "price " << price << " yield " << t.yield;
  }
  EXPECT_NEAR(round_trip(nine, 100).yield, 6, 1e-7);
  // This price is the one of a 7 % yield.
  Security odd = Security::periodic(BASIS_30_360, YLD_SIA, 12, 6.5).settle("000513").maturity("090815");
  EXPECT_NEAR(round_trip(odd, 96.6008642).yield, 7, 1e-6);
}

TEST(SolveYield, SlowIterationIsCarriedToTheRoot) {
  // A 27-year quarterly 2 % bond at 80: after 31 Newton steps from 0.05 the estimate is still
  // more than half a point below the root.
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 4, 2).settle("080215").maturity("350215");
  RoundTrip t = round_trip(s, 80);
  EXPECT_NEAR(t.price_back, 80, 1e-7) << "yield " << t.yield;
}

TEST(SolveYield, PriceAboveTheUndiscountedCashFlowsHasANegativeYield) {
  // 100 + 20 coupons of 2.5, less 1.25 accrued: any price above 148.75 yields below zero.
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5).settle("080215").maturity("171115");
  for (double price : {150.0, 160.0}) {
    RoundTrip t = round_trip(s, price);
    EXPECT_LT(t.yield, 0) << price;
    EXPECT_NEAR(t.price_back, price, 1e-7) << price;
  }
}

TEST(SinglePaymentYield, SimpleWithinAHalfYear) {
  // No whole half-year: the simple yield 100 / P - 1 over 181 of 365 days.
  EXPECT_NEAR(single_payment_yield(0, 181, 365, 98), (100 / 98.0 - 1) * 365 / 181, 1e-10);
  // Two half-years and 30 days: compounding half-yearly, then simple.
  const double y = single_payment_yield(2, 30, 365, 90);
  EXPECT_NEAR(100 / (std::pow(1 + y / 2, 2) * (1 + y * 30 / 365)), 90, 1e-8);
}

TEST(TotalReturnYield, CouponRateWhenReinvestedAtTheCoupon) {
  // Bought at 100 without accrued interest, reinvested at the coupon: FV = 100 (1 + c)^N.
  const double c = 0.035;
  EXPECT_NEAR(total_return_yield({.P = 100, .AI = 0, .RV = 100, .c = c, .r = c, .tc = 0, .tg = 0, .N = 20,
                                  .TF = 1, .FC = 1, .LF = 0, .LC = 0, .D = 180, .B = 360, .f = 2}),
              7, 1e-10);
  // Without reinvestment and taxes the solved yield is the coupon rate too.
  EXPECT_NEAR(total_return_yield({.P = 100, .AI = 0, .RV = 100, .c = c, .r = 0, .tc = 0, .tg = 0, .N = 20,
                                  .TF = 1, .FC = 1, .LF = 0, .LC = 0, .D = 180, .B = 360, .f = 2}),
              7, 1e-6);
}

TEST(TotalReturnYield, TaxedPremiumBondSolvedAboveThePoleOfItsPriceExpression) {
  // A 30-year 5 % bond at 105.82 with coupons taxed at 30 % and the gain at 15 %: from 0.05 a
  // period the first Newton step lands just below the pole where (1 + y)^(N - 1 + TF) = tg, and
  // the search once followed the expression from there down toward -1 and gave 0. The root, by
  // bisection of the same expression in 40-digit arithmetic, is 3.2142554326302 % a year. Solved
  // from the standard start and from a start near the answer alike.
  TotalReturnTerms terms{.P = 105.82, .AI = 1.6944444444444446, .RV = 100, .c = 0.025, .r = 0, .tc = 0.3,
                         .tg = 0.15, .N = 61, .TF = 0.32222222222222224, .FC = 1, .LF = 0, .LC = 0,
                         .D = 58, .B = 360, .f = 2};
  for (const double start : {kSolverStart, 0.0162}) {
    terms.start = start;
    EXPECT_NEAR(total_return_yield(terms), 3.2142554326302, 1e-9) << "from " << start;
  }
}

TEST(TotalReturnYield, OneCouponLeft) {
  // N = 1 without a last coupon: the simple after-tax yield on the first coupon.
  const double simple = total_return_yield({.P = 99, .AI = 1, .RV = 100, .c = 0.03, .r = 0, .tc = 0.3,
                                            .tg = 0.2, .N = 1, .TF = 0.5, .FC = 1, .LF = 0, .LC = 0,
                                            .D = 90, .B = 360, .f = 2});
  EXPECT_NEAR(simple, after_tax_simple_yield(99, 1, 100, 3, 0.2, 0.3, 90, 360), 1e-12);
  EXPECT_NEAR(simple, ((0.7 * 2) + 0.8 * 1) * 360 * 100 / (100 * 90.0), 1e-12);
  // With a last coupon LC it compounds instead.
  const double compounded = total_return_yield({.P = 99, .AI = 1, .RV = 100, .c = 0.03, .r = 0, .tc = 0.3,
                                                .tg = 0.2, .N = 1, .TF = 0.5, .FC = 1, .LF = 0.5, .LC = 1.5,
                                                .D = 90, .B = 360, .f = 2});
  EXPECT_NE(compounded, after_tax_simple_yield(99, 1, 100, 1.5, 0.2, 0.3, 90, 360));
  EXPECT_GT(compounded, 0);
  EXPECT_EQ(after_tax_simple_yield(0, 0, 100, 3, 0, 0, 90, 360), 0);
}

}  // namespace
}  // namespace tarvelin
