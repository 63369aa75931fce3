#pragma once
// The field descriptor: one input or output field of a screen, declared as plain data in the
// screens' static tables. It names the field's place (row and column within the current window),
// its picture (picture.h), its width and kind, its palettes and up to four hooks supplied by the
// application. The descriptor does not own its text buffer; the form code supplies one before the
// field is used and keeps it alive while the field is run or shown: a fresh buffer of
// kFieldTextCapacity characters, or a record's own text field of at least `width` characters.
// Every reader and writer of a field's text goes through field_text and set_field_text, which
// never look past `width`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "forms/palette.h"

namespace tarvelin {

// Field kinds of the picture language. Any kind other than text and numeric is treated as date.
inline constexpr std::int16_t KIND_TEXT = 0;
inline constexpr std::int16_t KIND_NUMERIC = 1;
inline constexpr std::int16_t KIND_DATE = 3;

// Flag bit 0: a key typed after the last position of a text or date field replaces the last
// character instead of ending the field (a number refuses it, field_entry.h). Every declaration
// of the program uses FIELD_FLAGS.
inline constexpr std::int16_t FLAG_REPLACE_LAST = 1;
// Flag bit 1: the first character typed into the field (insert mode off) replaces the text it
// offers, as the first digit typed into a number does; set on fields that offer a value to
// search by.
inline constexpr std::int16_t FLAG_TYPING_REPLACES = 2;
inline constexpr std::int16_t FIELD_FLAGS = 65;

struct FieldDescriptor {
  std::int16_t row = 0;     // row within the current window, from 1
  std::int16_t column = 0;  // column of the field's first cell, from 1
  std::int16_t cursor = 1;  // editing position in the text, from 0; kept up to date by the editor
  // The field text: at least `width` characters, ending at its first NUL or at `width`.
  char* text = nullptr;
  const char* picture = nullptr;
  std::int16_t help = -1;          // help topic F1 shows while the field is edited; -1 none
  std::int16_t width = 0;          // characters the text may hold (the picture's display width)
  std::int16_t kind = KIND_TEXT;   // KIND_TEXT, KIND_NUMERIC or KIND_DATE
  std::int16_t edit_palette = PAL_EDIT;    // palette while edited
  std::int16_t show_palette = PAL_NORMAL;  // palette outside editing
  std::int16_t flags = FIELD_FLAGS;
  // Called when the cursor enters the field; 0 skips the field as if Esc had been pressed.
  int (*on_entry)(FieldDescriptor&) = nullptr;
  // Edits or chooses the value; returns the key that ended it (edit_field or a choice handler).
  int (*input)(FieldDescriptor&) = nullptr;
  // Called when Enter or a listed ending key ends the field; 0 keeps the cursor in the field.
  int (*validate)(FieldDescriptor&) = nullptr;
  // Called after the field ends by any key but Esc; fills or reformats the text.
  void (*after_edit)(FieldDescriptor&) = nullptr;
};

// The four hooks of a descriptor, as a declaration names them with designated initialisers.
struct FieldHooks {
  int (*on_entry)(FieldDescriptor&) = nullptr;
  int (*input)(FieldDescriptor&) = nullptr;
  int (*validate)(FieldDescriptor&) = nullptr;
  void (*after_edit)(FieldDescriptor&) = nullptr;
};

// The descriptor of a field at (row, column) of the current window with its picture, width,
// kind, help topic and hooks, in the default palettes and flags.
constexpr FieldDescriptor field_descriptor(int row, int column, const char* picture, int width,
                                           std::int16_t kind, int help, const FieldHooks& hooks = {}) {
  FieldDescriptor d;
  d.row = static_cast<std::int16_t>(row);
  d.column = static_cast<std::int16_t>(column);
  d.picture = picture;
  d.help = static_cast<std::int16_t>(help);
  d.width = static_cast<std::int16_t>(width);
  d.kind = kind;
  d.on_entry = hooks.on_entry;
  d.input = hooks.input;
  d.validate = hooks.validate;
  d.after_edit = hooks.after_edit;
  return d;
}

// The characters of a field text buffer the form code hands a field: a screen row's 80 and a
// terminator. No field is wider than 80.
inline constexpr std::size_t kFieldTextCapacity = 81;

// The field's text: its characters up to the first NUL or to `width`, whichever comes first;
// empty for a field without a buffer or of width 0.
std::string field_text(const FieldDescriptor& field);

// Writes `text` into the field: at most `limit` characters, the rest of the limit NUL. The limit
// is the field's width unless given: the owner of a fresh buffer may give up to
// kFieldTextCapacity - 1, so that a value wider than its field is kept whole behind the width,
// where no reader looks. Does nothing for a field without a buffer.
// Requires: field.text holds `limit` characters.
void set_field_text(FieldDescriptor& field, std::string_view text);
void set_field_text(FieldDescriptor& field, std::string_view text, std::size_t limit);

}  // namespace tarvelin
