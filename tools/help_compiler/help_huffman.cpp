#include "tools/help_compiler/help_huffman.h"

#include <cassert>
#include <memory>
#include <queue>
#include <tuple>

namespace tarvelin::help_compiler {

namespace {

struct Node {
  std::uint64_t weight = 0;
  int symbol = -1;  // a leaf's symbol; -1 for an inner node
  std::unique_ptr<Node> one;
  std::unique_ptr<Node> zero;
};

// Writes the subtree at `node` from word index tree.size() / 2 on: the node, its one-branch
// right after it, then its zero-branch, whose byte offset the node's word holds.
void write_tree(const Node& node, std::vector<std::uint16_t>& words) {
  const std::size_t at = words.size();
  if (node.symbol >= 0) {
    words.push_back(static_cast<std::uint16_t>(0x8000 | node.symbol));
    return;
  }
  words.push_back(0);
  write_tree(*node.one, words);
  const std::size_t zero_at = words.size();
  assert(zero_at * 2 < 0x8000);  // at most 511 words for 256 symbols
  words[at] = static_cast<std::uint16_t>(zero_at * 2);
  write_tree(*node.zero, words);
}

template <typename Codes>
void assign_codes(const Node& node, std::uint64_t bits, int length, Codes& codes) {
  if (node.symbol >= 0) {
    codes[static_cast<std::size_t>(node.symbol)] = {bits, length};
    return;
  }
  assign_codes(*node.one, (bits << 1) | 1, length + 1, codes);
  assign_codes(*node.zero, bits << 1, length + 1, codes);
}

}  // namespace

HuffmanCode HuffmanCode::build(const std::array<std::uint64_t, 256>& frequencies) {
  // Ties break on the order of creation, so the same input always gives the same file.
  using Entry = std::tuple<std::uint64_t, int, Node*>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  std::vector<std::unique_ptr<Node>> pending;
  int order = 0;
  auto add = [&](std::unique_ptr<Node> node) {
    queue.emplace(node->weight, order++, node.get());
    pending.push_back(std::move(node));
  };
  for (int symbol = 0; symbol < 256; ++symbol) {
    if (frequencies[static_cast<std::size_t>(symbol)] == 0) continue;
    add(std::make_unique<Node>(Node{frequencies[static_cast<std::size_t>(symbol)], symbol, nullptr, nullptr}));
  }
  assert(!queue.empty());
  if (queue.size() == 1) {
    // A lone symbol gets a partner of weight zero, so its code is one bit, not none.
    const int lone = std::get<2>(queue.top())->symbol;
    add(std::make_unique<Node>(Node{0, lone == 0 ? 1 : 0, nullptr, nullptr}));
  }
  auto take = [&]() {
    Node* raw = std::get<2>(queue.top());
    queue.pop();
    for (auto& owned : pending) {
      if (owned.get() == raw) return std::move(owned);
    }
    return std::unique_ptr<Node>();
  };
  while (queue.size() > 1) {
    auto one = take();
    auto zero = take();
    const std::uint64_t weight = one->weight + zero->weight;
    add(std::make_unique<Node>(Node{weight, -1, std::move(one), std::move(zero)}));
  }
  const auto root = take();

  HuffmanCode code;
  std::vector<std::uint16_t> words;
  write_tree(*root, words);
  for (const auto word : words) {
    code.tree_.push_back(static_cast<std::uint8_t>(word & 0xFF));
    code.tree_.push_back(static_cast<std::uint8_t>(word >> 8));
  }
  assign_codes(*root, 0, 0, code.codes_);
  return code;
}

std::vector<std::uint8_t> HuffmanCode::encode(const std::vector<std::uint8_t>& symbols) const {
  std::vector<std::uint8_t> out;
  std::uint8_t current = 0;
  int used = 0;
  for (const auto symbol : symbols) {
    const Code& code = codes_[symbol];
    assert(code.length > 0);
    for (int bit = code.length - 1; bit >= 0; --bit) {
      current = static_cast<std::uint8_t>(current | (((code.bits >> bit) & 1) << (7 - used)));
      if (++used == 8) {
        out.push_back(current);
        current = 0;
        used = 0;
      }
    }
  }
  if (used > 0) out.push_back(current);
  return out;
}

}  // namespace tarvelin::help_compiler
