// Calculate on the main screen's results area: every value of the worked examples at its row,
// column and palette, the call rows and the worse case, the when-issued notice, the right-hand
// block cleared and reused, and a failed check.
#include "screens/results_area.h"

#include <cstring>
#include <vector>

#include "forms/keys.h"
#include "forms/palette.h"
#include "forms/window.h"
#include "tests/screens/results_fixture.h"

namespace tarvelin::testing {
namespace {

// One run of cells the screen must show.
struct Shown {
  int row, column;
  const char* text;
  int palette;
};

class CalculateTest : public ResultsScreenTest {
 protected:
  bool calculate(Terms& terms) {
    return calculate_command(terms.r, security_types(), items, right_block_used);
  }
  void expect(const std::vector<Shown>& expected, const char* security) {
    refresh_w();
    for (const Shown& s : expected) {
      const std::string text = console.text(s.row, s.column, static_cast<int>(std::strlen(s.text)));
      EXPECT_EQ(text, s.text) << security << " at row " << s.row << ", column " << s.column;
      for (int c = s.column; c < s.column + static_cast<int>(std::strlen(s.text)); ++c)
        EXPECT_EQ(console.palette_at(s.row, c), s.palette)
            << security << " palette at row " << s.row << ", column " << c;
    }
  }
  std::string screen_text() {
    std::string all;
    for (int r = 1; r <= 24; ++r) all += console.row_text(r) + "\n";
    return all;
  }
};

constexpr int L = PAL_DATA_LABEL;  // result labels
constexpr int V = PAL_RESULT;      // result values
constexpr int T = PAL_TITLE;       // result texts

// The worked examples of the discount and interest-at-maturity layouts. The bill: DSM = DSR = 91,
// B = 360; 98.9888889 = 100 - 4 × 91 / 360, and .9888889 × 32 = 31.64; the bond equivalent
// yield takes the simple formula on the 366 days of the year before maturity because the 183 days
// of the half-year before it exceed DSR. The CD prices at par at a yield equal to its coupon.
TEST_F(CalculateTest, WorkedExamplesShowEveryValueAtItsPlace) {
  Terms bill = treasury_bill();
  ASSERT_TRUE(calculate(bill));
  expect({{16, 1, "Dollar Price:", L},
          {16, 17, "  98.9888889", V},
          {16, 31, "(31.64 32nds)", V},
          {17, 1, "Discount Rate:", L},
          {17, 19, "    4.000%", V},
          {18, 1, "$ Value of 1 BP:", L},
          {18, 21, "$  25.28", V},
          {19, 1, "Bond Equiv Yield:", L},
          {19, 19, "    4.108%", V},
          {20, 1, "CD Equiv Yield:", L},
          {20, 19, "    4.041%", V}},
         "Treasury bill");
  for (int row : {12, 13, 14, 15, 21, 22}) EXPECT_TRUE(blank(row, 1, 80)) << "bill row " << row;

  Terms cd = certificate_of_deposit();
  ASSERT_TRUE(calculate(cd));
  expect({{16, 1, "Dollar Price:", L},
          {16, 15, " 100.0000000", V},
          {16, 28, "(0.00 32nds)", V},
          {18, 1, "Yield:", L},
          {18, 9, "    4.000%", V},
          {19, 1, "BE Yld:", L},
          {19, 9, "    4.067%", V},
          {20, 1, "Discount Basis Equiv:", L},
          {20, 29, "    3.960%", V},
          {21, 1, "Breakeven Financing Rate:", L},
          {21, 29, "    4.000%", V}},
         "CD");
  // The CDE yield is computed but not shown on Act/360, and neither Val 1/32 nor Val 1/4 applies;
  // the bill's longer values on row 16 are gone.
  EXPECT_TRUE(blank(19, 21, 20));
  EXPECT_TRUE(blank(18, 21, 20));
  EXPECT_TRUE(blank(16, 41, 3));
  EXPECT_NEAR(items[ITEM_CDE_YIELD], 4.0, 1e-9);
}

// Coupon 8, Act/Act, settled on a coupon date at a yield of 9: the first derivative of the price
// is -541.349681 and the second 3960.08411, so Mod Dur = 541.349681 / 94.3829925 = 5.736,
// Convex = 3960.08411 / 94.3829925 = 41.9576, Duration = 1.045 × Mod Dur = 5.994, and the
// breakeven rate over one night of the 182-day period is 36000 × (4 / 182) / 94.38 = 8.383.
TEST_F(CalculateTest, ExampleBondShowsItsRiskMeasures) {
  Terms bond = example_bond();
  ASSERT_TRUE(calculate(bond));
  expect({{16, 1, "Dollar Price:", L},
          {18, 9, "    9.000%", V},
          {19, 1, "Mod Dur:", L},
          {19, 10, "   5.736", V},
          {19, 21, "Adj Mod:", L},
          {19, 30, "   5.736", V},
          {20, 1, "Convex:", L},
          {20, 9, "   41.9576", V},
          {20, 21, "Duration:", L},
          {20, 30, "   5.994", V},
          {21, 1, "Breakeven O/N Finance Rate:", L},
          {21, 29, "    8.383%", V}},
         "example bond");
  EXPECT_EQ(shown(16, 15, 12).substr(0, 9), "  94.3829");
  // Without a call the call rows stay blank; without tax or reinvestment so does the right block.
  for (int row : {13, 14, 15}) EXPECT_TRUE(blank(row, 1, 80)) << "row " << row;
  for (int row = 19; row <= 22; ++row) EXPECT_TRUE(blank(row, 42, 38)) << "row " << row;
  EXPECT_FALSE(right_block_used);
}

// A callable bond shows both redemptions under the headings and takes the worse one on rows 16 and
// 18. A premium price yields less to the early call; a discount price less to the later maturity.
// Given a yield above the coupon the later maturity prices lower; below the coupon the call does.
TEST_F(CalculateTest, CallableBondShowsBothRedemptionsAndTheWorse) {
  struct Case {
    const char* name;
    int basis;
    double value;
    int worse_row;  // 14 maturity, 15 call
  } cases[] = {
      {"price 105", BASIS_PRICE_DECIMAL, 105, 15},
      {"price 95", BASIS_PRICE_DECIMAL, 95, 14},
      {"yield 7", BASIS_YIELD, 7, 15},
      {"yield 9", BASIS_YIELD, 9, 14},
  };
  for (const Case& c : cases) {
    Terms bond = Terms(1).settle("080101").maturity("160101").coupon(8).call("120101", 100);
    bond.trade(c.basis, c.value);
    ASSERT_TRUE(calculate(bond)) << c.name;
    expect({{13, 15, "Dollar Price", L},
            {13, 32, "Yield", L},
            {14, 1, "TO MATURITY:", T},
            {15, 1, "TO CALL:", T}},
           c.name);
    EXPECT_EQ(shown(16, 15, 12), shown(c.worse_row, 15, 12)) << c.name;
    EXPECT_EQ(shown(18, 9, 10), shown(c.worse_row, 29, 10)) << c.name;
    EXPECT_NE(shown(14, 15, 24), shown(15, 15, 24)) << c.name;
  }

  // The same bond without its call: the call rows are cleared and the maturity values shown.
  Terms plain = Terms(1).settle("080101").maturity("160101").coupon(8).trade(BASIS_PRICE_DECIMAL, 105);
  ASSERT_TRUE(calculate(plain));
  for (int row : {13, 14, 15}) EXPECT_TRUE(blank(row, 1, 40)) << "row " << row;
  EXPECT_EQ(shown(16, 15, 12), " 105.0000000");
  EXPECT_DOUBLE_EQ(items[ITEM_YIELD], items[ITEM_YIELD_TO_MATURITY]);
}

TEST_F(CalculateTest, SettlementBeforeIssueShowsWhenIssued) {
  Terms cd = certificate_of_deposit();
  cd.settle("920102").issue("920115");
  ASSERT_TRUE(calculate(cd));
  expect({{12, 30, "WHEN ISSUED SETTLEMENT", T}}, "when-issued CD");

  Terms regular = certificate_of_deposit();
  ASSERT_TRUE(calculate(regular));
  EXPECT_TRUE(blank(12, 1, 80));
}

// The right-hand block holds the tax and reinvestment results of coupon bonds and is shared with
// the horizon area: it is blanked before those results are painted and after them.
TEST_F(CalculateTest, RightBlockIsClearedBeforeAndAfterTaxAndReinvestmentResults) {
  // Something else stands in the block, as the horizon area leaves it.
  print_w(19, 49, 7, "YIELD TO A HORIZON DATE");
  print_w(22, 42, 4, "Horizon Return:");

  Terms taxed = example_bond();
  taxed.taxes(30, 20).reinvest(6);
  ASSERT_TRUE(calculate(taxed));
  EXPECT_TRUE(right_block_used);
  expect({{19, 42, "After Tax Yield:", L},
          {20, 42, "Taxable Coupon Equiv:", L},
          {21, 42, "Yield w/ Reinvestment:", L},
          {22, 42, "FV per MM @", L}},
         "taxed bond");
  EXPECT_EQ(shown(19, 42, 38).find("HORIZON"), std::string::npos);
  EXPECT_EQ(shown(22, 42, 38).find("Horizon"), std::string::npos);

  // Tax alone: the reinvestment rows of the bond before are gone.
  Terms tax_only = example_bond();
  tax_only.taxes(30, 20);
  ASSERT_TRUE(calculate(tax_only));
  EXPECT_TRUE(right_block_used);
  EXPECT_TRUE(blank(21, 42, 38));
  EXPECT_TRUE(blank(22, 42, 38));

  // Neither: the block is left empty.
  Terms untaxed = example_bond();
  ASSERT_TRUE(calculate(untaxed));
  EXPECT_FALSE(right_block_used);
  for (int row = 19; row <= 22; ++row) EXPECT_TRUE(blank(row, 42, 38)) << "row " << row;
}

// Whether the reinvestment figures apply depends on the schedule of the security being calculated:
// a bond within its last period has none, a long one has them. The block must be claimed on the
// long bond's own schedule, not on the short one's computed before it, or its figures would stay
// on screen after the next calculation.
TEST_F(CalculateTest, RightBlockDecisionRestsOnTheNewCalculation) {
  Terms last_period = Terms(1).settle("080101").maturity("080601").coupon(8).trade(BASIS_YIELD, 9);
  last_period.reinvest(6);
  ASSERT_TRUE(calculate(last_period));
  EXPECT_FALSE(right_block_used);
  EXPECT_TRUE(blank(21, 42, 38));

  Terms long_bond = example_bond();
  long_bond.reinvest(6);
  ASSERT_TRUE(calculate(long_bond));
  EXPECT_TRUE(right_block_used);
  expect({{21, 42, "Yield w/ Reinvestment:", L}}, "long bond with reinvestment");

  Terms plain = example_bond();
  ASSERT_TRUE(calculate(plain));
  for (int row = 21; row <= 22; ++row) EXPECT_TRUE(blank(row, 42, 38)) << "row " << row;
}

// The future value's label carries the reinvestment yield shown beside it.
TEST_F(CalculateTest, FutureValueLabelCarriesTheReinvestmentYield) {
  Terms bond = example_bond();
  bond.reinvest(6);
  ASSERT_TRUE(calculate(bond));
  const std::string yield = shown(21, 70, 10);
  const std::string number = yield.substr(yield.find_first_not_of(' '), yield.find('%') - yield.find_first_not_of(' '));
  EXPECT_EQ(shown(22, 42, 22).substr(0, 11 + number.size() + 1), "FV per MM @" + number + ":");
}

// A failed check stops Calculate once the areas are cleared: its message is shown, nothing is
// computed and no earlier result stays on screen.
TEST_F(CalculateTest, FailedCheckStopsAfterClearing) {
  Terms taxed = example_bond();
  taxed.taxes(30, 0);
  ASSERT_TRUE(calculate(taxed));
  ASSERT_TRUE(right_block_used);
  const double price = items[ITEM_DOLLAR_PRICE];

  Terms incomplete = Terms(1).settle("080101").coupon(8).trade(BASIS_YIELD, 7);
  std::string message_screen;
  console.on_read([&] { message_screen = screen_text(); });
  console.keys({keys::Enter});
  EXPECT_FALSE(calculate(incomplete));
  EXPECT_NE(message_screen.find("You must enter values for the following field(s):"),
            std::string::npos)
      << message_screen;
  EXPECT_NE(message_screen.find("Maturity Date"), std::string::npos) << message_screen;
  EXPECT_FALSE(right_block_used);
  for (int row = 12; row <= 23; ++row) EXPECT_TRUE(blank(row, 1, 80)) << "row " << row;
  EXPECT_DOUBLE_EQ(items[ITEM_DOLLAR_PRICE], price);
}

// A value wider than its field fills the field with the overflow mark, never a cut number: a
// yield of 10,041.882% on "-zzz9.999%" (it once read "?041.882%") and a 32nds text one character
// longer than its field (it once lost its closing bracket).
TEST_F(CalculateTest, ValuesWiderThanTheirFieldShowTheOverflowMark) {
  ResultRun run;
  run.count = 3;
  run.cells[0] = ResultCell{ITEM_YIELD, "Yield:", 18, 1, 18, 9, "-zzz9.999%", 10, KIND_NUMERIC, CellRole::VALUE,
                            ValueForm::TEN_DECIMALS, 10041.882, nullptr};
  run.cells[1] = ResultCell{ITEM_PRICE_32NDS, nullptr, 0, 0, 16, 28, "xxxxxxxxxxxxx", 13, KIND_TEXT, CellRole::VALUE,
                            ValueForm::TEXT, 0, "(-14.27 32nds)"};
  run.cells[2] = ResultCell{ITEM_FV_PER_MM, nullptr, 0, 0, 22, 64, "zzz,zzz,zz9.99", 14, KIND_NUMERIC, CellRole::VALUE,
                            ValueForm::PICTURE_DECIMALS, 1.5e9, nullptr};
  paint_results(run);
  expect({{18, 1, "Yield:", L}, {18, 9, "**********", V}, {16, 28, "*************", V},
          {22, 64, "**************", V}},
         "values too wide");
}

}  // namespace
}  // namespace tarvelin::testing
