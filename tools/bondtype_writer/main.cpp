// Writes the built-in security types table as a BONDTYPE file: the fifteen default rows of the
// program's own table, 52 bytes each, back to back, 780 bytes with no header. The build runs it
// so that the program finds BONDTYPE beside itself. Usage: bondtype_writer <output file>.
// The file is written beside its final name and renamed into place, so a failed run never
// leaves a short BONDTYPE behind. Exit status 0 on success, 1 on a write failure, 2 on misuse.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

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
  std::filesystem::path staging = target;
  staging += ".tmp";

  std::error_code error;
  if (!write_rows(staging, tarvelin::default_security_types())) {
    std::fprintf(stderr, "bondtype_writer: cannot write %s\n", staging.c_str());
    std::filesystem::remove(staging, error);
    return 1;
  }
  std::filesystem::rename(staging, target, error);
  if (error) {
    std::fprintf(stderr, "bondtype_writer: cannot rename %s to %s: %s\n", staging.c_str(),
                 target.c_str(), error.message().c_str());
    std::filesystem::remove(staging, error);
    return 1;
  }
  return 0;
}
