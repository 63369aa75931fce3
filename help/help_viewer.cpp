// The help viewer: loading topics, the full-screen window with its frame, text and items, and
// the key loop.

#include "help/help_viewer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/mouse.h"
#include "forms/palette.h"
#include "forms/window.h"
#include "help/help_format.h"
#include "help/help_topic.h"

namespace tarvelin {
namespace {

constexpr const char* kLoadFailed = "Unable to load requested help topic\n\"%s\", number %ld\nReason: %s";
constexpr const char* kNoTarget = "<Unknown topic>";
constexpr const char* kCannotGoBack = "Can't go back any further.";

constexpr std::array<const char*, 5> kReasonTexts = {
    "Unknown error.\nPlease contact Kestovar.",
    "Out of memory.",
    "Bad context number.\nPlease contact Kestovar.",
    "Can't find help topic.\nPlease contact Kestovar.",
    "Text decompression error.\nPlease contact Kestovar.",
};
constexpr const char* kNoFileText = "Can't open help file.\nMake sure this file exists:\n";
constexpr std::size_t kNoFileTextSize = 195;  // characters, the path cut to fit

// Palettes of the viewer's window.
constexpr int kPalFrame = PAL_LABEL;          // the frame; the key highlight's trailing text
constexpr int kPalTrack = PAL_RESULT;         // the track, the frame's arrows, the text area
constexpr int kPalItem = PAL_HELP_ITEM;       // items
constexpr int kPalSelected = PAL_HELP_SELECTED;  // the selected item and the buttons' triangles
constexpr int kPalKeyName = PAL_BOX;          // key names between "^" marks
constexpr int kPalRunBase = PAL_RESULT;       // a colour run of attribute a is drawn in 9 + a
constexpr int kLastPalette = kPaletteCount - 1;

constexpr std::uint8_t kFrameUpArrow = 0x1E;
constexpr std::uint8_t kFrameDownArrow = 0x1F;
constexpr std::uint8_t kTriangleRight = 0x10;
constexpr std::uint8_t kTriangleLeft = 0x11;
constexpr int kTrackGlyph = border_glyph(4, BORDER_VERTICAL);  // the solid block

constexpr int kButtonRow = 2;
constexpr int kFrameBottom = 23;
constexpr int kFrameRight = 80;

// Room for the colour runs of the longest line: a pair per character and the closing entries.
constexpr std::size_t kRunBuffer = 2 * 256 + 3;

bool follows_target(int type) {
  return type == kHelpItemLink || type == kHelpItemContents || type == kHelpItemIndex ||
         type == kHelpItemHelpOnHelp || (type >= kHelpItemUpButton && type <= kHelpItemDescription);
}

bool acts_as_key(int type) { return type >= kHelpItemHome && type <= kHelpItemEsc; }

void frame_glyph(int row, int column, int position) {
  put_w(row, column, BORDER_PALETTE + kPalFrame, border_glyph(0, position));
}

void frame_line(int row) {
  fill_w(row, 2, BORDER_PALETTE + kPalFrame, kFrameRight - 2, border_glyph(0, BORDER_HORIZONTAL));
}

// The text of a field of a line (help_format.h): the window's first or last year, or their
// last two digits; "?" in each cell while the window is not known.
std::string field_value(std::uint8_t marker, int window_first) {
  const auto width = static_cast<std::size_t>(help_format::field_width(marker));
  if (window_first <= 0) return std::string(width, '?');
  const bool first = marker == help_format::kFieldWindowFirst || marker == help_format::kFieldWindowFirstYY;
  std::array<char, 8> digits{};
  std::snprintf(digits.data(), digits.size(), "%04d", (first ? window_first : window_first + 99) % 10000);
  return std::string(digits.data() + 4 - width, width);
}

// Fills in the fields of a line's text: each run of a marker byte takes the value's characters.
void fill_fields(std::span<char> text, int window_first) {
  for (std::size_t i = 0; i < text.size() && text[i] != 0;) {
    const auto marker = static_cast<std::uint8_t>(text[i]);
    if (!help_format::is_field_marker(marker)) {
      ++i;
      continue;
    }
    const std::string value = field_value(marker, window_first);
    for (std::size_t k = 0; k < value.size() && i < text.size() && text[i] == static_cast<char>(marker); ++k, ++i)
      text[i] = value[k];
  }
}

std::unique_ptr<HelpViewer>& viewer_slot() {
  static std::unique_ptr<HelpViewer> viewer;
  return viewer;
}

}  // namespace

void HelpViewer::TopicBuffer::Free::operator()(std::uint8_t* p) const { std::free(p); }

bool HelpViewer::TopicBuffer::reserve(std::size_t size) {
  if (size <= capacity_ && data_) return true;
  // Plain allocation, so that a topic too large for the memory left is a reason, not an exit.
  auto* grown = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(size, 1)));
  if (grown == nullptr) return false;
  data_.reset(grown);
  capacity_ = size;
  return true;
}

HelpViewer::HelpViewer() = default;
HelpViewer::~HelpViewer() = default;

void HelpViewer::init(std::string_view path) {
  std::array<char, kNoFileTextSize + 1> text{};
  const std::string path_text(path);
  std::snprintf(text.data(), text.size(), "%s   %s", kNoFileText, path_text.c_str());
  missing_file_ = text.data();
  const HelpContext opened = reader_.help_open(path);
  if (help_open_failed(opened)) {
    file_ = 0;
    reason_ = kHelpReasonNoFile;
    return;
  }
  file_ = opened;
  reason_ = kHelpReasonUnknown;
}

std::string HelpViewer::reason_text() const {
  if (reason_ == kHelpReasonNoFile) return missing_file_;
  const auto index = static_cast<std::size_t>(reason_);
  return index < kReasonTexts.size() ? kReasonTexts[index] : kReasonTexts[0];
}

void HelpViewer::show_help(int context_number) {
  if (context_number < 0) return;
  const int cursor_was = cursor_show(0);
  const std::string name = std::to_string(context_number);
  const HelpContext context = file_ != 0 ? reader_.help_find_context(name, file_) : 0;
  bool loaded = false;
  if (context == 0) {
    if (reason_ == kHelpReasonUnknown) reason_ = kHelpReasonNoTopic;
  } else {
    loaded = load_topic(context);
  }
  if (loaded) {
    run_visit(context);
  } else {
    report(name, context);
  }
  compressed_.release();
  topic_.release();
  spare_.release();
  topic_size_ = 0;
  cursor_show(cursor_was);
  if (cursor_was) cursor_shape(insert_mode() ? CursorShape::block : CursorShape::underline);
}

bool HelpViewer::fail(int reason) {
  reason_ = reason;
  return false;
}

// Reads and decompresses the topic of `context` into the spare buffer and, on success, makes it
// the topic on screen; on failure the topic on screen is left whole and the reason set.
bool HelpViewer::load_topic(HelpContext context) {
  if (context == 0) return fail(kHelpReasonNoTopic);
  const std::size_t size = reader_.help_topic_size(context);
  if (!compressed_.reserve(size)) return fail(kHelpReasonNoMemory);
  const std::size_t needed = reader_.help_read_topic(context, compressed_.first(size));
  if (needed == 0) return fail(kHelpReasonBadContext);
  if (!spare_.reserve(needed)) return fail(kHelpReasonNoMemory);
  if (reader_.help_decompress(compressed_.first(size), spare_.first(needed), context) != 0)
    return fail(kHelpReasonDecompress);
  topic_.swap(spare_);
  topic_size_ = needed;
  return true;
}

// Shows why a request failed; the reason then ends, unless it is the missing help file.
void HelpViewer::report(const std::string& name, HelpContext context) {
  // The viewer's own messages offer no help: F1 there would open the viewer inside itself.
  message_box_help(-1, kLoadFailed, name.c_str(), static_cast<long>(context), reason_text().c_str());
  if (reason_ != kHelpReasonNoFile) reason_ = kHelpReasonUnknown;
}

void HelpViewer::enter_topic(HelpContext context) {
  current_ = context;
  pressed_ = -1;
  page_.start(topic());
}

void HelpViewer::run_visit(HelpContext context) {
  creat_w(1, 1, screen_rows(), screen_columns());
  // One region over the whole window keeps clicks away from the pieces under it; the viewer
  // finds the item under the pointer itself.
  open_mouse_level();
  add_mouse_region({1, 1, screen_rows(), screen_columns()}, 0, -1, "HELP");
  draw_frame();
  enter_topic(context);
  back_count_ = 0;
  for (;;) {
    paint();
    const int key = get_key();
    if (key == keys::Esc) break;
    act(key);
  }
  page_ = HelpPage();
  reader_.help_history_clear();
  back_count_ = 0;
  current_ = 0;
  delete_w();
  close_mouse_level();
}

void HelpViewer::act(int key) {
  if (page_.navigate(key)) return;
  switch (key) {
    case keys::Enter:
      if (page_.selected() >= 0) follow(page_.items()[static_cast<std::size_t>(page_.selected())]);
      return;
    case keys::MPress:
      pressed_ = page_.item_at(mouse_state().row, mouse_state().column);
      return;
    case keys::MRelease: {
      const int item = page_.item_at(mouse_state().row, mouse_state().column);
      const bool same = item >= 0 && item == pressed_;
      pressed_ = -1;
      if (same) click(item);
      return;
    }
    default:
      return;
  }
}

// A click on an item: the key items act as their key, the track pages towards the pointer, and
// buttons and cross-references are selected and followed.
void HelpViewer::click(int index) {
  const HelpItem& item = page_.items()[static_cast<std::size_t>(index)];
  if (acts_as_key(item.type)) {
    push_key(item.key);
  } else if (item.type == kHelpItemTrack) {
    const int row = mouse_state().row;
    if (row < page_.thumb_row()) push_key(keys::PgUp);
    if (row > page_.thumb_row()) push_key(keys::PgDn);
  } else if (item.type != kHelpItemThumb && item.type != kHelpItemLetterKeys) {
    page_.select(index);
    follow(item);
  }
}

void HelpViewer::follow(const HelpItem& chosen) {
  const HelpItem item = chosen;  // the page's items are replaced when the topic changes
  const bool back = item.type == kHelpItemBack;
  HelpContext target = 0;
  if (back) {
    if (back_count_ == 0) {
      message_box_help(-1, "%s", kCannotGoBack);
      return;
    }
    target = reader_.help_history_pop();
    --back_count_;
  } else if (follows_target(item.type)) {
    // The current topic's database first, from its own context string on; then the whole file.
    target = reader_.help_find_context(item.target, current_);
    if (target == 0 && current_ != file_) target = reader_.help_find_context(item.target, file_);
  } else {
    return;
  }
  if (reader_.help_same_topic(target, current_)) return;
  if (!load_topic(target)) {
    report(item.target.empty() ? kNoTarget : item.target, target);
    return;
  }
  if (!back) {
    reader_.help_history_push(current_);
    // The history keeps the last 20 topics; Back can undo no more steps than it holds.
    back_count_ = std::min(back_count_ + 1, HelpReader::kHistorySize);
  }
  enter_topic(target);
}

void HelpViewer::draw_frame() {
  frame_glyph(1, 1, BORDER_TOP_LEFT);
  frame_glyph(1, kFrameRight, BORDER_TOP_RIGHT);
  frame_glyph(kFrameBottom, 1, BORDER_BOTTOM_LEFT);
  frame_glyph(kFrameBottom, kFrameRight, BORDER_BOTTOM_RIGHT);
  frame_line(1);
  frame_line(3);
  frame_line(kFrameBottom);
  frame_glyph(3, 1, BORDER_LEFT_TEE);
  frame_glyph(2, 1, BORDER_VERTICAL);
  fill_col_w(kHelpTextTop, 1, BORDER_PALETTE + kPalFrame, kHelpTextRows, border_glyph(0, BORDER_VERTICAL));
  put_w(1, kFrameRight, kPalTrack, kFrameUpArrow);
  put_w(kFrameBottom, kFrameRight, kPalTrack, kFrameDownArrow);
}

void HelpViewer::paint() {
  draw_lines();
  // The button row holds this topic's buttons only: those of the topic before are wiped.
  fill_w(kButtonRow, 2, PAL_NORMAL, kFrameRight - 2, ' ');  // columns 2 to 79
  for (const HelpItem& item : page_.items()) {
    if (item.type == kHelpItemTrack || item.type == kHelpItemThumb || !page_.visible(item)) continue;
    draw_item(item, kPalItem);
  }
  const int track_rows = kHelpTrackBottom - kHelpTrackTop + 1;
  fill_col_w(kHelpTrackTop, kHelpTrackColumn, BORDER_PALETTE + kPalTrack, track_rows, kTrackGlyph);
  put_w(page_.thumb_row(), kHelpTrackColumn, kPalFrame, ' ');
  if (page_.selected() >= 0) {
    const HelpItem& item = page_.items()[static_cast<std::size_t>(page_.selected())];
    if (page_.visible(item)) draw_item(item, kPalSelected);
  }
}

// The topic's lines from the top line on, each in its colour runs, within the text area.
void HelpViewer::draw_lines() {
  fill_rect_w(kHelpTextTop, kHelpTextLeft, kPalTrack, kHelpTextRows, kHelpTextWidth, ' ');
  for (int r = 0; r < kHelpTextRows; ++r) {
    const int line = page_.top_line() + r;
    std::array<char, 256> text{};
    if (help_line_text(topic(), line, text) == 0) break;
    fill_fields(text, window_first_);
    std::array<std::int16_t, kRunBuffer> runs{};
    help_line_runs(topic(), line, runs);
    const int length = std::min(static_cast<int>(std::strlen(text.data())), kHelpTextWidth);
    int column = 0;
    for (std::size_t i = 0; i + 1 < runs.size() && runs[i] >= 0 && column < length; i += 2) {
      // Attributes the palette has no room for are shown as plain text.
      const int palette = kPalRunBase + runs[i] <= kLastPalette ? kPalRunBase + runs[i] : kPalRunBase;
      const int end = runs[i + 1] < 0 ? length : std::min(length, column + runs[i + 1]);
      for (; column < end; ++column)
        put_w(kHelpTextTop + r, kHelpTextLeft + column, palette, static_cast<unsigned char>(text[static_cast<std::size_t>(column)]));
    }
  }
}

// An item's label from its first cell: "^" marks switch to the key-name palette and back (the
// text after a closing mark in the frame's palette); the triangles stand out on their own.
void HelpViewer::draw_item(const HelpItem& item, int palette) {
  const int row = page_.row_of(item);
  const int last = item.type == kHelpItemLink ? kHelpTextLeft + kHelpTextWidth - 1 : kFrameRight;
  int column = item.left;
  int current = palette;
  bool highlight = false;
  for (const char c : item.label) {
    const auto ch = static_cast<unsigned char>(c);
    if (ch == '^') {
      highlight = !highlight;
      current = highlight ? kPalKeyName : kPalFrame;
      continue;
    }
    if (column > last) break;
    put_w(row, column++, ch == kTriangleLeft || ch == kTriangleRight ? kPalSelected : current, ch);
  }
}

void help_viewer_init(std::string_view path) {
  viewer_slot() = std::make_unique<HelpViewer>();
  viewer_slot()->init(path);
  help_hook = &help_viewer_show;
}

HelpViewer& help_viewer() {
  assert(viewer_slot() && "help_viewer_init has run");
  return *viewer_slot();
}

void help_viewer_show(int context_number) {
  if (auto& viewer = viewer_slot()) viewer->show_help(context_number);
}

}  // namespace tarvelin
