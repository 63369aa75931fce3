/*
 * Builds help topics as raw bytes in memory and checks what the line functions read from them:
 * line counts, text, attribute runs, links and the well-formedness check. Most tests start from
 * one seven-line sample, so their line numbers and columns refer to its layout. Lines and columns
 * count from 1, and hidden control lines take no number. The reading functions report a missing
 * line by returning zero or no link, and the two small helpers turn those results into values that
 * are easy to compare.
 */
#include "help/help_topic.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/help/help_fixture.h"

namespace tarvelin {
namespace {

using test::Bytes;
using test::line;

std::string text_of(Bytes& topic, int number) {
  std::array<char, 128> buffer{};
  if (help_line_text(topic, number, buffer) == 0) return "<none>";
  return buffer.data();
}

// `room` is the number of entries offered to the call, so a test can force a shortage.
std::vector<std::int16_t> runs_of(Bytes& topic, int number, std::size_t room = 32) {
  std::vector<std::int16_t> buffer(room);
  // The call fills the full-size buffer before the resize cuts it to the count returned; a result
  // of 0 leaves it empty.
  buffer.resize(help_line_runs(topic, number, buffer));
  return buffer;
}

// A topic with two control lines at the top, an empty line, and text with runs and links.
Bytes sample_topic() {
  // Links give their first and last column, both inclusive: "Coupon" is 5 to 10. The second target
  // is a zero byte followed by a two-byte number, low byte first, so the string needs its explicit
  // length of 3; built from the literal alone it would end at the first zero.
  return test::topic_buffer(test::cat({
      line(":r nxt 1012"),
      line(":r up contents"),
      line("=Heading=", {{3, 9}}),
      line(""),
      line("See Coupon and Yield here.", {{0, 4}, {2, 6}, {0, 5}, {2, 5}},
           {{5, 10, "1004"}, {16, 20, std::string("\0\x2A\x00", 3)}}),
      line("Plain text."),
      line("Last {link}.", {{0, 5}, {2, 4}}, {{6, 9, "index"}}),
  }));
}

TEST(HelpTopic, HidesControlLinesUntilShown) {
  auto topic = sample_topic();
  EXPECT_EQ(help_line_count(topic), 5);
  EXPECT_EQ(text_of(topic, 1), "=Heading=");
  help_show_control_lines(topic, true);
  EXPECT_EQ(help_line_count(topic), 7);
  EXPECT_EQ(text_of(topic, 1), ":r nxt 1012");
  EXPECT_EQ(text_of(topic, 2), ":r up contents");
  EXPECT_EQ(text_of(topic, 3), "=Heading=");
  help_show_control_lines(topic, false);
  EXPECT_EQ(help_line_count(topic), 5);
  EXPECT_EQ(text_of(topic, 1), "=Heading=");
}

// The returned size includes the terminating zero: "Plain text." has 11 characters and gives 12,
// and an empty line gives 2 for its blank and the zero.
TEST(HelpTopic, LineTextResults) {
  auto topic = sample_topic();
  std::array<char, 64> buffer{};
  EXPECT_EQ(help_line_text(topic, 2, buffer), 2u) << "an empty line";
  EXPECT_STREQ(buffer.data(), " ");
  EXPECT_EQ(help_line_text(topic, 4, buffer), 12u);
  EXPECT_STREQ(buffer.data(), "Plain text.");
  std::array<char, 6> small{};
  EXPECT_EQ(help_line_text(topic, 4, small), 6u) << "cut to the buffer";
  EXPECT_STREQ(small.data(), "Plain");
  EXPECT_EQ(help_line_text(topic, 0, buffer), 0u);
  EXPECT_EQ(help_line_text(topic, 6, buffer), 0u);
  // One byte would hold just the terminating zero, so this counts as failure and not as an empty
  // text.
  std::array<char, 1> tiny{};
  EXPECT_EQ(help_line_text(topic, 4, tiny), 0u);
}

TEST(HelpTopic, LookupsInAnyOrderAgreeWithTheCache) {
  // The cache speeds forward searches; going back or jumping must give the same lines.
  auto topic = sample_topic();
  // The order mixes a jump ahead, steps back, a repeat and a miss past the end, all on one buffer,
  // so a position left by one lookup must not spoil the next.
  const std::vector<std::pair<int, std::string>> visits = {
      {5, "Last {link}."}, {1, "=Heading="}, {4, "Plain text."}, {4, "Plain text."},
      {3, "See Coupon and Yield here."}, {6, "<none>"}, {2, " "}, {5, "Last {link}."}};
  for (const auto& [number, expected] : visits) EXPECT_EQ(text_of(topic, number), expected) << "line " << number;
}

TEST(HelpTopic, RunsEndWithTheRestOfTheLineAndMinusOne) {
  auto topic = sample_topic();
  EXPECT_EQ(runs_of(topic, 3), (std::vector<std::int16_t>{0, 4, 2, 6, 0, 5, 2, 5, 0, -1, -1}));
  EXPECT_EQ(runs_of(topic, 4), (std::vector<std::int16_t>{0, -1, -1})) << "a line without runs";
  // The closing three entries have to fit as well: one pair plus these takes 5 of the 6 places,
  // while two pairs would need 7. With room for 2 not even the ending fits, so the result is
  // empty.
  EXPECT_EQ(runs_of(topic, 3, 6), (std::vector<std::int16_t>{0, 4, 0, -1, -1})) << "runs that do not fit";
  EXPECT_TRUE(runs_of(topic, 9).empty());
  EXPECT_TRUE(runs_of(topic, 3, 2).empty());
}

TEST(HelpTopic, NextLinkFromAPosition) {
  auto topic = sample_topic();
  struct Case {
    int line;
    int column;
    int found_line;  // 0: none
    int start;
    int end;
    std::string target;
  } cases[] = {
      {1, 1, 3, 5, 10, "1004"},                      // from the top: the first link
      {3, 10, 3, 5, 10, "1004"},                     // the end column still counts
      {3, 11, 3, 16, 20, std::string("\0\x2A\x00", 3)},  // the next one on the line, by number
      {3, 21, 5, 6, 9, "index"},                     // past the last on the line: a later line
      {5, 10, 0, 0, 0, ""},                          // past the last link of the topic
  };
  for (const auto& c : cases) {
    const auto link = help_next_link(topic, c.line, c.column);
    // Leaves the round here, because there is no link to dereference below.
    if (c.found_line == 0) {
      EXPECT_FALSE(link) << "from " << c.line << "," << c.column;
      continue;
    }
    ASSERT_TRUE(link) << "from " << c.line << "," << c.column;
    EXPECT_EQ(link->line, c.found_line);
    EXPECT_EQ(link->start, c.start);
    EXPECT_EQ(link->end, c.end);
    EXPECT_EQ(link->target, c.target);
  }
}

TEST(HelpTopic, TextFileLines) {
  // Lines of text files end with a line feed; a carriage return ends the text. Lines starting
  // with the control character of a context-marked file (">") are hidden.
  auto topic = test::topic_buffer(test::bytes_of(">>name\r\nfirst\r\n\nsecond"), help_format::kKindMarkedText, '>');
  // The hidden ">>name" line leaves three: "first", an empty one, and "second", which counts
  // although no line feed ends it.
  EXPECT_EQ(help_line_count(topic), 3);
  EXPECT_EQ(text_of(topic, 1), "first");
  EXPECT_EQ(text_of(topic, 2), " ");
  EXPECT_EQ(text_of(topic, 3), "second");
  EXPECT_EQ(runs_of(topic, 1), (std::vector<std::int16_t>{0, -1, -1}));
  EXPECT_FALSE(help_next_link(topic, 1, 1));
}

// Reading stops at the first line that cannot be read whole and keeps those before it. A line's
// length byte counts itself, and the length word of its attribute block counts its own two bytes,
// so a word of 1 is impossible.
TEST(HelpTopic, DamagedBuffersEndTheTopic) {
  const Bytes good = line("ok");
  struct Case {
    const char* scenario;
    Bytes topic;
    int lines;
  } cases[] = {
      {"shorter than a header", Bytes{':', ':', 3}, 0},
      {"a length byte past the end", test::topic_buffer(test::cat({good, Bytes{200, 'x'}})), 1},
      {"an attribute block past the end", test::topic_buffer(test::cat({good, Bytes{2, 'x', 0xF0, 0x00}})), 1},
      {"an attribute block shorter than its length word", test::topic_buffer(test::cat({good, Bytes{2, 'x', 1, 0}})), 1},
      {"no closing zero byte", Bytes{':', ':', 3, 1, 0, 7, 0, 3, 'o', 'k', 3, 0, 0xFF}, 1},
  };
  for (auto& c : cases) {
    EXPECT_EQ(help_line_count(c.topic), c.lines) << c.scenario;
    std::array<char, 16> buffer{};
    // The number just after the last readable line must fail, so no part of the damaged line comes
    // back as text.
    EXPECT_EQ(help_line_text(c.topic, c.lines + 1, buffer), 0u) << c.scenario;
    EXPECT_FALSE(help_next_link(c.topic, 1, 1)) << c.scenario;
  }
}

// This check is stricter than reading: the buffer without its closing zero byte still yields one
// line above, yet is not well formed here.
TEST(HelpTopic, WellFormedLines) {
  EXPECT_TRUE(help_lines_well_formed(sample_topic()));
  EXPECT_FALSE(help_lines_well_formed(Bytes{':', ':', 3, 1, 0, 7, 0, 3, 'o', 'k', 3, 0, 0xFF}))
      << "no closing zero byte";
  // These are line bytes without a header; the loop wraps them with `topic_buffer`, so the fault
  // lies in the line itself. In the first faulty case the block length 4 matches its bytes, but
  // the 0xFF that ends the runs is absent. For "abc", a link must stay within columns 1 to 3.
  struct Case {
    const char* scenario;
    Bytes lines;
    bool well_formed;
  } cases[] = {
      {"an empty topic", Bytes{}, true},
      {"runs without their closing byte", Bytes{2, 'x', 4, 0, 1, 1}, false},
      {"a link past the line's text", line("abc", {}, {{2, 4, "x"}}), false},
      {"a link ending before it starts", line("abc", {}, {{3, 2, "x"}}), false},
      {"a link at column 0", line("abc", {}, {{0, 2, "x"}}), false},
      {"a target without its zero byte", test::cat({Bytes{2, 'x', 6, 0, 0xFF, 1, 1, 'y'}}), false},
      {"a context number cut short", test::cat({Bytes{2, 'x', 7, 0, 0xFF, 1, 1, 0, 5}}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(help_lines_well_formed(test::topic_buffer(c.lines)), c.well_formed) << c.scenario;
  }
}

}  // namespace
}  // namespace tarvelin
