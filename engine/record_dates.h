// The record's seven dates as one table: for each RecordDate, the SecurityRecord's "YYMMDD" text
// and its year, month and day numbers. The calendar readers of conventions.h, set_record_date
// (bond_calculator.h), the screens' date checks and the batch program's date columns all reach a
// date through it, so that no date is spelled out field by field. Constant data and inline
// readers and writers of the record; a date's text and numbers agree only where the caller keeps
// them so (set_record_date does).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/calendar.h"
#include "engine/security_record.h"

namespace tarvelin {

enum class RecordDate { SETTLE, MATURITY, ISSUE, FIRST_COUPON, CALL, LAST_FULL_COUPON, HORIZON };
inline constexpr std::size_t kRecordDateCount = 7;

// Where one date lives in the record.
struct RecordDateFields {
  DateText SecurityRecord::*text;
  int16_t SecurityRecord::*year;
  int16_t SecurityRecord::*month;
  int16_t SecurityRecord::*day;
};

// By RecordDate.
inline constexpr std::array<RecordDateFields, kRecordDateCount> kRecordDates = {{
    {&SecurityRecord::settle, &SecurityRecord::dsettle_y, &SecurityRecord::dsettle_m,
     &SecurityRecord::dsettle_d},
    {&SecurityRecord::maturity, &SecurityRecord::dmaturity_y, &SecurityRecord::dmaturity_m,
     &SecurityRecord::dmaturity_d},
    {&SecurityRecord::issue, &SecurityRecord::dissue_y, &SecurityRecord::dissue_m, &SecurityRecord::dissue_d},
    {&SecurityRecord::firstcupon, &SecurityRecord::dfirstcupon_y, &SecurityRecord::dfirstcupon_m,
     &SecurityRecord::dfirstcupon_d},
    {&SecurityRecord::calldate, &SecurityRecord::dcalldate_y, &SecurityRecord::dcalldate_m,
     &SecurityRecord::dcalldate_d},
    {&SecurityRecord::lastfulcpn, &SecurityRecord::dlastfulcpn_y, &SecurityRecord::dlastfulcpn_m,
     &SecurityRecord::dlastfulcpn_d},
    {&SecurityRecord::horizon, &SecurityRecord::dhorizon_y, &SecurityRecord::dhorizon_m,
     &SecurityRecord::dhorizon_d},
}};

constexpr const RecordDateFields& record_date_fields(RecordDate which) {
  return kRecordDates[static_cast<std::size_t>(which)];
}

// The date's numbers as a calendar date; all 0 for no date.
inline CalDate record_date(const SecurityRecord& r, RecordDate which) {
  const RecordDateFields& f = record_date_fields(which);
  return {r.*f.year, r.*f.month, r.*f.day};
}

// Sets the date's year, month and day numbers; its text stays as it is.
inline void set_record_date_numbers(SecurityRecord& r, RecordDate which, const CalDate& date) {
  const RecordDateFields& f = record_date_fields(which);
  r.*f.year = date.year;
  r.*f.month = date.month;
  r.*f.day = date.day;
}

// The date's six characters YYMMDD (no terminator; a first byte of zero for no date).
inline char* record_date_text(SecurityRecord& r, RecordDate which) {
  return r.*record_date_fields(which).text;
}
inline const char* record_date_text(const SecurityRecord& r, RecordDate which) {
  return r.*record_date_fields(which).text;
}

// Writes the date's text and numbers: six characters YYMMDD (copied as they are) and a date.
inline void put_record_date(SecurityRecord& r, RecordDate which, const DateText& text, const CalDate& date) {
  std::memcpy(record_date_text(r, which), text, sizeof(DateText));
  set_record_date_numbers(r, which, date);
}

// Removes the date: six zero bytes of text and numbers 0.
inline void clear_record_date(SecurityRecord& r, RecordDate which) {
  const DateText none{};
  put_record_date(r, which, none, CalDate{});
}

}  // namespace tarvelin
