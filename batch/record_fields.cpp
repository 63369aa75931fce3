/*
 * Ties a column number to its place in a SecurityRecord. Dates go through one table that gives
 * each column's RecordDate, and the engine's record functions then read or write them; numbers go
 * through switches that return or assign the double by value. The two predicates tell which family
 * a column belongs to, and callers ask them before they use the accessors.
 */
#include "batch/record_fields.h"

#include <cassert>

#include "engine/record_dates.h"

namespace tarvelin::batch {

namespace {

// The screen's pictures hold four integer digits for rates and prices ("-zzz9.999%",
// "-z,zz9.9999999") and seven for the par amount in thousands ("zzzz,zz9.99999").
constexpr double kRateLimit = 10000;
constexpr double kParLimit = 10000000;

// The record's date of each date column.
struct DateColumn {
  int column;
  RecordDate date;
};
// is_date_column answers from this table too, so a date column added here is at once both
// recognised and readable.
constexpr DateColumn kDateColumns[] = {
    {COL_SETTLEMENT, RecordDate::SETTLE},         {COL_MATURITY, RecordDate::MATURITY},
    {COL_ISSUE, RecordDate::ISSUE},               {COL_FIRST_COUPON, RecordDate::FIRST_COUPON},
    {COL_LAST_FULL_COUPON, RecordDate::LAST_FULL_COUPON}, {COL_CALL_DATE, RecordDate::CALL},
    {COL_HORIZON, RecordDate::HORIZON},
};

// Gives nullptr for a column that holds no date; otherwise the pointer leads into the static table
// and stays valid.
const RecordDate* date_of_column(int column) {
  for (const DateColumn& c : kDateColumns)
    if (c.column == column) return &c.date;
  return nullptr;
}

RecordDate date_column(int column) {
  const RecordDate* date = date_of_column(column);
  assert(date != nullptr);
  return *date;
}

}  // namespace

bool is_date_column(int column) { return date_of_column(column) != nullptr; }

char* date_text(SecurityRecord& r, int column) { return record_date_text(r, date_column(column)); }

CalDate date_numbers(const SecurityRecord& r, int column) { return record_date(r, date_column(column)); }

void set_date_numbers(SecurityRecord& r, int column, const CalDate& d) {
  set_record_date_numbers(r, date_column(column), d);
}

// Must name the same columns as number_of and set_number, which handle COL_HORIZON_VALUE after
// their switch.
bool is_number_column(int column) {
  switch (column) {
    case COL_COUPON: case COL_TRADE_VALUE: case COL_CALL_PRICE: case COL_CONCESSION:
    case COL_TAX_COUPON: case COL_TAX_GAIN: case COL_REINVESTMENT: case COL_PAR:
    case COL_HORIZON_VALUE: return true;
    default: return false;
  }
}

double number_of(const SecurityRecord& r, int column) {
  switch (column) {
    case COL_COUPON: return r.coupon;
    case COL_TRADE_VALUE: return r.tradevalue;
    case COL_CALL_PRICE: return r.callprice;
    case COL_CONCESSION: return r.concession;
    case COL_TAX_COUPON: return r.cpntaxrate;
    case COL_TAX_GAIN: return r.gaintaxrat;
    case COL_REINVESTMENT: return r.revestment;
    case COL_PAR: return r.paramt;
    default: break;
  }
  // A column the switch does not name ends up here; where assertions are compiled in, one that is
  // no number column stops at this line.
  assert(column == COL_HORIZON_VALUE);
  return r.hrznvalue;
}

void set_number(SecurityRecord& r, int column, double x) {
  switch (column) {
    case COL_COUPON: r.coupon = x; return;
    case COL_TRADE_VALUE: r.tradevalue = x; return;
    case COL_CALL_PRICE: r.callprice = x; return;
    case COL_CONCESSION: r.concession = x; return;
    case COL_TAX_COUPON: r.cpntaxrate = x; return;
    case COL_TAX_GAIN: r.gaintaxrat = x; return;
    case COL_REINVESTMENT: r.revestment = x; return;
    case COL_PAR: r.paramt = x; return;
    default: break;
  }
  assert(column == COL_HORIZON_VALUE);
  r.hrznvalue = x;
}

// The limit itself is refused: a rate of 9999.99 fits and 10000 does not, while par runs from 0 to
// just under 10000000.
NumberRange number_range(int column) {
  if (column == COL_PAR) return {kParLimit, false};
  return {kRateLimit, true};
}

}  // namespace tarvelin::batch
