// The figures of the main screen's lower half and whether they still belong to the inputs on the
// screen. Three areas show figures: the results of Calculate (rows 12 to 23), the extension
// area's money amounts (rows 13 to 18, columns 46 to 74) and the horizon area's return (rows 19
// to 22 from column 42). Every figure rests on the security's terms; the extension's also on its
// par amount and par method, which it recomputes itself as they change, and the horizon's on
// the horizon date, value and basis. When an input changes after figures were painted, they are
// shown out of date (dimmed in palette 8, and "F6 recalculates" at the start of row 12) until
// they are painted again; nothing is recomputed on its own. Calculate paints them all again:
// its results, and the open extension and horizon areas recomputed from what they hold (or
// cleared, when its check fails or its results take the horizon's block). The state lives in the
// run state (run_state.h); everything paints into the main window. Nothing here throws.
#pragma once

namespace tarvelin {

// The areas of the lower half that show figures.
enum class FigureArea { results, extension, horizon };

// Notes that an area's figures have just been painted from the inputs as they stand: it is
// shown and up to date, and once no area is out of date the mark on row 12 goes. The extension
// area counts from its opening (its amounts follow its par amount as the cursor passes them),
// the horizon area from the moment its return is computed. Requires: the main window is current.
void figures_painted(FigureArea area);

// Notes that an area was cleared, or painted over by another: it shows no figures any more.
void figures_cleared(FigureArea area);

// Forgets every area, as when rows 12 to 23 are blanked (Clear, a Load, a browse step).
void forget_figures();

// Compares the inputs with those seen at the last call: when they changed and figures are shown,
// shows those figures out of date (a change of the security's terms dims every area, a change of
// the horizon inputs the horizon area alone). Only the calculator's own forms (the main screen
// and its extension and horizon areas) are compared; the file area, Load's keys and the types
// screen change the record only for a while. The form driver calls it around every command.
void note_input_changes();

// Calculate's part after a successful calculation painted its results: the open extension area
// is painted again for the new results, from its par amount and par method; the open horizon
// area likewise, its return recomputed, unless the results took its block; every figure is up
// to date again and the "F6 recalculates" mark is gone.
void refresh_open_areas();

// Calculate's part after its check failed: the results are gone, so the extension and horizon
// areas are cleared too and the out-of-date mark is removed: no figure of an earlier
// calculation stays on the screen.
void clear_open_areas();

}  // namespace tarvelin
