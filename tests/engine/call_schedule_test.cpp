#include "engine/call_schedule.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/conventions.h"
#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::calendar_date;
using testing::Security;
using testing::shown;

ScheduleEntry call(int y, int m, int d, double price) {
  return ScheduleEntry{ScheduleKind::CALL, calendar_date(y, m, d), price};
}
ScheduleEntry put(int y, int m, int d, double price) {
  return ScheduleEntry{ScheduleKind::PUT, calendar_date(y, m, d), price};
}

// A 6 % semiannual bond settled on 15 January 2020 and maturing on 15 January 2035, callable on
// five coupon dates at prices stepping down to par.
Security callable() {
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 6);
  s.settle("200115").maturity("350115");
  return s;
}
std::vector<ScheduleEntry> five_steps() {
  // Given out of order: the engine keeps them in date order.
  return {call(2027, 1, 15, 101.5), call(2025, 1, 15, 103), call(2026, 1, 15, 102),
          call(2029, 1, 15, 100), call(2028, 1, 15, 101)};
}

ScheduleFigures figures_at(Security s, int basis, double value,
                           const std::vector<ScheduleEntry>& schedule) {
  s.trade(basis, value);
  ScheduleFigures f = price_schedule(s.r, schedule);
  EXPECT_TRUE(f.calculated) << f.message;
  return f;
}

TEST(CallSchedule, RowsInDateOrderThenMaturity) {
  const ScheduleFigures f = figures_at(callable(), BASIS_PRICE_DECIMAL, 104, five_steps());
  ASSERT_EQ(f.rows.size(), 6u);
  for (std::size_t i = 1; i + 1 < f.rows.size(); ++i)
    EXPECT_TRUE(date_before(f.rows[i - 1].date, f.rows[i].date)) << i;
  EXPECT_TRUE(f.rows.back().maturity);
  EXPECT_EQ(f.rows.back().date, calendar_date(2035, 1, 15));
  EXPECT_EQ(f.rows.back().redemption, 100);
}

// At a premium the first call is the workout; at a discount maturity is.
TEST(CallSchedule, WorkoutIsAnEarlyCallAtAPremiumAndMaturityAtADiscount) {
  const struct {
    double price;
    CalDate workout;
  } cases[] = {{112, calendar_date(2025, 1, 15)}, {90, calendar_date(2035, 1, 15)}};
  for (const auto& c : cases) {
    const ScheduleFigures f = figures_at(callable(), BASIS_PRICE_DECIMAL, c.price, five_steps());
    ASSERT_GE(f.workout, 0);
    EXPECT_EQ(f.rows[f.workout].date, c.workout) << c.price << " " << shown(f.rows[f.workout].date);
    for (const DateFigure& d : f.rows) EXPECT_LE(f.rows[f.workout].yield, d.yield) << shown(d.date);
    EXPECT_EQ(f.best_put, -1);
  }
}

// Every date's yield at a price, and price at a yield, is the one a calculation with that single
// call gives; maturity's is the calculation's figure to maturity.
TEST(CallSchedule, EachDateIsTheSingleCallCalculation) {
  const struct {
    int basis;
    double value;
  } trades[] = {{BASIS_PRICE_DECIMAL, 104.25}, {BASIS_PRICE_32NDS, 97.16}, {BASIS_YIELD, 5.1}};
  for (const auto& t : trades) {
    Security s = callable();
    s.trade(t.basis, t.value);
    const ScheduleFigures f = price_schedule(s.r, five_steps());
    ASSERT_TRUE(f.calculated) << f.message;
    EXPECT_EQ(f.at_price, t.basis != BASIS_YIELD);
    std::vector<ScheduleEntry> sorted = five_steps();
    sort_schedule(sorted);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      ResultItems it;
      ASSERT_TRUE(calculate(with_call(s.r, sorted[i]), it).calculated);
      EXPECT_EQ(f.rows[i].price, it[ITEM_PRICE_TO_CALL]) << t.basis << " row " << i;
      EXPECT_EQ(f.rows[i].yield, it[ITEM_YIELD_TO_CALL]) << t.basis << " row " << i;
      EXPECT_TRUE(f.rows[i].priced);
    }
    const ResultItems plain = s.run();
    EXPECT_EQ(f.rows.back().price, plain[ITEM_PRICE_TO_MATURITY]);
    EXPECT_EQ(f.rows.back().yield, plain[ITEM_YIELD_TO_MATURITY]);
  }
}

// The yield to one row at a dollar price, by a single-call (or plain) calculation at that price.
double yield_to_row(const Security& base, const DateFigure& row, double price) {
  Security s = base;
  s.price(price);
  if (row.maturity) return s.run()[ITEM_YIELD_TO_MATURITY];
  ResultItems it;
  EXPECT_TRUE(calculate(with_call(s.r, ScheduleEntry{row.kind, row.date, row.redemption}), it).calculated);
  return it[ITEM_YIELD_TO_CALL];
}

// At each crossover price the two dates yield the same, and on either side of it the workout is
// the one the crossover names.
TEST(CallSchedule, CrossoverPricesEqualTheYieldsAndFlipTheWorkout) {
  Security s = callable();
  s.rounding(ROUND_HALF_UP, 10);
  const ScheduleFigures f = figures_at(s, BASIS_PRICE_DECIMAL, 100, five_steps());
  ASSERT_GE(f.crossovers.size(), 2u);
  double previous = 1e9;
  for (const Crossover& x : f.crossovers) {
    EXPECT_LT(x.price, previous);
    previous = x.price;
    const double a = yield_to_row(s, f.rows[x.higher_price_row], x.price);
    const double b = yield_to_row(s, f.rows[x.lower_price_row], x.price);
    EXPECT_NEAR(a, b, 1e-9) << x.price;
    EXPECT_NEAR(a, x.yield, 1e-9) << x.price;
    const struct {
      double price;
      int workout;
    } sides[] = {{x.price + 0.01, x.higher_price_row}, {x.price - 0.01, x.lower_price_row}};
    for (const auto& side : sides) {
      const ScheduleFigures g = figures_at(s, BASIS_PRICE_DECIMAL, side.price, five_steps());
      EXPECT_EQ(g.workout, side.workout) << side.price;
    }
  }
  // The last crossover hands the workout to maturity.
  EXPECT_TRUE(f.rows[f.crossovers.back().lower_price_row].maturity);
}

// A date that is not a coupon date ends in an odd last period: redeemed at 100 it yields what the
// same bond maturing on that date after a last full coupon on the coupon date before it yields,
// and at its own price its yield prices back to the trade price.
TEST(CallSchedule, DateOffTheCouponScheduleEndsInAnOddLastPeriod) {
  Security at_par_call = callable();
  at_par_call.price(98.5);
  const ScheduleFigures f = price_schedule(at_par_call.r, {call(2027, 4, 1, 100)});
  ASSERT_TRUE(f.calculated) << f.message;
  ASSERT_TRUE(f.rows[0].priced);
  Security short_bond = callable();
  short_bond.maturity("270401").last_full("270115").price(98.5);
  const ResultItems it = short_bond.run();
  EXPECT_EQ(f.rows[0].yield, it[ITEM_YIELD_TO_MATURITY]);

  const ScheduleFigures premium = price_schedule(at_par_call.r, {call(2027, 4, 1, 102)});
  EXPECT_GT(premium.rows[0].yield, f.rows[0].yield);
  Security back = callable();
  back.yield(premium.rows[0].yield);
  const ScheduleFigures priced_back = price_schedule(back.r, {call(2027, 4, 1, 102)});
  EXPECT_NEAR(priced_back.rows[0].price, 98.5, 1e-6);
}

// Puts are shown with the holder's best put marked and never are the workout.
TEST(CallSchedule, PutsAreMarkedForTheHolderAndLeftOutOfTheWorst) {
  const std::vector<ScheduleEntry> schedule = {put(2023, 1, 15, 100), call(2025, 1, 15, 103),
                                               put(2026, 1, 15, 100), put(2030, 1, 15, 100)};
  const struct {
    int basis;
    double value;
  } trades[] = {{BASIS_PRICE_DECIMAL, 95}, {BASIS_PRICE_DECIMAL, 108}, {BASIS_YIELD, 7}};
  for (const auto& t : trades) {
    const ScheduleFigures f = figures_at(callable(), t.basis, t.value, schedule);
    auto figure = [&](const DateFigure& d) { return f.at_price ? d.yield : d.price; };
    ASSERT_GE(f.best_put, 0);
    ASSERT_GE(f.workout, 0);
    EXPECT_EQ(f.rows[f.best_put].kind, ScheduleKind::PUT);
    EXPECT_EQ(f.rows[f.workout].kind, ScheduleKind::CALL);
    for (const DateFigure& d : f.rows) {
      if (d.kind == ScheduleKind::PUT) {
        EXPECT_GE(figure(f.rows[f.best_put]), figure(d)) << t.value << " " << shown(d.date);
      } else {
        EXPECT_LE(figure(f.rows[f.workout]), figure(d)) << t.value << " " << shown(d.date);
      }
    }
  }
  // At a discount the earliest put is best for the holder: par sooner.
  const ScheduleFigures cheap = figures_at(callable(), BASIS_PRICE_DECIMAL, 95, schedule);
  EXPECT_EQ(cheap.rows[cheap.best_put].date, calendar_date(2023, 1, 15));
}

TEST(CallSchedule, RefusesARowThatCannotBeRedeemedNamingIt) {
  const struct {
    std::vector<ScheduleEntry> schedule;
    const char* message;
  } cases[] = {
      {{call(2025, 1, 15, 101), call(2020, 1, 15, 100)}, "Row 2: Date is on or before Settlement Date."},
      {{call(2019, 7, 15, 100)}, "Row 1: Date is on or before Settlement Date."},
      {{call(2035, 1, 16, 100)}, "Row 1: Date is after Maturity Date."},
      {{call(2026, 1, 15, 101), call(2027, 1, 15, 100), call(2026, 1, 15, 100)},
       "Row 3: Date is given twice."},
      {{call(2026, 1, 15, 0)}, "Row 1: Price must be above 0."},
      {{put(2026, 1, 15, -1)}, "Row 1: Price must be above 0."},
      {{call(2035, 1, 15, 100)}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(schedule_problem(callable().r, c.schedule), c.message);
    Security s = callable();
    s.price(100);
    const ScheduleFigures f = price_schedule(s.r, c.schedule);
    EXPECT_EQ(f.calculated, *c.message == 0) << c.message;
    if (*c.message) {
      EXPECT_EQ(f.message, c.message);
    }
  }
  std::vector<ScheduleEntry> many;
  for (int i = 0; i <= kScheduleRows; ++i) many.push_back(call(2021, 1 + i % 12, 1 + i / 12, 100));
  EXPECT_NE(schedule_problem(callable().r, many), "");
  many.pop_back();
  EXPECT_EQ(schedule_problem(callable().r, many), "");
}

TEST(CallSchedule, SaysWhyNothingIsPriced) {
  Security bill = Security::money_market(CPN_DISCOUNT, BASIS_ACT_360, 0);
  bill.settle("200115").maturity("200415").trade(BASIS_DISCOUNT, 4);
  EXPECT_EQ(price_schedule(bill.r, {}).message, "A schedule is priced for coupon securities only.");
  Security s = callable();
  s.trade(BASIS_DISCOUNT, 4);
  EXPECT_EQ(price_schedule(s.r, {}).message, "A schedule is priced at a price or a yield.");
  Security unfinished = callable();
  clear_record_date(unfinished.r, RecordDate::MATURITY);
  unfinished.price(100);
  const ScheduleFigures f = price_schedule(unfinished.r, {});
  EXPECT_FALSE(f.calculated);
  EXPECT_NE(f.message.find("Maturity Date"), std::string::npos) << f.message;
}

}  // namespace
}  // namespace tarvelin
