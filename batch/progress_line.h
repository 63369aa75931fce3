// The progress line of a long run: rows done, rows a second and the time left, rewritten in place
// on standard error (a terminal) at most four times a second, once the run has taken more than a
// second. The time left follows the share of the input read so far, when the input's size is
// known. Owned by the thread that writes the output.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>

namespace tarvelin::batch {

class ProgressLine {
 public:
  // A line on `to` when enabled; total_bytes is the input's size, 0 when unknown.
  ProgressLine(std::FILE* to, bool enabled, std::size_t total_bytes);

  // The bytes of the input read so far.
  void consumed(std::size_t bytes) { consumed_ = bytes; }

  // The rows written so far: repaints the line when it is due.
  void update(std::size_t rows);

  // Removes the line, if one is shown, so that other text starts on a clean line.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;

  std::FILE* to_;
  bool enabled_;
  std::size_t total_bytes_;
  std::size_t consumed_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_paint_{};
  bool shown_ = false;
};

}  // namespace tarvelin::batch
