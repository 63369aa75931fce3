#include "forms/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/message_topics.h"
#include "forms/palette.h"
#include "screen_fixture.h"

namespace tarvelin {
namespace {

std::string trimmed(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }

class MessageBoxTest : public ScreenTest {
 protected:
  // The screen rows as the user sees them while the box waits for its first key.
  void capture_first_screen() {
    console.on_read([this] {
      if (!screen.empty()) return;
      for (int r = 1; r <= 24; ++r) screen.push_back(console.row_text(r));
      cursor = {console.cursor_row(), console.cursor_column()};
    });
  }
  std::vector<std::string> screen;
  std::pair<int, int> cursor;
};

TEST_F(MessageBoxTest, BoxIsCentredAroundTheText) {
  capture_first_screen();
  console.keys({'x', keys::Enter});  // "x" is ignored
  EXPECT_EQ(message_box("Bad numbers for date (%s)", "MM-DD-YY"), 1);
  EXPECT_EQ(last_key, keys::Enter);
  ASSERT_EQ(screen.size(), 24u);
  // 31 characters: 35 wide, 5 high, top = 24 / 2 + 1 - 5 / 2 = 11, left = 40 + 1 - 35 / 2 = 24.
  EXPECT_EQ(screen[10].substr(23, 35), "+---------------------------------+");
  EXPECT_EQ(screen[11].substr(23, 35), "| Bad numbers for date (MM-DD-YY) |");
  EXPECT_EQ(screen[13].substr(23, 35), "|               Ok                |");
  EXPECT_EQ(screen[14].substr(23, 35), "+---------------------------------+");
  EXPECT_EQ(trimmed(screen[23]), " Enter Select");
  EXPECT_EQ(cursor, (std::pair<int, int>{14, 40}));
  refresh_w();
  EXPECT_EQ(trimmed(console.row_text(12)), "");  // the box is gone
}

TEST_F(MessageBoxTest, EndingKeys) {
  for (int key : {keys::Enter, keys::Esc, int{'O'}, int{'o'}}) {
    console.keys({'y', keys::F6, key});
    EXPECT_EQ(message_box("Done"), 1);
    EXPECT_EQ(last_key, key);
    EXPECT_EQ(console.script_left(), 0u);
  }
  console.release(1, 1);
  EXPECT_EQ(message_box("Done"), 1);
  EXPECT_EQ(last_key, keys::MRelease);
}

TEST_F(MessageBoxTest, ALongMessageWrapsInsideABoxAsWideAsTheScreen) {
  capture_first_screen();
  std::string message(100, 'w');
  message.replace(75, 2, "AB");  // the 76th character ends the first row, the 77th starts the next
  console.keys({keys::Enter});
  message_box("%s", message.c_str());
  // 100 > 76: one more row, 80 wide; top = 13 - 6 / 2 = 10, left = 41 - 40 = 1.
  EXPECT_EQ(screen[9], "+" + std::string(78, '-') + "+");
  EXPECT_EQ(screen[10], "| " + std::string(75, 'w') + "A |");
  EXPECT_EQ(screen[11], "| B" + std::string(23, 'w') + std::string(52, ' ') + " |");
  EXPECT_EQ(screen[12], "|" + std::string(78, ' ') + "|");
  EXPECT_EQ(screen[14], "+" + std::string(78, '-') + "+");
}

TEST_F(MessageBoxTest, LinesAndHighlights) {
  console.on_read([this] {
    if (screen.empty()) {
      screen.push_back(console.text(12, 35, 12));
      screen.push_back(std::to_string(console.palette_at(12, 39)) + std::to_string(console.palette_at(12, 41)));
    }
  });
  console.keys({keys::Enter});
  message_box("Line one\nand ^two^");  // two lines: 6 high, 12 wide, top 10, left 35
  EXPECT_EQ(screen[0], "| and two  |");
  EXPECT_EQ(screen[1], std::to_string(PAL_BOX) + std::to_string(PAL_LABEL));
}

TEST_F(MessageBoxTest, BeforeTheWindowsExistTheMessageGoesToTheErrorOutput) {
  close_w(false);
  testing::internal::CaptureStderr();
  EXPECT_EQ(message_box("Record %d not found", 7), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Record 7 not found\n");
  init_w(console);
}

TEST_F(MessageBoxTest, YesNoAnswers) {
  struct Case {
    std::initializer_list<int> keys;
    int answer;
  } cases[] = {
      {{'y'}, 1}, {{'Y'}, 1}, {{'n'}, 0}, {{keys::Esc}, 0}, {{keys::Tab}, 0}, {{keys::Enter}, 1},
      {{keys::Right, keys::Enter}, 0}, {{keys::Up, keys::Enter}, 0}, {{keys::Left, keys::Left, keys::Enter}, 1},
      {{' ', keys::Enter}, 0}, {{'x', 'y'}, 1},
  };
  for (const Case& c : cases) {
    console.keys(c.keys);
    EXPECT_EQ(ask_yes_no(1003, "Exit the TARVELIN?"), c.answer);
    EXPECT_EQ(console.script_left(), 0u);
  }
}

TEST_F(MessageBoxTest, YesNoLayoutAndPalettes) {
  console.on_read([this] {
    if (!screen.empty()) return;
    for (int r = 1; r <= 24; ++r) screen.push_back(console.row_text(r));
    screen.push_back(std::to_string(console.palette_at(14, 37)) + " " + std::to_string(console.palette_at(14, 42)));
  });
  console.keys({keys::Esc});
  ask_yes_no(-1, "Exit the TARVELIN?");
  // 18 characters: 22 wide, 5 high, top 11, left 30; the buttons on the row above the bottom
  // border, Yes at column (22 - 7) / 2 + 1 = 8, No at 13.
  EXPECT_EQ(screen[11].substr(29, 22), "| Exit the TARVELIN? |");
  EXPECT_EQ(screen[13].substr(29, 22), "|      Yes  No       |");
  EXPECT_EQ(screen[24], std::to_string(PAL_LABEL) + " " + std::to_string(PAL_BOX));  // Yes selected
  EXPECT_EQ(trimmed(screen[23]), " Enter Accept");
}

TEST_F(MessageBoxTest, HelpIsOfferedOnlyWithAHelpViewer) {
  static int topic;
  topic = 0;
  help_hook = [](int t) { topic = t; };
  console.on_read([this] { if (screen.empty()) screen.push_back(trimmed(console.row_text(24))); });
  console.keys({keys::F1, '?', 'n'});
  EXPECT_EQ(ask_yes_no(99, "Update : Save Changes ?"), 0);
  help_hook = nullptr;
  EXPECT_EQ(topic, 99);
  EXPECT_EQ(screen[0], " F1 Help  Enter Accept  Esc Exit");
}

// F1 and "?" in a message box show the message's own topic, found by its opening words, and the
// box waits on; a message the program has no topic for shows the topic on messages in general.
// The help viewer's own messages, shown with no topic, offer no help.
TEST_F(MessageBoxTest, HelpInAMessageBoxShowsTheMessagesTopic) {
  static std::vector<int> topics;
  topics.clear();
  help_hook = [](int t) { topics.push_back(t); };
  struct Case {
    const char* message;
    int topic;
  } cases[] = {
      {"You must enter values for the following field(s):\n  Maturity Date", 1021},
      {"The dates are inconsistent in the following way:\n  Horizon Date is on or after Maturity Date.", 1021},
      {"Bad numbers for date (MM-DD-YY)", 1022},
      {"Record not found.", 1023},
      {"No more records in TARVELIN", 1025},
      {"Price Digits must be between\n0 and 14, inclusive.", 1605},
      {"Something no table names", kMessagesHelpTopic},
  };
  for (const Case& c : cases) {
    topics.clear();
    screen.clear();
    console.on_read([this] { screen.push_back(trimmed(console.row_text(24))); });
    console.keys({keys::F1, '?', keys::Enter});
    EXPECT_EQ(message_box("%s", c.message), 1);
    EXPECT_EQ(console.script_left(), 0u) << c.message;
    EXPECT_EQ(topics, (std::vector<int>{c.topic, c.topic})) << c.message;
    ASSERT_EQ(screen.size(), 3u);
    EXPECT_EQ(screen[0], " F1 Help  Enter Select") << c.message;
    EXPECT_EQ(screen[2], " F1 Help  Enter Select") << "the box is shown again after help: " << c.message;
  }
  topics.clear();
  screen.clear();
  console.keys({keys::F1, keys::Enter});
  EXPECT_EQ(message_box_help(-1, "Can't go back any further."), 1);
  EXPECT_EQ(topics, std::vector<int>{});
  EXPECT_EQ(screen[0], " Enter Select");
  help_hook = nullptr;
}

// A question asked without a topic of its own gets the topic the table gives its text.
TEST_F(MessageBoxTest, AQuestionWithoutATopicTakesItsTextsTopic) {
  static std::vector<int> topics;
  topics.clear();
  help_hook = [](int t) { topics.push_back(t); };
  console.keys({keys::F1, 'n'});
  EXPECT_EQ(ask_yes_no(-1, "Found Different Record for Update - Write Anyway ?"), 0);
  console.keys({keys::F1, 'y'});
  EXPECT_EQ(ask_yes_no(-1, "Delete this security?"), 1);
  console.keys({keys::F1, 'n'});
  EXPECT_EQ(ask_yes_no(-1, "A question no table names?"), 0);
  console.keys({keys::F1, 'n'});
  EXPECT_EQ(ask_yes_no(1003, "Found Different Record for Update - Write Anyway ?"), 0) << "a given topic wins";
  help_hook = nullptr;
  // Without a topic the question still hands -1 to the viewer, which shows nothing for it.
  EXPECT_EQ(topics, (std::vector<int>{1014, 1015, -1, 1003}));
}

TEST_F(MessageBoxTest, ClickingAButtonChoosesIt) {
  // "Exit the TARVELIN?" box: left 30, buttons on row 14; "No" at screen columns 42 and 43.
  console.click(14, 43);
  EXPECT_EQ(ask_yes_no(-1, "Exit the TARVELIN?"), 0);
  console.click(14, 37);
  EXPECT_EQ(ask_yes_no(-1, "Exit the TARVELIN?"), 1);
}

TEST_F(MessageBoxTest, ButtonMenuArrowsOnAGrid) {
  // Row 1: Alpha Bravo Charlie; row 3: Delta Echo.
  const Button grid[] = {{1, 1, "Alpha"}, {1, 10, "Bravo"}, {1, 20, "Charlie"}, {3, 1, "Delta"}, {3, 10, "Echo"}};
  struct Case {
    int start;
    std::initializer_list<int> keys;
    int chosen;
  } cases[] = {
      {2, {keys::Right, keys::Enter}, 0},  // from the row's last button to its other end
      {0, {keys::Left, keys::Enter}, 2},
      {0, {keys::Right, keys::Enter}, 1},
      {1, {keys::Down, keys::Enter}, 4},   // same column below
      {2, {keys::Down, keys::Enter}, 3},   // no button below: that row's first
      {4, {keys::Down, keys::Enter}, 0},   // from the bottom row to the top row's first
      {1, {keys::Up, keys::Enter}, 3},     // from the top row to the bottom row's first
      {3, {keys::Right, keys::Right, keys::Enter}, 3},
      {0, {'e'}, 4},                       // a hot key chooses at once
      {0, {keys::Esc}, -1},
      {0, {keys::Tab}, -1},
  };
  for (const Case& c : cases) {
    console.keys(c.keys);
    EXPECT_EQ(button_menu(grid, {PAL_NORMAL, PAL_BOX}, c.start, -1), c.chosen) << "from " << c.start;
  }
  console.keys({'c'});
  button_menu(grid, {PAL_NORMAL, PAL_BOX}, 0, -1);
  EXPECT_EQ(last_key, keys::Enter);  // a hot key leaves Enter
}

TEST(HotKey, Rules) {
  EXPECT_EQ(hot_key("  price-32nd"), '3');
  EXPECT_EQ(hot_key("Yes"), 'Y');
  EXPECT_EQ(hot_key("no odd cpn"), 'N');
  EXPECT_EQ(hot_key("go!"), '!');
  EXPECT_EQ(hot_key("   "), 0);
  EXPECT_EQ(hot_key_index("  xY"), 3);
}

}  // namespace
}  // namespace tarvelin
