#include "engine/schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::calendar_date;
using testing::Security;
using testing::shown;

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

TEST(ScheduleItems, IssueWithoutFirstCouponAccruesFromIssueOnlyInTheFirstPeriod) {
  // Issued 1 March 2007 without a first coupon date; the schedule (maturity 15 November 2017)
  // gives 15 May 2007 as the first coupon after issue. Interest runs from issue until that coupon
  // is paid; from it on it runs from the previous coupon date, as without an issue date. (Taking
  // the issue date whatever the settlement accrued a year's interest after a year, though the
  // coupons of that year had been paid.)
  // Periods Begin to First is 0 while the begin date is the issue date (the first coupon is
  // short: its fraction is Days Begin to Next over Days in Begin Pd), 1 from a coupon date.
  struct Case { const char* settle; double begin, accrued_days, first, begin_to_first; };
  const Case cases[] = {
      {"070514", 20070301, 73, 20070515, 0},  // the day before the first coupon: from issue
      {"070515", 20070515, 0, 20071115, 1},   // on it: a coupon date
      {"070516", 20070515, 1, 20071115, 1},   // the day after
      {"080610", 20080515, 25, 20081115, 1},  // a year on
  };
  for (int method : {YLD_FORCED_PAR, YLD_SIA, YLD_US_TREAS})
    for (const Case& c : cases) {
      ResultItems it = Security::periodic(BASIS_30_360, method, 2, 6)
                           .issue("070301").settle(c.settle).maturity("171115").yield(6).run();
      EXPECT_EQ(it[ITEM_BEGIN_DATE], c.begin) << c.settle << " method " << method;
      EXPECT_EQ(it[ITEM_A], c.accrued_days) << c.settle << " method " << method;
      EXPECT_EQ(it[ITEM_FIRST_CPN_DATE], c.first) << c.settle << " method " << method;
      EXPECT_EQ(it[ITEM_PDS_BEGIN_TO_FIRST], c.begin_to_first) << c.settle << " method " << method;
    }
  // Four years after issue the accrued interest is that of the current period: 3 % a half-year
  // over 25 of 180 days, not the 23.70 of four years from issue.
  ResultItems late = Security::periodic(BASIS_30_360, YLD_SIA, 2, 6)
                         .issue("040301").settle("080610").maturity("171115").yield(6).run();
  EXPECT_NEAR(late[ITEM_ACCRUED_INTEREST], 3.0 * 25 / 180, 1e-12);
  EXPECT_EQ(late[ITEM_PDS_BEGIN_TO_FIRST], 1);
  // An issue date on a coupon date: the first coupon is the next one.
  ResultItems on = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 6)
                       .issue("070515").settle("071114").maturity("171115").yield(6).run();
  EXPECT_EQ(on[ITEM_BEGIN_DATE], 20070515);
  EXPECT_EQ(on[ITEM_A], 183);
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

TEST(ScheduleItems, MonthEndSchedulesOnlyFromTheLastDayOfAMonth) {
  // Maturity 28 February 2008 is not a month end (2008 is a leap year): the schedule runs on the
  // 28th, the coupon before maturity is 28 August 2007 and the last period a whole one of 184
  // days, with no odd days to maturity. (Taken as a month end it held 29 February 2008, a day
  // after maturity, and counted 181 odd days from 31 August 2007.)
  ResultItems leap = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 5)
                         .settle("071010").maturity("080228").yield(5).run();
  EXPECT_EQ(leap[ITEM_BEGIN_DATE], 20070828);
  EXPECT_EQ(leap[ITEM_FIRST_CPN_DATE], 20080228);
  EXPECT_EQ(leap[ITEM_DPM], 0);
  EXPECT_EQ(leap[ITEM_DMP], 184);
  EXPECT_EQ(leap[ITEM_E], 184);
  // 29 February 2008 and 28 February 2007 are month ends: their schedules run on month ends.
  ResultItems end29 = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 5)
                          .settle("071010").maturity("080229").yield(5).run();
  EXPECT_EQ(end29[ITEM_BEGIN_DATE], 20070831);
  EXPECT_EQ(end29[ITEM_E], 182);
  ResultItems common = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 5)
                           .settle("061010").maturity("070228").yield(5).run();
  EXPECT_EQ(common[ITEM_BEGIN_DATE], 20060831);
  EXPECT_EQ(common[ITEM_DMP], 181);
}

TEST(ScheduleItems, PeriodsCountedInTheSecurityOwnSchedule) {
  // Maturity 28 August 2030: the coupon of 28 February 2028 ends a period from 28 August 2027 of
  // 184 days. Counted back from 28 February 2028 as a month end it began on 31 August (181 days).
  ResultItems aug = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 6)
                        .settle("271015").maturity("300828").yield(6).run();
  EXPECT_EQ(aug[ITEM_BEGIN_DATE], 20270828);
  EXPECT_EQ(aug[ITEM_E], 184);
  EXPECT_EQ(aug[ITEM_A], 48);
  // A quarterly day-30 schedule (maturity 30 May 2030) settled after the month end 30 November
  // 2028: the next coupon, "30 February" 2029, is one period on. Stepping from 30 November on
  // month ends reached 28 February, short of it, and counted the first coupon twice.
  ResultItems day30 = Security::periodic(BASIS_30_360, YLD_SIA, 4, 8)
                          .settle("281215").maturity("300530").yield(8).run();
  EXPECT_EQ(day30[ITEM_BEGIN_DATE], 20281130);
  EXPECT_EQ(day30[ITEM_FIRST_CPN_DATE], 20290230);
  EXPECT_EQ(day30[ITEM_PDS_BEGIN_TO_FIRST], 1);
  EXPECT_EQ(day30[ITEM_N_TO_MATURITY], 6);
}

// The schedule of a regular bond stated by hand: maturity stepped back by whole periods, each
// date on the maturity's day, or on its month's last day when maturity is the last day of its
// month (a day-30 schedule keeps "30 February").
CalDate stepped_back(const CalDate& maturity, int freq, int periods) {
  const int months = 12 / freq;
  int index = 12 * maturity.year + maturity.month - 1 - periods * months;
  CalDate d{static_cast<int16_t>(index / 12), static_cast<int16_t>(index % 12 + 1), maturity.day};
  if (maturity.day == days_in_month(maturity.year, maturity.month))
    d.day = static_cast<int16_t>(days_in_month(d.year, d.month));
  return d;
}

TEST(ScheduleItems, RegularBondSweepAroundSettlement) {
  // Maturities on ordinary days, on month ends of every length, on 28 February of common and
  // leap years, on 29 February and on day 30.
  const CalDate maturities[] = {
      calendar_date(2017, 11, 15), calendar_date(2019, 2, 28), calendar_date(2020, 2, 28),
      calendar_date(2020, 2, 29),  calendar_date(2020, 5, 30), calendar_date(2020, 5, 31),
      calendar_date(2020, 8, 30),  calendar_date(2020, 8, 31), calendar_date(2020, 11, 30),
      calendar_date(2021, 1, 31)};
  for (const CalDate& M : maturities)
    for (int f : {1, 2, 3, 4, 6, 12})
      for (int basis : {BASIS_ACT_ACT, BASIS_30_360}) {
        // Settlement on, beside and between the coupon dates of two years, and at month ends.
        std::vector<CalDate> settles;
        for (int k = 1; k <= 2 * f + 1; ++k) {
          const CalDate c = stepped_back(M, f, k);
          const CalDate before = stepped_back(M, f, k + 1);
          for (int offset : {-1, 0, 1, 12}) {
            CalDate s = c;
            s.day = static_cast<int16_t>(s.day + offset);
            if (s.day > days_in_month(s.year, s.month) || s.day < 1) continue;
            settles.push_back(s);
          }
          settles.push_back(
              calendar_date(before.year, before.month, days_in_month(before.year, before.month)));
        }
        for (const CalDate& S : settles) {
          if (!date_before(S, M)) continue;
          // The schedule dates around settlement: on or before it, and after it.
          int k = 1;
          while (date_after(stepped_back(M, f, k), S)) ++k;
          const CalDate previous = stepped_back(M, f, k);
          const CalDate next = stepped_back(M, f, k - 1);
          Security s = Security::periodic(basis, YLD_SIA, f, 6).settle(S).maturity(M).yield(6);
          const ResultItems it = s.run();
          const std::string what = "maturity " + shown(M) + " settle " + shown(S) + " freq " +
                                   std::to_string(f) + " basis " + std::to_string(basis);
          ASSERT_EQ(it[ITEM_PDS_BEGIN_TO_FIRST], 1) << what;
          ASSERT_EQ(it.date(ITEM_BEGIN_DATE), previous) << what;
          ASSERT_EQ(it.date(ITEM_FIRST_CPN_DATE), next) << what;
          const double E = basis == BASIS_ACT_ACT ? actual_days(previous, next) : 360 / f;
          ASSERT_EQ(it[ITEM_E], E) << what;
          ASSERT_EQ(it[ITEM_A], days_between(previous, S, basis)) << what;
          // 30/360 counts from the end of February without a February rule (28 February to
          // 30 August is 182 days), so a settlement on the 29th or 30th before a coupon on the 31st
          // accrues up to two days more than the period's 360 / f. That is the day count's
          // convention; everywhere else the accrued days stay within the period.
          const bool from_end_of_february = basis == BASIS_30_360 && previous.month == 2 &&
                                            previous.day == days_in_month(previous.year, 2);
          ASSERT_LE(it[ITEM_A], it[ITEM_E] + (from_end_of_february ? 2 : 0)) << what;
        }
      }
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
