// Message boxes, yes/no questions and button menus.

#include "forms/message_box.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "forms/field_entry.h"
#include "forms/key_bar.h"
#include "forms/keys.h"
#include "forms/message_topics.h"
#include "forms/mouse.h"
#include "forms/palette.h"
#include "forms/window.h"

namespace tarvelin {
namespace {

constexpr std::size_t kMaxMessage = 512;

std::string format_message(const char* format, va_list args) {
  char buffer[kMaxMessage + 1];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  return buffer;
}

struct BoxLayout {
  int top, left, height, width;
};

// The box of a message: as wide as its longest line (the "^" marks take no cell) plus a margin
// and a border each side, centred on the screen; a line wider than the screen wraps, and the
// box gets a row for every extra row a line wraps into.
BoxLayout box_layout(const std::string& message, int min_text_width) {
  int rows = screen_rows(), columns = screen_columns();
  int room = columns - 4;
  int longest = 0, extra_rows = 0, lines = 1, length = 0;
  auto end_line = [&] {
    longest = std::max(longest, length);
    if (length > room) extra_rows += (length + room - 1) / room - 1;
    length = 0;
  };
  for (char c : message) {
    if (c == '\n') {
      end_line();
      ++lines;
    } else if (c != '^') {
      ++length;
    }
  }
  end_line();
  int text_width = std::min(std::max({longest, min_text_width, 2}), room);
  int height = lines + 4 + extra_rows;
  int width = text_width + 4;
  return {rows / 2 + 1 - height / 2, columns / 2 + 1 - width / 2, height, width};
}

// Opens the box window and writes the message from row 2, column 3.
void open_box(const std::string& message, const BoxLayout& box) {
  open_mouse_level();
  creat_w(box.top, box.left, box.height, box.width);
  clear_w(PAL_BOX, ' ');
  border_w(0, PAL_BOX);
  int row = 2, column = 3, palette = PAL_BOX;
  for (char c : message) {
    if (c == '\n') {
      ++row;
      column = 3;
    } else if (c == '^') {
      palette = palette == PAL_BOX ? PAL_LABEL : PAL_BOX;
    } else {
      if (column >= box.width - 1) {
        ++row;
        column = 3;
      }
      put_w(row, column++, palette, static_cast<unsigned char>(c));
    }
  }
}

void close_box() {
  delete_w();
  close_mouse_level();
}

int upper(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

void draw_button(const Button& b, const ButtonPalettes& p, bool selected) {
  int hot = hot_key_index(b.label);
  int length = static_cast<int>(std::strlen(b.label));
  for (int i = 0; i < length; ++i) {
    int palette = selected ? p.selected : (i == hot ? p.hot : p.normal);
    int ch = static_cast<unsigned char>(b.label[i]);
    put_w(b.row, b.column + i, palette, i == hot ? upper(ch) : ch);
  }
}

// The button Left or Right selects: the nearest on the same row in that direction, from the
// row's last button the one at its other end; alone on its row, the next in list order.
int sideways(std::span<const Button> buttons, int selected, bool right) {
  const Button& cur = buttons[static_cast<std::size_t>(selected)];
  int n = static_cast<int>(buttons.size());
  auto column = [&](int i) { return buttons[static_cast<std::size_t>(i)].column; };
  auto before = [&](int a, int b) { return right ? a < b : a > b; };  // a lies further back
  int nearest = -1, far_end = -1;
  for (int i = 0; i < n; ++i) {
    if (i == selected || buttons[static_cast<std::size_t>(i)].row != cur.row) continue;
    if (before(cur.column, column(i)) && (nearest < 0 || before(column(i), column(nearest)))) nearest = i;
    if (far_end < 0 || before(column(i), column(far_end))) far_end = i;
  }
  if (far_end < 0) return (selected + (right ? 1 : n - 1)) % n;
  return nearest >= 0 ? nearest : far_end;
}

// The button Up or Down selects: on the nearest row in that direction the one in the same
// column, else that row's first; from the top or bottom row the first of the other end's row;
// when every button is on one row, the next in list order.
int vertical(std::span<const Button> buttons, int selected, bool down) {
  const Button& cur = buttons[static_cast<std::size_t>(selected)];
  int n = static_cast<int>(buttons.size());
  bool one_row = std::all_of(buttons.begin(), buttons.end(), [&](const Button& b) { return b.row == cur.row; });
  if (one_row) return (selected + (down ? 1 : n - 1)) % n;
  int target = -1;  // the nearest row in the direction of the move
  for (const Button& b : buttons) {
    bool ahead = down ? b.row > cur.row : b.row < cur.row;
    if (ahead && (target < 0 || (down ? b.row < target : b.row > target))) target = b.row;
  }
  bool wrapped = target < 0;
  if (wrapped) {  // from the bottom row to the top row, and back
    for (const Button& b : buttons)
      if (target < 0 || (down ? b.row < target : b.row > target)) target = b.row;
  }
  int first = -1;
  for (int i = 0; i < n; ++i) {
    const Button& b = buttons[static_cast<std::size_t>(i)];
    if (b.row != target) continue;
    if (first < 0) first = i;
    if (!wrapped && b.column == cur.column) return i;
  }
  return first;
}

}  // namespace

int hot_key_index(const char* label) {
  if (!label) return -1;
  int i = 0;
  while (label[i] == ' ') ++i;
  for (int j = i; label[j]; ++j) {
    char c = label[j];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!') return j;
  }
  return label[i] ? i : -1;
}

int hot_key(const char* label) {
  int i = hot_key_index(label);
  return i < 0 ? 0 : upper(static_cast<unsigned char>(label[i]));
}

namespace {

// The message box proper: the key bar offers help when there is a topic and a viewer to show it.
int show_message(int help_topic, const std::string& message) {
  if (!windows_ready()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  BoxLayout box = box_layout(message, 2);
  open_box(message, box);
  if (help_topic != -1 && help_hook)
    keys_w({{keys::F1, "Help"}, {keys::Enter, "Select"}});
  else
    keys_w({{keys::Enter, "Select"}});
  center_w(box.height - 1, 1, PAL_NORMAL, box.width, "Ok");
  int key;
  for (;;) {
    cursor_w(box.height - 1, 1 + (box.width - 2) / 2);
    key = get_key();
    if (key == keys::Enter || key == keys::Esc || key == 'O' || key == 'o' || key == keys::MRelease) break;
    if ((key == keys::F1 || key == '?') && help_topic != -1) show_help(help_topic);
  }
  close_box();
  last_key = key;
  return 1;
}

}  // namespace

int message_box(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = format_message(format, args);
  va_end(args);
  return show_message(message_help_topic(message, kMessagesHelpTopic), message);
}

int message_box_help(int help_topic, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = format_message(format, args);
  va_end(args);
  return show_message(help_topic, message);
}

namespace {

// The question with "Yes" and "No", starting on the button `start` (0 Yes, 1 No); a question
// asked without a topic takes its text's topic.
int ask_from(int help_topic, int start, const std::string& question) {
  if (!windows_ready()) {
    std::fprintf(stderr, "%s\n", question.c_str());
    return 0;
  }
  if (help_topic == -1) help_topic = message_help_topic(question, -1);
  BoxLayout box = box_layout(question, 6);
  open_box(question, box);
  int c = std::max((box.width - 7) / 2 + 1, 2);
  const Button buttons[] = {{box.height - 1, c, "Yes"}, {box.height - 1, c + 5, "No"}};
  int chosen = button_menu(buttons, {PAL_BOX, PAL_LABEL, PAL_BOX}, start, help_topic);
  close_box();
  return chosen == 0 ? 1 : 0;
}

}  // namespace

int ask_yes_no(int help_topic, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string question = format_message(format, args);
  va_end(args);
  return ask_from(help_topic, 0, question);
}

int ask_yes_no_default_no(int help_topic, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string question = format_message(format, args);
  va_end(args);
  return ask_from(help_topic, 1, question);
}

int button_menu(std::span<const Button> buttons, const ButtonPalettes& palettes, int start, int help_topic) {
  if (buttons.empty()) return -1;
  int n = static_cast<int>(buttons.size());
  int selected = std::clamp(start, 0, n - 1);
  open_mouse_level();
  if (help_topic != -1 && help_hook)
    keys_w({{keys::F1, "Help"}, {keys::Enter, "Accept"}, {keys::Esc, "Exit"}});
  else
    keys_w({{keys::Enter, "Accept"}});
  WindowArea w = current_window();
  for (int i = 0; i < n; ++i) {
    const Button& b = buttons[static_cast<std::size_t>(i)];
    int row = w.row + b.row - 1, left = w.column + b.column - 1;
    add_mouse_region({row, left, row, left + static_cast<int>(std::strlen(b.label)) - 1}, hot_key(b.label), i, "BUTTON");
  }
  int chosen = -1, key = 0;
  for (;;) {
    for (int i = 0; i < n; ++i) draw_button(buttons[static_cast<std::size_t>(i)], palettes, i == selected);
    const Button& sel = buttons[static_cast<std::size_t>(selected)];
    cursor_w(sel.row, sel.column + std::max(hot_key_index(sel.label), 0));
    key = get_key();
    int wanted = upper(key);
    auto hot = std::find_if(buttons.begin(), buttons.end(), [&](const Button& b) { return key < 256 && hot_key(b.label) == wanted; });
    if (hot != buttons.end()) {
      chosen = static_cast<int>(hot - buttons.begin());
      key = keys::Enter;
      break;
    }
    if (key == keys::Enter) { chosen = selected; break; }
    if (key == keys::Tab || key == keys::Esc) break;
    if (key == keys::Left || key == keys::Right || key == ' ') selected = sideways(buttons, selected, key != keys::Left);
    else if (key == keys::Up || key == keys::Down) selected = vertical(buttons, selected, key == keys::Down);
    else if (key == '?' || key == keys::F1) show_help(help_topic);
    else if (key == keys::MPress && mouse_state().name == "BUTTON") selected = mouse_state().item;
  }
  close_mouse_level();
  last_key = key;
  return chosen;
}

}  // namespace tarvelin
