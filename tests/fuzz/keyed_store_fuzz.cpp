// Fuzz target of the keyed-store driver: an arbitrary security database (the data file and the
// key file, see keyed_store_input.h) opened through the record-file layer as the program opens
// TARVELIN, then walked first to last and last to first along both keys and searched by the last
// record read. Every call must answer a status of the layer and never end the run; an open that
// fails must leave both files byte for byte as they were, and so must the read-only walk (but for
// the journal mode the driver sets on a file in write-ahead-log mode).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/security_record.h"
#include "store/keyed_store_driver.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "store/store_ui.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/keyed_store_input.h"

namespace tarvelin::fuzz {
namespace {

constexpr int kStepsPerWalk = 40;

// Messages are dropped; a damaged database must never end the run.
class QuietUi final : public StoreUi {
 public:
  void show_message(std::string_view) override {}
  void end_run(int, std::string_view diagnostic) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(diagnostic.size()), diagnostic.data());
    check(false, "a damaged database never ends the run");
  }
};

bool layer_status(int status) { return status <= RF_OK && status >= RF_RECORD_CHANGED; }

struct Store {
  ScratchDir dir;
  QuietUi ui;
  std::string path = dir.file("TARVELIN");

  Store() {
    write_file(dir.file("bond.dbd"), read_file(TARVELIN_FUZZ_DICTIONARY));
    set_store_ui(&ui);
    install_driver(kKeyedStoreDriver, keyed_store_driver());
    set_program_dir(dir.path().string());
    check(init_file("bond", nullptr, nullptr, kKeyedStoreDriver) == RF_OK, "the driver starts");
  }

  void clear() const {
    for (const char* suffix : {".DAT", ".K01", ".DAT-journal", ".K01-journal", ".DAT-wal", ".DAT-shm"}) {
      std::filesystem::remove(path + suffix);
    }
  }
};

// Steps along the current key from one end towards the other, a bounded number of steps.
void walk(int handle, int (*end)(int, void*), int (*step)(int, void*), SecurityRecord& record) {
  int status = end(handle, &record);
  check(layer_status(status), "the first or last record answers a status");
  for (int n = 0; status == RF_OK && n < kStepsPerWalk; ++n) {
    status = step(handle, &record);
    check(layer_status(status), "a step answers a status");
  }
}

void walk_keys(int handle) {
  SecurityRecord record{};
  for (const int key : {kSecurityIdKey, kSecurityDescriptionKey}) {
    check(select_key(handle, key, MATCH_PARTIAL, 0) == RF_OK, "the file has both keys");
    walk(handle, first_rec, next_rec, record);
    walk(handle, last_rec, prev_rec, record);
    check(select_key(handle, key, MATCH_EXACT, 0) == RF_OK, "an exact match mode is taken");
    SecurityRecord found = record;
    check(layer_status(find_rec(handle, &found)), "a find answers a status");
    check(layer_status(next_rec(handle, &found)), "a step among equal keys answers a status");
  }
}

// A database file in write-ahead-log mode (its header's write or read version 2): the driver
// turns it to a rollback journal as it opens it, which rewrites the header, so that a change
// over both files commits atomically.
bool write_ahead_log(std::span<const std::uint8_t> file) {
  return file.size() >= 20 && (file[18] == 2 || file[19] == 2);
}

bool unchanged(const std::string& file, std::span<const std::uint8_t> before) {
  if (before.empty()) return !std::filesystem::exists(file) || std::filesystem::file_size(file) == 0;
  const Bytes after = read_file(file);
  return std::equal(after.begin(), after.end(), before.begin(), before.end());
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  using namespace tarvelin::fuzz;
  static Store store;
  store.clear();
  const DatabaseFiles files = split_database_input(std::span(data, size));
  if (!files.data.empty()) write_file(store.path + ".DAT", files.data);
  if (!files.keys.empty()) write_file(store.path + ".K01", files.keys);

  const int handle = open_file(store.path, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 0,
                               kKeyedStoreDriver);
  if (handle < 0) {
    check(layer_status(handle), "a failed open answers a status");
    check(unchanged(store.path + ".DAT", files.data), "a failed open leaves the data file");
    check(unchanged(store.path + ".K01", files.keys), "a failed open leaves the key file");
    return 0;
  }
  if (!files.data.empty()) {
    walk_keys(handle);
    if (!write_ahead_log(files.data) && !write_ahead_log(files.keys)) {
      check(unchanged(store.path + ".DAT", files.data), "reading a database leaves the data file");
      check(unchanged(store.path + ".K01", files.keys), "reading a database leaves the key file");
    }
  }
  check(close_file(handle) == RF_OK, "an open file closes");
  return 0;
}
