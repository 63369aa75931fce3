#include "engine/calendar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tarvelin {

namespace {

constexpr int kCommonMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Day values and day numbers: 1 January 1980 has day value 1 and day number 28001.
constexpr int32_t kDayNumberOffset = 28000;
constexpr int32_t kDayNumberLimit = 64000;
// Day value of 15 October 1582, where the Gregorian correction begins.
constexpr int32_t kGregorianStart = -145068;
// The date-time values count from 1 January 1955 (day 1).
constexpr int kEpochYear = 1955;

int floor_div(int a, int b) {
  int q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int16_t narrow(int v) { return static_cast<int16_t>(v); }

// The months of one coupon period of a schedule of freq coupons a year (12 / freq for 1, 2, 3,
// 4, 6 and 12), or 0 for any other freq.
int schedule_months(int freq) {
  switch (freq) {
    case 1: return 12;
    case 2: return 6;
    case 3: return 4;
    case 4: return 3;
    case 6: return 2;
    case 12: return 1;
    default: return 0;
  }
}

// floor(a / months) for a schedule of freq coupons a year, months = 12 / freq: the same as
// floor(a freq / 12), a division by a constant that the compiler turns into a multiplication.
int floor_div_months(int a, int freq) { return floor_div(a * freq, 12); }

// Month counted from year 0: 12 * year + month - 1.
int month_index(const CalDate& d) { return 12 * d.year + d.month - 1; }

// The date at month index idx with the given day, or its month's last day for a month-end schedule.
CalDate date_at_month_index(int idx, int day, bool month_end) {
  int year = floor_div(idx, 12);
  int month = idx - 12 * year + 1;
  return CalDate{narrow(year), narrow(month), narrow(month_end ? days_in_month(year, month) : day)};
}

// The day value: days from 31 December 1979, with impossible days running into the next month.
// An exact integer form of 365.25 y + 30.6001 (m + 1) truncated, with the Gregorian correction.
int32_t day_value(const CalDate& d) {
  int64_t y = d.year;
  int64_t m = d.month;
  if (m == 1 || m == 2) {
    m += 12;
    y -= 1;
  }
  int64_t a = (1461 * y) / 4 + (306001 * (m + 1)) / 10000 + d.day - 723244;
  if (a >= kGregorianStart) {
    int64_t c = floor_div(static_cast<int>(y), 100);
    a += 2 - c + floor_div(static_cast<int>(c), 4);
  }
  return static_cast<int32_t>(a);
}

// A two-character pair read as atoi reads it: blanks, then a sign, then digits up to the first
// non-digit; 0 when there is no digit.
// White space as atoi skips it in the C locale: blank, tab, line feed, vertical tab, form feed,
// carriage return.
bool is_atoi_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int read_pair(const char* p) {
  int i = 0;
  while (i < 2 && is_atoi_space(p[i])) ++i;
  bool negative = false;
  if (i < 2 && (p[i] == '+' || p[i] == '-')) {
    negative = p[i] == '-';
    ++i;
  }
  int value = 0;
  for (; i < 2 && p[i] >= '0' && p[i] <= '9'; ++i) value = value * 10 + (p[i] - '0');
  return negative ? -value : value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_field_letter(char c) { return std::strchr("DHMNSTWY", c) != nullptr && c != 0; }

// Month length of the date-time values: February has 29 days in every year divisible by 4.
int datetime_month_days(int year, int month0) {
  return month0 == 1 && year % 4 == 0 ? 29 : kCommonMonthDays[month0];
}

// floor as the day-number conversion takes it: a negative value less one, truncated.
double legacy_floor(double x) { return x < 0 ? std::trunc(x - 1) : std::trunc(x); }

}  // namespace

int compare_dates(const CalDate& a, const CalDate& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

double date_to_number(const CalDate& d) { return 100.0 * (100.0 * d.year + d.month) + d.day; }

bool is_leap_year(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int days_in_month(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return month == 2 && is_leap_year(year) ? 29 : kCommonMonthDays[month - 1];
}

bool is_month_end(const CalDate& d) {
  return d.month >= 1 && d.month <= 12 && d.day == days_in_month(d.year, d.month);
}

CalDate add_months(const CalDate& d, int n) {
  int total = d.month - 1 + n;
  int years = floor_div(total, 12);
  return CalDate{narrow(d.year + years), narrow(total - 12 * years + 1), d.day};
}

int32_t actual_days(const CalDate& a, const CalDate& b) { return day_value(b) - day_value(a); }

int32_t days_30_360(const CalDate& a, const CalDate& b) {
  int d1 = a.day;
  int d2 = b.day;
  if (d1 > 30) d1 = 30;
  if (d2 > 30 && d1 == 30) d2 = 30;
  return 360 * (b.year - a.year) + 30 * (b.month - a.month) + d2 - d1;
}

int32_t days_between(const CalDate& a, const CalDate& b, int basis) {
  return basis == BASIS_30_360 ? days_30_360(a, b) : actual_days(a, b);
}

bool coupon_date_near(const CalDate& anchor, const CalDate& target, int step, bool inclusive,
                      CalDate& out) {
  const int size = step < 0 ? -step : step;
  const int months = schedule_months(size);
  if (months == 0) return false;
  const bool month_end = is_month_end(anchor);
  const int base = month_index(anchor);
  const int diff = month_index(target) - base;
  auto candidate = [&](int j) { return date_at_month_index(base + j * months, anchor.day, month_end); };
  // The schedule dates are ordered by j; start from the one in the target's month (or the nearest
  // on the wanted side of it) and move one date when it falls on the wrong side of the target.
  if (step < 0) {
    int j = floor_div_months(diff, size);
    CalDate c = candidate(j);
    int cmp = compare_dates(c, target);
    if (cmp > 0 || (cmp == 0 && !inclusive)) c = candidate(j - 1);
    out = c;
  } else {
    int j = -floor_div_months(-diff, size);
    CalDate c = candidate(j);
    int cmp = compare_dates(c, target);
    if (cmp < 0 || (cmp == 0 && !inclusive)) c = candidate(j + 1);
    out = c;
  }
  return true;
}

int32_t count_periods(const CalDate& from, const CalDate& to, int freq, const CalDate& anchor) {
  if (freq <= 0 || freq > 12) return 0;  // 12 / freq is no whole positive number of months
  if (compare_dates(from, to) >= 0) return 0;
  // The schedules' own frequencies divide by constants; any other positive one plainly.
  const int schedule = schedule_months(freq);
  const int months = schedule != 0 ? schedule : 12 / freq;
  const bool month_end = is_month_end(anchor);
  const int diff = month_index(to) - month_index(from);
  int k = schedule != 0 ? -floor_div_months(-diff, freq) : -floor_div(-diff, months);
  if (k < 1) k = 1;
  if (date_before(date_at_month_index(month_index(from) + k * months, from.day, month_end), to)) ++k;
  return k;
}

int32_t period_length_around(const CalDate& d, const CalDate& anchor, int freq) {
  CalDate previous = d;
  CalDate next = d;
  coupon_date_near(anchor, d, -freq, true, previous);
  coupon_date_near(anchor, d, freq, false, next);
  return actual_days(previous, next);
}

int32_t period_days(const CalDate& d, const CalDate& next, const CalDate& anchor, int basis, int freq) {
  if (freq <= 0) return 0;
  switch (basis) {
    case BASIS_ACT_ACT: {
      CalDate start = next;
      coupon_date_near(anchor, next, -freq, false, start);
      return date_before(d, start) ? period_length_around(d, anchor, freq) : actual_days(start, next);
    }
    case BASIS_ACT_365:
      return freq == 1 ? 365 : period_length_around(d, anchor, freq);
    default:  // Act/360, 30/360 and any other code
      return 360 / freq;
  }
}

int effective_basis(const SecurityRecord& record) {
  bool periodic = (record.cpntype == CPN_SEMIANNUAL || record.cpntype == CPN_ANNUAL) &&
                  record.cuponperyr > 0;
  return record.yldmethod == YLD_G33 && periodic ? static_cast<int>(BASIS_30_360) : record.acctbasis;
}

int expand_two_digit_year(int yy, int window_start) {
  return window_start + ((yy - window_start) % 100 + 100) % 100;
}

CalDate parse_date_text(const DateText& text, int window_start) {
  for (int i = 0; i < 6; ++i)
    if (!is_digit(text[i])) return CalDate{};
  auto pair = [&](int i) { return (text[i] - '0') * 10 + (text[i + 1] - '0'); };
  return CalDate{narrow(expand_two_digit_year(pair(0), window_start)), narrow(pair(2)),
                 narrow(pair(4))};
}

bool valid_date_text(const DateText& text, int window_start) {
  int yy = read_pair(text);
  int mm = read_pair(text + 2);
  int dd = read_pair(text + 4);
  if (yy < 0 || yy > 99 || mm < 1 || mm > 12 || dd < 1) return false;
  return dd <= days_in_month(expand_two_digit_year(yy, window_start), mm);
}

std::string reformat_date_text(std::string_view src, std::string_view from, std::string_view to) {
  constexpr std::size_t kMaxLetters = 19;
  std::string out;
  int seen[128] = {};
  for (char letter : to) {
    if (!is_field_letter(letter)) continue;
    int wanted = ++seen[static_cast<unsigned char>(letter)];
    // Find the wanted occurrence of the letter in from, counting field positions as we go.
    std::size_t position = 0;
    int occurrence = 0;
    bool found = false;
    for (char c : from) {
      if (!is_field_letter(c)) continue;
      if (c == letter && ++occurrence == wanted) {
        found = true;
        break;
      }
      ++position;
    }
    if (found && position < src.size() && out.size() < kMaxLetters) out.push_back(src[position]);
  }
  return out;
}

DayNumber date_text_to_day_number(const DateText& text, int window_start) {
  int yy = read_pair(text);
  int mm = read_pair(text + 2);
  int dd = read_pair(text + 4);
  if (yy == 0 && mm == 0 && dd == 0) return DayNumber{};
  CalDate d{narrow(expand_two_digit_year(yy, window_start)), narrow(mm), narrow(dd)};
  int32_t n = day_value(d) + kDayNumberOffset;
  return DayNumber{static_cast<uint16_t>(n), n > kDayNumberLimit};
}

void day_number_to_date_text(uint16_t n, DateText& out) {
  if (n == 0) {
    std::memset(out, 0, sizeof(DateText));
    return;
  }
  double j = static_cast<double>(n) - kDayNumberOffset + 2444239.0;
  double alpha = legacy_floor((j - 1867216.25) / 36524.25);
  double b = j + 1 + alpha - legacy_floor(alpha / 4) + 1524;
  double k = legacy_floor((b - 122.1) / 365.25);
  double d = legacy_floor(365.25 * k);
  double e = legacy_floor((b - d) / 30.6001);
  int day = static_cast<int>(b - d - legacy_floor(30.6001 * e));
  int month = static_cast<int>(e > 13.5 ? e - 13 : e - 1);
  int year = static_cast<int>(month < 3 ? k - 4715 : k - 4716);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", ((year % 100) + 100) % 100, month % 100,
                day % 100);
  std::memcpy(out, buffer, sizeof(DateText));
}

void now_text(const LocalDateTime& t, char (&out)[15]) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::memcpy(out, buffer, 14);
  out[14] = 0;
}

uint32_t text_to_seconds(std::string_view text, std::string_view tmpl) {
  int year = -1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::size_t pos = 0;
  auto take_pair = [&](int& value) {
    if (pos + 2 > text.size() || !is_digit(text[pos]) || !is_digit(text[pos + 1])) return false;
    value = (text[pos] - '0') * 10 + (text[pos + 1] - '0');
    pos += 2;
    return true;
  };
  for (std::size_t i = 0; i < tmpl.size();) {
    char letter = tmpl[i];
    std::size_t run = 1;
    while (i + run < tmpl.size() && tmpl[i + run] == letter) ++run;
    int value = 0;
    if (letter == 'Y') {
      if (run >= 4) {
        int low = 0;
        if (!take_pair(value) || !take_pair(low)) return 0;
        year = value * 100 + low;
        run = 4;
      } else {
        if (run == 3) ++pos;  // YYY skips one character of the text first
        if (!take_pair(value)) return 0;
        year = value < 55 ? 2000 + value : 1900 + value;
      }
    } else if (letter == 'M' || letter == 'D' || letter == 'H' || letter == 'N' || letter == 'S') {
      if (run > 2) run = 2;
      if (!take_pair(value)) return 0;
      if (letter == 'M') {
        if (value < 1 || value > 12) return 0;
        month = value;
      } else if (letter == 'D') {
        day = value;
      } else if (letter == 'H') {
        hour = value <= 23 ? value : 0;
      } else if (letter == 'N') {
        minute = value <= 59 ? value : 0;
      } else {
        second = value <= 59 ? value : 0;
      }
    } else {
      run = 1;  // a separator stands for nothing in the text
    }
    i += run;
  }
  int length_year = year < 0 ? kEpochYear : year;
  if (day < 1 || day > datetime_month_days(length_year, month - 1)) return 0;
  uint32_t days = 0;
  if (year >= 0) {
    for (int y = kEpochYear; y < year; ++y) days += y % 4 == 0 ? 366u : 365u;
    if (year >= kEpochYear)
      for (int m = 0; m < month - 1; ++m) days += static_cast<uint32_t>(datetime_month_days(year, m));
  }
  days += static_cast<uint32_t>(day);
  return ((days * 24u + static_cast<uint32_t>(hour)) * 60u + static_cast<uint32_t>(minute)) * 60u +
         static_cast<uint32_t>(second);
}

void seconds_to_text(uint32_t value, std::string_view tmpl, bool calendar, char (&out)[15]) {
  std::memset(out, 0, sizeof out);
  if (value == 0) return;
  uint32_t days = value / 86400u;
  uint32_t rest = value % 86400u;
  int year = kEpochYear;
  int month0 = 0;
  for (uint32_t len = year % 4 == 0 ? 366u : 365u; days > len; len = year % 4 == 0 ? 366u : 365u) {
    days -= len;
    ++year;
  }
  while (days > static_cast<uint32_t>(datetime_month_days(year, month0))) {
    days -= static_cast<uint32_t>(datetime_month_days(year, month0));
    ++month0;
  }
  const int shown_year = calendar ? year : year - kEpochYear;
  const int shown_month = calendar ? month0 + 1 : month0;
  std::size_t used = 0;
  auto put = [&](int field) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", field);
    for (const char* p = buffer; *p && used < 14; ++p) out[used++] = *p;
  };
  for (std::size_t i = 0; i < tmpl.size();) {
    char letter = tmpl[i];
    std::size_t run = 1;
    while (i + run < tmpl.size() && tmpl[i + run] == letter) ++run;
    switch (letter) {
      case 'D': put(static_cast<int>(days)); break;
      case 'H': put(static_cast<int>(rest / 3600u)); break;
      case 'M': put(shown_month); break;
      case 'N': put(static_cast<int>(rest / 60u % 60u)); break;
      case 'S': put(static_cast<int>(rest % 60u)); break;
      case 'Y':
        if (run >= 4) {
          put(shown_year / 100);
          run = 4;
        }
        put(shown_year % 100);
        break;
      default: break;  // separators are not written
    }
    i += run;
  }
}

}  // namespace tarvelin
