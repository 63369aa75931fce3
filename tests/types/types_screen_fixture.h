#pragma once
// The calculator started on an 80 x 24 in-memory console from a private folder that holds the
// program's companion files, so that a test may give BONDTYPE any bytes and read back what the
// security types screen wrote, without touching the build's own copy. A test scripts the keys a
// user would press on the main screen and the security types screen, runs the main screen (the
// script ends by leaving the program) and reads what the user saw: before every key the program
// reads from the console, a snapshot keeps the form, the rows and their palettes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "forms/charset.h"
#include "forms/keys.h"
#include "forms/memory_console.h"
#include "screens/program.h"
#include "screens/run_state.h"
#include "tests/scratch_folder.h"
#include "types/security_types.h"

namespace tarvelin {

using Bytes = std::vector<unsigned char>;

struct Snapshot {
  int form = 0;
  int field = 0;
  std::vector<std::string> rows;      // rows[r] is screen row r (rows[0] unused)
  std::vector<std::string> palettes;  // palettes[r][c - 1] is '0' + the palette of cell (r, c)

  std::string text(int row, int column, int count) const { return rows[row].substr(column - 1, count); }
  int palette(int row, int column) const { return palettes[row][column - 1] - '0'; }
  bool shows(const std::string& s) const {
    for (const std::string& row : rows)
      if (row.find(s) != std::string::npos) return true;
    return false;
  }
};

// The bytes of the default table as the build writes BONDTYPE.
inline Bytes default_bondtype() {
  const SecurityTypeRows& rows = default_security_types();
  const auto* p = reinterpret_cast<const unsigned char*>(rows.data());
  return Bytes(p, p + sizeof(SecurityTypeRows));
}

// The 52 bytes of one row.
inline Bytes row_bytes(const SecurityType& row) {
  const auto* p = reinterpret_cast<const unsigned char*>(&row);
  return Bytes(p, p + sizeof(SecurityType));
}

class TypesScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = scratch.path();
    for (const char* name : {"bond.dbd", "TARVELIN.HLP"}) {
      std::filesystem::copy_file(std::filesystem::path(TARVELIN_TEST_RUNTIME_DIR) / name, folder / name);
    }
  }
  void TearDown() override {
    if (started) end_program();
  }

  std::filesystem::path types_path() const { return folder / "BONDTYPE"; }

  void write_bondtype(const Bytes& bytes) {
    std::ofstream out(types_path(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  Bytes read_bondtype() const {
    std::ifstream in(types_path(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Starts the program from the private folder, BONDTYPE holding `bytes`.
  void start(const Bytes& bytes = default_bondtype()) {
    write_bondtype(bytes);
    start_without_bondtype();
  }
  void start_without_bondtype() { start_with(program_paths((folder / "tarvelin").string())); }
  void start_with(const ProgramPaths& paths) {
    start_up(console, paths);
    started = true;
    console.on_read([this] { snapshots.push_back(snapshot()); });
  }

  // Appends the keys that leave the program, then runs the main screen until it ends.
  void run_and_exit() {
    console.keys({keys::Esc, 'Y'});
    run_main_screen();
  }

  Snapshot snapshot() const {
    Snapshot s{run_state().current_form, run_state().current_field, {""}, {""}};
    for (int r = 1; r <= console.rows(); ++r) {
      s.rows.push_back(console.row_text(r));
      std::string palettes;
      for (int c = 1; c <= console.columns(); ++c)
        palettes.push_back(static_cast<char>('0' + console.palette_at(r, c)));
      s.palettes.push_back(palettes);
    }
    return s;
  }

  // The first snapshot that shows `text`; fails when none does.
  const Snapshot& first_showing(const std::string& text) const {
    for (const Snapshot& s : snapshots)
      if (s.shows(text)) return s;
    ADD_FAILURE() << "no screen showed \"" << text << "\"";
    return snapshots.front();
  }
  // How many snapshots show `text` (a message shown twice is read twice or more).
  int count_showing(const std::string& text) const {
    int n = 0;
    for (const Snapshot& s : snapshots) n += s.shows(text) ? 1 : 0;
    return n;
  }
  // The last snapshot of the security types screen itself (its own key bar).
  const Snapshot& last_on_types_screen() const {
    for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it)
      if (it->rows[24].find("F3 Chg") != std::string::npos) return *it;
    ADD_FAILURE() << "the security types screen's key bar was never shown";
    return snapshots.front();
  }

  // Screen row of table row i (from 0) on the first page.
  static int table_row(int i) { return 6 + i; }

  MemoryConsole console;
  std::vector<Snapshot> snapshots;
  ScratchFolder scratch{"tv-types"};  // short: messages show the path whole
  std::filesystem::path folder;
  bool started = false;
};

// The ASCII stand-in the in-memory console shows for a display character.
inline char shown_as(unsigned char ch) { return cell_ascii(Cell{ch, 1, false}); }

}  // namespace tarvelin
