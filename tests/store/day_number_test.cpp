#include "store/day_number.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace tarvelin {
namespace {

using namespace std::chrono;

// The date text of a calendar day, by the two-digit-year rule: years 1956 to 2055.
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

TEST(DayNumberTest, KnownDates) {
  struct Case {
    const char* text;
    int day_number;
    const char* why;
  } cases[] = {
      {"800101", 28001, "the origin of day numbers"},
      {"791231", 28000, "the day before the origin"},
      {"560101", 19235, "the first day of the two-digit-year range"},
      {"551231", 55759, "the last day of the two-digit-year range (55 is 2055)"},
      {"000229", 35365, "29 February 2000: 7305 days of 1980-1999 and 59 of 2000, from 28001"},
      {"990231", 35002, "31 February 1999 runs on into 3 March 1999: 6940 days of 1980-1998, 61 of 1999"},
      {"000000", 0, "no date"},
      {"\t00229", 35365, "a pair read as atoi reads it, after any white space: tab"},
      {"\v0\f229", 35365, "vertical tab, form feed"},
  };
  for (const Case& c : cases) {
    const DayNumberResult result = date_text_to_day_number(c.text);
    EXPECT_EQ(result.day_number, c.day_number) << c.text << ": " << c.why;
    EXPECT_FALSE(result.overflow) << c.text;
  }
}

// Every day of the two-digit-year range converts both ways, against the standard calendar.
TEST(DayNumberTest, WholeRangeAgreesWithTheCalendarBothWays) {
  for (sys_days day = sys_days(1956y / January / 1); day <= sys_days(2055y / December / 31);
       day += days(1)) {
    const year_month_day date(day);
    const std::string text = text_of(date);
    const int expected = expected_day_number(date);
    ASSERT_EQ(date_text_to_day_number(text.c_str()).day_number, expected) << text;
    char back[7] = {};
    day_number_to_date_text(static_cast<uint16_t>(expected), back);
    ASSERT_EQ(std::string(back, 6), text) << "day number " << expected;
  }
}

TEST(DayNumberTest, ZeroDayNumberWritesSixZeroBytes) {
  char out[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  day_number_to_date_text(0, out);
  EXPECT_EQ(std::string(out, 6), std::string(6, '\0'));
}

}  // namespace
}  // namespace tarvelin
