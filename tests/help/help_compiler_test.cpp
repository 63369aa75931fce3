/*
 * Checks the help compiler in two stages: source texts parsed into topics of lines, runs and
 * links, and whole databases compiled, written to a scratch folder and read through HelpReader.
 * The parser tests compare its output and its error messages with values written out by hand. The
 * database tests go through read_back, which rebuilds source-style lines from a loaded topic so
 * that they can be compared directly with expected lines or with the parser's own output.
 * Comparing with the parser covers the compiler and reader together, while the parser itself is
 * held to the hand-written cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "help/help_reader.h"
#include "help/help_topic.h"
#include "tests/help/help_fixture.h"
#include "tools/help_compiler/help_database.h"
#include "tools/help_compiler/help_markup.h"

namespace tarvelin::help_compiler {
namespace {

using Runs = std::vector<HelpSourceRun>;
using Links = std::vector<HelpSourceLink>;

// One topic in one file, with the two topics its cross-references may name.
HelpParseResult parse_line(const std::string& text) {
  return parse_help_sources({{"t.txt", ".topic first\n" + text + "\n.topic contents\n.topic index\n"}});
}

TEST(HelpMarkup, TurnsMarkupIntoTextRunsAndLinks) {
  // Runs are {attribute, length}: 0 is plain, 1 emphasis, 2 a cross-reference, 3 a heading. Links
  // are {first column, last column, target}, counted from 1 with both ends included. Plain text
  // after the last marked run gets no run, so "See {the index|index} now" gives {0, 4}, {2, 9} and
  // a link over columns 5 to 13, and nothing for " now".
  struct Case {
    // Width is measured on the resulting text, not on the source: the asterisks around 76 x's do
    // not count, and 72 x's plus the four markers of window_last make exactly the 76 allowed.
    std::string source;
    // Neighbouring stretches with the same attribute merge into one run, but links stay apart:
    // "{A|contents}{B|index}" has the single run {2, 2} and two links of one column each.
    HelpSourceLine expected;
  } cases[] = {
      {"Plain text.", {"Plain text.", {}, {}}},
      {"Press *F6* to go.", {"Press F6 to go.", Runs{{0, 6}, {1, 2}}, {}}},
      {"=Heading=", {"Heading", Runs{{3, 7}}, {}}},
      {"See {the index|index} now", {"See the index now", Runs{{0, 4}, {2, 9}}, Links{{5, 13, "index"}}}},
      {"{A|contents}{B|index}", {"AB", Runs{{2, 2}}, Links{{1, 1, "contents"}, {2, 2, "index"}}}},
      {"a \\* b \\{c\\} \\| \\\\ \\= \\:", {"a * b {c} | \\ = :", {}, {}}},
      {"*bold* and =head=", {"bold and head", Runs{{1, 4}, {0, 5}, {3, 4}}, {}}},
      {"\\:not a control line", {":not a control line", {}, {}}},
      {std::string(76, 'x'), {std::string(76, 'x'), {}, {}}},
      {"*" + std::string(76, 'x') + "*", {std::string(76, 'x'), Runs{{1, 76}}, {}}},
      // Fields the viewer fills in: the marker byte as many times as the value has characters.
      {"from %{window_first} to %{window_last}", {"from \x01\x01\x01\x01 to \x02\x02\x02\x02", {}, {}}},
      {"*%{window_first_yy}* is %{window_last_yy}", {"\x03\x03 is \x04\x04", Runs{{1, 2}}, {}}},
      {"100 % {A|index}", {"100 % A", Runs{{0, 6}, {2, 1}}, Links{{7, 7, "index"}}}},  // a lone "%"
      {std::string(72, 'x') + "%{window_last}", {std::string(72, 'x') + "\x02\x02\x02\x02", {}, {}}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_line(c.source);
    ASSERT_EQ(parsed.error, "") << c.source;
    ASSERT_EQ(parsed.topics.size(), 3u);
    // An ASSERT ends the test here, because the checks below index lines[0].
    ASSERT_EQ(parsed.topics[0].lines.size(), 1u) << c.source;
    const auto& got = parsed.topics[0].lines[0];
    EXPECT_EQ(got.text, c.expected.text) << c.source;
    EXPECT_EQ(got.runs, c.expected.runs) << c.source;
    EXPECT_EQ(got.links, c.expected.links) << c.source;
  }
}

TEST(HelpMarkup, TopicsNamesCommentsAndBlankLines) {
  // The link to 1002 is resolved in the second file, so targets are looked up after all sources
  // are read. The CR before a line feed and the extra blanks in ":r nxt   1002" must leave no
  // trace in the parsed lines, and a ".#" line leaves not even a blank one.
  const auto parsed = parse_help_sources({
      {"a.txt", ".# a comment before any topic\n\n.topic 1001 Coupon\r\n:r nxt   1002\r\n:r up contents\n"
                "=Coupon=\n.# a comment inside\n\nText.\n\n\n"},
      {"b.txt", ".topic 1002\n.topic contents\nLast line\n"},
  });
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.topics.size(), 3u);
  EXPECT_EQ(parsed.topics[0].names, (std::vector<std::string>{"1001", "Coupon"}));
  std::vector<std::string> texts;
  for (const auto& line : parsed.topics[0].lines) texts.push_back(line.text);
  EXPECT_EQ(texts, (std::vector<std::string>{":r nxt 1002", ":r up contents", "Coupon", "", "Text."}))
      << "control lines in one spelling, blank lines kept, trailing ones dropped";
  EXPECT_TRUE(parsed.topics[1].lines.empty());
  EXPECT_EQ(parsed.topics[2].lines.size(), 1u);
}

TEST(HelpMarkup, FaultsNameTheFileAndLine) {
  // Supplies the contents topic that several cases link to, so that the fault under test is the
  // one reported. Its leading line feed also ends the last line of the case's source.
  const std::string tail = "\n.topic contents\n";
  struct Case {
    std::string source;
    std::string message;  // the start of the error, after "t.txt:"
  } cases[] = {
      {"Text first\n.topic a", "1: text before the first .topic line"},
      {".topic", "1: .topic needs at least one context string"},
      {".topic a\nok\n.topic A", "3: duplicate context string \"A\" (first at t.txt:1: )"},
      {".topic a!b", "1: context string \"a!b\" holds '!'"},
      {".topic a\n" + std::string(77, 'x'), "2: line has 77 visible characters, at most 76"},
      {".topic a\n*emphasis", "2: unterminated *emphasis*"},
      {".topic a\n=heading", "2: unterminated =heading="},
      {".topic a\n{text|contents", "2: unterminated {cross-reference|target}"},
      {".topic a\n{text}", "2: cross-reference without a target"},
      {".topic a\n{|contents}", "2: cross-reference without text"},
      {".topic a\n{text|}", "2: cross-reference without a target"},
      {".topic a\n**", "2: empty *emphasis*"},
      {".topic a\n*a {b|contents}*", "2: '{' inside *emphasis*"},
      {".topic a\n{a *b*|contents}", "2: '*' inside {cross-reference|target}"},
      {".topic a\na | b", "2: '|' outside a cross-reference"},
      {".topic a\na } b", "2: '}' outside a cross-reference"},
      {".topic a\n{a|con{tents}", "2: '{' in a cross-reference's target"},
      {".topic a\nends in \\", "2: a backslash ends the line"},
      {".topic a\ntab\there", "2: character 0x09 is not printable ASCII"},
      {".topic a\nok\n{x|nowhere}", "3: no topic has the context string \"nowhere\""},
      {".topic a\n:r nxt nowhere", "2: no topic has the context string \"nowhere\""},
      {".topic a\ntext\n:r nxt contents", "3: control line after a text line"},
      {".topic a\n\n:r nxt contents", "3: control line after a text line"},
      {".topic a\n:x something", "2: unknown control line"},
      {".topic a\n:r sideways contents", "2: unknown control line"},
      {".topic a\n:r nxt", "2: unknown control line"},
      {".topic a\n%{window_middle}", "2: unknown field %{window_middle}"},
      {".topic a\n%{window_first", "2: unterminated %{field}"},
      {".topic a\n{in %{window_first}|contents}", "2: a %{field} inside a cross-reference"},
      {".topic a\n" + std::string(73, 'x') + "%{window_last}", "2: line has 77 visible characters"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_help_sources({{"t.txt", c.source + tail}});
    // 6 is the length of "t.txt:". Only the start is compared, so a message may carry further
    // detail after the expected words.
    EXPECT_EQ(parsed.error.substr(0, 6 + c.message.size()), "t.txt:" + c.message) << c.source;
  }
}

TEST(HelpMarkup, DuplicatesAcrossFilesNameTheSecondFile) {
  const auto parsed = parse_help_sources({{"a.txt", ".topic help\n"}, {"b.txt", "\n.topic HELP\n"}});
  EXPECT_EQ(parsed.error, "b.txt:2: duplicate context string \"HELP\" (first at a.txt:1: )");
}

// Reads every topic of a compiled database back through the reader, control lines shown.
std::vector<HelpSourceLine> read_back(HelpReader& reader, HelpContext file, const std::string& name) {
  const HelpContext context = reader.help_find_context(name, file);
  auto topic = test::load_topic(reader, context);
  EXPECT_FALSE(topic.empty()) << name;
  // Must come before the lines are counted and read, since hidden control lines are left out of
  // the count and would be missing from the result.
  help_show_control_lines(topic, true);
  std::vector<HelpSourceLine> lines;
  for (int n = 1; n <= help_line_count(topic); ++n) {
    std::array<char, 256> text{};
    EXPECT_GT(help_line_text(topic, n, text), 0u);
    HelpSourceLine line{text.data(), {}, {}};
    if (line.text == " ") line.text.clear();  // an empty line reads as one blank
    std::array<std::int16_t, 512> runs{};
    const std::size_t count = help_line_runs(topic, n, runs);
    EXPECT_GE(count, 3u);
    // The last three values are not taken as a run, which matches source lines having no run for
    // their plain tail. A count of 3 therefore gives no runs, and a count of 5 gives one pair.
    for (std::size_t i = 0; i + 3 < count; i += 2) {
      line.runs.push_back({static_cast<std::uint8_t>(runs[i]), static_cast<std::uint8_t>(runs[i + 1])});
    }
    lines.push_back(line);
  }
  // The search resumes one column past the end of the link just found, so a second link on the
  // same line is found too. Link lines count from 1, hence the subtraction, and the entries must
  // already exist from the loop above.
  for (auto link = help_next_link(topic, 1, 1); link; link = help_next_link(topic, link->line, link->end + 1)) {
    lines[static_cast<std::size_t>(link->line - 1)].links.push_back({link->start, link->end, link->target});
  }
  return lines;
}

std::string write_database(const test::ScratchDir& dir, const HelpCompileResult& result) {
  return dir.write("TARVELIN.HLP", result.database);
}

TEST(HelpCompiler, ReadsBackWhatItCompiled) {
  const std::vector<HelpSource> sources = {
      {"a.txt", ".topic contents 1000\n:r nxt 1001\n=Contents=\n\nSee {Coupon|1001} and {the index|index}.\n"
                "     indented     with     blanks\n-------- and \\=\\=\\=\\=\n"},
      {"b.txt", ".topic 1001 coupon\n:r prv contents\n:r up contents\n*Coupon* rate\n.topic index\nIndex\n"},
  };
  const auto result = compile_help(sources, "TARVELIN.HLP");
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.stats.topics, 3u);
  // Names are counted, not topics: contents, 1000, 1001, coupon and index.
  EXPECT_EQ(result.stats.context_strings, 5u);
  // Declared before the reader, so the reader is destroyed first and the folder is removed after
  // it.
  test::ScratchDir dir;
  HelpReader reader;
  const HelpContext file = reader.help_open(write_database(dir, result));
  ASSERT_FALSE(help_open_failed(file));

  const std::vector<HelpSourceLine> contents = {
      {":r nxt 1001", {}, {}},
      {"Contents", Runs{{3, 8}}, {}},
      {"", {}, {}},
      {"See Coupon and the index.", Runs{{0, 4}, {2, 6}, {0, 5}, {2, 9}}, Links{{5, 10, "1001"}, {16, 24, "index"}}},
      {"     indented     with     blanks", {}, {}},
      {"-------- and ====", {}, {}},
  };
  EXPECT_EQ(read_back(reader, file, "contents"), contents);
  EXPECT_EQ(read_back(reader, file, "1000"), contents) << "the topic's second name";
  // The source spells the name in lower case; lookup in the database ignores case, as the
  // duplicate check in the parser does.
  EXPECT_EQ(read_back(reader, file, "COUPON"),
            (std::vector<HelpSourceLine>{{":r prv contents", {}, {}}, {":r up contents", {}, {}}, {"Coupon rate", Runs{{1, 6}}, {}}}));
  EXPECT_EQ(read_back(reader, file, "index"), (std::vector<HelpSourceLine>{{"Index", {}, {}}}));
  EXPECT_TRUE(reader.help_same_topic(reader.help_find_context("1001", file), reader.help_find_context("coupon", file)));

  // Control lines are hidden until shown: the compiled control character is ':'.
  auto topic = test::load_topic(reader, reader.help_find_context("coupon", file));
  // Two of the topic's three lines are control lines, which leaves "Coupon rate".
  EXPECT_EQ(help_line_count(topic), 1);
}

TEST(HelpCompiler, ReportsLayoutLimitsAndSourceFaults) {
  EXPECT_EQ(compile_help({{"t.txt", ".topic a\n{x|b}\n"}}, "X").error, "t.txt:2: no topic has the context string \"b\"");
  std::string huge = ".topic big\n";
  // Lines of 70 characters pass the width limit, so the parser accepts them. Together they make
  // 70,000 bytes of text, more than the 16-bit count word in front of a stored topic can express.
  for (int i = 0; i < 1000; ++i) huge += std::string(70, 'y') + "\n";
  // A layout error begins with the topic's name instead of a file and line; 11 is the length of
  // that beginning.
  EXPECT_EQ(compile_help({{"big.txt", huge}}, "X").error.substr(0, 11), "topic \"big\"");
}

// Text where keywords are worth taking across structure: the same phrase inside and outside
// emphasis and cross-references (so a keyword may hold a line's end, its attribute block and the
// next line's length), phrases that are prefixes of one another, lines whose length bytes are
// escape symbols (texts of 15 to 25 characters), blank runs and repeats of every length.
TEST(HelpCompiler, ReadsBackKeywordsThatCrossMarkupAndLines) {
  std::string text = ".topic contents\n";
  // The "x" before ":r nxt index" makes it ordinary text; a real control line after text would be
  // a fault.
  const std::vector<std::string> lines = {
      "The coupon date is the coupon dates' first.",
      "*The coupon* date is {the coupon|index} dates' first.",
      "The coupon date",
      "=The coupon date=",
      "coupon dates, coupons",
      "{coupon|contents}",
      "----------------",
      std::string(75, '-'),
      "a" + std::string(40, ' ') + "b" + std::string(3, ' ') + "c",
      "",
      "x:r nxt index",
  };
  for (int round = 0; round < 12; ++round) {
    // Each round starts one line further on, so the lines next to the round's closing row of q's
    // change.
    for (std::size_t i = 0; i < lines.size(); ++i) text += lines[(i + static_cast<std::size_t>(round)) % lines.size()] + "\n";
    // A line's length byte is its text length plus one, so 15 to 26 q's give 0x10 to 0x1B: the
    // whole escape range and the first value past it.
    text += std::string(static_cast<std::size_t>(15 + round), 'q') + "\n";
  }
  text += ".topic index\n*The coupon date*\n";
  const std::vector<HelpSource> sources = {{"t.txt", text}};
  const auto parsed = parse_help_sources(sources);
  ASSERT_EQ(parsed.error, "");
  const auto result = compile_help(sources, "TARVELIN.HLP");
  ASSERT_EQ(result.error, "");
  // Without keywords the comparison below could pass and prove nothing about them.
  EXPECT_GT(result.stats.keywords, 0u);
  EXPECT_EQ(result.stats.database_bytes, result.database.size());
  test::ScratchDir dir;
  HelpReader reader;
  const HelpContext file = reader.help_open(write_database(dir, result));
  ASSERT_FALSE(help_open_failed(file));
  for (const auto& topic : parsed.topics) EXPECT_EQ(read_back(reader, file, topic.names.front()), topic.lines);
}

std::vector<HelpSource> test_sources() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(TARVELIN_HELP_TEST_SOURCES)) {
    if (entry.path().extension() == ".txt") paths.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps the order of topics, and so the
  // database, the same from run to run.
  std::sort(paths.begin(), paths.end());
  std::vector<HelpSource> sources;
  for (const auto& path : paths) {
    // Binary mode keeps line ends as they are stored, leaving the parser to deal with them.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    sources.push_back({path.filename().string(), text.str()});
  }
  return sources;
}

// The test help texts, compiled and read back topic by topic, name by name.
TEST(HelpCompiler, RoundTripsTheTestHelpTexts) {
  const auto sources = test_sources();
  // With no sources the loops below would have nothing to compare and the test would pass.
  ASSERT_FALSE(sources.empty());
  const auto parsed = parse_help_sources(sources);
  ASSERT_EQ(parsed.error, "");
  const auto result = compile_help(sources, "TARVELIN.HLP");
  ASSERT_EQ(result.error, "");
  std::cout << "test help texts: " << result.stats.source_bytes << " source bytes -> " << result.stats.database_bytes
            << " bytes (" << 100.0 * result.stats.ratio() << " %), " << result.stats.keywords << " keywords\n";
  test::ScratchDir dir;
  HelpReader reader;
  const HelpContext file = reader.help_open(write_database(dir, result));
  ASSERT_FALSE(help_open_failed(file));
  for (const auto& topic : parsed.topics) {
    for (const auto& name : topic.names) EXPECT_EQ(read_back(reader, file, name), topic.lines) << name;
  }
}

}  // namespace
}  // namespace tarvelin::help_compiler
