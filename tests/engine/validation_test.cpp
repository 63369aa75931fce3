#include "engine/validation.h"

#include <gtest/gtest.h>

#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::Security;

TEST(CheckRequiredFields, ListsEveryMissingField) {
  SecurityRecord r = new_security_record();  // no type, no dates, price basis with value 0
  CheckResult c = check_security(r);
  EXPECT_FALSE(c.passed);
  EXPECT_EQ(c.bits, 1u | 2u | 4u | 16u);
  EXPECT_EQ(c.message,
            "You must enter values for the following field(s):\n  Security Type\n  Settlement Date"
            "\n  Maturity Date\n  Trade Basis");
}

TEST(CheckRequiredFields, IssueAndCallPrice) {
  Security s = Security::money_market(CPN_AT_MATURITY, BASIS_30_360, 5)
                   .settle("080215").maturity("080901").yield(5);
  s.date(RecordDate::CALL, "080601");  // a call date without a call price
  CheckResult c = check_required_fields(s.r);
  EXPECT_EQ(c.bits, 8u | 32u);
  EXPECT_EQ(c.message, "You must enter values for the following field(s):\n  Issue Date\n  Call Price");
  // A yield of 0 is a value; only prices must be positive.
  s.r.tradevalue = 0;
  s.issue("080101").r.callprice = 100;
  EXPECT_TRUE(check_required_fields(s.r).passed);
}

TEST(CheckDates, SettlementAgainstMaturity) {
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5).settle("171115").maturity("171115").yield(5);
  CheckResult c = check_security(s.r);
  EXPECT_EQ(c.bits, 1u);
  EXPECT_EQ(c.message, "The dates are inconsistent in the following way(s):\n  Settlement Date is on or after Maturity Date.");
  s.settle("171114");
  EXPECT_TRUE(check_security(s.r).passed);
}

TEST(CheckDates, CouponDatesMustBeOnTheSchedule) {
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5).settle("080101").maturity("170915").yield(5);
  s.first_coupon("080315");
  EXPECT_TRUE(check_dates(s.r).passed);
  s.first_coupon("080316");
  CheckResult c = check_dates(s.r);
  EXPECT_EQ(c.bits, 256u);
  EXPECT_EQ(c.message, "The dates are inconsistent in the following way(s):\n  First Coupon Date must be a coupon date, but isn't.");
}

TEST(CheckDates, EveryInconsistencyInOneMessage) {
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5).settle("080101").maturity("170915").yield(5);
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
  s.trade(BASIS_DISCOUNT, 5).call("090101", 100);
  EXPECT_TRUE(check_security(s.r).passed);
}

TEST(CheckHorizon, FieldsThenDates) {
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5).settle("080101").maturity("170915").yield(5);
  CheckResult c = check_horizon(s.r);
  EXPECT_EQ(c.bits, 64u | 128u);  // horizon basis 0 is a price, and no price is given
  EXPECT_EQ(c.message, "You must enter values for the following field(s):\n  Horizon Date\n  Horizon Trade Basis");
  s.date(RecordDate::HORIZON, "080101");
  s.r.hrznbasis = BASIS_YIELD;
  c = check_horizon(s.r);
  EXPECT_EQ(c.bits, 2048u);
  EXPECT_EQ(c.message, "The dates are inconsistent in the following way:\n  Settlement Date is on or after Horizon Date.");
  s.date(RecordDate::HORIZON, "170915");
  EXPECT_EQ(check_horizon(s.r).bits, 1024u);
  s.date(RecordDate::HORIZON, "120915");
  EXPECT_TRUE(check_horizon(s.r).passed);
}

}  // namespace
}  // namespace tarvelin
