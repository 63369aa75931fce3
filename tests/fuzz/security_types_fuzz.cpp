// Fuzz target of the BONDTYPE loader: arbitrary bytes loaded as the security types file (rows
// with codes out of range refused), then the type-name list and, for every row and for indexes
// outside the table, apply_type and refresh_conventions on a record. The bytes after the file's
// 780 are the record's starting contents (the loader ignores them), so the record's sectype is
// arbitrary too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tests/fuzz/fuzz_support.h"
#include "types/security_types.h"

namespace tarvelin::fuzz {
namespace {

constexpr std::size_t kFileSize = sizeof(SecurityTypeRows);

// Codes a calculation knows: coupon type 1 to 4, accounting basis 1 to 4, yield method 1 to 5,
// rounding method 1 or 2, price digits 0 to 14.
bool known_codes(const SecurityType& row) {
  return row.cpntype >= 1 && row.cpntype <= 4 && row.acctbasis >= 1 && row.acctbasis <= 4 && row.yldmeth >= 1 &&
         row.yldmeth <= 5 && row.roundmeth >= 1 && row.roundmeth <= 2 && row.pricedigit >= 0 && row.pricedigit <= 14;
}

// The row the file gives: its bytes where it has them, the defaults elsewhere.
SecurityType file_row(std::span<const std::uint8_t> file, int index) {
  SecurityType row = default_security_types()[static_cast<std::size_t>(index)];
  const std::size_t begin = static_cast<std::size_t>(index) * sizeof(SecurityType);
  if (file.size() > begin) {
    const std::size_t count = std::min(sizeof(SecurityType), file.size() - begin);
    std::memcpy(&row, file.data() + begin, count);
  }
  return row;
}

void check_names(const SecurityTypes& table) {
  const auto names = table.type_names();
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    const char* name = table.type_name(i);
    check(names[static_cast<std::size_t>(i)] == name, "the list items are the row names");
    const std::size_t length = strnlen(name, kTypeNameWidth + 1);
    check(length <= kTypeNameWidth, "a type name holds at most 40 characters and its NUL");
    check(std::memcmp(name, table.row(i).name, length) == 0, "a type name is its row's name");
    check(length == kTypeNameWidth || table.row(i).name[length] == '\0',
          "a type name ends at the first NUL of its row");
  }
}

void check_conventions(const SecurityTypes& table, const SecurityRecord& start) {
  for (int index = -2; index < kSecurityTypeCount + 2; ++index) {
    SecurityRecord record = start;
    const bool applied = table.apply_type(index, record);
    const bool in_table = index >= 0 && index < kSecurityTypeCount;
    check(applied == in_table, "apply_type accepts exactly the rows of the table");
    if (!applied) {
      check(std::memcmp(&record, &start, sizeof record) == 0, "a refused type leaves the record");
      continue;
    }
    const SecurityType& row = table.row(index);
    check(record.sectype == index && record.cpntype == row.cpntype &&
              record.acctbasis == row.acctbasis && record.roundmeth == row.roundmeth &&
              record.pricedigit == row.pricedigit && record.yldmethod == row.yldmeth,
          "apply_type copies the row's conventions");
    record.yldmethod = static_cast<int16_t>(~row.yldmeth);
    SecurityRecord refreshed = record;
    check(table.refresh_conventions(refreshed), "a chosen type refreshes");
    check(refreshed.yldmethod == record.yldmethod, "refresh keeps the user's yield method");
    check(std::memcmp(&refreshed, &record, sizeof record) == 0,
          "refreshing right after choosing changes nothing");
  }
  SecurityRecord record = start;
  const bool refreshed = table.refresh_conventions(record);
  check(refreshed == (start.sectype >= 0 && start.sectype < kSecurityTypeCount),
        "refresh accepts exactly the rows of the table");
  if (!refreshed) check(std::memcmp(&record, &start, sizeof record) == 0, "a refused refresh leaves the record");
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  using namespace tarvelin::fuzz;
  static ScratchDir dir;
  const std::string path = dir.file("BONDTYPE");
  const std::span<const std::uint8_t> file(data, size);
  write_file(path, file);

  SecurityTypes table;
  check(table.load(path) == (size >= kFileSize), "a load succeeds exactly when all 780 bytes are read");
  for (int i = 0; i < kSecurityTypeCount; ++i) {
    const SecurityType given = file_row(file, i);
    const bool refused = !known_codes(given);
    const SecurityType& expected = refused ? default_security_types()[static_cast<std::size_t>(i)] : given;
    check(std::memcmp(&table.row(i), &expected, sizeof expected) == 0,
          "each row holds the file's bytes, or its default where the file ends or has codes out of range");
    check(table.refused_rows().test(static_cast<std::size_t>(i)) == refused, "exactly the rows out of range are refused");
  }
  check_names(table);

  SecurityRecord record{};
  if (size > kFileSize) {
    std::memcpy(&record, data + kFileSize, std::min(sizeof record, size - kFileSize));
  }
  check_conventions(table, record);
  return 0;
}
