#include "forms/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace tarvelin {
namespace {

struct Shown {
  const char* text;
  const char* picture;
  std::int16_t kind;
  const char* expected;
};

// Renders `text` through a field of the picture's width, in display mode.
std::string render(const char* text, const char* picture, std::int16_t kind, bool display = true) {
  std::vector<char> buffer(std::strlen(picture) + 1, '\0');
  std::memcpy(buffer.data(), text, std::min(std::strlen(text), std::strlen(picture)));
  FieldDescriptor field;
  field.text = buffer.data();
  field.picture = picture;
  field.width = static_cast<std::int16_t>(std::strlen(picture));
  field.kind = kind;
  return pic_render(field, picture, display);
}

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { set_calculator_entry(true); }
  void TearDown() override { set_calculator_entry(false); }
};

TEST_F(PictureTest, DisplayStrings) {
  const Shown cases[] = {
      // Numbers aligned on the point, grouped, signed, zero-filled.
      {"1234.5", "-z,zz9.999999", KIND_NUMERIC, " 1,234.500000"},
      {"5.25", "-z,zz9.999999", KIND_NUMERIC, "     5.250000"},
      {"-5.25", "-z,zz9.999999", KIND_NUMERIC, "    -5.250000"},
      {"1234.56", "$zzzz,zzz,zz9.99", KIND_NUMERIC, "$       1,234.56"},
      {"1234567.891", "$zzzz,zzz,zz9.99", KIND_NUMERIC, "$   1,234,567.89"},
      // The extension's amounts and par amount group every thousand up to their largest value.
      {"1470315090", "$z,zzz,zzz,zz9.99", KIND_NUMERIC, "$1,470,315,090.00"},
      {"12345678901.5", "$z,zzz,zzz,zz9.99", KIND_NUMERIC, "12,345,678,901.50"},  // the "$" cell takes a digit
      {"1500000", "z,zzz,zz9.99999", KIND_NUMERIC, "1,500,000.00000"},
      {"5", "9999", KIND_NUMERIC, "0005"},
      {"7", "z9", KIND_NUMERIC, " 7"},
      {"", "z9", KIND_NUMERIC, " 0"},
      {"", "-z,zz9.999999", KIND_NUMERIC, "     0.000000"},
      {"1.5", "z,zz9.99", KIND_NUMERIC, "    1.50"},  // a "," after a blank is a blank
      {"0.5", "zz9.9999", KIND_NUMERIC, "  0.5000"},   // leading zero dropped, "9" shows 0
      // Rounding on the first hidden digit, carrying through nines.
      {"99.9999999", "-zzz9.999%", KIND_NUMERIC, "  100.000%"},
      {"-12.34567", "-zzz9.999%", KIND_NUMERIC, "  -12.346%"},
      {"9999.9996", "-zzz9.999%", KIND_NUMERIC, "10000.000%"},  // the carry takes the sign cell
      {"-0", "-z,zz9.99", KIND_NUMERIC, "    -0.00"},
      {"-1234.5", "-zzz9.999%", KIND_NUMERIC, "-1234.500%"},  // every digit cell taken, and the sign
      // A number that does not fit fills the field with the overflow mark, never a cut number.
      {"12345.6789", "-z,zz9.9999999", KIND_NUMERIC, "**************"},  // a fifth integer digit
      {"10041.882", "-zzz9.999%", KIND_NUMERIC, "**********"},          // once "?041.882%"
      {"999999999999", "$z,zzz,zzz,zz9.99", KIND_NUMERIC, "*****************"},
      {"999.99996", "zz9.9999%", KIND_NUMERIC, "*********"},    // the round-up has no cell left
      {"-9999.9996", "-zzz9.999%", KIND_NUMERIC, "**********"},  // nor with the sign in the way
      {"-1.5", "zzz9.999", KIND_NUMERIC, "********"},            // no sign position for the minus
      {"?56.7", "-zzz9.999%", KIND_NUMERIC, "**********"},       // the marks of num_to_text
      {"<<<<<<<<<<", "-zzz9.999%", KIND_NUMERIC, "**********"},
      {"nan", "-zzz9.999%", KIND_NUMERIC, "**********"},
      // Dates show their prompt letters where no digit is typed.
      {"123191", "MM-DD-YY", KIND_DATE, "12-31-91"},
      {"12", "MM-DD-YY", KIND_DATE, "12-DD-YY"},
      {"", "MM-DD-YY", KIND_DATE, "MM-DD-YY"},
      // Text.
      {"ABC", "xxxxx", KIND_TEXT, "ABC  "},
  };
  for (const Shown& c : cases)
    EXPECT_EQ(render(c.text, c.picture, c.kind), c.expected) << "text [" << c.text << "] on " << c.picture;
}

TEST_F(PictureTest, EditingShowsBlanksForEmptyNineCells) {
  EXPECT_EQ(render("100", "zzzz,zz9.99999", KIND_NUMERIC, false), "     100.     ");
  EXPECT_EQ(render("100", "zzzz,zz9.99999", KIND_NUMERIC, true), "     100.00000");
}

TEST_F(PictureTest, RenderingKeepsTheSignInTheText) {
  char buffer[14] = "-05.25";
  FieldDescriptor field;
  field.text = buffer;
  field.picture = "-z,zz9.999999";
  field.width = 13;
  field.kind = KIND_NUMERIC;
  EXPECT_EQ(pic_render(field, field.picture, true), "    -5.250000");
  EXPECT_STREQ(buffer, "-5.25");  // normalised, sign restored
}

TEST(PictureChars, AcceptedKeys) {
  struct Case {
    int key;
    char picture_char;
    std::int16_t kind;
    bool accepted;
    int stored;
  } cases[] = {
      {'7', 'z', KIND_NUMERIC, true, '7'},   {'a', '9', KIND_NUMERIC, false, 'a'},
      {'.', '.', KIND_NUMERIC, true, '.'},   {'5', '.', KIND_NUMERIC, false, '5'},
      {'-', '-', KIND_NUMERIC, false, '-'},  {'q', 'x', KIND_TEXT, true, 'q'},
      {'q', 'X', KIND_TEXT, true, 'Q'},      {'~', 'X', KIND_TEXT, true, '~'},
      {127, 'x', KIND_TEXT, false, 127},     {9, 'x', KIND_TEXT, false, 9},
      {'3', 'M', KIND_DATE, true, '3'},      {'-', 'M', KIND_DATE, false, '-'},
  };
  for (const Case& c : cases) {
    int key = c.key;
    EXPECT_EQ(pic_accepts(key, c.picture_char, c.kind), c.accepted) << "key " << c.key << " at " << c.picture_char;
    EXPECT_EQ(key, c.stored) << "key " << c.key << " at " << c.picture_char;
  }
  EXPECT_EQ(pic_class(KIND_NUMERIC, ','), 2);
  EXPECT_EQ(pic_class(KIND_NUMERIC, '-'), 1);
  EXPECT_EQ(pic_class(KIND_DATE, '-'), 2);
  EXPECT_EQ(pic_decimals("-z,zz9.999999"), 6);
  EXPECT_EQ(pic_decimals("zz9.999%"), 3);
  EXPECT_EQ(pic_decimals("z9"), 0);
  EXPECT_FALSE(pic_pure_numeric("MM-DD-YY"));
}

TEST(NumToText, Cases) {
  struct Case {
    double value;
    int width, decimals;
    const char* expected;
  } cases[] = {
      // Out of range and too small to show.
      {1e41, 8, 2, "<<<<<<<<"},
      {-1e41, 3, 2, "<<<"},
      {-1e-25, 6, 2, ">>>>>>"},
      {1e40, 62, 0, "10000000000000000303786028427003666890752"},  // the bound itself prints
      // Zero and zero width.
      {0, 5, 2, "0"},
      {123.4, 0, 2, ""},
      // Cut and rounded on the printed decimals of the double.
      {2.675, 10, 2, "2.67"},  // 2.675 is stored as 2.67499999...
      {98.5, 14, 6, "98.5"},
      {100, 14, 5, "100"},
      {999.996, 10, 2, "1000"},
      {-99.996, 10, 2, "-100"},
      {-0.004, 9, 2, "-0"},
      {0.125, 9, 2, "0.13"},
      {7.25, 9, 0, "7"},
      // Longer than the field: the last characters, "?" first.
      {123456.7, 5, 1, "?56.7"},
      // Not a number: printed without a point, so nothing is cut or rounded (it once read "1").
      {std::nan(""), 9, 0, "nan"},
      {-std::nan(""), 9, 1, "-nan"},
      {std::nan(""), 2, 2, "?n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(num_to_text(c.value, c.width, c.decimals), c.expected)
        << c.value << " width " << c.width << " decimals " << c.decimals;
}

}  // namespace
}  // namespace tarvelin
