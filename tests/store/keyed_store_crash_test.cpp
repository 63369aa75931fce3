// A program killed in the middle of saving loses nothing it has reported saved and leaves files
// that open and pass SQLite's own checks. A child process saves securities in a loop and reports
// each completed save on a pipe; it is killed (SIGKILL) at a random moment, several times over the
// same database.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "store/record_file.h"
#include "store/security_fields.h"
#include "store_test_support.h"

namespace tarvelin {
namespace {

using testing::make_security;

constexpr int kRounds = 12;
constexpr int kSavesPerChildAtMost = 100000;

int open_database(const std::string& path) {
  return open_file(path, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 20,
                   kKeyedStoreDriver);
}

// The child: adds securities numbered from first on, and replaces the one before each time, so
// that kills fall into adds and updates alike. Reports each completed save's number.
[[noreturn]] void save_until_killed(const std::string& path, int first, int report_fd) {
  testing::RecordingUi quiet;
  const int handle = open_database(path);
  if (handle < 0) _exit(2);
  select_key(handle, kSecurityIdKey, MATCH_EXACT, 50);
  for (int n = first; n < first + kSavesPerChildAtMost; ++n) {
    char id[16];
    std::snprintf(id, sizeof id, "S%07d", n);
    SecurityRecord r = make_security(id, "Killed while saving");
    if (add_rec(handle, &r) != RF_OK) _exit(3);
    if (write(report_fd, &n, sizeof n) != sizeof n) _exit(4);
    r.coupon = n;  // the stored record is current: replace it
    if (update_rec(handle, &r) != RF_OK) _exit(5);
    const int updated = -n;
    if (write(report_fd, &updated, sizeof updated) != sizeof updated) _exit(4);
  }
  _exit(0);
}

struct Saved {
  std::set<int> added;
  std::set<int> updated;
};

// Reads every report the child made before it died.
void read_reports(int fd, Saved& saved) {
  int n = 0;
  while (read(fd, &n, sizeof n) == sizeof n) {
    if (n > 0) {
      saved.added.insert(n);
    } else {
      saved.updated.insert(-n);
    }
  }
}

// Waits for the child's first report (or its end) and records it.
void read_first_report(int fd, Saved& saved) {
  int n = 0;
  if (read(fd, &n, sizeof n) == sizeof n && n > 0) saved.added.insert(n);
}

std::string integrity(sqlite3* db, const char* schema) {
  sqlite3_stmt* s = nullptr;
  std::string sql = std::string("PRAGMA ") + schema + ".integrity_check";
  std::string result = "no answer";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  sqlite3_finalize(s);
  return result;
}

long long count(sqlite3* db, const char* table) {
  sqlite3_stmt* s = nullptr;
  long long n = -1;
  const std::string sql = std::string("SELECT count(*) FROM ") + table;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    n = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  return n;
}

TEST(KeyedStoreCrashTest, KilledSavesLoseNothingReportedAndLeaveSoundFiles) {
  testing::RecordingUi ui;
  testing::start_record_files();
  testing::TempDir dir;
  const std::string path = dir.file("TARVELIN");
  ASSERT_GE(open_database(path), 0);  // created before the first child starts
  close_all_files();

  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> kill_after_ms(2, 100);
  Saved saved;
  for (int round = 0; round < kRounds; ++round) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fds[0]);
      // Each child numbers its securities apart: a save done but not yet reported when the kill
      // came is stored, and must not be added again.
      save_until_killed(path, round * kSavesPerChildAtMost + 1, pipe_fds[1]);
    }
    close(pipe_fds[1]);
    // Every other round the clock starts at the child's first reported save, so that kills land
    // among saves however slowly a loaded machine or a sanitizer build opens the database; the
    // other rounds also kill during the opening and the first save.
    if (round % 2 == 1) read_first_report(pipe_fds[0], saved);
    std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
    read_reports(pipe_fds[0], saved);
    close(pipe_fds[0]);

    // The next opening rolls back the change the kill interrupted; then both files are sound.
    const int handle = open_database(path);
    ASSERT_GE(handle, 0) << "round " << round;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((path + ".DAT").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, ("ATTACH '" + path + ".K01' AS k01").c_str(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    EXPECT_EQ(integrity(db, "main"), "ok") << "round " << round;
    EXPECT_EQ(integrity(db, "k01"), "ok") << "round " << round;
    const long long records = count(db, "main.bond");
    EXPECT_EQ(count(db, "k01.security_id"), records) << "round " << round;
    EXPECT_EQ(count(db, "k01.description"), records) << "round " << round;
    sqlite3_close(db);

    ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
    for (int n : saved.added) {
      char id[16];
      std::snprintf(id, sizeof id, "S%07d", n);
      SecurityRecord r = make_security(id, "");
      ASSERT_EQ(find_rec(handle, &r), RF_OK) << id << " was reported saved, round " << round;
      if (saved.updated.count(n) != 0) {
        EXPECT_EQ(double{r.coupon}, n) << id << " lost its update";
      }
    }
    close_all_files();
  }
  EXPECT_GT(saved.added.size(), 0u) << "no child saved anything before it was killed";
  EXPECT_TRUE(ui.messages.empty()) << ui.messages.front();
}

}  // namespace
}  // namespace tarvelin
