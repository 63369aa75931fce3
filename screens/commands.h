// The main screen's commands: the key bar of every form and the dispatcher that acts on the key
// that ended a field of the main screen, after the field was stored into the working record and
// before the cursor moves. The calculator's own commands live here (Clear); Calculate (F6), the
// horizon area (F7) and the extension (F8) come from the results, horizon and extension areas;
// Save (F2), Delete (F4), Load (F5) and the browse keys from the security database commands
// (security_screen.h); Conventions (F9) runs the security types screen and reloads the types
// table; help (F1) is the help viewer's, reached from field entry; the calc ticket (Alt-P) comes
// from ticket_command.h. Everything works on the run state (run_state.h); nothing throws.
#pragma once

#include "screens/form_number.h"

namespace tarvelin {

// Draws the key bar of a form (keys_w): the main forms' bar by record_current, the sub-forms'
// Help/Accept/Back/Exit bars (without Back in the extension area and Load's database name, where
// Tab moves nowhere), and nothing new for the refresh forms 10 and 13.
void draw_key_bar(FormNumber form, bool record_current);

// Runs the command of a key that ended a field; keys without a command do nothing.
void dispatch_command(int key);

// Clear (F10): blanks the results area (rows 12 to 23) and the working record (no security type),
// repaints the main screen, closes the database if it is open and clears record_current. The
// remembered settlement date is kept.
void clear_command();

// Blanks the results area (rows 12 to 23, every column) of the main window, which it selects, and
// clears the run state's right-block flag, so that the next Calculate paints on an empty area.
void clear_results_area();

}  // namespace tarvelin
