// Stored dates: the conversion between a date text "YYMMDD" and the unsigned 16-bit day number
// in which the security database keeps a date (1 January 1980 = 28001, each day adds one, 0 for
// no date). These are the calendar's rules, kept here for the database until it shares the
// engine's calendar. Pure functions: no state, no messages, nothing thrown.
#pragma once

#include <cstdint>

namespace tarvelin {

// Day numbers above this bound cannot be told apart from dates of the date-time range; the
// caller tells the user ("julian date conversion problem.  result greater than int.").
inline constexpr int32_t kDayNumberLimit = 64000;

struct DayNumberResult {
  uint16_t day_number;  // the low 16 bits of the day count, 0 for a text whose numbers are all 0
  bool overflow;        // true when the full count exceeded kDayNumberLimit
};

// The day number of a "YYMMDD" text (six characters, no terminator needed). Each pair is read
// as a plain decimal conversion reads it (leading blanks and a sign allowed, stopping at the
// first non-digit, 0 without digits); YY > 55 is 19YY, otherwise 20YY. A day past its month's
// end runs on into the next month. Requires: text points at 6 readable bytes.
DayNumberResult date_text_to_day_number(const char* text);

// Writes the six characters YYMMDD of day number n to out ("%02d%02d%02d" of year mod 100,
// month, day); n = 0 writes six zero bytes. Requires: out points at 6 writable bytes.
void day_number_to_date_text(uint16_t n, char* out);

}  // namespace tarvelin
