#pragma once
// Inside the toolkit only: the toolkit's state, one object with one owner. It holds the window
// stack that window.h operates on (so that the key bar and the mouse regions can reach a
// window's key bar), the key queue and `last_key` of keys.h, the mouse regions of mouse.h, the
// editor's insert mode and the field input driver's ending keys (field_entry.h), and the
// pictures' calculator-style entry switch (picture.h). `init_w` puts all of it back to a fresh
// object; `close_w` frees the windows. Not for screens.

#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "forms/console.h"
#include "forms/mouse.h"

namespace tarvelin::detail {

struct Window {
  int row = 1, column = 1, height = 0, width = 0;
  int tag = 0;
  std::vector<Cell> cells;  // height × width, row by row
  bool changed = true;      // content changed or window appeared since the last update
  bool deleted = false;
  std::unique_ptr<Window> key_bar;  // created on first keys_w; its items are mouse regions
};

struct WindowStack {
  Console* console = nullptr;
  int rows = 0, columns = 0;
  std::vector<std::unique_ptr<Window>> stack;  // bottom first; stack[0] is the base window
  Window* current = nullptr;
  std::vector<Cell> shown;   // what the console shows, rows × columns
  bool shown_valid = false;  // false: every cell is written at the next update
  bool cursor_visible = false;
  bool initial_cursor_visible = true;
  CursorShape shape = CursorShape::underline;
};

struct MouseRegion {
  MouseRect rect;
  int level;
  int code;
  int item;
  std::string name;
  const void* owner = nullptr;
};

struct MouseRegions {
  std::vector<MouseRegion> regions;
  int level = 0;
  MouseState state;
  // After a click on a lower level has been acted on, further events over the same spot are
  // ignored until the button is released, so that one click delivers its key once.
  bool swallowing = false;
  MouseRect swallowed;
  bool wheel_taken = false;  // take_wheel: the wheel's turns give keys
};

struct ToolkitState {
  WindowStack windows;
  std::deque<int> key_queue;  // codes push_key queued, delivered by get_key before the console
  int last_key = 0;           // `last_key` of keys.h names this member
  MouseRegions mouse;
  bool insert_on = false;            // the editor's insert mode: off at start, toggled by Ins
  bool calculator_entry_on = false;  // the pictures' calculator-style numeric entry
  // The ending keys of the field_input call in progress (empty outside one).
  std::span<const int> listed_ending_keys;
};

// The toolkit's one state.
ToolkitState& toolkit();

inline WindowStack& window_stack() { return toolkit().windows; }

// Writes one cell of a window, clipped to it, and marks the window changed.
void put_cell(Window& window, int row, int column, int palette, int ch);

}  // namespace tarvelin::detail
