#include "screens/shown_figures.h"

#include <array>
#include <cassert>
#include <cstring>
#include <vector>

#include "engine/record_dates.h"
#include "forms/palette.h"
#include "forms/window.h"
#include "screens/form_driver.h"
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

// The most figure areas the lower half holds.
constexpr std::size_t kMostFigureAreas = 8;

// The working record as the next calculation reads it: its type's conventions copied afresh, so
// that a security types table edited since counts, and without what no figure reads (the
// Security ID, the description, the version stamps). The areas split their own inputs off it.
SecurityRecord read_as_calculated(const SecurityRecord& record) {
  SecurityRecord terms = record;
  security_types().refresh_conventions(terms);
  std::memset(terms.id, 0, sizeof terms.id);
  std::memset(terms.descript, 0, sizeof terms.descript);
  terms.tarvelin_version = terms.bond_version = 0;
  return terms;
}

bool differ(const SecurityRecord& a, const SecurityRecord& b) { return std::memcmp(&a, &b, sizeof a) != 0; }

AreaFigures& figures_of(const FigureArea& area) {
  for (AreaFigures& a : run_state().figure_areas)
    if (a.area == &area) return a;
  assert(false && "the figure area is registered at start-up");
  return run_state().figure_areas.front();
}

bool any_out_of_date() {
  for (const AreaFigures& a : run_state().figure_areas)
    if (a.out_of_date) return true;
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

bool feeds_figures(const FormDef* form) { return form != nullptr && form->rules.feeds_figures; }

}  // namespace

const FigureArea kResultFigures{.top = kFiguresTop, .left = 1, .rows = kFiguresRows, .columns = 80};

void register_figure_area(const FigureArea& area) {
  std::vector<AreaFigures>& areas = run_state().figure_areas;
  for (const AreaFigures& a : areas)
    if (a.area == &area) return;
  assert(areas.size() < kMostFigureAreas);
  areas.push_back(AreaFigures{.area = &area});
}

void figures_painted(const FigureArea& area) {
  AreaFigures& figures = figures_of(area);
  figures.shown = true;
  figures.out_of_date = false;
  if (!any_out_of_date()) remove_mark();
}

void figures_cleared(const FigureArea& area) {
  AreaFigures& figures = figures_of(area);
  figures.shown = false;
  figures.out_of_date = false;
  if (!any_out_of_date()) remove_mark();
}

void forget_figures() {
  for (AreaFigures& a : run_state().figure_areas) a.shown = a.out_of_date = false;
}

void note_input_changes() {
  RunState& state = run_state();
  if (!feeds_figures(state.form)) return;
  // The terms every figure rests on, once each area has taken off the inputs of its own.
  SecurityRecord terms = read_as_calculated(state.record);
  std::array<bool, kMostFigureAreas> own_changed{};
  for (std::size_t i = 0; i < state.figure_areas.size(); ++i) {
    AreaFigures& a = state.figure_areas[i];
    if (a.area->split_inputs == nullptr) continue;
    SecurityRecord own{};
    a.area->split_inputs(terms, own);
    own_changed[i] = differ(own, a.own_seen);
    a.own_seen = own;
  }
  const bool terms_changed = differ(terms, state.terms_seen);
  state.terms_seen = terms;
  select_w(kMainWindowTag);
  if (terms_changed) {
    bool any = false;
    for (AreaFigures& a : state.figure_areas) {
      if (!a.shown) continue;
      a.out_of_date = true;
      any = true;
    }
    if (any) dim(kFiguresTop, 1, kFiguresRows, screen_columns());
    return;
  }
  for (std::size_t i = 0; i < state.figure_areas.size(); ++i) {
    AreaFigures& a = state.figure_areas[i];
    if (!own_changed[i] || !a.shown || !a.area->own_inputs_dim) continue;
    a.out_of_date = true;
    dim(a.area->top, a.area->left, a.area->rows, a.area->columns);
  }
}

void refresh_open_areas() {
  for (const AreaFigures& a : run_state().figure_areas)
    if (a.shown && a.area->refresh != nullptr) a.area->refresh();
  select_w(kMainWindowTag);
  figures_painted(kResultFigures);
}

void clear_open_areas() {
  select_w(kMainWindowTag);
  for (const AreaFigures& a : run_state().figure_areas)
    if (a.shown && a.area->clear != nullptr) a.area->clear();
  forget_figures();
  remove_mark();
}

}  // namespace tarvelin
