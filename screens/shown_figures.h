// The figures of the main screen's lower half and whether they still belong to the inputs on the
// screen. Each area of the lower half that shows figures is defined by its component as a
// FigureArea and registered at start-up: the results of Calculate (rows 12 to 23), the extension
// area's money amounts (rows 13 to 18, columns 46 to 74), the horizon area's return (rows 19 to
// 22 from column 42). Every figure rests on the security's terms; an area's figures may also rest
// on inputs of its own (the extension's par amount and par method, which it recomputes itself as
// they change; the horizon's date, value and basis). When an input changes after figures were
// painted, they are shown out of date (dimmed in palette 8, and "F6 recalculates" at the start of
// row 12) until they are painted again; nothing is recomputed on its own. Calculate paints them
// all again: its results, and every open area refreshed for them (or cleared, when its check
// fails). The state lives in the run state (run_state.h); everything paints into the main
// window.
#pragma once

#include "engine/security_record.h"

namespace tarvelin {

// An area of the lower half that shows figures, as its component defines it.
struct FigureArea {
  // The block its figures stand in, dimmed alone when only its own inputs changed.
  int top = 0, left = 0, rows = 0, columns = 0;
  // Moves the record's inputs that only this area's figures read out of `terms` (the inputs
  // every figure rests on, a copy of the working record) into `own` (zero otherwise); nullptr
  // for an area that reads none.
  void (*split_inputs)(SecurityRecord& terms, SecurityRecord& own) = nullptr;
  // A change of its own inputs shows its figures out of date; false when the area follows them
  // itself.
  bool own_inputs_dim = false;
  // Calculate's refresh of the open area for the new results: painted again from what it holds,
  // or cleared where the new results took its place; nullptr for Calculate's own results.
  void (*refresh)() = nullptr;
  // Blanks the open area, when Calculate's check failed; nullptr for Calculate's own results.
  void (*clear)() = nullptr;
};

// Calculate's results, rows 12 to 23.
extern const FigureArea kResultFigures;

// Makes an area known, in the order Calculate refreshes them. Requires: the area outlives the
// run (areas are static), and start_up registers every area before the main screen runs.
void register_figure_area(const FigureArea& area);

// Notes that an area's figures have just been painted from the inputs as they stand: it is
// shown and up to date, and once no area is out of date the mark on row 12 goes. The extension
// area counts from its opening (its amounts follow its par amount as the cursor passes them),
// the horizon area from the moment its return is computed. Requires: the main window is current;
// the area is registered.
void figures_painted(const FigureArea& area);

// Notes that an area was cleared, or painted over by another: it shows no figures any more.
void figures_cleared(const FigureArea& area);

// Forgets every area, as when rows 12 to 23 are blanked (Clear, a Load, a browse step).
void forget_figures();

// Compares the inputs with those seen at the last call: when they changed and figures are shown,
// shows those figures out of date (a change of the security's terms dims every area, a change of
// an area's own inputs that area alone). Only the forms that feed the figures (FormRules) are
// compared; the file area, Load's keys and the types screen change the record only for a while.
// The form driver calls it around every command.
void note_input_changes();

// Calculate's part after a successful calculation painted its results: every open area is
// refreshed for the new results; every figure is up to date again and the "F6 recalculates"
// mark is gone.
void refresh_open_areas();

// Calculate's part after its check failed: the results are gone, so every open area is cleared
// too and the out-of-date mark is removed: no figure of an earlier calculation stays on the
// screen.
void clear_open_areas();

}  // namespace tarvelin
