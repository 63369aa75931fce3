/*
 * Turns the figures of one security into a CSV row or a JSON line. The constructor fixes the
 * result columns and works out each one's number form once; header() and row() then follow the
 * same list, so names and values line up. figure_of() decides whether a row has a figure for a
 * column and writes it into the caller's buffer. Its null return means no figure, which becomes an
 * empty CSV field or a JSON key left out.
 */
#include "batch/output_row.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "batch/csv_reader.h"
#include "batch/figure_text.h"
#include "engine/extension_amounts.h"
#include "engine/result_items.h"

namespace tarvelin::batch {

namespace {

// The results in the order a reader of the screen meets them: the price and yield of the
// redemption, the maturity and call sides, the risk measures, the equivalent yields, the tax and
// reinvestment measures, then the when-issued notice.
constexpr ResultColumn kResultColumns[] = {
    {"dollar_price", ITEM_DOLLAR_PRICE},
    {"price_32nds", ITEM_PRICE_32NDS},
    {"yield", ITEM_YIELD},
    {"accrued_interest", ITEM_ACCRUED_INTEREST},
    {"discount_rate", ITEM_DISCOUNT_RATE},
    {"price_to_maturity", ITEM_PRICE_TO_MATURITY},
    {"yield_to_maturity", ITEM_YIELD_TO_MATURITY},
    {"price_to_call", ITEM_PRICE_TO_CALL},
    {"yield_to_call", ITEM_YIELD_TO_CALL},
    {"value_1bp", ITEM_BP_VALUE},
    {"val_32nd", ITEM_VAL_32ND},
    {"val_quarter", ITEM_VAL_QUARTER},
    {"mod_dur", ITEM_MOD_DUR},
    {"adj_mod", ITEM_ADJ_MOD},
    {"convexity", ITEM_CONVEXITY},
    {"duration", ITEM_DURATION},
    {"be_yield", ITEM_BE_YIELD},
    {"cde_yield", ITEM_CDE_YIELD},
    {"discount_basis_equiv", ITEM_DISCOUNT_BASIS_EQUIV},
    {"breakeven_rate", ITEM_BREAKEVEN_RATE},
    {"semiannual_equiv", ITEM_SEMIANNUAL_EQUIV},
    {"after_tax_yield", ITEM_AFTER_TAX_YIELD},
    {"taxable_equiv", ITEM_TAXABLE_EQUIV},
    {"reinvestment_yield", ITEM_REINVESTMENT_YIELD},
    {"fv_per_mm", ITEM_FV_PER_MM},
    {"when_issued", ITEM_WHEN_ISSUED_TEXT},
};
constexpr ResultColumn kExtensionColumns[] = {
    {"principal", kPrincipalColumn},
    {"interest", kInterestColumn},
    {"total", kTotalColumn},
    {"at_maturity", kAtMaturityColumn},
};
constexpr ResultColumn kHorizonColumns[] = {
    {"horizon_return", kHorizonReturnColumn},
    {"horizon_redemption", kHorizonRedemptionColumn},
};
constexpr ResultColumn kScheduleColumns[] = {
    {"yield_to_worst", kYieldToWorstColumn},
    {"price_to_worst", kPriceToWorstColumn},
    {"workout_date", kWorkoutDateColumn},
    {"workout_price", kWorkoutPriceColumn},
};
constexpr const char* kErrorColumn = "error";

// The horizon return's "%9.3lf".
constexpr int kHorizonReturnDecimals = 3;
constexpr const char* kWhenIssued = "yes";

// A JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view s) {
  // Follows the grammar from left to right and accepts the text only if that reaches its end:
  // "12.5" and "0" pass, while "", ".5", "7.", "007" and "<3" do not.
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  if (i < s.size() && s[i] == '-') ++i;
  const std::size_t start = i;
  const std::size_t whole = digits();
  if (whole == 0 || (whole > 1 && s[start] == '0')) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

void append_json_string(std::string& out, const std::string& text) {
  // The replace handler puts U+FFFD for bytes that are not valid UTF-8, where the default one
  // would throw.
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A text that fits the room of a figure, written at out.
char* write_text(char* out, std::string_view text) {
  // No terminator is written, so the returned end is what gives the length. Text beyond
  // kFigureRoom characters is cut.
  return std::copy_n(text.data(), std::min(text.size(), kFigureRoom), out);
}

// The number inside the price's 32nds text "(31.64 32nds)".
std::string_view thirty_seconds(const char* text) {
  std::string_view s(text);
  // "(31.64 32nds)" loses its bracket and is then cut at the space, which leaves 31.64. Without a
  // space find() gives npos and the rest stays whole.
  if (!s.empty() && s.front() == '(') s.remove_prefix(1);
  return s.substr(0, s.find(' '));
}

// Columns that row() keeps from the number test, so that their text is not written as a bare JSON
// number.
bool is_text_result(int item) {
  return item == ITEM_WHEN_ISSUED_TEXT || item == kHorizonRedemptionColumn || item == kWorkoutDateColumn;
}

// The screen's form of a column's figure: its item's picture; the dollar price's for the accrued
// interest, which the screen never shows; the extension area's for the amounts.
// The workout row of a row's schedule. Requires: f.schedule.
const DateFigure& workout(const RowFigures& f) {
  return f.schedule_figures.rows[static_cast<std::size_t>(f.schedule_figures.workout)];
}

char* write_iso_date(char* out, const CalDate& d) {
  // snprintf() returns the length it wanted, or a negative number on failure. The clamp keeps the
  // end inside the buffer and turns a failure into an empty text.
  const int written = std::snprintf(out, kFigureRoom, "%04d-%02d-%02d", d.year, d.month, d.day);
  return out + std::clamp(written, 0, static_cast<int>(kFigureRoom) - 1);
}

// Settles the amount, horizon and schedule columns in the switch, before result_item() is asked
// about the rest. The worst yield and the schedule's prices borrow the forms of the plain yield
// and dollar price. The horizon columns and the workout date get an empty form, as figure_of()
// writes them without one.
FigureForm form_of(int item) {
  switch (item) {
    case kPrincipalColumn: case kInterestColumn: case kTotalColumn: case kAtMaturityColumn:
      return figure_form(kExtensionAmountPicture, ValueForm::PICTURE_DECIMALS);
    case ITEM_ACCRUED_INTEREST:
      return figure_form(result_item(ITEM_DOLLAR_PRICE).picture, ValueForm::TEN_DECIMALS);
    case kHorizonReturnColumn: case kHorizonRedemptionColumn: case kWorkoutDateColumn: return {};
    case kYieldToWorstColumn: return form_of(ITEM_YIELD);
    case kPriceToWorstColumn: case kWorkoutPriceColumn: return form_of(ITEM_DOLLAR_PRICE);
    default: break;
  }
  const ResultItemDef& def = result_item(item);
  return def.form == ValueForm::TEXT || def.form == ValueForm::NONE ? FigureForm{} : figure_form(def.picture, def.form);
}

}  // namespace

// The order of the blocks is the order of the columns. forms_ is filled last, entry for entry
// beside results_, and the two have to stay in step because figure_of() reads both with one index.
RowWriter::RowWriter(std::vector<std::string> input_names, bool extension, bool horizon,
                     OutputOptions options, bool schedule)
    : input_names_(std::move(input_names)), options_(options) {
  results_.assign(std::begin(kResultColumns), std::end(kResultColumns));
  if (extension) results_.insert(results_.end(), std::begin(kExtensionColumns), std::end(kExtensionColumns));
  if (horizon) results_.insert(results_.end(), std::begin(kHorizonColumns), std::end(kHorizonColumns));
  if (schedule) results_.insert(results_.end(), std::begin(kScheduleColumns), std::end(kScheduleColumns));
  for (const ResultColumn& c : results_) forms_.push_back(form_of(c.item));
}

// The error column is in none of the tables, so it is added by hand here and in both formats of
// row().
std::vector<std::string> RowWriter::column_names() const {
  std::vector<std::string> names = input_names_;
  for (const ResultColumn& c : results_) names.emplace_back(c.name);
  names.emplace_back(kErrorColumn);
  return names;
}

void RowWriter::header(std::string& out) const {
  // Each JSON line carries its own keys and needs no header.
  if (options_.json) return;
  const std::vector<std::string> names = column_names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_field(out, names[i]);
  }
  out += "\r\n";
}

// Takes an index into results_, not an item. out needs kFigureRoom characters, and nothing is
// written there when the result is null.
char* RowWriter::figure_of(const RowFigures& f, std::size_t column, char* out) const {
  if (!f.calculated) return nullptr;
  const int item = results_[column].item;
  const FigureForm& form = forms_[column];
  const bool full = options_.full_precision;
  const auto number = [&](bool applies, double value) -> char* {
    if (!applies) return nullptr;
    return full ? write_shortest(out, value) : write_screen_figure(out, value, form);
  };
  switch (item) {
    case kPrincipalColumn: return number(f.extension, f.principal);
    // A discount security gets the principal and the amount at maturity, one that pays at maturity
    // gets all four amounts, and other types get all but at_maturity.
    case kInterestColumn: return number(f.extension && f.cpntype != CPN_DISCOUNT, f.interest);
    case kTotalColumn: return number(f.extension && f.cpntype != CPN_DISCOUNT, f.total);
    case kAtMaturityColumn:
      return number(f.extension && (f.cpntype == CPN_DISCOUNT || f.cpntype == CPN_AT_MATURITY), f.at_maturity);
    case kHorizonReturnColumn:
      if (!f.horizon) return nullptr;
      // Has no picture, so the decimals are fixed: 7.12345 gives 7.123.
      return full ? write_shortest(out, f.horizon_result.percent)
                  : write_fixed_text(out, f.horizon_result.percent, kHorizonReturnDecimals);
    case kHorizonRedemptionColumn:
      if (!f.horizon) return nullptr;
      // Compares characters, and any text other than "(Call)" reads as Maturity.
      return write_text(out, f.horizon_result.redemption == std::string_view("(Call)") ? "Call" : "Maturity");
    // Returns before the f.shown test below, since the screen has no field for this item; the
    // coupon type decides instead.
    case ITEM_ACCRUED_INTEREST: return number(f.cpntype != CPN_DISCOUNT, f.items[item]);
    // f.schedule is tested outside number() because workout() is evaluated before number() looks
    // at its flag, and it requires a schedule. The yield also needs at_price, so a row may have a
    // workout price and date without it.
    case kYieldToWorstColumn:
      return f.schedule ? number(f.schedule_figures.at_price, workout(f).yield) : nullptr;
    case kPriceToWorstColumn: return f.schedule ? number(true, workout(f).price) : nullptr;
    case kWorkoutPriceColumn: return f.schedule ? number(true, workout(f).redemption) : nullptr;
    case kWorkoutDateColumn: return f.schedule ? write_iso_date(out, workout(f).date) : nullptr;
    default: break;
  }
  if (!f.shown.test(static_cast<std::size_t>(item))) return nullptr;
  if (item == ITEM_WHEN_ISSUED_TEXT) return write_text(out, kWhenIssued);
  // The screen's digits come from the finished 32nds text, the full-precision ones from the number
  // itself.
  if (item == ITEM_PRICE_32NDS)
    return full ? write_shortest(out, f.items[item]) : write_text(out, thirty_seconds(f.items.price_32nds));
  return number(true, f.items[item]);
}

// Returns 0 for a name that is no result column of this run, such as a horizon column when that
// block was left out.
int RowWriter::result_item_of(std::string_view name) const {
  for (const ResultColumn& c : results_)
    if (name == c.name) return c.item;
  return 0;
}

// Looks up the column first, as figure_of() works by index. The text is empty both for an item
// without a column and for a row without that figure.
std::string RowWriter::figure(const RowFigures& figures, int item) const {
  char text[kFigureRoom];
  for (std::size_t i = 0; i < results_.size(); ++i) {
    if (results_[i].item != item) continue;
    const char* end = figure_of(figures, i, text);
    return end != nullptr ? std::string(static_cast<const char*>(text), end) : std::string();
  }
  return {};
}

// Appends one complete row. Every CSV row has the same number of fields, with null figures leaving
// just their commas, while a JSON line leaves out what is absent.
void RowWriter::row(std::string& out, const std::vector<std::string>& inputs, const RowFigures* figures,
                    const std::string& error, std::string_view as_read) const {
  static const std::string kNone;
  if (!options_.json) {
    // The record's own text is copied when it holds no quote and the row has one field per input
    // column. A short row takes the other branch, which pads it so that the figures stay under
    // their headings.
    if (!as_read.empty() && inputs.size() == input_names_.size() && as_read.find('"') == std::string_view::npos) {
      out.append(as_read);
    } else {
      for (std::size_t i = 0; i < input_names_.size(); ++i) {
        if (i > 0) out.push_back(',');
        append_field(out, i < inputs.size() ? inputs[i] : kNone);
      }
    }
    // Figures never hold a comma, a quote or a line end: they go out as they are, gathered a
    // buffer at a time.
    char buffer[4 * kFigureRoom];
    char* p = buffer;
    for (std::size_t i = 0; i < results_.size(); ++i) {
      // A comma and a figure take up to 401 characters, so the buffer is emptied once 400 or fewer
      // of its 1600 are left.
      if (static_cast<std::size_t>(buffer + sizeof buffer - p) <= kFigureRoom) {
        out.append(buffer, p);
        p = buffer;
      }
      *p++ = ',';
      if (figures == nullptr) continue;
      // Without a figure p stays just behind the comma, which leaves the field empty.
      if (char* end = figure_of(*figures, i, p)) p = end;
    }
    out.append(buffer, p);
    out.push_back(',');
    append_field(out, error);
    out += "\r\n";
    return;
  }
  out.push_back('{');
  bool first = true;
  const auto key = [&](const std::string& name) {
    if (!first) out.push_back(',');
    first = false;
    append_json_string(out, name);
    out.push_back(':');
  };
  // Stops at the shorter list, so a short row lacks the keys of its missing fields.
  for (std::size_t i = 0; i < input_names_.size() && i < inputs.size(); ++i) {
    key(input_names_[i]);
    append_json_string(out, inputs[i]);
  }
  char text[kFigureRoom];
  for (std::size_t i = 0; i < results_.size(); ++i) {
    const ResultColumn& c = results_[i];
    const char* end = figures != nullptr ? figure_of(*figures, i, text) : nullptr;
    if (end == nullptr) continue;
    const std::string_view figure_text(text, static_cast<std::size_t>(end - text));
    key(c.name);
    // The notice becomes true where the CSV has yes. Other figures go out bare only if JSON can
    // read them as numbers; nan, inf or a figure marked with "<" is quoted.
    if (c.item == ITEM_WHEN_ISSUED_TEXT) out += "true";
    else if (!is_text_result(c.item) && is_json_number(figure_text)) out += figure_text;
    else append_json_string(out, std::string(figure_text));
  }
  // The key appears only with an error text, unlike the CSV field, which is there in every row.
  if (!error.empty()) {
    key(kErrorColumn);
    append_json_string(out, error);
  }
  out += "}\n";
}

}  // namespace tarvelin::batch
