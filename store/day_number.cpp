#include "store/day_number.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tarvelin {
namespace {

// The day number of 31 December 1979: day numbers count on from it.
constexpr int32_t kDayNumberBase = 28000;

// White space as a plain text-to-integer conversion skips it in the C locale: blank, tab, line
// feed, vertical tab, form feed, carriage return.
bool is_atoi_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads two characters the way a plain text-to-integer conversion reads a string of them.
int read_pair(const char* p) {
  int i = 0;
  while (i < 2 && is_atoi_space(p[i])) ++i;
  int sign = 1;
  if (i < 2 && (p[i] == '+' || p[i] == '-')) {
    if (p[i] == '-') sign = -1;
    ++i;
  }
  int value = 0;
  while (i < 2 && std::isdigit(static_cast<unsigned char>(p[i]))) value = value * 10 + (p[i++] - '0');
  return sign * value;
}

// The calendar's day value: days counted from the same origin as the calendar's actual-day
// count, with the Gregorian correction from 15 October 1582 on.
int32_t day_value(int year, int month, int day) {
  if (month == 1 || month == 2) {
    month += 12;
    year -= 1;
  }
  int32_t a = static_cast<int32_t>(365.25 * year) + static_cast<int32_t>(30.6001 * (month + 1)) +
              day - 723244;
  if (a >= -145068) {
    const int32_t century = static_cast<int32_t>(year / 100);
    a += 2 - century + century / 4;
  }
  return a;
}

// Floor as the calendar takes it: a negative value loses one and is truncated.
int64_t floor_of(double x) {
  return x < 0 ? static_cast<int64_t>(x - 1.0) : static_cast<int64_t>(x);
}

}  // namespace

DayNumberResult date_text_to_day_number(const char* text) {
  const int yy = read_pair(text);
  const int mm = read_pair(text + 2);
  const int dd = read_pair(text + 4);
  if (yy == 0 && mm == 0 && dd == 0) return {0, false};
  const int year = yy > 55 ? 1900 + yy : 2000 + yy;
  const int32_t count = day_value(year, mm, dd) + kDayNumberBase;
  return {static_cast<uint16_t>(count), count > kDayNumberLimit};
}

void day_number_to_date_text(uint16_t n, char* out) {
  if (n == 0) {
    std::memset(out, 0, 6);
    return;
  }
  // Julian-day arithmetic: 2444239 is the Julian day of 31 December 1979.
  const int64_t j = static_cast<int64_t>(n) - kDayNumberBase + 2444239;
  const int64_t alpha = floor_of((static_cast<double>(j) - 1867216.25) / 36524.25);
  const int64_t b = j + 1 + alpha - floor_of(static_cast<double>(alpha) / 4.0) + 1524;
  const int64_t k = floor_of((static_cast<double>(b) - 122.1) / 365.25);
  const int64_t d = floor_of(365.25 * static_cast<double>(k));
  const int64_t e = floor_of(static_cast<double>(b - d) / 30.6001);
  const int64_t day = b - d - floor_of(30.6001 * static_cast<double>(e));
  const int64_t month = e > 13 ? e - 13 : e - 1;
  const int64_t year = month < 3 ? k - 4715 : k - 4716;
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", static_cast<int>(year % 100),
                static_cast<int>(month), static_cast<int>(day));
  std::memcpy(out, text, 6);
}

}  // namespace tarvelin
