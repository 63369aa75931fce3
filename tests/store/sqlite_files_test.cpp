// Security databases on SQLite files made before the keyed store was split over back ends open
// and work unchanged, and the same steps still write the same bytes. The pair in
// tests/store/data/made_before_split was made by the driver as it was then, by the steps of
// make_sample_database (sample_database.h).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "store/record_file.h"
#include "store/security_fields.h"
#include "sample_database.h"
#include "store_test_support.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;
using testing::make_security;
using testing::open_security_database;

const fs::path kMadeBefore = fs::path(TARVELIN_TEST_SOURCE_DIR) / "data" / "made_before_split";

// Bytes 92 to 99 of an SQLite file's header hold the version of the library that last wrote it,
// which follows the machine's SQLite and is no part of what the store wrote.
std::string without_library_version(std::string bytes) {
  if (bytes.size() >= 100) std::memset(bytes.data() + 92, 0, 8);
  return bytes;
}

std::vector<SecurityRecord> walk(int handle, int key) {
  std::vector<SecurityRecord> all;
  EXPECT_EQ(select_key(handle, key, MATCH_PARTIAL, 50), RF_OK);
  SecurityRecord r{};
  for (int status = first_rec(handle, &r); status == RF_OK; status = next_rec(handle, &r)) all.push_back(r);
  return all;
}

std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2((path + ".DAT").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, ("ATTACH '" + path + ".K01' AS k01").c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
    result.clear();
    for (const char* schema : {"main", "k01"}) {
      sqlite3_stmt* s = nullptr;
      const std::string sql = std::string("PRAGMA ") + schema + ".integrity_check";
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
        result += reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      }
      sqlite3_finalize(s);
    }
  }
  sqlite3_close(db);
  return result;
}

class SqliteFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::start_record_files(); }
  void TearDown() override { close_all_files(); }
  testing::RecordingUi ui_;
  testing::TempDir dir_;
};

TEST_F(SqliteFilesTest, DatabaseMadeBeforeTheSplitReadsAsItWasWrittenAndTakesChanges) {
  for (const char* file : {"TARVELIN.DAT", "TARVELIN.K01"}) fs::copy_file(kMadeBefore / file, dir_.path() / file);
  const std::string path = dir_.file("TARVELIN");
  const int handle = open_security_database(path);
  ASSERT_GE(handle, 0) << (ui_.messages.empty() ? "" : ui_.messages[0]);

  const std::vector<SecurityRecord> expected = testing::sample_securities();
  const std::vector<SecurityRecord> by_id = walk(handle, kSecurityIdKey);
  ASSERT_EQ(by_id.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::memcmp(&by_id[i], &expected[i], sizeof(SecurityRecord)), 0) << testing::id_of(expected[i]);
  }
  std::vector<std::string> by_description;
  for (const SecurityRecord& r : walk(handle, kSecurityDescriptionKey)) by_description.push_back(testing::id_of(r));
  // Equal descriptions in the order the records were stored: M500 is the record stored as C300
  // before H400 was, renamed by its update.
  EXPECT_EQ(by_description, (std::vector<std::string>{"ABCDEFGHI", "O'B\"1", "M500", "H400"}));
  ui_.messages.clear();  // each walk ended on "No more records"

  SecurityRecord added = make_security("Z900", "Added after the split");
  ASSERT_EQ(add_rec(handle, &added), RF_OK);
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord changed = make_security("ABCDEFGHI", "");
  ASSERT_EQ(find_rec(handle, &changed), RF_OK);
  changed.coupon = 3.125;
  ASSERT_EQ(update_rec(handle, &changed), RF_OK);
  close_all_files();
  EXPECT_EQ(integrity(path), "okok");
  EXPECT_TRUE(ui_.messages.empty()) << ui_.messages.front();
}

TEST_F(SqliteFilesTest, TheSameStepsWriteTheSameBytesAsBeforeTheSplit) {
  const std::string path = dir_.file("TARVELIN");
  testing::make_sample_database(path);
  for (const char* extension : {".DAT", ".K01"}) {
    EXPECT_EQ(without_library_version(file_bytes(path + extension)),
              without_library_version(file_bytes((kMadeBefore / (std::string("TARVELIN") + extension)).string())))
        << extension;
  }
}

}  // namespace
}  // namespace tarvelin
