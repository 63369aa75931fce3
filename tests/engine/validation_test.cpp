/*
 * Builds security records with a fluent fixture, runs the validation checks on them and compares
 * the exact bits and message text that come back. The checks of a security run in stages: required
 * fields, then dates, then values, and a failed stage keeps the later ones out of the result, so a
 * record meant to fail late must be sound in the earlier stages. Within a stage the failures add
 * up, one bit and one message line apiece. Some bit numbers serve two stages with different
 * meanings, which is why the tests compare the message as well as the bits. The horizon has a
 * check of its own with the same order.
 */
#include "engine/validation.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::Security;

TEST(CheckRequiredFields, ListsEveryMissingField) {
  SecurityRecord r = new_security_record();  // no type, no dates, price basis with value 0
  CheckResult c = check_security(r);
  EXPECT_FALSE(c.passed);
  // Here 1 stands for the missing security type; in the date stage the same bit means settlement
  // on or after maturity.
  EXPECT_EQ(c.bits, 1u | 2u | 4u | 16u);
  EXPECT_EQ(c.message,
            "You must enter values for the following field(s):\n  Security Type\n  Settlement Date"
            "\n  Maturity Date\n  Trade Basis");
}

TEST(CheckRequiredFields, IssueAndCallPrice) {
  // Interest at maturity makes the issue date a required field; the periodic and discount records
  // below pass without one.
  Security s = Security::money_market(CPN_AT_MATURITY, BASIS_30_360, 5)
                   .settle("080215").maturity("080901").yield(5);
  s.date(RecordDate::CALL, "080601");  // a call date without a call price
  CheckResult c = check_required_fields(s.r);
  EXPECT_EQ(c.bits, 8u | 32u);
  EXPECT_EQ(c.message, "You must enter values for the following field(s):\n  Issue Date\n  Call Price");
  // A yield of 0 is a value; only prices must be positive.
  s.r.tradevalue = 0;
  // The call price is set through what issue() returns and then read from s, so the fixture's
  // setters must hand back the same object, not a copy.
  s.issue("080101").r.callprice = 100;
  EXPECT_TRUE(check_required_fields(s.r).passed);
}

TEST(CheckDates, SettlementAgainstMaturity) {
  // Settlement on the maturity day itself is already refused; one day earlier, 171114, passes.
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5).settle("171115").maturity("171115").yield(5);
  CheckResult c = check_security(s.r);
  EXPECT_EQ(c.bits, 1u);
  EXPECT_EQ(c.message, "The dates are inconsistent in the following way(s):\n  Settlement Date is on or after Maturity Date.");
  s.settle("171114");
  EXPECT_TRUE(check_security(s.r).passed);
}

TEST(CheckDates, CouponDatesMustBeOnTheSchedule) {
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5).settle("080101").maturity("170915").yield(5);
  // Maturity on 15 September with two coupons a year puts the coupons on 15 March and 15
  // September, so 080315 is on the schedule and 080316 is one day off.
  s.first_coupon("080315");
  EXPECT_TRUE(check_dates(s.r).passed);
  s.first_coupon("080316");
  CheckResult c = check_dates(s.r);
  EXPECT_EQ(c.bits, 256u);
  EXPECT_EQ(c.message, "The dates are inconsistent in the following way(s):\n  First Coupon Date must be a coupon date, but isn't.");
}

TEST(CheckDates, EveryInconsistencyInOneMessage) {
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5).settle("080101").maturity("170915").yield(5);
  // Settlement stays before maturity, so bit 1 remains clear while the other nine date tests fail
  // together. The last full coupon, 170916, is one day past maturity; the first coupon, 171001,
  // follows it, and the issue date follows both. The call on 180315 has the day and month of a
  // regular coupon but still counts as off the schedule.
  s.issue("180101").first_coupon("171001").call("180315", 100).last_full("170916");
  CheckResult c = check_dates(s.r);
  EXPECT_EQ(c.bits, 2u | 4u | 8u | 16u | 32u | 64u | 128u | 256u | 512u);
  EXPECT_EQ(c.message,
            "The dates are inconsistent in the following way(s):"
            "\n  Issue Date is on or after Maturity Date."
            "\n  First Coupon Date is on or after Maturity Date."
            "\n  Issue Date is on or after First Coupon Date."
            "\n  Call Date is after Maturity Date."
            "\n  Last Full Coupon Date is on or after Maturity Date."
            "\n  First Coupon Date is after Last Full Coupon Date."
            "\n  Issue Date is on or after Last Full Coupon Date."
            "\n  First Coupon Date must be a coupon date, but isn't."
            "\n  Call Date must be a coupon date, but isn't.");
}

TEST(CheckDates, CallTestsApplyToPeriodicSecuritiesOnly) {
  Security s = Security::money_market(CPN_DISCOUNT, BASIS_ACT_360, 0).settle("080101").maturity("080601");
  // The call falls seven months after maturity; on a periodic security that would set bit 16.
  s.trade(BASIS_DISCOUNT, 5).call("090101", 100);
  EXPECT_TRUE(check_security(s.r).passed);
}

// Values no security can have, each refused with a line that names its field.
struct ValueCase {
  std::string scenario;
  Security security;
  uint32_t bits;     // 0: the record passes
  const char* line;  // the message's line for the failed test
};

// The caller adds the trade value. Coupons fall on 15 March and 15 September, so a call on 120915
// passes the date stage and lets its price be tested.
Security semiannual() {
  return Security::periodic(BASIS_30_360, YLD_SIA, 2, 5).settle("080101").maturity("170915");
}
// A 91-day certificate of deposit and a 91-day bill on Act/360.
Security certificate() {
  // The 91 days include 29 February 1992; another year would move the bounds of 360 / 91 = 395.604
  // % used below.
  return Security::money_market(CPN_AT_MATURITY, BASIS_ACT_360, 4).issue("920102").settle("920102").maturity("920402");
}
Security bill() { return Security::money_market(CPN_DISCOUNT, BASIS_ACT_360, 0).settle("920102").maturity("920402"); }

TEST(CheckValues, ImpossibleValuesNameTheirField) {
  Security negative_coupon = semiannual().yield(5);
  negative_coupon.r.coupon = -0.5;
  // A negative call price counts as entered, so it gets past the required fields and fails as an
  // impossible value.
  Security negative_call = semiannual().yield(5).call("120915", -100);
  // Several cases sit in pairs on either side of a bound: the bill at 395.6 % is still worth 100
  // (1 - 91 × 3.956 / 360), about 0.001, and passes, while at 400 % its price is negative.
  const ValueCase cases[] = {
      {"negative coupon", negative_coupon, 4096, "\n  Coupon is negative."},
      // 1 + y / f must stay positive: -100 % a period.
      {"semi-annual yield at -200 %", semiannual().yield(-200), 8192, "\n  Trade Basis yield is at or below -200%."},
      {"semi-annual yield just above", semiannual().yield(-199.999), 0, ""},
      {"a yield of -1021 %", semiannual().yield(-1021), 8192, "\n  Trade Basis yield is at or below -200%."},
      {"monthly yield at -1200 %",
       Security::periodic(BASIS_30_360, YLD_SIA, 12, 5).settle("080101").maturity("170915").yield(-1200), 8192,
       "\n  Trade Basis yield is at or below -1200%."},
      {"monthly yield above", Security::periodic(BASIS_30_360, YLD_SIA, 12, 5).settle("080101").maturity("170915").yield(-1199),
       0, ""},
      {"negative yield", semiannual().yield(-3), 0, ""},
      // Simple interest over 91 of 360 days: 1 + y 91 / 360 reaches 0 at -395.604 %.
      {"certificate yield past its simple-interest bound", certificate().yield(-395.61), 8192,
       "\n  Trade Basis yield is at or below -395.604%."},
      {"certificate yield within it", certificate().yield(-395.6), 0, ""},
      // 100 (1 - 91 d / 360) is 0 at d = 395.604 %.
      {"bill discount rate with a price below 0", bill().trade(BASIS_DISCOUNT, 400), 16384,
       "\n  Trade Basis discount rate gives a price at or below 0."},
      {"bill discount rate with a small price", bill().trade(BASIS_DISCOUNT, 395.6), 0, ""},
      {"negative call price", negative_call, 32768, "\n  Call Price is negative."},
  };
  for (const ValueCase& c : cases) {
    const CheckResult check = check_security(c.security.r);
    // The bits must match exactly, so a case that trips a second test by accident fails here.
    EXPECT_EQ(check.bits, c.bits) << c.scenario;
    if (c.bits == 0) {
      EXPECT_TRUE(check.passed) << c.scenario << ": " << check.message;
      continue;
    }
    EXPECT_FALSE(check.passed) << c.scenario;
    // The heading and one line must make up the whole message.
    EXPECT_EQ(check.message, std::string("The values are impossible in the following way(s):") + c.line)
        << c.scenario;
  }
}

TEST(CheckValues, EveryImpossibleValueInOneMessageAfterTheDates) {
  Security s = semiannual().yield(-300).call("120915", -1);
  s.r.coupon = -1;
  CheckResult c = check_security(s.r);
  EXPECT_EQ(c.bits, 4096u | 8192u | 32768u);
  EXPECT_EQ(c.message,
            "The values are impossible in the following way(s):\n  Coupon is negative."
            "\n  Trade Basis yield is at or below -200%.\n  Call Price is negative.");
  // Inconsistent dates are reported first, alone.
  s.settle("171115");
  // 171115 is two months past maturity; the three impossible values are still in the record but
  // add no bits.
  EXPECT_EQ(check_security(s.r).bits, 1u);
  // The calculation is refused with the message.
  s.settle("080101");
  ResultItems items;
  // calculate() applies the same checks itself, so a caller that skipped them still gets no
  // results. The message is compared with the one taken before the dates were changed and
  // restored.
  const Calculation refused = calculate(s.r, items);
  EXPECT_FALSE(refused.calculated);
  EXPECT_EQ(refused.message, c.message);
}

TEST(CheckHorizon, ImpossibleHorizonValues) {
  Security s = semiannual().yield(5);
  s.date(RecordDate::HORIZON, "120915");
  s.r.hrznbasis = BASIS_YIELD;
  // The horizon yield has the same bound as the trade yield, -100 % a period, but reports it under
  // its own bit.
  s.r.hrznvalue = -200;
  CheckResult c = check_horizon(s.r);
  EXPECT_EQ(c.bits, 65536u);
  EXPECT_EQ(c.message, "The values are impossible in the following way(s):\n  Horizon Trade Basis yield is at or below -200%.");
  s.r.hrznvalue = -150;
  EXPECT_TRUE(check_horizon(s.r).passed);
  // A bill sold 31 days before maturity: 100 (1 - 31 d / 360) is 0 at d = 1161.290 %.
  Security b = bill().trade(BASIS_DISCOUNT, 4);
  b.date(RecordDate::HORIZON, "920302");
  b.r.hrznbasis = BASIS_DISCOUNT;
  // At 1161.3 % the price is 100 (1 - 31 × 11.613 / 360), just below 0; at 1161 % it is about
  // 0.025.
  b.r.hrznvalue = 1161.3;
  c = check_horizon(b.r);
  EXPECT_EQ(c.bits, 131072u);
  EXPECT_EQ(c.message,
            "The values are impossible in the following way(s):\n  Horizon Trade Basis discount rate gives a price at or below 0.");
  b.r.hrznvalue = 1161;
  EXPECT_TRUE(check_horizon(b.r).passed);
  // A certificate sold at the horizon at a yield: its simple-interest bound over the 31 days left.
  Security cd = certificate().yield(4);
  cd.date(RecordDate::HORIZON, "920302");
  cd.r.hrznbasis = BASIS_YIELD;
  cd.r.hrznvalue = -1161.3;
  EXPECT_EQ(check_horizon(cd.r).bits, 65536u);
  // Over the full 91 days the bound would be -395.604 %, so this passes only because the days are
  // counted from the horizon to maturity.
  cd.r.hrznvalue = -1161;
  EXPECT_TRUE(check_horizon(cd.r).passed);
}

TEST(CheckHorizon, FieldsThenDates) {
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5).settle("080101").maturity("170915").yield(5);
  CheckResult c = check_horizon(s.r);
  EXPECT_EQ(c.bits, 64u | 128u);  // horizon basis 0 is a price, and no price is given
  EXPECT_EQ(c.message, "You must enter values for the following field(s):\n  Horizon Date\n  Horizon Trade Basis");
  s.date(RecordDate::HORIZON, "080101");
  // With a yield basis the horizon value needs no entry, since 0 is a valid yield; only the date
  // is left to fail.
  s.r.hrznbasis = BASIS_YIELD;
  c = check_horizon(s.r);
  EXPECT_EQ(c.bits, 2048u);
  // This heading ends in "way:", not "way(s):" as in the other date messages.
  EXPECT_EQ(c.message, "The dates are inconsistent in the following way:\n  Settlement Date is on or after Horizon Date.");
  // The horizon must lie strictly between settlement and maturity: either end is refused, each
  // with its own bit.
  s.date(RecordDate::HORIZON, "170915");
  EXPECT_EQ(check_horizon(s.r).bits, 1024u);
  s.date(RecordDate::HORIZON, "120915");
  EXPECT_TRUE(check_horizon(s.r).passed);
}

}  // namespace
}  // namespace tarvelin
