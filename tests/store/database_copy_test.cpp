// Moving a desk's securities between the files and a server of the test's own: every security
// arrives with both keys exactly as it was stored (a date beyond the two-digit years, texts with
// bytes behind their terminator, equal descriptions in their order); a target that holds
// anything, a source that is not there, and a copy that cannot be written are refused and leave
// the target as it was.
#include "store/database_copy.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/keyed_store_driver.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "store_test_support.h"
#include "tests/support/pg_server.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

const fs::path kSample = fs::path(TARVELIN_TEST_SOURCE_DIR) / "data" / "made_before_split";

// Every stored value of the pair of files under path, record by record in Security ID order, with
// the storage class of each, and the Security IDs in description order.
std::vector<std::string> stored_values(const std::string& path) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((path + ".DAT").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"no file"};
  sqlite3_exec(db, ("ATTACH '" + path + ".K01' AS k01").c_str(), nullptr, nullptr, nullptr);
  for (const char* sql : {"SELECT b.* FROM bond b JOIN k01.security_id k ON k.rec = b.rec ORDER BY k.value",
                          "SELECT b.id FROM bond b JOIN k01.description k ON k.rec = b.rec ORDER BY k.value, k.rec"}) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(s); ++c) {
        if (std::string(sqlite3_column_name(s, c)) == "rec") continue;  // numbers the copy gives anew
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, c));
        row += std::to_string(sqlite3_column_type(s, c)) + ":" +
               std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(s, c))) + "|";
      }
      rows.push_back(row);
    }
    sqlite3_finalize(s);
    rows.emplace_back("--");
  }
  sqlite3_close(db);
  return rows;
}

class DatabaseCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TARVELIN_REQUIRE_SERVER();
    conninfo_ = test::PgServer::instance().conninfo();
    ASSERT_EQ(test::PgClient(conninfo_).exec("DROP SCHEMA IF EXISTS tarvelin CASCADE"), "");
    fs::create_directory(dir_.path() / "from");
    for (const char* file : {"TARVELIN.DAT", "TARVELIN.K01"}) {
      fs::copy_file(kSample / file, dir_.path() / "from" / file);
    }
    from_ = dir_.file("from/TARVELIN");
    // A date beyond the hundred years a two-digit year can tell: its day number must arrive as it is.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((from_ + ".DAT").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE bond SET maturity = 65000 WHERE id = 'M500'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  CopyResult copy(const std::string& from, const std::string& to) {
    return copy_database(testing::runtime_dir(), "bond", from, to);
  }

  testing::TempDir dir_;
  std::string conninfo_;
  std::string from_;
};

TEST_F(DatabaseCopyTest, FilesToTheServerAndBackKeepEverySecurityExactly) {
  const CopyResult up = copy(from_, conninfo_);
  ASSERT_TRUE(up.ok) << up.error;
  EXPECT_EQ(up.securities, 4);
  test::PgClient server(conninfo_);
  EXPECT_EQ(server.integer("SELECT maturity FROM tarvelin.bond WHERE id = 'M500'::bytea"), 65000);
  const std::string back = dir_.file("back");
  const CopyResult down = copy(conninfo_, back);
  ASSERT_TRUE(down.ok) << down.error;
  EXPECT_EQ(down.securities, 4);
  const std::vector<std::string> original = stored_values(from_);
  ASSERT_EQ(original.size(), 10u);
  EXPECT_EQ(stored_values(back), original);
}

// The rows of the schedule table of the files under path, in order, as text; none without it.
std::vector<std::string> stored_schedules(const std::string& path) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((path + ".DAT").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return {"no file"};
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT b.id, t.row, t.kind, t.date, t.price FROM bond_schedule t JOIN bond b ON b.rec = t.rec "
                         "ORDER BY b.id, t.row", -1, &s, nullptr);
  while (s != nullptr && sqlite3_step(s) == SQLITE_ROW) {
    std::string row;
    for (int c = 0; c < 5; ++c) row += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c))) + "|";
    rows.push_back(row);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

// A security's call and put schedule goes with it to the server and back.
TEST_F(DatabaseCopyTest, SchedulesGoWithTheirSecurities) {
  testing::RecordingUi ui;
  testing::start_record_files();
  const int handle = testing::open_security_database(from_);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord m500 = testing::make_security("M500", "");
  ASSERT_EQ(find_rec(handle, &m500), RF_OK);
  ASSERT_EQ(write_current_schedule(handle, {{0, 20250115, 103}, {1, 20270115, 100.25}}), RF_OK);
  close_all_files();
  const std::vector<std::string> original = stored_schedules(from_);
  ASSERT_EQ(original.size(), 2u);

  ASSERT_TRUE(copy(from_, conninfo_).ok);
  EXPECT_EQ(test::PgClient(conninfo_).integer("SELECT count(*) FROM tarvelin.bond_schedule"), 2);
  const std::string back = dir_.file("back");
  const CopyResult down = copy(conninfo_, back);
  ASSERT_TRUE(down.ok) << down.error;
  EXPECT_EQ(stored_schedules(back), original);
}

TEST_F(DatabaseCopyTest, ATargetThatHoldsSecuritiesAndASourceThatIsNotThereAreRefused) {
  ASSERT_TRUE(copy(from_, conninfo_).ok);
  const CopyResult again = copy(from_, conninfo_);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.error, "the database tarvelin on " + test::PgServer::instance().folder() +
                             ":5432 already holds securities: a copy goes only into an empty one");
  EXPECT_EQ(test::PgClient(conninfo_).integer("SELECT count(*) FROM tarvelin.bond"), 4);

  const std::string nowhere = dir_.file("NOWHERE");
  const CopyResult missing = copy(nowhere, dir_.file("TARGET"));
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error.rfind("there is no security database " + nowhere, 0), 0u) << missing.error;
  EXPECT_FALSE(fs::exists(nowhere + ".DAT")) << "nothing is made where the source should be";
  EXPECT_FALSE(fs::exists(dir_.file("TARGET.DAT")));
}

// The clerk's role may read the tables but not write one of them: the copy fails at its first
// security and the target keeps nothing of it.
TEST_F(DatabaseCopyTest, ACopyThatCannotBeWrittenLeavesTheTargetAsItWas) {
  ASSERT_TRUE(copy(from_, conninfo_).ok);
  test::PgClient server(conninfo_);
  ASSERT_EQ(server.exec("DELETE FROM tarvelin.description; DELETE FROM tarvelin.security_id; DELETE FROM "
                        "tarvelin.bond; GRANT USAGE ON SCHEMA tarvelin TO clerk; GRANT SELECT, INSERT, UPDATE, "
                        "DELETE ON ALL TABLES IN SCHEMA tarvelin TO clerk; REVOKE INSERT ON tarvelin.description "
                        "FROM clerk"),
            "");
  const std::string clerk =
      "host=" + test::PgServer::instance().folder() + " dbname=tarvelin user=clerk password=clerk-secret";
  const CopyResult refused = copy(from_, clerk);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("PostgreSQL error 42501: permission denied for table description"), std::string::npos)
      << refused.error;
  EXPECT_EQ(server.integer("SELECT count(*) FROM tarvelin.bond"), 0);
  EXPECT_EQ(server.integer("SELECT count(*) FROM tarvelin.security_id"), 0);
}

}  // namespace
}  // namespace tarvelin
