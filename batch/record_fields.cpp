#include "batch/record_fields.h"

#include <cassert>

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

DateSlot date_slot(SecurityRecord& r, int column) {
  switch (column) {
    case COL_SETTLEMENT: return {r.settle, &r.dsettle_y, &r.dsettle_m, &r.dsettle_d};
    case COL_MATURITY: return {r.maturity, &r.dmaturity_y, &r.dmaturity_m, &r.dmaturity_d};
    case COL_ISSUE: return {r.issue, &r.dissue_y, &r.dissue_m, &r.dissue_d};
    case COL_FIRST_COUPON: return {r.firstcupon, &r.dfirstcupon_y, &r.dfirstcupon_m, &r.dfirstcupon_d};
    case COL_LAST_FULL_COUPON:
      return {r.lastfulcpn, &r.dlastfulcpn_y, &r.dlastfulcpn_m, &r.dlastfulcpn_d};
    case COL_CALL_DATE: return {r.calldate, &r.dcalldate_y, &r.dcalldate_m, &r.dcalldate_d};
    default: break;
  }
  assert(column == COL_HORIZON);
  return {r.horizon, &r.dhorizon_y, &r.dhorizon_m, &r.dhorizon_d};
}

bool is_number_column(int column) {
  switch (column) {
    case COL_COUPON: case COL_TRADE_VALUE: case COL_CALL_PRICE: case COL_CONCESSION:
    case COL_TAX_COUPON: case COL_TAX_GAIN: case COL_REINVESTMENT: case COL_PAR:
    case COL_HORIZON_VALUE: return true;
    default: return false;
  }
}

double& number_slot(SecurityRecord& r, int column) {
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

NumberRange number_range(int column) {
  if (column == COL_PAR) return {kParLimit, false};
  return {kRateLimit, true};
}

}  // namespace tarvelin::batch
