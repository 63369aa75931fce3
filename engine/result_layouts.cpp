// The three result layouts. Their order is the order of computation: every row reads only items of
// rows above it. Rows with a value row of 0 are computed for later rows only.
#include "engine/result_items.h"

namespace tarvelin {

namespace {

// A row computed for later rows, never painted.
constexpr LayoutRow hidden(const char* name, int16_t item) { return LayoutRow{name, 0, 0, 0, 0, item, nullptr}; }
// Item 0 is what ends a walk over a layout, so this row must stay last in each table; without it
// the walk would read past the array. It has no label and no positions, and it is not counted
// among the rows to compute.
constexpr LayoutRow kEnd{nullptr, 0, 0, 0, 0, 0, nullptr};

// Discount securities.
constexpr LayoutRow kDiscountLayout[] = {
    hidden("B:", ITEM_B),
    hidden("DSM:", ITEM_DSM),
    {nullptr, 0, 0, 12, 30, ITEM_WHEN_ISSUED_TEXT, nullptr},
    {"Dollar Price:", 0, 0, 16, 17, ITEM_PRICE_TO_MATURITY, call_applies},
    hidden(nullptr, ITEM_REDEMPTION_CASE),
    hidden("DSR:", ITEM_DSR),
    hidden("Redemption Value:", ITEM_REDEMPTION_VALUE),
    {"Dollar Price:", 16, 1, 16, 17, ITEM_DOLLAR_PRICE, nullptr},
    {nullptr, 0, 0, 16, 31, ITEM_PRICE_32NDS, nullptr},
    {"Discount Rate:", 17, 1, 17, 19, ITEM_DISCOUNT_RATE, nullptr},
    {"$ Value of 1 BP:", 18, 1, 18, 21, ITEM_BP_VALUE, nullptr},
    {"Bond Equiv Yield:", 19, 1, 19, 19, ITEM_BE_YIELD, nullptr},
    {"CD Equiv Yield:", 20, 1, 20, 19, ITEM_CDE_YIELD, nullptr},
    kEnd,
};

// Interest at maturity.
constexpr LayoutRow kAtMaturityLayout[] = {
    hidden("A:", ITEM_A),
    hidden("B:", ITEM_B),
    hidden("DIC:", ITEM_DIC),
    hidden("DIM:", ITEM_DIM),
    hidden("DSC:", ITEM_DSC),
    hidden("DSM:", ITEM_DSM),
    {nullptr, 0, 0, 12, 30, ITEM_WHEN_ISSUED_TEXT, nullptr},
    {nullptr, 0, 0, 14, 1, ITEM_TO_MATURITY_TEXT, call_applies},
    {"Dollar Price", 13, 15, 14, 15, ITEM_PRICE_TO_MATURITY, call_applies},
    {"Yield", 13, 32, 14, 29, ITEM_YIELD_TO_MATURITY, call_applies},
    {nullptr, 0, 0, 15, 1, ITEM_TO_CALL_TEXT, call_applies},
    {"Dollar Price:", 0, 0, 15, 15, ITEM_PRICE_TO_CALL, call_applies},
    {"Yield:", 0, 0, 15, 29, ITEM_YIELD_TO_CALL, call_applies},
    hidden(nullptr, ITEM_REDEMPTION_CASE),
    hidden("DIR:", ITEM_DIR),
    hidden("DSR:", ITEM_DSR),
    hidden("Redemption Value:", ITEM_REDEMPTION_VALUE),
    {"Dollar Price:", 16, 1, 16, 15, ITEM_DOLLAR_PRICE, nullptr},
    {nullptr, 0, 0, 16, 28, ITEM_PRICE_32NDS, nullptr},
    {"Yield:", 18, 1, 18, 9, ITEM_YIELD, nullptr},
    hidden("Accrued Interest per $100:", ITEM_ACCRUED_INTEREST),
    {"$ Value of 1 BP:", 17, 1, 17, 21, ITEM_BP_VALUE, nullptr},
    {"Val 1/32:", 18, 21, 18, 31, ITEM_VAL_32ND, nullptr},
    {"Val 1/4:", 18, 21, 18, 31, ITEM_VAL_QUARTER, nullptr},
    {"CDE Yld:", 19, 21, 19, 29, ITEM_CDE_YIELD, cde_yield_shown},
    {"Discount Basis Equiv:", 20, 1, 20, 29, ITEM_DISCOUNT_BASIS_EQUIV, nullptr},
    {"BE Yld:", 19, 1, 19, 9, ITEM_BE_YIELD, nullptr},
    {"Breakeven Financing Rate:", 21, 1, 21, 29, ITEM_BREAKEVEN_RATE, nullptr},
    {"After Tax Yield:", 22, 1, 22, 29, ITEM_AFTER_TAX_YIELD, nullptr},
    kEnd,
};

// Periodic coupons.
constexpr LayoutRow kPeriodicLayout[] = {
    hidden("Last Cpn Date:", ITEM_LAST_CPN_DATE),
    hidden("Settle Date:", ITEM_SETTLE_DATE),
    hidden("Begin Date:", ITEM_BEGIN_DATE),
    hidden("Maturity Date:", ITEM_MATURITY_DATE),
    hidden("First Cpn Date:", ITEM_FIRST_CPN_DATE),
    hidden("Call Date:", ITEM_CALL_DATE),
    hidden("A:", ITEM_A),
    hidden("Pds Begin to First:", ITEM_PDS_BEGIN_TO_FIRST),
    hidden("Pds Begin to Settle:", ITEM_PDS_BEGIN_TO_SETTLE),
    hidden("N to Call:", ITEM_N_TO_CALL),
    hidden("Pds Last to Maturity:", ITEM_PDS_LAST_TO_MATURITY),
    hidden("N to Maturity:", ITEM_N_TO_MATURITY),
    hidden("Pds Settle to First:", ITEM_PDS_SETTLE_TO_FIRST),
    hidden("Days Begin to Next:", ITEM_DBN),
    hidden("Days in Begin Pd:", ITEM_DBP),
    hidden("Days in Mat Pd:", ITEM_DMP),
    hidden("Days in Settle Pd:", ITEM_E),
    hidden("Days Mat to Next:", ITEM_DAYS_MAT_TO_NEXT),
    hidden("Days Prev to Begin:", ITEM_DAYS_PREV_TO_BEGIN),
    hidden("DPM:", ITEM_DPM),
    hidden("DPS:", ITEM_DPS),
    hidden("DSM:", ITEM_DSM),
    hidden("DSN:", ITEM_DSN),
    hidden("Periods Accrued:", ITEM_PERIODS_ACCRUED),
    {nullptr, 0, 0, 12, 30, ITEM_WHEN_ISSUED_TEXT, nullptr},
    {nullptr, 0, 0, 14, 1, ITEM_TO_MATURITY_TEXT, call_applies},
    {"Dollar Price", 13, 15, 14, 15, ITEM_PRICE_TO_MATURITY, call_applies},
    {"Yield", 13, 32, 14, 29, ITEM_YIELD_TO_MATURITY, call_applies},
    {nullptr, 0, 0, 15, 1, ITEM_TO_CALL_TEXT, call_applies},
    {"Dollar Price:", 0, 0, 15, 15, ITEM_PRICE_TO_CALL, call_applies},
    {"Yield:", 0, 0, 15, 29, ITEM_YIELD_TO_CALL, call_applies},
    hidden(nullptr, ITEM_REDEMPTION_CASE),
    hidden("N to Redemption:", ITEM_N_TO_REDEMPTION),
    hidden("Redemption Value:", ITEM_REDEMPTION_VALUE),
    {"Dollar Price:", 16, 1, 16, 15, ITEM_DOLLAR_PRICE, nullptr},
    {nullptr, 0, 0, 16, 28, ITEM_PRICE_32NDS, nullptr},
    {"Yield:", 18, 1, 18, 9, ITEM_YIELD, nullptr},
    hidden("Accrued Interest per $100:", ITEM_ACCRUED_INTEREST),
    {"$ Value of 1 BP:", 17, 1, 17, 21, ITEM_BP_VALUE, nullptr},
    {"Val 1/32:", 18, 21, 18, 31, ITEM_VAL_32ND, nullptr},
    {"Val 1/4:", 18, 21, 18, 31, ITEM_VAL_QUARTER, nullptr},
    {"Mod Dur:", 19, 1, 19, 10, ITEM_MOD_DUR, nullptr},
    {"Adj Mod:", 19, 21, 19, 30, ITEM_ADJ_MOD, nullptr},
    {"Convex:", 20, 1, 20, 9, ITEM_CONVEXITY, nullptr},
    {"Duration:", 20, 21, 20, 30, ITEM_DURATION, nullptr},
    {"Breakeven O/N Finance Rate:", 21, 1, 21, 29, ITEM_BREAKEVEN_RATE, nullptr},
    {"Semi-Annual Equiv Yield:", 22, 1, 22, 29, ITEM_SEMIANNUAL_EQUIV, nullptr},
    {"After Tax Yield:", 19, 42, 19, 70, ITEM_AFTER_TAX_YIELD, nullptr},
    {"Taxable Coupon Equiv:", 20, 42, 20, 70, ITEM_TAXABLE_EQUIV, nullptr},
    {"Yield w/ Reinvestment:", 21, 42, 21, 70, ITEM_REINVESTMENT_YIELD, nullptr},
    // The label area is rewritten with the reinvestment yield when the item is computed.
    {"FV per MM @                      ", 22, 42, 22, 64, ITEM_FV_PER_MM, nullptr},
    kEnd,
};

// The subtraction takes out the closing row: 52 entries less kEnd give 51. ResultRun::cells holds
// kMaxLayoutRows cells and a row yields at most one, so the longest table sets the size; the other
// two have 13 and 29 rows. Adding or removing a periodic row stops the build until the constant is
// changed with it.
static_assert(sizeof(kPeriodicLayout) / sizeof(LayoutRow) - 1 == kMaxLayoutRows);

}  // namespace

// The pointer is to a static table that outlives every run, and the caller neither owns nor
// changes it. A row is identified by its item, not by its position: Val 1/32 and Val 1/4 both use
// row 18, column 31, and the discount layout has two prices at row 16, column 17.
const LayoutRow* result_layout(int cpntype) {
  switch (cpntype) {
    // This table has no call rows above the redemption case because that item answers "to
    // maturity" for a discount security before it reads any call price or yield. DSR then copies
    // DSM, which is why DSM stands near the top.
    case CPN_DISCOUNT: return kDiscountLayout;
    // A, DIC and DIM come before DSC and DSM because on a 30/360 basis those two are differences
    // of them: DIM 180 less A 60 gives DSM 120. The prices and yields to call and to maturity must
    // precede the redemption case, which compares them, and DIR and DSR follow it because they
    // pick their value by its answer.
    case CPN_AT_MATURITY: return kAtMaturityLayout;
    case CPN_SEMIANNUAL:
    // One table serves both types because the schedule items take the number of coupons from the
    // record's cuponperyr, not from the type. The last coupon and settlement dates lead, since the
    // begin and first coupon dates are found from them, and the period and day counts come after
    // all the dates. DPM must stay above DSM, and A, DBN, E and DPS above DSN, which read them.
    case CPN_ANNUAL: return kPeriodicLayout;
    // A caller must test for null before it reads the first row.
    default: return nullptr;
  }
}

}  // namespace tarvelin
