// The in-memory console used by the screen tests.

#include "forms/memory_console.h"

#include <cstdio>
#include <cstdlib>

#include "forms/charset.h"

namespace tarvelin {

// Holds the screen as one row-major vector of cells and replays a queue of input events against
// it. The scripting methods append through `add`, and `read_event` takes from the front. Positions
// count from 1; `cell`, `write` and `place_cursor` check them and end the process through `fail`.
// What `write` and `clear_all` put in the grid can be read back at once, with no flush needed.
MemoryConsole::MemoryConsole(int columns, int rows, bool colour, bool mouse)
    : columns_(columns), rows_(rows), colour_(colour), mouse_(mouse),
      grid_(static_cast<std::size_t>(columns * rows), Cell{' ', 7, false}) {}

void MemoryConsole::fail(const std::string& why) const {
  std::fprintf(stderr, "MemoryConsole: %s\n", why.c_str());
  // `abort` need not flush stdio buffers, so the diagnostic is pushed out first.
  std::fflush(stderr);
  std::abort();
}

void MemoryConsole::add(InputEvent::Kind kind, int code, int row, int column) {
  script_.push_back({kind, code, row, column});
}

void MemoryConsole::keys(std::initializer_list<int> codes) {
  for (int code : codes) add(InputEvent::Kind::key, code, 0, 0);
}

void MemoryConsole::type(std::string_view text) {
  // The cast keeps a byte above 127 from becoming a negative code where `char` is signed.
  for (char c : text) add(InputEvent::Kind::key, static_cast<unsigned char>(c), 0, 0);
}

void MemoryConsole::press(int row, int column) { add(InputEvent::Kind::mouse_press, 0, row, column); }
void MemoryConsole::release(int row, int column) { add(InputEvent::Kind::mouse_release, 0, row, column); }
void MemoryConsole::click(int row, int column) {
  press(row, column);
  release(row, column);
}
void MemoryConsole::wheel(int row, int column, bool up) {
  add(up ? InputEvent::Kind::wheel_up : InputEvent::Kind::wheel_down, 0, row, column);
}

void MemoryConsole::right_release(int row, int column) {
  add(InputEvent::Kind::mouse_right_release, 0, row, column);
}
void MemoryConsole::resize() { add(InputEvent::Kind::resize, 0, 0, 0); }

const Cell& MemoryConsole::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_)
    fail("cell (" + std::to_string(row) + ", " + std::to_string(column) + ") is outside the " +
         std::to_string(columns_) + " x " + std::to_string(rows_) + " grid");
  // With 80 columns, cell (2, 3) is index 1 * 80 + 3 - 1 = 82.
  return grid_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

std::string MemoryConsole::text(int row, int column, int count) const {
  std::string out;
  // `cell` checks each position, so a range running past the right edge aborts instead of
  // continuing on the next row.
  for (int c = column; c < column + count; ++c) out += cell_ascii(cell(row, c));
  return out;
}

std::string MemoryConsole::row_text(int row) const { return text(row, 1, columns_); }

void MemoryConsole::reset_counters() {
  // The grid, the cursor, the script and `events_read_` keep their values.
  cells_written_ = 0;
  bells_ = flushes_ = clears_ = 0;
}

void MemoryConsole::write(int row, int column, std::span<const Cell> cells) {
  // Three cells from column 79 end at 81, which fails on an 80-column grid rather than spilling
  // into the next row.
  int last = column + static_cast<int>(cells.size()) - 1;
  if (row < 1 || row > rows_ || column < 1 || last > columns_)
    fail("write of " + std::to_string(cells.size()) + " cells at (" + std::to_string(row) + ", " +
         std::to_string(column) + ") falls outside the grid");
  for (std::size_t i = 0; i < cells.size(); ++i)
    grid_[static_cast<std::size_t>((row - 1) * columns_ + column - 1) + i] = cells[i];
  // Cells count even when their content is unchanged.
  cells_written_ += static_cast<long>(cells.size());
}

void MemoryConsole::place_cursor(int row, int column) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_)
    fail("cursor placed outside the grid at (" + std::to_string(row) + ", " + std::to_string(column) + ")");
  cursor_row_ = row;
  cursor_column_ = column;
}

void MemoryConsole::clear_all() {
  std::fill(grid_.begin(), grid_.end(), Cell{' ', 7, false});
  cursor_row_ = cursor_column_ = 1;
  ++clears_;
}

InputEvent MemoryConsole::read_event() {
  // Runs before the empty check, so the observer may still add the event about to be read.
  if (observer_) observer_();
  if (script_.empty())
    fail("the key script is used up after " + std::to_string(events_read_) +
         " events: the code under test asked for another key");
  InputEvent event = script_.front();
  script_.pop_front();
  ++events_read_;
  return event;
}

}  // namespace tarvelin
