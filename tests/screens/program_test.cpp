/*
 * Checks where the program looks for its companion files and what start-up leaves behind, by
 * reading back the path set, the type table, the help viewer, the run state and the painted cells.
 * The path test only derives names from a program path. The start-up tests share a fixture with an
 * in-memory console, and the directory part of the program path each one passes decides which
 * files are found. Because start-up changes state that outlives a test, the fixture ends the
 * program and resets the type table after each one.
 */
#include "screens/program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "forms/memory_console.h"
#include "forms/picture.h"
#include "forms/window.h"
#include "help/help_viewer.h"
#include "store/day_number.h"
#include "tests/scratch_folder.h"
#include "tests/support/fifo.h"
#include "types/security_types.h"

namespace tarvelin {
namespace {

TEST(ProgramPathsTest, FilesLieBesideTheProgram) {
  struct Case {
    const char* program;
    // The directory keeps its trailing slash, so a file name can be appended directly:
    // "build/bin/" gives "build/bin/BONDTYPE". An empty directory must stay empty, since a lone
    // slash would point to the root folder.
    const char* dir;
  } cases[] = {
      {"/opt/tarvelin/bin/tarvelin", "/opt/tarvelin/bin/"},
      {"build/bin/tarvelin", "build/bin/"},
      {"tarvelin", ""},  // no directory part: the current directory
  };
  for (const Case& c : cases) {
    const ProgramPaths p = program_paths(c.program);
    EXPECT_EQ(p.program_dir, c.dir) << c.program;
    EXPECT_EQ(p.types_path, std::string(c.dir) + "BONDTYPE") << c.program;
    EXPECT_EQ(p.help_path, std::string(c.dir) + "TARVELIN.HLP") << c.program;
  }
}

class StartUpTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the console and the scratch folder still
  // exist while the program ends.
  void TearDown() override {
    end_program();
    reset_security_types();
  }
  // A fresh folder for the program's files, removed with the scratch folder when the test ends.
  std::filesystem::path folder(const char* name) {
    std::filesystem::path dir = scratch / name;
    std::filesystem::create_directories(dir);
    return dir;
  }
  ScratchFolder scratch{"program_test"};
  MemoryConsole console;
};

TEST_F(StartUpTest, LoadsTheTypesTableFromBesideTheProgram) {
  const std::filesystem::path dir = folder("startup_types");
  SecurityTypeRows rows = default_security_types();
  std::memset(rows[4].name, 0, sizeof rows[4].name);
  // Copies the 23 characters without a terminator; the memset before it removes the old name's
  // tail and leaves zeros in whatever follows.
  std::memcpy(rows[4].name, "4 Edited Municipal Note", 23);
  rows[4].pricedigit = 5;
  FILE* file = std::fopen((dir / "BONDTYPE").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  // The table is written as its plain memory image, with no header. Closing the file before
  // start-up flushes the buffered bytes, so the whole table can be read.
  std::fwrite(rows.data(), sizeof rows, 1, file);
  std::fclose(file);

  // No file named "tarvelin" is created here: only the directory part of the path matters.
  start_up(console, program_paths((dir / "tarvelin").string()));
  EXPECT_STREQ(security_types().type_name(4), "4 Edited Municipal Note");
  EXPECT_EQ(security_types().row(4).pricedigit, 5);
  EXPECT_EQ(run_state().paths.types_path, (dir / "BONDTYPE").string());
}

TEST_F(StartUpTest, WithoutATypesFileTheDefaultsStay) {
  const std::filesystem::path dir = folder("startup_no_types");
  start_up(console, program_paths((dir / "tarvelin").string()));
  // This is the row the edited-table test changes, so a table left over from that test would show
  // here too.
  EXPECT_STREQ(security_types().type_name(4), "4 Municipal Note");
  EXPECT_EQ(security_types().row(4).roundmeth, ROUND_TRUNCATE);
}

// FIFOs where BONDTYPE and TARVELIN.HLP belong count as missing files: start-up goes on at once
// with the built-in types and without a help file, whose reason names its path.
TEST_F(StartUpTest, FifosInPlaceOfTheCompanionFilesDoNotHoldItUp) {
  const std::filesystem::path dir = folder("startup_fifos");
  const test::Fifo types(dir / "BONDTYPE");
  const test::Fifo help(dir / "TARVELIN.HLP");
  // Without both FIFOs the files would simply be missing, and the test would pass without trying
  // what it is for.
  ASSERT_TRUE(types.made() && help.made());
  // Opening a FIFO for reading normally blocks until a writer opens it, so an ordinary open during
  // start-up would hang.
  EXPECT_TRUE(test::returns_at_once({&types, &help}, [&] { start_up(console, program_paths((dir / "tarvelin").string())); }))
      << "start-up waited on a FIFO";
  EXPECT_STREQ(security_types().type_name(4), "4 Municipal Note");
  EXPECT_EQ(help_viewer().help_file(), 0u);
  EXPECT_EQ(help_viewer().reason(), kHelpReasonNoFile);
  EXPECT_NE(help_viewer().reason_text().find((dir / "TARVELIN.HLP").string()), std::string::npos);
}

TEST_F(StartUpTest, PaintsTheMainScreenWithNothingChosen) {
  start_up(console, program_paths(TARVELIN_TEST_RUNTIME_DIR "/tarvelin"));
  refresh_w();
  const RunState& state = run_state();
  // No type is -1 because 0 is itself a type that can be chosen.
  EXPECT_EQ(state.record.sectype, -1);
  EXPECT_EQ(state.current_form, 4);
  EXPECT_TRUE(calculator_entry());
  EXPECT_EQ(state.main_binding.record_length, 336);
  EXPECT_EQ(state.main_binding.lock_retries, 50);
  EXPECT_EQ(state.main_binding.file_handle, -1);
  EXPECT_EQ(state.main_binding.confirm, 0);
  // Two-digit years are read in the hundred years that start fifty years before today, on the
  // screen and in the database alike.
  EXPECT_EQ(stored_date_window(), two_digit_year_window_start());
  // Labels in palette 5, the title in palette 7, empty fields as "_" in palette 1.
  struct Cell {
    int row, column;
    const char* text;
    int palette;
  } cells[] = {
      {2, 2, "Security Type:", 5},   {4, 2, "Settlement Date:", 5}, {7, 2, "Trade Basis:", 5},
      {2, 47, "Issue Date:", 5},     {11, 47, "Coupons Per Year:", 5}, {9, 2, "File:", 5},
      {10, 2, "Security ID", 5},     {10, 19, "Security Description", 5},
      {1, 10, "TARVELIN", 7},        {4, 25, "________", 1},        {7, 19, "______________", 1},
      {7, 34, "__________", 1},      {11, 66, "__", 1},             {9, 8, "____________________________________", 1},
      {11, 3, "_________", 1},       {11, 14, "______________________________", 1},
  };
  for (const Cell& c : cells) {
    // The text is compared over its full length but the palette only at its first cell: for the
    // settlement date, columns 25 to 32 must hold underscores and column 25 must have palette 1.
    EXPECT_EQ(console.text(c.row, c.column, static_cast<int>(std::strlen(c.text))), c.text)
        << c.row << "," << c.column;
    EXPECT_EQ(console.palette_at(c.row, c.column), c.palette) << c.text;
  }
}

}  // namespace
}  // namespace tarvelin
