/*
 * Turns the text fields of one input row into a SecurityRecord, and the calls and puts columns
 * into a list of schedule entries. record_from_row starts from a new record and hands each field
 * to a RowReader, which picks a parser by column, checks the value and stores it. The security
 * type is stored before the other columns, because it sets values they may replace and the coupon
 * type the bases are checked against. Reading stops at the first bad field, and the RowFault
 * carries its index and a reason to show the user. schedule_from_row works on the same fields
 * separately and shares the date and number parsers.
 */
#include "batch/row_mapping.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "batch/record_fields.h"
#include "engine/bond_calculator.h"
#include "engine/calendar.h"
#include "types/convention_labels.h"

namespace tarvelin::batch {

namespace {

constexpr std::size_t kIdWidth = sizeof(SecurityRecord::id);                   // 9
constexpr std::size_t kDescriptionWidth = sizeof(SecurityRecord::descript) - 1;  // 30

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only, by adding 32 (A is 65, a is 97), so the result does not depend on the
// locale.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string quoted(std::string_view value) { return "\"" + std::string(value) + "\""; }

// An empty string is refused, so callers need no separate check before they take the value.
bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// Does no checking of its own: callers pass digits only, and at most four of them, which keeps the
// sum far inside an int.
int digits_value(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// A whole number written in digits only.
bool read_count(std::string_view s, int& out) {
  // Leading zeros are accepted, so 0012 reads as 12, but five digits or more are refused whatever
  // their value.
  if (!all_digits(s) || s.size() > 4) return false;
  out = digits_value(s);
  return true;
}

// The whole text must be used up, so 5% or 1,000 fails. from_chars also takes inf and nan, which
// isfinite turns away, and it does not accept a leading plus sign.
bool read_number(std::string_view s, double& out) {
  const std::from_chars_result r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// The code of a list's entry: its number, or its text in any case.
bool read_code(std::string_view s, const CodeLabels& labels, int16_t& out) {
  const int count = static_cast<int>(labels.texts.size());
  int number = 0;
  // A number outside the list's codes is not an error yet: it goes on to the comparison with the
  // texts, and fails only if none matches.
  if (read_count(s, number) && number >= labels.first_code && number < labels.first_code + count) {
    out = static_cast<int16_t>(number);
    return true;
  }
  for (int i = 0; i < count; ++i) {
    if (!same_ignoring_case(s, labels.texts[static_cast<std::size_t>(i)])) continue;
    out = static_cast<int16_t>(labels.first_code + i);
    return true;
  }
  return false;
}

// For texts P, Q and R with first code 1 this gives "P, Q or R, or 1 to 3", the choices shown in
// the reason of a refused value.
std::string list_of(const CodeLabels& labels) {
  std::string list;
  const int count = static_cast<int>(labels.texts.size());
  for (int i = 0; i < count; ++i) {
    list += i == 0 ? "" : i + 1 == count ? " or " : ", ";
    list += labels.texts[static_cast<std::size_t>(i)];
  }
  return list + ", or " + std::to_string(labels.first_code) + " to " +
         std::to_string(labels.first_code + count - 1);
}

// The row of the types table a security type stands for: "0" to "9" and "A" to "E" (either
// case) as the screen's quick keys, or a row's whole name in any case.
int security_type_of(std::string_view s, const SecurityTypes& types) {
  // B gives 10 + 1, row 11. A single character outside these ranges falls through to the
  // comparison with the names, and -1 means that nothing matched.
  if (s.size() == 1) {
    const char c = s[0];
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'E') return 10 + c - 'A';
    if (c >= 'a' && c <= 'e') return 10 + c - 'a';
  }
  for (int i = 0; i < kSecurityTypeCount; ++i)
    if (same_ignoring_case(s, types.type_name(i))) return i;
  return -1;
}

// A byte above 127 is refused on either kind of platform: it is negative where char is signed, and
// above 126 where it is not.
bool printable(std::string_view s) {
  for (char c : s)
    if (c < 32 || c > 126) return false;
  return true;
}

// Reads one text column into a fixed field of the record.
bool read_text(std::string_view s, std::size_t width, char* out, std::string& reason) {
  if (s.size() > width) {
    reason = "holds " + std::to_string(s.size()) + " characters; the field holds " + std::to_string(width);
    return false;
  }
  if (!printable(s)) {
    reason = "holds a character the screen does not take (only printable ASCII characters)";
    return false;
  }
  // The width check above keeps the copy inside the field. No terminator is written, and bytes
  // past the text stay as the new record had them.
  std::memcpy(out, s.data(), s.size());
  return true;
}

// A coupon type's trade bases: a discount security is quoted at a price or a discount rate, the
// others at a price or a yield.
bool basis_fits(int16_t basis, const SecurityRecord& record, std::string& reason) {
  // Without a security type there is no coupon type to check against, so every basis passes.
  if (record.sectype < 0) return true;
  const bool discount = record.cpntype == CPN_DISCOUNT;
  if (discount && basis == BASIS_YIELD) {
    reason = "Yield is not a basis of a discount security (Price-deci, price-32nd or Discount)";
    return false;
  }
  if (!discount && basis == BASIS_DISCOUNT) {
    reason = "Discount is a basis of discount securities only (Price-deci, price-32nd or Yield)";
    return false;
  }
  return true;
}

// Stores values into one record for the length of a row. It keeps references to the context and
// the record, so both must outlive it. The columns may come in any order except that the security
// type must come first.
class RowReader {
 public:
  RowReader(const MappingContext& context, SecurityRecord& record) : context_(context), r_(record) {}

  // Reads one column's value; false with the reason.
  bool read(int column, std::string_view raw, std::string& reason) {
    // The two text columns are handled before trimming: their blanks are kept and count towards
    // the width.
    if (column == COL_SECURITY_ID) return read_text(raw, kIdWidth, r_.id, reason);
    if (column == COL_DESCRIPTION) return read_text(raw, kDescriptionWidth, r_.descript, reason);
    const std::string_view value = trimmed(raw);
    // An empty value is not a fault: the field keeps what the new record or the security type gave
    // it.
    if (value.empty()) return true;
    if (is_date_column(column)) return read_date_column(column, value, reason);
    if (is_number_column(column)) return read_number_column(column, value, reason);
    switch (column) {
      case COL_SECURITY_TYPE: return read_security_type(value, reason);
      case COL_COUPONS_PER_YEAR: return read_coupons_per_year(value, reason);
      default: break;
    }
    // The record is packed: its codes are set by value, never through a reference.
    int16_t code = 0;
    switch (column) {
      case COL_TRADE_BASIS:
        if (!read_basis(value, code, reason)) return false;
        r_.tradebasis = code;
        return true;
      case COL_HORIZON_BASIS:
        if (!read_basis(value, code, reason)) return false;
        r_.hrznbasis = code;
        return true;
      case COL_YIELD_METHOD:
        if (!read_listed(value, yield_method_labels, "yield method", code, reason)) return false;
        r_.yldmethod = code;
        return true;
      case COL_PAR_METHOD:
        if (!read_listed(value, par_type_labels, "par method", code, reason)) return false;
        r_.partype = code;
        return true;
      // A column with no place in the record, such as the calls and puts that schedule_from_row
      // reads, is accepted here without being looked at.
      default: return true;
    }
  }

 private:
  bool read_security_type(std::string_view value, std::string& reason) {
    const int type = security_type_of(value, *context_.types);
    if (type < 0) {
      reason = quoted(value) + " is not a security type (a code 0 to 9 or A to E, or a type's name)";
      return false;
    }
    context_.types->apply_type(type, r_);
    // Relies on apply_type having run, as it reads the coupon type from the record: 2 for
    // semiannual, 1 for annual, 0 for the rest. A filled coupons-per-year column replaces this in
    // the second pass.
    r_.cuponperyr = static_cast<int16_t>(r_.cpntype == CPN_SEMIANNUAL ? 2 : r_.cpntype == CPN_ANNUAL ? 1 : 0);
    return true;
  }

  bool read_listed(std::string_view value, const CodeLabels& labels, const char* what, int16_t& out,
                   std::string& reason) {
    if (read_code(value, labels, out)) return true;
    reason = quoted(value) + " is not a " + what + " (" + list_of(labels) + ")";
    return false;
  }

  bool read_basis(std::string_view value, int16_t& out, std::string& reason) {
    int16_t basis = 0;
    if (!read_listed(value, trade_basis_labels, "trade basis", basis, reason)) return false;
    // The name or code may be in the list and still not suit the coupon type, so this second check
    // needs the security type already in the record.
    if (!basis_fits(basis, r_, reason)) return false;
    out = basis;
    return true;
  }

  bool read_coupons_per_year(std::string_view value, std::string& reason) {
    int n = 0;
    // Apart from 0, the accepted counts are the divisors of 12, so the coupons fall a whole number
    // of months apart.
    if (read_count(value, n) && (n == 0 || n == 1 || n == 2 || n == 3 || n == 4 || n == 6 || n == 12)) {
      r_.cuponperyr = static_cast<int16_t>(n);
      return true;
    }
    reason = quoted(value) + " is not a number of coupons a year (0, 1, 2, 3, 4, 6 or 12)";
    return false;
  }

  bool read_date_column(int column, std::string_view value, std::string& reason) {
    CalDate date;
    if (!read_date(value, context_.window_start, date)) {
      reason = quoted(value) + " is not a date (YYYY-MM-DD or MM-DD-YY)";
      return false;
    }
    put_date(r_, column, date);
    return true;
  }

  bool read_number_column(int column, std::string_view value, std::string& reason) {
    double x = 0;
    if (!read_number(value, x)) {
      reason = quoted(value) + " is not a number";
      return false;
    }
    const NumberRange range = number_range(column);
    // The range test comes before the store, so a refused number never reaches the record.
    if (!range.holds(x)) {
      reason = quoted(value) + " is out of range (" + (range.negative_allowed ? "less than " : "0 or more and less than ") +
               std::to_string(static_cast<long>(range.limit)) + (range.negative_allowed ? " in size)" : ")");
      return false;
    }
    set_number(r_, column, x);
    return true;
  }

  const MappingContext& context_;
  SecurityRecord& r_;
};

// The order in which columns are read: the security type first, as on the screen, so that its
// conventions come before the columns that may change them and the bases know their coupon type.
bool read_first(int column) { return column == COL_SECURITY_TYPE; }

}  // namespace

// Reads entries such as "2027-01-15:102; 2028-01-15:101", which gives two. Calls come before puts,
// and within each the order of the text is kept, with no sorting or removal of duplicates. On
// failure the schedule still holds the entries read before the bad one.
bool schedule_from_row(const InputLayout& layout, const std::vector<std::string>& fields, int window_start,
                       std::vector<ScheduleEntry>& schedule, RowFault& fault) {
  schedule.clear();
  for (const int column : {COL_CALLS, COL_PUTS}) {
    if (!layout.has(column)) continue;
    // The index is used without a bounds check, so the row must have as many fields as the layout;
    // record_from_row tests that.
    const int field = layout.field_of[static_cast<std::size_t>(column)];
    const std::string_view text = fields[static_cast<std::size_t>(field)];
    std::size_t start = 0;
    while (start <= text.size()) {
      // With no further semicolon, find gives npos and min turns it into the text's length; start
      // then becomes length + 1 and ends the loop.
      const std::size_t end = std::min(text.find(';', start), text.size());
      const std::string_view entry = trimmed(text.substr(start, end - start));
      start = end + 1;
      // Skipping blanks lets an empty column or a trailing semicolon pass without a fault.
      if (entry.empty()) continue;
      const std::size_t colon = entry.find(':');
      CalDate date;
      double price = 0;
      // The missing colon is tested first, so the substr calls after it work on a real position.
      if (colon == std::string_view::npos || !read_date(trimmed(entry.substr(0, colon)), window_start, date) ||
          !read_number(trimmed(entry.substr(colon + 1)), price)) {
        fault = {field, quoted(entry) + " is not a date and a price (YYYY-MM-DD:price)"};
        return false;
      }
      schedule.push_back({column == COL_CALLS ? ScheduleKind::CALL : ScheduleKind::PUT, date, price});
    }
  }
  return true;
}

bool record_from_row(const InputLayout& layout, const std::vector<std::string>& fields,
                     const MappingContext& context, SecurityRecord& record, RowFault& fault) {
  // The record is reset before any check, so a failed row leaves a new or partly filled record and
  // nothing from the row before.
  record = new_security_record();
  if (fields.size() != layout.field_count()) {
    // -1 means that the fault belongs to the row as a whole and not to one field.
    fault.field = -1;
    fault.reason = "the row has " + std::to_string(fields.size()) + " fields, the header " +
                   std::to_string(layout.field_count());
    return false;
  }
  RowReader reader(context, record);
  // Pass 0 reads just the security type, pass 1 the rest from left to right. A bad type is
  // therefore reported ahead of a bad field that stands before it in the row.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const int column = layout.columns[i];
      if (read_first(column) != (pass == 0)) continue;
      if (!reader.read(column, fields[i], fault.reason)) {
        fault.field = static_cast<int>(i);
        return false;
      }
    }
  }
  return true;
}

// Tells the two forms apart by length and dash positions. The ten-character form carries its full
// year and makes no use of window_start. out is left alone when the date is refused.
bool read_date(std::string_view s, int window_start, CalDate& out) {
  if (s.size() == 10 && s[4] == '-' && s[7] == '-' && all_digits(s.substr(0, 4)) &&
      all_digits(s.substr(5, 2)) && all_digits(s.substr(8, 2))) {
    const int year = digits_value(s.substr(0, 4));
    const int month = digits_value(s.substr(5, 2));
    const int day = digits_value(s.substr(8, 2));
    // The month is tested before days_in_month is called with it. Four digits give at most 9999,
    // which fits the int16_t casts below.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
    out = CalDate{static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day)};
    return true;
  }
  if (s.size() == 8 && s[2] == '-' && s[5] == '-' && all_digits(s.substr(0, 2)) &&
      all_digits(s.substr(3, 2)) && all_digits(s.substr(6, 2))) {
    // Reorders MM-DD-YY into the record's YYMMDD: 03-15-27 becomes 270315. It must pass
    // valid_date_text before it is parsed.
    const DateText text = {s[6], s[7], s[0], s[1], s[3], s[4]};
    if (!valid_date_text(text, window_start)) return false;
    out = parse_date_text(text, window_start);
    return true;
  }
  return false;
}

// Writes both forms of the date so that they agree. The text keeps two digits of the year, 27 for
// 1927 and 2027 alike, and only the numbers tell them apart.
void put_date(SecurityRecord& record, int column, const CalDate& d) {
  const int yy = d.year % 100;
  const char text[6] = {static_cast<char>('0' + yy / 10), static_cast<char>('0' + yy % 10),
                        static_cast<char>('0' + d.month / 10), static_cast<char>('0' + d.month % 10),
                        static_cast<char>('0' + d.day / 10), static_cast<char>('0' + d.day % 10)};
  std::memcpy(date_text(record, column), text, sizeof text);
  set_date_numbers(record, column, d);
}

}  // namespace tarvelin::batch
