// The checks a security passes before any result is computed, and the smaller pair the horizon
// return needs. Each check reports which tests failed (one bit each) and the exact message the
// screen shows for them; the checks never change the record and never show anything themselves.
#pragma once

#include <cstdint>
#include <string>

#include "engine/security_record.h"

namespace tarvelin {

// The outcome of a check: passed, or the failed tests' bits with the message that lists them.
struct CheckResult {
  bool passed = true;
  uint32_t bits = 0;    // the failed tests, as the bit table of each check gives them
  std::string message;  // empty when passed
};

// Fields every calculation needs: security type (1), settlement (2), maturity (4), issue date of
// an interest-at-maturity security (8), a positive price when quoted on a price (16), the call
// price when a call date is given (32).
CheckResult check_required_fields(const SecurityRecord& record);
// Dates consistent with one another and with the coupon schedule (bits 1 to 512). The record's
// numeric dates must agree with its date texts.
CheckResult check_dates(const SecurityRecord& record);
// Values no security can have (bits 4096 to 32768), each line naming its field, under "The
// values are impossible in the following way(s):": a negative coupon; a trade yield at or below
// the lowest that has a price (-100 times the coupons a year, so that 1 + y / f stays positive;
// for a discount or interest-at-maturity security the yield at which its simple-interest discount
// 1 + y DSM / B reaches 0); a discount rate whose price is at or below 0; a negative call price
// with a call date. (A price at or below 0 is a missing trade value, bit 16 of
// check_required_fields, and a call price of 0 a missing call price.) The dates must be
// consistent.
CheckResult check_values(const SecurityRecord& record);
// check_required_fields, then, only when it passes, check_dates, then, only when that passes,
// check_values.
CheckResult check_security(const SecurityRecord& record);

// Horizon date given (64) and a positive horizon price when quoted on a price (128).
CheckResult check_horizon_fields(const SecurityRecord& record);
// Horizon before maturity (1024) and after settlement (2048).
CheckResult check_horizon_dates(const SecurityRecord& record);
// Horizon values no price at the horizon can come from (bits 65536 and 131072): a horizon yield
// at or below the lowest that has a price (as for check_values, the security settled on the
// horizon date), a horizon discount rate whose price is at or below 0. The dates must be
// consistent.
CheckResult check_horizon_values(const SecurityRecord& record);
// check_horizon_fields, then, only when it passes, check_horizon_dates, then, only when that
// passes, check_horizon_values.
CheckResult check_horizon(const SecurityRecord& record);

}  // namespace tarvelin
