#include "batch/csv_reader.h"

namespace tarvelin::batch {

namespace {

bool needs_quotes(std::string_view field) {
  for (char c : field)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

// A quoted field from `at` (on its opening quote): appends its text to `out` and returns the
// position after its closing quote, or npos when it is not closed.
std::size_t read_quoted(std::string_view record, std::size_t at, std::string& out) {
  std::size_t i = at + 1;
  for (;;) {
    const std::size_t quote = record.find('"', i);
    if (quote == std::string_view::npos) return std::string_view::npos;
    out.append(record.substr(i, quote - i));
    if (quote + 1 < record.size() && record[quote + 1] == '"') {
      out.push_back('"');  // a doubled quote stands for one
      i = quote + 2;
      continue;
    }
    return quote + 1;
  }
}

ParseResult fault(int field, const char* message) { return ParseResult{false, field, message}; }

}  // namespace

bool next_record(std::string_view text, std::size_t from, bool at_end, RecordSpan& span) {
  if (from >= text.size()) return false;
  const char* data = text.data();
  const std::size_t size = text.size();
  bool quoted = false;
  int lines = 0;
  for (std::size_t i = from; i < size; ++i) {
    const char c = data[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\n') {
      ++lines;
      if (quoted) continue;
      span.begin = from;
      span.end = i > from && data[i - 1] == '\r' ? i - 1 : i;
      span.next = i + 1;
      span.lines = lines;
      return true;
    }
  }
  if (!at_end) return false;
  span.begin = from;
  span.end = data[size - 1] == '\r' && !quoted ? size - 1 : size;
  span.next = size;
  span.lines = lines;
  return true;
}

ParseResult parse_record(std::string_view record, std::vector<std::string>& fields) {
  // The strings of an earlier record are reused, so that a run of records allocates little.
  std::size_t count = 0;
  const auto next_field = [&]() -> std::string& {
    if (count == fields.size()) fields.emplace_back();
    std::string& field = fields[count++];
    field.clear();
    return field;
  };
  const auto done = [&](ParseResult result) {
    fields.resize(count);
    return result;
  };
  std::size_t i = 0;
  for (;;) {
    const int index = static_cast<int>(count);
    std::string& field = next_field();
    if (i < record.size() && record[i] == '"') {
      const std::size_t after = read_quoted(record, i, field);
      if (after == std::string_view::npos) return done(fault(index, "a quoted field is not closed"));
      if (after == record.size()) return done({});
      if (record[after] != ',') return done(fault(index, "text after the closing quote of a quoted field"));
      i = after + 1;
      continue;
    }
    // One pass to the field's end, refusing a quote or a carriage return on the way.
    std::size_t stop = i;
    for (; stop < record.size() && record[stop] != ','; ++stop) {
      if (record[stop] == '"') return done(fault(index, "a quote inside an unquoted field"));
      if (record[stop] == '\r') return done(fault(index, "a carriage return inside an unquoted field"));
    }
    const std::size_t comma = stop < record.size() ? stop : std::string_view::npos;
    const std::string_view text = record.substr(i, stop - i);
    field.assign(text);
    if (comma == std::string_view::npos) return done({});
    i = comma + 1;
  }
}

void append_field(std::string& out, std::string_view field) {
  if (!needs_quotes(field)) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace tarvelin::batch
