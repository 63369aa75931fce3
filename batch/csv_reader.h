// A strict reader of comma-separated values as RFC 4180 writes them: fields separated by commas,
// records ended by CRLF or LF, a field that holds a comma, a quote or a line end enclosed in
// double quotes with each quote inside it doubled. It works in two steps that a streaming reader
// can run apart: next_record finds where each record of a text ends (a line end outside quotes),
// and parse_record splits one record's bytes into its fields, refusing everything the format does
// not allow. Pure functions of their arguments; nothing here allocates beyond the caller's field
// vector or reads a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin::batch {

// The UTF-8 byte-order mark a file may begin with; it is not part of the first field.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A record longer than this (an unclosed quote, most likely) is refused as too long.
inline constexpr std::size_t kMaxRecordBytes = 1 << 20;

// Where one record lies in a text.
struct RecordSpan {
  std::size_t begin = 0;  // its first byte
  std::size_t end = 0;    // one past its last byte, its line end (LF or CRLF) excluded
  std::size_t next = 0;   // where the next record begins
  int lines = 0;          // line ends the record and its ending take (quoted line ends included)
};

// Finds the record that begins at `from` in `text`: it ends at the first LF that stands outside
// quotes (a quote opens and closes quoting, so a doubled quote leaves it as it was), its CR before
// the LF dropped. Returns false when the text holds no complete record from `from` on and more
// input may follow (at_end false); with at_end set the rest of the text is the last record, and
// false means nothing is left. Requires: from <= text.size().
bool next_record(std::string_view text, std::size_t from, bool at_end, RecordSpan& span);

// The outcome of parsing one record.
struct ParseResult {
  bool ok = true;
  int field = 0;        // the field (from 0) where the fault is
  std::string message;  // what is wrong, in a few words; empty when ok
};

// Splits a record's bytes (its line end excluded) into fields, replacing the contents of `fields`.
// An empty record gives one empty field. Refused: a quote inside an unquoted field, anything but a
// comma or the record's end after a closing quote, a quoted field that is not closed, and a
// carriage return inside an unquoted field.
ParseResult parse_record(std::string_view record, std::vector<std::string>& fields);

// A field as a CSV record holds it: enclosed in quotes, its quotes doubled, when it holds a comma,
// a quote, a carriage return or a line feed; otherwise as it stands.
void append_field(std::string& out, std::string_view field);

}  // namespace tarvelin::batch
