/*
 * Keeps a keyed store in PostgreSQL, with one table for the records and one table of (value, rec)
 * entries for each dictionary key, joined by rec. A seek picks one entry in (value, rec) order and
 * brings its record along in the same row. PgTable turns operations into SQL and sends them
 * through PgDatabase, which owns the connection, the last error and the transaction flags. Adds,
 * updates and deletes take several statements, so the caller must put them between begin_change
 * and finish_change or abandon_change. Opening checks the schema, creates the tables if needed,
 * and only then hands out a database.
 */
#include "store/postgres_backend.h"

#include <map>
#include <utility>

#include "store/postgres_connection.h"
#include "store/postgres_schema.h"

namespace tarvelin {
namespace {

// The dictionary kind, not the type of the value, picks the parameter type. Text goes as bytea
// because a PostgreSQL text cannot hold zero bytes. A day number is a 16-bit unsigned value, up to
// 65535, which is too large for int2; seconds are 32-bit unsigned, which is too large for int4.
PgParam param_of(StoredKind kind, const StoredValue& value) {
  switch (kind) {
    case StoredKind::Text: return pg_bytea(value.bytes);
    case StoredKind::Int16: return pg_int2(value.integer);
    case StoredKind::Int32:
    case StoredKind::Date: return pg_int4(value.integer);
    case StoredKind::Seconds: return pg_int8(value.integer);
    case StoredKind::Real32: return pg_float4(value.real);
    case StoredKind::Real64: return pg_float8(value.real);
  }
  return {};
}

StoredValue value_of(const PGresult* result, int row, int column, StoredKind kind) {
  StoredValue value;
  // A NULL column gives a default StoredValue.
  if (PQgetisnull(result, row, column)) return value;
  switch (kind) {
    case StoredKind::Text:
      value.type = StoredValue::Type::bytes;
      value.bytes = pg_bytes(result, row, column);
      break;
    case StoredKind::Real32:
    case StoredKind::Real64:
      value.type = StoredValue::Type::real;
      value.real = pg_real(result, row, column);
      break;
    default: value.integer = pg_integer(result, row, column);
  }
  return value;
}

// The order matters: sql_for takes everything up to ByRecord as a read, so a new reading query
// belongs before Insert and a writing one after ByRecord.
enum class Query { First, Last, After, Before, AtLeast, Equal, ByRecord, Insert, Update, Delete, InsertKey, UpdateKey, DeleteKey };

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

// The quotes keep the letter case of the dictionary's name, which PostgreSQL would otherwise fold
// to lower case.
std::string qualified(const std::string& table) { return std::string(kStoreSchema) + ".\"" + table + "\""; }

// One connection shared by the tables made from it. A change is a whole transaction when it stands
// alone, and a savepoint when the layer's transaction is open. Changes do not nest: there is one
// flag for an open change and one savepoint name.
class PgDatabase final : public KeyedDatabase, public std::enable_shared_from_this<PgDatabase> {
 public:
  PgDatabase(std::unique_ptr<PgConnection> connection, DictionaryRecord record)
      : connection_(std::move(connection)), record_(std::move(record)) {}

  const DictionaryRecord& record() const override { return record_; }
  std::unique_ptr<KeyedTable> table(const std::vector<int>& columns) override;

  // The savepoint matters because an error in PostgreSQL blocks the whole transaction until it is
  // rolled back; going back to the savepoint undoes this change alone and lets the layer's
  // transaction continue.
  StoreStatus begin_change() override {
    const StoreStatus status = plain(user_transaction_ ? "SAVEPOINT change" : "BEGIN");
    change_open_ = status == StoreStatus::ok;
    return status;
  }
  StoreStatus finish_change() override {
    // Releasing a savepoint makes nothing permanent: the change still falls with a later rollback
    // of the layer's transaction.
    const StoreStatus status = user_transaction_ ? plain("RELEASE SAVEPOINT change") : commit_statement();
    // A failed finish cleans up after itself, so the caller must not abandon the change again. The
    // status returned is that of the finish.
    if (status != StoreStatus::ok) abandon_change();
    change_open_ = false;
    return status;
  }
  void abandon_change() override {
    // A connection that is gone took its transaction with it: the server has undone it.
    if (connection_->connected() && !transaction_lost_) {
      PgFailure ignored;  // undoing answers only when the connection breaks, which undoes too
      // ROLLBACK TO undoes the work but keeps the savepoint, hence the RELEASE after it. A failure
      // here goes into ignored, so last_error still tells why the change was abandoned.
      connection_->run_plain(user_transaction_ ? "ROLLBACK TO SAVEPOINT change; RELEASE SAVEPOINT change" : "ROLLBACK",
                             ignored);
    }
    change_open_ = false;
    // Within the layer's transaction the flag stays set, so later statements are refused until
    // commit or rollback ends it; otherwise they could take effect without the earlier part of the
    // transaction.
    if (!user_transaction_) transaction_lost_ = false;
  }

  bool in_transaction() const override { return user_transaction_; }
  StoreStatus begin() override {
    const StoreStatus status = plain("BEGIN");
    user_transaction_ = status == StoreStatus::ok;
    return status;
  }
  StoreStatus commit() override {
    const StoreStatus status = transaction_lost_ ? lost_transaction() : commit_statement();
    // The flags are cleared whatever the outcome, so a failed commit also leaves no transaction
    // open and the next begin is accepted.
    end_user_transaction();
    return status;
  }
  StoreStatus rollback() override {
    // After a lost connection there is nothing left to undo.
    const StoreStatus status = transaction_lost_ ? StoreStatus::ok : plain("ROLLBACK");
    end_user_transaction();
    return status;
  }

  const StoreError& last_error() const override { return error_; }

  StoreStatus read_schedule(std::int64_t rec, std::vector<ScheduleRow>& rows) override {
    rows.clear();
    bool present = false;
    StoreStatus status = schedule_present(present);
    // A schedule table that does not exist yet counts as an empty schedule: the answer is ok with
    // no rows.
    if (status != StoreStatus::ok || !present) return status;
    PgResult result = run("SELECT kind, date, price FROM " + schedule_name() + " WHERE rec = $1 ORDER BY row",
                          {pg_int8(rec)}, status);
    if (!result) return status;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
      rows.push_back({pg_integer(result.get(), row, 0), pg_integer(result.get(), row, 1),
                      pg_real(result.get(), row, 2)});
    }
    return StoreStatus::ok;
  }

  // Replaces the whole schedule by deleting the old rows and inserting the new ones, so it must
  // run inside a change or a failure halfway would lose the old rows. An empty list only deletes,
  // and does not make the table just for that; deleting a record uses it this way.
  StoreStatus write_schedule(std::int64_t rec, const std::vector<ScheduleRow>& rows) override {
    bool present = false;
    StoreStatus status = schedule_present(present);
    if (status != StoreStatus::ok || (!present && rows.empty())) return status;
    if (!present) {
      // Made once, under the lock the programs take to make tables, after looking again.
      status = plain((std::string("SELECT pg_catalog.pg_advisory_xact_lock(") + kTableCreationLock + ")").c_str());
      // The lock lasts until the transaction ends, so the next program to get it looks only after
      // this one's table is committed or undone.
      if (status == StoreStatus::ok) status = schedule_present(present);
      if (status == StoreStatus::ok && !present) status = plain(schedule_table_sql(record_).c_str());
      if (status != StoreStatus::ok) return status;
    }
    if (!run("DELETE FROM " + schedule_name() + " WHERE rec = $1", {pg_int8(rec)}, status)) return status;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!run("INSERT INTO " + schedule_name() + " (rec, row, kind, date, price) VALUES ($1, $2, $3, $4, $5)",
               {pg_int8(rec), pg_int4(static_cast<std::int64_t>(i + 1)), pg_int2(rows[i].kind),
                pg_int4(rows[i].date), pg_float8(rows[i].price)},
               status)) {
        return status;
      }
    }
    return StoreStatus::ok;
  }

  // Inside a transaction every record read is held for it.
  bool holding() const { return user_transaction_ || change_open_; }

  // Runs a statement of a table; nullptr after keeping its failure in status.
  PgResult run(const std::string& sql, const std::vector<PgParam>& params, StoreStatus& status) {
    // Refuses to go on once the connection that carried the transaction is gone, since a later
    // statement would otherwise run without the earlier ones. With nothing held there is nothing
    // to protect, and the statement goes straight to the connection.
    if (holding() && (transaction_lost_ || !connection_->connected())) {
      status = lost_transaction();
      return nullptr;
    }
    PgFailure failure;
    PgResult result = connection_->run(sql, params, failure);
    // status is written on failure only, so callers set it to ok beforehand.
    if (!result) status = fail(failure);
    return result;
  }

 private:
  StoreStatus fail(const PgFailure& failure) {
    error_ = failure.error;
    // A loss outside a transaction leaves no flag behind, because no earlier work went with it.
    if (failure.status == StoreStatus::lost && holding()) transaction_lost_ = true;
    return failure.status;
  }
  StoreStatus lost_transaction() {
    transaction_lost_ = true;
    error_ = {"PostgreSQL", "08006", "the connection was lost in the middle of a transaction, which was undone"};
    return StoreStatus::lost;
  }
  StoreStatus plain(const char* sql) {
    if (holding() && (transaction_lost_ || !connection_->connected())) return lost_transaction();
    PgFailure failure;
    return connection_->run_plain(sql, failure) ? StoreStatus::ok : fail(failure);
  }
  // A transaction that failed on the server is ended by COMMIT as a rollback.
  StoreStatus commit_statement() {
    if (holding() && (transaction_lost_ || !connection_->connected())) return lost_transaction();
    PgFailure failure;
    PgResult result = connection_->run_plain("COMMIT", failure);
    if (!result) return fail(failure);
    // COMMIT of a failed transaction is no error to PostgreSQL: it succeeds with the command tag
    // ROLLBACK. Without this test, work that was undone would be answered as saved.
    if (std::string(PQcmdStatus(result.get())) != "COMMIT") {
      error_ = {"PostgreSQL", "40000", "the transaction was rolled back"};
      return StoreStatus::failed;
    }
    return StoreStatus::ok;
  }
  std::string schedule_name() const { return qualified(schedule_table_name(record_)); }

  // Whether a Save has made the schedule table.
  StoreStatus schedule_present(bool& present) {
    // Asks the catalog rather than trying the table, because an error on a missing table would
    // block the transaction that is open around it.
    StoreStatus status = StoreStatus::ok;
    PgResult result = run("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = $1 AND tablename = $2",
                          {pg_text(kStoreSchema), pg_text(schedule_table_name(record_))}, status);
    if (!result) return status;
    present = PQntuples(result.get()) == 1;
    return StoreStatus::ok;
  }

  void end_user_transaction() {
    user_transaction_ = false;
    transaction_lost_ = false;
  }

  std::unique_ptr<PgConnection> connection_;
  // A copy, so the database does not depend on the dictionary that was read for the open.
  DictionaryRecord record_;
  StoreError error_;
  bool user_transaction_ = false;  // the record-file layer's transaction is open
  bool change_open_ = false;       // a change's transaction or savepoint is open
  bool transaction_lost_ = false;  // the connection broke while a transaction was open
};

// One opened file's view of the database. columns_ lists the dictionary fields in the order of
// that file's field table, so files with different field orders can share one PgDatabase. Holding
// the database by shared_ptr keeps the connection alive as long as the table.
class PgTable final : public KeyedTable {
 public:
  PgTable(std::shared_ptr<PgDatabase> database, std::vector<int> columns)
      : database_(std::move(database)), columns_(std::move(columns)) {}

  StoreStatus seek(int key, Seek seek, const KeyEntry* from, KeyEntry& entry, StoredRecord& record) override {
    std::vector<PgParam> params;
    // The number of parameters must match the placeholders that build writes: none for first and
    // last, the value for at_least and equal, the value and rec for after and before. Apart from
    // first and last, each seek needs a from entry.
    if (from != nullptr && seek != Seek::first && seek != Seek::last) {
      params.push_back(key_param(key, from->value));
      if (seek == Seek::after || seek == Seek::before) params.push_back(pg_int8(from->rec));
    }
    StoreStatus status = StoreStatus::ok;
    PgResult result = database_->run(sql_for(query_of(seek), key), params, status);
    if (!result) return status;
    // On none, entry and record are left untouched.
    if (PQntuples(result.get()) == 0) return StoreStatus::none;
    entry = {value_of(result.get(), 0, 0, key_kind(key)), pg_integer(result.get(), 0, 1)};
    // Columns 0 and 1 hold the entry's value and rec, so the fields start at 2; in read only rec
    // precedes them, so they start at 1.
    read_columns(result.get(), 2, record);
    return StoreStatus::ok;
  }

  StoreStatus read(std::int64_t rec, StoredRecord& record) override {
    StoreStatus status = StoreStatus::ok;
    PgResult result = database_->run(sql_for(Query::ByRecord, 0), {pg_int8(rec)}, status);
    if (!result) return status;
    if (PQntuples(result.get()) == 0) return StoreStatus::none;
    read_columns(result.get(), 1, record);
    return StoreStatus::ok;
  }

  // The record goes in first because the server assigns its number, which each key entry needs. If
  // a key then fails, for example as a duplicate, the record row is already there and goes away
  // only when the caller abandons the change.
  StoreStatus add(const StoredRecord& record, const KeyValues& keys, std::int64_t& rec) override {
    StoreStatus status = StoreStatus::ok;
    PgResult result = database_->run(sql_for(Query::Insert, 0), record_params(record), status);
    if (!result) return status;
    rec = pg_integer(result.get(), 0, 0);
    for (size_t k = 0; k < keys.size(); ++k) {
      const int key = static_cast<int>(k);
      if (!database_->run(sql_for(Query::InsertKey, key), {key_param(key, keys[k]), pg_int8(rec)}, status)) {
        return status;
      }
    }
    return StoreStatus::ok;
  }

  // before must hold the key values as stored, since UpdateKey finds the old entry by value and
  // rec. The driver gets them by reading the record inside the same change, which also holds its
  // row against other writers.
  StoreStatus update(std::int64_t rec, const StoredRecord& record, const KeyValues& before,
                     const KeyValues& after) override {
    StoreStatus status = StoreStatus::ok;
    std::vector<PgParam> params = record_params(record);
    // rec comes last: with three columns the new values are $1 to $3 and rec is $4, the number
    // build computes as last.
    params.push_back(pg_int8(rec));
    if (!database_->run(sql_for(Query::Update, 0), params, status)) return status;
    for (size_t k = 0; k < after.size(); ++k) {
      // An entry whose value stays the same needs no statement, since rec does not change either.
      if (after[k] == before[k]) continue;
      const int key = static_cast<int>(k);
      if (!database_->run(sql_for(Query::UpdateKey, key),
                          {key_param(key, after[k]), key_param(key, before[k]), pg_int8(rec)}, status)) {
        return status;
      }
    }
    return StoreStatus::ok;
  }

  // keys must be the values as stored, not those of an edited buffer, or the entries would not be
  // found and would outlive the record.
  StoreStatus remove(std::int64_t rec, const KeyValues& keys) override {
    StoreStatus status = StoreStatus::ok;
    for (size_t k = 0; k < keys.size(); ++k) {
      const int key = static_cast<int>(k);
      if (!database_->run(sql_for(Query::DeleteKey, key), {key_param(key, keys[k]), pg_int8(rec)}, status)) {
        return status;
      }
    }
    if (!database_->run(sql_for(Query::Delete, 0), {pg_int8(rec)}, status)) return status;
    return StoreStatus::ok;
  }

  // Clears each key table and then the record table, in separate statements that become one step
  // only through the caller's change.
  StoreStatus empty() override {
    StoreStatus status = StoreStatus::ok;
    const DictionaryRecord& r = database_->record();
    for (const DictionaryKey& key : r.keys) {
      if (!database_->run("DELETE FROM " + qualified(key.name), {}, status)) return status;
    }
    if (!database_->run("DELETE FROM " + qualified(r.name), {}, status)) return status;
    return StoreStatus::ok;
  }

  const StoreError& last_error() const override { return database_->last_error(); }

 private:
  StoredKind key_kind(int key) const {
    const DictionaryRecord& r = database_->record();
    return r.fields[r.keys[key].field].kind;
  }
  PgParam key_param(int key, const StoredValue& value) const { return param_of(key_kind(key), value); }

  std::vector<PgParam> record_params(const StoredRecord& record) const {
    const DictionaryRecord& r = database_->record();
    std::vector<PgParam> params;
    // Parameter i + 1 belongs to columns_[i], the same numbering build uses for its placeholders.
    for (size_t i = 0; i < columns_.size(); ++i) params.push_back(param_of(r.fields[columns_[i]].kind, record[i]));
    return params;
  }

  void read_columns(const PGresult* result, int first, StoredRecord& record) const {
    const DictionaryRecord& r = database_->record();
    record.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
      record[i] = value_of(result, 0, first + static_cast<int>(i), r.fields[columns_[i]].kind);
    }
  }

  // The statement of a query on a key, built once; a read inside a transaction holds its record.
  const std::string& sql_for(Query query, int key) {
    // Whether a transaction is open is part of the cache key, so one query can have two texts. FOR
    // UPDATE OF b locks the record's row until the transaction ends and leaves the key entry's row
    // unlocked.
    const bool holding = database_->holding() && query <= Query::ByRecord;
    std::string& sql = statements_[{query, key, holding}];
    if (sql.empty()) sql = build(query, key) + (holding ? " FOR UPDATE OF b" : "");
    return sql;
  }

  // For fields A and B the loop yields the select list , b."A", b."B", the names "A", "B", the
  // values $1, $2 and the sets "A" = $1, "B" = $2. The select list starts with a comma because rec
  // precedes it in each query that uses it.
  std::string build(Query query, int key) const {
    const DictionaryRecord& record = database_->record();
    const std::string table = qualified(record.name);
    // Looked up for every query, including those that pass key 0 merely as a filler, so the record
    // type must have at least one key.
    const std::string keys = qualified(record.keys[key].name);
    std::string columns, names, values, sets;
    for (size_t i = 0; i < columns_.size(); ++i) {
      const std::string name = "\"" + record.fields[columns_[i]].name + "\"";
      const std::string n = std::to_string(i + 1);
      columns += ", b." + name;
      names += (i ? ", " : "") + name;
      values += (i ? ", $" : "$") + n;
      sets += (i ? ", " : "") + name + " = $" + n;
    }
    const std::string last = std::to_string(columns_.size() + 1);
    const std::string entries =
        "SELECT k.value, k.rec" + columns + " FROM " + keys + " AS k JOIN " + table + " AS b ON b.rec = k.rec ";
    // Sorting by rec within equal values gives duplicates a fixed order, so steps neither repeat
    // nor skip one.
    const std::string forward = " ORDER BY k.value, k.rec LIMIT 1";
    const std::string backward = " ORDER BY k.value DESC, k.rec DESC LIMIT 1";
    switch (query) {
      case Query::First: return entries + forward;
      case Query::Last: return entries + backward;
      // Row comparison goes by value first, then rec: after (5, 12) comes (5, 13) if it exists,
      // otherwise the first entry of the next value. From a position just before value 5, whose
      // rec is the smallest 64-bit number, the same query finds the first entry with value 5 or
      // more.
      case Query::After: return entries + "WHERE (k.value, k.rec) > ($1, $2)" + forward;
      case Query::Before: return entries + "WHERE (k.value, k.rec) < ($1, $2)" + backward;
      // Among equal values this and Equal both land on the lowest rec, so stepping forward from
      // there passes through the remaining duplicates.
      case Query::AtLeast: return entries + "WHERE k.value >= $1" + forward;
      case Query::Equal: return entries + "WHERE k.value = $1" + forward;
      case Query::ByRecord: return "SELECT b.rec" + columns + " FROM " + table + " AS b WHERE b.rec = $1";
      case Query::Insert: return "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ") RETURNING rec";
      case Query::Update: return "UPDATE " + table + " SET " + sets + " WHERE rec = $" + last;
      case Query::Delete: return "DELETE FROM " + table + " WHERE rec = $1";
      case Query::InsertKey: return "INSERT INTO " + keys + " (value, rec) VALUES ($1, $2)";
      case Query::UpdateKey: return "UPDATE " + keys + " SET value = $1 WHERE value = $2 AND rec = $3";
      case Query::DeleteKey: return "DELETE FROM " + keys + " WHERE value = $1 AND rec = $2";
    }
    return {};
  }

  std::shared_ptr<PgDatabase> database_;
  std::vector<int> columns_;
  std::map<std::tuple<Query, int, bool>, std::string> statements_;
};

// shared_from_this needs the database to be owned by a shared_ptr already, which
// open_postgres_database sees to with make_shared.
std::unique_ptr<KeyedTable> PgDatabase::table(const std::vector<int>& columns) {
  return std::make_unique<PgTable>(shared_from_this(), columns);
}

// The database pointer stays null, which is how the caller recognises a failed open.
OpenedDatabase failed_open(const PgFailure& failure) {
  OpenedDatabase opened;
  opened.status = failure.status;
  opened.error = failure.error;
  return opened;
}

}  // namespace

OpenedDatabase open_postgres_database(const std::string& conninfo, const StoreDictionary& dictionary,
                                      const DictionaryRecord& record) {
  PgFailure failure;
  std::unique_ptr<PgConnection> connection = PgConnection::connect(conninfo, failure);
  if (!connection) return failed_open(failure);
  SchemaVerdict verdict;
  if (!check_store_schema(*connection, dictionary, record, verdict, failure)) return failed_open(failure);
  // Tables are created only when the check says they are to be; with other verdicts the database
  // is left as it is.
  if (verdict.state == SchemaVerdict::State::to_create &&
      !create_store_tables(*connection, dictionary, record, verdict, failure)) {
    OpenedDatabase opened = failed_open(failure);
    // This tag sets a failure to create the tables apart from a failure to connect or to check,
    // which keep the default tag.
    opened.tag = "OPEN";
    return opened;
  }
  // Tested after a creation too, so create_store_tables has to leave the verdict ready; otherwise
  // the open fails with the verdict's reason.
  if (verdict.state != SchemaVerdict::State::ready) {
    OpenedDatabase opened;
    opened.status = StoreStatus::failed;
    opened.error = {"PostgreSQL", "", verdict.reason};
    return opened;
  }
  OpenedDatabase opened;
  opened.database = std::make_shared<PgDatabase>(std::move(connection), record);
  return opened;
}

// Looks without opening the store: the connection made here is closed on return. reason is written
// only for unreachable, which covers both a failed connection and a failed query.
ServerLook look_at_server_database(const std::string& conninfo, std::string& reason) {
  PgFailure failure;
  std::unique_ptr<PgConnection> connection = PgConnection::connect(conninfo, failure);
  bool present = false;
  if (!connection || !store_schema_present(*connection, present, failure)) {
    reason = failure.error.message;
    return ServerLook::unreachable;
  }
  return present ? ServerLook::present : ServerLook::absent;
}

}  // namespace tarvelin
