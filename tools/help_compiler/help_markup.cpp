/*
 * Turns help source text into topics, in one pass over the lines and one check at the end. The
 * source parser cuts each file into lines and sends a line to the topic, control-line or text-line
 * handling; a text line goes through a fresh line parser, a small state machine that yields
 * visible text, colour runs and links. Targets of links and buttons are collected on the way and
 * checked after the last file, so a topic may point to one defined later. The first error ends the
 * parsing, and its message travels back inside the result.
 */
#include "tools/help_compiler/help_markup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "help/help_format.h"

namespace tarvelin::help_compiler {

namespace {

namespace hf = help_format;

// Where a source line stands, for messages.
struct Place {
  // A view of the path held by the HelpSource, so a Place must not outlive that source; whatever
  // is kept longer stores the formatted message instead.
  std::string_view file;
  int line = 0;
};

// With empty `text` this gives just the prefix "file:12: ", which is stored for references and
// names and completed later.
std::string message(const Place& place, const std::string& text) {
  return std::string(place.file) + ":" + std::to_string(place.line) + ": " + text;
}

// Folds ASCII letters alone, independent of the locale. Keys of names_ and the lookups in finish()
// must both go through it, or names differing in case would not meet.
std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above 0x7E).
// Tabs fail too.
bool printable(char c) { return c >= 0x20 && c <= 0x7E; }

std::string describe(char c) {
  std::array<char, 8> hex{};
  // The cast stops sign extension: byte 0xE9 prints as 0xE9, not 0xFFFFFFE9.
  std::snprintf(hex.data(), hex.size(), "0x%02X", static_cast<unsigned char>(c));
  return std::string("character ") + hex.data() + " is not printable ASCII";
}

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// The fields "%{name}" the viewer fills in, by name.
struct FieldName {
  std::string_view name;
  std::uint8_t marker;
};
constexpr std::array<FieldName, 4> kFieldNames = {{
    {"window_first", hf::kFieldWindowFirst},
    {"window_last", hf::kFieldWindowLast},
    {"window_first_yy", hf::kFieldWindowFirstYY},
    {"window_last_yy", hf::kFieldWindowLastYY},
}};

// Parses the markup of one text line: *emphasis*, =heading=, {text|target}, %{field} and
// backslash escapes. Spans do not nest and stay within the line.
class LineParser {
 public:
  // Keeps a view of the line and gathers state as it goes, so one parser serves one parse() call.
  explicit LineParser(std::string_view source) : source_(source) {}

  std::optional<HelpSourceLine> parse(std::string& error) {
    for (std::size_t i = 0; i < source_.size(); ++i) {
      const char c = source_[i];
      if (c == '\\') {
        // Steps onto the escaped character, which then goes straight to literal() and never
        // reaches markup().
        if (++i == source_.size()) return fail(error, "a backslash ends the line; write \\\\ for one");
        if (!printable(source_[i])) return fail(error, describe(source_[i]));
        literal(source_[i]);
      } else if (!printable(c)) {
        return fail(error, describe(c));
      } else if (c == '%' && i + 1 < source_.size() && source_[i + 1] == '{') {
        if (!field(i, error)) return std::nullopt;
      } else if (!markup(c, error)) {
        return std::nullopt;
      }
    }
    // Spans end within their line; any state but plain text here means a closing mark is missing.
    if (state_ != State::kText) return fail(error, std::string("unterminated ") + span_name());
    // Counts field markers but not link targets. Checking before runs() also keeps each run's
    // length within its 8-bit count.
    if (text_.size() > kMaxVisible) {
      return fail(error, "line has " + std::to_string(text_.size()) + " visible characters, at most " +
                             std::to_string(kMaxVisible));
    }
    return HelpSourceLine{text_, runs(), links_};
  }

 private:
  enum class State { kText, kEmphasis, kHeading, kLinkText, kLinkTarget };

  std::nullopt_t fail(std::string& error, const std::string& text) {
    error = text;
    return std::nullopt;
  }

  const char* span_name() const {
    switch (state_) {
      case State::kEmphasis: return "*emphasis*";
      case State::kHeading: return "=heading=";
      default: return "{cross-reference|target}";
    }
  }

  // Adds to text_ and attributes_ together, so they stay the same length, which runs() and the
  // link columns rely on. Target characters are not visible and go to target_ instead.
  void literal(char c) {
    if (state_ == State::kLinkTarget) {
      target_ += c;
    } else {
      text_ += c;
      attributes_.push_back(attribute());
    }
  }

  std::uint8_t attribute() const {
    switch (state_) {
      case State::kEmphasis: return hf::kAttrEmphasis;
      case State::kHeading: return hf::kAttrHeading;
      case State::kLinkText: return hf::kAttrLink;
      default: return hf::kAttrNormal;
    }
  }

  // Handles one unescaped character; false (with `error` set) on markup that does not fit.
  bool markup(char c, std::string& error) {
    const bool special = c == '*' || c == '=' || c == '{' || c == '|' || c == '}';
    if (!special) {
      literal(c);
      return true;
    }
    // Inside a target '*' and '=' are plain characters, since context strings may contain them;
    // '{' and '|' are refused.
    if (state_ == State::kLinkTarget) {
      if (c == '}') return close_link(error);
      if (c == '*' || c == '=') {
        literal(c);
        return true;
      }
      error = std::string("'") + c + "' in a cross-reference's target";
      return false;
    }
    // The mark that opened a span also closes it. If text_ has not grown since span_start_, the
    // span is empty and is an error.
    if ((c == '*' && state_ == State::kEmphasis) || (c == '=' && state_ == State::kHeading)) {
      if (text_.size() == span_start_) return set(error, std::string("empty ") + span_name());
      state_ = State::kText;
      return true;
    }
    if (c == '}' && state_ == State::kLinkText) return set(error, "cross-reference without a target");
    if (c == '|' && state_ == State::kLinkText) {
      if (text_.size() == span_start_) return set(error, "cross-reference without text");
      state_ = State::kLinkTarget;
      return true;
    }
    // Any other special character inside an open span is refused, which is what keeps spans from
    // nesting.
    if (state_ != State::kText) {
      return set(error, std::string("'") + c + "' inside " + span_name() + "; write \\" + c + " for the character");
    }
    if (c == '|' || c == '}') {
      return set(error, std::string("'") + c + "' outside a cross-reference; write \\" + c + " for the character");
    }
    state_ = c == '*' ? State::kEmphasis : c == '=' ? State::kHeading : State::kLinkText;
    span_start_ = text_.size();
    return true;
  }

  // A field "%{name}" from `at`: its marker byte as many times as the value is wide, so that
  // the columns after it stay where they are once the viewer has filled it in. Leaves `at` on
  // the closing brace.
  bool field(std::size_t& at, std::string& error) {
    // Inside *emphasis* or =heading= a field is allowed, and its marker bytes take that span's
    // attribute.
    if (state_ == State::kLinkText || state_ == State::kLinkTarget)
      return set(error, "a %{field} inside a cross-reference");
    const std::size_t close = source_.find('}', at);
    if (close == std::string_view::npos) return set(error, "unterminated %{field}");
    // Skips the "%{". For "%{window_last}" at 0 the brace is at 13, so 11 characters from 2 are
    // taken: "window_last".
    const std::string_view name = source_.substr(at + 2, close - at - 2);
    const auto known = std::find_if(kFieldNames.begin(), kFieldNames.end(), [&](const FieldName& f) { return f.name == name; });
    if (known == kFieldNames.end()) return set(error, "unknown field %{" + std::string(name) + "}");
    for (int n = 0; n < hf::field_width(known->marker); ++n) literal(static_cast<char>(known->marker));
    at = close;
    return true;
  }

  bool close_link(std::string& error) {
    if (target_.empty()) return set(error, "cross-reference without a target");
    // span_start_ counts the characters before the link, hence the + 1. "See {Setup|setup}" has 4
    // before and 9 after the link text, giving columns 5 to 9.
    links_.push_back(HelpSourceLink{static_cast<int>(span_start_) + 1, static_cast<int>(text_.size()), target_});
    // Emptied so that a second link on the same line starts with a target of its own.
    target_.clear();
    state_ = State::kText;
    return true;
  }

  static bool set(std::string& error, const std::string& text) {
    error = text;
    return false;
  }

  // Run-length form of the attributes; the closing run of normal text is left to the reader.
  std::vector<HelpSourceRun> runs() const {
    // For "a *bc* d" the attributes are two normal, two emphasis, two normal; the last run is
    // dropped, leaving two. A wholly normal line gives no runs.
    std::vector<HelpSourceRun> out;
    for (std::size_t i = 0; i < attributes_.size();) {
      std::size_t j = i;
      while (j < attributes_.size() && attributes_[j] == attributes_[i]) ++j;
      out.push_back(HelpSourceRun{attributes_[i], static_cast<std::uint8_t>(j - i)});
      i = j;
    }
    if (!out.empty() && out.back().attribute == hf::kAttrNormal) out.pop_back();
    return out;
  }

  std::string_view source_;
  State state_ = State::kText;
  // Length of text_ when the open span began; tells empty spans and gives a link's first column.
  std::size_t span_start_ = 0;
  std::string text_;
  std::vector<std::uint8_t> attributes_;
  std::string target_;
  std::vector<HelpSourceLink> links_;
};

// Requires a blank or the line's end after the word, so ".topics" is not a directive. A bare
// ".topic" is one, and start_topic() then reports the missing name.
bool topic_directive(std::string_view line) {
  constexpr std::string_view kTopic = ".topic";
  return line.starts_with(kTopic) &&
         (line.size() == kTopic.size() || line[kTopic.size()] == ' ' || line[kTopic.size()] == '\t');
}

// A reference to a context string, checked once every topic is known.
struct Reference {
  std::string target;
  std::string place;
};

class SourceParser {
 public:
  bool parse_file(const HelpSource& source) {
    Place place{source.path, 0};
    std::size_t pos = 0;
    while (pos < source.text.size()) {
      std::size_t end = source.text.find('\n', pos);
      if (end == std::string::npos) end = source.text.size();
      std::string_view line(source.text.data() + pos, end - pos);
      if (line.ends_with('\r')) line.remove_suffix(1);
      ++place.line;
      if (!parse_line(line, place)) return false;
      // Without a final newline `end` is the text's size, so this passes it and the loop ends. A
      // final newline adds no empty line.
      pos = end + 1;
    }
    return true;
  }

  // Moves the result out, so call it once, after the last file. References are checked in source
  // order, and the first unknown one is reported.
  HelpParseResult finish() {
    if (!result_.error.empty()) return std::move(result_);
    for (const auto& reference : references_) {
      if (!names_.contains(folded(reference.target))) {
        result_.error = reference.place + "no topic has the context string \"" + reference.target + "\"";
        return std::move(result_);
      }
    }
    // Blank lines at a topic's end, such as those before the next .topic, are dropped; blank lines
    // between text stay.
    for (auto& topic : result_.topics) {
      while (!topic.lines.empty() && topic.lines.back().text.empty()) topic.lines.pop_back();
    }
    return std::move(result_);
  }

  void set_error(const Place& place, const std::string& text) { result_.error = message(place, text); }

 private:
  bool parse_line(std::string_view line, const Place& place) {
    // Comment lines are skipped before anything else, so they may stand ahead of the first topic
    // or among control lines without counting as text.
    if (line.starts_with(".#")) return true;
    if (topic_directive(line)) return start_topic(line.substr(6), place);
    if (result_.topics.empty()) {
      if (line.find_first_not_of(" \t") == std::string_view::npos) return true;
      return error(place, "text before the first .topic line");
    }
    if (line.starts_with(kControlCharacter)) return control_line(line, place);
    std::string error_text;
    auto parsed = LineParser(line).parse(error_text);
    if (!parsed) return error(place, error_text);
    // Must come before the line is moved into the topic, which takes the links with it.
    for (const auto& link : parsed->links) references_.push_back({link.target, message(place, "")});
    result_.topics.back().lines.push_back(std::move(*parsed));
    // A blank line counts as text too, so a control line after one is refused.
    text_seen_ = true;
    return true;
  }

  bool start_topic(std::string_view rest, const Place& place) {
    const auto names = words(rest);
    if (names.empty()) return error(place, ".topic needs at least one context string");
    for (const auto& name : names) {
      if (const auto bad = std::find_if_not(name.begin(), name.end(), printable); bad != name.end()) {
        return error(place, describe(*bad));
      }
      if (name.find('!') != std::string::npos) {
        return error(place, "context string \"" + name + "\" holds '!', which names a file to the reader");
      }
      // emplace leaves an existing entry alone, so on a duplicate it->second still holds the first
      // definition's place. The map spans all files, and the topic keeps the names as spelled.
      const auto [it, added] = names_.emplace(folded(name), message(place, ""));
      if (!added) return error(place, "duplicate context string \"" + name + "\" (first at " + it->second + ")");
    }
    result_.topics.push_back(HelpSourceTopic{names, {}});
    text_seen_ = false;
    return true;
  }

  // ":r KEYWORD TARGET" adds a topic button; it is stored in this one spelling.
  bool control_line(std::string_view line, const Place& place) {
    if (text_seen_) return error(place, "control line after a text line; control lines stand at the top of a topic");
    static constexpr std::array<std::string_view, 5> kButtons = {"prv", "nxt", "up", "how", "des"};
    const auto parts = words(line);
    if (parts.size() != 3 || parts[0] != ":r" ||
        std::find(kButtons.begin(), kButtons.end(), parts[1]) == kButtons.end()) {
      return error(place, "unknown control line; expected \":r prv|nxt|up|how|des TARGET\"");
    }
    // Rejoined with single spaces: ":r  nxt   1012" is stored as ":r nxt 1012".
    std::string text = parts[0] + " " + parts[1] + " " + parts[2];
    if (text.size() > hf::kMaxLineText) return error(place, "control line too long");
    // The target is not tested for printable characters here; a bad one cannot match, as names_
    // holds printable names alone, and finish() rejects it.
    references_.push_back({parts[2], message(place, "")});
    result_.topics.back().lines.push_back(HelpSourceLine{std::move(text), {}, {}});
    return true;
  }

  // Returns false so that a caller can record the error and stop in one statement.
  bool error(const Place& place, const std::string& text) {
    set_error(place, text);
    return false;
  }

  HelpParseResult result_;
  std::map<std::string, std::string> names_;  // folded context string -> where it was defined
  std::vector<Reference> references_;
  bool text_seen_ = false;  // the current topic has a text line, so no control line may follow
};

}  // namespace

HelpParseResult parse_help_sources(const std::vector<HelpSource>& sources) {
  SourceParser parser;
  for (const auto& source : sources) {
    // The error is already in the parser, and finish() returns it before looking at references,
    // which would be incomplete.
    if (!parser.parse_file(source)) break;
  }
  return parser.finish();
}

}  // namespace tarvelin::help_compiler
