#include "types/types_file.h"

#include <cerrno>
#include <cstddef>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "forms/message_box.h"
#include "types/security_types.h"

namespace tarvelin {
namespace {

// A byte offset or size within the 52-byte row, as the layer's 16-bit table entries hold it.
constexpr int16_t row_bytes(std::size_t bytes) { return static_cast<int16_t>(bytes); }

// open_file's options for every file of the program: bit 2 is clear, so the file keeps its rows.
constexpr int kOpenOptions = 20;

// What is wrong with reading the file, or 0 when it can be read.
int read_error(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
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

}  // namespace tarvelin
