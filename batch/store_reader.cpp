#include "batch/store_reader.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/security_record.h"
#include "store/database_choice.h"
#include "store/day_number.h"
#include "store/keyed_store_driver.h"
#include "store/postgres_backend.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "store/store_ui.h"

namespace tarvelin::batch {

namespace {

// The record type of the security database in the store dictionary.
constexpr const char* kStoreRecordType = "bond";
constexpr int kOneTry = 0;  // lock retries: a record locked by the calculator is reported at once
constexpr int kExitFileError = 1;

// The store's messages on standard error; its fatal errors end the run with status 1.
class BatchStoreUi final : public StoreUi {
 public:
  void show_message(std::string_view text) override {
    std::fprintf(stderr, "tarvelin-batch: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  void end_run(int, std::string_view diagnostic) override {
    if (!diagnostic.empty())
      std::fprintf(stderr, "tarvelin-batch: %.*s\n", static_cast<int>(diagnostic.size()), diagnostic.data());
    std::exit(kExitFileError);
  }
};

bool readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// A database is only read: one that is not there is refused, never made by the open.
bool database_there(const std::string& name, std::string& error) {
  if (!is_server_database(name)) {
    for (const std::string& file : {name + ".DAT", name + ".K01"}) {
      if (!readable(file)) {
        error = "the security database " + name + " has no readable file " + file;
        return false;
      }
    }
    return true;
  }
  std::string reason;
  switch (look_at_server_database(name, reason)) {
    case ServerLook::present: return true;
    case ServerLook::absent: error = "the database " + shown_database_name(name) + " holds no securities"; break;
    case ServerLook::unreachable:
      error = "no connection to the database " + shown_database_name(name) + ": " + reason;
      break;
  }
  return false;
}

}  // namespace

int open_security_database(const std::string& program_dir, const std::string& name, int window_start,
                           std::string& error) {
  static BatchStoreUi ui;
  set_store_ui(&ui);
  if (!database_there(name, error)) return -1;
  set_stored_date_window(window_start);
  install_driver(kKeyedStoreDriver, keyed_store_driver());
  set_program_dir(program_dir);
  if (init_file(kStoreRecordType, nullptr, nullptr, kKeyedStoreDriver) != RF_OK) {
    error = "the record store cannot start";
    return -1;
  }
  const int handle = open_file(name, sizeof(SecurityRecord), kSecurityKeys, kSecurityFields, 0, kKeyedStoreDriver);
  if (handle < 0) {
    error = "the security database " + shown_database_name(name) + " cannot be opened";
    return -1;
  }
  if (select_key(handle, kSecurityIdKey, MATCH_PARTIAL, kOneTry) != RF_OK) {
    close_file(handle);
    error = "the security database " + shown_database_name(name) + " has no Security ID key";
    return -1;
  }
  return handle;
}

void close_security_database(int handle) {
  if (handle >= 0) close_file(handle);  // nothing was written: a failed close loses nothing
  set_store_ui(nullptr);
}

}  // namespace tarvelin::batch
