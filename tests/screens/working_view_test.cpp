// The working view: the dates, counts, sums and solver lines it lays out for the worked examples,
// checked against the engine's own figures; and Alt-W on the running main screen: before any
// Calculate, from a list field waiting with its list closed (which it ends like a function key,
// as Alt-P now does too), scrolled to its end and left with Esc onto the screen as it was.
#include "screens/working_view.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/pricing.h"
#include "engine/result_items.h"
#include "engine/validation.h"
#include "tests/engine/security_fixture.h"
#include "tests/screens/views_fixture.h"

namespace tarvelin {
namespace {

using testing::Security;

// The line of the view that starts with label, or "" when none does.
std::string line_of(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& l : lines)
    if (l.compare(0, label.size(), label) == 0) return l;
  return {};
}
// The last number of that line.
double figure_of(const std::vector<std::string>& lines, const std::string& label) {
  const std::string l = line_of(lines, label);
  const std::size_t at = l.find_last_of(' ');
  return at == std::string::npos ? -1e9 : std::strtod(l.c_str() + at + 1, nullptr);
}
// The count shown on the line of a count's label (the first word after it).
std::string count_of(const std::vector<std::string>& lines, const std::string& label) {
  const std::string l = line_of(lines, label + " ");
  if (l.empty()) return "(none)";
  const std::size_t start = l.find_first_not_of(' ', label.size());
  return l.substr(start, l.find(' ', start) - start);
}
bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::string seven_decimals(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.7f", x);
  return text;
}

struct Example {
  const char* scenario;
  Security security;
  std::vector<std::pair<std::string, std::string>> counts;  // label, shown count
  const char* formula;
  std::vector<std::string> dates;  // lines of the dates section, up to their meaning
};

Security rounded(Security s) { return s.rounding(ROUND_HALF_UP, 7); }

// The worked examples: the counts the engine's tests pin, the formula by name, and the sums:
// the present values less the accrued interest, less the concession and rounded by the security's
// rounding, are the dollar price to its last digit.
TEST(WorkingLines, WorkedExamplesShowTheirCountsAndSumToThePrice) {
  const Example examples[] = {
      {"30/360 bond",
       rounded(Security::periodic(BASIS_30_360, YLD_SIA, 2, 5.75).settle("080215").maturity("171115").yield(6.5)),
       {{"A", "90"}, {"E", "180"}, {"DSN", "90"}, {"N", "20"}},
       "Taken: several periods compounded",
       {"Previous coupon       11-15-2007", "Next coupon           05-15-2008", "Maturity              11-15-2017"}},
      {"Act/Act bond",
       rounded(Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 5.75).settle("080215").maturity("171115").yield(6.5)),
       {{"A", "92"}, {"E", "182"}, {"N", "20"}},
       "Taken: several periods compounded",
       {"Begin date            11-15-2007"}},
      {"odd first coupon",
       rounded(Security::periodic(BASIS_ACT_ACT, YLD_SIA, 2, 7.85)
                   .issue("081015").first_coupon("090301").settle("081111").maturity("210301").yield(6.25)),
       {{"PBS", "-1"}, {"A", "27"}, {"E", "181"}, {"N", "25"}, {"FC", "0.7569060773"}},
       "Odd first period: the first coupon pays 0.7569060773 of a full one",
       {"Begin date            10-15-2008", "First coupon          03-01-2009", "Previous coupon       09-01-2008"}},
      {"odd last period",
       rounded(Security::periodic(BASIS_30_360, YLD_SIA, 2, 3.75)
                   .last_full("071015").settle("080207").maturity("080615").yield(4.05)),
       {{"E", "180"}, {"LF", "1.3333333333"}},
       "Taken: odd last period at simple interest",
       {"Begin date            10-15-2007", "Last full coupon      10-15-2007", "Maturity              06-15-2008"}},
      {"discount bill",
       rounded(Security::money_market(CPN_DISCOUNT, BASIS_ACT_360, 0)
                   .settle("080216").maturity("080301").trade(BASIS_DISCOUNT, 5.25)),
       {{"B", "360"}, {"DSR", "14"}},
       "Taken: discount security at a discount rate",
       {"Settlement            02-16-2008", "Maturity              03-01-2008", "Call                  none"}},
      {"CD",
       rounded(Security::money_market(CPN_AT_MATURITY, BASIS_ACT_360, 4)
                   .issue("920102").settle("920102").maturity("920402").yield(4)),
       {{"A", "0"}, {"B", "360"}, {"DSR", "91"}, {"DIR", "91"}},
       "Taken: interest at maturity",
       {"Issue                 01-02-1992", "Effective settlement  01-02-1992"}},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.scenario);
    const SecurityRecord& r = e.security.r;
    ASSERT_TRUE(check_security(r).passed);
    ResultItems items;
    CalcTrace trace;
    run_results(r, items, false, &trace);
    const std::vector<std::string> lines = working_lines(r, items, trace);
    for (const auto& [label, count] : e.counts) EXPECT_EQ(count_of(lines, label), count) << label;
    EXPECT_TRUE(has_line(lines, e.formula)) << e.formula;
    for (const std::string& date : e.dates) EXPECT_TRUE(has_line(lines, date)) << date;
    const double sum = figure_of(lines, "Sum of present values");
    const double accrued = figure_of(lines, "less the formula's accrued interest");
    EXPECT_EQ(seven_decimals(round_price(sum - accrued - r.concession, r.roundmeth, r.pricedigit)),
              seven_decimals(items[ITEM_DOLLAR_PRICE]));
    EXPECT_EQ(seven_decimals(figure_of(lines, "Dollar Price shown")), seven_decimals(items[ITEM_DOLLAR_PRICE]));
    for (const std::string& l : lines) EXPECT_LE(l.size(), 78u) << l;
  }
}

// The solve of a monthly bond that the plain iteration cannot bring back from 0.05 a month says
// that the safeguarded search found the yield; a bond whose yield has a closed form says none was
// solved.
TEST(WorkingLines, TheSolverSaysHowItEnded) {
  const Security monthly = rounded(Security::periodic(BASIS_30_360, YLD_SIA, 12, 6.5)
                                       .settle("000513").maturity("090815").price(96.6008642));
  ResultItems items;
  CalcTrace trace;
  run_results(monthly.r, items, false, &trace);
  std::vector<std::string> lines = working_lines(monthly.r, items, trace);
  EXPECT_TRUE(has_line(lines, "== Solver: the yield to maturity =="));
  EXPECT_TRUE(has_line(lines, "the safeguarded search (bracket, Newton and bisection) found the root"));
  EXPECT_FALSE(has_line(lines, "converged in the plain iteration"));
  EXPECT_TRUE(has_line(lines, "guarded"));
  const std::string root = line_of(lines, "Root");
  const std::size_t comma = root.find(", ");
  ASSERT_NE(comma, std::string::npos) << root;
  EXPECT_NEAR(std::strtod(root.c_str() + comma + 2, nullptr), items[ITEM_YIELD_TO_MATURITY], 1e-9);

  const Security bill = rounded(Security::money_market(CPN_DISCOUNT, BASIS_ACT_360, 0)
                                    .settle("080216").maturity("080301").trade(BASIS_DISCOUNT, 5.25));
  run_results(bill.r, items, false, &trace);
  lines = working_lines(bill.r, items, trace);
  EXPECT_TRUE(has_line(lines, "No yield was solved: every yield here has a closed form."));
}

// Both views before any Calculate, and again after Clear: each says there is nothing to show.
TEST_F(WorkingViewTest, BeforeAnyCalculateTheViewsSaySo) {
  const std::string message = "No calculation to show yet: F6 calculates";
  console.keys({keys::alt('w'), keys::Enter, keys::alt('g'), keys::Enter});
  calculate_example_bond();
  console.keys({keys::F10, keys::alt('w'), keys::Enter, keys::alt('g'), keys::Enter});
  run_and_exit();
  std::size_t told = 0;
  for (std::size_t i = 0; i < snapshots.size(); ++i)
    if (snapshots[i].shows(message) && (i == 0 || !snapshots[i - 1].shows(message))) ++told;
  EXPECT_EQ(told, 4u);
  EXPECT_EQ(first_showing("How the figures were made"), snapshots.size());
  EXPECT_EQ(first_showing("The same trade under every convention"), snapshots.size());
}

// From the Trade Basis waiting with its list closed, Alt-W opens the view at once (the list stays
// shut), End shows its last lines, and Esc gives back the screen as it was, the field waiting.
TEST_F(WorkingViewTest, AltWFromAWaitingListFieldAndBack) {
  calculate_example_bond();
  wait_on_the_basis();
  console.keys({keys::alt('w'), keys::End, keys::Esc});
  run_and_exit();
  const std::size_t view = first_showing("How the figures were made");
  ASSERT_LT(view, snapshots.size());
  ASSERT_GT(view, 0u);
  const Snapshot& before = snapshots[view - 1];
  EXPECT_TRUE(before.shows("Alt-W: how it was worked   Alt-G: under every convention"));
  EXPECT_FALSE(before.shows("│Price-deci│")) << "the list stayed shut";
  EXPECT_TRUE(snapshots[view].shows("== Dates =="));
  const Snapshot& end = snapshots[view + 1];
  EXPECT_TRUE(end.shows("Final residual f ="));
  EXPECT_TRUE(end.shows("Dollar Price shown                                  94.3829920000"));
  EXPECT_NE(end.rows[1].find("of 77"), std::string::npos) << end.rows[1];
  const Snapshot& back = snapshots[view + 2];
  EXPECT_EQ(back.rows, before.rows);
  EXPECT_EQ(back.field, before.field);
  EXPECT_EQ(before.text(16, 1, 27), "Dollar Price:   94.3829920 ");
}

// Alt-P on a list field waiting with its list closed writes the ticket at once (it used to open
// the list); Alt-P inside the view writes the view's whole text into the ticket.
TEST_F(WorkingViewTest, AltPEndsAWaitingListFieldAndTakesTheViewsText) {
  calculate_example_bond();
  wait_on_the_basis();
  console.keys({keys::alt('p'), keys::Enter, keys::alt('w'), keys::alt('p'), keys::Enter, keys::Esc});
  run_and_exit();
  EXPECT_LT(first_showing("Calc ticket written to tarvelin-ticket-"), first_showing("How the figures were made"));
  std::vector<std::string> texts;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.path())) {
    if (entry.path().filename().string().rfind("tarvelin-ticket-", 0) != 0) continue;
    std::FILE* f = std::fopen(entry.path().c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(f);
    texts.push_back(text);
  }
  ASSERT_EQ(texts.size(), 2u);
  const bool first_is_view = texts[0].find("Final residual f") != std::string::npos;
  const std::string& screen = texts[first_is_view ? 1 : 0];
  const std::string& view = texts[first_is_view ? 0 : 1];
  EXPECT_NE(screen.find("Dollar Price:   94.3829920"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("│Price-deci│"), std::string::npos) << "the list stayed shut: " << screen;
  for (const char* line : {"== Dates ==", "Sum of present values", "Final residual f"})
    EXPECT_NE(view.find(line), std::string::npos) << line;
}

// After a term changes the results are out of date: the view still works the last F6, and says
// so on its first line; F6 again and it no longer does.
TEST_F(WorkingViewTest, ResultsOutOfDateAreSaidToBe) {
  calculate_example_bond();
  console.keys({keys::Tab, keys::Tab});  // the trade value
  console.type("8");
  console.keys({keys::alt('w'), keys::Esc, keys::F6, keys::alt('w'), keys::Esc});
  run_and_exit();
  const std::string note = "The terms have changed since: this is the last F6; F6 calculates again.";
  const std::size_t first = first_showing("How the figures were made");
  ASSERT_LT(first, snapshots.size());
  EXPECT_EQ(snapshots[first].text(2, 2, static_cast<int>(note.size())), note);
  EXPECT_TRUE(snapshots[first].shows("quoted at the yield 9.0000000")) << "the calculation shown, at 9";
  std::size_t second = first + 1;
  while (second < snapshots.size() && snapshots[second].shows("How the figures were made")) ++second;
  second = first_showing("How the figures were made", second);
  ASSERT_LT(second, snapshots.size());
  EXPECT_FALSE(snapshots[second].shows(note));
  EXPECT_TRUE(snapshots[second].shows("quoted at the yield 8.0000000"));
}

// A turn of the wheel scrolls the view three lines, down and back up; on the main screen, where
// no piece takes the wheel, a turn gives no key: the field waits on, the screen unchanged.
TEST_F(WorkingViewTest, TheWheelScrollsTheViewOnly) {
  calculate_example_bond();
  wait_on_the_basis();
  console.wheel(10, 10, false);
  console.keys({keys::alt('w')});
  console.wheel(10, 10, false);
  console.wheel(10, 10, false);
  console.wheel(10, 10, true);
  console.keys({keys::Esc});
  run_and_exit();
  const std::size_t view = first_showing("How the figures were made");
  ASSERT_LT(view + 3, snapshots.size());
  EXPECT_NE(snapshots[view].rows[1].find("lines 1-22 of"), std::string::npos) << snapshots[view].rows[1];
  EXPECT_NE(snapshots[view + 1].rows[1].find("lines 4-25 of"), std::string::npos) << snapshots[view + 1].rows[1];
  EXPECT_NE(snapshots[view + 2].rows[1].find("lines 7-28 of"), std::string::npos) << snapshots[view + 2].rows[1];
  EXPECT_NE(snapshots[view + 3].rows[1].find("lines 4-25 of"), std::string::npos) << snapshots[view + 3].rows[1];
  EXPECT_FALSE(snapshots[view - 1].shows("│Price-deci│")) << "the turn on the main screen opened the list";
}

// F1 in each view shows the view's own help topic; Esc in the help goes back to the view.
TEST_F(WorkingViewTest, F1InEachViewShowsItsTopic) {
  calculate_example_bond();
  console.keys({keys::alt('w'), keys::F1, keys::Esc, keys::Esc, keys::alt('g'), keys::F1, keys::Esc, keys::Esc});
  run_and_exit();
  std::vector<std::string> titles;
  for (std::size_t i = 1; i < snapshots.size(); ++i) {
    const bool in_help = snapshots[i].rows[24].find("Home Top End Bottom") != std::string::npos;
    const bool was_in_help = snapshots[i - 1].rows[24].find("Home Top End Bottom") != std::string::npos;
    if (in_help && !was_in_help) {
      std::string title = snapshots[i].text(4, 3, 76);
      title.erase(title.find_last_not_of(' ') + 1);
      titles.push_back(title);
      ASSERT_LT(i + 1, snapshots.size());
      EXPECT_TRUE(snapshots[i + 1].shows(titles.size() == 1 ? "How the figures were made"
                                                             : "The same trade under every convention"));
    }
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"How the figures were made (Alt-W)",
                                               "The same trade under every convention (Alt-G)"}));
}

}  // namespace
}  // namespace tarvelin
