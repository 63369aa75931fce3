// Stored dates: the security database keeps a date as an unsigned 16-bit day number (1 January
// 1980 = 28001, each day adds one, 0 for no date) and the record as the text "YYMMDD". The
// conversion is the engine's calendar; this adds the hundred-year window in which the database
// reads a text's two-digit year. The program sets it once at start-up and its screens read dates
// in the same window, this one, so that a date means the same year on the screen and in the
// file. Until it is set the window is 1956 to 2055. No messages.
#pragma once

#include <cstdint>

#include "engine/calendar.h"

namespace tarvelin {

// The window in force starts at `window_start` (window_start .. window_start + 99).
void set_stored_date_window(int window_start);
int stored_date_window();

// The day number of a "YYMMDD" text read in the stored-date window; the overflow flag asks the
// caller to show kDayNumberOverflowMessage. Requires: text points at 6 readable bytes.
DayNumber day_number_of_text(const char* text);

// Writes the six characters YYMMDD of day number n (six zero bytes for 0).
// Requires: out points at 6 writable bytes.
void stored_date_text(uint16_t n, char* out);

}  // namespace tarvelin
