#pragma once
// Inside the toolkit only: the window stack that window.h operates on, so that the key bar and
// the mouse regions can reach a window's key bar. Not for screens.

#include <memory>
#include <vector>

#include "forms/console.h"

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

WindowStack& window_stack();

// Writes one cell of a window, clipped to it, and marks the window changed.
void put_cell(Window& window, int row, int column, int palette, int ch);


}  // namespace tarvelin::detail
