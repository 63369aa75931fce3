/*
 * Works out the dates, day counts and period counts that the pricing of a security rests on. The
 * last coupon date, or maturity in its place, anchors the schedule, and the settlement, begin and
 * first coupon dates are placed against it. Most later counts take these dates as one set of
 * anchors, step to neighbouring schedule dates with sched, and measure days or whole periods
 * between them. Results pass from routine to routine through the items table, so each must run
 * after the items it reads. Once prices and yields to call and to maturity are known, the
 * redemption case chooses which counts the remaining items use.
 */
#include "engine/schedule.h"

#include "engine/conventions.h"
#include "engine/guarded_math.h"
#include "engine/run_memo.h"

namespace tarvelin {

namespace {

double num(const CalDate& d) { return date_to_number(d); }

// The days of a regular 30/360 period.
int regular_30_360_days(int freq) { return freq > 0 ? 360 / freq : 0; }

using Anchors = ScheduleAnchors;

// Within a results run the anchors are read from the items once, by the first item that asks.
Anchors anchors(const SecurityRecord& r, const ResultItems& it) {
  if (it.memo == nullptr) return schedule_anchors(r, it);
  // The set is frozen at the first request, so the five date items must already be stored; a date
  // changed later in the run would not be seen.
  if (!it.memo->anchors) it.memo->anchors = schedule_anchors(r, it);
  return *it.memo->anchors;
}

}  // namespace

ScheduleAnchors schedule_anchors(const SecurityRecord& r, const ResultItems& it) {
  return ScheduleAnchors{it.date(ITEM_LAST_CPN_DATE), it.date(ITEM_SETTLE_DATE), it.date(ITEM_BEGIN_DATE),
                         it.date(ITEM_MATURITY_DATE), it.date(ITEM_FIRST_CPN_DATE), r.cuponperyr,
                         effective_basis(r)};
}

// A positive step looks forward from target and a negative one back, and inclusive lets target
// itself be the answer. With an anchor on 15 January and two coupons a year, 1 March gives 15 July
// for step 2 and 15 January for step -2.
CalDate sched(const CalDate& anchor, const CalDate& target, int step, bool inclusive) {
  CalDate out = target;
  coupon_date_near(anchor, target, step, inclusive, out);
  return out;
}

CalDate effective_settlement(const SecurityRecord& r) {
  return date_given(r.issue) && date_after(issue_date(r), settle_date(r)) ? issue_date(r)
                                                                          : settle_date(r);
}

// Valid only after the redemption case has been stored for this calculation.
CalDate redemption_date(const SecurityRecord& r, const ResultItems& it) {
  return it[ITEM_REDEMPTION_CASE] == REDEEM_TO_CALL ? call_date(r) : maturity_date(r);
}

OddPeriodTerms odd_period_terms(const SecurityRecord& r, const ResultItems& it) {
  if (!ignores_odd_dates(r))
    return OddPeriodTerms{it[ITEM_DBN], it[ITEM_DPM], it[ITEM_PDS_BEGIN_TO_FIRST],
                          it[ITEM_PDS_BEGIN_TO_SETTLE], it[ITEM_PDS_LAST_TO_MATURITY],
                          it[ITEM_PDS_SETTLE_TO_FIRST]};
  const CalDate L = it.date(ITEM_LAST_CPN_DATE);
  const CalDate S = it.date(ITEM_SETTLE_DATE);
  const bool settles_on_schedule = sched(L, S, r.cuponperyr, true) == S;
  // The period counts are reduced to flags here: three periods after the last coupon still give
  // PLM 1. PSF needs both a whole period before the first coupon and settlement exactly on a
  // schedule date.
  return OddPeriodTerms{0, 0, 1, 0, it[ITEM_PDS_LAST_TO_MATURITY] > 0 ? 1.0 : 0.0,
                        it[ITEM_PDS_SETTLE_TO_FIRST] >= 1 && settles_on_schedule ? 1.0 : 0.0};
}

// Every schedule date is counted from this one, so without a last full coupon, or with odd dates
// ignored, the schedule runs back from maturity.
double item_last_cpn_date(const SecurityRecord& r, ResultItems&) {
  return num(date_given(r.lastfulcpn) && !ignores_odd_dates(r) ? last_full_coupon_date(r)
                                                                : maturity_date(r));
}

double item_settle_date(const SecurityRecord& r, ResultItems&) { return num(effective_settlement(r)); }

double item_begin_date(const SecurityRecord& r, ResultItems& it) {
  const CalDate L = it.date(ITEM_LAST_CPN_DATE);
  const CalDate S = it.date(ITEM_SETTLE_DATE);
  // Settlement on a coupon date is its own previous date, so nothing has accrued that day.
  const CalDate previous = sched(L, S, -r.cuponperyr, true);
  if (ignores_odd_dates(r)) return num(previous);
  // In an odd last period interest runs from the last full coupon.
  if (date_given(r.lastfulcpn) && !date_before(settle_date(r), last_full_coupon_date(r)))
    return num(last_full_coupon_date(r));
  // Before the first coupon interest runs from issue: the first coupon date given, or else the
  // first one the schedule gives after issue. From that coupon on it runs from the previous one.
  if (date_given(r.issue)) {
    // The search excludes the issue date, so a security issued on a schedule date has its first
    // coupon one period later.
    const CalDate first = date_given(r.firstcupon) ? first_coupon_date(r)
                                                   : sched(L, issue_date(r), r.cuponperyr, false);
    if (date_before(S, first)) return num(issue_date(r));
  }
  return num(previous);
}

double item_maturity_date(const SecurityRecord& r, ResultItems&) { return num(maturity_date(r)); }

double item_first_cpn_date(const SecurityRecord& r, ResultItems& it) {
  const CalDate S = it.date(ITEM_SETTLE_DATE);
  // A given first coupon counts only while it is still ahead. Otherwise the next schedule date
  // strictly after settlement is taken, so settling on a coupon date moves on to the following
  // coupon.
  CalDate F = date_given(r.firstcupon) && date_after(first_coupon_date(r), S) && !ignores_odd_dates(r)
                  ? first_coupon_date(r)
                  : sched(it.date(ITEM_LAST_CPN_DATE), S, r.cuponperyr, false);
  // In a short last period the next schedule date can fall past maturity, where the last payment
  // is made.
  if (date_before(maturity_date(r), F)) F = maturity_date(r);
  return num(F);
}

double item_call_date(const SecurityRecord& r, ResultItems&) {
  return date_given(r.calldate) ? num(call_date(r)) : 0.0;
}

double item_accrued_days(const SecurityRecord& r, ResultItems& it) {
  const int basis = effective_basis(r);
  if (r.cpntype == CPN_AT_MATURITY) {
    int32_t a = days_between(issue_date(r), settle_date(r), basis);
    // Settlement before issue accrues nothing rather than a negative count.
    return a < 0 ? 0.0 : a;
  }
  if (!is_periodic(r)) return 0.0;
  // A local copy: the day 30 adjustment below affects this count alone and leaves the stored begin
  // date as it was.
  CalDate B = it.date(ITEM_BEGIN_DATE);
  // Counting 30/360 from a last coupon at the end of February starts from day 30.
  if (B == it.date(ITEM_LAST_CPN_DATE) && basis == BASIS_30_360 && B.month == 2 && B.day > 27)
    B.day = 30;
  return days_between(B, it.date(ITEM_SETTLE_DATE), basis);
}

double item_pds_begin_to_first(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  return count_periods(sched(a.L, a.B, a.f, true), sched(a.L, a.F, a.f, true), a.f, a.L);
}

// The result is -1 when begin and settlement lie inside the same period. With coupons on 1 January
// and 1 July, a begin date of 15 March and settlement on 1 May, the next date is 1 July and the
// previous 1 January, so the count runs backwards by one period.
double item_pds_begin_to_settle(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  const CalDate next = sched(a.L, a.B, a.f, true);
  const CalDate previous = sched(a.L, a.S, -a.f, true);
  return date_after(next, previous) ? -count_periods(previous, next, a.f, a.L)
                                    : count_periods(next, previous, a.f, a.L);
}

double item_n_to_call(const SecurityRecord& r, ResultItems& it) {
  const CalDate K = it.date(ITEM_CALL_DATE);
  const CalDate F = it.date(ITEM_FIRST_CPN_DATE);
  // The added 1 counts the first coupon itself: four periods from it to the call make five. A call
  // on or before the first coupon gives 0, as does no call date.
  return date_given(r.calldate) && date_after(K, F)
             ? count_periods(F, K, r.cuponperyr, it.date(ITEM_LAST_CPN_DATE)) + 1
             : 0.0;
}

double item_pds_last_to_mat(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  return count_periods(a.L, sched(a.L, a.M, -a.f, true), a.f, a.L);
}

double item_n_to_maturity(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  // Counts the coupons from the first to the last full one, both included. Once settlement reaches
  // the last full coupon, a single payment remains.
  return date_after(a.L, a.S) ? count_periods(a.F, a.L, a.f, a.L) + 1 : 1.0;
}

double item_pds_settle_to_first(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  return count_periods(sched(a.L, a.S, a.f, true), sched(a.L, a.F, -a.f, true), a.f, a.L);
}

double item_days_begin_to_next(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  return days_between(a.B, sched(a.L, a.B, a.f, true), a.basis);
}

double item_days_in_begin_pd(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  return period_days(a.B, sched(a.L, a.B, a.f, false), a.L, a.basis, a.f);
}

double item_days_in_mat_pd(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  return period_days(a.M, sched(a.L, a.M, a.f, true), a.L, a.basis, a.f);
}

double item_days_in_settle_pd(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  return period_days(a.S, sched(a.L, a.S, a.f, false), a.L, a.basis, a.f);
}

double item_days_mat_to_next(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  return days_between(a.M, sched(a.L, a.M, a.f, true), a.basis);
}

double item_days_prev_to_begin(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  return days_between(sched(a.L, a.B, -a.f, true), a.B, a.basis);
}

double item_days_prev_to_mat(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  return days_between(sched(a.L, a.M, -a.f, true), a.M, a.basis);
}

double item_days_prev_to_settle(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  return days_between(sched(a.L, a.S, -a.f, true), a.S, a.basis);
}

double item_days_settle_to_mat(const SecurityRecord& r, ResultItems& it) {
  const int basis = effective_basis(r);
  const CalDate X = effective_settlement(r);
  const CalDate maturity = maturity_date(r);
  const bool periodic_type = r.cpntype == CPN_SEMIANNUAL || r.cpntype == CPN_ANNUAL;
  // Taking the difference keeps A and DSM adding up to DIM, which separate 30/360 counts need not
  // do.
  if (r.cpntype == CPN_AT_MATURITY && basis == BASIS_30_360) return it[ITEM_DIM] - it[ITEM_A];
  if (!periodic_type || basis != BASIS_30_360) return days_between(X, maturity, basis);
  // 30/360 periodic: whole regular periods from the period that holds settlement, less the days
  // already run in it, plus the odd days of a last period.
  const int f = r.cuponperyr;
  const CalDate L = it.date(ITEM_LAST_CPN_DATE);
  const CalDate R = ignores_odd_dates(r) ? it.date(ITEM_MATURITY_DATE) : L;
  const CalDate P = sched(R, X, -f, true);
  const int32_t run = days_30_360(P, X);
  // The schedule ends at maturity here, so no odd days are added: four periods of 180 days with 25
  // already run leave 695.
  if (ignores_odd_dates(r)) return regular_30_360_days(f) * count_periods(P, R, f, R) - run;
  const CalDate Q = sched(L, maturity, -f, true);
  // For example, 40 odd days, 25 days run and three semiannual periods give 40 - 25 + 540 = 555.
  return it[ITEM_DPM] - run + regular_30_360_days(f) * count_periods(P, Q, f, L);
}

double item_days_settle_to_next(const SecurityRecord& r, ResultItems& it) {
  const Anchors a = anchors(r, it);
  if (a.basis == BASIS_30_360) {
    // Inside a regular period the days left are the period less the days run: E 180 and DPS 45
    // give 135.
    if (it[ITEM_PDS_BEGIN_TO_SETTLE] != -1 && it[ITEM_DPS] > 0) return it[ITEM_E] - it[ITEM_DPS];
    // Begin and settlement share a period, so the days left are measured from the begin date: DBN
    // 120 less A 30 gives 90.
    if (it[ITEM_PDS_BEGIN_TO_SETTLE] == -1) return it[ITEM_DBN] - it[ITEM_A];
  }
  return days_between(a.S, sched(a.L, a.S, a.f, true), a.basis);
}

// The negative period count corrects an accrual that starts inside the settlement period. With DPS
// 120, DBN 106, both periods 180 and a count of -1, the sum is 46/180, the 46 days from 15 March
// to 1 May.
double item_periods_accrued(const SecurityRecord& r, ResultItems& it) {
  if (!ignores_odd_dates(r))
    return safe_div(it[ITEM_DPS], it[ITEM_E]) + safe_div(it[ITEM_DBN], it[ITEM_DBP]) +
           it[ITEM_PDS_BEGIN_TO_SETTLE];
  // G33 and No Odd Cpn count the accrued fraction 30/360 on a regular schedule.
  const int f = r.cuponperyr;
  const double period = regular_30_360_days(f);
  const CalDate S = it.date(ITEM_SETTLE_DATE);
  // Read from the record because item 4 holds maturity when odd dates are ignored, even if a last
  // full coupon is given.
  const CalDate R = date_given(r.lastfulcpn) ? last_full_coupon_date(r) : maturity_date(r);
  const CalDate P = sched(R, S, -f, true);
  double dps = days_30_360(P, S);
  double dbn = 0;
  double pbs = 0;
  if (!date_after(R, S)) {
    pbs = count_periods(R, P, f, R);
  } else if (date_given(r.issue) && date_given(r.firstcupon) && !date_after(issue_date(r), S) &&
             date_before(S, first_coupon_date(r))) {
    const CalDate Q = sched(R, issue_date(r), f, true);
    // Issue and settlement fall in one period, so the days between them are the whole accrual.
    if (date_after(Q, P)) {
      dps = days_30_360(issue_date(r), S);
    } else {
      // Otherwise the accrual has three parts: 60 days to the first schedule date, one whole
      // period and 45 days after it give 60/180 + 1 + 45/180, about 1.58 periods.
      dbn = days_30_360(issue_date(r), Q);
      pbs = count_periods(Q, P, f, R);
    }
  }
  return safe_div(dps, period) + safe_div(dbn, period) + pbs;
}

double item_days_of_year(const SecurityRecord& r, ResultItems&) {
  return period_days(effective_settlement(r), maturity_date(r), effective_basis(r), 1);
}

double item_days_issue_to_call(const SecurityRecord& r, ResultItems&) {
  return days_between(issue_date(r), call_date(r), effective_basis(r));
}

double item_days_issue_to_mat(const SecurityRecord& r, ResultItems&) {
  return days_between(issue_date(r), maturity_date(r), effective_basis(r));
}

double item_days_settle_to_call(const SecurityRecord& r, ResultItems& it) {
  const int basis = effective_basis(r);
  // As with DSM, the accrued days come off the count from issue: DIC 120 less A 45 gives 75.
  if (r.cpntype == CPN_AT_MATURITY && basis == BASIS_30_360) return it[ITEM_DIC] - it[ITEM_A];
  return days_between(effective_settlement(r), call_date(r), basis);
}

double item_redemption_case(const SecurityRecord& r, ResultItems& it) {
  if (r.cpntype == CPN_DISCOUNT || !has_call(r)) return REDEEM_TO_MATURITY;
  const bool at_yield = r.tradebasis == BASIS_YIELD;
  const bool call_yield_lower = it[ITEM_YIELD_TO_CALL] < it[ITEM_YIELD_TO_MATURITY];
  const bool call_price_lower = it[ITEM_PRICE_TO_CALL] < it[ITEM_PRICE_TO_MATURITY];
  // When trading at a yield only the prices decide, and otherwise only the yields: 4.8 to call
  // against 5.1 to maturity redeems at the call. Equal figures go to maturity.
  return (at_yield || call_yield_lower) && (!at_yield || call_price_lower) ? REDEEM_TO_CALL
                                                                           : REDEEM_TO_MATURITY;
}

double item_days_issue_to_red(const SecurityRecord&, ResultItems& it) {
  return it[ITEM_REDEMPTION_CASE] == REDEEM_TO_CALL ? it[ITEM_DIC] : it[ITEM_DIM];
}

// Follows the stored redemption case, so it and both candidate counts must be current; a discount
// security takes DSM.
double item_days_settle_to_red(const SecurityRecord&, ResultItems& it) {
  return it[ITEM_REDEMPTION_CASE] == REDEEM_TO_CALL ? it[ITEM_DSC] : it[ITEM_DSM];
}

double item_n_to_redemption(const SecurityRecord&, ResultItems& it) {
  return it[ITEM_REDEMPTION_CASE] == REDEEM_TO_CALL ? it[ITEM_N_TO_CALL] : it[ITEM_N_TO_MATURITY];
}

}  // namespace tarvelin
