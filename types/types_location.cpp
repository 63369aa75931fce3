#include "types/types_location.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "forms/message_box.h"
#include "types/types_file.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOwnFolder = "tarvelin";
constexpr const char* kTypesFileName = "BONDTYPE";

enum class CopyState {
  Missing,     // nothing there, or nothing the user can see
  Sound,       // a regular file of exactly the fifteen rows, readable
  Unreadable,  // there, but the system refuses to read it
  Damaged,     // not a regular file, or not the fifteen rows' 780 bytes
};

CopyState inspect_copy(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return CopyState::Missing;
  if (!S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(sizeof(SecurityTypeRows)))
    return CopyState::Damaged;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return CopyState::Unreadable;
  ::close(fd);
  return CopyState::Sound;
}

// The home folder: HOME, else the password entry's.
std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

bool writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

// Writes the rows as a new file at path, making the folders it needs.
bool write_rows(const std::string& path, const SecurityTypeRows& rows) {
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  if (error) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(rows.data()), std::streamsize{sizeof(rows)});
  out.close();
  if (out) return true;
  fs::remove(path, error);
  return false;
}

// The copy a visit makes, beside the user's copy's place so that renaming it there is one step.
std::string visit_copy_path(const std::string& own) { return own + ".new"; }

}  // namespace

std::string own_types_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  fs::path folder;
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
    switch (inspect_copy(where.own)) {
      case CopyState::Sound:
        if (table.load(where.own)) {
          if (read_path != nullptr) *read_path = where.own;
          return "";
        }
        message = "Can't read file " + where.own + ".";
        break;
      case CopyState::Unreadable:
        message = "Can't read file " + where.own + ".";
        break;
      case CopyState::Damaged:
        message = "File " + where.own + " is damaged.";
        break;
      case CopyState::Missing:
        break;
    }
  }
  table.load(where.installed);  // a missing or short installed table keeps the rows it lacks
  if (read_path != nullptr) *read_path = where.installed;
  if (!message.empty()) message += "\nThe installed security types table is in use.";
  return message;
}

bool begin_types_edit(const TypesLocation& where, TypesEdit& edit) {
  edit = TypesEdit{where.edited(), "", false};
  if (where.own.empty()) return true;
  const CopyState state = inspect_copy(where.own);
  // A copy the user cannot read is still the user's: opening it tells why it fails.
  if (state == CopyState::Sound || state == CopyState::Unreadable) return true;

  if (!types_file_readable(where.installed)) return false;
  SecurityTypes installed;
  installed.load(where.installed);
  const std::string visit = visit_copy_path(where.own);
  if (!write_rows(visit, installed.rows())) {
    message_box("Can't write file %s.", where.own.c_str());
    return false;
  }
  edit = TypesEdit{visit, where.own, false};
  return true;
}

bool keep_types_edit(TypesEdit& edit) {
  if (edit.own.empty() || edit.kept) return true;
  std::error_code error;
  fs::rename(edit.path, edit.own, error);  // the open file goes with its name
  if (error) {
    message_box("Can't write file %s.", edit.own.c_str());
    return false;
  }
  edit.kept = true;
  edit.path = edit.own;
  return true;
}

void end_types_edit(const TypesEdit& edit) {
  if (edit.own.empty() || edit.kept) return;
  std::error_code ignored;  // a copy left behind is never read: harmless
  fs::remove(edit.path, ignored);
  fs::remove(fs::path(edit.path).parent_path(), ignored);  // only when it is empty
}

}  // namespace tarvelin
