// Shared pieces of the fuzz targets: a scratch folder for the files a reader opens, made once per
// fuzzing process and removed at its end, and whole-file reads and writes. A target stops the run
// with check() when an answer breaks its reader's contract, so libFuzzer keeps the input.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace tarvelin::fuzz {

using Bytes = std::vector<std::uint8_t>;

// Ends the run with the broken expectation when `holds` is false.
inline void check(bool holds, const char* expectation) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", expectation);
  std::abort();
}

// A folder of its own for this process, inside TARVELIN_FUZZ_SCRATCH when it is set (scripts/fuzz.sh
// sets it and removes it afterwards, also after a run that stopped on a finding), else on a
// memory file system when there is one, so that the many small writes of a fuzzing run cost little.
class ScratchDir {
 public:
  ScratchDir() {
    const char* given = std::getenv("TARVELIN_FUZZ_SCRATCH");
    const std::filesystem::path base =
        given != nullptr && *given != '\0'         ? std::filesystem::path(given)
        : std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                    : std::filesystem::temp_directory_path();
    std::string pattern = (base / "tarvelin-fuzz-XXXXXX").string();
    check(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  check(static_cast<bool>(out), "the scratch file can be written");
}

inline Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tarvelin::fuzz
