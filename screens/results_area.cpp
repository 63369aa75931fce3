#include "screens/results_area.h"

#include <cstdio>
#include <string>

#include "engine/item_predicates.h"
#include "engine/validation.h"
#include "forms/field.h"
#include "forms/field_entry.h"
#include "forms/message_box.h"
#include "forms/palette.h"
#include "forms/picture.h"
#include "forms/window.h"
#include "screens/run_state.h"
#include "screens/shown_figures.h"
#include "screens/working_view.h"

namespace tarvelin {

namespace {

// The text a value field shows, before its picture formats it.
std::string value_text(const ResultCell& cell) {
  switch (cell.form) {
    case ValueForm::TEN_DECIMALS: {
      char text[kFieldTextCapacity];
      std::snprintf(text, sizeof text, "%.10lf", cell.value);
      return text;
    }
    case ValueForm::PICTURE_DECIMALS:
      return num_to_text(cell.value, cell.width, pic_decimals(cell.picture));
    case ValueForm::TEXT:
      return cell.text != nullptr ? cell.text : "";
    case ValueForm::NONE:
      break;
  }
  return {};
}

void paint_value(const ResultCell& cell) {
  if (cell.form == ValueForm::NONE || cell.value_row == 0 || cell.width == 0) return;
  char text[kFieldTextCapacity] = {};
  std::string shown = value_text(cell);
  // A text result longer than its field is not shown cut: it fills the field with the overflow
  // mark, as a number that does not fit does.
  if (cell.form == ValueForm::TEXT && shown.size() > static_cast<std::size_t>(cell.width))
    shown.assign(static_cast<std::size_t>(cell.width), '*');
  FieldDescriptor field;
  field.row = cell.value_row;
  field.column = cell.value_col;
  field.text = text;
  field.picture = cell.picture;
  field.width = cell.width;
  set_field_text(field, shown);
  field.kind = cell.kind;
  field.show_palette = cell.role == CellRole::TEXT ? PAL_TITLE : PAL_RESULT;
  field.flags = FIELD_FLAGS;
  show_field(field, field.show_palette);
}

// Layout 3 paints these results in the right-hand block.
bool right_block_results(const SecurityRecord& record, const ResultItems& items) {
  if (record.cpntype != CPN_SEMIANNUAL && record.cpntype != CPN_ANNUAL) return false;
  return taxable_equiv_applies(record, items) || after_tax_applies(record, items) ||
         reinvestment_applies(record, items);
}

// Shows the message of a failed check; true when the record passed.
bool check_and_report(const SecurityRecord& record) {
  const CheckResult check = check_security(record);
  if (!check.passed) message_box("%s", check.message.c_str());
  return check.passed;
}

}  // namespace

void blank_block(int top, int left, int rows, int columns) {
  fill_rect_w(top, left, PAL_NORMAL, rows, columns, ' ');
}

void clear_right_block(bool& right_block_used) {
  blank_block(kRightBlockTop, kRightBlockLeft, kRightBlockRows, kRightBlockColumns);
  right_block_used = false;
}

void paint_results(const ResultRun& run) {
  for (int i = 0; i < run.count; ++i) {
    const ResultCell& cell = run.cells[i];
    if (cell.label != nullptr && cell.label_row > 0)
      print_w(cell.label_row, cell.label_col, PAL_DATA_LABEL, cell.label);
    paint_value(cell);
  }
}

bool prepare_results(SecurityRecord& record, const SecurityTypes& types, ResultItems& items) {
  if (!check_and_report(record)) return false;
  types.refresh_conventions(record);
  run_results(record, items, false);
  return true;
}

void run_area_command(void (*blank)(), void (*run_area_form)(int operation)) {
  RunState& state = run_state();
  blank();
  if (!prepare_results(state.record, security_types(), state.items)) return;
  run_area_form(OP_EDIT);
}

void show_area_again(void (*blank)(), void (*run_area_form)(int operation)) {
  blank();
  run_area_form(OP_SHOW);
}

bool calculate_command(SecurityRecord& record, const SecurityTypes& types, ResultItems& items,
                       bool& right_block_used, CalcTrace* trace) {
  blank_block(12, 30, 1, 22);
  blank_block(13, 1, 10, 40);
  blank_block(16, 41, 1, 3);
  if (right_block_used) clear_right_block(right_block_used);
  if (!check_and_report(record)) return false;
  types.refresh_conventions(record);
  const ResultRun run = run_results(record, items, true, trace);
  // Whether tax or reinvestment results go into the right-hand block is decided on the values
  // just computed, so that no result of an earlier security is left standing beside them.
  if (right_block_results(record, items)) {
    clear_right_block(right_block_used);
    right_block_used = true;
  }
  paint_results(run);
  return true;
}

void calculate_command() {
  RunState& state = run_state();
  select_w(kMainWindowTag);
  // Every figure on the screen follows the calculation: the open areas are painted again for its
  // results, or cleared when there are none.
  CalcTrace trace;
  if (calculate_command(state.record, security_types(), state.items, state.right_block_used, &trace)) {
    state.shown_calculation = ShownCalculation{state.record, state.items, std::move(trace)};
    paint_view_keys();
    refresh_open_areas();
  } else {
    forget_shown_calculation();
    clear_open_areas();
  }
}

}  // namespace tarvelin
