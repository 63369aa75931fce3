#pragma once
// The console seam: everything the screen toolkit needs of a text terminal, and nothing more.
// A console is a grid of character cells addressed from row 1, column 1; each cell holds a
// character of the display character set (or a border glyph) and a palette index from 0 to 15.
// The installed palette maps each index to a PC-style colour attribute; how that attribute looks
// is the backend's business. Only the backends know about terminals; the rest of the program sees
// this interface. Two backends exist: the terminal (curses_console.h) and an
// in-memory grid for tests (memory_console.h).

#include <array>
#include <cstdint>
#include <span>

namespace tarvelin {

// One cell of the screen. `ch` is a character of the display character set (ASCII plus the
// line, block and arrow characters listed in charset.h) or, when `border` is set, a border glyph
// number (style × 11 + position, see window.h).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t palette = 1;
  bool border = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// A PC colour attribute per palette index: foreground in the low four bits, background in the
// next three, blink in the top bit.
using Palette = std::array<std::uint8_t, 16>;

enum class CursorShape { underline, block };

// What the console reports when the program waits for input.
struct InputEvent {
  enum class Kind {
    key,                 // `code`: a character 0..127 as typed, or a key code from 257 on (keys.h)
    mouse_press,         // primary button pressed, or dragged onto a new cell; `row`, `column`
    mouse_release,       // primary button released; `row`, `column`
    mouse_right_release, // secondary button released; `row`, `column`
    wheel_up,            // the wheel turned up (away from the user); `row`, `column`
    wheel_down,          // the wheel turned down; `row`, `column`
    resize,              // the terminal changed size; everything must be written again
  };
  Kind kind = Kind::key;
  int code = 0;
  int row = 0;
  int column = 0;
};

class Console {
 public:
  virtual ~Console() = default;

  // The grid the toolkit may use: at least 80 columns and 24 rows. Fixed for the console's life.
  virtual int columns() const = 0;
  virtual int rows() const = 0;
  // True when the console shows colours; false for a monochrome display.
  virtual bool has_colour() const = 0;
  // True when mouse events can arrive.
  virtual bool has_mouse() const = 0;

  // Installs the attribute of every palette index; cells written before and after use it.
  virtual void set_palette(const Palette& palette) = 0;
  // Writes `cells` from (row, column) rightwards. Requires: the cells lie inside the grid.
  virtual void write(int row, int column, std::span<const Cell> cells) = 0;
  // Places the cursor; shows or hides it; sets its shape. Take effect at the next flush.
  virtual void place_cursor(int row, int column) = 0;
  virtual void show_cursor(bool visible) = 0;
  virtual void set_cursor_shape(CursorShape shape) = 0;
  // Makes everything written so far visible.
  virtual void flush() = 0;
  // Forgets what the terminal is believed to show, so the next writes reach it in full
  // (used after a resize or when the user asks for a repaint).
  virtual void invalidate() = 0;
  // Blanks the whole display in grey on black and puts the cursor at the top left.
  virtual void clear_all() = 0;
  // Sounds the bell.
  virtual void bell() = 0;
  // Waits for the next key, mouse event or resize and returns it.
  virtual InputEvent read_event() = 0;
  // Gives the terminal back to the shell (idempotent). Called before a diagnostic is written to
  // the error output, so that the message is readable; the in-memory console does nothing.
  virtual void release() = 0;
};

}  // namespace tarvelin
