#include "screens/area_fields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forms/picture.h"

namespace tarvelin {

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
  return std::strtod(field_text(field).c_str(), nullptr);
}

std::string field_text(const FieldDescriptor& field) {
  return std::string(field.text, strnlen(field.text, static_cast<std::size_t>(field.width)));
}

double remember_number(const FieldDescriptor& field, double& remembered) {
  remembered = field_number(field);
  return remembered;
}

}  // namespace tarvelin
