// The call and put schedule of the working security and its results view, both in the main
// screen's lower half (rows 12 to 23 of the main window).
//
// The schedule area (Alt-S): the rows of the schedule in date order (kind, date, price), the
// highlighted one moved with the arrows, PgUp, PgDn, Home and End; F3 adds a row and Enter
// changes the highlighted one through the entry form on row 22 (form 15: Kind from a list, Date
// as MM-DD-YY, Price), F4 deletes it, Alt-Y opens the results view, Esc returns to the main
// screen. A row whose date is on or before settlement, after maturity or given twice, or whose
// price is at or below 0, is refused with a message naming its row, and the entry form runs
// again with what was typed. The schedule belongs to the working security (run_state.h) until
// Clear, a Load or a browse step replaces it.
//
// The results view (Alt-Y, from the main screen or the schedule area): the figures of the schedule
// for the security as Calculate would price it (engine/call_schedule.h): a row for every date with
// its redemption price, dollar price and yield, maturity last, the workout and the holder's best
// put marked, then the crossover prices. The arrows and PgUp, PgDn scroll it; F3 sets the main
// screen's Call Date and Call Price to the workout call; Esc returns. A security that fails
// Calculate's check shows that check's message instead.
#pragma once

namespace tarvelin {

// Registers the schedule entry form (15) with the form driver.
void register_schedule_area();

// Alt-S: the schedule area until Esc; the lower half is blank and the main form current after.
void schedule_command();

// Alt-Y: the results view until Esc (or F3); the lower half is blank and the main form current
// after.
void schedule_results_command();

}  // namespace tarvelin
