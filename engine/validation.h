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
// check_required_fields, then, only when it passes, check_dates.
CheckResult check_security(const SecurityRecord& record);

// Horizon date given (64) and a positive horizon price when quoted on a price (128).
CheckResult check_horizon_fields(const SecurityRecord& record);
// Horizon before maturity (1024) and after settlement (2048).
CheckResult check_horizon_dates(const SecurityRecord& record);
// check_horizon_fields, then, only when it passes, check_horizon_dates.
CheckResult check_horizon(const SecurityRecord& record);

}  // namespace tarvelin
