#include "engine/fixed_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace tarvelin {
namespace {

// What printf's "%.*f" writes, the reference for every case.
std::string printf_text(double x, int decimals) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
  return buffer;
}

// The 32nds in the fractional part of a price stepping from 90 by a little less than 1/8192.
double in_32nds_of(int i) {
  const double price = 90 + i * 0.00012207;
  return 32 * (price - std::trunc(price));
}

std::string fixed_text(double x, int decimals) {
  char buffer[400];
  char* end = write_fixed(buffer, buffer + sizeof buffer, x, decimals);
  return std::string(buffer, end);
}

TEST(WriteFixed, MatchesPrintf) {
  const double cases[] = {
      0, -0.0, 1, -1, 0.5, 1.5, 2.5, -2.5,  // ties at whole numbers go to the even digit
      0.125, 0.375, 16.005, 31.99999,       // 32nds: exact binary ties and near-ties
      0.49999999999999994, 2.675, 0.0005, 0.0015, 0.0025, -0.0004, -0.0005,
      7.125, 7.1245, 7.1255, 99.9995, 999.9995, 1e-300, -1e-300,
      4503599627.370495, 9007199254.740993, 1e13, 1e15, 1e20, -1e20, 1e300,
      INFINITY, -INFINITY, NAN};
  for (double x : cases)
    for (int decimals : {0, 1, 2, 3, 6, 9}) EXPECT_EQ(fixed_text(x, decimals), printf_text(x, decimals)) << x;
}

TEST(WriteFixed, MatchesPrintfOverASweep) {
  // Prices in 32nds and yields as the result items write them, plus halves of the last decimal.
  std::mt19937_64 random(20081115);
  std::uniform_real_distribution<double> wide(-2000, 2000);
  for (int i = 0; i < 50000; ++i) {
    const double x = wide(random);
    const int decimals = 1 + i % 4;
    const double half = (std::round(x * 1000) + 0.5) / 1000;
    ASSERT_EQ(fixed_text(x, decimals), printf_text(x, decimals)) << x;
    ASSERT_EQ(fixed_text(half, 3), printf_text(half, 3)) << half;
    ASSERT_EQ(fixed_text(in_32nds_of(i), 2), printf_text(in_32nds_of(i), 2)) << i;
  }
}

TEST(WriteFixed, TextThatDoesNotFitWritesNothing) {
  char buffer[8];
  EXPECT_EQ(write_fixed(buffer, buffer + 5, 12.345, 3), buffer);     // "12.345" needs 6
  EXPECT_EQ(write_fixed(buffer, buffer + 6, 12.345, 3), buffer + 6);
  EXPECT_EQ(std::string(buffer, 6), "12.345");
  EXPECT_EQ(write_fixed(buffer, buffer + 5, -1.25, 3), buffer);      // "-1.250" needs 6
  EXPECT_EQ(write_fixed(buffer, buffer + 8, 1e20, 3), buffer);       // far too long
}

}  // namespace
}  // namespace tarvelin
