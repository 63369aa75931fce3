// Speeds of the security database through the record-file layer and the keyed store, on files
// of 1,000, 100,000 and 1,000,000 stored securities in the system's temporary folder. Finds and
// browse steps read only; each add or update is a transaction of its own, committed to the disk.
// Run: build/bench/store_bench (the databases are built once per run, the largest takes a while).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "engine/security_record.h"
#include "store/flat_file_driver.h"
#include "store/keyed_store_driver.h"
#include "store/record_file.h"
#include "store/security_fields.h"

namespace tarvelin {
namespace {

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

// One database per size, built the first time a benchmark asks for it, kept for the run and
// closed and removed by finish() before main returns: the drivers' own state is gone by the time
// static destructors run.
class Databases {
 public:
  void finish() {
    close_all_files();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  int handle(long size) {
    if (handles_.count(size) != 0) return handles_[size];
    if (folder_.empty()) start();
    const std::string path = folder_ + "/DB" + std::to_string(size);
    const int h = open_file(path, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 20,
                            kKeyedStoreDriver);
    // Filling in one transaction: the benchmarks measure the use, not the loading.
    begin_trans(h);
    for (long n = 0; n < size; ++n) {
      SecurityRecord r = security(n * 2);  // even numbers: odd ones are free for adds
      add_rec(h, &r);
    }
    commit_trans(h);
    select_key(h, kSecurityIdKey, MATCH_PARTIAL, 50);
    handles_[size] = h;
    return h;
  }

 private:
  void start() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvelin-bench-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    install_driver(kKeyedStoreDriver, keyed_store_driver());
    set_program_dir(TARVELIN_BENCH_RUNTIME_DIR);
    init_file("bond", nullptr, nullptr, kKeyedStoreDriver);
  }
  std::string folder_;
  std::map<long, int> handles_;
};

Databases databases;

void BM_FindBySecurityId(benchmark::State& state) {
  const long size = state.range(0);
  const int h = databases.handle(size);
  select_key(h, kSecurityIdKey, MATCH_EXACT, 50);
  std::mt19937 random(1);
  std::uniform_int_distribution<long> pick(0, size - 1);
  for (auto _ : state) {
    SecurityRecord r = security(pick(random) * 2);
    if (find_rec(h, &r) != RF_OK) state.SkipWithError("not found");
    benchmark::DoNotOptimize(r);
  }
}

void BM_BrowseStep(benchmark::State& state) {
  const int h = databases.handle(state.range(0));
  select_key(h, kSecurityIdKey, MATCH_PARTIAL, 50);
  SecurityRecord r{};
  first_rec(h, &r);
  set_messages_off(true);  // the end of the file is met and started over silently
  for (auto _ : state) {
    if (next_rec(h, &r) != RF_OK) first_rec(h, &r);
    benchmark::DoNotOptimize(r);
  }
  set_messages_off(false);
}

void BM_AddWithCommit(benchmark::State& state) {
  const int h = databases.handle(state.range(0));
  static long next_free = 1;
  for (auto _ : state) {
    SecurityRecord r = security(next_free);
    next_free += 2;
    if (add_rec(h, &r) != RF_OK) state.SkipWithError("add failed");
  }
}

void BM_UpdateWithCommit(benchmark::State& state) {
  const long size = state.range(0);
  const int h = databases.handle(size);
  select_key(h, kSecurityIdKey, MATCH_EXACT, 50);
  std::mt19937 random(2);
  std::uniform_int_distribution<long> pick(0, size - 1);
  for (auto _ : state) {
    state.PauseTiming();
    SecurityRecord r = security(pick(random) * 2);
    find_rec(h, &r);
    r.coupon += 0.125;
    state.ResumeTiming();
    if (update_rec(h, &r) != RF_OK) state.SkipWithError("update failed");
  }
}

BENCHMARK(BM_FindBySecurityId)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowseStep)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddWithCommit)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateWithCommit)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvelin

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  tarvelin::databases.finish();
  return 0;
}
