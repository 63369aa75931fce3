#include "batch/self_test.h"

#include <cstdlib>

#include "batch/figure_text.h"
#include "batch/input_columns.h"
#include "batch/output_row.h"
#include "batch/row_mapping.h"
#include "batch/row_pricing.h"
#include "types/security_types.h"

namespace tarvelin::batch {

namespace {

constexpr int kWindowStart = 1956;  // the examples write their dates with four-digit years
constexpr const char* kOwnExample = "the calculator's worked example";

// Published figures are compared at the decimals they are given with.
int decimals_of(std::string_view text) {
  const std::size_t point = text.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

}  // namespace

const std::vector<WorkedExample>& worked_examples() {
  static const std::vector<WorkedExample> examples = {
      // DSM = DSR = 91 and B = 360: 100 - 4 × 91 / 360 = 98.9888889, and .9888889 × 32 = 31.64.
      {"Treasury bill at a discount rate", kOwnExample,
       {{"security_type", "0"}, {"settlement", "1992-01-02"}, {"maturity", "1992-04-02"},
        {"trade_basis", "Discount"}, {"trade_value", "4"}},
       {{"dollar_price", "98.9888889"}, {"price_32nds", "31.64"}, {"discount_rate", "4.000"},
        {"value_1bp", "25.28"}, {"be_yield", "4.108"}, {"cde_yield", "4.041"}}},
      // A CD priced at a yield equal to its coupon is at par; on Act/360 its CD-equivalent yield
      // and the values of 1/32 and 1/4 are not shown.
      {"certificate of deposit at a yield", kOwnExample,
       {{"security_type", "7"}, {"settlement", "1992-01-02"}, {"maturity", "1992-04-02"},
        {"issue", "1992-01-02"}, {"coupon", "4"}, {"trade_basis", "Yield"}, {"trade_value", "4"}},
       {{"dollar_price", "100.0000000"}, {"price_32nds", "0.00"}, {"yield", "4.000"},
        {"discount_basis_equiv", "3.960"}, {"be_yield", "4.067"}, {"breakeven_rate", "4.000"},
        {"cde_yield", ""}, {"val_32nd", ""}, {"val_quarter", ""}}},
      // Bought at 98.9888889, sold 30 days later at 99.3222222: 0.3333333 × 360 × 100 /
      // (98.9888889 × 30) = 4.041.
      {"Treasury bill held to a horizon", kOwnExample,
       {{"security_type", "0"}, {"settlement", "1992-01-02"}, {"maturity", "1992-04-02"},
        {"trade_basis", "Discount"}, {"trade_value", "4"}, {"horizon", "1992-02-01"},
        {"horizon_basis", "Discount"}, {"horizon_value", "4"}},
       {{"horizon_return", "4.041"}, {"horizon_redemption", "Maturity"}}},
      // 99.16 in 32nds is 99 16/32: rounded to 6 decimals it is 99.5; a truncating municipal
      // type with 3 price digits keeps 99.499 of the raw value just below 99.5.
      {"price in 32nds", kOwnExample,
       {{"security_type", "1"}, {"settlement", "2008-01-01"}, {"maturity", "2016-01-01"},
        {"coupon", "8"}, {"trade_basis", "price-32nd"}, {"trade_value", "99.16"}},
       {{"dollar_price", "99.5000000"}, {"price_32nds", "16.00"}}},
      {"price in 32nds, truncated to 3 digits", kOwnExample,
       {{"security_type", "5"}, {"settlement", "2008-01-01"}, {"maturity", "2016-01-01"},
        {"coupon", "8"}, {"trade_basis", "price-32nd"}, {"trade_value", "99.16"}},
       {{"dollar_price", "99.4990000"}}},
      // Coupon 8 on Act/Act at a yield of 9, settled on a coupon date: the price 94.3829925
      // (94.38299249...), which the type rounds to 6 decimals, dP/dY = -541.349681 and so the
      // modified duration 5.7356698. The convexity is read at the screen's digits: from the
      // rounded price it is 41.9576027 rather than the raw price's 41.9576028.
      {"coupon bond's risk measures", kOwnExample,
       {{"security_type", "1"}, {"settlement", "2008-01-01"}, {"maturity", "2016-01-01"},
        {"coupon", "8"}, {"trade_basis", "Yield"}, {"trade_value", "9"}},
       {{"dollar_price", "94.3829920"}, {"mod_dur", "5.736"}, {"mod_dur", "5.7356698", true},
        {"convexity", "41.9576"}}},
      // 30/360 from the 1 January coupon to 1 April is 90 of 180 days: accrued 2.5 × 0.5 = 1.25.
      {"extension of a coupon bond", kOwnExample,
       {{"security_type", "3"}, {"settlement", "2008-04-01"}, {"maturity", "2016-01-01"},
        {"coupon", "5"}, {"trade_basis", "Price-deci"}, {"trade_value", "98.5"}, {"par", "1000"}},
       {{"principal", "985000.00"}, {"interest", "12500.00"}, {"total", "997500.00"}}},
      {"extension of a discount security at a discount", kOwnExample,
       {{"security_type", "0"}, {"settlement", "1992-01-02"}, {"maturity", "1992-04-02"},
        {"trade_basis", "Price-deci"}, {"trade_value", "98.75"}, {"par", "1000"},
        {"par_method", "DISCOUNT"}},
       {{"principal", "987500.00"}, {"at_maturity", "12500.00"}}},
      {"extension of a discount security, interest bearing", kOwnExample,
       {{"security_type", "0"}, {"settlement", "1992-01-02"}, {"maturity", "1992-04-02"},
        {"trade_basis", "Price-deci"}, {"trade_value", "98.75"}, {"par", "1000"},
        {"par_method", "INTEREST BEARING"}},
       {{"principal", "1000000.00"}}},

      // Treasury bills in other calculators' manuals: the price 100 - d × DSM / 360 and the
      // money-market yield (100 - P) / P × 360 / DSM, which is this program's CD-equivalent
      // yield of a discount security on Act/360.
      {"TBILLPRICE(\"3/31/93\",\"6/1/93\",0.09) = 98.45", "TBILLPRICE, SEC58.content.htm of the "
       "Microsoft Office 97 Analysis ToolPak help (library.thedatadungeon.com/msdn-2000-04/office97/html/)",
       {{"security_type", "0"}, {"settlement", "1993-03-31"}, {"maturity", "1993-06-01"},
        {"trade_basis", "Discount"}, {"trade_value", "9"}},
       {{"dollar_price", "98.45", true}}},
      {"TBILLYIELD(\"3/31/93\",\"6/1/93\",98.45) = 9.1417 percent", "TBILLYIELD, SEC59.content.htm of the "
       "Microsoft Office 97 Analysis ToolPak help (library.thedatadungeon.com/msdn-2000-04/office97/html/)",
       {{"security_type", "0"}, {"settlement", "1993-03-31"}, {"maturity", "1993-06-01"},
        {"trade_basis", "Price-deci"}, {"trade_value", "98.45"}},
       {{"cde_yield", "9.1417", true}}},
      {"TBILLPRICE(DATE(2013,10,20),DATE(2014,6,20),9%) = 93.925",
       "TBILLPRICE, ZCubes wiki (wiki.zcubes.com)",
       {{"security_type", "0"}, {"settlement", "2013-10-20"}, {"maturity", "2014-06-20"},
        {"trade_basis", "Discount"}, {"trade_value", "9"}},
       {{"dollar_price", "93.925", true}}},
      // The manual gives 98.88055556; a bill's price keeps 7 decimals.
      {"TBILLPRICE(\"3/31/2003\",\"6/1/2003\",0.065) = 98.88055556",
       "TBILLPRICE, SpreadJS formula reference (demo.mescius.co.kr/spreadjs/docs/v16/formulareference/)",
       {{"security_type", "0"}, {"settlement", "2003-03-31"}, {"maturity", "2003-06-01"},
        {"trade_basis", "Discount"}, {"trade_value", "6.5"}},
       {{"dollar_price", "98.8805556", true}}},
      {"TBILL_YIELD(1 July 2000, 1 July 2001, 94.93) = 0.0526762",
       "TBILL_YIELD, PV-WAVE Advantage online help (help.perforce.com/pv-wave/)",
       {{"security_type", "0"}, {"settlement", "2000-07-01"}, {"maturity", "2001-07-01"},
        {"trade_basis", "Price-deci"}, {"trade_value", "94.93"}},
       {{"cde_yield", "5.26762", true}}},
  };
  return examples;
}

std::vector<FigureCheck> check_worked_examples() {
  const SecurityTypes types;  // the built-in conventions, whatever BONDTYPE holds
  std::vector<FigureCheck> checks;
  for (const WorkedExample& example : worked_examples()) {
    std::vector<std::string> header, fields;
    for (const auto& [column, value] : example.terms) {
      header.emplace_back(column);
      fields.emplace_back(value);
    }
    InputLayout layout;
    int field = 0;
    std::string reason;
    SecurityRecord record{};
    RowFault fault;
    RowFigures figures;
    const bool read = layout_from_header(header, layout, field, reason) &&
                      record_from_row(layout, fields, MappingContext{&types, kWindowStart}, record, fault);
    if (read) price_record(record, types, figures);
    const std::string failure = !read ? reason + fault.reason : figures.failure;
    const bool extension = layout.has(COL_PAR), horizon = layout.has(COL_HORIZON);
    const RowWriter screen(header, extension, horizon, OutputOptions{false, false});
    const RowWriter full(header, extension, horizon, OutputOptions{false, true});
    for (const ExpectedFigure& expected : example.figures) {
      FigureCheck check{example.name, expected.column, expected.text, {}, false};
      const int item = screen.result_item_of(expected.column);
      if (!failure.empty()) {
        check.got = "not priced: " + failure;
      } else if (expected.published) {
        const std::string exact = full.figure(figures, item);
        check.got = exact.empty() ? "" : fixed_text(std::strtod(exact.c_str(), nullptr), decimals_of(expected.text));
      } else {
        check.got = screen.figure(figures, item);
      }
      check.agrees = item != 0 && check.got == expected.text;
      checks.push_back(std::move(check));
    }
  }
  return checks;
}

int run_self_test(std::FILE* out) {
  const std::vector<FigureCheck> checks = check_worked_examples();
  std::size_t differ = 0;
  std::string last_example;
  for (const FigureCheck& c : checks) {
    if (c.example != last_example) {
      for (const WorkedExample& e : worked_examples())
        if (c.example == e.name) std::fprintf(out, "%s (%s)\n", e.name, e.source);
      last_example = c.example;
    }
    const char* shown = c.expected.empty() ? "(not shown)" : c.expected.c_str();
    if (c.agrees) {
      std::fprintf(out, "  agrees  %s %s\n", c.column.c_str(), shown);
    } else {
      ++differ;
      std::fprintf(out, "  DIFFERS %s: expected %s, got %s\n", c.column.c_str(), shown,
                   c.got.empty() ? "(not shown)" : c.got.c_str());
    }
  }
  std::fprintf(out, "%zu figures of %zu examples: %zu agree, %zu differ\n", checks.size(),
               worked_examples().size(), checks.size() - differ, differ);
  return differ == 0 ? 0 : 2;
}

}  // namespace tarvelin::batch
