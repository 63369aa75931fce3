// Fuzz target of the help reader: arbitrary bytes opened as a help file, then every topic the
// viewer could reach read, decompressed and walked line by line (text, colour runs,
// cross-references, with control lines hidden and shown), laid out as the viewer's page and
// scrolled and stepped through, following each cross-reference to its target. Besides the
// sanitizers' findings it stops on answers that break the reader's or the page's contract.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <set>
#include <string>

#include "forms/keys.h"
#include "help/help_page.h"
#include "help/help_reader.h"
#include "help/help_topic.h"
#include "tests/fuzz/fuzz_support.h"

namespace tarvelin::fuzz {
namespace {

constexpr HelpContext kTopicNumber = 0x8000;  // low word with bit 15: a topic number
constexpr int kContextsTried = 48;            // topic numbers and context numbers from the start
constexpr std::size_t kTopicsVisited = 96;    // bounds one input's work
constexpr int kLinksPerTopic = 64;

// The context strings the program itself asks the viewer for.
constexpr const char* kNamedContexts[] = {"contents", "index", "help", "main_screen", "1523", ""};

class Walk {
 public:
  explicit Walk(HelpReader& reader) : reader_(reader) {}

  void visit(HelpContext context) {
    if (context == 0 || help_open_failed(context) || seen_.size() >= kTopicsVisited) return;
    if (!seen_.insert(context).second) return;
    check(reader_.help_same_topic(context, context), "a context names the same topic as itself");
    const std::size_t size = reader_.help_topic_size(context);
    if (size == 0) return;
    check(size >= 4, "a topic's buffer holds at least its byte count");
    Bytes compressed(size);
    check(reader_.help_read_topic(context, std::span(compressed).first(size - 1)) == 0,
          "a buffer one byte short of the topic size is refused");
    const std::size_t needed = reader_.help_read_topic(context, compressed);
    if (needed == 0) return;
    Bytes topic(needed);
    if (reader_.help_decompress(compressed, topic, context) != 0) return;
    reader_.help_history_push(context);
    walk_lines(topic, context);
    walk_page(topic);
  }

  void follow_queue() {
    while (!queue_.empty()) {
      const HelpContext next = queue_.front();
      queue_.pop_front();
      visit(next);
    }
  }

  void enqueue(HelpContext context) {
    if (context != 0) queue_.push_back(context);
  }

 private:
  void walk_lines(Bytes& topic, HelpContext context) {
    const bool compressed_lines = (topic[2] & 1) != 0;
    for (const bool show_control : {false, true}) {
      help_show_control_lines(topic, show_control);
      const int count = help_line_count(topic);
      check(count >= 0, "a line count is never negative");
      std::array<char, 1024> text{};
      std::array<std::int16_t, 64> runs{};
      for (int line = 1; line <= count; ++line) {
        const std::size_t length = help_line_text(topic, line, text);
        check(length >= 2 && length <= text.size(), "every counted line has a text");
        check(text[length - 1] == '\0', "a line's text ends where the answer says");
        const std::size_t entries = help_line_runs(topic, line, runs);
        check(entries >= 3 && entries <= runs.size(), "every counted line has its runs");
        check(runs[entries - 3] == 0 && runs[entries - 2] == -1 && runs[entries - 1] == -1,
              "the runs end with (0, -1) and -1");
        check(compressed_lines || entries == 3, "lines of text files have no runs");
      }
      std::array<char, 4> tiny{};
      check(help_line_text(topic, count + 1, text) == 0, "no line after the last");
      check(help_line_text(topic, 0, text) == 0, "no line 0");
      if (count > 0) check(help_line_text(topic, count, tiny) <= tiny.size(), "a small buffer bounds the copy");
      walk_links(topic, context, count, compressed_lines);
    }
  }

  // The viewer's page of the topic: items in reading order, the top line and the thumb within
  // their bounds whatever keys move them, and every item found again at its own cell.
  static void walk_page(Bytes& topic) {
    HelpPage page;
    page.start(topic);
    const auto& items = page.items();
    for (std::size_t i = 1; i < items.size(); ++i) {
      check(items[i - 1].top < items[i].top ||
                (items[i - 1].top == items[i].top && items[i - 1].left <= items[i].left),
            "page items stand in order of row, then column");
    }
    const int last_top = std::max(1, page.line_count() - (kHelpTextRows - 1));
    constexpr int kMoves[] = {keys::End, keys::Up, keys::PgUp, keys::Right, keys::Right, keys::Down,
                              keys::PgDn, keys::Left, 'a', 'Z', keys::Home, keys::Right};
    for (const int key : kMoves) {
      const int before = page.selected();
      check(page.navigate(key), "a navigation key is taken");
      check(page.top_line() >= 1 && page.top_line() <= last_top, "the top line stays in its bounds");
      check(page.thumb_row() >= kHelpTrackTop && page.thumb_row() <= kHelpTrackBottom,
            "the thumb stays on its track");
      const int selected = page.selected();
      check(selected >= -1 && selected < static_cast<int>(items.size()), "the selection is an item");
      if (selected >= 0) {
        const HelpItem& item = items[static_cast<std::size_t>(selected)];
        check(help_item_selectable(item), "only a selectable item is selected");
        // Left and Right always select; a letter only when it finds an item.
        const bool selecting = key == keys::Left || key == keys::Right || selected != before;
        check(!selecting || item.type != kHelpItemLink || page.visible(item),
              "a link selected by a key is scrolled into view");
      }
    }
  }

  void walk_links(Bytes& topic, HelpContext context, int count, bool compressed_lines) {
    int line = 1;
    int column = 1;
    for (int n = 0; n < kLinksPerTopic; ++n) {
      const auto link = help_next_link(topic, line, column);
      if (!link) return;
      check(compressed_lines, "only compressed lines carry cross-references");
      check(link->line >= line && link->line <= count, "a link lies on a later visible line");
      check(link->line > line || link->end >= column, "a link on the line ends at or after the column");
      check(link->start >= 1 && link->start <= link->end, "a link's columns are in order");
      std::array<char, 1024> text{};
      const std::size_t length = help_line_text(topic, link->line, text);
      check(static_cast<std::size_t>(link->end) <= std::max<std::size_t>(length - 1, 1),
            "a link's columns lie within its line");
      enqueue(reader_.help_find_context(link->target, context));
      line = link->line;
      column = link->end + 1;
    }
  }

  HelpReader& reader_;
  std::set<HelpContext> seen_;
  std::deque<HelpContext> queue_;
};

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  using namespace tarvelin::fuzz;
  static ScratchDir dir;
  const std::string path = dir.file("TARVELIN.HLP");
  write_file(path, std::span(data, size));

  HelpReader reader;
  const HelpContext file = reader.help_open(path);
  if (help_open_failed(file)) {
    check(file >= kHelpCannotOpen && file <= kHelpOutOfMemory, "a failed open answers its error code");
    return 0;
  }
  check((file & 0xFFFF) == 0 && (file >> 16) >= 1, "a database's own value is its handle");
  check(reader.help_open(path) == file, "opening the same file again answers the open database");

  Walk walk(reader);
  for (const char* name : kNamedContexts) walk.enqueue(reader.help_find_context(name, file));
  for (HelpContext n = 0; n < kContextsTried; ++n) {
    walk.enqueue(file | kTopicNumber | n);
    walk.enqueue(file | (n + 1));
  }
  walk.follow_queue();
  for (int pops = 0; reader.help_history_pop() != 0; ++pops) {
    check(pops < HelpReader::kHistorySize, "the history holds at most its ring");
  }
  return 0;
}
