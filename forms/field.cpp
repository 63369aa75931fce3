// The field text pair: the one reader and the one writer of a field's text buffer.

#include "forms/field.h"

#include <algorithm>
#include <cstring>

namespace tarvelin {
namespace {

std::size_t width_of(const FieldDescriptor& field) {
  return static_cast<std::size_t>(std::max<std::int16_t>(field.width, 0));
}

}  // namespace

std::string field_text(const FieldDescriptor& field) {
  if (field.text == nullptr) return {};
  const std::size_t width = width_of(field);
  const void* nul = std::memchr(field.text, '\0', width);
  return {field.text, nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - field.text) : width};
}

void set_field_text(FieldDescriptor& field, std::string_view text) {
  set_field_text(field, text, width_of(field));
}

void set_field_text(FieldDescriptor& field, std::string_view text, std::size_t limit) {
  if (field.text == nullptr) return;
  const std::size_t n = std::min(text.size(), limit);
  std::memcpy(field.text, text.data(), n);
  std::memset(field.text + n, 0, limit - n);
}

}  // namespace tarvelin
