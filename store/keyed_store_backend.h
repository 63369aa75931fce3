// The seam between the keyed-store driver and the stores that keep its records. A back end keeps
// the records of one record type of the store dictionary, each under a record number it gives
// and keeps for the record's whole life, and for each key of the record type an ordered set of
// entries (the key's value, the record number), ordered by value and then by record number, the
// values compared as numbers or byte by byte. The driver above keeps the positions, binds the
// caller's field table to the columns, converts records and turns statuses into the record-file
// layer's; a back end only reads and writes what it is asked. Two back ends exist: SQLite files
// (sqlite_backend.h), the default, and a PostgreSQL server (postgres_backend.h).
//
// Every operation answers a StoreStatus; after any status but ok and none, last_error() says what
// happened in the back end's own words. A database is shared by the handles that opened it, and
// its transactions are the database's, not a handle's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/store_dictionary.h"

namespace tarvelin {

enum class StoreStatus {
  ok,         // done; a read found its row
  none,       // no such entry or record: not a failure
  locked,     // held by another program; the same call may succeed later
  duplicate,  // a unique key's value is stored already; nothing was written
  missing,    // the database's files or tables are not there
  lost,       // the connection to the database server was lost; the next call connects again
  failed,     // any other failure; nothing of the change it was part of is kept
};

// One value as the store keeps it: a key's value, or a field of a record.
struct StoredValue {
  enum class Type : std::uint8_t {
    integer,
    real,
    text,   // characters, without their terminator
    bytes,  // any bytes: a key's text, or a text field with bytes left behind its terminator
  };
  Type type = Type::integer;
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;  // text and bytes
  bool operator==(const StoredValue&) const = default;
};

// A record as its table's columns hold it: one value per column, in the order the table was
// opened with.
using StoredRecord = std::vector<StoredValue>;

// One key's values of a record, one per key of the record type in dictionary order.
using KeyValues = std::vector<StoredValue>;

// An entry of a key: its value and the number of the record it belongs to.
struct KeyEntry {
  StoredValue value;
  std::int64_t rec = 0;
};

// Which entry of a key a seek reads: the first or last, the first after or last before a given
// entry (value, record number), the first whose value is equal to or greater than a value, or
// the first whose value is equal to it.
enum class Seek { first, last, after, before, at_least, equal };

// One row of a record's call and put schedule, kept in a table of its own beside the record
// type's table, under the record's number and the row's place: its kind (0 a call, 1 a put), its
// date as the number YYYYMMDD and its price.
struct ScheduleRow {
  std::int64_t kind = 0;
  std::int64_t date = 0;
  double price = 0;
  bool operator==(const ScheduleRow&) const = default;
};

// The schedule table of a record type: the record type's name followed by "_schedule".
inline std::string schedule_table_name(const DictionaryRecord& record) { return record.name + "_schedule"; }

// A failure in the back end's own words: who answered ("SQLite", "PostgreSQL"), its code (a
// result code, an SQLSTATE) and its message.
struct StoreError {
  std::string source;
  std::string code;
  std::string message;
};

// One record type read and written through a list of its columns (the dictionary's fields that
// the caller's field table holds, in its order).
class KeyedTable {
 public:
  virtual ~KeyedTable() = default;

  // Reads the entry of key `key` (dictionary order) that `seek` names, `from` giving the entry
  // or value it starts from (its rec is ignored for at_least and equal; unused for first and
  // last), with the columns of its record. ok, none when there is no such entry, or a failure.
  // Inside a transaction the record read is held for it until the transaction ends.
  virtual StoreStatus seek(int key, Seek seek, const KeyEntry* from, KeyEntry& entry,
                           StoredRecord& record) = 0;

  // Reads the columns of record rec: ok, none when there is no such record, or a failure.
  // Inside a transaction the record is held for it until the transaction ends.
  virtual StoreStatus read(std::int64_t rec, StoredRecord& record) = 0;

  // Stores a new record with its entries under every key (keys: one value per key); rec
  // receives its number. Requires: inside a change (KeyedDatabase::begin_change).
  virtual StoreStatus add(const StoredRecord& record, const KeyValues& keys, std::int64_t& rec) = 0;

  // Writes record rec's columns and moves its entries from the values before to those after,
  // for each key whose value changed. Requires: inside a change.
  virtual StoreStatus update(std::int64_t rec, const StoredRecord& record, const KeyValues& before,
                             const KeyValues& after) = 0;

  // Removes record rec and its entries (keys: its values). Requires: inside a change.
  virtual StoreStatus remove(std::int64_t rec, const KeyValues& keys) = 0;

  // Removes every record of the record type and every entry of its keys. Requires: inside a
  // change.
  virtual StoreStatus empty() = 0;

  // The failure of the last call that answered one.
  virtual const StoreError& last_error() const = 0;
};

// One open database, shared by the handles of the record-file layer that opened it.
class KeyedDatabase {
 public:
  virtual ~KeyedDatabase() = default;

  // The record type the database was opened for.
  virtual const DictionaryRecord& record() const = 0;

  // A table over the record type's fields columns[0], columns[1], ... (dictionary indexes).
  virtual std::unique_ptr<KeyedTable> table(const std::vector<int>& columns) = 0;

  // One change (an add, update, delete or emptying) is made whole or not at all: in a
  // transaction of its own, or inside the transaction the caller began, undone alone on
  // failure. After begin_change succeeded, finish_change or abandon_change must follow; a
  // finish that fails has undone the change.
  virtual StoreStatus begin_change() = 0;
  virtual StoreStatus finish_change() = 0;
  virtual void abandon_change() = 0;

  // The record-file layer's transactions. begin: none must be active; commit and rollback:
  // one must be. Answer failed with a message when that does not hold.
  virtual bool in_transaction() const = 0;
  virtual StoreStatus begin() = 0;
  virtual StoreStatus commit() = 0;
  virtual StoreStatus rollback() = 0;

  // The schedule of record rec in row order: ok, with no rows when it has none or when no Save
  // has made the schedule table yet (a database made before schedules stays as it was).
  virtual StoreStatus read_schedule(std::int64_t rec, std::vector<ScheduleRow>& rows) = 0;

  // Replaces the schedule of record rec with the rows; the schedule table is made by the first
  // write that stores rows, inside its change, and nothing is written for no rows and no table.
  // Requires: inside a change.
  virtual StoreStatus write_schedule(std::int64_t rec, const std::vector<ScheduleRow>& rows) = 0;

  // The failure of the last call on the database or one of its tables that answered one.
  virtual const StoreError& last_error() const = 0;
};

// What opening a database gave: the database, or a failure with what the user is shown first
// (empty for nothing) and the tag that reports it.
struct OpenedDatabase {
  std::shared_ptr<KeyedDatabase> database;
  StoreStatus status = StoreStatus::ok;
  StoreError error;
  std::string first_message;
  const char* tag = "DBV OPEN";
};

}  // namespace tarvelin
