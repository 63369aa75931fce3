// Runs of the batch program's library as the program makes them: a CSV file in and the figures the
// screen shows out (with a byte-order mark, CRLF and quoted fields), bad rows with their reasons
// while the run goes on, refused headers, the same output in input order on one thread and on
// several, JSON lines, full precision, calc tickets, a runaway quote, and the security database.
#include "batch/batch_run.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "batch/calc_ticket.h"
#include "batch/csv_reader.h"
#include "batch/store_reader.h"
#include "engine/bond_calculator.h"
#include "engine/call_schedule.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "tests/store/store_test_support.h"

namespace tarvelin::batch {
namespace {

// Feeds text to the library's run functions through temporary files and checks the exit status,
// the output table and the error text. The fixture's run() writes the input, rewinds it, calls
// run_csv and returns an Outcome; table_of reads the output back with next_record and
// parse_record, so that cells can be looked up by column name. Expected figures are fixed text or
// come from calling the engine directly on a record filled in by hand. The database test saves
// records through the store and closes the files before it opens them again for run_database.
constexpr int kWindowStart = 1976;

// Returns the whole stream from its start, whatever the position was, and leaves it at the end.
// The flush and rewind come first because the stream was last written to, and C wants a
// positioning call between writing and reading.
std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[1 << 16];
  // Appending by count rather than as a C string keeps zero bytes; a count of 0 ends the loop, at
  // the end of the file or on a read error.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  return text;
}

// Splits at LF and drops one CR before it, so CRLF and LF text give the same lines. Blank lines
// stay as empty strings, and a last line without a line end still counts.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// What one run left behind. The two texts are copied out before the temporary files are closed,
// since closing a tmpfile deletes it.
struct Outcome {
  int status = -1;
  std::string out;
  std::string errors;
};

// A CSV table read back: the header's names and each row's fields by name.
struct Table {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;

  // Takes the first column of that name. The checked at() calls throw when the row or the field is
  // missing, so a table that is too short fails the test instead of being read past its end.
  std::string at(std::size_t row, const std::string& name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return rows.at(row).at(i);
    // Marks the test failed but lets it go on; without this the empty string returned next could
    // pass for an empty cell.
    ADD_FAILURE() << "no column " << name;
    return {};
  }
};

// Reads the output with the library's own CSV reader, so a record that the reader refuses fails
// the test here.
Table table_of(const std::string& csv) {
  Table t;
  RecordSpan span;
  std::vector<std::string> fields;
  // The whole text is at hand, hence true for the end of input: a last record without a line end
  // is still returned. span.next lies past the line end, span.end before it.
  for (std::size_t at = 0; next_record(csv, at, true, span); at = span.next) {
    EXPECT_TRUE(parse_record(std::string_view(csv).substr(span.begin, span.end - span.begin), fields).ok);
    // A record that parses has at least one field, even if that field is empty, so the names are
    // filled by the first record and later ones go to the rows.
    if (t.names.empty()) t.names = fields;
    else t.rows.push_back(fields);
  }
  return t;
}

class BatchRunTest : public ::testing::Test {
 protected:
  // Runs run_csv once on the given bytes, by default on one worker with the screen's digits as
  // CSV. The window start makes the two-digit years of these tests fall as 92 to 1992 and 27 to
  // 2027.
  Outcome run(const std::string& input, int jobs = 1, OutputOptions output = {}) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    // Puts the stream back to the first byte and lets it change from writing to reading.
    std::rewind(in);
    RunSettings settings;
    settings.output = output;
    settings.jobs = jobs;
    // The settings hold a pointer, so the types must outlive the run; as a fixture member they do.
    settings.types = &types;
    settings.window_start = kWindowStart;
    Outcome o;
    // A test may call run() more than once; the reset makes the tally hold the counts of the
    // latest run and not a sum.
    tally = RunTally{};
    // The name is used for messages such as "input.csv: no header row"; the bytes come from the
    // stream.
    o.status = run_csv(in, "input.csv", out, errors, settings, tally);
    o.out = contents(out);
    o.errors = contents(errors);
    std::fclose(in);
    std::fclose(out);
    std::fclose(errors);
    return o;
  }

  SecurityTypes types;
  RunTally tally;
};

// These rows follow the seven columns of kHeader in order. The bill leaves coupon and issue empty,
// so its trailing comma is needed to make the seventh field.
constexpr const char* kBill = "0,1992-01-02,1992-04-02,,Discount,4,";
constexpr const char* kCd = "7,01-02-92,04-02-92,4,Yield,4,01-02-92";
constexpr const char* kBond = "1,2008-01-01,2016-01-01,8,Yield,9,";
constexpr const char* kHeader = "security_type,settlement,maturity,coupon,trade_basis,trade_value,issue";

TEST_F(BatchRunTest, CsvInFiguresOutAsTheScreenShowsThem) {
  // The mark stands directly before the first column name. Were it not skipped, that name would no
  // longer equal "description". The quoted fields test a comma and doubled quotes inside a field.
  const std::string input = std::string(kByteOrderMark) + "description," + kHeader + "\r\n" +
                            "\"Bill, 91 days\"," + kBill + "\r\n" + "CD," + kCd + "\r\n" + "\"8s of \"\"16\"\"\"," +
                            kBond + "\r\n";
  const Outcome o = run(input);
  ASSERT_EQ(o.status, kExitAllPriced) << o.errors;
  EXPECT_EQ(o.errors, "");
  const Table t = table_of(o.out);
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.names.front(), "description") << "the input columns first, in their order";
  EXPECT_EQ(t.names.back(), "error");
  EXPECT_EQ(t.at(0, "description"), "Bill, 91 days");
  EXPECT_EQ(t.at(2, "description"), "8s of \"16\"");
  EXPECT_EQ(t.at(1, "settlement"), "01-02-92") << "inputs as they were written";
  // The worked examples of the discount and interest-at-maturity layouts, and the coupon bond.
  const std::vector<std::pair<const char*, const char*>> bill = {
      {"dollar_price", "98.9888889"}, {"price_32nds", "31.64"}, {"discount_rate", "4.000"},
      {"value_1bp", "25.28"},         {"be_yield", "4.108"},    {"cde_yield", "4.041"},
      {"yield", ""},                  {"mod_dur", ""},          {"accrued_interest", ""}};
  for (const auto& [name, text] : bill) EXPECT_EQ(t.at(0, name), text) << "bill " << name;
  // At par the 4 percent yield on a 360-day year becomes 4 x 366/360 = 4.067 as be_yield, 1992
  // being a leap year, and 4 / (1 + 0.04 x 91/360) = 3.960 on a discount basis.
  const std::vector<std::pair<const char*, const char*>> cd = {
      {"dollar_price", "100.0000000"}, {"yield", "4.000"}, {"discount_basis_equiv", "3.960"},
      {"be_yield", "4.067"}, {"breakeven_rate", "4.000"}, {"cde_yield", ""}, {"val_32nd", ""}};
  for (const auto& [name, text] : cd) EXPECT_EQ(t.at(1, name), text) << "CD " << name;
  // Sixteen half-year coupons of 4 and the redemption of 100, discounted at 4.5 percent a period,
  // give 94.3829920. The modified duration is the duration over one period's growth: 5.994 / 1.045
  // = 5.736.
  const std::vector<std::pair<const char*, const char*>> bond = {
      {"dollar_price", "94.3829920"}, {"price_32nds", "12.26"}, {"yield", "9.000"},
      {"accrued_interest", "0.0000000"}, {"value_1bp", "541.15"}, {"val_32nd", "0.0058"},
      {"mod_dur", "5.736"}, {"adj_mod", "5.736"}, {"convexity", "41.9576"}, {"duration", "5.994"},
      {"breakeven_rate", "8.383"}, {"after_tax_yield", ""}, {"error", ""}};
  for (const auto& [name, text] : bond) EXPECT_EQ(t.at(2, name), text) << "bond " << name;
  // The header is not counted as a row.
  EXPECT_EQ(tally.rows, 3u);
  EXPECT_EQ(tally.failed, 0u);
}

TEST_F(BatchRunTest, ExtensionAndHorizonColumnsFollowTheirInputs) {
  // Both rows must fill the twelve columns: seven from the constant and five here. The bond gives
  // a par but leaves the other four empty, which asks for the extension figures without a horizon.
  const Outcome o = run(std::string(kHeader) + ",par,par_method,horizon,horizon_basis,horizon_value\n" + kBill +
                        ",1000,INTEREST BEARING,1992-02-01,Discount,4\n" + kBond + ",1000,,,,\n");
  ASSERT_EQ(o.status, kExitAllPriced) << o.errors;
  const Table t = table_of(o.out);
  EXPECT_EQ(t.at(0, "principal"), "1000000.00");
  EXPECT_EQ(t.at(0, "interest"), "") << "the discount form has no interest field";
  // Sold on February 1 at a 4 percent discount with 61 days left, the bill fetches 99.3222222. The
  // gain of 0.3333333 on 98.9888889 over 30 days is 4.041 percent on a 360-day year.
  EXPECT_EQ(t.at(0, "horizon_return"), "4.041");
  EXPECT_EQ(t.at(0, "horizon_redemption"), "Maturity");
  // Par is given in thousands: 1000 stands for 1000000, and 94.3829920 percent of that is
  // 943829.92. Settlement falls on a coupon date, so no accrued interest is added and the total is
  // the same.
  EXPECT_EQ(t.at(1, "principal"), "943829.92");
  EXPECT_EQ(t.at(1, "total"), "943829.92");
  EXPECT_EQ(t.at(1, "at_maturity"), "") << "the periodic form has no amount at maturity";
  EXPECT_EQ(t.at(1, "horizon_return"), "") << "no horizon given";

  const Outcome without = run(std::string(kHeader) + "\n" + kBond + "\n");
  // Seven input columns, 26 figure columns and the error column. A new figure column changes this
  // sum here and in the schedule test below.
  EXPECT_EQ(table_of(without.out).names.size(), 7u + 26u + 1u) << "no extension or horizon columns";
}

// The calls and puts columns give the workout of each row's schedule as the engine prices it; a
// schedule the engine refuses, or an entry that is not a date and a price, fails its row alone.
TEST_F(BatchRunTest, CallsAndPutsColumnsGiveTheWorkout) {
  const std::string bond = "1,2020-01-15,2035-01-15,6,";
  // The first row mixes both date forms and puts blanks round the semicolons between entries. The
  // fourth has a call after maturity, which the engine refuses; the fifth has a hyphen where the
  // colon belongs, which fails while the cell is read.
  const Outcome o = run(std::string("security_type,settlement,maturity,coupon,trade_basis,trade_value,calls,puts\n") +
                        bond + "Price-deci,104,2025-01-15:103; 2026-01-15:102 ;01-15-27:101,\n" + bond +
                        "Yield,5,2025-01-15:103,2028-01-15:100\n" + bond + "Yield,5,,\n" + bond +
                        "Price-deci,104,2036-01-15:103,\n" + bond + "Price-deci,104,2025-01-15-103,\n");
  EXPECT_EQ(o.status, kExitSomeFailed);
  const Table t = table_of(o.out);
  ASSERT_EQ(t.rows.size(), 5u);
  // The same bond is built by hand and priced by the engine directly, so the loop below checks
  // that the columns pass on and format its result. The fixed date after the loop pins the result
  // itself.
  SecurityRecord r = new_security_record();
  ASSERT_TRUE(types.apply_type(1, r));
  r.cuponperyr = 2;
  r.coupon = 6;
  set_record_date(r, RecordDate::SETTLE, "200115", kWindowStart);
  set_record_date(r, RecordDate::MATURITY, "350115", kWindowStart);
  // The casts are needed because braces do not allow an int variable to narrow to int16_t.
  const auto day = [](int y, int m, int d) {
    return CalDate{static_cast<int16_t>(y), static_cast<int16_t>(m), static_cast<int16_t>(d)};
  };
  // Entry i belongs to output row i, so the order here must follow the first two input rows. The
  // schedules repeat the cells' entries, calls before puts.
  const struct {
    int basis;
    double value;
    std::vector<ScheduleEntry> schedule;
  } rows[] = {
      {BASIS_PRICE_DECIMAL, 104,
       {{ScheduleKind::CALL, day(2025, 1, 15), 103}, {ScheduleKind::CALL, day(2026, 1, 15), 102},
        {ScheduleKind::CALL, day(2027, 1, 15), 101}}},
      {BASIS_YIELD, 5, {{ScheduleKind::CALL, day(2025, 1, 15), 103}, {ScheduleKind::PUT, day(2028, 1, 15), 100}}},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    r.tradebasis = static_cast<int16_t>(rows[i].basis);
    r.tradevalue = rows[i].value;
    const ScheduleFigures f = price_schedule(r, rows[i].schedule);
    ASSERT_TRUE(f.calculated) << f.message;
    // The workout is an index into the engine's rows, meaningful once the figures are calculated,
    // which the assertion above makes sure of.
    const DateFigure& w = f.rows[static_cast<std::size_t>(f.workout)];
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", w.date.year, w.date.month, w.date.day);
    EXPECT_EQ(t.at(i, "workout_date"), text) << i;
    std::snprintf(text, sizeof text, "%.7f", w.redemption);
    EXPECT_EQ(t.at(i, "workout_price"), text) << i;
    std::snprintf(text, sizeof text, "%.7f", w.price);
    EXPECT_EQ(t.at(i, "price_to_worst"), text) << i;
    std::snprintf(text, sizeof text, "%.3f", w.yield);
    // The yield cell is filled when the trade was given as a price; the second row is given as a
    // yield, and its cell must stay empty.
    EXPECT_EQ(t.at(i, "yield_to_worst"), f.at_price ? text : "") << i;
    EXPECT_EQ(t.at(i, "error"), "") << i;
  }
  // Bought at 104, the bond loses 1 point in five years to the first call, 2 in six to the second,
  // 3 in seven to the third and 4 in fifteen to maturity. The loss per year is greatest at the
  // third, about 0.43, so the 2027 call gives the lowest yield.
  EXPECT_EQ(t.at(0, "workout_date"), "2027-01-15");
  EXPECT_EQ(t.at(2, "workout_date"), "") << "no schedule, no workout";
  EXPECT_EQ(t.at(2, "error"), "");
  EXPECT_EQ(t.at(3, "error"), "line 5: calls and puts: Row 1: Date is after Maturity Date.");
  EXPECT_EQ(t.at(3, "dollar_price"), "104.0000000") << "the row's own figures stay";
  EXPECT_EQ(t.at(4, "error"),
            "line 6, column 7 (calls): \"2025-01-15-103\" is not a date and a price (YYYY-MM-DD:price)");

  const Outcome without = run(std::string(kHeader) + "\n" + kBond + "\n");
  EXPECT_EQ(table_of(without.out).names.size(), 7u + 26u + 1u) << "no schedule columns without calls or puts";
}

TEST_F(BatchRunTest, BadRowsCarryTheirReasonAndTheRunGoesOn) {
  const std::string input = std::string(kHeader) + "\n" +      // line 1
                            "1,2008-13-01,2016-01-01,8,Yield,9,\n" +  // line 2: a bad date
                            "X,2008-01-01,2016-01-01,8,Yield,9,\n" +  // line 3: no such type
                            "1,2008-01-01,,8,Yield,9,\n" +            // line 4: the check refuses
                            "1,2008-01-01,2016-01-01,8,\"Yield\"x,9,\n" +  // line 5: a stray character
                            "1,2008-01-01\n" +                       // line 6: too few fields
                            "1,2016-01-01,2008-01-01,8,Yield,9,\n" +  // line 7: dates inconsistent
                            kBond + "\n";                             // line 8: good
  const Outcome o = run(input);
  EXPECT_EQ(o.status, kExitSomeFailed);
  const Table t = table_of(o.out);
  ASSERT_EQ(t.rows.size(), 7u);
  const std::vector<std::string> reasons = {
      "line 2, column 2 (settlement): \"2008-13-01\" is not a date (YYYY-MM-DD or MM-DD-YY)",
      "line 3, column 1 (security_type): \"X\" is not a security type (a code 0 to 9 or A to E, or a type's name)",
      "line 4: You must enter values for the following field(s): Maturity Date",
      "line 5, column 5 (trade_basis): text after the closing quote of a quoted field",
      "line 6: the row has 2 fields, the header 7",
      "line 7: The dates are inconsistent in the following way(s): Settlement Date is on or after Maturity Date.",
  };
  // A failed row must still be written at the header's full width, or looking up its error and
  // price cells would throw. Reason i belongs to row i; the good row comes last and has no reason.
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    EXPECT_EQ(t.at(i, "error"), reasons[i]);
    EXPECT_EQ(t.at(i, "dollar_price"), "") << reasons[i];
  }
  EXPECT_EQ(t.at(4, "security_type"), "1") << "a short row keeps the fields it has";
  EXPECT_EQ(t.at(6, "dollar_price"), "94.3829920");
  // The error stream repeats the reasons of the error column in input order, one line each, with
  // the program's name in front.
  const std::vector<std::string> errors = lines_of(o.errors);
  ASSERT_EQ(errors.size(), reasons.size());
  for (std::size_t i = 0; i < reasons.size(); ++i) EXPECT_EQ(errors[i], "tarvelin-batch: " + reasons[i]);
  EXPECT_EQ(tally.failed, 6u);
}

// The horizon of 2017 lies after the bond's maturity in 2016. The row counts as failed for the
// exit status, yet the price worked out without the horizon stays in its cell.
TEST_F(BatchRunTest, AFailedHorizonCheckKeepsThePriceAndReportsTheCheck) {
  const Outcome o = run(std::string(kHeader) + ",horizon,horizon_basis,horizon_value\n" + kBond +
                        ",2017-01-01,Yield,9\n");
  EXPECT_EQ(o.status, kExitSomeFailed);
  const Table t = table_of(o.out);
  EXPECT_EQ(t.at(0, "dollar_price"), "94.3829920");
  EXPECT_EQ(t.at(0, "horizon_return"), "");
  EXPECT_EQ(t.at(0, "error"),
            "line 2: The dates are inconsistent in the following way: Horizon Date is on or after Maturity Date.");
}

TEST_F(BatchRunTest, RefusedInputsEndTheRunWithStatusOne) {
  struct Case {
    const char* name;
    std::string input;
    const char* message;
  };
  // Each message is compared as the whole error text, so a second message would fail the case. The
  // misspelt column name must stay, since the case needs a name that is no column. Blank lines are
  // passed over in the search for a header, so input made of them alone has none.
  const Case cases[] = {
      {"empty input", "", "tarvelin-batch: input.csv: no header row\n"},
      {"blank lines only", "\n\r\n", "tarvelin-batch: input.csv: no header row\n"},
      {"unknown column", "security_type,yeild\n1,9\n",
       "tarvelin-batch: input.csv: header, line 1, column 2: unknown column \"yeild\"\n"},
      {"bad quoting in the header", "\"security_type\"x\n",
       "tarvelin-batch: input.csv: header, line 1, column 1: text after the closing quote of a quoted field\n"},
      {"ticket without its rows", std::string(kTicketTitle) + "\nWritten 2026-01-01 10:00:00\n",
       "tarvelin-batch: input.csv: a calc ticket without its line \"Security (tarvelin-batch input):\"\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = run(c.input);
    EXPECT_EQ(o.status, kExitUsageOrFile) << c.name;
    EXPECT_EQ(o.errors, c.message) << c.name;
    // Nothing may be written, not even an output header, until the input's header has been
    // accepted.
    EXPECT_EQ(o.out, "") << c.name;
  }
}

// Many securities of every coupon type with bad rows among them: one worker or several, the same
// bytes in the same order.
TEST_F(BatchRunTest, WorkerThreadsKeepTheInputOrder) {
  std::string input = std::string("security_id,") + kHeader + ",tax_coupon,reinvestment\n";
  for (int i = 0; i < 12000; ++i) {
    // Years run from 2009 to 2038, after every settlement date used below, so the dates themselves
    // make no row fail.
    const int year = 2009 + i % 30;
    char row[200];
    switch (i % 4) {
      // All four forms must give ten fields to match the header: the id, the seven common columns,
      // tax_coupon and reinvestment. This one fills the last two; the others leave them empty.
      case 0: std::snprintf(row, sizeof row, "B%d,3,2008-03-01,%d-01-01,%d.5,Price-deci,%d.25,,30,4\n", i, year, i % 9, 90 + i % 20); break;
      case 1: std::snprintf(row, sizeof row, "Y%d,1,2008-01-01,%d-07-15,%d,Yield,%d.125,,,\n", i, year, 2 + i % 7, 3 + i % 6); break;
      case 2: std::snprintf(row, sizeof row, "T%d,0,2008-01-02,2008-%02d-02,,Discount,%d.5,,,\n", i, 2 + i % 10, 1 + i % 5); break;
      default: std::snprintf(row, sizeof row, "X%d,1,2008-01-01,%d-01-01,8,Price-deci,,,,\n", i, year); break;  // no price
    }
    input += row;
  }
  const Outcome one = run(input, 1);
  const Outcome many = run(input, 6);
  EXPECT_EQ(one.status, kExitSomeFailed);
  EXPECT_EQ(many.status, kExitSomeFailed);
  // The outputs are compared as bytes, which covers the order of rows as well as their figures;
  // the error streams must agree in the same way.
  EXPECT_EQ(one.out, many.out);
  EXPECT_EQ(one.errors, many.errors);
  const Table t = table_of(many.out);
  ASSERT_EQ(t.rows.size(), 12000u);
  // A step of 997 leaves remainder 1 when divided by 4, so the samples 0, 997, 1994 and 2991 meet
  // all four kinds of row. substr(1) drops the kind's letter and leaves the number.
  for (std::size_t i = 0; i < t.rows.size(); i += 997)
    EXPECT_EQ(t.at(i, "security_id").substr(1), std::to_string(i)) << "row " << i;
  // One row in four has no trade value: 12000 / 4 = 3000. The tally is that of the second run, on
  // six workers.
  EXPECT_EQ(tally.failed, 3000u);
}

TEST_F(BatchRunTest, JsonLinesHoldWhatAppliesWithTheScreensDigits) {
  const Outcome o = run(std::string(kHeader) + "\n" + kBill + "\n" + kBond + "\n" + "1,2008-01-01,,8,Yield,9,\n", 1,
                        OutputOptions{true, false});
  EXPECT_EQ(o.status, kExitSomeFailed);
  const std::vector<std::string> lines = lines_of(o.out);
  ASSERT_EQ(lines.size(), 3u) << "no header line";
  // The digits are checked in the raw text because a parsed number has lost them: 9.000 and 9
  // parse alike. The comma in the pattern makes sure that no further digit follows.
  EXPECT_NE(lines[0].find("\"dollar_price\":98.9888889,"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\"yield\":9.000,"), std::string::npos) << "the screen's digits, trailing zeros kept";
  const nlohmann::json bill = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(bill["security_type"], "0");
  EXPECT_EQ(bill["cde_yield"], 4.041);
  // In JSON a figure that does not apply is left out altogether, where the CSV has an empty cell.
  EXPECT_FALSE(bill.contains("yield")) << "a discount security shows no yield";
  EXPECT_FALSE(bill.contains("error"));
  const nlohmann::json bond = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(bond["mod_dur"], 5.736);
  const nlohmann::json failed = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(failed["error"], "line 4: You must enter values for the following field(s): Maturity Date");
  EXPECT_FALSE(failed.contains("dollar_price"));
}

TEST_F(BatchRunTest, FullPrecisionGivesTheEnginesDoubles) {
  const Outcome o = run(std::string(kHeader) + "\n" + kBond + "\n", 1, OutputOptions{false, true});
  ASSERT_EQ(o.status, kExitAllPriced) << o.errors;
  const Table t = table_of(o.out);
  // The record repeats kBond by hand, with dates as YYMMDD text, so that the engine's own doubles
  // are there to compare with.
  SecurityRecord r = new_security_record();
  ASSERT_TRUE(types.apply_type(1, r));
  r.cuponperyr = 2;
  r.coupon = 8;
  r.tradebasis = BASIS_YIELD;
  r.tradevalue = 9;
  ASSERT_TRUE(set_record_date(r, RecordDate::SETTLE, "080101", kWindowStart));
  ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "160101", kWindowStart));
  ResultItems items;
  ASSERT_TRUE(calculate(r, items).calculated);
  const std::vector<std::pair<const char*, int>> figures = {
      {"dollar_price", ITEM_DOLLAR_PRICE}, {"yield", ITEM_YIELD}, {"mod_dur", ITEM_MOD_DUR},
      {"convexity", ITEM_CONVEXITY},       {"value_1bp", ITEM_BP_VALUE}, {"price_32nds", ITEM_PRICE_32NDS}};
  for (const auto& [name, item] : figures) {
    const std::string text = t.at(0, name);
    // If the cell holds no number, from_chars leaves this 0, which then fails against a figure
    // that is not zero.
    double back = 0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    // Exact equality is meant: the text must carry enough digits to give back the same double. The
    // screen's rounded digits would not do, so a tolerance here would defeat the test.
    EXPECT_EQ(back, items[item]) << name << " " << text;
  }
}

TEST_F(BatchRunTest, CalcTicketIsReadAsItsCsvRows) {
  SecurityRecord r = new_security_record();
  ASSERT_TRUE(types.apply_type(0, r));
  r.tradebasis = BASIS_DISCOUNT;
  r.tradevalue = 4;
  ASSERT_TRUE(set_record_date(r, RecordDate::SETTLE, "920102", kWindowStart));
  ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, "920402", kWindowStart));
  std::vector<std::string> screen(24, std::string(80, ' '));
  // This row begins like a CSV header. The run succeeds only if reading starts after the ticket's
  // marker line and not at the first text with commas.
  screen[15] = "security_type,settlement  (a screen row that looks like CSV is not read)";
  const std::string ticket = ticket_text(screen, r, LocalDateTime{2026, 3, 4, 5, 6, 7});
  EXPECT_EQ(ticket.substr(0, ticket.find('\n')), kTicketTitle);
  EXPECT_NE(ticket.find("\nWritten 2026-03-04 05:06:07\n"), std::string::npos);
  const Outcome o = run(ticket);
  ASSERT_EQ(o.status, kExitAllPriced) << o.errors;
  const Table t = table_of(o.out);
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.at(0, "dollar_price"), "98.9888889");
  // Inputs come out as they were read, so this also shows that the ticket writes its dates as
  // YYYY-MM-DD.
  EXPECT_EQ(t.at(0, "settlement"), "1992-01-02");

  // A row after the ticket's own is counted by the ticket's lines.
  const Outcome bad = run(ticket + "0,1992-01-02\n");
  // The ticket ends with a line end, so its count of line ends is its count of lines, and the row
  // added after it stands on the next one.
  const std::size_t lines = static_cast<std::size_t>(std::count(ticket.begin(), ticket.end(), '\n'));
  EXPECT_EQ(table_of(bad.out).at(1, "error"), "line " + std::to_string(lines + 1) + ": the row has 2 fields, the header 24");
}

TEST_F(BatchRunTest, ARunawayQuoteIsOneBadRowAndReadingGoesOn) {
  // Enough rows follow the runaway record that the limit is reached before the input ends.
  std::string input = std::string(kHeader) + "\n" + kBond + "\n" + "1,\"2008-01-01" + std::string(kMaxRecordBytes, 'x') +
                      "\n";
  // Each row is 35 bytes with its line end, so these add 1400000 bytes, more than the limit of
  // 1048576. They contain no quote, so none of them closes the one left open.
  for (int i = 0; i < 40000; ++i) input += std::string(kBond) + "\n";
  const Outcome o = run(input);
  EXPECT_EQ(o.status, kExitSomeFailed);
  const Table t = table_of(o.out);
  // The good row, the runaway one and the 40000 after it: the rows swallowed while the quote was
  // open must all come back as rows of their own.
  ASSERT_EQ(t.rows.size(), 40002u) << o.errors;
  EXPECT_EQ(tally.failed, 1u);
  EXPECT_EQ(t.at(1, "error"),
            "line 3: the record runs on for more than 1048576 bytes (a quote not closed?); reading goes on at the next line");
  EXPECT_EQ(t.at(2, "dollar_price"), "94.3829920") << "the line after it is read again";
}

// The database as the calculator saves it, read through the store and priced at a settlement
// date, at the stored trade value or at one given for all.
TEST(BatchDatabaseRun, PricesEveryStoredSecurity) {
  testing::TempDir dir;
  const std::string name = dir.file("DESK");
  {
    testing::RecordingUi ui;
    testing::start_record_files();
    const int handle =
        open_file(name, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 0, kKeyedStoreDriver);
    ASSERT_GE(handle, 0) << (ui.messages.empty() ? "" : ui.messages.front());
    const SecurityTypes types;
    struct Stored {
      const char* id;
      int type;
      double coupon;
      int16_t basis;
      double value;
    };
    // NOPRICE has a price basis but a trade value of 0, which the check treats as not entered.
    for (const Stored& s : {Stored{"BILL", 0, 0, BASIS_DISCOUNT, 4}, Stored{"BOND", 1, 8, BASIS_YIELD, 9},
                            Stored{"NOPRICE", 1, 8, BASIS_PRICE_DECIMAL, 0}}) {
      SecurityRecord r = new_security_record();
      ASSERT_TRUE(types.apply_type(s.type, r));
      r.cuponperyr = static_cast<int16_t>(s.type == 1 ? 2 : 0);
      testing::copy_field_text(r.id, s.id);
      r.coupon = s.coupon;
      r.tradebasis = s.basis;
      r.tradevalue = s.value;
      // Only the maturity is stored; the settlement date comes from the terms of the run. Type 1
      // matures in 2016, type 0 in April 1992.
      ASSERT_TRUE(set_record_date(r, RecordDate::MATURITY, s.type == 1 ? "160101" : "920402", kWindowStart));
      ASSERT_EQ(add_rec(handle, &r), RF_OK);
    }
    // The records must be saved and the files closed before the runs below open the database again
    // by name.
    close_all_files();
  }
  const SecurityTypes types;
  RunSettings settings;
  settings.types = &types;
  settings.window_start = kWindowStart;
  // Opens and closes the database for each run, so no run depends on the one before. The terms are
  // taken by value because the name is filled in here. The lambda must return void, as ASSERT_GE
  // leaves it with a plain return.
  const auto run = [&](DatabaseTerms terms, Outcome& o) {
    std::string error;
    const int handle = open_security_database(testing::runtime_dir() + "/", name, kWindowStart, error);
    ASSERT_GE(handle, 0) << error;
    std::FILE* out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    RunTally tally;
    terms.name = name;
    o.status = run_database(handle, terms, out, errors, settings, tally);
    close_security_database(handle);
    o.out = contents(out);
    o.errors = contents(errors);
    std::fclose(out);
    std::fclose(errors);
  };

  DatabaseTerms stored;
  stored.settle = "01-02-92";
  Outcome o;
  run(stored, o);
  EXPECT_EQ(o.status, kExitSomeFailed) << "NOPRICE has no trade value";
  Table t = table_of(o.out);
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.at(0, "security_id"), "BILL") << "in Security ID order";
  EXPECT_EQ(t.at(0, "settlement"), "1992-01-02");
  EXPECT_EQ(t.at(0, "dollar_price"), "98.9888889");
  // A stored security has no input line, so its ID takes the place of the line number in the
  // reason.
  EXPECT_EQ(t.at(2, "error"), "security \"NOPRICE\": You must enter values for the following field(s): Trade Basis");
  EXPECT_EQ(o.errors, "tarvelin-batch: " + t.at(2, "error") + "\n");

  // The yield and the discount are given together, and each goes to the securities it suits: the
  // two bonds take the yield of 9, the bill the discount of 4. Both replace the stored basis as
  // well as the value, so NOPRICE changes from a price to a yield.
  DatabaseTerms at_yield;
  at_yield.settle = "2008-01-01";
  at_yield.yield_given = true;
  at_yield.yield = 9;
  at_yield.discount_given = true;
  at_yield.discount = 4;
  run(at_yield, o);
  t = table_of(o.out);
  EXPECT_EQ(t.at(1, "dollar_price"), "94.3829920");
  EXPECT_EQ(t.at(2, "dollar_price"), "94.3829920") << "the given yield replaces the missing price";
  EXPECT_EQ(t.at(2, "trade_basis"), "Yield");
  EXPECT_EQ(t.at(0, "trade_basis"), "Discount");
  // The bill matured in 1992, long before this settlement date, so it fails even with a discount
  // given.
  EXPECT_EQ(t.at(0, "error"),
            "security \"BILL\": The dates are inconsistent in the following way(s): Settlement Date is on or "
            "after Maturity Date.");

  DatabaseTerms bad_date;
  // February 2008 has 29 days, so the text has the right form but names no real day. The whole run
  // is refused, not each security in turn.
  bad_date.settle = "2008-02-30";
  run(bad_date, o);
  EXPECT_EQ(o.status, kExitUsageOrFile);
  EXPECT_EQ(o.errors, "tarvelin-batch: --settle \"2008-02-30\" is not a date (YYYY-MM-DD or MM-DD-YY)\n");

  std::string error;
  EXPECT_EQ(open_security_database(testing::runtime_dir() + "/", dir.file("NONE"), kWindowStart, error), -1);
  EXPECT_EQ(error, "the security database " + dir.file("NONE") + " has no readable file " + dir.file("NONE") + ".DAT");
  // Opening for a run must leave the disk as it was, unlike open_file above, which made the
  // database in an empty directory.
  EXPECT_FALSE(std::filesystem::exists(dir.file("NONE") + ".DAT")) << "a read creates no database";
}

}  // namespace
}  // namespace tarvelin::batch
