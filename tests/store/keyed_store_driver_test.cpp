// What only the keyed store does: its files and dictionary, the description key with equal
// values, locks held by another program, damaged or foreign files, and transactions.
#include "store/keyed_store_driver.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite_database.h"
#include "store/record_file.h"
#include "store/store_dictionary.h"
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
  // Creates the file when it is absent, which make_file relies on. SQLite takes no lock before the
  // first statement runs, so constructing this object does not disturb the store under test.
  explicit OtherProgram(const std::string& data_file) {
    sqlite3_open_v2(data_file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  }
  ~OtherProgram() { sqlite3_close_v2(db_); }
  // Runs the statements of sql in order, drops any rows and stops at the first failure, whose
  // SQLite code it returns.
  int exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  // Gives the first column of every row. That column must not be NULL, because sqlite3_column_text
  // then returns a null pointer, from which no string can be made. A statement that does not
  // compile gives an empty list.
  std::vector<std::string> texts(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
      while (sqlite3_step(s) == SQLITE_ROW) {
        values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
      }
    }
    // Finalizing a null statement does nothing, so this also holds when the prepare failed.
    sqlite3_finalize(s);
    return values;
  }
  // Gives the first column of the first row as an integer, or -1 when the statement fails or has
  // no row. A real loses its fraction on the way, so the tests multiply first: a coupon of 8.5 is
  // asked for as coupon * 1000 and compared with 8500.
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

// Gives each test a temporary folder and a base path in it. The store adds .DAT for the records
// and .K01 for the keys, while its messages name the base path without an extension.
class KeyedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_record_files();
    path_ = dir_.file("TARVELIN");
  }
  // Files are closed first, while their folder still exists. The program folder is a setting that
  // outlives the test, and several tests point it at a dictionary of their own, so it is put back
  // for the next one.
  void TearDown() override {
    close_all_files();
    set_program_dir(testing::runtime_dir());
  }
  // Returns a handle from 0 up, or a negative status. It creates the pair when neither file
  // exists, but not when the key file alone is missing.
  int open() {
    return open_file(path_, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 20,
                     kKeyedStoreDriver);
  }
  // A failed ASSERT leaves only this helper, not the calling test, which then goes on without the
  // record.
  void add(int handle, const char* id, const char* description) {
    SecurityRecord r = make_security(id, description);
    ASSERT_EQ(add_rec(handle, &r), RF_OK) << id;
  }
  // A dictionary folder with the shipped dictionary changed by edit.
  std::string dictionary_with(const std::string& from, const std::string& to) {
    // Changes the first place where from occurs. ASSERT_NE cannot be used in a function that
    // returns a value, so when from is absent the failure is recorded and the replace below then
    // throws std::out_of_range.
    std::string text = file_bytes(testing::runtime_dir() + "/bond.dbd");
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    const std::string folder = dir_.file("program");
    std::filesystem::create_directory(folder);
    // The temporary stream is closed at the end of this statement, so the text is on file before a
    // caller opens the dictionary.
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
  // Written through the first handle and looked up through the second, which therefore has to see
  // the same files.
  add(first, "T1", "Bill");
  SecurityRecord r{};
  std::strcpy(r.id, "T1");
  ASSERT_EQ(select_key(second, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  EXPECT_EQ(find_rec(second, &r), RF_OK);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(KeyedStoreTest, StoresFieldsInTheStoresOwnLayout) {
  const int handle = open();
  // The ID is longer than its field: the first nine characters, X'); DROP, are what is stored. The
  // query below spells them with the quote doubled, as SQL requires.
  SecurityRecord r = make_security("X'); DROP TABLE bond; --", "O'Brien \"quoted\"");
  // Six characters, year first, with no terminator copied.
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
  // The result needs no check of its own: if the attach failed, the count below would be -1 and
  // not 1.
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
  // Any status other than RF_OK ends the walk, so an error on the way leaves the list short and
  // fails the comparison after it.
  for (int status = first_rec(handle, &r); status == RF_OK; status = next_rec(handle, &r)) {
    order.push_back(id_of(r));
  }
  // Bill comes before Bond and Note by text. The two Notes are equal keys, so A1, which was added
  // first, comes before M5.
  EXPECT_EQ(order, (std::vector<std::string>{"Z9", "C3", "A1", "M5"}));

  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  order.clear();
  for (int status = last_rec(handle, &r); status == RF_OK; status = prev_rec(handle, &r)) {
    order.push_back(id_of(r));
  }
  // The same four records by ID, walked from the end: Z9, M5, C3, A1.
  EXPECT_EQ(order, (std::vector<std::string>{"Z9", "M5", "C3", "A1"}));
}

TEST_F(KeyedStoreTest, ExactStepsThroughEqualKeysThenStopsOnTheLastMatch) {
  const int handle = open();
  add(handle, "S1", "Same");
  add(handle, "S2", "Same");
  add(handle, "S3", "Same");
  add(handle, "S4", "Zeta");
  ASSERT_EQ(select_key(handle, kSecurityDescriptionKey, MATCH_EXACT, 50), RF_OK);
  // The empty ID plays no part, because the selected key looks only at the description.
  SecurityRecord r = make_security("", "Same");
  ASSERT_EQ(find_rec(handle, &r), RF_OK);
  EXPECT_EQ(id_of(r), "S1");
  ASSERT_EQ(next_rec(handle, &r), RF_OK);
  EXPECT_EQ(id_of(r), "S2");
  ASSERT_EQ(next_rec(handle, &r), RF_OK);
  EXPECT_EQ(id_of(r), "S3");
  // The record after S3 is Zeta. It exists but does not match Same, which sets this status apart
  // from the RF_NO_MORE given at the end of the file.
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
  // No record at all follows S2, so the end of the file is reported rather than the end of the
  // matches, even in exact mode.
  EXPECT_EQ(next_rec(handle, &r), RF_NO_MORE);
  EXPECT_EQ(id_of(r), "S2");
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"No more records in " + path_});
}

TEST_F(KeyedStoreTest, FailedFindLeavesThePositionWhereTheKeyWouldStand) {
  const int handle = open();
  for (const char* id : {"B", "D", "F"}) add(handle, id, id);
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  // C is not stored; its place lies between B and D, and the steps below must start from that gap.
  SecurityRecord r = make_security("C", "");
  ASSERT_EQ(find_rec(handle, &r), RF_NOT_FOUND);
  // Partial mode lets a step go to any neighbour, where exact mode would hold it to keys equal to
  // C. Changing the mode must leave the position alone.
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  SecurityRecord forward = r, back = r;
  ASSERT_EQ(next_rec(handle, &forward), RF_OK);
  EXPECT_EQ(id_of(forward), "D");
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  // The step forward moved the store to D, so the miss is repeated to bring the position back into
  // the gap before stepping the other way.
  ASSERT_EQ(find_rec(handle, &r), RF_NOT_FOUND);
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  ASSERT_EQ(prev_rec(handle, &back), RF_OK);
  EXPECT_EQ(id_of(back), "B");
}

TEST_F(KeyedStoreTest, AnotherProgramHoldingTheFilesGivesLockedAfterTheRetries) {
  const int handle = open();
  add(handle, "T1", "Bill");
  OtherProgram other(path_ + ".DAT");
  // BEGIN EXCLUSIVE together with a write in each file keeps both locked until the ROLLBACK.
  // Setting rec to itself changes no value but is still a write.
  ASSERT_EQ(other.exec("ATTACH '" + path_ + ".K01' AS k01; BEGIN EXCLUSIVE;"
                       "UPDATE bond SET coupon = 1; UPDATE k01.security_id SET rec = rec;"),
            SQLITE_OK);
  // Cleared so that the list compared below holds just the reports of the two refused calls.
  ui_.messages.clear();
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord r = make_security("T1", "");
  EXPECT_EQ(find_rec(handle, &r), RF_LOCKED);
  SecurityRecord added = make_security("T2", "Note");
  EXPECT_EQ(add_rec(handle, &added), RF_LOCKED);
  EXPECT_EQ(ui_.messages, (std::vector<std::string>{"Record in File " + path_ + " is locked",
                                                    "Record in File " + path_ + " is locked"}));
  // The rollback frees both files and undoes coupon = 1, so the find must read the original 8.5.
  ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
  EXPECT_EQ(find_rec(handle, &r), RF_OK);
  EXPECT_EQ(double{r.coupon}, 8.5);
  // The same record goes in now. Had the refused attempt left its ID behind, this would be
  // RF_DUPLICATE.
  EXPECT_EQ(add_rec(handle, &added), RF_OK);
}

// A dictionary that cannot be read or used is named with the line and reason of its fault, the
// open fails and nothing is created. A FIFO in its place counts as unreadable and never blocks
// the open: should the open wait on it after all, the test writes to the FIFO itself after ten
// seconds to set the open free, and fails.
TEST_F(KeyedStoreTest, UnusableDictionaryIsNamedWithItsFaultAndCreatesNothing) {
  const std::string folder = dir_.file("program");
  const std::string dictionary = folder + "/bond.dbd";
  struct Case {
    const char* scenario;
    std::function<void()> make;  // lays the dictionary out in the folder
    std::string reason;          // the message's last line
  } cases[] = {
      {"missing", [] {}, "It does not exist"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(dictionary.c_str(), 0644), 0); },
       "It is a FIFO, not a regular file"},
      {"a directory", [&] { std::filesystem::create_directory(dictionary); }, "It is a directory"},
      {"a malformed line",
       [&] { std::ofstream(dictionary) << "# a comment\nrecord bond\nfield id text 9\nfield x blob\n"; },
       "Line 4: unknown field kind"},
      {"another record type",
       [&] { std::ofstream(dictionary) << "record notes\nfield id text 9\n"; },
       "It has no record type bond"},
  };
  for (const Case& c : cases) {
    // remove_all is needed because one case leaves a directory where the dictionary belongs, and
    // another a FIFO.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    c.make();
    set_program_dir(folder);
    ui_.messages.clear();
    // The open runs on a thread of its own so that this one can watch the clock. Until get()
    // returns, ui_ and the store belong to that thread and must not be touched here.
    auto opened = std::async(std::launch::async, [this] { return open(); });
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ADD_FAILURE() << c.scenario << ": the open waits on the dictionary";
      // With O_NONBLOCK, opening a FIFO for writing fails at once if nobody is reading. If the
      // open is waiting as a reader, this succeeds and releases it, and the close then gives it
      // the end of the file.
      const int writer = ::open(dictionary.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
    // get() waits for the open to finish, which also makes the messages written on the other
    // thread visible to the checks below.
    EXPECT_EQ(opened.get(), RF_DRIVER_REPORTED) << c.scenario;
    // Two messages in this order: first the fault in the dictionary, then the general report that
    // OPEN failed.
    EXPECT_EQ(ui_.messages,
              (std::vector<std::string>{"Cannot use the store dictionary\n  " + dictionary + "\n" + c.reason,
                                        path_ + ":\n Error -1\n Ret Code OPEN"}))
        << c.scenario;
    EXPECT_FALSE(std::filesystem::exists(path_ + ".DAT")) << c.scenario;
    EXPECT_EQ(file_slot(0), nullptr) << c.scenario;
  }
}

TEST_F(KeyedStoreTest, DictionaryLackingAFieldFailsTheOpen) {
  // The dictionary stays well formed without this line. The fault is that kSecurityFields still
  // has a coupon, for which the dictionary now offers no field.
  set_program_dir(dictionary_with("field coupon real64\n", ""));
  EXPECT_EQ(open(), RF_DRIVER_REPORTED);
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_EQ(ui_.messages[0], "Error assigning ID for field: coupon");
}

// The bytes of a file, or a mark that it does not exist.
std::string contents_or_absent(const std::string& path) {
  // The mark lets one comparison before and after cover both cases: a file that was changed and a
  // file that was created where there was none.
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
         // Text with no SQLite header, so SQLite itself refuses it with error 26, SQLITE_NOTADB.
         std::ofstream(base + ".DAT", std::ios::binary) << std::string(8192, 'x');
       },
       "SQLite error 26:\n  \"file is not a database\""},
      {"another program's database",
       [](const std::string& base) {
         // A valid SQLite file that even has a table called bond, but does not carry the store's
         // application id. The store refuses it under the same number 26 with words of its own.
         sqlite3* db = nullptr;
         sqlite3_open((base + ".DAT").c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE bond(x); INSERT INTO bond VALUES(1)", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       },
       "SQLite error 26:\n  \"the data file is not a TARVELIN database"},
      {"a damaged schema page",
       [](const std::string& base) {
         // Makes a genuine pair through the store and closes it, so that the damage done next is
         // the only thing wrong with it.
         const int handle = open_file(base, sizeof(SecurityRecord), kSecurityKeys,
                                      kSecurityFields, 20, kKeyedStoreDriver);
         SecurityRecord r = make_security("T1", "Bill");
         add_rec(handle, &r);
         close_file(handle);
         std::string bytes = file_bytes(base + ".DAT");
         // The first 100 bytes are SQLite's file header, which holds the application id. They stay
         // intact, so the file still passes as the store's own, and the fault appears only when
         // the schema is read, as error 11, SQLITE_CORRUPT.
         std::memset(bytes.data() + 100, 0xee, 200);  // the page header and cell pointers
         std::ofstream(base + ".DAT", std::ios::binary) << bytes;
       },
       "SQLite error 11:"},
  };
  // The first two cases lay out no key file, so the comparison of keys also shows that the failed
  // open did not create one.
  for (const Case& c : cases) {
    std::filesystem::remove(path_ + ".DAT");
    std::filesystem::remove(path_ + ".K01");
    c.make(path_);
    const std::string data_before = contents_or_absent(path_ + ".DAT");
    const std::string keys_before = contents_or_absent(path_ + ".K01");
    ui_.messages.clear();
    EXPECT_EQ(open(), RF_DRIVER_REPORTED) << c.name;
    ASSERT_EQ(ui_.messages.size(), 2u) << c.name;
    // rfind with position 0 can match only at the start, so a result of 0 means that the message
    // begins with the expected text.
    EXPECT_EQ(ui_.messages[0].rfind(c.expected, 0), 0u) << c.name << ": " << ui_.messages[0];
    EXPECT_NE(ui_.messages[0].find("\nFile " + path_ + "\nRet Code DBV OPEN"), std::string::npos)
        << ui_.messages[0];
    EXPECT_EQ(contents_or_absent(path_ + ".DAT"), data_before) << c.name << ": data written";
    EXPECT_EQ(contents_or_absent(path_ + ".K01"), keys_before) << c.name << ": keys written";
  }
}

// The statements that make a pair of database files by hand, as another program could: the
// encoding of each file and the statements run in it after it is marked as a security
// database's.
struct HandMadePair {
  // The defaults are what the store itself uses; a case changes an encoding only to have the pair
  // refused.
  std::string data_encoding = "UTF-8", key_encoding = "UTF-8";
  std::vector<std::string> data, keys;
};

void make_file(const std::string& path, const std::string& encoding,
               const std::vector<std::string>& statements) {
  OtherProgram file(path);
  constexpr int kSecurityDatabaseMark = 0x54525631;  // "TRV1", the application id of both files
  // The encoding must come first: SQLite fixes it when the database is first written, and setting
  // the application id is such a write.
  ASSERT_EQ(file.exec("PRAGMA encoding = '" + encoding + "'; PRAGMA application_id = " +
                      std::to_string(kSecurityDatabaseMark)),
            SQLITE_OK)
      << path;
  // The connection closes when the function returns, so callers can read the finished file's bytes
  // straight away.
  for (const std::string& sql : statements) ASSERT_EQ(file.exec(sql), SQLITE_OK) << sql;
}

// Replaces the first occurrence. When from is absent the test is marked as failed and text stays
// as it was, so an edit that no longer fits the store's definitions does not pass unnoticed.
void replace_text(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " in " << text;
  text.replace(at, from.size(), to);
}

// Files that carry the mark of a security database but were laid out by hand are refused before
// anything is written: a record number that is not the rowid (a Save would store a record that
// no key finds), a record table without rowid (every Save refused as a duplicate), text in
// UTF-16 (IDs compared and stored in another encoding), any column or table changed, and any
// table, index, view or trigger the store does not make.
TEST_F(KeyedStoreTest, HandMadeLayoutsAreRefusedAsNotOursAndLeftUnwritten) {
  // The definitions the store makes, read from a pair it created.
  HandMadePair made;
  ASSERT_GE(open(), 0);
  close_all_files();
  {
    // The inner block closes both connections before the loop below removes the files they have
    // open.
    OtherProgram data(path_ + ".DAT"), keys(path_ + ".K01");
    // sqlite_schema has a row for each table, index, view and trigger, with the statement that
    // made it. Replaying these statements gives the layout the store expects without writing it
    // out a second time here.
    made.data = data.texts("SELECT sql FROM sqlite_schema");
    made.keys = keys.texts("SELECT sql FROM sqlite_schema");
  }
  // The edits below index data[0] and keys[0], so the counts must hold first: one table of
  // records, and one table for each of the two keys.
  ASSERT_EQ(made.data.size(), 1u);
  ASSERT_EQ(made.keys.size(), 2u);
  // The first case is the control: an unedited pair must open, which shows that the refusals come
  // from the edits and not from building the files by hand. In the second, adding DESC after
  // INTEGER PRIMARY KEY is enough for SQLite to make rec an ordinary column instead of a name for
  // the rowid.
  struct Case {
    const char* scenario;
    std::function<void(HandMadePair&)> edit;
  } cases[] = {
      {"as the store makes it", [](HandMadePair&) {}},
      {"a record number that is not the rowid",
       [](HandMadePair& p) { replace_text(p.data[0], "rec INTEGER PRIMARY KEY", "rec INTEGER PRIMARY KEY DESC"); }},
      {"a record table without rowid", [](HandMadePair& p) { p.data[0] += " WITHOUT ROWID"; }},
      {"both files in UTF-16", [](HandMadePair& p) { p.data_encoding = p.key_encoding = "UTF-16le"; }},
      {"the key file in UTF-16", [](HandMadePair& p) { p.key_encoding = "UTF-16be"; }},
      {"a column added", [](HandMadePair& p) { p.data.push_back("ALTER TABLE bond ADD COLUMN extra"); }},
      {"a column of another type", [](HandMadePair& p) { replace_text(p.data[0], "\"coupon\" REAL", "\"coupon\" TEXT"); }},
      {"a unique key that takes equal values",
       [](HandMadePair& p) { replace_text(p.keys[0], "PRIMARY KEY(value)", "PRIMARY KEY(value, rec)"); }},
      {"a key table missing", [](HandMadePair& p) { p.keys.pop_back(); }},
      {"another table", [](HandMadePair& p) { p.data.push_back("CREATE TABLE notes(x)"); }},
      {"an index", [](HandMadePair& p) { p.data.push_back("CREATE INDEX by_coupon ON bond(coupon)"); }},
      {"a view", [](HandMadePair& p) { p.keys.push_back("CREATE VIEW ids AS SELECT value FROM security_id"); }},
      {"a trigger",
       [](HandMadePair& p) {
         p.keys.push_back("CREATE TRIGGER gone AFTER INSERT ON security_id BEGIN DELETE FROM description; END");
       }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path_ + ".DAT");
    std::filesystem::remove(path_ + ".K01");
    // A fresh copy for each case, so that one edit does not carry over into the next.
    HandMadePair pair = made;
    c.edit(pair);
    make_file(path_ + ".DAT", pair.data_encoding, pair.data);
    make_file(path_ + ".K01", pair.key_encoding, pair.keys);
    // Taken after the files are built and before the open, so a single byte written by the refused
    // open would show.
    const std::string data_before = file_bytes(path_ + ".DAT");
    const std::string keys_before = file_bytes(path_ + ".K01");
    ui_.messages.clear();
    const int handle = open();
    // This compares pointers, not text. It works because c refers to an element of cases, so only
    // the first element has this very pointer.
    if (c.scenario == cases[0].scenario) {
      EXPECT_GE(handle, 0) << c.scenario << ": " << (ui_.messages.empty() ? "" : ui_.messages[0]);
      close_all_files();
      continue;
    }
    EXPECT_EQ(handle, RF_DRIVER_REPORTED) << c.scenario;
    ASSERT_FALSE(ui_.messages.empty()) << c.scenario;
    EXPECT_EQ(ui_.messages[0].rfind("SQLite error 26:", 0), 0u) << c.scenario << ": " << ui_.messages[0];
    EXPECT_NE(ui_.messages[0].find("not a TARVELIN database"), std::string::npos)
        << c.scenario << ": " << ui_.messages[0];
    EXPECT_EQ(file_bytes(path_ + ".DAT"), data_before) << c.scenario << ": data written";
    EXPECT_EQ(file_bytes(path_ + ".K01"), keys_before) << c.scenario << ": keys written";
  }
}

// Only a value stored already under a unique key is a duplicate: any other constraint the store
// meets is reported in its own words. Here a key on the coupon meets a coupon that is not a
// number, which the store keeps as no value at all.
TEST_F(KeyedStoreTest, ConstraintOtherThanADuplicateKeyIsReportedAsWhatItIs) {
  // Adds a third key, on the coupon, that accepts equal values. Since equal coupons are allowed
  // under it, a refusal by this key cannot be a matter of duplicates.
  set_program_dir(dictionary_with("key description descript duplicates\n",
                                  "key description descript duplicates\nkey by_coupon coupon duplicates\n"));
  const int handle = open();
  ASSERT_GE(handle, 0) << (ui_.messages.empty() ? "" : ui_.messages[0]);
  // SQLite stores a bound NaN as NULL, which the NOT NULL value column of the by_coupon table
  // rejects.
  SecurityRecord r = make_security("N1", "No coupon", std::nan(""));
  EXPECT_EQ(add_rec(handle, &r), RF_DRIVER_REPORTED);
  ASSERT_EQ(ui_.messages.size(), 2u);
  // Error 19 is SQLITE_CONSTRAINT, the family a duplicate key belongs to as well, so the number
  // alone does not tell the two apart; the quoted text does.
  EXPECT_EQ(ui_.messages[0].rfind("SQLite error 19:\n  \"NOT NULL constraint failed: by_coupon.value\"", 0), 0u)
      << ui_.messages[0];
  EXPECT_EQ(ui_.messages[1], path_ + ":\n Error -1\n Ret Code ADD");
  close_all_files();
  OtherProgram store(path_ + ".DAT");
  // The constraint failed on a key, but the count is taken of the records: zero means that the
  // record was undone along with its keys.
  EXPECT_EQ(store.integer("SELECT count(*) FROM bond"), 0) << "the refused record left nothing behind";
}

// The database's files are plain files of their folder. A symbolic link in the place of either,
// dangling or not, is refused by its name, never opened or created through: nothing appears at
// its target and a database there is not written. A folder or a FIFO in their place is named as
// what it is.
TEST_F(KeyedStoreTest, DatabaseFilesThatAreNotPlainFilesAreRefusedByName) {
  const std::string elsewhere = dir_.file("elsewhere");
  std::filesystem::create_directory(elsewhere);
  {
    // A genuine database outside the path under test, for the links to point to. It holds one
    // record and is closed before its bytes are taken, so they are final.
    const int made = open_file(elsewhere + "/OTHER", sizeof(SecurityRecord), kSecurityKeys,
                               kSecurityFields, 20, kKeyedStoreDriver);
    ASSERT_GE(made, 0);
    add(made, "E1", "Elsewhere");
    close_all_files();
  }
  const std::string other_data = file_bytes(elsewhere + "/OTHER.DAT");
  const std::string other_keys = file_bytes(elsewhere + "/OTHER.K01");
  namespace fs = std::filesystem;
  // file is the extension the report must name. When both files are links, the data file is the
  // one expected.
  struct Case {
    const char* scenario;
    std::function<void(const std::string& base)> make;
    const char* file;  // the extension of the file named
    const char* what;
  } cases[] = {
      {"a dangling link as the data file",
       [&](const std::string& base) { fs::create_symlink(elsewhere + "/NEW.DAT", base + ".DAT"); },
       ".DAT", "a symbolic link"},
      {"links to a database elsewhere",
       [&](const std::string& base) {
         fs::create_symlink(elsewhere + "/OTHER.DAT", base + ".DAT");
         fs::create_symlink(elsewhere + "/OTHER.K01", base + ".K01");
       },
       ".DAT", "a symbolic link"},
      {"a link as the key file",
       [&](const std::string& base) {
         // With a plain data file in place, the link at .K01 is the only thing left to refuse, so
         // the report has to name the key file.
         fs::copy_file(elsewhere + "/OTHER.DAT", base + ".DAT");
         fs::create_symlink(elsewhere + "/OTHER.K01", base + ".K01");
       },
       ".K01", "a symbolic link"},
      {"a folder as the data file", [](const std::string& base) { fs::create_directory(base + ".DAT"); },
       ".DAT", "a directory"},
      {"a folder as the key file",
       [&](const std::string& base) {
         fs::copy_file(elsewhere + "/OTHER.DAT", base + ".DAT");
         fs::create_directory(base + ".K01");
       },
       ".K01", "a directory"},
      {"a FIFO as the key file", [](const std::string& base) { ASSERT_EQ(::mkfifo((base + ".K01").c_str(), 0644), 0); },
       ".K01", "a FIFO, a device or a socket"},
  };
  for (const Case& c : cases) {
    // remove_all deletes a link itself and not what it points to, so the database in elsewhere
    // survives from case to case. It also clears the folders and the FIFO.
    for (const char* extension : {".DAT", ".K01"}) fs::remove_all(path_ + extension);
    c.make(path_);
    ui_.messages.clear();
    EXPECT_EQ(open(), RF_DRIVER_REPORTED) << c.scenario;
    ASSERT_FALSE(ui_.messages.empty()) << c.scenario;
    // Error 14 is SQLITE_CANTOPEN. The path in the message carries the extension, unlike the base
    // path in the general reports.
    EXPECT_EQ(ui_.messages[0].rfind("SQLite error 14:\n  \"" + path_ + c.file + " is " + c.what +
                                        ", not a plain file\"",
                                    0),
              0u)
        << c.scenario << ": " << ui_.messages[0];
    EXPECT_FALSE(fs::exists(elsewhere + "/NEW.DAT")) << c.scenario << ": created through the link";
    EXPECT_EQ(file_bytes(elsewhere + "/OTHER.DAT"), other_data) << c.scenario;
    EXPECT_EQ(file_bytes(elsewhere + "/OTHER.K01"), other_keys) << c.scenario;
  }
}

// Below the driver's own check, the connection itself never follows a link to either file.
TEST_F(KeyedStoreTest, ConnectionsAreNeverMadeThroughALink) {
  ASSERT_GE(open(), 0);
  close_all_files();
  const std::string linked = dir_.file("LINKED");
  // Both links lead to a sound database, so a connection that followed them would succeed. Below,
  // each open gets one link and one plain path, which tests the two files separately.
  std::filesystem::create_symlink(path_ + ".DAT", linked + ".DAT");
  std::filesystem::create_symlink(path_ + ".K01", linked + ".K01");
  // The target does not exist: creating through this link would make NEW.DAT, which the last check
  // looks for.
  std::filesystem::create_symlink(dir_.file("NEW.DAT"), dir_.file("DANGLING.DAT"));
  // SqliteConnection is called directly, without open_file, so the driver's check of the file
  // kinds does not come first. The dictionary must then be read here, because the connection needs
  // the description of its record.
  const std::optional<StoreDictionary> dictionary = read_store_dictionary(testing::runtime_dir() + "/bond.dbd");
  ASSERT_TRUE(dictionary);
  const DictionaryRecord& record = *dictionary->record("bond");
  SqliteError error;
  EXPECT_EQ(SqliteConnection::open(linked + ".DAT", path_ + ".K01", record, error), nullptr);
  // The extended code tells a refused link from other failures to open, such as a missing folder,
  // which share the plain SQLITE_CANTOPEN.
  EXPECT_EQ(error.extended, SQLITE_CANTOPEN_SYMLINK) << error.message;
  EXPECT_EQ(SqliteConnection::open(path_ + ".DAT", linked + ".K01", record, error), nullptr);
  EXPECT_EQ(error.extended, SQLITE_CANTOPEN_SYMLINK) << error.message;
  EXPECT_EQ(SqliteConnection::create(dir_.file("DANGLING.DAT"), dir_.file("DANGLING.K01"), record, error), nullptr);
  EXPECT_EQ(error.extended, SQLITE_CANTOPEN_SYMLINK) << error.message;
  EXPECT_FALSE(std::filesystem::exists(dir_.file("NEW.DAT")));
}

TEST_F(KeyedStoreTest, MissingKeyFileIsReportedAsMissing) {
  ASSERT_GE(open(), 0);
  close_all_files();
  std::filesystem::remove(path_ + ".K01");
  // The data file is still there, so this is not a new database: only when both files are absent
  // does an open create them.
  EXPECT_EQ(open(), RF_NO_FILE);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"File " + path_ + " does not exist"});
  EXPECT_FALSE(std::filesystem::exists(path_ + ".K01")) << "opening never recreates a key file";
}

// A replace compares the stored record and writes over it in one transaction of both files:
// another connection's change in between is seen and refused; a commit the other connection's
// reading holds up leaves the files as they were and the connection out of any transaction.
TEST_F(KeyedStoreTest, ReplaceChecksAndWritesInOneTransaction) {
  const int handle = open();
  add(handle, "T1", "Bill");
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  // read keeps the record as it was found and mine is the edited copy. replace_rec takes both, so
  // that it can compare the stored record with read before it writes mine.
  SecurityRecord read = make_security("T1", "");
  ASSERT_EQ(find_rec(handle, &read), RF_OK);
  SecurityRecord mine = read;
  mine.coupon = 9.75;

  OtherProgram other(path_ + ".DAT");
  ASSERT_EQ(other.exec("UPDATE bond SET coupon = 4.5"), SQLITE_OK);
  // The store now holds 4.5 while read still says 8.5, so the replace is refused and the other
  // program's value stays.
  EXPECT_EQ(replace_rec(handle, &mine, &read, kSecurityIdKey), RF_RECORD_CHANGED);
  EXPECT_EQ(other.integer("SELECT coupon * 10 FROM bond"), 45);

  // Reads the record again so that read holds 4.5. Without this the next replace would be refused
  // as changed and would not get as far as the lock. mine keeps its 9.75.
  ASSERT_EQ(find_rec(handle, &read), RF_OK);
  // BEGIN alone takes no lock; the SELECT takes a shared one, which the transaction keeps until
  // its COMMIT although the statement has finished.
  ASSERT_EQ(other.exec("BEGIN; SELECT count(*) FROM bond;"), SQLITE_OK);  // a reader holds the file
  ui_.messages.clear();
  EXPECT_EQ(replace_rec(handle, &mine, &read, kSecurityIdKey), RF_LOCKED);
  EXPECT_EQ(ui_.messages, std::vector<std::string>{"Record in File " + path_ + " is locked"});
  ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
  EXPECT_EQ(other.integer("SELECT coupon * 10 FROM bond"), 45) << "nothing of the refused write";
  // The status for having nothing to commit: a refused replace that left its own transaction open
  // would make this call succeed.
  EXPECT_EQ(commit_trans(handle), RF_TRANSACTION) << "no transaction is left open";
  // read is still current because the refused attempt wrote nothing, so the same call with the
  // same two records now goes through and stores 9.75.
  EXPECT_EQ(replace_rec(handle, &mine, &read, kSecurityIdKey), RF_OK);
  EXPECT_EQ(other.integer("SELECT coupon * 100 FROM bond"), 975);
}

TEST_F(KeyedStoreTest, TransactionsCommitOrRollBackBothFiles) {
  const int handle = open();
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  EXPECT_EQ(commit_trans(handle), RF_TRANSACTION) << "no transaction is active";

  ASSERT_EQ(begin_trans(handle), RF_OK);
  // The refused second begin must leave the first transaction active, or the rollback below would
  // fail.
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
  // Searches by description, whose keys are in the other file, so the rollback is checked in the
  // key file as well as for the record.
  ASSERT_EQ(select_key(handle, kSecurityDescriptionKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord by_description = make_security("", "Rolled back");
  EXPECT_EQ(find_rec(handle, &by_description), RF_NOT_FOUND) << "its key went with it";
}

}  // namespace
}  // namespace tarvelin
