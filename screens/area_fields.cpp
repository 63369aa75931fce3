/*
 * Converts between a field's text and a double, with the number of decimals taken from the field's
 * picture.
 */
#include "screens/area_fields.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms/picture.h"

namespace tarvelin {

void write_field_decimals(FieldDescriptor& field, double value) {
  // The largest double prints 309 digits, so 400 bytes also hold the sign, point and an
  // 80-character picture's decimals.
  char text[400];
  std::snprintf(text, sizeof text, "%.*lf", pic_decimals(field.picture), value);
  set_field_text(field, text);
}

void write_field_value(FieldDescriptor& field, double value) {
  set_field_text(field, num_to_text(value, field.width, pic_decimals(field.picture)));
}

double field_number(const FieldDescriptor& field) {
  return std::strtod(field_text(field).c_str(), nullptr);
}

}  // namespace tarvelin
