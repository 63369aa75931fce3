#include "help/help_decompress.h"

#include <algorithm>
#include <new>

#include "help/help_format.h"

namespace tarvelin {

namespace hf = help_format;

std::optional<HelpKeywords> HelpKeywords::parse(std::span<const std::uint8_t> table) {
  try {
    HelpKeywords keywords;
    keywords.table_.assign(table.begin(), table.end());
    for (std::size_t pos = 0; pos < table.size() && keywords.entries_.size() < hf::kMaxKeywords;
         pos += 1 + table[pos]) {
      if (pos + 1 + table[pos] > table.size()) return std::nullopt;
      keywords.entries_.push_back(static_cast<std::uint32_t>(pos));
    }
    return keywords;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::span<const std::uint8_t> HelpKeywords::word(std::size_t index) const {
  if (index >= entries_.size()) return {};
  const std::size_t pos = entries_[index];
  return std::span<const std::uint8_t>(table_).subspan(pos + 1, table_[pos]);
}

namespace {

// Reads symbols from the coded bytes, through the tree when there is one.
class SymbolReader {
 public:
  // A tree whose root is a leaf spends no input on a symbol, so the number of symbols is bounded
  // too: every symbol costs at least one bit of a real tree, and sound text of n bytes needs at
  // most 3n symbols; an escape that expands to nothing must not spin for ever.
  SymbolReader(std::span<const std::uint8_t> coded, std::span<const std::uint8_t> tree,
               std::size_t output_size)
      : coded_(coded), tree_(tree), budget_(8 * coded.size() + 3 * output_size + 3) {}

  // The next symbol, or nullopt when the input runs out or the tree is damaged.
  std::optional<std::uint8_t> next() {
    if (budget_ == 0) return std::nullopt;
    --budget_;
    if (tree_.empty()) {
      if (byte_ >= coded_.size()) return std::nullopt;
      return coded_[byte_++];
    }
    const std::size_t words = tree_.size() / 2;
    std::size_t node = 0;
    // A path through a tree of n words visits at most n of them; a longer walk is a loop.
    for (std::size_t steps = 0; steps <= words; ++steps) {
      if (node >= words) return std::nullopt;
      const auto word = static_cast<std::int16_t>(hf::read_u16(tree_, node * 2));
      if (word < 0) return static_cast<std::uint8_t>(word & 0xFF);
      const auto bit = next_bit();
      if (!bit) return std::nullopt;
      node = *bit ? node + 1 : static_cast<std::size_t>(word) / 2;
    }
    return std::nullopt;
  }

 private:
  std::optional<bool> next_bit() {
    if (byte_ >= coded_.size()) return std::nullopt;
    const bool bit = (coded_[byte_] >> (7 - bit_)) & 1;
    if (++bit_ == 8) {
      bit_ = 0;
      ++byte_;
    }
    return bit;
  }

  std::span<const std::uint8_t> coded_;
  std::span<const std::uint8_t> tree_;
  std::size_t budget_;
  std::size_t byte_ = 0;
  int bit_ = 0;  // next bit of coded_[byte_], from the most significant
};

// Writes bytes into the output until it is full.
class Output {
 public:
  explicit Output(std::span<std::uint8_t> out) : out_(out) {}
  bool full() const { return pos_ == out_.size(); }
  void put(std::uint8_t byte, std::size_t copies = 1) {
    const std::size_t n = std::min(copies, out_.size() - pos_);
    std::fill_n(out_.begin() + static_cast<std::ptrdiff_t>(pos_), n, byte);
    pos_ += n;
  }
  void put(std::span<const std::uint8_t> bytes) {
    const std::size_t n = std::min(bytes.size(), out_.size() - pos_);
    std::copy_n(bytes.begin(), n, out_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ += n;
  }

 private:
  std::span<std::uint8_t> out_;
  std::size_t pos_ = 0;
};

// Expands escape `symbol` with its argument (and, for a repeat, its count).
bool expand(std::uint8_t symbol, SymbolReader& symbols, const HelpKeywords* keywords, Output& out) {
  const auto argument = symbols.next();
  if (!argument) return false;
  if (symbol < hf::kEscBlanks) {
    const bool blank = symbol >= hf::kEscKeywordBlank;
    const std::size_t group = symbol - (blank ? hf::kEscKeywordBlank : hf::kEscKeyword);
    const std::size_t index = group * 256 + *argument;
    if (keywords == nullptr || index >= keywords->size()) return false;
    out.put(keywords->word(index));
    if (blank) out.put(' ');
    return true;
  }
  if (symbol == hf::kEscBlanks) {
    out.put(' ', *argument);
    return true;
  }
  if (symbol == hf::kEscRepeat) {
    const auto count = symbols.next();
    if (!count) return false;
    out.put(*argument, *count);
    return true;
  }
  out.put(*argument);  // kEscLiteral
  return true;
}

}  // namespace

bool help_decode(std::span<const std::uint8_t> coded, std::span<const std::uint8_t> tree,
                 const HelpKeywords* keywords, std::span<std::uint8_t> out) {
  SymbolReader symbols(coded, tree, out.size());
  Output output(out);
  while (!output.full()) {
    const auto symbol = symbols.next();
    if (!symbol) return false;
    if (!hf::is_escape(*symbol)) {
      output.put(*symbol);
    } else if (!expand(*symbol, symbols, keywords, output)) {
      return false;
    }
  }
  return true;
}

}  // namespace tarvelin
