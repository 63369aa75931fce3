// The values of one calculation's result items: 63 numbered doubles plus the three texts that some
// items write (the price in 32nds, the reinvestment yield and the future value's label), and,
// during a results run, the run's memo of values several items share. The
// caller owns the table and passes it to every calculation; values start at 0 and keep their last
// value between calculations, so an item that a calculation skips still holds its earlier value.
// Dates are held as date numbers (YYYYMMDD), day and period counts as whole numbers.
#pragma once

#include <array>

#include "engine/calendar.h"

namespace tarvelin {

inline constexpr int kResultItemCount = 63;

// The result items by number. 1 to 32 are the schedule quantities, the rest prices, yields and
// measures.
enum ResultItemNumber : int {
  ITEM_BEGIN_DATE = 1,        // B: the date interest accrues from
  ITEM_CALL_DATE = 2,
  ITEM_FIRST_CPN_DATE = 3,    // F
  ITEM_LAST_CPN_DATE = 4,     // L: the schedule anchor
  ITEM_MATURITY_DATE = 5,     // M
  ITEM_SETTLE_DATE = 6,       // S: settlement, or the issue date of a when-issued trade
  ITEM_A = 7,                 // accrued days
  ITEM_B = 8,                 // days of the year
  ITEM_DBN = 9,               // days from the begin date to the next schedule date
  ITEM_DBP = 10,              // days in the begin period
  ITEM_DMP = 11,              // days in the maturity period
  ITEM_E = 12,                // days in the settlement period
  ITEM_DIC = 13,              // days from issue to call
  ITEM_DIM = 14,              // days from issue to maturity
  ITEM_DIR = 15,              // days from issue to redemption
  ITEM_DAYS_MAT_TO_NEXT = 16,
  ITEM_DAYS_PREV_TO_BEGIN = 17,
  ITEM_DPM = 18,              // days from the previous schedule date to maturity
  ITEM_DPS = 19,              // days from the previous schedule date to settlement
  ITEM_DSC = 20,              // days from settlement to call
  ITEM_DSM = 21,              // days from settlement to maturity
  ITEM_DSN = 22,              // days from settlement to the next schedule date
  ITEM_DSR = 23,              // days from settlement to redemption
  ITEM_N_TO_REDEMPTION = 24,
  ITEM_PDS_BEGIN_TO_FIRST = 25,
  ITEM_PDS_BEGIN_TO_SETTLE = 26,
  ITEM_N_TO_CALL = 27,
  ITEM_PDS_LAST_TO_MATURITY = 28,
  ITEM_N_TO_MATURITY = 29,
  ITEM_PDS_SETTLE_TO_FIRST = 30,
  ITEM_PERIODS_ACCRUED = 31,
  ITEM_REDEMPTION_CASE = 32,  // REDEEM_TO_CALL or REDEEM_TO_MATURITY
  ITEM_TO_CALL_TEXT = 33,
  ITEM_TO_MATURITY_TEXT = 34,
  ITEM_WHEN_ISSUED_TEXT = 35,
  ITEM_ACCRUED_INTEREST = 36,  // per 100 par
  ITEM_ADJ_MOD = 37,
  ITEM_AFTER_TAX_YIELD = 38,
  ITEM_BE_YIELD = 39,
  ITEM_BREAKEVEN_RATE = 40,
  ITEM_CDE_YIELD = 41,
  ITEM_CONVEXITY = 42,
  ITEM_DISCOUNT_BASIS_EQUIV = 43,
  ITEM_DISCOUNT_RATE = 44,
  ITEM_DURATION = 45,
  ITEM_FV_PER_MM = 46,
  ITEM_MOD_DUR = 47,
  ITEM_DOLLAR_PRICE = 48,      // price of the redemption case, after concession and rounding
  ITEM_PRICE_32NDS = 49,
  ITEM_REDEMPTION_VALUE = 50,
  ITEM_REINVESTMENT_YIELD = 51,
  ITEM_SEMIANNUAL_EQUIV = 52,
  ITEM_TAXABLE_EQUIV = 53,
  ITEM_BP_VALUE = 54,          // currency per million par
  ITEM_VAL_32ND = 55,
  ITEM_VAL_QUARTER = 56,
  ITEM_YIELD = 57,             // yield of the redemption case, percent
  ITEM_PRICE_TO_CALL = 58,
  ITEM_PRICE_TO_CALL_32NDS = 59,
  ITEM_YIELD_TO_CALL = 60,
  ITEM_PRICE_TO_MATURITY = 61,
  ITEM_PRICE_TO_MATURITY_32NDS = 62,
  ITEM_YIELD_TO_MATURITY = 63,
};

// Values of the redemption case (item 32): the worse of call and maturity.
inline constexpr double REDEEM_TO_CALL = 33;
inline constexpr double REDEEM_TO_MATURITY = 34;

// Width of the label area of the future value per million, blank-padded.
inline constexpr int kFvLabelWidth = 33;

// What one results run computes once for several items (engine/run_memo.h).
struct RunMemo;
// What a results run used, kept when its caller asks for it (engine/calc_trace.h).
struct CalcTrace;

struct ResultItems {
  std::array<double, kResultItemCount + 1> value{};  // value[n] is item n; value[0] is unused
  char price_32nds[24] = "";       // item 49: "(%03.2lf 32nds)" of the dollar price
  char call_32nds[24] = "";        // item 59: the same of the price to call
  char maturity_32nds[24] = "";    // item 62: the same of the price to maturity
  char reinvestment_text[20] = ""; // item 51 written with its picture's decimals
  char fv_label[kFvLabelWidth + 1] = "FV per MM @                      ";  // item 46's label
  // The memo of the results run in progress, lent by run_results for its length; nullptr outside
  // a run. Computing calls that read the table may fill and read it, never change an item.
  RunMemo* memo = nullptr;
  // The trace the results run in progress keeps, lent by run_results for its length when its
  // caller gave one; nullptr otherwise. The yield items note their solves in it.
  CalcTrace* trace = nullptr;

  double& operator[](int n) { return value[n]; }
  double operator[](int n) const { return value[n]; }
  // The date number held by a date item, as a calendar date.
  CalDate date(int n) const { return number_to_date(value[n]); }
};

}  // namespace tarvelin
