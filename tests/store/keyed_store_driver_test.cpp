// What only the keyed store does: its files and dictionary, the description key with equal
// values, locks held by another program, damaged or foreign files, and transactions.
#include "store/keyed_store_driver.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/record_file.h"
#include "store/security_fields.h"
#include "store_test_support.h"

namespace tarvelin {
namespace {

using testing::file_bytes;
using testing::id_of;
using testing::make_security;

// A second connection to the same files, as another running copy of the program would hold.
class OtherProgram {
 public:
  explicit OtherProgram(const std::string& data_file) {
    sqlite3_open_v2(data_file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  }
  ~OtherProgram() { sqlite3_close_v2(db_); }
  int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  long long integer(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      value = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
};

class KeyedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_record_files();
    path_ = dir_.file("TARVELIN");
  }
  void TearDown() override {
    close_all_files();
    set_program_dir(testing::runtime_dir());
  }
  int open() {
    return open_file(path_, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 20,
                     kKeyedStoreDriver);
  }
  void add(int handle, const char* id, const char* description) {
    SecurityRecord r = make_security(id, description);
    ASSERT_EQ(add_rec(handle, &r), RF_OK) << id;
  }
  // A dictionary folder with the shipped dictionary changed by edit.
  std::string dictionary_with(const std::string& from, const std::string& to) {
    std::string text = file_bytes(testing::runtime_dir() + "/bond.dbd");
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    const std::string folder = dir_.file("program");
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/bond.dbd") << text;
    return folder;
  }

  testing::RecordingUi ui_;
  testing::TempDir dir_;
  std::string path_;
};

TEST_F(KeyedStoreTest, OpeningCreatesBothFilesAndASecondHandleSharesThem) {
  const int first = open();
  ASSERT_GE(first, 0);
  EXPECT_TRUE(std::filesystem::exists(path_ + ".DAT"));
  EXPECT_TRUE(std::filesystem::exists(path_ + ".K01"));
  const int second = open();
  ASSERT_GE(second, 0);
  add(first, "T1", "Bill");
  SecurityRecord r{};
  std::strcpy(r.id, "T1");
  ASSERT_EQ(select_key(second, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  EXPECT_EQ(find_rec(second, &r), RF_OK);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(KeyedStoreTest, StoresFieldsInTheStoresOwnLayout) {
  const int handle = open();
  SecurityRecord r = make_security("X'); DROP TABLE bond; --", "O'Brien \"quoted\"");
  std::memcpy(r.maturity, "800101", 6);
  ASSERT_EQ(add_rec(handle, &r), RF_OK);
  close_all_files();

  OtherProgram store(path_ + ".DAT");
  EXPECT_EQ(store.integer("SELECT maturity FROM bond"), 28001) << "a date as its day number";
  EXPECT_EQ(store.integer("SELECT settle FROM bond"), 0) << "no date";
  EXPECT_EQ(store.integer("SELECT typeof(id) = 'text' AND id = 'X''); DROP' FROM bond"), 1)
      << "text as its characters, bound rather than spliced into SQL";
  EXPECT_EQ(store.integer("SELECT coupon * 1000 FROM bond"), 8500);
  EXPECT_EQ(store.integer("SELECT count(*) FROM bond"), 1);
}

TEST_F(KeyedStoreTest, DuplicateSecurityIdIsRefusedAndNothingIsWritten) {
  const int handle = open();
  add(handle, "T1", "Bill");
  SecurityRecord again = make_security("T1", "Another bill");
  EXPECT_EQ(add_rec(handle, &again), RF_DUPLICATE);
  EXPECT_EQ(ui_.messages,
            std::vector<std::string>{"Key value of target already exists in File " + path_});
  close_all_files();
  OtherProgram store(path_ + ".DAT");
  EXPECT_EQ(store.integer("SELECT count(*) FROM bond"), 1);
  store.exec("ATTACH '" + path_ + ".K01' AS k01");
  EXPECT_EQ(store.integer("SELECT count(*) FROM k01.description"), 1)
      << "the refused record left no description key behind";
}

TEST_F(KeyedStoreTest, DescriptionKeyOrdersByDescriptionThenByRecord) {
  const int handle = open();
  add(handle, "A1", "Note");
  add(handle, "Z9", "Bill");
  add(handle, "M5", "Note");
  add(handle, "C3", "Bond");
  ASSERT_EQ(select_key(handle, kSecurityDescriptionKey, MATCH_PARTIAL, 50), RF_OK);
  std::vector<std::string> order;
  SecurityRecord r{};
  for (int status = first_rec(handle, &r); status == RF_OK; status = next_rec(handle, &r)) {
    order.push_back(id_of(r));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Z9", "C3", "A1", "M5"}));

  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  order.clear();
  for (int status = last_rec(handle, &r); status == RF_OK; status = prev_rec(handle, &r)) {
    order.push_back(id_of(r));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Z9", "M5", "C3", "A1"}));
}

TEST_F(KeyedStoreTest, ExactStepsThroughEqualKeysThenStopsOnTheLastMatch) {
  const int handle = open();
  add(handle, "S1", "Same");
  add(handle, "S2", "Same");
  add(handle, "S3", "Same");
  add(handle, "S4", "Zeta");
  ASSERT_EQ(select_key(handle, kSecurityDescriptionKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord r = make_security("", "Same");
  ASSERT_EQ(find_rec(handle, &r), RF_OK);
  EXPECT_EQ(id_of(r), "S1");
  ASSERT_EQ(next_rec(handle, &r), RF_OK);
  EXPECT_EQ(id_of(r), "S2");
  ASSERT_EQ(next_rec(handle, &r), RF_OK);
  EXPECT_EQ(id_of(r), "S3");
  EXPECT_EQ(next_rec(handle, &r), RF_NO_MORE_MATCHES);
  EXPECT_EQ(id_of(r), "S3") << "the buffer is put back";
  EXPECT_EQ(ui_.messages,
            std::vector<std::string>{"No more matches to target key in File " + path_});
  // The store stands on S3 again: the next step in partial mode reaches Zeta.
  ASSERT_EQ(select_key(handle, kSecurityDescriptionKey, MATCH_PARTIAL, 50), RF_OK);
  ASSERT_EQ(next_rec(handle, &r), RF_OK);
  EXPECT_EQ(id_of(r), "S4");
}

TEST_F(KeyedStoreTest, EqualKeysAtTheEndOfTheFileGiveTheEndStatus) {
  const int handle = open();
  add(handle, "S1", "Same");
  add(handle, "S2", "Same");
  ASSERT_EQ(select_key(handle, kSecurityDescriptionKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord r = make_security("", "Same");
  ASSERT_EQ(find_rec(handle, &r), RF_OK);
  ASSERT_EQ(next_rec(handle, &r), RF_OK);
  EXPECT_EQ(next_rec(handle, &r), RF_NO_MORE);
  EXPECT_EQ(id_of(r), "S2");
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"No more records in " + path_});
}

TEST_F(KeyedStoreTest, FailedFindLeavesThePositionWhereTheKeyWouldStand) {
  const int handle = open();
  for (const char* id : {"B", "D", "F"}) add(handle, id, id);
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord r = make_security("C", "");
  ASSERT_EQ(find_rec(handle, &r), RF_NOT_FOUND);
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  SecurityRecord forward = r, back = r;
  ASSERT_EQ(next_rec(handle, &forward), RF_OK);
  EXPECT_EQ(id_of(forward), "D");
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  ASSERT_EQ(find_rec(handle, &r), RF_NOT_FOUND);
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  ASSERT_EQ(prev_rec(handle, &back), RF_OK);
  EXPECT_EQ(id_of(back), "B");
}

TEST_F(KeyedStoreTest, AnotherProgramHoldingTheFilesGivesLockedAfterTheRetries) {
  const int handle = open();
  add(handle, "T1", "Bill");
  OtherProgram other(path_ + ".DAT");
  ASSERT_EQ(other.exec("ATTACH '" + path_ + ".K01' AS k01; BEGIN EXCLUSIVE;"
                       "UPDATE bond SET coupon = 1; UPDATE k01.security_id SET rec = rec;"),
            SQLITE_OK);
  ui_.messages.clear();
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord r = make_security("T1", "");
  EXPECT_EQ(find_rec(handle, &r), RF_LOCKED);
  SecurityRecord added = make_security("T2", "Note");
  EXPECT_EQ(add_rec(handle, &added), RF_LOCKED);
  EXPECT_EQ(ui_.messages, (std::vector<std::string>{"Record in File " + path_ + " is locked",
                                                    "Record in File " + path_ + " is locked"}));
  ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
  EXPECT_EQ(find_rec(handle, &r), RF_OK);
  EXPECT_EQ(double{r.coupon}, 8.5);
  EXPECT_EQ(add_rec(handle, &added), RF_OK);
}

TEST_F(KeyedStoreTest, MissingDictionaryFailsTheOpenAndCreatesNothing) {
  set_program_dir(dir_.file("nowhere"));
  EXPECT_EQ(open(), RF_DRIVER_REPORTED);
  EXPECT_EQ(ui_.messages, (std::vector<std::string>{"Fileid error for file " + path_,
                                                    path_ + ":\n Error -1\n Ret Code OPEN"}));
  EXPECT_FALSE(std::filesystem::exists(path_ + ".DAT"));
  EXPECT_EQ(file_slot(0), nullptr);
}

TEST_F(KeyedStoreTest, DictionaryLackingAFieldFailsTheOpen) {
  set_program_dir(dictionary_with("field coupon real64\n", ""));
  EXPECT_EQ(open(), RF_DRIVER_REPORTED);
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_EQ(ui_.messages[0], "Error assigning ID for field: coupon");
}

// The bytes of a file, or a mark that it does not exist.
std::string contents_or_absent(const std::string& path) {
  return std::filesystem::exists(path) ? file_bytes(path) : std::string("(absent)");
}

TEST_F(KeyedStoreTest, ForeignOrDamagedFilesAreReportedAndLeftUnwritten) {
  struct Case {
    const char* name;
    void (*make)(const std::string& base);  // lays the files out under the base path
    const char* expected;  // the start of the driver's report
  } cases[] = {
      {"not a database",
       [](const std::string& base) {
         std::ofstream(base + ".DAT", std::ios::binary) << std::string(8192, 'x');
       },
       "SQLite error 26:\n  \"file is not a database\""},
      {"another program's database",
       [](const std::string& base) {
         sqlite3* db = nullptr;
         sqlite3_open((base + ".DAT").c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE bond(x); INSERT INTO bond VALUES(1)", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       },
       "SQLite error 26:\n  \"the data file is not a security database\""},
      {"a damaged schema page",
       [](const std::string& base) {
         const int handle = open_file(base, sizeof(SecurityRecord), kSecurityKeys,
                                      kSecurityFields, 20, kKeyedStoreDriver);
         SecurityRecord r = make_security("T1", "Bill");
         add_rec(handle, &r);
         close_file(handle);
         std::string bytes = file_bytes(base + ".DAT");
         std::memset(bytes.data() + 100, 0xee, 200);  // the page header and cell pointers
         std::ofstream(base + ".DAT", std::ios::binary) << bytes;
       },
       "SQLite error 11:"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path_ + ".DAT");
    std::filesystem::remove(path_ + ".K01");
    c.make(path_);
    const std::string data_before = contents_or_absent(path_ + ".DAT");
    const std::string keys_before = contents_or_absent(path_ + ".K01");
    ui_.messages.clear();
    EXPECT_EQ(open(), RF_DRIVER_REPORTED) << c.name;
    ASSERT_EQ(ui_.messages.size(), 2u) << c.name;
    EXPECT_EQ(ui_.messages[0].rfind(c.expected, 0), 0u) << c.name << ": " << ui_.messages[0];
    EXPECT_NE(ui_.messages[0].find("\nFile " + path_ + "\nRet Code DBV OPEN"), std::string::npos)
        << ui_.messages[0];
    EXPECT_EQ(contents_or_absent(path_ + ".DAT"), data_before) << c.name << ": data written";
    EXPECT_EQ(contents_or_absent(path_ + ".K01"), keys_before) << c.name << ": keys written";
  }
}

TEST_F(KeyedStoreTest, TablesChangedByHandAreRefused) {
  ASSERT_GE(open(), 0);
  close_all_files();
  {
    OtherProgram other(path_ + ".DAT");
    ASSERT_EQ(other.exec("ALTER TABLE bond ADD COLUMN extra"), SQLITE_OK);
  }
  const std::string before = file_bytes(path_ + ".DAT");
  EXPECT_EQ(open(), RF_DRIVER_REPORTED);
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_EQ(ui_.messages[0].rfind("SQLite error 17:", 0), 0u) << ui_.messages[0];
  EXPECT_EQ(file_bytes(path_ + ".DAT"), before);
}

TEST_F(KeyedStoreTest, MissingKeyFileIsReportedAsMissing) {
  ASSERT_GE(open(), 0);
  close_all_files();
  std::filesystem::remove(path_ + ".K01");
  EXPECT_EQ(open(), RF_NO_FILE);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"File " + path_ + " does not exist"});
  EXPECT_FALSE(std::filesystem::exists(path_ + ".K01")) << "opening never recreates a key file";
}

TEST_F(KeyedStoreTest, TransactionsCommitOrRollBackBothFiles) {
  const int handle = open();
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  EXPECT_EQ(commit_trans(handle), RF_TRANSACTION) << "no transaction is active";

  ASSERT_EQ(begin_trans(handle), RF_OK);
  EXPECT_EQ(begin_trans(handle), RF_TRANSACTION) << "one is active already";
  add(handle, "GONE", "Rolled back");
  ASSERT_EQ(rollback_trans(handle), RF_OK);
  ASSERT_EQ(begin_trans(handle), RF_OK);
  add(handle, "KEPT", "Committed");
  ASSERT_EQ(commit_trans(handle), RF_OK);

  SecurityRecord gone = make_security("GONE", ""), kept = make_security("KEPT", "");
  set_messages_off(true);
  EXPECT_EQ(find_rec(handle, &gone), RF_NOT_FOUND);
  EXPECT_EQ(find_rec(handle, &kept), RF_OK);
  ASSERT_EQ(select_key(handle, kSecurityDescriptionKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord by_description = make_security("", "Rolled back");
  EXPECT_EQ(find_rec(handle, &by_description), RF_NOT_FOUND) << "its key went with it";
}

}  // namespace
}  // namespace tarvelin
