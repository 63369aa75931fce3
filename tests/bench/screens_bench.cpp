// How long the calculator takes from start-up to the first complete paint of its main screen,
// on the in-memory console: the record-file layer and its drivers, the types table read from
// BONDTYPE, the toolkit, the two windows, the painted main screen and the screen update.

#include <benchmark/benchmark.h>

#include "forms/memory_console.h"
#include "forms/window.h"
#include "screens/program.h"

namespace {

using namespace tarvelin;

void BM_StartToFirstPaint(benchmark::State& state) {
  const ProgramPaths paths = program_paths(TARVELIN_BENCH_RUNTIME_DIR "/tarvelin");
  for (auto _ : state) {
    MemoryConsole console;
    start_up(console, paths);
    refresh_w();
    benchmark::DoNotOptimize(console.cells_written());
    state.PauseTiming();
    end_program();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
