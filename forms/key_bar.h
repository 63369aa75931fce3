#pragma once
// The key bar: one row at the bottom of the screen naming the keys that work at the moment.
// Each window has its own bar, created on first use, shown right above the window and deleted
// with it; a window's bar stays until the next `keys_w` on that window replaces it.

#include <initializer_list>
#include <span>

namespace tarvelin {

// One item: a key code and a label. Code -1 gives a label without a key name; a label beginning
// with "," is joined to the item before (no blanks); "^" in a label switches to the key-name
// palette and back and takes no cell. The pair (-1, "") takes no room.
struct KeyItem {
  int code;
  const char* label;
};

// Replaces the key bar of the current window: cleared in palette 5, key names in palette 2,
// labels in palette 5, from column 2, items two blanks apart (one, when that lets a bar fit that
// two would cut), until the end of the row. Every
// item whose code is above 256 or is the blank becomes a mouse region for its code. Does
// nothing before `init_w`.
void keys_w(std::span<const KeyItem> items);
void keys_w(std::initializer_list<KeyItem> items);

}  // namespace tarvelin
