/*
 * Makes blank records, sets their dates and runs the results only after the check passes, so a
 * refused record leaves items untouched.
 */
#include "engine/bond_calculator.h"

#include <cstring>

#include "engine/calendar.h"
#include "engine/validation.h"

namespace tarvelin {

// Code 0 is a real security type, so only -1 can mean none.
SecurityRecord new_security_record() {
  SecurityRecord r;
  std::memset(&r, 0, sizeof r);
  r.sectype = -1;
  return r;
}

bool set_record_date(SecurityRecord& record, RecordDate which, std::string_view yymmdd,
                     int window_start) {
  if (yymmdd.empty()) {
    clear_record_date(record, which);
    return true;
  }
  if (yymmdd.size() != sizeof(DateText)) return false;
  DateText text;
  std::memcpy(text, yymmdd.data(), sizeof text);
  const CalDate d = parse_date_text(text, window_start);
  // Both tests count: the parse refuses non-digits such as "08 1 1", which the validity test would
  // accept, and that test refuses 080230.
  if (d.year == 0 || !valid_date_text(text, window_start)) return false;
  put_record_date(record, which, text, d);
  return true;
}

Calculation calculate(const SecurityRecord& record, ResultItems& items) {
  CheckResult check = check_security(record);
  if (!check.passed) return Calculation{false, std::move(check.message)};
  run_results(record, items, false);
  return Calculation{true, {}};
}

}  // namespace tarvelin
