#include "engine/fixed_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace tarvelin {

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Scaled values below 2^52 keep a whole ulp of at most 1/2, which the rounding below relies on.
constexpr double kDirectLimit = 4503599627370496.0;

// The general conversion, for values too large for the direct one and for NaN and infinities.
char* general_fixed(char* out, char* limit, double x, int decimals) {
  std::to_chars_result r = std::to_chars(out, limit, x, std::chars_format::fixed, decimals);
  return r.ec == std::errc() ? r.ptr : out;
}

// The whole number nearest to a * s, s a power of ten, ties to even, for 0 <= a * s < 2^52. The
// product is exactly p + e with p the rounded product and e = fma(a, s, -p). p - floor(p) - 1/2
// is a whole multiple of p's ulp and |e| is at most half of one, so the exact product lies above
// the half when the first is positive, below it when negative, and by the sign of e when it is 0.
// (When p is whole and e < 0 the product lies just below p, and p is still the nearest.)
uint64_t nearest_scaled(double a, double s) {
  const double p = a * s;
  const double e = std::fma(a, s, -p);
  const double whole = std::floor(p);
  const double from_half = (p - whole) - 0.5;
  auto n = static_cast<uint64_t>(whole);
  const double side = from_half != 0 ? from_half : e;
  if (side > 0 || (side == 0 && (n & 1) != 0)) ++n;
  return n;
}

}  // namespace

char* write_fixed(char* out, char* limit, double x, int decimals) {
  if (decimals < 0 || decimals > 9) return general_fixed(out, limit, x, decimals);
  const double magnitude = std::fabs(x);
  const double scale = kPowersOfTen[decimals];
  if (!(magnitude * scale < kDirectLimit)) return general_fixed(out, limit, x, decimals);
  const uint64_t scaled = nearest_scaled(magnitude, scale);
  // Digits from the last: the decimals, then the whole part (at least one digit).
  char digits[32];
  int count = 0;
  uint64_t rest = scaled;
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 || count <= decimals);
  const int length = (std::signbit(x) ? 1 : 0) + count + (decimals > 0 ? 1 : 0);
  if (length > limit - out) return out;
  char* p = out;
  if (std::signbit(x)) *p++ = '-';
  for (int i = count - 1; i >= 0; --i) {
    *p++ = digits[i];
    if (i == decimals && decimals > 0) *p++ = '.';
  }
  return p;
}

}  // namespace tarvelin
