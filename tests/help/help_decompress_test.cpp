#include "help/help_decompress.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/help/help_fixture.h"

namespace tarvelin {
namespace {

using test::Bytes;

std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Keywords "k0", "k1", ... up to `count`, so keyword n is "k" followed by n's digits.
HelpKeywords numbered_keywords(int count) {
  Bytes table;
  for (int i = 0; i < count; ++i) {
    const std::string word = "k" + std::to_string(i);
    table.push_back(static_cast<std::uint8_t>(word.size()));
    table.insert(table.end(), word.begin(), word.end());
  }
  return *HelpKeywords::parse(table);
}

// Symbols read one byte each (no tree): every escape and what it expands to.
TEST(HelpDecode, EscapesWithoutATree) {
  const auto keywords = numbered_keywords(300);
  struct Case {
    const char* scenario;
    Bytes symbols;
    std::string expected;
  } cases[] = {
      {"plain bytes", test::bytes_of("abc"), "abc"},
      {"0x18: a run of five blanks", {'a', 0x18, 5, 'b'}, "a     b"},
      {"0x18 with 255 blanks", {0x18, 255}, std::string(255, ' ')},
      {"0x10: keyword 7", {0x10, 7}, "k7"},
      {"0x15 with argument 3: keyword 259 and a blank", {0x15, 3, 'x'}, "k259 x"},
      {"0x11 with argument 0: keyword 256", {0x11, 0}, "k256"},
      {"0x19: four copies of '-'", {0x19, '-', 4}, "----"},
      {"0x19 repeating an escape byte", {0x19, 0x18, 2}, "\x18\x18"},
      {"0x1A: the literal byte 0x12", {0x1A, 0x12, 'z'}, "\x12z"},
      {"0x1A: a literal zero byte", {0x1A, 0x00}, std::string(1, '\0')},
  };
  for (const auto& c : cases) {
    Bytes out(c.expected.size());
    ASSERT_TRUE(help_decode(c.symbols, {}, &keywords, out)) << c.scenario;
    EXPECT_EQ(as_text(out), c.expected) << c.scenario;
  }
}

TEST(HelpDecode, StopsWhenTheCountIsUsedUp) {
  // The count is 4, so the run of ten blanks is cut after three, and later symbols are not read.
  Bytes out(4);
  ASSERT_TRUE(help_decode(Bytes{'a', 0x18, 10, 0x13}, {}, nullptr, out));
  EXPECT_EQ(as_text(out), "a   ");
}

TEST(HelpDecode, FailsOnInputThatEndsOrNamesMissingKeywords) {
  const auto keywords = numbered_keywords(3);
  struct Case {
    const char* scenario;
    Bytes symbols;
    std::size_t count;
    const HelpKeywords* keywords;
  } cases[] = {
      {"a count larger than the data", test::bytes_of("abc"), 10, nullptr},
      {"an escape without its argument", {'a', 0x18}, 5, nullptr},
      {"a repeat without its count", {0x19, 'x'}, 5, nullptr},
      {"keyword 3 of a table of 3", {0x10, 3}, 2, &keywords},
      {"a keyword in a database without keywords", {0x14, 0}, 3, nullptr},
  };
  for (const auto& c : cases) {
    Bytes out(c.count);
    EXPECT_FALSE(help_decode(c.symbols, {}, c.keywords, out)) << c.scenario;
  }
}

// A tree of three symbols: word 0 is a node (bit 1: word 1, bit 0: the word at byte 4),
// word 1 the leaf 'A'; word 2 a node (bit 1: word 3 'B', bit 0: byte 8, word 4 'C').
// Codes: A = 1, B = 01, C = 00.
const Bytes kTree = [] {
  Bytes tree;
  for (const std::uint16_t word : {std::uint16_t{4}, std::uint16_t{0x8041}, std::uint16_t{8},
                                   std::uint16_t{0x8042}, std::uint16_t{0x8043}}) {
    test::put16(tree, word);
  }
  return tree;
}();

TEST(HelpDecode, WalksTheTreeMostSignificantBitFirst) {
  // Bits 1 01 00 1 00 01 1 -> A B C A C B A; padded with zeros: 1010 0100 0111 0000.
  Bytes out(7);
  ASSERT_TRUE(help_decode(Bytes{0xA4, 0x70}, kTree, nullptr, out));
  EXPECT_EQ(as_text(out), "ABCACBA");
}

TEST(HelpDecode, FailsOnADamagedTree) {
  Bytes loop;  // word 0's zero branch is word 0 itself: all-zero input would walk for ever
  test::put16(loop, 0);
  test::put16(loop, 0x8041);
  Bytes ring;  // the zero branches of words 0 and 1 lead to each other
  test::put16(ring, 2);
  test::put16(ring, 0);
  Bytes outside;  // the zero branch points past the tree
  test::put16(outside, 0x7FFE);
  test::put16(outside, 0x8041);
  Bytes lone_leaf;  // a root leaf spends no input: an empty keyword would never end
  test::put16(lone_leaf, 0x8010);
  const auto empty_keyword = *HelpKeywords::parse(Bytes(17, 0));
  struct Case {
    const char* scenario;
    const Bytes& tree;
    Bytes coded;
    const HelpKeywords* keywords;
  } cases[] = {
      {"a zero branch to itself", loop, Bytes(64, 0x00), nullptr},
      {"a ring of nodes", ring, Bytes(64, 0x00), nullptr},
      {"a branch past the tree", outside, Bytes{0x00}, nullptr},
      {"a root leaf whose escape expands to nothing", lone_leaf, Bytes{}, &empty_keyword},
  };
  for (const auto& c : cases) {
    Bytes out(4);
    EXPECT_FALSE(help_decode(c.coded, c.tree, c.keywords, out)) << c.scenario;
  }
}

TEST(HelpKeywords, IndexesEntriesAndRejectsATruncatedTable) {
  const Bytes table{2, 'o', 'f', 0, 3, 't', 'h', 'e'};
  const auto keywords = HelpKeywords::parse(table);
  ASSERT_TRUE(keywords);
  ASSERT_EQ(keywords->size(), 3u);
  EXPECT_EQ(as_text(Bytes(keywords->word(0).begin(), keywords->word(0).end())), "of");
  EXPECT_TRUE(keywords->word(1).empty());
  EXPECT_EQ(as_text(Bytes(keywords->word(2).begin(), keywords->word(2).end())), "the");
  EXPECT_TRUE(keywords->word(3).empty());
  EXPECT_FALSE(HelpKeywords::parse(Bytes{2, 'o', 'f', 5, 'x'}));
}

TEST(HelpKeywords, AddressesAtMost1024Entries) {
  const auto keywords = HelpKeywords::parse(Bytes(1500, 0));
  ASSERT_TRUE(keywords);
  EXPECT_EQ(keywords->size(), 1024u);
}

}  // namespace
}  // namespace tarvelin
