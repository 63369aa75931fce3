// A SecurityRecord written as a row of the batch format, one field per input column in column
// order (the layout full_layout gives): the security type as its code, dates as YYYY-MM-DD from
// the record's numbers (empty when not given), numbers in the shortest text that reads back as the
// same double, bases and methods as the screen's lists name them, the Security ID and description
// as they stand. Reading the row back with record_from_row gives a record that prices the same.
// Pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/security_record.h"

namespace tarvelin::batch {

// Replaces the contents of fields with the record's row.
void record_to_row(const SecurityRecord& record, std::vector<std::string>& fields);

// The CSV text of a header row and the record's row, each ended by line_end (CRLF as RFC 4180
// writes records, or LF inside a text file).
std::string record_csv(const SecurityRecord& record, std::string_view line_end = "\r\n");

}  // namespace tarvelin::batch
