// The convention grid: each cell is the calculation of the record with that convention set, the
// own cell is the main calculation's figure, a yield method that does not apply to the coupon
// type says so; and Alt-G on the running main screen: the own cell highlighted with the figure
// the results area shows, Enter on a cell its working view, Esc back to the grid and then to the
// main screen as it was.
#include "screens/convention_grid.h"

#include <string>

#include "engine/bond_calculator.h"
#include "forms/palette.h"
#include "tests/engine/security_fixture.h"
#include "tests/screens/views_fixture.h"

namespace tarvelin {
namespace {

using testing::Security;

// The figure a grid shows for a calculation: the price at a quoted yield or rate, the yield at a
// quoted price (a discount security's discount rate).
double figure_of(const SecurityRecord& r, const ResultItems& items, bool prices) {
  if (prices) return items[ITEM_DOLLAR_PRICE];
  return r.cpntype == CPN_DISCOUNT ? items[ITEM_DISCOUNT_RATE] : items[ITEM_YIELD];
}

double calculated_figure(SecurityRecord r, int method, int basis, int rounding, bool prices) {
  r.yldmethod = static_cast<int16_t>(method);
  r.acctbasis = static_cast<int16_t>(basis);
  r.roundmeth = static_cast<int16_t>(rounding);
  ResultItems items;
  const Calculation c = calculate(r, items);
  EXPECT_TRUE(c.calculated) << c.message;
  return figure_of(r, items, prices);
}

struct GridCase {
  const char* scenario;
  Security security;
  bool prices;
  bool every_method;  // false: only Forced Par and SIA apply
};

TEST(ConventionGrid, EachCellIsTheCalculationWithItsConvention) {
  const GridCase cases[] = {
      {"odd first coupon at a yield",
       Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 7.85)
           .issue("081015").first_coupon("090301").settle("081111").maturity("210301").yield(6.25).rounding(1, 7),
       true, true},
      {"30/360 bond at a price, truncated",
       Security::periodic(BASIS_30_360, YLD_US_TREAS, 2, 5.75).settle("080215").maturity("171115").price(94.5)
           .rounding(2, 6),
       false, true},
      {"CD at a yield",
       Security::money_market(CPN_AT_MATURITY, BASIS_ACT_360, 4).issue("920102").settle("920201")
           .maturity("920402").yield(4.5).rounding(1, 7),
       true, false},
      {"bill at a price",
       Security::money_market(CPN_DISCOUNT, BASIS_ACT_360, 0).settle("080216").maturity("080601").price(98.5)
           .rounding(1, 7),
       false, false},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.scenario);
    const SecurityRecord& r = c.security.r;
    const ConventionGrid grid = convention_grid(r);
    EXPECT_EQ(grid.prices, c.prices);
    ResultItems main;
    ASSERT_TRUE(calculate(r, main).calculated);
    EXPECT_EQ(grid.own_figure, figure_of(r, main, c.prices));
    int own_cells = 0;
    for (int m = 1; m <= kGridMethods; ++m) {
      for (int b = 1; b <= kGridBases; ++b) {
        const GridCell& cell = grid.by_method[m - 1][b - 1];
        const bool applies = c.every_method || m == YLD_FORCED_PAR || m == YLD_SIA;
        EXPECT_EQ(cell.applies, applies) << "method " << m << ", basis " << b;
        EXPECT_EQ(cell.own, m == r.yldmethod && b == r.acctbasis) << "method " << m << ", basis " << b;
        own_cells += cell.own;
        if (!applies) continue;
        EXPECT_EQ(cell.figure, calculated_figure(r, m, b, r.roundmeth, c.prices)) << "method " << m << ", basis " << b;
        EXPECT_EQ(cell.difference, cell.figure - grid.own_figure);
      }
    }
    EXPECT_EQ(own_cells, 1);
    for (int k = 1; k <= kGridRoundings; ++k) {
      const GridCell& cell = grid.by_rounding[k - 1];
      EXPECT_EQ(cell.own, k == r.roundmeth) << "rounding " << k;
      EXPECT_EQ(cell.figure, calculated_figure(r, r.yldmethod, r.acctbasis, k, c.prices)) << "rounding " << k;
    }
  }
  // The conventions do differ somewhere: Act/360 against Act/Act for the odd first coupon.
  const ConventionGrid odd = convention_grid(cases[0].security.r);
  EXPECT_NE(odd.by_method[YLD_SIA - 1][BASIS_ACT_360 - 1].difference, 0);
}

// The grid opens on the own cell, showing the main screen's Dollar Price; the rounding row's own
// cell is highlighted too. Right and Enter show the working of SIA on Act/360; Esc goes back to
// the grid, and Esc again to the main screen as it was.
TEST_F(ConventionGridTest, FromTheMainScreenAndBack) {
  calculate_example_bond();
  console.keys({keys::alt('g'), keys::Right, keys::Enter, keys::Esc, keys::Esc});
  run_and_exit();
  const std::size_t grid = first_showing("The same trade under every convention");
  ASSERT_LT(grid, snapshots.size());
  ASSERT_GT(grid, 0u);
  const Snapshot& before = snapshots[grid - 1];
  const Snapshot& opened = snapshots[grid];
  const std::string price = before.text(16, 17, 10);
  EXPECT_EQ(price, "94.3829920");
  const int own_row = 5 + 2 * (YLD_SIA - 1), own_column = 15;  // SIA on Act/Act
  EXPECT_EQ(opened.text(own_row, own_column, 14), "    " + price);
  EXPECT_EQ(opened.palette(own_row, own_column + 5), PAL_EDIT) << "the cursor starts on the own cell";
  EXPECT_EQ(opened.text(own_row + 1, own_column, 14), "           own");
  EXPECT_EQ(opened.text(17, own_column, 14), "    " + price);
  EXPECT_EQ(opened.palette(17, own_column + 5), PAL_TITLE);
  EXPECT_FALSE(opened.shows("does not apply")) << "every method applies to a coupon bond";
  const std::size_t working = first_showing("How the figures were made: SIA, Act/360, Round", grid);
  ASSERT_LT(working, snapshots.size());
  EXPECT_TRUE(snapshots[working].shows("Coupon 8.000%, Act/360"));
  ASSERT_GT(snapshots.size(), working + 2);
  EXPECT_TRUE(snapshots[working + 1].shows("The same trade under every convention"));
  EXPECT_EQ(snapshots[working + 2].rows, before.rows);
}

}  // namespace
}  // namespace tarvelin
