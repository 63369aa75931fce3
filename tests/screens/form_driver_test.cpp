#include "screens/form_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "forms/window.h"
#include "screens/horizon_area.h"
#include "tests/screens/calculator_fixture.h"

namespace tarvelin {
namespace {

using ::testing::ElementsAre;

// Form 4, the periodic-coupon main form, field by field (row, column):
//  1 Security Type (3,4)   2 Settlement (4,25)   3 Maturity (5,25)   4 Coupon (6,19)
//  5 trade value (7,19)    6 trade basis (7,34)  7 Concession (8,19) 8 Issue (2,72)
//  9 First Coupon (3,72)  10 Last Full (4,72)   11 Call Date (5,72)  12 Call Price (6,66)
// 13 Tax Coupon (7,66)    14 Tax Gain (8,66)    15 Reinvestment (9,66)
// 16 Yield Method (10,66) 17 Coupons Per Year (11,66)
struct MoveCase {
  const char* scenario;
  int key;
  int from;
  int to;
};

class CursorMoveTest : public CalculatorTest {
 protected:
  int move(int key, int from) {
    return move_cursor(OP_EDIT, &run_state().main_binding, key, from, 1);
  }
};

TEST_F(CursorMoveTest, KeysMoveTheCursorOverFormFour) {
  select_form(FORM_MAIN_PERIODIC);
  const MoveCase cases[] = {
      // Enter and Down walk the list; past the last field the form wraps (run_form).
      {"Enter to the next field", keys::Enter, 1, 2},
      {"Enter past the last field", keys::Enter, 17, FIELD_PAST_END},
      {"Down to the field below in the same column", keys::Down, 2, 3},
      {"Down with nothing below moves as Enter", keys::Down, 3, 4},
      {"Down from the last field moves as Enter", keys::Down, 17, FIELD_PAST_END},
      // Tab goes back, except on field 1.
      {"Tab on field 1 does not move", keys::Tab, 1, 1},
      {"Tab to the previous field", keys::Tab, 8, 7},
      // Up: the nearest field above in the same column, else the previous field.
      {"Up on field 1 goes to the last field", keys::Up, 1, 17},
      {"Up to the field above in the same column", keys::Up, 3, 2},
      {"Up in column 66 from the first of its column", keys::Up, 12, 11},
      {"Up from the tax rate to the call price", keys::Up, 13, 12},
      // Ctrl-Left and Ctrl-Right stay on the row.
      {"Ctrl-Right to the trade basis", keys::CtrlRight, 5, 6},
      {"Ctrl-Right from the trade basis to the tax rate", keys::CtrlRight, 6, 13},
      {"Ctrl-Right at the row's end does not move", keys::CtrlRight, 13, 13},
      {"Ctrl-Left at the row's start does not move", keys::CtrlLeft, 5, 5},
      {"Ctrl-Left to the nearest field on the left", keys::CtrlLeft, 13, 6},
      // Commands.
      {"Clear sends the cursor to field 1", keys::F10, 9, 1},
      {"Esc asks to leave", keys::Esc, 9, FIELD_LEAVE},
      {"a browse key without a stored security does not move", keys::PgDn, 9, 9},
      {"F5 without a stored security does not move", keys::F5, 9, 9},
      {"a key without a move", 'x', 9, 9},
  };
  for (const MoveCase& c : cases) EXPECT_EQ(move(c.key, c.from), c.to) << c.scenario;
}

TEST_F(CursorMoveTest, AStoredSecurityMovesTheBrowseKeysToItsFirstField) {
  RunState& state = run_state();
  state.record_current = true;
  select_form(FORM_MAIN_PERIODIC);
  EXPECT_EQ(move(keys::PgUp, 9), 2) << "no settlement date typed: to the Settlement Date";
  state.remembered_settle = "010292";
  EXPECT_EQ(move(keys::CtrlHome, 9), 5) << "with a remembered date: to the trade value";
  select_form(FORM_MAIN_DISCOUNT);
  EXPECT_EQ(move(keys::F4, 7), 4) << "the trade value is field 4 of the discount form";
}

TEST_F(CursorMoveTest, MouseReleaseGoesToTheFieldUnderTheMouse) {
  select_form(FORM_MAIN_PERIODIC);
  // Row 7, column 36 lies inside the trade basis field (7,34), ten cells wide.
  EXPECT_TRUE(form_field_at(7, 36));
  EXPECT_EQ(move(keys::MRelease, 2), 6);
  // Column 30 of row 7 lies between the trade value (19 to 32) and the trade basis (34 to 43).
  EXPECT_TRUE(form_field_at(7, 32));
  EXPECT_FALSE(form_field_at(7, 33));
  // Coupons Per Year of the discount form has no editor: a click there is no hit.
  select_form(FORM_MAIN_DISCOUNT);
  EXPECT_FALSE(form_field_at(11, 66));
}

TEST_F(CursorMoveTest, AReleaseMovesOnlyToTheFieldItsOwnHitFound) {
  select_form(FORM_MAIN_PERIODIC);
  ASSERT_TRUE(form_field_at(7, 36));
  EXPECT_EQ(move(keys::MRelease, 2), 6);
  EXPECT_EQ(move(keys::MRelease, 2), 2) << "a later release without a hit, as a list's, stays";
  // A hit on the main form's Tax Rate (Gain), field 14, then the four-field horizon form: a
  // release that ends a field there must not send the cursor to a field the form does not have.
  ASSERT_TRUE(form_field_at(8, 66));
  register_horizon_area();
  select_form(FORM_HORIZON);
  EXPECT_EQ(move(keys::MRelease, 3), 3);
  // Coupons Per Year of form 3 is shown only, and the key that reached it ends it again: a
  // release that reached it moves on, and a hit noted on form 4's twelfth field (Call Price)
  // does not lead back to it.
  select_form(FORM_MAIN_PERIODIC);
  ASSERT_TRUE(form_field_at(6, 66));
  select_form(FORM_MAIN_AT_MATURITY);
  EXPECT_EQ(move(keys::MRelease, 12), FIELD_PAST_END);
  EXPECT_EQ(move(keys::MRelease, 12), FIELD_PAST_END);
}

// Journeys through the main loop.
// Enter on the last field wraps to the Security Type, which waits with its list closed: F6
// calculates from there (the check's message shows), and Enter opens the list.
TEST_F(CalculatorTest, EnterWrapsToTheSecurityTypeWithItsListClosed) {
  console.type("1");  // a periodic type: form 4, no list on the empty screen
  for (int i = 0; i < 16; ++i) console.keys({keys::Enter});  // lists take the highlighted entry
  console.keys({keys::F6, keys::Enter, keys::Enter, keys::Enter});
  run_and_exit();
  std::vector<int> fields = fields_seen();
  ASSERT_GE(fields.size(), 23u);
  EXPECT_THAT(std::vector<int>(fields.begin(), fields.begin() + 23),
              ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 1, 1, 1, 1, 2, -1));
  const Snapshot& wrapped = snapshots[17];
  EXPECT_EQ(wrapped.text(4, 2, 16), "Settlement Date:") << "no list over the labels";
  EXPECT_EQ(wrapped.text(24, 2, 6), "F1 Hlp") << "the main screen's key bar";
  EXPECT_TRUE(snapshots[18].shows("You must enter values for the following field(s):")) << "F6 calculated";
  EXPECT_NE(snapshots[20].text(4, 2, 16), "Settlement Date:") << "Enter opened the list";
  EXPECT_EQ(record().sectype, 1);
}

TEST_F(CalculatorTest, TheShowOnlyCouponsPerYearIsPassedOver) {
  console.type("0");  // a discount type: form 2, whose Coupons Per Year has no editor
  for (int i = 0; i < 7; ++i) console.keys({keys::Enter});
  run_and_exit();
  // 1 type, 2 settle, 3 maturity, 4 trade value, 5 basis, 6 concession, 7 issue, 8 yield
  // method; Enter there passes over field 9 and wraps to the type.
  std::vector<int> fields = fields_seen();
  ASSERT_GE(fields.size(), 9u);
  EXPECT_THAT(std::vector<int>(fields.begin(), fields.begin() + 9), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 1));
  EXPECT_EQ(snapshots[8].form, 2);
  EXPECT_EQ(at(11, 66, 2), " 0") << "the field still shows its value";
}

TEST_F(CalculatorTest, EscAsksToLeaveAndNoKeepsTheField) {
  console.type("1");
  console.keys({keys::Enter});  // the quick key left the cursor on the settlement date
  console.keys({keys::Esc, 'N'});
  run_and_exit();
  // The question is on the screen as the answer is read.
  const auto asked = std::find_if(snapshots.begin(), snapshots.end(),
                                  [](const Snapshot& s) { return s.shows("Exit the TARVELIN?"); });
  ASSERT_NE(asked, snapshots.end());
  ASSERT_NE(asked + 1, snapshots.end());
  EXPECT_EQ((asked + 1)->field, 3) << "No puts the cursor back on the Maturity Date";
  EXPECT_FALSE((asked + 1)->shows("Exit the TARVELIN?"));
}

TEST_F(CalculatorTest, YesToTheExitQuestionEndsTheRunWithStatusZeroAndAClearedConsole) {
  run_and_exit();
  EXPECT_EQ(run_state().current_field, FIELD_LEAVE);
  const int clears_before = console.clears();
  EXPECT_EQ(end_program(), 0);
  EXPECT_GT(console.clears(), clears_before);
  init_w(console);  // TearDown ends the program once more
}

}  // namespace
}  // namespace tarvelin
