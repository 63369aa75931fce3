#pragma once
// Field entry: the field input driver that runs one field from the moment the cursor enters it
// until a key ends it, the standard editor most fields use as their `input` hook, and the
// painting of a field outside editing. Fields are written into the current window (window.h).
//
// Editor modes (in the toolkit's one state, reset by `init_w`): insert mode (off at start; Ins
// toggles it and it outlives a field) and the calculator-style numeric entry of picture.h. While
// `edit_field` runs, the field's cells are the mouse region "INPUT"; nothing else of a field's
// editing survives it but its text, its descriptor's cursor, insert mode and `last_key`.
//
// Standard editor, by field kind:
// - text and date: the cursor walks the placeholders; Left at the first position, Right at the
//   end of the text and Backspace at the first position end editing with that key.
// - numeric with calculator-style entry: integer digits are appended and the number grows to
//   the left on its decimal point; after "." the cursor moves over the decimal cells; "-"
//   toggles the sign when the picture has a sign position; Left ends editing, Right does nothing.
//   The first digit typed (insert mode off) replaces the old value, and a first minus starts a
//   new negative number. A key typed after the last cell (an integer digit too many, a decimal
//   past the last) is refused with a beep: the number keeps the digits that fit.
// - text and date fields: a key typed after the last placeholder replaces the last character
//   (field flag bit 0).
// - any field flagged FLAG_TYPING_REPLACES: the first character typed (insert mode off) replaces
//   the text the field offers.

#include <initializer_list>
#include <span>

#include "forms/field.h"

namespace tarvelin {

// The help viewer's show-topic operation. Empty until the help viewer installs it; while it is
// empty F1 shows nothing and menus and lists offer no "Help" on their key bars.
using HelpHook = void (*)(int topic);
extern HelpHook help_hook;

// Asks the help viewer for a topic; does nothing while `help_hook` is empty.
void show_help(int topic);

// The form driver's hit test: true when (row, column), relative to the current window, lies on
// a field of the current form that has an `input` hook; the driver notes that field as the
// mouse target. Empty until the form driver installs it; then no release moves between fields.
using FieldHitTest = bool (*)(int row, int column);
extern FieldHitTest field_at;

// Insert mode of the editor.
bool insert_mode();
void set_insert_mode(bool on);

// Runs one field: `on_entry` (0 returns keys::Esc at once), then the `input` hook until a key
// ends the field. Enter and Esc always end it; `ending_keys` lists the others. Enter and a listed
// key consult `validate` (0 edits again); Esc puts back the text as it was, NUL-filled to the
// width; any other key is swallowed and editing goes on. `after_edit` runs after every end but
// Esc. A field without `input` ends with `last_key`, the key that reached it. Returns the key
// and leaves it in `last_key`. Requires: `init_w` has run; field.text holds width characters.
int field_input(FieldDescriptor& field, std::span<const int> ending_keys);
int field_input(FieldDescriptor& field, std::initializer_list<int> ending_keys = {});

// The standard `input` hook: edits the field text through its picture in the current window.
// Returns the key that ended editing: an ending key (Enter, Tab, Esc, Up, Down, PgUp, PgDn, F2 to
// F10, Ctrl-Left, Ctrl-Right, Ctrl-End, Ctrl-Home, Ctrl-PgDn, Ctrl-PgUp), Left, Right or
// Backspace at an edge, or keys::MRelease over another field. Refused keys beep. An empty
// numeric text becomes "0". Never writes beyond the field's width.
int edit_field(FieldDescriptor& field);

// Paints the field's display string at its row and column of the current window in `palette`.
// A field of width 0, or whose picture has no cells, is not painted.
void show_field(FieldDescriptor& field, int palette);

}  // namespace tarvelin
