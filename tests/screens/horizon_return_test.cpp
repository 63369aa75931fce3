// The return to a horizon date: the worked Treasury bill, a coupon bond held between two coupon
// dates, the redemption case in the text, the horizon checks, and the purchase values put back.
#include "engine/horizon_return.h"

#include "engine/result_items.h"
#include "tests/screens/results_fixture.h"

namespace tarvelin::testing {
namespace {

// Calculates the purchase as the horizon area finds it, then sets the horizon terms.
ResultItems priced(Terms& terms, const char* horizon, int basis, double value) {
  ResultItems items;
  Calculation c = calculate(terms.r, items);
  EXPECT_TRUE(c.calculated) << c.message;
  if (horizon[0] != 0) terms.date(RecordDate::HORIZON, horizon);
  terms.r.hrznbasis = static_cast<int16_t>(basis);
  terms.r.hrznvalue = value;
  return items;
}

struct ReturnCase {
  const char* name;
  Terms security;
  const char* horizon;
  int basis;
  double value;
  const char* text;
};

TEST(HorizonReturn, ReturnsOfHeldSecurities) {
  ReturnCase cases[] = {
      // Bought at 98.9888889 (discount 4 over 91 days of 360), sold 30 days later at 99.3222222
      // (discount 4 over 61 days): 0.3333333 × 360 × 100 / (98.9888889 × 30) = 4.041.
      {"Treasury bill", treasury_bill(), "920201", BASIS_DISCOUNT, 4, "    4.041% (Maturity)"},
      // Bought at par on a coupon date, two coupons of 4 received, the first reinvested at 4 for
      // a period, sold at par a year later: 100 × 1.04 × 1.04 = 108.16, a return of 8 a year
      // compounded half-yearly.
      {"bond at par", Terms(1).settle("080101").maturity("160101").coupon(8).trade(BASIS_YIELD, 8).reinvest(8),
       "090101", BASIS_YIELD, 8, "    8.000% (Maturity)"},
  };
  for (ReturnCase& c : cases) {
    ResultItems items = priced(c.security, c.horizon, c.basis, c.value);
    const HorizonReturn result = horizon_return(c.security.r, items);
    ASSERT_TRUE(result.computed) << c.name << ": " << result.message;
    EXPECT_EQ(horizon_return_text(result), c.text) << c.name << ": " << result.percent;
  }
}

// A bond at a premium is priced to its earlier call at the horizon as at purchase.
TEST(HorizonReturn, TextNamesTheHorizonRedemption) {
  Terms callable = Terms(1).settle("080101").maturity("160101").coupon(8).call("120101", 100);
  callable.trade(BASIS_PRICE_DECIMAL, 105);
  ResultItems items = priced(callable, "090101", BASIS_PRICE_DECIMAL, 104);
  const HorizonReturn result = horizon_return(callable.r, items);
  ASSERT_TRUE(result.computed) << result.message;
  EXPECT_STREQ(result.redemption, "(Call)");
  EXPECT_EQ(horizon_return_text(result).substr(9), "% (Call)");
}

// The field holds 21 characters: a return that needs more shows the overflow mark, not a cut.
TEST(HorizonReturn, AReturnTooWideForItsFieldShowsTheOverflowMark) {
  HorizonReturn result;
  result.computed = true;
  result.redemption = "(Maturity)";
  result.percent = 123456.7891;  // "123456.789% (Maturity)": 22 characters
  EXPECT_EQ(horizon_return_text(result), "*********************");
  result.percent = 12345.6789;  // 21 characters: fits
  EXPECT_EQ(horizon_return_text(result), "12345.679% (Maturity)");
}

TEST(HorizonReturn, FailedHorizonCheckGivesItsMessageAndChangesNothing) {
  struct Case {
    const char* name;
    const char* horizon;
    int basis;
    double value;
    const char* message_part;
  } cases[] = {
      {"no horizon date", "", BASIS_DISCOUNT, 4, "Horizon Date"},
      {"no horizon price", "920201", BASIS_PRICE_DECIMAL, 0, "Horizon Trade Basis"},
      {"at maturity", "920402", BASIS_DISCOUNT, 4, "Horizon Date is on or after Maturity Date."},
      {"after maturity", "920501", BASIS_DISCOUNT, 4, "Horizon Date is on or after Maturity Date."},
      {"at settlement", "920102", BASIS_DISCOUNT, 4, "Settlement Date is on or after Horizon Date."},
  };
  for (const Case& c : cases) {
    Terms bill = treasury_bill();
    ResultItems items = priced(bill, c.horizon, c.basis, c.value);
    const ResultItems before = items;
    const HorizonReturn result = horizon_return(bill.r, items);
    EXPECT_FALSE(result.computed) << c.name;
    EXPECT_NE(result.message.find(c.message_part), std::string::npos) << c.name << ": " << result.message;
    EXPECT_EQ(items.value, before.value) << c.name;
  }
}

// After the return every item of the purchase's calculation holds its purchase value, as a fresh
// calculation of the purchase gives it.
TEST(HorizonReturn, PurchaseValuesAreRestored) {
  Terms bond = Terms(3).settle("080215").maturity("180101").coupon(7.5).trade(BASIS_PRICE_DECIMAL, 97);
  bond.taxes(30, 15).reinvest(5);
  ResultItems items = priced(bond, "120601", BASIS_YIELD, 6);
  ResultItems fresh;
  ASSERT_TRUE(calculate(bond.r, fresh).calculated);
  ASSERT_TRUE(horizon_return(bond.r, items).computed);
  for (int n = 1; n <= kResultItemCount; ++n) EXPECT_EQ(items[n], fresh[n]) << "item " << n;
  EXPECT_STREQ(items.price_32nds, fresh.price_32nds);
  EXPECT_STREQ(items.fv_label, fresh.fv_label);
}

}  // namespace
}  // namespace tarvelin::testing
