// The figures of the lower half against the inputs on the screen, through the whole program from
// the keys a user types: a changed input shows every figure out of date until Calculate, which
// brings the results and the open extension and horizon areas up to date together, or clears
// them when its check fails.
#include "screens/shown_figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/palette.h"
#include "tests/screens/calculator_fixture.h"

namespace tarvelin {
namespace {

// Where layout 3 and the areas put the figures these tests read (row, column, cells).
struct Place {
  int row, column, count;
};
constexpr Place kDollarPrice{16, 15, 12};
constexpr Place kPrincipal{15, 58, 17};
constexpr Place kHorizonReturn{22, 59, 21};
constexpr Place kMark{12, 1, 15};

class ShownFiguresTest : public CalculatorTest {
 protected:
  // Adds keys to the script; answers the index of the snapshot taken as the last of them is read.
  std::size_t press(std::initializer_list<int> codes) {
    console.keys(codes);
    read += codes.size();
    return read - 1;
  }
  std::size_t type(const std::string& text) {
    console.type(text);
    read += text.size();
    return read - 1;
  }
  std::string shown(std::size_t at, const Place& p) const { return snapshots.at(at).text(p.row, p.column, p.count); }
  int palette(std::size_t at, const Place& p) const { return snapshots.at(at).palette(p.row, p.column + p.count - 1); }

  // A corporate bond of 30/360 (type 3), 1 January 2008 to 2018, coupon 5, at a yield of 4.5;
  // priced, then its extension for a par of 1000 and its return to 1 January 2010 at 4.5. The
  // cursor is left on the Concession.
  void price_bond_with_its_areas() {
    type("3010108");
    press({keys::Enter});
    type("010118");
    press({keys::Enter});
    type("5");
    press({keys::Enter});
    type("4.5");
    press({keys::Enter, keys::Enter, keys::F6});  // the basis list opens on Yield: taken
    press({keys::F8});
    type("1000");
    press({keys::Enter, keys::Esc});  // the amounts computed; back on the par amount: leave
    press({keys::F7});
    type("010110");
    press({keys::Enter});
    type("4.5");
    press({keys::Enter, keys::Enter, keys::Esc});  // the basis on Yield, the return, leave
  }
  // The yield typed anew into the trade value (Up from the Concession) and taken with Enter on
  // the basis list, which leaves the cursor on the Concession again.
  std::size_t change_yield(const char* yield) {
    press({keys::Up});
    type(yield);
    return press({keys::Enter, keys::Enter});
  }

  std::size_t read = 0;  // keys scripted so far
};

TEST_F(ShownFiguresTest, AChangedInputShowsEveryFigureOutOfDateUntilCalculate) {
  price_bond_with_its_areas();
  const std::size_t before = press({keys::Up});  // the figures of 4.5 as the Up is read
  type("6");
  const std::size_t changed = press({keys::Enter, keys::Enter}) + 1;  // read: the next key
  const std::size_t calculated = press({keys::F6}) + 1;
  press({keys::Down});
  run_and_exit();

  ASSERT_GT(snapshots.size(), calculated);
  for (const Place& p : {kDollarPrice, kPrincipal, kHorizonReturn}) {
    EXPECT_EQ(palette(before, p), PAL_RESULT) << p.row << "," << p.column;
    // Nothing is recomputed on its own: the old figures stand, dimmed.
    EXPECT_EQ(shown(changed, p), shown(before, p)) << p.row << "," << p.column;
    EXPECT_EQ(palette(changed, p), PAL_OUT_OF_DATE) << p.row << "," << p.column;
    EXPECT_EQ(palette(calculated, p), PAL_RESULT) << p.row << "," << p.column;
    EXPECT_NE(shown(calculated, p), shown(before, p)) << "up to date after F6: " << p.row << "," << p.column;
  }
  EXPECT_EQ(shown(before, kMark), std::string(15, ' '));
  EXPECT_EQ(shown(changed, kMark), "F6 recalculates");
  EXPECT_EQ(snapshots[changed].palette(16, 1), PAL_OUT_OF_DATE) << "the labels dim with the figures";
  EXPECT_EQ(shown(calculated, kMark), std::string(15, ' '));
  EXPECT_EQ(snapshots[calculated].palette(16, 1), PAL_DATA_LABEL);
}

// After F6 the areas show what F8 and F7 would show for the new results: the bond priced
// at a new yield kept the principal and the return of the old one.
TEST_F(ShownFiguresTest, CalculateBringsTheOpenAreasUpToDate) {
  price_bond_with_its_areas();
  change_yield("6");
  const std::size_t calculated = press({keys::F6}) + 1;
  press({keys::F8});
  const std::size_t extension = press({keys::Enter}) + 1;  // the par offered: the amounts again
  press({keys::Esc, keys::F7, keys::Enter, keys::Enter});
  const std::size_t horizon = press({keys::Enter}) + 1;  // the return computed again
  press({keys::Esc});
  run_and_exit();

  ASSERT_GT(snapshots.size(), horizon);
  EXPECT_EQ(shown(calculated, kPrincipal), shown(extension, kPrincipal));
  EXPECT_EQ(shown(calculated, kHorizonReturn), shown(horizon, kHorizonReturn));
  EXPECT_EQ(snapshots[calculated].text(13, 56, 9), "EXTENSION");
  EXPECT_EQ(snapshots[calculated].text(19, 49, 23), "YIELD TO A HORIZON DATE");
  EXPECT_EQ(snapshots[calculated].text(14, 60, 15), "    1,000.00000") << "the par amount it held";
  EXPECT_EQ(snapshots[calculated].text(20, 61, 8), "01-01-10") << "the horizon date it held";
}

// A change of the horizon inputs alone leaves the results and the extension up to date and shows
// the horizon's return out of date: here a new horizon date, the area left before its return.
TEST_F(ShownFiguresTest, AChangedHorizonInputDimsTheHorizonAlone) {
  price_bond_with_its_areas();
  press({keys::F7, keys::Enter, keys::Enter, keys::Enter});  // the return of what it offers
  type("010111");
  const std::size_t changed = press({keys::Enter, keys::Esc}) + 1;
  const std::size_t calculated = press({keys::F6}) + 1;
  run_and_exit();

  ASSERT_GT(snapshots.size(), calculated);
  EXPECT_EQ(palette(changed, kHorizonReturn), PAL_OUT_OF_DATE);
  EXPECT_EQ(palette(changed, kDollarPrice), PAL_RESULT);
  EXPECT_EQ(palette(changed, kPrincipal), PAL_RESULT);
  EXPECT_EQ(shown(changed, kMark), "F6 recalculates");
  EXPECT_EQ(palette(calculated, kHorizonReturn), PAL_RESULT);
  EXPECT_EQ(shown(calculated, kMark), std::string(15, ' '));
}

// A Calculate whose check fails leaves no figure of an earlier calculation: the results, the
// extension and the horizon areas are all blank.
TEST_F(ShownFiguresTest, AFailedCalculateClearsTheOpenAreas) {
  price_bond_with_its_areas();
  press({keys::Up, keys::Up});  // the trade value, then the Maturity Date above the Coupon
  press({keys::Up, keys::Backspace, keys::Backspace, keys::Backspace, keys::Backspace,
         keys::Backspace, keys::Backspace});  // to the Maturity Date, emptied
  const std::size_t message = press({keys::F6}) + 1;
  const std::size_t after = press({keys::Enter}) + 1;
  run_and_exit();

  ASSERT_GT(snapshots.size(), after);
  EXPECT_TRUE(snapshots[message].shows("Maturity Date")) << "the check names the emptied date";
  for (int row = 12; row <= 23; ++row)
    EXPECT_EQ(snapshots[after].text(row, 1, 80), std::string(80, ' ')) << "row " << row;
}

}  // namespace
}  // namespace tarvelin
