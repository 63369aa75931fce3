// The choice list.

#include "forms/choice_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "forms/field_entry.h"
#include "forms/key_bar.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/mouse.h"
#include "forms/palette.h"
#include "forms/window.h"

namespace tarvelin {
namespace {

// Halves go up, toward positive infinity: 2.5 gives 3 and -2.5 gives -2.
double round_half_up(double x) { return std::floor(x + 0.5); }

// One item as laid out: its place in the full grid of columns, before any sideways shift.
struct Entry {
  int row;     // window row
  int column;  // index of the item's column, from 0
  const char* text;
  int hot;     // hot key
};

// The entry table comes from calloc, so it has to be released with free and not with delete.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// Sizes are in character cells. first_row is also the window column where items begin, since a
// titled window has a border one cell wide on both axes.
struct Layout {
  int first_row = 1;   // f: 1 untitled, 2 titled
  int per_column = 1;  // R
  int item_width = 1;  // m
  int columns = 1;     // all columns of items
  int visible = 1;     // columns inside the window
  int top = 1, left = 1, height = 1, width = 1;
  int track = 1;       // cells of the item area, and so of the scroll track
};

// Fills columns from top to bottom and sizes the window in whole column steps. For 20 items of
// width 10 in a titled area 10 high and 30 wide: 8 rows a column, 3 columns, a step of 11 and a
// width of 34, cut to 23 to fit; the track is then 21 cells and 2 columns are visible.
Layout lay_out(int count, std::span<const char* const> items, const char* title, const ListArea& area, bool titled) {
  Layout l;
  l.first_row = titled ? 2 : 1;
  int frame = titled ? 2 : 0;
  // One row besides the items is kept back at the bottom, for the lower border or the scroll bar;
  // a titled window also gives up its top row.
  l.per_column = std::max(area.height - l.first_row, 1);
  for (const char* item : items) l.item_width = std::max(l.item_width, static_cast<int>(std::strlen(item ? item : "")));
  int step = l.item_width + 1;
  l.columns = (count + l.per_column - 1) / l.per_column;
  l.height = std::min(l.per_column, count) + l.first_row;
  l.width = l.columns * step - 1 + frame;
  int title_width = title ? static_cast<int>(std::strlen(title)) + frame : 0;
  // A single column may take the exact title width, but several columns grow by whole steps.
  if (title_width > l.width) {
    if (l.columns == 1) l.width = title_width;
    else while (l.width < title_width) l.width += step;
  }
  while (l.width > area.width && l.width - step >= l.item_width + frame) l.width -= step;
  l.track = l.width - frame;
  l.visible = std::max((l.track + 1) / step, 1);
  l.top = area.top + (area.height - l.height) / 2;
  l.left = area.left + (area.width - l.width) / 2;
  return l;
}

// Runs the selection over entries it does not own; the table must outlive the object. selected_ is
// an index into all items, and first_column_ is the leftmost column shown, which changes only to
// keep the selection in view.
class List {
 public:
  List(Entry* entries, int count, const Layout& layout, const char* title, bool titled, int help)
      : entries_(entries), count_(count), l_(layout), title_(title), titled_(titled), help_(help) {}
  int run(int start);

 private:
  void draw();
  void keep_selection_visible();
  int column_move(bool right) const;
  int track_item(int column) const;
  int next_with_hot_key(int key) const;
  bool on_item(const MouseState& m) const;

  Entry* entries_;
  int count_;
  Layout l_;
  const char* title_;
  bool titled_;
  int help_;
  int selected_ = 0;
  int first_column_ = 0;
};

// Shifts by the smallest amount that brings the selected column in: with 2 visible columns
// starting at 0, selecting column 2 makes column 1 the first.
void List::keep_selection_visible() {
  int column = entries_[selected_].column;
  if (column < first_column_) first_column_ = column;
  if (column >= first_column_ + l_.visible) first_column_ = column - l_.visible + 1;
}

void List::draw() {
  clear_w(PAL_NORMAL, ' ');
  if (titled_) {
    border_w(0, PAL_LABEL);
    center_w(1, 1, PAL_LABEL, l_.width, "%s", title_ ? title_ : "");
  }
  // The regions depend on the sideways shift, so each redraw drops the old ones and registers only
  // the items now shown.
  clear_mouse_level();
  int f = l_.first_row, step = l_.item_width + 1;
  int cursor_row = 1, cursor_column = 1;
  for (int k = 0; k < count_; ++k) {
    const Entry& e = entries_[k];
    int shown = e.column - first_column_;
    if (shown < 0 || shown >= l_.visible) continue;
    int column = f + shown * step;
    bool selected = k == selected_;
    print_n_w(e.row, column, selected ? PAL_BOX : PAL_NORMAL, l_.item_width, e.text);
    int hot = hot_key_index(e.text);
    if (hot >= 0) {
      int hot_column = column + hot;
      put_w(e.row, hot_column, selected ? PAL_BOX : PAL_LABEL, e.hot);
      if (selected) { cursor_row = e.row; cursor_column = hot_column; }
    } else if (selected) {
      cursor_row = e.row;
      cursor_column = column;
    }
    // Mouse regions use screen coordinates while printing uses window ones; both count from 1,
    // hence the - 1 when the window origin is added.
    add_mouse_region({l_.top + e.row - 1, l_.left + column - 1, l_.top + e.row - 1, l_.left + column + l_.item_width - 2}, 0, k, "ITEM");
  }
  if (l_.visible < l_.columns) {
    int bar_row = l_.height;
    fill_w(bar_row, f, PAL_NORMAL, l_.track, 176);
    // The thumb stands at the selected item's share of the track: item 10 of 20 on 21 cells gives
    // 10.5, rounded to cell 11. The limits here and on the length keep it from running past the
    // end of the track.
    int start = std::min(static_cast<int>(round_half_up(static_cast<double>(selected_) * l_.track / count_)), l_.track - 1);
    int length = std::max((l_.track + count_ - 1) / count_, 1);
    fill_w(bar_row, f + start, PAL_BOX, std::min(length, l_.track - start), 255);
    int row = l_.top + bar_row - 1;
    add_mouse_region({row, l_.left + f - 1, row, l_.left + f + l_.track - 2}, 0, -1, "TRACK");
  }
  cursor_w(cursor_row, cursor_column);
}

// Left and Right move a whole column (R items), wrapping between the first and last columns in
// the same row; a row the target column does not reach gives the last item.
int List::column_move(bool right) const {
  int r = l_.per_column;
  int column = selected_ / r, row = selected_ % r;
  int target = right ? (column + 1) % l_.columns : (column + l_.columns - 1) % l_.columns;
  int item = target * r + row;
  return item < count_ ? item : count_ - 1;
}

// Reverses the thumb placement: cell 11 of 21 with 20 items gives 10.47 and so item 10. It
// truncates when there are fewer items than cells, so that neighbouring cells share an item, and
// rounds otherwise.
int List::track_item(int screen_column) const {
  int x = screen_column - (l_.left + l_.first_row - 1);
  double exact = static_cast<double>(x) * count_ / l_.track;
  int item = count_ >= l_.track ? static_cast<int>(round_half_up(exact)) : static_cast<int>(exact);
  return std::clamp(item, 0, count_ - 1);
}

// True when the mouse event hit one of this list's items: the region's item is checked
// against the list, whatever the region claims.
bool List::on_item(const MouseState& m) const { return m.name == "ITEM" && m.item >= 0 && m.item < count_; }

// The search starts after the selection and ends on it, so repeated presses cycle through items
// sharing a key, and a sole match stays selected. Lower-case letters are folded to upper case
// before the comparison.
int List::next_with_hot_key(int key) const {
  if (key > 255) return -1;
  int wanted = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
  for (int step = 1; step <= count_; ++step) {
    int k = (selected_ + step) % count_;
    if (entries_[k].hot == wanted) return k;
  }
  return -1;
}

// Needs at least one item, or the clamp has no valid range. Returns the accepted index, or -1
// after Tab or Esc; last_key tells the caller which key ended the list.
int List::run(int start) {
  selected_ = std::clamp(start, 0, count_ - 1);
  int chosen = -1, key = 0;
  for (;;) {
    keep_selection_visible();
    draw();
    key = get_key();
    // Hot keys are tried before the commands, so an item whose hot key is also a command character
    // wins over that command.
    if (int k = next_with_hot_key(key); k >= 0) { selected_ = k; continue; }
    const MouseState& m = mouse_state();
    if (key == keys::Home) selected_ = 0;
    else if (key == keys::End) selected_ = count_ - 1;
    else if (key == keys::Up) selected_ = (selected_ + count_ - 1) % count_;
    else if (key == keys::Down) selected_ = (selected_ + 1) % count_;
    else if (key == keys::Left || key == keys::Right || key == ' ') selected_ = column_move(key != keys::Left);
    else if (key == '?' || key == keys::F1) show_help(help_);
    else if (key == keys::Tab || key == keys::Esc) break;
    else if (key == keys::Enter) { chosen = selected_; break; }
    else if ((key == keys::MPress || key == keys::MRelease) && m.name == "TRACK") selected_ = track_item(m.column);
    else if (key == keys::MPress && on_item(m)) selected_ = m.item;
    else if (key == keys::MRelease && on_item(m)) {
      // A click on an item accepts it as Enter does.
      chosen = m.item;
      // A click is reported as Enter, so callers checking last_key need no case for the mouse.
      key = keys::Enter;
      break;
    }
  }
  last_key = key;
  return chosen;
}

}  // namespace

// Returns the chosen index, -1 when the list is empty or was left without a choice, and -2 when
// the table cannot be allocated. A single item is accepted at once as if by Enter, without opening
// a window.
int choice_list(std::span<const char* const> items, const char* title, int start, const ListArea& area,
                bool titled, int help_topic) {
  int count = static_cast<int>(items.size());
  if (count == 1) {
    last_key = keys::Enter;
    return 0;
  }
  if (count == 0) return -1;
  std::unique_ptr<Entry, FreeDeleter> table(static_cast<Entry*>(std::calloc(items.size(), sizeof(Entry))));
  // Nothing has been opened yet, so this return has no screen or mouse state to undo.
  if (!table) return -2;
  Layout layout = lay_out(count, items, title, area, titled);
  for (int k = 0; k < count; ++k) {
    const char* text = items[static_cast<std::size_t>(k)] ? items[static_cast<std::size_t>(k)] : "";
    // With 8 rows a column and a title, item 10 lands in window row 4 of column 1. A null text is
    // shown as an empty one.
    table.get()[k] = {layout.first_row + k % layout.per_column, k / layout.per_column, text, hot_key(text)};
  }

  // The cursor state, mouse level and window set up from here are all undone after the run, so the
  // screen beneath gets its own mouse regions and cursor back.
  int visible = cursor_show(1);
  open_mouse_level();
  creat_w(layout.top, layout.left, layout.height, layout.width);
  if (help_topic != -1 && help_hook) {
    if (layout.columns > 1)
      keys_w({{keys::F1, "Help"}, {keys::Enter, "Accept"}, {keys::Tab, "Back"}, {keys::Home, "1st"},
              {keys::End, "Last"}, {keys::Left, ","}, {keys::Right, ","}, {keys::Up, ","}, {keys::Down, ","},
              {-1, "^Letter^ Move"}, {keys::Esc, "Exit"}});
    else
      keys_w({{keys::F1, "Help"}, {keys::Enter, "Accept"}, {keys::Tab, "Back"}, {keys::Home, "1st"},
              {keys::End, "Last"}, {keys::Up, ","}, {keys::Down, ","}, {-1, "^Letter^ Move"}, {keys::Esc, "Exit"}});
  } else {
    keys_w({{keys::Enter, "Accept"}});
  }
  int chosen = List(table.get(), count, layout, title, titled, help_topic).run(start);
  delete_w();
  close_mouse_level();
  refresh_w();
  cursor_show(visible);
  return chosen;
}

}  // namespace tarvelin
