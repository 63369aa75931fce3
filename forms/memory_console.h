#pragma once
// The in-memory console: a real console backend for tests, stricter than a terminal. It keeps a
// grid of cells to read, counts the cells written to it, and delivers input from a script of
// keys and mouse events. A write outside the grid, or a read when the script is used up, writes
// a clear diagnostic to the error output and aborts, so that a test fails at once instead of
// hanging.

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/console.h"

namespace tarvelin {

class MemoryConsole final : public Console {
 public:
  explicit MemoryConsole(int columns = 80, int rows = 24, bool colour = true, bool mouse = true);

  // Script: events are delivered in the order they are added.
  void keys(std::initializer_list<int> codes);  // characters 0..127 or key codes from 257
  void type(std::string_view text);             // one key per character
  void press(int row, int column);              // primary button pressed
  void release(int row, int column);            // primary button released
  void click(int row, int column);              // press, then release, on one cell
  void right_release(int row, int column);
  void wheel(int row, int column, bool up);     // the wheel turned up or down
  void resize();
  std::size_t script_left() const { return script_.size(); }
  // Called each time the program reads an event, before it is delivered: lets a test look at
  // the screen as the user sees it before each key.
  void on_read(std::function<void()> observer) { observer_ = std::move(observer); }

  // What the console shows.
  const Cell& cell(int row, int column) const;
  std::string row_text(int row) const;  // the row in ASCII stand-ins (charset.h)
  std::string text(int row, int column, int count) const;
  int palette_at(int row, int column) const { return cell(row, column).palette; }
  const Palette& palette() const { return palette_; }

  // Counters since construction or the last `reset_counters`.
  long cells_written() const { return cells_written_; }
  int bells() const { return bells_; }
  int flushes() const { return flushes_; }
  int clears() const { return clears_; }
  void reset_counters();

  // Cursor as last set.
  int cursor_row() const { return cursor_row_; }
  int cursor_column() const { return cursor_column_; }
  bool cursor_visible() const { return cursor_visible_; }
  CursorShape cursor_shape() const { return cursor_shape_; }

  int columns() const override { return columns_; }
  int rows() const override { return rows_; }
  bool has_colour() const override { return colour_; }
  bool has_mouse() const override { return mouse_; }
  void set_palette(const Palette& palette) override { palette_ = palette; }
  void write(int row, int column, std::span<const Cell> cells) override;
  void place_cursor(int row, int column) override;
  void show_cursor(bool visible) override { cursor_visible_ = visible; }
  void set_cursor_shape(CursorShape shape) override { cursor_shape_ = shape; }
  void flush() override { ++flushes_; }
  void invalidate() override {}
  void clear_all() override;
  void bell() override { ++bells_; }
  InputEvent read_event() override;
  void release() override {}

 private:
  [[noreturn]] void fail(const std::string& why) const;
  void add(InputEvent::Kind kind, int code, int row, int column);

  int columns_, rows_;
  bool colour_, mouse_;
  std::vector<Cell> grid_;
  Palette palette_{};
  std::deque<InputEvent> script_;
  std::function<void()> observer_;
  long events_read_ = 0;
  long cells_written_ = 0;
  int bells_ = 0, flushes_ = 0, clears_ = 0;
  int cursor_row_ = 1, cursor_column_ = 1;
  bool cursor_visible_ = true;
  CursorShape cursor_shape_ = CursorShape::underline;
};

}  // namespace tarvelin
