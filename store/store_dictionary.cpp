#include "store/store_dictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <sstream>

namespace tarvelin {
namespace {

constexpr size_t kMaxNameLength = 47;

// SQLite holds at most 2000 columns in a table and in a query's result. A record type's table
// holds the record number and the fields, and a read by a key selects the key's value and the
// record number beside the fields.
constexpr size_t kMaxFields = 1998;

struct KindName {
  const char* word;
  StoredKind kind;
  int size;  // 0: the size is given on the line (text)
};

constexpr KindName kKinds[] = {
    {"text", StoredKind::Text, 0},      {"int16", StoredKind::Int16, 2},
    {"int32", StoredKind::Int32, 4},    {"real32", StoredKind::Real32, 4},
    {"real64", StoredKind::Real64, 8},  {"date", StoredKind::Date, 6},
    {"seconds", StoredKind::Seconds, 4},
};

std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

const KindName* kind_named(std::string_view word) {
  for (const KindName& k : kKinds) {
    if (word == k.word) return &k;
  }
  return nullptr;
}

// A whole positive decimal number no larger than the biggest record field, or 0.
int size_of(std::string_view word) {
  if (word.empty() || word.size() > 4) return 0;
  int value = 0;
  for (char c : word) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

// SQLite keeps its own tables under names that begin with "sqlite_" and refuses to create such a
// table; every record type and every key becomes a table of that name.
bool reserved_table_name(std::string_view name) {
  constexpr std::string_view kReserved = "sqlite_";
  return name.size() >= kReserved.size() && same_name(name.substr(0, kReserved.size()), kReserved);
}

// Each record type's table holds the record number in its column "rec", beside the fields.
bool reserved_field_name(std::string_view name) { return same_name(name, "rec"); }

template <typename Named>
bool name_taken(const std::vector<Named>& items, std::string_view name) {
  for (const Named& item : items) {
    if (same_name(item.name, name)) return true;
  }
  return false;
}

int field_index(const DictionaryRecord& record, std::string_view name) {
  for (size_t i = 0; i < record.fields.size(); ++i) {
    if (same_name(record.fields[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

// Parses one statement into the dictionary; returns the reason it is refused, empty on success.
std::string parse_statement(const std::vector<std::string>& w, StoreDictionary& dictionary) {
  const std::string& verb = w[0];
  if (verb == "record") {
    if (w.size() != 2) return "record takes one name";
    if (!plain_identifier(w[1])) return "record name is not a plain identifier";
    if (reserved_table_name(w[1])) return "record name is reserved by the store";
    if (dictionary.record(w[1]) != nullptr) return "record type given twice";
    dictionary.records.push_back({w[1], {}, {}});
    return {};
  }
  if (dictionary.records.empty()) return "a record line must come first";
  DictionaryRecord& record = dictionary.records.back();
  if (verb == "field") {
    if (w.size() < 3 || w.size() > 4) return "field takes a name, a kind and for text a size";
    if (!plain_identifier(w[1])) return "field name is not a plain identifier";
    if (reserved_field_name(w[1])) return "field name is the store's record number";
    if (name_taken(record.fields, w[1])) return "field given twice";
    if (record.fields.size() == kMaxFields) return "more fields than the store can hold";
    const KindName* kind = kind_named(w[2]);
    if (kind == nullptr) return "unknown field kind";
    const bool sized = kind->size == 0;
    if (w.size() != (sized ? 4u : 3u)) return "only text fields take a size";
    const int size = sized ? size_of(w[3]) : kind->size;
    if (size == 0) return "bad field size";
    record.fields.push_back({w[1], kind->kind, size});
    return {};
  }
  if (verb == "key") {
    if (w.size() != 4) return "key takes a name, a field and unique or duplicates";
    if (!plain_identifier(w[1])) return "key name is not a plain identifier";
    if (reserved_table_name(w[1])) return "key name is reserved by the store";
    if (name_taken(record.keys, w[1])) return "key given twice";
    const int field = field_index(record, w[2]);
    if (field < 0) return "key on an unknown field";
    if (w[3] != "unique" && w[3] != "duplicates") return "key must be unique or duplicates";
    record.keys.push_back({w[1], field, w[3] == "unique"});
    return {};
  }
  return "unknown statement";
}

// Why a file that is not a regular one is not read: a FIFO or a device would block the read or
// never end it.
const char* not_regular_reason(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

std::string open_failure_reason(int error) {
  if (error == ENOENT) return "it does not exist";
  if (error == EACCES) return "it may not be read";
  return std::string("it cannot be read: ") + std::strerror(error);
}

// Reads the whole file into text; returns why it could not, empty on success. The file is opened
// without waiting (a FIFO without a writer would otherwise block the open) and read only when it
// turns out a regular file.
std::string read_regular_file(const std::string& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return open_failure_reason(errno);
  struct stat info {};
  std::string reason;
  if (::fstat(fd, &info) != 0) {
    reason = open_failure_reason(errno);
  } else if (!S_ISREG(info.st_mode)) {
    reason = not_regular_reason(info.st_mode);
  } else {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        reason = open_failure_reason(errno);
        break;
      }
    }
  }
  ::close(fd);
  return reason;
}

}  // namespace

const DictionaryRecord* StoreDictionary::record(std::string_view name) const {
  for (const DictionaryRecord& r : records) {
    if (same_name(r.name, name)) return &r;
  }
  return nullptr;
}

bool plain_identifier(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  const auto first = static_cast<unsigned char>(name[0]);
  if (!(std::isalpha(first) || first == '_') || first > 127) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u > 127 || !(std::isalnum(u) || u == '_')) return false;
  }
  return true;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
    if (x != y) return false;
  }
  return true;
}

std::optional<StoreDictionary> parse_store_dictionary(std::string_view text, std::string* error) {
  StoreDictionary dictionary;
  int line_number = 0;
  while (!text.empty()) {
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = line.substr(0, line.find('#'));
    const std::vector<std::string> words = words_of(line);
    if (words.empty()) continue;
    const std::string reason = parse_statement(words, dictionary);
    if (!reason.empty()) {
      if (error != nullptr) *error = "line " + std::to_string(line_number) + ": " + reason;
      return std::nullopt;
    }
  }
  return dictionary;
}

std::optional<StoreDictionary> read_store_dictionary(const std::string& path, std::string* error) {
  std::string text;
  const std::string reason = read_regular_file(path, text);
  if (!reason.empty()) {
    if (error != nullptr) *error = reason;
    return std::nullopt;
  }
  return parse_store_dictionary(text, error);
}

}  // namespace tarvelin
