// The decoder of compressed help text: symbols read through a Huffman tree (or one byte each when
// the database has no tree), expanded by the keyword, blank-run, repeat and literal escapes. Pure
// functions over spans the caller owns; every read of the tree, the keywords and the coded bytes
// is bounded, and a tree that loops ends in a failure after a bounded walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tarvelin {

// The keyword table of a database: entries of one length byte and that many bytes.
class HelpKeywords {
 public:
  // Indexes the table's entries (at most 1024; later ones are never addressed). Answers nullopt
  // when an entry runs past the table's end or memory runs out.
  static std::optional<HelpKeywords> parse(std::span<const std::uint8_t> table);

  // The bytes of keyword `index`; empty when there is no such keyword.
  std::span<const std::uint8_t> word(std::size_t index) const;
  std::size_t size() const { return entries_.size(); }

 private:
  std::vector<std::uint8_t> table_;
  std::vector<std::uint32_t> entries_;  // offset of each entry's length byte
};

// Decodes `coded` into exactly out.size() bytes (an expansion passing the end is cut there).
// `tree` holds the Huffman tree's 16-bit words, or is empty for one byte per symbol; `keywords`
// may be null when the database has none. Answers false when the coded bytes run out first, a
// tree walk leaves the tree or loops, or a keyword is missing.
bool help_decode(std::span<const std::uint8_t> coded, std::span<const std::uint8_t> tree,
                 const HelpKeywords* keywords, std::span<std::uint8_t> out);

}  // namespace tarvelin
