#include "forms/choice_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/field_entry.h"
#include "forms/key_bar.h"
#include "forms/keys.h"
#include "forms/palette.h"
#include "screen_fixture.h"

namespace tarvelin {
namespace {

std::string trimmed(std::string row) { return row.erase(row.find_last_not_of(' ') + 1); }

const char* const kCouponsPerYear[] = {"1", "2", "3", "4", "6", "12"};
const ListArea kCouponsArea{12, 62, 4, 10};

class ChoiceListTest : public ScreenTest {
 protected:
  // Keeps the screen as it stands at each key the list reads.
  void record_rows(int first, int last) {
    console.on_read([this, first, last] {
      std::vector<std::string> rows;
      for (int r = first; r <= last; ++r) rows.push_back(console.row_text(r));
      screens.push_back(rows);
    });
  }
  std::vector<std::vector<std::string>> screens;
};

TEST_F(ChoiceListTest, AOneItemListAnswersAtOnce) {
  const char* const one[] = {"Only"};
  EXPECT_EQ(choice_list(one, "Basis", 0, kCouponsArea, true, -1), 0);
  refresh_w();
  console.reset_counters();
  refresh_w();
  EXPECT_EQ(console.cells_written(), 0);  // no window was opened
}

TEST_F(ChoiceListTest, TitledListInColumns) {
  std::vector<std::string> rows;
  std::vector<int> palettes;
  console.on_read([&] {
    for (int r = 12; r <= 15; ++r) rows.push_back(console.text(r, 62, 10));
    palettes = {console.palette_at(12, 64), console.palette_at(12, 62), console.palette_at(13, 63),
                console.palette_at(13, 67)};
  });
  console.keys({keys::Esc});
  EXPECT_EQ(choice_list(kCouponsPerYear, "Cpn/Yr", 0, kCouponsArea, true, 1004), -1);
  EXPECT_EQ(last_key, keys::Esc);
  // f = 2, R = 2, m = 2: three columns 3 cells apart, 10 wide and 4 high, at row 12, column 62.
  EXPECT_EQ(rows, (std::vector<std::string>{"+-Cpn/Yr-+", "|1  3  6 |", "|2  4  12|", "+--------+"}));
  // Title and border in the label palette, the selected item in the box palette, the others
  // in the normal palette (their hot letters apart).
  EXPECT_EQ(palettes, (std::vector<int>{PAL_LABEL, PAL_LABEL, PAL_BOX, PAL_NORMAL}));
  refresh_w();
  EXPECT_EQ(trimmed(console.row_text(13)), "");  // gone after the list
}

TEST_F(ChoiceListTest, KeysMoveTheSelection) {
  struct Case {
    int start;
    std::initializer_list<int> keys;
    int chosen;
  } cases[] = {
      {0, {keys::Right, keys::Enter}, 2},
      {0, {keys::Right, keys::Right, keys::Right, keys::Enter}, 0},  // wraps to the first column
      {1, {keys::Left, keys::Enter}, 5},                             // to the last column, same row
      {3, {' ', keys::Enter}, 5},                                    // the blank moves as Right
      {5, {keys::Down, keys::Enter}, 0},
      {0, {keys::Up, keys::Enter}, 5},
      {2, {keys::Home, keys::Enter}, 0},
      {2, {keys::End, keys::Enter}, 5},
      {0, {'1', keys::Enter}, 5},  // "1" and "12" share the hot key; typing does not choose
      {0, {'1', '1', keys::Enter}, 0},
      {0, {'6', keys::Enter}, 4},
      {7, {keys::Enter}, 5},  // start clamped to the last item
      {-3, {keys::Enter}, 0},
      {2, {keys::Tab}, -1},
  };
  for (const Case& c : cases) {
    console.keys(c.keys);
    EXPECT_EQ(choice_list(kCouponsPerYear, "Cpn/Yr", c.start, kCouponsArea, true, -1), c.chosen) << "start " << c.start;
    EXPECT_EQ(console.script_left(), 0u);
  }
}

TEST_F(ChoiceListTest, RightInAColumnWithoutThatRowTakesTheLastItem) {
  const char* const five[] = {"a", "b", "c", "d", "e"};
  console.keys({keys::Right, keys::Right, keys::Enter});  // from "b": "d", then column 3 has no row 2
  EXPECT_EQ(choice_list(five, nullptr, 1, {1, 1, 3, 40}, false, -1), 4);
}

TEST_F(ChoiceListTest, HotLettersCycleWithoutChoosing) {
  const char* const bases[] = {"30/360", "Act/Act", "Act/360"};
  console.keys({'a', 'a', 'a', keys::Enter});
  EXPECT_EQ(choice_list(bases, "Basis", 0, {4, 3, 17, 42}, true, -1), 1);
}

TEST_F(ChoiceListTest, OneColumnListKeyBarAndSideKeys) {
  static bool helped;
  helped = false;
  help_hook = [](int) { helped = true; };
  const char* const methods[] = {"G33", "No Odd Cpn", "Forced Par", "SIA", "US Treas"};
  record_rows(24, 24);
  console.keys({keys::Left, keys::Right, ' ', '?', keys::Enter});
  int chosen = choice_list(methods, "Yield Method", 1, {11, 64, 7, 14}, true, 1008);
  help_hook = nullptr;
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(helped);
  EXPECT_EQ(trimmed(screens[0][0]), " F1 Help  Enter Accept  Tab Back  Home 1st  End Last  ^,v,Letter Move  Esc Exit");
}

TEST_F(ChoiceListTest, SeveralColumnsOfferSideArrowsOnTheKeyBar) {
  help_hook = [](int) {};
  record_rows(24, 24);
  console.keys({keys::Esc});
  choice_list(kCouponsPerYear, "Cpn/Yr", 0, kCouponsArea, true, 1004);
  help_hook = nullptr;
  // Two blanks between the items would run the bar past the row: it stands one blank apart.
  EXPECT_EQ(trimmed(screens[0][0]), " F1 Help Enter Accept Tab Back Home 1st End Last <,>,^,v,Letter Move Esc Exit");
}

TEST_F(ChoiceListTest, ScrollBarThumbFollowsTheSelection) {
  // Twenty 10-character items in an untitled area 4 high and 12 wide: R = 3, seven columns of 11
  // cells, narrowed to one column 10 wide. The track is the window's last row, 10 cells.
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("Security" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  std::vector<const char*> items;
  for (auto& n : names) items.push_back(n.c_str());
  const ListArea area{5, 10, 4, 12};  // window: rows 5 .. 8, columns 11 .. 20
  struct Case {
    int selected;
    int thumb_cell;  // from the track's left end
  } cases[] = {{0, 0}, {1, 1}, {10, 5}, {19, 9}};
  for (const Case& c : cases) {
    int thumb = -1, thumb_cells = 0, track_cells = 0;
    std::string shown;
    console.on_read([&] {
      for (int x = 0; x < 10; ++x) {
        const Cell& cell = console.cell(8, 11 + x);
        if (cell.ch == 255 && cell.palette == PAL_BOX) {
          if (thumb < 0) thumb = x;
          ++thumb_cells;
        } else if (cell.ch == 176 && cell.palette == PAL_NORMAL) {
          ++track_cells;
        }
      }
      shown = console.text(5 + c.selected % 3, 11, 10);
    });
    console.keys({keys::Esc});
    choice_list(items, nullptr, c.selected, area, false, -1);
    EXPECT_EQ(thumb, c.thumb_cell) << "selected " << c.selected;
    EXPECT_EQ(thumb_cells, 1) << "selected " << c.selected;
    EXPECT_EQ(track_cells, 9) << "selected " << c.selected;
    EXPECT_EQ(shown, names[static_cast<std::size_t>(c.selected)]);  // its column is shifted in
  }
  // A click on the track's sixth cell selects item 5 × 20 / 10 = 10.
  console.on_read(nullptr);
  console.click(8, 16);
  console.keys({keys::Enter});
  EXPECT_EQ(choice_list(items, nullptr, 0, area, false, -1), 10);
}

TEST_F(ChoiceListTest, MouseReleaseOnAnItemChoosesItAsEnterDoes) {
  console.click(14, 66);  // "4"
  EXPECT_EQ(choice_list(kCouponsPerYear, "Cpn/Yr", 0, kCouponsArea, true, -1), 3);
  EXPECT_EQ(last_key, keys::Enter);
}

// A mouse release that no fresh mouse event brought (a key code typed or queued) points at
// nothing: the item of an earlier click, from a longer list, is not answered.
TEST_F(ChoiceListTest, AReleaseWithoutAFreshEventChoosesNothing) {
  const char* const twelve[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
  const char* const three[] = {"x", "y", "z"};
  const ListArea area{1, 1, 13, 1};  // untitled, one column: item k on row k + 1
  struct Case {
    const char* scenario;
    bool queued;
  } cases[] = {{"typed", false}, {"queued", true}};
  for (const Case& c : cases) {
    console.click(11, 1);
    ASSERT_EQ(choice_list(twelve, nullptr, 0, area, false, -1), 10) << c.scenario;
    if (c.queued) push_key(keys::MRelease);
    else console.keys({keys::MRelease});
    console.keys({keys::Enter});
    EXPECT_EQ(choice_list(three, nullptr, 2, area, false, -1), 2) << c.scenario;
    EXPECT_EQ(console.script_left(), 0u) << c.scenario;
  }
}

TEST_F(ChoiceListTest, APressOnTheKeyBarBelowClosesTheListAndDeliversTheKey) {
  keys_w({{keys::F2, "Save"}, {keys::F10, "Clear"}});  // " F2 Save  F10 Clear": Clear at 15..19
  console.press(24, 16);
  console.release(24, 16);
  console.keys({'x'});
  EXPECT_EQ(choice_list(kCouponsPerYear, "Cpn/Yr", 0, kCouponsArea, true, -1), -1);
  EXPECT_EQ(get_key(), keys::F10);
  EXPECT_EQ(get_key(), 'x');  // the release of the same click delivers nothing more
}

}  // namespace
}  // namespace tarvelin
