// The call and put schedules of stored securities on both back ends of the keyed store: written
// with their security in one transaction, read back by Load and at every browse step, gone with
// a Delete; a security without a schedule, and a database made before schedules, stay exactly as
// they were; the schema check takes the schedule table as one of the store's own.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/database_choice.h"
#include "store/keyed_store_driver.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "store_test_support.h"
#include "tests/support/pg_server.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::id_of;
using testing::make_security;
using testing::open_security_database;

const fs::path kMadeBefore = fs::path(TARVELIN_TEST_SOURCE_DIR) / "data" / "made_before_split";

const std::vector<ScheduleRow> kThreeCalls = {{0, 20250115, 103}, {0, 20260115, 102}, {1, 20270115, 100}};
const std::vector<ScheduleRow> kOneCall = {{0, 20300115, 100.5}};

struct Backend {
  const char* name;
  bool server;
};

class SecurityScheduleTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    testing::start_record_files();
    if (GetParam().server) {
      TARVELIN_REQUIRE_SERVER();
      path_ = test::PgServer::instance().conninfo();
      ASSERT_EQ(test::PgClient(path_).exec("DROP SCHEMA IF EXISTS tarvelin CASCADE"), "");
    } else {
      path_ = dir_.file("SCHED");
    }
    handle_ = open();
    ASSERT_GE(handle_, 0) << (ui_.messages.empty() ? "" : ui_.messages[0]);
  }
  void TearDown() override { close_all_files(); }

  int open() {
    return open_security_database(path_);
  }
  // A Save: the record and its schedule in one transaction.
  void save(const char* id, const std::vector<ScheduleRow>& rows) {
    SecurityRecord r = make_security(id, "Callable");
    ASSERT_EQ(begin_trans(handle_), RF_OK);
    ASSERT_EQ(add_rec(handle_, &r), RF_OK) << id;
    ASSERT_EQ(write_current_schedule(handle_, rows), RF_OK) << id;
    ASSERT_EQ(commit_trans(handle_), RF_OK);
  }
  // A Load by Security ID: the record found and its schedule.
  std::vector<ScheduleRow> load(const char* id) {
    std::vector<ScheduleRow> rows{{9, 9, 9}};
    SecurityRecord r = make_security(id, "");
    EXPECT_EQ(select_key(handle_, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
    EXPECT_EQ(find_rec(handle_, &r), RF_OK) << id;
    EXPECT_EQ(read_current_schedule(handle_, rows), RF_OK) << id;
    return rows;
  }
  bool schedule_table_exists() {
    if (GetParam().server) {
      return !test::PgClient(path_)
                  .texts("SELECT tablename FROM pg_tables WHERE schemaname = 'tarvelin' AND tablename = 'bond_schedule'")
                  .empty();
    }
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2((path_ + ".DAT").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE name = 'bond_schedule'", -1, &s, nullptr);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return found;
  }

  testing::RecordingUi ui_;
  testing::TempDir dir_;
  std::string path_;
  int handle_ = -1;
};

TEST_P(SecurityScheduleTest, SavedWithItsSecurityAndLoadedBackAfterAReopen) {
  save("PLAIN", {});
  EXPECT_FALSE(schedule_table_exists()) << "a security without a schedule makes no table";
  save("CALLED", kThreeCalls);
  EXPECT_TRUE(schedule_table_exists());
  save("ONCE", kOneCall);
  ASSERT_EQ(close_file(handle_), RF_OK);
  handle_ = open();
  ASSERT_GE(handle_, 0) << (ui_.messages.empty() ? "" : ui_.messages[0]);
  EXPECT_EQ(load("CALLED"), kThreeCalls);
  EXPECT_EQ(load("ONCE"), kOneCall);
  EXPECT_TRUE(load("PLAIN").empty());
  EXPECT_TRUE(ui_.messages.empty()) << ui_.messages[0];
}

// Every browse step brings the schedule of the security it reaches.
TEST_P(SecurityScheduleTest, BrowseStepsReadEachSecuritysSchedule) {
  save("A1", kOneCall);
  save("B2", {});
  save("C3", kThreeCalls);
  ASSERT_EQ(select_key(handle_, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  const std::vector<std::vector<ScheduleRow>> expected = {kOneCall, {}, kThreeCalls};
  SecurityRecord r{};
  ASSERT_EQ(first_rec(handle_, &r), RF_OK);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::vector<ScheduleRow> rows;
    ASSERT_EQ(read_current_schedule(handle_, rows), RF_OK);
    EXPECT_EQ(rows, expected[i]) << id_of(r);
    if (i + 1 < expected.size()) {
      ASSERT_EQ(next_rec(handle_, &r), RF_OK);
    }
  }
  ASSERT_EQ(prev_rec(handle_, &r), RF_OK);
  std::vector<ScheduleRow> rows{{1, 1, 1}};
  ASSERT_EQ(read_current_schedule(handle_, rows), RF_OK);
  EXPECT_TRUE(rows.empty()) << id_of(r);
}

// A Replace writes the new schedule over the old; a Delete takes the schedule with it, so a
// security saved again under its ID has none.
TEST_P(SecurityScheduleTest, ReplacedAndDeletedWithItsSecurity) {
  save("X9", kThreeCalls);
  load("X9");
  ASSERT_EQ(begin_trans(handle_), RF_OK);
  ASSERT_EQ(write_current_schedule(handle_, kOneCall), RF_OK);
  ASSERT_EQ(commit_trans(handle_), RF_OK);
  EXPECT_EQ(load("X9"), kOneCall);
  SecurityRecord r = make_security("X9", "");
  ASSERT_EQ(find_rec(handle_, &r), RF_OK);
  ASSERT_EQ(delete_rec(handle_, &r), RF_OK);
  save("X9", {});
  EXPECT_TRUE(load("X9").empty());
}

// A Save undone leaves neither its record nor its schedule, nor the table it would have made.
TEST_P(SecurityScheduleTest, RolledBackSaveLeavesNothing) {
  SecurityRecord r = make_security("GONE", "Undone");
  ASSERT_EQ(begin_trans(handle_), RF_OK);
  ASSERT_EQ(add_rec(handle_, &r), RF_OK);
  ASSERT_EQ(write_current_schedule(handle_, kThreeCalls), RF_OK);
  ASSERT_EQ(rollback_trans(handle_), RF_OK);
  EXPECT_FALSE(schedule_table_exists());
  ASSERT_EQ(select_key(handle_, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord found = make_security("GONE", "");
  EXPECT_EQ(find_rec(handle_, &found), RF_NOT_FOUND);
}

// A schedule table that is not the one the store makes is refused by the schema check.
TEST_P(SecurityScheduleTest, SchemaCheckRefusesAScheduleTableOfAnotherShape) {
  ASSERT_EQ(close_file(handle_), RF_OK);
  if (GetParam().server) {
    ASSERT_EQ(test::PgClient(path_).exec("CREATE TABLE tarvelin.bond_schedule (rec bigint NOT NULL, note text)"), "");
  } else {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((path_ + ".DAT").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE bond_schedule(rec INTEGER, note TEXT)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  ui_.messages.clear();
  EXPECT_LT(open(), 0);
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_NE(ui_.messages[0].find("bond_schedule"), std::string::npos) << ui_.messages[0];
}

INSTANTIATE_TEST_SUITE_P(EveryBackend, SecurityScheduleTest,
                         ::testing::Values(Backend{"SqliteFiles", false}, Backend{"PostgreSQL", true}),
                         [](const ::testing::TestParamInfo<Backend>& param) { return param.param.name; });

// A database made before schedules opens, loads and browses as before with no schedules and
// without a byte of its files changed; its first schedule makes the table, after which it still
// opens.
TEST(ScheduleOnAnOldDatabase, OpensUnchangedUntilTheFirstSchedule) {
  testing::RecordingUi ui;
  testing::start_record_files();
  testing::TempDir dir;
  for (const char* file : {"TARVELIN.DAT", "TARVELIN.K01"}) fs::copy_file(kMadeBefore / file, dir.path() / file);
  const std::string path = dir.file("TARVELIN");
  const std::string data = testing::file_bytes(path + ".DAT");
  const std::string keys = testing::file_bytes(path + ".K01");
  int handle = open_security_database(path);
  ASSERT_GE(handle, 0) << (ui.messages.empty() ? "" : ui.messages[0]);
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  SecurityRecord r{};
  int seen = 0;
  for (int status = first_rec(handle, &r); status == RF_OK; status = next_rec(handle, &r)) {
    std::vector<ScheduleRow> rows{{1, 1, 1}};
    EXPECT_EQ(read_current_schedule(handle, rows), RF_OK) << id_of(r);
    EXPECT_TRUE(rows.empty());
    ++seen;
  }
  EXPECT_EQ(seen, 4);
  ASSERT_EQ(close_file(handle), RF_OK);
  EXPECT_EQ(testing::file_bytes(path + ".DAT"), data);
  EXPECT_EQ(testing::file_bytes(path + ".K01"), keys);

  handle = open_security_database(path);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord m500 = make_security("M500", "");
  ASSERT_EQ(find_rec(handle, &m500), RF_OK);
  ASSERT_EQ(write_current_schedule(handle, kOneCall), RF_OK);
  ASSERT_EQ(close_file(handle), RF_OK);
  handle = open_security_database(path);
  ASSERT_GE(handle, 0) << (ui.messages.empty() ? "" : ui.messages[0]);
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  ASSERT_EQ(find_rec(handle, &m500), RF_OK);
  std::vector<ScheduleRow> rows;
  ASSERT_EQ(read_current_schedule(handle, rows), RF_OK);
  EXPECT_EQ(rows, kOneCall);
  close_all_files();
}

}  // namespace
}  // namespace tarvelin
