// The batch program's figures against the screen's own rendering: for every picture and value
// form of the result items and the extension amounts, the figure must read exactly as the cells
// the screen paints for the same value (pic_render of the field text the results area writes),
// without the padding, grouping, "$" and "%". Values are drawn at random within each field's
// range and placed on the rounding boundaries where a figure could go wrong; the full-precision
// text must read back as the same double.
#include "batch/figure_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/extension_amounts.h"
#include "engine/result_items.h"
#include "forms/field.h"
#include "forms/picture.h"

namespace tarvelin::batch {
namespace {

// The cells the screen paints for a value, as the results area and the extension area write it.
std::string screen_cells(double value, const char* picture, ValueForm form) {
  char text[kFieldTextCapacity] = {};
  const int width = static_cast<int>(std::strlen(picture));
  if (form == ValueForm::TEN_DECIMALS) {
    std::snprintf(text, sizeof text, "%.10lf", value);
  } else {
    std::strncpy(text, num_to_text(value, width, pic_decimals(picture)).c_str(), sizeof text - 1);
  }
  FieldDescriptor field;
  field.text = text;
  field.picture = picture;
  field.width = static_cast<int16_t>(width);
  field.kind = KIND_NUMERIC;
  std::string shown;
  for (char c : pic_render(field, picture, true))
    if (c != ' ' && c != ',' && c != '$' && c != '%') shown.push_back(c);
  return shown;
}

struct Shown {
  const char* picture;
  ValueForm form;
};

std::vector<Shown> every_figure_form() {
  std::vector<Shown> forms = {{kExtensionAmountPicture, ValueForm::PICTURE_DECIMALS}};
  for (int n = 1; n <= kResultItemCount; ++n) {
    const ResultItemDef& def = result_item(n);
    if (def.form == ValueForm::TEN_DECIMALS || def.form == ValueForm::PICTURE_DECIMALS)
      forms.push_back({def.picture, def.form});
  }
  return forms;
}

// The largest value the picture's integer cells hold, and whether it shows a sign.
double field_limit(const char* picture) {
  int cells = 0;
  for (const char* p = picture; *p && *p != '.'; ++p)
    if (*p == 'z' || *p == '9' || *p == '$') ++cells;
  return std::pow(10.0, cells) - 1;
}

class FigureTextTest : public ::testing::Test {
 protected:
  void SetUp() override { set_calculator_entry(true); }  // as the program runs
  void TearDown() override { set_calculator_entry(false); }

  // Values the screen marks instead of writing (within 1e-20 of 0) and those that overflow their
  // field (filled with the overflow mark "*", where the figure keeps every integer digit) are
  // checked on their own.
  void expect_as_screen(double value, const Shown& s) {
    if (value != 0 && std::fabs(value) < 1e-20) return;
    const std::string cells = screen_cells(value, s.picture, s.form);
    if (cells.find('*') != std::string::npos) return;
    EXPECT_EQ(screen_figure(value, s.picture, s.form), cells)
        << "value " << shortest_text(value) << " on \"" << s.picture << "\" written "
        << (s.form == ValueForm::TEN_DECIMALS ? "%.10lf" : "by num_to_text");
  }
};

TEST_F(FigureTextTest, RandomValuesReadAsTheScreenShowsThem) {
  std::mt19937_64 random(20260101);
  for (const Shown& s : every_figure_form()) {
    const double limit = field_limit(s.picture);
    const bool sign = s.picture[0] == '-';
    std::uniform_real_distribution<double> wide(sign ? -limit : 0, limit);
    std::uniform_real_distribution<double> small(sign ? -2 : 0, 2);
    for (int i = 0; i < 20000; ++i) {
      expect_as_screen(wide(random), s);
      expect_as_screen(small(random), s);
      if (HasFailure()) return;
    }
  }
}

// Each boundary of the rounding at the picture's decimals, the ten-decimal text's own rounding
// and the 20-decimal text's, reached exactly and from one ulp either side.
TEST_F(FigureTextTest, RoundingBoundariesReadAsTheScreenShowsThem) {
  const double steps[] = {0, 0.5, 0.05, 0.005, 0.0005, 0.00005, 0.000005, 0.0000005, 0.00000005,
                          0.125, 0.375, 2.675, 1.0005, 99.5, 99.99999995, 98.98888885, 0.9999999999,
                          1e-10, 5e-11, 4.999999999e-11, 1e-13, 9999.9995, 1234.56785, 0.00049999999};
  for (const Shown& s : every_figure_form()) {
    const double limit = field_limit(s.picture);
    for (double base : steps) {
      for (double whole : {0.0, 1.0, 98.0, 999.0}) {
        const double x = whole + base;
        if (x >= limit) continue;
        for (double v : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e9)}) {
          expect_as_screen(v, s);
          if (s.picture[0] == '-') expect_as_screen(-v, s);
        }
      }
    }
  }
}

TEST_F(FigureTextTest, SignsZerosAndMarks) {
  EXPECT_EQ(screen_figure(0, "-zzz9.999%", ValueForm::PICTURE_DECIMALS), "0.000");
  EXPECT_EQ(screen_figure(-0.0004, "-zzz9.999%", ValueForm::PICTURE_DECIMALS), "-0.000")
      << "num_to_text keeps the minus of a value that rounds to 0";
  EXPECT_EQ(screen_figure(-999, "-zzz9.999%", ValueForm::TEN_DECIMALS), "-999.000");
  EXPECT_EQ(screen_figure(0.5, "zzz9.999", ValueForm::PICTURE_DECIMALS), "0.500");
  EXPECT_EQ(screen_figure(12345.6789, "-zzz9.999%", ValueForm::PICTURE_DECIMALS), "12345.679")
      << "the whole integer part where the field would show ?";
  EXPECT_EQ(screen_figure(9999.9995, "$zzz9.99", ValueForm::TEN_DECIMALS), "10000.00")
      << "a rounding that carries out of the field's first cell";
  EXPECT_EQ(screen_figure(1e41, "-zzz9.999%", ValueForm::PICTURE_DECIMALS), "<<<<<<<<<<");
  EXPECT_EQ(screen_figure(1e-25, "-zzz9.999%", ValueForm::PICTURE_DECIMALS), ">>>>>>>>>>");
  // The field holds 12 characters of "%.10lf": a price of 1000 or more keeps 7 decimals cut, not
  // rounded, and one of 100000 or more fewer still.
  EXPECT_EQ(screen_figure(1739.517162261132, "zzz9.9999999", ValueForm::TEN_DECIMALS), "1739.5171622");
  EXPECT_EQ(screen_figure(739.517162261132, "zzz9.9999999", ValueForm::TEN_DECIMALS), "739.5171623");
  EXPECT_EQ(screen_figure(123456789012.345, "zzz9.9999999", ValueForm::TEN_DECIMALS), "123456789012.0000000");
}

TEST(ShortestText, ReadsBackAsTheSameDouble) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> values(-1e6, 1e6);
  for (int i = 0; i < 10000; ++i) {
    const double x = values(random) / (i % 7 + 1);
    const std::string text = shortest_text(x);
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(back, x) << text;
  }
  EXPECT_EQ(shortest_text(94.382992), "94.382992");
  EXPECT_EQ(shortest_text(0.1 + 0.2), "0.30000000000000004");
}

TEST(FixedText, WritesAsPrintfDoes) {
  for (double x : {4.0405, 2.675, -0.0004, 1e20, 7.125}) {
    for (int d : {0, 3, 10, 20}) {
      char expected[400];
      std::snprintf(expected, sizeof expected, "%.*f", d, x);
      EXPECT_EQ(fixed_text(x, d), expected) << x << " with " << d;
    }
  }
}

}  // namespace
}  // namespace tarvelin::batch
