#include "tools/help_compiler/help_repeats.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace tarvelin::help_compiler {

namespace {

constexpr int kTopicEnd = -1;

// The bytes that suffixes `a` and `b` share, at most `limit`; a topic's end is never shared.
std::size_t shared(const std::vector<int>& text, std::size_t a, std::size_t b, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && a + n < text.size() && b + n < text.size() && text[a + n] != kTopicEnd &&
         text[a + n] == text[b + n]) {
    ++n;
  }
  return n;
}

}  // namespace

RepeatIndex::RepeatIndex(const std::vector<std::vector<std::uint8_t>>& topics, std::size_t max_length)
    : max_length_(max_length) {
  assert(max_length >= 1);
  for (const auto& topic : topics) {
    starts_.push_back(text_.size());
    text_.insert(text_.end(), topic.begin(), topic.end());
    text_.push_back(kTopicEnd);
  }
  suffixes_.resize(text_.size());
  std::iota(suffixes_.begin(), suffixes_.end(), 0u);
  // Only the first max_length bytes matter; ties keep text order, so the result never varies.
  std::stable_sort(suffixes_.begin(), suffixes_.end(), [this](std::uint32_t a, std::uint32_t b) {
    const std::size_t n = shared(text_, a, b, max_length_);
    if (n == max_length_) return false;
    const int x = a + n < text_.size() ? text_[a + n] : kTopicEnd;
    const int y = b + n < text_.size() ? text_[b + n] : kTopicEnd;
    return x < y;
  });
  common_.assign(suffixes_.size(), 0);
  for (std::size_t i = 1; i < suffixes_.size(); ++i) common_[i] = shared(text_, suffixes_[i - 1], suffixes_[i], max_length_);
}

}  // namespace tarvelin::help_compiler
