#include "batch/record_fields.h"

#include <cassert>

#include "engine/conventions.h"

namespace tarvelin::batch {

namespace {

// The screen's pictures hold four integer digits for rates and prices ("-zzz9.999%",
// "-z,zz9.9999999") and seven for the par amount in thousands ("zzzz,zz9.99999").
constexpr double kRateLimit = 10000;
constexpr double kParLimit = 10000000;

}  // namespace

bool is_date_column(int column) {
  switch (column) {
    case COL_SETTLEMENT: case COL_MATURITY: case COL_ISSUE: case COL_FIRST_COUPON:
    case COL_LAST_FULL_COUPON: case COL_CALL_DATE: case COL_HORIZON: return true;
    default: return false;
  }
}

char* date_text(SecurityRecord& r, int column) {
  switch (column) {
    case COL_SETTLEMENT: return r.settle;
    case COL_MATURITY: return r.maturity;
    case COL_ISSUE: return r.issue;
    case COL_FIRST_COUPON: return r.firstcupon;
    case COL_LAST_FULL_COUPON: return r.lastfulcpn;
    case COL_CALL_DATE: return r.calldate;
    default: break;
  }
  assert(column == COL_HORIZON);
  return r.horizon;
}

CalDate date_numbers(const SecurityRecord& r, int column) {
  switch (column) {
    case COL_SETTLEMENT: return settle_date(r);
    case COL_MATURITY: return maturity_date(r);
    case COL_ISSUE: return issue_date(r);
    case COL_FIRST_COUPON: return first_coupon_date(r);
    case COL_LAST_FULL_COUPON: return last_full_coupon_date(r);
    case COL_CALL_DATE: return call_date(r);
    default: break;
  }
  assert(column == COL_HORIZON);
  return horizon_date(r);
}

void set_date_numbers(SecurityRecord& r, int column, const CalDate& d) {
  switch (column) {
    case COL_SETTLEMENT: r.dsettle_y = d.year; r.dsettle_m = d.month; r.dsettle_d = d.day; return;
    case COL_MATURITY: r.dmaturity_y = d.year; r.dmaturity_m = d.month; r.dmaturity_d = d.day; return;
    case COL_ISSUE: r.dissue_y = d.year; r.dissue_m = d.month; r.dissue_d = d.day; return;
    case COL_FIRST_COUPON: r.dfirstcupon_y = d.year; r.dfirstcupon_m = d.month; r.dfirstcupon_d = d.day; return;
    case COL_LAST_FULL_COUPON: r.dlastfulcpn_y = d.year; r.dlastfulcpn_m = d.month; r.dlastfulcpn_d = d.day; return;
    case COL_CALL_DATE: r.dcalldate_y = d.year; r.dcalldate_m = d.month; r.dcalldate_d = d.day; return;
    default: break;
  }
  assert(column == COL_HORIZON);
  r.dhorizon_y = d.year;
  r.dhorizon_m = d.month;
  r.dhorizon_d = d.day;
}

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

NumberRange number_range(int column) {
  if (column == COL_PAR) return {kParLimit, false};
  return {kRateLimit, true};
}

}  // namespace tarvelin::batch
