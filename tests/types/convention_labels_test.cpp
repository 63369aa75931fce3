#include "types/convention_labels.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvelin {
namespace {

struct LabelCase {
  const char* list;
  const CodeLabels* labels;
  int code;
  const char* text;  // the screen's text for the code; "" for a code without one
};

const LabelCase kLabelCases[] = {
    // Coupon type, codes 1 to 4.
    {"coupon", &coupon_type_labels, 1, "Disc"},
    {"coupon", &coupon_type_labels, 2, "at Mat"},
    {"coupon", &coupon_type_labels, 3, "Semi-An"},
    {"coupon", &coupon_type_labels, 4, "Annual"},
    {"coupon", &coupon_type_labels, 0, ""},
    {"coupon", &coupon_type_labels, 5, ""},
    // Accounting basis, codes 1 to 4.
    {"basis", &accounting_basis_labels, 1, "Act/Act"},
    {"basis", &accounting_basis_labels, 2, "Act/360"},
    {"basis", &accounting_basis_labels, 3, "Act/365"},
    {"basis", &accounting_basis_labels, 4, "30/360"},
    {"basis", &accounting_basis_labels, -1, ""},
    // Yield method: the main screen spells out code 2, the types screen's column is shorter.
    {"yield method", &yield_method_labels, 1, "G33"},
    {"yield method", &yield_method_labels, 2, "No Odd Cpn"},
    {"yield method", &yield_method_labels, 3, "Forced Par"},
    {"yield method", &yield_method_labels, 4, "SIA"},
    {"yield method", &yield_method_labels, 5, "US Treas"},
    {"yield method", &yield_method_labels, 0, ""},
    {"yield method", &yield_method_labels, 6, ""},
    {"yield method short", &yield_method_short_labels, 2, "No Odd"},
    {"yield method short", &yield_method_short_labels, 5, "US Treas"},
    // Rounding method, codes 1 and 2.
    {"rounding", &rounding_method_labels, 1, "Round"},
    {"rounding", &rounding_method_labels, 2, "Trunc"},
    {"rounding", &rounding_method_labels, 3, ""},
    // Trade basis starts at code 0.
    {"trade basis", &trade_basis_labels, 0, "Price-deci"},
    {"trade basis", &trade_basis_labels, 1, "price-32nd"},
    {"trade basis", &trade_basis_labels, 2, "Yield"},
    {"trade basis", &trade_basis_labels, 3, "Discount"},
    {"trade basis", &trade_basis_labels, 4, ""},
    {"trade basis", &trade_basis_labels, -1, ""},
    // Par method of the extension area.
    {"par type", &par_type_labels, 1, "DISCOUNT"},
    {"par type", &par_type_labels, 2, "INTEREST BEARING"},
    {"par type", &par_type_labels, 0, ""},
};

TEST(ConventionLabels, EachCodeShowsItsTextAndOthersShowNothing) {
  for (const LabelCase& c : kLabelCases) {
    EXPECT_STREQ(c.labels->label(c.code), c.text) << c.list << " code " << c.code;
  }
}

TEST(ConventionLabels, ChoiceListOpensOnTheCodeOrOnTheFirstItem) {
  struct Case {
    const CodeLabels* labels;
    int code;
    int start;
  };
  const Case cases[] = {
      {&coupon_type_labels, 1, 0}, {&coupon_type_labels, 4, 3}, {&coupon_type_labels, 0, 0},
      {&coupon_type_labels, 7, 0}, {&yield_method_short_labels, 5, 4},
      {&rounding_method_labels, 2, 1}, {&trade_basis_labels, 3, 3}, {&trade_basis_labels, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.labels->start_index(c.code), c.start)
        << "code " << c.code << " in the list starting \"" << c.labels->texts[0] << "\"";
  }
}

// The types screen shows a label in a column of fixed width; a longer text would be cut.
TEST(ConventionLabels, TypesScreenLabelsFitTheirColumns) {
  struct Column {
    const CodeLabels* labels;
    std::size_t width;
  };
  const Column columns[] = {{&coupon_type_labels, 7},
                            {&accounting_basis_labels, 7},
                            {&yield_method_short_labels, 10},
                            {&rounding_method_labels, 5}};
  for (const Column& column : columns) {
    for (const char* text : column.labels->texts) {
      EXPECT_LE(std::string(text).size(), column.width) << text;
    }
  }
}

}  // namespace
}  // namespace tarvelin
