#include "engine/bond_calculator.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvelin {
namespace {

TEST(BondCalculator, FillRunAndRead) {
  SecurityRecord r = new_security_record();
  r.sectype = 1;
  r.cpntype = CPN_SEMIANNUAL;
  r.acctbasis = BASIS_ACT_ACT;
  r.yldmethod = YLD_SIA;
  r.roundmeth = ROUND_HALF_UP;
  r.pricedigit = 7;
  r.cuponperyr = 2;
  r.coupon = 8;
  r.tradebasis = BASIS_YIELD;
  r.tradevalue = 9;
  ASSERT_TRUE(set_record_date(r, RecordDate::SETTLE, "080101", 1976));
  ResultItems items;
  Calculation c = calculate(r, items);
  EXPECT_FALSE(c.calculated);
  EXPECT_EQ(c.message, "You must enter values for the following field(s):\n  Maturity Date");
  ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "160101", 1976));
  c = calculate(r, items);
  ASSERT_TRUE(c.calculated) << c.message;
  EXPECT_DOUBLE_EQ(items[ITEM_DOLLAR_PRICE], 94.3829925);
  EXPECT_STREQ(result_item(ITEM_DOLLAR_PRICE).name, "Dollar Price:");
  EXPECT_STREQ(item_text(items, ITEM_PRICE_32NDS), "(12.26 32nds)");
}

TEST(BondCalculator, DatesUseTheCallersWindow) {
  SecurityRecord r = new_security_record();
  // A 30-year bond issued in 2026 matures in 2056: inside the window 1976 to 2075.
  ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "560815", 1976));
  EXPECT_EQ(std::string(r.maturity, 6), "560815");
  EXPECT_EQ(r.dmaturity_y, 2056);
  EXPECT_EQ(r.dmaturity_m, 8);
  EXPECT_EQ(r.dmaturity_d, 15);
  ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "760101", 1976));
  EXPECT_EQ(r.dmaturity_y, 1976);
  // An impossible date leaves the record as it was; an empty text clears the date.
  EXPECT_FALSE(set_record_date(r, RecordDate::MATURITY, "760231", 1976));
  EXPECT_FALSE(set_record_date(r, RecordDate::MATURITY, "7601", 1976));
  EXPECT_EQ(r.dmaturity_y, 1976);
  ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "", 1976));
  EXPECT_FALSE(date_given(r.maturity));
  EXPECT_EQ(r.dmaturity_y, 0);
}

}  // namespace
}  // namespace tarvelin
