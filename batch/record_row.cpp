/*
 * Turns a record into text fields by walking the column numbers from 0 and choosing a formatter
 * for each: dates and plain numbers by the predicates of record_fields, codes and fixed text by a
 * switch. record_csv runs the same walk over the column names first, so names and values line up
 * by position.
 */
#include "batch/record_row.h"

#include <cstdio>
#include <cstring>

#include "batch/csv_reader.h"
#include "batch/figure_text.h"
#include "batch/input_columns.h"
#include "batch/record_fields.h"
#include "types/convention_labels.h"

namespace tarvelin::batch {

namespace {

// A character's position is the type's number, so type 11 is written B; security_type_of in
// row_mapping.cpp reads the same codes back.
constexpr const char* kTypeCodes = "0123456789ABCDE";

std::string type_code(int16_t sectype) {
  if (sectype < 0 || sectype >= static_cast<int16_t>(std::strlen(kTypeCodes))) return {};
  return std::string(1, kTypeCodes[sectype]);
}

// The first byte of the text tells whether a date was given, but the value comes from the numbers,
// since the six-character text does not hold the century.
std::string date_field(const SecurityRecord& record, int column) {
  if (date_text(record, column)[0] == 0) return {};
  const CalDate d = date_numbers(record, column);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// The list's name of a code; empty for a code the list does not have (a record without a type).
std::string label_text(const CodeLabels& labels, int16_t code) { return labels.label(code); }

// strnlen stops at width, so a field filled to its last byte with no terminator is not read past
// its end.
std::string fixed_field(const char* field, std::size_t width) {
  return std::string(field, strnlen(field, width));
}

std::string column_text(const SecurityRecord& r, int column) {
  if (is_date_column(column)) return date_field(r, column);
  if (is_number_column(column)) return shortest_text(number_of(r, column));
  switch (column) {
    case COL_SECURITY_TYPE: return type_code(r.sectype);
    case COL_TRADE_BASIS: return label_text(trade_basis_labels, r.tradebasis);
    case COL_HORIZON_BASIS: return label_text(trade_basis_labels, r.hrznbasis);
    case COL_YIELD_METHOD: return label_text(yield_method_labels, r.yldmethod);
    case COL_PAR_METHOD: return par_type_labels.label(r.partype);
    case COL_COUPONS_PER_YEAR: return std::to_string(r.cuponperyr);
    // The id may use every byte it has, while the last byte of descript is kept out of the text;
    // the widths in row_mapping.cpp match this.
    case COL_SECURITY_ID: return fixed_field(r.id, sizeof r.id);
    case COL_DESCRIPTION: return fixed_field(r.descript, sizeof r.descript - 1);
    // A column without a case still yields a field, an empty one, so later fields keep their
    // positions.
    default: return {};
  }
}

void append_row(std::string& out, const std::vector<std::string>& fields, std::string_view line_end) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_field(out, fields[i]);
  }
  out += line_end;
}

}  // namespace

void record_to_row(const SecurityRecord& record, std::vector<std::string>& fields) {
  fields.clear();
  for (int c = 0; c < kRecordColumnCount; ++c) fields.push_back(column_text(record, c));
}

std::string record_csv(const SecurityRecord& record, std::string_view line_end) {
  std::vector<std::string> header;
  for (int c = 0; c < kRecordColumnCount; ++c) header.emplace_back(input_column_name(c));
  std::vector<std::string> row;
  record_to_row(record, row);
  std::string out;
  append_row(out, header, line_end);
  append_row(out, row, line_end);
  return out;
}

}  // namespace tarvelin::batch
