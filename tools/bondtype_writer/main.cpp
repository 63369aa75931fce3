// Writes the built-in security types table as a BONDTYPE file: the fifteen default rows of the
// program's own table, 52 bytes each, back to back, 780 bytes with no header. The build runs it
// so that the program finds BONDTYPE beside itself. Usage: bondtype_writer <output file>.
// An existing file is the user's table and is never replaced: the writer then changes nothing and
// says so. The rows are written beside the final name and linked into place only where no file
// is, so a failed run never leaves a short BONDTYPE behind and a file that appears meanwhile is
// kept. Exit status 0 when the file holds a table (written now or kept), 1 on a write failure,
// 2 on misuse.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "forms/program_locale.h"
#include "types/security_types.h"

namespace {

bool write_rows(const std::filesystem::path& path, const tarvelin::SecurityTypeRows& rows) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(rows.data()), std::streamsize{sizeof(rows)});
  file.close();
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  tarvelin::use_program_locale();
  if (argc != 2) {
    std::fputs("usage: bondtype_writer <output file>\n", stderr);
    return 2;
  }
  const std::filesystem::path target = argv[1];
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(target, error))) {
    std::printf("bondtype_writer: %s exists and is kept\n", target.c_str());
    return 0;
  }
  std::filesystem::path staging = target;
  staging += ".tmp";

  if (!write_rows(staging, tarvelin::default_security_types())) {
    std::fprintf(stderr, "bondtype_writer: cannot write %s\n", staging.c_str());
    std::filesystem::remove(staging, error);
    return 1;
  }
  // link() never replaces: a file that came meanwhile stays as it is.
  const int linked = ::link(staging.c_str(), target.c_str());
  const int link_error = errno;
  std::filesystem::remove(staging, error);
  if (linked != 0 && link_error != EEXIST) {
    std::fprintf(stderr, "bondtype_writer: cannot create %s: %s\n", target.c_str(), std::strerror(link_error));
    return 1;
  }
  return 0;
}
