// How long the convention grid takes to open for a 30-year monthly bond: its 22 calculations
// alone (at a quoted yield, and at a quoted price, where every cell solves a yield), and the
// whole opening on the in-memory console: the calculations, the paint and the screen update
// until the grid reads its first key.

#include <benchmark/benchmark.h>

#include "engine/bond_calculator.h"
#include "forms/keys.h"
#include "forms/memory_console.h"
#include "screens/convention_grid.h"
#include "screens/program.h"

namespace {

using namespace tarvelin;

SecurityRecord monthly_bond(int basis, double value) {
  SecurityRecord r = new_security_record();
  r.sectype = 3;
  r.cpntype = CPN_SEMIANNUAL;
  r.acctbasis = BASIS_30_360;
  r.yldmethod = YLD_SIA;
  r.roundmeth = ROUND_HALF_UP;
  r.pricedigit = 7;
  r.cuponperyr = 12;
  r.coupon = 5.75;
  r.tradebasis = static_cast<int16_t>(basis);
  r.tradevalue = value;
  set_record_date(r, RecordDate::SETTLE, "080213", 1976);
  set_record_date(r, RecordDate::MATURITY, "380215", 1976);
  return r;
}

void BM_Grid_Monthly30Year_AtYield(benchmark::State& state) {
  const SecurityRecord r = monthly_bond(BASIS_YIELD, 6.1);
  for (auto _ : state) benchmark::DoNotOptimize(convention_grid(r).own_figure);
}
BENCHMARK(BM_Grid_Monthly30Year_AtYield)->Unit(benchmark::kMicrosecond);

void BM_Grid_Monthly30Year_AtPrice(benchmark::State& state) {
  const SecurityRecord r = monthly_bond(BASIS_PRICE_DECIMAL, 96.5);
  for (auto _ : state) benchmark::DoNotOptimize(convention_grid(r).own_figure);
}
BENCHMARK(BM_Grid_Monthly30Year_AtPrice)->Unit(benchmark::kMicrosecond);

void BM_GridOpen_Monthly30Year_AtPrice(benchmark::State& state) {
  MemoryConsole console;
  start_up(console, program_paths(TARVELIN_BENCH_RUNTIME_DIR "/tarvelin"));
  const SecurityRecord r = monthly_bond(BASIS_PRICE_DECIMAL, 96.5);
  for (auto _ : state) {
    console.keys({keys::Esc});  // read as the grid stands painted: it closes at once
    run_convention_grid(convention_grid(r));
    benchmark::DoNotOptimize(console.cells_written());
  }
  end_program();
}
BENCHMARK(BM_GridOpen_Monthly30Year_AtPrice)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
