// The key bar of the current window.

#include "forms/key_bar.h"

#include <algorithm>
#include <memory>
#include <string>

#include "forms/keys.h"
#include "forms/mouse.h"
#include "forms/palette.h"
#include "forms/window_stack.h"

namespace tarvelin {

void keys_w(std::initializer_list<KeyItem> items) {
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

  int column = 2;
  for (const KeyItem& item : items) {
    if (item.code == 0 || column > bar.width) break;
    const char* label = item.label ? item.label : "";
    bool joined = label[0] == ',';
    int start = column;
    if (item.code >= 1) {
      for (char ch : key_name(item.code)) detail::put_cell(bar, 1, column++, PAL_BOX, static_cast<unsigned char>(ch));
      if (!joined) ++column;
    }
    int palette = PAL_LABEL;
    for (const char* p = label; *p; ++p) {
      if (*p == '^') {
        palette = palette == PAL_LABEL ? PAL_BOX : PAL_LABEL;
        continue;
      }
      detail::put_cell(bar, 1, column++, palette, static_cast<unsigned char>(*p));
    }
    bool wrote = column > start;
    if (wrote && (item.code > 256 || item.code == ' '))
      add_owned_mouse_region(&bar, {bar.row, start, bar.row, std::min(column - 1, bar.width)}, item.code);
    if (!joined && wrote) column += 2;
  }
  bar.changed = true;
}

}  // namespace tarvelin
