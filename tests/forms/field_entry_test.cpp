/*
 * Drives the field editor with scripted keys and checks what it leaves behind: the text in the
 * field's buffer, the cells on the console, the bells and the key that ended the edit. A test
 * builds a TestField, queues its keys on the console and then calls field_input, which reads until
 * an ending key; the keys must be queued before that call. Callbacks set with on_read run at each
 * wait for a key, so they see the screen as the keys before it left it. Insert mode, last_key and
 * the hooks live outside the field, so tests that depend on them set them first.
 */
#include "forms/field_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "forms/keys.h"
#include "forms/picture.h"
#include "screen_fixture.h"

namespace tarvelin {
namespace {

constexpr int kRow = 5, kColumn = 10;

// A field on row 5, column 10 of the base window with its own text buffer.
struct TestField {
  // The text is cut at the picture's width and the rest of the 82 bytes stay zero, so it is
  // terminated as long as the picture is shorter than the buffer. field.text points into buffer: a
  // copied TestField would still edit the original's text.
  TestField(const char* picture, std::int16_t kind, const char* text = "") : buffer(82, '\0') {
    field.row = kRow;
    field.column = kColumn;
    field.picture = picture;
    field.width = static_cast<std::int16_t>(std::strlen(picture));
    field.kind = kind;
    field.text = buffer.data();
    field.input = edit_field;
    std::memcpy(buffer.data(), text, std::min(std::strlen(text), static_cast<std::size_t>(field.width)));
  }
  // Reads up to the first zero byte, so anything left behind after it does not show here.
  std::string text() const { return std::string(buffer.data()); }
  std::vector<char> buffer;
  FieldDescriptor field;
};

class FieldEntryTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    set_calculator_entry(true);
  }
  // Records the field's cells each time the editor waits for a key.
  std::vector<std::string>& watch(const TestField& f) {
    // The callback keeps a reference to the field, which must therefore outlive every read made
    // while it is set.
    console.on_read([this, &f] { seen.push_back(console.text(kRow, kColumn, f.field.width)); });
    return seen;
  }
  std::string shown(const TestField& f) {
    // The window's changes have to be brought to the console before its cells are compared.
    refresh_w();
    return console.text(kRow, kColumn, f.field.width);
  }
  std::vector<std::string> seen;
};

// Six characters and Enter make seven reads. The point typed after "123" changes no cell, since
// the picture already shows one, so two rows in the list are equal. Once editing ends the display
// fills the decimals with zeros, while the buffer keeps "123.45" as typed.
TEST_F(FieldEntryTest, CalculatorEntryGrowsLeftOnThePoint) {
  TestField f("-z,zz9.999999", KIND_NUMERIC);
  watch(f);
  console.type("123.45");
  console.keys({'\r'});
  EXPECT_EQ(field_input(f.field), keys::Enter);
  const std::vector<std::string> expected = {
      "      .      ",  // before the first key
      "     1.      ", "    12.      ", "   123.      ", "   123.      ", "   123.4     ", "   123.45    ",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(shown(f), "   123.450000");
  EXPECT_EQ(f.text(), "123.45");
}

TEST_F(FieldEntryTest, MinusTogglesTheSignAndThePointMovesTheCursorIntoTheDecimals) {
  TestField f("-z,zz9.999999", KIND_NUMERIC);
  std::vector<int> cursor_columns;
  console.on_read([&] {
    seen.push_back(console.text(kRow, kColumn, 13));
    cursor_columns.push_back(console.cursor_column() - kColumn);
  });
  console.type("12--.5");
  console.keys({keys::Enter});
  field_input(f.field);
  // The six characters and Enter make seven reads, and seen[n] is the screen after n keys: index 3
  // follows the first minus, index 4 the second, index 6 the "5".
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[3], "   -12.      ");
  EXPECT_EQ(seen[4], "    12.      ");
  EXPECT_EQ(seen[6], "    12.5     ");
  EXPECT_EQ(cursor_columns[4], 5);  // integer digits: just left of the point
  EXPECT_EQ(cursor_columns[5], 7);  // after ".": the first decimal cell
  EXPECT_EQ(cursor_columns[6], 8);
  EXPECT_EQ(f.text(), "12.5");

  TestField g("-z,zz9.999999", KIND_NUMERIC);
  console.type("7-");
  console.keys({keys::Enter});
  field_input(g.field);
  EXPECT_EQ(g.text(), "-7");
  EXPECT_EQ(shown(g), "    -7.000000");
}

// The first digit or minus typed starts a new number; inserting, they work on the old one.
TEST_F(FieldEntryTest, FirstDigitOrMinusReplacesTheValueUnlessInserting) {
  // Only the first key replaces. In "1-" over 102 the "1" starts a new number and the minus then
  // turns its sign, giving -1. With insert on, "5" joins the old digits, so 100 becomes 1005, and
  // a minus turns 102 into -102.
  struct Case {
    bool insert;
    const char* before;
    const char* typed;
    const char* expected;
  } cases[] = {
      {false, "100", "5", "5"},     {true, "100", "5", "1005"},  {false, "-100", "5", "5"},
      {false, "102", "-1", "-1"},   // not -1021: the minus starts a new negative number
      {false, "-102", "-1", "-1"},  {false, "102", "1-", "-1"},  {true, "102", "-", "-102"},
  };
  for (const Case& c : cases) {
    set_insert_mode(c.insert);
    TestField f("-z,zz9.9999999", KIND_NUMERIC, c.before);
    console.type(c.typed);
    console.keys({keys::Enter});
    field_input(f.field);
    EXPECT_EQ(f.text(), c.expected) << "insert " << c.insert << " before " << c.before << " typed " << c.typed;
  }
  // The mode is not part of the field and would outlast this test's last case, which may have it
  // on.
  set_insert_mode(false);
}

// The picture has four integer digit cells, one z before the comma and "zz9" after it. The "5"
// finds none free, so the text stays "1234" and the bell rings once.
TEST_F(FieldEntryTest, FifthIntegerDigitIsRefusedWithABeep) {
  TestField f("-z,zz9.999999", KIND_NUMERIC);
  console.type("12345");
  console.keys({keys::Enter});
  field_input(f.field);
  EXPECT_EQ(f.text(), "1234");
  EXPECT_EQ(console.bells(), 1);
}

// A value too long for its field is shown cut, "?" first, and fills the whole width: a point
// typed onto it has no cell left and is refused, so the text never outgrows the field.
TEST_F(FieldEntryTest, PointOnAFullFieldIsRefusedWithABeep) {
  TestField f("-z,zz9.999999", KIND_NUMERIC, "?234567890123");
  std::vector<int> cursors;
  // A cursor equal to the width is allowed: it stands just after the last of the 13 cells.
  console.on_read([&] { cursors.push_back(f.field.cursor); });
  console.type(".");
  console.keys({keys::Enter});
  field_input(f.field);
  EXPECT_EQ(f.text(), "?234567890123");
  EXPECT_EQ(console.bells(), 1);
  for (const int cursor : cursors) EXPECT_LE(cursor, f.field.width);
}

TEST_F(FieldEntryTest, EscPutsBackTheTextExactly) {
  TestField f("-z,zz9.999999", KIND_NUMERIC, "12");
  console.type("12345");
  console.keys({keys::Esc});
  EXPECT_EQ(field_input(f.field), keys::Esc);
  EXPECT_EQ(f.text(), "12");
  // text() would stop at the zero after "12" and hide remains of the longer number typed, so the
  // other 11 cells of the field are checked in the buffer itself.
  EXPECT_TRUE(std::all_of(f.buffer.begin() + 2, f.buffer.begin() + 13, [](char c) { return c == '\0'; }));

  TestField empty("-z,zz9.999999", KIND_NUMERIC);
  console.type("9");
  console.keys({keys::Esc});
  field_input(empty.field);
  EXPECT_EQ(empty.text(), "");
}

TEST_F(FieldEntryTest, BackspaceAtTheFirstPositionDeletesAndRestartsTheEditor) {
  TestField f("xxxxx", KIND_TEXT, "AB");
  // Backspace ends the editor; 260 is not an ending key, so the driver starts it again on the
  // first character, where "Z" overwrites.
  console.keys({keys::Backspace, 'Z', keys::Enter});
  EXPECT_EQ(field_input(f.field), keys::Enter);
  EXPECT_EQ(f.text(), "Z");

  // With Backspace listed as an ending key the driver returns it instead of starting again, and
  // the "A" is already deleted by then.
  TestField g("xxxxx", KIND_TEXT, "AB");
  console.keys({keys::Backspace});
  EXPECT_EQ(field_input(g.field, {keys::Backspace}), keys::Backspace);
  EXPECT_EQ(g.text(), "B");
}

// A number keeps the digits typed that fit: a key after its last cell is refused with a beep,
// whether a digit past the last decimal or past the integer cells of a picture without a point.
TEST_F(FieldEntryTest, ANumberRefusesKeysPastItsLastCell) {
  // Each refused key rings once: with three decimals, "4.56789" loses its "8" and its "9", which
  // makes two bells, and "12a" on two cells loses only the "a".
  struct Case {
    const char* picture;
    const char* typed;
    const char* kept;
    int bells;
  } cases[] = {
      {"-zzz9.999%", "4.56789", "4.567", 2},                // coupon: 4.567, not 4.569
      {"-z,zz9.9999999", "100.123456789", "100.1234567", 2},  // trade value: not 100.1234569
      {"z9", "123", "12", 1},
      {"z9", "12a", "12", 1},
  };
  for (const Case& c : cases) {
    TestField f(c.picture, KIND_NUMERIC);
    // The cases share one console, so without this the bells of earlier cases would be counted
    // again.
    console.reset_counters();
    console.type(c.typed);
    console.keys({keys::Enter});
    field_input(f.field);
    EXPECT_EQ(f.text(), c.kept) << c.typed << " on " << c.picture;
    EXPECT_EQ(console.bells(), c.bells) << c.typed << " on " << c.picture;
  }
}

// Unlike a number, a full text takes the key. In the date, "123191" fills the six digit positions
// and the seventh key, "9", overwrites the last "1", giving "123199"; the dashes of the picture
// are not stored.
TEST_F(FieldEntryTest, TypingAfterTheLastPositionOfATextReplacesTheLastCharacter) {
  struct Case {
    const char* picture;
    std::int16_t kind;
    const char* typed;
    const char* kept;
  } cases[] = {{"xxx", KIND_TEXT, "abcd", "abd"}, {"MM-DD-YY", KIND_DATE, "1231919", "123199"}};
  for (const Case& c : cases) {
    TestField f(c.picture, c.kind);
    console.type(c.typed);
    console.keys({keys::Enter});
    field_input(f.field);
    EXPECT_EQ(f.text(), c.kept) << c.typed << " on " << c.picture;
  }
}

TEST_F(FieldEntryTest, ARefusedKeyAfterTheLastPositionOfATextShowsTheMessage) {
  TestField f("MM-DD-YY", KIND_DATE);
  bool message_seen = false;
  // The box is on the screen only while it waits for its key, so every row is searched at each
  // read instead of after the edit.
  console.on_read([&] {
    for (int r = 1; r <= 24; ++r)
      if (console.row_text(r).find("Invalid data entry - Please retry") != std::string::npos) message_seen = true;
  });
  console.type("123191a");
  console.keys({keys::Enter, keys::Enter});  // the first Enter closes the message
  field_input(f.field);
  EXPECT_TRUE(message_seen);
  EXPECT_EQ(f.text(), "123191");
}

// "5" replaces 100, Left ends the editor without being an ending key, and the restarted editor
// treats "7" as a first digit, so it replaces the "5". When the caller lists Left, the same key
// ends the whole edit.
TEST_F(FieldEntryTest, LeftEndsANumericEditorAndTheDriverStartsItAgain) {
  TestField f("zzz9", KIND_NUMERIC, "100");
  console.type("5");
  console.keys({keys::Left, '7', keys::Enter});
  EXPECT_EQ(field_input(f.field), keys::Enter);
  EXPECT_EQ(f.text(), "7");  // the first digit after the restart replaces again

  TestField g("zzz9", KIND_NUMERIC, "100");
  console.keys({keys::Left});
  EXPECT_EQ(field_input(g.field, {keys::Left}), keys::Left);
}

TEST_F(FieldEntryTest, TextAndDateCursorMoves) {
  // Typing overwrites unless Ins has switched inserting on: Right then "Z" turns "abc" into "aZc",
  // but after Ins into "aZbc". The capital X picture stores "q" as "Q".
  struct Case {
    const char* picture;
    std::int16_t kind;
    const char* before;
    std::vector<int> keys;
    const char* expected;
  } cases[] = {
      {"xxxxx", KIND_TEXT, "abc", {keys::Right, 'Z', keys::Enter}, "aZc"},
      {"xxxxx", KIND_TEXT, "abc", {keys::End, 'd', keys::Enter}, "abcd"},
      {"xxxxx", KIND_TEXT, "abc", {keys::End, keys::Home, keys::Del, keys::Enter}, "bc"},
      {"xxxxx", KIND_TEXT, "abc", {keys::Right, keys::Right, keys::Backspace, keys::Enter}, "ac"},
      {"xxxxx", KIND_TEXT, "abc", {keys::Ins, keys::Right, 'Z', keys::Ins, keys::Enter}, "aZbc"},
      {"XXXX", KIND_TEXT, "", {'q', '1', keys::Enter}, "Q1"},
      {"MM-DD-YY", KIND_DATE, "", {'1', '2', '3', '1', '9', '1', keys::Enter}, "123191"},
      {"MM-DD-YY", KIND_DATE, "", {'1', 'x', '2', keys::Enter}, "12"},  // "x" is refused
  };
  for (const Case& c : cases) {
    // The Ins key changes the shared mode, so each case starts from overwriting.
    set_insert_mode(false);
    TestField f(c.picture, c.kind, c.before);
    for (int k : c.keys) console.keys({k});
    field_input(f.field);
    EXPECT_EQ(f.text(), c.expected) << c.picture << " from [" << c.before << "]";
  }
}

// Two Rights pass "a" and "b"; the third has no character left to pass and ends the editor,
// although the field is five cells wide.
TEST_F(FieldEntryTest, RightAtTheEndOfTheTextEndsEditing) {
  TestField f("xxxxx", KIND_TEXT, "ab");
  console.keys({keys::Right, keys::Right, keys::Right});
  EXPECT_EQ(field_input(f.field, {keys::Right}), keys::Right);
}

TEST_F(FieldEntryTest, HooksAreCalledInOrder) {
  // The hooks are lambdas without captures, so what they record must be static, and it is cleared
  // because it outlives a run.
  static std::vector<std::string> calls;
  static int validations;
  calls.clear();
  validations = 0;
  TestField f("xxxxx", KIND_TEXT);
  f.field.on_entry = [](FieldDescriptor&) { calls.push_back("entry"); return 1; };
  // Returns 0 for the first Enter, which keeps the field in editing, and 1 for the second, which
  // lets it end.
  f.field.validate = [](FieldDescriptor&) { calls.push_back("validate"); return ++validations > 1 ? 1 : 0; };
  f.field.after_edit = [](FieldDescriptor&) { calls.push_back("after"); };
  console.keys({'a', keys::Enter, keys::Enter});  // the first Enter is refused by validate
  EXPECT_EQ(field_input(f.field), keys::Enter);
  EXPECT_EQ(calls, (std::vector<std::string>{"entry", "validate", "validate", "after"}));
  EXPECT_EQ(last_key, keys::Enter);

  calls.clear();
  // Esc leaves without calling validate either, so "entry" is the only call recorded.
  console.keys({keys::Tab, keys::Esc});  // Tab is not listed: swallowed; Esc: no after_edit
  EXPECT_EQ(field_input(f.field), keys::Esc);
  EXPECT_EQ(calls, (std::vector<std::string>{"entry"}));

  TestField skipped("xxxxx", KIND_TEXT);
  skipped.field.on_entry = [](FieldDescriptor&) { return 0; };
  skipped.field.after_edit = [](FieldDescriptor&) { calls.push_back("after"); };
  calls.clear();
  EXPECT_EQ(field_input(skipped.field), keys::Esc);  // no key is read
  EXPECT_TRUE(calls.empty());
}

TEST_F(FieldEntryTest, AFieldWithoutEditorEndsWithTheKeyThatReachedIt) {
  TestField f("z9", KIND_NUMERIC, "2");
  f.field.input = nullptr;
  // No editor runs to change last_key, so field_input gives back the value set here.
  last_key = keys::Left;  // not an ending key: must not loop
  EXPECT_EQ(field_input(f.field), keys::Left);
  EXPECT_EQ(f.text(), "2");
}

TEST_F(FieldEntryTest, OneKeystrokeWritesOnlyTheCellsThatChanged) {
  TestField f("-z,zz9.999999", KIND_NUMERIC);
  show_field(f.field, 1);
  refresh_w();
  std::vector<long> written;
  // The counter is a running total, so the difference between two reads is the cost of the key
  // between them.
  console.on_read([&] { written.push_back(console.cells_written()); });
  console.type("56");
  console.keys({keys::Enter});
  field_input(f.field);
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1] - written[0], 1);  // "5" appears left of the point
  EXPECT_EQ(written[2] - written[1], 2);  // "56": both digit cells change
}

TEST_F(FieldEntryTest, MousePressMovesTheCursorAndReleaseOnAnotherFieldEnds) {
  TestField f("xxxxx", KIND_TEXT, "ABCDE");
  // Column offset 3 is the fourth cell, the "D", which the "z" then overwrites.
  console.click(kRow, kColumn + 3);
  console.keys({'z', keys::Enter});
  field_input(f.field);
  EXPECT_EQ(f.text(), "ABCzE");

  // Reports a field at row 7, column 20 only, so the release there falls on another field and ends
  // this one.
  field_at = [](int row, int column) { return row == 7 && column == 20; };
  TestField g("xxxxx", KIND_TEXT, "ABC");
  console.release(7, 20);
  EXPECT_EQ(field_input(g.field, {keys::MRelease}), keys::MRelease);
  // The hook is global and is cleared so that later tests run without it.
  field_at = nullptr;
}

TEST_F(FieldEntryTest, F1AsksForTheFieldsHelpTopic) {
  static int topic_shown;
  topic_shown = 0;
  help_hook = [](int topic) { topic_shown = topic; };
  TestField f("xxxxx", KIND_TEXT);
  f.field.help = 1502;
  // F1 calls the hook and editing goes on, so an Enter is still needed to end it.
  console.keys({keys::F1, keys::Enter});
  field_input(f.field);
  help_hook = nullptr;
  EXPECT_EQ(topic_shown, 1502);
}

TEST_F(FieldEntryTest, ShowFieldPaintsTheDisplayStringInThePalette) {
  // The dollar sign keeps the first of the 16 cells, and the comma with no digit before it is
  // shown blank.
  TestField f("$zzzz,zzz,zz9.99", KIND_NUMERIC, "1234.56");
  show_field(f.field, 9);
  refresh_w();
  EXPECT_EQ(console.text(kRow, kColumn, 16), "$       1,234.56");
  EXPECT_EQ(console.palette_at(kRow, kColumn), 9);

  // The first field is already refreshed, so a count of 0 shows that a field of width zero paints
  // no cell.
  TestField none("", KIND_TEXT, "");
  none.field.width = 0;
  console.reset_counters();
  show_field(none.field, 9);
  refresh_w();
  EXPECT_EQ(console.cells_written(), 0);
}

}  // namespace
}  // namespace tarvelin
