// The lines of a decompressed help topic, as the help viewer draws them: line text, colour runs
// and cross-references, with control lines hidden until asked for. A topic is the buffer that
// HelpReader::help_decompress filled (a 7-byte header, the lines, a zero byte); the caller owns
// it, and these calls only read it, except for the header's hidden-line character and its cache
// of the last line found. Every read is bounded by the span: a damaged buffer gives "no such
// line", never a read outside it. Nothing here allocates except help_next_link's target text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tarvelin {

// Shows (on) or hides (off) the topic's control lines: the hidden-line character becomes 255, or
// the control character again. The line cache is reset, since line numbers change.
// A buffer shorter than a topic header is left alone.
void help_show_control_lines(std::span<std::uint8_t> topic, bool on);

// Number of visible lines of the topic; 0 for an empty or damaged buffer.
int help_line_count(std::span<std::uint8_t> topic);

// Copies the text of visible line `line` (from 1) into `buffer`, NUL-terminated, at most
// buffer.size() - 1 characters. Answers 0 when there is no such line (or the buffer holds fewer
// than 2 bytes), 2 for an empty line (the buffer then holds one blank), else the length of the
// copied text + 1.
std::size_t help_line_text(std::span<std::uint8_t> topic, int line, std::span<char> buffer);

// Writes the colour runs of visible line `line` into `buffer` as 16-bit pairs (attribute, count)
// from column 1 on, then the pair (0, -1) for the rest of the line, then -1. Runs that do not fit
// are left out; the three closing entries always stand. Lines of text files have no runs.
// Answers the number of entries written, or 0 when there is no such line or the buffer holds
// fewer than 3 entries.
std::size_t help_line_runs(std::span<std::uint8_t> topic, int line, std::span<std::int16_t> buffer);

// One cross-reference of a topic: its visible line, its first and last column (from 1, inclusive)
// and its target. The target is a context string, or a zero byte followed by a 16-bit context
// number (little-endian), which help_find_context understands as the number itself.
struct HelpLink {
  int line = 0;
  int start = 0;
  int end = 0;
  std::string target;
};

// The first cross-reference of visible line `line` whose end column is at or after `column`,
// else the first one of a later visible line; nullopt when there is none.
std::optional<HelpLink> help_next_link(std::span<std::uint8_t> topic, int line, int column);

// Checks that the lines of a topic (the bytes after its header, up to `end`) are well formed in
// the compressed form: every line and attribute block within the bytes, colour runs closed within
// the block, cross-references with columns inside the line's text and targets ended within the
// block. Used by the decompressor; answers false on the first fault.
bool help_lines_well_formed(std::span<const std::uint8_t> topic);

}  // namespace tarvelin
