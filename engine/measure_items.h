// The result items after the schedule: the prices and yields to call and to maturity from the
// trade value, the redemption case's price (also in 32nds), yield and redemption value, accrued
// interest, the risk measures (durations, convexity, basis-point and tick values), the equivalent
// yields, the tax measures and the reinvestment measures. Each routine reads the record and items
// computed before it in the layout order and returns the item's value; the price in 32nds, the
// reinvestment yield and the future value's label also write their texts into the items table.
// Pure; every quotient that can meet a zero is guarded.
#pragma once

#include "engine/item_values.h"
#include "engine/security_record.h"

namespace tarvelin {

// The terms of holding a periodic security to its redemption, shared by the after-tax yield, the
// yield with reinvestment and the future value: P, AI and RV (items 48, 36, 50), the coupon cp and
// the tax rates tc and tg as fractions, N coupons to come, TF periods to the first, FC the part of
// a full coupon it pays, m the last period's fraction and L its coupon (both 0 to the call), DSN,
// YD the days of the year from settlement, and f coupons a year. Requires the items before the
// after-tax yield in the periodic layout.
struct HoldingTerms {
  double P, AI, RV, cp, tc, tg, N, TF, FC, m, L, DSN, YD, f;
};
HoldingTerms holding_terms(const SecurityRecord& record, const ResultItems& items);

// Writes "(%03.2lf 32nds)" of the 32nds in the fractional part of price into out. 32nds that
// round to 32.00 carry into the next point: the text shows the 32nds of the carried price, 0.00.
void format_32nds(double price, char (&out)[24]);

double item_text_marker(const SecurityRecord& record, ResultItems& items);          // 33, 34, 35
double item_accrued_interest(const SecurityRecord& record, ResultItems& items);     // 36
double item_adj_mod(const SecurityRecord& record, ResultItems& items);              // 37
double item_after_tax_yield(const SecurityRecord& record, ResultItems& items);      // 38
double item_be_yield(const SecurityRecord& record, ResultItems& items);             // 39
double item_breakeven_rate(const SecurityRecord& record, ResultItems& items);       // 40
double item_cde_yield(const SecurityRecord& record, ResultItems& items);            // 41
double item_convexity(const SecurityRecord& record, ResultItems& items);            // 42
double item_discount_basis_equiv(const SecurityRecord& record, ResultItems& items); // 43
double item_discount_rate(const SecurityRecord& record, ResultItems& items);        // 44
double item_duration(const SecurityRecord& record, ResultItems& items);             // 45
double item_fv_per_mm(const SecurityRecord& record, ResultItems& items);            // 46
double item_mod_dur(const SecurityRecord& record, ResultItems& items);              // 47
double item_dollar_price(const SecurityRecord& record, ResultItems& items);         // 48
double item_price_32nds(const SecurityRecord& record, ResultItems& items);          // 49
double item_redemption_value(const SecurityRecord& record, ResultItems& items);     // 50
double item_reinvestment_yield(const SecurityRecord& record, ResultItems& items);   // 51
double item_semiannual_equiv(const SecurityRecord& record, ResultItems& items);     // 52
double item_taxable_equiv(const SecurityRecord& record, ResultItems& items);        // 53
double item_bp_value(const SecurityRecord& record, ResultItems& items);             // 54
double item_val_32nd(const SecurityRecord& record, ResultItems& items);             // 55
double item_val_quarter(const SecurityRecord& record, ResultItems& items);          // 56
double item_yield(const SecurityRecord& record, ResultItems& items);                // 57
double item_price_to_call(const SecurityRecord& record, ResultItems& items);        // 58
double item_price_to_call_32nds(const SecurityRecord& record, ResultItems& items);  // 59
double item_yield_to_call(const SecurityRecord& record, ResultItems& items);        // 60
double item_price_to_maturity(const SecurityRecord& record, ResultItems& items);    // 61
double item_price_to_mat_32nds(const SecurityRecord& record, ResultItems& items);   // 62
double item_yield_to_maturity(const SecurityRecord& record, ResultItems& items);    // 63

}  // namespace tarvelin
