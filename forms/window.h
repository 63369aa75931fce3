#pragma once
// Windows: rectangles of cells stacked in creation order over one console. The first window,
// the base window, covers the whole screen from `init_w` to `close_w`. One window is current and
// every write goes to its own cell buffer, with rows and columns counted from 1 at its top-left
// cell; writes that fall outside the window are dropped. Nothing reaches the console until
// `refresh_w`, which recomposes only the screen rows covered by a window that changed, appeared
// or was deleted, and of those rows writes only the cells that differ from what the console
// shows. The window stack is part of the toolkit's one state (toolkit_state.h); it keeps a
// reference to the console given to `init_w`, which must outlive `close_w`.
//
// Border glyphs: a cell-writing call given BORDER_PALETTE + p as its palette writes glyph number
// `ch` in palette p. Glyph number = style × 11 + position, position 1 to 11 being top-right,
// top-left, bottom-left and bottom-right corners, left tee, right tee, horizontal line, vertical
// line, cross, bottom tee, top tee. Styles: 0 single lines, 1 double horizontal with single
// vertical, 2 single horizontal with double vertical, 3 double lines, 4 solid blocks, 5 "+", "-"
// and "|", 6 blanks.
//
// States: before `init_w` and after `close_w` there are no windows; `creat_w` then ends the
// program (fatal.h) and the other calls do nothing. A deleted window no longer shows and is
// freed at the next update.

#include <initializer_list>
#include <string>

#include "forms/console.h"

namespace tarvelin {

inline constexpr int BORDER_TOP_RIGHT = 1;
inline constexpr int BORDER_TOP_LEFT = 2;
inline constexpr int BORDER_BOTTOM_LEFT = 3;
inline constexpr int BORDER_BOTTOM_RIGHT = 4;
inline constexpr int BORDER_LEFT_TEE = 5;
inline constexpr int BORDER_RIGHT_TEE = 6;
inline constexpr int BORDER_HORIZONTAL = 7;
inline constexpr int BORDER_VERTICAL = 8;
inline constexpr int BORDER_CROSS = 9;
inline constexpr int BORDER_BOTTOM_TEE = 10;
inline constexpr int BORDER_TOP_TEE = 11;
constexpr int border_glyph(int style, int position) { return style * 11 + position; }

// Sets the toolkit up on `console`: starts from a fresh toolkit state (no windows, an empty key
// queue, `last_key` 0, insert mode and calculator-style entry off, no mouse regions), picks the
// colour or monochrome palette by the console's colour ability, hides the cursor and creates the
// base window. Calling it again starts afresh; the help and hit-test hooks (field_entry.h) are
// installed services and stay as they are.
void init_w(Console& console);
// True between `init_w` and `close_w`.
bool windows_ready();
// Brings the screen up to date, restores the cursor as `init_w` found it and, when `clear`,
// blanks the whole console; frees every window.
void close_w(bool clear);

// The console's grid as the toolkit uses it (0 before `init_w`).
int screen_rows();
int screen_columns();

// Creates a window on top of the stack, makes it current and fills it with blanks in palette 1.
// A tag (non-zero) lets `select_w` and `raise_w` find it again.
void creat_w(int row, int column, int height, int width, int tag = 0);
// Deletes the current window (and its key bar); the nearest live window below becomes current.
// The base window is not deleted: the screen is brought up to date and a diagnostic naming
// `delete_w` goes to the error output.
void delete_w();
// Makes the live window with `tag` current, without restacking. False when there is none.
bool select_w(int tag);
// Moves the live window with `tag` to the top and makes it current (the base window is only
// made current). False when there is none.
bool raise_w(int tag);

// Geometry of the current window in screen cells (top row, left column, height, width).
struct WindowArea {
  int row = 0, column = 0, height = 0, width = 0;
};
WindowArea current_window();

// Cell writing, in the current window. `palette` is 0..15, or BORDER_PALETTE + 0..15 with a glyph
// number as the character.
void print_w(int row, int column, int palette, const std::string& text);
void print_n_w(int row, int column, int palette, int count, const std::string& text);
void center_w(int row, int column, int palette, int width, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void fill_w(int row, int column, int palette, int count, int ch);
void fill_col_w(int row, int column, int palette, int count, int ch);
void fill_rect_w(int row, int column, int palette, int rows, int columns, int ch);
void clear_w(int palette, int ch);
void put_w(int row, int column, int palette, int ch);
// Gives every cell of a rectangle of the current window whose palette is one of `from` the
// palette `to`, keeping its character (a border glyph stays a glyph); other cells are left.
void recolour_w(int row, int column, int rows, int columns, std::initializer_list<int> from, int to);
// Draws a frame of `style` on the outermost cells (none for fewer than 2 rows or columns).
void border_w(int style, int palette);
// The cell of the current window at (row, column); a blank in palette 1 outside it.
Cell cell_w(int row, int column);

// The cell the whole screen shows at (row, column) once it is brought up to date: the live windows
// composed bottom up, each with its key bar; a blank outside the screen or before init_w.
Cell screen_cell(int row, int column);

// Places the console cursor on a cell of the current window.
void cursor_w(int row, int column);
// Shows (1) or hides (0) the cursor, or (-1) restores its visibility as `init_w` found it;
// returns the previous state (0 or 1).
int cursor_show(int state);
// Sets the cursor's shape; returns the previous one.
CursorShape cursor_shape(CursorShape shape);

// Brings the screen up to date (see the header comment); then flushes the console.
void refresh_w();
// Marks every live window changed and forgets what the console shows, so that the next update
// rewrites every cell (Ctrl-C and a resize do this).
void repaint_w();

}  // namespace tarvelin
