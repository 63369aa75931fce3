#include "store/flat_file_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "store/record_bytes.h"
#include "store/store_ui.h"

namespace tarvelin {
namespace {

// Per handle. The counter is the number of the record that the next forward read takes, so the
// current record is counter - 1; below 2 there is no current record.
struct FlatFile {
  int fd = -1;
  long counter = -1;
  long saved_counter = -1;  // the counter before the last next or previous
  std::vector<unsigned char> buffer;
};

std::array<FlatFile, kMaxOpenFiles> files;

void show(const std::string& text) {
  if (!messages_off()) store_ui().show_message(text);
}

std::string with_path(const char* pattern, const std::string& path) {
  char text[1024];
  std::snprintf(text, sizeof text, pattern, path.c_str());
  return text;
}

size_t record_length(int handle) { return static_cast<size_t>(file_slot(handle)->record_length); }

off_t offset_of(int handle, long n) {
  return static_cast<off_t>(n - 1) * static_cast<off_t>(record_length(handle));
}

// Reads record n into the handle's buffer: false at the end of the file (a short read) or for a
// number before the first record. A closed file is an internal error that ends the run.
bool read_record(int handle, long n) {
  FlatFile& file = files[handle];
  if (file.fd < 0) {
    store_ui().end_run(1, "Invalid file descriptor in GET_REC");
    return false;
  }
  if (n < 1) return false;
  const ssize_t got = ::pread(file.fd, file.buffer.data(), file.buffer.size(), offset_of(handle, n));
  return got == static_cast<ssize_t>(file.buffer.size());
}

long records_in_file(int handle) {
  struct stat info {};
  if (::fstat(files[handle].fd, &info) != 0) return 0;
  return static_cast<long>(static_cast<size_t>(info.st_size) / record_length(handle));
}

bool buffer_empty(const FlatFile& file) {
  return std::all_of(file.buffer.begin(), file.buffer.end(), [](unsigned char b) { return b == 0; });
}

// Makes record n, now in the buffer, the current record and gives it to the caller.
int take(int handle, long n, unsigned char* record) {
  FlatFile& file = files[handle];
  std::memcpy(record, file.buffer.data(), file.buffer.size());
  file.counter = n + 1;
  return RF_OK;
}

int write_record(int handle, long n, const unsigned char* bytes) {
  const ssize_t put = ::pwrite(files[handle].fd, bytes, record_length(handle), offset_of(handle, n));
  if (put == static_cast<ssize_t>(record_length(handle))) return RF_OK;
  const std::string reason = put < 0 ? std::strerror(errno) : "the disk is full";
  show(with_path("Cannot write file %s: ", file_slot(handle)->path) + reason);
  return RF_DRIVER_REPORTED;
}

// ----- keys: the current key's first segment

struct KeyField {
  int offset, length, kind;
};

KeyField key_field(int handle) {
  const FileSlot& slot = *file_slot(handle);
  const KeyDef& key = slot.keys[slot.current_key];
  return {key.offset[0], key.length[0], slot.fields[key.field[0]].kind};
}

bool text_kind(int kind) {
  return kind == FIELD_TEXT || kind == FIELD_TEXT_PLAIN || kind == FIELD_TEXT_EDITED;
}

// A text key is as long as its characters before the first zero; other keys their full length.
size_t measured(const KeyField& key, const unsigned char* record) {
  const auto* p = reinterpret_cast<const char*>(record + key.offset);
  return text_kind(key.kind) ? strnlen(p, static_cast<size_t>(key.length))
                             : static_cast<size_t>(key.length);
}

bool same_key(const KeyField& key, const unsigned char* stored, const unsigned char* target) {
  const size_t length = measured(key, target);
  return measured(key, stored) == length &&
         std::memcmp(stored + key.offset, target + key.offset, length) == 0;
}

// A partial match: the stored key is equal to or greater than the target.
bool at_least(const KeyField& key, const unsigned char* stored, const unsigned char* target) {
  const unsigned char* s = stored + key.offset;
  const unsigned char* t = target + key.offset;
  switch (key.kind) {
    case FIELD_TEXT:
    case FIELD_DATE_TEXT: return std::memcmp(s, t, measured(key, target)) >= 0;
    case FIELD_INT16: return load_packed<int16_t>(s) >= load_packed<int16_t>(t);
    case FIELD_INT32:
    case FIELD_DATE_SECONDS: return load_packed<int32_t>(s) >= load_packed<int32_t>(t);
    case FIELD_REAL32: return load_packed<float>(s) >= load_packed<float>(t);
    case FIELD_REAL64: return load_packed<double>(s) >= load_packed<double>(t);
    default: return false;  // plain text keys are never matched by order
  }
}

// ----- the driver's operations

int start(int, const char*) {
  for (FlatFile& file : files) file = FlatFile{};
  return RF_OK;
}

int open(int handle) {
  const FileSlot& slot = *file_slot(handle);
  if ((slot.options & kOptionEmptyOnOpen) != 0) ::unlink(slot.path.c_str());
  int fd = ::open(slot.path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) fd = ::open(slot.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    show(with_path("File %s does not exist", slot.path));
    return RF_DRIVER_REPORTED;
  }
  files[handle] = FlatFile{fd, -1, -1, std::vector<unsigned char>(record_length(handle))};
  return RF_OK;
}

int close(int handle) {
  FlatFile& file = files[handle];
  const int rc = file.fd >= 0 ? ::close(file.fd) : 0;
  file = FlatFile{};
  return rc == 0 ? RF_OK : RF_NOT_OPENED;
}

int add(int handle, unsigned char* record) {
  const long n = records_in_file(handle) + 1;
  const int status = write_record(handle, n, record);
  if (status == RF_OK) files[handle].counter = n + 1;
  return status;
}

long current_record(int handle) { return files[handle].counter - 1; }

int delete_current(int handle) {
  const long n = current_record(handle);
  if (n < 1) return RF_NOT_FOUND;
  const std::vector<unsigned char> zeros(record_length(handle), 0);
  return write_record(handle, n, zeros.data());
}

int update(int handle, unsigned char* record) {
  const long n = current_record(handle);
  return n < 1 ? RF_NOT_FOUND : write_record(handle, n, record);
}

int find(int handle, unsigned char* record) {
  const KeyField key = key_field(handle);
  const bool exact = file_slot(handle)->match_mode != MATCH_PARTIAL;
  const unsigned char* stored = files[handle].buffer.data();
  for (long n = 1; read_record(handle, n); ++n) {
    if (exact ? same_key(key, stored, record) : at_least(key, stored, record)) {
      return take(handle, n, record);
    }
  }
  return RF_NOT_FOUND;
}

int next(int handle, unsigned char* record) {
  FlatFile& file = files[handle];
  file.saved_counter = file.counter;
  const KeyField key = key_field(handle);
  const bool exact = file_slot(handle)->match_mode != MATCH_PARTIAL;
  for (long n = std::max(file.counter, 1L); read_record(handle, n); ++n) {
    if (buffer_empty(file) || (exact && !same_key(key, file.buffer.data(), record))) continue;
    return take(handle, n, record);
  }
  file.counter = file.saved_counter;
  return RF_NO_MORE;
}

int first(int handle, unsigned char* record) {
  FlatFile& file = files[handle];
  for (long n = 1; read_record(handle, n); ++n) {
    if (!buffer_empty(file)) return take(handle, n, record);
  }
  return RF_NO_MORE;
}

// The last record that is not empty at or before record n, or 0.
long non_empty_back_from(int handle, long n) {
  for (; n >= 1; --n) {
    if (read_record(handle, n) && !buffer_empty(files[handle])) return n;
  }
  return 0;
}

int last(int handle, unsigned char* record) {
  const long n = non_empty_back_from(handle, records_in_file(handle));
  return n == 0 ? RF_NO_MORE : take(handle, n, record);
}

int previous(int handle, unsigned char* record) {
  FlatFile& file = files[handle];
  file.saved_counter = file.counter;
  const long n = non_empty_back_from(handle, file.counter - 2);
  return n == 0 ? RF_NO_PRIOR : take(handle, n, record);
}

int step_back(int handle, unsigned char*) {
  files[handle].counter = files[handle].saved_counter;
  return RF_OK;
}

// Plain files are not locked and have no transactions or users.
int nothing(int) { return RF_OK; }
int nothing_with_record(int, unsigned char*) { return RF_OK; }
int nothing_with_login(int, const LoginRecord*) { return RF_OK; }
int nothing_with_path(int, const char*) { return RF_OK; }

constexpr RecordDriver kFlatFileOperations = {
    .start = start, .open = open, .close = close, .add = add, .delete_current = delete_current,
    .find = find, .first = first, .last = last, .lock = nothing_with_record, .next = next,
    .previous = previous, .unlock = nothing_with_record, .update = update, .commit = nothing,
    .login = nothing_with_login, .unused = nullptr, .rollback = nothing, .begin = nothing,
    .key_changed = nothing, .step_back = step_back, .before_open = nothing_with_path,
};

}  // namespace

const RecordDriver* flat_file_driver() { return &kFlatFileOperations; }

}  // namespace tarvelin
