/*
 * Decides which file the security types table is read from and which is changed, keeping no state
 * between calls. find_types_location fills a TypesLocation for load_types_table, which has
 * inspect_types_copy judge a non-empty own path first. Anything but a successful load of that copy
 * falls through to the installed table.
 */
#include "types/types_location.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOwnFolder = "tarvelin";
constexpr const char* kTypesFileName = "BONDTYPE";

// The home folder: HOME, else the password entry's.
std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

bool writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

}  // namespace

std::string own_types_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  fs::path folder;
  // A relative value such as "cfg" is passed over like an unset one, since it would tie the copy
  // to the current folder.
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const std::string home = home_folder();
    if (home.empty()) return "";
    folder = fs::path(home) / ".config";
  }
  return (folder / kOwnFolder / kTypesFileName).string();
}

TypesLocation find_types_location(const std::string& installed) {
  TypesLocation where{installed, ""};
  const fs::path folder = fs::path(installed).parent_path();
  // A missing file is judged by its folder, where it would be created. A bare file name has an
  // empty parent path, so "." is tested instead.
  const bool in_place = ::access(installed.c_str(), F_OK) == 0
                            ? writable(installed)
                            : writable(folder.empty() ? std::string(".") : folder.string());
  if (!in_place) where.own = own_types_path();
  return where;
}

std::string load_types_table(SecurityTypes& table, const TypesLocation& where,
                             std::string* read_path) {
  std::string message;
  if (!where.own.empty()) {
    switch (inspect_types_copy(where.own)) {
      case TypesCopyState::Sound:
        // Sound vouches only for size and readability, so the load can still fail.
        if (table.load(where.own)) {
          if (read_path != nullptr) *read_path = where.own;
          return "";
        }
        message = "Can't read file " + where.own + ".";
        break;
      case TypesCopyState::Unreadable:
        message = "Can't read file " + where.own + ".";
        break;
      case TypesCopyState::Damaged:
        message = "File " + where.own + " is damaged.";
        break;
      case TypesCopyState::Missing:
        break;
    }
  }
  table.load(where.installed);  // a missing or short installed table keeps the rows it lacks
  if (read_path != nullptr) *read_path = where.installed;
  if (!message.empty()) message += "\nThe installed security types table is in use.";
  return message;
}

TypesCopyState inspect_types_copy(const std::string& path) {
  struct stat info {};
  // Any stat failure counts as Missing, a folder that denies search included, so load_types_table
  // gives no message for it.
  if (::stat(path.c_str(), &info) != 0) return TypesCopyState::Missing;
  // A 728-byte file, one 52-byte row short of 780, is Damaged. Testing the type before the open
  // keeps a FIFO from blocking it.
  if (!S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(sizeof(SecurityTypeRows)))
    return TypesCopyState::Damaged;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return TypesCopyState::Unreadable;
  ::close(fd);
  return TypesCopyState::Sound;
}

}  // namespace tarvelin
