// The help viewer's page: the clickable and selectable items of the topic on screen and where the
// topic stands in its text area. A page holds the fixed items every topic has (the buttons on
// row 2, the key items on row 24, the frame's arrows, the scroll track and thumb), the buttons
// the topic's ":r" control lines add and one item per cross-reference, in one list ordered by
// row, then column; and the top line, the line count and the selected item. It only reads the
// decompressed topic it is started on (HelpReader::help_decompress's buffer, owned by the
// viewer) and never draws or reads keys: the viewer draws from it and hands it the keys.
//
// Screen layout (rows and columns from 1): row 2 holds the buttons, the topic's lines are shown
// on rows 4 to 22 from column 3 (76 columns), column 80 is the scroll track from row 2 to row 22,
// row 24 names the keys. A cross-reference on topic line n stands on row n + 4 - top line.
//
// States: a page that was never started holds the fixed items only, with no lines; after
// `start` it holds the topic's items, top line 1 and no selection. The top line always lies
// between 1 and line count - 18 (1 for a topic of 19 lines or fewer).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvelin {

// Item types. Buttons and cross-references are followed by Enter; the key items (6 to 15) act
// as their key when clicked.
enum HelpItemType : int {
  kHelpItemLink = 1,        // a cross-reference of the topic's text
  kHelpItemContents = 2,
  kHelpItemIndex = 3,
  kHelpItemBack = 4,        // goes back along the history instead of to a target
  kHelpItemHelpOnHelp = 5,
  kHelpItemHome = 6,
  kHelpItemEnd = 7,
  kHelpItemPgUp = 8,
  kHelpItemPgDn = 9,
  kHelpItemUp = 10,
  kHelpItemDown = 11,
  kHelpItemLeft = 12,
  kHelpItemRight = 13,
  kHelpItemEnter = 14,
  kHelpItemEsc = 15,
  kHelpItemTrack = 16,
  kHelpItemThumb = 17,
  kHelpItemUpButton = 18,   // the topic's "Up" button
  kHelpItemNext = 19,
  kHelpItemPrev = 20,
  kHelpItemHowTo = 21,
  kHelpItemDescription = 22,
  kHelpItemLetterKeys = 23, // "Letter Move" on the key row: names keys, does nothing
};

// The text area and the scroll track.
inline constexpr int kHelpTextTop = 4;
inline constexpr int kHelpTextBottom = 22;
inline constexpr int kHelpTextRows = kHelpTextBottom - kHelpTextTop + 1;  // 19
inline constexpr int kHelpTextLeft = 3;
inline constexpr int kHelpTextWidth = 76;
inline constexpr int kHelpTrackColumn = 80;
inline constexpr int kHelpTrackTop = 2;
inline constexpr int kHelpTrackBottom = 22;

// One item. For a cross-reference `top` and `bottom` are its row with the topic at line 1, and
// `line` its topic line; `HelpPage::row_of` gives the row at the current top line.
struct HelpItem {
  int top = 0, left = 0, bottom = 0, right = 0;  // screen cells, inclusive
  int type = 0;
  int key = 0;         // the selection character (a letter makes the item selectable) or key code
  std::string label;   // "^" marks switch the key highlight; 0x10 and 0x11 are the triangles
  std::string target;  // context string of the topic it leads to; empty for none
  int line = 0;        // cross-references: the topic line it stands on
};

// True when the item can be selected with letters and Left and Right.
bool help_item_selectable(const HelpItem& item);

class HelpPage {
 public:
  HelpPage();

  // Starts a topic: the fixed items, a button for each ":r" control line among the topic's
  // leading control lines (a keyword "prv", "nxt", "up", "how" or "des" after ":r", then one
  // character, then the target; a keyword already present adds nothing), and an item for each
  // cross-reference. Leaves the topic's control lines hidden, top line 1 and no selection.
  // Requires: `topic` is a decompressed topic (a damaged one gives fewer lines and items).
  void start(std::span<std::uint8_t> topic);

  const std::vector<HelpItem>& items() const { return items_; }
  int top_line() const { return top_line_; }
  int line_count() const { return line_count_; }
  // Index of the selected item in `items()`, or -1 for none.
  int selected() const { return selected_; }

  // The item's (first) screen row at the current top line; the thumb's row for the thumb.
  int row_of(const HelpItem& item) const;
  // False for a cross-reference scrolled out of rows 4 to 22; true for every other item.
  bool visible(const HelpItem& item) const;

  // Acts on a navigation key: Up, Down, PgUp, PgDn, Home and End scroll; a letter selects the
  // next selectable item with that selection character (forward for lower case, backward for
  // upper case, wrapping); Left and Right select the previous or next selectable item. A
  // selected cross-reference out of view is scrolled to. Answers false for any other key.
  bool navigate(int key);
  // Selects item `index` (as a click does). Requires: 0 <= index < items().size().
  void select(int index);
  // Sets the top line, limited to 1 .. line count - 18.
  void scroll_to(int top_line);

  // Row of the scroll thumb: 2 + round((top line + 9) / line count × 21) for a topic of more than
  // 19 lines, never below the track's last row; the track's top row for a topic that fits the
  // text area, which is seen from its start.
  int thumb_row() const;

  // Index of the last item at the screen cell (cross-references only while visible), or -1.
  int item_at(int row, int column) const;

 private:
  void add_topic_buttons(std::span<std::uint8_t> topic);
  void add_links(std::span<std::uint8_t> topic);
  void add(HelpItem item);
  void select_letter(int key);
  void select_step(bool forward);
  void bring_into_view();

  std::vector<HelpItem> items_;
  int top_line_ = 1;
  int line_count_ = 0;
  int selected_ = -1;
};

}  // namespace tarvelin
