// The working of a calculation: the formula each worked example takes, its cash flows with their
// dates, and the sums the working view prints against the price; the trace a results run keeps
// of the pricing forms and the yield solves, and that keeping it changes no result.
#include "engine/working.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/conventions.h"
#include "engine/result_items.h"
#include "engine/validation.h"
#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::calendar_date;
using testing::Security;
using testing::shown;

struct Traced {
  ResultItems items;
  CalcTrace trace;
};
// A results run that keeps its trace, of a record that passes its checks.
Traced run_traced(const Security& s) {
  Traced t;
  const CheckResult check = check_security(s.r);
  EXPECT_TRUE(check.passed) << check.message;
  run_results(s.r, t.items, false, &t.trace);
  return t;
}

struct WorkingCase {
  std::string scenario;
  Security security;
  FormulaTaken formula;
  double price;      // the worked example's price before concession and rounding
  double tolerance;  // the digits it was given to
  std::size_t flows;
  CalDate first_date;
};

Security bill() {
  Security s = Security::money_market(CPN_DISCOUNT, BASIS_ACT_360, 0);
  return s.settle("080216").maturity("080301").trade(BASIS_DISCOUNT, 5.25);
}

const WorkingCase kCases[] = {
    {"30/360 bond, regular periods",
     Security::periodic(BASIS_30_360, YLD_SIA, 2, 5.75).settle("080215").maturity("171115").yield(6.5),
     FormulaTaken::SEVERAL_PERIODS, 94.6343616, 5e-8, 20, calendar_date(2008, 5, 15)},
    {"same bond on Act/Act",
     Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 5.75).settle("080215").maturity("171115").yield(6.5),
     FormulaTaken::SEVERAL_PERIODS, 94.6354492, 5e-8, 20, calendar_date(2008, 5, 15)},
    {"odd short first coupon",
     Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 7.85)
         .issue("081015").first_coupon("090301").settle("081111").maturity("210301").yield(6.25),
     FormulaTaken::SEVERAL_PERIODS, 113.597717, 5e-7, 25, calendar_date(2009, 3, 1)},
    {"settlement in an odd last period",
     Security::periodic(BASIS_30_360, YLD_SIA, 2, 3.75)
         .last_full("071015").settle("080207").maturity("080615").yield(4.05),
     FormulaTaken::ODD_LAST_PERIOD, 99.878286, 5e-7, 1, calendar_date(2008, 6, 15)},
    {"interest at maturity",
     Security::money_market(CPN_AT_MATURITY, BASIS_30_360, 6.1)
         .issue("071111").settle("080215").maturity("080413").yield(6.1),
     FormulaTaken::AT_MATURITY, 99.9844989, 5e-8, 1, calendar_date(2008, 4, 13)},
    {"discount security at a discount rate", bill(), FormulaTaken::DISCOUNT_AT_RATE, 99.7958333, 5e-8, 1,
     calendar_date(2008, 3, 1)},
    {"US Treasury form",
     Security::periodic(BASIS_ACT_ACT, YLD_US_TREAS, 2, 5.75).settle("080215").maturity("171115").yield(6.5),
     FormulaTaken::SEVERAL_TREASURY, 0, 0, 20, calendar_date(2008, 5, 15)},
    {"US Treasury form, odd short first coupon",
     Security::periodic(BASIS_ACT_ACT, YLD_US_TREAS, 2, 7.85)
         .issue("081015").first_coupon("090301").settle("081111").maturity("210301").yield(6.25),
     FormulaTaken::SEVERAL_TREASURY, 0, 0, 25, calendar_date(2009, 3, 1)},
    {"US Treasury form, long first coupon settled in its first period",
     Security::periodic(BASIS_ACT_ACT, YLD_US_TREAS, 2, 7.85)
         .issue("080715").first_coupon("090301").settle("080801").maturity("210301").yield(6.25),
     FormulaTaken::SEVERAL_TREASURY, 0, 0, 25, calendar_date(2009, 3, 1)},
    {"US Treasury form, long first coupon settled in its last period",
     Security::periodic(BASIS_ACT_ACT, YLD_US_TREAS, 2, 7.85)
         .issue("080715").first_coupon("090301").settle("081001").maturity("210301").yield(6.25),
     FormulaTaken::SEVERAL_TREASURY, 0, 0, 25, calendar_date(2009, 3, 1)},
    {"long first coupon settled in its first period",
     Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 7.85)
         .issue("080715").first_coupon("090301").settle("080801").maturity("210301").yield(6.25),
     FormulaTaken::SEVERAL_PERIODS, 0, 0, 25, calendar_date(2009, 3, 1)},
    {"odd last period over several periods",
     Security::periodic(BASIS_30_360, YLD_SIA, 2, 3.75).last_full("071015").settle("050207").maturity("080615")
         .yield(4.05),
     FormulaTaken::SEVERAL_PERIODS, 0, 0, 7, calendar_date(2005, 4, 15)},
};

// Each example takes its formula; its flows end at maturity and start on the next payment date,
// and their present values, less the formula's accrued interest, are the worked price (the
// Treasury form, which has no worked price, is checked against its own price item).
TEST(Working, WorkedExamplesSumToTheirPrice) {
  for (const WorkingCase& c : kCases) {
    SCOPED_TRACE(c.scenario);
    const Traced t = run_traced(c.security);
    const Working w = working_of(c.security.r, t.items, t.trace);
    EXPECT_EQ(w.formula, c.formula);
    ASSERT_EQ(w.flows.size(), c.flows);
    EXPECT_EQ(w.flows.front().date, c.first_date) << shown(w.flows.front().date);
    EXPECT_EQ(w.flows.back().date, maturity_date(c.security.r)) << shown(w.flows.back().date);
    double sum = 0;
    for (const CashFlow& f : w.flows) {
      EXPECT_DOUBLE_EQ(f.present_value, f.amount * f.discount) << shown(f.date);
      sum += f.present_value;
    }
    EXPECT_DOUBLE_EQ(w.sum_present_value, sum);
    EXPECT_DOUBLE_EQ(w.clean, w.sum_present_value - w.accrued);
    const double expected = c.tolerance > 0 ? c.price : t.items[ITEM_PRICE_TO_MATURITY];
    EXPECT_NEAR(w.clean, expected, c.tolerance > 0 ? c.tolerance : 1e-9);
  }
}

// The regular bond pays every coupon on its schedule date, the redemption with the last; the odd
// first coupon pays its fraction of a full one, and the odd last period one payment of the
// redemption with the coupon for the fraction.
TEST(Working, FlowsFollowTheSchedule) {
  const Traced regular = run_traced(kCases[0].security);
  const Working w = working_of(kCases[0].security.r, regular.items, regular.trace);
  for (std::size_t i = 0; i + 1 < w.flows.size(); ++i) {
    EXPECT_DOUBLE_EQ(w.flows[i].amount, 2.875) << i;
    EXPECT_EQ(w.flows[i].date.day, 15) << shown(w.flows[i].date);
    EXPECT_DOUBLE_EQ(w.flows[i + 1].time - w.flows[i].time, 1) << i;
  }
  EXPECT_DOUBLE_EQ(w.flows.back().amount, 102.875);
  EXPECT_DOUBLE_EQ(w.flows.front().time, 0.5);  // 90 of 180 days to the first coupon

  const Traced odd_first = run_traced(kCases[2].security);
  const Working f = working_of(kCases[2].security.r, odd_first.items, odd_first.trace);
  EXPECT_NEAR(f.flows.front().amount, 3.925 * 137 / 181, 1e-12);
  EXPECT_NEAR(f.accrued, 3.925 * 27 / 181, 1e-12);

  const Traced odd_last = run_traced(kCases[3].security);
  const Working l = working_of(kCases[3].security.r, odd_last.items, odd_last.trace);
  EXPECT_NEAR(l.flows.front().amount, 100 + 1.875 * (60.0 / 180 + 1), 1e-12);
  EXPECT_NEAR(l.flows.front().time, 68.0 / 180 + 60.0 / 180, 1e-12);
}

// Keeping the trace changes no item; the trace holds the form the price took and, for a monthly
// bond whose plain iteration cannot converge from 0.05 a month, a solve that says the safeguarded
// search found the root the yield item holds; a closed-form yield keeps no solve.
TEST(Working, TheTraceRecordsTheSameCalculation) {
  const Security monthly = Security::periodic(BASIS_30_360, YLD_SIA, 12, 6.5)
                               .settle("000513").maturity("090815").price(96.6008642);
  for (const Security& s : {monthly, kCases[0].security, kCases[3].security, bill()}) {
    const Traced traced = run_traced(s);
    ResultItems plain;
    run_results(s.r, plain, false);
    EXPECT_EQ(std::memcmp(traced.items.value.data(), plain.value.data(), sizeof plain.value), 0);
  }
  const Traced t = run_traced(monthly);
  ASSERT_TRUE(t.trace.form_to_maturity.has_value());
  EXPECT_TRUE(t.trace.form_to_maturity->several);
  ASSERT_TRUE(t.trace.to_maturity.has_value());
  const SolverTrace& solve = *t.trace.to_maturity;
  EXPECT_NE(solve.plain_end, SolverEnd::CONVERGED);
  EXPECT_TRUE(solve.found);
  EXPECT_LT(std::fabs(solve.residual), kPriceTolerance);
  ASSERT_FALSE(solve.evaluations.empty());
  EXPECT_FALSE(solve.evaluations.front().safeguarded);
  EXPECT_TRUE(solve.evaluations.back().safeguarded);
  EXPECT_EQ(solve.evaluations.front().x, 0.05);
  EXPECT_DOUBLE_EQ(solve.root * 12 * 100, t.items[ITEM_YIELD_TO_MATURITY]);
  EXPECT_FALSE(t.trace.to_call.has_value());

  const Traced one_period = run_traced(kCases[3].security);
  EXPECT_FALSE(one_period.trace.to_maturity.has_value());
  EXPECT_FALSE(one_period.trace.form_to_maturity->several);
}

}  // namespace
}  // namespace tarvelin
