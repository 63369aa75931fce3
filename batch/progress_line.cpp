/*
 * Estimates the time left from the share of the input consumed and the time since construction,
 * and repaints a single line in place. The caller reports bytes through consumed and then calls
 * update; clear does nothing until update has painted.
 */
#include "batch/progress_line.h"

#include <string>

namespace tarvelin::batch {

namespace {

constexpr std::chrono::milliseconds kQuietStart{1000};
constexpr std::chrono::milliseconds kRepaintEvery{250};

// Rounds to the nearest second before splitting, so 59.6 gives 1 min 0 s and not 60 s.
std::string duration_text(double seconds) {
  const auto whole = static_cast<long>(seconds + 0.5);
  if (whole < 60) return std::to_string(whole) + " s";
  return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* to, bool enabled, std::size_t total_bytes)
    : to_(to), enabled_(enabled), total_bytes_(total_bytes) {}

void ProgressLine::update(std::size_t rows) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kQuietStart || now - last_paint_ < kRepaintEvery) return;
  last_paint_ = now;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const double rate = static_cast<double>(rows) / elapsed;
  std::string left = "time left unknown";
  if (total_bytes_ > 0 && consumed_ > 0 && consumed_ <= total_bytes_) {
    const double share = static_cast<double>(consumed_) / static_cast<double>(total_bytes_);
    // After 10 s with a quarter of the input read this gives 10 * 0.75 / 0.25, or 30 s left.
    left = duration_text(elapsed * (1 - share) / share) + " left";
  }
  // The escape erases the tail of a longer earlier line; no newline is written, so the flush makes
  // the text appear.
  std::fprintf(to_, "\r%zu rows, %.0f rows/s, %s\033[K", rows, rate, left.c_str());
  std::fflush(to_);
  shown_ = true;
}

void ProgressLine::clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", to_);
  std::fflush(to_);
  shown_ = false;
}

}  // namespace tarvelin::batch
