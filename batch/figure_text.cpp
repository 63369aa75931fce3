#include "batch/figure_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "forms/picture.h"

namespace tarvelin::batch {

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
constexpr uint64_t kIntegerPowersOfTen[] = {1,
                                            10,
                                            100,
                                            1000,
                                            10000,
                                            100000,
                                            1000000,
                                            10000000,
                                            100000000,
                                            1000000000,
                                            10000000000,
                                            100000000000,
                                            1000000000000,
                                            10000000000000,
                                            100000000000000,
                                            1000000000000000,
                                            10000000000000000};
// Scaled values below 2^52 keep a whole ulp of at most 1/2, which the exact rounding relies on.
constexpr double kExactLimit = 4503599627370496.0;
// The screen's number texts: "%.10lf", and num_to_text's "%70.20lf" before it cuts the decimals.
constexpr int kTenDecimals = 10;
constexpr int kNumToTextDecimals = 20;
// num_to_text marks values beyond these bounds instead of writing them.
constexpr double kMarkedAbove = 1e40;
constexpr double kMarkedBelow = 1e-20;
// A scaled value whose fraction lies this close to where a text's rounding would carry into the
// digits kept is written the slow, exact way.
constexpr double kNearWhole = 1e-9;

// The digits 00 to 99, two by two.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The number of digits of n (1 for 0). Requires: n < 10^16, as every scaled value here is.
int digit_count(uint64_t n) {
  int count = 1;
  while (count < 16 && n >= kIntegerPowersOfTen[count]) ++count;
  return count;
}

// The digits of n with `decimals` of them after a point, at least one before it, written from
// the last digit back, two at a time. Requires: n < 10^16.
char* write_scaled(char* out, uint64_t n, int decimals) {
  const int digits = std::max(digit_count(n), decimals + 1);
  char* const end = out + digits + (decimals > 0 ? 1 : 0);
  char* p = end;
  const auto pair = [&p](uint64_t two_digits) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * two_digits, 2);
  };
  int left = decimals;
  for (; left >= 2; left -= 2, n /= 100) pair(n % 100);
  if (left == 1) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  if (decimals > 0) *--p = '.';
  for (; n >= 100; n /= 100) pair(n % 100);
  if (n >= 10) pair(n);
  else *--p = static_cast<char>('0' + n);
  return end;
}

// The value a * s as a decimal text of a with more decimals shows its whole part: the floor of
// the exact product (p + e, e = fma(a, s, -p) being what p's rounding hid), or the whole number
// above it where the text's rounding at its last decimal carries into the kept digits. It carries
// when the exact fraction is at least 1 - half_unit, half_unit being half a unit of the text's
// last decimal at this scale (a tie rounds to the even digit, which is the carry). The fraction
// is known to well within kNearWhole, so false only where it lies within kNearWhole of that
// boundary, or where the product is too large to be exact. Requires: a >= 0 and s > 0.
bool whole_as_written(double a, double s, double half_unit, uint64_t& out) {
  const double p = a * s;
  if (!(p < kExactLimit)) return false;
  const double e = std::fma(a, s, -p);
  double whole = static_cast<double>(static_cast<int64_t>(p));  // the floor: p is at least 0
  double fraction = (p - whole) + e;  // exact but for one rounding; its sign is exact
  if (fraction < 0) {
    whole -= 1;
    fraction += 1;
  }
  if (fraction > 1 - half_unit + kNearWhole) whole += 1;
  else if (fraction >= 1 - half_unit - kNearWhole) return false;
  out = static_cast<uint64_t>(whole);
  return true;
}

// Half a unit of the last decimal of a text with `written` decimals, at a scale of `kept`
// decimals.
constexpr double kHalfUnits[] = {0.5 / 1e0, 0.5 / 1e1, 0.5 / 1e2, 0.5 / 1e3, 0.5 / 1e4, 0.5 / 1e5,
                                 0.5 / 1e6, 0.5 / 1e7, 0.5 / 1e8, 0.5 / 1e9, 0.5 / 1e10};
double half_unit(int kept, int written) { return kHalfUnits[std::min(written - kept, 10)]; }

// The renderer's rounding of a decimal text: keep `decimals` decimals (padding with zeros) and
// add one unit of the last when the next digit is 5 or more, carrying to the left, a carry out of
// the first digit adding a new one. Requires: text holds digits and one point.
char* write_rounded_half_up(char* out, std::string_view text, int decimals) {
  const std::size_t point = text.find('.');
  std::string kept(text.substr(0, point));
  std::string_view fraction = text.substr(point + 1);
  const auto keep = static_cast<std::size_t>(decimals);
  kept.append(fraction.substr(0, std::min(keep, fraction.size())));
  kept.append(keep - std::min(keep, fraction.size()), '0');
  if (fraction.size() > keep && fraction[keep] >= '5') {
    std::size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) kept.insert(kept.begin(), '1');
    else ++kept[i - 1];
  }
  const std::size_t whole = kept.size() - keep;
  out = std::copy_n(kept.data(), whole, out);
  if (decimals > 0) *out++ = '.';
  return std::copy_n(kept.data() + whole, keep, out);
}

// A value written "%.10lf" into a field `width` characters wide and rendered with `decimals`
// decimals. The field holds the text's first `width` characters only, so a number with many
// integer digits keeps fewer decimals than its picture shows: they are cut, not rounded, and the
// picture's "9" cells show 0 for the rest.
char* write_ten_decimals_shown(char* out, double magnitude, bool minus, int width, int decimals) {
  const int sign = minus ? 1 : 0;
  uint64_t q = 0;  // the value to decimals + 1 decimals, as the ten-decimal text has them
  if (whole_as_written(magnitude, kPowersOfTen[decimals + 1], half_unit(decimals + 1, kTenDecimals), q)) {
    const int integer_digits = std::max(digit_count(q) - (decimals + 1), 1);
    const int kept = std::clamp(width - sign - integer_digits - 1, 0, kTenDecimals);
    const uint64_t shown = kept > decimals ? q / 10 + (q % 10 >= 5 ? 1 : 0)
                                           : q / kIntegerPowersOfTen[decimals + 1 - kept] *
                                                 kIntegerPowersOfTen[decimals - kept];
    return write_scaled(out, shown, decimals);
  }
  const std::string text = fixed_text(magnitude, kTenDecimals);
  const auto integer_digits = static_cast<int>(text.find('.'));
  const int kept = std::clamp(width - sign - integer_digits - 1, 0, kTenDecimals);
  return write_rounded_half_up(
      out, std::string_view(text).substr(0, static_cast<std::size_t>(integer_digits + 1 + kept)), decimals);
}

// num_to_text's text of a value, which rounds its 20-decimal text half up, as it is rendered.
char* write_picture_decimals_shown(char* out, double magnitude, int decimals) {
  uint64_t q = 0;
  if (whole_as_written(magnitude, kPowersOfTen[decimals + 1], half_unit(decimals + 1, kNumToTextDecimals), q))
    return write_scaled(out, q / 10 + (q % 10 >= 5 ? 1 : 0), decimals);
  return write_rounded_half_up(out, fixed_text(magnitude, kNumToTextDecimals), decimals);
}

}  // namespace

FigureForm figure_form(const char* picture, ValueForm form) {
  return FigureForm{form, pic_decimals(picture), static_cast<int>(std::strlen(picture))};
}

char* write_screen_figure(char* out, double value, const FigureForm& f) {
  const int decimals = f.decimals;
  // Both writings keep at most 9 decimals here: the pictures show at most 7.
  if (decimals > 8 || !std::isfinite(value)) return write_fixed_text(out, value, decimals);
  const double magnitude = std::fabs(value);
  if (f.form == ValueForm::PICTURE_DECIMALS) {
    if (magnitude > kMarkedAbove || (value != 0 && magnitude < kMarkedBelow))
      return std::fill_n(out, f.width, magnitude > kMarkedAbove ? '<' : '>');
    if (value < 0) *out++ = '-';
    return write_picture_decimals_shown(out, magnitude, decimals);
  }
  if (f.form != ValueForm::TEN_DECIMALS) return out;
  // "%.10lf" writes a minus for every negative value, also one that rounds to 0.
  const bool minus = std::signbit(value);
  if (minus) *out++ = '-';
  return write_ten_decimals_shown(out, magnitude, minus, f.width, decimals);
}

std::string screen_figure(double value, const char* picture, ValueForm form) {
  char text[kFigureRoom];
  return std::string(text, write_screen_figure(text, value, figure_form(picture, form)));
}

char* write_shortest(char* out, double value) { return std::to_chars(out, out + kFigureRoom, value).ptr; }

std::string shortest_text(double value) {
  char text[kFigureRoom];
  return std::string(text, write_shortest(text, value));
}

char* write_fixed_text(char* out, double value, int decimals) {
  return std::to_chars(out, out + kFigureRoom, value, std::chars_format::fixed, decimals).ptr;
}

std::string fixed_text(double value, int decimals) {
  char text[kFigureRoom];
  return std::string(text, write_fixed_text(text, value, decimals));
}

}  // namespace tarvelin::batch
