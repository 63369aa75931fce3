// The window stack and the screen update. Writes change only a window's own buffer and mark it
// changed; `refresh_w` recomposes the rows those windows cover, bottom of the stack up (a window's
// key bar right after it), and writes to the console only the cells that differ from `shown`.

#include "forms/window.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <new>

#include "forms/fatal.h"
#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/mouse.h"
#include "forms/palette.h"
#include "forms/picture.h"
#include "forms/toolkit_state.h"

namespace tarvelin {
namespace detail {

void put_cell(Window& window, int row, int column, int palette, int ch) {
  // The print, fill and border calls do not clip for themselves; they pass cells outside the
  // window and rely on this test.
  if (row < 1 || row > window.height || column < 1 || column > window.width) return;
  Cell& cell = window.cells[static_cast<std::size_t>((row - 1) * window.width + column - 1)];
  cell.border = palette >= BORDER_PALETTE;
  // Palette 18 sets the border flag and stores 2, while palette 2 stores 2 without the flag. The
  // mask keeps the index within the 16 palette entries.
  cell.palette = static_cast<std::uint8_t>((cell.border ? palette - BORDER_PALETTE : palette) & 15);
  cell.ch = static_cast<std::uint8_t>(ch);
  window.changed = true;
}

}  // namespace detail

using detail::Window;
using detail::window_stack;

namespace {

std::unique_ptr<Window> make_window(int row, int column, int height, int width, int tag) {
  auto w = std::make_unique<Window>();
  w->row = row;
  w->column = column;
  // A negative size becomes 0, which gives an empty buffer that `put_cell` and `cell_w` never
  // index.
  w->height = std::max(height, 0);
  w->width = std::max(width, 0);
  w->tag = tag;
  w->cells.assign(static_cast<std::size_t>(w->height * w->width), Cell{' ', PAL_NORMAL, false});
  return w;
}

Window* current() { return window_stack().current; }

Window* find_live(int tag) {
  for (auto& w : window_stack().stack)
    if (!w->deleted && w->tag == tag) return w.get();
  return nullptr;
}

// Composes one screen row from the live windows, bottom up, each window's key bar after it.
void compose_row(int row, std::vector<Cell>& out) {
  auto& s = window_stack();
  // Cells that no live window covers come out as blanks in palette 7.
  std::fill(out.begin(), out.end(), Cell{' ', 7, false});
  auto lay = [&](const Window& w) {
    if (row < w.row || row >= w.row + w.height) return;
    for (int c = 0; c < w.width; ++c) {
      int screen_column = w.column + c;
      // A window may hang over the screen's left or right edge; only its columns on the screen are
      // copied.
      if (screen_column < 1 || screen_column > s.columns) continue;
      out[static_cast<std::size_t>(screen_column - 1)] =
          w.cells[static_cast<std::size_t>((row - w.row) * w.width + c)];
    }
  };
  for (auto& w : s.stack) {
    if (w->deleted) continue;
    lay(*w);
    if (w->key_bar) lay(*w->key_bar);
  }
}

// Writes the cells of a composed row that differ from what the console shows, in runs.
void write_differences(int row, const std::vector<Cell>& composed) {
  auto& s = window_stack();
  // `row` counts from 1 and must lie on the screen, as no check is made here.
  Cell* shown = &s.shown[static_cast<std::size_t>((row - 1) * s.columns)];
  int c = 0;
  while (c < s.columns) {
    if (s.shown_valid && shown[c] == composed[static_cast<std::size_t>(c)]) {
      ++c;
      continue;
    }
    int start = c;
    // The run ends at the first cell that already matches, and `shown` is updated on the way. If
    // only columns 5 to 7 differ, `start` is 4, `c` stops at 7 and three cells are written at
    // column 5. While `shown_valid` is false the whole row is one run.
    while (c < s.columns && !(s.shown_valid && shown[c] == composed[static_cast<std::size_t>(c)])) {
      shown[c] = composed[static_cast<std::size_t>(c)];
      ++c;
    }
    s.console->write(row, start + 1,
                     std::span<const Cell>(composed.data() + start, static_cast<std::size_t>(c - start)));
  }
}

void mark_rows(const Window& w, std::vector<bool>& dirty) {
  // Rows above or below the screen are passed over, since `dirty` has one entry per screen row.
  for (int r = w.row; r < w.row + w.height; ++r)
    if (r >= 1 && r <= static_cast<int>(dirty.size())) dirty[static_cast<std::size_t>(r - 1)] = true;
}

}  // namespace

void init_w(Console& console) {
  // The assignment fills the existing object instead of making another, so the `last_key`
  // reference stays bound. The windows of an earlier run are freed, and pointers to them end here.
  detail::toolkit() = detail::ToolkitState{};
  auto& s = window_stack();
  s.console = &console;
  s.columns = console.columns();
  s.rows = console.rows();
  s.shown.assign(static_cast<std::size_t>(s.rows * s.columns), Cell{});
  s.shown_valid = false;
  // The colour table needs both a colour display and at least 80 columns; a narrower colour screen
  // gets the monochrome one.
  console.set_palette(console.has_colour() && s.columns >= 80 ? colour_palette : mono_palette);
  s.initial_cursor_visible = true;
  s.cursor_visible = false;
  console.show_cursor(false);
  console.set_cursor_shape(CursorShape::underline);
  // From here on a failed `new` anywhere in the program calls `out_of_memory`.
  std::set_new_handler([] { out_of_memory(); });
  // The base window covers the whole screen and starts as changed, so the first refresh marks
  // every row and can set `shown_valid`.
  s.stack.push_back(make_window(1, 1, s.rows, s.columns, 0));
  s.current = s.stack.back().get();
}

bool windows_ready() { return window_stack().console != nullptr; }

void close_w(bool clear) {
  auto& s = window_stack();
  if (!s.console) return;
  // The refresh must come before the stack is reset below, or writes still waiting in the window
  // buffers would be lost.
  refresh_w();
  s.console->show_cursor(s.initial_cursor_visible);
  if (clear) s.console->clear_all();
  s.console->flush();
  // This clears the console pointer, so a second call returns at once. The key queue and the mouse
  // regions are not touched.
  s = detail::WindowStack{};
}

int screen_rows() { return window_stack().rows; }
int screen_columns() { return window_stack().columns; }

void creat_w(int row, int column, int height, int width, int tag) {
  auto& s = window_stack();
  if (!s.console) fatal_error("%s(): Windowing system not initialised", "creat_w");
  s.stack.push_back(make_window(row, column, height, width, tag));
  s.current = s.stack.back().get();
}

void delete_w() {
  auto& s = window_stack();
  if (!s.console) return;
  if (s.current == s.stack.front().get()) {
    refresh_w();
    std::fprintf(stderr, "\r\n%s(): Trying to delete last window\r\n", "delete_w");
    return;
  }
  // The window is only marked here. `refresh_w` still needs its position and size to redraw the
  // rows it covered, and frees it afterwards.
  s.current->deleted = true;
  // The key bar's mouse regions go at once, not at the refresh, so that a click before then cannot
  // reach them.
  if (s.current->key_bar) remove_owned_mouse_regions(s.current->key_bar.get());
  // The nearest live window below the deleted one becomes current; the base window is never
  // deleted, so there always is one.
  auto it = std::find_if(s.stack.begin(), s.stack.end(), [&](auto& w) { return w.get() == s.current; });
  while (it != s.stack.begin()) {
    --it;
    // Windows deleted since the last refresh are still in the stack and are stepped over.
    if (!(*it)->deleted) break;
  }
  s.current = it->get();
}

bool select_w(int tag) {
  Window* w = find_live(tag);
  if (!w) return false;
  window_stack().current = w;
  return true;
}

bool raise_w(int tag) {
  auto& s = window_stack();
  Window* w = find_live(tag);
  if (!w) return false;
  s.current = w;
  // The base window is selected but never moved: `delete_w` and this function both identify it as
  // the front of the stack.
  if (w == s.stack.front().get()) return true;
  auto it = std::find_if(s.stack.begin(), s.stack.end(), [&](auto& p) { return p.get() == w; });
  // Only the owning pointer moves, not the window itself, so `s.current` and the key bar's owner
  // address stay valid. `erase` then removes an empty pointer.
  std::unique_ptr<Window> moved = std::move(*it);
  s.stack.erase(it);
  // The content is the same, but cells that were hidden by other windows must now be composed
  // again.
  moved->changed = true;
  if (moved->key_bar) moved->key_bar->changed = true;
  s.stack.push_back(std::move(moved));
  return true;
}

WindowArea current_window() {
  Window* w = current();
  if (!w) return {};
  return {w->row, w->column, w->height, w->width};
}

void put_w(int row, int column, int palette, int ch) {
  if (Window* w = current()) detail::put_cell(*w, row, column, palette, ch);
}

void print_w(int row, int column, int palette, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    put_w(row, column + static_cast<int>(i), palette, static_cast<unsigned char>(text[i]));
}

// Exactly `count` cells are written: longer text is cut and shorter text is followed by blanks,
// which wipes what a longer text left there.
void print_n_w(int row, int column, int palette, int count, const std::string& text) {
  for (int i = 0; i < count; ++i) {
    auto ch = static_cast<std::size_t>(i) < text.size() ? static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) : ' ';
    put_w(row, column + i, palette, ch);
  }
}

void center_w(int row, int column, int palette, int width, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut to fit the buffer.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::string text(buffer);
  // Five characters in a width of 20 start 7 columns after `column`. Text longer than `width`
  // gives a negative offset and sticks out on both sides: 10 characters in a width of 4 start 3
  // columns before it.
  print_w(row, column + (width - static_cast<int>(text.size())) / 2, palette, text);
}

void fill_w(int row, int column, int palette, int count, int ch) {
  for (int i = 0; i < count; ++i) put_w(row, column + i, palette, ch);
}

void fill_col_w(int row, int column, int palette, int count, int ch) {
  for (int i = 0; i < count; ++i) put_w(row + i, column, palette, ch);
}

void fill_rect_w(int row, int column, int palette, int rows, int columns, int ch) {
  for (int r = 0; r < rows; ++r) fill_w(row + r, column, palette, columns, ch);
}

void recolour_w(int row, int column, int rows, int columns, std::initializer_list<int> from, int to) {
  Window* w = current();
  if (!w) return;
  for (int r = std::max(row, 1); r < row + rows && r <= w->height; ++r) {
    for (int c = std::max(column, 1); c < column + columns && c <= w->width; ++c) {
      Cell& cell = w->cells[static_cast<std::size_t>((r - 1) * w->width + c - 1)];
      // Border cells are matched by their plain palette index too, because the border flag is
      // stored apart. The flag and the character are kept.
      if (std::find(from.begin(), from.end(), cell.palette) == from.end()) continue;
      cell.palette = static_cast<std::uint8_t>(to & 15);
      w->changed = true;
    }
  }
}

void clear_w(int palette, int ch) {
  if (Window* w = current()) fill_rect_w(1, 1, palette, w->height, w->width, ch);
}

void border_w(int style, int palette) {
  Window* w = current();
  // The four corners need at least two rows and two columns; a smaller window gets no border.
  if (!w || w->height < 2 || w->width < 2) return;
  int p = palette + BORDER_PALETTE;
  int h = w->height, wd = w->width;
  // The lines leave the corners out: a window 40 wide gets 38 horizontal cells from column 2. A
  // window two rows high gets no vertical cells.
  fill_w(1, 2, p, wd - 2, border_glyph(style, BORDER_HORIZONTAL));
  fill_w(h, 2, p, wd - 2, border_glyph(style, BORDER_HORIZONTAL));
  fill_col_w(2, 1, p, h - 2, border_glyph(style, BORDER_VERTICAL));
  fill_col_w(2, wd, p, h - 2, border_glyph(style, BORDER_VERTICAL));
  put_w(1, 1, p, border_glyph(style, BORDER_TOP_LEFT));
  put_w(1, wd, p, border_glyph(style, BORDER_TOP_RIGHT));
  put_w(h, 1, p, border_glyph(style, BORDER_BOTTOM_LEFT));
  put_w(h, wd, p, border_glyph(style, BORDER_BOTTOM_RIGHT));
}

Cell cell_w(int row, int column) {
  Window* w = current();
  // A position outside the window, or no current window, gives a default cell, which the caller
  // cannot tell from a stored one.
  if (!w || row < 1 || row > w->height || column < 1 || column > w->width) return Cell{};
  return w->cells[static_cast<std::size_t>((row - 1) * w->width + column - 1)];
}

Cell screen_cell(int row, int column) {
  auto& s = window_stack();
  if (!s.console || row < 1 || row > s.rows || column < 1 || column > s.columns) return Cell{};
  // The row is composed from the window buffers and not read from `shown`, so the answer includes
  // writes that have not been refreshed yet.
  std::vector<Cell> composed(static_cast<std::size_t>(s.columns));
  compose_row(row, composed);
  return composed[static_cast<std::size_t>(column - 1)];
}

void cursor_w(int row, int column) {
  auto& s = window_stack();
  if (!s.console || !s.current) return;
  // Row 3 of a window at screen row 5 is screen row 7. The limit is the screen and not the window,
  // so the cursor may stand outside its window.
  int r = std::clamp(s.current->row + row - 1, 1, s.rows);
  int c = std::clamp(s.current->column + column - 1, 1, s.columns);
  s.console->place_cursor(r, c);
}

int cursor_show(int state) {
  auto& s = window_stack();
  int previous = s.cursor_visible ? 1 : 0;
  if (!s.console) return previous;
  // A negative state brings back the visibility noted at `init_w`. The 0 or 1 returned can be
  // passed in later to undo the change, as `repaint_w` does.
  s.cursor_visible = state < 0 ? s.initial_cursor_visible : state != 0;
  s.console->show_cursor(s.cursor_visible);
  return previous;
}

CursorShape cursor_shape(CursorShape shape) {
  auto& s = window_stack();
  CursorShape previous = s.shape;
  // The shape is remembered even without a console, but `init_w` starts again from the underline.
  s.shape = shape;
  if (s.console) s.console->set_cursor_shape(shape);
  return previous;
}

void refresh_w() {
  auto& s = window_stack();
  if (!s.console) return;
  std::vector<bool> dirty(static_cast<std::size_t>(s.rows), false);
  bool any = false;
  for (auto& w : s.stack) {
    // A deleted window's key bar counts as changed, because its rows must be redrawn as well.
    bool bar_changed = w->key_bar && (w->key_bar->changed || w->deleted);
    if (w->changed || w->deleted) {
      mark_rows(*w, dirty);
      any = true;
    }
    if (bar_changed) {
      mark_rows(*w->key_bar, dirty);
      any = true;
    }
  }
  if (any) {
    std::vector<Cell> composed(static_cast<std::size_t>(s.columns));
    for (int row = 1; row <= s.rows; ++row) {
      if (!dirty[static_cast<std::size_t>(row - 1)]) continue;
      compose_row(row, composed);
      write_differences(row, composed);
    }
    // Erasing must wait until the rows are marked. Nothing deleted is left behind when `any` is
    // false, since a deleted window sets it.
    std::erase_if(s.stack, [](auto& w) { return w->deleted; });
    for (auto& w : s.stack) {
      w->changed = false;
      if (w->key_bar) w->key_bar->changed = false;
    }
    // Rows no window covered keep what they showed; only a full pass makes the copy trustworthy.
    if (std::all_of(dirty.begin(), dirty.end(), [](bool d) { return d; })) s.shown_valid = true;
  }
  s.console->flush();
}

// Nothing is redrawn here; the next `refresh_w` does it. The live base window is marked as
// changed, so that refresh covers every row, and with `shown_valid` false it writes every cell.
void repaint_w() {
  auto& s = window_stack();
  if (!s.console) return;
  int visible = cursor_show(0);
  for (auto& w : s.stack) {
    if (w->deleted) continue;
    w->changed = true;
    if (w->key_bar) w->key_bar->changed = true;
  }
  s.shown_valid = false;
  s.console->invalidate();
  cursor_show(visible);
}

}  // namespace tarvelin
