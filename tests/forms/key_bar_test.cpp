#include "forms/key_bar.h"

#include <gtest/gtest.h>

#include "forms/keys.h"
#include "forms/palette.h"
#include "screen_fixture.h"

namespace tarvelin {
namespace {

using KeyBarTest = ScreenTest;

std::string trimmed(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }

TEST_F(KeyBarTest, NamesInTheBoxPaletteLabelsInTheLabelPalette) {
  keys_w({{keys::F1, "Help"}, {keys::Enter, "Accept"}, {keys::Esc, "Exit"}});
  refresh_w();
  EXPECT_EQ(trimmed(console.row_text(24)), " F1 Help  Enter Accept  Esc Exit");
  EXPECT_EQ(console.palette_at(24, 2), PAL_BOX);    // "F"
  EXPECT_EQ(console.palette_at(24, 4), PAL_LABEL);  // the blank after the name
  EXPECT_EQ(console.palette_at(24, 5), PAL_LABEL);  // "H"
  EXPECT_EQ(console.palette_at(24, 11), PAL_BOX);   // "E" of Enter
  EXPECT_EQ(console.palette_at(24, 80), PAL_LABEL);
}

TEST_F(KeyBarTest, LayoutRules) {
  struct Case {
    std::initializer_list<KeyItem> items;
    const char* shown;
  } cases[] = {
      {{{keys::F1, "Help"}, {-1, ""}, {keys::Esc, "Exit"}}, " F1 Help  Esc Exit"},  // empty pair: no room
      {{{keys::Up, ","}, {keys::Down, ","}, {-1, "^Letter^ Move"}}, " ^,v,Letter Move"},
      {{{keys::F2, "Save"}, {0, "never"}, {keys::F4, "Delete"}}, " F2 Save"},  // 0 ends the list
      {{{' ', "Toggle"}}, " Space Toggle"},
  };
  for (const Case& c : cases) {
    keys_w(c.items);
    refresh_w();
    EXPECT_EQ(trimmed(console.row_text(24)), c.shown);
  }
  keys_w({{-1, "^Letter^ Move"}});
  refresh_w();
  EXPECT_EQ(console.palette_at(24, 2), PAL_BOX);    // "Letter" highlighted
  EXPECT_EQ(console.palette_at(24, 9), PAL_LABEL);  // "Move"
}

// A bar that two blanks between its items would cut stands one blank apart, its items' mouse
// regions with it; a bar that fits either way keeps two.
TEST_F(KeyBarTest, ABarTooWideForTwoBlanksStandsOneBlankApart) {
  keys_w({{keys::F1, "Help"}, {keys::F2, "Save"}, {keys::F4, "Delete"}, {keys::F5, "Load"},
          {keys::F6, "Calculate"}, {keys::F7, "Horizon"}, {keys::F8, "Extent"}, {keys::Esc, "Exit"}});
  refresh_w();
  EXPECT_EQ(trimmed(console.row_text(24)),
            " F1 Help F2 Save F4 Delete F5 Load F6 Calculate F7 Horizon F8 Extent Esc Exit");
  console.click(24, 76);  // "Exit"
  EXPECT_EQ(get_key(), keys::MPress);
  EXPECT_EQ(get_key(), keys::MRelease);
  EXPECT_EQ(get_key(), keys::Esc);
}

TEST_F(KeyBarTest, TheBarIsCutAtTheEndOfTheRow) {
  keys_w({{keys::F1, "A label long enough to fill most of the bottom row of the screen"},
          {keys::F2, "and to run off its end"}});
  refresh_w();
  EXPECT_EQ(console.text(24, 71, 10), "F2 and to ");  // the label runs off column 80
}

TEST_F(KeyBarTest, AClickOnAnItemDeliversItsKey) {
  keys_w({{keys::F2, "Save"}, {keys::F10, "Clear"}});
  console.click(24, 16);  // on "Clear"
  EXPECT_EQ(get_key(), keys::MPress);
  EXPECT_EQ(get_key(), keys::MRelease);
  EXPECT_EQ(get_key(), keys::F10);
  // A replaced bar forgets its old items.
  keys_w({{keys::F6, "Calculate"}});
  console.click(24, 16);
  console.keys({'x'});
  EXPECT_EQ(get_key(), keys::MPress);
  EXPECT_EQ(get_key(), keys::MRelease);
  EXPECT_EQ(get_key(), 'x');
}

TEST_F(KeyBarTest, ABarGoesWithItsWindow) {
  keys_w({{keys::F10, "Clear"}});
  creat_w(5, 5, 3, 10);
  keys_w({{keys::Enter, "Select"}});
  refresh_w();
  EXPECT_EQ(trimmed(console.row_text(24)), " Enter Select");
  delete_w();
  refresh_w();
  EXPECT_EQ(trimmed(console.row_text(24)), " F10 Clear");
}

}  // namespace
}  // namespace tarvelin
