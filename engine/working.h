// How a calculation reached its price: the formula it took by name, the cash flows that formula
// discounts with each one's time, discount factor and present value, and the sums a reader checks
// against the figures shown (the present values add up to the price with its accrued interest;
// less the formula's accrued interest they give the price before concession and rounding). Read
// from a calculated record, its items and the trace of the same calculation (calc_trace.h): the
// flows are the terms of the formula that run took, in its own discounting, never a formula of
// their own. Pure functions; nothing here fails.
#pragma once

#include <vector>

#include "engine/calc_trace.h"
#include "engine/calendar.h"
#include "engine/item_values.h"
#include "engine/security_record.h"

namespace tarvelin {

// The formula a price or yield came from.
enum class FormulaTaken : uint8_t {
  DISCOUNT_AT_RATE,     // a discount security at a discount rate: RV (1 - d DSR / B)
  DISCOUNT_AT_YIELD,    // a discount security at a money-market yield: RV / (1 + y DSR / B)
  DISCOUNT_AT_PRICE,    // a discount security at its price
  AT_MATURITY,          // interest at maturity, simple interest from issue
  ONE_PERIOD,           // one period or less to redemption, at simple interest
  ODD_LAST_PERIOD,      // settlement in an odd last period, at simple interest
  SEVERAL_PERIODS,      // several periods compounded
  SEVERAL_TREASURY,     // several periods, the first at simple interest (US Treasury)
};
// The formula's name and its expression, as the working view prints them.
const char* formula_name(FormulaTaken formula);
const char* formula_expression(FormulaTaken formula);

// One payment: its date, amount per 100 par, time from settlement (coupon periods for a periodic
// security, years of B days otherwise), discount factor and present value (amount × factor).
struct CashFlow {
  CalDate date;
  double amount = 0;
  double time = 0;
  double discount = 0;
  double present_value = 0;
};

struct Working {
  FormulaTaken formula = FormulaTaken::SEVERAL_PERIODS;
  bool to_call = false;
  // The rate the flows are discounted at: per period for a periodic security, annual otherwise
  // (a fraction); for a discount security at a rate, the discount rate.
  double rate = 0;
  // The formula's terms: for a periodic security its pricing form; p0, p1, p2 of a one-period form.
  std::optional<PeriodicForm> form;
  std::vector<CashFlow> flows;
  double sum_present_value = 0;  // the price with the formula's accrued interest
  double accrued = 0;            // the accrued interest the formula subtracts
  double clean = 0;              // sum_present_value - accrued: the price before concession and rounding
  // Dates of the schedule around settlement (periodic securities): the coupon dates before and
  // after the effective settlement, and whether the schedule runs on month ends.
  CalDate previous_coupon, next_coupon;
  bool month_end = false;
  CalDate effective_settlement;
};

// The working of a calculated record: requires items and trace from one run_results of it.
Working working_of(const SecurityRecord& record, const ResultItems& items, const CalcTrace& trace);

}  // namespace tarvelin
