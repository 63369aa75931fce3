#include "screens/shown_figures.h"

#include <cstring>

#include "engine/record_dates.h"
#include "forms/palette.h"
#include "forms/window.h"
#include "screens/extension_area.h"
#include "screens/horizon_area.h"
#include "screens/results_area.h"
#include "screens/run_state.h"
#include "types/security_types.h"

namespace tarvelin {
namespace {

// The lower half of the main screen, where every figure stands.
constexpr int kFiguresTop = 12;
constexpr int kFiguresRows = 12;

// The mark of out-of-date figures: at the start of the results' first row, which no layout uses
// before column 30.
constexpr int kMarkRow = 12;
constexpr int kMarkColumn = 1;
constexpr const char* kMarkKey = "F6";
constexpr const char* kMarkText = " recalculates";
constexpr int kMarkWidth = 15;

std::size_t slot(FigureArea area) { return static_cast<std::size_t>(area); }

// The inputs every figure rests on: the working record as the next calculation reads it (its
// type's conventions copied afresh, so that a security types table edited since counts), without
// what no figure reads (the Security ID, the description, the version stamps) and without the
// extension's and the horizon's own inputs.
SecurityRecord terms_of(const SecurityRecord& record) {
  SecurityRecord terms = record;
  security_types().refresh_conventions(terms);
  std::memset(terms.id, 0, sizeof terms.id);
  std::memset(terms.descript, 0, sizeof terms.descript);
  terms.paramt = 0;
  terms.partype = 0;
  clear_record_date(terms, RecordDate::HORIZON);
  terms.hrznvalue = 0;
  terms.hrznbasis = 0;
  terms.tarvelin_version = terms.bond_version = 0;
  return terms;
}

// The horizon area's own inputs: the horizon date, value and basis.
SecurityRecord horizon_inputs_of(const SecurityRecord& record) {
  SecurityRecord inputs{};
  put_record_date(inputs, RecordDate::HORIZON, record.horizon, record_date(record, RecordDate::HORIZON));
  inputs.hrznvalue = record.hrznvalue;
  inputs.hrznbasis = record.hrznbasis;
  return inputs;
}

bool differ(const SecurityRecord& a, const SecurityRecord& b) { return std::memcmp(&a, &b, sizeof a) != 0; }

bool any_out_of_date() {
  for (bool stale : run_state().figures_out_of_date)
    if (stale) return true;
  return false;
}

void show_mark() {
  select_w(kMainWindowTag);
  print_w(kMarkRow, kMarkColumn, PAL_BOX, kMarkKey);
  print_w(kMarkRow, kMarkColumn + static_cast<int>(std::strlen(kMarkKey)), PAL_LABEL, kMarkText);
}

void remove_mark() {
  select_w(kMainWindowTag);
  blank_block(kMarkRow, kMarkColumn, 1, kMarkWidth);
}

// Dims the figures of a block and marks the areas out of date.
void dim(int top, int left, int rows, int columns) {
  recolour_w(top, left, rows, columns, {PAL_DATA_LABEL, PAL_TITLE, PAL_RESULT}, PAL_OUT_OF_DATE);
  show_mark();
}

bool calculator_form(FormNumber form) { return form >= FORM_MAIN_DISCOUNT && form <= FORM_HORIZON; }

}  // namespace

void figures_painted(FigureArea area) {
  RunState& state = run_state();
  state.figures_shown[slot(area)] = true;
  state.figures_out_of_date[slot(area)] = false;
  if (!any_out_of_date()) remove_mark();
}

void figures_cleared(FigureArea area) {
  RunState& state = run_state();
  state.figures_shown[slot(area)] = false;
  state.figures_out_of_date[slot(area)] = false;
  if (!any_out_of_date()) remove_mark();
}

void forget_figures() {
  RunState& state = run_state();
  state.figures_shown = {};
  state.figures_out_of_date = {};
}

void note_input_changes() {
  RunState& state = run_state();
  if (!calculator_form(state.current_form)) return;
  const SecurityRecord terms = terms_of(state.record);
  const SecurityRecord horizon = horizon_inputs_of(state.record);
  const bool terms_changed = differ(terms, state.terms_seen);
  const bool horizon_changed = differ(horizon, state.horizon_seen);
  state.terms_seen = terms;
  state.horizon_seen = horizon;
  select_w(kMainWindowTag);
  if (terms_changed) {
    bool any = false;
    for (std::size_t i = 0; i < state.figures_shown.size(); ++i) {
      if (!state.figures_shown[i]) continue;
      state.figures_out_of_date[i] = true;
      any = true;
    }
    if (any) dim(kFiguresTop, 1, kFiguresRows, screen_columns());
  } else if (horizon_changed && state.figures_shown[slot(FigureArea::horizon)]) {
    state.figures_out_of_date[slot(FigureArea::horizon)] = true;
    dim(kRightBlockTop, kRightBlockLeft, kRightBlockRows, kRightBlockColumns);
  }
}

void refresh_open_areas() {
  RunState& state = run_state();
  if (state.figures_shown[slot(FigureArea::extension)]) repaint_extension_area();
  if (state.figures_shown[slot(FigureArea::horizon)]) {
    // Tax or reinvestment results of the new calculation stand in the horizon's block now.
    if (state.right_block_used) figures_cleared(FigureArea::horizon);
    else repaint_horizon_area();
  }
  select_w(kMainWindowTag);
  figures_painted(FigureArea::results);
}

void clear_open_areas() {
  RunState& state = run_state();
  select_w(kMainWindowTag);
  if (state.figures_shown[slot(FigureArea::extension)]) blank_extension_area();
  if (state.figures_shown[slot(FigureArea::horizon)]) clear_right_block(state.right_block_used);
  forget_figures();
  remove_mark();
}

}  // namespace tarvelin
