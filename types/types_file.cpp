#include "types/types_file.h"

#include <bitset>
#include <cerrno>
#include <cstddef>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "forms/message_box.h"
#include "types/security_types.h"

namespace tarvelin {
namespace {

// A byte offset or size within the 52-byte row, as the layer's 16-bit table entries hold it.
constexpr int16_t row_bytes(std::size_t bytes) { return static_cast<int16_t>(bytes); }

// open_file's options for every file of the program: bit 2 is clear, so the file keeps its rows.
constexpr int kOpenOptions = 20;

// What is wrong with reading the file, or 0 when it can be read: the system's reason, or EACCES
// for anything but a regular file. Opened non-blocking, so that a FIFO is refused at once.
int read_error(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat info {};
  const int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EACCES;
  ::close(fd);
  return error;
}

// The keys of the types, as their names start ("0" to "9", "A" to "E"), in a list: "5",
// "5 and A", "0, 5 and A".
std::string type_keys(const std::bitset<kSecurityTypeCount>& types) {
  std::string list;
  const std::size_t count = types.count();
  std::size_t listed = 0;
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    if (!types.test(static_cast<std::size_t>(i))) continue;
    if (listed > 0) list += listed + 1 == count ? " and " : ", ";
    list += default_security_types()[static_cast<std::size_t>(i)].name[0];
    ++listed;
  }
  return list;
}

}  // namespace

const FieldDef kSecurityTypeFields[] = {
    {"name", FIELD_TEXT, row_bytes(kTypeNameWidth), row_bytes(offsetof(SecurityType, name)),
     "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    {"type", FIELD_INT16, 2, row_bytes(offsetof(SecurityType, type)), "z9"},
    {"cpntype", FIELD_INT16, 2, row_bytes(offsetof(SecurityType, cpntype)), "9"},
    {"acctbasis", FIELD_INT16, 2, row_bytes(offsetof(SecurityType, acctbasis)), "9"},
    {"yldmeth", FIELD_INT16, 2, row_bytes(offsetof(SecurityType, yldmeth)), "9"},
    {"roundmeth", FIELD_INT16, 2, row_bytes(offsetof(SecurityType, roundmeth)), "9"},
    {"pricedigit", FIELD_INT16, 2, row_bytes(offsetof(SecurityType, pricedigit)), "z9"},
    {nullptr, 0, 0, 0, nullptr},
};

const KeyDef kSecurityTypeKeys[] = {
    {1, 0, {row_bytes(offsetof(SecurityType, name))}, {row_bytes(kTypeNameWidth)}, {TF_NAME}},
    {-1, 0, {}, {}, {}},
};

bool types_file_readable(std::string_view path) {
  const std::string full_path(path);
  const int error = read_error(full_path);
  if (error == 0) return true;
  if (error == EACCES) {
    message_box("Can't read file %s.", full_path.c_str());
  } else {
    message_box("Can't find file %s.", full_path.c_str());
  }
  return false;
}

int open_types_file(std::string_view path) {
  if (!types_file_readable(path)) return -1;
  const std::string full_path(path);
  const int handle = open_file(full_path, sizeof(SecurityType), kSecurityTypeKeys,
                               kSecurityTypeFields, kOpenOptions, kFlatFileDriver);
  if (handle < 0) {
    message_box("Can't open file %s.", full_path.c_str());
    return -1;
  }
  return handle;
}

void name_refused_security_types(std::string_view path) {
  const std::bitset<kSecurityTypeCount> refused = security_types().take_unnamed_refusals();
  if (refused.none()) return;
  const std::string full_path(path);
  const std::string keys = type_keys(refused);
  if (refused.count() == 1) {
    message_box("%s\nholds codes out of range for security type %s:\nits built-in conventions are used instead.",
                full_path.c_str(), keys.c_str());
  } else {
    message_box("%s\nholds codes out of range for security types %s:\ntheir built-in conventions are used instead.",
                full_path.c_str(), keys.c_str());
  }
}

}  // namespace tarvelin
