/*
 * Runs securities built by the test fixture through run_results and checks its two outputs: the
 * numbers stored in ResultItems and the list of screen cells returned in ResultRun. The layout
 * tests compare cell positions, labels and texts with tables written by hand for a bill, a
 * certificate of deposit and a callable bond. The run tests check how values behave across runs:
 * what a second run over the same ResultItems leaves alone, that showing cells does not change the
 * numbers, and that shared intermediate values give the same results as separate computation.
 * ResultItems is both input and output of a run, so whether a test starts from a new one or reuses
 * a filled one matters.
 */
#include "engine/result_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/engine/security_fixture.h"

namespace tarvelin {
namespace {

using testing::Security;

// Scans the cells in use and returns the first one for the item, or nullptr when the run did not
// show it; several tests assert that nullptr. The pointer leads into run, so it must not outlive
// it.
const ResultCell* find_cell(const ResultRun& run, int item) {
  for (int i = 0; i < run.count; ++i)
    if (run.cells[i].item == item) return &run.cells[i];
  return nullptr;
}

// What a shown row must look like: its value position and, when it has one, its label.
struct ShownRow {
  int item;
  int value_row, value_col;
  const char* label;  // nullptr: no label painted
  int label_row, label_col;
  double value;       // expected value
  double tolerance;   // < 0: not compared
};

// The array parameter has a fixed size, so a table with more or fewer than six rows does not
// compile; a layout with another number of rows needs this signature changed. A failed ASSERT
// returns from this helper alone, and the calling test goes on with its next line.
void expect_cells(const ResultRun& run, const ShownRow (&rows)[6], const char* scenario) {
  for (const ShownRow& r : rows) {
    const ResultCell* c = find_cell(run, r.item);
    ASSERT_NE(c, nullptr) << scenario << " item " << r.item;
    EXPECT_EQ(c->value_row, r.value_row) << scenario << " item " << r.item;
    EXPECT_EQ(c->value_col, r.value_col) << scenario << " item " << r.item;
    // Without a label the row's label position is not compared, so the zeros in those table
    // entries are only fillers.
    if (r.label == nullptr) {
      EXPECT_EQ(c->label, nullptr) << scenario << " item " << r.item;
    } else {
      ASSERT_NE(c->label, nullptr) << scenario << " item " << r.item;
      EXPECT_STREQ(c->label, r.label);
      EXPECT_EQ(c->label_row, r.label_row) << r.label;
      EXPECT_EQ(c->label_col, r.label_col) << r.label;
    }
    // A negative tolerance skips the number, as for the 32nds cells, whose painted text the tests
    // compare separately.
    if (r.tolerance >= 0) {
      EXPECT_NEAR(c->value, r.value, r.tolerance) << scenario << " item " << r.item;
    }
  }
}

TEST(ResultLayouts, TreasuryBill) {
  // Act/360, rounding to 7 digits, settled 2 January 1992, maturing 2 April 1992, discount rate 4.
  Security s = Security::money_market(CPN_DISCOUNT, BASIS_ACT_360, 0)
                   .settle("920102").maturity("920402").trade(BASIS_DISCOUNT, 4).rounding(ROUND_HALF_UP, 7);
  ResultItems items;
  ResultRun run = run_results(s.r, items, true);
  // 29 days left in January, 29 in February of a leap year, 31 in March and 2 in April make 91.
  EXPECT_EQ(items[ITEM_DSM], 91);
  EXPECT_EQ(items[ITEM_DSR], 91);
  EXPECT_EQ(items[ITEM_B], 360);
  // The price is 100 - 4 x 91 / 360 = 98.9888889. One basis point on a million of face is
  // 1,000,000 x 0.0001 x 91 / 360 = 25.28. The CD equivalent puts the discount of 1.0111 over the
  // price and scales by 360 / 91, giving 4.041 %.
  const ShownRow rows[] = {
      {ITEM_DOLLAR_PRICE, 16, 17, "Dollar Price:", 16, 1, 98.9888889, 5e-8},
      {ITEM_PRICE_32NDS, 16, 31, nullptr, 0, 0, 0, -1},
      {ITEM_DISCOUNT_RATE, 17, 19, "Discount Rate:", 17, 1, 4, 1e-12},
      {ITEM_BP_VALUE, 18, 21, "$ Value of 1 BP:", 18, 1, 25.28, 5e-3},
      // Simple yield on the 366 days of the year before maturity: the half-year (183 days) is
      // longer than the 91 days to run.
      {ITEM_BE_YIELD, 19, 19, "Bond Equiv Yield:", 19, 1, 4.108, 5e-4},
      {ITEM_CDE_YIELD, 20, 19, "CD Equiv Yield:", 20, 1, 4.041, 5e-4},
  };
  expect_cells(run, rows, "bill");
  // The fraction of the dollar price in 32nds: 0.9888889 x 32 = 31.64.
  EXPECT_STREQ(find_cell(run, ITEM_PRICE_32NDS)->text, "(31.64 32nds)");
  EXPECT_EQ(find_cell(run, ITEM_DISCOUNT_RATE)->form, ValueForm::TEN_DECIMALS);
  EXPECT_EQ(find_cell(run, ITEM_BE_YIELD)->form, ValueForm::PICTURE_DECIMALS);
  EXPECT_STREQ(find_cell(run, ITEM_BE_YIELD)->picture, "-zzz9.999%");
  EXPECT_EQ(find_cell(run, ITEM_BE_YIELD)->width, 10);
  EXPECT_EQ(find_cell(run, ITEM_PRICE_TO_MATURITY), nullptr);  // shown only with a call
  // Equal to the number of table rows, all of them distinct items, so nothing else was shown.
  EXPECT_EQ(run.count, 6);
}

TEST(ResultLayouts, CertificateOfDeposit) {
  // Act/360, 6 price digits, issued and settled 2 January 1992, maturing 2 April 1992, coupon 4,
  // quoted at a yield of 4.
  Security s = Security::money_market(CPN_AT_MATURITY, BASIS_ACT_360, 4)
                   .issue("920102").settle("920102").maturity("920402").yield(4).rounding(ROUND_HALF_UP, 6);
  ResultItems items;
  ResultRun run = run_results(s.r, items, true);
  EXPECT_EQ(items[ITEM_A], 0);
  EXPECT_EQ(items[ITEM_DIM], 91);
  // Settled at issue with yield equal to coupon, the price is 100. The bond equivalent is 4 x 366
  // / 360 = 4.067. The discount equivalent takes the interest of 1.0111 over the maturity value
  // 101.0111, times 360 / 91, giving 3.960.
  const ShownRow rows[] = {
      {ITEM_DOLLAR_PRICE, 16, 15, "Dollar Price:", 16, 1, 100, 5e-8},
      {ITEM_YIELD, 18, 9, "Yield:", 18, 1, 4, 5e-4},
      {ITEM_DISCOUNT_BASIS_EQUIV, 20, 29, "Discount Basis Equiv:", 20, 1, 3.960, 5e-4},
      {ITEM_BE_YIELD, 19, 9, "BE Yld:", 19, 1, 4.067, 5e-4},
      {ITEM_BREAKEVEN_RATE, 21, 29, "Breakeven Financing Rate:", 21, 1, 4, 5e-4},
      {ITEM_PRICE_32NDS, 16, 28, nullptr, 0, 0, 0, -1},
  };
  expect_cells(run, rows, "CD");
  EXPECT_STREQ(find_cell(run, ITEM_PRICE_32NDS)->text, "(0.00 32nds)");
  // The CD equivalent is computed but not shown on Act/360; no tick value applies.
  EXPECT_NEAR(items[ITEM_CDE_YIELD], 4, 5e-4);
  EXPECT_EQ(find_cell(run, ITEM_CDE_YIELD), nullptr);
  EXPECT_EQ(find_cell(run, ITEM_VAL_32ND), nullptr);
  EXPECT_EQ(find_cell(run, ITEM_VAL_QUARTER), nullptr);
  EXPECT_EQ(find_cell(run, ITEM_AFTER_TAX_YIELD), nullptr);
}

// A premium bond callable at 100: coupon 8, settled on the coupon date 1 January 2008, callable
// 1 January 2010, maturing 1 January 2018, Act/Act.
Security callable_premium_bond() {
  // Sets no trade itself, so the tests add yield() or price(). Each call builds a new record, so
  // one test's changes cannot reach another.
  return Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("180101").call("100101", 100);
}

TEST(ResultLayouts, CallableBondAtAYieldShowsTheLowerPrice) {
  Security s = callable_premium_bond().yield(5);
  ResultItems items;
  ResultRun run = run_results(s.r, items, true);
  // To the call: four coupons of 4 and 100 at 2.5 % a period, 4 a(4) + 100 v^4 (derived by hand).
  const double v = 1 / 1.025;
  const double to_call = 4 * (1 - std::pow(v, 4)) / 0.025 + 100 * std::pow(v, 4);
  EXPECT_NEAR(items[ITEM_PRICE_TO_CALL], to_call, 1e-9);
  // With a coupon above the yield, a longer life is worth more: about 105.64 to the call against
  // 123.38 to maturity, so the call gives the lower price.
  EXPECT_GT(items[ITEM_PRICE_TO_MATURITY], items[ITEM_PRICE_TO_CALL]);
  EXPECT_EQ(items[ITEM_REDEMPTION_CASE], REDEEM_TO_CALL);
  // Exact equality: the dollar price must be the call price itself, not a recomputed or rounded
  // neighbour.
  EXPECT_EQ(items[ITEM_DOLLAR_PRICE], items[ITEM_PRICE_TO_CALL]);
  EXPECT_EQ(items[ITEM_N_TO_REDEMPTION], 4);
  EXPECT_EQ(items[ITEM_REDEMPTION_VALUE], 100);
  // The headings stand once, on row 13 above the maturity line, so the call line on row 15 carries
  // no labels. The price to maturity has its position checked here and its size by the comparison
  // above.
  const ShownRow rows[] = {
      {ITEM_TO_MATURITY_TEXT, 14, 1, nullptr, 0, 0, 0, -1},
      {ITEM_PRICE_TO_MATURITY, 14, 15, "Dollar Price", 13, 15, 0, -1},
      {ITEM_YIELD_TO_MATURITY, 14, 29, "Yield", 13, 32, 5, 1e-8},
      {ITEM_TO_CALL_TEXT, 15, 1, nullptr, 0, 0, 0, -1},
      {ITEM_PRICE_TO_CALL, 15, 15, nullptr, 0, 0, to_call, 1e-9},
      {ITEM_YIELD_TO_CALL, 15, 29, nullptr, 0, 0, 5, 1e-8},
  };
  expect_cells(run, rows, "callable");
  EXPECT_STREQ(find_cell(run, ITEM_TO_CALL_TEXT)->text, "TO CALL:");
  EXPECT_EQ(find_cell(run, ITEM_TO_CALL_TEXT)->role, CellRole::TEXT);
  EXPECT_STREQ(find_cell(run, ITEM_TO_MATURITY_TEXT)->text, "TO MATURITY:");
  EXPECT_EQ(find_cell(run, ITEM_PRICE_32NDS)->role, CellRole::VALUE);
  EXPECT_STREQ(item_text(items, ITEM_REDEMPTION_CASE), "TOCALL");
}

TEST(ResultLayouts, CallableBondAtAPriceShowsTheLowerYield) {
  ResultItems items = callable_premium_bond().price(105).run();
  // The 5 of premium is lost over four half-years to the call but over twenty to maturity, so the
  // yield to call is lower.
  EXPECT_LT(items[ITEM_YIELD_TO_CALL], items[ITEM_YIELD_TO_MATURITY]);
  EXPECT_EQ(items[ITEM_REDEMPTION_CASE], REDEEM_TO_CALL);
  EXPECT_EQ(items[ITEM_YIELD], items[ITEM_YIELD_TO_CALL]);
  // A discount price makes maturity the worse case.
  ResultItems low = callable_premium_bond().price(95).run();
  EXPECT_EQ(low[ITEM_REDEMPTION_CASE], REDEEM_TO_MATURITY);
  EXPECT_EQ(low[ITEM_YIELD], low[ITEM_YIELD_TO_MATURITY]);
}

TEST(ResultRuns, ItemsThatDoNotApplyKeepTheirValues) {
  // Fills the call items from a callable bond; the same object then goes into a run of a bond
  // without a call, which must leave them untouched.
  ResultItems items = callable_premium_bond().yield(5).run();
  ResultItems before = items;
  Security plain = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 6).settle("080215").maturity("171115").yield(6.5);
  ResultRun run = run_results(plain.r, items, true);
  for (int n : {ITEM_CALL_DATE, ITEM_DIC, ITEM_DSC, ITEM_N_TO_CALL, ITEM_PRICE_TO_CALL, ITEM_YIELD_TO_CALL}) {
    EXPECT_EQ(items[n], before[n]) << "item " << n;
    EXPECT_EQ(find_cell(run, n), nullptr) << "item " << n;
  }
  for (int n : {ITEM_TO_CALL_TEXT, ITEM_TO_MATURITY_TEXT}) EXPECT_EQ(find_cell(run, n), nullptr);
  // With no call, the price to maturity becomes the dollar price.
  EXPECT_EQ(items[ITEM_DOLLAR_PRICE], items[ITEM_PRICE_TO_MATURITY]);
}

TEST(ResultRuns, ShowOffComputesTheSameAndRecalculationRepeats) {
  Security s = callable_premium_bond().price(103.5);
  s.r.cpntaxrate = 30;
  s.r.revestment = 5;
  ResultItems shown;
  ResultRun painted = run_results(s.r, shown, true);
  ResultItems quiet;
  ResultRun silent = run_results(s.r, quiet, false);
  EXPECT_EQ(silent.count, 0);
  EXPECT_EQ(silent.computed, painted.computed);
  // Comparing bytes takes in the whole object, label text and memo pointer included, so a trace
  // left by painting would show.
  EXPECT_EQ(std::memcmp(&shown, &quiet, sizeof shown), 0);
  // The second run starts from filled items and must reproduce them, so no result may depend on
  // what an earlier run left.
  run_results(s.r, quiet, false);
  EXPECT_EQ(std::memcmp(&shown, &quiet, sizeof shown), 0);
}

// Within a run the pricing forms and the price's derivatives are computed once and shared; the
// items computed one by one outside a run, where nothing is shared, must come out the same.
TEST(ResultRuns, SharedValuesMatchItemsComputedOneByOne) {
  // Works on its own copy of the security and gives each scenario the same three rates.
  auto taxed = [](Security s) {
    s.r.cpntaxrate = 30;
    s.r.gaintaxrat = 20;
    s.r.revestment = 5;
    return s;
  };
  struct Scenario {
    std::string name;
    Security security;
  };
  // The cases mix trades at a yield and at a price, regular and odd periods, three day counts,
  // three yield methods and 1, 2 or 12 coupons a year.
  const Scenario scenarios[] = {
      {"callable premium bond at a yield", taxed(callable_premium_bond().yield(5))},
      {"callable premium bond at a price", taxed(callable_premium_bond().price(103.5))},
      {"odd short first coupon",
       taxed(Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 7.85)
                 .issue("081015").first_coupon("090301").settle("081111").maturity("210301").yield(6.25))},
      {"odd last period",
       taxed(Security::periodic(BASIS_30_360, YLD_SIA, 2, 3.75).last_full("071015").settle("080207").maturity("080615").yield(4.05))},
      {"last regular period",
       taxed(Security::periodic(BASIS_30_360, YLD_SIA, 2, 5).settle("170601").maturity("171115").price(99.5))},
      {"30-year monthly at a price",
       taxed(Security::periodic(BASIS_30_360, YLD_SIA, 12, 5.75).settle("080213").maturity("380215").price(96.5))},
      {"US Treas at a price",
       taxed(Security::periodic(BASIS_ACT_ACT, YLD_US_TREAS, 2, 4.5).settle("080215").maturity("171115").price(97))},
      {"G33 annual with a call",
       taxed(Security::periodic(BASIS_ACT_365, YLD_G33, 1, 6).settle("080215").maturity("200301").call("150301", 101).yield(5.5))},
  };
  for (const Scenario& sc : scenarios) {
    SCOPED_TRACE(sc.name);
    const SecurityRecord& r = sc.security.r;
    ResultItems in_run;
    run_results(r, in_run, false);
    ResultItems one_by_one;
    // Rows are walked in layout order because compute receives the items filled so far; a row
    // whose item is not positive ends the layout.
    for (const LayoutRow* row = result_layout(r.cpntype); row->item > 0; ++row) {
      const ResultItemDef& def = result_item(row->item);
      // A null predicate means the item applies unconditionally. A skipped item keeps its initial
      // value, which must also be what the run leaves in its own new ResultItems.
      if (def.compute_predicate != nullptr && !def.compute_predicate(r, one_by_one)) continue;
      one_by_one[row->item] = def.compute(r, one_by_one);
    }
    // Item numbers start at 1. The comparison has no tolerance and includes the skipped items.
    for (int n = 1; n <= kResultItemCount; ++n) EXPECT_EQ(one_by_one[n], in_run[n]) << "item " << n;
    EXPECT_STREQ(one_by_one.fv_label, in_run.fv_label);
    EXPECT_EQ(in_run.memo, nullptr);  // nothing is lent once the run is over
  }
}

TEST(ResultRuns, FutureValueLabelCarriesTheReinvestmentYield) {
  ResultItems fresh;
  EXPECT_EQ(std::strlen(fresh.fv_label), static_cast<std::size_t>(kFvLabelWidth));
  Security s = Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 8).settle("080101").maturity("160101").yield(9);
  s.r.revestment = 6;
  ResultItems items;
  ResultRun run = run_results(s.r, items, true);
  const ResultCell* fv = find_cell(run, ITEM_FV_PER_MM);
  ASSERT_NE(fv, nullptr);
  char yield_text[32];
  // The expected text is formatted from the computed yield with three decimals, so the test ties
  // the label to the item and not to a fixed number.
  std::snprintf(yield_text, sizeof yield_text, "%.3f", items[ITEM_REINVESTMENT_YIELD]);
  EXPECT_EQ(std::string(fv->label), std::string("FV per MM @") + yield_text + ":");
  EXPECT_EQ(fv->label_row, 22);
  EXPECT_EQ(fv->value_col, 64);
}

TEST(ResultRuns, WhenIssuedSettlement) {
  Security s = Security::periodic(BASIS_30_360, YLD_SIA, 2, 6)
                   .issue("080301").first_coupon("080515").settle("080215").maturity("171115").yield(6);
  ResultItems items;
  ResultRun run = run_results(s.r, items, true);
  // Settlement on 15 February comes before issue on 1 March, which brings up this text.
  const ResultCell* c = find_cell(run, ITEM_WHEN_ISSUED_TEXT);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->text, "WHEN ISSUED SETTLEMENT");
  EXPECT_EQ(c->value_row, 12);
  EXPECT_EQ(c->value_col, 30);
  EXPECT_EQ(c->role, CellRole::TEXT);
}

TEST(ResultLayouts, EveryRowNamesAnItemOfTheTable) {
  EXPECT_EQ(result_layout(0), nullptr);
  EXPECT_EQ(result_layout(5), nullptr);
  // Both types return the same layout pointer, so the loop below needs only one of them.
  EXPECT_EQ(result_layout(CPN_SEMIANNUAL), result_layout(CPN_ANNUAL));
  for (int type : {CPN_DISCOUNT, CPN_AT_MATURITY, CPN_SEMIANNUAL}) {
    for (const LayoutRow* row = result_layout(type); row->item > 0; ++row) {
      // Stops before an item number beyond the table is used to look up its definition.
      ASSERT_LE(row->item, kResultItemCount);
      EXPECT_NE(result_item(row->item).compute, nullptr) << "item " << row->item;
      // A value is placed exactly where the item has a picture to show it through.
      EXPECT_EQ(row->value_row > 0, result_item(row->item).picture[0] != 0) << "item " << row->item;
    }
  }
}

}  // namespace
}  // namespace tarvelin
