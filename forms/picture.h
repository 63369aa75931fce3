#pragma once
// Pictures: the short strings that fix a field's cells, the keys each position accepts and how
// the field text is shown. A field's value is always text; numbers reach it through
// `num_to_text` and are aligned, signed, grouped, zero-filled and rounded only for display.
//
// Numeric pictures: "z" digit (blank when empty), "9" digit (0 when shown, blank while typed),
// "$" digit (shows "$" when empty), "." the point, "-" the sign position, anything else a literal
// ("," is blanked after a blank cell and shows "$" after a "$"). Text pictures: "x" any printable
// character, "X" the same with lower-case letters raised, anything else a literal. Date pictures:
// "M", "D", "Y" digits (the letter is shown as a prompt when empty), anything else a literal.
// A number that does not fit its picture (more integer digits than its cells, a round-up with no
// cell left, a minus without a sign position, or a text that is no number, such as the "<",
// ">" and "?" marks of `num_to_text`) shows as "*" in every cell of the field, never as a cut
// number; nothing here reports an error.
// The rendering state (negative flag) belongs to the caller; only the calculator-style entry
// switch is kept, in the toolkit's state, which `init_w` starts afresh.

#include <cstdint>
#include <string>

#include "forms/field.h"

namespace tarvelin {

// The calculator-style numeric entry option: when on, every numeric field whose picture is
// pure-numeric (only "9", "z", "$", ",", ".", "-", "%") is right-aligned on its decimal point,
// while edited and when shown. Off until the program switches it on; `init_w` switches it off.
void set_calculator_entry(bool on);
bool calculator_entry();

// Class of a picture character for a field kind: 1 placeholder, sign or point; 2 literal.
int pic_class(std::int16_t kind, char picture_char);

// True when the typed `key` may be stored at a placeholder `picture_char` of a field of `kind`.
// For "X" a lower-case letter is replaced by its upper case in `key`. Keys outside 32..126 are
// refused everywhere.
bool pic_accepts(int& key, char picture_char, std::int16_t kind);

// The display width of a picture: its length.
int pic_width(const char* picture);

// The number of "z" and "9" characters from the picture's first "." to its end; 0 without ".".
int pic_decimals(const char* picture);

// True when a numeric picture consists only of "9", "z", "$", ",", ".", "-" and "%".
bool pic_pure_numeric(const char* picture);

// Prepares a field's text for rendering: for numeric fields removes a leading "-" (returned as
// the negative flag), cuts the text at its first NUL or blank (NUL-filling the buffer up to the
// width) and, for pure-numeric pictures, turns "0" into "" and drops leading zeros. Returns
// false for other kinds, whose text is left as it is. Requires: field.text holds width chars.
bool pic_prepare(FieldDescriptor& field, const char* picture);

// Puts the "-" removed by `pic_prepare` back in front of the text (when `negative`); the text
// never grows beyond the field's width.
void pic_restore_sign(FieldDescriptor& field, bool negative);

// The cells of a prepared text on `picture`: one character per picture character (at most 256).
// `display_mode` is on outside editing ("9" cells show "0"), off while typing.
std::string pic_cells(std::int16_t kind, const std::string& text, const char* picture,
                      bool display_mode, bool negative);

// The display string of a field: prepares the text, renders it and puts the sign back, so the
// field text reads as before (normalised).
std::string pic_render(FieldDescriptor& field, const char* picture, bool display_mode);

// The field text of a value for a field `width` wide with `decimals` decimals: printed with 20
// decimals, cut and rounded half up to `decimals`, trailing zeros and point removed. Beyond
// ±1e40 gives `width` "<"; a nonzero value within ±1e-20 gives `width` ">"; 0 gives "0"; width 0
// gives ""; a text longer than `width` keeps its last `width` characters with "?" first.
std::string num_to_text(double value, int width, int decimals);

}  // namespace tarvelin
