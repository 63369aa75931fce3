// The extension area of the main screen, rows 13 to 18 from column 46 to 74: money amounts for a
// par amount that the user types in thousands of face, from the per-100 results of the current
// inputs. Forms 5 (discount securities), 6 (interest at maturity) and 7 (periodic coupons) hold
// the par amount, for discount securities the par method, and output fields that compute their
// amount whenever the cursor passes them: principal, interest, total and the amount at maturity.
// The working record, the result items and the remembered par amount and method live in the run
// state (run_state.h); the forms are this component's static tables, registered with the form
// driver under their numbers at start-up with the area's figures (shown_figures.h): its amounts
// rest on the terms and on its par amount and method, which it follows itself.
#pragma once

#include "engine/extension_amounts.h"
#include "screens/form_number.h"

namespace tarvelin {

// The form of the extension area for a coupon type.
FormNumber extension_form_number(int cpntype);

// Registers the area's forms (5, 6 and 7) with the form driver and its figures (shown_figures.h).
void register_extension_area();

// The Extension command on the working record: blanks the area, checks the security (a failure
// shows its message and ends the command), copies its type's conventions, calculates without
// showing, paints the area's empty fields and labels and runs its form until Esc, after which the
// main form is current again. The figures stay painted after Esc.
void extension_command();

// Paints the open area again for the results in the run state's items (Calculate's refresh): the
// form of the record's coupon type with its labels, its par amount and par method as they stand
// and the amounts computed from them, without reading a key.
void repaint_extension_area();

// Blanks the area (rows 13 to 18, columns 46 to 74) of the main window: it shows no figures.
void blank_extension_area();

}  // namespace tarvelin
