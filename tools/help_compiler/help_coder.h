// The help text coder: turns the line bytes of every topic into the symbol streams of a compressed
// help database and chooses the keyword table they use. A keyword is any string of bytes (text,
// line lengths and attribute blocks alike), since the reader copies a keyword's bytes as they
// stand. The coder weighs every choice in bits of the Huffman code built over the symbols it
// writes, and keeps the table, the symbol streams and the code that are smallest together.
// Part of the build-time help compiler; pure computation over the caller's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelin::help_compiler {

struct HelpCoding {
  // The keyword table by keyword number; numbers no symbol uses hold empty entries. Empty when
  // the topics are smallest without keywords.
  std::vector<std::string> keywords;
  // Per topic, the symbols that the reader expands back into exactly that topic's bytes: plain
  // bytes, keywords (with or without a following blank), blank runs, repeats and literal escapes.
  std::vector<std::vector<std::uint8_t>> symbols;
};

// Codes `topics` for the smallest database. Never fails; topics may be empty.
HelpCoding code_topics(const std::vector<std::vector<std::uint8_t>>& topics);

// The bytes the topics, the keyword table and the tree take in a database coded this way.
struct HelpCodedSize {
  std::size_t topics = 0;    // count words and coded bits of every topic
  std::size_t keywords = 0;  // the keyword table
  std::size_t tree = 0;      // the Huffman tree
  std::size_t total() const { return topics + keywords + tree; }
};

HelpCodedSize coded_size(const HelpCoding& coding);

}  // namespace tarvelin::help_compiler
