/*
 * Recalculates one security record under each yield method with each accounting basis, and under
 * both rounding methods, then lets the user walk through the outcomes. The command takes the
 * record of the calculation on screen and builds the whole grid before the window opens, so moving
 * the cursor repaints but calculates nothing. Each cell keeps its own altered copy of the record,
 * which lets Enter run that one calculation again with a trace and show its working.
 */
#include "screens/convention_grid.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/calc_trace.h"
#include "engine/conventions.h"
#include "engine/result_items.h"
#include "forms/field_entry.h"
#include "forms/key_bar.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/palette.h"
#include "forms/window.h"
#include "screens/run_state.h"
#include "screens/working_view.h"

namespace tarvelin {

namespace {

// The three name tables are indexed by the record's code minus 1, so their order must follow the
// codes.
constexpr const char* kMethodNames[kGridMethods] = {"G33", "No Odd Cpn", "Forced Par", "SIA", "US Treasury"};
constexpr const char* kBasisNames[kGridBases] = {"Act/Act", "Act/360", "Act/365", "30/360"};
constexpr const char* kRoundingNames[kGridRoundings] = {"Round", "Trunc"};

bool quoted_at_price(const SecurityRecord& r) {
  return r.tradebasis == BASIS_PRICE_DECIMAL || r.tradebasis == BASIS_PRICE_32NDS;
}

// G33, No Odd Cpn and the Treasury form change only the prices of periodic coupons.
bool method_applies(const SecurityRecord& r, int method) {
  return is_periodic(r) || method == YLD_FORCED_PAR || method == YLD_SIA;
}

// The figure a cell shows from its calculation's items.
double cell_figure(const SecurityRecord& r, const ResultItems& items) {
  if (!quoted_at_price(r)) return items[ITEM_DOLLAR_PRICE];
  return r.cpntype == CPN_DISCOUNT ? items[ITEM_DISCOUNT_RATE] : items[ITEM_YIELD];
}

// Changes only a copy, so the caller's record keeps its conventions for the next cell. A method
// that does not apply returns before the engine runs and leaves the figure at 0, so applies must
// be tested before the figure is used.
GridCell calculated_cell(const SecurityRecord& own, int method, int basis, int rounding) {
  GridCell cell;
  cell.record = own;
  cell.record.yldmethod = static_cast<int16_t>(method);
  cell.record.acctbasis = static_cast<int16_t>(basis);
  cell.record.roundmeth = static_cast<int16_t>(rounding);
  cell.own = method == own.yldmethod && basis == own.acctbasis && rounding == own.roundmeth;
  cell.applies = method_applies(own, method);
  if (!cell.applies) return cell;
  ResultItems items;
  run_results(cell.record, items, false);
  cell.figure = cell_figure(cell.record, items);
  return cell;
}

}  // namespace

ConventionGrid convention_grid(const SecurityRecord& r) {
  ConventionGrid grid;
  grid.prices = !quoted_at_price(r);
  grid.own = r;
  // Codes start at 1 and the arrays at 0: by_method[3][1] is yield method 4 with basis 2. The
  // rounding stays the security's own here.
  for (int m = 0; m < kGridMethods; ++m)
    for (int b = 0; b < kGridBases; ++b)
      grid.by_method[m][b] = calculated_cell(r, m + 1, b + 1, r.roundmeth);
  for (int k = 0; k < kGridRoundings; ++k)
    grid.by_rounding[k] = calculated_cell(r, r.yldmethod, r.acctbasis, k + 1);
  // The own cell is one of the calculations above: the rounding row always holds it.
  for (const GridCell& cell : grid.by_rounding)
    if (cell.own) grid.own_figure = cell.figure;
  // Differences need a second pass because own_figure is known only after the rounding row is
  // calculated. Cells that do not apply get a meaningless difference here, which paint_cell does
  // not show.
  for (auto& row : grid.by_method)
    for (GridCell& cell : row) cell.difference = cell.figure - grid.own_figure;
  for (GridCell& cell : grid.by_rounding) cell.difference = cell.figure - grid.own_figure;
  return grid;
}

namespace {

// Screen places: the method rows from row 5, two rows each (figure, difference); the rounding
// row's figures on row 17; the cells 16 columns wide from column 15.
constexpr int kFirstMethodRow = 5;
// The five methods fill rows 5 to 14, two each; the rounding heading stands on row 16 and its
// cells on rows 17 and 18.
constexpr int kRoundingRow = 17;
constexpr int kFirstCellColumn = 15;
constexpr int kCellWidth = 16;

std::string text(const char* format, double x) {
  char out[40];
  std::snprintf(out, sizeof out, format, x);
  return out;
}

// The cursor's palette wins over the own cell's, and marks only the upper of the two rows.
// Painting one column less than the cell's width keeps neighbours apart.
void paint_cell(const ConventionGrid& grid, const GridCell& cell, int row, int column, bool selected) {
  const int palette = selected ? PAL_EDIT : cell.own ? PAL_TITLE : PAL_RESULT;
  if (!cell.applies) {
    print_n_w(row, column, selected ? PAL_EDIT : PAL_NORMAL, kCellWidth - 1, "does not apply");
    print_n_w(row + 1, column, PAL_NORMAL, kCellWidth - 1, "");
    return;
  }
  const std::string figure = grid.prices ? text("%14.7f", cell.figure) : text("%13.6f%%", cell.figure);
  print_n_w(row, column, palette, kCellWidth - 1, figure);
  // Yields are in percent, so a difference of 0.125 is multiplied by 100 and shown as +12.50 bp.
  // The formats are all 14 characters wide, which lines the two rows up.
  const std::string difference = cell.own ? std::string("           own")
                                 : grid.prices ? text("%+14.7f", cell.difference)
                                               : text("%+11.2f bp", 100 * cell.difference);
  print_n_w(row + 1, column, cell.own ? PAL_TITLE : PAL_NORMAL, kCellWidth - 1, difference);
}

// The cursor: a method row 0 to 4 and a basis column, or row 5, the rounding row.
struct GridCursor {
  int row = 0, column = 0;
  int columns() const { return row == kGridMethods ? kGridRoundings : kGridBases; }
};

const GridCell& cell_at(const ConventionGrid& grid, const GridCursor& at) {
  return at.row == kGridMethods ? grid.by_rounding[at.column] : grid.by_method[at.row][at.column];
}

void paint_grid(const ConventionGrid& grid, const SecurityRecord& own, const GridCursor& at) {
  clear_w(PAL_NORMAL, ' ');
  print_w(1, 2, PAL_TITLE, grid.prices ? "The same trade under every convention: the price at the quoted yield"
                                       : "The same trade under every convention: the yield at the quoted price");
  char heading[100];
  // The clamps keep the name lookups inside their tables: a code of 0 would otherwise read index
  // -1.
  std::snprintf(heading, sizeof heading, "Own convention: %s, %s, %s to %d digits; differences in %s",
                kMethodNames[std::clamp<int>(own.yldmethod, 1, kGridMethods) - 1],
                kBasisNames[std::clamp<int>(own.acctbasis, 1, kGridBases) - 1],
                kRoundingNames[own.roundmeth == ROUND_HALF_UP ? 0 : 1], own.pricedigit,
                grid.prices ? "price" : "basis points");
  print_w(2, 2, PAL_LABEL, heading);
  print_w(4, 2, PAL_LABEL, "Yield method");
  // Offset 7 makes a seven-letter name such as Act/360 end in the cell's 14th column, where the
  // figures below it end.
  for (int b = 0; b < kGridBases; ++b)
    print_w(4, kFirstCellColumn + b * kCellWidth + 7, PAL_LABEL, kBasisNames[b]);
  for (int m = 0; m < kGridMethods; ++m) {
    const int row = kFirstMethodRow + 2 * m;
    print_w(row, 2, PAL_LABEL, kMethodNames[m]);
    for (int b = 0; b < kGridBases; ++b)
      paint_cell(grid, grid.by_method[m][b], row, kFirstCellColumn + b * kCellWidth,
                 at.row == m && at.column == b);
  }
  print_w(kRoundingRow - 1, 2, PAL_LABEL, "Rounding");
  for (int k = 0; k < kGridRoundings; ++k) {
    print_w(kRoundingRow - 1, kFirstCellColumn + k * kCellWidth + 10, PAL_LABEL, kRoundingNames[k]);
    paint_cell(grid, grid.by_rounding[k], kRoundingRow, kFirstCellColumn + k * kCellWidth,
               at.row == kGridMethods && at.column == k);
  }
  print_w(21, 2, PAL_NORMAL, "Each cell is the record calculated with that convention set; Enter shows");
  print_w(22, 2, PAL_NORMAL, "its working.");
  keys_w({{keys::F1, "Help"}, {keys::Enter, "Working"}, {keys::Esc, "Back"}});
}

// Right may step past the last column, and Down from the methods may reach the shorter rounding
// row; the final clamp settles both. From column 3, Down onto that row lands on column 1, and Up
// then stays in column 1.
void move(GridCursor& at, int key) {
  switch (key) {
    case keys::Up: at.row = std::max(0, at.row - 1); break;
    case keys::Down: at.row = std::min(kGridMethods, at.row + 1); break;
    case keys::Left: at.column = std::max(0, at.column - 1); break;
    case keys::Right: at.column = at.column + 1; break;
    default: return;
  }
  at.column = std::min(at.column, at.columns() - 1);
}

// The grid keeps only one figure per cell, so the calculation is run again from the cell's record,
// this time filling the trace that the working lines are made from.
void show_cell_working(const GridCell& cell) {
  if (!cell.applies) {
    message_box("This yield method does not apply to the coupon type");
    return;
  }
  ResultItems items;
  CalcTrace trace;
  run_results(cell.record, items, false, &trace);
  std::string title = "How the figures were made: ";
  title += kMethodNames[cell.record.yldmethod - 1];
  title += ", ";
  title += kBasisNames[cell.record.acctbasis - 1];
  title += ", ";
  title += kRoundingNames[cell.record.roundmeth == ROUND_HALF_UP ? 0 : 1];
  run_text_view(title, working_lines(cell.record, items, trace), kWorkingViewTopic);
}

}  // namespace

// Starts on the security's own cell: method 4 with basis 2 gives row 3, column 1. Codes out of
// range are clamped to the nearest method cell. The grid is repainted before each key is read,
// which also restores it after the working view or help, and Esc is the only way out to delete_w.
void run_convention_grid(const ConventionGrid& grid) {
  const SecurityRecord& own = grid.own;
  GridCursor at{own.yldmethod - 1, own.acctbasis - 1};
  at.row = std::clamp(at.row, 0, kGridMethods - 1);
  at.column = std::clamp(at.column, 0, kGridBases - 1);
  creat_w(1, 1, screen_rows(), screen_columns());
  for (;;) {
    paint_grid(grid, own, at);
    const int key = get_key();
    if (key == keys::Esc) break;
    if (key == keys::Enter) show_cell_working(cell_at(grid, at));
    else if (key == keys::F1) show_help(kConventionGridTopic);
    else move(at, key);
  }
  delete_w();
}

// Uses the record kept with the shown calculation, not the working record, so fields edited since
// that Calculate do not change the grid. Clearing the results area drops that calculation, and the
// message then appears again.
void convention_grid_command() {
  const std::optional<ShownCalculation>& shown = run_state().shown_calculation;
  if (!shown) {
    message_box("No calculation to show yet: F6 calculates");
    return;
  }
  run_convention_grid(convention_grid(shown->record));
}

}  // namespace tarvelin
