// The pieces the calculator's forms are declared with: the indexes of the working record's fields
// in the security field table; the form links of a field bound to a record field and of one that
// is not typed in; the field descriptors of an area (typed numbers, chosen texts, dates and
// computed values); the conversions between a field's text and a number; and the hooks of the
// values the run remembers for the areas to offer again. All of it works on the descriptor and
// text buffer it is handed and on the run state's remembered values; nothing is kept here.
#pragma once

#include <cstdint>
#include <string>

#include "engine/security_record.h"
#include "forms/field.h"
#include "screens/form_driver.h"
#include "screens/run_state.h"

namespace tarvelin {

// Indexes of the working record's fields that the calculator's forms edit, in the security
// record's field table (store/security_fields.h).
enum SecurityField : int16_t {
  SF_ID = 0,
  SF_DESCRIPT = 1,
  SF_SECTYPE = 2,
  SF_COUPON = 7,
  SF_SETTLE = 8,
  SF_MATURITY = 12,
  SF_TRADEVALUE = 16,
  SF_TRADEBASIS = 17,
  SF_ISSUE = 18,
  SF_FIRSTCUPON = 22,
  SF_CUPONPERYR = 26,
  SF_YLDMETHOD = 27,
  SF_CONCESSION = 28,
  SF_CALLDATE = 29,
  SF_CALLPRICE = 33,
  SF_LASTFULCPN = 34,
  SF_CPNTAXRATE = 38,
  SF_GAINTAXRAT = 39,
  SF_PARAMT = 40,
  SF_HORIZON = 41,
  SF_HRZNVALUE = 45,
  SF_REVESTMENT = 47,
};

// A field of an area whose width is its picture's length, of a kind: a typed number, a chosen
// text, a date; and a computed value shown in the result palette. Requires: a picture of at
// most 80 characters.
constexpr FieldDescriptor area_field(int row, int column, const char* picture, int help, int16_t kind,
                                     const FieldHooks& hooks) {
  int width = 0;
  while (picture[width] != 0) ++width;
  return field_descriptor(row, column, picture, width, kind, help, hooks);
}
constexpr FieldDescriptor output_field(int row, int column, const char* picture, int help, int16_t kind,
                                       void (*compute)(FieldDescriptor&)) {
  FieldDescriptor f = area_field(row, column, picture, help, kind, {.after_edit = compute});
  f.show_palette = PAL_RESULT;
  return f;
}

// The link of a field bound to a record field, of one that is not typed in, and the list's end.
constexpr FieldLink record_link(int16_t record_field) {
  return FieldLink{PANEL_MAIN, 1, edit_record_field, 1, record_field};
}
constexpr FieldLink choice_link() { return FieldLink{PANEL_MAIN, 1, edit_choice_field, 1, 0}; }
constexpr FieldLink end_link() { return FieldLink{-1, 0, nullptr, 0, 0}; }

// A number written with the picture's decimals ("%.*lf"), as a remembered value is offered.
void write_field_decimals(FieldDescriptor& field, double value);
// A number converted for display with the picture's width and decimals (num_to_text).
void write_field_value(FieldDescriptor& field, double value);
// The number a field's text holds; 0 for an empty text.
double field_number(const FieldDescriptor& field);

// Values the run remembers (RunState member `remembered`) for the areas to offer again in the
// next security: a typed number, shown on entry with the picture's decimals and remembered when
// the field is left (the form driver stores it into the record field the field is bound to);
// and a code chosen from a list, which the record's `code` starts from on entry.
template <double RunState::*remembered>
int offer_remembered_number(FieldDescriptor& field) {
  write_field_decimals(field, run_state().*remembered);
  return 1;
}
template <double RunState::*remembered>
int remember_number(FieldDescriptor& field) {
  run_state().*remembered = field_number(field);
  return 1;
}
template <int16_t RunState::*remembered, int16_t SecurityRecord::*code>
int offer_remembered_code(FieldDescriptor&) {
  RunState& state = run_state();
  state.record.*code = state.*remembered;
  return 1;
}

}  // namespace tarvelin
