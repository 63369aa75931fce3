// Calendar arithmetic of the engine: the calendar date, comparisons and month stepping, the actual
// and 30/360 day counts, coupon-period and year lengths under each accounting basis, the date texts
// (YYMMDD) with their two-digit-year window, the 16-bit day numbers the security database stores,
// and the 1955-based date-time values. Every call is a pure function of its arguments: no clock,
// no static buffers, no state. Calendar-date operations accept impossible dates (30 February, which
// month stepping produces) and never check that a date exists. Day counts are 32-bit, so spans of
// a century count correctly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/security_record.h"

namespace tarvelin {

// A calendar date: four-digit year, month, day. Need not exist (30 February 2001 is allowed).
struct CalDate {
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
};

inline bool operator==(const CalDate& a, const CalDate& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

// -1, 0 or 1 comparing year, then month, then day as plain numbers.
int compare_dates(const CalDate& a, const CalDate& b);
inline bool date_before(const CalDate& a, const CalDate& b) { return compare_dates(a, b) < 0; }
inline bool date_after(const CalDate& a, const CalDate& b) { return compare_dates(a, b) > 0; }

// The date number 10000 * year + 100 * month + day (0 stands for no date).
double date_to_number(const CalDate& d);
// The calendar date of a date number; 0 gives 0, 0, 0.
inline CalDate number_to_date(double x) {
  auto year = static_cast<int32_t>(x * 0.0001);
  auto r = static_cast<int32_t>(x - 10000.0 * year);
  return CalDate{static_cast<int16_t>(year), static_cast<int16_t>(r / 100), static_cast<int16_t>(r % 100)};
}

bool is_leap_year(int year);
// 29 for February of a leap year, otherwise the common-year length of the month (0 for a month
// outside 1 to 12).
int days_in_month(int year, int month);
// True on the last day of its month: 28 February in common years, 29 February in leap years.
bool is_month_end(const CalDate& d);
// Steps the month by n, carrying into the year; the day is kept even where the month is shorter.
CalDate add_months(const CalDate& d, int n);

// Actual days from a to b (negative when b is before a). A day beyond its month's end runs on into
// the next month, so 30 February 2001 falls on 2 March 2001.
int32_t actual_days(const CalDate& a, const CalDate& b);
// 30/360 days from a to b: a day 31 of a becomes 30; a day 31 of b becomes 30 when a's day is
// then 30. No end-of-February rule.
int32_t days_30_360(const CalDate& a, const CalDate& b);
// days_30_360 when basis is BASIS_30_360, actual_days otherwise.
int32_t days_between(const CalDate& a, const CalDate& b, int basis);
// Actual length of the coupon period that holds d, in the schedule of freq coupons a year
// anchored on anchor: from the schedule date on or before d to the one strictly after it.
int32_t period_length_around(const CalDate& d, const CalDate& anchor, int freq);
// Days the accounting basis gives the coupon period that ends at next, a date of the schedule of
// freq coupons a year anchored on anchor, for a date d in or before that period: Act/Act the
// actual days from the schedule date before next to next (for a d before that date, the actual
// length of the schedule's period that holds d), Act/365 365 for annual periods and that actual
// length otherwise, Act/360 and 30/360 360 / freq. 0 when freq <= 0. The periods are those of
// the one schedule, so a next that happens to be a month end in a schedule that is not kept on
// month ends still has the schedule's own period before it.
int32_t period_days(const CalDate& d, const CalDate& next, const CalDate& anchor, int basis, int freq);
// The same for a next that anchors its own schedule: with freq 1 and next the maturity date it is
// the days of the year of money-market formulas.
inline int32_t period_days(const CalDate& d, const CalDate& next, int basis, int freq) {
  return period_days(d, next, next, basis, freq);
}
// Coupon schedules: the dates reached from an anchor by whole multiples of 12 / freq months. When
// the anchor is a month end every schedule date is its month's last day; otherwise each keeps the
// anchor's day, even where the month is shorter.

// The schedule date nearest target on one side: step +freq finds the first schedule date after
// target, -freq the last one before it; with inclusive set target itself qualifies. Returns false
// and leaves out unchanged for a step other than +-1, 2, 3, 4, 6 or 12.
bool coupon_date_near(const CalDate& anchor, const CalDate& target, int step, bool inclusive,
                      CalDate& out);
// The number of steps of 12 / freq months from from that reach a date on or after to, each step
// kept on the month-end rule of the schedule anchored on anchor (the last day of the month when
// the anchor is a month end, from's own day otherwise, so that a day-30 schedule steps from
// 30 November to 30 February); 0 when from is on or after to, and 0 when 12 / freq is not a
// whole positive number of months. Computed directly, not by stepping.
int32_t count_periods(const CalDate& from, const CalDate& to, int freq, const CalDate& anchor);

// 30/360 when the yield method is G33 and the security pays periodic coupons, else acctbasis.
int effective_basis(const SecurityRecord& record);

// The four-digit year of a two-digit year YY: the year of the hundred-year window that starts at
// window_start (window_start .. window_start + 99) whose last two digits are YY.
int expand_two_digit_year(int yy, int window_start);

// Year, month and day of a YYMMDD text, the year taken from the window that starts at
// window_start; 0, 0, 0 when any of the six characters is not a digit.
CalDate parse_date_text(const DateText& text, int window_start);
// True when YY is 0 to 99, MM 1 to 12 and DD 1 to the length of that month (29 February in a leap
// year of the window). Each pair is read as atoi reads it: leading blanks and a sign allowed,
// reading stops at the first non-digit, 0 when there is no digit.
bool valid_date_text(const DateText& text, int window_start);
// The text src, written under the template from, rewritten under the template to. The field
// letters are D, H, M, N, S, T, W and Y; other template characters are separators and stand for
// nothing in a text. Each field letter of to takes the character of src at the position of the
// same occurrence of that letter in from; a letter with no such occurrence, or one beyond the end
// of src, gives nothing. At most 19 characters are produced.
std::string reformat_date_text(std::string_view src, std::string_view from, std::string_view to);

// The overflow message of a day number above 64000.
inline constexpr const char* kDayNumberOverflowMessage =
    "julian date conversion problem.  result greater than int.";

// A day number with the flag of the overflow message.
struct DayNumber {
  uint16_t value = 0;      // 0 for no date; 1 January 1980 is 28001
  bool overflow = false;   // the day passed 64000: show kDayNumberOverflowMessage; value keeps the low 16 bits
};
// The day number of a YYMMDD text, the year taken from the window that starts at window_start;
// 0 when YY, MM and DD all read as 0.
DayNumber date_text_to_day_number(const DateText& text, int window_start);
// Writes the six characters YYMMDD of day number n ("%02d%02d%02d" of year mod 100, month, day);
// n = 0 writes six zero bytes.
void day_number_to_date_text(uint16_t n, DateText& out);

// Local date and time read by the caller (the engine has no clock).
struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// The 14 digits YYYYMMDDHHNNSS of t, followed by a zero byte.
void now_text(const LocalDateTime& t, char (&out)[15]);
// The date-time value (seconds, 1 January 1955 00:00:00 = 86400) of text read under the template
// (YYYY, YY, YYY, MM, DD, HH, NN, SS, each field two digits of text, YYYY four); 0 when the text
// cannot be read or the day does not exist. Two-digit years below 55 are 20YY, the rest 19YY.
uint32_t text_to_seconds(std::string_view text, std::string_view tmpl);
// The text of a date-time value under the template: each field at least two digits, YYYY four,
// separators not written; calendar false writes months 0 to 11 and years since 1955. Value 0
// gives 15 zero bytes. The template must produce at most 14 characters.
void seconds_to_text(uint32_t value, std::string_view tmpl, bool calendar, char (&out)[15]);

}  // namespace tarvelin
