#include "store/database_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "forms/message_box.h"
#include "store/database_choice.h"
#include "store/file_kind.h"
#include "store/postgres_backend.h"

namespace tarvelin {
namespace {

constexpr int kBuildPathHelp = 1013;
constexpr int kCreateDatabaseHelp = 1012;
constexpr int kMaxNameCharacters = 8;       // letters and digits of one name part
constexpr int kMaxExtensionCharacters = 3;  // letters and digits after a name part's "."
constexpr const char* kPointer = "\x18";     // the up arrow of the display character set

bool empty_refused(std::string_view name) {
  if (!name.empty()) return false;
  message_box("You must input a value for this field.");
  return true;
}

bool file_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool empty_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

bool directory_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool readable_and_writable(const std::string& path) { return ::access(path.c_str(), R_OK | W_OK) == 0; }

bool access_refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The folder that holds a database's files: the name's folder part, else the current folder.
std::string folder_of(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// The current folder by its path; a folder deleted under the running program still has one.
std::string current_folder_path() {
  char path[PATH_MAX];
  if (::getcwd(path, sizeof path) != nullptr) return path;
  const ssize_t n = ::readlink("/proc/self/cwd", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string link(path, static_cast<std::size_t>(n));
  constexpr std::string_view kDeleted = " (deleted)";
  if (link.ends_with(kDeleted)) link.resize(link.size() - kDeleted.size());
  return link;
}

std::string folder_shown(const std::string& folder) { return folder == "." ? current_folder_path() : folder; }

// A folder removed while the program has it as its current folder still answers to its name,
// with no link left to it.
bool folder_exists(const std::string& folder) {
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_nlink > 0;
}

// The folder of the database must still be there. False after saying so.
bool folder_present(const std::string& name) {
  const std::string folder = folder_of(name);
  if (folder_exists(folder)) return true;
  message_box("The folder of the database\n  %s\ndoes not exist.", folder_shown(folder).c_str());
  return false;
}

// A Save writes the database's files and, beside them, the journal that makes each change whole:
// in a folder the program may not write, nothing can be saved. False after saying so.
bool folder_writable(const std::string& name) {
  const std::string folder = folder_of(name);
  if (::access(folder.c_str(), W_OK) == 0) return true;
  message_box("The folder of the database\n  %s\nis not writable: nothing can be saved there.",
              folder_shown(folder).c_str());
  return false;
}

// Both files of the database must be plain files where they stand: a symbolic link (dangling or
// not) would have the database read or created elsewhere, a folder or a FIFO cannot hold it.
// False after naming the first that is not.
bool files_plain(const std::string& name) {
  for (const std::string& path : {data_file_name(name), key_file_name(name)}) {
    const FileKind kind = file_kind(path);
    if (kind == FileKind::missing || kind == FileKind::regular) continue;
    message_box("Cannot use the database file\n  %s\nIt is %s, not a plain file.", path.c_str(),
                file_kind_text(kind));
    return false;
  }
  return true;
}

// Where the path walk stands: before anything, after a name part's first letter, inside a name
// part, after a "/", after "." or "..", inside an extension.
enum class PathState { start, first_letter, name, separator, dot, dot_dot, extension };

// How one character of the walk ends.
enum class Step { go, refuse, refused_already };

bool letter(char c) { return c >= 'A' && c <= 'Z'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The walk of Save's check over the database name, creating the folders on it.
class PathCheck {
 public:
  explicit PathCheck(std::string_view name) : text_(name) {}

  bool run() {
    for (std::size_t i = 0; i <= text_.size(); ++i) {
      const Step step = i == text_.size() ? at_end() : at(i);
      if (step == Step::refused_already) return false;
      if (step == Step::refuse) {
        // The pointer stands under the offending character, two columns in like the path above
        // it. A "^" in a message box text starts a highlight, so the pointer is the display
        // character of an up arrow, which plain terminals show as "^".
        message_box("Badly formed file path:\n  %s\n%*s", text_.c_str(), static_cast<int>(i) + 3, kPointer);
        return false;
      }
      if (finished_) return final_check();
    }
    return false;
  }

 private:
  Step at(std::size_t i) {
    const char c = text_[i];
    const bool part_character = letter(c) || digit(c);
    switch (state_) {
      case PathState::start:
        if (letter(c)) return to(PathState::first_letter, 1);
        if (digit(c)) return to(PathState::name, 1);
        if (c == '.') return to(PathState::dot, 0);
        if (c == '/') return to(PathState::separator, 0);
        return Step::refuse;
      case PathState::first_letter:
      case PathState::name:
        if (part_character) {
          if (count_ == kMaxNameCharacters) return Step::refuse;
          return to(PathState::name, count_ + 1);
        }
        if (c == '.') return to(PathState::extension, 0);
        if (c == '/') return folder_then_separator(i);
        return Step::refuse;
      case PathState::separator:
        if (part_character) return to(PathState::name, 1);
        if (c == '.') return to(PathState::dot, 0);
        return Step::refuse;
      case PathState::dot:
        if (c == '.') return to(PathState::dot_dot, 0);
        if (c == '/') return to(PathState::separator, 0);
        return Step::refuse;
      case PathState::extension:
        if (part_character) {
          if (count_ == kMaxExtensionCharacters) return Step::refuse;
          return to(PathState::extension, count_ + 1);
        }
        if (c == '/') return folder_then_separator(i);
        return Step::refuse;
      case PathState::dot_dot:
        if (c == '/') return folder_then_separator(i);
        return Step::refuse;
    }
    return Step::refuse;
  }

  // A database name ends in a name part without extension.
  Step at_end() {
    if (state_ != PathState::first_letter && state_ != PathState::name) return Step::refuse;
    finished_ = true;
    return Step::go;
  }

  Step to(PathState state, int count) {
    state_ = state;
    count_ = count;
    return Step::go;
  }

  // The folder that ends before the "/" at `slash` must exist: it is created, once the user has
  // agreed to build the path, which one answer covers for the whole check.
  Step folder_then_separator(std::size_t slash) {
    const std::string folder = text_.substr(0, slash);
    if (!directory_exists(folder)) {
      if (!agreed_) {
        if (ask_yes_no(kBuildPathHelp,
                       "The path %s doesn't exist.\nDo you want to build the entire path\n"
                       "by creating any subdirectories needed?\nPress F1 for details.",
                       folder.c_str()) != 1) {
          return Step::refused_already;
        }
        agreed_ = true;
      }
      if (::mkdir(folder.c_str(), 0777) != 0) {
        message_box("Can't create directory\n  %s\n", folder.c_str());
        return Step::refused_already;
      }
    }
    return to(PathState::separator, 0);
  }

  bool final_check() const {
    if (!folder_present(text_) || !files_plain(text_) || !folder_writable(text_)) return false;
    const std::string data = data_file_name(text_);
    const std::string key = key_file_name(text_);
    const bool data_exists = file_exists(data);
    const bool key_exists = file_exists(key);
    if (data_exists && key_exists) return true;
    // An empty data file alone is what a first Save whose creation failed leaves behind: it holds
    // no database, and the next Save creates the database in it as if neither file existed.
    const bool failed_creation = data_exists && !key_exists && empty_file(data);
    if ((data_exists || key_exists) && !failed_creation) {
      message_box("Only one of these needed files exists:\n  %s\n  %s\nYou cannot use this database name\n"
                  "until you delete the file\n  %s",
                  data.c_str(), key.c_str(), data_exists ? data.c_str() : key.c_str());
      return false;
    }
    // Agreeing to build the path also agreed to a new database in it.
    if (agreed_) return true;
    return ask_yes_no(kCreateDatabaseHelp, "The database\n  %s\ndoes not exist.  Create it?",
                      text_.c_str()) == 1;
  }

  std::string text_;
  PathState state_ = PathState::start;
  int count_ = 0;
  bool agreed_ = false;
  bool finished_ = false;
};

// A database on a server is there when the server holds the store's schema; it is made by the
// Save that agrees to it. An unreachable server refuses both checks, naming it.
ServerLook look_at_server(const std::string& name) {
  std::string reason;
  const ServerLook look = look_at_server_database(name, reason);
  if (look == ServerLook::unreachable) message_box("%s", no_connection_message(name, reason).c_str());
  return look;
}

bool server_database_exists(const std::string& name, int field_width) {
  const ServerLook look = look_at_server(name);
  if (look == ServerLook::absent) {
    message_box("Unable to find database\n  %.*s", field_width, shown_database_name(name).c_str());
  }
  return look == ServerLook::present;
}

bool server_database_for_save(const std::string& name) {
  const ServerLook look = look_at_server(name);
  if (look != ServerLook::absent) return look == ServerLook::present;
  return ask_yes_no(kCreateDatabaseHelp, "The database\n  %s\ndoes not exist.  Create it?",
                    shown_database_name(name).c_str()) == 1;
}

}  // namespace

std::string data_file_name(std::string_view name) { return std::string(name) + ".DAT"; }
std::string key_file_name(std::string_view name) { return std::string(name) + ".K01"; }

bool check_database_exists(std::string_view name, int field_width) {
  if (empty_refused(name)) return false;
  const std::string text(name);
  if (is_server_database(text)) return server_database_exists(text, field_width);
  if (!folder_present(text) || !files_plain(text)) return false;
  errno = 0;
  if (readable_and_writable(data_file_name(name)) && readable_and_writable(key_file_name(name))) return true;
  const int error = errno;
  if (access_refused(error)) {
    message_box("Unable to read or write database\n  %.*s", field_width, text.c_str());
  } else {
    message_box("Unable to find database\n  %.*s", field_width, text.c_str());
  }
  return false;
}

bool check_database_for_save(std::string_view name) {
  if (empty_refused(name)) return false;
  if (is_server_database(name)) return server_database_for_save(std::string(name));
  return PathCheck(name).run();
}

}  // namespace tarvelin
