// Fuzz target of the batch program's input: arbitrary bytes read as its reader reads a file (a
// byte-order mark and a calc ticket's preamble skipped, records split, each parsed strictly, the
// first as the header) and each row mapped onto a SecurityRecord under the built-in security
// types. Checks that records lie inside the text and reading always moves on, that a refusal names
// a field of its record, that fields written back read the same, that a mapped record holds only
// dates that exist and numbers in their fields' ranges, and that a record written as a row reads
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "batch/calc_ticket.h"
#include "batch/csv_reader.h"
#include "batch/input_columns.h"
#include "batch/record_fields.h"
#include "batch/record_row.h"
#include "batch/row_mapping.h"
#include "engine/calendar.h"
#include "tests/fuzz/fuzz_support.h"
#include "types/security_types.h"

namespace tarvelin::fuzz {
namespace {

using namespace tarvelin::batch;

constexpr int kWindowStart = 1976;

void check_record(const SecurityRecord& r) {
  for (int column = 0; column < kInputColumnCount; ++column) {
    if (is_date_column(column)) {
      if (date_text(r, column)[0] == 0) continue;
      const CalDate d = date_numbers(r, column);
      check(d.year >= 1 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
                d.day <= days_in_month(d.year, d.month),
            "a mapped date exists");
    } else if (is_number_column(column)) {
      check(number_range(column).holds(number_of(r, column)) || number_of(r, column) == 0,
            "a mapped number lies in its field's range");
    }
  }
  check(r.sectype >= -1 && r.sectype < kSecurityTypeCount, "the security type is a row of the table or none");
}

void check_fields_read_back(const std::vector<std::string>& fields) {
  std::string again;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) again.push_back(',');
    append_field(again, fields[i]);
  }
  std::vector<std::string> back;
  check(parse_record(again, back).ok && back == fields, "fields written back read the same");
}

void check_row_reads_back(const SecurityRecord& record, const MappingContext& context) {
  std::vector<std::string> row;
  record_to_row(record, row);
  SecurityRecord again{};
  RowFault fault;
  check(record_from_row(full_layout(), row, context, again, fault), "a record's own row reads back");
  check(std::memcmp(&again, &record, sizeof record) == 0, "a record's own row reads back as the same bytes");
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  using namespace tarvelin::batch;
  using tarvelin::fuzz::check;
  static const SecurityTypes types;
  const MappingContext context{&types, tarvelin::fuzz::kWindowStart};
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::size_t pos = text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
  std::size_t after = 0;
  int lines = 0;
  if (skip_ticket_preamble(text.substr(pos), after, lines)) {
    if (after == std::string_view::npos) return 0;
    check(after <= text.size() - pos, "a ticket's rows begin inside it");
    pos += after;
  }
  InputLayout layout;
  bool have_header = false;
  std::vector<std::string> fields;
  RecordSpan span;
  while (next_record(text, pos, true, span)) {
    check(span.begin == pos && span.begin <= span.end && span.end <= span.next && span.next > pos &&
              span.next <= text.size(),
          "a record lies inside the text and reading moves on");
    pos = span.next;
    const ParseResult parsed = parse_record(text.substr(span.begin, span.end - span.begin), fields);
    if (!parsed.ok) {
      check(parsed.field >= 0 && static_cast<std::size_t>(parsed.field) < fields.size() && !parsed.message.empty(),
            "a refused record names one of its fields");
      continue;
    }
    tarvelin::fuzz::check_fields_read_back(fields);
    if (!have_header) {
      int field = 0;
      std::string reason;
      have_header = layout_from_header(fields, layout, field, reason);
      if (!have_header)
        check(field >= 0 && static_cast<std::size_t>(field) < fields.size() && !reason.empty(),
              "a refused header names one of its fields");
      continue;
    }
    SecurityRecord record{};
    RowFault fault;
    if (!record_from_row(layout, fields, context, record, fault)) {
      check(fault.field >= -1 && fault.field < static_cast<int>(fields.size()) && !fault.reason.empty(),
            "a refused row names one of its fields or the whole row");
      continue;
    }
    tarvelin::fuzz::check_record(record);
    tarvelin::fuzz::check_row_reads_back(record, context);
  }
  return 0;
}
