// The tables of the security database on a PostgreSQL server, and the check that what a database
// holds is ours. Everything lives in one schema, "tarvelin", marked as ours by its comment. For
// each record type of the store dictionary there are its record table (the record number "rec",
// an identity, then one column per field: text as bytea, which orders byte by byte, numbers as
// integers and reals of their size) and one table per key, (value, rec) with the key's value as
// its primary key, or (value, rec) for a key that admits equal values.
//
// The check is driven by the list of the tables this program makes (store_tables): the schema
// must hold nothing but tables of the list, each exactly as the list defines it (its columns in
// order with their types, its primary key) with its own primary-key index and identity, and no
// other table, index, sequence, view, trigger, rule, row policy, inheritance, function or type.
// The tables of a record type are made together, in one transaction, by the first open that
// needs them (a table added to the list later is made the same way). It only reads, and writes
// nothing but the tables it creates.
#pragma once

#include <string>
#include <vector>

#include "store/postgres_connection.h"
#include "store/store_dictionary.h"

namespace tarvelin {

inline constexpr const char* kStoreSchema = "tarvelin";

// The key of the lock the programs take while one of them makes tables ("TRV1").
inline constexpr const char* kTableCreationLock = "1414681137";

struct ColumnSpec {
  std::string name;
  std::string type;       // as the server names it: "bytea", "smallint", "double precision", ...
  bool identity = false;  // numbered by the server (GENERATED ALWAYS AS IDENTITY)
};

struct TableSpec {
  std::string name;
  std::vector<ColumnSpec> columns;
  std::vector<std::string> primary_key;
};

// The server's type of a dictionary field's column.
const char* postgres_column_type(StoredKind kind);

// The tables of one record type: its record table, then one per key in dictionary order.
std::vector<TableSpec> record_tables(const DictionaryRecord& record);

// The schedule table of a record type (keyed_store_backend.h): (rec, row, kind, date, price) keyed
// by (rec, row). It is not one of record_tables: the first Save that stores a schedule makes it.
TableSpec schedule_table_spec(const DictionaryRecord& record);
// Its CREATE TABLE statement.
std::string schedule_table_sql(const DictionaryRecord& record);

// The tables of every record type of the dictionary, the schedule tables with them: all the
// tables the schema may hold.
std::vector<TableSpec> store_tables(const StoreDictionary& dictionary);

struct SchemaVerdict {
  enum class State {
    ready,      // the record type's tables are there and everything checks
    to_create,  // nothing of the store's is there yet, or none of the record type's tables
    not_ours,   // reason says what is not as the store makes it
  };
  State state = State::not_ours;
  std::string reason;
  bool schema_exists = false;
};

// Reads what the schema holds and judges it for the record type. False with failure set when the
// server fails.
bool check_store_schema(PgConnection& connection, const StoreDictionary& dictionary,
                        const DictionaryRecord& record, SchemaVerdict& verdict, PgFailure& failure);

// Makes the record type's tables, and the schema with its mark when there is none, in one
// transaction that waits for any other program making them (within the lock timeout) and checks
// again first. Answers the verdict afterwards (ready once made), or false with failure set.
bool create_store_tables(PgConnection& connection, const StoreDictionary& dictionary,
                         const DictionaryRecord& record, SchemaVerdict& verdict, PgFailure& failure);

// Whether the database holds the store's schema at all: true in present when it does. False with
// failure set when the server fails.
bool store_schema_present(PgConnection& connection, bool& present, PgFailure& failure);

}  // namespace tarvelin
