// How much the screen update writes for one keystroke in a numeric field, and how long a
// field visit of one digit and Enter takes, on the in-memory console.

#include <benchmark/benchmark.h>

#include <cstring>

#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/memory_console.h"
#include "forms/picture.h"
#include "forms/window.h"

namespace {

using namespace tarvelin;

void BM_OneDigitFieldVisit(benchmark::State& state) {
  MemoryConsole console;
  init_w(console);
  set_calculator_entry(true);
  for (int row = 2; row <= 23; ++row) print_w(row, 2, 5, "Label of the field on this row:");
  char text[14] = "";
  FieldDescriptor field;
  field.row = 7;
  field.column = 40;
  field.text = text;
  field.picture = "-z,zz9.999999";
  field.width = 13;
  field.kind = KIND_NUMERIC;
  field.input = edit_field;
  refresh_w();
  long cells = 0, keys_typed = 0;
  for (auto _ : state) {
    console.type("5");
    console.keys({keys::Enter});
    console.reset_counters();
    field_input(field);
    refresh_w();
    cells += console.cells_written();
    keys_typed += 2;
  }
  state.counters["cells_per_key"] = benchmark::Counter(static_cast<double>(cells) / static_cast<double>(keys_typed));
  close_w(false);
}
BENCHMARK(BM_OneDigitFieldVisit);

void BM_FullRepaint(benchmark::State& state) {
  MemoryConsole console;
  init_w(console);
  refresh_w();
  for (auto _ : state) {
    repaint_w();
    refresh_w();
  }
  close_w(false);
}
BENCHMARK(BM_FullRepaint);

}  // namespace

BENCHMARK_MAIN();
