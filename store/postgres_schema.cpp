/*
 * Turns the store dictionary into table specifications and compares them, as plain lines of text,
 * with what the server's catalog reports for the schema. One TableSpec feeds both create_table_sql
 * and expected_lines, so a table made here passes the later check only while these two and the
 * catalog query agree in every word. check_store_schema reads the mark first and the contents
 * second, then judge decides between ready, to_create and not_ours. create_store_tables repeats
 * that check under an advisory lock inside its own transaction before it makes anything.
 */
#include "store/postgres_schema.h"

#include <algorithm>
#include <set>

#include "store/keyed_store_backend.h"

namespace tarvelin {
namespace {

// The comment that marks the schema as a security database's.
constexpr const char* kStoreMark = "TARVELIN security database";

// How long a program waits for the lock another holds while it makes tables.
constexpr const char* kCreationLockTimeoutMs = "5000";

// Everything the schema holds, one line per thing, in the words the check uses: its tables,
// their columns and constraints, and anything else (tables that are not logged or have row
// security, indexes other than primary keys, sequences other than identities, other relations,
// triggers, rules, row policies, inheritance, functions and types of its own; a table's own row
// type and any array type are the server's). $1 is the schema's name.
constexpr const char* kSchemaContents = R"SQL(
WITH s AS (SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = $1),
     t AS (SELECT c.oid, c.relname FROM pg_catalog.pg_class c, s WHERE c.relnamespace = s.oid AND c.relkind = 'r')
SELECT CASE c.relkind WHEN 'r' THEN 'table ' WHEN 'v' THEN 'view ' WHEN 'm' THEN 'materialized view '
         WHEN 'p' THEN 'partitioned table ' WHEN 'f' THEN 'foreign table ' WHEN 'c' THEN 'type '
         ELSE 'relation ' END || c.relname
  FROM pg_catalog.pg_class c, s WHERE c.relnamespace = s.oid AND c.relkind NOT IN ('i', 'I', 'S')
UNION ALL
SELECT 'unlogged table ' || c.relname FROM pg_catalog.pg_class c JOIN t ON t.oid = c.oid WHERE c.relpersistence <> 'p'
UNION ALL
SELECT 'row security on ' || c.relname FROM pg_catalog.pg_class c JOIN t ON t.oid = c.oid
 WHERE c.relrowsecurity OR c.relforcerowsecurity
UNION ALL
SELECT 'column ' || t.relname || '.' || a.attname || ' (' || a.attnum || ') '
       || pg_catalog.format_type(a.atttypid, a.atttypmod)
       || CASE WHEN a.attnotnull THEN ' not null' ELSE '' END
       || CASE a.attidentity WHEN 'a' THEN ' identity' WHEN 'd' THEN ' identity by default' ELSE '' END
       || CASE WHEN a.atthasdef THEN ' with a default' ELSE '' END
       || CASE WHEN a.attgenerated <> '' THEN ' generated' ELSE '' END
  FROM pg_catalog.pg_attribute a JOIN t ON t.oid = a.attrelid WHERE a.attnum > 0 AND NOT a.attisdropped
UNION ALL
SELECT CASE k.contype WHEN 'p' THEN 'primary key' WHEN 'u' THEN 'unique constraint' WHEN 'f' THEN 'foreign key'
         WHEN 'c' THEN 'check constraint' WHEN 'x' THEN 'exclusion constraint' ELSE 'constraint' END
       || ' of ' || t.relname || ' ('
       || (SELECT pg_catalog.string_agg(a.attname, ', ' ORDER BY u.ord)
             FROM pg_catalog.unnest(k.conkey) WITH ORDINALITY AS u(num, ord)
             JOIN pg_catalog.pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.num) || ')'
       || CASE WHEN k.condeferrable THEN ' deferrable' ELSE '' END
  FROM pg_catalog.pg_constraint k JOIN t ON t.oid = k.conrelid WHERE k.contype <> 'n'
UNION ALL
SELECT 'index ' || i.relname FROM pg_catalog.pg_class i, s WHERE i.relnamespace = s.oid AND i.relkind IN ('i', 'I')
   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k WHERE k.conindid = i.oid AND k.contype = 'p')
UNION ALL
SELECT 'sequence ' || q.relname FROM pg_catalog.pg_class q, s WHERE q.relnamespace = s.oid AND q.relkind = 'S'
   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                    WHERE d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.objid = q.oid AND d.deptype = 'i')
UNION ALL
SELECT 'trigger ' || g.tgname || ' on ' || t.relname FROM pg_catalog.pg_trigger g JOIN t ON t.oid = g.tgrelid
 WHERE NOT g.tgisinternal
UNION ALL
SELECT 'rule ' || r.rulename || ' on ' || t.relname FROM pg_catalog.pg_rewrite r JOIN t ON t.oid = r.ev_class
UNION ALL
SELECT 'row policy ' || p.polname || ' on ' || t.relname FROM pg_catalog.pg_policy p JOIN t ON t.oid = p.polrelid
UNION ALL
SELECT 'inheritance of ' || c.relname FROM pg_catalog.pg_inherits h JOIN pg_catalog.pg_class c ON c.oid = h.inhrelid
 WHERE h.inhrelid IN (SELECT oid FROM t) OR h.inhparent IN (SELECT oid FROM t)
UNION ALL
SELECT 'function ' || f.proname FROM pg_catalog.pg_proc f, s WHERE f.pronamespace = s.oid
UNION ALL
SELECT 'type ' || y.typname FROM pg_catalog.pg_type y JOIN s ON y.typnamespace = s.oid
 WHERE y.typrelid = 0 AND y.typcategory <> 'A'
)SQL";

// A quoted name keeps its upper and lower case on the server, so the name the catalog gives back
// equals the one in the TableSpec.
std::string quoted_name(const std::string& name) { return "\"" + name + "\""; }

// Naming the schema outright makes the statement independent of the session's search_path.
std::string qualified(const std::string& table) { return std::string(kStoreSchema) + "." + quoted_name(table); }

// The lines of the schema's contents that a table of the list gives.
std::vector<std::string> expected_lines(const TableSpec& table) {
  // The table line must stay first: judge takes front() as the test of whether the table exists at
  // all.
  std::vector<std::string> lines{"table " + table.name};
  // Positions count from 1 as attnum does, so a record table R starts with "column R.rec (1)
  // bigint not null identity". The server does not reuse the number of a dropped column, so a
  // table altered that way no longer matches.
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnSpec& c = table.columns[i];
    lines.push_back("column " + table.name + "." + c.name + " (" + std::to_string(i + 1) + ") " + c.type +
                    " not null" + (c.identity ? " identity" : ""));
  }
  // Joined in key order, as the query joins conkey: a key of value and rec gives "(value, rec)".
  std::string key;
  for (const std::string& column : table.primary_key) key += (key.empty() ? "" : ", ") + column;
  lines.push_back("primary key of " + table.name + " (" + key + ")");
  return lines;
}

std::string create_table_sql(const TableSpec& table) {
  std::string sql = "CREATE TABLE " + qualified(table.name) + " (";
  // Each column ends with a comma, the last one too, because the PRIMARY KEY clause follows. NOT
  // NULL stands on every column since expected_lines asks for it.
  for (const ColumnSpec& c : table.columns) {
    sql += quoted_name(c.name) + " " + c.type + (c.identity ? " GENERATED ALWAYS AS IDENTITY" : "") + " NOT NULL, ";
  }
  std::string key;
  for (const std::string& column : table.primary_key) key += (key.empty() ? "" : ", ") + quoted_name(column);
  return sql + "PRIMARY KEY (" + key + "))";
}

// Collects the query's single text column into a set, since judge looks lines up whole and the
// server's row order means nothing. An empty schema gives an empty set and still succeeds.
bool read_lines(PgConnection& connection, std::set<std::string>& lines, PgFailure& failure) {
  PgResult result = connection.run(kSchemaContents, {pg_text(kStoreSchema)}, failure);
  if (!result) return false;
  for (int row = 0; row < PQntuples(result.get()); ++row) lines.insert(pg_bytes(result.get(), row, 0));
  return true;
}

// The schema's comment, or nothing when there is no schema: false in exists then.
bool read_mark(PgConnection& connection, bool& exists, std::string& mark, PgFailure& failure) {
  // COALESCE turns a missing comment into an empty string, because pg_bytes requires a field that
  // is not null. Schema names are unique, so the query gives one row or none, and none means there
  // is no schema.
  PgResult result = connection.run(
      "SELECT COALESCE(pg_catalog.obj_description(oid, 'pg_namespace'), '') "
      "FROM pg_catalog.pg_namespace WHERE nspname = $1",
      {pg_text(kStoreSchema)}, failure);
  if (!result) return false;
  exists = PQntuples(result.get()) == 1;
  mark = exists ? pg_bytes(result.get(), 0, 0) : "";
  return true;
}

// The reason ends a sentence, so callers pass a clause such as "it has no table X".
SchemaVerdict not_ours(const std::string& reason) {
  return {SchemaVerdict::State::not_ours, std::string("the schema ") + kStoreSchema + " is not a TARVELIN database: " + reason};
}

// Works in three steps: account for the lines of the store's own tables, refuse whatever is left
// over, then see whether the tables of this record type are there.
SchemaVerdict judge(const std::set<std::string>& lines, const StoreDictionary& dictionary,
                    const DictionaryRecord& record) {
  std::set<std::string> accounted;
  for (const TableSpec& table : store_tables(dictionary)) {
    const std::vector<std::string> expected = expected_lines(table);
    // An absent table is no fault at this point: another record type's tables or a schedule table
    // may not have been made yet.
    if (lines.count(expected.front()) == 0) continue;
    // A table that is there must match in every line; a column of another type or at another
    // position gives a different string and is caught here.
    for (const std::string& line : expected) {
      if (lines.count(line) == 0) return not_ours("its table " + table.name + " is not the one the store makes");
    }
    // Only the expected lines are accounted for, so an extra column, a second constraint or an
    // unlogged mark on a store table is left over and refused below.
    accounted.insert(expected.begin(), expected.end());
  }
  // A table of someone else's is named before its columns and keys.
  for (const bool tables_first : {true, false}) {
    // The set is sorted, so a single pass would meet "column x.a ..." before "table x". The first
    // pass therefore looks at table lines only, the second at everything.
    for (const std::string& line : lines) {
      if (accounted.count(line) != 0 || (tables_first && !line.starts_with("table "))) continue;
      return not_ours("it holds the " + line + ", which the store does not make");
    }
  }
  const std::vector<TableSpec> tables = record_tables(record);
  const auto present = [&lines](const TableSpec& table) { return lines.count("table " + table.name) != 0; };
  if (std::all_of(tables.begin(), tables.end(), present)) return {SchemaVerdict::State::ready, {}};
  // Reached when at least one of the record type's tables is missing. If another of them is there,
  // the set is incomplete and is refused, naming the first missing table; creation is allowed only
  // when none exists.
  for (const TableSpec& table : tables) {
    if (present(table)) {
      const auto missing = std::find_if_not(tables.begin(), tables.end(), present);
      return not_ours("it has no table " + missing->name);
    }
  }
  return {SchemaVerdict::State::to_create, {}};
}

}  // namespace

// The names must be those format_type prints, because they go into both CREATE TABLE and the
// expected lines. An alias such as int2 would make the same column but fail the check.
const char* postgres_column_type(StoredKind kind) {
  switch (kind) {
    case StoredKind::Text: return "bytea";
    case StoredKind::Int16: return "smallint";
    case StoredKind::Int32:
    case StoredKind::Date: return "integer";
    case StoredKind::Seconds: return "bigint";
    case StoredKind::Real32: return "real";
    case StoredKind::Real64: return "double precision";
  }
  return "";
}

std::vector<TableSpec> record_tables(const DictionaryRecord& record) {
  std::vector<TableSpec> tables;
  // rec comes first, so the dictionary's field at index 0 becomes column 2 of the table.
  TableSpec records{record.name, {{"rec", "bigint", true}}, {"rec"}};
  for (const DictionaryField& f : record.fields) records.columns.push_back({f.name, postgres_column_type(f.kind)});
  tables.push_back(records);
  for (const DictionaryKey& key : record.keys) {
    // key.field is an index into record.fields, which gives the value column its type. With value
    // alone as primary key the server refuses a second entry of the same value; with rec added,
    // equal values stand side by side.
    TableSpec entries{key.name,
                      {{"value", postgres_column_type(record.fields[key.field].kind)}, {"rec", "bigint"}},
                      key.unique ? std::vector<std::string>{"value"} : std::vector<std::string>{"value", "rec"}};
    tables.push_back(entries);
  }
  return tables;
}

// No foreign key ties rec to the record table; one added by hand would be a line the store does
// not account for, and the schema would be refused.
TableSpec schedule_table_spec(const DictionaryRecord& record) {
  return {schedule_table_name(record),
          {{"rec", "bigint"}, {"row", "integer"}, {"kind", "smallint"}, {"date", "integer"}, {"price", "double precision"}},
          {"rec", "row"}};
}

std::string schedule_table_sql(const DictionaryRecord& record) { return create_table_sql(schedule_table_spec(record)); }

// The schedule tables must be listed here although record_tables leaves them out: otherwise judge
// would refuse a schema as soon as one had been made.
std::vector<TableSpec> store_tables(const StoreDictionary& dictionary) {
  std::vector<TableSpec> tables;
  for (const DictionaryRecord& record : dictionary.records) {
    for (TableSpec& table : record_tables(record)) tables.push_back(std::move(table));
    tables.push_back(schedule_table_spec(record));
  }
  return tables;
}

bool check_store_schema(PgConnection& connection, const StoreDictionary& dictionary,
                        const DictionaryRecord& record, SchemaVerdict& verdict, PgFailure& failure) {
  bool exists = false;
  std::string mark;
  if (!read_mark(connection, exists, mark, failure)) return false;
  // schema_exists stays false here, which tells create_store_tables to make the schema and its
  // mark as well.
  if (!exists) {
    verdict = {SchemaVerdict::State::to_create, {}};
    return true;
  }
  // The mark is compared before the contents are read, so even an empty schema of this name is
  // left alone without it.
  if (mark != kStoreMark) {
    verdict = not_ours("it does not carry the mark of one");
    return true;
  }
  std::set<std::string> lines;
  if (!read_lines(connection, lines, failure)) return false;
  verdict = judge(lines, dictionary, record);
  // Set after judge, whose verdicts carry the default false; with it true, only tables are
  // created.
  verdict.schema_exists = true;
  return true;
}

// The order matters when two programs start together: the lock comes first and the check second,
// so the program that waited finds the tables already committed and makes none. Both the lock and
// the SET LOCAL timeout end with the transaction.
bool create_store_tables(PgConnection& connection, const StoreDictionary& dictionary,
                         const DictionaryRecord& record, SchemaVerdict& verdict, PgFailure& failure) {
  // Another program making the tables holds the lock for as long as that takes: longer than a
  // record is ever held.
  if (!connection.run_plain(std::string("BEGIN; SET LOCAL lock_timeout = ") + kCreationLockTimeoutMs +
                                "; SELECT pg_catalog.pg_advisory_xact_lock(" + kTableCreationLock + ")",
                            failure)) {
    return false;
  }
  bool made = check_store_schema(connection, dictionary, record, verdict, failure);
  if (made && verdict.state == SchemaVerdict::State::to_create) {
    // Schema, mark and tables go out as one string inside the open transaction. PostgreSQL rolls
    // back CREATE statements too, so a failure half way leaves nothing behind.
    std::string sql;
    if (!verdict.schema_exists) {
      sql = std::string("CREATE SCHEMA ") + kStoreSchema + "; COMMENT ON SCHEMA " + kStoreSchema + " IS '" +
            kStoreMark + "'; ";
    }
    for (const TableSpec& table : record_tables(record)) sql += create_table_sql(table) + "; ";
    made = connection.run_plain(sql, failure) != nullptr;
  }
  if (!made) {
    PgFailure ignored;  // the failure that stopped the creation is the one to tell
    // A lost connection took its transaction with it, and run_plain would only connect again to
    // roll back nothing.
    if (connection.connected()) connection.run_plain("ROLLBACK", ignored);
    return false;
  }
  if (!connection.run_plain("COMMIT", failure)) return false;
  // The verdict still says to_create when tables were just made, so the schema is read again after
  // the commit. Any other verdict was reached without a change and stands.
  return verdict.state != SchemaVerdict::State::to_create ||
         check_store_schema(connection, dictionary, record, verdict, failure);
}

// The mark is read along and dropped: a schema without it counts as present too.
bool store_schema_present(PgConnection& connection, bool& present, PgFailure& failure) {
  std::string mark;
  return read_mark(connection, present, mark, failure);
}

}  // namespace tarvelin
