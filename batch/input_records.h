// The input of a batch run as records: a file or standard input read a block at a time into a
// window that keeps only the unread part, split into records at line ends outside quotes, with
// the byte-order mark and a calc ticket's preamble skipped. Memory stays bounded: a record that
// runs on beyond kMaxRecordBytes (a quote never closed) is handed out as a fault and reading goes
// on at the next line. Records are views into the window, valid until the next record is asked
// for. Nothing here parses fields.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace tarvelin::batch {

class InputWindow {
 public:
  explicit InputWindow(std::FILE* in) : in_(in) {}

  // Reads one more block; false at the end of the input (or a read error, which error() tells).
  bool read_more();

  std::string_view text() const { return text_; }
  std::size_t pos() const { return pos_; }
  void advance_to(std::size_t pos) { pos_ = pos; }
  bool at_end() const { return at_end_; }
  bool error() const { return std::ferror(in_) != 0; }
  std::size_t consumed() const { return consumed_; }

 private:
  std::FILE* in_;
  std::string text_;
  std::size_t pos_ = 0;
  std::size_t consumed_ = 0;
  bool at_end_ = false;
};

class RecordSource {
 public:
  RecordSource(InputWindow& input, int first_line) : input_(input), line_(first_line) {}

  // The next non-empty record and the line it begins on; or, for a record that runs on too long,
  // a fault text instead (record empty). False at the end of the input.
  bool next(std::string_view& record, int& line, const char*& fault);

 private:
  void skip_line();

  InputWindow& input_;
  int line_;
};

// The size of a regular file's input, 0 when it is not one (a pipe, a terminal).
std::size_t input_size(std::FILE* in);

// Skips a byte-order mark and, in a calc ticket, everything before its CSV rows. Returns the line
// the CSV rows begin on, or 0 for a ticket without them.
int skip_preamble(InputWindow& input);

}  // namespace tarvelin::batch
