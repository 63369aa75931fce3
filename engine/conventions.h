// What a record's codes mean for a calculation: its numeric dates as calendar dates (through the
// record's table of dates, record_dates.h), and the conventions every formula asks about
// (periodic coupons, a call, the yield methods that ignore odd coupon dates). Pure inline readers
// of the SecurityRecord; nothing here changes the record.
#pragma once

#include "engine/calendar.h"
#include "engine/record_dates.h"
#include "engine/security_record.h"

namespace tarvelin {

inline CalDate settle_date(const SecurityRecord& r) { return record_date(r, RecordDate::SETTLE); }
inline CalDate maturity_date(const SecurityRecord& r) { return record_date(r, RecordDate::MATURITY); }
inline CalDate issue_date(const SecurityRecord& r) { return record_date(r, RecordDate::ISSUE); }
inline CalDate first_coupon_date(const SecurityRecord& r) { return record_date(r, RecordDate::FIRST_COUPON); }
inline CalDate call_date(const SecurityRecord& r) { return record_date(r, RecordDate::CALL); }
inline CalDate last_full_coupon_date(const SecurityRecord& r) {
  return record_date(r, RecordDate::LAST_FULL_COUPON);
}
inline CalDate horizon_date(const SecurityRecord& r) { return record_date(r, RecordDate::HORIZON); }

// Coupon type 3 or 4 with coupons a year: the securities that have a coupon schedule.
inline bool is_periodic(const SecurityRecord& r) {
  return (r.cpntype == CPN_SEMIANNUAL || r.cpntype == CPN_ANNUAL) && r.cuponperyr > 0;
}
// A call date is given and the call price is above 0.
inline bool has_call(const SecurityRecord& r) { return date_given(r.calldate) && r.callprice > 0; }
// G33 and No Odd Cpn ignore the odd first and last coupon dates.
inline bool ignores_odd_dates(const SecurityRecord& r) {
  return r.yldmethod == YLD_G33 || r.yldmethod == YLD_NO_ODD_CPN;
}
// Forced Par with a yield or discount rate equal to the coupon: the price is exactly 100.
inline bool forced_par_at_coupon(const SecurityRecord& r) {
  return r.yldmethod == YLD_FORCED_PAR &&
         (r.tradebasis == BASIS_YIELD || r.tradebasis == BASIS_DISCOUNT) && r.tradevalue == r.coupon;
}

}  // namespace tarvelin
