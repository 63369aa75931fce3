// The result items as data and the calculation driver. The table of 63 items gives each its name,
// picture, kind, value form, compute predicate and compute routine; the three result layouts (one
// per coupon type, 3 and 4 sharing one) give the order of computation and where each value and
// label is painted. run_results walks a layout over a caller-owned items table: it computes every
// applicable item in order and, when asked to show, hands back what the screen paints (value,
// picture, kind, value form and texts) without formatting or painting anything itself.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "engine/item_predicates.h"
#include "engine/item_values.h"
#include "engine/security_record.h"

namespace tarvelin {

using ItemRoutine = double (*)(const SecurityRecord& record, ResultItems& items);

// How the screen turns an item's value into field text.
enum class ValueForm : uint8_t {
  NONE,              // no picture: never shown
  TEN_DECIMALS,      // the value written "%.10lf", shown through the picture
  PICTURE_DECIMALS,  // num_to_text of the value with the picture's width and decimals
  TEXT,              // the item's text (item_text), shown as it stands
};

// What a shown value is, for the screen to give it the palette of its role: a result value, or
// one of the result texts of items 33, 34 and 35.
enum class CellRole : uint8_t { VALUE, TEXT };
// Field flags of a result field.
inline constexpr uint16_t kResultFieldFlags = 65;

struct ResultItemDef {
  const char* name;                 // the label the layouts list it under, or a description
  const char* picture;              // "" when the value is never shown
  int16_t kind;                     // 1 a number, 0 a text
  ValueForm form;
  CellRole role;
  ItemPredicate compute_predicate;  // nullptr: always computed
  ItemRoutine compute;
};

// The definition of item n. Requires 1 <= n <= kResultItemCount.
const ResultItemDef& result_item(int n);

// The text of a text item (32 to 35, 49, 59 and 62), or nullptr for a numeric item. Item 32 gives "TOCALL" or "TOMATURITY" by its value.
const char* item_text(const ResultItems& items, int n);

// One row of a layout. A label row of 0 means the label is never painted; a value row of 0 that
// the value is never shown.
struct LayoutRow {
  const char* label;
  uint8_t label_row, label_col;
  uint8_t value_row, value_col;
  int16_t item;        // 1 to 63; 0 ends the layout
  ItemPredicate show;  // nullptr: shown whenever computed
};

inline constexpr int kMaxLayoutRows = 51;

// The rows of the layout of a coupon type (1 discount, 2 interest at maturity, 3 and 4 periodic),
// ended by a row with item 0; nullptr for any other coupon type.
const LayoutRow* result_layout(int cpntype);

// What the screen paints for one shown row: the label (nullptr when none is painted) and the
// value field.
struct ResultCell {
  int16_t item;
  const char* label;
  uint8_t label_row, label_col;
  uint8_t value_row, value_col;
  const char* picture;
  uint8_t width;     // the picture's length
  int16_t kind;
  CellRole role;
  ValueForm form;
  double value;
  const char* text;  // for ValueForm::TEXT; points into the item table or static text
};

// The cells of one results run in layout order. Texts point into the items table the run was
// given, valid until that table's next run.
struct ResultRun {
  int computed = 0;  // rows whose item applied and was computed
  int count = 0;     // cells to paint
  std::array<ResultCell, kMaxLayoutRows> cells;
};

// Computes every applicable item of the layout of record.cpntype in layout order, storing each
// value in items; items that do not apply keep their values. With show set, also returns a cell
// for each computed row whose show predicate holds and that has a label or a value to paint.
// With trace given, it is started afresh and filled with what this run used (calc_trace.h).
// Requires a record that passed check_security, with its conventions copied from its security
// type. A coupon type without a layout computes nothing.
ResultRun run_results(const SecurityRecord& record, ResultItems& items, bool show,
                      CalcTrace* trace = nullptr);

// The items a results run shows as values, by number: the computed rows with a value to paint
// whose show predicate holds.
using ShownItems = std::bitset<kResultItemCount + 1>;

// The same run as run_results, telling only which items it shows, for a caller that writes the
// values in its own form rather than painting cells. Requires what run_results requires.
ShownItems run_results_shown(const SecurityRecord& record, ResultItems& items);

}  // namespace tarvelin
