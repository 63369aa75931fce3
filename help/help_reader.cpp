/*
 * Keeps a table of open help databases, resolves names and 32-bit context values against them, and
 * reads and decodes the topics they stand for. The high 16 bits of a context value are a database
 * handle counted from 1; the low 16 bits pick a topic in a way that depends on the database's
 * kind. A viewer gets a context from help_open or help_find_context, sizes a buffer with
 * help_topic_size, fills it with help_read_topic and passes it to help_decompress, whose output
 * buffer must have the size help_read_topic returned. Tables of compressed databases stay loaded
 * between these calls. A separate ring remembers visited contexts.
 */
#include "help/help_reader.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "help/help_decompress.h"
#include "help/help_file.h"
#include "help/help_format.h"
#include "help/help_topic.h"

namespace tarvelin {

namespace hf = help_format;

// One open database. States: a compressed database loads its tables when first needed and
// keeps them; text databases read their file at every request.
struct HelpReader::Database {
  std::shared_ptr<HelpFile> file;
  std::string path;  // as opened: "file!name" looks for its file beside it
  std::string name;  // the path's last part
  // The handle in the high word with a zero low word; or-ing a topic's number into it gives that
  // topic's context value.
  HelpContext own = 0;
  std::uint16_t handle = 0;
  std::uint8_t kind = hf::kKindPlainText;
  std::uint8_t control = 0;
  HelpContext next = 0;     // the next database of the same file, or 0
  std::uint64_t start = 0;  // offset of the database in its file
  // Kept whole because table offsets, counts and flags are read from it on demand.
  std::array<std::uint8_t, hf::kHeaderSize> header{};
  // An empty slot means not loaded yet. A load that fails leaves the slot empty, so the next
  // request tries again.
  std::array<std::optional<std::vector<std::uint8_t>>, hf::kTableCount - 1> tables;
  std::optional<HelpKeywords> keywords;
};

namespace {

// Where the stored bytes of one topic lie in the file.
struct TopicRange {
  // Counted from the start of the file, not of the database, so it can go straight to the file's
  // read.
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  // Lets help_same_topic recognise two different context values that lead to the same stored
  // bytes.
  bool operator==(const TopicRange&) const = default;
};

// A context-marked file's markers are found only where their position / 4 fits in 15 bits.
constexpr std::uint64_t kMarkedSearchLimit = 0x8000 * 4;

// Folds ASCII letters only and ignores the locale; other bytes compare as they are.
constexpr char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_folded(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

// The result points into `path`. A path ending in a slash gives an empty name, which
// open_help_file must not match against open databases.
std::string_view last_part(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A file named by "file!name" must be a plain name in the help file's own directory (opened
// without following a symbolic link).
bool plain_file_name(std::string_view file) {
  // The explicit length 3 makes the zero byte part of the searched set, next to both slashes. ".."
  // is refused anywhere in the name, so "a..b" fails too.
  return !file.empty() && file.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
         file.find("..") == std::string_view::npos;
}

// Keeps the directory with its slash: "docs/a.hlp" and "b.hlp" give "docs/b.hlp". Without a
// directory the result is just the file name.
std::string sibling_path(std::string_view path, std::string_view file) {
  const auto slash = path.find_last_of('/');
  std::string sibling(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
  sibling += file;
  return sibling;
}

std::string_view header_file_name(const std::array<std::uint8_t, hf::kHeaderSize>& header) {
  const auto* name = reinterpret_cast<const char*>(header.data() + hf::kOffFileName);
  // The name may fill the whole field with no zero byte after it, so the search stops at the
  // field's end.
  const auto* end = std::find(name, name + hf::kFileNameSize, '\0');
  return std::string_view(name, static_cast<std::size_t>(end - name));
}

// The offset counts from the start of the database; 0 marks an absent table.
std::uint32_t table_offset(std::span<const std::uint8_t> header, int index) {
  return hf::read_u32(header, hf::kOffTables + 4 * static_cast<std::size_t>(index));
}

bool is_compressed_magic(std::uint16_t magic) {
  return magic == hf::kMagic || magic == hf::kMagicAlternate;
}

// Bytes of the database from its start to the end of the file.
std::uint64_t extent(const HelpReader::Database& db) { return db.file->size() - db.start; }

// Table `index` of a compressed database, loaded on first use; nullptr when it is absent, does
// not lie within the database, or cannot be read. A table ends where the next present one starts.
const std::vector<std::uint8_t>* table(HelpReader::Database& db, int index) {
  auto& slot = db.tables[static_cast<std::size_t>(index)];
  if (slot) return &*slot;
  const std::uint64_t offset = table_offset(db.header, index);
  if (offset == 0) return nullptr;
  // With offsets 1000 for this table, 0 for the next and 1600 for the one after, the table is the
  // 600 bytes from 1000 to 1599. If no later entry is present, it runs to the end of the file.
  std::uint64_t end = extent(db);
  for (int next = index + 1; next < static_cast<int>(hf::kTableCount); ++next) {
    if (const auto at = table_offset(db.header, next); at != 0) {
      end = at;
      break;
    }
  }
  // Also refuses offsets that are out of order, and keeps the subtraction below from wrapping
  // round.
  if (offset < hf::kHeaderSize || end <= offset || end > extent(db)) return nullptr;
  std::vector<std::uint8_t> bytes(end - offset);
  if (!db.file->read(db.start + offset, bytes)) return nullptr;
  slot = std::move(bytes);
  // The pointer stays good as long as the database does, since a filled slot is not replaced.
  return &*slot;
}

// Separates an absent table from one that is present but cannot be loaded; `table` answers nullptr
// for both. Decoding goes on without the first and fails on the second.
bool table_present(const HelpReader::Database& db, int index) { return table_offset(db.header, index) != 0; }

// The topic number that the low word of a context value names in a compressed database.
std::optional<std::uint16_t> topic_number(HelpReader::Database& db, std::uint16_t low) {
  if (low == 0) return std::nullopt;
  // With the high bit set the rest is the topic number itself: 0x8005 is topic 5, with no use of
  // the context map.
  std::uint16_t topic = low & 0x7FFF;
  if ((low & 0x8000) == 0) {
    const auto* map = table(db, hf::kTableContextMap);
    // Context numbers count from 1 and map entries take two bytes, so number 3 is read at offset
    // 4. Zero was refused above, which keeps the subtraction from wrapping.
    const std::size_t entry = (static_cast<std::size_t>(low) - 1) * 2;
    if (map == nullptr || entry + 2 > map->size()) return std::nullopt;
    topic = hf::read_u16(*map, entry);
  }
  // Applies to both routes, because a mapped number comes from the file just as a direct one comes
  // from the caller.
  if (topic >= hf::read_u16(db.header, hf::kOffTopicCount)) return std::nullopt;
  return topic;
}

std::optional<TopicRange> compressed_topic(HelpReader::Database& db, std::uint16_t low) {
  const auto topic = topic_number(db, low);
  if (!topic) return std::nullopt;
  const auto* index = table(db, hf::kTableTopicIndex);
  const std::size_t entry = static_cast<std::size_t>(*topic) * 4;
  // A topic ends where the next entry says the following one begins, so two entries must be there:
  // topic 2 needs bytes 8 to 15 of the index.
  if (index == nullptr || entry + 8 > index->size()) return std::nullopt;
  const std::uint64_t begin = hf::read_u32(*index, entry);
  const std::uint64_t end = hf::read_u32(*index, entry + 4);
  // The two bytes required at least are the decoded length, which help_read_topic and
  // help_decompress take from the head of the stored topic.
  if (begin < hf::kHeaderSize || end < begin + 2 || end > extent(db)) return std::nullopt;
  return TopicRange{db.start + begin, end - begin};
}

bool line_start(std::span<const std::uint8_t> bytes, std::size_t pos) {
  return pos == 0 || bytes[pos - 1] == '\n';
}

// `pos` may equal the size of `bytes`, but not exceed it, because the byte before it is looked at
// first.
bool marker_at(std::span<const std::uint8_t> bytes, std::size_t pos) {
  return line_start(bytes, pos) && pos + 2 <= bytes.size() && bytes[pos] == '>' && bytes[pos + 1] == '>';
}

// The text of a context-marked topic: its ">>" line (a hidden control line) and the lines after
// it, up to the next ">>" line, at most kMaxTextTopic bytes. The marker is the first one at or
// after the context value's position.
std::optional<TopicRange> marked_topic(HelpReader::Database& db, std::uint16_t low) {
  // The low word is a file position divided by 4, so 2 starts the search at byte 8. Zero is valid
  // here, unlike in a compressed database.
  const std::uint64_t from = static_cast<std::uint64_t>(low) * 4;
  if (from >= db.file->size()) return std::nullopt;
  // One byte before the position shows whether it starts a line.
  const std::uint64_t base = from == 0 ? 0 : from - 1;
  // Limits the memory used for a large file. A marker found in the first half of the window still
  // has kMaxTextTopic bytes behind it.
  const std::uint64_t window = std::min<std::uint64_t>(db.file->size() - base, 2 * HelpReader::kMaxTextTopic + 8);
  std::vector<std::uint8_t> bytes(window);
  if (!db.file->read(base, bytes)) return std::nullopt;
  std::size_t begin = static_cast<std::size_t>(from - base);
  while (begin < bytes.size() && !marker_at(bytes, begin)) ++begin;
  if (begin == bytes.size()) return std::nullopt;
  std::size_t end = begin + 2;
  while (end < bytes.size() && !marker_at(bytes, end)) ++end;
  // The limit counts from the marker, so a long topic may be cut in the middle of a line.
  end = std::min<std::size_t>(end, begin + HelpReader::kMaxTextTopic);
  return TopicRange{base + begin, end - begin};
}

std::optional<TopicRange> topic_range(HelpReader::Database& db, std::uint16_t low) {
  switch (db.kind) {
    case hf::kKindCompressed: return compressed_topic(db, low);
    case hf::kKindMarkedText: return marked_topic(db, low);
    default:
      // A plain text file is a single topic with number 1, the value `search` gives for an empty
      // name.
      if (low != 1) return std::nullopt;
      return TopicRange{0, std::min<std::uint64_t>(db.file->size(), HelpReader::kMaxTextTopic)};
  }
}

// The context strings of a compressed database, from string `first` on.
HelpContext find_context_string(HelpReader::Database& db, std::string_view name, std::size_t first) {
  const auto* strings = table(db, hf::kTableContextStrings);
  if (strings == nullptr) return 0;
  const bool with_case = (hf::read_u16(db.header, hf::kOffFlags) & hf::kFlagCaseSensitive) != 0;
  const std::size_t count = hf::read_u16(db.header, hf::kOffStringCount);
  const std::size_t predefined = hf::read_u16(db.header, hf::kOffPredefinedCount);
  const auto* chars = reinterpret_cast<const char*>(strings->data());
  // The strings lie back to back with no index, so those before `first` must still be measured to
  // find where the next begins.
  std::size_t pos = 0;
  for (std::size_t index = 0; index < count; ++index) {
    const auto* nul = std::find(chars + pos, chars + strings->size(), '\0');
    if (nul == chars + strings->size()) return 0;  // the table ends inside a string
    const std::string_view candidate(chars + pos, static_cast<std::size_t>(nul - (chars + pos)));
    pos += candidate.size() + 1;
    if (index < first) continue;
    if (with_case ? candidate == name : equal_folded(candidate, name)) {
      // String numbers follow the predefined ones: with 10 predefined, the string at index 2 has
      // number 13.
      const std::size_t number = index + 1 + predefined;
      // From 0x8000 on, topic_number would read the value as a direct topic number, so such a
      // match answers 0.
      return number < 0x8000 ? (db.own | static_cast<HelpContext>(number)) : 0;
    }
  }
  return 0;
}

// Requires a marker at `pos`. The name must be followed by a blank, a line end or the end of the
// data, so "ab" does not match ">>abc". Case is ignored.
bool marker_names(std::span<const std::uint8_t> bytes, std::size_t pos, std::string_view name) {
  const std::size_t at = pos + 2;
  if (at + name.size() > bytes.size()) return false;
  const std::string_view found(reinterpret_cast<const char*>(bytes.data()) + at, name.size());
  if (!equal_folded(found, name)) return false;
  if (at + name.size() == bytes.size()) return true;
  // A bare line feed ends a marker line as well as a carriage return does.
  const auto after = bytes[at + name.size()];
  return after == ' ' || after == '\t' || after == '\r' || after == '\n';
}

HelpContext find_marker(HelpReader::Database& db, std::string_view name) {
  if (name.empty()) return 0;
  // The bytes past the limit hold the two marker characters, the name and the character after it
  // for a marker at the last position searched.
  const std::uint64_t size = std::min<std::uint64_t>(db.file->size(), kMarkedSearchLimit + 2 + name.size() + 1);
  std::vector<std::uint8_t> bytes(size);
  if (!db.file->read(0, bytes)) return 0;
  for (std::size_t pos = 0; pos < std::min<std::uint64_t>(size, kMarkedSearchLimit); ++pos) {
    if (marker_at(bytes, pos) && marker_names(bytes, pos, name)) {
      // The division drops the remainder: a marker at byte 10 gives 2, and marked_topic searches
      // forward from byte 8 to reach it. A result with low word 0 still differs from "not found",
      // as the handle is at least 1.
      return db.own | static_cast<HelpContext>(pos / 4);
    }
  }
  return 0;
}

}  // namespace

// Defined here, as is the destructor, because Database is a complete type only in this file and
// the owning pointers need that to delete it.
HelpReader::HelpReader() = default;
HelpReader::~HelpReader() = default;

// Answers nullptr for handle 0, an out-of-range handle or an unused slot. `search` relies on this:
// a `next` of 0 ends its walk.
HelpReader::Database* HelpReader::database(HelpContext context) const {
  const std::uint32_t handle = context >> 16;
  if (handle < 1 || handle > kMaxDatabases) return nullptr;
  return databases_[handle - 1].get();
}

HelpContext HelpReader::help_open(std::string_view path) { return open_help_file(path, HelpFile::Links::follow); }

HelpContext HelpReader::open_help_file(std::string_view path, HelpFile::Links links) {
  try {
    const std::string_view name = last_part(path);
    // An open database is recognised by the last part of the path alone, ignoring directory and
    // case, or by the name in a compressed header. Opening "x/A.HLP" after "y/a.hlp" therefore
    // returns the one already open.
    for (const auto& db : databases_) {
      if (db && !name.empty() &&
          (equal_folded(name, db->name) ||
           (db->kind == hf::kKindCompressed && equal_folded(name, header_file_name(db->header))))) {
        return db->own;
      }
    }
    auto file = HelpFile::open(std::string(path), links);
    if (!file) return kHelpCannotOpen;
    std::array<std::uint8_t, hf::kHeaderSize> header{};
    if (!file->read(0, header)) return kHelpCannotReadHeader;
    const HelpContext own = open_database(std::move(file), path, 0, header);
    if (help_open_failed(own)) return own;
    // The result is settled before this step: a chain that cannot be followed does not make the
    // opening fail.
    open_chain(*database(own));
    return own;
  } catch (const std::bad_alloc&) {
    return kHelpOutOfMemory;
  }
}

HelpContext HelpReader::open_database(std::shared_ptr<HelpFile> file, std::string_view path,
                                      std::uint64_t start, std::span<const std::uint8_t> header) {
  // The slot is only looked up here and filled at the very end, so a failure on the way leaves the
  // table unchanged.
  const auto free_slot = std::find(databases_.begin(), databases_.end(), nullptr);
  if (free_slot == databases_.end()) return kHelpTooManyDatabases;
  auto db = std::make_unique<Database>();
  const std::uint16_t magic = hf::read_u16(header, hf::kOffMagic);
  if (is_compressed_magic(magic)) {
    // The version limit applies to the main magic number only; a file with the alternate one is
    // accepted whatever its version field says.
    if (magic == hf::kMagic && hf::read_u16(header, hf::kOffVersion) > hf::kMaxVersion) return kHelpBadVersion;
    db->kind = hf::kKindCompressed;
    db->control = header[hf::kOffControl];
  } else if (magic == hf::kMagicMarkedText) {
    db->kind = hf::kKindMarkedText;
    db->control = '>';
  } else if ((header[0] & 0x80) != 0 || (header[1] & 0x80) != 0) {
    // Neither magic number nor marker matched, and a high bit in one of the first two bytes rules
    // out plain text.
    return kHelpNotHelpFile;
  } else {
    db->kind = hf::kKindPlainText;
    db->control = hf::kShowAllLines;
  }
  db->file = std::move(file);
  db->path = std::string(path);
  db->name = std::string(last_part(path));
  db->handle = static_cast<std::uint16_t>(free_slot - databases_.begin() + 1);
  db->own = static_cast<HelpContext>(db->handle) << 16;
  db->start = start;
  // `header` must not be longer than kHeaderSize, the size of the array it is copied into.
  std::copy(header.begin(), header.end(), db->header.begin());
  // Read before the move below, which leaves `db` empty.
  const HelpContext own = db->own;
  *free_slot = std::move(db);
  return own;
}

// Opens the compressed databases stored one behind another in the same file: with a total size of
// 5000 at offset 0, the next header is expected at 5000. Stops quietly at the first thing that
// does not fit.
void HelpReader::open_chain(Database& head) {
  // Each database of the chain starts strictly after the one before, so the chain ends.
  try {
    for (Database* db = &head; db->kind == hf::kKindCompressed;) {
      const std::uint64_t total = table_offset(db->header, hf::kTableTotalSize);
      const std::uint64_t next_start = db->start + total;
      // A zero total would find the same header again. The test against the file size comes before
      // the subtraction, which would otherwise wrap.
      if (total == 0 || next_start > db->file->size() || db->file->size() - next_start < hf::kHeaderSize) return;
      std::array<std::uint8_t, hf::kHeaderSize> header{};
      if (!db->file->read(next_start, header) || !is_compressed_magic(hf::read_u16(header, hf::kOffMagic))) return;
      // Passes a copy of the shared pointer, so the whole chain reads through one open file.
      const HelpContext next = open_database(db->file, db->path, next_start, header);
      if (help_open_failed(next)) return;
      db->next = next;
      db = database(next);
    }
  } catch (const std::bad_alloc&) {
    // The chain ends where memory ran out; the databases before it stay usable.
  }
}

HelpContext HelpReader::help_find_context(std::string_view name, HelpContext where) {
  try {
    Database* db = database(where);
    if (db == nullptr) return 0;
    // A zero byte and a 16-bit number: the context number itself. Tested first, because the
    // number's bytes may be anything, "!" included.
    if (!name.empty() && name[0] == '\0') {
      // Only compressed databases take this form, and it needs the zero byte plus two more.
      if (db->kind != hf::kKindCompressed || name.size() < 3) return 0;
      // The number is not checked here; a topic that does not exist shows up as size 0 in
      // help_topic_size.
      return db->own | hf::read_u16(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), 3), 1);
    }
    // Searching from position 1 leaves a leading "!" as part of an ordinary name.
    if (const auto bang = name.find('!', 1); bang != std::string_view::npos) {
      const auto file = name.substr(0, bang);
      if (!plain_file_name(file)) return 0;
      // A link beside the help file could lead anywhere: only a file of the folder itself.
      const HelpContext other = open_help_file(sibling_path(db->path, file), HelpFile::Links::refuse);
      if (help_open_failed(other)) return 0;
      // `other` has a zero low word, so the search begins at the first string. For a plain text
      // file, "notes.txt!" leaves an empty name and finds its only topic.
      return search(*database(other), name.substr(bang + 1), other);
    }
    return search(*db, name, where);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

HelpContext HelpReader::search(Database& first, std::string_view name, HelpContext where) {
  if (first.kind == hf::kKindMarkedText) return find_marker(first, name);
  if (first.kind == hf::kKindPlainText) return name.empty() ? (first.own | 1) : 0;
  const std::uint16_t low = where & 0xFFFF;
  // A low word of 5 starts at string index 4, while 0 and direct topic numbers start at the first
  // string. The offset holds for the first database only; the loop resets it for the others.
  std::size_t from = (low >= 1 && low < 0x8000) ? low - 1u : 0;
  // Walks forward only, so databases earlier in the chain than `first` are not searched.
  for (Database* db = &first; db != nullptr; db = database(db->next), from = 0) {
    if (const HelpContext found = find_context_string(*db, name, from)) return found;
  }
  return 0;
}

std::size_t HelpReader::help_topic_size(HelpContext context) {
  try {
    Database* db = database(context);
    if (db == nullptr) return 0;
    const auto range = topic_range(*db, context & 0xFFFF);
    // The extra 4 bytes hold the stored size that help_read_topic writes in front of the data.
    return range ? static_cast<std::size_t>(range->size) + 4 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

std::size_t HelpReader::help_read_topic(HelpContext context, std::span<std::uint8_t> buffer) {
  try {
    Database* db = database(context);
    if (db == nullptr) return 0;
    const auto range = topic_range(*db, context & 0xFFFF);
    if (!range || buffer.size() < range->size + 4) return 0;
    const auto size = static_cast<std::size_t>(range->size);
    hf::write_u32(buffer, 0, static_cast<std::uint32_t>(size));
    if (!db->file->read(range->offset, buffer.subspan(4, size))) return 0;
    // For a compressed topic this is the decoded length at the head of the stored bytes, just
    // behind the 4-byte size.
    const std::size_t body = db->kind == hf::kKindCompressed ? hf::read_u16(buffer, 4) : size;
    // The buffer size help_decompress needs, not the number of bytes read: header, text and a
    // closing zero byte. A decoded length of 300 gives kTopicHeaderSize + 301.
    return hf::kTopicHeaderSize + body + 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Returns 0 for success and 1 for failure. `context` only picks the database; which topic it is
// comes from `compressed`.
int HelpReader::help_decompress(std::span<const std::uint8_t> compressed, std::span<std::uint8_t> topic,
                                HelpContext context) {
  try {
    Database* db = database(context);
    if (db == nullptr || compressed.size() < 4) return 1;
    const std::size_t stored = hf::read_u32(compressed, 0);
    // The size prefix comes from the buffer, so it is checked against what really follows it.
    if (stored > compressed.size() - 4) return 1;
    auto body = compressed.subspan(4, stored);
    std::size_t length = stored;
    if (db->kind == hf::kKindCompressed) {
      if (body.size() < 2) return 1;
      length = hf::read_u16(body, 0);
      body = body.subspan(2);
    }
    if (topic.size() < hf::kTopicHeaderSize + length + 1) return 1;
    topic[hf::kTopicControl] = db->control;
    // Starting with the hidden character equal to the control character keeps control lines out of
    // view until a caller changes it.
    topic[hf::kTopicHidden] = db->control;
    topic[hf::kTopicKind] = db->kind;
    hf::write_u16(topic, hf::kTopicCacheLine, 1);
    hf::write_u16(topic, hf::kTopicCacheOffset, static_cast<std::uint16_t>(hf::kTopicHeaderSize));
    const auto lines = topic.subspan(hf::kTopicHeaderSize, length);
    topic[hf::kTopicHeaderSize + length] = 0;
    if (db->kind != hf::kKindCompressed) {
      std::copy(body.begin(), body.end(), lines.begin());
      return 0;
    }
    std::span<const std::uint8_t> tree;
    if (table_present(*db, hf::kTableHuffman)) {
      const auto* words = table(*db, hf::kTableHuffman);
      if (words == nullptr) return 1;
      // The tree consists of 16-bit words, so an odd last byte is dropped: 301 bytes become 300.
      tree = std::span(*words).first(words->size() & ~std::size_t{1});
    }
    const HelpKeywords* keywords = nullptr;
    if (table_present(*db, hf::kTableKeywords)) {
      if (!db->keywords) {
        const auto* bytes = table(*db, hf::kTableKeywords);
        if (bytes == nullptr) return 1;
        // Parsed once per database and kept; after a failed parse the value stays empty and the
        // next call tries again.
        db->keywords = HelpKeywords::parse(*bytes);
        if (!db->keywords) return 1;
      }
      keywords = &*db->keywords;
    }
    if (!help_decode(body, tree, keywords, lines)) return 1;
    // Decoding can succeed and still give broken line lengths, so the line structure is checked
    // before the topic is handed on.
    return help_lines_well_formed(topic.first(hf::kTopicHeaderSize + length + 1)) ? 0 : 1;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

bool HelpReader::help_same_topic(HelpContext a, HelpContext b) {
  if (a == b) return true;
  try {
    Database* db = database(a);
    // Topics in different databases are never the same, even when both databases lie in one file.
    if (db == nullptr || db != database(b)) return false;
    const auto first = topic_range(*db, a & 0xFFFF);
    // Compares places in the file, so a mapped number and a direct one can match. A context
    // without a topic gives false.
    return first && first == topic_range(*db, b & 0xFFFF);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void HelpReader::help_history_push(HelpContext context) {
  // An empty ring has no top entry to compare with.
  if (history_count_ > 0 && history_[static_cast<std::size_t>(history_top_)] == context) return;
  history_top_ = (history_top_ + 1) % kHistorySize;
  history_[static_cast<std::size_t>(history_top_)] = context;
  // Once the ring is full, the step above has overwritten the oldest entry and the count stays at
  // kHistorySize.
  history_count_ = std::min(history_count_ + 1, kHistorySize);
}

HelpContext HelpReader::help_history_pop() {
  // Zero cannot be mistaken for a stored topic's context, since handles start at 1.
  if (history_count_ == 0) return 0;
  const HelpContext top = history_[static_cast<std::size_t>(history_top_)];
  history_top_ = history_top_ == 0 ? kHistorySize - 1 : history_top_ - 1;
  --history_count_;
  return top;
}

// Old entries stay in the array; the zero count alone makes them unreachable.
void HelpReader::help_history_clear() {
  history_top_ = 0;
  history_count_ = 0;
}

}  // namespace tarvelin
