// A help file opened for reading: its size and bounded reads at any offset. One HelpFile is
// shared by every database of a file chain and closes when the last of them lets go. Reads never
// go past the file's size as it was at opening.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tarvelin {

class HelpFile {
 public:
  // Whether the last part of a path may be a symbolic link.
  enum class Links { follow, refuse };

  // Opens a regular file for reading. Answers nullptr when it cannot be opened, is not a
  // regular file (a FIFO, a device or a folder is refused at once, never waited on), is a
  // symbolic link while `links` refuses them, or memory runs out.
  static std::shared_ptr<HelpFile> open(const std::string& path, Links links = Links::follow);

  ~HelpFile();
  HelpFile(const HelpFile&) = delete;
  HelpFile& operator=(const HelpFile&) = delete;

  std::uint64_t size() const { return size_; }

  // Fills `out` from `offset`. Answers false, leaving `out` unspecified, when the range does not
  // lie within the file or the read comes up short.
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) const;

 private:
  HelpFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_;
  std::uint64_t size_;
};

}  // namespace tarvelin
