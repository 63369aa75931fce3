#include "engine/call_schedule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/bond_calculator.h"
#include "engine/conventions.h"
#include "engine/guarded_math.h"
#include "engine/measure_items.h"
#include "engine/pricing.h"
#include "engine/run_memo.h"
#include "engine/schedule.h"

namespace tarvelin {

namespace {

// The six characters YYMMDD of a date; the record's numbers carry its year.
void put_date(SecurityRecord& r, RecordDate which, const CalDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d%02d", (d.year % 100 + 100) % 100, d.month % 100,
                d.day % 100);
  DateText t;
  std::copy(text, text + sizeof t, t);
  put_record_date(r, which, t, d);
}

std::string row_text(std::size_t row, const char* what) {
  return "Row " + std::to_string(row + 1) + ": " + what;
}

bool at_a_price(const SecurityRecord& r) {
  return r.tradebasis == BASIS_PRICE_DECIMAL || r.tradebasis == BASIS_PRICE_32NDS;
}

// One date's figure and the form that prices it at any yield, for the crossovers.
struct PricedDate {
  DateFigure figure;
  PeriodicForm form;
};

// A date on the coupon schedule: the record's call, through a whole calculation.
std::optional<PricedDate> price_call_date(const SecurityRecord& r, const ScheduleEntry& e) {
  const SecurityRecord called = with_call(r, e);
  ResultItems it;
  if (!calculate(called, it).calculated) return std::nullopt;
  PricedDate d;
  d.figure.price = it[ITEM_PRICE_TO_CALL];
  d.figure.yield = it[ITEM_YIELD_TO_CALL];
  d.form = periodic_form(called, it, Redemption::CALL);
  return d;
}

// A date off the coupon schedule: a maturity on that date with an odd last period after the
// coupon date before it, redeemed at the entry's price. The calculation lends the price and
// yield items a memo whose form to maturity carries that redemption value, so they are the
// engine's own maturity items.
std::optional<PricedDate> price_odd_date(const SecurityRecord& r, const CalDate& anchor,
                                         const ScheduleEntry& e) {
  SecurityRecord to_date = r;
  clear_record_date(to_date, RecordDate::CALL);
  to_date.callprice = 0;
  put_date(to_date, RecordDate::MATURITY, e.date);
  put_date(to_date, RecordDate::LAST_FULL_COUPON, sched(anchor, e.date, -r.cuponperyr, true));
  ResultItems it;
  if (!calculate(to_date, it).calculated) return std::nullopt;
  PricedDate d;
  d.form = periodic_form(to_date, it, Redemption::MATURITY);
  d.form.terms.RV = e.price;
  RunMemo memo;
  memo.form_to_maturity = d.form;
  it.memo = &memo;
  it[ITEM_PRICE_TO_MATURITY] = item_price_to_maturity(to_date, it);
  d.figure.price = it[ITEM_PRICE_TO_MATURITY];
  d.figure.yield = item_yield_to_maturity(to_date, it);
  it.memo = nullptr;
  return d;
}

// The lowest-priced date at the yield y per period among the rows that can be the workout.
int cheapest_at(const std::vector<PricedDate>& dates, const std::vector<int>& candidates, double y) {
  int best = candidates.front();
  double lowest = periodic_price(dates[best].form, y);
  for (int i : candidates) {
    const double p = periodic_price(dates[i].form, y);
    if (p < lowest) {
      lowest = p;
      best = i;
    }
  }
  return best;
}

// The yield per period in [lo, hi] at which a and b have the same price: regula falsi with the
// Illinois step, which keeps the root bracketed and converges superlinearly.
double equal_price_yield(const PricedDate& a, const PricedDate& b, double lo, double hi) {
  auto gap = [&](double y) { return periodic_price(a.form, y) - periodic_price(b.form, y); };
  double flo = gap(lo), fhi = gap(hi);
  int side = 0;
  for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
    const double y = flo == fhi ? (lo + hi) / 2 : hi - fhi * (hi - lo) / (fhi - flo);
    const double fy = gap(y);
    if (fy == 0 || std::fabs(fy) < 1e-13) return y;
    if ((fy < 0) == (flo < 0)) {
      lo = y;
      flo = fy;
      if (side == -1) fhi /= 2;
      side = -1;
    } else {
      hi = y;
      fhi = fy;
      if (side == 1) flo /= 2;
      side = 1;
    }
  }
  return (lo + hi) / 2;
}

// The yields per period over which the crossovers are looked for: annual yields from 0 % to 40 %
// in steps of 0.05 %, each cell where the cheapest date changes then searched exactly.
constexpr double kLowestAnnualYield = 0.0;
constexpr double kHighestAnnualYield = 0.40;
constexpr int kYieldSteps = 800;

struct CrossoverSearch {
  const std::vector<PricedDate>& dates;
  const std::vector<int>& candidates;
  int f;
  std::vector<Crossover> found;

  // The cheapest date is a at lo and b at hi: their crossover, unless a third date is cheaper
  // there, when the cell splits at it.
  void resolve(int a, int b, double lo, double hi, int depth) {
    const double y = equal_price_yield(dates[a], dates[b], lo, hi);
    const double price = periodic_price(dates[a].form, y);
    const int c = cheapest_at(dates, candidates, y);
    if (c != a && c != b && periodic_price(dates[c].form, y) < price - 1e-9 && depth < 16) {
      resolve(a, c, lo, y, depth + 1);
      resolve(c, b, y, hi, depth + 1);
      return;
    }
    // Above the crossover price (below its yield) a is the workout.
    found.push_back(Crossover{a, b, price, y * f * 100});
  }

  void run() {
    const double step = (kHighestAnnualYield - kLowestAnnualYield) / kYieldSteps / f;
    double lo = kLowestAnnualYield / f;
    int at_lo = cheapest_at(dates, candidates, lo);
    for (int k = 1; k <= kYieldSteps; ++k) {
      const double hi = kLowestAnnualYield / f + k * step;
      const int at_hi = cheapest_at(dates, candidates, hi);
      if (at_hi != at_lo) resolve(at_lo, at_hi, lo, hi, 0);
      lo = hi;
      at_lo = at_hi;
    }
  }
};

}  // namespace

SecurityRecord with_call(const SecurityRecord& record, const ScheduleEntry& entry) {
  SecurityRecord r = record;
  put_date(r, RecordDate::CALL, entry.date);
  r.callprice = entry.price;
  return r;
}

std::string schedule_problem(const SecurityRecord& record, const std::vector<ScheduleEntry>& schedule) {
  if (schedule.size() > static_cast<std::size_t>(kScheduleRows))
    return "A schedule holds at most " + std::to_string(kScheduleRows) + " rows.";
  const CalDate S = settle_date(record);
  const CalDate M = maturity_date(record);
  for (std::size_t i = 0; i < schedule.size(); ++i) {
    const ScheduleEntry& e = schedule[i];
    if (!date_after(e.date, S)) return row_text(i, "Date is on or before Settlement Date.");
    if (date_after(e.date, M)) return row_text(i, "Date is after Maturity Date.");
    for (std::size_t j = 0; j < i; ++j)
      if (schedule[j].date == e.date) return row_text(i, "Date is given twice.");
    if (!(e.price > 0)) return row_text(i, "Price must be above 0.");
  }
  return {};
}

void sort_schedule(std::vector<ScheduleEntry>& schedule) {
  std::stable_sort(schedule.begin(), schedule.end(), [](const ScheduleEntry& a, const ScheduleEntry& b) {
    return date_before(a.date, b.date);
  });
}

ScheduleFigures price_schedule(const SecurityRecord& record, std::vector<ScheduleEntry> schedule) {
  ScheduleFigures out;
  SecurityRecord plain = record;
  clear_record_date(plain, RecordDate::CALL);
  plain.callprice = 0;
  if (!is_periodic(plain)) {
    out.message = "A schedule is priced for coupon securities only.";
    return out;
  }
  if (record.tradebasis == BASIS_DISCOUNT) {
    out.message = "A schedule is priced at a price or a yield.";
    return out;
  }
  ResultItems base;
  Calculation c = calculate(plain, base);
  if (!c.calculated) {
    out.message = std::move(c.message);
    return out;
  }
  const std::string problem = schedule_problem(plain, schedule);
  if (!problem.empty()) {
    out.message = problem;
    return out;
  }
  sort_schedule(schedule);
  out.calculated = true;
  out.at_price = at_a_price(record);
  const CalDate anchor = base.date(ITEM_LAST_CPN_DATE);
  const int f = plain.cuponperyr;

  std::vector<PricedDate> dates;
  for (const ScheduleEntry& e : schedule) {
    const bool on_coupon = sched(anchor, e.date, -f, true) == e.date;
    std::optional<PricedDate> d = on_coupon ? price_call_date(plain, e) : price_odd_date(plain, anchor, e);
    PricedDate row = d.value_or(PricedDate{});
    row.figure.priced = d.has_value();
    row.figure.kind = e.kind;
    row.figure.date = e.date;
    row.figure.redemption = e.price;
    dates.push_back(row);
  }
  PricedDate maturity;
  maturity.figure = DateFigure{ScheduleKind::CALL, true, maturity_date(plain), 100, true,
                               base[ITEM_PRICE_TO_MATURITY], base[ITEM_YIELD_TO_MATURITY]};
  maturity.form = periodic_form(plain, base, Redemption::MATURITY);
  dates.push_back(maturity);

  // The figure compared: the yield at a price, else the price.
  auto figure = [&](int i) { return out.at_price ? dates[i].figure.yield : dates[i].figure.price; };
  std::vector<int> candidates;
  for (int i = 0; i < static_cast<int>(dates.size()); ++i) {
    const DateFigure& d = dates[i].figure;
    if (!d.priced) continue;
    if (d.kind == ScheduleKind::PUT) {
      if (out.best_put < 0 || figure(i) > figure(out.best_put)) out.best_put = i;
      continue;
    }
    candidates.push_back(i);
    if (out.workout < 0 || figure(i) < figure(out.workout)) out.workout = i;
  }
  CrossoverSearch search{dates, candidates, f, {}};
  search.run();
  out.crossovers = std::move(search.found);
  for (const PricedDate& d : dates) out.rows.push_back(d.figure);
  return out;
}

}  // namespace tarvelin
