// Rows of the batch format read into a SecurityRecord and written back: the header's columns in
// any order and its refusals, security types by code and by name with their conventions, bases
// and methods by name and code, both date forms (a four-digit year beyond the two-digit window
// included), the screen fields' ranges, every refusal with its field and reason, and a record
// written as a row reading back to the same bytes.
#include "batch/row_mapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "batch/input_columns.h"
#include "batch/record_row.h"

namespace tarvelin::batch {
namespace {

constexpr int kWindowStart = 1976;  // two-digit years read 1976 to 2075

class RowMappingTest : public ::testing::Test {
 protected:
  // Reads one row under a header of the given columns.
  bool read(const std::vector<std::string>& header, const std::vector<std::string>& row) {
    int field = 0;
    std::string reason;
    EXPECT_TRUE(layout_from_header(header, layout, field, reason)) << reason;
    return record_from_row(layout, row, MappingContext{&types, kWindowStart}, record, fault);
  }

  SecurityTypes types;
  InputLayout layout;
  SecurityRecord record{};
  RowFault fault;
};

TEST_F(RowMappingTest, HeaderNamesColumnsInAnyOrderAndRefusesOthersByName) {
  InputLayout l;
  int field = -1;
  std::string reason;
  ASSERT_TRUE(layout_from_header({"maturity", "security_type", "coupon"}, l, field, reason));
  EXPECT_EQ(l.columns, (std::vector<int>{COL_MATURITY, COL_SECURITY_TYPE, COL_COUPON}));
  EXPECT_EQ(l.field_of[COL_SECURITY_TYPE], 1);
  EXPECT_FALSE(l.has(COL_PAR));

  EXPECT_FALSE(layout_from_header({"coupon", "Coupon"}, l, field, reason));
  EXPECT_EQ(field, 1);
  EXPECT_EQ(reason, "unknown column \"Coupon\"");
  EXPECT_FALSE(layout_from_header({"par", "coupon", "par"}, l, field, reason));
  EXPECT_EQ(field, 2);
  EXPECT_EQ(reason, "column \"par\" is named twice");
}

TEST_F(RowMappingTest, SecurityTypeCarriesItsConventionsAsOnTheScreen) {
  // By code, by quick-key letter in either case, by name in any case.
  struct Case {
    const char* value;
    int sectype;
  };
  const Case cases[] = {{"1", 1}, {"A", 10}, {"e", 14}, {"4 municipal note", 4},
                        {"1 US Treas, Can, Jap, Samuri Note/Bond", 1}};
  for (const Case& c : cases) {
    ASSERT_TRUE(read({"security_type"}, {c.value})) << c.value << ": " << fault.reason;
    EXPECT_EQ(+record.sectype, c.sectype) << c.value;
  }
  ASSERT_TRUE(read({"security_type"}, {"4"}));
  EXPECT_EQ(+record.cpntype, CPN_AT_MATURITY);
  EXPECT_EQ(+record.acctbasis, BASIS_30_360);
  EXPECT_EQ(+record.yldmethod, YLD_G33);
  EXPECT_EQ(+record.roundmeth, ROUND_TRUNCATE);
  EXPECT_EQ(+record.pricedigit, 3);
  EXPECT_EQ(+record.cuponperyr, 0);
  ASSERT_TRUE(read({"security_type"}, {"D"}));
  EXPECT_EQ(+record.cuponperyr, 1) << "annual coupons";
}

TEST_F(RowMappingTest, ColumnsAfterTheTypeOverrideItsChoices) {
  // The yield method and coupons per year come before the type in the row, yet override it.
  ASSERT_TRUE(read({"yield_method", "coupons_per_year", "security_type", "trade_basis", "horizon_basis", "par_method"},
                   {"us treas", "12", "3", "price-32nd", "2", "INTEREST BEARING"}))
      << fault.reason;
  EXPECT_EQ(+record.yldmethod, YLD_US_TREAS);
  EXPECT_EQ(+record.cuponperyr, 12);
  EXPECT_EQ(+record.tradebasis, BASIS_PRICE_32NDS);
  EXPECT_EQ(+record.hrznbasis, BASIS_YIELD);
  EXPECT_EQ(+record.partype, PAR_INTEREST_BEARING);
}

TEST_F(RowMappingTest, DatesInBothFormsAndAnyYearTheDayCountsHold) {
  ASSERT_TRUE(read({"settlement", "maturity", "issue", "call_date"},
                   {"2008-01-01", "2117-02-28", "01-02-55", " 12-31-76 "}))
      << fault.reason;
  EXPECT_EQ(std::string(record.settle, 6), "080101");
  EXPECT_EQ(+record.dsettle_y, 2008);
  EXPECT_EQ(+record.dmaturity_y, 2117) << "a four-digit year stands beyond the two-digit window";
  EXPECT_EQ(std::string(record.maturity, 6), "170228");
  EXPECT_EQ(+record.dissue_y, 2055) << "MM-DD-YY in the window 1976 to 2075";
  EXPECT_EQ(+record.dissue_m, 1);
  EXPECT_EQ(+record.dissue_d, 2);
  EXPECT_EQ(+record.dcalldate_y, 1976) << "blanks around a value are ignored";
  ASSERT_TRUE(read({"settlement", "maturity"}, {"2008-01-01", ""}));
  EXPECT_FALSE(date_given(record.maturity)) << "an empty column leaves the date not given";
}

TEST_F(RowMappingTest, RefusesEachBadValueWithItsFieldAndReason) {
  struct Case {
    std::vector<std::string> header;
    std::vector<std::string> row;
    int field;
    const char* reason;
  };
  const Case cases[] = {
      {{"security_type"}, {"F"}, 0, "\"F\" is not a security type (a code 0 to 9 or A to E, or a type's name)"},
      {{"security_type", "trade_basis"}, {"1", "Yeld"}, 1,
       "\"Yeld\" is not a trade basis (Price-deci, price-32nd, Yield or Discount, or 0 to 3)"},
      {{"trade_basis", "security_type"}, {"Yield", "0"}, 0,
       "Yield is not a basis of a discount security (Price-deci, price-32nd or Discount)"},
      {{"security_type", "horizon_basis"}, {"1", "3"}, 1,
       "Discount is a basis of discount securities only (Price-deci, price-32nd or Yield)"},
      {{"yield_method"}, {"6"}, 0,
       "\"6\" is not a yield method (G33, No Odd Cpn, Forced Par, SIA or US Treas, or 1 to 5)"},
      {{"par_method"}, {"0"}, 0, "\"0\" is not a par method (DISCOUNT or INTEREST BEARING, or 1 to 2)"},
      {{"coupons_per_year"}, {"5"}, 0, "\"5\" is not a number of coupons a year (0, 1, 2, 3, 4, 6 or 12)"},
      {{"maturity"}, {"2008-02-30"}, 0, "\"2008-02-30\" is not a date (YYYY-MM-DD or MM-DD-YY)"},
      {{"maturity"}, {"2008-1-01"}, 0, "\"2008-1-01\" is not a date (YYYY-MM-DD or MM-DD-YY)"},
      {{"maturity"}, {"02-29-77"}, 0, "\"02-29-77\" is not a date (YYYY-MM-DD or MM-DD-YY)"},
      {{"maturity"}, {"0000-01-01"}, 0, "\"0000-01-01\" is not a date (YYYY-MM-DD or MM-DD-YY)"},
      {{"coupon"}, {"8,5"}, 0, "\"8,5\" is not a number"},
      {{"coupon"}, {"+8"}, 0, "\"+8\" is not a number"},
      {{"coupon"}, {"inf"}, 0, "\"inf\" is not a number"},
      {{"coupon"}, {"nan"}, 0, "\"nan\" is not a number"},
      {{"trade_value"}, {"1e4"}, 0, "\"1e4\" is out of range (less than 10000 in size)"},
      {{"concession"}, {"-10000"}, 0, "\"-10000\" is out of range (less than 10000 in size)"},
      {{"par"}, {"-1"}, 0, "\"-1\" is out of range (0 or more and less than 10000000)"},
      {{"security_id"}, {"ABCDEFGHIJ"}, 0, "holds 10 characters; the field holds 9"},
      {{"description"}, {"Caf\xC3\xA9"}, 0,
       "holds a character the screen does not take (only printable ASCII characters)"},
      {{"coupon", "maturity"}, {"8"}, -1, "the row has 1 fields, the header 2"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(read(c.header, c.row)) << c.reason;
    EXPECT_EQ(fault.field, c.field) << c.reason;
    EXPECT_EQ(fault.reason, c.reason);
  }
}

// The record is packed: its fields are compared by value (unary +), never bound to a reference.
TEST_F(RowMappingTest, NumbersAtTheEdgesOfTheirFields) {
  ASSERT_TRUE(read({"coupon", "trade_value", "par", "concession"}, {"-9999.999", "9999.9999999", "9999999.99999", ".5"}))
      << fault.reason;
  EXPECT_EQ(+record.coupon, -9999.999);
  EXPECT_EQ(+record.tradevalue, 9999.9999999);
  EXPECT_EQ(+record.paramt, 9999999.99999);
  EXPECT_EQ(+record.concession, 0.5);
}

// A record written as a row of every column reads back byte for byte: the codes as names, the
// dates from their numbers, the doubles in their shortest exact text, the texts as they stand.
TEST_F(RowMappingTest, RecordWrittenAsARowReadsBackTheSame) {
  ASSERT_TRUE(read({"security_type", "settlement", "maturity", "coupon", "trade_basis", "trade_value",
                    "call_date", "call_price", "tax_coupon", "reinvestment", "yield_method", "par",
                    "horizon", "horizon_basis", "horizon_value", "security_id", "description"},
                   {"3", "2008-04-01", "2117-01-01", "5.125", "price-32nd", "99.165", "2012-01-01",
                    "101.25", "0.1", "4.333333333333333", "No Odd Cpn", "1234.5", "2009-04-01", "Yield",
                    "5.5", "ABCDEFGHI", "Note, \"A\" series"}))
      << fault.reason;
  const SecurityRecord original = record;
  std::vector<std::string> row;
  record_to_row(original, row);
  EXPECT_EQ(row[COL_MATURITY], "2117-01-01");
  EXPECT_EQ(row[COL_TRADE_BASIS], "price-32nd");
  EXPECT_EQ(row[COL_REINVESTMENT], "4.333333333333333");
  EXPECT_EQ(row[COL_SECURITY_ID], "ABCDEFGHI");
  ASSERT_TRUE(record_from_row(full_layout(), row, MappingContext{&types, kWindowStart}, record, fault))
      << fault.reason;
  EXPECT_EQ(std::memcmp(&record, &original, sizeof record), 0);

  const std::string csv = record_csv(original, "\n");
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "security_type,settlement,maturity,coupon,trade_basis,trade_value,issue,first_coupon,"
            "last_full_coupon,call_date,call_price,concession,tax_coupon,tax_gain,reinvestment,"
            "yield_method,coupons_per_year,par,par_method,horizon,horizon_basis,horizon_value,"
            "security_id,description");
  EXPECT_NE(csv.find(",ABCDEFGHI,\"Note, \"\"A\"\" series\"\n"), std::string::npos) << csv;
}

}  // namespace
}  // namespace tarvelin::batch
