// The help viewer's page on hand-made decompressed topics: the topic buttons of the control
// lines, the cross-reference items, the scroll limits, the thumb, and selection by letter, by
// arrow and by pointer.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "forms/keys.h"
#include "help/help_page.h"
#include "help/help_topic.h"
#include "tests/help/help_fixture.h"

namespace tarvelin {
namespace {

using test::Bytes;
using test::line;
using test::topic_buffer;

// A topic of `count` lines "Line 1" ... with the given lines in front.
Bytes numbered_topic(int count, const Bytes& first = {}) {
  Bytes lines = first;
  for (int n = 1; n <= count; ++n) lines = test::cat({lines, line("Line " + std::to_string(n))});
  return topic_buffer(lines);
}

const HelpItem* find_type(const HelpPage& page, int type) {
  for (const auto& item : page.items())
    if (item.type == type) return &item;
  return nullptr;
}

int index_of_type(const HelpPage& page, int type) {
  for (std::size_t i = 0; i < page.items().size(); ++i)
    if (page.items()[i].type == type) return static_cast<int>(i);
  return -1;
}

std::string selected_label(const HelpPage& page) {
  return page.selected() < 0 ? "<none>" : page.items()[static_cast<std::size_t>(page.selected())].label;
}

TEST(HelpPage, ControlLinesAddTopicButtonsOnce) {
  Bytes topic = topic_buffer(test::cat({
      line(":r nxt 1012"),
      line(":rprv 1010"),        // the keyword may follow ":r" directly
      line(":r up contents"),
      line(":r nxt 9999"),       // a second Next adds nothing
      line(":x something else"), // other control lines are skipped
      line("Price concession"),
      line(":r des 1013"),       // after the first text line: not a button line
  }));
  HelpPage page;
  page.start(topic);

  struct Expected {
    int type;
    int left, right;
    char key;
    std::string label, target;
  } expected[] = {
      {kHelpItemNext, 36, 41, 'n', "\x11Next\x10", "1012"},
      {kHelpItemPrev, 29, 34, 'p', "\x11Prev\x10", "1010"},
      {kHelpItemUpButton, 43, 46, 'u', "\x11Up\x10", "contents"},
  };
  for (const auto& e : expected) {
    const HelpItem* item = find_type(page, e.type);
    ASSERT_NE(item, nullptr) << "button type " << e.type;
    EXPECT_EQ(item->top, 2);
    EXPECT_EQ(item->left, e.left);
    EXPECT_EQ(item->right, e.right);
    EXPECT_EQ(item->key, e.key);
    EXPECT_EQ(item->label, e.label);
    EXPECT_EQ(item->target, e.target);
  }
  int nexts = 0;
  for (const auto& item : page.items()) nexts += item.type == kHelpItemNext;
  EXPECT_EQ(nexts, 1);
  EXPECT_EQ(find_type(page, kHelpItemDescription), nullptr);
  // The control lines stay hidden: the leading five are not counted; the one after the text,
  // also starting with the control character, is hidden too.
  EXPECT_EQ(page.line_count(), 1);
  std::array<char, 64> text{};
  ASSERT_GT(help_line_text(topic, 1, text), 0u);
  EXPECT_STREQ(text.data(), "Price concession");
}

TEST(HelpPage, CrossReferencesBecomeItemsAfterTheButtons) {
  Bytes topic = topic_buffer(test::cat({
      line("=Security ID="),
      line("See coupon rate and 9 digits.", {}, {{5, 15, "1004"}, {21, 28, "1009"}}),
      line(""),
      line("Also the call date.", {}, {{10, 18, std::string("\0\x2a\x00", 3)}}),
  }));
  HelpPage page;
  page.start(topic);
  std::vector<const HelpItem*> links;
  int last_button = -1, first_link = -1;
  for (std::size_t i = 0; i < page.items().size(); ++i) {
    const HelpItem& item = page.items()[i];
    if (item.type == kHelpItemLink) {
      links.push_back(&item);
      if (first_link < 0) first_link = static_cast<int>(i);
    } else if (help_item_selectable(item)) {
      last_button = static_cast<int>(i);
    }
  }
  ASSERT_EQ(links.size(), 3u);
  EXPECT_LT(last_button, first_link) << "buttons on row 2 come before the text's cross-references";

  struct Expected {
    int row, left, right, line, key;
    std::string label, target;
  } expected[] = {
      // row = topic line + 3 at the top; columns = start + 2 to end + 2
      {5, 7, 17, 2, 'c', "coupon rate", "1004"},
      {5, 23, 30, 2, '9', "9 digits", "1009"},
      {7, 12, 20, 4, 'c', "call date", std::string("\0\x2a\x00", 3)},
  };
  for (std::size_t i = 0; i < links.size(); ++i) {
    const auto& e = expected[i];
    EXPECT_EQ(page.row_of(*links[i]), e.row) << e.label;
    EXPECT_EQ(links[i]->left, e.left) << e.label;
    EXPECT_EQ(links[i]->right, e.right) << e.label;
    EXPECT_EQ(links[i]->line, e.line) << e.label;
    EXPECT_EQ(links[i]->key, e.key) << e.label;
    EXPECT_EQ(links[i]->label, e.label);
    EXPECT_EQ(links[i]->target, e.target) << e.label;
  }
  EXPECT_FALSE(help_item_selectable(*links[1])) << "a cross-reference starting with a digit takes no letter";
}

TEST(HelpPage, ScrollingKeepsTheTopLineInItsLimits) {
  struct Case {
    const char* scenario;
    int lines;
    std::vector<int> keys;
    int top;  // 19 lines show at once: the top line runs from 1 to lines - 18
  } cases[] = {
      {"End in a short topic", 10, {keys::End}, 1},
      {"Down in a topic that fits", 19, {keys::Down}, 1},
      {"Down once", 20, {keys::Down}, 2},
      {"Down past the end", 20, {keys::Down, keys::Down}, 2},
      {"End", 100, {keys::End}, 82},
      {"End, then Down", 100, {keys::End, keys::Down}, 82},
      {"PgDn pages by 19", 100, {keys::PgDn, keys::PgDn}, 39},
      {"PgDn near the end", 100, {keys::End, keys::Up, keys::PgDn}, 82},
      {"PgUp at the top", 100, {keys::PgUp}, 1},
      {"Up at the top", 100, {keys::Up}, 1},
      {"PgUp from the end", 100, {keys::End, keys::PgUp}, 63},
      {"Home", 100, {keys::End, keys::Home}, 1},
  };
  for (const auto& c : cases) {
    Bytes topic = numbered_topic(c.lines);
    HelpPage page;
    page.start(topic);
    for (int key : c.keys) EXPECT_TRUE(page.navigate(key)) << c.scenario;
    EXPECT_EQ(page.top_line(), c.top) << c.scenario;
  }
}

TEST(HelpPage, ThumbRowFollowsTheTopLine) {
  struct Case {
    int lines, top, row;  // row = 2 + int((top + 9) / lines × 21 + 0.5)
  } cases[] = {
      {1, 1, 2},       // a topic that fits is seen from its start: the track's top row
      {10, 1, 2},
      {19, 1, 2},
      {20, 1, 13},     // x = (1 + 9) / 20 = 0.5: the first topic that scrolls
      {100, 1, 4},     // x = 0.10: 2 + int(2.6)
      {100, 41, 13},   // x = 0.50: 2 + int(11.0)
      {100, 82, 21},   // x = 0.91: 2 + int(19.61)
      {40, 1, 7},      // x = 0.25: 2 + int(5.75)
      {40, 22, 18},    // x = 0.775: 2 + int(16.775)
      {1000, 982, 22}, // x = 0.991: 2 + int(21.311) = 23 lies on the frame; kept on the track
  };
  for (const auto& c : cases) {
    Bytes topic = numbered_topic(c.lines);
    HelpPage page;
    page.start(topic);
    page.scroll_to(c.top);
    ASSERT_EQ(page.top_line(), c.top);
    EXPECT_EQ(page.thumb_row(), c.row) << c.lines << " lines from line " << c.top;
  }
}

// Contents (c), Index (i), Back (b), Help on Help (h) and, in the text, "coupon", "Call",
// "index rules" and "6 digits".
Bytes letters_topic() {
  return topic_buffer(test::cat({
      line("Read coupon and Call.", {}, {{6, 11, "a"}, {17, 20, "b"}}),
      line("index rules", {}, {{1, 11, "c"}}),
      line("6 digits", {}, {{1, 8, "d"}}),
  }));
}

TEST(HelpPage, LettersSelectForwardLowerCaseAndBackwardUpperCase) {
  struct Case {
    const char* scenario;
    std::vector<int> keys;
    std::string selected;
  } cases[] = {
      {"c with nothing selected: Contents comes first", {'c'}, "\x11" "Contents\x10"},
      {"c again: the next item with c", {'c', 'c'}, "coupon"},
      {"c three times", {'c', 'c', 'c'}, "Call"},
      {"c wraps to Contents", {'c', 'c', 'c', 'c'}, "\x11" "Contents\x10"},
      {"C searches backward from the end", {'C'}, "Call"},
      {"C backward from Call", {'C', 'C'}, "coupon"},
      {"i: the Index button before the text", {'i'}, "\x11" "Index\x10"},
      {"i twice", {'i', 'i'}, "index rules"},
      {"a letter without an item keeps the selection", {'h', 'x'}, "\x11Help on Help\x10"},
      {"Right from nothing: the first selectable", {keys::Right}, "\x11" "Contents\x10"},
      {"Left from nothing: the last selectable", {keys::Left}, "index rules"},
      {"Right wraps from the last", {keys::Left, keys::Right}, "\x11" "Contents\x10"},
      {"Left from Contents wraps", {'c', keys::Left}, "index rules"},
      {"Right walks the buttons, then the text", {'h', keys::Right}, "coupon"},
  };
  for (const auto& c : cases) {
    Bytes topic = letters_topic();
    HelpPage page;
    page.start(topic);
    for (int key : c.keys) EXPECT_TRUE(page.navigate(key)) << c.scenario;
    EXPECT_EQ(selected_label(page), c.selected) << c.scenario;
  }
  // Digits and other characters are not navigation keys.
  Bytes topic = letters_topic();
  HelpPage page;
  page.start(topic);
  EXPECT_FALSE(page.navigate('6'));
  EXPECT_FALSE(page.navigate(keys::Enter));
  EXPECT_EQ(page.selected(), -1);
}

TEST(HelpPage, SelectingACrossReferenceOutOfViewScrollsToIt) {
  struct Case {
    int lines, link_line, top;  // the top line becomes link line - 12, within its limits
  } cases[] = {
      {60, 50, 38},
      {50, 45, 32},  // 33 would pass the end: the last top line is 50 - 18
      {60, 10, 1},   // in view from the top: no scrolling
  };
  for (const auto& c : cases) {
    Bytes lines;
    for (int n = 1; n <= c.lines; ++n) {
      const bool here = n == c.link_line;
      lines = test::cat({lines, here ? line("zeta", {}, {{1, 4, "z"}}) : line("Line " + std::to_string(n))});
    }
    Bytes topic = topic_buffer(lines);
    HelpPage page;
    page.start(topic);
    page.navigate('z');
    ASSERT_EQ(selected_label(page), "zeta");
    EXPECT_EQ(page.top_line(), c.top) << c.link_line << " of " << c.lines;
    const HelpItem& link = page.items()[static_cast<std::size_t>(page.selected())];
    EXPECT_TRUE(page.visible(link));
    EXPECT_EQ(page.row_of(link), c.link_line + 4 - c.top);
  }
}

TEST(HelpPage, PointerFindsTheItemUnderIt) {
  Bytes lines = line("see zeta here", {}, {{5, 8, "z"}});
  for (int n = 2; n <= 60; ++n) lines = test::cat({lines, line("Line " + std::to_string(n))});
  Bytes topic = topic_buffer(lines);
  HelpPage page;
  page.start(topic);
  const int link = page.item_at(4, 7);
  ASSERT_GE(link, 0);
  EXPECT_EQ(page.items()[static_cast<std::size_t>(link)].label, "zeta");
  EXPECT_EQ(page.item_at(4, 6), -1) << "the blank before the cross-reference";
  EXPECT_EQ(page.items()[static_cast<std::size_t>(page.item_at(2, 5))].type, kHelpItemContents);
  EXPECT_EQ(page.items()[static_cast<std::size_t>(page.item_at(24, 75))].type, kHelpItemEsc);
  EXPECT_EQ(page.items()[static_cast<std::size_t>(page.item_at(page.thumb_row(), 80))].type, kHelpItemThumb);
  EXPECT_EQ(page.items()[static_cast<std::size_t>(page.item_at(page.thumb_row() + 1, 80))].type, kHelpItemTrack);
  EXPECT_EQ(page.items()[static_cast<std::size_t>(page.item_at(23, 80))].type, kHelpItemDown);
  page.navigate(keys::Down);
  EXPECT_EQ(page.item_at(4, 7), -1) << "a cross-reference scrolled out of view takes no clicks";
  EXPECT_EQ(page.item_at(3, 7), -1);
  page.select(index_of_type(page, kHelpItemIndex));
  EXPECT_EQ(page.selected(), index_of_type(page, kHelpItemIndex));
}

}  // namespace
}  // namespace tarvelin
