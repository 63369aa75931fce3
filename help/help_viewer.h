// The help viewer: shows one help topic at a time in a full-screen window, lets the user scroll
// it, follow its cross-references and buttons and go back, and says why when a topic cannot be
// shown. One HelpViewer holds everything the viewer keeps: the help reader with the open help
// file, the reason of the last failure, the topic on screen with its page of items, the back
// counter and the reusable topic buffers. The program's viewer is a single instance owned here
// (`help_viewer_init` makes a fresh one); the toolkit's help hook reaches it. It draws only into
// the window it opens, reads keys only through `get_key`.
//
// States: before `init` (or after a failed open) there is no help file and every request shows
// the reason "Can't open help file." with the file's path; afterwards the file stays open for the
// viewer's life. While `show_help` runs, the history of the reader and the back counter (steps
// Back may still undo, at most the history's 20) belong to that one visit; both are empty
// between visits, and so are the topic buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "help/help_page.h"
#include "help/help_reader.h"

namespace tarvelin {

// Why the last request failed; kept until the next request, except kHelpNoFile.
enum HelpReason : int {
  kHelpReasonUnknown = 0,  // also: no failure
  kHelpReasonNoMemory = 1,
  kHelpReasonBadContext = 2,
  kHelpReasonNoTopic = 3,
  kHelpReasonDecompress = 4,
  kHelpReasonNoFile = 5,
};

class HelpViewer {
 public:
  HelpViewer();
  ~HelpViewer();
  HelpViewer(const HelpViewer&) = delete;
  HelpViewer& operator=(const HelpViewer&) = delete;

  // Opens the help file at `path`. Failure (any error of help_open) leaves no help file and sets
  // the lasting reason kHelpReasonNoFile, whose text names `path`.
  void init(std::string_view path);

  // Shows the topic whose context string is the decimal text of `context_number` and runs the
  // viewer until Esc. A negative number shows nothing. When the topic cannot be found or loaded,
  // a message box says so with the reason instead. The cursor is hidden meanwhile and given back
  // its visibility (and, when visible, the editor's shape for the insert mode) on return.
  // Requires: `init_w` has run.
  void show_help(int context_number);

  // The first year of the window in which the program reads two-digit years; topics that name
  // the window show it, its last year (first year + 99) and their last two digits. Until it is
  // set those places show "?".
  void set_date_window(int first_year) { window_first_ = first_year; }

  // The help file's own context value, or 0 when it could not be opened.
  HelpContext help_file() const { return file_; }
  // The reason of the last failure (kHelpReasonUnknown when none is pending) and its text.
  int reason() const { return reason_; }
  std::string reason_text() const;

 private:
  // A byte buffer that grows on demand and reports exhausted memory as a value.
  class TopicBuffer {
   public:
    // Grows to at least `size` bytes; false (the old contents kept) when no memory is left.
    bool reserve(std::size_t size);
    std::span<std::uint8_t> first(std::size_t size) { return {data_.get(), size}; }
    void release() { data_.reset(); capacity_ = 0; }
    void swap(TopicBuffer& other) noexcept { data_.swap(other.data_); std::swap(capacity_, other.capacity_); }

   private:
    struct Free { void operator()(std::uint8_t* p) const; };
    std::unique_ptr<std::uint8_t, Free> data_;
    std::size_t capacity_ = 0;
  };

  bool load_topic(HelpContext context);
  bool fail(int reason);
  void enter_topic(HelpContext context);
  void run_visit(HelpContext context);
  void act(int key);
  void click(int item);
  void follow(const HelpItem& item);
  void report(const std::string& name, HelpContext context);
  void paint();
  void draw_frame();
  void draw_lines();
  void draw_item(const HelpItem& item, int palette);
  std::span<std::uint8_t> topic() { return topic_.first(topic_size_); }

  HelpReader reader_;
  HelpContext file_ = 0;
  int reason_ = kHelpReasonUnknown;
  std::string missing_file_;  // the text of kHelpReasonNoFile, naming the path
  HelpContext current_ = 0;
  HelpPage page_;
  int back_count_ = 0;
  int pressed_ = -1;  // item under the pointer when the button went down
  TopicBuffer compressed_;
  TopicBuffer topic_;  // the decompressed topic on screen
  TopicBuffer spare_;  // a topic being loaded, so a failed load keeps the one on screen
  std::size_t topic_size_ = 0;
  int window_first_ = 0;  // the two-digit-year window's first year; 0 while not known
};

// Makes a fresh viewer for the program, opens `path` and installs the viewer as the toolkit's
// help hook (F1 in fields, questions, menus and lists then shows their topics).
void help_viewer_init(std::string_view path);
// The program's viewer; the hook's target. Requires: `help_viewer_init` has run.
HelpViewer& help_viewer();
// Shows a topic with the program's viewer (what the help hook calls).
void help_viewer_show(int context_number);

}  // namespace tarvelin
