// The extension area: the money amounts of a par amount, through the whole program from the keys
// a user types (F8 after the terms of a security) and, for the rules themselves, on results set by
// hand.
#include "screens/extension_area.h"

#include <algorithm>

#include "engine/item_values.h"
#include "engine/security_record.h"
#include "screens/area_fields.h"
#include "store/security_fields.h"
#include "tests/screens/calculator_fixture.h"

namespace tarvelin {
namespace {

// The amounts of 1000 (one million face) from per-100 results.
TEST(ExtensionAmounts, FollowCouponTypeAndParMethod) {
  struct Case {
    const char* name;
    int16_t cpntype, partype;
    double price, accrued, discount_rate, dsm, B, dir, coupon;
    double principal, interest, at_maturity;
  } cases[] = {
      // 1000 × 98.5 × 10 and 1000 × 1.25 × 10.
      {"bond", CPN_SEMIANNUAL, 0, 98.5, 1.25, 0, 0, 0, 0, 5, 985000, 12500, 0},
      // Priced: the discount earned, 1 - 0.9875 of the face.
      {"bill, discount", CPN_DISCOUNT, PAR_DISCOUNT, 98.75, 0, 5, 90, 360, 0, 0, 987500, 0, 12500},
      // Lent at face: it grows by 5 % over 90 days of 360, 1 / (1 - 0.0125) of the face.
      {"bill, interest bearing", CPN_DISCOUNT, PAR_INTEREST_BEARING, 98.75, 0, 5, 90, 360, 0, 0,
       1000000, 0, 1000000 / 0.9875},
      // Coupon 4 over 91 days of 360 paid at maturity: 1e6 × 4 × 91 / 36000.
      {"CD", CPN_AT_MATURITY, 0, 100, 0, 0, 91, 360, 91, 4, 1000000, 0, 1e6 * 4 * 91 / 36000},
  };
  for (const Case& c : cases) {
    SecurityRecord r{};
    r.cpntype = c.cpntype;
    r.partype = c.partype;
    r.coupon = c.coupon;
    r.paramt = 1000;
    ResultItems items;
    items[ITEM_DOLLAR_PRICE] = c.price;
    items[ITEM_ACCRUED_INTEREST] = c.accrued;
    items[ITEM_DISCOUNT_RATE] = c.discount_rate;
    items[ITEM_DSM] = c.dsm;
    items[ITEM_B] = c.B;
    items[ITEM_DIR] = c.dir;
    EXPECT_NEAR(extension_principal(r, items), c.principal, 1e-6) << c.name;
    EXPECT_NEAR(extension_interest(r, items), c.interest, 1e-6) << c.name;
    EXPECT_NEAR(extension_total(r, items), c.principal + c.interest, 1e-6) << c.name;
    if (c.cpntype != CPN_SEMIANNUAL) {
      EXPECT_NEAR(extension_at_maturity(r, items), c.at_maturity, 1e-6) << c.name;
    }
  }
}

// The areas' fields are bound to the record fields of these names.
TEST(ExtensionAmounts, AreaFieldsNameTheirRecordFields) {
  EXPECT_STREQ(kSecurityFields[SF_PARAMT].name, "paramt");
  EXPECT_STREQ(kSecurityFields[SF_HORIZON].name, "horizon");
  EXPECT_STREQ(kSecurityFields[SF_HRZNVALUE].name, "hrznvalue");
}

class ExtensionAreaTest : public CalculatorTest {
 protected:
  // The last screen the user saw on form `form`.
  const Snapshot& last_on(int form) const {
    for (auto s = snapshots.rbegin(); s != snapshots.rend(); ++s)
      if (s->form == form) return *s;
    ADD_FAILURE() << "form " << form << " never ran";
    return snapshots.front();
  }
  // Every snapshot of a form, in order.
  std::vector<const Snapshot*> all_on(int form) const {
    std::vector<const Snapshot*> found;
    for (const Snapshot& s : snapshots)
      if (s.form == form) found.push_back(&s);
    return found;
  }

  // A Treasury bill from 2 January to 2 April 1992 at a price of 98.75, left on Concession.
  void type_bill_at_price() {
    console.type("0");
    console.type("010292");
    console.keys({keys::Enter});
    console.type("040292");
    console.keys({keys::Enter});
    console.type("98.75");
    console.keys({keys::Enter, keys::Enter});  // the basis list opens on Price-deci: taken
  }
  // A 30/360 bond of coupon 5 from 1 April 2008 to 1 January 2018 at a price of 98.5, left on
  // Concession; settled half-way through a coupon period, its accrued interest is 1.25.
  void type_bond_at_price() {
    console.type("3");
    console.type("040108");
    console.keys({keys::Enter});
    console.type("010118");
    console.keys({keys::Enter});
    console.type("5");
    console.keys({keys::Enter});
    console.type("98.5");
    console.keys({keys::Enter, keys::Enter});
  }
};

// A bill with the par method DISCOUNT is bought at its price and earns its discount; INTEREST
// BEARING lends the face, which grows by the discount interest (1e6 / 0.9875) and relabels the row.
TEST_F(ExtensionAreaTest, DiscountSecurityByParMethod) {
  type_bill_at_price();
  console.keys({keys::F8});
  console.type("1000");
  console.keys({keys::Enter, keys::Enter});  // par amount, then DISCOUNT from the list
  console.keys({keys::Esc});                 // back on the par amount after the wrap: leave
  console.keys({keys::F8});
  console.keys({keys::Enter});               // the par amount offered again
  console.keys({keys::Down, keys::Enter});   // INTEREST BEARING
  console.keys({keys::Esc});
  run_and_exit();

  const auto visits = all_on(5);
  ASSERT_FALSE(visits.empty());
  const Snapshot& opened = *visits.front();
  EXPECT_EQ(opened.text(13, 56, 9), "EXTENSION");
  EXPECT_EQ(opened.text(14, 46, 12), "Par (1000s):");
  EXPECT_EQ(opened.text(15, 46, 11), "Par Method:");
  EXPECT_EQ(opened.text(16, 46, 10), "Principal:");
  EXPECT_EQ(opened.text(17, 46, 11), "Int at Mat:");
  EXPECT_EQ(opened.text(16, 58, 17), std::string(17, '_'));

  // The screen as the second opening began: the first figures still stand.
  const auto second = std::find_if(visits.begin(), visits.end(), [](const Snapshot* s) {
    return s->text(14, 60, 15) == "    1,000.00000" && s->text(16, 58, 17) == "$      987,500.00";
  });
  ASSERT_NE(second, visits.end()) << last_on(5).text(16, 46, 30);
  EXPECT_EQ((*second)->text(15, 59, 8), "DISCOUNT");
  EXPECT_EQ((*second)->text(17, 58, 17), "$       12,500.00");

  const Snapshot& last = last_on(5);
  EXPECT_EQ(last.text(15, 59, 16), "INTEREST BEARING");
  EXPECT_EQ(last.text(16, 58, 17), "$    1,000,000.00");
  EXPECT_EQ(last.text(17, 46, 11), "Val at Mat:");
  EXPECT_EQ(last.text(17, 58, 17), "$    1,012,658.23");
  EXPECT_EQ(console.palette_at(17, 46), 4);
  EXPECT_EQ(console.palette_at(16, 70), 9);
  EXPECT_EQ(run_state().remembered_par_method, PAR_INTEREST_BEARING);
  // The area stays painted after Esc, beside the main form.
  EXPECT_EQ(at(16, 58, 17), "$    1,000,000.00");
  EXPECT_EQ(run_state().current_form, 2);
}

// A coupon bond of 30/360 settled half-way through a coupon period of 5: accrued interest 1.25.
// Inside the area Tab, Up, Down and the function keys do nothing; the par amount typed is offered
// again for the next security, here a CD.
TEST_F(ExtensionAreaTest, CouponBondThenCertificateOfDeposit) {
  type_bond_at_price();
  console.keys({keys::F8});
  console.keys({keys::Tab, keys::Up, keys::Down, keys::F6, keys::F10});
  console.type("1000");
  console.keys({keys::Enter});
  console.keys({keys::Esc});

  console.keys({keys::F10});  // Clear, then a CD of coupon 4 at a yield of 4
  console.type("7");
  console.type("010292");
  console.keys({keys::Enter});
  console.type("040292");
  console.keys({keys::Enter});
  console.type("4");
  console.keys({keys::Enter});
  console.type("4");
  console.keys({keys::Enter, keys::Enter});  // the basis list opens on Yield: taken
  console.keys({keys::Enter});               // Concession; the cursor goes on to Issue Date
  console.type("010292");
  console.keys({keys::F8});
  console.keys({keys::Enter, keys::Esc});
  run_and_exit();

  const Snapshot& bond = last_on(7);
  EXPECT_EQ(bond.text(15, 46, 10), "Principal:");
  EXPECT_EQ(bond.text(16, 46, 9), "Interest:");
  EXPECT_EQ(bond.text(17, 46, 6), "Total:");
  EXPECT_EQ(bond.text(15, 58, 17), "$      985,000.00");
  EXPECT_EQ(bond.text(16, 58, 17), "$       12,500.00");
  EXPECT_EQ(bond.text(17, 58, 17), "$      997,500.00");
  EXPECT_EQ(record().cpntype, CPN_AT_MATURITY) << "the keys that do nothing in the area cleared nothing";

  const auto cd = all_on(6);
  ASSERT_FALSE(cd.empty());
  EXPECT_EQ(cd.front()->text(14, 60, 15), "    1,000.00000") << "the par amount typed for the bond";
  const Snapshot& figures = *cd.back();
  EXPECT_EQ(figures.text(15, 58, 17), "$    1,000,000.00");
  EXPECT_EQ(figures.text(18, 46, 11), "Int at Mat:");
  EXPECT_EQ(figures.text(18, 58, 17), "$       10,111.11");
}

// The largest pars show with every thousands separator: 1,500,000 thousands of a bond at 98.5
// (it once read "1500,000.00000" and "$1477,500,000.00").
TEST_F(ExtensionAreaTest, LargeParsKeepTheirThousandsSeparators) {
  type_bond_at_price();
  console.keys({keys::F8});
  console.type("1500000");
  console.keys({keys::Enter, keys::Esc});
  run_and_exit();
  const Snapshot& figures = last_on(7);
  EXPECT_EQ(figures.text(14, 60, 15), "1,500,000.00000");
  EXPECT_EQ(figures.text(15, 58, 17), "$1,477,500,000.00");  // 1,500,000 × 98.5 × 10
  EXPECT_EQ(figures.text(16, 58, 17), "$   18,750,000.00");  // 1,500,000 × 1.25 × 10
  EXPECT_EQ(figures.text(17, 58, 17), "$1,496,250,000.00");
}

// Without a complete security F8 shows the check's message and opens nothing.
TEST_F(ExtensionAreaTest, FailedCheckOpensNothing) {
  console.type("0");
  console.keys({keys::Enter});  // today's settlement date; no maturity date yet
  console.keys({keys::F8, keys::Enter});
  run_and_exit();
  const auto message = std::find_if(snapshots.begin(), snapshots.end(), [](const Snapshot& s) {
    return s.shows("You must enter values for the following field(s):");
  });
  ASSERT_NE(message, snapshots.end());
  EXPECT_TRUE(message->shows("Maturity Date"));
  EXPECT_TRUE(all_on(5).empty() && all_on(6).empty() && all_on(7).empty());
  ASSERT_GE(snapshots.size(), 2u);
  const Snapshot& before_exit = snapshots[snapshots.size() - 2];  // as Esc was read
  for (int row = 13; row <= 18; ++row)
    EXPECT_EQ(before_exit.text(row, 46, 29), std::string(29, ' ')) << row;
}

}  // namespace
}  // namespace tarvelin
