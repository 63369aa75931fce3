// The whole calculator on the in-memory console, fed long seeded streams of random keys and
// mouse events: no crash, no sanitizer report, no hang, and afterwards the database still opens
// and passes SQLite's integrity check.
//
// Each run starts in a fresh temporary folder holding writable copies of BONDTYPE, TARVELIN.HLP
// and bond.dbd, saves two securities so that a real database is there, then types random keys
// weighted toward the ones that do something (digits, date texts, Enter, Tab, Esc, F1 to F10,
// the arrows, Ctrl-arrows, PgUp/PgDn, answers, the type-list letters). Whenever the program asks
// "Exit the TARVELIN?" while the stream goes on, the answer is No; at the end of the stream the
// run leaves with Esc, answering Yes to every question on the way out ("Update : Abandon
// Changes ?" of the security types screen included), so that every run ends. A watchdog fails the run, with its seed and its last keys, when
// the program stops reading keys; a fatal end of the program reports the same.
//
// TARVELIN_MONKEY_KEYS sets the number of keys (the default is a short run for every build),
// TARVELIN_MONKEY_SEED the first seed, so that a failing run can be repeated alone.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "forms/keys.h"
#include "forms/memory_console.h"
#include "screens/program.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

constexpr long kDefaultKeys = 40000;
constexpr long kKeysPerRun = 20000;  // a long stream is cut into runs of this many keys
constexpr long kLeavingBudget = 400;  // keys allowed for leaving, from the deepest screen
constexpr auto kStallLimit = std::chrono::seconds(30);  // one key never takes this long
constexpr std::size_t kKeysRemembered = 40;

long env_number(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != nullptr && *end == '\0' && value > 0 ? value : fallback;
}

// The random stream of one run: a seeded generator, the keys it produced, and what a failure
// report needs (the seed and the last keys), shared with the watchdog thread.
class KeyStream {
 public:
  explicit KeyStream(unsigned seed) : seed_(seed), random_(seed) {}

  // Adds the next piece of the stream to the console's script: one key, a mouse event, a resize,
  // or a few keys typed together (a date, a number, a type letter and Enter).
  void add_random(MemoryConsole& console) {
    if (pending_release_.first != 0) {
      const auto [row, column] = std::exchange(pending_release_, {0, 0});
      console.release(row, column);
      remember("release@" + std::to_string(row) + "," + std::to_string(column));
      return;
    }
    const int roll = pick(0, 99);
    if (roll < 14) {
      add_key(console, '0' + pick(0, 9));
    } else if (roll < 20) {
      add_text(console, date_text());
    } else if (roll < 24) {
      add_text(console, number_text());
    } else if (roll < 34) {
      add_key(console, keys::Enter);
    } else if (roll < 40) {
      add_key(console, pick(0, 3) == 0 ? keys::ShiftTab : keys::Tab);
    } else if (roll < 45) {
      add_key(console, keys::Esc);
    } else if (roll < 57) {
      add_key(console, keys::f(pick(1, 10)));
    } else if (roll < 67) {
      static constexpr int kMoves[] = {keys::Left, keys::Right, keys::Up, keys::Down, keys::Home,
                                       keys::End, keys::Backspace, keys::Del, keys::Ins};
      add_key(console, kMoves[pick(0, std::size(kMoves) - 1)]);
    } else if (roll < 71) {
      static constexpr int kCtrlMoves[] = {keys::CtrlLeft, keys::CtrlRight, keys::CtrlHome,
                                           keys::CtrlEnd, keys::CtrlPgUp, keys::CtrlPgDn};
      add_key(console, kCtrlMoves[pick(0, std::size(kCtrlMoves) - 1)]);
    } else if (roll < 76) {
      add_key(console, pick(0, 1) == 0 ? keys::PgUp : keys::PgDn);
    } else if (roll < 81) {
      static constexpr char kAnswers[] = {'y', 'n', 'Y', 'N'};
      add_key(console, kAnswers[pick(0, 3)]);
    } else if (roll < 86) {
      static constexpr char kTypeLetters[] = "0123456789ABCDEabcde";
      add_key(console, kTypeLetters[pick(0, 19)]);
    } else if (roll < 89) {
      add_key(console, pick(32, 127));  // any printable character, and DEL
    } else if (roll < 91) {
      add_key(console, pick(keys::Enter, keys::MRelease));  // any key code at all
    } else if (roll < 96) {
      const int row = pick(1, 24), column = pick(1, 80);
      const std::string where = "@" + std::to_string(row) + "," + std::to_string(column);
      const int kind = pick(0, 3);
      if (kind == 3) {
        console.right_release(row, column);
        remember("right-release" + where);
      } else {
        console.press(row, column);
        remember("press" + where);
        // A click's release comes as the next piece, so that a question its press opened is
        // seen (and answered No) before the release can choose its default button.
        if (kind == 0) pending_release_ = {row, column};
      }
    } else if (roll < 98) {
      const int row = pick(1, 24), column = pick(1, 80);
      console.release(row, column);
      remember("release@" + std::to_string(row) + "," + std::to_string(column));
    } else {
      console.resize();
      remember("resize");
    }
  }

  void add_key(MemoryConsole& console, int code) {
    console.keys({code});
    remember(key_label(code));
  }

  void add_text(MemoryConsole& console, const std::string& text) {
    console.type(text);
    remember("\"" + text + "\"");
  }

  unsigned seed() const { return seed_; }

  // The seed and the last keys, for a failure report.
  std::string report() const {
    std::lock_guard lock(mutex_);
    std::string text = "seed " + std::to_string(seed_) + ", last keys:";
    for (const std::string& key : last_) text += " " + key;
    return text;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  int pick(int low, std::size_t high) { return pick(low, static_cast<int>(high)); }

  // A date as the date fields take it, "MMDDYY", now and then an impossible one.
  std::string date_text() {
    char text[8];
    const int month = pick(0, 9) == 0 ? pick(0, 99) : pick(1, 12);
    const int day = pick(0, 9) == 0 ? pick(0, 99) : pick(1, 31);
    std::snprintf(text, sizeof text, "%02d%02d%02d", month, day, pick(0, 99));
    return text;
  }

  // A rate, price or amount with a decimal point, now and then far out of range.
  std::string number_text() {
    std::string text = std::to_string(pick(0, 9) == 0 ? pick(0, 999999) : pick(0, 120));
    if (pick(0, 1) == 0) text += "." + std::to_string(pick(0, 9999));
    return text;
  }

  static std::string key_label(int code) {
    if (code > 32 && code < 127) return std::string(1, static_cast<char>(code));
    const std::string name = key_name(code);
    return name.empty() || code == keys::Left || code == keys::Right || code == keys::Up ||
                   code == keys::Down
               ? "#" + std::to_string(code)
               : name;
  }

  void remember(std::string key) {
    std::lock_guard lock(mutex_);
    last_.push_back(std::move(key));
    if (last_.size() > kKeysRemembered) last_.pop_front();
  }

  unsigned seed_;
  std::mt19937 random_;
  mutable std::mutex mutex_;
  std::deque<std::string> last_;
  std::pair<int, int> pending_release_{0, 0};  // row and column of a click's release still to come
};

// The run being made, for the report of a fatal end of the program (which leaves by exit()).
const KeyStream* g_running = nullptr;
// The test's scratch folder, removed also when the program or the watchdog ends the test program.
fs::path g_scratch;

void remove_scratch() {
  std::error_code ignored;  // the test program is ending; nothing more can be done
  if (!g_scratch.empty()) fs::remove_all(g_scratch, ignored);
}

void report_fatal_end() {
  if (g_running != nullptr)
    std::fprintf(stderr, "\nmonkey: the program ended during the stream; %s\n", g_running->report().c_str());
  remove_scratch();
}

// Fails the run when the program has read no key for kStallLimit: a loop that never asks for a
// key again. Reports the seed and the last keys, then ends the test program.
class Watchdog {
 public:
  explicit Watchdog(const KeyStream& stream) : stream_(stream), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void key_read() { reads_.fetch_add(1, std::memory_order_relaxed); }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    long seen = -1;
    while (!wake_.wait_for(lock, kStallLimit, [this] { return done_; })) {
      const long now = reads_.load(std::memory_order_relaxed);
      if (now == seen) {
        std::fprintf(stderr, "\nmonkey: no key read for %lld s after %ld keys; %s\n",
                     static_cast<long long>(kStallLimit.count()), now, stream_.report().c_str());
        remove_scratch();
        std::_Exit(1);
      }
      seen = now;
    }
  }

  const KeyStream& stream_;
  std::atomic<long> reads_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

// True while a yes/no question is open: the key bar of its buttons and, inside a box, the Yes
// and No buttons. With `text`, only a question whose box holds that line counts (the question's
// help topic shows the same text, without the buttons).
bool asks(const MemoryConsole& console, const char* text = nullptr) {
  // The key bar of a question comes first: one row to read for most keys.
  if (console.row_text(console.rows()).find("Accept") == std::string::npos) return false;
  for (int row = 1; row < console.rows(); ++row) {
    const std::string line = console.row_text(row);
    if (text == nullptr) {
      if (line.find("|") != std::string::npos && line.find("Yes  No") != std::string::npos) return true;
    } else if (line.find(text) != std::string::npos) {
      return row + 2 < console.rows() && console.row_text(row + 2).find("Yes  No") != std::string::npos;
    }
  }
  return false;
}

bool asks_to_exit(const MemoryConsole& console) { return asks(console, "| Exit the TARVELIN? |"); }

// SQLite's verdict on one database file: "ok", or what is wrong with it.
std::string integrity_of(const fs::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::string why = db != nullptr ? sqlite3_errmsg(db) : "no memory";
    sqlite3_close(db);
    return "cannot open: " + why;
  }
  std::string verdict;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW)
      verdict += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  } else {
    verdict = std::string("cannot check: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return verdict;
}

class MonkeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::atexit(report_fatal_end);
    base_ = fs::temp_directory_path() / ("tarvelin-monkey-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    g_scratch = base_;
    home_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(home_);
    remove_scratch();  // a failure's report names the seed, which repeats the run exactly
  }

  // One run of `keys` random keys from `seed`, from start-up to the confirmed exit, in a fresh
  // folder of its own.
  void run(unsigned seed, long keys) {
    folder_ = base_ / ("seed-" + std::to_string(seed));
    fs::create_directories(folder_);
    for (const char* name : {"BONDTYPE", "TARVELIN.HLP", "bond.dbd"})
      fs::copy_file(fs::path(TARVELIN_TEST_RUNTIME_DIR) / name, folder_ / name);
    fs::current_path(folder_);  // the database lives in the current folder

    MemoryConsole console;
    KeyStream stream(seed);
    Watchdog watchdog(stream);
    g_running = &stream;
    start_up(console, program_paths((folder_ / "tarvelin").string()));

    // Two securities saved first, the first Save agreeing to create the database.
    console.keys({'3', keys::F2, 'y'});
    console.type("M1");
    console.keys({keys::Enter});
    console.type("Alpha");
    console.keys({keys::Enter, keys::F10, '4', keys::F2});
    console.type("M2");
    console.keys({keys::Enter});
    console.type("Bravo");
    console.keys({keys::Enter, keys::F10});

    long generated = 0, leaving = 0;
    auto screen = [&console] {
      std::string text;
      for (int row = 1; row <= console.rows(); ++row) text += console.row_text(row) + "\n";
      return text;
    };
    console.on_read([&] {
      watchdog.key_read();
      if (console.script_left() > 0) return;
      const bool asked_to_exit = asks_to_exit(console);
      if (generated < keys) {
        if (asked_to_exit) stream.add_key(console, 'N');  // the stream goes on
        else stream.add_random(console);
        ++generated;
        return;
      }
      if (++leaving > kLeavingBudget) {
        std::fprintf(stderr, "\nmonkey: Esc and Yes did not end the program in %ld keys; %s\n%s",
                     kLeavingBudget, stream.report().c_str(), screen().c_str());
        std::_Exit(1);
      }
      // Leaving: every question is answered Yes (leave, abandon, save), which ends the screen
      // that asked it; anything else is left with Esc.
      stream.add_key(console, asked_to_exit || asks(console) ? 'Y' : keys::Esc);
    });
    run_main_screen();
    const std::string left_on_screen = screen();
    end_program();
    g_running = nullptr;

    EXPECT_EQ(generated, keys) << "the program ended before its stream; " << stream.report()
                             << "\nthe screen it left:\n" << left_on_screen;
    ASSERT_TRUE(fs::exists(folder_ / "TARVELIN.DAT")) << "the first Save made no database; seed " << seed;
    for (const char* name : {"TARVELIN.DAT", "TARVELIN.K01"})
      EXPECT_EQ(integrity_of(folder_ / name), "ok") << name << "; " << stream.report();
  }

  fs::path base_, folder_, home_;
};

TEST_F(MonkeyTest, RandomKeysAndMouseEventsLeaveTheProgramAndItsDatabaseSound) {
  const long total = env_number("TARVELIN_MONKEY_KEYS", kDefaultKeys);
  const auto first_seed = static_cast<unsigned>(env_number("TARVELIN_MONKEY_SEED", 20240601));
  for (long done = 0, i = 0; done < total && !HasFailure(); done += kKeysPerRun, ++i) {
    const unsigned seed = first_seed + static_cast<unsigned>(i);
    SCOPED_TRACE("seed " + std::to_string(seed));
    run(seed, std::min(kKeysPerRun, total - done));
  }
}

}  // namespace
}  // namespace tarvelin
