#include "tools/help_compiler/help_coder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "help/help_decompress.h"
#include "tools/help_compiler/help_huffman.h"

namespace tarvelin::help_compiler {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes repeated(const Bytes& piece, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

// Huffman-codes the coder's symbols and reads every topic back through the reader's decoder.
std::vector<Bytes> decode_all(const HelpCoding& coding, const std::vector<Bytes>& topics, std::size_t& coded_bytes) {
  std::array<std::uint64_t, 256> frequencies{};
  for (const auto& stream : coding.symbols) {
    for (const auto symbol : stream) ++frequencies[symbol];
  }
  Bytes table;
  for (const auto& keyword : coding.keywords) {
    table.push_back(static_cast<std::uint8_t>(keyword.size()));
    table.insert(table.end(), keyword.begin(), keyword.end());
  }
  const auto keywords = HelpKeywords::parse(table);
  EXPECT_TRUE(keywords.has_value());
  const auto code = HuffmanCode::build(frequencies);
  coded_bytes = table.size() + code.tree().size();
  std::vector<Bytes> out;
  for (std::size_t t = 0; t < topics.size(); ++t) {
    const auto coded = code.encode(coding.symbols[t]);
    coded_bytes += 2 + coded.size();
    Bytes decoded(topics[t].size());
    EXPECT_TRUE(help_decode(coded, code.tree(), coding.keywords.empty() ? nullptr : &*keywords, decoded)) << t;
    out.push_back(decoded);
  }
  return out;
}

// Topics of raw line bytes whose coding could go wrong: keywords that are prefixes of one another,
// escape-range and zero bytes inside keywords and as plain bytes, runs past one count's reach,
// an empty topic, a topic of one byte, every byte value.
TEST(HelpCoder, EveryTopicDecodesToItsBytes) {
  Bytes all_values;
  for (int b = 0; b < 256; ++b) all_values.push_back(static_cast<std::uint8_t>(b));
  Bytes escapes;
  for (std::uint8_t b = 0x10; b <= 0x1A; ++b) escapes.insert(escapes.end(), {b, 0x00, b, 0xFF});
  const std::vector<std::vector<Bytes>> cases = {
      {repeated(bytes_of("coupon coupons coupon date coupon dates couponed "), 20), {}, Bytes{'x'}},
      {repeated(escapes, 30), repeated(all_values, 3)},
      {Bytes(300, ' '), Bytes(600, 0x19), Bytes(256, 0x00), repeated(bytes_of("a   b    c     "), 20)},
      {repeated(bytes_of("\x14\x03\x00\xFF the rate\x1A\x03\x00\xFF "), 25), repeated(bytes_of("the rate the ratio"), 9)},
      {},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const auto& topics = cases[c];
    const auto coding = code_topics(topics);
    ASSERT_EQ(coding.symbols.size(), topics.size()) << c;
    EXPECT_LE(coding.keywords.size(), 1024u) << c;
    for (const auto& keyword : coding.keywords) EXPECT_LE(keyword.size(), 255u) << c;
    if (topics.empty()) continue;
    std::size_t coded_bytes = 0;
    EXPECT_EQ(decode_all(coding, topics, coded_bytes), topics) << "case " << c;
    EXPECT_EQ(coded_size(coding).total(), coded_bytes) << "case " << c;
  }
}

// Text with many repeats is worth a keyword table; it must pay for itself.
TEST(HelpCoder, KeywordsPayForTheirTable) {
  const std::vector<Bytes> topics = {repeated(bytes_of("The yield to maturity of the security. "), 40)};
  const auto coding = code_topics(topics);
  EXPECT_FALSE(coding.keywords.empty());
  const auto size = coded_size(coding);
  EXPECT_LT(size.total(), topics[0].size() / 4) << "topics " << size.topics << ", table " << size.keywords;
}

}  // namespace
}  // namespace tarvelin::help_compiler
