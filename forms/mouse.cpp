// Mouse regions and the turning of console mouse events into key codes.

#include "forms/mouse.h"

#include <algorithm>
#include <vector>

#include "forms/keys.h"
#include "forms/toolkit_state.h"

namespace tarvelin {
namespace {

// A hit: a region or a key bar item, with the level it belongs to.
struct Hit {
  bool found = false;
  MouseRect rect;
  int level = 0;
  int code = 0;
  int item = -1;
  std::string name;
};

using Region = detail::MouseRegion;

detail::MouseRegions& mr() { return detail::toolkit().mouse; }

bool inside(const MouseRect& r, int row, int column) {
  return row >= r.top && row <= r.bottom && column >= r.left && column <= r.right;
}

Hit hit_at(int row, int column) {
  Hit hit;
  auto& regions = mr().regions;
  // No level is checked here, so the hit may belong to a level below the current one;
  // `mouse_event` compares the levels.
  for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
    if (!inside(it->rect, row, column)) continue;
    return {true, it->rect, it->level, it->code, it->item, it->name};
  }
  return hit;
}

}  // namespace

void add_mouse_region(const MouseRect& rect, int code, int item, const std::string& name) {
  auto& m = mr();
  // Code and item are not compared: registering the same rectangle, level and name again with
  // another code keeps the first code and the region's old place in the search order.
  bool known = std::any_of(m.regions.begin(), m.regions.end(), [&](const Region& r) {
    return r.rect == rect && r.level == m.level && r.name == name;
  });
  if (!known) m.regions.push_back({rect, m.level, code, item, name});
}

void add_owned_mouse_region(const void* owner, const MouseRect& rect, int code) {
  auto& m = mr();
  m.regions.push_back({rect, m.level, code, -1, "KEYBAR", owner});
}

// Regions from `add_mouse_region` carry a null owner, so `owner` must not be null or those would
// go as well.
void remove_owned_mouse_regions(const void* owner) {
  std::erase_if(mr().regions, [&](const Region& r) { return r.owner == owner; });
}

void remove_mouse_regions(const std::string& name) {
  auto& m = mr();
  std::erase_if(m.regions, [&](const Region& r) { return r.level == m.level && r.name == name; });
}

void clear_mouse_level() {
  auto& m = mr();
  std::erase_if(m.regions, [&](const Region& r) { return r.level == m.level; });
}

void open_mouse_level() { ++mr().level; }

void close_mouse_level() {
  auto& m = mr();
  // With no region at this level the search gives `end()` and nothing is erased. Level 0 can be
  // emptied this way but stays 0.
  auto first = std::find_if(m.regions.begin(), m.regions.end(), [&](const Region& r) { return r.level == m.level; });
  m.regions.erase(first, m.regions.end());
  if (m.level > 0) --m.level;
}

int mouse_level() { return mr().level; }

const MouseState& mouse_state() { return mr().state; }

void forget_mouse_event() { mr().state = MouseState{}; }

void reset_mouse() { mr() = detail::MouseRegions{}; }

bool take_wheel(bool taken) {
  const bool before = mr().wheel_taken;
  mr().wheel_taken = taken;
  return before;
}

int mouse_event(const InputEvent& event) {
  auto& m = mr();
  // The state is replaced before any test, so an ignored or wheel event also drops the item and
  // name of the event before it.
  m.state = MouseState{event.row, event.column, -1, {}};
  if (event.kind == InputEvent::Kind::mouse_right_release) return keys::Esc;
  if (event.kind == InputEvent::Kind::wheel_up) return m.wheel_taken ? keys::WheelUp : 0;
  if (event.kind == InputEvent::Kind::wheel_down) return m.wheel_taken ? keys::WheelDown : 0;
  bool release = event.kind == InputEvent::Kind::mouse_release;
  bool press = event.kind == InputEvent::Kind::mouse_press;
  if (!release && !press) return 0;

  Hit hit = hit_at(event.row, event.column);
  if (m.swallowing) {
    bool same = hit.found && hit.rect == m.swallowed;
    // A release ends the swallowing wherever it lands, but only an event over the same rectangle
    // is ignored; one elsewhere is handled below.
    if (release) m.swallowing = false;
    if (same) return 0;
  }
  if (hit.found && hit.level == m.level) {
    m.state.item = hit.item;
    m.state.name = hit.name;
    if (release && hit.code > 0) push_key(hit.code);
  } else if (hit.found && hit.level < m.level) {
    // A region of level 0 clicked while level 2 is current queues Esc, Esc and then its code.
    for (int i = hit.level; i < m.level; ++i) push_key(keys::Esc);
    if (hit.code > 0) push_key(hit.code);
    // Only a press has a release still to come. When the release itself did the queueing, nothing
    // is left to swallow.
    m.swallowing = press;
    m.swallowed = hit.rect;
  }
  // The answer does not depend on a hit: a click outside all regions still gives a key, with item
  // -1 in the state.
  return release ? keys::MRelease : keys::MPress;
}

}  // namespace tarvelin
