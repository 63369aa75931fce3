// The pieces the extension and horizon areas declare their forms with: field descriptors for
// typed numbers, chosen texts and computed amounts; the form links of a field bound to a record
// field and of one that is not typed in; and the conversions between a field's text and a
// number or a string, which the main screen's fields use too. All of it works on the descriptor
// and text buffer it is handed (and a remembered value the caller names); nothing is kept here.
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

// A typed number, a chosen text and a computed value shown in the result palette. Width is the
// picture's length. Requires: a picture of at most 80 characters.
constexpr FieldDescriptor area_field(int row, int column, const char* picture, int help,
                                     int16_t kind) {
  FieldDescriptor f;
  f.row = static_cast<int16_t>(row);
  f.column = static_cast<int16_t>(column);
  f.picture = picture;
  f.help = static_cast<int16_t>(help);
  int width = 0;
  while (picture[width] != 0) ++width;
  f.width = static_cast<int16_t>(width);
  f.kind = kind;
  return f;
}
constexpr FieldDescriptor number_field(int row, int column, const char* picture, int help) {
  return area_field(row, column, picture, help, KIND_NUMERIC);
}
constexpr FieldDescriptor text_field(int row, int column, const char* picture, int help) {
  return area_field(row, column, picture, help, KIND_TEXT);
}
constexpr FieldDescriptor output_field(int row, int column, const char* picture, int help,
                                       int16_t kind) {
  FieldDescriptor f = area_field(row, column, picture, help, kind);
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

// The number a field holds, also kept in `remembered`, for a typed value the areas offer again in
// the next security of the run.
double remember_number(const FieldDescriptor& field, double& remembered);

}  // namespace tarvelin
