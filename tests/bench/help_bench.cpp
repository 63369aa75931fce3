// Opening the help file and reading, decompressing and walking every line (text, colour runs,
// cross-references) of its largest topic, as the help viewer does for one request; and the viewer
// itself opening the help file and showing its largest numbered topic, up to the first complete
// paint on the in-memory console. Runs over the built TARVELIN.HLP when it exists, and over the
// test help texts compiled on the spot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "forms/keys.h"
#include "forms/memory_console.h"
#include "forms/window.h"
#include "help/help_reader.h"
#include "help/help_topic.h"
#include "help/help_viewer.h"
#include "tools/help_compiler/help_database.h"

namespace {

using tarvelin::HelpContext;
using tarvelin::HelpReader;
using Bytes = std::vector<std::uint8_t>;

constexpr HelpContext kTopicNumber = 0x8000;  // a context value's low word holding a topic number

// Reads and decompresses one topic; empty on failure.
Bytes load(HelpReader& reader, HelpContext context) {
  const std::size_t size = reader.help_topic_size(context);
  if (size == 0) return {};
  Bytes compressed(size);
  const std::size_t needed = reader.help_read_topic(context, compressed);
  if (needed == 0) return {};
  Bytes topic(needed);
  if (reader.help_decompress(compressed, topic, context) != 0) return {};
  return topic;
}

// The topic number whose decompressed topic is the largest.
HelpContext largest_topic(const std::string& path) {
  HelpReader reader;
  const HelpContext file = reader.help_open(path);
  if (tarvelin::help_open_failed(file)) return 0;
  HelpContext best = 0;
  std::size_t best_size = 0;
  for (HelpContext topic = 0; topic < 0x8000; ++topic) {
    const HelpContext context = file | kTopicNumber | topic;
    if (reader.help_topic_size(context) == 0) break;
    if (const auto size = load(reader, context).size(); size > best_size) {
      best_size = size;
      best = kTopicNumber | topic;
    }
  }
  return best;
}

void BM_OpenAndReadLargestTopic(benchmark::State& state, const std::string& path) {
  const HelpContext topic_number = largest_topic(path);
  if (topic_number == 0) {
    state.SkipWithError("help file has no readable topic");
    return;
  }
  std::size_t lines = 0;
  for (auto _ : state) {
    HelpReader reader;  // a fresh reader: the file is opened every time
    const HelpContext file = reader.help_open(path);
    auto topic = load(reader, file | topic_number);
    lines = static_cast<std::size_t>(tarvelin::help_line_count(topic));
    for (int n = 1; n <= static_cast<int>(lines); ++n) {
      std::array<char, 256> text{};
      std::array<std::int16_t, 256> runs{};
      benchmark::DoNotOptimize(tarvelin::help_line_text(topic, n, text));
      benchmark::DoNotOptimize(tarvelin::help_line_runs(topic, n, runs));
    }
    for (auto link = tarvelin::help_next_link(topic, 1, 1); link;
         link = tarvelin::help_next_link(topic, link->line, link->end + 1)) {
      benchmark::DoNotOptimize(link->target.data());
    }
  }
  state.counters["lines"] = static_cast<double>(lines);
}

// The help context number (a topic whose context string is a decimal number, as the screens ask
// for help) whose decompressed topic is the largest; -1 when there is none.
int largest_numbered_topic(const std::string& path) {
  constexpr int kLastNumber = 9999;  // the screens' help context numbers have at most four digits
  HelpReader reader;
  const HelpContext file = reader.help_open(path);
  if (tarvelin::help_open_failed(file)) return -1;
  int best = -1;
  std::size_t best_size = 0;
  for (int number = 0; number <= kLastNumber; ++number) {
    const HelpContext context = reader.help_find_context(std::to_string(number), file);
    if (context == 0) continue;
    if (const auto size = load(reader, context).size(); size > best_size) {
      best_size = size;
      best = number;
    }
  }
  return best;
}

// One request as F1 makes it: a fresh viewer opens the file, finds, loads and paints the topic
// over an empty screen. The clock stops when the painted screen has reached the console and the
// viewer waits for its first key; leaving and clearing the screen are not counted.
void BM_ShowLargestTopic(benchmark::State& state, const std::string& path) {
  const int number = largest_numbered_topic(path);
  if (number < 0) {
    state.SkipWithError("help file has no numbered topic");
    return;
  }
  tarvelin::MemoryConsole console;
  tarvelin::init_w(console);
  long cells = 0;
  console.on_read([&] {
    state.PauseTiming();
    cells = console.cells_written();
  });
  for (auto _ : state) {
    console.reset_counters();
    auto viewer = std::make_unique<tarvelin::HelpViewer>();
    viewer->init(path);
    console.keys({tarvelin::keys::Esc});
    viewer->show_help(number);
    viewer.reset();
    tarvelin::refresh_w();  // back to the empty screen, so that every paint is complete
    state.ResumeTiming();
  }
  tarvelin::close_w(false);
  state.counters["topic"] = number;
  state.counters["cells_painted"] = static_cast<double>(cells);
}

std::string compile_test_sources() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(TARVELIN_HELP_TEST_SOURCES)) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<tarvelin::help_compiler::HelpSource> sources;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    sources.push_back({path.string(), text.str()});
  }
  const auto result = tarvelin::help_compiler::compile_help(sources, "TARVELIN.HLP");
  if (!result.error.empty()) {
    std::fprintf(stderr, "%s\n", result.error.c_str());
    return {};
  }
  const auto path = (std::filesystem::temp_directory_path() / "tarvelin_help_bench.hlp").string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(result.database.data()), static_cast<std::streamsize>(result.database.size()));
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::filesystem::exists(TARVELIN_HELP_FILE)) {
    benchmark::RegisterBenchmark("BM_OpenAndReadLargestTopic/TARVELIN.HLP", BM_OpenAndReadLargestTopic,
                                 std::string(TARVELIN_HELP_FILE))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ShowLargestTopic/TARVELIN.HLP", BM_ShowLargestTopic, std::string(TARVELIN_HELP_FILE))
        ->Unit(benchmark::kMicrosecond);
  }
  const std::string test_file = compile_test_sources();
  if (!test_file.empty()) {
    benchmark::RegisterBenchmark("BM_OpenAndReadLargestTopic/test_help_texts", BM_OpenAndReadLargestTopic, test_file)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ShowLargestTopic/test_help_texts", BM_ShowLargestTopic, test_file)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!test_file.empty()) std::filesystem::remove(test_file);
  return 0;
}
