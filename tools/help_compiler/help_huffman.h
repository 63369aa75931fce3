// The Huffman code of the help compiler: built from symbol frequencies, written as the 16-bit
// tree words the help reader walks (a non-negative word is a node: bit 1 goes to the next word,
// bit 0 to the word at the byte offset it holds; a negative word is a leaf whose low byte is the
// symbol), and used to write symbols as bits, most significant bit of each byte first.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tarvelin::help_compiler {

class HuffmanCode {
 public:
  // Builds the code for the symbols of non-zero frequency. A single symbol still gets a one-bit
  // code, so every symbol spends input. Requires: at least one non-zero frequency.
  static HuffmanCode build(const std::array<std::uint64_t, 256>& frequencies);

  // The tree as little-endian 16-bit words.
  const std::vector<std::uint8_t>& tree() const { return tree_; }

  // The length in bits of `symbol`'s code; 0 for a symbol of zero frequency.
  int length(std::uint8_t symbol) const { return codes_[symbol].length; }

  // Appends the code of every symbol of `symbols`, padding the last byte with zero bits.
  // Requires: every symbol had a non-zero frequency.
  std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& symbols) const;

 private:
  struct Code {
    std::uint64_t bits = 0;  // the code, last bit in bit 0
    int length = 0;
  };
  std::vector<std::uint8_t> tree_;
  std::array<Code, 256> codes_{};
};

}  // namespace tarvelin::help_compiler
