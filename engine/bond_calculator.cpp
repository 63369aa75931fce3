#include "engine/bond_calculator.h"

#include <cstring>

#include "engine/calendar.h"
#include "engine/validation.h"

namespace tarvelin {

namespace {

struct DateFields {
  char* text;
  int16_t* year;
  int16_t* month;
  int16_t* day;
};

DateFields fields_of(SecurityRecord& r, RecordDate which) {
  switch (which) {
    case RecordDate::SETTLE: return {r.settle, &r.dsettle_y, &r.dsettle_m, &r.dsettle_d};
    case RecordDate::MATURITY: return {r.maturity, &r.dmaturity_y, &r.dmaturity_m, &r.dmaturity_d};
    case RecordDate::ISSUE: return {r.issue, &r.dissue_y, &r.dissue_m, &r.dissue_d};
    case RecordDate::FIRST_COUPON:
      return {r.firstcupon, &r.dfirstcupon_y, &r.dfirstcupon_m, &r.dfirstcupon_d};
    case RecordDate::CALL: return {r.calldate, &r.dcalldate_y, &r.dcalldate_m, &r.dcalldate_d};
    case RecordDate::LAST_FULL_COUPON:
      return {r.lastfulcpn, &r.dlastfulcpn_y, &r.dlastfulcpn_m, &r.dlastfulcpn_d};
    case RecordDate::HORIZON: break;
  }
  return {r.horizon, &r.dhorizon_y, &r.dhorizon_m, &r.dhorizon_d};
}

}  // namespace

SecurityRecord new_security_record() {
  SecurityRecord r;
  std::memset(&r, 0, sizeof r);
  r.sectype = -1;
  return r;
}

bool set_record_date(SecurityRecord& record, RecordDate which, std::string_view yymmdd,
                     int window_start) {
  DateFields f = fields_of(record, which);
  if (yymmdd.empty()) {
    std::memset(f.text, 0, sizeof(DateText));
    *f.year = *f.month = *f.day = 0;
    return true;
  }
  if (yymmdd.size() != sizeof(DateText)) return false;
  DateText text;
  std::memcpy(text, yymmdd.data(), sizeof text);
  const CalDate d = parse_date_text(text, window_start);
  if (d.year == 0 || !valid_date_text(text, window_start)) return false;
  std::memcpy(f.text, text, sizeof text);
  *f.year = d.year;
  *f.month = d.month;
  *f.day = d.day;
  return true;
}

Calculation calculate(const SecurityRecord& record, ResultItems& items) {
  CheckResult check = check_security(record);
  if (!check.passed) return Calculation{false, std::move(check.message)};
  run_results(record, items, false);
  return Calculation{true, {}};
}

}  // namespace tarvelin
