#pragma once
// The calculator started afresh on an 80 × 24 in-memory console for each screen test, with its
// files taken from the build's runtime folder. A test scripts the keys a user would press, ends
// the script by leaving the program (Esc, then Yes), runs the main screen and reads what the
// user saw: before every key the program reads, a snapshot keeps the cursor's field and form and
// the rows of the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/keys.h"
#include "forms/memory_console.h"
#include "screens/program.h"
#include "screens/run_state.h"

namespace tarvelin {

struct Snapshot {
  int field = 0;
  int form = 0;
  std::vector<std::string> rows;       // rows[r] is screen row r (rows[0] unused)
  std::vector<std::vector<int>> palettes;  // palettes[r][c - 1]: the palette index of row r, column c

  std::string text(int row, int column, int count) const { return rows[row].substr(column - 1, count); }
  int palette(int row, int column) const { return palettes[row][column - 1]; }
  bool shows(const std::string& s) const {
    for (const std::string& row : rows)
      if (row.find(s) != std::string::npos) return true;
    return false;
  }
};

class CalculatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_up(console, program_paths(TARVELIN_TEST_RUNTIME_DIR "/tarvelin"));
    console.on_read([this] { snapshots.push_back(snapshot()); });
  }
  void TearDown() override { end_program(); }

  // Appends the keys that leave the program, then runs the main screen until it ends.
  void run_and_exit() {
    console.keys({keys::Esc, 'Y'});
    run_main_screen();
  }

  Snapshot snapshot() const {
    Snapshot s{run_state().current_field, run_state().current_form, {""}, {{}}};
    for (int r = 1; r <= console.rows(); ++r) {
      s.rows.push_back(console.row_text(r));
      std::vector<int> palettes;
      for (int c = 1; c <= console.columns(); ++c) palettes.push_back(console.palette_at(r, c));
      s.palettes.push_back(palettes);
    }
    return s;
  }

  // The fields the cursor stood on as each key was read, in order.
  std::vector<int> fields_seen() const {
    std::vector<int> fields;
    for (const Snapshot& s : snapshots) fields.push_back(s.field);
    return fields;
  }

  // The first snapshot taken while the cursor stood on `field` of `form`; fails when none.
  const Snapshot& first_on(int field, int form) const {
    for (const Snapshot& s : snapshots)
      if (s.field == field && s.form == form) return s;
    ADD_FAILURE() << "the cursor never stood on field " << field << " of form " << form;
    return snapshots.front();
  }

  std::string at(int row, int column, int count) const { return console.text(row, column, count); }
  SecurityRecord& record() { return run_state().record; }

  MemoryConsole console;
  std::vector<Snapshot> snapshots;
};

}  // namespace tarvelin
