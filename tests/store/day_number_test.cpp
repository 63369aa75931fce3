#include "store/day_number.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace tarvelin {
namespace {

using namespace std::chrono;

// The date text of a calendar day: two-digit year, month, day.
std::string text_of(year_month_day d) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02u%02u", static_cast<int>(d.year()) % 100,
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return text;
}

// The day number of a calendar day counted independently: 1 January 1980 is 28001.
int expected_day_number(year_month_day d) {
  return 28001 + static_cast<int>((sys_days(d) - sys_days(1980y / January / 1)).count());
}

class StoredDateTest : public ::testing::Test {
 protected:
  void TearDown() override { set_stored_date_window(1956); }
};

TEST_F(StoredDateTest, KnownDatesInTheDefaultWindow) {
  struct Case {
    const char* text;
    int day_number;
    const char* why;
  } cases[] = {
      {"800101", 28001, "the origin of day numbers"},
      {"791231", 28000, "the day before the origin"},
      {"560101", 19235, "the first day of the window 1956 to 2055"},
      {"551231", 55759, "the last day of that window (55 is 2055)"},
      {"000229", 35365, "29 February 2000: 7305 days of 1980-1999 and 59 of 2000, from 28001"},
      {"000000", 0, "no date"},
  };
  EXPECT_EQ(stored_date_window(), 1956);
  for (const Case& c : cases) {
    const DayNumber result = day_number_of_text(c.text);
    EXPECT_EQ(result.value, c.day_number) << c.text << ": " << c.why;
    EXPECT_FALSE(result.overflow) << c.text;
  }
}

// A program run in 2026 reads two-digit years from 1976 to 2075: "60" is 2060, not 1960, in the
// file as on the screen.
TEST_F(StoredDateTest, TheWindowSetAtStartUpDecidesTheCentury) {
  set_stored_date_window(1976);
  EXPECT_EQ(day_number_of_text("600101").value, expected_day_number(2060y / January / 1));
  EXPECT_EQ(day_number_of_text("760101").value, expected_day_number(1976y / January / 1));
  char back[6];
  stored_date_text(day_number_of_text("600101").value, back);
  EXPECT_EQ(std::string(back, 6), "600101");
}

// Every day of the default window converts both ways, against the standard calendar.
TEST_F(StoredDateTest, WholeWindowAgreesWithTheCalendarBothWays) {
  for (sys_days day = sys_days(1956y / January / 1); day <= sys_days(2055y / December / 31);
       day += days(1)) {
    const year_month_day date(day);
    const std::string text = text_of(date);
    const int expected = expected_day_number(date);
    ASSERT_EQ(day_number_of_text(text.c_str()).value, expected) << text;
    char back[7] = {};
    stored_date_text(static_cast<uint16_t>(expected), back);
    ASSERT_EQ(std::string(back, 6), text) << "day number " << expected;
  }
}

TEST_F(StoredDateTest, ZeroDayNumberWritesSixZeroBytes) {
  char out[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  stored_date_text(0, out);
  EXPECT_EQ(std::string(out, 6), std::string(6, '\0'));
}

}  // namespace
}  // namespace tarvelin
