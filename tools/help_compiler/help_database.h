// The help database writer: compiles parsed help sources into one compressed help database
// (the TARVELIN.HLP layout): topics as Huffman-coded symbol streams with keyword, blank-run,
// repeat and literal escapes, the topic index, the context strings, the context map, the
// keyword table and the tree. Part of the build-time help compiler; the product never runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/help_compiler/help_markup.h"

namespace tarvelin::help_compiler {

struct HelpCompileStats {
  std::size_t source_bytes = 0;    // all source files, as read
  std::size_t database_bytes = 0;  // the compiled database
  std::size_t topics = 0;
  std::size_t context_strings = 0;
  std::size_t keywords = 0;
  // Where the database's bytes go: coded topics (with their count words), keyword table, tree;
  // the rest is the header, the topic index, the context strings and the context map.
  std::size_t topic_bytes = 0;
  std::size_t keyword_bytes = 0;
  std::size_t tree_bytes = 0;
  double ratio() const { return source_bytes == 0 ? 0.0 : static_cast<double>(database_bytes) / static_cast<double>(source_bytes); }
};

struct HelpCompileResult {
  std::vector<std::uint8_t> database;
  HelpCompileStats stats;
  std::string error;  // "file:line: what is wrong", or a limit of the layout; empty on success
};

// Parses and compiles the sources, in the order given, into one database whose header carries
// `file_name` (cut to 13 characters). The keyword table and the code are chosen for the
// smallest file (see help_coder.h).
HelpCompileResult compile_help(const std::vector<HelpSource>& sources, std::string_view file_name);

}  // namespace tarvelin::help_compiler
