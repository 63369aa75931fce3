// Where each input column of the batch format lives in a SecurityRecord: the date columns' text
// and numbers, the number columns' doubles, and the screen field's range of each number. The
// row reader and the row writer share it, so that a column means the same field both ways.
// Pure accessors; nothing here changes a record by itself.
#pragma once

#include <cstdint>

#include "batch/input_columns.h"
#include "engine/security_record.h"

namespace tarvelin::batch {

// A date of the record: its YYMMDD text and its year, month and day.
struct DateSlot {
  char* text;
  int16_t* year;
  int16_t* month;
  int16_t* day;
};

// True for the columns that hold dates.
bool is_date_column(int column);
// The date fields of a date column. Requires: is_date_column(column).
DateSlot date_slot(SecurityRecord& record, int column);

// True for the columns that hold a plain number (rates, prices, the par amount).
bool is_number_column(int column);
// The double of a number column. Requires: is_number_column(column).
double& number_slot(SecurityRecord& record, int column);
inline double number_of(const SecurityRecord& record, int column) {
  return number_slot(const_cast<SecurityRecord&>(record), column);
}

// The values a number column's field on the screen can hold: less than limit in size, and not
// negative for the par amount, whose field has no sign.
struct NumberRange {
  double limit;
  bool negative_allowed;
  bool holds(double x) const { return x < limit && (negative_allowed ? x > -limit : x >= 0); }
};
NumberRange number_range(int column);

}  // namespace tarvelin::batch
