// The record-file layer's contract, run over the storage drivers and the keyed store's back ends:
// the keyed store on SQLite files, the keyed store on a PostgreSQL server of the test's own and
// the flat file hold the same securities and must answer the layer's calls alike. The securities
// are added in Security ID order, so the flat file's file order is also the key order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "store/database_choice.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "store_test_support.h"
#include "tests/support/pg_server.h"

namespace tarvelin {
namespace {

using testing::id_of;
using testing::make_security;

struct DriverCase {
  const char* name;
  int driver;
  const char* file;            // the path given to open_file, inside the temporary folder; none
                               // for the test's server
  int partial_past_every_key;  // a partial find beyond the last key
};

class RecordFileContractTest : public ::testing::TestWithParam<DriverCase> {
 protected:
  void SetUp() override {
    testing::start_record_files();
    if (GetParam().file == nullptr) {
      TARVELIN_REQUIRE_SERVER();
      path_ = test::PgServer::instance().conninfo();
      ASSERT_EQ(test::PgClient(path_).exec("DROP SCHEMA IF EXISTS tarvelin CASCADE"), "");
    } else {
      path_ = dir_.file(GetParam().file);
    }
    shown_ = shown_database_name(path_);
    handle_ = open();
    ASSERT_GE(handle_, 0) << (ui_.messages.empty() ? "" : ui_.messages[0]);
    for (const char* id : {"B100", "D200", "F300"}) {
      SecurityRecord r = make_security(id, (std::string("Note ") + id).c_str());
      ASSERT_EQ(add_rec(handle_, &r), RF_OK) << id;
    }
    ASSERT_EQ(select_key(handle_, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  }
  void TearDown() override { close_all_files(); }

  int open() {
    return open_file(path_, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 20,
                     GetParam().driver);
  }
  SecurityRecord with_id(const char* id) {
    SecurityRecord r{};
    testing::copy_field_text(r.id, id);
    return r;
  }

  testing::RecordingUi ui_;
  testing::TempDir dir_;
  std::string path_;
  std::string shown_;  // how messages name the file
  int handle_ = -1;
};

TEST_P(RecordFileContractTest, StepsThroughKeyOrderAndStopsAtBothEnds) {
  SecurityRecord r{};
  ASSERT_EQ(first_rec(handle_, &r), RF_OK);
  EXPECT_EQ(id_of(r), "B100");
  ASSERT_EQ(next_rec(handle_, &r), RF_OK);
  EXPECT_EQ(id_of(r), "D200");
  ASSERT_EQ(next_rec(handle_, &r), RF_OK);
  EXPECT_EQ(id_of(r), "F300");
  EXPECT_EQ(next_rec(handle_, &r), RF_NO_MORE);
  EXPECT_EQ(id_of(r), "F300") << "the last record stays in the buffer";
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"No more records in " + shown_});

  ui_.messages.clear();
  ASSERT_EQ(last_rec(handle_, &r), RF_OK);
  EXPECT_EQ(id_of(r), "F300");
  ASSERT_EQ(prev_rec(handle_, &r), RF_OK);
  EXPECT_EQ(id_of(r), "D200");
  ASSERT_EQ(prev_rec(handle_, &r), RF_OK);
  EXPECT_EQ(id_of(r), "B100");
  EXPECT_EQ(prev_rec(handle_, &r), RF_NO_PRIOR);
  EXPECT_EQ(id_of(r), "B100") << "the first record stays in the buffer";
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"No prior records in " + shown_});
  // The failed step left the position on the first record: the next step goes forward from it.
  ASSERT_EQ(next_rec(handle_, &r), RF_OK);
  EXPECT_EQ(id_of(r), "D200");
}

TEST_P(RecordFileContractTest, FindsExactAndPartialKeys) {
  struct Case {
    const char* key;
    int mode;
    int status;
    const char* found;  // the Security ID in the buffer afterwards
  } cases[] = {
      {"D200", MATCH_EXACT, RF_OK, "D200"},
      {"D", MATCH_EXACT, RF_NOT_FOUND, "D"},        // a shorter key is another key
      {"C", MATCH_PARTIAL, RF_OK, "D200"},          // the nearest following key
      {"D200", MATCH_PARTIAL, RF_OK, "D200"},
      {"", MATCH_PARTIAL, RF_OK, "B100"},
  };
  for (const Case& c : cases) {
    ui_.messages.clear();
    ASSERT_EQ(select_key(handle_, kSecurityIdKey, c.mode, 50), RF_OK);
    SecurityRecord r = with_id(c.key);
    EXPECT_EQ(find_rec(handle_, &r), c.status) << c.key << " mode " << c.mode;
    EXPECT_EQ(id_of(r), c.found) << c.key << " mode " << c.mode;
    if (c.status == RF_NOT_FOUND) {
      EXPECT_EQ(ui_.messages,
                std::vector<std::string>{"Key value of target not found in File " + shown_});
    }
  }
  SecurityRecord beyond = with_id("Z");
  EXPECT_EQ(find_rec(handle_, &beyond), GetParam().partial_past_every_key);
}

TEST_P(RecordFileContractTest, StoredRecordReadsBackByteForByte) {
  SecurityRecord stored = make_security("H400", "Treasury 8 1/2 05/15/2015");
  std::memcpy(stored.id + 5, "\0ZZ", 3);  // bytes left behind a shorter ID are kept too
  stored.reserved[0] = 0x7f;
  ASSERT_EQ(add_rec(handle_, &stored), RF_OK);
  close_all_files();
  handle_ = open();
  ASSERT_GE(handle_, 0);
  ASSERT_EQ(select_key(handle_, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord read = with_id("H400");
  ASSERT_EQ(find_rec(handle_, &read), RF_OK);
  EXPECT_EQ(std::memcmp(&read, &stored, sizeof read), 0);
}

TEST_P(RecordFileContractTest, UpdateAndDeleteWorkOnTheCurrentRecord) {
  ASSERT_EQ(select_key(handle_, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord r = with_id("D200");
  ASSERT_EQ(find_rec(handle_, &r), RF_OK);
  r.coupon = 9.75;
  ASSERT_EQ(update_rec(handle_, &r), RF_OK);
  SecurityRecord again = with_id("D200");
  ASSERT_EQ(find_rec(handle_, &again), RF_OK);
  EXPECT_EQ(double{again.coupon}, 9.75);

  ASSERT_EQ(delete_rec(handle_, &again), RF_OK);
  SecurityRecord gone = with_id("D200");
  EXPECT_EQ(find_rec(handle_, &gone), RF_NOT_FOUND);
  ASSERT_EQ(select_key(handle_, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  SecurityRecord step{};
  ASSERT_EQ(first_rec(handle_, &step), RF_OK);
  ASSERT_EQ(next_rec(handle_, &step), RF_OK);
  EXPECT_EQ(id_of(step), "F300") << "the deleted record is passed over";
}

TEST_P(RecordFileContractTest, ExistsTestsSilentlyAndLeavesTheBuffer) {
  SecurityRecord stored = with_id("D200");
  SecurityRecord missing = with_id("E250");
  const SecurityRecord stored_before = stored;
  EXPECT_EQ(exists_rec(handle_, &stored, kSecurityIdKey), RF_DUPLICATE);
  EXPECT_EQ(exists_rec(handle_, &missing, kSecurityIdKey), 0);
  EXPECT_EQ(std::memcmp(&stored, &stored_before, sizeof stored), 0);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(file_slot(handle_)->match_mode, MATCH_PARTIAL) << "the match mode is put back";
}

// Two programs on one file read the same record and each writes its change over it, from two
// handles. The first write goes through; the second, made over the record as its program read
// it, would silently undo the first and is refused; so is a write over a record deleted since it
// was read, which would make it again. Read afresh, the same write goes through.
TEST_P(RecordFileContractTest, ReplaceWritesOnlyOverTheRecordAsItWasRead) {
  const int other = open();
  ASSERT_GE(other, 0);
  auto read = [this](int handle) {
    SecurityRecord r = with_id("D200");
    EXPECT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
    EXPECT_EQ(find_rec(handle, &r), RF_OK);
    return r;
  };
  const SecurityRecord read_here = read(handle_);
  const SecurityRecord read_there = read(other);

  SecurityRecord theirs = read_there;
  theirs.coupon = 4.5;
  ASSERT_EQ(replace_rec(other, &theirs, &read_there, kSecurityIdKey), RF_OK);
  SecurityRecord mine = read_here;
  mine.coupon = 9.75;
  EXPECT_EQ(replace_rec(handle_, &mine, &read_here, kSecurityIdKey), RF_RECORD_CHANGED);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{file_error_message(RF_RECORD_CHANGED, shown_, "UPD")});
  EXPECT_EQ(double{read(other).coupon}, 4.5) << "the other program's change stands";

  const SecurityRecord read_again = read(handle_);
  mine = read_again;
  mine.coupon = 9.75;
  ASSERT_EQ(replace_rec(handle_, &mine, &read_again, kSecurityIdKey), RF_OK);
  EXPECT_EQ(double{read(other).coupon}, 9.75);

  const SecurityRecord before_delete = read(handle_);
  SecurityRecord gone = read(other);
  ASSERT_EQ(delete_rec(other, &gone), RF_OK);
  ui_.messages.clear();
  EXPECT_EQ(replace_rec(handle_, &mine, &before_delete, kSecurityIdKey), RF_RECORD_CHANGED);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{file_error_message(RF_RECORD_CHANGED, shown_, "UPD")});
  SecurityRecord missing = with_id("D200");
  set_messages_off(true);
  EXPECT_EQ(find_rec(handle_, &missing), RF_NOT_FOUND) << "the deleted record is not made again";
}

INSTANTIATE_TEST_SUITE_P(
    EveryStore, RecordFileContractTest,
    ::testing::Values(DriverCase{"KeyedStore", kKeyedStoreDriver, "TARVELIN", RF_NO_MORE},
                      DriverCase{"KeyedStoreOnPostgreSQL", kKeyedStoreDriver, nullptr, RF_NO_MORE},
                      DriverCase{"FlatFile", kFlatFileDriver, "SECURITIES", RF_NOT_FOUND}),
    [](const ::testing::TestParamInfo<DriverCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarvelin
