#include "store/sqlite_database.h"

#include <sys/stat.h>

#include <vector>

namespace tarvelin {
namespace {

// Marks both files of a security database as ours ("TRV1").
constexpr int kApplicationId = 0x54525631;

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// Size of a file in bytes, or -1 when it does not exist.
long long file_size(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return -1;
  return static_cast<long long>(info.st_size);
}

SqliteError error_of(sqlite3* db) {
  return {sqlite3_errcode(db), sqlite3_errmsg(db), sqlite3_extended_errcode(db)};
}

// The connection's safety settings, before anything is read from the files.
int harden(sqlite3* db) {
  int rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, 0);
  return rc;
}

int attach_key_file(sqlite3* db, const std::string& key_file) {
  Statement s;
  int rc = sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS k01", -1, &s.stmt, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_bind_text(s.stmt, 1, key_file.c_str(), -1, SQLITE_TRANSIENT);
  if (rc == SQLITE_OK) rc = sqlite3_step(s.stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads one value of a query without parameters as an integer or as text; SQLite's code on
// failure.
int query_value(sqlite3* db, const char* sql, long long* integer, std::string* text) {
  Statement s;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(s.stmt);
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_NOTADB : rc;
  if (integer != nullptr) *integer = sqlite3_column_int64(s.stmt, 0);
  if (text != nullptr) {
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    *text = value != nullptr ? value : "";
  }
  return SQLITE_OK;
}

// The definitions the store gives its tables: the table's name followed by its columns. Creating
// a table keeps "CREATE TABLE " and this text in the file's schema, so the same text checks an
// opened file. A record type's table numbers its records in "rec", the rowid itself, so that a
// record keeps its number for its whole life; a key's table is ordered by the key's value.
std::string record_table(const DictionaryRecord& record) {
  std::string sql = quoted(record.name) + "(rec INTEGER PRIMARY KEY";
  for (const DictionaryField& f : record.fields) {
    sql += ", " + quoted(f.name) + " " + column_type(f.kind);
  }
  return sql + ")";
}

}  // namespace

std::string schedule_table(const DictionaryRecord& record) {
  return quoted(schedule_table_name(record)) +
         "(rec INTEGER NOT NULL, row INTEGER NOT NULL, kind INTEGER NOT NULL, date INTEGER NOT NULL, "
         "price REAL NOT NULL, PRIMARY KEY(rec, row)) WITHOUT ROWID";
}

namespace {

std::string key_table(const DictionaryKey& key) {
  return quoted(key.name) + "(value NOT NULL, rec INTEGER NOT NULL, " +
         (key.unique ? "PRIMARY KEY(value)" : "PRIMARY KEY(value, rec)") + ") WITHOUT ROWID";
}

// One entry of a file's schema: a table, index, view or trigger.
struct SchemaObject {
  std::string type, name, table, sql;
};

int schema_objects(sqlite3* db, const char* sql, std::vector<SchemaObject>& objects) {
  Statement s;
  int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    SchemaObject object;
    for (int column = 0; column < 4; ++column) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, column));
      std::string& field = column == 0 ? object.type : column == 1 ? object.name
                           : column == 2 ? object.table : object.sql;
      field = text != nullptr ? text : "";
    }
    objects.push_back(std::move(object));
    rc = SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

SqliteError not_ours(const char* file, const std::string& reason) {
  return {SQLITE_NOTADB, std::string(file) + " is not a TARVELIN database: " + reason};
}

// The file's schema must hold exactly the tables the store makes, each as the store defines it
// (the first `required` of them always, the others once a Save has made them):
// a table changed by hand (a record number that is not the rowid, a table without rowid, other
// columns) would take records it cannot give back, and any other table, index, view or trigger
// is nothing the store keeps up to date. SQL text compares without regard to the case of the
// letters a to z, as SQLite reads it.
SqliteError check_schema(sqlite3* db, const char* schema_query, const char* file,
                        const std::vector<std::string>& names,
                        const std::vector<std::string>& definitions, std::size_t required) {
  std::vector<SchemaObject> objects;
  if (schema_objects(db, schema_query, objects) != SQLITE_OK) return error_of(db);
  for (const SchemaObject& object : objects) {
    size_t i = 0;
    while (i < names.size() && !(object.type == "table" && same_name(object.name, names[i]))) ++i;
    if (i == names.size()) {
      return not_ours(file, "it holds the " + object.type + " " + object.name +
                                ", which the store does not make");
    }
    if (!same_name(object.sql, "CREATE TABLE " + definitions[i])) {
      return not_ours(file, "its table " + object.name + " is not the one the store makes");
    }
  }
  for (std::size_t i = 0; i < required; ++i) {
    const std::string& name = names[i];
    bool found = false;
    for (const SchemaObject& object : objects) found = found || same_name(object.name, name);
    if (!found) return not_ours(file, "it has no table " + name);
  }
  return {};
}

// Checks that an opened pair is a security database laid out after the dictionary. Only reads.
SqliteError check_ours(sqlite3* db, const std::string& key_file, const DictionaryRecord& record) {
  long long id = 0;
  if (query_value(db, "PRAGMA main.application_id", &id, nullptr) != SQLITE_OK) return error_of(db);
  if (id != kApplicationId) return not_ours("the data file", "it does not carry the mark of one");
  // Texts are bound and compared as UTF-8 bytes; SQLite would convert them in a file of another
  // encoding, and keys would no longer match what was stored.
  std::string encoding;
  if (query_value(db, "PRAGMA main.encoding", nullptr, &encoding) != SQLITE_OK) return error_of(db);
  if (encoding != "UTF-8") return not_ours("the data file", "its text is in " + encoding);
  if (attach_key_file(db, key_file) != SQLITE_OK) {
    // SQLite refuses a key file in another encoding with a plain error; the files it cannot open
    // or read keep their own codes.
    if (sqlite3_errcode(db) == SQLITE_ERROR) return not_ours("the key file", sqlite3_errmsg(db));
    return error_of(db);
  }
  if (query_value(db, "PRAGMA k01.application_id", &id, nullptr) != SQLITE_OK) return error_of(db);
  if (id != kApplicationId) return not_ours("the key file", "it does not carry the mark of one");

  SqliteError error = check_schema(db, "SELECT type, name, tbl_name, sql FROM main.sqlite_schema",
                                  "the data file", {record.name, schedule_table_name(record)},
                                  {record_table(record), schedule_table(record)}, 1);
  if (error.code != SQLITE_OK) return error;
  std::vector<std::string> names, definitions;
  for (const DictionaryKey& key : record.keys) {
    names.push_back(key.name);
    definitions.push_back(key_table(key));
  }
  return check_schema(db, "SELECT type, name, tbl_name, sql FROM k01.sqlite_schema",
                      "the key file", names, definitions, names.size());
}

// Rollback journals on both files, written through to the disk before a commit returns.
int set_journal(sqlite3* db) {
  return sqlite3_exec(db,
                      "PRAGMA main.journal_mode=DELETE; PRAGMA k01.journal_mode=DELETE;"
                      "PRAGMA main.synchronous=FULL; PRAGMA k01.synchronous=FULL;",
                      nullptr, nullptr, nullptr);
}

std::string schema_sql(const DictionaryRecord& record) {
  std::string sql = "BEGIN IMMEDIATE; PRAGMA main.application_id=" +
                    std::to_string(kApplicationId) + "; PRAGMA k01.application_id=" +
                    std::to_string(kApplicationId) + "; CREATE TABLE main." +
                    record_table(record) + ";";
  for (const DictionaryKey& key : record.keys) sql += " CREATE TABLE k01." + key_table(key) + ";";
  return sql + " COMMIT;";
}

sqlite3* open_connection(const std::string& data_file, int flags, SqliteError& error) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(data_file.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK || harden(db) != SQLITE_OK) {
    error = db != nullptr ? error_of(db) : SqliteError{rc, sqlite3_errstr(rc), rc};
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

}  // namespace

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

std::string quoted(const std::string& identifier) { return "\"" + identifier + "\""; }

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& data_file,
                                                       const std::string& key_file,
                                                       const DictionaryRecord& record,
                                                       SqliteError& error) {
  sqlite3* db = open_connection(data_file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, error);
  if (db == nullptr) return nullptr;
  std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db, record));
  error = check_ours(db, key_file, record);
  if (error.code == SQLITE_OK && set_journal(db) != SQLITE_OK) error = error_of(db);
  if (error.code != SQLITE_OK) return nullptr;
  return connection;
}

std::unique_ptr<SqliteConnection> SqliteConnection::create(const std::string& data_file,
                                                         const std::string& key_file,
                                                         const DictionaryRecord& record,
                                                         SqliteError& error) {
  if (file_size(key_file) > 0) {
    error = {SQLITE_CANTOPEN, "the key file " + key_file + " exists without its data file"};
    return nullptr;
  }
  sqlite3* db = open_connection(
      data_file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, error);
  if (db == nullptr) return nullptr;
  std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db, record));
  if (attach_key_file(db, key_file) != SQLITE_OK || set_journal(db) != SQLITE_OK ||
      connection->exec(schema_sql(record).c_str()) != SQLITE_OK) {
    error = error_of(db);
    connection->exec("ROLLBACK");  // a failed creation leaves empty files, taken as missing
    return nullptr;
  }
  return connection;
}

SqliteConnection::~SqliteConnection() { sqlite3_close_v2(db_); }

int SqliteConnection::exec(const char* sql) const {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

SqliteError SqliteConnection::last_error() const { return error_of(db_); }

}  // namespace tarvelin
