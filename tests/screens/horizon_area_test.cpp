// The horizon area through the whole program, from the keys a user types: the worked Treasury
// bill, the remembered horizon inputs, a horizon that fails its check, and the block it shares
// with the tax results of coupon bonds.
#include "screens/horizon_area.h"

#include <algorithm>

#include "tests/screens/calculator_fixture.h"

namespace tarvelin {
namespace {

class HorizonAreaTest : public CalculatorTest {
 protected:
  std::vector<const Snapshot*> all_on(int form) const {
    std::vector<const Snapshot*> found;
    for (const Snapshot& s : snapshots)
      if (s.form == form) found.push_back(&s);
    return found;
  }
  // A Treasury bill from 2 January to 2 April 1992 at a discount rate of 4, left on Concession.
  void type_bill() {
    console.type("0");
    console.type("010292");
    console.keys({keys::Enter});
    console.type("040292");
    console.keys({keys::Enter});
    console.type("4");
    console.keys({keys::Enter, keys::Enter});  // the basis list opens on Discount: taken
  }
  // Horizon date and value typed, the basis list taken as it opens; the cursor reaches the
  // return and wraps to the date, where the area is left.
  void type_horizon(const char* date, const char* value) {
    console.type(date);
    console.keys({keys::Enter});
    console.type(value);
    console.keys({keys::Enter, keys::Enter});
  }
};

// Bought at 98.9888889 and sold 30 days later at 99.3222222, both at a discount rate of 4.
TEST_F(HorizonAreaTest, TreasuryBillReturnToItsHorizon) {
  type_bill();
  console.keys({keys::F7});
  type_horizon("020192", "4");
  console.keys({keys::Esc});
  console.keys({keys::F7});  // the horizon inputs are offered again
  console.keys({keys::Enter, keys::Enter, keys::Enter, keys::Esc});
  run_and_exit();

  const auto visits = all_on(8);
  ASSERT_FALSE(visits.empty());
  const Snapshot& opened = *visits.front();
  EXPECT_EQ(opened.text(19, 49, 23), "YIELD TO A HORIZON DATE");
  EXPECT_EQ(opened.text(20, 42, 13), "Horizon Date:");
  EXPECT_EQ(opened.text(21, 42, 12), "Trade Basis:");
  EXPECT_EQ(opened.text(22, 42, 15), "Horizon Return:");
  EXPECT_EQ(opened.text(22, 59, 21), std::string(21, '_'));

  const auto shown = std::find_if(visits.begin(), visits.end(), [](const Snapshot* s) {
    return s->text(22, 59, 21) == "    4.041% (Maturity)";
  });
  ASSERT_NE(shown, visits.end()) << visits.back()->text(22, 42, 38);
  EXPECT_EQ((*shown)->text(21, 70, 10), "Discount  ");

  // The second opening offers the date, value and basis typed before.
  const auto reopened = std::find_if(shown, visits.end(), [](const Snapshot* s) {
    return s->text(22, 59, 21) == std::string(21, '_');
  });
  ASSERT_NE(reopened, visits.end());
  EXPECT_EQ((*reopened)->text(20, 61, 8), "02-01-92");
  EXPECT_EQ(run_state().remembered_horizon_basis, BASIS_DISCOUNT);
  EXPECT_EQ(at(22, 59, 21), "    4.041% (Maturity)");
  EXPECT_EQ(console.palette_at(22, 65), 9);
  // The purchase values are in the items again.
  EXPECT_NEAR(run_state().items[ITEM_DOLLAR_PRICE], 98.9888889, 5e-8);
  EXPECT_EQ(run_state().current_form, 2);
}

TEST_F(HorizonAreaTest, HorizonAtMaturityShowsTheMessageAndNoReturn) {
  type_bill();
  console.keys({keys::F7});
  type_horizon("040292", "4");
  console.keys({keys::Enter});  // dismisses the message
  console.keys({keys::Esc});
  run_and_exit();
  const auto message = std::find_if(snapshots.begin(), snapshots.end(), [](const Snapshot& s) {
    return s.shows("Horizon Date is on or after Maturity Date.");
  });
  ASSERT_NE(message, snapshots.end());
  EXPECT_EQ(at(22, 59, 21), std::string(21, ' '));
  EXPECT_NEAR(run_state().items[ITEM_DOLLAR_PRICE], 98.9888889, 5e-8);
}

// The horizon area takes the block where a coupon bond's after-tax yield stood; the next Calculate
// of a bond without taxes leaves the block as the horizon area left it.
TEST_F(HorizonAreaTest, OpeningClearsTheTaxResults) {
  console.type("1");
  console.type("010108");
  console.keys({keys::Enter});
  console.type("010116");
  console.keys({keys::Enter});
  console.type("8");
  console.keys({keys::Enter});
  console.type("9");
  console.keys({keys::Enter, keys::Enter});  // Yield
  for (int field = 7; field < 13; ++field) console.keys({keys::Enter});
  console.type("30");  // Tax Rate (Coupon)
  console.keys({keys::F6});
  console.keys({keys::F7});
  console.keys({keys::Esc});
  run_and_exit();
  const auto calculated = std::find_if(snapshots.begin(), snapshots.end(), [](const Snapshot& s) {
    return s.text(19, 42, 16) == "After Tax Yield:";
  });
  ASSERT_NE(calculated, snapshots.end());
  const auto horizon = all_on(8);
  ASSERT_FALSE(horizon.empty());
  EXPECT_EQ(horizon.front()->text(19, 42, 38), "       YIELD TO A HORIZON DATE        ");
  EXPECT_FALSE(run_state().right_block_used);
}

}  // namespace
}  // namespace tarvelin
