/*
 * Translates between a record buffer, laid out by the slot's field table, and the typed values
 * that a back end stores and compares. Opening a file first runs bind_layout, which checks the
 * field table against the dictionary and fills the index lists of KeyedLayout; key_values later
 * follows those lists. stored_record and read_stored_record are the two directions of one
 * conversion and walk the slot's fields in the same order, so value i belongs to field i. Key
 * values are built apart from column values because text is treated differently in the two.
 * Nothing is remembered between calls.
 */
#include "store/keyed_store_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "store/day_number.h"
#include "store/record_bytes.h"
#include "store/store_ui.h"

namespace tarvelin {
namespace {

bool text_kind(int16_t kind) {
  return kind == FIELD_TEXT || kind == FIELD_TEXT_PLAIN || kind == FIELD_TEXT_EDITED;
}

// Width is checked as well as kind because read_field and key_value_of later move fixed numbers of
// bytes without looking at the size. An Int32 field declared with size 2 is refused here;
// otherwise four bytes would be written over its neighbour.
bool kinds_agree(const FieldDef& field, const DictionaryField& stored) {
  switch (field.kind) {
    case FIELD_TEXT:
    case FIELD_TEXT_PLAIN:
    case FIELD_TEXT_EDITED: return stored.kind == StoredKind::Text && stored.size == field.size;
    case FIELD_INT16: return stored.kind == StoredKind::Int16 && field.size == 2;
    case FIELD_INT32: return stored.kind == StoredKind::Int32 && field.size == 4;
    case FIELD_REAL32: return stored.kind == StoredKind::Real32 && field.size == 4;
    case FIELD_REAL64: return stored.kind == StoredKind::Real64 && field.size == 8;
    case FIELD_DATE_TEXT: return stored.kind == StoredKind::Date && field.size == 6;
    case FIELD_DATE_SECONDS: return stored.kind == StoredKind::Seconds && field.size == 4;
    // An unlisted kind never binds, so the default branches of read_field and key_value_of meet
    // only text kinds in a bound file.
    default: return false;
  }
}

int assign_error(const char* what, const std::string& name) {
  if (!messages_off()) {
    char text[256];
    std::snprintf(text, sizeof text, "Error assigning ID for %s: %s", what, name.c_str());
    store_ui().show_message(text);
  }
  return RF_DRIVER_REPORTED;
}

// An overflow is shown but does not stop the conversion: the value that came with it is still
// returned and used.
uint16_t stored_day_number(const unsigned char* text) {
  const DayNumber result = day_number_of_text(reinterpret_cast<const char*>(text));
  if (result.overflow && !messages_off()) store_ui().show_message(kDayNumberOverflowMessage);
  return result.value;
}

StoredValue integer(std::int64_t n) {
  StoredValue value;
  value.integer = n;
  return value;
}

StoredValue real(double x) {
  StoredValue value;
  value.type = StoredValue::Type::real;
  value.real = x;
  return value;
}

// The length is bounded by size because a text that fills its field has no terminator.
std::size_t text_length(const unsigned char* p, int size) {
  return strnlen(reinterpret_cast<const char*>(p), static_cast<std::size_t>(size));
}

// A text field is stored as its characters; bytes left after its terminator, which a screen may
// leave behind, are kept too (then as the bytes of the whole field).
StoredValue text_field(const unsigned char* p, int size) {
  const std::size_t length = text_length(p, size);
  StoredValue value;
  value.type = StoredValue::Type::text;
  // With size 6, "AB" followed by four zero bytes is kept as the text "AB"; if an X stands
  // anywhere after the first zero, all six bytes are kept.
  if (std::any_of(p + length, p + size, [](unsigned char c) { return c != 0; })) {
    value.type = StoredValue::Type::bytes;
    value.bytes.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(size));
  } else {
    value.bytes.assign(reinterpret_cast<const char*>(p), length);
  }
  return value;
}

void read_field(const FieldDef& field, const StoredValue& value, unsigned char* record) {
  unsigned char* p = record + field.offset;
  switch (field.kind) {
    case FIELD_INT16: store_packed(p, static_cast<int16_t>(value.integer)); break;
    case FIELD_INT32: store_packed(p, static_cast<int32_t>(value.integer)); break;
    case FIELD_DATE_SECONDS: store_packed(p, static_cast<uint32_t>(value.integer)); break;
    case FIELD_REAL32: store_packed(p, static_cast<float>(value.real)); break;
    case FIELD_REAL64: store_packed(p, value.real); break;
    case FIELD_DATE_TEXT:
      stored_date_text(static_cast<uint16_t>(value.integer), reinterpret_cast<char*>(p));
      break;
    default:
      // A shorter value leaves the rest of the field as it was, so the caller must have zeroed the
      // buffer; a longer one is cut at the field's size.
      std::memcpy(p, value.bytes.data(), std::min(value.bytes.size(), static_cast<std::size_t>(field.size)));
  }
}

}  // namespace

// Appends to the lists of layout, so it must start empty, and after a failure it is only partly
// filled and must not be used.
int bind_layout(const FileSlot& slot, const DictionaryRecord& record, KeyedLayout& layout) {
  for (const FieldDef& field : slot.fields) {
    int found = -1;
    for (size_t d = 0; d < record.fields.size() && found < 0; ++d) {
      if (same_name(record.fields[d].name, field.name)) found = static_cast<int>(d);
    }
    if (found < 0 || !kinds_agree(field, record.fields[found])) return assign_error("field", field.name);
    layout.column.push_back(found);
  }
  // Every dictionary key needs its field in the table, even a key the file's own key table leaves
  // out, because each add, update and delete maintains the entries of all of them.
  for (const DictionaryKey& key : record.keys) {
    int entry = -1;
    for (size_t i = 0; i < layout.column.size() && entry < 0; ++i) {
      // With column {2, 0, 1}, a dictionary key on field 0 gets entry 1, the place in the field
      // table that is bound to field 0.
      if (layout.column[i] == key.field) entry = static_cast<int>(i);
    }
    if (entry < 0) return assign_error("key", key.name);
    layout.key_field.push_back(entry);
  }
  int compound = 0;
  for (const KeyDef& key : slot.keys) {
    // An entry of a key holds a single value beside its record number, so a key of several
    // segments cannot be served.
    if (key.segments != 1) return assign_error("key", "SEGKEY" + std::to_string(++compound));
    int found = -1;
    for (size_t k = 0; k < record.keys.size() && found < 0; ++k) {
      // Keys are matched by the field they stand on, not by name; if two dictionary keys share a
      // field, the first is taken.
      if (record.keys[k].field == layout.column[key.field[0]]) found = static_cast<int>(k);
    }
    if (found < 0) return assign_error("key", slot.fields[key.field[0]].name);
    layout.dictionary_key.push_back(found);
  }
  return RF_OK;
}

StoredValue key_value_of(const FieldDef& field, const unsigned char* record) {
  const unsigned char* p = record + field.offset;
  switch (field.kind) {
    case FIELD_INT16: return integer(load_packed<int16_t>(p));
    case FIELD_INT32: return integer(load_packed<int32_t>(p));
    // Read as unsigned, so a count above 2147483647 stays positive and sorts after the smaller
    // ones.
    case FIELD_DATE_SECONDS: return integer(load_packed<uint32_t>(p));
    case FIELD_DATE_TEXT: return integer(stored_day_number(p));
    case FIELD_REAL32: return real(load_packed<float>(p));
    case FIELD_REAL64: return real(load_packed<double>(p));
    default: {
      // A text key ends at its terminator even when text_field keeps the whole field for the
      // column, so leftover bytes never affect order or equality.
      StoredValue value;
      value.type = StoredValue::Type::bytes;
      value.bytes.assign(reinterpret_cast<const char*>(p), text_length(p, field.size));
      return value;
    }
  }
}

KeyValues key_values(const FileSlot& slot, const KeyedLayout& layout, const unsigned char* record) {
  KeyValues values;
  for (int entry : layout.key_field) values.push_back(key_value_of(slot.fields[entry], record));
  return values;
}

StoredRecord stored_record(const FileSlot& slot, const unsigned char* record) {
  StoredRecord values;
  values.reserve(slot.fields.size());
  for (const FieldDef& field : slot.fields) {
    values.push_back(text_kind(field.kind) ? text_field(record + field.offset, field.size)
                                           : key_value_of(field, record));
  }
  return values;
}

void read_stored_record(const FileSlot& slot, const StoredRecord& values, unsigned char* record) {
  // Clears the gaps between fields and the tails of short texts, which read_field does not write.
  std::memset(record, 0, static_cast<size_t>(slot.record_length));
  for (size_t i = 0; i < slot.fields.size(); ++i) read_field(slot.fields[i], values[i], record);
}

}  // namespace tarvelin
