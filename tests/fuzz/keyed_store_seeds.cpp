// Writes the seed inputs of the keyed-store fuzz target into the folder given as its argument:
// security databases made by the keyed-store driver itself (empty; three securities, two of
// them with the same description; the data file without its key file), each in the target's
// input form. Run by scripts/fuzz.sh, so the seeds follow the store's current layout; a copy
// lives in tests/fuzz/corpus/keyed_store. Exit status 0, or 1 when a database cannot be made.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/security_record.h"
#include "store/keyed_store_driver.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/keyed_store_input.h"

namespace tarvelin::fuzz {
namespace {

SecurityRecord security(const char* id, const char* description, const char* maturity, double coupon) {
  SecurityRecord r{};
  std::snprintf(r.id, sizeof r.id, "%s", id);
  std::snprintf(r.descript, sizeof r.descript, "%s", description);
  std::memcpy(r.maturity, maturity, 6);
  std::memcpy(r.settle, "950115", 6);
  r.sectype = 3;
  r.coupon = coupon;
  r.cuponperyr = 2;
  r.tarvelin_version = 1.0f;
  r.bond_version = 1.0f;
  return r;
}

// Makes a database in `folder` with the given records; false when the driver refuses.
bool make_database(const std::string& folder, std::initializer_list<SecurityRecord> records) {
  std::filesystem::create_directories(folder);
  const int handle = open_file(folder + "/TARVELIN", sizeof(SecurityRecord), kSecurityKeys,
                               kSecurityFields, 0, kKeyedStoreDriver);
  if (handle < 0) return false;
  for (SecurityRecord r : records) {
    if (add_rec(handle, &r) != RF_OK) return false;
  }
  return close_file(handle) == RF_OK;
}

void write_seed(const std::string& path, const Bytes& data, const Bytes& keys) {
  write_file(path, join_database_input(data, keys));
}

}  // namespace
}  // namespace tarvelin::fuzz

int main(int argc, char** argv) {
  using namespace tarvelin;
  using namespace tarvelin::fuzz;
  if (argc != 3) {
    std::fprintf(stderr, "usage: keyed_store_seeds PROGRAM_DIR OUTPUT_DIR\n");
    return 1;
  }
  const std::string out = argv[2];
  std::filesystem::create_directories(out);
  install_driver(kKeyedStoreDriver, keyed_store_driver());
  set_program_dir(argv[1]);
  if (init_file("bond", nullptr, nullptr, kKeyedStoreDriver) != RF_OK) return 1;

  ScratchDir scratch;
  const std::string empty = scratch.file("empty");
  const std::string three = scratch.file("three");
  if (!make_database(empty, {}) ||
      !make_database(three, {security("T1", "Bill", "960115", 0), security("B7", "Note", "050515", 6.25),
                             security("A3", "Note", "250815", 7.5)})) {
    std::fprintf(stderr, "keyed_store_seeds: the driver refused to make a database\n");
    return 1;
  }
  write_seed(out + "/empty_database", read_file(empty + "/TARVELIN.DAT"), read_file(empty + "/TARVELIN.K01"));
  write_seed(out + "/three_securities", read_file(three + "/TARVELIN.DAT"), read_file(three + "/TARVELIN.K01"));
  write_seed(out + "/data_file_alone", read_file(three + "/TARVELIN.DAT"), {});
  return 0;
}
