// Repeated byte strings of the help topics, for choosing keywords: a suffix array over all topics
// joined into one text, with each topic's end marked so that no string crosses from one topic
// into the next. Built once per compilation; it holds its own copy of the bytes and never changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvelin::help_compiler {

class RepeatIndex {
 public:
  // Indexes the strings of 1 to `max_length` bytes of the topics. Requires: max_length >= 1.
  RepeatIndex(const std::vector<std::vector<std::uint8_t>>& topics, std::size_t max_length);

  // The joined text: each topic's bytes, then one mark (-1) after each topic.
  const std::vector<int>& text() const { return text_; }
  // Where topic `t` starts in the joined text.
  std::size_t topic_start(std::size_t t) const { return starts_[t]; }

  // Calls visit(length, positions) once for every distinct string of `min_length` to max_length
  // bytes that stands at two or more places; `positions` are its starts in the joined text, in
  // no particular order, and may overlap one another.
  template <typename Visit>
  void for_each_repeat(std::size_t min_length, Visit&& visit) const {
    for (std::size_t length = min_length; length <= max_length_; ++length) {
      for (std::size_t lo = 0; lo + 1 < suffixes_.size();) {
        std::size_t hi = lo + 1;
        while (hi < suffixes_.size() && common_[hi] >= length) ++hi;
        if (hi - lo >= 2) visit(length, std::span<const std::uint32_t>(suffixes_).subspan(lo, hi - lo));
        lo = hi;
      }
    }
  }

 private:
  std::vector<int> text_;
  std::vector<std::size_t> starts_;
  std::size_t max_length_;
  std::vector<std::uint32_t> suffixes_;  // text positions in order of their first max_length bytes
  std::vector<std::size_t> common_;      // bytes shared by suffix i and suffix i - 1, at most max_length
};

}  // namespace tarvelin::help_compiler
