#pragma once
// Mouse regions: screen rectangles through which clicks become key codes and item choices.
// Each open box, menu or list is one interaction level above the screen under it; a region
// belongs to the level that was current when it was registered. Of the regions under the
// mouse the one registered last wins, whether or not it is covered on the screen. At the current level a press only selects the region's item (see `mouse_state`)
// and a release also queues the region's key code. Over a region of a lower level, a press or a
// release queues one Esc per level in between and then the region's key code, so that the
// pieces above close before the key arrives; the rest of that click is then ignored.
// `get_key` feeds console mouse events through `mouse_event`. The regions belong to the toolkit's
// one state; `init_w` empties them.

#include <string>

#include "forms/console.h"

namespace tarvelin {

// A screen rectangle (rows and columns from 1, inclusive).
struct MouseRect {
  int top = 0, left = 0, bottom = 0, right = 0;
  friend bool operator==(const MouseRect&, const MouseRect&) = default;
};

// Registers a region at the current level: `code` is queued on a release (0 for none), `item`
// is handed to the piece that owns the level. A region equal to a registered one (same
// rectangle, level and name) adds nothing.
void add_mouse_region(const MouseRect& rect, int code, int item, const std::string& name = {});
// Removes the current level's regions with this name.
void remove_mouse_regions(const std::string& name);
// Removes every region of the current level, keeping the level open.
void clear_mouse_level();

// Opens an interaction level above the current one.
void open_mouse_level();
// Closes the current level: removes its regions and every region registered after them.
void close_mouse_level();
// The current level (0 for the screen itself).
int mouse_level();

// What the last mouse event hit: its screen cell and, when it hit a region of the current level,
// that region's item and name (item -1 and an empty name otherwise). The state belongs to the
// key that event gave: once `get_key` delivers any other key it is forgotten (row and column 0,
// no item, no name), so that a mouse key code without a fresh event (a queued or typed 385)
// points at nothing.
struct MouseState {
  int row = 0, column = 0;
  int item = -1;
  std::string name;
};
const MouseState& mouse_state();

// Forgets the last mouse event (see MouseState); `get_key` calls it for every key that no mouse
// event produced.
void forget_mouse_event();

// Whether the wheel's turns give keys::WheelUp and keys::WheelDown: only while a piece that
// scrolls takes them (a full-screen view); otherwise they are passed over, so that no field, list
// or box sees a key it does not know. Returns the setting before.
bool take_wheel(bool taken);

// Feeds one console mouse event through the regions and answers the key `get_key` returns for
// it: keys::MPress, keys::MRelease, keys::Esc (secondary release), or 0 when it is ignored.
int mouse_event(const InputEvent& event);

// Regions that belong to an owner (a key bar registers one per item): registered at the current
// level like any other, and removed together whatever their level.
void add_owned_mouse_region(const void* owner, const MouseRect& rect, int code);
void remove_owned_mouse_regions(const void* owner);

// Empties the regions and levels (used when the toolkit is set up afresh).
void reset_mouse();

}  // namespace tarvelin
