// What the program costs on a real terminal: it runs the built program on a pseudo-terminal of
// 80 × 24 (xterm-256color), types into it as a user does and counts the bytes it writes back.
// Figures: the time from start to the first complete paint of the main screen, the bytes written
// for one digit typed into a numeric field, the bytes written for a Calculate of a coupon bond,
// and the program's peak resident memory after that session.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;

// Output has ended when nothing more arrives for this long.
constexpr int kQuietMs = 150;

// Key sequences of an xterm.
constexpr std::string_view kEnter = "\r";
constexpr std::string_view kF6 = "\x1b[17~";
constexpr std::string_view kBackspace = "\x7f";

class Session {
 public:
  Session() {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      execl(TARVELIN_PROGRAM, TARVELIN_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Session() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      reap();
    }
    if (master_ >= 0) close(master_);
  }
  bool running() const { return pid_ > 0 && master_ >= 0; }

  // Reads until `marker` has been seen (when given) and then until the output is quiet; returns
  // the bytes read. `seen_at` is when the marker arrived.
  std::string read_until_quiet(std::string_view marker = {}, int timeout_ms = 5000,
                               Clock::time_point* seen_at = nullptr) {
    std::string out;
    bool seen = marker.empty();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, seen ? kQuietMs : 20) <= 0) {
        if (seen) break;
        continue;
      }
      char buffer[8192];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
      if (!seen && out.find(marker) != std::string::npos) {
        seen = true;
        if (seen_at != nullptr) *seen_at = Clock::now();
      }
    }
    return out;
  }

  // Types the characters one by one, as a user does, waiting for each answer.
  void type(std::string_view text) {
    for (char c : text) key(std::string_view(&c, 1));
  }
  // Sends one key (a character or a whole escape sequence) and returns the bytes written in
  // answer.
  std::size_t key(std::string_view sequence) {
    if (write(master_, sequence.data(), sequence.size()) != static_cast<ssize_t>(sequence.size()))
      return 0;
    return read_until_quiet().size();
  }

  // Ends the program with SIGTERM and returns its peak resident memory in kilobytes.
  long end_and_peak_kb() {
    kill(pid_, SIGTERM);
    return reap();
  }

 private:
  long reap() {
    int status = 0;
    rusage usage{};
    const pid_t pid = pid_;
    pid_ = -1;
    // Keep the pty drained so that the program can finish writing.
    for (int i = 0; i < 200; ++i) {
      if (wait4(pid, &status, WNOHANG, &usage) == pid) return usage.ru_maxrss;
      read_until_quiet({}, 10);
    }
    kill(pid, SIGKILL);
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
  }

  pid_t pid_ = -1;
  int master_ = -1;
};

// The main screen is complete once its key bar is drawn.
constexpr std::string_view kPainted = "Exit";

void BM_StartToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    Session session;
    auto painted = start + std::chrono::seconds(5);
    const std::string out = session.read_until_quiet(kPainted, 5000, &painted);
    state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    state.counters["first_paint_bytes"] = static_cast<double>(out.size());
  }
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A user's session: a coupon bond (type 1) chosen with its quick key, dates, coupon and yield
// typed, then one more digit in the yield, then Calculate. With the argument 1 the bond also has
// a call, tax rates and a reinvestment rate, so that every row of its layout is painted.
void BM_TerminalBytes(benchmark::State& state) {
  for (auto _ : state) {
    Session session;
    session.read_until_quiet(kPainted);
    session.type("1");       // Security Type: type 1 by its quick key; the cursor goes on
    session.type("010108");  // Settlement Date 01-01-08
    session.key(kEnter);
    session.type("010116");  // Maturity Date 01-01-16
    session.key(kEnter);
    session.type("8");       // Coupon 8
    session.key(kEnter);
    session.type("9");       // trade value 9 ...
    const std::size_t digit = session.key("5");  // ... one digit more: 95
    session.key(kBackspace);                     // back to 9
    session.key(kEnter);     // the trade basis list opens on Yield for a value below 25
    session.key(kEnter);     // Yield chosen; the cursor is on Concession
    if (state.range(0) == 1) {
      for (int field = 7; field < 11; ++field) session.key(kEnter);
      session.type("010112");  // Call Date 01-01-12
      session.key(kEnter);
      session.type("100");     // Call Price
      session.key(kEnter);
      session.type("30");      // Tax Rate (Coupon)
      session.key(kEnter);
      session.type("15");      // Tax Rate (Gain)
      session.key(kEnter);
      session.type("6");       // Reinvestment Rate
    }
    const std::size_t calculate = session.key(kF6);
    const long peak_kb = session.end_and_peak_kb();
    state.counters["digit_bytes"] = static_cast<double>(digit);
    state.counters["calculate_bytes"] = static_cast<double>(calculate);
    state.counters["peak_rss_kb"] = static_cast<double>(peak_kb);
  }
}
BENCHMARK(BM_TerminalBytes)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
