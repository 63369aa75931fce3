/*
 * Walks the layout of a record's coupon type row by row, computes each applicable item into the
 * shared items table, and passes the rows to be shown to one of two callers' collectors: one fills
 * display cells, the other only sets a bit per item. A static table, indexed by item number,
 * supplies each item's predicate, routine, picture and form. Items are computed in layout order,
 * and routines and predicates read the same items table, so a layout must place an item after
 * those it depends on. A memo and an optional trace are lent through the items table for the
 * length of one run.
 */
#include "engine/result_items.h"

#include <cstring>

#include "engine/calc_trace.h"
#include "engine/measure_items.h"
#include "engine/run_memo.h"
#include "engine/schedule.h"

namespace tarvelin {

namespace {

constexpr const char* kNoPicture = "";
// The picture also fixes the cell's width, since fill_cell takes the string's length: changing a
// picture here changes the field size of every item that shares it.
constexpr const char* kPricePicture = "zzz9.9999999";
constexpr const char* kYieldPicture = "-zzz9.999%";
constexpr const char* k32ndsPicture = "xxxxxxxxxxxxx";

constexpr ValueForm kNone = ValueForm::NONE;
constexpr ValueForm kTen = ValueForm::TEN_DECIMALS;
constexpr ValueForm kPic = ValueForm::PICTURE_DECIMALS;
constexpr ValueForm kText = ValueForm::TEXT;

// Role and form are separate settings: the 32nds items pair kText with kValue, while the three
// marker items pair kText with kTextCell.
constexpr CellRole kValue = CellRole::VALUE;
constexpr CellRole kTextCell = CellRole::TEXT;

// A schedule quantity: computed for later items, never shown.
constexpr ResultItemDef schedule_item(const char* name, ItemPredicate p, ItemRoutine r) {
  // The form kNone keeps such an item out of the set returned by run_results_shown, even if a
  // layout row gives it a value position.
  return ResultItemDef{name, kNoPicture, 1, kNone, kValue, p, r};
}

// The position in this table is the item number, so the order must match the ITEM_ constants and
// the numbers other code uses: "N to Redemption:" is 24, "redemption case" 32, "Dollar Price:" 48,
// "yield to maturity" 63. An entry inserted or moved shifts every later item to the wrong routine.
// A null predicate means the item is computed whenever a layout lists it.
constexpr ResultItemDef kItems[kResultItemCount + 1] = {
    {"", kNoPicture, 0, kNone, kValue, nullptr, nullptr},  // items count from 1
    schedule_item("Begin Date:", periodic_applies, item_begin_date),
    schedule_item("Call Date:", periodic_call_applies, item_call_date),
    schedule_item("First Cpn Date:", periodic_applies, item_first_cpn_date),
    schedule_item("Last Cpn Date:", periodic_applies, item_last_cpn_date),
    schedule_item("Maturity Date:", periodic_applies, item_maturity_date),
    schedule_item("Settle Date:", periodic_applies, item_settle_date),
    schedule_item("A:", nullptr, item_accrued_days),
    schedule_item("B:", at_maturity_or_discount, item_days_of_year),
    schedule_item("Days Begin to Next:", periodic_applies, item_days_begin_to_next),
    schedule_item("Days in Begin Pd:", periodic_applies, item_days_in_begin_pd),
    schedule_item("Days in Mat Pd:", periodic_applies, item_days_in_mat_pd),
    schedule_item("Days in Settle Pd:", periodic_applies, item_days_in_settle_pd),
    schedule_item("DIC:", call_applies, item_days_issue_to_call),
    schedule_item("DIM:", nullptr, item_days_issue_to_mat),
    schedule_item("DIR:", nullptr, item_days_issue_to_red),
    schedule_item("Days Mat to Next:", periodic_applies, item_days_mat_to_next),
    schedule_item("Days Prev to Begin:", periodic_applies, item_days_prev_to_begin),
    schedule_item("DPM:", periodic_applies, item_days_prev_to_mat),
    schedule_item("DPS:", periodic_applies, item_days_prev_to_settle),
    schedule_item("DSC:", call_applies, item_days_settle_to_call),
    schedule_item("DSM:", nullptr, item_days_settle_to_mat),
    schedule_item("DSN:", periodic_applies, item_days_settle_to_next),
    schedule_item("DSR:", nullptr, item_days_settle_to_red),
    schedule_item("N to Redemption:", periodic_applies, item_n_to_redemption),
    schedule_item("Pds Begin to First:", periodic_applies, item_pds_begin_to_first),
    schedule_item("Pds Begin to Settle:", periodic_applies, item_pds_begin_to_settle),
    schedule_item("N to Call:", periodic_call_applies, item_n_to_call),
    schedule_item("Pds Last to Maturity:", periodic_applies, item_pds_last_to_mat),
    schedule_item("N to Maturity:", periodic_applies, item_n_to_maturity),
    schedule_item("Pds Settle to First:", periodic_applies, item_pds_settle_to_first),
    schedule_item("Periods Accrued:", periodic_applies, item_periods_accrued),
    {"redemption case", kNoPicture, 0, kNone, kValue, nullptr, item_redemption_case},
    {"TO CALL:", "xxxxxxxx", 0, kText, kTextCell, call_applies, item_text_marker},
    {"TO MATURITY:", "xxxxxxxxxxxx", 0, kText, kTextCell, call_applies, item_text_marker},
    {"WHEN ISSUED SETTLEMENT", "xxxxxxxxxxxxxxxxxxxxxx", 0, kText, kTextCell, when_issued,
     item_text_marker},
    {"Accrued Interest per $100:", kNoPicture, 1, kNone, kValue, nullptr, item_accrued_interest},
    {"Adj Mod:", "zzz9.999", 1, kPic, kValue, duration_applies, item_adj_mod},
    {"After Tax Yield:", kYieldPicture, 1, kPic, kValue, after_tax_applies, item_after_tax_yield},
    {"Bond Equiv Yield:", kYieldPicture, 1, kPic, kValue, be_yield_applies, item_be_yield},
    {"Breakeven Financing Rate:", kYieldPicture, 1, kPic, kValue, nullptr, item_breakeven_rate},
    {"CD Equiv Yield:", kYieldPicture, 1, kPic, kValue, nullptr, item_cde_yield},
    {"Convex:", "-zzz9.9999", 1, kPic, kValue, duration_applies, item_convexity},
    {"Discount Basis Equiv:", kYieldPicture, 1, kPic, kValue, nullptr, item_discount_basis_equiv},
    {"Discount Rate:", kYieldPicture, 1, kTen, kValue, nullptr, item_discount_rate},
    {"Duration:", "zzz9.999", 1, kPic, kValue, duration_applies, item_duration},
    {"future value per million", "zzz,zzz,zz9.99", 1, kPic, kValue, reinvestment_applies,
     item_fv_per_mm},
    {"Mod Dur:", "zzz9.999", 1, kPic, kValue, duration_applies, item_mod_dur},
    {"Dollar Price:", kPricePicture, 1, kTen, kValue, nullptr, item_dollar_price},
    {"price in 32nds", k32ndsPicture, 0, kText, kValue, nullptr, item_price_32nds},
    {"Redemption Value:", kNoPicture, 1, kNone, kValue, nullptr, item_redemption_value},
    {"Yield w/ Reinvestment:", kYieldPicture, 1, kPic, kValue, reinvestment_applies,
     item_reinvestment_yield},
    {"Semi-Annual Equiv Yield:", kYieldPicture, 1, kPic, kValue, semiannual_equiv_applies,
     item_semiannual_equiv},
    {"Taxable Coupon Equiv:", kYieldPicture, 1, kPic, kValue, taxable_equiv_applies,
     item_taxable_equiv},
    {"$ Value of 1 BP:", "$zzz9.99", 1, kTen, kValue, bp_value_applies, item_bp_value},
    {"Val 1/32:", "zz9.9999%", 1, kPic, kValue, val_32nd_applies, item_val_32nd},
    {"Val 1/4:", "zz9.999%", 1, kPic, kValue, val_quarter_applies, item_val_quarter},
    {"Yield:", kYieldPicture, 1, kPic, kValue, nullptr, item_yield},
    {"price to call", kPricePicture, 1, kTen, kValue, call_applies, item_price_to_call},
    {"price to call in 32nds", k32ndsPicture, 0, kText, kValue, call_applies,
     item_price_to_call_32nds},
    {"yield to call", kYieldPicture, 1, kPic, kValue, call_applies, item_yield_to_call},
    {"price to maturity", kPricePicture, 1, kTen, kValue, nullptr, item_price_to_maturity},
    {"price to maturity in 32nds", k32ndsPicture, 0, kText, kValue, nullptr,
     item_price_to_mat_32nds},
    {"yield to maturity", kYieldPicture, 1, kPic, kValue, nullptr, item_yield_to_maturity},
};

// Fills the cell in place, member by member: a cell built whole and copied in would be read back
// in wide loads from its narrow stores, which stalls every cell of a run.
void fill_cell(ResultCell& cell, const LayoutRow& row, const ResultItemDef& def, const ResultItems& items) {
  cell.item = row.item;
  // The future value's label carries the reinvestment yield of the same run.
  const char* label = row.item == ITEM_FV_PER_MM ? items.fv_label : row.label;
  // A label row of 0 means the row has no label position, so the label is dropped even if the
  // layout names one.
  cell.label = row.label_row > 0 ? label : nullptr;
  cell.label_row = row.label_row;
  cell.label_col = row.label_col;
  cell.value_row = row.value_row;
  cell.value_col = row.value_col;
  cell.picture = def.picture;
  // The width is the character count of the picture: "-zzz9.999%" gives 10. The field is eight
  // bits wide, so a picture must stay within 255 characters.
  cell.width = static_cast<uint8_t>(std::strlen(def.picture));
  cell.kind = def.kind;
  cell.role = def.role;
  cell.form = def.form;
  // The number is copied as it stands when the row is reached; a later change to the items table
  // does not reach the cell.
  cell.value = items[row.item];
  // Only a pointer is kept. For the 32nds items it comes from the items table, so that table must
  // outlive the cells and must not be reused while they are still read.
  cell.text = def.form == ValueForm::TEXT ? item_text(items, row.item) : nullptr;
}

// A trace starts afresh with its run and keeps the forms every priced item of the run took; out
// of line, so that a run without a trace is the run it was.
[[gnu::noinline, gnu::cold]] void start_trace(CalcTrace& trace) { trace = CalcTrace{}; }
// Must be called while the run's memo still exists, because the memo is local to run_layout and
// the trace outlives it.
[[gnu::noinline, gnu::cold]] void keep_forms(const RunMemo& memo, CalcTrace& trace) {
  trace.form_to_maturity = memo.form_to_maturity;
  trace.form_to_call = memo.form_to_call;
}

}  // namespace

// Unchecked index: n must lie between 0 and kResultItemCount.
const ResultItemDef& result_item(int n) { return kItems[n]; }

// Gives the text of the items that have one and null for every other number.
const char* item_text(const ResultItems& items, int n) {
  switch (n) {
    case ITEM_REDEMPTION_CASE:
      // Any value other than REDEEM_TO_CALL reads as maturity, so the answer means something only
      // after item 32 has been computed.
      return items[n] == REDEEM_TO_CALL ? "TOCALL" : "TOMATURITY";
    case ITEM_TO_CALL_TEXT:
    case ITEM_TO_MATURITY_TEXT:
    case ITEM_WHEN_ISSUED_TEXT:
      // A marker's text is its own name in the table, so name and picture must be kept equally
      // long: "TO CALL:" has 8 characters and its picture 8 places.
      return kItems[n].name;
    case ITEM_PRICE_32NDS:
      return items.price_32nds;
    case ITEM_PRICE_TO_CALL_32NDS:
      return items.call_32nds;
    case ITEM_PRICE_TO_MATURITY_32NDS:
      return items.maturity_32nds;
    default:
      return nullptr;
  }
}

namespace {

// Runs the layout of the record's coupon type, computing every item that applies, and hands each
// computed row that the screen shows, with its item's definition, to `shown`. With `show` false
// no show predicate is asked. False for a coupon type without a layout.
template <typename Shown>
bool run_layout(const SecurityRecord& record, ResultItems& items, bool show, CalcTrace* trace, int& computed,
                Shown&& shown) {
  const LayoutRow* rows = result_layout(record.cpntype);
  // Leaves before the memo is lent or anything is computed, so the items table and the count stay
  // as the caller passed them.
  if (rows == nullptr) return false;
  RunMemo memo;
  // Lent so that items pricing to the same redemption share one periodic form instead of each
  // deriving it again.
  items.memo = &memo;
  items.trace = trace;
  // A row whose item is 0 or less ends the layout; every layout needs such a closing row.
  for (const LayoutRow* row = rows; row->item > 0; ++row) {
    const ResultItemDef& def = kItems[row->item];
    // A skipped item keeps whatever value its slot already held, and its row is not shown either.
    // The predicate may read items computed by earlier rows.
    if (def.compute_predicate != nullptr && !def.compute_predicate(record, items)) continue;
    items[row->item] = def.compute(record, items);
    // Counted before the show tests, so a run with show false reports as many computed items as
    // one that fills cells.
    ++computed;
    if (!show) continue;
    if (row->show != nullptr && !row->show(record, items)) continue;
    shown(*row, def);
  }
  // The memo lives on this function's stack; without this reset the items table would keep a
  // dangling pointer that a later routine could follow.
  items.memo = nullptr;
  items.trace = nullptr;
  if (trace != nullptr) [[unlikely]] keep_forms(memo, *trace);
  return true;
}

}  // namespace

// With show false the items are still computed and counted, but no cell is filled. A coupon type
// without a layout gives a run with no cells and a computed count of 0.
ResultRun run_results(const SecurityRecord& record, ResultItems& items, bool show,
                      CalcTrace* trace) {
  ResultRun run;
  // Cleared before the layout is looked up, so a trace reused from an earlier run holds nothing
  // stale even when this run finds no layout.
  if (trace != nullptr) [[unlikely]] start_trace(*trace);
  run_layout(record, items, show, trace, run.computed, [&](const LayoutRow& row, const ResultItemDef& def) {
    // A value needs both a picture with at least one character and a value row above 0. A row with
    // neither value nor label takes no cell, though its item has been computed.
    const bool has_value = def.picture[0] != 0 && row.value_row > 0;
    const bool has_label = row.label_row > 0 && row.label != nullptr;
    if (has_value || has_label) fill_cell(run.cells[run.count++], row, def, items);
  });
  return run;
}

// Runs the same computation and show predicates as run_results with show true, but records only
// item numbers, for callers that need no cells.
ShownItems run_results_shown(const SecurityRecord& record, ResultItems& items) {
  ShownItems shown;
  int computed = 0;
  run_layout(record, items, true, nullptr, computed, [&shown](const LayoutRow& row, const ResultItemDef& def) {
    // The test differs from the one for cells: it looks at the form, not the picture, and ignores
    // labels, so a row with only a label gets a cell in run_results but no bit here.
    if (def.form != ValueForm::NONE && row.value_row > 0) shown.set(static_cast<std::size_t>(row.item));
  });
  return shown;
}

}  // namespace tarvelin
