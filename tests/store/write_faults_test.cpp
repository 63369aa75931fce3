// Faults at every write of the security database on SQLite files, swept as SQLite sweeps its own:
// the first Save that creates the database, a Save, a Replace and a Delete are run as the user
// gives them, once for every read, write, sync, lock and open they make, with that call failing
// (faulty_vfs.h), until a run makes no such call any more. After every fault the files pass
// SQLite's integrity check and hold either the old records or the new ones, never a part of the
// change and never a key without its record; the user was told of the failure, and told of no
// success that did not happen; and once the fault is gone the command goes through and the
// database takes the next Save.
//
// The sweep's size: in CI each call fails once (and, for the first Save, also for good from there
// on), on a database of three securities. With TARVELIN_LONG_SWEEPS=1 every call also fails for
// good from there on, writes also meet a full disk, and the database holds 300 securities, so
// that the changes split and join pages.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/keys.h"
#include "forms/memory_console.h"
#include "forms/window.h"
#include "store/database_location.h"
#include "store/record_binding.h"
#include "store/record_file.h"
#include "store/record_screen.h"
#include "store/security_fields.h"
#include "store/security_records.h"
#include "faulty_vfs.h"
#include "store_test_support.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;
using testing::Fault;
using testing::id_of;
using testing::make_security;
using testing::open_security_database;

constexpr const char* kDatabase = "TARVELIN";

bool long_sweeps() { return std::getenv("TARVELIN_LONG_SWEEPS") != nullptr; }

bool same(const SecurityRecord& a, const SecurityRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What the database holds, read afresh through the layer after the fault (which rolls back any
// change a fault left in its journal), or a fault found in its files.
struct Held {
  std::vector<SecurityRecord> securities;  // by Security ID
  std::string fault;                       // empty for sound files

  bool operator==(const Held& other) const {
    if (securities.size() != other.securities.size() || fault != other.fault) return false;
    for (size_t i = 0; i < securities.size(); ++i) {
      if (!same(securities[i], other.securities[i])) return false;
    }
    return true;
  }
};

std::string describe(const Held& held) {
  if (!held.fault.empty()) return held.fault;
  std::string ids;
  for (const SecurityRecord& r : held.securities) ids += id_of(r) + " ";
  return "{ " + ids + "}";
}

long long integer(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  long long value = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    value = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  return value;
}

std::string text(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  std::string value = "no answer";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
    value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  sqlite3_finalize(s);
  return value;
}

// SQLite's own check of both files, and every key entry with its record and every record with
// an entry under each key.
std::string file_fault() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2("TARVELIN.DAT", &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "ATTACH 'TARVELIN.K01' AS k01", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "the files do not open";
  }
  std::string fault;
  for (const char* schema : {"main", "k01"}) {
    const std::string check = text(db, std::string("PRAGMA ") + schema + ".integrity_check");
    if (check != "ok") fault += std::string(schema) + ": " + check + "; ";
  }
  for (const char* key : {"security_id", "description"}) {
    const std::string k = std::string("k01.") + key;
    if (integer(db, "SELECT count(*) FROM " + k + " k LEFT JOIN bond b ON b.rec = k.rec WHERE b.rec IS NULL") != 0) {
      fault += std::string("an entry of ") + key + " without its record; ";
    }
    if (integer(db, "SELECT count(*) FROM bond b WHERE NOT EXISTS (SELECT 1 FROM " + k + " k WHERE k.rec = b.rec)") != 0) {
      fault += std::string("a record without its entry of ") + key + "; ";
    }
  }
  sqlite3_close(db);
  return fault;
}

bool has_content(const char* file) { return fs::exists(file) && fs::file_size(file) > 0; }

Held held() {
  Held h;
  if (!has_content("TARVELIN.DAT") && !has_content("TARVELIN.K01")) return h;  // no database yet
  const bool were_off = messages_off();
  set_messages_off(true);
  const int handle = open_security_database(kDatabase);
  if (handle < 0) {
    h.fault = "the database does not open";
  } else {
    select_key(handle, kSecurityIdKey, MATCH_PARTIAL, 0);
    SecurityRecord r{};
    for (int s = first_rec(handle, &r); s == RF_OK; s = next_rec(handle, &r)) h.securities.push_back(r);
    close_file(handle);
    h.fault = file_fault();
  }
  set_messages_off(were_off);
  return h;
}

// The security commands as the user gives them, on the toolkit over an in-memory console: the
// user answers every question Yes and dismisses every message box, whose text is kept.
class Desk {
 public:
  Desk() {
    active = this;
    init_w(console_);
    console_.on_read([this] { respond(); });
    init_binding(binding_);
    binding_.add_handler = add_record;
    binding_.fields = kSecurityFields;
    binding_.permissions = kAllowAdd | kAllowChange | kAllowRead;
    binding_.lock_retries = kSecurityLockRetries;
    binding_.record_length = static_cast<int16_t>(sizeof(SecurityRecord));
    binding_.key_number = kSecurityIdKey;
    binding_.confirm = 0;
    for (int i = 0; i < 5; ++i) binding_.variables[i] = &variables_[i];
    binding_.record = reinterpret_cast<unsigned char*>(&record_);
    image_.record.resize(sizeof(SecurityRecord));
  }
  ~Desk() {
    close_all_files();
    close_w(false);
    active = nullptr;
  }

  // Save (F2) of the security: true when the program says it is saved (the security is then
  // the current one), false when the Save came back and the user left it.
  bool save(const SecurityRecord& security) {
    record_ = security;
    record_current_ = false;
    stored_copy_.reset();
    save_forms_ = 0;
    around_command([this] {
      SecurityDesk d = desk();
      save_security(d);
    });
    return record_current_;
  }

  // Delete (F4) of the stored security with this ID, loaded first: true when the program says
  // it was deleted.
  bool remove(const char* id) {
    const int handle = open_security_database(kDatabase);
    if (handle < 0) return false;
    binding_.file_handle = static_cast<int16_t>(handle);
    record_ = make_security(id, "");
    select_key(handle, kSecurityIdKey, MATCH_EXACT, kSecurityLockRetries);
    if (find_rec(handle, &record_) != RF_OK) return false;
    stored_copy_ = record_;
    record_current_ = true;
    around_command([this] {
      SecurityDesk d = desk();
      step_security(d, keys::F4);
    });
    for (const std::string& screen : boxes) {
      if (screen.find("Security deleted:") != std::string::npos) return true;
    }
    return false;
  }

  // Forgets the database handle (the files are read afresh by the checks) and what was shown.
  void forget() {
    close_all_files();
    binding_.file_handle = -1;
    boxes.clear();
  }

  // Runs the next command with the fault armed for its length only (not for the Load before a
  // Delete): the fault strikes the command itself.
  void arm_next(testing::FaultyVfs& vfs, Fault fault, int nth, bool persistent) {
    armed_ = [&vfs, fault, nth, persistent](bool on) {
      if (on) vfs.arm(fault, nth, persistent);
      else vfs.disarm();
    };
  }

  std::vector<std::string> boxes;  // the message boxes the user dismissed

 private:
  void around_command(const std::function<void()>& command) {
    if (armed_) armed_(true);
    command();
    if (armed_) armed_(false);
    armed_ = nullptr;
  }

  static Desk* active;

  SecurityDesk desk() {
    SecurityScreen screen;
    screen.run_save_form = [] { return active->save_form(); };
    screen.show_security = [] {};
    return SecurityDesk{record_, stored_copy_, binding_, image_, record_current_, settle_, name_, 1956, screen};
  }

  // The Save form: the user completes it once, with the database name's check, and leaves it
  // with Esc when it comes back after a failure.
  int save_form() {
    if (save_forms_++ > 0) return 0;
    return check_database_for_save(name_) ? 1 : 0;
  }

  void respond() {
    std::string screen;
    for (int r = 1; r <= console_.rows(); ++r) screen += console_.row_text(r) + "\n";
    for (const char* question : {"Create it?", "Replace existing record?", "Delete this security?"}) {
      if (screen.find(question) != std::string::npos) {
        console_.keys({'Y'});
        return;
      }
    }
    boxes.push_back(screen);
    console_.keys({keys::Enter});
  }

  MemoryConsole console_;
  RecordBinding binding_{};
  RecordImage image_;
  SecurityRecord record_{};
  std::optional<SecurityRecord> stored_copy_;
  bool record_current_ = false;
  int16_t variables_[5] = {};
  int save_forms_ = 0;
  std::function<void(bool on)> armed_;
  const std::string settle_;
  const std::string name_ = kDatabase;
};

Desk* Desk::active = nullptr;

// One command swept: the securities stored before it, and the command itself on the desk, whose
// answer is true when the program reports it done.
struct Command {
  const char* name;
  int stored_before;  // securities in the database before the command (0: no database at all)
  std::function<bool(Desk&)> run;
};

SecurityRecord stored_security(int n) {
  char id[10];
  std::snprintf(id, sizeof id, "S%04d", n);
  return make_security(id, n % 2 ? "Note" : "Bond");
}

const Command kCommands[] = {
    {"the first Save, which creates the database", 0, [](Desk& d) { return d.save(make_security("T1", "First")); }},
    {"a Save", -1, [](Desk& d) { return d.save(make_security("N5", "Added")); }},
    {"a Replace", -1,
     [](Desk& d) {
       SecurityRecord changed = stored_security(1);
       changed.coupon = 9.75;
       return d.save(changed);
     }},
    {"a Delete", -1, [](Desk& d) { return d.remove("S0001"); }},
};

class WriteFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::create_directory(work_);
    fs::current_path(work_);
    testing::start_record_files();
  }
  void TearDown() override {
    close_all_files();
    fs::current_path(previous_);
  }

  // Puts the database the command starts from in place of what the folder holds: none, or its
  // securities.
  void lay_out(int stored) {
    close_all_files();
    for (const fs::directory_entry& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    if (stored == 0) return;
    if (!fs::exists(prepared_ / "TARVELIN.DAT")) {
      fs::create_directory(prepared_);
      const int handle = open_file((prepared_ / kDatabase).string(), sizeof(SecurityRecord), kSecurityKeys,
                                   kSecurityFields, 20, kKeyedStoreDriver);
      ASSERT_GE(handle, 0);
      begin_trans(handle);
      for (int n = 0; n < stored; ++n) {
        SecurityRecord r = stored_security(n);
        ASSERT_EQ(add_rec(handle, &r), RF_OK);
      }
      ASSERT_EQ(commit_trans(handle), RF_OK);
      close_all_files();
    }
    for (const char* file : {"TARVELIN.DAT", "TARVELIN.K01"}) fs::copy_file(prepared_ / file, file);
  }

  testing::TempDir dir_;
  fs::path previous_;
  fs::path work_ = dir_.path() / "work";          // the program's current folder
  fs::path prepared_ = dir_.path() / "prepared";  // the database the changes start from
  testing::RecordingUi ui_;
};

TEST_F(WriteFaultsTest, EveryFaultOfEveryCallLeavesOldOrNewRecordsAndTheUserTold) {
  const int stored = long_sweeps() ? 300 : 3;
  std::vector<Fault> faults = {Fault::read, Fault::write, Fault::sync, Fault::lock, Fault::open};
  if (long_sweeps()) faults.push_back(Fault::full_disk);
  for (const Command& command : kCommands) {
    // The first Save's creation spans the most files and journals: a fault that lasts is swept
    // over it in CI too.
    std::vector<bool> lasting = {false};
    if (long_sweeps() || command.stored_before == 0) lasting.push_back(true);
    const int before_count = command.stored_before == 0 ? 0 : stored;
    // The old and the new records: before the command, and after it ran without a fault.
    lay_out(before_count);
    const Held old_records = held();
    Held new_records;
    {
      Desk desk;
      ASSERT_TRUE(command.run(desk)) << command.name << " does not work without faults";
      desk.forget();
      new_records = held();
    }
    ASSERT_TRUE(new_records.fault.empty()) << command.name << ": " << new_records.fault;
    ASSERT_FALSE(new_records == old_records) << command.name << " changed nothing";
    ui_.messages.clear();

    int points = 0;
    for (const Fault fault : faults) {
      for (const bool persistent : lasting) {
        bool struck = true;
        for (int nth = 1; struck; ++nth) {
          SCOPED_TRACE(std::string(command.name) + ", " + (persistent ? "every " : "") + testing::fault_name(fault) +
                       " from the " + std::to_string(nth) + "th on");
          lay_out(before_count);
          testing::FaultyVfs vfs;
          bool done = false;
          {
            Desk desk;
            desk.arm_next(vfs, fault, nth, persistent);
            done = command.run(desk);
            struck = vfs.struck();
            std::vector<std::string> told = ui_.messages;
            for (const std::string& box : desk.boxes) {
              if (box.find("Security deleted:") == std::string::npos) told.push_back(box);
            }
            desk.forget();
            const Held now = held();
            EXPECT_TRUE(now.fault.empty()) << now.fault;
            EXPECT_TRUE(now == old_records || now == new_records)
                << "the database holds " << describe(now) << ", neither the old " << describe(old_records)
                << " nor the new " << describe(new_records);
            if (done) {
              EXPECT_TRUE(now == new_records) << "a success was reported, but the database holds the old";
              EXPECT_TRUE(told.empty()) << "a success came with the failure " << told.front();
            }
            if (struck && now == old_records) {
              EXPECT_FALSE(told.empty()) << "the failure was not told";
            }
            ui_.messages.clear();

            // Once the fault is gone the command goes through, and the database takes a Save.
            if (now == old_records) {
              EXPECT_TRUE(command.run(desk)) << (ui_.messages.empty() ? "" : ui_.messages[0])
                                             << (desk.boxes.empty() ? "" : desk.boxes[0]);
            }
            desk.forget();
            EXPECT_TRUE(held() == new_records) << describe(held());
            EXPECT_TRUE(desk.save(make_security("Z9", "After the fault")))
                << (ui_.messages.empty() ? "" : ui_.messages[0]);
            ui_.messages.clear();
          }
          if (struck) ++points;
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
    std::printf("%s: %d fault points, each one failed\n", command.name, points);
  }
}

}  // namespace
}  // namespace tarvelin
