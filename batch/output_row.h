// The output of the batch program: for each row its input columns as they were read, then every
// result the calculator's screen shows for the security under a stable name, the extension amounts
// when the input has a par column, the horizon return when it has a horizon column, the workout of
// the call and put schedule when it has a calls or puts column, and an error
// column with the reason of a row that failed. CSV (a header row, then one row per security, empty
// cells where a result does not apply) or JSON lines (one object per security holding only the
// values that apply; figures as JSON numbers, inputs and texts as strings). Figures are written as
// the screen shows them or, with full precision, as the shortest text of the engine's double.
// Pure formatting into the caller's string.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/figure_text.h"
#include "batch/row_pricing.h"

namespace tarvelin::batch {

struct OutputOptions {
  bool json = false;
  bool full_precision = false;
};

// The result columns in output order: name, and the result item (1 to 63) or one of the
// extension and horizon columns below.
struct ResultColumn {
  const char* name;
  int item;
};
inline constexpr int kPrincipalColumn = 101;
inline constexpr int kInterestColumn = 102;
inline constexpr int kTotalColumn = 103;
inline constexpr int kAtMaturityColumn = 104;
inline constexpr int kHorizonReturnColumn = 105;
inline constexpr int kHorizonRedemptionColumn = 106;
inline constexpr int kYieldToWorstColumn = 107;
inline constexpr int kPriceToWorstColumn = 108;
inline constexpr int kWorkoutDateColumn = 109;
inline constexpr int kWorkoutPriceColumn = 110;

class RowWriter {
 public:
  // The writer of rows whose input columns bear input_names; extension, horizon and schedule
  // columns (yield and price to worst, the workout date and its redemption price) follow the
  // results when asked for.
  RowWriter(std::vector<std::string> input_names, bool extension, bool horizon, OutputOptions options,
            bool schedule = false);

  // The CSV header row (nothing for JSON lines), ended by CRLF.
  void header(std::string& out) const;

  // One row: the inputs (padded or cut to the input names), the figures of a priced row (nullptr
  // for a row that could not be read), and the error text (empty for none). CSV rows end in CRLF,
  // JSON lines in LF. A CSV row's inputs are written as the record they were read from when it
  // is given (as_read) and holds one field for each input name and no quote: its fields then need
  // no quoting, and the record is exactly what they would be written as.
  void row(std::string& out, const std::vector<std::string>& inputs, const RowFigures* figures,
           const std::string& error, std::string_view as_read = {}) const;

  // Every column name in output order.
  std::vector<std::string> column_names() const;

  // The text of the result column of an item of a priced row, empty when it does not apply or
  // the writer has no such column.
  std::string figure(const RowFigures& figures, int item) const;

  // The result column of a name, or 0 when no result column bears it.
  int result_item_of(std::string_view name) const;

 private:
  // Writes the figure of result column `column` at out, which has kFigureRoom bytes, and returns
  // its end; nullptr when the figure does not apply.
  char* figure_of(const RowFigures& figures, std::size_t column, char* out) const;

  std::vector<std::string> input_names_;
  std::vector<ResultColumn> results_;
  std::vector<FigureForm> forms_;  // the screen's form of each result column's figure
  OutputOptions options_;
};

}  // namespace tarvelin::batch
