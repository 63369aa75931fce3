// The engine for a caller outside the program: fill a SecurityRecord, run a calculation, read any
// result item. A calculation checks the record as the Calculate command does and, when the check
// passes, computes every result of the record's coupon type into a caller-owned ResultItems.
// Nothing here reads the clock, a file or the screen.
//
//   SecurityRecord r = new_security_record();
//   r.sectype = 1; r.cpntype = CPN_SEMIANNUAL; r.acctbasis = BASIS_ACT_ACT;
//   r.yldmethod = YLD_SIA; r.roundmeth = ROUND_HALF_UP; r.pricedigit = 6; r.cuponperyr = 2;
//   r.coupon = 8; r.tradebasis = BASIS_YIELD; r.tradevalue = 9;
//   set_record_date(r, RecordDate::SETTLE, "080101", 1976);
//   set_record_date(r, RecordDate::MATURITY, "160101", 1976);
//   ResultItems items;
//   Calculation c = calculate(r, items);
//   if (c.calculated) price = items[ITEM_DOLLAR_PRICE];   // else show c.message
#pragma once

#include <string>
#include <string_view>

#include "engine/item_values.h"
#include "engine/record_dates.h"
#include "engine/result_items.h"
#include "engine/security_record.h"

namespace tarvelin {

// A record with nothing given: every byte 0 and no security type (sectype -1).
SecurityRecord new_security_record();

// Sets one date of the record from six characters YYMMDD, the year taken from the hundred-year
// window that starts at window_start (a program run today passes the current year - 50): the
// text and its year, month and day numbers. An empty text clears the date. Returns false and
// leaves the record unchanged when the text is neither empty nor a valid date.
bool set_record_date(SecurityRecord& record, RecordDate which, std::string_view yymmdd,
                     int window_start);

// The outcome of a calculation: calculated, or the check's message for the user.
struct Calculation {
  bool calculated = false;
  std::string message;
};

// Checks the record (required fields, then the consistency of its dates) and, when it passes,
// computes every result of its coupon type into items; items that do not apply keep their values.
// The record's coupon type, accounting basis, yield method, rounding method, price digits and
// coupons a year must already hold its security type's conventions.
Calculation calculate(const SecurityRecord& record, ResultItems& items);

// The value of item n (1 to 63) and, for a text item, its text (nullptr otherwise): items[n] and
// item_text(items, n); result_item(n).name is its label.

}  // namespace tarvelin
