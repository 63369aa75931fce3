#include "store/keyed_store_driver.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "store/database_choice.h"
#include "store/keyed_store_backend.h"
#include "store/keyed_store_layout.h"
#include "store/postgres_backend.h"
#include "store/sqlite_backend.h"
#include "store/store_dictionary.h"
#include "store/store_ui.h"

namespace tarvelin {
namespace {

// A position "where the value would stand": before every record that has the value.
constexpr std::int64_t kBeforeEqualValues = std::numeric_limits<std::int64_t>::min();

// Where a handle stands in its current key's order: on the entry (value, rec), or with rec
// kBeforeEqualValues just before the entries of value.
struct Position {
  bool set = false;
  KeyEntry entry;
};

struct KeyedFile {
  std::shared_ptr<KeyedDatabase> database;
  std::unique_ptr<KeyedTable> table;  // over the database, so it goes first
  KeyedLayout layout;
  int key = 0;                 // dictionary key of the current key
  Position position;
  std::int64_t current = 0;    // record number of the current record, 0 for none
  int direction = 1;           // 1 after a step forward, 0 after a step back
};

struct DriverState {
  std::string name;
  std::string program_dir;
  std::array<std::optional<KeyedFile>, kMaxOpenFiles> files;
  std::map<std::string, std::weak_ptr<KeyedDatabase>> databases;  // by the path opened
};

DriverState state;

// ----- reports and statuses

void show(const std::string& text) {
  if (!messages_off()) store_ui().show_message(text);
}

const std::string& shown_of(int handle) {
  static const std::string none;
  const FileSlot* slot = file_slot(handle);
  return slot != nullptr ? slot->shown : none;
}

const std::string& path_of(int handle) {
  static const std::string none;
  const FileSlot* slot = file_slot(handle);
  return slot != nullptr ? slot->path : none;
}

// The driver's own report of a store failure; answers RF_DRIVER_REPORTED.
int report(int handle, const StoreError& error, const char* tag) {
  const std::string who = error.source + " error" + (error.code.empty() ? "" : " " + error.code);
  char text[2048];
  if (handle >= 0) {
    std::snprintf(text, sizeof text, "%s:\n  \"%s\"\nFile %s\nRet Code %s", who.c_str(), error.message.c_str(),
                  shown_of(handle).c_str(), tag);
  } else {
    std::snprintf(text, sizeof text, "%s:\n  \"%s\"\nRet Code %s", who.c_str(), error.message.c_str(), tag);
  }
  show(text);
  return RF_DRIVER_REPORTED;
}

// A failure of the driver itself, not of a store.
StoreError misuse(const char* what) { return {"Keyed store", "misuse", what}; }

// The layer's status for a store's status, reporting the failures the layer has no words for.
int answer(int handle, StoreStatus status, const StoreError& error, const char* tag) {
  switch (status) {
    case StoreStatus::ok: return RF_OK;
    case StoreStatus::none: return RF_NOT_FOUND;
    case StoreStatus::locked: return RF_LOCKED;
    case StoreStatus::duplicate: return RF_DUPLICATE;
    case StoreStatus::missing: return RF_NO_FILE;
    case StoreStatus::lost:
      show(no_connection_message(path_of(handle), error.message));
      return RF_DRIVER_REPORTED;
    case StoreStatus::failed: break;
  }
  return report(handle, error, tag);
}

KeyedFile& file_of(int handle) { return *state.files[handle]; }

int answer(int handle, StoreStatus status, const char* tag) {
  return answer(handle, status, file_of(handle).database->last_error(), tag);
}

// ----- positions

StoredValue current_key_value(const KeyedFile& file, const FileSlot& slot, int key, const unsigned char* record) {
  return key_value_of(slot.fields[file.layout.key_field[key]], record);
}

// Reads the entry of the current key that the seek names into the buffer and stands on it.
StoreStatus seek(KeyedFile& file, const FileSlot& slot, Seek where, const KeyEntry* from, unsigned char* record) {
  KeyEntry entry;
  StoredRecord values;
  const StoreStatus status = file.table->seek(file.key, where, from, entry, values);
  if (status == StoreStatus::ok) {
    file.position = {true, entry};
    file.current = entry.rec;
    read_stored_record(slot, values, record);
  }
  return status;
}

// Reads the stored record numbered rec into the buffer.
StoreStatus read_stored(KeyedFile& file, const FileSlot& slot, std::int64_t rec, unsigned char* record) {
  StoredRecord values;
  const StoreStatus status = file.table->read(rec, values);
  if (status == StoreStatus::ok) read_stored_record(slot, values, record);
  return status;
}

// ----- opening

// The message shown when the store dictionary cannot be read or used: its file, and the line and
// reason its reader gives.
int dictionary_error(const std::string& path, std::string fault) {
  if (!fault.empty()) fault[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(fault[0])));
  show("Cannot use the store dictionary\n  " + path + "\n" + fault);
  return RF_DRIVER_REPORTED;
}

// The database under the slot's path: the one already open for it, or the server's database or
// the pair of files that the path names, opened (and created when it does not exist yet).
int connect(int handle, const FileSlot& slot, const StoreDictionary& dictionary, const DictionaryRecord& record,
            KeyedFile& file) {
  if (auto open = state.databases[slot.path].lock()) {
    file.database = std::move(open);
    return RF_OK;
  }
  OpenedDatabase opened = is_server_database(slot.path) ? open_postgres_database(slot.path, dictionary, record)
                                                        : open_sqlite_database(slot.path, record);
  if (!opened.database) {
    if (!opened.first_message.empty()) show(opened.first_message);
    return answer(handle, opened.status, opened.error, opened.tag);
  }
  file.database = std::move(opened.database);
  state.databases[slot.path] = file.database;
  return RF_OK;
}

// Removes every record of the file in one change.
int empty_file(int handle, KeyedFile& file) {
  KeyedDatabase& database = *file.database;
  StoreStatus status = database.begin_change();
  if (status == StoreStatus::ok) {
    status = file.table->empty();
    if (status == StoreStatus::ok) status = database.finish_change();
    else database.abandon_change();
  }
  return status == StoreStatus::ok ? RF_OK : answer(handle, status, database.last_error(), "DBV INIT");
}

// ----- the driver's operations

int start(int, const char* name) {
  state.name = name != nullptr ? name : "";
  if (state.name.size() > 14 || !plain_identifier(state.name)) {
    return report(-1, misuse("the driver name is not a plain identifier"), "START");
  }
  return RF_OK;
}

int before_open(int handle, const char* path) {
  // A server's connection string may hold a password: messages name the server instead.
  if (is_server_database(path)) set_file_shown_name(handle, shown_database_name(path));
  return RF_OK;
}

int open(int handle) {
  const FileSlot& slot = *file_slot(handle);
  std::string dictionary_path = state.program_dir;
  if (!dictionary_path.empty() && dictionary_path.back() != '/') dictionary_path += '/';
  dictionary_path += state.name + ".dbd";
  std::string fault;
  const std::optional<StoreDictionary> dictionary = read_store_dictionary(dictionary_path, &fault);
  const DictionaryRecord* record = dictionary ? dictionary->record(state.name) : nullptr;
  if (record == nullptr) {
    if (dictionary) fault = "it has no record type " + state.name;
    return dictionary_error(dictionary_path, fault);
  }
  KeyedFile file;
  int status = bind_layout(slot, *record, file.layout);
  if (status == RF_OK) status = connect(handle, slot, *dictionary, *record, file);
  if (status != RF_OK) return status;
  file.table = file.database->table(file.layout.column);
  if ((slot.options & kOptionEmptyOnOpen) != 0) status = empty_file(handle, file);
  if (status != RF_OK) return status;
  file.key = file.layout.dictionary_key.empty() ? 0 : file.layout.dictionary_key[slot.current_key];
  state.files[handle] = std::move(file);
  return RF_OK;
}

int close(int handle) {
  state.files[handle].reset();
  std::erase_if(state.databases, [](const auto& entry) { return entry.second.expired(); });
  return RF_OK;
}

int find(int handle, unsigned char* record) {
  const FileSlot& slot = *file_slot(handle);
  KeyedFile& file = file_of(handle);
  const bool exact = slot.match_mode != MATCH_PARTIAL;
  const KeyEntry target{current_key_value(file, slot, file.key, record), kBeforeEqualValues};
  const StoreStatus status = seek(file, slot, exact ? Seek::equal : Seek::at_least, &target, record);
  if (status == StoreStatus::ok) return RF_OK;
  if (status != StoreStatus::none) return answer(handle, status, "DBV FIND0");
  file.position = {true, target};
  file.current = 0;
  return exact ? RF_NOT_FOUND : RF_NO_MORE;
}

int end_record(int handle, unsigned char* record, Seek where, const char* tag) {
  const StoreStatus status = seek(file_of(handle), *file_slot(handle), where, nullptr, record);
  if (status == StoreStatus::ok) return RF_OK;
  return status == StoreStatus::none ? RF_NO_MORE : answer(handle, status, tag);
}

int first(int handle, unsigned char* record) { return end_record(handle, record, Seek::first, "DBV FIRST1"); }

int last(int handle, unsigned char* record) { return end_record(handle, record, Seek::last, "DBV LAST1"); }

// A step along the current key; at the end the record at that end is read again and the end's
// status answered, so the buffer holds the last record reached.
int step(int handle, unsigned char* record, bool forward) {
  KeyedFile& file = file_of(handle);
  if (!file.position.set) {
    const int status = forward ? first(handle, record) : last(handle, record);
    if (status == RF_OK) file.direction = forward ? 1 : 0;
    return status == RF_NO_MORE && !forward ? RF_NO_PRIOR : status;
  }
  const KeyEntry from = file.position.entry;
  const StoreStatus status = seek(file, *file_slot(handle), forward ? Seek::after : Seek::before, &from, record);
  if (status == StoreStatus::ok) {
    file.direction = forward ? 1 : 0;
    return RF_OK;
  }
  if (status != StoreStatus::none) return answer(handle, status, forward ? "DBV NEXT1" : "DBV PREV1");
  const int end = forward ? last(handle, record) : first(handle, record);
  if (end != RF_OK && end != RF_NO_MORE) return end;
  return forward ? RF_NO_MORE : RF_NO_PRIOR;
}

int next(int handle, unsigned char* record) { return step(handle, record, true); }
int previous(int handle, unsigned char* record) { return step(handle, record, false); }

int step_back(int handle, unsigned char* record) { return step(handle, record, file_of(handle).direction != 1); }

// The stores keep their own locks: each change is a transaction that holds what it writes for
// its length, and a record held by another program answers "locked" when it is written.
int no_lock(int, unsigned char*) { return RF_OK; }

// Neither store takes a user identifier from the layer: a login changes nothing.
int no_login(int, const LoginRecord*) { return RF_OK; }

// Carries the position over to a new current key: on the current record when there is one.
int key_changed(int handle) {
  const FileSlot& slot = *file_slot(handle);
  KeyedFile& file = file_of(handle);
  const int key = file.layout.dictionary_key[slot.current_key];
  if (key == file.key) return RF_OK;
  file.key = key;
  file.position.set = false;
  if (file.current == 0) return RF_OK;
  std::vector<unsigned char> stored(static_cast<size_t>(slot.record_length));
  const StoreStatus status = read_stored(file, slot, file.current, stored.data());
  if (status == StoreStatus::ok) {
    file.position = {true, {current_key_value(file, slot, key, stored.data()), file.current}};
    return RF_OK;
  }
  file.current = 0;
  return status == StoreStatus::none ? RF_OK : answer(handle, status, "DBV KEY");
}

int no_current_record(int handle, const char* tag) { return report(handle, misuse("no current record"), tag); }

// Finishes a change: commits it, or abandons it after a failure; answers the layer's status.
int end_change(int handle, KeyedDatabase& database, StoreStatus status, const char* tag) {
  if (status == StoreStatus::ok) status = database.finish_change();
  else database.abandon_change();
  return status == StoreStatus::ok ? RF_OK : answer(handle, status, database.last_error(), tag);
}

int add(int handle, unsigned char* record) {
  const FileSlot& slot = *file_slot(handle);
  KeyedFile& file = file_of(handle);
  KeyedDatabase& database = *file.database;
  StoreStatus status = database.begin_change();
  if (status != StoreStatus::ok) return answer(handle, status, "DBV ADD");
  const StoredRecord values = stored_record(slot, record);
  std::int64_t rec = 0;
  status = file.table->add(values, key_values(slot, file.layout, record), rec);
  const int answered = end_change(handle, database, status, "DBV ADD");
  if (answered == RF_OK) {
    file.position = {true, {current_key_value(file, slot, file.key, record), rec}};
    file.current = rec;
  }
  return answered;
}

// Begins a change of the current record and reads it as it is stored now. RF_OK with the change
// begun; otherwise the change is over and the status says why (RF_NOT_FOUND when another program
// deleted the record since it was read).
int begin_current_change(int handle, const char* tag, std::vector<unsigned char>& stored) {
  const FileSlot& slot = *file_slot(handle);
  KeyedFile& file = file_of(handle);
  KeyedDatabase& database = *file.database;
  if (file.current == 0) return no_current_record(handle, tag);
  StoreStatus status = database.begin_change();
  if (status != StoreStatus::ok) return answer(handle, status, tag);
  stored.resize(static_cast<size_t>(slot.record_length));
  status = read_stored(file, slot, file.current, stored.data());
  if (status == StoreStatus::ok) return RF_OK;
  database.abandon_change();
  if (status != StoreStatus::none) return answer(handle, status, tag);
  file.current = 0;
  return RF_NOT_FOUND;
}

int update(int handle, unsigned char* record) {
  const FileSlot& slot = *file_slot(handle);
  KeyedFile& file = file_of(handle);
  std::vector<unsigned char> stored;
  const int begun = begin_current_change(handle, "DBV UPD", stored);
  if (begun != RF_OK) return begun;
  const StoreStatus status = file.table->update(file.current, stored_record(slot, record),
                                                key_values(slot, file.layout, stored.data()),
                                                key_values(slot, file.layout, record));
  const int answered = end_change(handle, *file.database, status, "DBV UPD");
  if (answered == RF_OK) file.position = {true, {current_key_value(file, slot, file.key, record), file.current}};
  return answered;
}

int delete_current(int handle) {
  const FileSlot& slot = *file_slot(handle);
  KeyedFile& file = file_of(handle);
  std::vector<unsigned char> stored;
  const int begun = begin_current_change(handle, "DBV DEL1", stored);
  if (begun != RF_OK) return begun;
  StoreStatus status = file.table->remove(file.current, key_values(slot, file.layout, stored.data()));
  // Its schedule goes with it, in the same change.
  if (status == StoreStatus::ok) status = file.database->write_schedule(file.current, {});
  const int answered = end_change(handle, *file.database, status, "DBV DEL1");
  // The position stays where the record stood, so a step goes on to its neighbours.
  if (answered == RF_OK) file.current = 0;
  return answered;
}

int transaction(int handle, bool want_active, StoreStatus (KeyedDatabase::*operation)(), const char* tag) {
  KeyedDatabase& database = *file_of(handle).database;
  if (database.in_transaction() != want_active) return RF_TRANSACTION;
  const StoreStatus status = (database.*operation)();
  return status == StoreStatus::ok ? RF_OK : answer(handle, status, database.last_error(), tag);
}

int begin(int handle) { return transaction(handle, false, &KeyedDatabase::begin, "DBV TRANS"); }
int commit(int handle) { return transaction(handle, true, &KeyedDatabase::commit, "DBV COMMIT"); }
int rollback(int handle) { return transaction(handle, true, &KeyedDatabase::rollback, "DBV RLBCK"); }

constexpr RecordDriver kKeyedStoreOperations = {
    .start = start, .open = open, .close = close, .add = add, .delete_current = delete_current,
    .find = find, .first = first, .last = last, .lock = no_lock, .next = next, .previous = previous,
    .unlock = no_lock, .update = update, .commit = commit, .login = no_login, .unused = nullptr,
    .rollback = rollback, .begin = begin, .key_changed = key_changed, .step_back = step_back,
    .before_open = before_open,
};

}  // namespace

const RecordDriver* keyed_store_driver() { return &kKeyedStoreOperations; }

int read_current_schedule(int handle, std::vector<ScheduleRow>& rows) {
  rows.clear();
  if (handle < 0 || handle >= kMaxOpenFiles || !state.files[handle]) return RF_NO_FILE;
  KeyedFile& file = file_of(handle);
  if (file.current == 0) return RF_NOT_FOUND;
  return answer(handle, file.database->read_schedule(file.current, rows), "DBV SCHED");
}

int write_current_schedule(int handle, const std::vector<ScheduleRow>& rows) {
  if (handle < 0 || handle >= kMaxOpenFiles || !state.files[handle]) return RF_NO_FILE;
  KeyedFile& file = file_of(handle);
  if (file.current == 0) return no_current_record(handle, "DBV SCHED");
  KeyedDatabase& database = *file.database;
  const StoreStatus status = database.begin_change();
  if (status != StoreStatus::ok) return answer(handle, status, "DBV SCHED");
  return end_change(handle, database, database.write_schedule(file.current, rows), "DBV SCHED");
}

void set_program_dir(const std::string& dir) { state.program_dir = dir; }

}  // namespace tarvelin
