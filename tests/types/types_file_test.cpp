// Opening BONDTYPE for editing: the ways it fails, each told with the file's full path, and a
// file that opens; and the message that names the rows a load of the table refused. Before the screen toolkit is set up the messages go to the error
// output, where these tests read them. A file the system refuses to read or write is made by
// taking away the permissions; a test running as the superuser, whom permissions do not stop,
// checks those cases in a child process that gives up its privileges first.
#include "types/types_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "store/flat_file_driver.h"
#include "store/record_file.h"
#include "tests/scratch_folder.h"
#include "tests/support/fifo.h"
#include "types/security_types.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

// The user and group "nobody", whom no permission bit names.
constexpr uid_t kUnprivilegedUser = 65534;
constexpr gid_t kUnprivilegedGroup = 65534;

class TypesFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The child of a death test is a fork made after SetUp, so the scratch folder is made once,
    // by the parent, which removes it.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    folder = scratch.path();
    // Anyone may look into the folder, so that only the file's own permissions decide.
    fs::permissions(folder, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
    path = (folder / "BONDTYPE").string();
    install_driver(kFlatFileDriver, flat_file_driver());
  }
  void TearDown() override { close_all_files(); }

  void write_defaults(fs::perms permissions) {
    {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(default_security_types().data()), sizeof(SecurityTypeRows));
    }
    fs::permissions(path, permissions);
  }

  ScratchFolder scratch{"types_file_test"};
  fs::path folder;
  std::string path;
};

// Gives up the superuser's privileges, so that permissions apply; ends the child on failure.
void as_ordinary_user() {
  if (geteuid() != 0) return;
  if (setgid(kUnprivilegedGroup) != 0 || setuid(kUnprivilegedUser) != 0) std::_Exit(2);
}

// Opens the file as an ordinary user and ends the child with 0 when the open failed.
[[noreturn]] void open_and_exit(const std::string& path) {
  as_ordinary_user();
  std::_Exit(open_types_file(path) < 0 ? 0 : 1);
}

TEST_F(TypesFileTest, MissingFileIsNotFound) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(open_types_file(path), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't find file " + path + ".\n");
  EXPECT_FALSE(fs::exists(path)) << "a missing file is never created";
}

TEST_F(TypesFileTest, UnreadableFileCannotBeRead) {
  write_defaults(fs::perms::none);
  EXPECT_EXIT(open_and_exit(path), ::testing::ExitedWithCode(0), "^Can't read file [^ ]*/BONDTYPE\\.\n$");
}

TEST_F(TypesFileTest, ReadOnlyFileShowsTheDriversReportThenCannotBeOpened) {
  write_defaults(fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EXIT(open_and_exit(path), ::testing::ExitedWithCode(0),
              "File [^ ]*/BONDTYPE does not exist(.|\n)*Can't open file [^ ]*/BONDTYPE\\.\n$");
}

// A FIFO, a folder or a device where BONDTYPE belongs cannot be read as the table, and a FIFO
// is refused at once rather than waited on.
TEST_F(TypesFileTest, AnythingButARegularFileCannotBeRead) {
  test::Fifo fifo(folder / "BONDTYPE");
  ASSERT_TRUE(fifo.made());
  int handle = 0;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(fifo.returns_at_once([&] { handle = open_types_file(path); })) << "the open waited on the FIFO";
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't read file " + path + ".\n");

  for (const std::string& other : {folder.string(), std::string("/dev/zero")}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(open_types_file(other), -1) << other;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't read file " + other + ".\n");
  }
}

// The rows a load refused are named in one message, by the keys their types' names start with,
// and a row is named only once in a run.
TEST_F(TypesFileTest, RefusedRowsAreNamedOnceByTheirKeys) {
  struct Case {
    std::vector<int> rows;  // the rows given a coupon type out of range
    const char* message;
  } cases[] = {
      {{5}, "holds codes out of range for security type 5:\nits built-in conventions are used instead.\n"},
      {{5, 10}, "holds codes out of range for security types 5 and A:\ntheir built-in conventions are used instead.\n"},
      {{0, 9, 14}, "holds codes out of range for security types 0, 9 and E:\ntheir built-in conventions are used instead.\n"},
  };
  for (const Case& c : cases) {
    reset_security_types();
    SecurityTypeRows rows = default_security_types();
    for (int row : c.rows) rows[static_cast<std::size_t>(row)].cpntype = 0;
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(rows.data()), sizeof rows);
    }
    ASSERT_TRUE(security_types().load(path));
    testing::internal::CaptureStderr();
    name_refused_security_types(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), path + "\n" + c.message);
    ASSERT_TRUE(security_types().load(path));
    testing::internal::CaptureStderr();
    name_refused_security_types(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "named again after a second load";
  }
  reset_security_types();
  testing::internal::CaptureStderr();
  name_refused_security_types(path);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing refused, nothing said";
}

TEST_F(TypesFileTest, ReadableFileOpensOnItsRowsForWriting) {
  write_defaults(fs::perms::owner_read | fs::perms::owner_write);
  const int handle = open_types_file(path);
  ASSERT_GE(handle, 0);
  SecurityType row{};
  ASSERT_EQ(select_key(handle, kSecurityTypeNameKey, MATCH_PARTIAL, 0), RF_OK);
  ASSERT_EQ(first_rec(handle, &row), RF_OK);
  ASSERT_EQ(next_rec(handle, &row), RF_OK);
  EXPECT_STREQ(row.name, default_security_types()[1].name);
  row.pricedigit = 9;
  ASSERT_EQ(update_rec(handle, &row), RF_OK);
  EXPECT_EQ(close_file(handle), RF_OK);

  SecurityTypes table;
  ASSERT_TRUE(table.load(path));
  EXPECT_EQ(table.row(1).pricedigit, 9);
  EXPECT_EQ(fs::file_size(path), sizeof(SecurityTypeRows)) << "a row is written in place";
}

}  // namespace
}  // namespace tarvelin
