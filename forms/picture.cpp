// The picture language: which keys a position accepts, how a field text and its picture
// combine into the cells shown, and how a number becomes field text.

#include "forms/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "forms/toolkit_state.h"

namespace tarvelin {
namespace {

// The renderer's buffer holds 256 cells; no picture comes near that length.
constexpr std::size_t kMaxCells = 256;

// What fills every cell of a number that does not fit its picture.
constexpr char kOverflowMark = '*';

bool is_numeric(std::int16_t kind) { return kind == KIND_NUMERIC; }
bool is_text(std::int16_t kind) { return kind == KIND_TEXT; }
bool is_digit(int ch) { return ch >= '0' && ch <= '9'; }
bool is_digit_cell(char pc) { return pc == 'z' || pc == '9' || pc == '$'; }

// The number of leading digit cells left empty so that the number stands on the picture's
// decimal point: integer digit cells of the picture less the integer characters of the text.
int pad_count(const std::string& text, const char* picture) {
  std::size_t point = text.find('.');
  int integer_chars = static_cast<int>(point == std::string::npos ? text.size() : point);
  int integer_cells = 0;
  for (const char* p = picture; *p && *p != '.'; ++p)
    if (is_digit_cell(*p)) ++integer_cells;
  return std::max(integer_cells - integer_chars, 0);
}

// Rounds the shown number up by one unit of its last digit cell, carrying leftwards. False when
// the carry has no cell left (it runs out of a first cell holding "9", or into the sign).
bool round_up(std::string& cells, int last_digit) {
  int j = last_digit;
  while (j > 0) {
    char c = cells[static_cast<std::size_t>(j)];
    if (c == ' ') break;
    if (!is_digit(c)) { --j; continue; }
    if (c != '9') break;
    cells[static_cast<std::size_t>(j)] = '0';
    --j;
  }
  char& c = cells[static_cast<std::size_t>(j)];
  if (c == ' ') c = '1';
  else if (is_digit(c) && c != '9') ++c;
  else return false;
  return true;
}

// True when a prepared numeric text cannot be shown on the picture as the number it is: it is
// not a number (the "<", ">" and "?" marks of num_to_text, "nan"), it has more integer digits
// than the picture has integer cells, or it is negative on a picture without a sign position.
bool does_not_fit(const std::string& text, const char* picture, bool negative) {
  if (text.find_first_not_of("0123456789.") != std::string::npos) return true;
  const std::size_t point = text.find('.');
  if (point != std::string::npos && text.find('.', point + 1) != std::string::npos) return true;
  int integer_cells = 0;
  for (const char* p = picture; *p && *p != '.'; ++p)
    if (is_digit_cell(*p)) ++integer_cells;
  const std::size_t integer_chars = point == std::string::npos ? text.size() : point;
  if (integer_chars > static_cast<std::size_t>(integer_cells)) return true;
  return negative && std::strchr(picture, '-') == nullptr;
}

// Moves a "-" standing in the first cell next to the number it signs.
void float_minus(std::string& cells) {
  if (cells.empty() || cells[0] != '-') return;
  std::size_t first = cells.find_first_not_of(' ', 1);
  if (first == std::string::npos || first == 1) return;
  cells[0] = ' ';
  cells[first - 1] = '-';
}

}  // namespace

void set_calculator_entry(bool on) { detail::toolkit().calculator_entry_on = on; }
bool calculator_entry() { return detail::toolkit().calculator_entry_on; }

int pic_class(std::int16_t kind, char pc) {
  if (is_numeric(kind)) return (is_digit_cell(pc) || pc == '.' || pc == '-') ? 1 : 2;
  if (is_text(kind)) return (pc == 'x' || pc == 'X') ? 1 : 2;
  return (pc == 'M' || pc == 'D' || pc == 'Y') ? 1 : 2;
}

bool pic_accepts(int& key, char pc, std::int16_t kind) {
  if (key < 32 || key > 126) return false;
  if (is_numeric(kind)) {
    if (is_digit_cell(pc)) return is_digit(key);
    return pc == '.' && key == '.';
  }
  if (is_text(kind)) {
    if (pc == 'X' && key >= 'a' && key <= 'z') key -= 'a' - 'A';
    return pc == 'x' || pc == 'X';
  }
  return (pc == 'M' || pc == 'D' || pc == 'Y') && is_digit(key);
}

int pic_width(const char* picture) { return picture ? static_cast<int>(std::strlen(picture)) : 0; }

int pic_decimals(const char* picture) {
  const char* point = picture ? std::strchr(picture, '.') : nullptr;
  if (!point) return 0;
  return static_cast<int>(std::count_if(point, point + std::strlen(point), [](char c) { return c == 'z' || c == '9'; }));
}

bool pic_pure_numeric(const char* picture) {
  return picture && std::strspn(picture, "9z$,.-%") == std::strlen(picture);
}

bool pic_prepare(FieldDescriptor& field, const char* picture) {
  if (!is_numeric(field.kind) || !field.text) return false;
  std::string text = field_text(field);
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.erase(0, 1);
  text = text.substr(0, std::min(text.find('\0'), text.find(' ')));
  if (pic_pure_numeric(picture)) {
    if (text == "0") text.clear();
    text.erase(0, std::min(text.find_first_not_of('0'), text.size()));
  }
  set_field_text(field, text);
  return negative;
}

void pic_restore_sign(FieldDescriptor& field, bool negative) {
  if (!negative || !field.text) return;
  set_field_text(field, "-" + field_text(field));
}

std::string pic_cells(std::int16_t kind, const std::string& text, const char* picture,
                      bool display_mode, bool negative) {
  std::size_t width = std::min<std::size_t>(picture ? std::strlen(picture) : 0, kMaxCells);
  std::string cells(width, ' ');
  bool numeric = is_numeric(kind);
  // A number that does not fit fills its field with the overflow mark, never a cut number.
  const std::string overflow(width, kOverflowMark);
  if (numeric && does_not_fit(text, picture, negative)) return overflow;
  int skip = numeric && calculator_entry() && pic_pure_numeric(picture) ? pad_count(text, picture) : 0;
  std::size_t t = 0;
  int last_digit = -1;
  for (std::size_t i = 0; i < width; ++i) {
    char pc = picture[i];
    char& out = cells[i];
    if (numeric && is_digit_cell(pc)) {
      last_digit = static_cast<int>(i);
      if (t < text.size() && skip == 0) {
        out = text[t++];
      } else {
        out = pc == '9' ? (display_mode ? '0' : ' ') : pc == '$' ? '$' : ' ';
        if (skip > 0) --skip;
      }
    } else if (numeric && pc == '.') {
      out = '.';
      if (t < text.size() && text[t] == '.') ++t;
    } else if (numeric && pc == '-') {
      out = negative ? '-' : ' ';
    } else if (!numeric && pic_class(kind, pc) == 1) {
      out = t < text.size() ? text[t++] : (is_text(kind) ? ' ' : pc);
    } else {
      char before = i > 0 ? cells[i - 1] : '\0';
      out = (pc == ',' && before == ' ') ? ' ' : (pc == ',' && before == '$') ? '$' : pc;
    }
  }
  if (!numeric) return cells;
  if (t < text.size() && text[t] == '.') ++t;
  if (t < text.size() && text[t] >= '5' && text[t] <= '9' && last_digit >= 0 && !round_up(cells, last_digit))
    return overflow;
  if (negative) float_minus(cells);
  return cells;
}

std::string pic_render(FieldDescriptor& field, const char* picture, bool display_mode) {
  bool negative = pic_prepare(field, picture);
  const std::string text = field_text(field);
  std::string cells = pic_cells(field.kind, text, picture, display_mode, negative);
  pic_restore_sign(field, negative);
  return cells;
}

std::string num_to_text(double value, int width, int decimals) {
  if (value < -1e40 || value > 1e40) return std::string(static_cast<std::size_t>(std::max(width, 0)), '<');
  if (value != 0 && value > -1e-20 && value < 1e-20)
    return std::string(static_cast<std::size_t>(std::max(width, 0)), '>');
  if (width <= 0) return {};
  if (value == 0) return "0";
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%70.20lf", value);
  std::string text(buffer + std::strspn(buffer, " "));
  // A value that is not a number prints without a point ("nan", "-nan"): it has no decimals to
  // cut or round.
  const std::size_t point = text.find('.');
  const std::size_t keep = point + 1 + static_cast<std::size_t>(std::max(decimals, 0));
  if (point != std::string::npos && keep < text.size()) {
    bool up = text[keep] >= '5';
    text.erase(keep);
    std::size_t i = text.size();
    while (up && i > 0) {
      char& c = text[--i];
      if (c == '.') continue;
      if (c == '-') { ++i; break; }
      if (c == '9') { c = '0'; continue; }
      ++c;
      up = false;
    }
    if (up) text.insert(text.begin() + static_cast<std::ptrdiff_t>(i), '1');  // the carry ran out of the first digit
  }
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text.size() > static_cast<std::size_t>(width)) {
    text.erase(0, text.size() - static_cast<std::size_t>(width));
    text[0] = '?';
  }
  return text;
}

}  // namespace tarvelin
