#include "engine/bond_calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::Security;

TEST(BondCalculator, FillRunAndRead) {
  SecurityRecord r = new_security_record();
  r.sectype = 1;
  r.cpntype = CPN_SEMIANNUAL;
  r.acctbasis = BASIS_ACT_ACT;
  r.yldmethod = YLD_SIA;
  r.roundmeth = ROUND_HALF_UP;
  r.pricedigit = 7;
  r.cuponperyr = 2;
  r.coupon = 8;
  r.tradebasis = BASIS_YIELD;
  r.tradevalue = 9;
  ASSERT_TRUE(set_record_date(r, RecordDate::SETTLE, "080101", 1976));
  ResultItems items;
  Calculation c = calculate(r, items);
  EXPECT_FALSE(c.calculated);
  EXPECT_EQ(c.message, "You must enter values for the following field(s):\n  Maturity Date");
  ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "160101", 1976));
  c = calculate(r, items);
  ASSERT_TRUE(c.calculated) << c.message;
  EXPECT_DOUBLE_EQ(items[ITEM_DOLLAR_PRICE], 94.3829925);
  EXPECT_STREQ(result_item(ITEM_DOLLAR_PRICE).name, "Dollar Price:");
  EXPECT_STREQ(item_text(items, ITEM_PRICE_32NDS), "(12.26 32nds)");
}

TEST(BondCalculator, DatesUseTheCallersWindow) {
  SecurityRecord r = new_security_record();
  // A 30-year bond issued in 2026 matures in 2056: inside the window 1976 to 2075.
  ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "560815", 1976));
  EXPECT_EQ(std::string(r.maturity, 6), "560815");
  EXPECT_EQ(r.dmaturity_y, 2056);
  EXPECT_EQ(r.dmaturity_m, 8);
  EXPECT_EQ(r.dmaturity_d, 15);
  ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "760101", 1976));
  EXPECT_EQ(r.dmaturity_y, 1976);
  // An impossible date leaves the record as it was; an empty text clears the date.
  EXPECT_FALSE(set_record_date(r, RecordDate::MATURITY, "760231", 1976));
  EXPECT_FALSE(set_record_date(r, RecordDate::MATURITY, "7601", 1976));
  EXPECT_EQ(r.dmaturity_y, 1976);
  ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "", 1976));
  EXPECT_FALSE(date_given(r.maturity));
  EXPECT_EQ(r.dmaturity_y, 0);
}

// Whole calculations against values worked out independently of the engine: closed forms where
// the cash flows allow them (a zero-coupon bond on a coupon date, one period to a call), the
// Treasury's own price formula for notes, and the day counts of the security's schedule.
struct Case {
  std::string scenario;
  Security security;
  int item;
  double expected;
  double tolerance;
};

Security zero_coupon(int freq, const char* settle, const char* maturity) {
  return Security::periodic(BASIS_ACT_ACT, YLD_SIA, freq, 0).settle(settle).maturity(maturity);
}
Security treasury_note(const char* settle) {
  return Security::periodic(BASIS_ACT_ACT, YLD_US_TREAS, 2, 7.875)
      .issue("901203").first_coupon("910815").settle(settle).maturity("960215");
}
Security day30_quarterly() {
  return Security::periodic(BASIS_30_360, YLD_SIA, 4, 8).settle("281215").maturity("300530").yield(8);
}

TEST(BondCalculator, ReferenceCases) {
  const Case cases[] = {
      // Zero-coupon bonds on a coupon date: price = 100 / (1 + y / f)^N with whole N, so the yield
      // is f ((100 / P)^(1 / N) - 1). The solver's plain steps leave the yields above -1 a period
      // here; the yield is found all the same, and the measures taken at it with it.
      {"monthly zero, 130 periods, at 64.25", zero_coupon(12, "000212", "101212").price(64.25),
       ITEM_YIELD, 1200 * (std::pow(100 / 64.25, 1.0 / 130) - 1), 1e-7},
      {"the same, its yield as shown", zero_coupon(12, "000212", "101212").price(64.25), ITEM_YIELD,
       4.0905419, 5e-8},
      {"the same, Mod Dur at that yield", zero_coupon(12, "000212", "101212").price(64.25),
       ITEM_MOD_DUR, 130 / 12.0 / (1 + 0.040905419 / 12), 5e-7},
      {"quarterly zero, 160 periods, at 20", zero_coupon(4, "000515", "400515").price(20), ITEM_YIELD,
       4.0438994, 5e-8},
      // Maturity 28 August 2030: the period to 28 February 2028 is 28 August 2027 to 28 February
      // 2028, 184 days, of which 48 have run on 15 October 2027.
      {"28 August schedule: days in the period",
       Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 6).settle("271015").maturity("300828").yield(6),
       ITEM_E, 184, 0},
      {"28 August schedule: accrued interest",
       Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 6).settle("271015").maturity("300828").yield(6),
       ITEM_ACCRUED_INTEREST, 3.0 * 48 / 184, 1e-12},
      {"28 August schedule: price",
       Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 6).settle("271015").maturity("300828").yield(6),
       ITEM_PRICE_TO_MATURITY, 99.9914711, 5e-8},
      // Maturity 28 February 2028, a year away on a coupon date: two half-years at 5 %.
      {"zero maturing 28 February of a leap year",
       zero_coupon(2, "270228", "280228").yield(10), ITEM_PRICE_TO_MATURITY, 100 / (1.05 * 1.05), 5e-11},
      // A quarterly day-30 schedule settled after 30 November 2028: one period to the first coupon.
      {"day-30 schedule: periods begin to first", day30_quarterly(), ITEM_PDS_BEGIN_TO_FIRST, 1, 0},
      {"day-30 schedule: price", day30_quarterly(), ITEM_PRICE_TO_MATURITY, 99.99726, 5e-6},
      // A note with a long first coupon settled on the last day of the first coupon's fraction of
      // a period, priced by the Treasury's formula, and its yield back from that price.
      {"Treasury note on the day the long first coupon's fraction ends: price",
       treasury_note("910215").yield(8), ITEM_PRICE_TO_MATURITY, 99.4321628683, 5e-11},
      {"Treasury note on that day: yield from the price",
       treasury_note("910215").price(99.4321628683), ITEM_YIELD, 8, 1e-8},
      // Settled on the coupon date 30 May 2027 with a call on the next one, 30 November 2027 (a
      // month end in a schedule kept on day 30): one period to the call, so at par the yield to
      // call is the coupon. Counting the period before the call back from a month end took the
      // call for several periods away.
      {"call one period away on a month-end coupon date",
       Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 6).settle("270530").maturity("300530")
           .call("271130", 100).yield(6),
       ITEM_YIELD_TO_CALL, 6, 1e-9},
  };
  for (const Case& c : cases) {
    const ResultItems it = c.security.run();
    EXPECT_NEAR(it[c.item], c.expected, c.tolerance) << c.scenario;
  }
}

}  // namespace
}  // namespace tarvelin
