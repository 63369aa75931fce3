// The help file reader: opens help files (compressed help databases, several of which may be
// chained in one file; context-marked text; plain text), finds topics by context string, reads
// and decompresses them, and keeps the history of visited topics. One HelpReader holds every open
// database (at most 100, by handle 1 to 100) and the history; its owner (the help viewer) keeps
// it for the whole run, and the databases close with it. Everything read from a file is checked
// against the file and the buffers before use: a damaged file gives the failure results below,
// never a read outside a buffer. Exhausted memory is a failure result too.
// The viewer's reasons follow from the results: help_open failed -> "Can't open help file.",
// help_find_context 0 -> "Can't find help topic.", help_read_topic 0 -> "Bad context number.",
// help_decompress non-zero -> "Text decompression error.".
//
// A context value is 32 bits: the high word is a database's handle, the low word a context number
// from 1, or, with bit 15 set, a topic number (bits 0 to 14); low word 0 is the database itself.
// For a context-marked text file the low word is the position of the topic's ">>" line divided
// by 4. A value whose high word is 0 and low word at most 10 is an error code of help_open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "help/help_file.h"

namespace tarvelin {

using HelpContext = std::uint32_t;

// The error codes of help_open.
inline constexpr HelpContext kHelpCannotOpen = 1;        // the file cannot be opened
inline constexpr HelpContext kHelpCannotReadHeader = 2;  // the file is shorter than a header
inline constexpr HelpContext kHelpTooManyDatabases = 3;  // all 100 handles are in use
inline constexpr HelpContext kHelpBadChainMagic = 4;     // a chained database is not one (ignored)
inline constexpr HelpContext kHelpNotHelpFile = 5;       // binary bytes where a header should be
inline constexpr HelpContext kHelpBadVersion = 6;        // a compressed database of version > 2
inline constexpr HelpContext kHelpOutOfMemory = 7;

constexpr bool help_open_failed(HelpContext value) {
  return (value >> 16) == 0 && (value & 0xFFFF) <= 10;
}

class HelpReader {
 public:
  static constexpr int kMaxDatabases = 100;
  static constexpr int kHistorySize = 20;
  static constexpr std::size_t kMaxTextTopic = 65524;  // bytes of a text file's topic, at most

  HelpReader();
  ~HelpReader();
  HelpReader(const HelpReader&) = delete;
  HelpReader& operator=(const HelpReader&) = delete;

  // Opens the help file at `path` and answers the own context value of its (first) database.
  // A database already open under the same last path part (or, for a compressed database, the
  // file name in its header), compared without case, is answered again without a second open.
  // Databases chained behind a compressed one are opened too; a damaged chain just ends there.
  // Only a regular file opens (it may be reached through a symbolic link): a FIFO, a device or
  // a folder answers kHelpCannotOpen at once. Failure: an error code 1 to 7 (kHelpCannotOpen ...).
  HelpContext help_open(std::string_view path);

  // Finds the topic whose context string is `name`, searching the database of `where` (from the
  // context string of `where`'s context number on, when it holds one) and then the databases
  // chained after it. Compressed databases compare whole strings, without case unless the
  // database says otherwise; a name of a zero byte and a 16-bit number answers that number.
  // A name "file!name" opens `file` beside the database of `where` and searches `name` there;
  // `file` must be a plain file name (no "/", "\" or "..") of a regular file, not a symbolic
  // link, a FIFO, a device or a folder. Answers the context value, or 0 when not found.
  HelpContext help_find_context(std::string_view name, HelpContext where);

  // Size of the buffer help_read_topic needs for the topic of `context` (its stored bytes + 4);
  // 0 when the context names no readable topic.
  std::size_t help_topic_size(HelpContext context);

  // Reads the stored topic of `context` into `buffer` (a 32-bit byte count, then the bytes).
  // Answers the size of the buffer help_decompress needs; 0 when the context names no topic, the
  // buffer is smaller than help_topic_size, or the read fails.
  std::size_t help_read_topic(HelpContext context, std::span<std::uint8_t> buffer);

  // Decompresses a topic that help_read_topic read for `context` into `topic`: the 7-byte header,
  // the lines, a zero byte. Answers 0 on success; non-zero when the database is unknown, `topic`
  // is too small, its tables are damaged, the coded text runs out or decodes to damaged lines.
  int help_decompress(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> topic,
                      HelpContext context);

  // True when both values name the same topic of the same database.
  bool help_same_topic(HelpContext a, HelpContext b);

  // The history of visited topics, a ring of 20. Push stores `context` after the top unless it
  // equals the top entry; when the ring is full the oldest entry is overwritten. Pop answers
  // the top entry and steps back, or 0 when the history is empty. Clear empties it.
  void help_history_push(HelpContext context);
  HelpContext help_history_pop();
  void help_history_clear();

 // One open database; only the reader's source sees inside it.
  struct Database;

 private:
  Database* database(HelpContext context) const;
  HelpContext open_help_file(std::string_view path, HelpFile::Links links);
  HelpContext open_database(std::shared_ptr<HelpFile> file, std::string_view path,
                            std::uint64_t start, std::span<const std::uint8_t> header);
  void open_chain(Database& head);
  HelpContext search(Database& first, std::string_view name, HelpContext where);

  std::array<std::unique_ptr<Database>, kMaxDatabases> databases_;
  std::array<HelpContext, kHistorySize> history_{};
  int history_top_ = 0;    // index of the newest entry
  int history_count_ = 0;  // entries held, 0 to 20
};

}  // namespace tarvelin
