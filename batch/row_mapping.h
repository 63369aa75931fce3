// A row of the batch format read into a SecurityRecord, as the main screen fills the record when
// the user types the same terms: the security type's conventions copied in and its coupons a year
// set, then each given column. A security type is its code (0 to 9, A to E) or its name in the
// types table; trade and horizon bases, yield methods and par methods are their names as the
// screen's lists show them (any case) or their codes; dates are YYYY-MM-DD (any year 1 to 9999)
// or the screen's MM-DD-YY in the program's two-digit-year window; numbers are decimal, in the
// range of their screen field. Blanks around a value are ignored, except in the two text columns.
// An empty or missing column leaves the field as a new record has it. Pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/input_columns.h"
#include "engine/calendar.h"
#include "engine/call_schedule.h"
#include "engine/security_record.h"
#include "types/security_types.h"

namespace tarvelin::batch {

// What a mapping reads besides the row.
struct MappingContext {
  const SecurityTypes* types = nullptr;
  int window_start = 1956;  // first year of the two-digit-year window of MM-DD-YY dates
};

// Why a row could not be read: the field (from 0; -1 for the row as a whole) and the reason.
struct RowFault {
  int field = -1;
  std::string reason;
};

// Reads the row into record (which is first made a new record). Returns false with the fault of
// the first field that cannot be read; record then holds what was read before it.
bool record_from_row(const InputLayout& layout, const std::vector<std::string>& fields,
                     const MappingContext& context, SecurityRecord& record, RowFault& fault);

// Reads the row's calls and puts columns (each "YYYY-MM-DD:price" entries separated by ";", blanks
// around them ignored; dates also as MM-DD-YY) into schedule, calls then puts as given. Returns
// false with the fault of the column whose entry cannot be read.
bool schedule_from_row(const InputLayout& layout, const std::vector<std::string>& fields, int window_start,
                       std::vector<ScheduleEntry>& schedule, RowFault& fault);

// A date as YYYY-MM-DD (a year 1 to 9999) or as MM-DD-YY with its year in the window that
// starts at window_start; false for any other text or a day that does not exist.
bool read_date(std::string_view text, int window_start, CalDate& date);

// Sets a date column of the record: the numbers in full, the text YYMMDD of the year's last two
// digits. Requires: is_date_column(column).
void put_date(SecurityRecord& record, int column, const CalDate& date);

}  // namespace tarvelin::batch
