// The help viewer's page: its item list, scrolling and selection.

#include "help/help_page.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <string_view>

#include "forms/keys.h"
#include "help/help_topic.h"

namespace tarvelin {
namespace {

// Buttons are written between the left- and right-pointing triangles.
std::string button(std::string_view word) {
  std::string label;
  label.reserve(word.size() + 2);
  label += '\x11';
  label += word;
  label += '\x10';
  return label;
}

// The items every topic shows, by row, then column.
std::vector<HelpItem> fixed_items() {
  return {
      {1, 80, 1, 80, kHelpItemUp, keys::Up, "", "", 0},  // the frame's up arrow
      {2, 3, 2, 12, kHelpItemContents, 'c', button("Contents"), "contents", 0},
      {2, 14, 2, 20, kHelpItemIndex, 'i', button("Index"), "index", 0},
      {2, 22, 2, 27, kHelpItemBack, 'b', button("Back"), "", 0},
      {2, 65, 2, 78, kHelpItemHelpOnHelp, 'h', button("Help on Help"), "help", 0},
      {kHelpTrackTop, 80, kHelpTrackBottom, 80, kHelpItemTrack, 0, "", "", 0},
      // The thumb stays after the track, so that a click on it finds the thumb first.
      {12, 80, 12, 80, kHelpItemThumb, 0, " ", "", 0},
      {23, 80, 23, 80, kHelpItemDown, keys::Down, "", "", 0},  // the frame's down arrow
      {24, 2, 24, 9, kHelpItemHome, keys::Home, "^Home^ Top", "", 0},
      {24, 11, 24, 20, kHelpItemEnd, keys::End, "^End^ Bottom", "", 0},
      {24, 22, 24, 23, kHelpItemUp, keys::Up, "^\x18^,", "", 0},
      {24, 24, 24, 25, kHelpItemDown, keys::Down, "^\x19^,", "", 0},
      {24, 26, 24, 30, kHelpItemPgUp, keys::PgUp, "^PgUp^,", "", 0},
      {24, 31, 24, 41, kHelpItemPgDn, keys::PgDn, "^PgDn^ Scroll", "", 0},
      {24, 43, 24, 44, kHelpItemLeft, keys::Left, "^\x1b^,", "", 0},
      {24, 45, 24, 46, kHelpItemRight, keys::Right, "^\x1a^,", "", 0},
      {24, 47, 24, 57, kHelpItemLetterKeys, 0, "^Letter^ Move", "", 0},
      {24, 59, 24, 70, kHelpItemEnter, keys::Enter, "^Enter^ Select", "", 0},
      {24, 72, 24, 79, kHelpItemEsc, keys::Esc, "^Esc^ Exit", "", 0},
  };
}

// The buttons a topic's ":r" control lines may add, all on row 2.
struct TopicButton {
  std::string_view keyword;
  std::string_view word;
  int left, right;
  int type;
  char key;
};
constexpr std::array<TopicButton, 5> kTopicButtons = {{
    {"prv", "Prev", 29, 34, kHelpItemPrev, 'p'},
    {"nxt", "Next", 36, 41, kHelpItemNext, 'n'},
    {"up", "Up", 43, 46, kHelpItemUpButton, 'u'},
    {"how", "How-to", 48, 55, kHelpItemHowTo, 'h'},
    {"des", "Description", 48, 60, kHelpItemDescription, 'd'},
}};

// Room for the longest line text and its terminator.
constexpr std::size_t kLineBuffer = 256;

std::string line_text(std::span<std::uint8_t> topic, int line) {
  std::array<char, kLineBuffer> text{};
  if (help_line_text(topic, line, text) == 0) return {};
  return text.data();
}

bool is_letter(int key) { return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z'); }
int lower(int key) { return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key; }

}  // namespace

bool help_item_selectable(const HelpItem& item) { return is_letter(item.key); }

HelpPage::HelpPage() : items_(fixed_items()) {}

void HelpPage::start(std::span<std::uint8_t> topic) {
  items_ = fixed_items();
  top_line_ = 1;
  selected_ = -1;
  help_show_control_lines(topic, false);
  line_count_ = help_line_count(topic);
  add_topic_buttons(topic);
  add_links(topic);
}

// Control lines lead the topic; ":r" and a keyword names a button and its target.
void HelpPage::add_topic_buttons(std::span<std::uint8_t> topic) {
  help_show_control_lines(topic, true);
  for (int n = 1;; ++n) {
    const std::string text = line_text(topic, n);
    if (text.empty() || text[0] != ':') break;
    if (text.size() < 2 || text[1] != 'r') continue;
    std::string_view rest(text);
    rest.remove_prefix(2);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    for (const auto& b : kTopicButtons) {
      if (!rest.starts_with(b.keyword)) continue;
      const bool present = std::any_of(items_.begin(), items_.end(), [&](const HelpItem& i) { return i.type == b.type; });
      if (!present) {
        // The target follows the keyword and one separating character.
        const std::size_t skip = b.keyword.size() + 1;
        std::string target = rest.size() > skip ? std::string(rest.substr(skip)) : std::string();
        add({2, b.left, 2, b.right, b.type, b.key, button(b.word), std::move(target), 0});
      }
      break;
    }
  }
  help_show_control_lines(topic, false);
}

void HelpPage::add_links(std::span<std::uint8_t> topic) {
  int text_line = 0;
  std::string text;
  for (auto link = help_next_link(topic, 1, 1); link; link = help_next_link(topic, link->line, link->end + 1)) {
    if (link->line != text_line) {
      text_line = link->line;
      text = line_text(topic, text_line);
    }
    const auto start = static_cast<std::size_t>(link->start - 1);
    std::string label = start < text.size() ? text.substr(start, static_cast<std::size_t>(link->end - link->start + 1)) : "";
    const int key = label.empty() ? 0 : static_cast<unsigned char>(label[0]);
    const int row = link->line + kHelpTextTop - 1;
    add({row, link->start + 2, row, link->end + 2, kHelpItemLink, key, std::move(label), std::move(link->target), link->line});
  }
}

// Keeps the list ordered by row, then column; an item goes after those at the same place.
void HelpPage::add(HelpItem item) {
  const auto at = std::upper_bound(items_.begin(), items_.end(), item, [](const HelpItem& a, const HelpItem& b) {
    return a.top != b.top ? a.top < b.top : a.left < b.left;
  });
  items_.insert(at, std::move(item));
}

int HelpPage::row_of(const HelpItem& item) const {
  if (item.type == kHelpItemLink) return item.line + kHelpTextTop - top_line_;
  if (item.type == kHelpItemThumb) return thumb_row();
  return item.top;
}

bool HelpPage::visible(const HelpItem& item) const {
  if (item.type != kHelpItemLink) return true;
  const int row = row_of(item);
  return row >= kHelpTextTop && row <= kHelpTextBottom;
}

bool HelpPage::navigate(int key) {
  switch (key) {
    case keys::Up: scroll_to(top_line_ - 1); return true;
    case keys::Down: scroll_to(top_line_ + 1); return true;
    case keys::PgUp: scroll_to(top_line_ - kHelpTextRows); return true;
    case keys::PgDn: scroll_to(top_line_ + kHelpTextRows); return true;
    case keys::Home: scroll_to(1); return true;
    case keys::End: scroll_to(line_count_ - (kHelpTextRows - 1)); return true;
    case keys::Left: select_step(false); return true;
    case keys::Right: select_step(true); return true;
    default: break;
  }
  if (!is_letter(key)) return false;
  select_letter(key);
  return true;
}

void HelpPage::select(int index) {
  assert(index >= 0 && static_cast<std::size_t>(index) < items_.size());
  selected_ = index;
  bring_into_view();
}

void HelpPage::scroll_to(int top_line) {
  top_line_ = std::max(std::min(top_line, line_count_ - (kHelpTextRows - 1)), 1);
}

// A lower-case letter searches forward from the selection, an upper-case one backward; with
// nothing selected the search starts before the first item (forward) or after the last.
void HelpPage::select_letter(int key) {
  const int n = static_cast<int>(items_.size());
  const int step = key >= 'a' ? 1 : -1;
  const int from = selected_ >= 0 ? selected_ : (step > 0 ? -1 : n);
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    const HelpItem& item = items_[static_cast<std::size_t>(i)];
    if (help_item_selectable(item) && lower(item.key) == lower(key)) {
      select(i);
      return;
    }
  }
}

void HelpPage::select_step(bool forward) {
  const int n = static_cast<int>(items_.size());
  const int step = forward ? 1 : -1;
  const int from = selected_ >= 0 ? selected_ : (forward ? -1 : n);
  for (int k = 1; k <= n; ++k) {
    const int i = ((from + step * k) % n + n) % n;
    if (help_item_selectable(items_[static_cast<std::size_t>(i)])) {
      select(i);
      return;
    }
  }
}

// A cross-reference selected out of view is brought to the middle of the text area.
void HelpPage::bring_into_view() {
  const HelpItem& item = items_[static_cast<std::size_t>(selected_)];
  if (!visible(item)) scroll_to(item.line - 12);
}

int HelpPage::thumb_row() const {
  // A topic that fits the text area is seen from its start: the thumb stands at the top.
  if (line_count_ <= kHelpTextRows) return kHelpTrackTop;
  const double x = static_cast<double>(top_line_ + 9) / line_count_;
  const int track = kHelpTrackBottom - kHelpTrackTop + 1;  // 21 rows
  // The rounding reaches one row past the track for topics of several hundred lines; the thumb
  // stays on the track rather than cover the frame's down arrow.
  return std::min(kHelpTrackTop + static_cast<int>(x * track + 0.5), kHelpTrackBottom);
}

int HelpPage::item_at(int row, int column) const {
  for (int i = static_cast<int>(items_.size()) - 1; i >= 0; --i) {
    const HelpItem& item = items_[static_cast<std::size_t>(i)];
    if (!visible(item)) continue;
    const int top = row_of(item);
    const int bottom = top + item.bottom - item.top;
    if (row >= top && row <= bottom && column >= item.left && column <= item.right) return i;
  }
  return -1;
}

}  // namespace tarvelin
