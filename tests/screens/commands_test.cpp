/*
 * Checks the key bar, the Clear command and keys that do nothing, on the calculator that the
 * shared fixture starts for each test. Some tests call the drawing or command function directly
 * and look at the console or the run state afterwards. The others set up state and script keys
 * first, because run_and_exit adds the leaving keys and returns only when the main screen has
 * ended; they then compare the snapshots with the final console and run state.
 */
#include "screens/commands.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "forms/palette.h"
#include "forms/window.h"
#include "screens/form_driver.h"
#include "store/record_file.h"
#include "tests/scratch_folder.h"
#include "tests/screens/calculator_fixture.h"

namespace tarvelin {
namespace {

TEST_F(CalculatorTest, KeyBarsByFormAndStoredSecurity) {
  const std::string main_bar = " F1 Hlp  F2 Sav  F5 Load  F6 Calc  F7 Horzn  F8 Ext  F9 Conv  F10 Clr  Esc Exit";
  const std::string stored_bar = " F1 Help  F2 Sav  F4 Del  F5 Load  F6 Calc  F7 Horzn  F8 Ext  F10 Clr  Esc Exit";
  const std::string sub_form_bar = " F1 Help  Enter Accept  Tab Back  Esc Exit";
  // The extension area, where Tab goes nowhere, and Load's database name offer no Tab.
  const std::string load_bar = " F1 Help  Enter Accept  Esc Exit";
  // Form 4 is listed both ways: without a stored security its bar offers F9 Conv, with one it
  // offers F4 Del instead.
  struct Case {
    int form;
    bool record_current;
    std::string bar;
  } cases[] = {
      {1, false, main_bar},    {2, false, main_bar},    {4, false, main_bar},
      {3, true, stored_bar},   {4, true, stored_bar},   {5, false, load_bar},    {7, true, load_bar},
      {8, true, sub_form_bar}, {9, false, sub_form_bar}, {12, false, sub_form_bar},
      {14, false, sub_form_bar}, {11, false, load_bar},
  };
  for (const Case& c : cases) {
    // Neighbouring cases can share a bar, as forms 3 and 4 with a stored security do; without this
    // reset, a call that drew nothing would pass on the bar left behind.
    draw_key_bar(FORM_MAIN_PERIODIC, false);  // a known bar first
    draw_key_bar(static_cast<FormNumber>(c.form), c.record_current);
    refresh_w();
    EXPECT_EQ(console.row_text(24).substr(0, c.bar.size()), c.bar)
        << "form " << c.form << (c.record_current ? " with" : " without") << " a stored security";
  }
  // The refresh forms leave the bar as it was.
  for (int form : {10, 13}) {
    draw_key_bar(FORM_LOAD_DATABASE, false);
    draw_key_bar(static_cast<FormNumber>(form), false);
    refresh_w();
    EXPECT_EQ(console.row_text(24).substr(0, load_bar.size()), load_bar) << "form " << form;
  }
}

TEST_F(CalculatorTest, TheMainLoopDrawsTheBarOfRecordCurrent) {
  run_state().record_current = true;
  run_and_exit();
  ASSERT_FALSE(snapshots.empty());
  EXPECT_NE(snapshots.front().rows[24].find("F4 Del"), std::string::npos);
  EXPECT_EQ(snapshots.front().rows[24].find("Conv"), std::string::npos);
}

TEST_F(CalculatorTest, ClearBlanksResultsAndRecordButKeepsTheSettlementDate) {
  // Results on the screen, a stored security current, a security typed in.
  select_w(kMainWindowTag);
  print_w(12, 30, PAL_TITLE, "WHEN ISSUED SETTLEMENT");
  print_w(22, 42, PAL_DATA_LABEL, "After Tax Yield:");
  run_state().right_block_used = true;
  run_state().record_current = true;
  console.type("1");
  console.type("010292");
  console.keys({keys::Enter});
  console.type("010202");
  console.keys({keys::F10});
  run_and_exit();
  ASSERT_GE(snapshots.size(), 2u);
  // A snapshot is taken as each key is read and run_and_exit adds two keys, so the last belongs to
  // Y and the one before it to Esc, just after F10 has done its work.
  const Snapshot& cleared = snapshots[snapshots.size() - 2];  // as Esc is read
  EXPECT_EQ(cleared.field, 1) << "the cursor goes to the Security Type";
  for (int row = 12; row <= 23; ++row) EXPECT_EQ(cleared.rows[row], std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(at(22, 42, 16), std::string(16, ' '));
  // Blank text is not enough: the label's colour must go too.
  EXPECT_EQ(console.palette_at(22, 42), PAL_NORMAL);
  EXPECT_FALSE(run_state().right_block_used);
  EXPECT_FALSE(run_state().record_current);
  EXPECT_EQ(record().sectype, -1);
  EXPECT_EQ(record().maturity[0], 0);
  EXPECT_EQ(record().cpntype, 0);
  EXPECT_EQ(at(5, 25, 8), "________") << "the field areas are painted empty again";
  EXPECT_EQ(at(2, 72, 8), "________");
  EXPECT_EQ(at(2, 2, 14), "Security Type:");
  EXPECT_EQ(run_state().remembered_settle, "010292");
  EXPECT_EQ(run_state().current_form, 4) << "the form stays until a type is chosen again";
}

TEST_F(CalculatorTest, ClearClosesTheOpenRecordFile) {
  // A record file of one 40-character field stands in for the database.
  const ScratchFolder scratch("clear_closes");
  const std::string path = (scratch / "clear_closes.dat").string();
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // 28 characters and 12 dots make exactly one record of the 40 bytes passed to open_file; fputs
  // adds no newline.
  std::fputs("a record of forty characters............", file);
  std::fclose(file);
  static const FieldDef fields[] = {{"name", FIELD_TEXT, 40, 0, "x"}, {nullptr, 0, 0, 0, nullptr}};
  static const KeyDef keys[] = {{1, 0, {0}, {40}, {0}}, {-1, 0, {}, {}, {}}};
  const int handle = open_file(path, 40, keys, fields, 20, kFlatFileDriver);
  ASSERT_GE(handle, 0);
  // Clear takes no argument, so the open file is handed to it through the main binding, where -1
  // afterwards means that none is open.
  run_state().main_binding.file_handle = static_cast<int16_t>(handle);
  clear_command();
  EXPECT_EQ(run_state().main_binding.file_handle, -1);
  EXPECT_EQ(file_slot(handle), nullptr) << "the slot is free again";
}

TEST_F(CalculatorTest, KeysWithoutACommandLeaveEverythingAsItWas) {
  console.type("1");
  console.keys({keys::F4, keys::PgDn, keys::CtrlHome});
  run_and_exit();
  EXPECT_EQ(record().sectype, 1);
  EXPECT_FALSE(run_state().record_current);
  // The cursor stayed on the Settlement Date for each of the three keys.
  ASSERT_GE(snapshots.size(), 4u);
  // Snapshot 0 was taken before the "1", which moves the cursor to field 2; snapshots 1 to 3
  // belong to F4, PgDn and Ctrl-Home as each is about to be read.
  EXPECT_EQ(snapshots[1].field, 2);
  EXPECT_EQ(snapshots[2].field, 2);
  EXPECT_EQ(snapshots[3].field, 2);
}

}  // namespace
}  // namespace tarvelin
