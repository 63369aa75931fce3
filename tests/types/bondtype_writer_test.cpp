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

TEST_F(BondtypeWriter, WritesTheDefaultTable) {
  const fs::path output = dir_ / "BONDTYPE";
  {
    std::ofstream stale(output);  // an older, longer file is replaced, not written over in part
    stale << std::string(2000, 'z');
  }
  ASSERT_EQ(run_writer(output), 0);
  expect_default_file(output);
  EXPECT_FALSE(fs::exists(dir_ / "BONDTYPE.tmp"));
}

TEST_F(BondtypeWriter, FailsWithoutLeavingAFileWhenTheFolderIsMissing) {
  const fs::path output = dir_ / "no such folder" / "BONDTYPE";
  EXPECT_NE(run_writer(output), 0);
  EXPECT_FALSE(fs::exists(output));
}

TEST(BuiltBondtype, RuntimeFolderHoldsTheDefaultTable) {
  expect_default_file(BUILT_BONDTYPE_PATH);
}

}  // namespace
}  // namespace tarvelin
