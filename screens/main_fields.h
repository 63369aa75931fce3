// The hooks of the main screen's fields: the security type choice with its quick keys, the
// settlement date that remembers what was typed, the date checks that split a date into the
// record's year, month and day, the trade basis, yield method and coupons-per-year choices, and
// the file area's database name and Security ID. Every hook works on the working record of the
// run state and the field copy it is given; each returns as the field descriptor's hook type
// says (field.h). Choice lists and message boxes are the toolkit's.
#pragma once

#include <cstdint>
#include <string>

#include "engine/record_dates.h"
#include "engine/security_record.h"
#include "forms/choice_list.h"
#include "forms/field.h"

namespace tarvelin {

// The fixed name of the security database.
inline constexpr const char* kDatabaseName = "TARVELIN";

// Today's date from the local clock as the text of a "MM-DD-YY" field ("MMDDYY").
std::string today_field_text();

// Security Type: `input` and `after_edit` (the type's name, or nothing while none is chosen).
int security_type_input(FieldDescriptor& field);
void show_type_name(FieldDescriptor& field);

// Settlement Date: `on_entry` writes the remembered settlement date, or today's date when none
// was typed yet (returns 1); `input` runs the standard editor and, unless the field ended with
// Esc, remembers the text.
int settle_on_entry(FieldDescriptor& field);
int settle_input(FieldDescriptor& field);

// The date check of a date field: during OP_SHOW and OP_CLEAR it accepts at once. Otherwise it
// sets the working record's date `which` from the field's "MMDDYY" text (set_record_date: its
// "YYMMDD" text and its three numbers; an empty field removes the date) and answers true; a text
// that is not empty and not a valid date shows "Bad numbers for date (%s)" with the field's
// picture and answers false (the cursor stays), the record's date left as it was.
bool check_date_field(const FieldDescriptor& field, RecordDate which);

// The `validate` hook of the field of the record's date `which` (1 accepts, 0 keeps the cursor).
template <RecordDate which>
int check_record_date(FieldDescriptor& field) {
  return check_date_field(field, which) ? 1 : 0;
}

// The three-entry basis list of a trade value or a horizon value: highlights the last entry
// (Yield, or Discount for a discount security) when the value is below 25, else `basis` when it
// is a price basis (0 or 1), else the first entry; shows the highlighted entry's text in the
// field while the list is open; Tab takes the highlighted entry; a choice sets `basis` (3 or 2
// for the last entry by coupon type); Esc changes nothing. Returns the entry taken (negative for
// none) and leaves the key that ended the list in last_key.
int basis_choice(FieldDescriptor& field, double value, int16_t& basis, const ListArea& area,
                 int help_topic);

// The list fields of the main screen (Security Type, trade basis, Yield Method, Coupons Per
// Year) open their list when the cursor comes to them from another field, and wait with it
// closed when the cursor stays on them (after Esc in the list, a command or a refused exit);
// Security Type also waits after the wrap from the last field and on an empty screen. Esc in a
// list leaves the list only: the field keeps its value and waits. While a field waits, the
// commands of the key bar (F2, F4 to F10, the browse keys) and Esc end it with their key, so
// that they act at once; once the field has a value the moves (Tab, Up, Down, Ctrl-Left,
// Ctrl-Right, a click on another field) end it too; F1 shows its help; any other key opens the
// list (Security Type's quick keys choose their type directly).

// Trade basis: `input` (the list at rows 8 to 12, columns 33 to 44) and `after_edit`.
int trade_basis_input(FieldDescriptor& field);
void show_trade_basis_name(FieldDescriptor& field);

// Yield Method: `input` and `after_edit` (nothing for a method of 0 or less).
int yield_method_input(FieldDescriptor& field);
void show_yield_method_name(FieldDescriptor& field);

// Coupons Per Year on periodic securities: `input`. A discount or interest-at-maturity security
// gets "0" and the field ends at once with the key that reached it.
int coupons_per_year_input(FieldDescriptor& field);

// File area: the database name's `input` takes no typing: it writes the fixed name and ends the
// field with Enter on a first pass (the text was empty) and Esc on the next; its `after_edit`
// keeps the text. The Security ID's `validate` of the Save form refuses an empty ID with "You
// must input a value for this field.".
int database_name_input(FieldDescriptor& field);
void show_database_name(FieldDescriptor& field);
int require_security_id(FieldDescriptor& field);

}  // namespace tarvelin
