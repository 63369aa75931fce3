// The calc ticket's round trip: a security priced on the calculator's screen (the in-memory
// console, keys as a user types them), Alt-P, the ticket the calculator wrote read back by the
// batch program, and every figure the screen showed given again by the batch at the same digits.
// The run happens in a private folder, where the ticket lands; the folder is removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/calc_ticket.h"
#include "batch/csv_reader.h"
#include "batch/output_row.h"
#include "engine/result_items.h"
#include "store/day_number.h"
#include "tests/screens/calculator_fixture.h"

namespace tarvelin {
namespace {

constexpr int kFirstScreenRow = 6;  // the ticket's row 1 is its 6th line, after the frame's top

class TicketRoundTrip : public CalculatorTest {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvelin-ticket-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    CalculatorTest::SetUp();
  }
  void TearDown() override {
    CalculatorTest::TearDown();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The one ticket the run wrote.
  std::string ticket() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) files.push_back(entry.path());
    EXPECT_EQ(files.size(), 1u);
    if (files.empty()) return {};
    EXPECT_EQ(files[0].filename().string().rfind("tarvelin-ticket-", 0), 0u) << files[0];
    std::ifstream in(files[0]);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The batch program's CSV output for a ticket's text.
  std::vector<std::vector<std::string>> batch_rows(const std::string& text) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* errors = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), in);
    std::rewind(in);
    batch::RunSettings settings;
    settings.types = &security_types();
    settings.window_start = stored_date_window();
    batch::RunTally tally;
    EXPECT_EQ(batch::run_csv(in, "ticket", out, errors, settings, tally), batch::kExitAllPriced);
    std::rewind(out);
    std::string csv;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) csv.append(buffer, n);
    for (std::FILE* f : {in, out, errors}) std::fclose(f);
    std::vector<std::vector<std::string>> rows;
    batch::RecordSpan span;
    std::vector<std::string> fields;
    for (std::size_t at = 0; batch::next_record(csv, at, true, span); at = span.next) {
      EXPECT_TRUE(batch::parse_record(std::string_view(csv).substr(span.begin, span.end - span.begin), fields).ok);
      rows.push_back(fields);
    }
    return rows;
  }

  // Compares every value the screen of the ticket shows with the batch program's figure of the
  // same item; returns how many figures were compared.
  int expect_same_figures(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, lf; at < text.size(); at = lf + 1) {
      lf = text.find('\n', at);
      if (lf == std::string::npos) lf = text.size();
      lines.push_back(text.substr(at, lf - at));
    }
    const auto screen = [&](int row, int column, int width) {
      const std::string& line = lines.at(static_cast<std::size_t>(kFirstScreenRow + row - 2));
      return line.substr(static_cast<std::size_t>(column), static_cast<std::size_t>(width));  // after the "|"
    };
    const std::vector<std::vector<std::string>> rows = batch_rows(text);
    EXPECT_EQ(rows.size(), 2u);
    if (rows.size() != 2u) return 0;
    const batch::RowWriter names({}, false, false, {});
    const auto batch_figure = [&](int item) {
      for (std::size_t i = 0; i < rows[0].size(); ++i)
        if (names.result_item_of(rows[0][i]) == item) return rows[1][i];
      return std::string("(no column)");
    };
    int compared = 0;
    for (const LayoutRow* row = result_layout(record().cpntype); row->item > 0; ++row) {
      const ResultItemDef& def = result_item(row->item);
      const bool text_item = def.form == ValueForm::TEXT && row->item != ITEM_PRICE_32NDS;
      if (row->value_row == 0 || def.picture[0] == 0 || text_item) continue;
      const ResultItems& items = run_state().items;
      if (def.compute_predicate != nullptr && !def.compute_predicate(record(), items)) continue;
      if (row->show != nullptr && !row->show(record(), items)) continue;
      std::string shown;
      for (char c : screen(row->value_row, row->value_col, static_cast<int>(std::strlen(def.picture))))
        if (c != ' ' && c != ',' && c != '$' && c != '%') shown.push_back(c);
      if (row->item == ITEM_PRICE_32NDS && !shown.empty()) shown = shown.substr(1, shown.find("32nds") - 1);
      const std::string figure = batch_figure(row->item);
      if (shown.empty() && figure.empty()) continue;  // not shown for this security
      // Two rows share the place of Val 1/32 and Val 1/4; only the one the batch gives is shown.
      if (figure.empty() && (row->item == ITEM_VAL_32ND || row->item == ITEM_VAL_QUARTER)) continue;
      EXPECT_EQ(figure, shown) << def.name << " at row " << int(row->value_row) << ", column " << int(row->value_col);
      ++compared;
    }
    return compared;
  }

  std::filesystem::path folder_;
  std::filesystem::path previous_;
};

// A callable bond with taxes and reinvestment: every measure of the periodic layout is shown.
TEST_F(TicketRoundTrip, ACouponBondPricedOnTheScreen) {
  console.type("3");  // Agency, Corporate, Yankee Note/Bond
  for (const char* typed : {"040108", "011520", "6.5", "98.5"}) {
    console.type(typed);
    console.keys({keys::Enter});
  }
  console.keys({keys::Enter, keys::Enter, keys::Enter, keys::Enter, keys::Enter});  // Price-deci and on
  for (const char* typed : {"011515", "101", "30", "15"}) {
    console.type(typed);
    console.keys({keys::Enter});
  }
  console.type("5");  // the reinvestment rate, ended by F6, then Alt-P on the same field
  console.keys({keys::F6, keys::alt('p'), keys::Enter});
  run_and_exit();
  bool told = false;  // the message box names the file while it waits for Enter
  for (const Snapshot& s : snapshots) told = told || s.shows("Calc ticket written to tarvelin-ticket-");
  EXPECT_TRUE(told);
  const std::string text = ticket();
  EXPECT_NE(text.find("|Dollar Price:"), std::string::npos) << text;
  EXPECT_NE(text.find("TO CALL:"), std::string::npos) << "the call rows were on the screen";
  EXPECT_GE(expect_same_figures(text), 16) << text;
}

TEST_F(TicketRoundTrip, ATreasuryBillPricedOnTheScreen) {
  console.type("0");
  for (const char* typed : {"010292", "040292", "4"}) {
    console.type(typed);
    console.keys({keys::Enter});
  }
  console.keys({keys::Enter});  // the basis list opens on Discount for a rate below 25
  console.type("0");            // no concession, ended by F6
  console.keys({keys::F6, keys::alt('p'), keys::Enter});
  run_and_exit();
  const std::string text = ticket();
  EXPECT_NE(text.find("|Dollar Price:     98.9888889  (31.64 32nds)"), std::string::npos) << text;
  EXPECT_EQ(expect_same_figures(text), 6) << text;
}

}  // namespace
}  // namespace tarvelin
