/*
 * Opens or creates the two SQLite files of a database as one connection, the data file as schema
 * main and the key file attached as k01. Opening compares application ids and table layouts with
 * the dictionary before it changes any setting of the files; creating writes ids and tables in one
 * transaction. The expected column lists and the SQL that creates the tables describe the same
 * layout and must change together. Failures come back as a null connection with the error filled
 * in.
 */
#include "store/keyed_store_database.h"

#include <sys/stat.h>

#include <vector>

namespace tarvelin {
namespace {

// Marks both files of a security database as ours ("TRV1").
constexpr int kApplicationId = 0x54525631;

// Finalizes the statement on every way out of a function; finalizing null does nothing, so a
// failed prepare needs no special case. It must not be copied, or the statement would be finalized
// twice.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// Size of a file in bytes, or -1 when it does not exist.
long long file_size(const std::string& path) {
  struct stat info {};
  // Any failure of stat counts as not existing, and a symbolic link is followed to its target.
  if (::stat(path.c_str(), &info) != 0) return -1;
  return static_cast<long long>(info.st_size);
}

// Reads the state left by the latest call on the connection, so take it before any further call
// replaces it.
StoreError error_of(sqlite3* db) { return {sqlite3_errcode(db), sqlite3_errmsg(db)}; }

// The connection's safety settings, before anything is read from the files.
int harden(sqlite3* db) {
  // Each setting is tried only while the ones before it succeeded, so the first failure's code is
  // returned. They belong to the connection and so also cover the key file attached later.
  int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  // With no waiting time, a file locked by another program answers SQLITE_BUSY at once.
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, 0);
  return rc;
}

// The path is bound as a parameter, so quotes in it need no escaping. The attached file inherits
// the connection's open flags: a missing key file is an error under open but is made under create.
int attach_key_file(sqlite3* db, const std::string& key_file) {
  Statement s;
  int rc = sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS k01", -1, &s.stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_bind_text(s.stmt, 1, key_file.c_str(), -1, SQLITE_TRANSIENT);
  if (rc == SQLITE_OK) rc = sqlite3_step(s.stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads one integer from a query without parameters; SQLite's code on failure.
int query_integer(sqlite3* db, const char* sql, long long& value) {
  Statement s;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(s.stmt);
  // SQLITE_DONE here means there was no row and value was not set, so it is turned into a failure
  // code.
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_NOTADB : rc;
  value = sqlite3_column_int64(s.stmt, 0);
  return SQLITE_OK;
}

// The columns of a table as (name, declared type, place in the primary key).
struct Column {
  std::string name, type;
  // Counted from 1; 0 for a column outside the primary key.
  int pk;
};

// Appends to columns without clearing it. A table that does not exist gives no rows and SQLITE_OK,
// so its absence shows up only when same_columns compares the empty list.
int table_columns(sqlite3* db, const char* schema, const std::string& table,
                  std::vector<Column>& columns) {
  Statement s;
  int rc = sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info(?1, ?2)", -1,
                              &s.stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_bind_text(s.stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  if (rc == SQLITE_OK) rc = sqlite3_bind_text(s.stmt, 2, schema, -1, SQLITE_STATIC);
  while (rc == SQLITE_OK && (rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 1));
    columns.push_back({name ? name : "", type ? type : "", sqlite3_column_int(s.stmt, 2)});
    // Turns SQLITE_ROW back into SQLITE_OK so that the loop condition steps again; SQLITE_DONE or
    // an error ends it.
    rc = SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The order matters, since same_columns compares by position: rec first, then the fields in
// dictionary order.
std::vector<Column> expected_record_columns(const DictionaryRecord& record) {
  std::vector<Column> columns{{"rec", "INTEGER", 1}};
  for (const DictionaryField& f : record.fields) columns.push_back({f.name, column_type(f.kind), 0});
  return columns;
}

// The value column is declared without a type, hence "". A unique key's primary key is the value
// alone, so rec has place 0; otherwise it is (value, rec) and rec has place 2.
std::vector<Column> expected_key_columns(const DictionaryKey& key) {
  return {{"value", "", 1}, {"rec", "INTEGER", key.unique ? 0 : 2}};
}

bool same_columns(const std::vector<Column>& a, const std::vector<Column>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!same_name(a[i].name, b[i].name) || a[i].type != b[i].type || a[i].pk != b[i].pk) {
      return false;
    }
  }
  return true;
}

// Checks that an opened pair is a security database laid out after the dictionary. Only reads.
StoreError check_ours(sqlite3* db, const std::string& key_file, const DictionaryRecord& record) {
  long long id = 0;
  int rc = query_integer(db, "PRAGMA main.application_id", id);
  if (rc != SQLITE_OK) return error_of(db);
  // A database that never had an id set reports 0 and is refused here, before the key file is even
  // attached.
  if (id != kApplicationId) return {SQLITE_NOTADB, "the data file is not a security database"};
  if (attach_key_file(db, key_file) != SQLITE_OK) return error_of(db);
  rc = query_integer(db, "PRAGMA k01.application_id", id);
  if (rc != SQLITE_OK) return error_of(db);
  if (id != kApplicationId) return {SQLITE_NOTADB, "the key file is not a security database's"};

  std::vector<Column> columns;
  if (table_columns(db, "main", record.name, columns) != SQLITE_OK) return error_of(db);
  if (!same_columns(columns, expected_record_columns(record))) {
    return {SQLITE_SCHEMA, "the data file's table does not match the dictionary"};
  }
  for (const DictionaryKey& key : record.keys) {
    columns.clear();
    if (table_columns(db, "k01", key.name, columns) != SQLITE_OK) return error_of(db);
    if (!same_columns(columns, expected_key_columns(key))) {
      return {SQLITE_SCHEMA, "the key file's table " + key.name + " does not match the dictionary"};
    }
  }
  return {};
}

// Rollback journals on both files, written through to the disk before a commit returns.
int set_journal(sqlite3* db) {
  // Needs k01 attached and no transaction open. With rollback journals SQLite can commit a
  // transaction over both files as one, which it does not promise across files in WAL mode.
  return sqlite3_exec(db,
                      "PRAGMA main.journal_mode=DELETE; PRAGMA k01.journal_mode=DELETE;"
                      "PRAGMA main.synchronous=FULL; PRAGMA k01.synchronous=FULL;",
                      nullptr, nullptr, nullptr);
}

std::string schema_sql(const DictionaryRecord& record) {
  // One transaction covers both files, so an error part way can be rolled back without leaving ids
  // or tables behind.
  std::string sql = "BEGIN IMMEDIATE; PRAGMA main.application_id=" +
                    std::to_string(kApplicationId) + "; PRAGMA k01.application_id=" +
                    std::to_string(kApplicationId) + "; CREATE TABLE main." + quoted(record.name) +
                    "(rec INTEGER PRIMARY KEY";
  for (const DictionaryField& f : record.fields) {
    sql += ", " + quoted(f.name) + " " + column_type(f.kind);
  }
  sql += ");";
  for (const DictionaryKey& key : record.keys) {
    // WITHOUT ROWID stores the rows in primary key order, so the table itself is the ordered
    // index. The key's uniqueness comes from that primary key: the same value under records 4 and
    // 9 is accepted for a plain key and refused for a unique one.
    sql += " CREATE TABLE k01." + quoted(key.name) + "(value NOT NULL, rec INTEGER NOT NULL, " +
           (key.unique ? "PRIMARY KEY(value)" : "PRIMARY KEY(value, rec)") + ") WITHOUT ROWID;";
  }
  return sql + " COMMIT;";
}

sqlite3* open_connection(const std::string& data_file, int flags, StoreError& error) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(data_file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK || harden(db) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it holds the message, so it
    // is read before the close. Without a handle only the result code is left to describe.
    error = db != nullptr ? error_of(db) : StoreError{rc, sqlite3_errstr(rc)};
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

}  // namespace

// Serves both creation and the layout check, so changing a name here makes existing files fail the
// check.
const char* column_type(StoredKind kind) {
  switch (kind) {
    case StoredKind::Text: return "TEXT";
    case StoredKind::Real32:
    case StoredKind::Real64: return "REAL";
    case StoredKind::Int16:
    case StoredKind::Int32:
    case StoredKind::Date:
    case StoredKind::Seconds: return "INTEGER";
  }
  return "";
}

// Lets a dictionary name that is an SQL keyword serve as an identifier. Requires a name without a
// double quote, since the text is copied as it stands.
std::string quoted(const std::string& identifier) { return "\"" + identifier + "\""; }

std::unique_ptr<StoreConnection> StoreConnection::open(const std::string& data_file,
                                                       const std::string& key_file,
                                                       const DictionaryRecord& record,
                                                       StoreError& error) {
  sqlite3* db = open_connection(data_file, SQLITE_OPEN_READWRITE, error);
  if (db == nullptr) return nullptr;
  // The connection owns the handle from here, so each return below closes it.
  std::unique_ptr<StoreConnection> connection(new StoreConnection(db, record));
  error = check_ours(db, key_file, record);
  // Journal settings wait until the check has passed, so files that fail it keep theirs.
  if (error.code == SQLITE_OK && set_journal(db) != SQLITE_OK) error = error_of(db);
  if (error.code != SQLITE_OK) return nullptr;
  return connection;
}

std::unique_ptr<StoreConnection> StoreConnection::create(const std::string& data_file,
                                                         const std::string& key_file,
                                                         const DictionaryRecord& record,
                                                         StoreError& error) {
  // Sizes -1 (no file) and 0 (an empty one) both pass; only a key file with content is refused, so
  // its entries are not joined to a new data file.
  if (file_size(key_file) > 0) {
    error = {SQLITE_CANTOPEN, "the key file " + key_file + " exists without its data file"};
    return nullptr;
  }
  sqlite3* db = open_connection(data_file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
  if (db == nullptr) return nullptr;
  std::unique_ptr<StoreConnection> connection(new StoreConnection(db, record));
  if (attach_key_file(db, key_file) != SQLITE_OK || set_journal(db) != SQLITE_OK ||
      connection->exec(schema_sql(record).c_str()) != SQLITE_OK) {
    // Taken before the ROLLBACK, which would replace the code and message. If the failure came
    // before BEGIN, the ROLLBACK fails too and its result is ignored.
    error = error_of(db);
    connection->exec("ROLLBACK");  // a failed creation leaves empty files, taken as missing
    return nullptr;
  }
  return connection;
}

// With sqlite3_close_v2, statements not yet finalized delay the close instead of making it fail.
StoreConnection::~StoreConnection() { sqlite3_close_v2(db_); }

// Runs several statements in turn, stopping at the first that fails; any rows are dropped.
int StoreConnection::exec(const char* sql) const {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

StoreError StoreConnection::last_error() const { return error_of(db_); }

}  // namespace tarvelin
