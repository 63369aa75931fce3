#include "store/day_number.h"

#include <cstring>

namespace tarvelin {
namespace {

// The window of the two-digit-year rule of the records' date texts: 1956 to 2055.
constexpr int kDefaultWindowStart = 1956;
int window_start_in_force = kDefaultWindowStart;

}  // namespace

void set_stored_date_window(int window_start) { window_start_in_force = window_start; }
int stored_date_window() { return window_start_in_force; }

DayNumber day_number_of_text(const char* text) {
  DateText date;
  std::memcpy(date, text, sizeof date);
  return date_text_to_day_number(date, window_start_in_force);
}

void stored_date_text(uint16_t n, char* out) {
  DateText date;
  day_number_to_date_text(n, date);
  std::memcpy(out, date, sizeof date);
}

}  // namespace tarvelin
