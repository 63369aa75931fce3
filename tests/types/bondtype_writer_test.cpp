// The build-time writer of the default BONDTYPE, run as the build runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "types/security_types.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

std::vector<char> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int run_writer(const fs::path& output) {
  const std::string command = "'" BONDTYPE_WRITER_PATH "' '" + output.string() + "' 2>/dev/null";
  return std::system(command.c_str());
}

// The file holds exactly the default rows, and the program's loader takes it whole.
void expect_default_file(const fs::path& path) {
  const std::vector<char> bytes = read_bytes(path);
  const SecurityTypeRows& defaults = default_security_types();
  ASSERT_EQ(bytes.size(), sizeof(defaults)) << path;
  EXPECT_EQ(std::memcmp(bytes.data(), defaults.data(), sizeof(defaults)), 0) << path;

  SecurityTypes table;
  EXPECT_TRUE(table.load(path)) << path;  // the program reads all fifteen rows of it
  EXPECT_EQ(std::memcmp(table.rows().data(), defaults.data(), sizeof(defaults)), 0) << path;
}

class BondtypeWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("bondtype_writer_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(BondtypeWriter, WritesTheDefaultTableWhereNoneIs) {
  const fs::path output = dir_ / "BONDTYPE";
  ASSERT_EQ(run_writer(output), 0);
  expect_default_file(output);
  EXPECT_FALSE(fs::exists(dir_ / "BONDTYPE.tmp"));
}

// The table in a build folder is its user's: a table changed on the types screen, or any other
// file by that name, survives the next build byte for byte.
TEST_F(BondtypeWriter, KeepsATableThatIsThere) {
  const fs::path output = dir_ / "BONDTYPE";
  SecurityTypeRows changed = default_security_types();
  changed[4].roundmeth = 1;
  const std::string edited(reinterpret_cast<const char*>(changed.data()), sizeof(changed));
  for (const std::string& bytes : {edited, std::string(2000, 'z')}) {
    std::ofstream(output, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(run_writer(output), 0);
    const std::vector<char> after = read_bytes(output);
    EXPECT_EQ(std::string(after.begin(), after.end()), bytes) << bytes.size() << " bytes";
    EXPECT_FALSE(fs::exists(dir_ / "BONDTYPE.tmp"));
  }
}

TEST_F(BondtypeWriter, FailsWithoutLeavingAFileWhenTheFolderIsMissing) {
  const fs::path output = dir_ / "no such folder" / "BONDTYPE";
  EXPECT_NE(run_writer(output), 0);
  EXPECT_FALSE(fs::exists(output));
}

// What an install puts beside the program is always the built-in table, whatever the build
// folder's own table holds now.
TEST(BuiltBondtype, InstallHoldsTheDefaultTable) {
  expect_default_file(INSTALL_BONDTYPE_PATH);
}

TEST(BuiltBondtype, RuntimeFolderHoldsAWholeTable) {
  SecurityTypes table;
  EXPECT_TRUE(table.load(BUILT_BONDTYPE_PATH)) << "fifteen rows beside the program";
}

}  // namespace
}  // namespace tarvelin
