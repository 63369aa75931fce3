// Shared fixtures of the security database tests: a StoreUi that records what the user would
// see, a temporary folder removed afterwards, and security records to store.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/security_record.h"
#include "store/flat_file_driver.h"
#include "store/keyed_store_driver.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "store/store_ui.h"

namespace tarvelin::testing {

// Records messages and ends of run instead of showing or exiting.
class RecordingUi final : public StoreUi {
 public:
  RecordingUi() { set_store_ui(this); }
  ~RecordingUi() override { set_store_ui(nullptr); }
  void show_message(std::string_view text) override { messages.emplace_back(text); }
  void end_run(int exit_status, std::string_view diagnostic) override {
    exit_statuses.push_back(exit_status);
    diagnostics.emplace_back(diagnostic);
  }
  std::vector<std::string> messages;
  std::vector<int> exit_statuses;
  std::vector<std::string> diagnostics;
};

class TempDir {
 public:
  explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "tarvelin-store-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A folder for scratch files that need no disk: the memory file system when there is one. For
// tests that make and change many small databases, whose every commit waits for the disk.
inline std::filesystem::path memory_scratch_base() {
  std::error_code error;
  return std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                          : std::filesystem::temp_directory_path();
}

// Opens the security database at path (a file or a connection string) as the program opens it:
// its records, keys and fields with the program's open options, on the keyed store.
inline int open_security_database(std::string_view path) {
  constexpr int kProgramOpenOptions = 20;  // those of store/security_records.cpp
  return open_file(path, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, kProgramOpenOptions,
                   kKeyedStoreDriver);
}

// The folder where the build puts the program's companion files, bond.dbd among them.
inline std::string runtime_dir() { return TARVELIN_TEST_RUNTIME_DIR; }

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both drivers installed and started as the program starts them, messages on.
inline void start_record_files() {
  install_driver(kKeyedStoreDriver, keyed_store_driver());
  install_driver(kFlatFileDriver, flat_file_driver());
  set_program_dir(runtime_dir());
  set_messages_off(false);
  ASSERT_EQ(init_file("bond", nullptr, nullptr, kKeyedStoreDriver), RF_OK);
  ASSERT_EQ(init_file("bond", nullptr, nullptr, kFlatFileDriver), RF_OK);
}

// Copies text into a fixed-width record field: at most the field's width, zero-ended only when
// shorter, as the record keeps it (the record is zero-filled beforehand).
template <std::size_t N>
inline void copy_field_text(char (&field)[N], const char* text) {
  std::memcpy(field, text, std::min(std::strlen(text), N));
}

// A security with every kind of field filled, so that a round trip shows any field it loses.
inline SecurityRecord make_security(const char* id, const char* description, double coupon = 8.5) {
  SecurityRecord r{};
  copy_field_text(r.id, id);
  std::memcpy(r.descript, description, std::min(std::strlen(description), sizeof r.descript - 1));
  r.sectype = 3;
  r.cpntype = CPN_SEMIANNUAL;
  r.acctbasis = BASIS_ACT_ACT;
  r.roundmeth = ROUND_HALF_UP;
  r.pricedigit = 6;
  r.coupon = coupon;
  std::memcpy(r.maturity, "150515", 6);
  r.dmaturity_y = 2015; r.dmaturity_m = 5; r.dmaturity_d = 15;
  r.tradevalue = 99.16;
  r.tradebasis = BASIS_PRICE_32NDS;
  std::memcpy(r.issue, "851115", 6);
  r.dissue_y = 1985; r.dissue_m = 11; r.dissue_d = 15;
  r.cuponperyr = 2;
  r.yldmethod = YLD_SIA;
  r.concession = -0.125;
  std::memcpy(r.calldate, "550101", 6);  // 2055: the last year of the two-digit rule
  r.callprice = 101.5;
  r.cpntaxrate = 28;
  r.paramt = 1000;
  r.revestment = 7.25;
  r.partype = PAR_INTEREST_BEARING;
  r.tarvelin_version = 1.0f;
  r.bond_version = 1.0f;
  return r;
}

inline std::string id_of(const SecurityRecord& r) { return std::string(r.id, strnlen(r.id, 9)); }

}  // namespace tarvelin::testing
