// The convention grid (Alt-G): the trade on the main screen under every convention the system
// knows, each yield method against each accounting basis and each rounding method, with the
// price at the quoted yield (or the yield at the quoted price) and its difference from the
// security's own convention, in price or in basis points. Each cell is one calculation of the
// record with that convention set, run by the engine without display; a yield method that does
// not apply to the coupon type gives a cell that says so. The screen highlights the security's
// own cell, moves a cell cursor with the arrows, shows the working view of a cell on Enter, its
// help topic on F1, and goes back to the main screen as it was on Esc.
#pragma once

#include <array>

#include "engine/security_record.h"

namespace tarvelin {

// The help topic of the convention grid.
inline constexpr int kConventionGridTopic = 1701;

inline constexpr int kGridMethods = 5;   // yield methods 1 to 5
inline constexpr int kGridBases = 4;     // accounting bases 1 to 4
inline constexpr int kGridRoundings = 2; // rounding methods 1 and 2

struct GridCell {
  SecurityRecord record{};  // the calculated record with the cell's convention set
  bool applies = false;     // false: the yield method does not apply to the coupon type
  bool own = false;         // the security's own convention
  double figure = 0;        // the price at the quoted yield, or the yield at the quoted price
  double difference = 0;    // figure minus the own cell's figure
};

struct ConventionGrid {
  // True when the trade is quoted at a yield or discount rate and the cells hold prices; false
  // when it is quoted at a price and they hold yields (percent; a discount security's
  // discount rate).
  bool prices = true;
  SecurityRecord own{};  // the record as calculated, with its own conventions
  double own_figure = 0;
  std::array<std::array<GridCell, kGridBases>, kGridMethods> by_method{};  // [method - 1][basis - 1]
  std::array<GridCell, kGridRoundings> by_rounding{};                       // [roundmeth - 1]
};

// The grid of a record that passed its checks and holds its security type's conventions.
ConventionGrid convention_grid(const SecurityRecord& record);

// Shows a grid full-screen until Esc. Requires: init_w has run.
void run_convention_grid(const ConventionGrid& grid);

// Alt-G on the main screen: the grid of the calculation the screen shows, or, before any
// Calculate, a message that there is none.
void convention_grid_command();

}  // namespace tarvelin
