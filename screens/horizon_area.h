// The horizon area of the main screen, rows 19 to 22 from column 42 (the block that the tax and
// reinvestment results also use): the user types a horizon date and the price, yield or discount
// rate expected then, chooses its basis, and the Horizon Return field shows the annualized
// return of holding the security to that date (horizon_return.h). Form 8 is this component's
// static table, registered with the form driver at start-up with the area's figures
// (shown_figures.h): the return rests on the terms and on the horizon date, value and basis; the
// remembered horizon date, value and basis live in the run state for the whole run.
#pragma once

namespace tarvelin {

// Registers the area's form (8) with the form driver and its figures (shown_figures.h).
void register_horizon_area();

// The horizon command on the working record: blanks the block and resets its flag (the block is
// shared with the results of coupon bonds), checks the security (a failure shows its message and
// ends the command), copies its type's conventions, calculates without showing so that the
// return reads the purchase values of the current inputs, paints the area's labels and empty
// fields, and runs form 8 until Esc, after which the main form is current again.
void horizon_command();

// Paints the open area again for the results in the run state's items (Calculate's refresh): its
// labels, the horizon date, value and basis as they stand and the return computed from them
// (empty, without a message, when the horizon inputs no longer pass their check).
void repaint_horizon_area();

}  // namespace tarvelin
