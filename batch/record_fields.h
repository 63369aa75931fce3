// Where each input column of the batch format lives in a SecurityRecord: the date columns' text
// and numbers, the number columns' doubles, and the screen field's range of each number. The
// row reader and the row writer share it, so that a column means the same field both ways.
// Pure accessors; nothing here changes a record by itself.
#pragma once

#include <cstdint>

#include "batch/input_columns.h"
#include "engine/calendar.h"
#include "engine/security_record.h"

namespace tarvelin::batch {

// The record is packed, so its fields are read and written by value, never through references.

// True for the columns that hold dates.
bool is_date_column(int column);
// The date text (YYMMDD, six characters) of a date column. Requires: is_date_column(column).
char* date_text(SecurityRecord& record, int column);
inline const char* date_text(const SecurityRecord& record, int column) {
  return date_text(const_cast<SecurityRecord&>(record), column);
}
// The year, month and day numbers of a date column, and their setter.
CalDate date_numbers(const SecurityRecord& record, int column);
void set_date_numbers(SecurityRecord& record, int column, const CalDate& date);

// True for the columns that hold a plain number (rates, prices, the par amount).
bool is_number_column(int column);
// The double of a number column, and its setter. Requires: is_number_column(column).
double number_of(const SecurityRecord& record, int column);
void set_number(SecurityRecord& record, int column, double value);

// The values a number column's field on the screen can hold: less than limit in size, and not
// negative for the par amount, whose field has no sign.
struct NumberRange {
  double limit;
  bool negative_allowed;
  bool holds(double x) const { return x < limit && (negative_allowed ? x > -limit : x >= 0); }
};
NumberRange number_range(int column);

}  // namespace tarvelin::batch
