/*
 * Drives the window toolkit against an in-memory console and checks which characters, palettes and
 * cursor states reach it. Drawing calls change only the current window's cells; refresh_w then
 * composes the stacked windows and sends the console what differs, which the tests measure with
 * its write counter. Tests that count changes therefore refresh and reset the counters first. The
 * fixture opens the toolkit before a test and closes it afterwards, while the last two tests are
 * plain ones because they need consoles of their own or no toolkit at all.
 */
#include "forms/window.h"

#include <gtest/gtest.h>

#include "forms/keys.h"
#include "forms/palette.h"
#include "screen_fixture.h"

namespace tarvelin {
namespace {

using WindowTest = ScreenTest;

TEST_F(WindowTest, FirstUpdateWritesTheWholeScreenAndAnUnchangedOneNothing) {
  refresh_w();
  EXPECT_EQ(console.cells_written(), 80 * 24);
  EXPECT_EQ(console.palette_at(1, 1), PAL_NORMAL);
  console.reset_counters();
  refresh_w();
  EXPECT_EQ(console.cells_written(), 0);
}

TEST_F(WindowTest, WritesReachTheConsoleOnlyAtTheUpdateAndOnlyWhatDiffers) {
  refresh_w();
  console.reset_counters();
  print_w(3, 5, PAL_LABEL, "Coupon:");
  EXPECT_EQ(console.cells_written(), 0);
  refresh_w();
  // Seven cells are written, one for each character of "Coupon:".
  EXPECT_EQ(console.cells_written(), 7);
  EXPECT_EQ(console.text(3, 5, 7), "Coupon:");
  EXPECT_EQ(console.palette_at(3, 5), PAL_LABEL);
  console.reset_counters();
  print_w(3, 5, PAL_LABEL, "Coupons");  // one cell differs
  refresh_w();
  EXPECT_EQ(console.cells_written(), 1);
}

// Recolouring changes the palette of the cells of the given palettes inside the rectangle and
// nothing else: not their characters, not the cells of other palettes, not the cells outside.
TEST_F(WindowTest, RecolouringChangesOnlyTheNamedPalettesInsideTheRectangle) {
  print_w(3, 1, PAL_DATA_LABEL, "Yield:");
  print_w(3, 9, PAL_RESULT, "9.000%");
  print_w(3, 20, PAL_LABEL, "Par");
  print_w(5, 1, PAL_RESULT, "outside");
  // The rectangle starts at row 2, column 1 and is 2 rows by 30 columns, so it covers row 3 but
  // not row 5. "Par" lies inside it and keeps its palette only because PAL_LABEL is not in the
  // list.
  recolour_w(2, 1, 2, 30, {PAL_DATA_LABEL, PAL_RESULT}, PAL_OUT_OF_DATE);
  refresh_w();
  EXPECT_EQ(console.text(3, 1, 14), "Yield:  9.000%");
  // These columns are the first and last cells of "Yield:" (1 to 6) and "9.000%" (9 to 14).
  for (int c : {1, 6, 9, 14}) EXPECT_EQ(console.palette_at(3, c), PAL_OUT_OF_DATE) << c;
  EXPECT_EQ(console.palette_at(3, 7), PAL_NORMAL) << "a blank of the window's palette";
  EXPECT_EQ(console.palette_at(3, 20), PAL_LABEL);
  EXPECT_EQ(console.palette_at(5, 1), PAL_RESULT);
}

TEST_F(WindowTest, ABoxCreatedAndDeletedBeforeTheUpdateLeavesTheConsoleUntouched) {
  print_w(10, 10, PAL_NORMAL, "under the box");
  refresh_w();
  console.reset_counters();
  // The box covers rows 8 to 13 and columns 5 to 34, so it hides the whole text until it is
  // deleted.
  creat_w(8, 5, 6, 30);
  clear_w(PAL_BOX, ' ');
  border_w(0, PAL_BOX);
  delete_w();
  refresh_w();
  EXPECT_EQ(console.cells_written(), 0);
  EXPECT_EQ(console.text(10, 10, 13), "under the box");
}

TEST_F(WindowTest, ABoxShowsOverTheScreenAndGoesAwayWithItsCells) {
  print_w(10, 10, PAL_NORMAL, "under the box");
  refresh_w();
  creat_w(9, 8, 3, 10);
  clear_w(PAL_BOX, ' ');
  border_w(0, PAL_BOX);
  print_w(2, 2, PAL_BOX, "hi");
  refresh_w();
  EXPECT_EQ(console.text(9, 8, 10), "+--------+");
  EXPECT_EQ(console.cell(9, 8), (Cell{border_glyph(0, BORDER_TOP_LEFT), PAL_BOX, true}));
  EXPECT_EQ(console.cell(9, 17), (Cell{border_glyph(0, BORDER_TOP_RIGHT), PAL_BOX, true}));
  // The box spans columns 8 to 17 and the text columns 10 to 22, so its first eight characters are
  // hidden and "e bo" follows the right border.
  EXPECT_EQ(console.text(10, 8, 14), "|hi      |e bo");  // the text under the box shows on
  delete_w();
  refresh_w();
  EXPECT_EQ(console.text(10, 10, 13), "under the box");
  EXPECT_EQ(console.palette_at(10, 10), PAL_NORMAL);
}

TEST_F(WindowTest, CtrlCAndAResizeRewriteEveryCell) {
  refresh_w();
  console.reset_counters();
  console.keys({3, 'a'});  // Ctrl-C is not delivered: it repaints
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(console.cells_written(), 80 * 24);

  console.reset_counters();
  console.resize();
  console.keys({'b'});
  EXPECT_EQ(get_key(), 'b');
  EXPECT_EQ(console.cells_written(), 80 * 24);
}

TEST_F(WindowTest, DeletingTheBaseWindowIsRefused) {
  print_w(1, 1, PAL_TITLE, "TARVELIN");
  testing::internal::CaptureStderr();
  delete_w();
  std::string diagnostic = testing::internal::GetCapturedStderr();
  EXPECT_EQ(diagnostic, "\r\ndelete_w(): Trying to delete last window\r\n");
  // Writing after the refused delete shows that the base window is still current and usable.
  print_w(2, 1, PAL_NORMAL, "still here");
  refresh_w();
  EXPECT_EQ(console.text(1, 1, 8), "TARVELIN");
  EXPECT_EQ(console.text(2, 1, 10), "still here");
}

TEST_F(WindowTest, TaggedWindowsAreSelectedAndRaised) {
  constexpr int kMain = 1, kTypes = 2;
  creat_w(1, 1, 24, 80, kMain);
  print_w(1, 1, PAL_NORMAL, "main");
  creat_w(1, 1, 24, 80, kTypes);
  print_w(1, 1, PAL_NORMAL, "types");
  refresh_w();
  EXPECT_EQ(console.text(1, 1, 5), "types");
  ASSERT_TRUE(select_w(kMain));  // current, not raised
  print_w(2, 1, PAL_NORMAL, "hidden");
  refresh_w();
  // The text went into the main window, but the types window still lies on top and its blank row
  // is what shows.
  EXPECT_EQ(console.text(2, 1, 6), "      ");
  ASSERT_TRUE(raise_w(kMain));
  refresh_w();
  // The fifth cell is a blank of the main window, which replaces the "s" of "types".
  EXPECT_EQ(console.text(1, 1, 5), "main ");
  EXPECT_EQ(console.text(2, 1, 6), "hidden");
  EXPECT_FALSE(select_w(99));
  EXPECT_FALSE(raise_w(99));
  // Deleting the raised main window makes the window below it current again.
  delete_w();
  print_w(3, 1, PAL_NORMAL, "on types");
  refresh_w();
  EXPECT_EQ(console.text(1, 1, 5), "types");
  EXPECT_EQ(console.text(3, 1, 8), "on types");
}

TEST_F(WindowTest, WritesOutsideTheWindowAreDropped) {
  creat_w(5, 5, 2, 4);
  print_w(1, 3, PAL_BOX, "abcdef");
  fill_col_w(1, 1, PAL_BOX, 10, '#');
  put_w(0, 0, PAL_BOX, '!');
  refresh_w();
  // The window covers rows 5 and 6, columns 5 to 8. Text starting at its column 3 has room for
  // "ab" only, and the ten-row fill stops before row 7.
  EXPECT_EQ(console.text(5, 5, 6), "# ab  ");
  EXPECT_EQ(console.text(7, 5, 1), " ");
}

TEST_F(WindowTest, CenteredTextAndCursor) {
  center_w(2, 1, PAL_TITLE, 80, "%s %d", "Topic", 12);
  cursor_w(4, 7);
  EXPECT_EQ(cursor_show(1), 0);  // hidden by init_w
  refresh_w();
  // Eight characters centred in 80 columns leave 36 blanks on the left, so the text starts at
  // column 37.
  EXPECT_EQ(console.text(2, 37, 8), "Topic 12");
  EXPECT_EQ(console.cursor_row(), 4);
  EXPECT_EQ(console.cursor_column(), 7);
  EXPECT_TRUE(console.cursor_visible());
  // cursor_show returns the previous state, here the 1 set above.
  EXPECT_EQ(cursor_show(0), 1);
  EXPECT_FALSE(console.cursor_visible());
}

TEST_F(WindowTest, CloseClearsTheConsoleWhenAsked) {
  print_w(1, 1, PAL_NORMAL, "x");
  close_w(true);
  EXPECT_EQ(console.clears(), 1);
  EXPECT_EQ(console.cell(1, 1), (Cell{' ', 7, false}));
  EXPECT_FALSE(windows_ready());
  init_w(console);  // for the fixture's own close
}

TEST(WindowPalette, MonochromeConsoleGetsTheMonochromePalette) {
  MemoryConsole mono(80, 24, false);
  init_w(mono);
  EXPECT_EQ(mono.palette(), mono_palette);
  close_w(false);
  MemoryConsole colour(80, 24, true);
  init_w(colour);
  EXPECT_EQ(colour.palette(), colour_palette);
  EXPECT_EQ(colour.palette()[2], 71);  // white on red: boxes and key names
  close_w(false);
}

TEST(WindowLifecycle, CreatingBeforeSetUpEndsTheProgram) {
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. The
  // message is a regular expression matched against stderr, hence the escaped parentheses.
  EXPECT_EXIT(creat_w(1, 1, 2, 2), testing::ExitedWithCode(1), "creat_w\\(\\): Windowing system not initialised");
}

}  // namespace
}  // namespace tarvelin
