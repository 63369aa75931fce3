// The help source markup: turns the text of the help sources into topics, each with its context
// strings and its lines as the help viewer shows them (visible text, colour runs, cross-references
// and the topic-button control lines). Part of the build-time help compiler; the product never
// runs it. Parsing stops at the first fault with a message naming the file and the line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelin::help_compiler {

// Visible characters of one line: shown from column 3 of a 76-column text area.
inline constexpr std::size_t kMaxVisible = 76;

// The control character of the compiled database: lines starting with it are control lines.
inline constexpr char kControlCharacter = ':';

// One help source file: its path (for messages) and its whole text.
struct HelpSource {
  std::string path;
  std::string text;
};

struct HelpSourceRun {
  std::uint8_t attribute = 0;
  std::uint8_t count = 0;
  bool operator==(const HelpSourceRun&) const = default;
};

// A cross-reference: columns from 1, inclusive, within the line's visible text.
struct HelpSourceLink {
  int start = 0;
  int end = 0;
  std::string target;
  bool operator==(const HelpSourceLink&) const = default;
};

// One line of a topic. Runs cover the text from column 1; text after the last run is normal.
// A control line (":r nxt 1012") has neither runs nor links.
struct HelpSourceLine {
  std::string text;
  std::vector<HelpSourceRun> runs;
  std::vector<HelpSourceLink> links;
  bool operator==(const HelpSourceLine&) const = default;
};

struct HelpSourceTopic {
  std::vector<std::string> names;  // context strings; the first is the main name
  std::vector<HelpSourceLine> lines;
};

struct HelpParseResult {
  std::vector<HelpSourceTopic> topics;
  std::string error;  // "file:line: what is wrong", empty on success
};

// Parses the sources in the given order. A field "%{window_first}", "%{window_last}",
// "%{window_first_yy}" or "%{window_last_yy}" (the two-digit-year window's first and last year,
// and their last two digits) becomes its marker byte repeated to the value's width (help_format.h),
// which the viewer fills in. Fails on text outside a topic, a line over 76 visible
// characters, unknown or unterminated markup (a field inside a cross-reference included), a character that is not printable ASCII, a
// cross-reference or button to a context string no topic has, a duplicate context string
// (compared without case, as the reader compares them), or a control line after a text line.
HelpParseResult parse_help_sources(const std::vector<HelpSource>& sources);

}  // namespace tarvelin::help_compiler
