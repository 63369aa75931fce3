#include "help/help_topic.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "help/help_format.h"

namespace tarvelin {

namespace hf = help_format;

namespace {

// One line as found in a topic: its text, its attribute block (empty for text files) and where
// the next line starts.
struct LineView {
  std::span<const std::uint8_t> text;
  std::span<const std::uint8_t> attributes;
  std::size_t next = 0;
};

bool has_header(std::span<const std::uint8_t> topic) { return topic.size() > hf::kTopicHeaderSize; }

bool compressed_form(std::span<const std::uint8_t> topic) { return (topic[hf::kTopicKind] & 1) != 0; }

// The line starting at `pos`, or nullopt at the end of the topic or at a line that does not fit.
std::optional<LineView> line_at(std::span<const std::uint8_t> topic, std::size_t pos) {
  if (pos >= topic.size() || topic[pos] == 0) return std::nullopt;
  if (compressed_form(topic)) {
    const std::size_t length = topic[pos];
    if (pos + length + 2 > topic.size()) return std::nullopt;
    const std::size_t block = hf::read_u16(topic, pos + length);
    if (block < 2 || pos + length + block > topic.size()) return std::nullopt;
    return LineView{topic.subspan(pos + 1, length - 1), topic.subspan(pos + length + 2, block - 2),
                    pos + length + block};
  }
  // Text files: a line feed ends the line, a carriage return ends its text, a zero byte the topic.
  std::size_t end = pos;
  while (end < topic.size() && topic[end] != '\n' && topic[end] != 0) ++end;
  std::size_t text_end = pos;
  while (text_end < end && topic[text_end] != '\r') ++text_end;
  const std::size_t next = (end < topic.size() && topic[end] == '\n') ? end + 1 : end;
  return LineView{topic.subspan(pos, text_end - pos), {}, next};
}

bool visible(std::span<const std::uint8_t> topic, const LineView& line) {
  return line.text.empty() || line.text[0] != topic[hf::kTopicHidden];
}

// Where the walk may start for visible line `line`: the header's cache when it lies at or before
// that line, else the first line. The cache (k, o) means: the k-th visible line is the first
// visible line at or after offset o.
std::pair<int, std::size_t> walk_start(std::span<const std::uint8_t> topic, int line) {
  const int cached_line = hf::read_u16(topic, hf::kTopicCacheLine);
  const std::size_t cached_offset = hf::read_u16(topic, hf::kTopicCacheOffset);
  if (cached_line >= 1 && cached_line <= line && cached_offset >= hf::kTopicHeaderSize &&
      cached_offset < topic.size()) {
    return {cached_line, cached_offset};
  }
  return {1, hf::kTopicHeaderSize};
}

void set_cache(std::span<std::uint8_t> topic, int line, std::size_t offset) {
  if (offset > 0xFFFF || line > 0xFFFF) return;
  hf::write_u16(topic, hf::kTopicCacheLine, static_cast<std::uint16_t>(line));
  hf::write_u16(topic, hf::kTopicCacheOffset, static_cast<std::uint16_t>(offset));
}

void reset_cache(std::span<std::uint8_t> topic) { set_cache(topic, 1, hf::kTopicHeaderSize); }

// Finds visible line `line` (from 1), updating the cache; nullopt when there is none.
std::optional<LineView> find_line(std::span<std::uint8_t> topic, int line) {
  if (!has_header(topic) || line < 1) return std::nullopt;
  auto [number, pos] = walk_start(topic, line);
  // Every step moves forward by at least one byte, so the walk ends within the buffer.
  while (auto view = line_at(topic, pos)) {
    if (visible(topic, *view)) {
      if (number == line) {
        set_cache(topic, number, pos);
        return view;
      }
      ++number;
    }
    pos = view->next;
  }
  return std::nullopt;
}

// The colour runs of an attribute block: pairs up to the 0xFF byte (or the block's end).
// Answers the offset just after the runs' closing byte.
std::size_t runs_end(std::span<const std::uint8_t> attributes) {
  std::size_t pos = 0;
  while (pos < attributes.size() && attributes[pos] != hf::kRunsEnd) pos += 2;
  return std::min(pos + 1, attributes.size());
}

// One cross-reference entry at `pos` of an attribute block, or nullopt when it does not fit.
struct LinkEntry {
  int start = 0;
  int end = 0;
  std::span<const std::uint8_t> target;  // the string without its NUL, or 0 and two bytes
  std::size_t next = 0;
};

std::optional<LinkEntry> link_at(std::span<const std::uint8_t> attributes, std::size_t pos) {
  if (pos + 3 > attributes.size()) return std::nullopt;
  LinkEntry entry{attributes[pos], attributes[pos + 1], {}, 0};
  const std::size_t target = pos + 2;
  if (attributes[target] == 0) {
    if (target + 3 > attributes.size()) return std::nullopt;
    entry.target = attributes.subspan(target, 3);
    entry.next = target + 3;
    return entry;
  }
  const auto tail = attributes.subspan(target);
  const auto nul = std::find(tail.begin(), tail.end(), std::uint8_t{0});
  if (nul == tail.end()) return std::nullopt;
  const auto length = static_cast<std::size_t>(nul - tail.begin());
  entry.target = tail.first(length);
  entry.next = target + length + 1;
  return entry;
}

}  // namespace

void help_show_control_lines(std::span<std::uint8_t> topic, bool on) {
  if (!has_header(topic)) return;
  topic[hf::kTopicHidden] = on ? hf::kShowAllLines : topic[hf::kTopicControl];
  reset_cache(topic);
}

int help_line_count(std::span<std::uint8_t> topic) {
  if (!has_header(topic)) return 0;
  int count = 0;
  std::size_t pos = hf::kTopicHeaderSize;
  while (auto view = line_at(topic, pos)) {
    if (visible(topic, *view)) ++count;
    pos = view->next;
  }
  return count;
}

std::size_t help_line_text(std::span<std::uint8_t> topic, int line, std::span<char> buffer) {
  if (buffer.size() < 2) return 0;
  const auto view = find_line(topic, line);
  if (!view) return 0;
  if (view->text.empty()) {
    buffer[0] = ' ';
    buffer[1] = '\0';
    return 2;
  }
  const std::size_t length = std::min(view->text.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), view->text.data(), length);
  buffer[length] = '\0';
  return length + 1;
}

std::size_t help_line_runs(std::span<std::uint8_t> topic, int line, std::span<std::int16_t> buffer) {
  constexpr std::size_t kClosing = 3;
  if (buffer.size() < kClosing) return 0;
  const auto view = find_line(topic, line);
  if (!view) return 0;
  std::size_t written = 0;
  const auto runs = view->attributes.first(runs_end(view->attributes));
  for (std::size_t pos = 0; pos + 1 < runs.size() && runs[pos] != hf::kRunsEnd; pos += 2) {
    if (written + 2 + kClosing > buffer.size()) break;
    buffer[written++] = runs[pos];
    buffer[written++] = runs[pos + 1];
  }
  buffer[written++] = 0;
  buffer[written++] = -1;
  buffer[written++] = -1;
  return written;
}

std::optional<HelpLink> help_next_link(std::span<std::uint8_t> topic, int line, int column) {
  for (int number = std::max(line, 1);; ++number, column = 1) {
    const auto view = find_line(topic, number);
    if (!view) return std::nullopt;
    for (std::size_t pos = runs_end(view->attributes);;) {
      const auto entry = link_at(view->attributes, pos);
      if (!entry) break;
      if (entry->end >= column) {
        try {
          return HelpLink{number, entry->start, entry->end,
                          std::string(entry->target.begin(), entry->target.end())};
        } catch (const std::bad_alloc&) {
          return std::nullopt;
        }
      }
      pos = entry->next;
    }
  }
}

bool help_lines_well_formed(std::span<const std::uint8_t> topic) {
  if (!has_header(topic)) return false;
  std::size_t pos = hf::kTopicHeaderSize;
  while (pos < topic.size() && topic[pos] != 0) {
    const auto view = line_at(topic, pos);
    if (!view) return false;
    const auto& attributes = view->attributes;
    std::size_t runs = 0;
    while (runs < attributes.size() && attributes[runs] != hf::kRunsEnd) runs += 2;
    if (runs >= attributes.size()) return false;  // the runs' closing byte is missing
    for (std::size_t link = runs + 1; link < attributes.size();) {
      const auto entry = link_at(attributes, link);
      if (!entry || entry->start < 1 || entry->start > entry->end ||
          static_cast<std::size_t>(entry->end) > view->text.size()) {
        return false;
      }
      link = entry->next;
    }
    pos = view->next;
  }
  return pos < topic.size();  // the closing zero byte stands inside the buffer
}

}  // namespace tarvelin
