/*
 * Turns a finished calculation into lines of text and scrolls them on the whole screen.
 * working_command takes the record, items and trace kept together in the run state; working_lines
 * derives one Working from them and passes it to the section writers, which append to the same
 * vector, so the order of those calls is the order on the screen. run_text_view knows nothing of
 * calculations: it shows the lines it is given and can hand them all to the ticket writer. Once
 * forget_shown_calculation has reset the kept calculation, working_command only shows a message.
 */
#include "screens/working_view.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/conventions.h"
#include "engine/pricing.h"
#include "engine/schedule.h"
#include "engine/working.h"
#include "forms/field_entry.h"
#include "forms/key_bar.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/mouse.h"
#include "forms/palette.h"
#include "forms/window.h"
#include "screens/run_state.h"
#include "screens/shown_figures.h"
#include "screens/ticket_command.h"

namespace tarvelin {

namespace {

// The attribute makes the compiler check the arguments against the format, counting parameters
// from 1. GCC takes it in this position on a declaration but not on a definition, hence the
// separate declaration.
std::string line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string line(const char* format, ...) {
  // vsnprintf cuts what does not fit, so a line holds at most 159 characters. Strings must come in
  // as C strings, because a std::string cannot match %s.
  char text[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// A year of 0 stands for a missing date. March 5, 2025 prints as 03-05-2025, ten characters, which
// fills the date columns exactly.
std::string date_text(const CalDate& d) {
  if (d.year == 0) return "none";
  return line("%02d-%02d-%04d", d.month, d.day, d.year);
}

// A basis outside 1 to 4 gives "?" instead of indexing past the table.
const char* basis_name(int basis) {
  static constexpr const char* kNames[] = {"?", "Act/Act", "Act/360", "Act/365", "30/360"};
  return basis >= 1 && basis <= 4 ? kNames[basis] : kNames[0];
}

// Each yield method's own rule, as the formula section states it.
const char* method_rule(int method) {
  switch (method) {
    case YLD_G33: return "G33: odd coupon dates ignored, periodic days counted 30/360";
    case YLD_NO_ODD_CPN: return "No Odd Cpn: odd coupon dates ignored, the day count kept";
    case YLD_FORCED_PAR: return "Forced Par: a yield equal to the coupon prices at exactly 100";
    case YLD_SIA: return "SIA: the standard formulas, odd periods counted as they fall";
    case YLD_US_TREAS: return "US Treasury: the first period discounted at simple interest";
    default: return "no yield method";
  }
}

// Lines a turn of the mouse wheel scrolls.
constexpr int kWheelLines = 3;

// The title is copied into the new line at once, so callers may pass the c_str() of a temporary,
// which lives until the end of the calling statement.
void section(std::vector<std::string>& out, const char* title) {
  out.emplace_back();
  out.push_back(line("== %s ==", title));
}

void date_row(std::vector<std::string>& out, const char* label, const CalDate& d, const char* meaning) {
  out.push_back(line("%-21s %-10s  %s", label, date_text(d).c_str(), meaning));
}

// A count as a whole number when it is one, else with ten decimals.
void count_row(std::vector<std::string>& out, const char* label, double value, const char* meaning) {
  // The cast drops the fraction, so 45.0 equals its truncated self and prints as "45", while 0.5
  // does not and prints as "0.5000000000". The value must be finite and fit a long long for the
  // cast to be defined.
  const std::string number = value == static_cast<double>(static_cast<long long>(value))
                                 ? line("%.0f", value) : line("%.10f", value);
  out.push_back(line("%-4s %14s  %s", label, number.c_str(), meaning));
}

void dates_and_counts(std::vector<std::string>& out, const SecurityRecord& r, const ResultItems& it,
                      const Working& w) {
  // This choice decides the rows: coupon dates, the schedule anchor and the period counts for a
  // periodic security, the issue date with B, DSR and DIR for the others. Rows that do not apply
  // are left out rather than shown as zero; the call date is the exception and says "no call".
  const bool periodic = is_periodic(r);
  section(out, "Dates");
  date_row(out, "Settlement", settle_date(r), "the trade's settlement date");
  date_row(out, "Effective settlement", w.effective_settlement,
           "issue date if later (when issued)");
  if (periodic) {
    date_row(out, "Begin date", it.date(ITEM_BEGIN_DATE), "interest accrues from it");
    date_row(out, "Previous coupon", w.previous_coupon, "schedule date on or before settlement");
    date_row(out, "Next coupon", w.next_coupon, "schedule date after settlement");
    date_row(out, "First coupon", it.date(ITEM_FIRST_CPN_DATE), "F: the first coupon paid");
    date_row(out, "Last full coupon", it.date(ITEM_LAST_CPN_DATE), "L: the last regular coupon");
  } else {
    date_row(out, "Issue", issue_date(r), "interest counts from it");
  }
  date_row(out, "Maturity", maturity_date(r), "M: the principal is repaid");
  date_row(out, "Call", has_call(r) ? call_date(r) : CalDate{}, has_call(r) ? "K: the call date" : "no call");
  if (periodic) {
    date_row(out, "Schedule anchor", it.date(ITEM_LAST_CPN_DATE),
             w.month_end ? "coupons whole periods away, on month ends"
                         : "coupons whole periods away, on its day");
  }
  section(out, "Counts");
  count_row(out, "A", it[ITEM_A], "accrued days");
  if (periodic) {
    count_row(out, "E", it[ITEM_E], "days in the settlement period");
    count_row(out, "DSN", it[ITEM_DSN], "days from settlement to the next coupon");
    if (has_call(r)) count_row(out, "DSC", it[ITEM_DSC], "days from settlement to the call");
    count_row(out, "DSM", it[ITEM_DSM], "days from settlement to maturity");
    count_row(out, "N", it[ITEM_N_TO_REDEMPTION], "coupons to redemption");
    const OddPeriodTerms odd = odd_period_terms(r, it);
    count_row(out, "DBN", odd.DBN, "days from the begin date to the next coupon");
    count_row(out, "DBP", it[ITEM_DBP], "days in the begin period");
    count_row(out, "DPS", it[ITEM_DPS], "days from the previous coupon to settlement");
    count_row(out, "DPM", odd.DPM, "days from the previous coupon to maturity");
    count_row(out, "DMP", it[ITEM_DMP], "days in the maturity period");
    count_row(out, "PBF", odd.PBF, "whole periods begin date to first coupon");
    count_row(out, "PBS", odd.PBS, "periods begin to settlement (-1: in the first)");
    count_row(out, "PLM", odd.PLM, "whole periods last full coupon to maturity");
    count_row(out, "PSF", odd.PSF, "whole periods settlement to first coupon");
    // The form is optional, and its terms may be read only when it is set; without one these four
    // fractions are left out and the counts above still stand.
    if (w.form) {
      const PeriodTerms& t = w.form->terms;
      count_row(out, "AF", t.AF(), "accrued fraction of a period");
      count_row(out, "FC", t.FC(), "fraction of a full coupon the first pays");
      count_row(out, "TF", t.TF(), "periods from settlement to the first coupon");
      count_row(out, "LF", t.LF(), "fraction of a period after the last coupon");
    }
  } else {
    count_row(out, "B", it[ITEM_B], "days of the year");
    count_row(out, "DSR", it[ITEM_DSR], "days from settlement to redemption");
    count_row(out, "DIR", it[ITEM_DIR], "days from issue to redemption");
  }
}

void redemption_lines(std::vector<std::string>& out, const SecurityRecord& r, const ResultItems& it,
                      const Working& w) {
  // With no call, or with a discount security, there are no two cases to set side by side, so this
  // returns before the items for call and maturity are read.
  if (!has_call(r) || r.cpntype == CPN_DISCOUNT) {
    out.push_back("Redemption: to maturity (no call)");
    return;
  }
  // The figure compared is the one that was not given: prices when the trade was quoted at a
  // yield, yields otherwise. For example, a price of 101.2 to call against 102.5 to maturity
  // belongs with the call. The choice arrives in w.to_call; nothing is compared here, the two
  // figures are only printed beside it.
  const bool at_yield = r.tradebasis == BASIS_YIELD;
  out.push_back(line("Redemption: to %s, the worse case", w.to_call ? "call" : "maturity"));
  if (at_yield) {
    out.push_back(line("  price to call %.7f, to maturity %.7f: the lower is taken",
                       it[ITEM_PRICE_TO_CALL], it[ITEM_PRICE_TO_MATURITY]));
  } else {
    out.push_back(line("  yield to call %.6f%%, to maturity %.6f%%: the lower is taken",
                       it[ITEM_YIELD_TO_CALL], it[ITEM_YIELD_TO_MATURITY]));
  }
}

void formula_lines(std::vector<std::string>& out, const SecurityRecord& r, const ResultItems& it,
                   const Working& w) {
  section(out, "Formula");
  out.push_back(line("Taken: %s", formula_name(w.formula)));
  out.push_back(line("  %s", formula_expression(w.formula)));
  // The second branch sees a form only when its several flag is set, so the odd first period line
  // never stands beside p0, p1 and p2. FC is compared with exactly 1, the value of a full first
  // coupon, for which no line is needed.
  if (w.form && !w.form->several) {
    out.push_back(line("  p0 %.10f  p1 %.10f  p2 %.10f", w.form->p0, w.form->p1, w.form->p2));
  } else if (w.form && w.form->terms.FC() != 1) {
    out.push_back(line("Odd first period: the first coupon pays %.10f of a full one", w.form->terms.FC()));
  }
  if (w.form && w.form->several && w.form->terms.LF() != 0)
    out.push_back(line("Odd last period: %.10f of a period after the last coupon", w.form->terms.LF()));
  out.push_back(line("Yield method %s", method_rule(r.yldmethod)));
  if (forced_par_at_coupon(r)) out.push_back("  the trade is at the coupon: the price is 100 by the rule");
  out.push_back(line("Day count: %s", basis_name(effective_basis(r))));
  redemption_lines(out, r, it, w);
}

void cash_flow_lines(std::vector<std::string>& out, const SecurityRecord& r, const ResultItems& it,
                     const Working& w) {
  const bool periodic = is_periodic(r);
  // The rate is a fraction, so each heading scales it by 100. A periodic rate is per period and is
  // also multiplied by the coupons per year: 0.025 with 2 a year reads "0.0250000000 per period
  // (5.000000% a year)". The discount rate is tested first, so it keeps its own heading whatever
  // the security's type.
  if (w.formula == FormulaTaken::DISCOUNT_AT_RATE)
    section(out, line("Cash flows at the discount rate %.6f%%", 100 * w.rate).c_str());
  else if (periodic)
    section(out, line("Cash flows at %.10f per period (%.6f%% a year)", w.rate,
                      w.rate * r.cuponperyr * 100).c_str());
  else
    section(out, line("Cash flows at %.6f%% a year", 100 * w.rate).c_str());
  out.push_back(line("%-10s %16s %13s %16s %17s", "Date", "Amount per 100", periodic ? "Periods" : "Years",
                     "Discount factor", "Present value"));
  for (const CashFlow& f : w.flows)
    out.push_back(line("%-10s %16.10f %13.8f %16.12f %17.10f", date_text(f.date).c_str(), f.amount,
                       f.time, f.discount, f.present_value));
  // The sum, the accrued interest and the clean price are taken from the working, not added up
  // from the printed rows, whose ten decimals can differ from it in the last digit.
  out.push_back(line("%-46s %18.10f", "Sum of present values (price with accrued)", w.sum_present_value));
  out.push_back(line("%-46s %18.10f", "less the formula's accrued interest", w.accrued));
  out.push_back(line("%-46s %18.10f", "Price before concession and rounding", w.clean));
  // The concession comes off before rounding, so the rounding acts on the net price: 99.876543
  // less 0.25 is 99.626543, which rounded half up to 3 digits is 99.627. The Dollar Price line
  // below is read from the items instead, which lets a reader compare the two.
  const double net = w.clean - r.concession;
  out.push_back(line("%-46s %18.10f", "less the concession", r.concession));
  out.push_back(line("%-46s %18.10f", line("rounded (%s, %d digits)", r.roundmeth == ROUND_HALF_UP ? "Round" : "Trunc",
                                            r.pricedigit).c_str(),
                     round_price(net, r.roundmeth, r.pricedigit)));
  out.push_back(line("%-46s %18.10f", "Dollar Price shown", it[ITEM_DOLLAR_PRICE]));
  out.push_back(line("%-46s %18.10f", "Accrued Interest per 100", it[ITEM_ACCRUED_INTEREST]));
}

// Without a default label, a compiler warning for switches can point out an enumerator added to
// SolverEnd but not handled here. The empty text after the switch covers a value outside the
// enumeration.
const char* plain_end_text(SolverEnd end) {
  switch (end) {
    case SolverEnd::CONVERGED: return "converged in the plain iteration";
    case SolverEnd::SMALL_STEP: return "the plain iteration stopped on a small step without converging";
    case SolverEnd::EVALUATION_CAP: return "the plain iteration used its 31 evaluations without converging";
    case SolverEnd::LEFT_DOMAIN: return "the plain iteration stepped to -1 per period or below";
    case SolverEnd::NEVER_CONVERGES: return "the plain iteration was shown unable to converge";
  }
  return "";
}

void solver_lines(std::vector<std::string>& out, const SecurityRecord& r, const char* which,
                  const SolverTrace& s) {
  section(out, line("Solver: the yield %s", which).c_str());
  out.push_back(line("%4s  %-8s %22s %22s", "#", "search", "yield per period", "price error f"));
  int n = 0;
  for (const SolverEvaluation& e : s.evaluations)
    out.push_back(line("%4d  %-8s %22.15f %22.12e", ++n, e.safeguarded ? "guarded" : "Newton", e.x, e.f));
  out.push_back(line("Ended: %s", plain_end_text(s.plain_end)));
  // plain_end describes the first search only; found and root describe the final outcome. The
  // order of the tests matters: root is compared with 0 only when found is false, so a true root
  // of 0 is still reported as found. A nonzero root without found means the bracket closed
  // although the residual did not pass the test, which the last line then states.
  if (s.plain_end != SolverEnd::CONVERGED) {
    if (s.found)
      out.push_back("  the safeguarded search (bracket, Newton and bisection) found the root");
    else if (s.root != 0)
      out.push_back("  the safeguarded search closed its bracket on the root to a double's precision");
    else
      out.push_back("  the safeguarded search found no root: the yield is 0");
  }
  out.push_back(line("Root %.15f per period, %.10f%% a year", s.root, s.root * r.cuponperyr * 100));
  out.push_back(line("Final residual f = %.3e (%s)", s.residual, s.found ? "converged below 1e-8" : "not below 1e-8"));
}

}  // namespace

std::vector<std::string> working_lines(const SecurityRecord& r, const ResultItems& it, const CalcTrace& trace) {
  const Working w = working_of(r, it, trace);
  std::vector<std::string> out;
  static constexpr const char* kTradeBases[] = {"price", "price in 32nds", "yield", "discount rate"};
  const std::string paid = is_periodic(r) ? line(", %d a year", r.cuponperyr) : std::string();
  // The trade basis indexes the table only within 0 to 3; any other number is named "value".
  out.push_back(line("Coupon %.3f%%, %s%s, quoted at the %s %.7f", r.coupon, basis_name(r.acctbasis),
                     paid.c_str(), r.tradebasis >= 0 && r.tradebasis <= 3 ? kTradeBases[r.tradebasis] : "value",
                     r.tradevalue));
  dates_and_counts(out, r, it, w);
  formula_lines(out, r, it, w);
  cash_flow_lines(out, r, it, w);
  // Each trace is optional and is present only for a yield that was solved. Both can be set,
  // giving two solver sections; the closed-form line stands in only when neither is.
  const bool any_solved = trace.to_maturity || trace.to_call;
  if (trace.to_maturity) solver_lines(out, r, "to maturity", *trace.to_maturity);
  if (trace.to_call) solver_lines(out, r, "to call", *trace.to_call);
  if (!any_solved) {
    section(out, "Solver");
    out.push_back("No yield was solved: every yield here has a closed form.");
  }
  return out;
}

void run_text_view(const std::string& title, const std::vector<std::string>& lines, int help_topic) {
  const int rows = screen_rows(), columns = screen_columns();
  const int page = rows - 2;  // the title on row 1, the key bar on the last
  const int last_top = std::max(0, static_cast<int>(lines.size()) - page);
  creat_w(1, 1, rows, columns);
  // The earlier wheel setting is kept and put back on leaving, so the screen below gets the wheel
  // as it had it.
  const bool wheel_before = take_wheel(true);
  int top = 0;
  for (;;) {
    // Only rows that have a line are painted below, so the window is cleared first; otherwise a
    // page with fewer lines would keep rows of the one before.
    clear_w(PAL_NORMAL, ' ');
    print_w(1, 2, PAL_TITLE, title + line("   lines %d-%d of %d", top + 1,
                                          std::min(top + page, static_cast<int>(lines.size())),
                                          static_cast<int>(lines.size())));
    for (int i = 0; i < page && top + i < static_cast<int>(lines.size()); ++i)
      print_n_w(2 + i, 2, PAL_NORMAL, columns - 2, lines[static_cast<std::size_t>(top + i)]);
    keys_w({{keys::F1, "Help"}, {keys::PgUp, "Up"}, {keys::PgDn, "Down"}, {keys::Home, "Top"},
            {keys::End, "Bottom"}, {keys::alt('p'), "Ticket"}, {keys::Esc, "Back"}});
    const int key = get_key();
    // This is the loop's only way out, since the breaks further down leave just the switch. The
    // wheel setting and the window are therefore restored in one place, after the loop.
    if (key == keys::Esc) break;
    switch (key) {
      case keys::Up: top = std::max(0, top - 1); break;
      case keys::Down: top = std::min(last_top, top + 1); break;
      case keys::WheelUp: top = std::max(0, top - kWheelLines); break;
      case keys::WheelDown: top = std::min(last_top, top + kWheelLines); break;
      case keys::PgUp: top = std::max(0, top - page); break;
      case keys::PgDn: top = std::min(last_top, top + page); break;
      case keys::Home: top = 0; break;
      case keys::End: top = last_top; break;
      case keys::F1: show_help(help_topic); break;
      default:
        // The ticket gets all the lines, not just the visible page, and the view stays open at the
        // same place.
        if (key == keys::alt('p')) write_ticket_of(lines);
        break;
    }
  }
  take_wheel(wheel_before);
  delete_w();
}

void paint_view_keys() {
  print_w(kViewKeysRow, 1, PAL_DATA_LABEL, "Alt-W: how it was worked   Alt-G: under every convention");
}

void forget_shown_calculation() {
  // The calculation and its key line go together: a line left on the row would offer Alt-W for a
  // calculation that is no longer kept.
  run_state().shown_calculation.reset();
  fill_w(kViewKeysRow, 1, PAL_NORMAL, screen_columns(), ' ');
}

void working_command() {
  const std::optional<ShownCalculation>& shown = run_state().shown_calculation;
  if (!shown) {
    message_box("No calculation to show yet: F6 calculates");
    return;
  }
  // The record kept with the calculation is used, not the working record, which may have been
  // edited since; the dates and terms printed thus match the figures.
  std::vector<std::string> lines = working_lines(shown->record, shown->items, shown->trace);
  // Results shown out of date are still the ones worked here: the view says so first.
  for (const AreaFigures& a : run_state().figure_areas)
    if (a.area == &kResultFigures && a.out_of_date)
      lines.insert(lines.begin(), "The terms have changed since: this is the last F6; F6 calculates again.");
  // The notice inserted above is an ordinary line, so it scrolls with the rest and also goes into
  // a ticket written from the view.
  run_text_view("How the figures were made", lines, kWorkingViewTopic);
}

}  // namespace tarvelin
