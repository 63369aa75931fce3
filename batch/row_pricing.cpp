/*
 * Prices one security record for a batch row, stopping at the check's message when the check
 * fails. The results run fills the item values that the extension and horizon steps then work
 * with, so it comes before them; the schedule is priced from the record alone. Each of these three
 * steps runs only when its input is given.
 */
#include "batch/row_pricing.h"

#include "engine/extension_amounts.h"
#include "engine/result_items.h"
#include "engine/validation.h"

namespace tarvelin::batch {

namespace {

// The lines of a check's message after its heading begin so.
constexpr std::string_view kMessageLine = "\n  ";

}  // namespace

// Cuts the message at each break followed by two blanks: the first becomes a blank, later ones ";
// ", so a heading H with lines A and B reads "H A; B". A message without such a break comes back
// unchanged.
std::string one_line(const std::string& message) {
  std::string out;
  std::size_t at = 0;
  bool first = true;
  for (;;) {
    const std::size_t next = message.find(kMessageLine, at);
    out.append(message, at, next == std::string::npos ? std::string::npos : next - at);
    if (next == std::string::npos) return out;
    out += first ? " " : "; ";
    first = false;
    at = next + kMessageLine.size();
  }
}

void price_record(SecurityRecord& record, const SecurityTypes& types, RowFigures& figures,
                  const std::vector<ScheduleEntry>* schedule) {
  // Every figure a row shows is computed in its own run, so the item values of an earlier row are
  // never read: only the flags start afresh.
  figures.calculated = false;
  figures.failure.clear();
  figures.shown.reset();
  figures.extension = false;
  figures.horizon = false;
  figures.schedule = false;
  // This changes the caller's record, and must precede the check, which reads the refreshed
  // conventions.
  types.refresh_conventions(record);
  const CheckResult check = check_security(record);
  if (!check.passed) {
    figures.failure = one_line(check.message);
    return;
  }
  figures.shown = run_results_shown(record, figures.items);
  figures.calculated = true;
  figures.cpntype = record.cpntype;
  if (record.paramt != 0) {
    figures.extension = true;
    figures.principal = extension_principal(record, figures.items);
    figures.interest = extension_interest(record, figures.items);
    figures.total = extension_total(record, figures.items);
    figures.at_maturity = extension_at_maturity(record, figures.items);
  }
  if (date_given(record.horizon)) {
    figures.horizon_result = horizon_return(record, figures.items);
    figures.horizon = figures.horizon_result.computed;
    // calculated stays true: the results above still hold when the horizon is refused.
    if (!figures.horizon) figures.failure = one_line(figures.horizon_result.message);
  }
  if (schedule != nullptr && !schedule->empty()) {
    figures.schedule_figures = price_schedule(record, *schedule);
    figures.schedule = figures.schedule_figures.calculated;
    if (!figures.schedule) figures.failure = "calls and puts: " + one_line(figures.schedule_figures.message);
  }
}

}  // namespace tarvelin::batch
