// Faults of the server under the keyed store on PostgreSQL, on a server of the test's own: the
// server stopped between two commands and in the middle of a Save, a Replace and a Delete, the
// change's transaction killed by the server, a server that stops answering, and a full table
// space. After each the database holds the old record or the new one, never a part of a change
// and never a key without its record; the user was told, naming the server; nothing waited past
// its bound; and once the fault is gone the next command connects again and works.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "store/database_choice.h"
#include "store/postgres_connection.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "store_test_support.h"
#include "tests/support/pg_server.h"

namespace tarvelin {
namespace {

using testing::id_of;
using testing::make_security;
using testing::open_security_database;

class PostgresFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_record_files();
    TARVELIN_REQUIRE_SERVER();
    conninfo_ = test::PgServer::instance().conninfo();
    ASSERT_EQ(test::PgClient(conninfo_).exec("DROP SCHEMA IF EXISTS tarvelin CASCADE"), "");
    shown_ = shown_database_name(conninfo_);
  }
  void TearDown() override { close_all_files(); }

  // The program's connection; a statement may wait for a lock for longer than the watcher below
  // needs to act, and the server's other limits do not come into it.
  int open_for_faults() { return open_security_database(conninfo_ + " options='-c lock_timeout=10000'"); }

  // The securities the database holds, by Security ID, read by another program; and whether
  // every key entry has its record and every record its two entries.
  std::vector<SecurityRecord> stored(int handle) {
    std::vector<SecurityRecord> all;
    set_messages_off(true);
    EXPECT_EQ(select_key(handle, kSecurityIdKey, MATCH_PARTIAL, 0), RF_OK);
    SecurityRecord r{};
    for (int s = first_rec(handle, &r); s == RF_OK; s = next_rec(handle, &r)) all.push_back(r);
    set_messages_off(false);
    return all;
  }
  void expect_whole_records() {
    test::PgClient other(conninfo_);
    for (const char* key : {"security_id", "description"}) {
      EXPECT_EQ(other.integer(std::string("SELECT count(*) FROM tarvelin.") + key +
                              " k LEFT JOIN tarvelin.bond b ON b.rec = k.rec WHERE b.rec IS NULL"),
                0)
          << "an entry of " << key << " without its record";
    }
    EXPECT_EQ(other.integer("SELECT count(*) FROM tarvelin.bond b WHERE NOT EXISTS (SELECT 1 FROM "
                            "tarvelin.security_id k WHERE k.rec = b.rec AND k.value = b.id) OR NOT EXISTS (SELECT 1 "
                            "FROM tarvelin.description d WHERE d.rec = b.rec AND d.value = b.descript)"),
              0)
        << "a record without its keys";
  }
  void expect_told_of_no_connection() {
    ASSERT_FALSE(ui_.messages.empty());
    EXPECT_EQ(ui_.messages[0].rfind("No connection to the database\n  " + shown_ + "\n  \"", 0), 0u) << ui_.messages[0];
    EXPECT_TRUE(ui_.messages[0].ends_with("\"\nThe next command connects again.")) << ui_.messages[0];
  }

  testing::RecordingUi ui_;
  std::string conninfo_;
  std::string shown_;
};

bool same(const SecurityRecord& a, const SecurityRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(PostgresFaultsTest, AServerLostBetweenCommandsIsNamedAndTheNextCommandConnectsAgain) {
  const int handle = open_for_faults();
  ASSERT_GE(handle, 0);
  SecurityRecord t1 = make_security("T1", "Bill");
  ASSERT_EQ(add_rec(handle, &t1), RF_OK);
  ASSERT_TRUE(test::PgServer::instance().halt());

  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
  SecurityRecord r = make_security("T1", "");
  EXPECT_EQ(find_rec(handle, &r), RF_DRIVER_REPORTED);
  expect_told_of_no_connection();
  EXPECT_EQ(ui_.messages.back(), shown_ + ":\n Error -1\n Ret Code FIND");
  ui_.messages.clear();
  SecurityRecord t2 = make_security("T2", "Note");
  EXPECT_EQ(add_rec(handle, &t2), RF_DRIVER_REPORTED) << "a Save while the server is away";
  expect_told_of_no_connection();

  ASSERT_TRUE(test::PgServer::instance().resume());
  // The user has read the messages before the next command: the calls just after a failed try
  // to connect again fail at once, without a try of their own.
  std::this_thread::sleep_for(std::chrono::milliseconds(kReconnectPauseMs));
  ui_.messages.clear();
  EXPECT_EQ(find_rec(handle, &r), RF_OK) << (ui_.messages.empty() ? "" : ui_.messages[0]);
  EXPECT_TRUE(same(r, t1));
  EXPECT_EQ(stored(handle).size(), 1u) << "the Save made while the server was away is not there";
  EXPECT_EQ(add_rec(handle, &t2), RF_OK);
  EXPECT_EQ(stored(handle).size(), 2u);
  expect_whole_records();
}

// Another program holds what the change is about to write, so that the change waits in the
// middle of its transaction; the fault strikes while it waits. A watcher on a connection of its
// own sees the wait and strikes.
class Watcher {
 public:
  Watcher(const std::string& conninfo, std::function<void(int pid)> strike)
      : thread_([this, conninfo, strike = std::move(strike)] {
          test::PgClient watch(conninfo);
          for (int tries = 0; tries < 2000 && !struck_; ++tries) {
            const long long pid = watch.integer(
                "SELECT pid FROM pg_stat_activity WHERE application_name = 'tarvelin' AND wait_event_type = 'Lock'");
            if (pid > 0) {
              strike(static_cast<int>(pid));
              struck_ = true;
            } else {
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
          }
        }) {}
  ~Watcher() {
    if (thread_.joinable()) thread_.join();
  }
  // Waits for the watcher to end: true when it struck.
  bool struck() {
    if (thread_.joinable()) thread_.join();
    return struck_;
  }

 private:
  std::atomic<bool> struck_{false};
  std::thread thread_;
};

struct MidChange {
  const char* scenario;
  const char* hold;                                  // what the other program holds while the change waits
  std::function<int(int handle, SecurityRecord& t1)> change;  // the change, given T1 as read
  std::function<bool(const std::vector<SecurityRecord>& stored, const SecurityRecord& t1,
                     const SecurityRecord& changed)>
      is_new;                                        // the database holds the change
};

const MidChange kMidChanges[] = {
    {"a Save", "INSERT INTO tarvelin.security_id VALUES ('\\x5439'::bytea, 999999)",
     [](int handle, SecurityRecord& changed) {
       changed = make_security("T9", "New");
       SecurityRecord r = changed;
       return add_rec(handle, &r);
     },
     [](const std::vector<SecurityRecord>& stored, const SecurityRecord&, const SecurityRecord& changed) {
       return stored.size() == 3 && same(stored[2], changed);
     }},
    {"a Replace", "UPDATE tarvelin.description SET rec = rec WHERE value = 'Bill'::bytea",
     [](int handle, SecurityRecord& changed) {
       const SecurityRecord read = changed;
       std::memcpy(changed.descript, "Bond", 5);
       changed.coupon = 9.75;
       SecurityRecord r = changed;
       return replace_rec(handle, &r, &read, kSecurityIdKey);
     },
     [](const std::vector<SecurityRecord>& stored, const SecurityRecord&, const SecurityRecord& changed) {
       return stored.size() == 2 && same(stored[0], changed);
     }},
    {"a Delete", "UPDATE tarvelin.description SET rec = rec WHERE value = 'Bill'::bytea",
     [](int handle, SecurityRecord& changed) {
       EXPECT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
       EXPECT_EQ(find_rec(handle, &changed), RF_OK);
       return delete_rec(handle, &changed);
     },
     [](const std::vector<SecurityRecord>& stored, const SecurityRecord&, const SecurityRecord&) {
       return stored.size() == 1 && id_of(stored[0]) == "T2";
     }},
};

struct Fault {
  const char* scenario;
  bool stops_the_server;  // else the server kills the change's transaction
};

TEST_F(PostgresFaultsTest, AFaultInTheMiddleOfAChangeLeavesTheOldRecordsAndTheNextTryWorks) {
  for (const Fault fault : {Fault{"the server stopped", true}, Fault{"the transaction killed by the server", false}}) {
    for (const MidChange& c : kMidChanges) {
      SCOPED_TRACE(std::string(c.scenario) + ", " + fault.scenario);
      close_all_files();
      ASSERT_EQ(test::PgClient(conninfo_).exec("DROP SCHEMA IF EXISTS tarvelin CASCADE"), "");
      const int handle = open_for_faults();
      ASSERT_GE(handle, 0);
      for (SecurityRecord r : {make_security("T1", "Bill"), make_security("T2", "Note")}) {
        ASSERT_EQ(add_rec(handle, &r), RF_OK);
      }
      const std::vector<SecurityRecord> before = stored(handle);
      ui_.messages.clear();

      std::optional<test::PgClient> other(conninfo_);
      ASSERT_EQ(other->exec(std::string("BEGIN; ") + c.hold), "");
      int status = RF_OK;
      SecurityRecord changed = before[0];
      {
        Watcher watcher(conninfo_, [&](int pid) {
          if (fault.stops_the_server) {
            test::PgServer::instance().halt();
          } else {
            test::PgClient(conninfo_).exec("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
          }
        });
        status = c.change(handle, changed);
        EXPECT_TRUE(watcher.struck()) << "the change never waited";
      }
      EXPECT_EQ(status, RF_DRIVER_REPORTED);
      expect_told_of_no_connection();

      if (fault.stops_the_server) {
        other.reset();  // its transaction went with the server
        ASSERT_TRUE(test::PgServer::instance().resume());
      } else {
        EXPECT_EQ(other->exec("ROLLBACK"), "");
      }
      const std::vector<SecurityRecord> after = stored(handle);
      ASSERT_EQ(after.size(), before.size()) << "the change left a part of itself";
      for (size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(same(after[i], before[i])) << id_of(after[i]);
      expect_whole_records();

      ui_.messages.clear();
      changed = before[0];
      EXPECT_EQ(c.change(handle, changed), RF_OK) << (ui_.messages.empty() ? "" : ui_.messages[0]);
      EXPECT_TRUE(c.is_new(stored(handle), before[0], changed));
      expect_whole_records();
    }
  }
}

// A server that stops answering (its process for this connection frozen) holds nothing up past
// the time the program waits for an answer: the call comes back, the user is told, and once the
// server answers again the next command works on a new connection.
TEST_F(PostgresFaultsTest, AServerThatStopsAnsweringHoldsNothingUpPastItsBound) {
  const int handle = open_security_database(conninfo_);
  ASSERT_GE(handle, 0);
  SecurityRecord t1 = make_security("T1", "Bill");
  ASSERT_EQ(add_rec(handle, &t1), RF_OK);
  const long long pid =
      test::PgClient(conninfo_).integer("SELECT pid FROM pg_stat_activity WHERE application_name = 'tarvelin'");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
  ASSERT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 0), RF_OK);
  SecurityRecord r = make_security("T1", "");
  ui_.messages.clear();
  EXPECT_EQ(find_rec(handle, &r), RF_DRIVER_REPORTED);
  ::kill(static_cast<pid_t>(pid), SIGCONT);
  expect_told_of_no_connection();
  EXPECT_NE(ui_.messages[0].find("no answer from the server for"), std::string::npos) << ui_.messages[0];
  ui_.messages.clear();
  EXPECT_EQ(find_rec(handle, &r), RF_OK) << (ui_.messages.empty() ? "" : ui_.messages[0]);
  EXPECT_TRUE(same(r, t1));
}

// A small file system of its own for a table space, mounted for the test and removed afterwards,
// also when the test fails. Only root can mount one; elsewhere the test is skipped.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::string& folder) : folder_(folder) {
    std::filesystem::create_directory(folder_);
    if (::geteuid() != 0) {
      reason_ = "only root can mount a small file system for a full table space";
    } else if (::mount("tarvelin-full", folder_.c_str(), "tmpfs", 0, "size=16m,mode=0700") != 0) {
      reason_ = std::string("a small file system cannot be mounted here: ") + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }
  const std::string& folder() const { return folder_; }

  // Fills what is left of the file system with a file of its own; false when nothing could be.
  bool fill() {
    std::ofstream filler(folder_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    long written = 0;
    while (filler.write(block.data(), block.size())) written += static_cast<long>(block.size());
    return written > 0;
  }
  void empty() { std::filesystem::remove(folder_ + "/filler"); }

 private:
  std::string folder_;
  std::string reason_;
  bool mounted_ = false;
};

// The table space of the database fills up while securities are saved: the Save that finds no
// room is refused with the server's words and leaves nothing of itself; once there is room again,
// the same Save goes through.
TEST_F(PostgresFaultsTest, AFullTableSpaceRefusesTheSaveAndLeavesNothingOfIt) {
  test::PgServer& server = test::PgServer::instance();
  SmallFileSystem space(server.folder() + "/small");
  if (!space.mounted()) GTEST_SKIP() << space.reason();
  // The server's user owns the table space's folder, as it owns the server's.
  struct stat info {};
  ASSERT_EQ(::stat(server.folder().c_str(), &info), 0);
  ASSERT_EQ(::chown(space.folder().c_str(), info.st_uid, info.st_gid), 0);
  test::PgClient admin(conninfo_);
  ASSERT_EQ(admin.exec("CREATE TABLESPACE small LOCATION '" + space.folder() + "'"), "");
  ASSERT_EQ(admin.exec("CREATE DATABASE full_space TABLESPACE small"), "");
  const std::string full = "host=" + server.folder() + " user=tarvelin dbname=full_space";
  {
    const int handle = open_security_database(full);
    ASSERT_GE(handle, 0) << (ui_.messages.empty() ? "" : ui_.messages[0]);
    ASSERT_TRUE(space.fill());
    int refused_at = -1;
    std::vector<std::string> saved;
    for (int n = 0; n < 200 && refused_at < 0; ++n) {
      char id[10];
      std::snprintf(id, sizeof id, "F%04d", n);
      SecurityRecord r = make_security(id, "Filling the space");
      if (add_rec(handle, &r) == RF_OK) {
        saved.emplace_back(id);
      } else {
        refused_at = n;
      }
    }
    ASSERT_GE(refused_at, 0) << "no Save was refused";
    ASSERT_GE(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0].rfind("PostgreSQL error 53100:\n  \"", 0), 0u) << ui_.messages[0];
    EXPECT_NE(ui_.messages[0].find("No space left on device"), std::string::npos) << ui_.messages[0];
    EXPECT_EQ(ui_.messages[1], shown_database_name(full) + ":\n Error -1\n Ret Code ADD");
    test::PgClient check(full);
    EXPECT_EQ(check.integer("SELECT count(*) FROM tarvelin.bond"), static_cast<long long>(saved.size()));
    EXPECT_EQ(check.integer("SELECT count(*) FROM tarvelin.security_id"), static_cast<long long>(saved.size()));
    EXPECT_EQ(check.integer("SELECT count(*) FROM tarvelin.description"), static_cast<long long>(saved.size()));

    space.empty();
    char id[10];
    std::snprintf(id, sizeof id, "F%04d", refused_at);
    SecurityRecord again = make_security(id, "Filling the space");
    EXPECT_EQ(add_rec(handle, &again), RF_OK);
    EXPECT_EQ(check.integer("SELECT count(*) FROM tarvelin.bond"), static_cast<long long>(saved.size() + 1));
    close_all_files();
  }
  EXPECT_EQ(admin.exec("DROP DATABASE full_space"), "");
  EXPECT_EQ(admin.exec("DROP TABLESPACE small"), "");
}

}  // namespace
}  // namespace tarvelin
