// What stands at a path of the file system, looked at without following a symbolic link there:
// the security database's files must be plain files of their own folder, so a link, a folder, a
// FIFO or a device where one belongs is named as what it is and never opened through. Only
// looks; never opens, creates or changes anything.
#pragma once

#include <string>

namespace tarvelin {

enum class FileKind {
  missing,    // nothing there (a dangling symbolic link is a link, not missing)
  regular,    // a plain file
  symlink,    // a symbolic link, whatever it points at
  directory,
  other,      // a FIFO, a device or a socket
};

// The kind of what stands at path (lstat); missing also when it cannot be looked at.
FileKind file_kind(const std::string& path);

// How a message names a kind that is neither missing nor regular: "a symbolic link", "a
// directory", "a FIFO, a device or a socket". Requires: kind is one of those three.
const char* file_kind_text(FileKind kind);

}  // namespace tarvelin
