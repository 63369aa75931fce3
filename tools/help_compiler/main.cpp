// help_compiler: compiles the help sources into the compressed help database.
//   help_compiler [--stats] -o OUTPUT SOURCE...
// Sources are read in name order. On any fault it names the file and line, writes nothing and
// exits with status 1. --stats prints the sizes and the ratio of the database to its sources,
// and where the database's bytes go.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "forms/program_locale.h"
#include "tools/help_compiler/help_database.h"

namespace {

using tarvelin::help_compiler::HelpSource;

int usage() {
  std::cerr << "usage: help_compiler [--stats] -o OUTPUT SOURCE...\n";
  return 1;
}

bool read_source(const std::string& path, HelpSource& source) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  source = HelpSource{path, text.str()};
  return !in.bad();
}

// Writes beside the output and renames, so a reader never sees half a file.
bool write_output(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  tarvelin::use_program_locale();  // the figures of --stats with a point in every locale
  bool stats = false;
  std::string output;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--stats") {
      stats = true;
    } else if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else {
      paths.push_back(arg);
    }
  }
  if (output.empty() || paths.empty()) return usage();
  std::sort(paths.begin(), paths.end());

  std::vector<HelpSource> sources(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!read_source(paths[i], sources[i])) {
      std::cerr << paths[i] << ": cannot read the help source\n";
      return 1;
    }
  }
  const auto result = tarvelin::help_compiler::compile_help(sources, std::filesystem::path(output).filename().string());
  if (!result.error.empty()) {
    std::cerr << result.error << "\n";
    return 1;
  }
  if (!write_output(output, result.database)) {
    std::cerr << output << ": cannot write the help file\n";
    return 1;
  }
  if (stats) {
    const auto& s = result.stats;
    std::printf("%s: %zu topics, %zu context strings, %zu keywords; %zu source bytes -> %zu bytes (%.1f %%)\n",
                output.c_str(), s.topics, s.context_strings, s.keywords, s.source_bytes, s.database_bytes,
                100.0 * s.ratio());
    std::printf("%s: topics %zu, keyword table %zu, tree %zu, index and context strings %zu bytes\n", output.c_str(),
                s.topic_bytes, s.keyword_bytes, s.tree_bytes,
                s.database_bytes - s.topic_bytes - s.keyword_bytes - s.tree_bytes);
  }
  return 0;
}
