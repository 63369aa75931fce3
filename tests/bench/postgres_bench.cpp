// Speeds of the security database on a PostgreSQL server, through the record-file layer and the
// keyed store, with 100,000 securities on a local server over its Unix socket: a Load by key,
// one browse step, and a Save and a Replace each with its commit, the server waiting for the disk
// at every commit as a desk's does. Then two programs at once, each a process of its own, each
// saving 1,000 securities of its own, against one program alone: how long each took, and that
// none was lost. The server is the benchmark's own (tests/support/pg_server.sh), removed at the
// end; the 100,000 securities are made from one saved by the store, on the server.
// Run: build/bench/postgres_bench (making the server and its securities takes a few seconds).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/security_record.h"
#include "store/keyed_store_driver.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "tests/support/pg_server.h"

namespace tarvelin {
namespace {

constexpr long kSecurities = 100000;
constexpr int kSavesPerProgram = 1000;

SecurityRecord security(long n) {
  SecurityRecord r{};
  char id[24];
  std::snprintf(id, sizeof id, "B%07ld", n);
  std::memcpy(r.id, id, sizeof r.id);  // 8 characters and the terminator
  std::snprintf(r.descript, sizeof r.descript, "Treasury note %d", static_cast<int>(n % 5000));
  r.coupon = 5.0 + static_cast<double>(n % 80) / 8.0;
  std::memcpy(r.maturity, "300515", 6);
  r.cpntype = CPN_SEMIANNUAL;
  r.cuponperyr = 2;
  return r;
}

int open_database(const std::string& conninfo) {
  return open_file(conninfo, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 20, kKeyedStoreDriver);
}

// The server and its securities: B0000000, B0000002, ... (even numbers; odd ones are free for
// Saves), each but the first made on the server from the first, which the store saved.
class Desk {
 public:
  Desk() : server_(true) {
    install_driver(kKeyedStoreDriver, keyed_store_driver());
    set_program_dir(TARVELIN_BENCH_RUNTIME_DIR);
    init_file("bond", nullptr, nullptr, kKeyedStoreDriver);
    if (!server_.running()) {
      std::fprintf(stderr, "%s\n", server_.reason().c_str());
      return;
    }
    handle_ = open_database(server_.conninfo());
    SecurityRecord first = security(0);
    if (handle_ < 0 || add_rec(handle_, &first) != RF_OK) {
      handle_ = -1;
      return;
    }
    test::PgClient client(server_.conninfo());
    const std::vector<std::string> columns = client.texts(
        "SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum) FROM pg_attribute WHERE attrelid = "
        "'tarvelin.bond'::regclass AND attnum > 0 AND attname NOT IN ('rec', 'id', 'descript', 'coupon')");
    const std::string others = columns.empty() ? "" : columns[0];
    const std::string made = client.exec(
        "INSERT INTO tarvelin.bond (id, descript, coupon, " + others + ") SELECT convert_to('B' || lpad((2 * n)::text, 7, "
        "'0'), 'UTF8'), convert_to('Treasury note ' || ((2 * n) % 5000), 'UTF8'), 5.0 + ((2 * n) % 80) / 8.0, " +
        others + " FROM tarvelin.bond, generate_series(1, " + std::to_string(kSecurities - 1) +
        ") AS n; DELETE FROM tarvelin.security_id; DELETE FROM tarvelin.description; "
        "INSERT INTO tarvelin.security_id SELECT id, rec FROM tarvelin.bond; "
        "INSERT INTO tarvelin.description SELECT descript, rec FROM tarvelin.bond");
    const std::string tidied = made.empty() ? client.exec("VACUUM ANALYZE") : made;
    if (!tidied.empty()) {
      std::fprintf(stderr, "the securities could not be made: %s\n", tidied.c_str());
      handle_ = -1;
    }
  }
  ~Desk() { close_all_files(); }
  int handle() const { return handle_; }
  const std::string& conninfo() const { return server_.conninfo(); }

 private:
  test::PgServer server_;
  int handle_ = -1;
};

Desk& desk() {
  static Desk made;
  return made;
}

void BM_LoadBySecurityId(benchmark::State& state) {
  const int h = desk().handle();
  if (h < 0) return state.SkipWithError("no server");
  select_key(h, kSecurityIdKey, MATCH_PARTIAL, 50);
  std::mt19937 random(1);
  std::uniform_int_distribution<long> pick(0, kSecurities - 1);
  for (auto _ : state) {
    SecurityRecord r = security(pick(random) * 2);
    if (find_rec(h, &r) != RF_OK) state.SkipWithError("not found");
    benchmark::DoNotOptimize(r);
  }
}

void BM_BrowseStep(benchmark::State& state) {
  const int h = desk().handle();
  if (h < 0) return state.SkipWithError("no server");
  select_key(h, kSecurityIdKey, MATCH_PARTIAL, 50);
  SecurityRecord r{};
  first_rec(h, &r);
  set_messages_off(true);  // the end of the database is met and started over silently
  for (auto _ : state) {
    if (next_rec(h, &r) != RF_OK) first_rec(h, &r);
    benchmark::DoNotOptimize(r);
  }
  set_messages_off(false);
}

void BM_SaveWithCommit(benchmark::State& state) {
  const int h = desk().handle();
  if (h < 0) return state.SkipWithError("no server");
  static long next_free = 1;
  for (auto _ : state) {
    SecurityRecord r = security(next_free);
    next_free += 2;
    if (add_rec(h, &r) != RF_OK) state.SkipWithError("save failed");
  }
}

void BM_ReplaceWithCommit(benchmark::State& state) {
  const int h = desk().handle();
  if (h < 0) return state.SkipWithError("no server");
  select_key(h, kSecurityIdKey, MATCH_EXACT, 50);
  std::mt19937 random(2);
  std::uniform_int_distribution<long> pick(0, kSecurities - 1);
  for (auto _ : state) {
    state.PauseTiming();
    SecurityRecord read = security(pick(random) * 2);
    find_rec(h, &read);
    SecurityRecord r = read;
    r.coupon += 0.125;
    state.ResumeTiming();
    if (replace_rec(h, &r, &read, kSecurityIdKey) != RF_OK) state.SkipWithError("replace failed");
  }
}

BENCHMARK(BM_LoadBySecurityId)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BrowseStep)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SaveWithCommit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReplaceWithCommit)->Unit(benchmark::kMillisecond)->UseRealTime();

// One program, a process of its own, saving its securities (IDs P<program>nnnnn); exit status 0
// when every Save went through.
int save_securities(const std::string& conninfo, int program) {
  close_all_files();
  const int h = open_database(conninfo);
  if (h < 0) return 2;
  for (int n = 0; n < kSavesPerProgram; ++n) {
    SecurityRecord r = security(0);
    char id[24];
    std::snprintf(id, sizeof id, "P%d%05d", program % 10, n % 100000);
    std::memcpy(r.id, id, sizeof r.id);
    if (add_rec(h, &r) != RF_OK) return 3;
  }
  close_all_files();
  return 0;
}

// Runs the programs at once; the seconds until the last ended, or -1 when one failed.
double programs_at_once(const std::string& conninfo, int first, int count) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> children;
  for (int p = first; p < first + count; ++p) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(save_securities(conninfo, p));
    children.push_back(child);
  }
  bool all_saved = true;
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    all_saved = all_saved && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return all_saved ? took.count() : -1;
}

void two_programs_at_once() {
  if (desk().handle() < 0) return;
  const std::string conninfo = desk().conninfo();
  const double one = programs_at_once(conninfo, 1, 1);
  const double two = programs_at_once(conninfo, 2, 2);
  test::PgClient client(conninfo);
  const long long kept = client.integer("SELECT count(*) FROM tarvelin.bond WHERE id >= 'P'::bytea");
  std::printf("\nOne program saving %d securities: %.2f s (%.2f ms a Save)\n", kSavesPerProgram, one,
              one * 1000 / kSavesPerProgram);
  std::printf("Two programs saving %d securities each at once: %.2f s, %.2f times one program's time\n",
              kSavesPerProgram, two, two / one);
  std::printf("Securities saved by the programs and stored: %lld of %d\n", kept, 3 * kSavesPerProgram);
}

}  // namespace
}  // namespace tarvelin

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  tarvelin::two_programs_at_once();
  benchmark::Shutdown();
  return 0;
}
