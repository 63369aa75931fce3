#include "store/keyed_store_driver.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include "store/day_number.h"
#include "store/file_kind.h"
#include "store/keyed_store_database.h"
#include "store/record_bytes.h"
#include "store/store_dictionary.h"
#include "store/store_ui.h"

namespace tarvelin {
namespace {

// A position "where the value would stand": before every record that has the value.
constexpr int64_t kBeforeEqualValues = std::numeric_limits<int64_t>::min();

// A key's value as the key file holds it: text as its bytes before the first zero, a date as its
// day number, other numbers as their values.
struct KeyValue {
  int type = SQLITE_NULL;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;
  bool operator==(const KeyValue&) const = default;
};

// Where a handle stands in its current key's order: on the entry (value, rec), or with rec
// kBeforeEqualValues just before the entries of value.
struct Position {
  bool set = false;
  KeyValue value;
  int64_t rec = 0;
};

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

enum class Query {
  First, Last, After, Before, AtLeast, Equal,  // entries of one key with their records
  ByRecord, Insert, Update, Delete,            // the data file's table
  InsertKey, UpdateKey, DeleteKey,             // one key's table
};

struct KeyedFile {
  std::shared_ptr<StoreConnection> connection;
  std::vector<int> column;          // dictionary field of each entry of the field table
  std::vector<int> key_field;       // field-table entry of each dictionary key's field
  std::vector<int> dictionary_key;  // dictionary key of each key of the file's key table
  int key = 0;                      // dictionary key of the current key
  Position position;
  int64_t current = 0;              // record number of the current record, 0 for none
  int direction = 1;                // 1 after a step forward, 0 after a step back
  std::map<std::pair<Query, int>, StatementPtr> statements;
};

struct DriverState {
  std::string name;
  std::string program_dir;
  std::array<std::optional<KeyedFile>, kMaxOpenFiles> files;
  std::map<std::string, std::weak_ptr<StoreConnection>> connections;  // by data file
};

DriverState state;

// ----- reports and statuses

std::string format(const char* pattern, const std::string& a, const std::string& b = {}) {
  char text[2048];
  std::snprintf(text, sizeof text, pattern, a.c_str(), b.c_str());
  return text;
}

void show(const std::string& text) {
  if (!messages_off()) store_ui().show_message(text);
}

const std::string& path_of(int handle) {
  static const std::string none;
  const FileSlot* slot = file_slot(handle);
  return slot != nullptr ? slot->path : none;
}

// The driver's own report of a store failure; answers RF_DRIVER_REPORTED.
int report(int handle, const StoreError& error, const char* tag) {
  char text[2048];
  if (handle >= 0) {
    std::snprintf(text, sizeof text, "%s error %d:\n  \"%s\"\nFile %s\nRet Code %s", "SQLite",
                  error.code, error.message.c_str(), path_of(handle).c_str(), tag);
  } else {
    std::snprintf(text, sizeof text, "%s error %d:\n  \"%s\"\nRet Code %s", "SQLite", error.code,
                  error.message.c_str(), tag);
  }
  show(text);
  return RF_DRIVER_REPORTED;
}

// The layer's status for a store failure, reporting those the layer has no words for.
int answer(int handle, const StoreError& error, const char* tag) {
  switch (error.code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return RF_LOCKED;
    case SQLITE_CONSTRAINT:
      // Only a unique key's value stored already is a duplicate; any other constraint that
      // fails is reported as what it is.
      if (error.extended == SQLITE_CONSTRAINT_PRIMARYKEY ||
          error.extended == SQLITE_CONSTRAINT_UNIQUE) {
        return RF_DUPLICATE;
      }
      return report(handle, error, tag);
    case SQLITE_CANTOPEN:
      // A file that exists as a symbolic link is not missing: it is refused.
      if (error.extended == SQLITE_CANTOPEN_SYMLINK) return report(handle, error, tag);
      return RF_NO_FILE;
    default: return report(handle, error, tag);
  }
}

// ----- values between the record buffer and SQL

bool text_kind(int16_t kind) {
  return kind == FIELD_TEXT || kind == FIELD_TEXT_PLAIN || kind == FIELD_TEXT_EDITED;
}

uint16_t stored_day_number(const unsigned char* text) {
  const DayNumber result = day_number_of_text(reinterpret_cast<const char*>(text));
  if (result.overflow) show(kDayNumberOverflowMessage);
  return result.value;
}

KeyValue key_value_of(const FieldDef& field, const unsigned char* record) {
  const unsigned char* p = record + field.offset;
  KeyValue value;
  switch (field.kind) {
    case FIELD_INT16: value.type = SQLITE_INTEGER; value.integer = load_packed<int16_t>(p); break;
    case FIELD_INT32: value.type = SQLITE_INTEGER; value.integer = load_packed<int32_t>(p); break;
    case FIELD_DATE_SECONDS: value.type = SQLITE_INTEGER; value.integer = load_packed<uint32_t>(p); break;
    case FIELD_DATE_TEXT: value.type = SQLITE_INTEGER; value.integer = stored_day_number(p); break;
    case FIELD_REAL32: value.type = SQLITE_FLOAT; value.real = load_packed<float>(p); break;
    case FIELD_REAL64: value.type = SQLITE_FLOAT; value.real = load_packed<double>(p); break;
    default:
      value.type = SQLITE_BLOB;
      value.bytes.assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p),
                                                                    static_cast<size_t>(field.size)));
  }
  return value;
}

int bind_key(sqlite3_stmt* s, int index, const KeyValue& value) {
  switch (value.type) {
    case SQLITE_INTEGER: return sqlite3_bind_int64(s, index, value.integer);
    case SQLITE_FLOAT: return sqlite3_bind_double(s, index, value.real);
    default:
      return sqlite3_bind_blob(s, index, value.bytes.data(), static_cast<int>(value.bytes.size()),
                               SQLITE_TRANSIENT);
  }
}

KeyValue column_key(sqlite3_stmt* s, int column) {
  KeyValue value;
  value.type = sqlite3_column_type(s, column);
  if (value.type == SQLITE_INTEGER) value.integer = sqlite3_column_int64(s, column);
  if (value.type == SQLITE_FLOAT) value.real = sqlite3_column_double(s, column);
  if (value.type == SQLITE_BLOB || value.type == SQLITE_TEXT) {
    value.type = SQLITE_BLOB;
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, column));
    value.bytes.assign(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(s, column)));
  }
  return value;
}

// A text field is stored as its characters; bytes left after its terminator, which a screen may
// leave behind, are kept too (then as a blob of the whole field) so that a record reads back
// byte for byte as it was written.
int bind_text_field(sqlite3_stmt* s, int index, const unsigned char* p, int size) {
  const int length = static_cast<int>(strnlen(reinterpret_cast<const char*>(p), size));
  for (int i = length; i < size; ++i) {
    if (p[i] != 0) return sqlite3_bind_blob(s, index, p, size, SQLITE_TRANSIENT);
  }
  return sqlite3_bind_text(s, index, reinterpret_cast<const char*>(p), length, SQLITE_TRANSIENT);
}

int bind_field(sqlite3_stmt* s, int index, const FieldDef& field, const unsigned char* record) {
  const unsigned char* p = record + field.offset;
  if (text_kind(field.kind)) return bind_text_field(s, index, p, field.size);
  const KeyValue value = key_value_of(field, record);
  return bind_key(s, index, value);
}

// Binds every field of the record to parameters first, first + 1, ...
int bind_record(sqlite3_stmt* s, int first, const FileSlot& slot, const unsigned char* record) {
  int rc = SQLITE_OK;
  for (size_t i = 0; rc == SQLITE_OK && i < slot.fields.size(); ++i) {
    rc = bind_field(s, first + static_cast<int>(i), slot.fields[i], record);
  }
  return rc;
}

void read_field(sqlite3_stmt* s, int column, const FieldDef& field, unsigned char* record) {
  unsigned char* p = record + field.offset;
  switch (field.kind) {
    case FIELD_INT16: store_packed(p, static_cast<int16_t>(sqlite3_column_int64(s, column))); break;
    case FIELD_INT32: store_packed(p, static_cast<int32_t>(sqlite3_column_int64(s, column))); break;
    case FIELD_DATE_SECONDS: store_packed(p, static_cast<uint32_t>(sqlite3_column_int64(s, column))); break;
    case FIELD_REAL32: store_packed(p, static_cast<float>(sqlite3_column_double(s, column))); break;
    case FIELD_REAL64: store_packed(p, sqlite3_column_double(s, column)); break;
    case FIELD_DATE_TEXT:
      stored_date_text(static_cast<uint16_t>(sqlite3_column_int64(s, column)),
                       reinterpret_cast<char*>(p));
      break;
    default: {
      const void* bytes = sqlite3_column_blob(s, column);
      const int length = std::min(sqlite3_column_bytes(s, column), static_cast<int>(field.size));
      if (bytes != nullptr) std::memcpy(p, bytes, static_cast<size_t>(length));
    }
  }
}

// Reads the record's fields from columns first, first + 1, ... into the zeroed buffer.
void read_record(sqlite3_stmt* s, int first, const FileSlot& slot, unsigned char* record) {
  std::memset(record, 0, static_cast<size_t>(slot.record_length));
  for (size_t i = 0; i < slot.fields.size(); ++i) {
    read_field(s, first + static_cast<int>(i), slot.fields[i], record);
  }
}

// ----- statements

std::string sql_for(const KeyedFile& file, Query query, int key) {
  const DictionaryRecord& record = file.connection->record();
  const std::string table = "main." + quoted(record.name);
  const std::string keys = "k01." + quoted(record.keys[key].name);
  std::string columns, names, values, sets;
  for (size_t i = 0; i < file.column.size(); ++i) {
    const std::string name = quoted(record.fields[file.column[i]].name);
    const std::string n = std::to_string(i + 1);
    columns += ", b." + name;
    names += (i ? ", " : "") + name;
    values += (i ? ", ?" : "?") + n;
    sets += (i ? ", " : "") + name + " = ?" + n;
  }
  const std::string last = std::to_string(file.column.size() + 1);
  const std::string entries =
      "SELECT k.value, k.rec" + columns + " FROM " + keys + " AS k JOIN " + table +
      " AS b ON b.rec = k.rec ";
  const std::string forward = " ORDER BY k.value, k.rec LIMIT 1";
  const std::string backward = " ORDER BY k.value DESC, k.rec DESC LIMIT 1";
  switch (query) {
    case Query::First: return entries + forward;
    case Query::Last: return entries + backward;
    case Query::After: return entries + "WHERE (k.value, k.rec) > (?1, ?2)" + forward;
    case Query::Before: return entries + "WHERE (k.value, k.rec) < (?1, ?2)" + backward;
    case Query::AtLeast: return entries + "WHERE k.value >= ?1" + forward;
    case Query::Equal: return entries + "WHERE k.value = ?1" + forward;
    case Query::ByRecord: return "SELECT NULL, b.rec" + columns + " FROM " + table + " AS b WHERE b.rec = ?1";
    case Query::Insert: return "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ")";
    case Query::Update: return "UPDATE " + table + " SET " + sets + " WHERE rec = ?" + last;
    case Query::Delete: return "DELETE FROM " + table + " WHERE rec = ?1";
    case Query::InsertKey: return "INSERT INTO " + keys + " (value, rec) VALUES (?1, ?2)";
    case Query::UpdateKey: return "UPDATE " + keys + " SET value = ?1 WHERE value = ?2 AND rec = ?3";
    case Query::DeleteKey: return "DELETE FROM " + keys + " WHERE value = ?1 AND rec = ?2";
  }
  return {};
}

// The handle's prepared statement for a query on a key, prepared at first use; nullptr when
// SQLite refuses it (its error stays on the connection).
sqlite3_stmt* statement(KeyedFile& file, Query query, int key) {
  StatementPtr& s = file.statements[{query, key}];
  if (!s) {
    sqlite3_stmt* prepared = nullptr;
    const std::string sql = sql_for(file, query, key);
    if (sqlite3_prepare_v3(file.connection->db(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                           &prepared, nullptr) != SQLITE_OK) {
      return nullptr;
    }
    s.reset(prepared);
  }
  return s.get();
}

// Runs a statement to its first row or its end, keeping SQLite's error when it fails. The
// statement is reset when the Run ends, which ends its read of the files.
class Run {
 public:
  Run(KeyedFile& file, Query query, int key)
      : db_(file.connection->db()), s_(statement(file, query, key)) {
    if (s_ == nullptr) fail(SQLITE_ERROR);
  }
  ~Run() {
    if (s_ != nullptr) {
      sqlite3_reset(s_);
      sqlite3_clear_bindings(s_);
    }
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  sqlite3_stmt* stmt() const { return s_; }
  bool ok() const { return error_.code == SQLITE_OK; }
  const StoreError& error() const { return error_; }
  void check(int rc) {
    if (rc != SQLITE_OK && ok()) fail(rc);
  }
  // SQLITE_ROW, SQLITE_DONE, or the failure (kept).
  int step() {
    if (!ok()) return error_.code;
    const int rc = sqlite3_step(s_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
    return rc;
  }

 private:
  void fail(int rc) {
    error_ = {rc, sqlite3_errmsg(db_), sqlite3_extended_errcode(db_)};
  }
  sqlite3* db_;
  sqlite3_stmt* s_;
  StoreError error_;
};

// One change of the files: a transaction of its own, or a savepoint inside the transaction the
// layer began. Requires: finish() or abandon() before the scope ends when begin() succeeded.
class ChangeScope {
 public:
  explicit ChangeScope(const StoreConnection& connection) : connection_(connection) {}
  StoreError begin() {
    return run(connection_.in_user_transaction ? "SAVEPOINT change" : "BEGIN IMMEDIATE");
  }
  StoreError finish() {
    StoreError error = run(connection_.in_user_transaction ? "RELEASE change" : "COMMIT");
    if (error.code != SQLITE_OK) abandon();  // a commit refused (another reader) leaves nothing
    return error;
  }
  void abandon() {
    // Undoing cannot fail in a way that leaves a change behind: SQLite rolls back on its own.
    connection_.exec(connection_.in_user_transaction ? "ROLLBACK TO change; RELEASE change"
                                                     : "ROLLBACK");
  }

 private:
  StoreError run(const char* sql) {
    if (connection_.exec(sql) == SQLITE_OK) return {};
    return connection_.last_error();
  }
  const StoreConnection& connection_;
};

// ----- positions

KeyValue current_key_value(const KeyedFile& file, const FileSlot& slot, int key,
                           const unsigned char* record) {
  return key_value_of(slot.fields[file.key_field[key]], record);
}

// Reads the entry of the current key that the query names into the buffer and stands on it.
// SQLITE_ROW when found, SQLITE_DONE when there is none, else the failure in error.
int seek(KeyedFile& file, const FileSlot& slot, Query query, const Position* from,
         unsigned char* record, StoreError& error) {
  Run run(file, query, file.key);
  if (from != nullptr) {
    run.check(bind_key(run.stmt(), 1, from->value));
    if (query == Query::After || query == Query::Before) {
      run.check(sqlite3_bind_int64(run.stmt(), 2, from->rec));
    }
  }
  const int rc = run.step();
  if (rc == SQLITE_ROW) {
    file.position = {true, column_key(run.stmt(), 0), sqlite3_column_int64(run.stmt(), 1)};
    file.current = file.position.rec;
    read_record(run.stmt(), 2, slot, record);
  }
  error = run.error();
  return rc;
}

// Reads the stored record numbered rec into the buffer: SQLITE_ROW, SQLITE_DONE or the failure.
int read_stored(KeyedFile& file, const FileSlot& slot, int64_t rec, unsigned char* record,
                StoreError& error) {
  Run run(file, Query::ByRecord, 0);
  run.check(sqlite3_bind_int64(run.stmt(), 1, rec));
  const int rc = run.step();
  if (rc == SQLITE_ROW) read_record(run.stmt(), 2, slot, record);
  error = run.error();
  return rc;
}

KeyedFile& file_of(int handle) { return *state.files[handle]; }

// ----- the driver's operations

int start(int, const char* name) {
  state.name = name != nullptr ? name : "";
  if (state.name.size() > 14 || !plain_identifier(state.name)) {
    return report(-1, {SQLITE_MISUSE, "the driver name is not a plain identifier"}, "START");
  }
  return RF_OK;
}

// The message shown when the field table names a field or key the dictionary lacks.
int assign_error(const char* what, const std::string& name) {
  show(format("Error assigning ID for %s: %s", what, name));
  return RF_DRIVER_REPORTED;
}

// The message shown when the store dictionary cannot be read or used: its file, and the line and
// reason its reader gives.
int dictionary_error(const std::string& path, std::string fault) {
  if (!fault.empty()) fault[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(fault[0])));
  show(format("Cannot use the store dictionary\n  %s\n%s", path, fault));
  return RF_DRIVER_REPORTED;
}

bool kinds_agree(const FieldDef& field, const DictionaryField& stored) {
  switch (field.kind) {
    case FIELD_TEXT:
    case FIELD_TEXT_PLAIN:
    case FIELD_TEXT_EDITED: return stored.kind == StoredKind::Text && stored.size == field.size;
    case FIELD_INT16: return stored.kind == StoredKind::Int16 && field.size == 2;
    case FIELD_INT32: return stored.kind == StoredKind::Int32 && field.size == 4;
    case FIELD_REAL32: return stored.kind == StoredKind::Real32 && field.size == 4;
    case FIELD_REAL64: return stored.kind == StoredKind::Real64 && field.size == 8;
    case FIELD_DATE_TEXT: return stored.kind == StoredKind::Date && field.size == 6;
    case FIELD_DATE_SECONDS: return stored.kind == StoredKind::Seconds && field.size == 4;
    default: return false;
  }
}

// Maps the slot's field and key tables onto the dictionary's record type.
int assign_ids(const FileSlot& slot, const DictionaryRecord& record, KeyedFile& file) {
  for (const FieldDef& field : slot.fields) {
    int found = -1;
    for (size_t d = 0; d < record.fields.size() && found < 0; ++d) {
      if (same_name(record.fields[d].name, field.name)) found = static_cast<int>(d);
    }
    if (found < 0 || !kinds_agree(field, record.fields[found])) return assign_error("field", field.name);
    file.column.push_back(found);
  }
  for (const DictionaryKey& key : record.keys) {
    int entry = -1;
    for (size_t i = 0; i < file.column.size() && entry < 0; ++i) {
      if (file.column[i] == key.field) entry = static_cast<int>(i);
    }
    if (entry < 0) return assign_error("key", key.name);
    file.key_field.push_back(entry);
  }
  int compound = 0;
  for (const KeyDef& key : slot.keys) {
    if (key.segments != 1) return assign_error("key", "SEGKEY" + std::to_string(++compound));
    int found = -1;
    for (size_t k = 0; k < record.keys.size() && found < 0; ++k) {
      if (record.keys[k].field == file.column[key.field[0]]) found = static_cast<int>(k);
    }
    if (found < 0) return assign_error("key", slot.fields[key.field[0]].name);
    file.dictionary_key.push_back(found);
  }
  return RF_OK;
}

// The files of a database are plain files of their folder: a symbolic link, dangling or not, is
// never opened or created through (SQLite refuses to as well), and a folder or a FIFO cannot be
// one. Answers RF_DRIVER_REPORTED after naming the first file that is not plain.
int check_plain_files(int handle, const std::string& data_file, const std::string& key_file) {
  for (const std::string* path : {&data_file, &key_file}) {
    const FileKind kind = file_kind(*path);
    if (kind == FileKind::missing || kind == FileKind::regular) continue;
    const std::string what = *path + " is " + file_kind_text(kind) + ", not a plain file";
    return report(handle, {SQLITE_CANTOPEN, what, SQLITE_CANTOPEN}, "DBV OPEN");
  }
  return RF_OK;
}

bool file_has_content(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// The connection to the pair under the slot's path: the one already open for it, the existing
// pair opened and checked, or a new pair created when the data file is missing.
int connect(int handle, const FileSlot& slot, const DictionaryRecord& record, KeyedFile& file) {
  const std::string data_file = slot.path + ".DAT";
  const std::string key_file = slot.path + ".K01";
  if (auto open = state.connections[data_file].lock()) {
    file.connection = std::move(open);
    return RF_OK;
  }
  const int plain = check_plain_files(handle, data_file, key_file);
  if (plain != RF_OK) return plain;
  StoreError error;
  std::unique_ptr<StoreConnection> connection;
  if (file_has_content(data_file)) {
    connection = StoreConnection::open(data_file, key_file, record, error);
    if (!connection) return answer(handle, error, "DBV OPEN");
  } else {
    connection = StoreConnection::create(data_file, key_file, record, error);
    if (!connection) {
      show(format("Error in d_open call for file %s", data_file));
      return report(handle, error, "OPEN");
    }
  }
  file.connection = std::move(connection);
  state.connections[data_file] = file.connection;
  return RF_OK;
}

// Removes every record of the file in one change.
int empty_file(int handle, KeyedFile& file) {
  const DictionaryRecord& record = file.connection->record();
  std::string sql = "DELETE FROM main." + quoted(record.name) + ";";
  for (const DictionaryKey& key : record.keys) sql += " DELETE FROM k01." + quoted(key.name) + ";";
  ChangeScope scope(*file.connection);
  StoreError error = scope.begin();
  if (error.code == SQLITE_OK && file.connection->exec(sql.c_str()) != SQLITE_OK) {
    error = file.connection->last_error();
    scope.abandon();
  } else if (error.code == SQLITE_OK) {
    error = scope.finish();
  }
  return error.code == SQLITE_OK ? RF_OK : answer(handle, error, "DBV INIT");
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
  int status = assign_ids(slot, *record, file);
  if (status == RF_OK) status = connect(handle, slot, *record, file);
  if (status == RF_OK && (slot.options & kOptionEmptyOnOpen) != 0) status = empty_file(handle, file);
  if (status != RF_OK) return status;
  file.key = file.dictionary_key.empty() ? 0 : file.dictionary_key[slot.current_key];
  state.files[handle] = std::move(file);
  return RF_OK;
}

int close(int handle) {
  state.files[handle].reset();
  std::erase_if(state.connections, [](const auto& entry) { return entry.second.expired(); });
  return RF_OK;
}

int find(int handle, unsigned char* record) {
  const FileSlot& slot = *file_slot(handle);
  KeyedFile& file = file_of(handle);
  const bool exact = slot.match_mode != MATCH_PARTIAL;
  Position target{true, current_key_value(file, slot, file.key, record), kBeforeEqualValues};
  StoreError error;
  const int rc = seek(file, slot, exact ? Query::Equal : Query::AtLeast, &target, record, error);
  if (rc == SQLITE_ROW) return RF_OK;
  if (rc != SQLITE_DONE) return answer(handle, error, "DBV FIND0");
  file.position = target;
  file.current = 0;
  return exact ? RF_NOT_FOUND : RF_NO_MORE;
}

int end_record(int handle, unsigned char* record, Query query, const char* tag) {
  StoreError error;
  const int rc = seek(file_of(handle), *file_slot(handle), query, nullptr, record, error);
  if (rc == SQLITE_ROW) return RF_OK;
  return rc == SQLITE_DONE ? RF_NO_MORE : answer(handle, error, tag);
}

int first(int handle, unsigned char* record) {
  return end_record(handle, record, Query::First, "DBV FIRST1");
}

int last(int handle, unsigned char* record) {
  return end_record(handle, record, Query::Last, "DBV LAST1");
}

// A step along the current key; at the end the record at that end is read again and the end's
// status answered, so the buffer holds the last record reached.
int step(int handle, unsigned char* record, bool forward) {
  KeyedFile& file = file_of(handle);
  if (!file.position.set) {
    const int status = forward ? first(handle, record) : last(handle, record);
    if (status == RF_OK) file.direction = forward ? 1 : 0;
    return status == RF_NO_MORE && !forward ? RF_NO_PRIOR : status;
  }
  StoreError error;
  const Position from = file.position;
  const int rc = seek(file, *file_slot(handle), forward ? Query::After : Query::Before, &from,
                      record, error);
  if (rc == SQLITE_ROW) {
    file.direction = forward ? 1 : 0;
    return RF_OK;
  }
  if (rc != SQLITE_DONE) return answer(handle, error, forward ? "DBV NEXT1" : "DBV PREV1");
  const int status = forward ? last(handle, record) : first(handle, record);
  if (status != RF_OK && status != RF_NO_MORE) return status;
  return forward ? RF_NO_MORE : RF_NO_PRIOR;
}

int next(int handle, unsigned char* record) { return step(handle, record, true); }
int previous(int handle, unsigned char* record) { return step(handle, record, false); }

int step_back(int handle, unsigned char* record) {
  return step(handle, record, file_of(handle).direction != 1);
}

// The store keeps its own locks: each change is a transaction that SQLite locks for its length,
// and a record held by another process answers "locked" when it is read or written.
int no_lock(int, unsigned char*) { return RF_OK; }

// SQLite has no user identifier: a login changes nothing.
int no_login(int, const LoginRecord*) { return RF_OK; }

// Carries the position over to a new current key: on the current record when there is one.
int key_changed(int handle) {
  const FileSlot& slot = *file_slot(handle);
  KeyedFile& file = file_of(handle);
  const int key = file.dictionary_key[slot.current_key];
  if (key == file.key) return RF_OK;
  file.key = key;
  file.position.set = false;
  if (file.current == 0) return RF_OK;
  std::vector<unsigned char> stored(static_cast<size_t>(slot.record_length));
  StoreError error;
  const int rc = read_stored(file, slot, file.current, stored.data(), error);
  if (rc == SQLITE_ROW) {
    file.position = {true, current_key_value(file, slot, key, stored.data()), file.current};
    return RF_OK;
  }
  file.current = 0;
  return rc == SQLITE_DONE ? RF_OK : answer(handle, error, "DBV KEY");
}

int no_current_record(int handle, const char* tag) {
  return report(handle, {SQLITE_MISUSE, "no current record"}, tag);
}

// Runs one statement of a change with the record's fields bound from parameter 1 and the
// extra parameters after them; false with error set when it fails.
bool run_change(KeyedFile& file, Query query, int key, const FileSlot* slot,
                const unsigned char* record, std::initializer_list<const KeyValue*> keys,
                std::initializer_list<int64_t> numbers, StoreError& error) {
  Run run(file, query, key);
  int index = 1;
  if (slot != nullptr) {
    run.check(bind_record(run.stmt(), 1, *slot, record));
    index += static_cast<int>(slot->fields.size());
  }
  for (const KeyValue* k : keys) run.check(bind_key(run.stmt(), index++, *k));
  for (int64_t n : numbers) run.check(sqlite3_bind_int64(run.stmt(), index++, n));
  run.step();
  error = run.error();
  return run.ok();
}

// Finishes a change: commits it, or abandons it after a failure; answers the layer's status.
int end_change(int handle, ChangeScope& scope, StoreError error, const char* tag) {
  if (error.code == SQLITE_OK) error = scope.finish();
  else scope.abandon();
  return error.code == SQLITE_OK ? RF_OK : answer(handle, error, tag);
}

int add(int handle, unsigned char* record) {
  const FileSlot& slot = *file_slot(handle);
  KeyedFile& file = file_of(handle);
  ChangeScope scope(*file.connection);
  StoreError error = scope.begin();
  if (error.code != SQLITE_OK) return answer(handle, error, "DBV ADD");
  int64_t rec = 0;
  if (run_change(file, Query::Insert, 0, &slot, record, {}, {}, error)) {
    rec = sqlite3_last_insert_rowid(file.connection->db());
    for (size_t k = 0; k < file.key_field.size(); ++k) {
      const KeyValue value = current_key_value(file, slot, static_cast<int>(k), record);
      if (!run_change(file, Query::InsertKey, static_cast<int>(k), nullptr, nullptr, {&value},
                      {rec}, error)) {
        break;
      }
    }
  }
  const int status = end_change(handle, scope, error, "DBV ADD");
  if (status == RF_OK) {
    file.position = {true, current_key_value(file, slot, file.key, record), rec};
    file.current = rec;
  }
  return status;
}

int update(int handle, unsigned char* record) {
  const FileSlot& slot = *file_slot(handle);
  KeyedFile& file = file_of(handle);
  if (file.current == 0) return no_current_record(handle, "DBV UPD");
  ChangeScope scope(*file.connection);
  StoreError error = scope.begin();
  if (error.code != SQLITE_OK) return answer(handle, error, "DBV UPD");
  std::vector<unsigned char> stored(static_cast<size_t>(slot.record_length));
  const int rc = read_stored(file, slot, file.current, stored.data(), error);
  if (rc == SQLITE_DONE) {  // deleted since it was read, by another program on the same files
    scope.abandon();
    file.current = 0;
    return RF_NOT_FOUND;
  }
  if (rc == SQLITE_ROW &&
      run_change(file, Query::Update, 0, &slot, record, {}, {file.current}, error)) {
    for (size_t k = 0; k < file.key_field.size(); ++k) {
      const int key = static_cast<int>(k);
      const KeyValue now = current_key_value(file, slot, key, record);
      const KeyValue before = current_key_value(file, slot, key, stored.data());
      if (now == before) continue;
      if (!run_change(file, Query::UpdateKey, key, nullptr, nullptr, {&now, &before},
                      {file.current}, error)) {
        break;
      }
    }
  }
  const int status = end_change(handle, scope, error, "DBV UPD");
  if (status == RF_OK) {
    file.position = {true, current_key_value(file, slot, file.key, record), file.current};
  }
  return status;
}

int delete_current(int handle) {
  const FileSlot& slot = *file_slot(handle);
  KeyedFile& file = file_of(handle);
  if (file.current == 0) return no_current_record(handle, "DBV DEL1");
  ChangeScope scope(*file.connection);
  StoreError error = scope.begin();
  if (error.code != SQLITE_OK) return answer(handle, error, "DBV DEL1");
  std::vector<unsigned char> stored(static_cast<size_t>(slot.record_length));
  const int rc = read_stored(file, slot, file.current, stored.data(), error);
  if (rc == SQLITE_DONE) {
    scope.abandon();
    file.current = 0;
    return RF_NOT_FOUND;
  }
  if (rc == SQLITE_ROW) {
    for (size_t k = 0; k < file.key_field.size(); ++k) {
      const KeyValue value = current_key_value(file, slot, static_cast<int>(k), stored.data());
      if (!run_change(file, Query::DeleteKey, static_cast<int>(k), nullptr, nullptr, {&value},
                      {file.current}, error)) {
        break;
      }
    }
    if (error.code == SQLITE_OK) {
      run_change(file, Query::Delete, 0, nullptr, nullptr, {}, {file.current}, error);
    }
  }
  const int status = end_change(handle, scope, error, "DBV DEL1");
  // The position stays where the record stood, so a step goes on to its neighbours.
  if (status == RF_OK) file.current = 0;
  return status;
}

int transaction(int handle, bool want_active, const char* sql, bool active_after,
                const char* tag) {
  StoreConnection& connection = *file_of(handle).connection;
  if (connection.in_user_transaction != want_active) return RF_TRANSACTION;
  if (connection.exec(sql) != SQLITE_OK) return answer(handle, connection.last_error(), tag);
  connection.in_user_transaction = active_after;
  return RF_OK;
}

int begin(int handle) { return transaction(handle, false, "BEGIN IMMEDIATE", true, "DBV TRANS"); }
int commit(int handle) { return transaction(handle, true, "COMMIT", false, "DBV COMMIT"); }
int rollback(int handle) { return transaction(handle, true, "ROLLBACK", false, "DBV RLBCK"); }

constexpr RecordDriver kKeyedStoreOperations = {
    .start = start, .open = open, .close = close, .add = add, .delete_current = delete_current,
    .find = find, .first = first, .last = last, .lock = no_lock, .next = next, .previous = previous,
    .unlock = no_lock, .update = update, .commit = commit, .login = no_login, .unused = nullptr,
    .rollback = rollback, .begin = begin, .key_changed = key_changed, .step_back = step_back,
    .before_open = nullptr,
};

}  // namespace

const RecordDriver* keyed_store_driver() { return &kKeyedStoreOperations; }

void set_program_dir(const std::string& dir) { state.program_dir = dir; }

}  // namespace tarvelin
