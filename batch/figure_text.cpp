#include "batch/figure_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "forms/picture.h"

namespace tarvelin::batch {

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
constexpr uint64_t kIntegerPowersOfTen[] = {1,          10,          100,          1000,
                                            10000,      100000,      1000000,      10000000,
                                            100000000,  1000000000,  10000000000};
// Scaled values below 2^52 keep a whole ulp of at most 1/2, which the exact rounding relies on.
constexpr double kExactLimit = 4503599627370496.0;
// The screen's number texts: "%.10lf", and num_to_text's "%70.20lf" before it cuts the decimals.
constexpr int kTenDecimals = 10;
constexpr int kNumToTextDecimals = 20;
// num_to_text marks values beyond these bounds instead of writing them.
constexpr double kMarkedAbove = 1e40;
constexpr double kMarkedBelow = 1e-20;
// A scaled value whose fraction lies this close to a whole number is written the slow, exact way.
constexpr double kNearWhole = 1e-9;

// The digits of n with `decimals` of them after a point, at least one before it.
void append_scaled(std::string& out, uint64_t n, int decimals) {
  char digits[32];
  char* end = digits + sizeof digits;
  char* p = end;
  int count = 0;
  do {
    if (count == decimals && decimals > 0) *--p = '.';
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
    ++count;
  } while (n != 0 || count <= decimals);
  out.append(p, end);
}

// floor(a * s) of the exact product (p + e, e = fma(a, s, -p) being what p's rounding hid),
// when its fraction lies clear of the whole numbers: at least kNearWhole above the floor and more
// than `carry_margin` below the next whole number, where a decimal text of the value rounded at a
// later digit could carry into the digits kept. False otherwise.
bool floor_scaled(double a, double s, double carry_margin, uint64_t& out) {
  const double p = a * s;
  if (!(p < kExactLimit)) return false;
  const double e = std::fma(a, s, -p);
  double whole = std::floor(p);
  if (p == whole && e == 0) {  // the exact product is this whole number
    out = static_cast<uint64_t>(whole);
    return true;
  }
  double fraction = (p - whole) + e;
  if (fraction < 0) {
    whole -= 1;
    fraction += 1;
  }
  if (fraction < kNearWhole || fraction > 1 - carry_margin) return false;
  out = static_cast<uint64_t>(whole);
  return true;
}

// How close below a whole number a value scaled to `kept` decimals must come for its text with
// `written` decimals to carry into the kept digits: half a unit of the last written decimal.
double carry_margin(int kept, int written) { return 0.5 / kPowersOfTen[std::min(written - kept, 10)] + kNearWhole; }

// The renderer's rounding of a decimal text: keep `decimals` decimals (padding with zeros) and
// add one unit of the last when the next digit is 5 or more, carrying to the left, a carry out of
// the first digit adding a new one. Requires: text holds digits and one point.
void append_rounded_half_up(std::string& out, std::string_view text, int decimals) {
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
  out.append(kept, 0, kept.size() - keep);
  if (decimals > 0) out.push_back('.');
  out.append(kept, kept.size() - keep, keep);
}

int digit_count(uint64_t n) {
  int count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

// A value written "%.10lf" into a field `width` characters wide and rendered with `decimals`
// decimals. The field holds the text's first `width` characters only, so a number with many
// integer digits keeps fewer decimals than its picture shows: they are cut, not rounded, and the
// picture's "9" cells show 0 for the rest.
void append_ten_decimals_shown(std::string& out, double magnitude, bool minus, int width, int decimals) {
  const int sign = minus ? 1 : 0;
  uint64_t q = 0;  // the value to decimals + 1 decimals, as the ten-decimal text has them
  if (floor_scaled(magnitude, kPowersOfTen[decimals + 1], carry_margin(decimals + 1, kTenDecimals), q)) {
    const int integer_digits = digit_count(q / kIntegerPowersOfTen[decimals + 1]);
    const int kept = std::clamp(width - sign - integer_digits - 1, 0, kTenDecimals);
    const uint64_t shown = kept > decimals ? q / 10 + (q % 10 >= 5 ? 1 : 0)
                                           : q / kIntegerPowersOfTen[decimals + 1 - kept] *
                                                 kIntegerPowersOfTen[decimals - kept];
    append_scaled(out, shown, decimals);
    return;
  }
  const std::string text = fixed_text(magnitude, kTenDecimals);
  const auto integer_digits = static_cast<int>(text.find('.'));
  const int kept = std::clamp(width - sign - integer_digits - 1, 0, kTenDecimals);
  append_rounded_half_up(out, std::string_view(text).substr(0, static_cast<std::size_t>(integer_digits + 1 + kept)),
                         decimals);
}

// num_to_text's text of a value, which rounds its 20-decimal text half up, as it is rendered.
void append_picture_decimals_shown(std::string& out, double magnitude, int decimals) {
  uint64_t q = 0;
  if (floor_scaled(magnitude, kPowersOfTen[decimals + 1], carry_margin(decimals + 1, kNumToTextDecimals), q)) {
    append_scaled(out, q / 10 + (q % 10 >= 5 ? 1 : 0), decimals);
    return;
  }
  append_rounded_half_up(out, fixed_text(magnitude, kNumToTextDecimals), decimals);
}

}  // namespace

FigureForm figure_form(const char* picture, ValueForm form) {
  return FigureForm{form, pic_decimals(picture), static_cast<int>(std::strlen(picture))};
}

void append_screen_figure(std::string& out, double value, const FigureForm& f) {
  const int decimals = f.decimals;
  // Both writings keep at most 9 decimals here: the pictures show at most 7.
  if (decimals > 8 || !std::isfinite(value)) {
    out += fixed_text(value, decimals);
    return;
  }
  const double magnitude = std::fabs(value);
  if (f.form == ValueForm::PICTURE_DECIMALS) {
    if (magnitude > kMarkedAbove || (value != 0 && magnitude < kMarkedBelow)) {
      out.append(static_cast<std::size_t>(f.width), magnitude > kMarkedAbove ? '<' : '>');
      return;
    }
    if (value < 0) out.push_back('-');
    append_picture_decimals_shown(out, magnitude, decimals);
    return;
  }
  if (f.form != ValueForm::TEN_DECIMALS) return;
  // "%.10lf" writes a minus for every negative value, also one that rounds to 0.
  const bool minus = std::signbit(value);
  if (minus) out.push_back('-');
  append_ten_decimals_shown(out, magnitude, minus, f.width, decimals);
}

std::string screen_figure(double value, const char* picture, ValueForm form) {
  std::string out;
  append_screen_figure(out, value, figure_form(picture, form));
  return out;
}

void append_shortest(std::string& out, double value) {
  char buffer[64];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

std::string shortest_text(double value) {
  std::string out;
  append_shortest(out, value);
  return out;
}

std::string fixed_text(double value, int decimals) {
  char buffer[400];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, r.ptr);
}

}  // namespace tarvelin::batch
