// The input columns of the batch format: one column per field of the main screen and its
// extension and horizon areas, named in a plain form, and the layout a header row gives them (which
// column each field of a row fills). Columns may come in any order and any of them may be left
// out; a name that is not a column, or a column named twice, is refused by name. Plain data and
// pure functions.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin::batch {

enum InputColumn : int {
  COL_SECURITY_TYPE,
  COL_SETTLEMENT,
  COL_MATURITY,
  COL_COUPON,
  COL_TRADE_BASIS,
  COL_TRADE_VALUE,
  COL_ISSUE,
  COL_FIRST_COUPON,
  COL_LAST_FULL_COUPON,
  COL_CALL_DATE,
  COL_CALL_PRICE,
  COL_CONCESSION,
  COL_TAX_COUPON,
  COL_TAX_GAIN,
  COL_REINVESTMENT,
  COL_YIELD_METHOD,
  COL_COUPONS_PER_YEAR,
  COL_PAR,
  COL_PAR_METHOD,
  COL_HORIZON,
  COL_HORIZON_BASIS,
  COL_HORIZON_VALUE,
  COL_SECURITY_ID,
  COL_DESCRIPTION,
  COL_CALLS,  // the call schedule: YYYY-MM-DD:price entries separated by ";"
  COL_PUTS,   // the put schedule, alike
  kInputColumnCount
};

// The columns of a security record: all but the schedule columns.
inline constexpr int kRecordColumnCount = COL_CALLS;

// The column's name, as a header row spells it ("security_type", "trade_value", ...).
// Requires: 0 <= column < kInputColumnCount.
const char* input_column_name(int column);

// The column a header name stands for, or -1 for a name that is no column. Names are compared
// exactly: lower case, underscores.
int input_column_of(std::string_view name);

// Which column each field of a row fills, from a header row.
struct InputLayout {
  std::vector<int> columns;                     // columns[i]: the column of field i
  std::array<int, kInputColumnCount> field_of;  // the field of each column, -1 when absent

  bool has(int column) const { return field_of[static_cast<std::size_t>(column)] >= 0; }
  std::size_t field_count() const { return columns.size(); }
};

// The layout of a header row. Returns false with the reason ("unknown column \"x\"", "column \"x\"
// is named twice") and the field it concerns when a name is refused.
bool layout_from_header(const std::vector<std::string>& header, InputLayout& layout, int& field,
                        std::string& reason);

// The layout of every column of the record in column order (all but the schedule columns): the
// header the calculator's tickets and the database runs write.
InputLayout full_layout();

}  // namespace tarvelin::batch
