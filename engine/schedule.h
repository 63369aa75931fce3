// The coupon schedule of a calculation and the thirty-two schedule items (1 to 32): key dates,
// accrued days, day counts between settlement, coupon dates and maturity, and the period counts of
// odd first and last periods. Each item routine reads the record and items computed before it in
// the layout order, and returns the item's value; the results run stores it. Pure functions of
// their arguments and of the items, except that within a results run the anchor dates are read
// from the items once (the run's memo); nothing fails.
#pragma once

#include "engine/item_values.h"
#include "engine/security_record.h"

namespace tarvelin {

// The schedule date near target (coupon_date_near); target itself when the step is not one the
// schedules allow (coupons a year other than 1, 2, 3, 4, 6 or 12).
CalDate sched(const CalDate& anchor, const CalDate& target, int step, bool inclusive);

// The dates the later schedule items count from: L, S, B, M and F (items 4, 6, 1, 5 and 3) as
// calendar dates, with the coupons a year and the effective accounting basis.
struct ScheduleAnchors {
  CalDate L, S, B, M, F;
  int f, basis;
};
// Requires items 1 and 3 to 6 of the calculation.
ScheduleAnchors schedule_anchors(const SecurityRecord& record, const ResultItems& items);

// The issue date when it is given and after the settlement date (a when-issued trade), otherwise
// the settlement date.
CalDate effective_settlement(const SecurityRecord& record);
// The call date when the redemption case (item 32) is to call, otherwise the maturity date.
CalDate redemption_date(const SecurityRecord& record, const ResultItems& items);

// The six odd-period terms of the price formulas. G33 and No Odd Cpn replace them by the values
// of a regular schedule: DBN 0, DPM 0, PBF 1, PBS 0, PLM 1 when periods follow the last coupon,
// PSF 1 when settlement falls on a schedule date ahead of the first coupon.
struct OddPeriodTerms {
  double DBN, DPM, PBF, PBS, PLM, PSF;
};
OddPeriodTerms odd_period_terms(const SecurityRecord& record, const ResultItems& items);

// The schedule item routines, by item. Each returns the item's value.
// 1: the date interest accrues from. The last full coupon in an odd last period; the issue date
// while settlement is before the first coupon (the one given, else the first the schedule gives
// after issue); otherwise the schedule date on or before settlement.
double item_begin_date(const SecurityRecord& record, ResultItems& items);           // 1
double item_call_date(const SecurityRecord& record, ResultItems& items);            // 2
double item_first_cpn_date(const SecurityRecord& record, ResultItems& items);       // 3
double item_last_cpn_date(const SecurityRecord& record, ResultItems& items);        // 4
double item_maturity_date(const SecurityRecord& record, ResultItems& items);        // 5
double item_settle_date(const SecurityRecord& record, ResultItems& items);          // 6
double item_accrued_days(const SecurityRecord& record, ResultItems& items);         // 7
double item_days_of_year(const SecurityRecord& record, ResultItems& items);         // 8
double item_days_begin_to_next(const SecurityRecord& record, ResultItems& items);   // 9
double item_days_in_begin_pd(const SecurityRecord& record, ResultItems& items);     // 10
double item_days_in_mat_pd(const SecurityRecord& record, ResultItems& items);       // 11
double item_days_in_settle_pd(const SecurityRecord& record, ResultItems& items);    // 12
double item_days_issue_to_call(const SecurityRecord& record, ResultItems& items);   // 13
double item_days_issue_to_mat(const SecurityRecord& record, ResultItems& items);    // 14
double item_days_issue_to_red(const SecurityRecord& record, ResultItems& items);    // 15
double item_days_mat_to_next(const SecurityRecord& record, ResultItems& items);     // 16
double item_days_prev_to_begin(const SecurityRecord& record, ResultItems& items);   // 17
double item_days_prev_to_mat(const SecurityRecord& record, ResultItems& items);     // 18
double item_days_prev_to_settle(const SecurityRecord& record, ResultItems& items);  // 19
double item_days_settle_to_call(const SecurityRecord& record, ResultItems& items);  // 20
double item_days_settle_to_mat(const SecurityRecord& record, ResultItems& items);   // 21
double item_days_settle_to_next(const SecurityRecord& record, ResultItems& items);  // 22
double item_days_settle_to_red(const SecurityRecord& record, ResultItems& items);   // 23
double item_n_to_redemption(const SecurityRecord& record, ResultItems& items);      // 24
double item_pds_begin_to_first(const SecurityRecord& record, ResultItems& items);   // 25
double item_pds_begin_to_settle(const SecurityRecord& record, ResultItems& items);  // 26
double item_n_to_call(const SecurityRecord& record, ResultItems& items);            // 27
double item_pds_last_to_mat(const SecurityRecord& record, ResultItems& items);      // 28
double item_n_to_maturity(const SecurityRecord& record, ResultItems& items);        // 29
double item_pds_settle_to_first(const SecurityRecord& record, ResultItems& items);  // 30
double item_periods_accrued(const SecurityRecord& record, ResultItems& items);      // 31
// 32: to call when the security is not a discount one, has a call, and the call is the worse case:
// at a yield its price is lower, at a price its yield is lower. Reads items 58, 60, 61 and 63.
double item_redemption_case(const SecurityRecord& record, ResultItems& items);      // 32

}  // namespace tarvelin
