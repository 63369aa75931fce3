// The help viewer on the in-memory console: help files compiled from small sources (and the
// program's own help file), scripted keys and clicks, and the cells the user sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/window.h"
#include "help/help_format.h"
#include "help/help_viewer.h"
#include "tests/forms/screen_fixture.h"
#include "tests/help/help_fixture.h"
#include "tools/help_compiler/help_database.h"

namespace tarvelin {
namespace {

// Topics: the three the buttons lead to; 1001 with Next and Up buttons and two cross-references;
// 1004 of exactly 10 lines and 1009, which refer to each other; 1005 of 100 lines; 1012.
const char* const kSources = R"(.topic contents
=Contents=

{Security ID|1001}
{The long topic|1005}
.topic index
=Index=
{Call date|1009}
.topic help
=Using help=
Press Esc to leave help.
.topic 1001
:r nxt 1012
:r up contents
=Security ID=
The Security ID names a security.
See the {coupon rate|1004} and the {call date|1009}.
.topic 1004
=Coupon rate=
The coupon rate is the yearly interest in percent of par.
Line 3
Line 4
Line 5
Line 6
Line 7
Line 8
Line 9
See the {call date|1009}.
.topic 1009
=Call date=
Back to the {coupon rate|1004}.
.topic 1012
=Price concession=
The concession is taken off the price.
)";

std::string long_topic() {
  std::string text = ".topic 1005\n=Long topic=\n";
  for (int n = 2; n <= 100; ++n) text += "Line " + std::to_string(n) + "\n";
  return text;
}

class HelpViewerTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    console.on_read([this] {
      screens.push_back(screen());
      cursor_seen.push_back(console.cursor_visible());
    });
  }

  // Compiles the sources into a help file in the scratch folder; returns its path.
  std::string compile(const std::string& sources = std::string(kSources) + long_topic()) {
    const auto result = help_compiler::compile_help({{"t.txt", sources}}, "TEST.HLP");
    EXPECT_EQ(result.error, "");
    return scratch.write("TEST.HLP", result.database);
  }

  std::string screen() const {
    std::string text;
    for (int row = 1; row <= 24; ++row) text += console.row_text(row) + "\n";
    return text;
  }

  // The first line of the text area, as the user sees it before key number `n` (from 0).
  std::string first_line_before(std::size_t n) const {
    EXPECT_LT(n, screens.size());
    if (n >= screens.size()) return {};
    const std::string& s = screens[n];
    const std::size_t row4 = [&] {
      std::size_t at = 0;
      for (int row = 1; row < 4; ++row) at = s.find('\n', at) + 1;
      return at;
    }();
    return s.substr(row4 + 2, 76);  // columns 3 to 78
  }

  bool seen(const std::string& text) const {
    for (const auto& s : screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }

  test::ScratchDir scratch;
  std::vector<std::string> screens;  // the screen before each key read
  std::vector<bool> cursor_seen;
};

// The first line with its trailing blanks removed.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST_F(HelpViewerTest, WithoutAHelpFileEveryRequestNamesThePath) {
  const std::string path = (scratch.path() / "MISSING.HLP").string();
  help_viewer_init(path);
  EXPECT_EQ(help_viewer().help_file(), 0u);
  console.keys({keys::Enter, keys::Enter});
  show_help(1003);  // F1 in a field goes through the toolkit's hook
  show_help(1003);
  EXPECT_EQ(console.script_left(), 0u);
  ASSERT_EQ(screens.size(), 2u);
  for (const auto& s : screens) {
    for (const std::string& line : std::vector<std::string>{"Unable to load requested help topic", "\"1003\", number 0",
                                   "Reason: Can't open help file.", "Make sure this file exists:",
                                   "   " + path})
      EXPECT_NE(s.find(line), std::string::npos) << line << "\n" << s;
  }
  EXPECT_EQ(help_viewer().reason(), kHelpReasonNoFile) << "the missing file stays the reason";
}

TEST_F(HelpViewerTest, ANumberWithoutTopicSaysSoAndTheNextRequestWorks) {
  help_viewer_init(compile());
  console.keys({keys::Enter, keys::Esc});
  help_viewer_show(4242);
  EXPECT_TRUE(seen("\"4242\", number 0"));
  EXPECT_TRUE(seen("Reason: Can't find help topic."));
  EXPECT_TRUE(seen("Please contact Kestovar."));
  EXPECT_EQ(help_viewer().reason(), kHelpReasonUnknown);
  help_viewer_show(1001);
  EXPECT_EQ(trimmed(first_line_before(1)), "Security ID");
}

TEST_F(HelpViewerTest, NegativeNumberShowsNothing) {
  help_viewer_init(compile());
  const std::string before = screen();
  help_viewer_show(-1);
  EXPECT_TRUE(screens.empty()) << "no key was read";
  EXPECT_EQ(screen(), before);
}

TEST_F(HelpViewerTest, FrameButtonsAndKeyItemsStandAtTheirCells) {
  help_viewer_init(compile());
  console.keys({keys::Esc});
  MemoryConsole& c = console;
  std::vector<std::string> faults;
  std::string key_row;
  c.on_read([&] {
    key_row = c.row_text(24);
    struct Expected {
      int row, column;
      int ch;
      int palette;
      bool border;
    } cells[] = {
        // the frame, single lines in palette 5
        {1, 1, border_glyph(0, BORDER_TOP_LEFT), 5, true},
        {1, 40, border_glyph(0, BORDER_HORIZONTAL), 5, true},
        {2, 1, border_glyph(0, BORDER_VERTICAL), 5, true},
        {3, 1, border_glyph(0, BORDER_LEFT_TEE), 5, true},
        {3, 79, border_glyph(0, BORDER_HORIZONTAL), 5, true},
        {22, 1, border_glyph(0, BORDER_VERTICAL), 5, true},
        {23, 1, border_glyph(0, BORDER_BOTTOM_LEFT), 5, true},
        {23, 2, border_glyph(0, BORDER_HORIZONTAL), 5, true},
        // the frame's arrows and the track in palette 9, the thumb of a topic that fits the
        // text area at the track's top
        {1, 80, 0x1E, 9, false},
        {23, 80, 0x1F, 9, false},
        {2, 80, ' ', 5, false},
        {3, 80, border_glyph(4, BORDER_VERTICAL), 9, true},
        {13, 80, border_glyph(4, BORDER_VERTICAL), 9, true},
        {22, 80, border_glyph(4, BORDER_VERTICAL), 9, true},
        // buttons: the words in palette 13 between triangles in palette 11
        {2, 3, 0x11, 11, false},
        {2, 4, 'C', 13, false},
        {2, 12, 0x10, 11, false},
        {2, 14, 0x11, 11, false},
        {2, 15, 'I', 13, false},
        {2, 23, 'B', 13, false},
        {2, 37, 'N', 13, false},   // the topic's Next button
        {2, 44, 'U', 13, false},   // and its Up button
        {2, 66, 'H', 13, false},
        {2, 78, 0x10, 11, false},
        // key items: key names in palette 2, the rest in palette 5
        {24, 2, 'H', 2, false},
        {24, 6, ' ', 5, false},
        {24, 7, 'T', 5, false},
        {24, 11, 'E', 2, false},
        {24, 22, 0x18, 2, false},
        {24, 23, ',', 5, false},
        {24, 24, 0x19, 2, false},
        {24, 43, 0x1B, 2, false},
        {24, 45, 0x1A, 2, false},
        {24, 47, 'L', 2, false},
        {24, 54, 'M', 5, false},
        {24, 59, 'E', 2, false},
        {24, 65, 'S', 5, false},
        {24, 72, 'E', 2, false},
        {24, 76, 'E', 5, false},
        // the text: a heading run (attribute 3) in palette 12, plain text in 9, a
        // cross-reference drawn as an item in 13
        {4, 3, 'S', 12, false},
        {5, 3, 'T', 9, false},
        {6, 11, 'c', 13, false},
        {6, 78, ' ', 9, false},
    };
    for (const auto& e : cells) {
      const Cell& got = c.cell(e.row, e.column);
      if (got.ch != e.ch || got.palette != e.palette || got.border != e.border)
        faults.push_back("(" + std::to_string(e.row) + ", " + std::to_string(e.column) + "): char " +
                         std::to_string(got.ch) + " palette " + std::to_string(got.palette) +
                         (got.border ? " border" : "") + ", expected char " + std::to_string(e.ch) +
                         " palette " + std::to_string(e.palette) + (e.border ? " border" : ""));
    }
  });
  help_viewer_show(1001);
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_EQ(key_row.substr(1, 19), "Home Top End Bottom");
  EXPECT_EQ(key_row.substr(25, 16), "PgUp,PgDn Scroll");
  EXPECT_EQ(key_row.substr(46, 33), "Letter Move Enter Select Esc Exit");
  refresh_w();
  EXPECT_EQ(console.row_text(24), std::string(80, ' ')) << "leaving deletes the window";
}

TEST_F(HelpViewerTest, BackRightAwayCannotGoBack) {
  help_viewer_init(compile());
  console.keys({'b', keys::Enter, keys::Enter, keys::Esc});
  help_viewer_show(1001);
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_NE(screens[2].find("Can't go back any further."), std::string::npos) << screens[2];
  EXPECT_EQ(trimmed(first_line_before(3)), "Security ID") << "the topic stays";
}

TEST_F(HelpViewerTest, EndInATenLineTopicKeepsTheTopLine) {
  help_viewer_init(compile());
  console.keys({keys::End, keys::Esc});
  help_viewer_show(1004);
  EXPECT_EQ(trimmed(first_line_before(0)), "Coupon rate");
  EXPECT_EQ(trimmed(first_line_before(1)), "Coupon rate");
}

TEST_F(HelpViewerTest, LetterCSelectsContentsAndEnterFollowsIt) {
  help_viewer_init(compile());
  std::vector<int> contents_palettes;
  console.keys({'c', keys::Enter, keys::Esc});
  console.on_read([&] {
    screens.push_back(screen());
    contents_palettes.push_back(console.palette_at(2, 4));
  });
  help_viewer_show(1001);
  ASSERT_EQ(contents_palettes.size(), 3u);
  EXPECT_EQ(contents_palettes[0], 13) << "nothing selected at first";
  EXPECT_EQ(contents_palettes[1], 11) << "c selects Contents";
  EXPECT_EQ(contents_palettes[2], 13) << "a new topic starts without a selection";
  EXPECT_EQ(trimmed(first_line_before(2)), "Contents");
}

TEST_F(HelpViewerTest, NextButtonOfAControlLineLeadsToItsTopic) {
  help_viewer_init(compile());
  // By key, then by a click on the button.
  console.keys({'n', keys::Enter, keys::Esc});
  help_viewer_show(1001);
  console.click(2, 38);
  console.keys({keys::Esc});
  help_viewer_show(1001);
  ASSERT_EQ(screens.size(), 6u);
  EXPECT_EQ(trimmed(first_line_before(2)), "Price concession");
  EXPECT_EQ(trimmed(first_line_before(5)), "Price concession");
}

// The button row shows the topic's own buttons only: after a topic with Next and Up buttons,
// Contents has none, and n finds nothing to select there.
TEST_F(HelpViewerTest, ButtonsShowOnlyInTheTopicsThatHaveThem) {
  help_viewer_init(compile());
  console.keys({'c', keys::Enter, 'n', keys::Enter, 'b', keys::Enter, keys::Esc});
  help_viewer_show(1001);
  ASSERT_EQ(screens.size(), 7u);
  const auto button_row = [&](std::size_t read) {
    std::size_t at = screens[read].find('\n') + 1;
    return screens[read].substr(at, screens[read].find('\n', at) - at);
  };
  EXPECT_EQ(button_row(0).substr(36, 4), "Next");
  EXPECT_EQ(button_row(0).substr(43, 2), "Up");
  EXPECT_EQ(trimmed(first_line_before(2)), "Contents");
  EXPECT_EQ(button_row(2).substr(28, 32), std::string(32, ' ')) << button_row(2);
  EXPECT_EQ(trimmed(first_line_before(4)), "Contents") << "n selected nothing for Enter to follow";
  EXPECT_EQ(trimmed(first_line_before(6)), "Security ID");
  EXPECT_EQ(button_row(6).substr(36, 4), "Next") << "Back brings the topic's buttons back";
}

// A topic may name the window in which two-digit years are read; the viewer fills in the
// program's window, and "?" while it has none.
TEST_F(HelpViewerTest, TheTwoDigitYearWindowIsFilledIn) {
  const std::string path = compile(std::string(kSources) + long_topic() +
                                   ".topic 1020\n=Years %{window_first} to %{window_last}=\n"
                                   "%{window_first_yy} is %{window_first}, %{window_last_yy} is %{window_last}.\n");
  struct Case {
    int first_year;
    const char* title;
    const char* line;
  } cases[] = {
      {1976, "Years 1976 to 2075", "76 is 1976, 75 is 2075."},
      {2001, "Years 2001 to 2100", "01 is 2001, 00 is 2100."},
      {0, "Years ???? to ????", "?? is ????, ?? is ????."},  // no window handed to the viewer
  };
  for (const Case& c : cases) {
    screens.clear();
    help_viewer_init(path);
    if (c.first_year != 0) help_viewer().set_date_window(c.first_year);
    console.keys({keys::Esc});
    help_viewer_show(1020);
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(trimmed(first_line_before(0)), c.title);
    EXPECT_NE(screens[0].find(c.line), std::string::npos) << screens[0];
  }
}

TEST_F(HelpViewerTest, FollowingACrossReferenceAndComingBack) {
  help_viewer_init(compile());
  // c: Contents, c: "coupon rate", Enter; then Back twice: once back, once too far.
  console.keys({'c', 'c', keys::Enter, 'b', keys::Enter, 'b', keys::Enter, keys::Enter, keys::Esc});
  help_viewer_show(1001);
  ASSERT_EQ(screens.size(), 9u);
  EXPECT_EQ(trimmed(first_line_before(3)), "Coupon rate");
  EXPECT_EQ(trimmed(first_line_before(5)), "Security ID");
  EXPECT_NE(screens[7].find("Can't go back any further."), std::string::npos);
  EXPECT_EQ(trimmed(first_line_before(8)), "Security ID");
}

TEST_F(HelpViewerTest, ClicksFollowCrossReferencesAndActAsKeys) {
  help_viewer_init(compile());
  console.press(6, 11);
  console.release(6, 30);  // released elsewhere: nothing happens
  console.click(6, 11);    // "coupon rate" on topic line 3
  console.click(2, 24);    // Back
  console.click(24, 75);   // Esc Exit
  help_viewer_show(1001);
  EXPECT_EQ(console.script_left(), 0u);
  ASSERT_EQ(screens.size(), 8u) << "Esc Exit's key is queued, not read";
  EXPECT_EQ(trimmed(first_line_before(2)), "Security ID");
  EXPECT_EQ(trimmed(first_line_before(4)), "Coupon rate");
  EXPECT_EQ(trimmed(first_line_before(6)), "Security ID");
}

TEST_F(HelpViewerTest, ScrollingALongTopicMovesTheThumb) {
  help_viewer_init(compile());
  std::vector<int> thumb_rows;
  console.on_read([&] {
    screens.push_back(screen());
    int thumb = 0;
    for (int row = 2; row <= 22; ++row) {
      const Cell& cell = console.cell(row, 80);
      if (!cell.border && cell.palette == 5) {
        EXPECT_EQ(thumb, 0) << "one thumb only";
        thumb = row;
      } else {
        EXPECT_EQ(cell.ch, border_glyph(4, BORDER_VERTICAL)) << "track at row " << row;
      }
    }
    thumb_rows.push_back(thumb);
  });
  console.keys({keys::PgDn, keys::Down, keys::End});
  console.click(5, 80);   // the track above the thumb: a page up
  console.click(17, 80);  // on the thumb itself (top line 63): nothing
  console.keys({keys::Home, keys::Esc});
  help_viewer_show(1005);
  ASSERT_EQ(screens.size(), 9u) << "each click is a press and a release";
  // Thumb row = 2 + int((top + 9) / 100 × 21 + 0.5).
  struct Step {
    std::size_t read;  // the screen before this key read
    const char* after;
    std::string first_line;
    int thumb;
  } steps[] = {
      {0, "opening", "Long topic", 4},          // top 1: 2 + int(2.6)
      {1, "PgDn", "Line 20", 8},                // top 20: 2 + int(6.59)
      {2, "Down", "Line 21", 8},                // top 21: 2 + int(6.8)
      {3, "End", "Line 82", 21},                // top 82: 2 + int(19.61)
      {5, "click above the thumb", "Line 63", 17},  // top 63: 2 + int(15.62)
      {7, "click on the thumb", "Line 63", 17},
      {8, "Home", "Long topic", 4},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(trimmed(first_line_before(step.read)), step.first_line) << step.after;
    EXPECT_EQ(thumb_rows[step.read], step.thumb) << step.after;
  }
}

TEST_F(HelpViewerTest, AFailedLoadKeepsTheTopicOnScreen) {
  const std::string path = compile();
  // Damage topic 1009: a byte count far beyond its coded text, so decompression runs out.
  auto bytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return test::Bytes(std::istreambuf_iterator<char>(in), {});
  }();
  HelpReader reader;
  const HelpContext context = reader.help_find_context("1009", reader.help_open(path));
  ASSERT_NE(context, 0u);
  using help_format::read_u16;
  using help_format::read_u32;
  const auto map = read_u32(bytes, test::table_field(help_format::kTableContextMap));
  const auto topic = read_u16(bytes, map + 2 * ((context & 0xFFFF) - 1));
  const auto index = read_u32(bytes, test::table_field(help_format::kTableTopicIndex));
  help_format::write_u16(bytes, read_u32(bytes, index + 4 * topic), 0xFFFF);
  const std::string damaged = scratch.write("DAMAGED.HLP", bytes);

  help_viewer_init(damaged);
  // c three times: Contents, "coupon rate", "call date".
  console.keys({'c', 'c', 'c', keys::Enter, keys::Enter, keys::Down, keys::Esc});
  help_viewer_show(1001);
  ASSERT_EQ(screens.size(), 7u);
  EXPECT_NE(screens[4].find("\"1009\", number " + std::to_string(context)), std::string::npos) << screens[4];
  EXPECT_NE(screens[4].find("Reason: Text decompression error."), std::string::npos);
  EXPECT_EQ(screens[5], screens[3]) << "the topic, its selection included, is as before";
  EXPECT_NE(screens[5].find("See the coupon rate and the call date."), std::string::npos);
}

TEST_F(HelpViewerTest, BackUndoesAsManyStepsAsTheHistoryHolds) {
  help_viewer_init(compile());
  // 21 steps between 1004 and 1009 (each has one cross-reference, the last selectable item).
  for (int i = 0; i < 21; ++i) console.keys({keys::Left, keys::Enter});
  for (int i = 0; i < 21; ++i) console.keys({'b', keys::Enter});
  console.keys({keys::Enter, keys::Esc});
  help_viewer_show(1004);
  ASSERT_EQ(screens.size(), 42u + 42u + 2u);
  EXPECT_EQ(trimmed(first_line_before(42)), "Call date") << "21 steps from the coupon rate";
  // The 20 topics before: back to the first step's target, the call date.
  EXPECT_EQ(trimmed(first_line_before(42 + 40)), "Call date");
  EXPECT_FALSE(seen("Unable to load requested help topic"));
  EXPECT_NE(screens[42 + 42].find("Can't go back any further."), std::string::npos) << screens[84];
}

TEST_F(HelpViewerTest, CursorIsHiddenMeanwhileAndGivenBackAfter) {
  help_viewer_init(compile());
  struct Case {
    int visible;
    bool insert;
    CursorShape shape;
  } cases[] = {
      {1, true, CursorShape::block},
      {1, false, CursorShape::underline},
      {0, true, CursorShape::underline},  // a hidden cursor keeps its shape
  };
  for (const auto& c : cases) {
    cursor_show(c.visible);
    cursor_shape(CursorShape::underline);
    set_insert_mode(c.insert);
    cursor_seen.clear();
    console.keys({keys::Esc});
    help_viewer_show(1001);
    ASSERT_EQ(cursor_seen.size(), 1u);
    EXPECT_FALSE(cursor_seen[0]);
    EXPECT_EQ(console.cursor_visible(), c.visible == 1);
    EXPECT_EQ(console.cursor_shape(), c.shape);
  }
  // The failure path gives it back too.
  cursor_show(1);
  console.keys({keys::Enter});
  help_viewer_show(4242);
  EXPECT_TRUE(console.cursor_visible());
}

// The program's own help file: the three fixed buttons lead to its topics, and the security
// types screen's topic is there.
TEST_F(HelpViewerTest, ProgramHelpFileAnswersTheFixedButtons) {
  if (!std::filesystem::exists(TARVELIN_HELP_FILE)) GTEST_SKIP() << "TARVELIN.HLP is not built";
  help_viewer_init(TARVELIN_HELP_FILE);
  console.keys({'c', keys::Enter, 'i', keys::Enter, 'h', keys::Enter, keys::Esc});
  help_viewer_show(1105);
  ASSERT_EQ(screens.size(), 7u);
  EXPECT_FALSE(seen("Unable to load requested help topic"));
  const std::string types = first_line_before(0), contents = first_line_before(2),
                    index = first_line_before(4), help = first_line_before(6);
  EXPECT_NE(trimmed(types), "");
  EXPECT_NE(contents, types);
  EXPECT_NE(index, contents);
  EXPECT_NE(help, index);
}

}  // namespace
}  // namespace tarvelin
