// A fresh toolkit on an 80 × 24 in-memory console, the built-in security types, and a builder
// that fills a security's terms as the main screen leaves them after the user has typed them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/bond_calculator.h"
#include "engine/item_values.h"
#include "forms/memory_console.h"
#include "forms/picture.h"
#include "forms/window.h"
#include "types/security_types.h"

namespace tarvelin::testing {

// Two-digit years of the texts below read 1976 to 2075, as in a run of this decade.
inline constexpr int kWindowStart = 1976;

// A security as the main screen fills it: the type's conventions copied when it is chosen, its
// coupons a year set by coupon type, then the typed terms.
struct Terms {
  SecurityRecord r = new_security_record();

  explicit Terms(int type) {
    EXPECT_TRUE(security_types().apply_type(type, r));
    r.cuponperyr = r.cpntype == CPN_SEMIANNUAL ? 2 : r.cpntype == CPN_ANNUAL ? 1 : 0;
  }
  Terms& date(RecordDate which, const char* yymmdd) {
    EXPECT_TRUE(set_record_date(r, which, yymmdd, kWindowStart)) << yymmdd;
    return *this;
  }
  Terms& settle(const char* t) { return date(RecordDate::SETTLE, t); }
  Terms& maturity(const char* t) { return date(RecordDate::MATURITY, t); }
  Terms& issue(const char* t) { return date(RecordDate::ISSUE, t); }
  Terms& call(const char* t, double price) {
    r.callprice = price;
    return date(RecordDate::CALL, t);
  }
  Terms& coupon(double c) {
    r.coupon = c;
    return *this;
  }
  Terms& trade(int basis, double value) {
    r.tradebasis = static_cast<int16_t>(basis);
    r.tradevalue = value;
    return *this;
  }
  Terms& taxes(double on_coupon, double on_gain) {
    r.cpntaxrate = on_coupon;
    r.gaintaxrat = on_gain;
    return *this;
  }
  Terms& reinvest(double rate) {
    r.revestment = rate;
    return *this;
  }
  Terms& method(int yldmethod) {
    r.yldmethod = static_cast<int16_t>(yldmethod);
    return *this;
  }
};

// The securities of the worked examples.
inline Terms treasury_bill() {  // type 0, 2 Jan 1992 to 2 Apr 1992 at a discount rate of 4
  return std::move(Terms(0).settle("920102").maturity("920402").trade(BASIS_DISCOUNT, 4));
}
inline Terms certificate_of_deposit() {  // type 7, coupon 4, issued and settled 2 Jan 1992
  return std::move(Terms(7).settle("920102").maturity("920402").issue("920102").coupon(4).trade(
      BASIS_YIELD, 4));
}
// Coupon 8 on Act/Act, two coupons a year, settled on the coupon date 1 Jan 2008, maturing
// 1 Jan 2016, at a yield of 9: priced 94.3829925 with no accrued interest.
inline Terms example_bond() {
  return std::move(Terms(1).settle("080101").maturity("160101").coupon(8).trade(BASIS_YIELD, 9));
}

class ResultsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_security_types();
    init_w(console);
    set_calculator_entry(true);  // the program runs with calculator-style numeric entry
  }
  void TearDown() override { close_w(false); }

  // The screen as the user sees it, `count` cells from (row, column).
  std::string shown(int row, int column, int count) {
    refresh_w();
    return console.text(row, column, count);
  }
  // True when the cells are all blanks in palette 1.
  bool blank(int row, int column, int count) {
    refresh_w();
    for (int c = column; c < column + count; ++c) {
      const Cell& cell = console.cell(row, c);
      if (cell.ch != ' ' || cell.palette != 1) return false;
    }
    return true;
  }

  MemoryConsole console;
  ResultItems items;
  bool right_block_used = false;
};

}  // namespace tarvelin::testing
