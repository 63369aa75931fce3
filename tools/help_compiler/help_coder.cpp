#include "tools/help_compiler/help_coder.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <optional>
#include <span>
#include <queue>
#include <unordered_set>

#include "help/help_format.h"
#include "tools/help_compiler/help_huffman.h"
#include "tools/help_compiler/help_repeats.h"

namespace tarvelin::help_compiler {

namespace {

namespace hf = help_format;

using Topics = std::vector<std::vector<std::uint8_t>>;
using Frequencies = std::array<std::uint64_t, 256>;

constexpr std::size_t kMinKeyword = 2;    // one byte is never cheaper as a keyword
constexpr std::size_t kMaxKeyword = 128;  // longer repeats are rare in help text, and slow to search
constexpr std::size_t kMaxRun = 255;      // a run's count is one symbol
constexpr std::size_t kMinBlankRun = 2;   // blank-run escape and count
constexpr std::size_t kMinRepeat = 3;     // repeat escape, byte and count
constexpr int kRounds = 16;               // rounds of choosing keywords and coding with them
constexpr double kTableEntryBits = 8.0;   // a table byte, in coded bits
// A keyword reference pays for its escape symbol besides the code of its number, and the numbers
// share their codes with plain bytes; on real help text that comes to about six bits more than
// the reference's share of all references would cost alone.
constexpr double kEscapeBits = 6.0;

// The escape of keyword `number`'s group. Requires: number < 1024.
std::uint8_t keyword_escape(std::size_t number, bool blank) {
  assert(number < hf::kMaxKeywords);
  return static_cast<std::uint8_t>((blank ? hf::kEscKeywordBlank : hf::kEscKeyword) + number / 256);
}

// The price in bits of every symbol, from the Huffman code of the last symbol stream. A symbol
// the stream did not use is priced above the longest code, as it would take a new leaf.
class SymbolCosts {
 public:
  explicit SymbolCosts(const Frequencies& frequencies) {
    const bool any = std::any_of(frequencies.begin(), frequencies.end(), [](auto f) { return f != 0; });
    if (!any) {
      bits_.fill(8.0);
      return;
    }
    const auto code = HuffmanCode::build(frequencies);
    int longest = 0;
    for (int s = 0; s < 256; ++s) longest = std::max(longest, code.length(static_cast<std::uint8_t>(s)));
    for (int s = 0; s < 256; ++s) {
      const int length = code.length(static_cast<std::uint8_t>(s));
      bits_[static_cast<std::size_t>(s)] = length > 0 ? length : longest + 2;
    }
  }

  double operator[](std::size_t symbol) const { return bits_[symbol]; }
  double literal(std::uint8_t byte) const { return hf::is_escape(byte) ? bits_[hf::kEscLiteral] + bits_[byte] : bits_[byte]; }
  double blanks(std::size_t count) const { return bits_[hf::kEscBlanks] + bits_[count]; }
  double repeat(std::uint8_t byte, std::size_t count) const { return bits_[hf::kEscRepeat] + bits_[byte] + bits_[count]; }
  double keyword(std::size_t number, bool blank) const {
    return bits_[keyword_escape(number, blank)] + bits_[number % 256];
  }

 private:
  std::array<double, 256> bits_{};
};

// The keywords as a byte trie, for finding every keyword that starts at a place.
class KeywordTrie {
 public:
  explicit KeywordTrie(const std::vector<std::string>& keywords) : nodes_(1) {
    for (std::size_t id = 0; id < keywords.size(); ++id) {
      std::size_t node = 0;
      for (const char c : keywords[id]) node = child(node, static_cast<std::uint8_t>(c));
      nodes_[node].keyword = static_cast<int>(id);
    }
  }

  // Calls found(id, length) for every keyword that `bytes` starts with, shortest first.
  template <typename Found>
  void matches(std::span<const std::uint8_t> bytes, Found&& found) const {
    std::size_t node = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto next = find(node, bytes[i]);
      if (!next) return;
      node = *next;
      if (nodes_[node].keyword >= 0) found(static_cast<std::size_t>(nodes_[node].keyword), i + 1);
    }
  }

 private:
  struct Node {
    std::vector<std::pair<std::uint8_t, std::size_t>> next;
    int keyword = -1;
  };

  std::optional<std::size_t> find(std::size_t node, std::uint8_t byte) const {
    for (const auto& [b, to] : nodes_[node].next) {
      if (b == byte) return to;
    }
    return std::nullopt;
  }

  std::size_t child(std::size_t node, std::uint8_t byte) {
    if (const auto to = find(node, byte)) return *to;
    nodes_.emplace_back();
    nodes_[node].next.emplace_back(byte, nodes_.size() - 1);
    return nodes_.size() - 1;
  }

  std::vector<Node> nodes_;
};

// The keywords being weighed, by their own order, with the numbers they are coded under.
struct Dictionary {
  std::vector<std::string> words;
  std::vector<std::size_t> numbers;
};

// What one coding of all topics gave.
struct Parse {
  Topics symbols;
  std::vector<double> prefix_bits;    // per joined-text position: bits spent before it
  std::vector<std::size_t> uses;      // per keyword
  std::vector<double> savings;        // per keyword: bits its uses saved over the next best coding
  std::vector<std::vector<std::size_t>> stand_ins;  // per keyword: the keywords of that next best coding
  std::size_t keyword_uses = 0;       // all keyword references, for pricing new ones
};

struct Step {
  enum Kind : std::uint8_t { kLiteral, kBlanks, kRepeat, kKeyword, kKeywordBlank };
  std::size_t from = 0;
  Kind kind = kLiteral;
  std::size_t value = 0;  // the run's count, or the keyword's id
  double bits = 0;
};

std::size_t run_at(std::span<const std::uint8_t> bytes, std::size_t pos) {
  std::size_t end = pos;
  while (end < bytes.size() && end - pos < kMaxRun && bytes[end] == bytes[pos]) ++end;
  return end - pos;
}

constexpr std::size_t kNoKeyword = static_cast<std::size_t>(-1);

// The cheapest steps through `bytes` at the given prices (a shortest path over its positions),
// using every keyword but `excluded`.
std::vector<Step> cheapest_steps(std::span<const std::uint8_t> bytes, const Dictionary& dictionary,
                                 const KeywordTrie& trie, const SymbolCosts& costs, std::size_t excluded = kNoKeyword) {
  const std::size_t n = bytes.size();
  std::vector<double> best(n + 1, HUGE_VAL);
  std::vector<Step> steps(n + 1);
  best[0] = 0;
  auto offer = [&](std::size_t from, std::size_t to, Step::Kind kind, std::size_t value, double bits) {
    if (best[from] + bits < best[to]) {
      best[to] = best[from] + bits;
      steps[to] = Step{from, kind, value, bits};
    }
  };
  for (std::size_t i = 0; i < n; ++i) {
    offer(i, i + 1, Step::kLiteral, bytes[i], costs.literal(bytes[i]));
    const std::size_t run = run_at(bytes, i);
    if (bytes[i] == ' ') {
      for (std::size_t count = kMinBlankRun; count <= run; ++count) offer(i, i + count, Step::kBlanks, count, costs.blanks(count));
    } else {
      for (std::size_t count = kMinRepeat; count <= run; ++count) offer(i, i + count, Step::kRepeat, count, costs.repeat(bytes[i], count));
    }
    trie.matches(bytes.subspan(i, std::min(n - i, kMaxKeyword)), [&](std::size_t id, std::size_t length) {
      if (id == excluded) return;
      const std::size_t number = dictionary.numbers[id];
      offer(i, i + length, Step::kKeyword, id, costs.keyword(number, false));
      if (i + length < n && bytes[i + length] == ' ') offer(i, i + length + 1, Step::kKeywordBlank, id, costs.keyword(number, true));
    });
  }
  std::vector<Step> path;
  for (std::size_t at = n; at > 0; at = steps[at].from) path.push_back(steps[at]);
  std::reverse(path.begin(), path.end());
  return path;
}

std::size_t covered_bytes(const Step& step, const Dictionary& dictionary) {
  switch (step.kind) {
    case Step::kLiteral: return 1;
    case Step::kBlanks:
    case Step::kRepeat: return step.value;
    case Step::kKeyword: return dictionary.words[step.value].size();
    case Step::kKeywordBlank: return dictionary.words[step.value].size() + 1;
  }
  return 1;
}

void put_keyword(std::vector<std::uint8_t>& out, std::size_t number, bool blank) {
  out.push_back(keyword_escape(number, blank));
  out.push_back(static_cast<std::uint8_t>(number % 256));
}

// Codes every topic along its cheapest steps, noting what each keyword saved.
Parse parse_topics(const Topics& topics, const RepeatIndex& index, const Dictionary& dictionary, const SymbolCosts& costs) {
  const KeywordTrie trie(dictionary.words);
  Parse parse;
  parse.prefix_bits.assign(index.text().size() + 1, 0);
  parse.uses.assign(dictionary.words.size(), 0);
  parse.savings.assign(dictionary.words.size(), 0);
  parse.stand_ins.assign(dictionary.words.size(), {});
  for (std::size_t t = 0; t < topics.size(); ++t) {
    const std::span<const std::uint8_t> bytes(topics[t]);
    const std::size_t start = index.topic_start(t);
    std::vector<std::uint8_t> out;
    double spent = parse.prefix_bits[start];
    for (const auto& step : cheapest_steps(bytes, dictionary, trie, costs)) {
      const std::size_t covered = covered_bytes(step, dictionary);
      switch (step.kind) {
        case Step::kLiteral:
          if (hf::is_escape(bytes[step.from])) out.push_back(hf::kEscLiteral);
          out.push_back(bytes[step.from]);
          break;
        case Step::kBlanks:
          out.push_back(hf::kEscBlanks);
          out.push_back(static_cast<std::uint8_t>(step.value));
          break;
        case Step::kRepeat:
          out.push_back(hf::kEscRepeat);
          out.push_back(bytes[step.from]);
          out.push_back(static_cast<std::uint8_t>(step.value));
          break;
        case Step::kKeyword:
        case Step::kKeywordBlank: {
          const bool blank = step.kind == Step::kKeywordBlank;
          put_keyword(out, dictionary.numbers[step.value], blank);
          // What the keyword saves here: the cheapest way through its bytes without it.
          double without = 0;
          for (const auto& other : cheapest_steps(bytes.subspan(step.from, covered), dictionary, trie, costs, step.value)) {
            without += other.bits;
            if (other.kind == Step::kKeyword || other.kind == Step::kKeywordBlank) parse.stand_ins[step.value].push_back(other.value);
          }
          ++parse.uses[step.value];
          parse.savings[step.value] += without - step.bits;
          ++parse.keyword_uses;
          break;
        }
      }
      // Spread the step's bits over the bytes it covers, so any stretch of text has a price.
      for (std::size_t i = 1; i <= covered; ++i) {
        parse.prefix_bits[start + step.from + i] = spent + step.bits * static_cast<double>(i) / static_cast<double>(covered);
      }
      spent += step.bits;
    }
    parse.prefix_bits[start + bytes.size() + 1] = spent;  // the topic's end mark costs nothing
    parse.symbols.push_back(std::move(out));
  }
  return parse;
}

Frequencies symbol_frequencies(const Topics& streams) {
  Frequencies frequencies{};
  for (const auto& stream : streams) {
    for (const auto symbol : stream) ++frequencies[symbol];
  }
  return frequencies;
}

// Numbers the keywords: the most used take the numbers of the first group, whose escapes are the
// most frequent symbols; within a group they take the arguments that are already the most
// frequent symbols, since escape arguments and plain bytes share one code.
void number_keywords(Dictionary& dictionary, const std::vector<std::size_t>& uses, const Frequencies& frequencies) {
  std::vector<std::size_t> order(dictionary.words.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&uses](std::size_t a, std::size_t b) {
    return (a < uses.size() ? uses[a] : 0) > (b < uses.size() ? uses[b] : 0);
  });
  std::array<std::size_t, 256> arguments{};
  for (std::size_t b = 0; b < 256; ++b) arguments[b] = b;
  std::stable_sort(arguments.begin(), arguments.end(),
                   [&frequencies](std::size_t a, std::size_t b) { return frequencies[a] > frequencies[b]; });
  dictionary.numbers.assign(dictionary.words.size(), 0);
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    dictionary.numbers[order[rank]] = rank / 256 * 256 + arguments[rank % 256];
  }
}

HelpCoding make_coding(const Dictionary& dictionary, Topics symbols) {
  HelpCoding coding;
  for (std::size_t id = 0; id < dictionary.words.size(); ++id) {
    const std::size_t number = dictionary.numbers[id];
    if (coding.keywords.size() <= number) coding.keywords.resize(number + 1);
    coding.keywords[number] = dictionary.words[id];
  }
  coding.symbols = std::move(symbols);
  return coding;
}

// Keeps the keywords whose uses saved more than their table entry costs; answers the uses of the ones kept, in their new order. What a
// keyword saved was weighed against the others, so two that stand in for each other each look
// worthless: the worst goes first, and the keywords that stand in for it are then kept.
std::vector<std::size_t> prune(Dictionary& dictionary, const Parse& parse) {
  std::vector<std::pair<double, std::size_t>> worth;
  for (std::size_t id = 0; id < dictionary.words.size(); ++id) {
    const double net = parse.savings[id] - kTableEntryBits * static_cast<double>(dictionary.words[id].size() + 1);
    if (parse.uses[id] > 0) worth.emplace_back(net, id);
  }
  std::stable_sort(worth.begin(), worth.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<bool> needed(dictionary.words.size(), false);
  std::vector<std::pair<double, std::size_t>> kept_worth;
  for (const auto& [net, id] : worth) {
    if (net > 0 || needed[id]) {
      kept_worth.emplace_back(net, id);
      continue;
    }
    for (const auto stand_in : parse.stand_ins[id]) needed[stand_in] = true;
  }
  std::sort(kept_worth.begin(), kept_worth.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  Dictionary kept;
  std::vector<std::size_t> uses;
  for (const auto& [net, id] : kept_worth) {
    kept.words.push_back(std::move(dictionary.words[id]));
    uses.push_back(parse.uses[id]);
  }
  dictionary = std::move(kept);
  return uses;
}

// A repeated string that might pay as a keyword: its places in text order and its worth.
struct Candidate {
  std::vector<std::uint32_t> places;
  std::size_t length = 0;
  double worth = 0;
};

// Prices repeats against the last coding: a keyword in place of the bytes at p saves what those
// bytes cost there less the reference, and the blank after it too, through the blank escape.
class CandidateScorer {
 public:
  CandidateScorer(const RepeatIndex& index, const Parse& parse)
      : text_(index.text()), prefix_(parse.prefix_bits), next_claimed_(text_.size() + 1) {
    for (std::size_t p = 0; p < next_claimed_.size(); ++p) next_claimed_[p] = static_cast<std::uint32_t>(text_.size());
    // Before any keyword is in use, guess one reference for every few bytes.
    references_ = parse.keyword_uses == 0 ? static_cast<double>(text_.size()) / 4 : static_cast<double>(parse.keyword_uses);
  }

  // Bits saved by a keyword standing at the unclaimed, non-overlapping `places`, less its entry.
  // Requires: `places` in text order (so for the other calls too).
  double worth(std::span<const std::uint32_t> places, std::size_t length) const {
    double total = 0;
    for_each_use(places, length, reference(places, length), [&total](std::size_t, std::size_t, double saving) { total += saving; });
    return total - kTableEntryBits * static_cast<double>(length + 1);
  }

  // Marks the places a new keyword takes, so later candidates are priced without them; answers
  // how many places it took.
  std::size_t claim(std::span<const std::uint32_t> places, std::size_t length) {
    std::vector<std::pair<std::size_t, std::size_t>> taken;
    for_each_use(places, length, reference(places, length),
                 [&taken](std::size_t at, std::size_t covered, double) { taken.emplace_back(at, covered); });
    for (const auto& [at, covered] : taken) mark_claimed(at, at + covered);
    return taken.size();
  }

  std::string bytes(std::span<const std::uint32_t> places, std::size_t length) const {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out.push_back(static_cast<char>(text_[places[0] + i]));
    return out;
  }

 private:
  // The bits of one reference to a keyword standing at `places`: a code for one of all the
  // references made, as often as it would be made, and its share of the escape.
  double reference(std::span<const std::uint32_t> places, std::size_t length) const {
    std::size_t uses = 0;
    for_each_use(places, length, kEscapeBits, [&uses](std::size_t, std::size_t, double) { ++uses; });
    if (uses == 0) return HUGE_VAL;
    const double n = static_cast<double>(uses);
    return kEscapeBits + std::log2((references_ + n) / n);
  }

  // Calls use(at, covered, saving) for each place in text order that pays `reference` bits,
  // skipping places that overlap an earlier one or a claimed byte.
  template <typename Use>
  void for_each_use(std::span<const std::uint32_t> places, std::size_t length, double reference, Use&& use) const {
    std::size_t free_from = 0;
    for (const std::size_t at : places) {
      if (at < free_from || next_claimed_[at] < at + length) continue;
      std::size_t covered = length;
      double saving = prefix_[at + length] - prefix_[at] - reference;
      if (text_[at + length] == ' ' && next_claimed_[at + length] != at + length) {
        saving += prefix_[at + length + 1] - prefix_[at + length];
        ++covered;
      }
      if (saving <= 0) continue;
      use(at, covered, saving);
      free_from = at + covered;
    }
  }

  const std::vector<int>& text_;
  const std::vector<double>& prefix_;
  // Claims [begin, end): each position there is its own next claimed one, and the positions
  // before it that saw no claim until `end` now see one at `begin`.
  void mark_claimed(std::size_t begin, std::size_t end) {
    for (std::size_t p = begin; p < end; ++p) next_claimed_[p] = static_cast<std::uint32_t>(p);
    for (std::size_t p = begin; p > 0 && next_claimed_[p - 1] > begin; --p) next_claimed_[p - 1] = static_cast<std::uint32_t>(begin);
  }

  std::vector<std::uint32_t> next_claimed_;  // per position: the first claimed one at or after it
  double references_ = 0;  // keyword references in the last coding
};

// Adds the repeats worth most to the dictionary, best first, each priced without the places the
// ones before it took, until the table is full or nothing pays. Appends to `uses` the places each
// new keyword is expected to take, so that it is numbered by them.
void add_keywords(Dictionary& dictionary, std::vector<std::size_t>& uses, const RepeatIndex& index, const Parse& parse) {
  CandidateScorer scorer(index, parse);
  std::vector<Candidate> candidates;
  std::vector<std::uint32_t> sorted;
  index.for_each_repeat(kMinKeyword, [&](std::size_t length, std::span<const std::uint32_t> places) {
    sorted.assign(places.begin(), places.end());
    std::sort(sorted.begin(), sorted.end());
    const double worth = scorer.worth(sorted, length);
    if (worth > 0) candidates.push_back(Candidate{sorted, length, worth});
  });
  std::unordered_set<std::string> known(dictionary.words.begin(), dictionary.words.end());
  auto lower = [&candidates](std::size_t a, std::size_t b) { return candidates[a].worth < candidates[b].worth; };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(lower)> queue(lower);
  for (std::size_t i = 0; i < candidates.size(); ++i) queue.push(i);
  while (!queue.empty() && dictionary.words.size() < hf::kMaxKeywords) {
    const std::size_t top = queue.top();
    queue.pop();
    Candidate& candidate = candidates[top];
    candidate.worth = scorer.worth(candidate.places, candidate.length);
    if (candidate.worth <= 0) continue;
    if (!queue.empty() && candidate.worth < candidates[queue.top()].worth) {
      queue.push(top);  // priced lower now that others took its places; weigh it again later
      continue;
    }
    auto word = scorer.bytes(candidate.places, candidate.length);
    if (!known.insert(word).second) continue;
    uses.push_back(scorer.claim(candidate.places, candidate.length));
    dictionary.words.push_back(std::move(word));
  }
}

}  // namespace

HelpCodedSize coded_size(const HelpCoding& coding) {
  HelpCodedSize size;
  for (const auto& keyword : coding.keywords) size.keywords += 1 + keyword.size();
  const auto frequencies = symbol_frequencies(coding.symbols);
  const bool any = std::any_of(frequencies.begin(), frequencies.end(), [](auto f) { return f != 0; });
  std::optional<HuffmanCode> code;
  if (any) {
    code = HuffmanCode::build(frequencies);
    size.tree = code->tree().size();
  }
  for (const auto& stream : coding.symbols) {
    std::size_t bits = 0;
    for (const auto symbol : stream) bits += static_cast<std::size_t>(code->length(symbol));
    size.topics += 2 + (bits + 7) / 8;
  }
  return size;
}

HelpCoding code_topics(const Topics& topics) {
  const RepeatIndex index(topics, kMaxKeyword);
  Frequencies frequencies = symbol_frequencies(topics);
  Dictionary dictionary;
  std::vector<std::size_t> uses;
  std::optional<HelpCoding> best;
  std::size_t best_size = 0;
  for (int round = 0; round <= kRounds; ++round) {
    number_keywords(dictionary, uses, frequencies);
    auto parse = parse_topics(topics, index, dictionary, SymbolCosts(frequencies));
    frequencies = symbol_frequencies(parse.symbols);
    auto coding = make_coding(dictionary, parse.symbols);
    const std::size_t size = coded_size(coding).total();
    if (!best || size < best_size) {
      best = std::move(coding);
      best_size = size;
    }
    if (round == kRounds) break;
    // The next round numbers and prices keywords by how this one used them.
    uses = prune(dictionary, parse);
    add_keywords(dictionary, uses, index, parse);
  }
  return std::move(*best);
}

}  // namespace tarvelin::help_compiler
