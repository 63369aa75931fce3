// The record-file layer over a scripted driver: what the layer itself adds to every driver
// (slots, retries, messages, the end of the run), independent of any store.
#include "store/record_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "store_test_support.h"

namespace tarvelin {
namespace {

// A driver whose reads answer what the test sets, counting the calls.
struct Script {
  // The shared answer of find, first, last, next, previous and lock, since the table below gives
  // all six to scripted_read.
  int read_answer = RF_OK;
  int open_answer = RF_OK;
  int reads = 0;
  int closes = 0;
  bool reports_itself = false;  // shows its own report before answering
};
// Kept at file level because the driver table holds plain functions, which cannot carry a fixture
// with them. SetUp replaces it, so answers and counts do not leak from test to test.
Script script;

int scripted_read(int, unsigned char*) {
  ++script.reads;
  // The report goes straight to the interface, so the switch has to be asked here; otherwise the
  // silence tests would see this message whatever the layer did.
  if (script.reports_itself && !messages_off()) store_ui().show_message("driver's own report");
  return script.read_answer;
}
int ok(int) { return RF_OK; }
int ok_start(int, const char*) { return RF_OK; }
int ok_record(int, unsigned char*) { return RF_OK; }
int ok_login(int, const LoginRecord*) { return RF_OK; }
int scripted_open(int) { return script.open_answer; }
int counted_close(int) {
  ++script.closes;
  return RF_OK;
}

constexpr RecordDriver kScripted = {
    .start = ok_start, .open = scripted_open, .close = counted_close, .add = ok_record,
    .delete_current = ok, .find = scripted_read, .first = scripted_read, .last = scripted_read,
    .lock = scripted_read, .next = scripted_read, .previous = scripted_read, .unlock = ok_record,
    .update = ok_record, .commit = ok, .login = ok_login, .unused = nullptr, .rollback = ok,
    .begin = ok, .key_changed = ok, .step_back = ok_record, .before_open = nullptr,
};
constexpr int kScriptedDriver = 3;

const FieldDef kFields[] = {{"name", FIELD_TEXT, 8, 0, "xxxxxxxx"}, {nullptr, 0, 0, 0, nullptr}};
const KeyDef kKeys[] = {{1, 0, {0}, {8}, {0}}, {-1, 0, {}, {}, {}}};

class RecordFileTest : public ::testing::Test {
 protected:
  // The driver is installed before init_file is asked to start it. Messages are switched on
  // because the switch outlives a test that turned it off.
  void SetUp() override {
    script = Script{};
    install_driver(kScriptedDriver, &kScripted);
    set_messages_off(false);
    ASSERT_EQ(init_file("fake", nullptr, nullptr, kScriptedDriver), RF_OK);
  }
  // Slots are shared by the whole process, and the tests count on the first open getting slot 0,
  // so none may stay taken.
  void TearDown() override { close_all_files(); }
  int open(const std::string& path) {
    return open_file(path, 8, kKeys, kFields, 20, kScriptedDriver);
  }
  testing::RecordingUi ui;
  unsigned char record[8] = {};
};

// Opens hand out slots 0, 1, 2 and so on, each returned as the handle. With every slot taken the
// answer is -1. Closing 3 leaves that slot as the single free one, so the next open must return 3.
TEST_F(RecordFileTest, NinthOpenFindsNoFreeSlot) {
  for (int i = 0; i < kMaxOpenFiles; ++i) ASSERT_EQ(open("F" + std::to_string(i)), i);
  EXPECT_EQ(open("NINTH"), -1);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Maximum number of open files exceeded"});
  ASSERT_EQ(close_file(3), RF_OK);
  EXPECT_EQ(open("AGAIN"), 3) << "the lowest free slot is taken";
}

TEST_F(RecordFileTest, FailedOpenIsReportedAndFreesTheSlot) {
  script.open_answer = RF_NO_FILE;
  EXPECT_EQ(open("MISSING"), RF_NO_FILE);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"File MISSING does not exist"});
  EXPECT_EQ(file_slot(0), nullptr);
}

// The retry number counts all tries, the first included: 50 gives 50 reads and 1 gives one. With 0
// the record is still read once. The message comes once per call, not once per read.
TEST_F(RecordFileTest, LockedRecordIsTriedAsOftenAsTheRetriesSay) {
  struct Case {
    int retries;
    int tries;
  } cases[] = {{50, 50}, {1, 1}, {0, 1}};
  const int handle = open("SECURITIES");
  script.read_answer = RF_LOCKED;
  for (const Case& c : cases) {
    script.reads = 0;
    ui.messages.clear();
    ASSERT_EQ(select_key(handle, 1, MATCH_EXACT, c.retries), RF_OK);
    EXPECT_EQ(find_rec(handle, record), RF_LOCKED);
    EXPECT_EQ(script.reads, c.tries) << "retries " << c.retries;
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Record in File SECURITIES is locked"});
  }
}

TEST_F(RecordFileTest, LockClearedDuringRetriesSucceedsSilently) {
  const int handle = open("SECURITIES");
  ASSERT_EQ(select_key(handle, 1, MATCH_PARTIAL, 50), RF_OK);
  // The third try finds the record free.
  static int tries_left;
  // Set here and not in the declaration, since a static keeps its value if the test runs again in
  // one process. The calls leave 2, 1 and 0, so two answer RF_LOCKED and the third RF_OK.
  tries_left = 3;
  RecordDriver freed = kScripted;
  freed.first = [](int, unsigned char*) -> int { return --tries_left > 0 ? RF_LOCKED : RF_OK; };
  install_driver(kScriptedDriver, &freed);
  EXPECT_EQ(first_rec(handle, record), RF_OK);
  EXPECT_EQ(tries_left, 0);
  EXPECT_TRUE(ui.messages.empty());
  // Goes back to the fixture's table before freed leaves scope, because TearDown still closes the
  // open file through this driver number.
  install_driver(kScriptedDriver, &kScripted);
}

TEST_F(RecordFileTest, DriverReportIsFollowedByTheLayersReport) {
  const int handle = open("SECURITIES");
  script.read_answer = RF_DRIVER_REPORTED;
  script.reports_itself = true;
  EXPECT_EQ(last_rec(handle, record), RF_DRIVER_REPORTED);
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"driver's own report",
                                                   "SECURITIES:\n Error -1\n Ret Code LAST"}));
}

TEST_F(RecordFileTest, MessagesOffSilencesFailuresAndExistsIsAlwaysSilent) {
  const int handle = open("SECURITIES");
  script.read_answer = RF_NOT_FOUND;
  script.reports_itself = true;
  set_messages_off(true);
  EXPECT_EQ(find_rec(handle, record), RF_NOT_FOUND);
  set_messages_off(false);
  EXPECT_TRUE(ui.messages.empty());

  // exists_rec turns a failed read into 0, even a driver error, and a successful one into
  // RF_DUPLICATE. As reports_itself is still set, the empty message list shows that messages were
  // off during the read itself.
  script.read_answer = RF_DRIVER_REPORTED;
  EXPECT_EQ(exists_rec(handle, record, 1), 0);
  script.read_answer = RF_OK;
  EXPECT_EQ(exists_rec(handle, record, 1), RF_DUPLICATE);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_FALSE(messages_off()) << "exists_rec puts the messages back as they were";
}

// The tag, UPD here, appears just for statuses without a text of their own: RF_DRIVER_REPORTED and
// the unlisted -14.
TEST(RecordFileMessagesTest, EachStatusHasItsText) {
  struct Case {
    int status;
    const char* message;
  } cases[] = {
      {RF_TRANSACTION, "Transaction Processing error in TARVELIN"},
      {RF_NO_MORE_MATCHES, "No more matches to target key in File TARVELIN"},
      {RF_NOT_LOCKED, "Record in File TARVELIN is not locked"},
      {RF_LOCKED, "Record in File TARVELIN is locked"},
      {RF_NO_MORE, "No more records in TARVELIN"},
      {RF_NO_PRIOR, "No prior records in TARVELIN"},
      {RF_DUPLICATE, "Key value of target already exists in File TARVELIN"},
      {RF_NOT_FOUND, "Key value of target not found in File TARVELIN"},
      {RF_INDEX_CHANGED, "Current Index for File TARVELIN has changed"},
      {RF_NOT_OPENED, "File TARVELIN was not opened"},
      {RF_NO_FILE, "File TARVELIN does not exist"},
      {RF_DRIVER_REPORTED, "TARVELIN:\n Error -1\n Ret Code UPD"},
      {RF_RECORD_CHANGED, "Found Different Record for Update in File TARVELIN:\nanother program "
                          "changed or deleted it since it was\nread here. Nothing was written."},
      {-14, "TARVELIN:\n Error -14\n Ret Code UPD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_error_message(c.status, "TARVELIN", "UPD"), c.message) << c.status;
  }
}

// A file that was not opened cannot be worked with: the run ends, as a failure, after every
// open file has been closed.
TEST_F(RecordFileTest, FileNotOpenedEndsTheRunWithFailureStatus) {
  open("SECURITIES");
  open("TYPES");
  // Slots 0 and 1 are taken and 5 was never opened. RecordingUi notes the exit status instead of
  // ending the process, so the call returns and the closing of both files can be checked.
  EXPECT_EQ(next_rec(5, record), RF_NOT_OPENED);
  EXPECT_EQ(ui.exit_statuses, std::vector<int>{1});
  EXPECT_EQ(script.closes, 2);
  EXPECT_EQ(file_slot(0), nullptr);
  EXPECT_EQ(file_slot(1), nullptr);
}

TEST_F(RecordFileTest, FailedStartEndsTheRunWithoutAMessage) {
  RecordDriver failing = kScripted;
  failing.start = [](int, const char*) -> int { return RF_DRIVER_REPORTED; };
  install_driver(kScriptedDriver, &failing);
  EXPECT_EQ(init_file("fake", nullptr, nullptr, kScriptedDriver), RF_DRIVER_REPORTED);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(ui.exit_statuses, std::vector<int>{1});
  install_driver(kScriptedDriver, &kScripted);
}

TEST_F(RecordFileTest, BadDriverNumbersAreInternalErrors) {
  struct Case {
    int driver;
    const char* diagnostic;
  } cases[] = {
      {0, "Invalid Database identifier specified in open_file !"},
      {-2, "Invalid Database identifier specified in open_file !"},
      {4, "Database indirection tables not loaded"},  // nothing installed under 4
  };
  // The recordings add up, so they are cleared for each case. The numbers 0 and -2 are refused as
  // such, while 4 gets past that check and fails for want of a table.
  for (const Case& c : cases) {
    ui.exit_statuses.clear();
    ui.diagnostics.clear();
    EXPECT_LT(open_file("X", 8, kKeys, kFields, 20, c.driver), 0);
    EXPECT_EQ(ui.exit_statuses, std::vector<int>{1}) << c.driver;
    EXPECT_EQ(ui.diagnostics, std::vector<std::string>{c.diagnostic}) << c.driver;
  }
}

TEST_F(RecordFileTest, SelectKeyRefusesAKeyTheFileLacks) {
  const int handle = open("SECURITIES");
  EXPECT_EQ(select_key(handle, 2, MATCH_EXACT, 0), RF_INDEX_CHANGED);
  EXPECT_EQ(ui.messages, std::vector<std::string>{"Current Index for File SECURITIES has changed"});
  // A refused key leaves the current key as it was: still 0, as no selection has succeeded since
  // the open.
  EXPECT_EQ(file_slot(handle)->current_key, 0);
}

}  // namespace
}  // namespace tarvelin
