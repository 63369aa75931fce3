#include "store/field_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/calendar.h"
#include "forms/picture.h"
#include "store/record_bytes.h"

namespace tarvelin {
namespace {

// The record keeps date texts as year, month and day digits.
constexpr std::string_view kRecordDateTemplate = "YYMMDD";
// A field text buffer holds 80 characters and a terminator.
constexpr std::size_t kTextCapacity = 81;

unsigned char* field_bytes(const RecordBinding& binding, const FieldDef& def) {
  return binding.record + def.offset;
}

void write_text(FieldDescriptor& field, const std::string& text) {
  const std::size_t n = std::min(text.size(), kTextCapacity - 1);
  std::memcpy(field.text, text.data(), n);
  std::memset(field.text + n, 0, kTextCapacity - n);
}

// The field's text up to its first NUL or its width.
std::string_view text_of(const FieldDescriptor& field) {
  if (field.text == nullptr) return {};
  const std::size_t limit = field.width > 0 ? static_cast<std::size_t>(field.width) : kTextCapacity - 1;
  const void* nul = std::memchr(field.text, 0, limit);
  return {field.text, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field.text) : limit};
}

std::string seconds_text(uint32_t seconds, const char* picture) {
  char out[15];
  seconds_to_text(seconds, picture ? picture : "", true, out);
  return std::string(out, strnlen(out, sizeof out));
}

std::string number_text(double value, const char* picture) {
  const int width = picture ? pic_width(picture) : 0;
  const int decimals = picture ? pic_decimals(picture) : 0;
  return num_to_text(value, width == 0 ? 80 : width, decimals == 0 ? 5 : decimals);
}

bool text_kind(int16_t kind) { return kind == FIELD_TEXT || kind == FIELD_TEXT_EDITED; }

}  // namespace

void record_to_text(FieldDescriptor& field, const RecordBinding& binding, const FieldDef& def) {
  unsigned char* p = field_bytes(binding, def);
  if (text_kind(def.kind)) {
    field.text = reinterpret_cast<char*>(p);
    return;
  }
  switch (def.kind) {
    case FIELD_INT16: write_text(field, std::to_string(load_packed<int16_t>(p))); break;
    case FIELD_INT32: write_text(field, std::to_string(load_packed<int32_t>(p))); break;
    case FIELD_REAL32: write_text(field, number_text(load_packed<float>(p), field.picture)); break;
    case FIELD_REAL64: write_text(field, number_text(load_packed<double>(p), field.picture)); break;
    case FIELD_DATE_TEXT: {
      const std::string_view stored(reinterpret_cast<const char*>(p), 6);
      write_text(field, seconds_text(text_to_seconds(stored, kRecordDateTemplate), field.picture));
      break;
    }
    case FIELD_DATE_SECONDS: write_text(field, seconds_text(load_packed<uint32_t>(p), field.picture)); break;
    default: break;  // FIELD_TEXT_PLAIN: neither converted nor filled
  }
}

void text_to_record(const FieldDescriptor& field, const RecordBinding& binding, const FieldDef& def) {
  unsigned char* p = field_bytes(binding, def);
  const std::string text(text_of(field));
  switch (def.kind) {
    case FIELD_INT16: store_packed(p, static_cast<int16_t>(std::atoi(text.c_str()))); break;
    case FIELD_INT32: store_packed(p, static_cast<int32_t>(std::atol(text.c_str()))); break;
    case FIELD_REAL32: store_packed(p, static_cast<float>(std::atof(text.c_str()))); break;
    case FIELD_REAL64: store_packed(p, std::atof(text.c_str())); break;
    case FIELD_DATE_TEXT: {
      char out[15];
      seconds_to_text(text_to_seconds(text, field.picture ? field.picture : ""), kRecordDateTemplate,
                      true, out);
      std::memcpy(p, out, 6);
      break;
    }
    case FIELD_DATE_SECONDS:
      store_packed(p, text_to_seconds(text, field.picture ? field.picture : ""));
      break;
    default: break;  // text kinds are edited in place; FIELD_TEXT_PLAIN is never stored
  }
}

}  // namespace tarvelin
