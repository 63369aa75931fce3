// Full results runs of the engine, one calculation per iteration, as the Calculate command does
// them (every row of the layout, display off).
#include <benchmark/benchmark.h>

#include "engine/bond_calculator.h"
#include "engine/call_schedule.h"

namespace tarvelin {
namespace {

constexpr int kWindow = 1976;

SecurityRecord coupon_bond(int freq, const char* settle, const char* maturity, int basis, double value) {
  SecurityRecord r = new_security_record();
  r.sectype = 3;
  r.cpntype = CPN_SEMIANNUAL;
  r.acctbasis = static_cast<int16_t>(basis);
  r.yldmethod = YLD_SIA;
  r.roundmeth = ROUND_HALF_UP;
  r.pricedigit = 6;
  r.cuponperyr = static_cast<int16_t>(freq);
  r.coupon = 5.75;
  r.tradebasis = static_cast<int16_t>(basis);
  r.tradevalue = value;
  // Taxes and a reinvestment rate bring in every row of the layout.
  r.cpntaxrate = 30;
  r.gaintaxrat = 20;
  r.revestment = 5;
  set_record_date(r, RecordDate::SETTLE, settle, kWindow);
  set_record_date(r, RecordDate::MATURITY, maturity, kWindow);
  return r;
}

void run(benchmark::State& state, const SecurityRecord& r) {
  ResultItems items;
  for (auto _ : state) {
    ResultRun run = run_results(r, items, false);
    benchmark::DoNotOptimize(run.computed);
    benchmark::DoNotOptimize(items.value.data());
  }
}

SecurityRecord at_yield(SecurityRecord r, double y) {
  r.tradebasis = BASIS_YIELD;
  r.tradevalue = y;
  return r;
}
SecurityRecord at_price(SecurityRecord r, double p) {
  r.tradebasis = BASIS_PRICE_DECIMAL;
  r.tradevalue = p;
  return r;
}

// The 30/360 semi-annual bond settled 15 February 2008, maturing 15 November 2017.
SecurityRecord ten_year() { return coupon_bond(2, "080215", "171115", BASIS_30_360, 0); }
// A 30-year monthly-pay bond settled between coupons.
SecurityRecord monthly() { return coupon_bond(12, "080213", "380215", BASIS_30_360, 0); }

void BM_Layout3_AtYield(benchmark::State& s) { run(s, at_yield(ten_year(), 6.5)); }
void BM_Layout3_AtPrice(benchmark::State& s) { run(s, at_price(ten_year(), 94.634362)); }
void BM_Layout3_Monthly30Year_AtPrice(benchmark::State& s) { run(s, at_price(monthly(), 96.5)); }
void BM_Layout3_Monthly30Year_AtYield(benchmark::State& s) { run(s, at_yield(monthly(), 6.1)); }

void BM_Layout1_TreasuryBill(benchmark::State& s) {
  SecurityRecord r = new_security_record();
  r.sectype = 0;
  r.cpntype = CPN_DISCOUNT;
  r.acctbasis = BASIS_ACT_360;
  r.yldmethod = YLD_SIA;
  r.roundmeth = ROUND_HALF_UP;
  r.pricedigit = 7;
  r.tradebasis = BASIS_DISCOUNT;
  r.tradevalue = 4;
  set_record_date(r, RecordDate::SETTLE, "920102", kWindow);
  set_record_date(r, RecordDate::MATURITY, "920402", kWindow);
  run(s, r);
}

void BM_Layout2_CertificateOfDeposit(benchmark::State& s) {
  SecurityRecord r = new_security_record();
  r.sectype = 7;
  r.cpntype = CPN_AT_MATURITY;
  r.acctbasis = BASIS_ACT_360;
  r.yldmethod = YLD_SIA;
  r.roundmeth = ROUND_HALF_UP;
  r.pricedigit = 6;
  r.coupon = 4;
  r.tradebasis = BASIS_YIELD;
  r.tradevalue = 4;
  set_record_date(r, RecordDate::ISSUE, "920102", kWindow);
  set_record_date(r, RecordDate::SETTLE, "920102", kWindow);
  set_record_date(r, RecordDate::MATURITY, "920402", kWindow);
  run(s, r);
}

// The results view of a schedule: a 30-year bond at a price with a call on each of 30 coupon
// dates (every coupon date from the second, prices stepping down toward par), every date
// priced, the workout and the crossover prices searched.
void BM_Schedule_ThirtyCalls_AtPrice(benchmark::State& s) {
  const SecurityRecord r = at_price(coupon_bond(2, "200115", "500115", BASIS_30_360, 0), 104);
  std::vector<ScheduleEntry> schedule;
  for (int i = 0; i < 30; ++i) {
    const CalDate date{static_cast<int16_t>(2021 + i / 2), static_cast<int16_t>(i % 2 ? 1 : 7), 15};
    schedule.push_back({ScheduleKind::CALL, date, 100 + (30 - i) * 0.1});
  }
  if (!price_schedule(r, schedule).calculated) s.SkipWithError("the schedule is refused");
  for (auto _ : s) {
    const ScheduleFigures f = price_schedule(r, schedule);
    benchmark::DoNotOptimize(f.workout);
  }
}

BENCHMARK(BM_Layout3_AtYield);
BENCHMARK(BM_Layout3_AtPrice);
BENCHMARK(BM_Layout3_Monthly30Year_AtPrice);
BENCHMARK(BM_Layout3_Monthly30Year_AtYield);
BENCHMARK(BM_Layout1_TreasuryBill);
BENCHMARK(BM_Layout2_CertificateOfDeposit);
BENCHMARK(BM_Schedule_ThirtyCalls_AtPrice);

}  // namespace
}  // namespace tarvelin

BENCHMARK_MAIN();
