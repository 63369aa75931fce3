/*
 * Feeds a batch run with records from a sliding window over the input. skip_preamble() counts from
 * the window's first byte, so it has to run before anything else advances the window. After it,
 * next() looks for a record in the unread text and reads another block only when it finds none.
 */
#include "batch/input_records.h"

#include <sys/stat.h>

#include "batch/calc_ticket.h"
#include "batch/csv_reader.h"

namespace tarvelin::batch {

namespace {

constexpr std::size_t kReadBlock = 1 << 20;

}  // namespace

bool InputWindow::read_more() {
  if (at_end_) return false;
  // Dropping the read part moves the text, so views handed out earlier end here.
  if (pos_ > 0) {
    text_.erase(0, pos_);
    pos_ = 0;
  }
  const std::size_t old = text_.size();
  text_.resize(old + kReadBlock);
  const std::size_t n = std::fread(text_.data() + old, 1, kReadBlock, in_);
  text_.resize(old + n);
  consumed_ += n;
  // An input of exactly one block needs a second call, which reads 0 bytes, before the end is
  // known.
  if (n < kReadBlock) at_end_ = true;
  return n > 0;
}

bool RecordSource::next(std::string_view& record, int& line, const char*& fault) {
  for (;;) {
    RecordSpan span;
    fault = nullptr;
    if (next_record(input_.text(), input_.pos(), input_.at_end(), span)) {
      line = line_;
      line_ += span.lines;
      input_.advance_to(span.next);
      if (span.begin == span.end) continue;  // an empty line holds no record
      record = input_.text().substr(span.begin, span.end - span.begin);
      return true;
    }
    if (input_.text().size() - input_.pos() > kMaxRecordBytes) {
      line = line_;
      record = {};
      fault = "the record runs on for more than 1048576 bytes (a quote not closed?); reading goes on at the next line";
      skip_line();
      return true;
    }
    // The last read may bring nothing but set at_end(), so text still unread gets one more pass
    // under that flag.
    if (!input_.read_more() && input_.text().size() == input_.pos()) return false;
  }
}

void RecordSource::skip_line() {
  for (;;) {
    const std::size_t lf = input_.text().find('\n', input_.pos());
    if (lf != std::string_view::npos) {
      input_.advance_to(lf + 1);
      ++line_;
      return;
    }
    input_.advance_to(input_.text().size());
    if (!input_.read_more()) return;
  }
}

std::size_t input_size(std::FILE* in) {
  struct stat st {};
  if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode)) return static_cast<std::size_t>(st.st_size);
  return 0;
}

int skip_preamble(InputWindow& input) {
  // Fills the window first, because the mark and the preamble are looked for in this text alone.
  while (input.text().size() < kReadBlock && input.read_more()) {
  }
  std::size_t pos = 0;
  if (input.text().substr(0, kByteOrderMark.size()) == kByteOrderMark) pos = kByteOrderMark.size();
  std::size_t after = 0;
  int lines = 0;
  if (skip_ticket_preamble(input.text().substr(pos), after, lines)) {
    if (after == std::string_view::npos) return 0;
    pos += after;
  }
  input.advance_to(pos);
  return lines + 1;
}

}  // namespace tarvelin::batch
