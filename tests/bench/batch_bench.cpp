// The batch program's work for one row on one thread, without starting a process: a CSV of
// coupon bonds at a price with tax rates and a reinvestment rate (every row of the periodic
// layout) read, mapped, priced and written as CSV, per row; and the engine's results run alone
// for the same bonds, so that the two figures show what the batch adds to the engine.
// batch_speed.py measures the whole program, on every core and on one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/csv_reader.h"
#include "batch/input_columns.h"
#include "batch/row_mapping.h"
#include "engine/result_items.h"

namespace tarvelin::batch {
namespace {

constexpr int kRows = 20000;
constexpr int kWindowStart = 1976;

std::string bond_rows() {
  std::string csv = "security_id,security_type,settlement,maturity,coupon,trade_basis,trade_value,tax_coupon,"
                    "tax_gain,reinvestment\n";
  for (int i = 0; i < kRows; ++i) {
    char row[160];
    std::snprintf(row, sizeof row, "B%d,%d,2008-03-17,%d-%02d-15,%d.875,Price-deci,%d.%04d,30,15,4.5\n", i,
                  i % 2 ? 1 : 3, 2009 + i % 30, 1 + i % 12, 4 + i % 4, 85 + i % 30, (i * 7919) % 10000);
    csv += row;
  }
  return csv;
}

void BM_BatchRowCsvInAndOut(benchmark::State& state) {
  const std::string csv = bond_rows();
  const SecurityTypes types;
  RunSettings settings;
  settings.types = &types;
  settings.window_start = kWindowStart;
  std::FILE* in = std::tmpfile();
  std::fwrite(csv.data(), 1, csv.size(), in);
  std::FILE* out = std::fopen("/dev/null", "w");
  std::FILE* errors = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    std::rewind(in);
    RunTally tally;
    benchmark::DoNotOptimize(run_csv(in, "bonds", out, errors, settings, tally));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  for (std::FILE* f : {in, out, errors}) std::fclose(f);
}
BENCHMARK(BM_BatchRowCsvInAndOut)->Unit(benchmark::kMillisecond);

void BM_EngineResultsOfTheSameRows(benchmark::State& state) {
  const std::string csv = bond_rows();
  const SecurityTypes types;
  std::vector<SecurityRecord> records;
  InputLayout layout;
  std::vector<std::string> fields;
  RecordSpan span;
  for (std::size_t at = 0; next_record(csv, at, true, span); at = span.next) {
    parse_record(std::string_view(csv).substr(span.begin, span.end - span.begin), fields);
    int field = 0;
    std::string reason;
    if (layout.columns.empty()) {
      layout_from_header(fields, layout, field, reason);
      continue;
    }
    SecurityRecord r{};
    RowFault fault;
    record_from_row(layout, fields, MappingContext{&types, kWindowStart}, r, fault);
    records.push_back(r);
  }
  ResultItems items;
  for (auto _ : state)
    for (const SecurityRecord& r : records) benchmark::DoNotOptimize(run_results(r, items, true).count);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_EngineResultsOfTheSameRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvelin::batch
BENCHMARK_MAIN();
