#include "engine/calendar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tarvelin {
namespace {

CalDate D(int y, int m, int d) {
  return CalDate{static_cast<int16_t>(y), static_cast<int16_t>(m), static_cast<int16_t>(d)};
}

std::string str(const CalDate& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

void set_text(DateText& t, const char* six) { std::memcpy(t, six, 6); }

// The window the program used before the moving window: 56 to 99 are 19YY, 00 to 55 are 20YY.
constexpr int kWindow1956 = 1956;

TEST(DayCounts, ThirtyThreeSixtyAndActual) {
  struct Case { CalDate a, b; int basis; int32_t expected; };
  const Case cases[] = {
      // 30/360: a 31st becomes the 30th; the end day only when the start is then the 30th.
      {D(2005, 1, 31), D(2005, 3, 31), BASIS_30_360, 60},
      {D(2005, 1, 30), D(2005, 3, 31), BASIS_30_360, 60},
      {D(2005, 1, 29), D(2005, 3, 31), BASIS_30_360, 62},
      {D(2005, 2, 28), D(2005, 3, 31), BASIS_30_360, 33},  // no end-of-February rule
      {D(2008, 2, 15), D(2017, 11, 15), BASIS_30_360, 3510},
      // Actual: a stepped 30 February 2001 falls on 2 March.
      {D(2001, 2, 30), D(2001, 3, 1), BASIS_ACT_ACT, -1},
      {D(2008, 2, 15), D(2017, 11, 15), BASIS_ACT_360, 3561},
      {D(1992, 1, 2), D(1992, 4, 2), BASIS_ACT_360, 91},
      // A century span (1 January 1976 to 31 December 2075) does not fit 16 bits.
      {D(1976, 1, 1), D(2075, 12, 31), BASIS_ACT_ACT, 36524},
  };
  for (const Case& c : cases)
    EXPECT_EQ(days_between(c.a, c.b, c.basis), c.expected)
        << str(c.a) << " to " << str(c.b) << " basis " << c.basis;
}

TEST(MonthArithmetic, MonthEndsAndSteps) {
  // A month end is the last day of its month: 28 February only in common years. (A bond maturing
  // on 28 February of a leap year pays on the 28th; counting that day as a month end put a
  // coupon date on 29 February, a day after maturity.)
  EXPECT_FALSE(is_month_end(D(2000, 2, 28)));
  EXPECT_FALSE(is_month_end(D(2008, 2, 28)));
  EXPECT_TRUE(is_month_end(D(2000, 2, 29)));
  EXPECT_TRUE(is_month_end(D(2001, 2, 28)));
  EXPECT_TRUE(is_month_end(D(1900, 2, 28)));  // 1900 is a common year
  EXPECT_TRUE(is_month_end(D(2001, 4, 30)));
  EXPECT_FALSE(is_month_end(D(2001, 4, 29)));
  EXPECT_FALSE(is_month_end(D(2001, 2, 29)));  // does not exist in a common year
  EXPECT_EQ(add_months(D(2005, 8, 30), -6), D(2005, 2, 30));
  EXPECT_EQ(add_months(D(2005, 1, 15), -1), D(2004, 12, 15));
  EXPECT_EQ(add_months(D(2005, 11, 15), 26), D(2008, 1, 15));
  EXPECT_EQ(days_in_month(1900, 2), 28);
  EXPECT_EQ(days_in_month(2000, 2), 29);
}

TEST(DateNumbers, RoundTrip) {
  EXPECT_EQ(date_to_number(D(2008, 2, 15)), 20080215.0);
  EXPECT_EQ(number_to_date(20080215.0), D(2008, 2, 15));
  EXPECT_EQ(number_to_date(0.0), D(0, 0, 0));
}

TEST(PeriodDays, BasisRules) {
  // Act/365 with two coupons a year is the actual half-year, not 182 or 183 by rule.
  EXPECT_EQ(period_days(D(2008, 2, 15), D(2008, 5, 15), BASIS_ACT_365, 2), 182);  // 15 Nov - 15 May
  EXPECT_EQ(period_days(D(2008, 6, 1), D(2008, 11, 15), BASIS_ACT_365, 2), 184);  // 15 May - 15 Nov
  EXPECT_EQ(period_days(D(2008, 2, 15), D(2008, 5, 15), BASIS_ACT_ACT, 2), 182);
  // Act/Act for a date before the period: the length of the period that holds it.
  EXPECT_EQ(period_days(D(2008, 2, 15), D(2008, 11, 15), BASIS_ACT_ACT, 2), 182);
  EXPECT_EQ(period_days(D(2008, 2, 15), D(2008, 5, 15), BASIS_ACT_360, 2), 180);
  EXPECT_EQ(period_days(D(2008, 2, 15), D(2008, 5, 15), BASIS_30_360, 4), 90);
  // Days of the year of money-market formulas (freq 1, next = maturity).
  EXPECT_EQ(period_days(D(1992, 1, 2), D(1992, 4, 2), BASIS_ACT_360, 1), 360);
  EXPECT_EQ(period_days(D(1992, 1, 2), D(1992, 4, 2), BASIS_ACT_365, 1), 365);
  EXPECT_EQ(period_days(D(1992, 1, 2), D(1992, 4, 2), BASIS_ACT_ACT, 1), 366);  // 2 Apr 91 - 2 Apr 92
  EXPECT_EQ(period_days(D(1992, 1, 2), D(1992, 4, 2), BASIS_ACT_ACT, 0), 0);
}

TEST(PeriodDays, CountedInTheSecuritySchedule) {
  // A coupon date that happens to be a month end in a schedule kept on a day has that
  // schedule's own date before it. Maturity 28 August 2030: the period to 28 February 2028 runs
  // from 28 August 2027, 184 days (not 181 from 31 August).
  const CalDate aug28 = D(2030, 8, 28);
  EXPECT_EQ(period_days(D(2027, 10, 15), D(2028, 2, 28), aug28, BASIS_ACT_ACT, 2), 184);
  // Maturity 30 May 2030: 30 November is a month end, its period still starts on 30 May.
  const CalDate may30 = D(2030, 5, 30);
  EXPECT_EQ(period_days(D(2027, 10, 15), D(2027, 11, 30), may30, BASIS_ACT_ACT, 2), 184);
  EXPECT_EQ(period_days(D(2027, 10, 15), D(2027, 11, 30), may30, BASIS_ACT_365, 2), 184);
  // A date before the period: the length of the schedule's period that holds it.
  EXPECT_EQ(period_days(D(2027, 4, 1), D(2027, 11, 30), may30, BASIS_ACT_ACT, 2), 181);  // 30 Nov 26 - 30 May 27
  // In a month-end schedule the period to 30 November starts on 31 May.
  EXPECT_EQ(period_days(D(2027, 10, 15), D(2027, 11, 30), D(2030, 5, 31), BASIS_ACT_ACT, 2), 183);
}

TEST(CouponDateNear, MonthEndAndShortMonthSchedules) {
  struct Case { CalDate anchor, target; int step; bool inclusive; CalDate expected; };
  const Case cases[] = {
      // Anchored on 31 August: the schedule runs on the last days of February and August.
      {D(2005, 8, 31), D(2005, 3, 15), -2, true, D(2005, 2, 28)},
      {D(2005, 8, 31), D(2004, 3, 1), -2, true, D(2004, 2, 29)},
      // 28 February 2008 is not the last day of its month (2008 is a leap year): the schedule runs
      // on the 28th and never reaches 29 February, a day after maturity.
      {D(2008, 2, 28), D(2008, 2, 28), -2, false, D(2007, 8, 28)},
      {D(2008, 2, 28), D(2007, 12, 1), 2, false, D(2008, 2, 28)},
      // 29 February 2008 and 28 February 2007 are month ends: their schedules run on month ends.
      {D(2008, 2, 29), D(2008, 2, 29), -2, false, D(2007, 8, 31)},
      {D(2007, 2, 28), D(2006, 12, 1), 2, false, D(2007, 2, 28)},
      {D(2007, 2, 28), D(2007, 3, 1), 2, false, D(2007, 8, 31)},
      // Anchored on 30 August the schedule holds 30 February.
      {D(2005, 8, 30), D(2005, 3, 1), -2, true, D(2005, 2, 30)},
      // A schedule date qualifies only when inclusive.
      {D(2017, 11, 15), D(2008, 5, 15), 2, true, D(2008, 5, 15)},
      {D(2017, 11, 15), D(2008, 5, 15), 2, false, D(2008, 11, 15)},
      {D(2017, 11, 15), D(2008, 5, 15), -2, false, D(2007, 11, 15)},
      {D(2009, 8, 15), D(2000, 5, 13), 12, false, D(2000, 5, 15)},
      {D(2009, 8, 15), D(2000, 5, 13), -1, true, D(1999, 8, 15)},
  };
  for (const Case& c : cases) {
    CalDate out;
    ASSERT_TRUE(coupon_date_near(c.anchor, c.target, c.step, c.inclusive, out));
    EXPECT_EQ(out, c.expected) << "anchor " << str(c.anchor) << " target " << str(c.target)
                               << " step " << c.step << " got " << str(out);
  }
  CalDate untouched = D(1, 2, 3);
  EXPECT_FALSE(coupon_date_near(D(2005, 8, 31), D(2005, 3, 15), 5, true, untouched));
  EXPECT_EQ(untouched, D(1, 2, 3));
}

// The schedule rules stated step by step, to check the direct computations against.
CalDate stepped_near(const CalDate& anchor, const CalDate& target, int step, bool inclusive) {
  bool month_end = is_month_end(anchor);
  int months = 12 / (step < 0 ? -step : step);
  CalDate c{static_cast<int16_t>(target.year + (step < 0 ? 1 : -1)), anchor.month, anchor.day};
  if (month_end) c.day = static_cast<int16_t>(days_in_month(c.year, c.month));
  auto move = [&](int n) {
    c = add_months(c, n);
    if (month_end) c.day = static_cast<int16_t>(days_in_month(c.year, c.month));
  };
  if (step < 0) {
    while (date_after(c, target) || (c == target && !inclusive)) move(-months);
  } else {
    while (date_before(c, target) || (c == target && !inclusive)) move(months);
  }
  return c;
}

int32_t stepped_count(const CalDate& from, const CalDate& to, int freq, const CalDate& anchor) {
  bool month_end = is_month_end(anchor);
  int32_t n = 0;
  for (CalDate c = from; date_before(c, to); ++n) {
    c = add_months(c, 12 / freq);
    if (month_end) c.day = static_cast<int16_t>(days_in_month(c.year, c.month));
  }
  return n;
}

TEST(CouponDateNear, DirectFormAgreesWithStepping) {
  const CalDate anchors[] = {D(2017, 11, 15), D(2005, 8, 31), D(2008, 2, 28), D(2005, 8, 30),
                             D(2021, 3, 1), D(2009, 1, 31)};
  const int freqs[] = {1, 2, 3, 4, 6, 12};
  for (const CalDate& anchor : anchors)
    for (int f : freqs)
      for (int day = 0; day < 800; day += 7) {
        CalDate target = add_months(D(2006, 1, 1), day / 28);
        target.day = static_cast<int16_t>(1 + day % 31);
        for (int step : {f, -f})
          for (bool inclusive : {false, true}) {
            CalDate out;
            coupon_date_near(anchor, target, step, inclusive, out);
            ASSERT_EQ(out, stepped_near(anchor, target, step, inclusive))
                << "anchor " << str(anchor) << " target " << str(target) << " step " << step;
          }
      }
}

TEST(CountPeriods, DirectFormAgreesWithStepping) {
  // Each from with the anchor of its schedule: month-end dates in schedules kept on a day, and
  // the other way round.
  struct FromAnchor { CalDate from, anchor; };
  const FromAnchor starts[] = {
      {D(2007, 11, 15), D(2017, 11, 15)}, {D(2005, 8, 31), D(2005, 8, 31)},
      {D(2008, 2, 29), D(2005, 8, 31)},   {D(2005, 8, 30), D(2005, 8, 30)},
      {D(2028, 11, 30), D(2030, 5, 30)},  {D(2007, 2, 28), D(2008, 2, 28)},
      {D(2007, 4, 30), D(2009, 1, 31)},
  };
  const int freqs[] = {1, 2, 3, 4, 6, 12};
  for (const FromAnchor& s : starts)
    for (int f : freqs)
      for (int day = -40; day < 12000; day += 37) {
        CalDate to = add_months(s.from, day / 30);
        to.day = static_cast<int16_t>(1 + (day + 400) % 31);
        ASSERT_EQ(count_periods(s.from, to, f, s.anchor), stepped_count(s.from, to, f, s.anchor))
            << "from " << str(s.from) << " to " << str(to) << " freq " << f;
      }
  const CalDate regular = D(2017, 11, 15);
  EXPECT_EQ(count_periods(D(2008, 5, 15), D(2017, 11, 15), 2, regular), 19);
  EXPECT_EQ(count_periods(D(2017, 11, 15), D(2008, 5, 15), 2, regular), 0);
  EXPECT_EQ(count_periods(D(2008, 5, 15), D(2017, 11, 15), 0, regular), 0);
  EXPECT_EQ(count_periods(D(2008, 5, 15), D(2017, 11, 15), 24, regular), 0);  // no whole-month step
}

TEST(CountPeriods, StepsKeepTheScheduleOwnMonthEndRule) {
  // A quarterly schedule on day 30 (maturity 30 May 2030) holds 30 November 2028 and then
  // "30 February" 2029: one step, although 30 November is a month end. Stepping it on month ends
  // reached 28 February, before 30 February, and counted 2.
  EXPECT_EQ(count_periods(D(2028, 11, 30), D(2029, 2, 30), 4, D(2030, 5, 30)), 1);
  // In a month-end schedule (maturity 31 May 2030) the same steps run on the last days.
  EXPECT_EQ(count_periods(D(2028, 11, 30), D(2029, 2, 28), 4, D(2030, 5, 31)), 1);
  EXPECT_EQ(count_periods(D(2028, 11, 30), D(2029, 3, 1), 4, D(2030, 5, 31)), 2);
}

TEST(DateTexts, TwoDigitYearWindowAtBothEdges) {
  struct Case { const char* text; int window; CalDate expected; };
  const Case cases[] = {
      {"550101", kWindow1956, D(2055, 1, 1)},
      {"560101", kWindow1956, D(1956, 1, 1)},
      {"000229", kWindow1956, D(2000, 2, 29)},
      // The window of a program run in 2026: 1976 to 2075.
      {"760101", 1976, D(1976, 1, 1)},
      {"751231", 1976, D(2075, 12, 31)},
      {"560815", 1976, D(2056, 8, 15)},  // a 30-year bond issued in 2026
      {"12a456", 1976, D(0, 0, 0)},      // any non-digit gives no date
  };
  for (const Case& c : cases) {
    DateText t;
    set_text(t, c.text);
    EXPECT_EQ(parse_date_text(t, c.window), c.expected) << c.text << " window " << c.window;
  }
}

TEST(DateTexts, Validity) {
  struct Case { const char* text; int window; bool valid; };
  const Case cases[] = {
      {"000229", 1956, true},    // 2000 is a leap year
      {"000229", 2001, false},   // the same text is 2100 in a window from 2001: not a leap year
      {"991231", 1976, true},
      {"991301", 1976, false},
      {"990100", 1976, false},
      {"990431", 1976, false},
      {" 10101", 1976, true},    // a pair read with a leading blank
      {"\t1\r2 1", 1976, true},   // any white space atoi skips: tab, carriage return
      {"\f1\v1 1", 1976, true},   // form feed, vertical tab
      {"9912x1", 1976, false},   // "x1" reads as 0
      {"-10101", 1976, false},   // negative year
  };
  for (const Case& c : cases) {
    DateText t;
    set_text(t, c.text);
    EXPECT_EQ(valid_date_text(t, c.window), c.valid) << c.text << " window " << c.window;
  }
}

TEST(DateTexts, Reformat) {
  EXPECT_EQ(reformat_date_text("123199", "MM-DD-YY", "YYMMDD"), "991231");
  EXPECT_EQ(reformat_date_text("991231", "YYMMDD", "MM-DD-YY"), "123199");
  // "YYYYMMDD" asks for a third and fourth Y that "MM-DD-YY" lacks: two characters short.
  EXPECT_EQ(reformat_date_text("123199", "MM-DD-YY", "YYYYMMDD"), "991231");
  EXPECT_EQ(reformat_date_text("1231", "MM-DD-YY", "YYMMDD"), "1231");  // src too short for YY
}

TEST(DayNumbers, StoredForm) {
  struct Case { const char* text; int window; uint16_t expected; };
  const Case cases[] = {
      {"800101", kWindow1956, 28001},
      {"791231", kWindow1956, 28000},
      {"551231", kWindow1956, 55759},
      {"560101", kWindow1956, 19235},
      {"751231", 1976, 63064},  // last day of today's window, still below the overflow bound
  };
  for (const Case& c : cases) {
    DateText t;
    set_text(t, c.text);
    DayNumber n = date_text_to_day_number(t, c.window);
    EXPECT_EQ(n.value, c.expected) << c.text;
    EXPECT_FALSE(n.overflow) << c.text;
    DateText back;
    day_number_to_date_text(n.value, back);
    EXPECT_EQ(std::string(back, 6), c.text);
  }
  DateText none;
  set_text(none, "000000");
  EXPECT_EQ(date_text_to_day_number(none, 1976).value, 0);
  DateText zeros;
  day_number_to_date_text(0, zeros);
  EXPECT_EQ(std::string(zeros, 6), std::string(6, '\0'));
}

TEST(DayNumbers, OverflowIsReportedWithTheLowBits) {
  DateText t;
  set_text(t, "991231");  // 31 December 2099 in a window from 2000
  DayNumber n = date_text_to_day_number(t, 2000);
  EXPECT_TRUE(n.overflow);
  EXPECT_EQ(n.value, static_cast<uint16_t>(63064 + 8766));  // 24 years (6 leap) past 2075
  EXPECT_STREQ(kDayNumberOverflowMessage, "julian date conversion problem.  result greater than int.");
}

TEST(DateTimeValues, ReadAndWrite) {
  EXPECT_EQ(text_to_seconds("550101", "YYMMDD"), 86400u);  // 55 is 1955 here
  EXPECT_EQ(text_to_seconds("19550102000001", "YYYYMMDDHHNNSS"), 2u * 86400u + 1u);
  EXPECT_EQ(text_to_seconds("561301", "YYMMDD"), 0u);  // month 13
  EXPECT_EQ(text_to_seconds("550230", "YYMMDD"), 0u);  // 30 February
  EXPECT_EQ(text_to_seconds("5601", "YYMMDD"), 0u);    // text ends inside a field
  EXPECT_NE(text_to_seconds("560229", "YYMMDD"), 0u);  // 1956 is divisible by 4

  uint32_t v = text_to_seconds("20080215133007", "YYYYMMDDHHNNSS");
  char out[15];
  seconds_to_text(v, "YYYYMMDDHHNNSS", true, out);
  EXPECT_STREQ(out, "20080215133007");
  seconds_to_text(v, "YY-MM-DD", true, out);
  EXPECT_STREQ(out, "080215");
  seconds_to_text(v, "YYMMDD", false, out);  // years since 1955, months from 0
  EXPECT_STREQ(out, "530115");
  seconds_to_text(0, "YYMMDD", true, out);
  EXPECT_EQ(std::memcmp(out, std::string(15, '\0').data(), 15), 0);

  LocalDateTime t{2008, 2, 15, 9, 5, 7};
  now_text(t, out);
  EXPECT_STREQ(out, "20080215090507");
}

}  // namespace
}  // namespace tarvelin
