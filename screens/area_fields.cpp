#include "screens/area_fields.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/calendar.h"
#include "forms/message_box.h"
#include "forms/picture.h"
#include "forms/window.h"
#include "screens/run_state.h"

namespace tarvelin {

namespace {

std::string text_of(const FieldDescriptor& field) {
  return std::string(field.text, strnlen(field.text, static_cast<std::size_t>(field.width)));
}

}  // namespace

void write_field_text(FieldDescriptor& field, const char* text) {
  const auto width = static_cast<std::size_t>(field.width);
  std::memset(field.text, 0, width);
  std::memcpy(field.text, text, strnlen(text, width));
}

void write_field_decimals(FieldDescriptor& field, double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*lf", pic_decimals(field.picture), value);
  write_field_text(field, text);
}

void write_field_value(FieldDescriptor& field, double value) {
  write_field_text(field, num_to_text(value, field.width, pic_decimals(field.picture)).c_str());
}

double field_number(const FieldDescriptor& field) {
  return std::strtod(text_of(field).c_str(), nullptr);
}

int check_date_field(FieldDescriptor& field, DateText& date, int16_t& year, int16_t& month,
                     int16_t& day) {
  const RunState& state = run_state();
  if (state.form_operation == OP_SHOW || state.form_operation == OP_CLEAR) return 1;
  const std::string typed = text_of(field);
  const bool given = typed.find_first_not_of(' ') != std::string::npos;
  std::memset(date, 0, sizeof(DateText));
  if (given) {
    const std::string yymmdd = reformat_date_text(typed, "MMDDYY", "YYMMDD");
    std::memcpy(date, yymmdd.data(), std::min(yymmdd.size(), sizeof(DateText)));
    if (!valid_date_text(date, state.date_window_start)) {
      message_box("Bad numbers for date (%s)", field.picture);
      return 0;
    }
  }
  const CalDate d = given ? parse_date_text(date, state.date_window_start) : CalDate{};
  year = d.year;
  month = d.month;
  day = d.day;
  return 1;
}

void paint_empty_fields(const FormDef& form) {
  for (int i = 1; form.links[i].panel != -1; ++i) {
    const FieldDescriptor& field = form.fields[i];
    fill_w(field.row, field.column, 1, pic_width(field.picture), '_');
  }
}

}  // namespace tarvelin
