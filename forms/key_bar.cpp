// The key bar of the current window.

#include "forms/key_bar.h"

#include <algorithm>
#include <memory>
#include <string>

#include "forms/keys.h"
#include "forms/mouse.h"
#include "forms/palette.h"
#include "forms/toolkit_state.h"

namespace tarvelin {

namespace {

// One pass over the items from column 2: `cell` receives each cell with its palette (nullptr to
// measure), `region` each item's first and last column. Items stand `gap` blanks apart. Returns
// the last column written.
template <typename Cell, typename Region>
int lay_out(std::span<const KeyItem> items, int width, int gap, Cell cell, Region region) {
  int column = 2, last = 0;
  for (const KeyItem& item : items) {
    if (item.code == 0 || column > width) break;
    const char* label = item.label ? item.label : "";
    const bool joined = label[0] == ',';
    const int start = column;
    auto put = [&](int palette, char ch) {
      cell(column, palette, ch);
      last = column++;
    };
    if (item.code >= 1) {
      for (char ch : key_name(item.code)) put(PAL_BOX, ch);
      if (!joined) ++column;
    }
    int palette = PAL_LABEL;
    for (const char* p = label; *p; ++p) {
      if (*p == '^') {
        palette = palette == PAL_LABEL ? PAL_BOX : PAL_LABEL;
        continue;
      }
      put(palette, *p);
    }
    const bool wrote = column > start;
    if (wrote) region(item.code, start, column - 1);
    if (!joined && wrote) column += gap;
  }
  return last;
}

}  // namespace

void keys_w(std::span<const KeyItem> items) {
  auto& s = detail::window_stack();
  if (!s.console || !s.current) return;
  detail::Window& owner = *s.current;
  if (!owner.key_bar) {
    owner.key_bar = std::make_unique<detail::Window>();
    owner.key_bar->row = s.rows;
    owner.key_bar->height = 1;
    owner.key_bar->width = s.columns;
    owner.key_bar->cells.resize(static_cast<std::size_t>(s.columns));
  }
  detail::Window& bar = *owner.key_bar;
  for (int c = 1; c <= bar.width; ++c) detail::put_cell(bar, 1, c, PAL_LABEL, ' ');
  remove_owned_mouse_regions(&bar);

  // Two blanks between items; one when that makes a bar fit that would otherwise be cut.
  const auto nothing = [](int, int, char) {};
  const auto no_region = [](int, int, int) {};
  int gap = 2;
  if (lay_out(items, bar.width, 2, nothing, no_region) > bar.width &&
      lay_out(items, bar.width, 1, nothing, no_region) <= bar.width)
    gap = 1;
  lay_out(
      items, bar.width, gap,
      [&bar](int column, int palette, char ch) {
        detail::put_cell(bar, 1, column, palette, static_cast<unsigned char>(ch));
      },
      [&bar](int code, int first, int last) {
        if (code > 256 || code == ' ')
          add_owned_mouse_region(&bar, {bar.row, first, bar.row, std::min(last, bar.width)}, code);
      });
  bar.changed = true;
}

void keys_w(std::initializer_list<KeyItem> items) { keys_w(std::span<const KeyItem>(items.begin(), items.size())); }

}  // namespace tarvelin
