/*
 * Sorts what stands at a path by the mode bits of a single lstat call, and words the kinds a
 * message has to name.
 */
#include "store/file_kind.h"

#include <sys/stat.h>

namespace tarvelin {

FileKind file_kind(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return FileKind::missing;
  if (S_ISREG(info.st_mode)) return FileKind::regular;
  if (S_ISLNK(info.st_mode)) return FileKind::symlink;
  if (S_ISDIR(info.st_mode)) return FileKind::directory;
  return FileKind::other;
}

const char* file_kind_text(FileKind kind) {
  switch (kind) {
    case FileKind::symlink: return "a symbolic link";
    case FileKind::directory: return "a directory";
    // Takes FileKind::other; missing and regular would get this wording too.
    default: return "a FIFO, a device or a socket";
  }
}

}  // namespace tarvelin
