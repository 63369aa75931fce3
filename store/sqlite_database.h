// One open security database on SQLite: a connection to the data file (TARVELIN.DAT) with the key
// file (TARVELIN.K01) attached as "k01", laid out after one record type of the store dictionary.
// Opening an existing pair checks that both files are ours before anything is written: marked as
// ours, in UTF-8, and holding exactly the tables the store makes for the dictionary, each defined
// as the store defines it, and nothing else. Creating a pair makes both files in one transaction.
// Neither file is ever opened or created through a symbolic link.
// Both files use a rollback journal, so a change spanning them commits atomically. The connection
// never loads extensions, runs no triggers and never waits on a lock held by another process
// (each try is one quick try). Every value reaches SQL through bound parameters; only dictionary
// names, checked as plain identifiers, are written into statements.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

#include "store/keyed_store_backend.h"
#include "store/store_dictionary.h"

namespace tarvelin {

// SQLite's result code, message and extended result code for a failure; code 0 when there is
// none.
struct SqliteError {
  int code = SQLITE_OK;
  std::string message;
  int extended = SQLITE_OK;
};

class SqliteConnection {
 public:
  // Opens the existing pair. Returns nullptr with error set when a file cannot be opened (code
  // SQLITE_CANTOPEN; extended SQLITE_CANTOPEN_SYMLINK for a symbolic link), is locked by another
  // process (SQLITE_BUSY), or is not an SQLite database or not one of ours (SQLITE_NOTADB; for a
  // well-formed SQLite file the message says "... is not a TARVELIN database: " and why).
  static std::unique_ptr<SqliteConnection> open(const std::string& data_file,
                                               const std::string& key_file,
                                               const DictionaryRecord& record, SqliteError& error);

  // Creates both files with the dictionary's empty tables. Requires: the data file is missing
  // or empty. A key file with content is refused (SQLITE_CANTOPEN), never written over.
  static std::unique_ptr<SqliteConnection> create(const std::string& data_file,
                                                 const std::string& key_file,
                                                 const DictionaryRecord& record, SqliteError& error);

  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  sqlite3* db() const { return db_; }
  const DictionaryRecord& record() const { return record_; }

  // Runs statements without parameters; returns SQLite's result code.
  int exec(const char* sql) const;

  // The error of the last failed call on this connection.
  SqliteError last_error() const;

  // An explicit transaction begun by the record-file layer is open.
  bool in_user_transaction = false;

 private:
  SqliteConnection(sqlite3* db, DictionaryRecord record) : db_(db), record_(std::move(record)) {}
  sqlite3* db_;
  DictionaryRecord record_;
};

// The definition of a record type's schedule table (keyed_store_backend.h), as "CREATE TABLE "
// takes it: (rec, row, kind, date, price), keyed by the record's number and the row.
std::string schedule_table(const DictionaryRecord& record);

// The declared SQL type of a dictionary field's column.
const char* column_type(StoredKind kind);

// A dictionary name written into SQL: the checked identifier in double quotes.
std::string quoted(const std::string& identifier);

}  // namespace tarvelin
