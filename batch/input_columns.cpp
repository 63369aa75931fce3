/*
 * Maps header names to column numbers and back through one name table, and builds the layout that
 * tells which column each field of a row fills. A layout holds both directions, columns by field
 * and field_of by column, and both builders fill the two together so that they agree.
 */
#include "batch/input_columns.h"

namespace tarvelin::batch {

namespace {

// In the order of InputColumn, whose values are the indexes: entry 5, "trade_value", is
// COL_TRADE_VALUE.
constexpr std::array<const char*, kInputColumnCount> kNames = {
    "security_type", "settlement",   "maturity",         "coupon",          "trade_basis",
    "trade_value",   "issue",        "first_coupon",     "last_full_coupon", "call_date",
    "call_price",    "concession",   "tax_coupon",       "tax_gain",        "reinvestment",
    "yield_method",  "coupons_per_year", "par",          "par_method",      "horizon",
    "horizon_basis", "horizon_value", "security_id",     "description",     "calls",
    "puts",
};

}  // namespace

const char* input_column_name(int column) { return kNames[static_cast<std::size_t>(column)]; }

int input_column_of(std::string_view name) {
  for (int c = 0; c < kInputColumnCount; ++c)
    if (name == kNames[static_cast<std::size_t>(c)]) return c;
  return -1;
}

bool layout_from_header(const std::vector<std::string>& header, InputLayout& layout, int& field,
                        std::string& reason) {
  layout.columns.clear();
  layout.field_of.fill(-1);
  for (std::size_t i = 0; i < header.size(); ++i) {
    // Set before the checks, so that after a refusal it gives the refused field, counted from 0.
    field = static_cast<int>(i);
    const int column = input_column_of(header[i]);
    if (column < 0) {
      reason = "unknown column \"" + header[i] + "\"";
      return false;
    }
    int& slot = layout.field_of[static_cast<std::size_t>(column)];
    // The header maturity,coupon,maturity fails at field 2, where the slot already holds 0 instead
    // of -1.
    if (slot >= 0) {
      reason = "column \"" + header[i] + "\" is named twice";
      return false;
    }
    slot = static_cast<int>(i);
    layout.columns.push_back(column);
  }
  return true;
}

InputLayout full_layout() {
  InputLayout layout;
  layout.field_of.fill(-1);
  for (int c = 0; c < kRecordColumnCount; ++c) {
    layout.columns.push_back(c);
    layout.field_of[static_cast<std::size_t>(c)] = c;
  }
  return layout;
}

}  // namespace tarvelin::batch
