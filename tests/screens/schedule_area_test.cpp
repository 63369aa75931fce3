#include "screens/schedule_area.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/call_schedule.h"
#include "screens/form_number.h"
#include "tests/screens/calculator_fixture.h"
#include "types/security_types.h"

namespace tarvelin {
namespace {

class ScheduleAreaTest : public CalculatorTest {
 protected:
  // A 6 % Treasury bond settled 15 January 2020, maturing 15 January 2035, at a price of 104:
  // the cursor ends on the Concession.
  void type_bond() {
    console.type("1");
    console.type("011520");
    console.keys({keys::Enter});
    console.type("011535");
    console.keys({keys::Enter});
    console.type("6");
    console.keys({keys::Enter});
    console.type("104");
    console.keys({keys::Enter, keys::Enter});  // Price-deci from the basis list
  }
  void open_area() { console.keys({keys::alt('s')}); }
  // F3, the kind list's entry (0 Call, 1 Put), the date's digits and the price.
  void add_row(int kind, const char* mmddyy, const char* price) {
    console.keys({keys::F3});
    if (kind == 1) console.keys({keys::Down});
    console.keys({keys::Enter});
    console.type(mmddyy);
    console.keys({keys::Enter});
    console.type(price);
    console.keys({keys::Enter});
  }
  // The first snapshot that shows `text`, or nullptr.
  const Snapshot* first_showing(const std::string& text) const {
    for (const Snapshot& s : snapshots)
      if (s.shows(text)) return &s;
    return nullptr;
  }
  // The last snapshot that shows `text`, or nullptr.
  const Snapshot* last_showing(const std::string& text) const {
    for (auto s = snapshots.rbegin(); s != snapshots.rend(); ++s)
      if (s->shows(text)) return &*s;
    return nullptr;
  }
  static CalDate day(int y, int m, int d) {
    return CalDate{static_cast<int16_t>(y), static_cast<int16_t>(m), static_cast<int16_t>(d)};
  }
};

// Rows typed out of order are kept and shown in date order; Enter changes the highlighted row,
// F4 deletes it; Esc goes back to the main form with the schedule kept.
TEST_F(ScheduleAreaTest, RowsAreEnteredChangedAndDeletedInDateOrder) {
  type_bond();
  open_area();
  add_row(0, "011527", "101");
  add_row(0, "011525", "103");
  add_row(1, "011526", "100");
  console.keys({keys::Up, keys::Up});  // the put was highlighted as added: up to row 1
  console.keys({keys::Enter, keys::Enter, keys::Enter});  // change row 1: Kind, Date kept
  console.type("102.5");  // its price
  console.keys({keys::Enter});
  console.keys({keys::Down, keys::Down, keys::F4});  // delete row 3
  console.keys({keys::Esc});
  run_and_exit();
  const auto& schedule = run_state().schedule;
  ASSERT_EQ(schedule.size(), 2u);
  EXPECT_EQ(schedule[0].date, day(2025, 1, 15));
  EXPECT_EQ(schedule[0].price, 102.5);
  EXPECT_EQ(schedule[1].date, day(2026, 1, 15));
  EXPECT_EQ(schedule[1].kind, ScheduleKind::PUT);
  const Snapshot* three = first_showing("3 of 40 rows");
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->text(14, 2, 33), "  1  Call  01-15-25   103.0000000");
  EXPECT_EQ(three->text(15, 2, 33), "  2  Put   01-15-26   100.0000000");
  EXPECT_EQ(three->text(16, 2, 33), "  3  Call  01-15-27   101.0000000");
  EXPECT_NE(three->rows[24].find("F3 Add  Enter Chg  F4 Del"), std::string::npos) << three->rows[24];
  // After Esc the main form runs again, the lower half blank.
  const Snapshot& exit_question = snapshots[snapshots.size() - 2];
  EXPECT_EQ(exit_question.form, FORM_MAIN_PERIODIC);
  for (int row = 12; row <= 23; ++row) EXPECT_EQ(exit_question.rows[row], std::string(80, ' ')) << row;
}

// A row that cannot be redeemed is refused with a message naming its row, and the schedule keeps
// what it held.
struct Refusal {
  const char* date;
  const char* price;
  const char* message;
};
class ScheduleRefusalTest : public ScheduleAreaTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ScheduleRefusalTest, NamesTheRow) {
  const Refusal& c = GetParam();
  type_bond();
  open_area();
  add_row(0, "011525", "103");
  add_row(0, c.date, c.price);
  console.keys({keys::Enter, keys::Esc, keys::Esc});  // the message, the entry form, the area
  run_and_exit();
  EXPECT_NE(last_showing(c.message), nullptr) << c.message;
  ASSERT_EQ(run_state().schedule.size(), 1u);
  EXPECT_EQ(run_state().schedule[0].price, 103);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ScheduleRefusalTest,
    ::testing::Values(Refusal{"011520", "100", "Row 1: Date is on or before Settlement Date."},
                      Refusal{"071519", "100", "Row 1: Date is on or before Settlement Date."},
                      Refusal{"011635", "100", "Row 2: Date is after Maturity Date."},
                      Refusal{"011525", "100", "Row 2: Date is given twice."},
                      Refusal{"011526", "0", "Row 2: Price must be above 0."}));

// Alt-S and Alt-Y end every field of the main screen like a function key, the list fields waiting
// with their list closed too (which then neither open their list nor keep the key).
struct Place {
  const char* where;
  std::vector<int> keys;
  int key;
};
class ScheduleKeysTest : public ScheduleAreaTest, public ::testing::WithParamInterface<Place> {};

TEST_P(ScheduleKeysTest, EndTheField) {
  const Place& p = GetParam();
  for (int k : p.keys) console.keys({k});
  // Esc leaves the area; Enter clears the message that there is no schedule.
  console.keys({p.key, p.key == keys::alt('s') ? keys::Esc : keys::Enter});
  run_and_exit();
  const char* sign = p.key == keys::alt('s') ? "CALL AND PUT SCHEDULE" : "The security has no schedule";
  EXPECT_NE(last_showing(sign), nullptr) << p.where;
}

const std::vector<int> kToWaitingBasis = {'1', '0', '1', '1', '5', '2', '0', keys::Enter, '0', '1', '1', '5',
                                          '3', '5', keys::Enter, '6', keys::Enter, '1', '0', '4',
                                          keys::Enter, keys::Esc};
INSTANTIATE_TEST_SUITE_P(
    Fields, ScheduleKeysTest,
    ::testing::Values(Place{"the Security Type on an empty screen", {}, keys::alt('s')},
                      Place{"the Security Type on an empty screen", {}, keys::alt('y')},
                      Place{"a date field", {'1'}, keys::alt('s')},
                      Place{"a date field", {'1'}, keys::alt('y')},
                      Place{"the trade basis waiting", kToWaitingBasis, keys::alt('s')},
                      Place{"the trade basis waiting", kToWaitingBasis, keys::alt('y')},
                      Place{"Coupons Per Year waiting", {'1', keys::Up, keys::Esc}, keys::alt('s')},
                      Place{"Coupons Per Year waiting", {'1', keys::Up, keys::Esc}, keys::alt('y')}));

// The results view lists every date with the figures the engine gives, marks the workout, shows
// the crossovers, and F3 puts the workout call into Call Date and Call Price; Clear empties the
// schedule.
TEST_F(ScheduleAreaTest, ResultsViewShowsTheWorkoutAndSetsTheCall) {
  type_bond();
  open_area();
  add_row(0, "011525", "103");
  add_row(0, "011526", "102");
  add_row(0, "011527", "101");
  console.keys({keys::Esc, keys::alt('y'), keys::F3});
  run_and_exit();
  SecurityRecord priced = record();
  clear_record_date(priced, RecordDate::CALL);
  priced.callprice = 0;
  const ScheduleFigures f = price_schedule(priced, run_state().schedule);
  ASSERT_TRUE(f.calculated) << f.message;
  const DateFigure& w = f.rows[static_cast<std::size_t>(f.workout)];
  char title[64];
  std::snprintf(title, sizeof title, "Yield to worst: %9.3f%% to %02d-%02d-%02d", w.yield, w.date.month,
                w.date.day, w.date.year % 100);
  const Snapshot* view = last_showing(title);
  ASSERT_NE(view, nullptr) << title;
  EXPECT_EQ(view->text(13, 2, 48), "Kind  Date       Redeem at       Price     Yield");
  char workout_row[80];
  std::snprintf(workout_row, sizeof workout_row, "Call  01-15-27 101.0000000%12.7f%9.3f%%  Workout", w.price,
                w.yield);
  EXPECT_EQ(view->text(16, 2, 57), workout_row);
  EXPECT_EQ(view->text(17, 2, 4), "Mat ");
  EXPECT_TRUE(view->shows("Crossover prices"));
  ASSERT_FALSE(f.crossovers.empty());
  char crossover[24];
  std::snprintf(crossover, sizeof crossover, "%12.7f", f.crossovers.front().price);
  EXPECT_TRUE(view->shows(crossover)) << crossover;
  // F3 set the workout call on the main screen.
  const double call_price = record().callprice;  // the record is packed: read by value
  EXPECT_EQ(call_price, 101);
  EXPECT_EQ(std::string(record().calldate, 6), "270115");
  EXPECT_TRUE(last_showing("01-15-27") != nullptr);
}

TEST_F(ScheduleAreaTest, ClearEmptiesTheSchedule) {
  type_bond();
  open_area();
  add_row(0, "011525", "103");
  console.keys({keys::Esc, keys::F10});
  run_and_exit();
  EXPECT_TRUE(run_state().schedule.empty());
}

}  // namespace
}  // namespace tarvelin
