// Records for the engine tests: a security built from its terms as the main screen would fill it,
// dates as YYMMDD texts read in the window from 1956 (so the texts here read as 1956 to 2055).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/bond_calculator.h"

namespace tarvelin::testing {

inline constexpr int kTestWindow = 1956;

inline CalDate calendar_date(int year, int month, int day) {
  return CalDate{static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day)};
}
// year-month-day, for failure messages.
inline std::string shown(const CalDate& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

struct Security {
  SecurityRecord r = new_security_record();

  // A periodic security with the given basis, yield method and coupons a year.
  static Security periodic(int basis, int method, int freq, double coupon) {
    Security s;
    s.r.sectype = 1;
    s.r.cpntype = freq == 1 ? CPN_ANNUAL : CPN_SEMIANNUAL;
    s.r.acctbasis = static_cast<int16_t>(basis);
    s.r.yldmethod = static_cast<int16_t>(method);
    s.r.cuponperyr = static_cast<int16_t>(freq);
    s.r.coupon = coupon;
    s.r.roundmeth = ROUND_HALF_UP;
    s.r.pricedigit = 10;
    return s;
  }
  static Security money_market(int cpntype, int basis, double coupon) {
    Security s = periodic(basis, YLD_SIA, 0, coupon);
    s.r.cpntype = static_cast<int16_t>(cpntype);
    return s;
  }
  Security& date(RecordDate which, const char* yymmdd) {
    EXPECT_TRUE(set_record_date(r, which, yymmdd, kTestWindow)) << yymmdd;
    return *this;
  }
  // A date of the window's years (1956 to 2055) as the text YYMMDD.
  Security& date(RecordDate which, const CalDate& d) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d", d.year % 100, d.month, d.day);
    return date(which, text);
  }
  Security& settle(const char* t) { return date(RecordDate::SETTLE, t); }
  Security& settle(const CalDate& d) { return date(RecordDate::SETTLE, d); }
  Security& maturity(const char* t) { return date(RecordDate::MATURITY, t); }
  Security& maturity(const CalDate& d) { return date(RecordDate::MATURITY, d); }
  Security& issue(const char* t) { return date(RecordDate::ISSUE, t); }
  Security& first_coupon(const char* t) { return date(RecordDate::FIRST_COUPON, t); }
  Security& last_full(const char* t) { return date(RecordDate::LAST_FULL_COUPON, t); }
  Security& call(const char* t, double price) {
    r.callprice = price;
    return date(RecordDate::CALL, t);
  }
  Security& yield(double y) { return trade(BASIS_YIELD, y); }
  Security& price(double p) { return trade(BASIS_PRICE_DECIMAL, p); }
  Security& trade(int basis, double value) {
    r.tradebasis = static_cast<int16_t>(basis);
    r.tradevalue = value;
    return *this;
  }
  Security& rounding(int method, int digits) {
    r.roundmeth = static_cast<int16_t>(method);
    r.pricedigit = static_cast<int16_t>(digits);
    return *this;
  }

  // Runs the calculation; fails the test when the record does not pass its checks.
  ResultItems run() const {
    ResultItems items;
    Calculation c = calculate(r, items);
    EXPECT_TRUE(c.calculated) << c.message;
    return items;
  }
};

}  // namespace tarvelin::testing
