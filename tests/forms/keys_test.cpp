/*
 * Checks the names given to key codes and how get_key turns input into those codes. Keys queued
 * with push_key are delivered before the console's own, and control characters are either
 * translated or passed over.
 */
#include "forms/keys.h"

#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace tarvelin {
namespace {

// A code without a name, such as 'a', 256 or 386, gives an empty string.
TEST(KeyName, Names) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {
      {keys::Enter, "Enter"}, {keys::Tab, "Tab"}, {keys::Esc, "Esc"}, {keys::Backspace, "Bs"},
      {keys::ShiftTab, "Btab"}, {keys::Left, "\x1b"}, {keys::Right, "\x1a"}, {keys::Up, "\x18"},
      {keys::Down, "\x19"}, {keys::Ins, "Ins"}, {keys::Del, "Del"}, {keys::Home, "Home"},
      {keys::End, "End"}, {keys::PgUp, "PgUp"}, {keys::PgDn, "PgDn"}, {keys::F1, "F1"},
      {keys::F10, "F10"}, {keys::F11, "F11"}, {keys::F12, "F12"}, {284, "F13"}, {291, "F20"},
      {keys::AltF1, "AltF1"}, {301, "AltF10"}, {keys::CtrlF1, "^F1"}, {311, "^F10"},
      {keys::AltA, "AltA"}, {337, "AltZ"}, {keys::Alt1, "Alt1"}, {346, "Alt9"}, {keys::Alt0, "Alt0"},
      {keys::AltMinus, "Alt-"}, {keys::AltEquals, "Alt="}, {keys::CtrlLeft, "Ctrl\x1b"},
      {keys::CtrlRight, "Ctrl\x1a"}, {keys::CtrlPrtSc, "^PrtSc"}, {keys::CtrlEnd, "^End"},
      {keys::CtrlHome, "^Home"}, {keys::CtrlPgDn, "^PgDn"}, {keys::CtrlPgUp, "^PgUp"},
      {keys::CtrlA, "^A"}, {382, "^Z"}, {keys::MPress, "M_Press"}, {keys::MEsc, "M_Esc"},
      {keys::MRelease, "M_Release"}, {' ', "Space"}, {'a', ""}, {386, ""}, {256, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(key_name(c.code), c.name) << "code " << c.code;
  // The helpers count within runs of consecutive codes: F13 is 284, so F6 is 277; AltZ is 337, so
  // Alt-X is 335; ^Z is 382, so Ctrl-B is 358. Either case of the letter is accepted by ctrl,
  // which is given 'B' here and 'b' below.
  EXPECT_EQ(keys::f(6), 277);
  EXPECT_EQ(keys::alt('x'), 335);
  EXPECT_EQ(keys::ctrl('B'), 358);
}

using GetKeyTest = ScreenTest;

TEST_F(GetKeyTest, ControlCharactersGetTheirCodes) {
  struct Case {
    int typed;
    int code;
  } cases[] = {
      {8, keys::Backspace}, {9, keys::Tab}, {10, keys::Enter}, {13, keys::Enter}, {27, keys::Esc},
      {1, keys::CtrlA}, {2, keys::ctrl('b')}, {26, keys::ctrl('z')}, {127, 127}, {' ', ' '},
      {'~', '~'}, {keys::F1, keys::F1}, {keys::CtrlPgUp, keys::CtrlPgUp},
  };
  for (const Case& c : cases) {
    console.keys({c.typed});
    EXPECT_EQ(get_key(), c.code) << "typed " << c.typed;
  }
  // One call reads on past both 0 and 28 until it has a key to return.
  console.keys({0, 28, 'q'});  // Ctrl-@ and other control characters are passed over
  EXPECT_EQ(get_key(), 'q');
}

TEST_F(GetKeyTest, QueuedKeysComeFirstInOrder) {
  // Typed before the two pushes, yet delivered last.
  console.keys({'c'});
  push_key('a');
  push_key(keys::F6);
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(get_key(), keys::F6);
  EXPECT_EQ(get_key(), 'c');
}

TEST_F(GetKeyTest, TheSecondaryButtonsReleaseIsEsc) {
  console.right_release(3, 3);
  EXPECT_EQ(get_key(), keys::Esc);
}

TEST_F(GetKeyTest, BeepRingsTheConsoleBell) {
  beep();
  EXPECT_EQ(console.bells(), 1);
}

}  // namespace
}  // namespace tarvelin
