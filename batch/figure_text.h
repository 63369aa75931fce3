// The texts of the batch program's figures. A figure "as the screen shows it" has the digits and
// the rounding of the result field that shows it: the field text the screen writes (the value
// with ten decimals, or num_to_text with the picture's decimals) as far as the field's width holds
// it, rounded half up to the picture's decimals as the picture renders it (a ten-decimal text cut
// short by the width loses its last decimals uncounted), without the padding, commas, "$" and
// "%" that the cells add, and with the whole integer part where a field too narrow for it would
// show "?". Values the screen marks as beyond its range keep the marks ("<" beyond 1e40, ">" for
// a value other than 0 within 1e-20). The full-precision text is the shortest that reads back as
// the same double. Both are pure and locale-independent.
#pragma once

#include <cstddef>
#include <string>

#include "engine/result_items.h"

namespace tarvelin::batch {

// What the figure of a field needs of its picture: the value form (ValueForm::TEN_DECIMALS or
// ValueForm::PICTURE_DECIMALS; any other form gives ""), the picture's decimals and its width.
struct FigureForm {
  ValueForm form = ValueForm::NONE;
  int decimals = 0;
  int width = 0;
};
FigureForm figure_form(const char* picture, ValueForm form);

// The most any text below takes: the value of the largest double with its sign, a point and 20
// decimals. The write_ functions write at out, which must have this room, and return the end.
inline constexpr std::size_t kFigureRoom = 400;

// The figure as the screen's field of `picture` shows a value written in `form`.
// Requires: a numeric picture.
char* write_screen_figure(char* out, double value, const FigureForm& form);
std::string screen_figure(double value, const char* picture, ValueForm form);

// The shortest decimal text that reads back as exactly the same double ("nan", "inf" for those).
char* write_shortest(char* out, double value);
std::string shortest_text(double value);

// The value written with a fixed number of decimals as printf's "%.*f" writes it (the exact
// binary value, an exact half to the even digit). Requires: 0 <= decimals <= 20.
char* write_fixed_text(char* out, double value, int decimals);
std::string fixed_text(double value, int decimals);

}  // namespace tarvelin::batch
