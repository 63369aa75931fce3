// The main screen's commands as one table, kMainCommands: each row a key, its label on the key
// bar and when the bar shows it, what the key does after the field it ended was stored into the
// working record, and where the cursor goes then. The main forms carry the table in their rules
// (form_driver.h), so that the key bar, the keys that end a field, the commands run and the
// cursor's moves all read it. The calculator's own commands live here (Conventions, Clear);
// Calculate (F6), the horizon area (F7) and the extension (F8) come from the results, horizon and
// extension areas; Save (F2), Delete (F4), Load (F5) and the browse keys from the security
// database commands (security_screen.h); the calc ticket (Alt-P) from ticket_command.h; help
// (F1) is the editor's and Esc the form driver's. Everything works on the run state.
#pragma once

#include "screens/form_driver.h"

namespace tarvelin {

// The main screen's command table, in key-bar order.
extern const FormCommands kMainCommands;

// Conventions (F9): the security types screen, then the types table read again from the file it
// changes (BONDTYPE, or the user's own copy), so that the next security type chosen and the next
// Calculate take the edited conventions; the main form is current again afterwards.
void conventions_command();

// Clear (F10): blanks the results area (rows 12 to 23) and the working record (no security type),
// repaints the main screen, closes the database if it is open and clears record_current. The
// remembered settlement date is kept.
void clear_command();

// Blanks the results area (rows 12 to 23, every column) of the main window, which it selects, and
// clears the run state's right-block flag, so that the next Calculate paints on an empty area.
void clear_results_area();

}  // namespace tarvelin
