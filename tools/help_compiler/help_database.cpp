/*
 * Turns help sources into a finished help database, held in memory. The parsed lines of each topic
 * become one run of bytes, and the coder then picks a keyword table for all topics at once, so
 * every topic must be serialised before any is coded. One Huffman code over the resulting symbols
 * packs the topics, and the header, topics and tables are laid end to end with their offsets
 * filled in as each part is reached. A source error or an exceeded limit ends the work early with
 * an error text and no database.
 */
#include "tools/help_compiler/help_database.h"

#include <algorithm>
#include <array>
#include <optional>

#include "help/help_format.h"
#include "tools/help_compiler/help_coder.h"
#include "tools/help_compiler/help_huffman.h"

namespace tarvelin::help_compiler {

namespace {

namespace hf = help_format;

using TopicBytes = std::vector<std::uint8_t>;

// Appends the low byte first: 0x1234 goes out as 34 12. Bits above the sixteenth are dropped, so
// callers must keep the value in range.
void put_u16(std::vector<std::uint8_t>& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put_u32(std::vector<std::uint8_t>& out, std::size_t value) {
  put_u16(out, value & 0xFFFF);
  put_u16(out, (value >> 16) & 0xFFFF);
}

void set_u32(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
  hf::write_u32(out, at, static_cast<std::uint32_t>(value));
}

// A topic's lines as the reader holds them decompressed: length byte, text, attribute block.
TopicBytes serialise(const HelpSourceTopic& topic) {
  TopicBytes out;
  for (const auto& line : topic.lines) {
    // The length byte counts itself, so it holds the text's size only up to 254 bytes.
    out.push_back(static_cast<std::uint8_t>(line.text.size() + 1));
    out.insert(out.end(), line.text.begin(), line.text.end());
    std::vector<std::uint8_t> block;
    for (const auto& run : line.runs) {
      block.push_back(run.attribute);
      block.push_back(run.count);
    }
    // Written even for a line without runs, since the links start right after this mark.
    block.push_back(hf::kRunsEnd);
    for (const auto& link : line.links) {
      block.push_back(static_cast<std::uint8_t>(link.start));
      block.push_back(static_cast<std::uint8_t>(link.end));
      block.insert(block.end(), link.target.begin(), link.target.end());
      block.push_back(0);
    }
    // This word counts itself as well. The line "Hi" without runs or links becomes 3, 'H', 'i',
    // the word 3 and the end mark, six bytes in all. A block too long for the word also takes the
    // topic past kMaxTopicBytes, so compile_help rejects it.
    put_u16(out, block.size() + 2);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

// The two vectors run in parallel; a topic with several names has one entry in each for every
// name.
struct Layout {
  std::vector<std::string> names;          // context strings, by context number - 1
  std::vector<std::uint16_t> name_topics;  // topic of each context string
};

std::vector<std::uint8_t> write_database(const std::vector<std::vector<std::uint8_t>>& topics, const Layout& layout,
                                         const std::vector<std::string>& keywords,
                                         const std::vector<std::uint8_t>& tree, std::string_view file_name) {
  // Zero filled, so the slot of a table that is left out below keeps offset 0.
  std::vector<std::uint8_t> out(hf::kHeaderSize, 0);
  hf::write_u16(out, hf::kOffMagic, hf::kMagic);
  hf::write_u16(out, hf::kOffVersion, hf::kMaxVersion);
  hf::write_u16(out, hf::kOffFlags, 0);  // context strings compare without case
  hf::write_u16(out, hf::kOffControl, static_cast<std::uint16_t>(kControlCharacter));
  hf::write_u16(out, hf::kOffTopicCount, static_cast<std::uint16_t>(topics.size()));
  hf::write_u16(out, hf::kOffStringCount, static_cast<std::uint16_t>(layout.names.size()));
  hf::write_u16(out, hf::kOffPredefinedCount, 0);
  // Cut one byte short of the field, so a zero always follows the name.
  const auto name = file_name.substr(0, hf::kFileNameSize - 1);
  std::copy(name.begin(), name.end(), out.begin() + hf::kOffFileName);

  std::vector<std::size_t> topic_offsets;
  for (const auto& topic : topics) {
    topic_offsets.push_back(out.size());
    out.insert(out.end(), topic.begin(), topic.end());
  }
  // One offset more than there are topics: the end of the last one. Topics of 10 and 20 bytes give
  // h, h + 10 and h + 30, where h is the header size, so each length is a difference of
  // neighbours.
  topic_offsets.push_back(out.size());

  // Records the current end of `out` as the table's offset, so it must be called just before the
  // table's first byte is appended.
  auto start_table = [&out](int index) { set_u32(out, hf::kOffTables + 4 * static_cast<std::size_t>(index), out.size()); };
  start_table(hf::kTableTopicIndex);
  for (const auto offset : topic_offsets) put_u32(out, offset);
  start_table(hf::kTableContextStrings);
  for (const auto& context : layout.names) {
    out.insert(out.end(), context.begin(), context.end());
    out.push_back(0);
  }
  start_table(hf::kTableContextMap);
  for (const auto topic : layout.name_topics) put_u16(out, topic);
  if (!keywords.empty()) {
    start_table(hf::kTableKeywords);
    for (const auto& keyword : keywords) {
      // An unused number still gets its entry, a lone zero byte, because a keyword's number is its
      // position here.
      out.push_back(static_cast<std::uint8_t>(keyword.size()));
      out.insert(out.end(), keyword.begin(), keyword.end());
    }
  }
  if (!tree.empty()) {
    start_table(hf::kTableHuffman);
    out.insert(out.end(), tree.begin(), tree.end());
  }
  // Nothing is appended after this, so the slot holds the size of the whole database.
  start_table(hf::kTableTotalSize);
  return out;
}

// Codes every topic with the keyword table and the tree chosen for all of them.
std::vector<std::uint8_t> encode(const std::vector<TopicBytes>& topics, const Layout& layout, const HelpCoding& coding,
                                 std::string_view file_name) {
  std::array<std::uint64_t, 256> frequencies{};
  for (const auto& stream : coding.symbols) {
    for (const auto symbol : stream) ++frequencies[symbol];
  }
  // Without a single symbol there is no code to build; the streams are then all empty and the tree
  // table is left out.
  const bool any = std::any_of(frequencies.begin(), frequencies.end(), [](auto f) { return f != 0; });
  std::optional<HuffmanCode> code;
  if (any) code = HuffmanCode::build(frequencies);
  std::vector<std::vector<std::uint8_t>> coded;
  for (std::size_t t = 0; t < topics.size(); ++t) {
    std::vector<std::uint8_t> bytes;
    // The size before coding, not that of the coded bytes that follow.
    put_u16(bytes, topics[t].size());
    const auto body = code ? code->encode(coding.symbols[t]) : coding.symbols[t];
    bytes.insert(bytes.end(), body.begin(), body.end());
    coded.push_back(std::move(bytes));
  }
  return write_database(coded, layout, coding.keywords, code ? code->tree() : std::vector<std::uint8_t>{}, file_name);
}

constexpr std::size_t kMaxTopicBytes = 0xFFFF;  // a topic's count word
constexpr std::size_t kMaxNumbers = 0x7FFF;     // context and topic numbers keep bit 15 clear

}  // namespace

HelpCompileResult compile_help(const std::vector<HelpSource>& sources, std::string_view file_name) {
  HelpCompileResult result;
  auto parsed = parse_help_sources(sources);
  if (!parsed.error.empty()) {
    result.error = std::move(parsed.error);
    return result;
  }
  std::vector<TopicBytes> topics;
  Layout layout;
  for (const auto& topic : parsed.topics) {
    topics.push_back(serialise(topic));
    if (topics.back().size() > kMaxTopicBytes) {
      result.error = "topic \"" + topic.names.front() + "\" has " + std::to_string(topics.back().size()) +
                     " bytes of lines, more than a topic holds (65535)";
      return result;
    }
    for (const auto& name : topic.names) {
      layout.names.push_back(name);
      // The cast could wrap only beyond 65536 topics, and the check after the loop turns such a
      // result away before the numbers are used.
      layout.name_topics.push_back(static_cast<std::uint16_t>(topics.size() - 1));
    }
  }
  if (topics.size() > kMaxNumbers || layout.names.size() > kMaxNumbers) {
    result.error = "more topics or context strings than a help database numbers (32767)";
    return result;
  }
  const auto coding = code_topics(topics);
  result.database = encode(topics, layout, coding, file_name);
  for (const auto& source : sources) result.stats.source_bytes += source.text.size();
  result.stats.database_bytes = result.database.size();
  result.stats.topics = topics.size();
  result.stats.context_strings = layout.names.size();
  // Empty entries only hold the place of unused numbers, so they are not counted as keywords.
  result.stats.keywords = static_cast<std::size_t>(
      std::count_if(coding.keywords.begin(), coding.keywords.end(), [](const auto& k) { return !k.empty(); }));
  // Measured on the same coding that was written; the header, the topic index and the context
  // tables are not part of these three sizes.
  const auto sizes = coded_size(coding);
  result.stats.topic_bytes = sizes.topics;
  result.stats.keyword_bytes = sizes.keywords;
  result.stats.tree_bytes = sizes.tree;
  return result;
}

}  // namespace tarvelin::help_compiler
