/*
 * Moves values between a record's bytes and screen text through one switch on the record field's
 * kind in each direction. Numbers pass through the C++ number conversions. Dates pass through
 * seconds, so the record's digit order and the picture's stay independent: stored "240315" shown
 * with an "MM-DD-YY" picture becomes "031524". The two switches must stay mirror images, or a
 * value would not survive being shown and stored again.
 */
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
// Points into the record itself, so a write through it changes the record at once. Nothing aligns
// the offset, which is why numbers go through load_packed and store_packed.
unsigned char* field_bytes(const RecordBinding& binding, const FieldDef& def) {
  return binding.record + def.offset;
}

std::string seconds_text(uint32_t seconds, const char* picture) {
  char out[15];
  seconds_to_text(seconds, picture ? picture : "", true, out);
  // strnlen stops at the buffer's 15 characters, so a text that fills it is not read past its end.
  return std::string(out, strnlen(out, sizeof out));
}

// Width and decimals fall back separately: a null picture gives 80 and 5, a picture of width 8
// with 0 decimals gives 8 and 5.
std::string number_text(double value, const char* picture) {
  const int width = picture ? pic_width(picture) : 0;
  const int decimals = picture ? pic_decimals(picture) : 0;
  return num_to_text(value, width == 0 ? 80 : width, decimals == 0 ? 5 : decimals);
}

bool text_kind(int16_t kind) { return kind == FIELD_TEXT || kind == FIELD_TEXT_EDITED; }

// A record's value is written whole into the fresh buffer, however narrow its field: the field's
// picture shows what the width holds.
void write_value(FieldDescriptor& field, const std::string& text) {
  // One character less than the capacity leaves room for the terminator.
  set_field_text(field, text, kFieldTextCapacity - 1);
}

}  // namespace

void record_to_text(FieldDescriptor& field, const RecordBinding& binding, const FieldDef& def) {
  unsigned char* p = field_bytes(binding, def);
  if (text_kind(def.kind)) {
    // From here the screen field aliases the record, so the pointer is good only as long as the
    // record buffer stays where it is.
    field.text = reinterpret_cast<char*>(p);
    return;
  }
  switch (def.kind) {
    case FIELD_INT16: write_value(field, std::to_string(load_packed<int16_t>(p))); break;
    case FIELD_INT32: write_value(field, std::to_string(load_packed<int32_t>(p))); break;
    case FIELD_REAL32: write_value(field, number_text(load_packed<float>(p), field.picture)); break;
    case FIELD_REAL64: write_value(field, number_text(load_packed<double>(p), field.picture)); break;
    case FIELD_DATE_TEXT: {
      // The six digits have no terminator in the record, so the length is given explicitly.
      const std::string_view stored(reinterpret_cast<const char*>(p), 6);
      write_value(field, seconds_text(text_to_seconds(stored, kRecordDateTemplate), field.picture));
      break;
    }
    case FIELD_DATE_SECONDS: write_value(field, seconds_text(load_packed<uint32_t>(p), field.picture)); break;
    default: break;  // FIELD_TEXT_PLAIN: neither converted nor filled
  }
}

void text_to_record(const FieldDescriptor& field, const RecordBinding& binding, const FieldDef& def) {
  unsigned char* p = field_bytes(binding, def);
  // A zero-ended copy, because the number parsers below need a terminator that the field's own
  // text may lack.
  const std::string text = field_text(field);
  switch (def.kind) {
    // Parsing stops at the first character that does not fit, so "12 AB" gives 12. The cast gives
    // the value the field's own type before it is stored.
    case FIELD_INT16: store_packed(p, static_cast<int16_t>(std::atoi(text.c_str()))); break;
    case FIELD_INT32: store_packed(p, static_cast<int32_t>(std::atol(text.c_str()))); break;
    case FIELD_REAL32: store_packed(p, static_cast<float>(std::atof(text.c_str()))); break;
    case FIELD_REAL64: store_packed(p, std::atof(text.c_str())); break;
    case FIELD_DATE_TEXT: {
      char out[15];
      seconds_to_text(text_to_seconds(text, field.picture ? field.picture : ""), kRecordDateTemplate,
                      true, out);
      // Exactly six bytes are copied from the local buffer, so no terminator lands on the first
      // byte of the next field.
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
