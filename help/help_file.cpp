/*
 * Records a regular file's size once at opening, then serves reads by absolute offset from one
 * descriptor that the object owns until destruction.
 */
#include "help/help_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace tarvelin {

std::shared_ptr<HelpFile> HelpFile::open(const std::string& path, Links links) {
  // Non-blocking, so that opening a FIFO does not wait for a writer; reads of a regular file
  // are not affected by it.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::refuse ? O_NOFOLLOW : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return nullptr;
  struct stat info {};
  // Examines the open descriptor, not the path, which could name another file by now.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  try {
    return std::shared_ptr<HelpFile>(new HelpFile(fd, static_cast<std::uint64_t>(info.st_size)));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return nullptr;
  }
}

HelpFile::~HelpFile() { ::close(fd_); }

bool HelpFile::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
  // Testing the offset first keeps the subtraction from wrapping: with size 100 and offset 90, 20
  // bytes exceed the 10 left.
  if (offset > size_ || out.size() > size_ - offset) return false;
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file shrank after opening; retrying would loop for ever.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace tarvelin
