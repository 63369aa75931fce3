#include "engine/schedule.h"

#include <gtest/gtest.h>

#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::Security;

TEST(ScheduleItems, RegularThirtyThreeSixtyBond) {
  // Settlement 15 February 2008, maturity 15 November 2017, two coupons, 30/360, no other dates.
  ResultItems it = Security::periodic(BASIS_30_360, YLD_SIA, 2, 5.75)
                       .settle("080215").maturity("171115").yield(6.5).run();
  struct Row { int item; double expected; };
  const Row rows[] = {
      {ITEM_BEGIN_DATE, 20071115}, {ITEM_FIRST_CPN_DATE, 20080515}, {ITEM_LAST_CPN_DATE, 20171115},
      {ITEM_A, 90}, {ITEM_E, 180}, {ITEM_DPS, 90}, {ITEM_DSN, 90}, {ITEM_DSM, 3510},
      {ITEM_N_TO_MATURITY, 20}, {ITEM_PDS_BEGIN_TO_FIRST, 1}, {ITEM_PDS_BEGIN_TO_SETTLE, 0},
      {ITEM_PDS_SETTLE_TO_FIRST, 0}, {ITEM_PERIODS_ACCRUED, 0.5}, {ITEM_N_TO_REDEMPTION, 20},
  };
  for (const Row& row : rows) EXPECT_EQ(it[row.item], row.expected) << "item " << row.item;
}

TEST(ScheduleItems, SettlementOnACouponDate) {
  ResultItems it = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8)
                       .settle("080101").maturity("160101").yield(9).run();
  EXPECT_EQ(it[ITEM_DPS], 0);
  EXPECT_EQ(it[ITEM_A], 0);
  EXPECT_EQ(it[ITEM_DSN], 0);
  // The next schedule date is the first coupon, so DSN / E + PSF is one whole period.
  EXPECT_EQ(it[ITEM_PDS_SETTLE_TO_FIRST], 1);
  EXPECT_EQ(it[ITEM_E], 182);  // 1 January to 1 July 2008
  EXPECT_EQ(it[ITEM_N_TO_MATURITY], 16);
}

TEST(ScheduleItems, OddShortFirstCouponAccruesFromIssue) {
  // Issue 15 October 2008, first coupon 1 March 2009, settlement 11 November 2008: settlement in
  // the stub before the first schedule date after issue.
  Security s = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 7.85)
                   .issue("081015").first_coupon("090301").settle("081111").maturity("210301").yield(6.25);
  ResultItems it = s.run();
  EXPECT_EQ(it[ITEM_BEGIN_DATE], 20081015);
  EXPECT_EQ(it[ITEM_PDS_BEGIN_TO_SETTLE], -1);
  EXPECT_EQ(it[ITEM_A], 27);
  EXPECT_EQ(it[ITEM_E], 181);
  EXPECT_EQ(it[ITEM_DBN], 137);
  EXPECT_EQ(it[ITEM_DBP], 181);
  EXPECT_EQ(it[ITEM_DSN], 110);
  EXPECT_EQ(it[ITEM_N_TO_MATURITY], 25);

  // Under 30/360 DSN is then DBN - A.
  s.r.acctbasis = BASIS_30_360;
  ResultItems t = s.run();
  EXPECT_EQ(t[ITEM_DSN], t[ITEM_DBN] - t[ITEM_A]);
  EXPECT_EQ(t[ITEM_DSN], 110);  // 136 days from issue to 1 March, 26 accrued
}

TEST(ScheduleItems, IssueWithoutCouponDatesIsTheBeginDate) {
  for (int method : {YLD_FORCED_PAR, YLD_SIA, YLD_US_TREAS}) {
    // Settled well past the first schedule date: interest still runs from issue.
    ResultItems it = Security::periodic(BASIS_30_360, method, 2, 6)
                         .issue("070301").settle("080610").maturity("171115").yield(6).run();
    EXPECT_EQ(it[ITEM_BEGIN_DATE], 20070301) << "method " << method;
  }
}

TEST(ScheduleItems, WhenIssuedSettlementMovesToIssue) {
  // Interest at maturity settled before issue: S is the issue date, A counts to the record's own
  // settlement and so is 0.
  ResultItems it = Security::money_market(CPN_AT_MATURITY, BASIS_30_360, 6)
                       .issue("080301").settle("080215").maturity("080901").yield(6).run();
  EXPECT_EQ(it[ITEM_A], 0);
  EXPECT_EQ(it[ITEM_DSM], 180);  // DIM - A: 1 March to 1 September
  ResultItems p = Security::periodic(BASIS_30_360, YLD_SIA, 2, 6)
                      .issue("080301").first_coupon("080515").settle("080215").maturity("171115").yield(6).run();
  EXPECT_EQ(p[ITEM_SETTLE_DATE], 20080301);
}

TEST(ScheduleItems, NoOddCouponIgnoresTheLastFullCoupon) {
  ResultItems it = Security::periodic(BASIS_30_360, YLD_NO_ODD_CPN, 2, 3.75)
                       .last_full("071015").settle("080207").maturity("080615").yield(4).run();
  EXPECT_EQ(it[ITEM_LAST_CPN_DATE], 20080615);
  EXPECT_EQ(it[ITEM_BEGIN_DATE], 20071215);  // the schedule runs on maturity's day
  // The accrued fraction is still counted 30/360 from the last full coupon: 112 of 180 days.
  EXPECT_NEAR(it[ITEM_PERIODS_ACCRUED], 112.0 / 180, 1e-15);
}

TEST(ScheduleItems, MonthEndScheduleFromAMonthEndMaturity) {
  // Maturity 28 February 2008 is a month end: the schedule runs on month ends, 31 August 2007 being
  // the last schedule date before maturity.
  ResultItems it = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 5)
                       .settle("071010").maturity("080228").yield(5).run();
  EXPECT_EQ(it[ITEM_BEGIN_DATE], 20070831);
  EXPECT_EQ(it[ITEM_FIRST_CPN_DATE], 20080228);  // the 29th lies after maturity
  EXPECT_EQ(it[ITEM_DPM], 181);                  // 31 August 2007 to 28 February 2008
}

TEST(OddPeriodTerms, RegularScheduleSubstitutes) {
  ResultItems it = Security::periodic(BASIS_30_360, YLD_G33, 2, 5)
                       .settle("080515").maturity("171115").yield(5).run();
  Security s = Security::periodic(BASIS_30_360, YLD_G33, 2, 5).settle("080515").maturity("171115");
  OddPeriodTerms t = odd_period_terms(s.r, it);
  EXPECT_EQ(t.DBN, 0);
  EXPECT_EQ(t.DPM, 0);
  EXPECT_EQ(t.PBF, 1);
  EXPECT_EQ(t.PBS, 0);
  EXPECT_EQ(t.PLM, 0);  // no periods after the last coupon
  EXPECT_EQ(t.PSF, 1);  // settled on a schedule date ahead of the first coupon
}

}  // namespace
}  // namespace tarvelin
