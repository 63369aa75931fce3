// Look-alikes of the display character set and of the border glyphs.

#include "forms/charset.h"

#include <array>

namespace tarvelin {
namespace {

// Border styles in glyph order: top-right, top-left, bottom-left, bottom-right corners, left
// tee, right tee, horizontal, vertical, cross, bottom tee, top tee.
constexpr std::array<std::array<const char*, 11>, 7> kBorderUtf8 = {{
    {"┐", "┌", "└", "┘", "├", "┤", "─", "│", "┼", "┴", "┬"},
    {"╕", "╒", "╘", "╛", "╞", "╡", "═", "│", "╪", "╧", "╤"},
    {"╖", "╓", "╙", "╜", "╟", "╢", "─", "║", "╫", "╨", "╥"},
    {"╗", "╔", "╚", "╝", "╠", "╣", "═", "║", "╬", "╩", "╦"},
    {"█", "█", "█", "█", "█", "█", "█", "█", "█", "█", "█"},
    {"+", "+", "+", "+", "+", "+", "-", "|", "+", "+", "+"},
    {" ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "},
}};
constexpr std::array<char, 11> kBorderAscii = {'+', '+', '+', '+', '+', '+', '-', '|', '+', '+', '+'};

// Control-range display characters 0x18 .. 0x1F.
constexpr std::array<const char*, 8> kArrowsUtf8 = {"↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
constexpr std::array<char, 8> kArrowsAscii = {'^', 'v', '>', '<', 'L', '-', '^', 'v'};

// ASCII strings for the printable range, so every cell has a string to point at.
struct AsciiStrings {
  std::array<std::array<char, 2>, 128> text{};
  constexpr AsciiStrings() {
    for (int i = 0; i < 128; ++i) text[static_cast<std::size_t>(i)] = {static_cast<char>(i), '\0'};
  }
};
constexpr AsciiStrings kAscii;

bool split_glyph(const Cell& cell, int& style, int& position) {
  int n = cell.ch;
  style = (n - 1) / 11;
  position = (n - 1) % 11;
  return n >= 1 && style < 7;
}

}  // namespace

const char* cell_utf8(const Cell& cell) {
  if (cell.border) {
    int style, position;
    return split_glyph(cell, style, position)
               ? kBorderUtf8[static_cast<std::size_t>(style)][static_cast<std::size_t>(position)]
               : "?";
  }
  switch (cell.ch) {
    case 0x10: return "►";
    case 0x11: return "◄";
    case 176: return "░";
    case 255: return " ";
    default: break;
  }
  if (cell.ch >= 0x18 && cell.ch <= 0x1F) return kArrowsUtf8[cell.ch - 0x18u];
  if (cell.ch >= 32 && cell.ch < 127) return kAscii.text[cell.ch].data();
  return "?";
}

char cell_ascii(const Cell& cell) {
  if (cell.border) {
    int style, position;
    if (!split_glyph(cell, style, position)) return '?';
    if (style == 4) return '#';
    if (style == 6) return ' ';
    return kBorderAscii[static_cast<std::size_t>(position)];
  }
  switch (cell.ch) {
    case 0x10: return '>';
    case 0x11: return '<';
    case 176: return '#';
    case 255: return ' ';
    default: break;
  }
  if (cell.ch >= 0x18 && cell.ch <= 0x1F) return kArrowsAscii[cell.ch - 0x18u];
  if (cell.ch >= 32 && cell.ch < 127) return static_cast<char>(cell.ch);
  return '?';
}

}  // namespace tarvelin
