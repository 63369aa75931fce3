#include "screens/main_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "screens/form_driver.h"
#include "tests/screens/calculator_fixture.h"
#include "types/security_types.h"

namespace tarvelin {
namespace {

std::string padded(const std::string& text, std::size_t width) {
  return text.substr(0, width) + std::string(width - std::min(width, text.size()), ' ');
}

// Security Type: quick keys on an empty screen, and the list.
TEST_F(CalculatorTest, QuickKeysChooseATypeWithoutTheList) {
  struct Case {
    const char* key;
    int sectype;
    int cpntype;
    int form;
  } cases[] = {
      {"7", 7, CPN_AT_MATURITY, 3},  // "7 CD, Yank CD, Eurodeposit (ex Sterling)"
      {"c", 12, CPN_SEMIANNUAL, 4},  // "C UK Gilts (Semi-An)"
      {"E", 14, CPN_ANNUAL, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    TearDown();
    snapshots.clear();
    SetUp();
    console.type(c.key);
    run_and_exit();
    EXPECT_EQ(record().sectype, c.sectype);
    EXPECT_EQ(record().cpntype, c.cpntype);
    EXPECT_EQ(run_state().current_form, c.form);
    EXPECT_EQ(at(3, 4, 40), padded(security_types().type_name(c.sectype), 40));
    // The key that led to the field (Enter) ended it: the cursor went on to the settlement date.
    ASSERT_GE(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[1].field, 2);
    // The list would cover the labels of rows 4 to 20.
    for (const Snapshot& s : snapshots) EXPECT_EQ(s.text(4, 2, 16), "Settlement Date:") << "no list opened";
  }
}

TEST_F(CalculatorTest, AnotherKeyOpensTheListOnTypeZero) {
  console.type("x");
  console.keys({keys::Down, keys::Down, keys::Enter});
  run_and_exit();
  ASSERT_GE(snapshots.size(), 2u);
  EXPECT_NE(snapshots[1].text(4, 2, 16), "Settlement Date:") << "the list is open over the labels";
  EXPECT_EQ(record().sectype, 2);
  EXPECT_EQ(record().acctbasis, BASIS_30_360);
  EXPECT_EQ(run_state().current_form, 3);
}

TEST_F(CalculatorTest, TabLeavingTheFirstListTakesTypeZero) {
  console.type("x");
  console.keys({keys::Tab});
  run_and_exit();
  EXPECT_EQ(record().sectype, 0);
  EXPECT_EQ(run_state().current_form, 2);
}

TEST_F(CalculatorTest, EscLeavesTheEmptyTypeFieldAndAsksToExit) {
  run_and_exit();  // Esc on the empty screen, before any list
  EXPECT_EQ(record().sectype, -1);
  ASSERT_FALSE(snapshots.empty());
  EXPECT_TRUE(snapshots.back().shows("Exit the TARVELIN?"));
}

TEST_F(CalculatorTest, ChoosingRowFourCopiesItsConventions) {
  console.type("4");
  run_and_exit();
  const SecurityRecord& r = record();
  EXPECT_EQ(r.acctbasis, BASIS_30_360);
  EXPECT_EQ(r.yldmethod, YLD_G33);
  EXPECT_EQ(r.roundmeth, ROUND_TRUNCATE);
  EXPECT_EQ(r.pricedigit, 3);
  EXPECT_EQ(r.cuponperyr, 0);
  EXPECT_EQ(at(10, 66, 10), "G33       ");
  EXPECT_EQ(at(11, 66, 2), " 0");
}

// The trade basis follows the coupon type: a discount security is quoted at a discount rate, a
// coupon security at a yield.
TEST_F(CalculatorTest, TradeBasisSwitchesWithTheCouponType) {
  struct Case {
    const char* scenario;
    int from_type;
    int16_t from_basis;
    int to_type;  // reached with Down or Up in the list from from_type
    int key;
    int16_t basis;
    const char* shown;
  } cases[] = {
      {"a Yield basis becomes Discount on a bill", 1, BASIS_YIELD, 0, keys::Up, BASIS_DISCOUNT, "Discount  "},
      {"a Discount basis becomes Yield on a note", 0, BASIS_DISCOUNT, 1, keys::Down, BASIS_YIELD, "Yield     "},
      {"a price basis stays", 1, BASIS_PRICE_32NDS, 0, keys::Up, BASIS_PRICE_32NDS, "price-32nd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    TearDown();
    SetUp();
    security_types().apply_type(c.from_type, record());
    record().tradebasis = c.from_basis;
    record().tradevalue = 99;
    select_form(FORM_MAIN);
    console.keys({c.key, keys::Enter});  // the list opens at once on the chosen type
    run_and_exit();
    EXPECT_EQ(record().sectype, c.to_type);
    EXPECT_EQ(record().tradebasis, c.basis);
    EXPECT_EQ(at(7, 34, 10), c.shown);
  }
}

// The trade basis list opens on Yield or Discount below a trade value of 25, else on the price
// basis; Tab takes the entry it opened on.
TEST_F(CalculatorTest, TradeBasisListHighlightsByTheTradeValue) {
  struct Case {
    const char* scenario;
    int type;
    double value;
    int16_t basis;
    const char* highlighted;
    int16_t after_tab;
  } cases[] = {
      {"24.99 on a note opens on Yield", 1, 24.99, BASIS_PRICE_DECIMAL, "Yield     ", BASIS_YIELD},
      {"24.99 on a bill opens on Discount", 0, 24.99, BASIS_PRICE_32NDS, "Discount  ", BASIS_DISCOUNT},
      {"25 opens on the price basis", 1, 25, BASIS_PRICE_32NDS, "price-32nd", BASIS_PRICE_32NDS},
      {"25 at a yield opens on the first entry", 1, 25, BASIS_YIELD, "Price-deci", BASIS_PRICE_DECIMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    TearDown();
    snapshots.clear();
    SetUp();
    security_types().apply_type(c.type, record());
    record().tradevalue = c.value;
    record().tradebasis = c.basis;
    select_form(FORM_MAIN);
    const int trade_basis_field = c.type == 0 ? 5 : 6;
    // The type list takes the same type; then Enter over the fields up to the trade basis.
    console.keys({keys::Enter});
    for (int f = 2; f < trade_basis_field; ++f) console.keys({keys::Enter});
    console.keys({keys::Tab});
    run_and_exit();
    const Snapshot& open = first_on(trade_basis_field, run_state().current_form);
    EXPECT_TRUE(open.shows("Basis"));
    EXPECT_EQ(open.text(7, 34, 10), c.highlighted);
    EXPECT_EQ(record().tradebasis, c.after_tab);
  }
}

// Esc in a list of the main screen leaves the list only: the field keeps its value, the cursor
// stays on it with the list closed and no exit question; the key bar's commands then act from
// the field (F6 calculates: the check's message shows), and a second Esc asks to leave.
TEST_F(CalculatorTest, EscInAMainScreenListLeavesTheListOnly) {
  struct Case {
    const char* list;
    int field;                      // of form 4
    std::vector<int> to_the_field;  // after the quick key "1" left the cursor on field 2
    int row, column, width;         // the field on the screen
    const char* shown;
  } cases[] = {
      {"Security Type", 1, {keys::Tab}, 3, 4, 12, "1 US Treas, "},
      {"trade basis", 6, {keys::Enter, keys::Enter, keys::Enter, keys::Enter}, 7, 34, 10, "Price-deci"},
      {"Yield Method", 16, std::vector<int>(14, keys::Enter), 10, 66, 10, "SIA       "},
      {"Coupons Per Year", 17, std::vector<int>(15, keys::Enter), 11, 66, 2, " 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    TearDown();
    snapshots.clear();
    SetUp();
    console.type("1");
    for (int key : c.to_the_field) console.keys({key});
    console.keys({keys::Down, keys::Esc, keys::F6, keys::Enter});
    run_and_exit();
    const SecurityRecord& r = record();
    EXPECT_EQ(r.sectype, 1);
    EXPECT_EQ(r.yldmethod, YLD_SIA);
    EXPECT_EQ(r.cuponperyr, 2);
    // Down moved in the list; Esc closed it: the F6 is read on the field with the list closed.
    const std::size_t esc = 1 + c.to_the_field.size() + 1;
    ASSERT_GT(snapshots.size(), esc + 3);
    const Snapshot& after_esc = snapshots[esc + 1];
    EXPECT_EQ(after_esc.field, c.field);
    EXPECT_FALSE(after_esc.shows("Exit the TARVELIN?"));
    EXPECT_EQ(after_esc.text(24, 2, 6), "F1 Hlp") << "the main key bar, not the list's";
    EXPECT_EQ(after_esc.text(c.row, c.column, c.width), c.shown) << "the value kept";
    EXPECT_TRUE(snapshots[esc + 2].shows("You must enter values for the following field(s):")) << "F6 acted";
    EXPECT_EQ(snapshots[esc + 3].field, c.field) << "the cursor stays";
    EXPECT_EQ(snapshots[esc + 3].text(24, 2, 6), "F1 Hlp") << "and the list stays closed";
    EXPECT_TRUE(snapshots.back().shows("Exit the TARVELIN?")) << "the second Esc asks to leave";
  }
}

// On an empty screen the commands of the key bar act from the Security Type field: F6 checks
// the security (nothing is chosen: its message names the Security Type) instead of opening the
// type list.
TEST_F(CalculatorTest, CommandKeysActOnTheEmptyScreen) {
  console.keys({keys::F6, keys::Enter});
  run_and_exit();
  ASSERT_GE(snapshots.size(), 2u);
  EXPECT_TRUE(snapshots[1].shows("Security Type")) << "the check's message";
  EXPECT_TRUE(snapshots[1].shows("You must enter values for the following field(s):"));
  EXPECT_EQ(snapshots[2].text(4, 2, 16), "Settlement Date:") << "no list opened";
  EXPECT_EQ(record().sectype, -1);
}

// A click on an entry of a main-screen list chooses it and the cursor moves on as after Enter;
// the list does not open again.
TEST_F(CalculatorTest, AClickOnAListEntryChoosesItAndMovesOn) {
  console.type("1");
  console.keys({keys::Enter, keys::Enter, keys::Enter, keys::Enter});  // to the trade basis list
  console.click(10, 35);  // "price-32nd", the second entry of the list at rows 8 to 12
  console.type("5");
  console.keys({keys::Enter});
  run_and_exit();
  EXPECT_EQ(record().tradebasis, BASIS_PRICE_32NDS);
  EXPECT_EQ(at(7, 34, 10), "price-32nd");
  EXPECT_EQ(first_on(7, 4).text(8, 19, 13), "      .      ") << "on the Concession, editing";
  EXPECT_DOUBLE_EQ(record().concession, 5);
}

// The first cell of a field takes a click like its others: the sign cells of the Coupon and the
// trade value at column 19, from a typed field and from a list field waiting after Esc.
TEST_F(CalculatorTest, AClickOnTheFirstCellOfAFieldMovesThere) {
  console.type("1");                // on the Settlement Date
  console.click(6, 19);             // the Coupon
  console.click(7, 19);             // the trade value
  console.keys({keys::CtrlRight});  // the trade basis: its list opens
  console.keys({keys::Esc});        // closed; the field waits
  console.click(6, 19);             // the Coupon again
  console.keys({keys::Enter});      // on to the trade value
  run_and_exit();
  std::vector<int> fields;
  for (const Snapshot& s : snapshots)
    if (fields.empty() || fields.back() != s.field) fields.push_back(s.field);
  EXPECT_EQ(fields, (std::vector<int>{1, 2, 4, 5, 6, 4, 5, FIELD_LEAVE}));
}

// Settlement date: today's date until one is typed, then the date last typed, also after Clear.
TEST_F(CalculatorTest, SettlementDateDefaultsToTodayThenToTheDateTyped) {
  console.type("0");
  console.type("010292");
  console.keys({keys::Enter, keys::F10});  // Clear: the cursor goes back to the type
  console.type("1");  // a quick key right after Clear chooses the type and moves on
  console.keys({keys::Enter});
  run_and_exit();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char today[40];
  std::snprintf(today, sizeof today, "%02d-%02d-%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
  ASSERT_GE(snapshots.size(), 2u);
  EXPECT_EQ(snapshots[1].field, 2);
  EXPECT_EQ(snapshots[1].text(4, 25, 8), today) << "nothing typed yet: today's date";
  const Snapshot& again = first_on(2, 4);
  EXPECT_EQ(again.text(4, 25, 8), "01-02-92") << "after Clear: the date typed before";
  EXPECT_EQ(record().sectype, 1) << "Clear is not run a second time by the quick key";
  EXPECT_EQ(run_state().remembered_settle, "010292");
  EXPECT_EQ(std::string(record().settle, 6), "920102");
  EXPECT_EQ(record().dsettle_y, 1992);
}

TEST_F(CalculatorTest, DatesAreCheckedAndSplitAsTheyAreLeft) {
  console.type("0");
  console.type("133192");  // month 13
  console.keys({keys::F6});
  console.keys({keys::Enter});  // dismisses the message; the cursor is still in the field
  console.keys({keys::Home});
  console.type("123192");
  console.keys({keys::Enter});
  console.type("022993");  // 29 February 1993 does not exist
  console.keys({keys::Enter, keys::Enter, keys::Home});
  console.type("022992");  // 1992 was a leap year
  console.keys({keys::Enter});
  run_and_exit();
  const auto bad = std::find_if(snapshots.begin(), snapshots.end(),
                                [](const Snapshot& s) { return s.shows("Bad numbers for date (MM-DD-YY)"); });
  ASSERT_NE(bad, snapshots.end());
  EXPECT_EQ(bad->field, 2) << "F6 after a bad date stays in the Settlement Date";
  EXPECT_EQ(std::count_if(snapshots.begin(), snapshots.end(),
                          [](const Snapshot& s) { return s.shows("Bad numbers for date"); }),
            2) << "once for the settlement date, once for the maturity date";
  EXPECT_EQ(std::string(record().settle, 6), "921231");
  EXPECT_EQ(record().dsettle_m, 12);
  EXPECT_EQ(std::string(record().maturity, 6), "920229");
  EXPECT_EQ(record().dmaturity_y, 1992);
  EXPECT_EQ(record().dmaturity_d, 29);
  EXPECT_EQ(run_state().items[ITEM_DOLLAR_PRICE], 0) << "nothing was calculated";
}

TEST_F(CalculatorTest, YieldMethodAndCouponsPerYearLists) {
  console.type("1");  // semi-annual, SIA, two coupons a year
  for (int f = 2; f <= 15; ++f) console.keys({keys::Enter});
  console.keys({keys::Home, keys::Enter});  // yield method list: G33
  console.keys({keys::End, keys::Enter});   // coupons per year list: 12
  run_and_exit();
  EXPECT_EQ(record().yldmethod, YLD_G33);
  EXPECT_EQ(record().cuponperyr, 12);
  EXPECT_EQ(at(10, 66, 10), "G33       ");
  EXPECT_EQ(at(11, 66, 2), "12");
  EXPECT_EQ(first_on(17, 4).text(11, 66, 2), " 2") << "the list opened on the field's value";
}

}  // namespace
}  // namespace tarvelin
