// What only the keyed store on a PostgreSQL server does, on a server of the test's own
// (tests/support/pg_server.h): the tables made by the first open and marked as ours, key order
// byte by byte as on the files, schemas that are not ours refused before anything is written,
// another program's saves seen and its held records reported as locked, and passwords that come
// only from libpq's own means and are never shown. The lost server and killed transactions are in
// postgres_faults_test.cpp.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "store/database_choice.h"
#include "store/postgres_connection.h"
#include "store/postgres_schema.h"
#include "store/record_file.h"
#include "store/security_fields.h"
#include "store_test_support.h"
#include "tests/support/pg_server.h"

namespace tarvelin {
namespace {

using testing::id_of;
using testing::make_security;
using testing::open_security_database;

class PostgresStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::start_record_files();
    TARVELIN_REQUIRE_SERVER();
    conninfo_ = test::PgServer::instance().conninfo();
    client_.emplace(conninfo_);
    ASSERT_EQ(client_->exec("DROP SCHEMA IF EXISTS tarvelin CASCADE"), "");
    shown_ = shown_database_name(conninfo_);
  }
  void TearDown() override {
    close_all_files();
    set_program_dir(testing::runtime_dir());
  }

  int open() {
    const int handle = open_security_database(conninfo_);
    EXPECT_GE(handle, 0) << (ui_.messages.empty() ? "" : ui_.messages[0]);
    return handle;
  }
  // A second program's connection to the same database: another connection string for it.
  int open_other() { return open_security_database(conninfo_ + " application_name=other"); }

  void add(int handle, const SecurityRecord& security) {
    SecurityRecord r = security;
    ASSERT_EQ(add_rec(handle, &r), RF_OK) << id_of(security) << (ui_.messages.empty() ? "" : ui_.messages.back());
  }
  SecurityRecord found(int handle, const char* id) {
    SecurityRecord r = make_security(id, "");
    EXPECT_EQ(select_key(handle, kSecurityIdKey, MATCH_EXACT, 50), RF_OK);
    EXPECT_EQ(find_rec(handle, &r), RF_OK) << id;
    return r;
  }
  // Every table, column, key and anything else the schema holds, and how many securities.
  std::string schema_state() {
    std::string state;
    for (const std::string& line : client_->texts(
             "SELECT c.relname || ':' || c.relkind || ':' || a.attname || ':' || pg_catalog.format_type(a.atttypid, "
             "a.atttypmod) || ':' || a.attnotnull FROM pg_class c LEFT JOIN pg_attribute a ON a.attrelid = c.oid "
             "AND a.attnum > 0 WHERE c.relnamespace = 'tarvelin'::regnamespace ORDER BY 1")) {
      state += line + "\n";
    }
    return state + "securities: " + std::to_string(client_->integer("SELECT count(*) FROM tarvelin.bond"));
  }

  testing::RecordingUi ui_;
  std::string conninfo_;
  std::string shown_;
  std::optional<test::PgClient> client_;
};

TEST_F(PostgresStoreTest, FirstOpenMakesTheTablesMarkedAsOursAndLaterOpensUseThem) {
  ASSERT_GE(open(), 0);
  EXPECT_EQ(client_->texts("SELECT obj_description('tarvelin'::regnamespace, 'pg_namespace')"),
            std::vector<std::string>{"TARVELIN security database"});
  EXPECT_EQ(client_->texts("SELECT relname FROM pg_class WHERE relnamespace = 'tarvelin'::regnamespace "
                           "AND relkind = 'r' ORDER BY relname"),
            (std::vector<std::string>{"bond", "description", "security_id"}));
  add(0, make_security("T1", "Bill"));
  close_all_files();
  ASSERT_GE(open(), 0);
  EXPECT_EQ(id_of(found(0, "T1")), "T1");
  EXPECT_TRUE(ui_.messages.empty()) << ui_.messages.front();
  EXPECT_EQ(shown_, "tarvelin on " + test::PgServer::instance().folder() + ":5432");
}

// Securities whose IDs and descriptions differ in case, in bytes above 127, and as prefixes of
// one another: stepped through on the files and on the server, both keys in both directions give
// the same sequence, and it is the order of the bytes.
TEST_F(PostgresStoreTest, KeyOrderIsTheOrderOfTheBytesAsOnTheFiles) {
  const std::vector<std::pair<const char*, const char*>> securities = {
      {"b", "note"}, {"B", "Note"}, {"B1", "Note 2"}, {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"}, {"a b", "Note"},
      {"ab", "\x7f"}, {"9", "note "}, {"\xff", "z"}, {"A", "Note"},
  };
  testing::TempDir dir;
  const int files = open_security_database(dir.file("TARVELIN"));
  const int server = open();
  ASSERT_GE(files, 0);
  for (const auto& [id, description] : securities) {
    add(files, make_security(id, description));
    add(server, make_security(id, description));
  }
  auto walk = [](int handle, int key, bool forward) {
    std::vector<std::string> ids;
    EXPECT_EQ(select_key(handle, key, MATCH_PARTIAL, 50), RF_OK);
    SecurityRecord r{};
    for (int s = forward ? first_rec(handle, &r) : last_rec(handle, &r); s == RF_OK;
         s = forward ? next_rec(handle, &r) : prev_rec(handle, &r)) {
      ids.push_back(id_of(r));
    }
    return ids;
  };
  std::vector<std::string> by_bytes;
  for (const auto& s : securities) by_bytes.emplace_back(s.first);
  std::sort(by_bytes.begin(), by_bytes.end());  // std::string compares its chars as unsigned
  set_messages_off(true);
  EXPECT_EQ(walk(server, kSecurityIdKey, true), by_bytes);
  for (int key : {kSecurityIdKey, kSecurityDescriptionKey}) {
    for (bool forward : {true, false}) {
      EXPECT_EQ(walk(server, key, forward), walk(files, key, forward)) << "key " << key << (forward ? " forward" : " back");
    }
  }
}

TEST_F(PostgresStoreTest, ValuesReachTheServerAsParametersAndReadBackExactly) {
  const int handle = open();
  SecurityRecord tricky = make_security("X');DROP", "O'B \"q\"; DROP SCHEMA x; --");
  tricky.tarvelin_version = 1.1f;  // a real32 that no shorter decimal holds
  add(handle, tricky);
  EXPECT_EQ(client_->texts("SELECT convert_from(id, 'SQL_ASCII') || '|' || convert_from(descript, 'SQL_ASCII') "
                           "FROM tarvelin.bond"),
            std::vector<std::string>{"X');DROP|O'B \"q\"; DROP SCHEMA x; --"});
  close_all_files();
  const SecurityRecord read = found(open(), "X');DROP");
  EXPECT_EQ(std::memcmp(&read, &tricky, sizeof read), 0);
}

// A schema that carries the name of ours but not its mark, or whose tables were changed by hand
// or hold what the store does not make, is refused before anything is written: the open fails
// with the reason, and the schema and its securities are as they were.
TEST_F(PostgresStoreTest, SchemasThatAreNotOursAreRefusedAndLeftUnwritten) {
  struct Case {
    const char* scenario;
    const char* change;  // statements run on the store's schema made with one security
    const char* reason;  // the end of the open's report
  } cases[] = {
      {"as the store makes it", "", nullptr},
      {"no mark", "COMMENT ON SCHEMA tarvelin IS NULL", "it does not carry the mark of one"},
      {"someone else's schema of that name", "DROP SCHEMA tarvelin CASCADE; CREATE SCHEMA tarvelin",
       "it does not carry the mark of one"},
      {"another table", "CREATE TABLE tarvelin.notes (x int)", "it holds the table notes, which the store does not make"},
      {"a column added", "ALTER TABLE tarvelin.bond ADD COLUMN extra int NOT NULL DEFAULT 0",
       "it holds the column bond.extra (54) integer not null with a default, which the store does not make"},
      {"a column of another type", "ALTER TABLE tarvelin.bond ALTER COLUMN coupon TYPE real",
       "its table bond is not the one the store makes"},
      {"a column that may be empty", "ALTER TABLE tarvelin.bond ALTER COLUMN coupon DROP NOT NULL",
       "its table bond is not the one the store makes"},
      {"a unique key that takes equal values",
       "ALTER TABLE tarvelin.security_id DROP CONSTRAINT security_id_pkey, ADD PRIMARY KEY (value, rec)",
       "its table security_id is not the one the store makes"},
      {"a key table missing", "DROP TABLE tarvelin.description", "it has no table description"},
      {"an index", "CREATE INDEX by_coupon ON tarvelin.bond (coupon)", "it holds the index by_coupon"},
      {"a view", "CREATE VIEW tarvelin.ids AS SELECT value FROM tarvelin.security_id", "it holds the view ids"},
      {"a trigger",
       "CREATE FUNCTION public.gone() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN DELETE FROM tarvelin.description; "
       "RETURN NULL; END'; CREATE TRIGGER gone AFTER INSERT ON tarvelin.security_id EXECUTE FUNCTION public.gone()",
       "it holds the trigger gone on security_id"},
      {"row security", "ALTER TABLE tarvelin.bond ENABLE ROW LEVEL SECURITY",
       "it holds the row security on bond"},
      {"a table not logged", "ALTER TABLE tarvelin.bond SET UNLOGGED", "it holds the unlogged table bond"},
      {"a function", "CREATE FUNCTION tarvelin.one() RETURNS int LANGUAGE sql AS 'SELECT 1'",
       "it holds the function one"},
      {"a sequence", "CREATE SEQUENCE tarvelin.numbers", "it holds the sequence numbers"},
      {"a type", "CREATE TYPE tarvelin.mood AS ENUM ('up')", "it holds the type mood"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(client_->exec("DROP SCHEMA IF EXISTS tarvelin CASCADE"), "");
    ASSERT_GE(open(), 0);
    add(0, make_security("T1", "Bill"));
    close_all_files();
    if (*c.change != '\0') {
      ASSERT_EQ(client_->exec(c.change), "") << c.scenario;
    }
    const std::string before = schema_state();
    ui_.messages.clear();
    const int handle = open_security_database(conninfo_);
    if (c.reason == nullptr) {
      EXPECT_GE(handle, 0) << c.scenario << ": " << (ui_.messages.empty() ? "" : ui_.messages[0]);
      close_all_files();
      continue;
    }
    EXPECT_EQ(handle, RF_DRIVER_REPORTED) << c.scenario;
    ASSERT_FALSE(ui_.messages.empty()) << c.scenario;
    EXPECT_EQ(ui_.messages[0].rfind("PostgreSQL error:\n  \"the schema tarvelin is not a TARVELIN database: ", 0), 0u)
        << c.scenario << ": " << ui_.messages[0];
    EXPECT_NE(ui_.messages[0].find(c.reason), std::string::npos) << c.scenario << ": " << ui_.messages[0];
    EXPECT_NE(ui_.messages[0].find("\nFile " + shown_ + "\nRet Code DBV OPEN"), std::string::npos) << ui_.messages[0];
    EXPECT_EQ(schema_state(), before) << c.scenario << ": written";
    ASSERT_EQ(client_->exec("DROP FUNCTION IF EXISTS public.gone() CASCADE"), "");
  }
}

// The list of the store's tables drives the check: a record type added to the dictionary later
// has its tables made by its first open, beside those there already, and the check takes both.
TEST_F(PostgresStoreTest, TablesOfARecordTypeAddedLaterAreMadeBesideTheOthers) {
  ASSERT_GE(open(), 0);
  add(0, make_security("T1", "Bill"));
  close_all_files();
  std::string error;
  const std::optional<StoreDictionary> dictionary = parse_store_dictionary(
      testing::file_bytes(testing::runtime_dir() + "/bond.dbd") +
          "record schedule\nfield security text 9\nfield due date\nfield price real64\n"
          "key schedule_of security duplicates\n",
      &error);
  ASSERT_TRUE(dictionary) << error;
  PgFailure failure;
  std::unique_ptr<PgConnection> connection = PgConnection::connect(conninfo_, failure);
  ASSERT_TRUE(connection) << failure.error.message;
  SchemaVerdict verdict;
  ASSERT_TRUE(check_store_schema(*connection, *dictionary, *dictionary->record("bond"), verdict, failure));
  EXPECT_EQ(verdict.state, SchemaVerdict::State::ready) << verdict.reason;
  ASSERT_TRUE(check_store_schema(*connection, *dictionary, *dictionary->record("schedule"), verdict, failure));
  EXPECT_EQ(verdict.state, SchemaVerdict::State::to_create) << verdict.reason;
  ASSERT_TRUE(create_store_tables(*connection, *dictionary, *dictionary->record("schedule"), verdict, failure))
      << failure.error.message;
  EXPECT_EQ(verdict.state, SchemaVerdict::State::ready) << verdict.reason;
  EXPECT_EQ(client_->texts("SELECT pg_catalog.format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = "
                           "'tarvelin.schedule'::regclass AND attnum > 0 ORDER BY attnum"),
            (std::vector<std::string>{"bigint", "bytea", "integer", "double precision"}));
  ASSERT_TRUE(check_store_schema(*connection, *dictionary, *dictionary->record("bond"), verdict, failure));
  EXPECT_EQ(verdict.state, SchemaVerdict::State::ready) << verdict.reason;
  connection.reset();
  // The program's own dictionary knows no schedule: to it the new tables are not its own.
  EXPECT_EQ(open_security_database(conninfo_), RF_DRIVER_REPORTED);
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_NE(ui_.messages[0].find("it holds the table schedule"), std::string::npos) << ui_.messages[0];
}

// Two programs on one server: each sees what the other saved and deleted as it steps.
TEST_F(PostgresStoreTest, BrowsingSeesWhatAnotherProgramSavedAndDeleted) {
  const int mine = open();
  const int theirs = open_other();
  ASSERT_GE(theirs, 0);
  add(mine, make_security("T1", "One"));
  add(mine, make_security("T3", "Three"));
  add(theirs, make_security("T2", "Two"));
  ASSERT_EQ(select_key(mine, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  SecurityRecord r{};
  ASSERT_EQ(first_rec(mine, &r), RF_OK);
  ASSERT_EQ(next_rec(mine, &r), RF_OK);
  EXPECT_EQ(id_of(r), "T2") << "the other program's save";
  SecurityRecord gone = found(theirs, "T2");
  ASSERT_EQ(delete_rec(theirs, &gone), RF_OK);
  ASSERT_EQ(select_key(mine, kSecurityIdKey, MATCH_PARTIAL, 50), RF_OK);
  ASSERT_EQ(next_rec(mine, &r), RF_OK);
  EXPECT_EQ(id_of(r), "T3");
  ASSERT_EQ(prev_rec(mine, &r), RF_OK);
  EXPECT_EQ(id_of(r), "T1") << "the other program's delete";
}

// A record another program holds in a transaction is reported as locked once the lock timeout
// has passed, never waited for without end; once it is free the same change goes through.
TEST_F(PostgresStoreTest, ARecordAnotherProgramHoldsIsReportedLockedAndThenWritten) {
  const int handle = open();
  add(handle, make_security("T1", "Bill"));
  const SecurityRecord read = found(handle, "T1");
  test::PgClient other(conninfo_);
  ASSERT_EQ(other.exec("BEGIN; UPDATE tarvelin.bond SET coupon = 4.5"), "");
  SecurityRecord mine = read;
  mine.coupon = 9.75;
  ui_.messages.clear();
  EXPECT_EQ(update_rec(handle, &mine), RF_LOCKED);
  EXPECT_EQ(replace_rec(handle, &mine, &read, kSecurityIdKey), RF_LOCKED);
  EXPECT_EQ(ui_.messages, (std::vector<std::string>{"Record in File " + shown_ + " is locked",
                                                    "Record in File " + shown_ + " is locked"}));
  EXPECT_EQ(commit_trans(handle), RF_TRANSACTION) << "no transaction is left open";
  ASSERT_EQ(other.exec("ROLLBACK"), "");
  EXPECT_EQ(replace_rec(handle, &mine, &read, kSecurityIdKey), RF_OK);
  EXPECT_EQ(client_->integer("SELECT coupon * 100 FROM tarvelin.bond"), 975);
}

// One of two programs saving at once, in a process of its own: saves securities of its own and,
// after each, adds one to the coupon of the security both change, written only over the record
// as it read it, and read again and retried when the other program changed it first. Answers 0
// when every save and replace went through.
int save_and_replace(const std::string& conninfo, int program, int rounds) {
  testing::RecordingUi quiet;
  const int handle = open_security_database(conninfo);
  if (handle < 0) return 2;
  for (int n = 0; n < rounds; ++n) {
    char id[24];  // room for any numbers the format could take; the IDs made have 7 characters
    std::snprintf(id, sizeof id, "P%d%05d", program, n);
    SecurityRecord r = make_security(id, "Saved at once");
    if (add_rec(handle, &r) != RF_OK) return 3;
    for (int tries = 0;; ++tries) {
      if (tries == 1000) return 4;
      SecurityRecord read = make_security("SHARED", "");
      if (select_key(handle, kSecurityIdKey, MATCH_EXACT, 50) != RF_OK || find_rec(handle, &read) != RF_OK) return 5;
      SecurityRecord mine = read;
      mine.coupon = mine.coupon + 1;
      const int status = replace_rec(handle, &mine, &read, kSecurityIdKey);
      if (status == RF_OK) break;
      if (status != RF_RECORD_CHANGED && status != RF_LOCKED) return 6;
    }
  }
  close_all_files();
  return 0;
}

// Two programs save and replace at once on one server: no Save is lost, and no replace undoes
// the other program's, so the coupon both change counts every replace of both.
TEST_F(PostgresStoreTest, TwoProgramsSavingAndReplacingAtOnceLoseNothing) {
  const int rounds = std::getenv("TARVELIN_LONG_SWEEPS") != nullptr ? 1000 : 100;
  ASSERT_GE(open(), 0);
  add(0, make_security("SHARED", "Both change it", 0));
  close_all_files();
  std::vector<pid_t> programs;
  for (int program = 0; program < 2; ++program) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(save_and_replace(conninfo_, program, rounds));
    programs.push_back(child);
  }
  for (const pid_t program : programs) {
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "program ended with " << status;
  }
  EXPECT_EQ(client_->integer("SELECT count(*) FROM tarvelin.bond"), 2 * rounds + 1);
  EXPECT_EQ(client_->integer("SELECT coupon FROM tarvelin.bond WHERE id = 'SHARED'::bytea"), 2 * rounds);
}

// A password comes only from libpq's own means, here the connection string, PGPASSWORD and a
// password file; it is never part of what the user is shown, not even when it is refused.
TEST_F(PostgresStoreTest, PasswordsComeFromLibpqAndAreNeverShown) {
  const std::string folder = test::PgServer::instance().folder();
  const std::string clerk = "host=" + folder + " dbname=tarvelin user=clerk";

  const std::string wrong = clerk + " password=Wrong-Secret-77";
  EXPECT_EQ(shown_database_name(wrong), "tarvelin on " + folder + ":5432");
  EXPECT_EQ(open_security_database(wrong), RF_DRIVER_REPORTED);
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_NE(ui_.messages[0].find("password authentication failed for user \"clerk\""), std::string::npos)
      << ui_.messages[0];
  for (const std::string& message : ui_.messages) EXPECT_EQ(message.find("Wrong-Secret"), std::string::npos) << message;

  const int by_string = open_security_database(clerk + " password=clerk-secret");
  ASSERT_GE(by_string, 0) << (ui_.messages.empty() ? "" : ui_.messages.back());
  add(by_string, make_security("D1", "Desk"));
  close_all_files();

  ::setenv("PGPASSWORD", "clerk-secret", 1);
  const int by_variable = open_security_database(clerk);
  ::unsetenv("PGPASSWORD");
  EXPECT_GE(by_variable, 0);
  close_all_files();

  testing::TempDir dir;
  const std::string passfile = dir.file("pgpass");
  std::ofstream(passfile) << "*:*:tarvelin:clerk:clerk-secret\n";
  std::filesystem::permissions(passfile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_GE(open_security_database(clerk + " passfile=" + passfile), 0);
  EXPECT_EQ(id_of(found(0, "D1")), "D1");
}

}  // namespace
}  // namespace tarvelin
