// The user's own security types table as the whole program meets it on the in-memory console.
// The program is started as an installed one, whose BONDTYPE the user may not change (the paths
// name a copy under the private folder, as they do where BONDTYPE cannot be written): the first
// change on the types screen makes the copy from the installed table, the copy is read at the
// next start, a visit without a change leaves none, and a damaged copy is told at start-up while
// the installed table is used. Beside a writable program the screen changes BONDTYPE itself, and
// in both cases row 22 names the file it changes.
#include "tests/types/types_screen_fixture.h"

#include <cstring>

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using keys::Down;
using keys::Enter;
using keys::Esc;
using keys::F3;
using keys::F9;
using keys::Home;

constexpr int kFileRow = 22;
constexpr const char* kFileLabel = "Changes are saved in ";

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes bytes_of(const SecurityTypeRows& rows) {
  const auto* p = reinterpret_cast<const unsigned char*>(rows.data());
  return Bytes(p, p + sizeof(rows));
}

// Row 22 names the file: the label, then the path, or the path's end after "..." where the whole
// does not fit.
void expect_names_file(const Snapshot& s, const std::string& path) {
  std::string shown = s.rows[kFileRow];
  shown.erase(shown.find_last_not_of(' ') + 1);
  const std::string label = kFileLabel;
  ASSERT_EQ(shown.substr(0, label.size()), label) << shown;
  const std::string named = shown.substr(label.size());
  if (named.starts_with("...")) {
    EXPECT_TRUE(path.ends_with(named.substr(3))) << shown << " for " << path;
    EXPECT_EQ(shown.size(), 80u) << "a cut path fills the row";
  } else {
    EXPECT_EQ(named, path);
  }
}

class OwnTypesTableTest : public TypesScreenTest {
 protected:
  // Starts the program as an installed one: BONDTYPE beside it holds `bytes`, and the types
  // screen's changes go to the user's own copy.
  void start_installed(const Bytes& bytes = default_bondtype()) {
    write_bondtype(bytes);
    ProgramPaths paths = program_paths((folder / "tarvelin").string());
    paths.own_types_path = own().string();
    start_with(paths);
  }
  fs::path own() const { return folder / "config" / "tarvelin" / "BONDTYPE"; }
};

// The keys that set row 4's rounding to "Round" and save it, leave the screen and choose type 4.
void round_row_four(MemoryConsole& console) {
  console.keys({F9, Down, Down, Down, Down, F3, Enter, Enter, Enter, Enter});  // to price digits
  console.keys({Enter, Home, Enter, 'Y', Esc, '4'});
}

TEST_F(OwnTypesTableTest, TheFirstChangeGoesToTheUsersCopyWhichTheNextStartReads) {
  start_installed();
  round_row_four(console);
  run_and_exit();

  expect_names_file(last_on_types_screen(), own().string());
  SecurityTypeRows want = default_security_types();
  want[4].roundmeth = ROUND_HALF_UP;
  EXPECT_EQ(read_bytes(own()), bytes_of(want)) << "the installed table's bytes with the one change";
  EXPECT_EQ(read_bondtype(), default_bondtype()) << "the installed table is never written";
  EXPECT_EQ(run_state().record.roundmeth, ROUND_HALF_UP) << "type 4 took the changed row at once";

  end_program();
  reset_security_types();
  start_installed();
  EXPECT_EQ(security_types().row(4).roundmeth, ROUND_HALF_UP) << "the next start reads the copy";
  EXPECT_EQ(std::memcmp(security_types().rows().data(), want.data(), sizeof(want)), 0);
}

TEST_F(OwnTypesTableTest, AVisitWithoutAChangeLeavesNoCopy) {
  start_installed();
  console.keys({F9, Down, Esc});
  run_and_exit();
  expect_names_file(last_on_types_screen(), own().string());
  EXPECT_FALSE(fs::exists(own()));
  EXPECT_FALSE(fs::exists(own().parent_path()));
  EXPECT_EQ(read_bondtype(), default_bondtype());
}

TEST_F(OwnTypesTableTest, ADamagedCopyIsToldAtStartAndTheInstalledTableIsUsed) {
  SecurityTypeRows installed = default_security_types();
  std::memset(installed[2].name, 0, sizeof installed[2].name);
  std::strcpy(installed[2].name, "2 Installed Agency Note");
  const Bytes damaged(100, 'x');
  fs::create_directories(own().parent_path());
  std::ofstream(own(), std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), 100);

  console.keys({Enter});  // the message's Ok
  start_installed(bytes_of(installed));
  run_and_exit();

  EXPECT_EQ(count_showing("is damaged."), 1) << "told once, at start-up";
  first_showing("The installed security types table is in use.");
  EXPECT_STREQ(security_types().type_name(2), "2 Installed Agency Note");
  EXPECT_EQ(read_bytes(own()), damaged) << "start-up leaves the copy as it is";
}

TEST_F(OwnTypesTableTest, BesideAWritableProgramTheScreenChangesAndNamesBondtypeItself) {
  start();
  ASSERT_EQ(run_state().paths.own_types_path, "") << "the private folder is the user's to write";
  round_row_four(console);
  run_and_exit();
  expect_names_file(last_on_types_screen(), types_path().string());
  SecurityTypeRows want = default_security_types();
  want[4].roundmeth = ROUND_HALF_UP;
  EXPECT_EQ(read_bondtype(), bytes_of(want));
}

}  // namespace
}  // namespace tarvelin
