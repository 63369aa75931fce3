// The working view (Alt-W): a full-screen, scrollable text of how the calculation on the main
// screen was made: the dates and counts it used, the formula it took by name, the cash flows
// with their present values and the sums a reader checks against the figures, and the solver's
// iterations where a yield was solved. Every figure comes from the engine's items, its working
// (engine/working.h) and the trace of the same calculation; this component only lays them out.
// The text view that shows it scrolls with the arrows, PgUp and PgDn, Home and End and the mouse
// wheel (three lines a turn, where the terminal sends it); F1 gives its
// help topic, Alt-P writes its whole text into a calc ticket, and Esc goes back, the screen
// under it shown again as it was.
#pragma once

#include <string>
#include <vector>

#include "engine/calc_trace.h"
#include "engine/item_values.h"
#include "engine/security_record.h"

namespace tarvelin {

// The row of the results area that names the keys of the working view and the convention grid
// once a Calculate has succeeded.
inline constexpr int kViewKeysRow = 23;

// Paints the keys' line on row 23 of the current window (the main window).
void paint_view_keys();
// Forgets the calculation the results area showed and blanks row 23 of the current window.
void forget_shown_calculation();

// The help topic of the working view.
inline constexpr int kWorkingViewTopic = 1700;

// The lines of the working of a calculated record (items and trace from one run_results of it),
// at most 78 characters each.
std::vector<std::string> working_lines(const SecurityRecord& record, const ResultItems& items,
                                       const CalcTrace& trace);

// Shows lines full-screen under a title on row 1, the key bar on the last row, scrolled by the
// keys above until Esc. Requires: init_w has run.
void run_text_view(const std::string& title, const std::vector<std::string>& lines, int help_topic);

// Alt-W on the main screen: the working view of the calculation the screen shows (saying first
// when its results are shown out of date), or, before any Calculate (or after Clear, a Load or a
// failed check), a message that there is none.
void working_command();

}  // namespace tarvelin
