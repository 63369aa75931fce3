// The record-file layer's contract, run over both storage drivers: the keyed store and the flat
// file hold the same securities and must answer the layer's calls alike. The securities are added
// in Security ID order, so the flat file's file order is also the key order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "store/record_file.h"
#include "store/security_fields.h"
#include "store_test_support.h"

namespace tarvelin {
namespace {

using testing::id_of;
using testing::make_security;

struct DriverCase {
  const char* name;
  int driver;
  const char* file;           // the path given to open_file, inside the temporary folder
  int partial_past_every_key;  // a partial find beyond the last key
};

class RecordFileContractTest : public ::testing::TestWithParam<DriverCase> {
 protected:
  void SetUp() override {
    testing::start_record_files();
    path_ = dir_.file(GetParam().file);
    handle_ = open();
    ASSERT_GE(handle_, 0);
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
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"No more records in " + path_});

  ui_.messages.clear();
  ASSERT_EQ(last_rec(handle_, &r), RF_OK);
  EXPECT_EQ(id_of(r), "F300");
  ASSERT_EQ(prev_rec(handle_, &r), RF_OK);
  EXPECT_EQ(id_of(r), "D200");
  ASSERT_EQ(prev_rec(handle_, &r), RF_OK);
  EXPECT_EQ(id_of(r), "B100");
  EXPECT_EQ(prev_rec(handle_, &r), RF_NO_PRIOR);
  EXPECT_EQ(id_of(r), "B100") << "the first record stays in the buffer";
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"No prior records in " + path_});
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
                std::vector<std::string>{"Key value of target not found in File " + path_});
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

INSTANTIATE_TEST_SUITE_P(
    BothDrivers, RecordFileContractTest,
    ::testing::Values(DriverCase{"KeyedStore", kKeyedStoreDriver, "TARVELIN", RF_NO_MORE},
                      DriverCase{"FlatFile", kFlatFileDriver, "SECURITIES", RF_NOT_FOUND}),
    [](const ::testing::TestParamInfo<DriverCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarvelin
