#include "tools/help_compiler/help_database.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <unordered_map>

#include "help/help_format.h"
#include "tools/help_compiler/help_huffman.h"

namespace tarvelin::help_compiler {

namespace {

namespace hf = help_format;

// A topic's line bytes, with a mark on every byte that is visible text (where words, blank runs
// and repeats are looked for) rather than structure.
struct TopicBytes {
  std::vector<std::uint8_t> bytes;
  std::vector<bool> text;
};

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

TopicBytes serialise(const HelpSourceTopic& topic) {
  TopicBytes out;
  auto put = [&out](std::uint8_t byte, bool text) {
    out.bytes.push_back(byte);
    out.text.push_back(text);
  };
  for (const auto& line : topic.lines) {
    put(static_cast<std::uint8_t>(line.text.size() + 1), false);
    for (const char c : line.text) put(static_cast<std::uint8_t>(c), true);
    std::vector<std::uint8_t> block;
    for (const auto& run : line.runs) {
      block.push_back(run.attribute);
      block.push_back(run.count);
    }
    block.push_back(hf::kRunsEnd);
    for (const auto& link : line.links) {
      block.push_back(static_cast<std::uint8_t>(link.start));
      block.push_back(static_cast<std::uint8_t>(link.end));
      block.insert(block.end(), link.target.begin(), link.target.end());
      block.push_back(0);
    }
    const std::size_t length = block.size() + 2;
    put(static_cast<std::uint8_t>(length & 0xFF), false);
    put(static_cast<std::uint8_t>(length >> 8), false);
    for (const auto byte : block) put(byte, false);
  }
  return out;
}

bool word_char(std::uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The end of the word starting at `pos` within the text bytes.
std::size_t word_end(const TopicBytes& topic, std::size_t pos) {
  while (pos < topic.bytes.size() && topic.text[pos] && word_char(topic.bytes[pos])) ++pos;
  return pos;
}

bool word_start(const TopicBytes& topic, std::size_t pos) {
  return topic.text[pos] && word_char(topic.bytes[pos]) &&
         (pos == 0 || !topic.text[pos - 1] || !word_char(topic.bytes[pos - 1]));
}

// Keywords are phrases of one to kMaxPhraseWords words, as they stand in a line's text (with the
// blanks or punctuation between the words); the coder takes the longest phrase at a word's start.
constexpr std::size_t kMaxPhraseWords = 3;
constexpr std::size_t kMaxPhraseGap = 2;  // characters between two words of a phrase
constexpr std::size_t kMaxKeyword = 255;  // a keyword's length byte

// The ends of the phrases of 1, 2, ... words starting at the word at `pos`.
std::vector<std::size_t> phrase_ends(const TopicBytes& topic, std::size_t pos) {
  std::vector<std::size_t> ends;
  for (std::size_t end = word_end(topic, pos); ends.size() < kMaxPhraseWords && end - pos <= kMaxKeyword;) {
    ends.push_back(end);
    std::size_t next = end;
    while (next < topic.bytes.size() && next - end < kMaxPhraseGap + 1 && topic.text[next] &&
           !word_char(topic.bytes[next])) {
      ++next;
    }
    if (next == end || next - end > kMaxPhraseGap || next >= topic.bytes.size() || !word_start(topic, next)) break;
    end = word_end(topic, next);
  }
  return ends;
}

std::string bytes_of(const TopicBytes& topic, std::size_t begin, std::size_t end) {
  return std::string(topic.bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                     topic.bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

using PhraseCounts = std::unordered_map<std::string, std::size_t>;

// Every phrase at every word start, counted where it stands (phrases overlap).
PhraseCounts count_phrases(const std::vector<TopicBytes>& topics) {
  PhraseCounts counts;
  for (const auto& topic : topics) {
    for (std::size_t pos = 0; pos < topic.bytes.size(); ++pos) {
      if (!word_start(topic, pos)) continue;
      for (const auto end : phrase_ends(topic, pos)) ++counts[bytes_of(topic, pos, end)];
    }
  }
  return counts;
}

// The keyword that the coder takes at `pos`: the longest phrase of the table starting there.
template <typename Table>
std::optional<std::pair<std::size_t, std::size_t>> match_keyword(const TopicBytes& topic, std::size_t pos,
                                                                 const Table& table) {
  const auto ends = phrase_ends(topic, pos);
  for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
    if (const auto it = table.find(bytes_of(topic, pos, *end)); it != table.end()) {
      return std::pair{it->second, *end};
    }
  }
  return std::nullopt;
}

// Keywords worth their table entry: a phrase of n characters used c times saves c * (n - 2)
// symbols and costs n + 1 table bytes; `weight` says how many saved symbols a table byte is worth.
// Candidates are first scored by where they stand, then by how often the coder really takes them
// (a longer phrase hides the shorter ones inside it), a few rounds, most used first.
std::vector<std::string> choose_keywords(const std::vector<TopicBytes>& topics, const PhraseCounts& counts,
                                         double weight) {
  auto worth = [weight](std::size_t uses, std::size_t length) {
    return static_cast<double>(uses) * static_cast<double>(length - 2) - weight * static_cast<double>(length + 1);
  };
  std::vector<std::pair<double, std::string>> scored;
  for (const auto& [phrase, count] : counts) {
    if (phrase.size() >= 3 && worth(count, phrase.size()) > 0) scored.emplace_back(worth(count, phrase.size()), phrase);
  }
  std::vector<std::string> chosen;
  constexpr int kRounds = 4;
  for (int round = 0; round < kRounds; ++round) {
    // Best first; ties in byte order, so the same sources always give the same file.
    std::sort(scored.begin(), scored.end(),
              [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    chosen.clear();
    std::unordered_map<std::string, std::size_t> table;
    for (std::size_t i = 0; i < scored.size() && i < hf::kMaxKeywords; ++i) {
      table.emplace(scored[i].second, i);
      chosen.push_back(scored[i].second);
    }
    std::vector<std::size_t> uses(chosen.size(), 0);
    for (const auto& topic : topics) {
      for (std::size_t pos = 0; pos < topic.bytes.size(); ++pos) {
        if (!word_start(topic, pos)) continue;
        if (const auto match = match_keyword(topic, pos, table)) {
          ++uses[match->first];
          pos = match->second - 1;
        }
      }
    }
    scored.clear();
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      if (worth(uses[i], chosen[i].size()) > 0) scored.emplace_back(worth(uses[i], chosen[i].size()), chosen[i]);
    }
  }
  std::sort(scored.begin(), scored.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  chosen.clear();
  for (const auto& entry : scored) chosen.push_back(entry.second);
  return chosen;
}

constexpr std::size_t kMinBlankRun = 3;  // a run costs two symbols
constexpr std::size_t kMinRepeat = 4;    // a repeat costs three symbols
constexpr std::size_t kMaxRun = 255;

std::size_t run_length(const TopicBytes& topic, std::size_t pos) {
  std::size_t end = pos;
  while (end < topic.bytes.size() && end - pos < kMaxRun && topic.text[end] && topic.bytes[end] == topic.bytes[pos]) ++end;
  return end - pos;
}

void put_literal(std::vector<std::uint8_t>& symbols, std::uint8_t byte) {
  if (hf::is_escape(byte)) symbols.push_back(hf::kEscLiteral);
  symbols.push_back(byte);
}

// The attribute block of a line without runs or links: its length word (3) and the runs' end.
const std::string kEmptyBlock("\x03\x00\xFF", 3);

bool empty_block_at(const TopicBytes& topic, std::size_t pos) {
  return pos + kEmptyBlock.size() <= topic.bytes.size() && !topic.text[pos] &&
         std::equal(kEmptyBlock.begin(), kEmptyBlock.end(), topic.bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

void put_keyword(std::vector<std::uint8_t>& symbols, std::size_t number, bool blank) {
  const auto base = blank ? hf::kEscKeywordBlank : hf::kEscKeyword;
  symbols.push_back(static_cast<std::uint8_t>(base + number / 256));
  symbols.push_back(static_cast<std::uint8_t>(number % 256));
}

std::vector<std::uint8_t> symbolise(const TopicBytes& topic, const std::unordered_map<std::string, std::size_t>& keywords) {
  std::vector<std::uint8_t> symbols;
  const auto empty_block = keywords.find(kEmptyBlock);
  for (std::size_t pos = 0; pos < topic.bytes.size();) {
    const std::uint8_t byte = topic.bytes[pos];
    if (!topic.text[pos]) {
      if (empty_block != keywords.end() && empty_block_at(topic, pos)) {
        put_keyword(symbols, empty_block->second, false);
        pos += kEmptyBlock.size();
        continue;
      }
      put_literal(symbols, byte);
      ++pos;
      continue;
    }
    if (word_start(topic, pos)) {
      if (const auto match = match_keyword(topic, pos, keywords)) {
        const auto [number, end] = *match;
        const bool blank = end < topic.bytes.size() && topic.text[end] && topic.bytes[end] == ' ';
        put_keyword(symbols, number, blank);
        pos = end + (blank ? 1 : 0);
        continue;
      }
      for (const std::size_t end = word_end(topic, pos); pos < end; ++pos) put_literal(symbols, topic.bytes[pos]);
      continue;
    }
    const std::size_t run = run_length(topic, pos);
    if (byte == ' ' && run >= kMinBlankRun) {
      symbols.push_back(hf::kEscBlanks);
      symbols.push_back(static_cast<std::uint8_t>(run));
    } else if (byte != ' ' && run >= kMinRepeat) {
      symbols.push_back(hf::kEscRepeat);
      symbols.push_back(byte);
      symbols.push_back(static_cast<std::uint8_t>(run));
    } else {
      put_literal(symbols, byte);
      pos += 1;
      continue;
    }
    pos += run;
  }
  return symbols;
}

// Places the chosen keywords (most worth first) in the keyword table. The Huffman code is shared
// by text and escape arguments, so the first 256 keywords take the numbers whose argument is one
// of the most frequent bytes, which have short codes already; numbers left over are empty entries.
// The empty attribute block, when it is worth an entry, comes first.
std::vector<std::string> place_keywords(std::vector<std::string> chosen, const std::vector<TopicBytes>& topics) {
  std::array<std::uint64_t, 256> frequency{};
  std::size_t empty_blocks = 0;
  for (const auto& topic : topics) {
    for (std::size_t pos = 0; pos < topic.bytes.size(); ++pos) {
      ++frequency[topic.bytes[pos]];
      if (empty_block_at(topic, pos)) ++empty_blocks;
    }
  }
  if (!chosen.empty() && empty_blocks * (kEmptyBlock.size() - 2) > kEmptyBlock.size() + 1) {
    chosen.insert(chosen.begin(), kEmptyBlock);
  }
  std::array<std::uint8_t, 256> by_frequency{};
  for (int b = 0; b < 256; ++b) by_frequency[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  std::stable_sort(by_frequency.begin(), by_frequency.end(),
                   [&frequency](std::uint8_t a, std::uint8_t b) { return frequency[a] > frequency[b]; });
  std::vector<std::string> table;
  for (std::size_t rank = 0; rank < chosen.size() && rank < hf::kMaxKeywords; ++rank) {
    const std::size_t number = rank < 256 ? by_frequency[rank] : rank;
    if (table.size() <= number) table.resize(number + 1);
    table[number] = std::move(chosen[rank]);
  }
  return table;
}

struct Layout {
  std::vector<std::string> names;          // context strings, by context number - 1
  std::vector<std::uint16_t> name_topics;  // topic of each context string
};

std::vector<std::uint8_t> write_database(const std::vector<std::vector<std::uint8_t>>& topics, const Layout& layout,
                                         const std::vector<std::string>& keywords,
                                         const std::vector<std::uint8_t>& tree, std::string_view file_name) {
  std::vector<std::uint8_t> out(hf::kHeaderSize, 0);
  hf::write_u16(out, hf::kOffMagic, hf::kMagic);
  hf::write_u16(out, hf::kOffVersion, hf::kMaxVersion);
  hf::write_u16(out, hf::kOffFlags, 0);  // context strings compare without case
  hf::write_u16(out, hf::kOffControl, static_cast<std::uint16_t>(kControlCharacter));
  hf::write_u16(out, hf::kOffTopicCount, static_cast<std::uint16_t>(topics.size()));
  hf::write_u16(out, hf::kOffStringCount, static_cast<std::uint16_t>(layout.names.size()));
  hf::write_u16(out, hf::kOffPredefinedCount, 0);
  const auto name = file_name.substr(0, hf::kFileNameSize - 1);
  std::copy(name.begin(), name.end(), out.begin() + hf::kOffFileName);

  std::vector<std::size_t> topic_offsets;
  for (const auto& topic : topics) {
    topic_offsets.push_back(out.size());
    out.insert(out.end(), topic.begin(), topic.end());
  }
  topic_offsets.push_back(out.size());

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
      out.push_back(static_cast<std::uint8_t>(keyword.size()));
      out.insert(out.end(), keyword.begin(), keyword.end());
    }
  }
  if (!tree.empty()) {
    start_table(hf::kTableHuffman);
    out.insert(out.end(), tree.begin(), tree.end());
  }
  start_table(hf::kTableTotalSize);
  return out;
}

// Codes every topic with one keyword table and one tree built for it.
std::vector<std::uint8_t> encode(const std::vector<TopicBytes>& topics, const Layout& layout,
                                 const std::vector<std::string>& keywords, std::string_view file_name) {
  std::unordered_map<std::string, std::size_t> numbers;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (!keywords[i].empty()) numbers.emplace(keywords[i], i);
  }
  std::vector<std::vector<std::uint8_t>> symbols;
  std::array<std::uint64_t, 256> frequencies{};
  for (const auto& topic : topics) {
    symbols.push_back(symbolise(topic, numbers));
    for (const auto symbol : symbols.back()) ++frequencies[symbol];
  }
  const bool any = std::any_of(frequencies.begin(), frequencies.end(), [](auto f) { return f != 0; });
  std::optional<HuffmanCode> code;
  if (any) code = HuffmanCode::build(frequencies);
  std::vector<std::vector<std::uint8_t>> coded;
  for (std::size_t t = 0; t < topics.size(); ++t) {
    std::vector<std::uint8_t> bytes;
    put_u16(bytes, topics[t].bytes.size());
    const auto body = code ? code->encode(symbols[t]) : symbols[t];
    bytes.insert(bytes.end(), body.begin(), body.end());
    coded.push_back(std::move(bytes));
  }
  return write_database(coded, layout, keywords, code ? code->tree() : std::vector<std::uint8_t>{}, file_name);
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
    if (topics.back().bytes.size() > kMaxTopicBytes) {
      result.error = "topic \"" + topic.names.front() + "\" has " + std::to_string(topics.back().bytes.size()) +
                     " bytes of lines, more than a topic holds (65535)";
      return result;
    }
    for (const auto& name : topic.names) {
      layout.names.push_back(name);
      layout.name_topics.push_back(static_cast<std::uint16_t>(topics.size() - 1));
    }
  }
  if (topics.size() > kMaxNumbers || layout.names.size() > kMaxNumbers) {
    result.error = "more topics or context strings than a help database numbers (32767)";
    return result;
  }
  const auto counts = count_phrases(topics);
  std::vector<std::vector<std::string>> candidates{{}};  // no keyword table at all is one choice
  for (const double weight : {0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0}) candidates.push_back(place_keywords(choose_keywords(topics, counts, weight), topics));
  std::vector<std::string> best_keywords;
  for (const auto& keywords : candidates) {
    auto database = encode(topics, layout, keywords, file_name);
    if (result.database.empty() || database.size() < result.database.size()) {
      result.database = std::move(database);
      best_keywords = keywords;
    }
  }
  for (const auto& source : sources) result.stats.source_bytes += source.text.size();
  result.stats.database_bytes = result.database.size();
  result.stats.topics = topics.size();
  result.stats.context_strings = layout.names.size();
  result.stats.keywords = static_cast<std::size_t>(
      std::count_if(best_keywords.begin(), best_keywords.end(), [](const auto& k) { return !k.empty(); }));
  return result;
}

}  // namespace tarvelin::help_compiler
