/*
 * Turns the keyed store's operations into SQL on one connection, where the data file is the schema
 * main and the key file is attached as k01. Opening yields a SqliteDatabase that owns the
 * connection; the SqliteTable objects it hands out share ownership of it, so it outlives them. A
 * table builds its SQL from the dictionary, keeps the prepared statements and runs them through
 * Run, which holds the first error. Adding, updating and removing take several statements over
 * both files and open no transaction themselves, so a caller puts them between begin_change and
 * finish_change, or abandon_change after a failure. Failures end up in the database's single last
 * error.
 */
#include "store/sqlite_backend.h"

#include <sys/stat.h>

#include <map>
#include <utility>

#include "store/file_kind.h"
#include "store/sqlite_database.h"

namespace tarvelin {
namespace {

StoreError error_of(const SqliteError& error) {
  return {"SQLite", std::to_string(error.code), error.message};
}

// The low byte of an extended SQLite code is its primary code, so either form may arrive here:
// 2067 (SQLITE_CONSTRAINT_UNIQUE) & 0xff is 19, SQLITE_CONSTRAINT. The cases that need the finer
// reason look at error.extended.
StoreStatus status_of(const SqliteError& error) {
  switch (error.code & 0xff) {
    case SQLITE_OK: return StoreStatus::ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return StoreStatus::locked;
    case SQLITE_CONSTRAINT:
      // Only a unique key's value stored already is a duplicate; any other constraint that
      // fails is a failure of its own.
      return error.extended == SQLITE_CONSTRAINT_PRIMARYKEY || error.extended == SQLITE_CONSTRAINT_UNIQUE
                 ? StoreStatus::duplicate
                 : StoreStatus::failed;
    case SQLITE_CANTOPEN:
      // A file that exists as a symbolic link is not missing: it is refused.
      return error.extended == SQLITE_CANTOPEN_SYMLINK ? StoreStatus::failed : StoreStatus::missing;
    default: return StoreStatus::failed;
  }
}

int bind_value(sqlite3_stmt* s, int index, const StoredValue& value) {
  const int size = static_cast<int>(value.bytes.size());
  switch (value.type) {
    case StoredValue::Type::integer: return sqlite3_bind_int64(s, index, value.integer);
    case StoredValue::Type::real: return sqlite3_bind_double(s, index, value.real);
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. That is needed because callers
    // bind temporaries, such as text_value(...), which are gone before the statement is stepped.
    // The explicit size keeps zero bytes inside the value.
    case StoredValue::Type::text: return sqlite3_bind_text(s, index, value.bytes.data(), size, SQLITE_TRANSIENT);
    case StoredValue::Type::bytes: return sqlite3_bind_blob(s, index, value.bytes.data(), size, SQLITE_TRANSIENT);
  }
  return SQLITE_MISUSE;
}

std::string column_bytes(sqlite3_stmt* s, int column) {
  // The blob is fetched before its length is asked, the order SQLite wants, as fetching may
  // convert the value. An empty or NULL column gives a null pointer and length 0, hence an empty
  // string.
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, column));
  return std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(s, column)));
}

// A key's value as the key file holds it; a text is taken as its bytes, as keys are bound.
StoredValue column_key(sqlite3_stmt* s, int column) {
  StoredValue value;
  switch (sqlite3_column_type(s, column)) {
    // The type is left as constructed, so this relies on a new StoredValue being of type integer.
    case SQLITE_INTEGER: value.integer = sqlite3_column_int64(s, column); break;
    case SQLITE_FLOAT:
      value.type = StoredValue::Type::real;
      value.real = sqlite3_column_double(s, column);
      break;
    default:
      value.type = StoredValue::Type::bytes;
      value.bytes = column_bytes(s, column);
  }
  return value;
}

// A field's value read as the dictionary keeps the field.
StoredValue column_value(sqlite3_stmt* s, int column, StoredKind kind) {
  StoredValue value;
  // The dictionary's kind decides how the column is read, not what SQLite happens to have stored;
  // where the two differ, SQLite's column functions convert. A whole number found in a Real64
  // field thus still comes back as a double.
  switch (kind) {
    case StoredKind::Text:
      value.type = StoredValue::Type::bytes;
      value.bytes = column_bytes(s, column);
      break;
    case StoredKind::Real32:
    case StoredKind::Real64:
      value.type = StoredValue::Type::real;
      value.real = sqlite3_column_double(s, column);
      break;
    default: value.integer = sqlite3_column_int64(s, column);
  }
  return value;
}

StoredValue real_value(double x) {
  StoredValue v;
  v.type = StoredValue::Type::real;
  v.real = x;
  return v;
}
// Bound as text and not as bytes because schedule_present compares it with a name in SQLite's
// schema, and SQLite never finds a blob equal to a text.
StoredValue text_value(std::string text) {
  StoredValue v;
  v.type = StoredValue::Type::text;
  v.bytes = std::move(text);
  return v;
}

enum class Query {
  First, Last, After, Before, AtLeast, Equal,  // entries of one key with their records
  ByRecord, Insert, Update, Delete,            // the data file's table
  InsertKey, UpdateKey, DeleteKey,             // one key's table
};

Query query_of(Seek seek) {
  switch (seek) {
    case Seek::first: return Query::First;
    case Seek::last: return Query::Last;
    case Seek::after: return Query::After;
    case Seek::before: return Query::Before;
    case Seek::at_least: return Query::AtLeast;
    case Seek::equal: return Query::Equal;
  }
  return Query::First;
}

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

class SqliteDatabase;

// Runs a statement to its first row or its end, keeping SQLite's error when it fails. The
// statement is reset when the Run ends, which ends its read of the files.
class Run {
 public:
  Run(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {
    // A null statement means that preparing it failed. The message is still on the connection as
    // long as nothing else has called SQLite since, so a Run is built directly from the call that
    // prepares its statement.
    if (s_ == nullptr) fail(SQLITE_ERROR);
  }
  ~Run() {
    if (s_ != nullptr) {
      // The statement is cached and will be used again: without the reset it could hold its read
      // lock on the files, and without clearing, a parameter left unbound next time would keep the
      // old value.
      sqlite3_reset(s_);
      sqlite3_clear_bindings(s_);
    }
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  sqlite3_stmt* stmt() const { return s_; }
  bool ok() const { return error_.code == SQLITE_OK; }
  const SqliteError& error() const { return error_; }
  // After a first failure, later binds do nothing, so the first error is the one kept and a null
  // statement never reaches SQLite. Callers can bind in a row and check once, after step.
  void bind(int index, const StoredValue& value) {
    if (ok()) check(bind_value(s_, index, value));
  }
  void bind(int index, std::int64_t number) {
    if (ok()) check(sqlite3_bind_int64(s_, index, number));
  }
  // SQLITE_ROW, SQLITE_DONE, or the failure (kept).
  int step() {
    if (!ok()) return error_.code;
    const int rc = sqlite3_step(s_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
    return rc;
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail(rc);
  }
  // The message is copied at once, since the next SQLite call on the connection may replace it.
  void fail(int rc) { error_ = {rc, sqlite3_errmsg(db_), sqlite3_extended_errcode(db_)}; }
  sqlite3* db_;
  sqlite3_stmt* s_;
  SqliteError error_;
};

// Must be owned by a shared_ptr: table() calls shared_from_this, which throws std::bad_weak_ptr on
// an object held any other way.
class SqliteDatabase final : public KeyedDatabase, public std::enable_shared_from_this<SqliteDatabase> {
 public:
  explicit SqliteDatabase(std::unique_ptr<SqliteConnection> connection)
      : connection_(std::move(connection)) {}

  const DictionaryRecord& record() const override { return connection_->record(); }
  std::unique_ptr<KeyedTable> table(const std::vector<int>& columns) override;

  // SQLite does not nest BEGIN, so inside the user's transaction a change is a savepoint.
  // Otherwise BEGIN IMMEDIATE takes the write lock now, and another writer shows up as locked
  // here, before anything has been changed. The user's transaction must not begin or end before
  // the change does, because finish_change and abandon_change choose their SQL by the same flag.
  StoreStatus begin_change() override {
    return run(connection_->in_user_transaction ? "SAVEPOINT change" : "BEGIN IMMEDIATE");
  }
  StoreStatus finish_change() override {
    const StoreStatus status = run(connection_->in_user_transaction ? "RELEASE change" : "COMMIT");
    if (status != StoreStatus::ok) abandon_change();  // a commit refused (another reader) leaves nothing
    return status;
  }
  // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE must follow to close it.
  // This goes straight to exec and not through run, so that the last error stays the one that led
  // here.
  void abandon_change() override {
    // Undoing cannot fail in a way that leaves a change behind: SQLite rolls back on its own.
    connection_->exec(connection_->in_user_transaction ? "ROLLBACK TO change; RELEASE change" : "ROLLBACK");
  }

  bool in_transaction() const override { return connection_->in_user_transaction; }
  StoreStatus begin() override { return user_transaction("BEGIN IMMEDIATE", true); }
  StoreStatus commit() override { return user_transaction("COMMIT", false); }
  StoreStatus rollback() override { return user_transaction("ROLLBACK", false); }

  // Set by failures of the database and of its tables alike and not cleared by a success, so it
  // means something only right after a failing status. A seek that finds nothing does not set it.
  const StoreError& last_error() const override { return error_; }

  StoreStatus read_schedule(std::int64_t rec, std::vector<ScheduleRow>& rows) override {
    rows.clear();
    bool present = false;
    StoreStatus status = schedule_present(present);
    // Without a schedule table the answer is ok with no rows: a security saved without a schedule
    // is not an error.
    if (status != StoreStatus::ok || !present) return status;
    Run query(db(), prepared("SELECT kind, date, price FROM main." + schedule_name() + " WHERE rec = ?1 ORDER BY row"));
    query.bind(1, rec);
    int rc = query.step();
    for (; rc == SQLITE_ROW; rc = query.step()) {
      rows.push_back({sqlite3_column_int64(query.stmt(), 0), sqlite3_column_int64(query.stmt(), 1),
                      sqlite3_column_double(query.stmt(), 2)});
    }
    // When a step fails part-way, rows keeps what was read before it, so the caller must go by the
    // status.
    return rc == SQLITE_DONE ? StoreStatus::ok : failure(query.error());
  }

  // Replaces the record's whole schedule: the old rows go, then the new ones are numbered from 1
  // in the order given, which read_schedule restores. Writing one entry over a stored three leaves
  // only row 1. A failure between the two steps leaves the schedule incomplete until the caller
  // abandons the change. Empty rows create no table, but do clear the record's rows in an existing
  // one.
  StoreStatus write_schedule(std::int64_t rec, const std::vector<ScheduleRow>& rows) override {
    bool present = false;
    StoreStatus status = schedule_present(present);
    if (status != StoreStatus::ok || (!present && rows.empty())) return status;
    if (!present) {
      status = run(("CREATE TABLE main." + schedule_table(record())).c_str());
      if (status != StoreStatus::ok) return status;
      // Clearing finalizes the statements, so no Run may be using one at this point; the one in
      // schedule_present ended when that call returned.
      statements_.clear();  // prepared before the schema changed
    }
    {
      Run removal(db(), prepared("DELETE FROM main." + schedule_name() + " WHERE rec = ?1"));
      removal.bind(1, rec);
      if (removal.step() != SQLITE_DONE) return failure(removal.error());
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The text is the same on each pass, so one cached statement serves all rows. Each Run must
      // end before the next begins, as two would share that statement.
      Run insert(db(), prepared("INSERT INTO main." + schedule_name() +
                                " (rec, row, kind, date, price) VALUES (?1, ?2, ?3, ?4, ?5)"));
      insert.bind(1, rec);
      insert.bind(2, static_cast<std::int64_t>(i + 1));
      insert.bind(3, rows[i].kind);
      insert.bind(4, rows[i].date);
      insert.bind(5, real_value(rows[i].price));
      if (insert.step() != SQLITE_DONE) return failure(insert.error());
    }
    return StoreStatus::ok;
  }

  // Keeps a failure as the database's last error; answers its status.
  StoreStatus failure(const SqliteError& error) {
    error_ = error_of(error);
    return status_of(error);
  }
  sqlite3* db() const { return connection_->db(); }

 private:
  StoreStatus run(const char* sql) {
    if (connection_->exec(sql) == SQLITE_OK) return StoreStatus::ok;
    return failure(connection_->last_error());
  }
  // The flag moves only when SQLite accepted the statement. A COMMIT refused as busy leaves the
  // transaction open and in_transaction() true, so the caller can try again or roll back.
  StoreStatus user_transaction(const char* sql, bool active_after) {
    const StoreStatus status = run(sql);
    if (status == StoreStatus::ok) connection_->in_user_transaction = active_after;
    return status;
  }

  std::string schedule_name() const { return quoted(schedule_table_name(record())); }

  // Whether a Save has made the schedule table.
  StoreStatus schedule_present(bool& present) {
    // Asked anew each time and not remembered: a rollback takes away a table created in the same
    // transaction, and another program may have created one meanwhile.
    Run query(db(), prepared("SELECT 1 FROM main.sqlite_schema WHERE type = 'table' AND name = ?1"));
    query.bind(1, text_value(schedule_table_name(record())));
    const int rc = query.step();
    present = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? StoreStatus::ok : failure(query.error());
  }

  // The schedule's statement of the text, prepared at first use; nullptr when SQLite refuses it.
  sqlite3_stmt* prepared(const std::string& sql) {
    // A refused statement leaves a null entry in the map, so the next call tries to prepare it
    // again. The map keeps ownership of the pointer returned.
    StatementPtr& s = statements_[sql];
    if (!s) {
      sqlite3_stmt* made = nullptr;
      if (sqlite3_prepare_v2(db(), sql.c_str(), -1, &made, nullptr) != SQLITE_OK) return nullptr;
      s.reset(made);
    }
    return s.get();
  }

  // Members are destroyed in reverse order, so the statements declared below are finalized before
  // the connection closes. SqliteTable orders its members for the same reason.
  std::unique_ptr<SqliteConnection> connection_;
  StoreError error_;
  std::map<std::string, StatementPtr> statements_;
};

class SqliteTable final : public KeyedTable {
 public:
  SqliteTable(std::shared_ptr<SqliteDatabase> database, std::vector<int> columns)
      : database_(std::move(database)), columns_(std::move(columns)) {}

  StoreStatus seek(int key, Seek seek, const KeyEntry* from, KeyEntry& entry, StoredRecord& record) override {
    Run run(database_->db(), statement(query_of(seek), key));
    // First and Last have no parameters, and binding one would fail. After and Before also need
    // the record number, to tell entries of equal value apart. With a null from, the parameters of
    // the other seeks stay NULL, no comparison holds and the answer is none.
    if (from != nullptr && seek != Seek::first && seek != Seek::last) {
      run.bind(1, from->value);
      if (seek == Seek::after || seek == Seek::before) run.bind(2, from->rec);
    }
    const int rc = run.step();
    // entry and record are written only when a row was found; otherwise the caller's values stay
    // as they were.
    if (rc == SQLITE_ROW) {
      entry = {column_key(run.stmt(), 0), sqlite3_column_int64(run.stmt(), 1)};
      read_columns(run.stmt(), record);
    }
    return answer(run, rc);
  }

  StoreStatus read(std::int64_t rec, StoredRecord& record) override {
    Run run(database_->db(), statement(Query::ByRecord, 0));
    run.bind(1, rec);
    const int rc = run.step();
    if (rc == SQLITE_ROW) read_columns(run.stmt(), record);
    return answer(run, rc);
  }

  // The data row goes first because SQLite assigns its record number, which the key entries need.
  // A duplicate value is noticed only at its key's insert, when the data row and earlier keys are
  // already in place; abandoning the change is what removes them.
  StoreStatus add(const StoredRecord& record, const KeyValues& keys, std::int64_t& rec) override {
    if (!change(Query::Insert, 0, &record, {}, {})) return last_failure_;
    rec = sqlite3_last_insert_rowid(database_->db());
    for (size_t k = 0; k < keys.size(); ++k) {
      if (!change(Query::InsertKey, static_cast<int>(k), nullptr, {&keys[k]}, {rec})) return last_failure_;
    }
    return StoreStatus::ok;
  }

  // before must hold the key values stored now, since they locate the entries to change and a
  // statement that matches no row counts as success. If the first key stays "A1" and the second
  // goes from "OLD" to "NEW", only the second key's table is written.
  StoreStatus update(std::int64_t rec, const StoredRecord& record, const KeyValues& before,
                     const KeyValues& after) override {
    if (!change(Query::Update, 0, &record, {}, {rec})) return last_failure_;
    for (size_t k = 0; k < after.size(); ++k) {
      if (after[k] == before[k]) continue;
      if (!change(Query::UpdateKey, static_cast<int>(k), nullptr, {&after[k], &before[k]}, {rec})) {
        return last_failure_;
      }
    }
    return StoreStatus::ok;
  }

  // keys must be the stored values. An entry left behind would be hidden from seek by its join,
  // yet a unique key would still refuse that value as a duplicate.
  StoreStatus remove(std::int64_t rec, const KeyValues& keys) override {
    for (size_t k = 0; k < keys.size(); ++k) {
      if (!change(Query::DeleteKey, static_cast<int>(k), nullptr, {&keys[k]}, {rec})) return last_failure_;
    }
    if (!change(Query::Delete, 0, nullptr, {}, {rec})) return last_failure_;
    return StoreStatus::ok;
  }

  StoreStatus empty() override {
    const DictionaryRecord& r = database_->record();
    std::string sql = "DELETE FROM main." + quoted(r.name) + ";";
    for (const DictionaryKey& key : r.keys) sql += " DELETE FROM k01." + quoted(key.name) + ";";
    // sqlite3_exec stops at the first statement that fails. Outside a transaction the deletes
    // before it would stay done, so a caller who needs all or nothing begins a change first.
    if (sqlite3_exec(database_->db(), sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return StoreStatus::ok;
    sqlite3* db = database_->db();
    return database_->failure({sqlite3_errcode(db), sqlite3_errmsg(db), sqlite3_extended_errcode(db)});
  }

  const StoreError& last_error() const override { return database_->last_error(); }

 private:
  std::string sql_for(Query query, int key) const {
    const DictionaryRecord& record = database_->record();
    const std::string table = "main." + quoted(record.name);
    // Evaluated for queries on the data table too, which pass key 0, so the record type must have
    // at least one key.
    const std::string keys = "k01." + quoted(record.keys[key].name);
    std::string columns, names, values, sets;
    for (size_t i = 0; i < columns_.size(); ++i) {
      const std::string name = quoted(record.fields[columns_[i]].name);
      const std::string n = std::to_string(i + 1);
      columns += ", b." + name;
      names += (i ? ", " : "") + name;
      values += (i ? ", ?" : "?") + n;
      sets += (i ? ", " : "") + name + " = ?" + n;
    }
    // The parameter after the columns. With two columns A and B the update reads SET "A" = ?1, "B"
    // = ?2 WHERE rec = ?3, which matches the order in which change binds.
    const std::string last = std::to_string(columns_.size() + 1);
    const std::string entries = "SELECT k.value, k.rec" + columns + " FROM " + keys + " AS k JOIN " + table +
                                " AS b ON b.rec = k.rec ";
    const std::string forward = " ORDER BY k.value, k.rec LIMIT 1";
    const std::string backward = " ORDER BY k.value DESC, k.rec DESC LIMIT 1";
    switch (query) {
      case Query::First: return entries + forward;
      case Query::Last: return entries + backward;
      // The pair is compared as a whole, so equal values are visited one by one. With entries (5,
      // 3), (5, 7) and (8, 1), the step after (5, 3) gives (5, 7) and then (8, 1); comparing the
      // value alone would skip record 7. Before mirrors this, and its descending order picks the
      // nearest entry, not the first of the file.
      case Query::After: return entries + "WHERE (k.value, k.rec) > (?1, ?2)" + forward;
      case Query::Before: return entries + "WHERE (k.value, k.rec) < (?1, ?2)" + backward;
      case Query::AtLeast: return entries + "WHERE k.value >= ?1" + forward;
      case Query::Equal: return entries + "WHERE k.value = ?1" + forward;
      // The NULL stands where key queries return the key's value, so that the fields start at
      // result column 2 here as well and read_columns serves both.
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

  // The table's prepared statement for a query on a key, prepared at first use; nullptr when
  // SQLite refuses it (its error stays on the connection).
  sqlite3_stmt* statement(Query query, int key) {
    StatementPtr& s = statements_[{query, key}];
    if (!s) {
      sqlite3_stmt* prepared = nullptr;
      const std::string sql = sql_for(query, key);
      // SQLITE_PREPARE_PERSISTENT tells SQLite that the statement will be kept and reused for a
      // long time.
      if (sqlite3_prepare_v3(database_->db(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
          SQLITE_OK) {
        return nullptr;
      }
      s.reset(prepared);
    }
    return s.get();
  }

  // The columns of a read row, from result column 2 on.
  void read_columns(sqlite3_stmt* s, StoredRecord& record) const {
    const DictionaryRecord& r = database_->record();
    record.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
      // Positions in a StoredRecord follow columns_, not the dictionary. With columns_ {4, 1},
      // record[0] is result column 2 read by the kind of field 4, and record[1] is result column 3
      // read by that of field 1.
      record[i] = column_value(s, static_cast<int>(i) + 2, r.fields[columns_[i]].kind);
    }
  }

  StoreStatus answer(const Run& run, int rc) {
    if (rc == SQLITE_ROW) return StoreStatus::ok;
    if (rc == SQLITE_DONE) return StoreStatus::none;
    return database_->failure(run.error());
  }

  // Runs one statement of a change with the record's columns bound from parameter 1 and the
  // keys and numbers after them; false with the failure kept when it fails.
  bool change(Query query, int key, const StoredRecord* record, std::initializer_list<const StoredValue*> keys,
              std::initializer_list<std::int64_t> numbers) {
    Run run(database_->db(), statement(query, key));
    // One running index numbers all parameters, so the argument order must match the SQL:
    // UpdateKey gets the new value as 1, the old as 2 and the record number as 3. A record must
    // hold exactly one value per column, or the numbers after it would shift.
    int index = 1;
    if (record != nullptr) {
      for (const StoredValue& value : *record) run.bind(index++, value);
    }
    for (const StoredValue* k : keys) run.bind(index++, *k);
    for (std::int64_t n : numbers) run.bind(index++, n);
    // The result needs no look, because Run keeps any failure of the binds or of the step itself.
    run.step();
    if (run.ok()) return true;
    last_failure_ = database_->failure(run.error());
    return false;
  }

  std::shared_ptr<SqliteDatabase> database_;
  std::vector<int> columns_;
  std::map<std::pair<Query, int>, StatementPtr> statements_;
  StoreStatus last_failure_ = StoreStatus::failed;
};

// Defined here because it needs the complete SqliteTable, which itself uses SqliteDatabase.
std::unique_ptr<KeyedTable> SqliteDatabase::table(const std::vector<int>& columns) {
  return std::make_unique<SqliteTable>(shared_from_this(), columns);
}

// The files of a database are plain files of their folder: a symbolic link, dangling or not, is
// never opened or created through (SQLite refuses to as well), and a folder or a FIFO cannot be
// one. Names the first file that is not plain.
bool plain_files(const std::string& data_file, const std::string& key_file, OpenedDatabase& opened) {
  for (const std::string* path : {&data_file, &key_file}) {
    const FileKind kind = file_kind(*path);
    // A missing file passes, since the pair may be about to be created.
    if (kind == FileKind::missing || kind == FileKind::regular) continue;
    // Set directly, as status_of would turn a plain SQLITE_CANTOPEN into missing, and this file
    // does exist.
    opened.status = StoreStatus::failed;
    opened.error = error_of({SQLITE_CANTOPEN, *path + " is " + file_kind_text(kind) + ", not a plain file",
                             SQLITE_CANTOPEN});
    return false;
  }
  return true;
}

// A missing file, an empty one and one that stat cannot examine all answer false.
bool file_has_content(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

}  // namespace

OpenedDatabase open_sqlite_database(const std::string& path, const DictionaryRecord& record) {
  const std::string data_file = path + ".DAT";
  const std::string key_file = path + ".K01";
  OpenedDatabase opened;
  // Comes before any opening, so a refused pair is neither changed nor created.
  if (!plain_files(data_file, key_file, opened)) return opened;
  SqliteError error;
  std::unique_ptr<SqliteConnection> connection;
  if (file_has_content(data_file)) {
    connection = SqliteConnection::open(data_file, key_file, record, error);
    if (!connection) opened.status = status_of(error);
  }
  // A creation that failed in the middle of its commit leaves its journals behind: opening the
  // data file rolls them back and leaves it empty again, and the database is created in it.
  if (!connection && !file_has_content(data_file)) {
    connection = SqliteConnection::create(data_file, key_file, record, error);
    if (!connection) {
      // Always failed here, whatever the code: a file that could not be created would otherwise be
      // reported as merely missing.
      opened.status = StoreStatus::failed;
      opened.first_message = "Error in d_open call for file " + data_file;
      opened.tag = "OPEN";
    }
  }
  if (!connection) {
    opened.error = error_of(error);
    return opened;
  }
  opened.database = std::make_shared<SqliteDatabase>(std::move(connection));
  return opened;
}

}  // namespace tarvelin
